/*
 * Draws part of a sprite, as a bar or as a sector swept around a midpoint, and supplies the
 * actions that animate how much of it shows. Percentage, midpoint and bar rate are clamped when
 * set; each draw then rebuilds the visible outline from them in unit-square coordinates, maps it
 * onto the sprite's quad and passes the triangles to the renderer. The actions work through
 * setPercentage() and leave a target of another node type untouched.
 */
#include "qb/progress_timer.h"

#include <algorithm>
#include <cmath>

#include "qb/log.h"
#include "widget_util.h"

namespace qb {

namespace {
constexpr float kTwoPi = 6.28318530717958f;

float clampPercent(float p) { return p >= 0 ? std::min(p, 100.0f) : 0.0f; }  // NaN gives 0

// The clockwise angle from straight up of the direction (dx, dy), in [0, 2 pi).
float clockwiseAngle(float dx, float dy) {
  // With dx as the first argument the angle is measured from straight up and grows clockwise: (1,
  // 0) gives pi/2, while (-1, 0) gives -pi/2, which becomes 3 pi/2 below.
  float a = std::atan2(dx, dy);
  return a < 0 ? a + kTwoPi : a;
}

// Where the ray from `m` at the clockwise angle `a` leaves the unit square.
Vec2 rimPoint(Vec2 m, float a) {
  const float dx = std::sin(a), dy = std::cos(a);
  // Each side the ray heads towards offers a distance and the nearest wins. Components within 1e-7
  // of zero are skipped to avoid dividing by almost nothing. From (0.5, 0.5) at pi/2 only the
  // right side counts: t = 0.5, giving (1, 0.5).
  float t = 1e9f;
  if (dx > 1e-7f) t = std::min(t, (1 - m.x) / dx);
  if (dx < -1e-7f) t = std::min(t, -m.x / dx);
  if (dy > 1e-7f) t = std::min(t, (1 - m.y) / dy);
  if (dy < -1e-7f) t = std::min(t, -m.y / dy);
  return Vec2(std::clamp(m.x + dx * t, 0.0f, 1.0f), std::clamp(m.y + dy * t, 0.0f, 1.0f));
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  return widget::make(new (std::nothrow) ProgressTimer(), [&](ProgressTimer* p) { return p->initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setSprite(sprite);
  return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  // A null sprite is accepted: the size becomes zero and draw() returns at once.
  sprite_.reset(sprite);
  setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float p) { percentage_ = clampPercent(p); }

void ProgressTimer::setMidpoint(const Vec2& m) {
  // A NaN fails the comparison and so becomes 0.
  auto c = [](float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; };
  midpoint_ = Vec2(c(m.x), c(m.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
  auto c = [](float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; };
  barChangeRate_ = Vec2(c(r.x), c(r.y));
}

std::vector<Vec2> ProgressTimer::visibleShape() const {
  const float alpha = percentage_ / 100.0f;
  std::vector<Vec2> shape;
  if (type_ == Type::BAR) {
    // Along each axis the visible length is alpha at rate 1 and whole at rate 0; the midpoint keeps
    // its relative place inside it.
    auto range = [alpha](float m, float rate, float& lo, float& hi) {
      // At 25 percent, rate 1 and midpoint 0.5 give len 0.25 and the range 0.375 to 0.625; rate
      // 0.5 gives len 0.625.
      const float len = 1 - rate * (1 - alpha);
      lo = m * (1 - len);
      hi = lo + len;
    };
    float x0, x1, y0, y1;
    range(midpoint_.x, barChangeRate_.x, x0, x1);
    range(midpoint_.y, barChangeRate_.y, y0, y1);
    // At 0 percent a rate of 1 on either axis leaves nothing, but with both rates 0 the whole
    // sprite still shows.
    if (x1 <= x0 || y1 <= y0) return shape;
    // The bar's index list in draw() relies on this corner order.
    shape = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)};
    return shape;
  }
  if (alpha <= 0) return shape;
  // Counter-clockwise is clockwise in the mirrored square.
  const bool mirror = reverse_;
  const Vec2 m = mirror ? Vec2(1 - midpoint_.x, midpoint_.y) : midpoint_;
  const float end = alpha * kTwoPi;
  // The outline is a fan: midpoint, the top edge straight above it, the corners passed, then the
  // end point. At 25 percent around the centre that is (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
  shape.push_back(m);
  shape.push_back(Vec2(m.x, 1));
  const Vec2 corners[4] = {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)};
  for (const Vec2& c : corners) {
    const float a = clockwiseAngle(c.x - m.x, c.y - m.y);
    // An angle of 0 means the corner is the midpoint itself or straight above it, where it would
    // add nothing to the fan.
    if (a > 0 && a < end) shape.push_back(c);
  }
  // A full turn ends exactly on the starting point, since a ray at a rounded 2 pi could land
  // beside it and leave a sliver open.
  shape.push_back(alpha >= 1 ? Vec2(m.x, 1) : rimPoint(m, end));
  if (mirror)
    for (Vec2& p : shape) p.x = 1 - p.x;
  return shape;
}

void ProgressTimer::draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) {
  if (!sprite_ || !sprite_->getTexture() || opacity == 0) return;
  const std::vector<Vec2> shape = visibleShape();
  if (shape.size() < 3) return;
  const Color3B sc = sprite_->getColor();
  const Color3B tint(uint8_t(color.r * sc.r / 255), uint8_t(color.g * sc.g / 255), uint8_t(color.b * sc.b / 255));
  const uint8_t op = uint8_t(unsigned(opacity) * sprite_->getOpacity() / 255);
  Vertex quad[4];  // bottom-left, bottom-right, top-left, top-right
  sprite_->buildQuad(transform, op, tint, quad);

  // A point of the unit square: the sprite's corners (and texture coordinates) blended.
  auto at = [&](Vec2 p) {
    // Three corners are enough because an affine transform keeps the quad a parallelogram.
    const Vertex &bl = quad[0], &br = quad[1], &tl = quad[2];
    return Vertex{bl.x + (br.x - bl.x) * p.x + (tl.x - bl.x) * p.y, bl.y + (br.y - bl.y) * p.x + (tl.y - bl.y) * p.y,
                  bl.color, bl.u + (br.u - bl.u) * p.x + (tl.u - bl.u) * p.y,
                  bl.v + (br.v - bl.v) * p.x + (tl.v - bl.v) * p.y};
  };
  std::vector<Vertex> verts;
  std::vector<uint16_t> idx;
  verts.reserve(shape.size());
  for (const Vec2& p : shape) verts.push_back(at(p));
  if (type_ == Type::BAR) {
    idx = {0, 1, 2, 2, 1, 3};
  } else {
    // Every triangle shares the midpoint, index 0: four points give (0, 1, 2) and (0, 2, 3).
    for (size_t i = 1; i + 1 < shape.size(); ++i) idx.insert(idx.end(), {0, uint16_t(i), uint16_t(i + 1)});
  }
  r.drawTriangles(sprite_->getTexture(), verts.data(), verts.size(), idx.data(), idx.size(), sprite_->getBlendFunc());
}

// --- actions --------------------------------------------------------------------------------

ProgressTo* ProgressTo::create(double duration, float percent) {
  auto* a = new (std::nothrow) ProgressTo();
  if (!a) return nullptr;
  a->initWithDuration(duration);
  a->to_ = clampPercent(percent);
  a->autorelease();
  return a;
}

// The start value is not copied, because startWithTarget() reads it afresh from the timer.
ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  auto* timer = dynamic_cast<ProgressTimer*>(target);
  if (!timer) logOnce("progress-to-target", "ProgressTo runs on a node that is no progress timer; it does nothing");
  from_ = timer ? timer->getPercentage() : 0;
}

void ProgressTo::update(double t) {
  auto* timer = dynamic_cast<ProgressTimer*>(target_);
  if (!timer) return;
  // From t = 1 on the exact end value is set, free of rounding. Going from 20 to 80, t = 0.25
  // gives 35.
  timer->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * float(t));
}

ProgressFromTo* ProgressFromTo::create(double duration, float fromPercent, float toPercent) {
  auto* a = new (std::nothrow) ProgressFromTo();
  if (!a) return nullptr;
  a->initWithDuration(duration);
  a->from_ = clampPercent(fromPercent);
  a->to_ = clampPercent(toPercent);
  a->autorelease();
  return a;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

void ProgressFromTo::update(double t) {
  auto* timer = dynamic_cast<ProgressTimer*>(target_);
  if (!timer) return;
  timer->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * float(t));
}

}  // namespace qb
