// PanZoomLayer: a window-sized layer that draws nothing and carries its children about: one finger
// drags it and lets it coast on after the lift with a decaying speed, two fingers pinch it between a
// minimum and a maximum scale. Its anchor is its lower-left corner. Its own setPosition keeps the
// position inside the pan bounds for the present scale (all-zero bounds: no limit); a position set
// through the engine's setter (an action, say) is not clamped. It hears every finger through an
// all-at-once listener from entering the stage to leaving it, and holds the fingers that are down in
// the order they began (only the first two count for a pinch).
// - A cancelled finger lets go like a lifted one; a finger that begins again under an id the layer
//   still holds replaces the old one (its end was never heard).
// - The pinch skips its scale step while the two previous points lie closer than kMinPinchSpan
//   (the ratio would blow up), and the scale setter ignores a scale that is not a finite number.
// - While holding is set, all three handlers return at once: fingers that begin then are not taken,
//   so their ends find nothing to let go.
// - A frame longer than 1/55 s does no coasting at all.
#pragma once

#include <vector>

#include "qb/layer.h"
#include "qb/types.h"

class PanZoomLayer : public qb::LayerColor {
 public:
  static constexpr float kMinPinchSpan = 1.0f;  // window units between the two previous points
  static constexpr float kLongestFrame = 1.0f / 55.0f;
  static constexpr double kStopSpeed = 0.004;

  static PanZoomLayer* create();
  ~PanZoomLayer() override;
  bool init() override;

  // Clamped to [minimum, maximum] (a non-finite scale is ignored), then the position clamped again.
  void setScale(float scale) override;
  using qb::Node::setScale;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  virtual void onTouchesBegan(const std::vector<qb::Touch*>& touches, qb::Event* event);
  virtual void onTouchesMoved(const std::vector<qb::Touch*>& touches, qb::Event* event);
  virtual void onTouchesEnded(const std::vector<qb::Touch*>& touches, qb::Event* event);
  // Sets the position, then keeps it inside the pan bounds (when there are any).
  virtual void setPosition(qb::Vec2 position);

  // Stores the bounds and sets the minimum scale to what keeps them covering the visible window.
  void SetPanBoundsRect(qb::Rect bounds);
  void SetMinScale(float scale) { minScale_ = scale; }
  void SetMaxScale(float scale) { maxScale_ = scale; }
  float GetMinScale() const { return minScale_; }
  float GetMaxScale() const { return maxScale_; }
  void Holding() { holding_ = true; }
  void UnHolding() { holding_ = false; }

  // --- state, read by tests ----------------------------------------------------------------
  const std::vector<qb::Touch*>& heldTouches() const { return touches_; }
  qb::Vec2 deltaSum() const { return deltaSum_; }
  qb::Vec2 previousDelta() const { return previousDelta_; }
  double speed() const { return speed_; }
  const qb::Rect& panBounds() const { return panBounds_; }
  bool isHolding() const { return holding_; }

 private:
  void letGo(const std::vector<qb::Touch*>& touches);
  void releaseAll();
  void drag(qb::Touch* touch);
  void pinch(qb::Touch* first, qb::Touch* second);

  std::vector<qb::Touch*> touches_;  // retained while listed
  qb::Vec2 deltaSum_;                // fractions of the content size
  qb::Vec2 previousDelta_;           // window units
  double speed_ = 0;
  qb::Rect panBounds_;
  float maxScale_ = 8.0f;
  float minScale_ = 0.1f;
  bool holding_ = false;
  qb::EventListenerTouchAllAtOnce* listener_ = nullptr;
};
