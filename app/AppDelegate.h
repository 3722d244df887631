// AppDelegate: the game's answer to the engine's life-cycle callbacks. It asks for RGBA 8-8-8-8,
// depth 24, stencil 8 and no multisampling; at launch it sets up the 1024 x 768 exact-fit canvas,
// the wide-screen globals (the same on every device), the cached Christmas map skeleton (loaded
// once per process, kept when the cache already holds it), the looped background music at volume
// 0.1, the bottom banner and the first-run keys, then runs the title screen. Background stops the
// loop and pauses; foreground starts and resumes, and brings the music volume back when sound is on.
#pragma once

#include "qb/application.h"

class AppDelegate : public qb::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;
  // Delegates alive now: one once the host has started the game.
  static int instances();

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void initContextAttributes() override;

  // What the game keeps for the whole process back to how a new process starts: the shell globals
  // and the cached map skeleton (released), the reward listener. For a host that ends the game and
  // starts another in the same process; call it once the scenes are gone.
  static void releaseProcessState();
};

// The native start-up entry the host calls when it loads the library: it creates a new delegate
// and gives it to the single delegate owner, which deletes the delegate it held before.
extern "C" __attribute__((visibility("default"))) void quillbrook_main();
