#include "sdl/sdl_touches.h"

#include <SDL_events.h>

#include <algorithm>

#include "qb/director.h"
#include "qb/trace.h"

namespace qb {
namespace {

constexpr int kMouseTouchId = 0;
constexpr int kFingerIdBase = 100;

// Queues a touch, and traces it as the game receives it, so a test driving the window from outside
// can check the mapping.
void queueTouch(TouchPhase phase, int id, Vec2 p) {
  Director::getInstance()->queueTouch(phase, id, p);
  Trace::recordTouch(phase, id, p);
}

}  // namespace

void SdlTouches::resized(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

// Window pixels -> design points in view coordinates (top-left origin), then GL (lower-left).
Vec2 SdlTouches::toDesign(float px, float py) const {
  Director* d = Director::getInstance();
  Size design = d->getWinSize();
  return d->convertToGL(Vec2(px * design.width / float(width_), py * design.height / float(height_)));
}

void SdlTouches::take(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
        mouseDown_ = true;
        mouseAt_ = toDesign(float(e.button.x), float(e.button.y));
        queueTouch(TouchPhase::Began, kMouseTouchId, mouseAt_);
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_) {
        mouseAt_ = toDesign(float(e.motion.x), float(e.motion.y));
        queueTouch(TouchPhase::Moved, kMouseTouchId, mouseAt_);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        queueTouch(TouchPhase::Ended, kMouseTouchId, toDesign(float(e.button.x), float(e.button.y)));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // A finger's place comes in fractions of the window, so it needs no size.
      Director* d = Director::getInstance();
      const Size design = d->getWinSize();
      const Vec2 at = d->convertToGL(Vec2(e.tfinger.x * design.width, e.tfinger.y * design.height));
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      takeFinger(kFingerIdBase + static_cast<int>(e.tfinger.fingerId & 0xFFFF), at, phase);
      break;
    }
    default:
      break;
  }
}

void SdlTouches::takeFinger(int id, Vec2 at, TouchPhase phase) {
  auto open = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
  if (phase == TouchPhase::Began) {
    if (open == fingers_.end()) open = fingers_.insert(fingers_.end(), Finger{id, at});
    open->at = at;
  } else if (open == fingers_.end()) {
    // A finger lifted while the window was away: SDL sends its lift before that finger's next press,
    // and its touch was cancelled on the way out.
    return;
  } else if (phase == TouchPhase::Ended) {
    fingers_.erase(open);
  } else {
    open->at = at;
  }
  queueTouch(phase, id, at);
}

void SdlTouches::cancelAll() {
  if (mouseDown_) {
    mouseDown_ = false;
    queueTouch(TouchPhase::Cancelled, kMouseTouchId, mouseAt_);
  }
  for (const Finger& f : fingers_) queueTouch(TouchPhase::Cancelled, f.id, f.at);
  fingers_.clear();
}

}  // namespace qb
