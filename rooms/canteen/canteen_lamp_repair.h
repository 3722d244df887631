// canteen_lamp_repair: the canteen's lamp popup, one part dragged onto one gap (the part-fit rules).
// A lamp with a piece cut out stands in the panel; the missing piece slides in from the right and
// can be taken once it rests. Dropped with its centre within 50 of the gap's on both axes it snaps
// in with a pulse, the lamp lights up 0.6 s later and the popup pops 2.6 s after the fit; a miss
// puts the piece back at once. Holding the piece over the gap does nothing until the finger lifts;
// once fitted nothing can be taken.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_lamp_repair;
extern setting_panel* setting_lamp_repair;

class canteen_lamp_repair : public qb::Layer {
 public:
  static qb::Scene* createScene();
  ~canteen_lamp_repair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void change_scene(float dt = 0);
  void appriciation();
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void menuCloseCallback(qb::Ref* sender);

  // --- nodes and state (public: read by tests) ---------------------------------------------
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* popup_back = nullptr;
  qb::Sprite* lamp_back = nullptr;
  qb::Sprite* light_effect = nullptr;
  qb::Sprite* cut_light = nullptr;
  qb::Sprite* fitted_part = nullptr;
  qb::Sprite* cut_part = nullptr;
  qb::Vec2 part_home;
  qb::Sprite* dim_sprite = nullptr;
  qb::Vec2 touch_point;
  bool dragging = false;

 private:
  void light_on();
};
