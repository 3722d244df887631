#include "sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "gles2/gles2_renderer.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/trace.h"
// Last: it brings Xlib's header, whose macros (None, True, Bool, ...) must not reach the headers above.
#include <SDL_syswm.h>

namespace qb {
namespace {

void queueBackKey(bool pressed) {
  Director::getInstance()->queueKey(KeyCode::KEY_BACK, pressed);
  Trace::recordBackKey(pressed);
}

// SDL falls back to these video drivers when no display answers; they show nothing, so a window on
// them would run unseen until killed.
bool showsNothing(const char* driver) {
  for (const char* unseen : {"offscreen", "dummy", "evdev"})
    if (driver && SDL_strcasecmp(driver, unseen) == 0) return true;
  return false;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int width, int height,
                                             const ContextAttributes& attrs) {
  // Under X11 SDL makes GLES contexts only through EGL; the GLX path has no GLES 2 config.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // SDL drops a press that comes within 10 ms of the window's taking the focus (a window manager
  // that focuses on entry gives it as the pointer comes in): the child's first tap would do nothing.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    qb::log("no window: %s", SDL_GetError());
    return nullptr;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver(); showsNothing(driver)) {
    qb::log("no window: no display answered (SDL's video driver is \"%s\", which shows nothing)", driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisamplingCount > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  std::unique_ptr<SdlWindow> win(new SdlWindow());
  win->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win->window_) {
    qb::log("no window: %s", SDL_GetError());
    return nullptr;
  }
  win->glContext_ = SDL_GL_CreateContext(win->window_);
  if (!win->glContext_) {
    qb::log("no GLES 2 context: %s", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  int fw = width, fh = height;
  SDL_GL_GetDrawableSize(win->window_, &fw, &fh);
  auto renderer = GLES2Renderer::create(0, fw, fh);
  if (!renderer) return nullptr;
  Director* d = Director::getInstance();
  d->setRenderer(std::move(renderer));
  d->warmUpRenderer();
  d->setFrameSize(float(fw), float(fh));
  d->setView(true);
  int ww = width, wh = height;
  SDL_GetWindowSize(win->window_, &ww, &wh);
  win->touches_.resized(ww, wh);
  return win;
}

SdlWindow::~SdlWindow() {
  // The renderer's GL objects die with the context: drop it first.
  Director::getInstance()->setRenderer(nullptr);
  if (glContext_) SDL_GL_DeleteContext(glContext_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindow::pumpEvents() {
  Director* d = Director::getInstance();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open_ = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONUP:
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        touches_.take(e);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
          if (e.type == SDL_KEYDOWN && e.key.repeat) break;
          queueBackKey(e.type == SDL_KEYDOWN);
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
          minimised_ = true;
          // A touch held on the way out would otherwise stay open: its release is not ours to see.
          touches_.cancelAll();
          if (onBackground) onBackground();
        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                   minimised_) {
          minimised_ = false;
          releaseMissedButtons();
          if (onForeground) onForeground();
        } else if (e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // The pointer events after this one in the queue were made at this size.
          touches_.resized(e.window.data1, e.window.data2);
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int fw = 0, fh = 0;
            SDL_GL_GetDrawableSize(window_, &fw, &fh);
            if (auto* r = dynamic_cast<GLES2Renderer*>(d->getRenderer())) r->setScreenFramebuffer(0, fw, fh);
            d->setFrameSize(float(fw), float(fh));
          }
        }
        break;
      default:
        break;
    }
  }
  return open_;
}

// SDL keeps a mouse button it saw pressed held until it sees it released, and drops a press of a
// button it believes held. A release made while the window was minimised went to another window (the
// pointer's grab ends when the window is unmapped), so SDL would swallow the next press. Each button
// SDL believes held that the pointer no longer holds gets the release SDL missed, put at the head of
// its X event queue; it reaches pumpEvents as a release of no open touch. (Other video drivers are
// left as they are.)
void SdlWindow::releaseMissedButtons() {
  int x = 0, y = 0;
  const Uint32 missed = SDL_GetMouseState(&x, &y) & ~SDL_GetGlobalMouseState(nullptr, nullptr);
  if (missed == 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL's buttons 1-3 are X's, its two extra buttons are X's 8 and 9.
  static const unsigned kXButtons[] = {0, Button1, Button2, Button3, 8, 9};
  for (int b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b) {
    if (!(missed & SDL_BUTTON(b))) continue;
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.display = info.info.x11.display;
    release.xbutton.window = info.info.x11.window;
    release.xbutton.time = CurrentTime;
    release.xbutton.x = x;
    release.xbutton.y = y;
    release.xbutton.button = kXButtons[b];
    release.xbutton.same_screen = True;
    XPutBackEvent(info.info.x11.display, &release);
  }
}

void SdlWindow::present() { SDL_GL_SwapWindow(window_); }

void SdlWindow::runLoop() {
  Director* d = Director::getInstance();
  uint64_t last = SDL_GetPerformanceCounter();
  const double freq = double(SDL_GetPerformanceFrequency());
  // Frames are due one interval apart (counter ticks). A frame done early sleeps until it is due; one
  // done within `slack` of it (a swap that waited for a display a little faster than the interval)
  // or past it counts the next from its own end instead, so a loop the display paces is not held back.
  const auto slack = uint64_t(0.0005 * freq);
  uint64_t due = last;
  while (pumpEvents() && !d->isEnded()) {
    uint64_t now = SDL_GetPerformanceCounter();
    // Real time between frames, kept within reason after a stall (a dragged window, a debugger).
    float dt = static_cast<float>(std::min(0.1, double(now - last) / freq));
    last = now;
    if (minimised_) {
      SDL_Delay(50);
      continue;
    }
    d->mainLoop(dt);
    present();
    if (++framesShown_ % 60 == 0 && Trace::enabled()) Trace::record("window frames " + std::to_string(framesShown_));
    due += uint64_t(d->getAnimationInterval() * freq);
    const uint64_t done = SDL_GetPerformanceCounter();
    if (due > done + slack) {
      std::this_thread::sleep_for(std::chrono::duration<double>(double(due - done) / freq));
    } else {
      due = done;
    }
  }
}

}  // namespace qb
