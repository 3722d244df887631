// The native side of the Java class org.quillbrook.engine.GameHost (engine/java/): a Java program
// that loads the game's library starts it and drives it through that class's static native
// methods (the life-cycle callbacks, touches, the back key, frames stepped). The game runs
// headless there: an EGL surfaceless context that draws render textures but not the screen, and
// SDL's silent audio device. The library's JNI_OnLoad hands the VM over here.
#pragma once

#include <jni.h>

namespace qb::jni {

// Keeps `vm`, sends the Java-call facility's calls through JNI from now on and keeps `startUp`
// (the game's native start-up entry, which GameHost.start calls to create the application
// delegate). Answers the JNI version the library needs.
jint onLoad(JavaVM* vm, void (*startUp)());

// The VM the library was loaded into; null before onLoad.
JavaVM* javaVm();

}  // namespace qb::jni
