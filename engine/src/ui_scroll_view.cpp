/*
 * Implements a clipped, touch-driven scrolling container. Children added to the view land in an
 * inner node whose position is the scroll offset, and a clipping node cuts it to the view's
 * rectangle. Touches, received directly or handed up by child widgets, pass through beginDrag(),
 * moveDrag() and endDrag(), which move the inner node and finish in a spring back, a coast or
 * rest. update() then advances the timed scroll or the coast, not both in one frame. Allowed
 * positions on an axis run from view size minus inner size (top or right end shown) up to 0
 * (bottom or left end shown).
 */
#include "qb/ui_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "qb/clipping_node.h"
#include "qb/director.h"
#include "qb/layer.h"
#include "widget_util.h"

namespace qb {
namespace ui {

namespace {
constexpr float kBounceBackTime = 0.3f;
constexpr float kInertiaMinSpeed = 30.0f;  // points per second below which coasting stops
constexpr float kInertiaFriction = 5.0f;   // exponential slow-down per second
constexpr double kInertiaWindow = 0.1;     // a release later than this after the last move does not coast
constexpr float kBarWidth = 4.0f;
constexpr float kBarMargin = 2.0f;
constexpr float kBarShowTime = 0.5f;

// Starts fast and reaches t = 1 with zero speed, so an eased scroll settles instead of stopping
// dead.
float easeOutCubic(float t) {
  const float u = 1 - t;
  return 1 - u * u * u;
}
}  // namespace

ScrollView* ScrollView::create() {
  return widget::make(new (std::nothrow) ScrollView(), [](ScrollView* s) { return s->init(); });
}

bool ScrollView::init() {
  if (!Widget::init()) return false;
  setAnchorPoint(Vec2::ZERO);
  // The view clips through a clipping node whose stencil is a solid rectangle of the view's size,
  // so it nests with other clipping nodes.
  clipStencil_.reset(LayerColor::create(Color4B::WHITE, 0, 0));
  clipper_ = ClippingNode::create(clipStencil_.get());
  inner_ = Node::create();
  if (!clipStencil_ || !clipper_ || !inner_) return false;
  inner_->setAnchorPoint(Vec2::ZERO);
  insertChild(clipper_, 0);  // not addChild: that puts children into the inner container
  clipper_->addChild(inner_);
  setTouchEnabled(true);
  setSwallowTouches(false);
  scheduleUpdate();
  return true;
}

void ScrollView::onEnter() {
  Widget::onEnter();
  scheduleUpdate();  // again after a removal with cleanup
}

void ScrollView::setDirection(Direction d) {
  direction_ = d;
  // The allowed range depends on the sizes, not on the direction, so this only pulls a stray
  // position back into range.
  setInnerContainerPosition(clampPosition(getInnerContainerPosition()));
}

void ScrollView::setContentSize(const Size& s) {
  // Saved before the base setter runs, because resize() needs the old view size for the gap at the
  // top and reads the new one from contentSize_.
  const Size oldView = contentSize_;
  Widget::setContentSize(s);
  // Covers a call made before init() has created the inner node.
  if (!inner_) return;
  if (clipStencil_) clipStencil_->setContentSize(s);
  const Size oldInner = inner_->getContentSize();
  // The current inner size is also the wanted one, so growth sticks: an inner height of 150 under
  // a view grown to 200 becomes 200 and stays 200 when the view shrinks again.
  resize(oldView, oldInner, inner_->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& s) { resize(contentSize_, inner_->getContentSize(), s); }

// Gives the inner container `wanted` (at least the view's size) and keeps the same part of it at
// the view's top-left corner, inside the allowed range.
void ScrollView::resize(const Size& oldView, const Size& oldInner, const Size& wanted) {
  const Size inner(std::max(wanted.width, contentSize_.width), std::max(wanted.height, contentSize_.height));
  const Vec2 p = inner_->getPosition();
  // Distance from the container's top edge up to the view's. With view 100 and inner 300 at y =
  // -200 it is 100 - 100 = 0; growing the inner to 400 then gives y = 100 - 0 - 400 = -300, still
  // the top end.
  const float topGap = oldView.height - (p.y + oldInner.height);
  inner_->setContentSize(inner);
  // Must follow setContentSize(), since clampPosition() measures the range from the container's
  // current size.
  inner_->setPosition(clampPosition(Vec2(p.x, contentSize_.height - topGap - inner.height)));
}

const Size& ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

// Takes the position as given, without clamping. A running timed scroll overwrites it on the next
// update(), while a coast carries on from it.
void ScrollView::setInnerContainerPosition(const Vec2& p) { inner_->setPosition(p); }

const Vec2& ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

void ScrollView::addChild(Node* child) { inner_->addChild(child); }
void ScrollView::addChild(Node* child, int z) { inner_->addChild(child, z); }
void ScrollView::addChild(Node* child, int z, int tag) { inner_->addChild(child, z, tag); }
void ScrollView::addChild(Node* child, int z, const std::string& name) { inner_->addChild(child, z, name); }

void ScrollView::removeChild(Node* child, bool cleanup) {
  // Scrolled content hangs under the inner node but the clipper is a direct child of the view, so
  // the parent decides who drops the child.
  if (child && child->getParent() == inner_) {
    inner_->removeChild(child, cleanup);
  } else {
    Widget::removeChild(child, cleanup);
  }
}

// An axis on which the content fits gets 0, so the low bound never exceeds the high bound that
// clampPosition() hands to std::clamp. View 100 over inner 300 gives -200.
Vec2 ScrollView::minPosition() const {
  const Size& in = inner_->getContentSize();
  return Vec2(std::min(0.0f, contentSize_.width - in.width), std::min(0.0f, contentSize_.height - in.height));
}

Vec2 ScrollView::clampPosition(Vec2 p) const {
  const Vec2 lo = minPosition();
  return Vec2(std::clamp(p.x, lo.x, 0.0f), std::clamp(p.y, lo.y, 0.0f));
}

// --- jumps and timed scrolls ------------------------------------------------------------------

void ScrollView::jumpTo(Vec2 p) {
  auto_.active = false;
  coasting_ = false;
  inner_->setPosition(p);
}

void ScrollView::jumpToTop() { jumpTo(Vec2(inner_->getPositionX(), minPosition().y)); }
void ScrollView::jumpToBottom() { jumpTo(Vec2(inner_->getPositionX(), 0)); }
void ScrollView::jumpToLeft() { jumpTo(Vec2(0, inner_->getPositionY())); }
void ScrollView::jumpToRight() { jumpTo(Vec2(minPosition().x, inner_->getPositionY())); }

void ScrollView::scrollToTop(float time, bool attenuated) {
  startAutoScroll(Vec2(inner_->getPositionX(), minPosition().y), time, attenuated);
}
void ScrollView::scrollToBottom(float time, bool attenuated) {
  startAutoScroll(Vec2(inner_->getPositionX(), 0), time, attenuated);
}
void ScrollView::scrollToLeft(float time, bool attenuated) {
  startAutoScroll(Vec2(0, inner_->getPositionY()), time, attenuated);
}
void ScrollView::scrollToRight(float time, bool attenuated) {
  startAutoScroll(Vec2(minPosition().x, inner_->getPositionY()), time, attenuated);
}

void ScrollView::startAutoScroll(Vec2 target, float time, bool attenuated) {
  coasting_ = false;
  // Written as a negation so that a NaN time also jumps at once; update() divides by this value.
  if (!(time > 0)) {
    jumpTo(target);
    return;
  }
  auto_.active = true;
  auto_.attenuated = attenuated;
  auto_.from = inner_->getPosition();
  auto_.to = target;
  auto_.time = time;
  auto_.elapsed = 0;
  barShowTime_ = kBarShowTime;
}

void ScrollView::update(float dt) {
  if (auto_.active) {
    auto_.elapsed += dt;
    const float t = float(std::min(1.0, auto_.elapsed / auto_.time));
    if (t >= 1) {
      inner_->setPosition(auto_.to);  // exactly the end
      auto_.active = false;
    } else {
      // With 0.15 s of 0.3 s elapsed, t is 0.5: a linear scroll is halfway, an attenuated one has
      // covered 1 - 0.125 = 87.5 % of the distance.
      const float f = auto_.attenuated ? easeOutCubic(t) : t;
      inner_->setPosition(auto_.from + (auto_.to - auto_.from) * f);
    }
    barShowTime_ = kBarShowTime;
  } else if (coasting_) {
    Vec2 p = inner_->getPosition() + velocity_ * dt;
    // The exponential makes the slow-down independent of the frame rate. From 600 points per
    // second it takes ln(20) / 5, about 0.6 s, to fall to the 30 at which coasting ends.
    velocity_ *= std::exp(-kInertiaFriction * dt);
    const Vec2 c = clampPosition(p);
    if (c != p) {
      // Ran into an end: stop there, or overshoot a little and spring back when bouncing.
      coasting_ = false;
      if (bounce_) {
        // The overshoot has to be in place before the next call, because startAutoScroll() takes
        // the current position as its starting point.
        inner_->setPosition(p);
        startAutoScroll(c, kBounceBackTime, true);
      } else {
        inner_->setPosition(c);
      }
    } else {
      inner_->setPosition(p);
      if (velocity_.length() < kInertiaMinSpeed) coasting_ = false;
    }
    barShowTime_ = kBarShowTime;
  } else if (!dragging_ && barShowTime_ > 0) {
    // Counts down only while nothing moves and no drag is on, so the bars outlast the last
    // movement by kBarShowTime.
    barShowTime_ = std::max(0.0f, barShowTime_ - dt);
  }
}

// --- touches ----------------------------------------------------------------------------------

bool ScrollView::clipContains(const Vec2& world) const { return !clipping_ || widget::containsWorldPoint(this, world); }

bool ScrollView::onTouchBegan(Touch* t, Event*) {
  if (!isHittableAt(t->getLocation())) return false;
  // A child widget that does not swallow may have handed this very touch up already.
  if (tracking_ && dragTouch_ == t->getID() && dragFrame_ == Director::getInstance()->getTotalFrames()) return false;
  beginDrag(t, this);
  return true;
}

void ScrollView::onTouchMoved(Touch* t, Event*) { moveDrag(t, this); }
void ScrollView::onTouchEnded(Touch* t, Event*) { endDrag(t, this); }
void ScrollView::onTouchCancelled(Touch* t, Event*) { endDrag(t, this); }

// Entry for touches a child widget received: they run through the same drag steps as the view's
// own, with the child as the source.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* t) {
  if (!isTouchEnabled() || !enabled_) return;
  switch (type) {
    case TouchEventType::BEGAN:
      beginDrag(t, sender);
      break;
    case TouchEventType::MOVED:
      moveDrag(t, sender);
      break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
      endDrag(t, sender);
      break;
  }
}

// A new touch always takes over: a drag still tracked lost its end (an input freeze drops it).
void ScrollView::beginDrag(Touch* t, Widget* source) {
  tracking_ = true;
  dragging_ = false;
  dragTouch_ = t->getID();
  dragFrame_ = Director::getInstance()->getTotalFrames();
  // Only this source may move or end the drag. A touch arriving both directly and through a child
  // would otherwise be applied twice.
  dragSource_ = source;
  dragStart_ = t->getLocation();
  // Putting a finger down catches a moving container where it is.
  auto_.active = false;
  coasting_ = false;
  velocity_ = Vec2::ZERO;
  samples_.clear();
  lastMoveTime_ = Director::getInstance()->getTotalTime();
}

void ScrollView::moveDrag(Touch* t, Widget* source) {
  if (!tracking_ || t->getID() != dragTouch_ || source != dragSource_) return;
  const Affine toLocal = getNodeToWorldTransform().inverse();
  if (widget::isSingular(getNodeToWorldTransform())) return;
  // Taken in the view's own space so that the content keeps up with the finger under any scale or
  // rotation: at scale 2, 10 world points are 5 local ones.
  Vec2 delta = toLocal.apply(t->getLocation()) - toLocal.apply(t->getPreviousLocation());
  if (!movesX()) delta.x = 0;
  if (!movesY()) delta.y = 0;
  if (!dragging_) {
    Vec2 offset = toLocal.apply(t->getLocation()) - toLocal.apply(dragStart_);
    if (!movesX()) offset.x = 0;
    if (!movesY()) offset.y = 0;
    // Measured from where the touch began, so a slow drag made of tiny moves still adds up to the
    // threshold.
    if (offset.length() <= kDragThreshold) return;
    // The drag scrolls from here: the press it started on is no tap any more.
    dragging_ = true;
    // The first scrolling move covers the whole distance since the touch began, so the content
    // catches up with the finger.
    delta = offset;
    if (source != this) source->cancelPress();
  }
  const Vec2 p = inner_->getPosition();
  Vec2 next = clampPosition(p + delta);
  if (bounce_) {
    // Beyond an end the container follows the finger at half speed: work out where the finger
    // would have it without the pull, move that, and halve what lies beyond the end again.
    const Vec2 pc = clampPosition(p);
    // With the end at 0, p = 10 beyond it and delta = 6, finger is 0 + 20 + 6 = 26 and next
    // becomes 13: six points of finger travel move the container three.
    const Vec2 finger = pc + (p - pc) * 2.0f + delta;
    const Vec2 fc = clampPosition(finger);
    next = fc + (finger - fc) * 0.5f;
  }
  inner_->setPosition(next);
  barShowTime_ = kBarShowTime;

  // Recent moves give the release its speed.
  const double now = Director::getInstance()->getTotalTime();
  // Records the distance really moved, so whatever a clamp or the pull held back adds no release
  // speed.
  samples_.push_back({now, next - p});
  while (!samples_.empty() && samples_.front().time < now - kInertiaWindow) samples_.erase(samples_.begin());
  lastMoveTime_ = now;
}

void ScrollView::endDrag(Touch* t, Widget* source) {
  if (!tracking_ || t->getID() != dragTouch_ || source != dragSource_) return;
  tracking_ = false;
  dragSource_ = nullptr;
  dragTouch_ = -1;
  if (!dragging_) return;
  dragging_ = false;
  const Vec2 p = inner_->getPosition();
  const Vec2 c = clampPosition(p);
  if (c != p) {
    startAutoScroll(c, kBounceBackTime, true);
    return;
  }
  if (!inertia_) return;
  const double now = Director::getInstance()->getTotalTime();
  Vec2 moved;
  double oldest = now;
  for (const MoveSample& m : samples_) {
    // moveDrag() trims old samples only when a move arrives. A finger that rested before lifting
    // still has them here, and skipping them leaves the speed at zero.
    if (m.time < now - kInertiaWindow) continue;
    moved += m.delta;
    oldest = std::min(oldest, m.time);
  }
  // At least one frame interval, because a lone sample from the current frame has a span of 0.
  // Thirty points over 0.05 s give 600 points per second.
  const double span = std::max(now - oldest, Director::getInstance()->getAnimationInterval());
  velocity_ = moved / float(span);
  coasting_ = velocity_.length() >= kInertiaMinSpeed;
}

// --- drawing ----------------------------------------------------------------------------------

void ScrollView::visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
  if (!visible_) return;
  clipper_->setStencil(clipping_ ? clipStencil_.get() : nullptr);
  Widget::visit(r, parentTransform, parentOpacity, parentColor);
  // Drawn after the base visit, so the bars lie on top of the content.
  if (barEnabled_ && barOpacity_ > 0 && barShowTime_ > 0) {
    const uint8_t op = uint8_t(unsigned(opacity_) * parentOpacity / 255);
    drawBars(r, parentTransform * getNodeToParentTransform(), uint8_t(unsigned(barOpacity_) * op / 255));
  }
}

void ScrollView::drawBars(Renderer& r, const Affine& t, uint8_t opacity) {
  const Size view = contentSize_;
  const Size in = inner_->getContentSize();
  const Vec2 p = inner_->getPosition();
  const Color4B c = widget::premultiplied(barColor_, opacity);
  if (movesY() && in.height > view.height) {
    // The bar takes the same share of the track as the view does of the content: view 100 over 400
    // gives 25. The floor of 8 keeps it visible over very long content.
    const float len = std::max(kBarWidth * 2, view.height * view.height / in.height);
    // The size test above keeps the divisor positive, and the clamp holds the bar at the track's
    // end during an overshoot.
    const float f = std::clamp(-p.y / (in.height - view.height), 0.0f, 1.0f);  // 0 = bottom end shown
    const Rect bar(view.width - kBarMargin - kBarWidth, f * (view.height - len), kBarWidth, len);
    widget::drawQuad(r, nullptr, t, bar, 0, 0, 1, 1, c, BlendFunc::PREMULTIPLIED);
  }
  if (movesX() && in.width > view.width) {
    const float len = std::max(kBarWidth * 2, view.width * view.width / in.width);
    // Here 0 means the left end is shown.
    const float f = std::clamp(-p.x / (in.width - view.width), 0.0f, 1.0f);
    const Rect bar(f * (view.width - len), kBarMargin, len, kBarWidth);
    widget::drawQuad(r, nullptr, t, bar, 0, 0, 1, 1, c, BlendFunc::PREMULTIPLIED);
  }
}

}  // namespace ui
}  // namespace qb
