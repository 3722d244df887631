/*
 * Turns one- and two-finger touches into moves and scale changes of a layer, and goes on moving it
 * after the fingers lift. The handlers keep a list of retained touches; the number held picks drag
 * or pinch on a move and, in the per-frame update, coasting or damping. A drag leaves behind a
 * direction (deltaSum_) and a speed (speed_), and update spends them once the list is empty. Moves
 * and scale changes both end in this class's setPosition, where the pan limits are applied.
 */
#include "christmas/science_lab/PanZoomLayer.h"

#include <algorithm>
#include <cmath>

#include "qb/director.h"
#include "qb/event.h"

using namespace qb;

namespace {

constexpr float kDegrees = 57.29578f;
constexpr float kTurnLimit = 30;  // degrees between two steps that still count as one direction
constexpr double kTinySpeed = 1.1920928955078125e-7;  // 2^-23

// A touch's present and previous places in window (GL) points.
Vec2 glLocation(const Touch* t) { return t->getLocation(); }
Vec2 glPrevious(const Touch* t) { return t->getPreviousLocation(); }

}  // namespace

PanZoomLayer* PanZoomLayer::create() { return createAndInit<PanZoomLayer>(); }

PanZoomLayer::~PanZoomLayer() { releaseAll(); }

bool PanZoomLayer::init() {
  const Size win = Director::getInstance()->getWinSize();
  if (!initWithColor(Color4B(255, 0, 0, 0), win.width, win.height)) return false;
  setAnchorPoint(Vec2(0, 0));
  speed_ = 0;
  holding_ = false;
  maxScale_ = 8.0f;
  minScale_ = 0.1f;
  return true;
}

// --- scale and position --------------------------------------------------------------------------

void PanZoomLayer::setScale(float scale) {
  // A NaN would pass through the clamp below: its comparisons are false, so std::max and std::min
  // both hand back their first argument.
  if (!std::isfinite(scale)) return;
  Node::setScale(std::min(std::max(scale, minScale_), maxScale_));
  // The position limits are multiples of the scale, so a place that was inside them may now be
  // outside.
  setPosition(getPosition());
}

void PanZoomLayer::setPosition(Vec2 position) {
  Node::setPosition(position);
  if (panBounds_ == Rect::ZERO) return;
  const float s = getScaleX();
  const Size& size = getContentSize();
  const float minX = panBounds_.getMinX(), maxX = panBounds_.getMaxX();
  const float minY = panBounds_.getMinY(), maxY = panBounds_.getMaxY();
  // With bounds from x -1024 to 0 and a width of 1024, scale 2 allows -1024 to 0 and scale 1
  // allows 0 alone. The tests read the requested position, so if the limits cross, the later line
  // wins: the upper limit for x, the lower one for y.
  if (position.x < minX * s + size.width) setPositionX(minX * s + size.width);
  if (position.x > maxX * s) setPositionX(maxX * s);
  if (position.y > maxY * s) setPositionY(maxY * s);
  if (position.y < minY * s + size.height) setPositionY(minY * s + size.height);
}

void PanZoomLayer::SetPanBoundsRect(Rect bounds) {
  panBounds_ = bounds;
  const Size visible = Director::getInstance()->getVisibleSize();
  minScale_ = std::max(bounds.size.width / visible.width, bounds.size.height / visible.height);
}

// --- stage ---------------------------------------------------------------------------------------

void PanZoomLayer::onEnter() {
  LayerColor::onEnter();
  scheduleUpdate();
  if (listener_) return;  // entered again: the one listener stays
  listener_ = EventListenerTouchAllAtOnce::create();
  listener_->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
  listener_->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
  listener_->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
  // A finger taken away lets go like a lifted one: left in the list it would turn every later
  // one-finger drag into a pinch against it.
  listener_->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void PanZoomLayer::onExit() {
  unscheduleAllCallbacks();
  unscheduleUpdate();
  LayerColor::onExit();
  releaseAll();
}

// The list is emptied along with the references, so the destructor's call after onExit releases
// nothing twice.
void PanZoomLayer::releaseAll() {
  for (Touch* t : touches_) t->release();
  touches_.clear();
}

// --- touches -------------------------------------------------------------------------------------

void PanZoomLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  if (holding_) return;
  for (Touch* t : touches) {
    // The engine gives a finger that begins again a new touch: one still listed under its id
    // lost its end and can never be lifted.
    auto stale = std::find_if(touches_.begin(), touches_.end(), [t](const Touch* h) { return h->getID() == t->getID(); });
    if (stale != touches_.end()) {
      (*stale)->release();
      touches_.erase(stale);
    }
    t->retain();
    touches_.push_back(t);
  }
  // A new finger ends a coast at once, and the next drag builds its speed from nothing.
  speed_ = 0;
  deltaSum_ = Vec2::ZERO;
}

void PanZoomLayer::onTouchesMoved(const std::vector<Touch*>&, Event*) {
  if (holding_) return;
  if (touches_.size() == 1) {
    drag(touches_[0]);
  } else if (touches_.size() >= 2) {
    pinch(touches_[0], touches_[1]);
  }
}

void PanZoomLayer::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  if (holding_) return;
  letGo(touches);
}

void PanZoomLayer::letGo(const std::vector<Touch*>& touches) {
  for (Touch* t : touches) {
    auto it = std::find(touches_.begin(), touches_.end(), t);
    // A touch that is not listed was not retained here, so it must not be released either.
    if (it == touches_.end()) continue;
    touches_.erase(it);
    t->release();
  }
}

void PanZoomLayer::drag(Touch* touch) {
  const Vec2 step = glLocation(touch) - glPrevious(touch);
  setPosition(getPosition() + step);
  const float before = std::atan2(previousDelta_.y, previousDelta_.x) * kDegrees;
  const float now = std::atan2(step.y, step.x) * kDegrees;
  if (std::fabs(before - now) <= kTurnLimit) deltaSum_ = Vec2::ZERO;
  previousDelta_ = step;
  const Size& size = getContentSize();
  // On a width of 1000, a level step of 10 points into a cleared sum gives 0.01, and the speed
  // grows by 4 * 0.01 = 0.04.
  deltaSum_ += Vec2(step.x / size.width, step.y / size.height);
  speed_ += 4.0 * double(deltaSum_.length());
}

void PanZoomLayer::pinch(Touch* first, Touch* second) {
  const Vec2 c1 = glLocation(first), c2 = glLocation(second);
  const Vec2 p1 = glPrevious(first), p2 = glPrevious(second);
  const Vec2 midNow = (c1 + c2) / 2;
  const Vec2 midBefore = (p1 + p2) / 2;
  const float before = getScaleX();
  const float spanBefore = p1.distance(p2);
  // Two previous points (nearly) on one another give no ratio to scale by: the pan still applies.
  if (spanBefore >= kMinPinchSpan) {
    setScale(before * c1.distance(c2) / spanBefore);
    // Read back because setScale may have clamped it; at a limit nothing changed and no shift is
    // due.
    const float after = getScaleX();
    if (after != before) {
      // Scaling works from the lower-left corner and would push the content under the fingers away
      // from them; this shift works against that.
      const Vec2 m = convertToNodeSpaceAR(midNow);
      setPosition(getPosition() - m * (after - before));
    }
  }
  if (midNow != midBefore) setPosition(getPosition() + (midNow - midBefore));
}

// --- coasting ------------------------------------------------------------------------------------

void PanZoomLayer::update(float dt) {
  if (dt > kLongestFrame) return;
  LayerColor::update(dt);
  if (touches_.empty()) {
    speed_ = std::fabs(speed_);
    if (speed_ < kTinySpeed) return;
    if (speed_ < kStopSpeed) {
      speed_ = 0;
      return;
    }
    // At 1/60 s the product is 1 and is capped to 0.99, so one frame leaves 0.99 * (1 - 0.02475),
    // about 0.965 of the speed.
    const double k = std::min(60.0 * double(dt), 0.99);
    speed_ = k * (speed_ - 0.025 * k * speed_);
    const Size& size = getContentSize();
    const float push = float(2.5 * speed_);
    setPosition(getPosition() + Vec2(deltaSum_.x * size.width, deltaSum_.y * size.height) * push);
  } else if (touches_.size() == 1) {
    // A resting finger drains the speed: at 1/60 s the factor is 38 / 60, about 0.63 a frame, so a
    // lift after a pause hardly coasts.
    speed_ *= double(dt) * 40.0 * 0.95;
  }
}
