// The desktop window: SDL2 with an OpenGL ES 2 context (through EGL, which is how SDL makes GLES
// contexts under X11), drawn by the GLES2 renderer. The 1024 x 768 design canvas is stretched to the
// window on each axis (exact fit). Mouse and finger touches become touches (SdlTouches), Escape and
// the Android back button become the back key, minimising and restoring become background and
// foreground, and closing the window ends the loop. Going to the background cancels every open touch;
// a mouse button released meanwhile is made known to SDL on the way back, so the next click is whole.
// With a trace on, each touch and back key passed on is traced, and every 60th frame shown
// ("window frames N"). The loop keeps to the director's interval when the swap does not wait for the
// display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qb/application.h"
#include "sdl/sdl_touches.h"

struct SDL_Window;

namespace qb {

class SdlWindow {
 public:
  // Null with a log line when no display or no GLES 2 context can be had; SDL's stand-in drivers
  // that show nothing (offscreen, dummy) count as no display.
  static std::unique_ptr<SdlWindow> create(const std::string& title, int width, int height,
                                           const ContextAttributes& attrs);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  std::function<void()> onBackground, onForeground;
  // Pumps events into the director; false once the window was closed.
  bool pumpEvents();
  void present();
  // Runs frames until the window closes or the director ends, at the director's interval: a frame
  // that took less (a swap that came back at once) sleeps off the rest of it.
  void runLoop();

 private:
  SdlWindow() = default;
  void releaseMissedButtons();
  void* glContext_ = nullptr;
  SDL_Window* window_ = nullptr;
  SdlTouches touches_{1, 1};
  uint64_t framesShown_ = 0;
  bool minimised_ = false;
  bool open_ = true;
};

}  // namespace qb
