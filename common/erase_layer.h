// The erase layer: dirt drawn once into a render texture and wiped away along the finger's path by
// stamps, with the progress counted by hidden probe dots instead of by reading pixels back.
// - Brush::stroke stamps one touch segment: one stamp per whole unit of distance, running from the
//   current point towards the previous one (stamp j lies j units from the current point), each
//   shifted by the brush offset; the probe node is moved onto every stamp, so it ends on the stamp
//   nearest the previous point. A segment of length 1 or less stamps nothing and leaves the probe
//   where it was. Points are in the canvas's picture space, which is also the probe's parent space
//   (a window-sized canvas placed at the window centre in the same layer as the probe).
// - ProbeDots holds the probe points: sprites at opacity 255 until counted, then 0. A count pass
//   tests them in their fixed order against the probe's box; each newly met dot goes to 0 before
//   the caller's callback runs, and the callback can stop the pass (a step that ends mid-pass and
//   restores every dot leaves them all at 255).
// Each screen keeps its own canvas, brush values, probe node, dots and thresholds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qb/fwd.h"
#include "qb/ref.h"
#include "qb/types.h"

namespace erase_layer {

// Clears the canvas wherever the stamp is opaque.
constexpr qb::BlendFunc kErase{qb::gl::ZERO, qb::gl::ONE_MINUS_SRC_ALPHA};
// Paints the (tinted) stamp over what is there.
constexpr qb::BlendFunc kPaint{qb::gl::ONE, qb::gl::ONE_MINUS_SRC_ALPHA};

class Brush {
 public:
  Brush() = default;
  Brush(std::string picture, qb::Vec2 scale, qb::Vec2 offset, qb::BlendFunc blend = kErase);

  void setScale(qb::Vec2 scale) { scale_ = scale; }
  void setOffset(qb::Vec2 offset) { offset_ = offset; }
  void setTint(qb::Color3B tint) { tint_ = tint; }
  qb::Vec2 scale() const { return scale_; }
  qb::Vec2 offset() const { return offset_; }
  qb::Color3B tint() const { return tint_; }

  // Stamps the segment from `current` back towards `previous` into `canvas` (opened and closed
  // here, without clearing), moving `probe` (may be null) onto each stamp. `onStamp` (may be empty)
  // runs after each stamp is drawn. Returns the number of stamps; a null canvas stamps nothing.
  int stroke(qb::RenderTexture* canvas, qb::Vec2 current, qb::Vec2 previous, qb::Node* probe,
             const std::function<void()>& onStamp = {});

  // The stamp points of a segment, without drawing (what stroke() uses).
  std::vector<qb::Vec2> stampPoints(qb::Vec2 current, qb::Vec2 previous) const;

 private:
  std::string picture_ = "dummy_dot.png";
  qb::Vec2 scale_{1, 1};
  qb::Vec2 offset_;
  qb::BlendFunc blend_ = kErase;
  qb::Color3B tint_ = qb::Color3B::WHITE;
  qb::RefPtr<qb::Sprite> stamp_;  // one sprite, moved and drawn once per stamp
};

class ProbeDots {
 public:
  // The points of a grid, column by column: column i (1..columns), row k (1..rows) lies at
  // origin + (i * step.x, k * step.y).
  static std::vector<qb::Vec2> grid(int columns, int rows, qb::Vec2 origin, qb::Vec2 step);

  // Adds one sprite of `picture` per point to `parent` at z `z`, scale 1, opacity 255.
  void create(qb::Node* parent, const std::vector<qb::Vec2>& points, int z,
              const std::string& picture = "dummy_dot.png");

  // Tests the dots in order against `probeBox`. A dot at opacity 255 whose box meets it goes to 0
  // and `onCount` runs; a callback returning false stops the pass. Returns the dots counted.
  int count(const qb::Rect& probeBox, const std::function<bool()>& onCount = {});
  // Every dot back to 255.
  void restoreAll();

  size_t size() const { return dots_.size(); }
  int remaining() const;  // dots still at 255
  qb::Sprite* dot(size_t i) const { return i < dots_.size() ? dots_[i].get() : nullptr; }

 private:
  std::vector<qb::RefPtr<qb::Sprite>> dots_;
};

}  // namespace erase_layer
