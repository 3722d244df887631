// A progress timer shows part of a sprite's picture by a percentage (clamped to 0..100; NaN counts
// as 0). RADIAL sweeps clockwise from 12 o'clock about the midpoint (counter-clockwise when
// reversed); BAR grows from the midpoint along the axes whose bar change rate is 1 (an axis at
// rate 0 shows whole; in between, partly). The node is as large as the sprite's content and draws
// with its own opacity and colour times the sprite's; the sprite's own transform is not used.
// ProgressTo and ProgressFromTo run the percentage over a time and land exactly on the target.
#pragma once

#include "qb/action.h"
#include "qb/node.h"
#include "qb/sprite.h"

namespace qb {

class ProgressTimer : public Node {
 public:
  enum class Type { RADIAL, BAR };

  static ProgressTimer* create(Sprite* sprite);
  bool initWithSprite(Sprite* sprite);

  void setType(Type t) { type_ = t; }
  Type getType() const { return type_; }
  void setPercentage(float p);
  float getPercentage() const { return percentage_; }
  void setMidpoint(const Vec2& m);
  const Vec2& getMidpoint() const { return midpoint_; }
  void setBarChangeRate(const Vec2& r);
  const Vec2& getBarChangeRate() const { return barChangeRate_; }
  void setReverseDirection(bool r) { reverse_ = r; }
  bool isReverseDirection() const { return reverse_; }
  // The content size follows the new sprite.
  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_.get(); }

  // The visible shape in unit coordinates of the sprite's box (0..1 on each axis): for BAR the
  // rectangle's four corners, for RADIAL the fan's centre followed by its rim points in order.
  std::vector<Vec2> visibleShape() const;

  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;
  std::string className() const override { return "ProgressTimer"; }

 protected:
  ProgressTimer() = default;
  ~ProgressTimer() override = default;

  RefPtr<Sprite> sprite_;
  Type type_ = Type::RADIAL;
  float percentage_ = 0;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1, 1};
  bool reverse_ = false;
};

// Runs a ProgressTimer's percentage from where it is at the start to `percent`.
class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(double duration, float percent);
  ProgressTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  float from_ = 0, to_ = 0;
};

// Runs a ProgressTimer's percentage from `fromPercent` to `toPercent`; its reverse runs back.
class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(double duration, float fromPercent, float toPercent);
  ProgressFromTo* clone() const override;
  ProgressFromTo* reverse() const override;
  void update(double t) override;

 protected:
  float from_ = 0, to_ = 0;
};

}  // namespace qb
