// The native side of the Java class org.quillbrook.engine.GameHost (engine/java/): a Java program
// that loads the game's library starts it and drives it through that class (the life-cycle
// callbacks, touches, the back key, frames stepped). GameHost holds the thread rules (one game
// thread; no frame from inside the game's own call into Java); here, touches, the back key and the
// life-cycle events from any thread are queued under a lock and handed to the game at the start of
// the next step, in the order they came. The game runs headless there: an EGL surfaceless context
// that draws render textures but not the screen, and SDL's silent audio device. The library's
// JNI_OnLoad hands the VM over here.
#pragma once

#include <jni.h>

namespace qb::jni {

// What the game needs of the host's start and end: its native start-up entry (creates the
// application delegate) and what it keeps for the whole process let go again (its globals and
// caches back to how a new process starts), called when GameHost.stop ends a game.
struct GameEntries {
  void (*startUp)() = nullptr;
  void (*releaseProcessState)() = nullptr;
};

// Keeps `vm`, sends the Java-call facility's calls through JNI from now on and keeps the game's
// entries. Answers the JNI version the library needs.
jint onLoad(JavaVM* vm, GameEntries game);

// The VM the library was loaded into; null before onLoad.
JavaVM* javaVm();

}  // namespace qb::jni
