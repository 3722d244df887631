#include "sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "gles2/gles2_renderer.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/trace.h"

namespace qb {
namespace {

// Window pixels -> design points in view coordinates (top-left origin), then GL (lower-left).
Vec2 toDesign(SDL_Window* w, float px, float py) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  Size design = Director::getInstance()->getWinSize();
  Vec2 view(px * design.width / float(std::max(1, ww)), py * design.height / float(std::max(1, wh)));
  return Director::getInstance()->convertToGL(view);
}

constexpr int kMouseTouchId = 0;
constexpr int kFingerIdBase = 100;

// Queues a touch, and traces it as the game receives it (design points, lower-left origin, as a
// headless script writes them), so a test driving the window from outside can check the mapping.
void queueTouch(TouchPhase phase, int id, Vec2 p) {
  Director::getInstance()->queueTouch(phase, id, p);
  if (!Trace::enabled()) return;
  static const char* const kPhases[] = {"began", "moved", "ended", "cancelled"};
  char line[96];
  std::snprintf(line, sizeof line, "touch %s %d %g %g", kPhases[int(phase)], id, double(p.x), double(p.y));
  Trace::record(line);
}

void queueBackKey(bool pressed) {
  Director::getInstance()->queueKey(KeyCode::KEY_BACK, pressed);
  if (Trace::enabled()) Trace::record(pressed ? "key back pressed" : "key back released");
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
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
          mouseDown_ = true;
          queueTouch(TouchPhase::Began, kMouseTouchId, toDesign(window_, float(e.button.x), float(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_)
          queueTouch(TouchPhase::Moved, kMouseTouchId, toDesign(window_, float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          queueTouch(TouchPhase::Ended, kMouseTouchId, toDesign(window_, float(e.button.x), float(e.button.y)));
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        Vec2 p = toDesign(window_, e.tfinger.x * float(ww), e.tfinger.y * float(wh));
        int id = kFingerIdBase + static_cast<int>(e.tfinger.fingerId & 0xFFFF);
        TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        queueTouch(phase, id, p);
        break;
      }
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
          if (onBackground) onBackground();
        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                   minimised_) {
          minimised_ = false;
          if (onForeground) onForeground();
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int fw = 0, fh = 0;
          SDL_GL_GetDrawableSize(window_, &fw, &fh);
          if (auto* r = dynamic_cast<GLES2Renderer*>(d->getRenderer())) r->setScreenFramebuffer(0, fw, fh);
          d->setFrameSize(float(fw), float(fh));
        }
        break;
      default:
        break;
    }
  }
  return open_;
}

void SdlWindow::present() { SDL_GL_SwapWindow(window_); }

void SdlWindow::runLoop() {
  Director* d = Director::getInstance();
  uint64_t last = SDL_GetPerformanceCounter();
  const double freq = double(SDL_GetPerformanceFrequency());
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
  }
}

}  // namespace qb
