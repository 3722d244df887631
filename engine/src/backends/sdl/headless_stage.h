// What a game run with no window stands on (the program's --headless run, a Java host): an EGL
// surfaceless context whose renderer draws render textures for real but not the screen (the null
// renderer where EGL is missing), and SDL's silent audio device, so each clip still lasts as long
// as its file. SDL's signal handlers stay off, so SIGINT and SIGTERM keep their default action (or
// the Java VM's own handling). Its end ends the director's scenes (Director::reset), then the
// audio device and the renderer, then the context.
#pragma once

#include <memory>

namespace qb {

class EglContext;

class HeadlessStage {
 public:
  HeadlessStage();
  ~HeadlessStage();
  HeadlessStage(const HeadlessStage&) = delete;
  HeadlessStage& operator=(const HeadlessStage&) = delete;

  // Null where no EGL context could be made: nothing is then drawn or saved as a screenshot.
  EglContext* egl() const { return egl_.get(); }

 private:
  std::unique_ptr<EglContext> egl_;
};

}  // namespace qb
