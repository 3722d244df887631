/*
 * Draws a stamp sprite repeatedly into a render texture along a touch segment, and measures
 * progress with sprites that serve as probe points. stroke takes its points from stampPoints and
 * moves the probe before each callback, so a caller can pass the probe's box to ProbeDots::count
 * from there. A dot's opacity is its only record: 255 is uncounted, 0 is counted.
 */
#include "common/erase_layer.h"

#include <cmath>
#include <utility>

#include "qb/node.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"

using namespace qb;

namespace erase_layer {

Brush::Brush(std::string picture, Vec2 scale, Vec2 offset, BlendFunc blend)
    : picture_(std::move(picture)), scale_(scale), offset_(offset), blend_(blend) {}

std::vector<Vec2> Brush::stampPoints(Vec2 current, Vec2 previous) const {
  std::vector<Vec2> points;
  const float d = current.distance(previous);
  // Written as a negation so that a NaN distance is refused too. Past this line n is at least 1
  // and the division by d is sound.
  if (!(d > 1)) return points;
  const int n = int(std::floor(d));
  points.reserve(size_t(n));
  // From (10, 0) back to (6.5, 0), d is 3.5 and n is 3, giving x = 10, 9 and 8 before the offset;
  // the previous point gets no stamp.
  for (int j = 0; j < n; ++j) points.push_back(current + (previous - current) * (float(j) / d) + offset_);
  return points;
}

int Brush::stroke(RenderTexture* canvas, Vec2 current, Vec2 previous, Node* probe,
                  const std::function<void()>& onStamp) {
  if (!canvas) return 0;
  const std::vector<Vec2> points = stampPoints(current, previous);
  canvas->begin();
  if (!points.empty()) {
    // Created at the first stroke that has points and then reused. Scale, blend and tint are
    // applied again per stroke, so a setter takes effect at the next one.
    if (!stamp_) stamp_.reset(Sprite::create(picture_));
    stamp_->setScale(scale_.x, scale_.y);
    stamp_->setBlendFunc(blend_);
    stamp_->setColor(tint_);
    for (const Vec2& p : points) {
      stamp_->setPosition(p);
      if (probe) probe->setPosition(p);
      canvas->drawNode(stamp_.get());
      if (onStamp) onStamp();
    }
  }
  canvas->end();
  return int(points.size());
}

std::vector<Vec2> ProbeDots::grid(int columns, int rows, Vec2 origin, Vec2 step) {
  std::vector<Vec2> points;
  // Indices start at 1, so the first point is one step away from the origin on both axes. A count
  // of 0 gives an empty grid.
  for (int i = 1; i <= columns; ++i)
    for (int k = 1; k <= rows; ++k) points.emplace_back(origin.x + step.x * float(i), origin.y + step.y * float(k));
  return points;
}

void ProbeDots::create(Node* parent, const std::vector<Vec2>& points, int z, const std::string& picture) {
  for (const Vec2& p : points) {
    Sprite* dot = Sprite::create(picture);
    dot->setPosition(p);
    dot->setScale(1);
    dot->setOpacity(255);
    if (parent) parent->addChild(dot, z);
    // Appends to the dots already held, and this reference keeps a dot alive even without a
    // parent.
    dots_.emplace_back(dot);
  }
}

int ProbeDots::count(const Rect& probeBox, const std::function<bool()>& onCount) {
  int counted = 0;
  for (const RefPtr<Sprite>& dot : dots_) {
    if (dot->getOpacity() != 255 || !dot->getBoundingBox().intersectsRect(probeBox)) continue;
    dot->setOpacity(0);
    ++counted;
    // The dot that stops the pass is already included in the result.
    if (onCount && !onCount()) break;
  }
  return counted;
}

void ProbeDots::restoreAll() {
  for (const RefPtr<Sprite>& dot : dots_) dot->setOpacity(255);
}

int ProbeDots::remaining() const {
  int n = 0;
  for (const RefPtr<Sprite>& dot : dots_) n += dot->getOpacity() == 255;
  return n;
}

}  // namespace erase_layer
