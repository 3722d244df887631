// canteen_glass_break: the canteen's broken-glass popup. A glass and its shadow stand on the panel; a
// tray comes up and three glass pieces land on it one after another. The child drags each piece
// onto its own place on the glass (30 x 30 contact squares at the centres of the boxes); a piece
// that is still arriving cannot be taken, a miss jumps back to its tray slot silently, a fitted
// piece is final. After the third fit the pieces and the shadow vanish, the glass pulses and the
// popup pops itself 2 s later (with no scene beneath, the pop is refused and the popup stays).
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_glass_break;
extern setting_panel* setting_glass_break;

class canteen_glass_break : public qb::Layer {
 public:
  static constexpr int kParts = 3;
  static qb::Scene* createScene();
  ~canteen_glass_break() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void change_scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation();
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void menuCloseCallback(qb::Ref* sender);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* popup_back = nullptr;
  qb::Sprite* glass_full = nullptr;
  qb::Sprite* glass_shadow = nullptr;
  qb::Sprite* glass_tray = nullptr;
  qb::Sprite* dim_sprite = nullptr;
  qb::Sprite* part_use[kParts + 1] = {};
  qb::Sprite* part_thumb[kParts + 1] = {};
  qb::Vec2 part_place[kParts + 1];
  qb::Vec2 tray_slot[kParts + 1];
  int placed_count = 0;
  int drag_index = 0;
  bool dragging = false;
  qb::Vec2 touch_point;
};
