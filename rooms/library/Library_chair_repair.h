// Library_chair_repair: the library's chair repair popup. The chair stands on a panel; its three
// loose parts show on it, then fly into a tray at 1.5 s. The child drags each part back onto its own
// place (its 50 x 50 contact square meeting the place's, touching edges included); a part dropped
// anywhere else flies back to its tray slot. After the third part the bolt fades in and the
// screwdriver slides in; its tip on the bolt turns the bolt, spins the screwdriver off to the right
// and pops the scene 2.2 s after the tip met the bolt. Input is frozen for the first 2 s; a thumb
// still flying cannot be picked. A thumb flying back always gets its own z-order back, even when
// another thumb was picked meanwhile.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern setting_panel* Library_chair_setting;
extern Hand_Indication* Library_chair_hand;

class Library_chair_repair : public qb::Layer {
 public:
  static constexpr int kParts = 3;
  static constexpr int kTurned = 10;  // the tag of the screwdriver and its tip once the bolt turned

  static qb::Scene* createScene();
  ~Library_chair_repair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void back_to_position(float dt = 0);
  void screw_driver_animation();
  void tool_end();

  void KeyBackOn(float dt = 0);
  void Touch_Enable(float dt = 0);
  void viewScale(float dt = 0);
  void ChangeScene();
  void appriciation();
  void wrong_appriciation();
  void Tap_Sound();
  void Touch_Disable(float dt = 0);
  void menuCloseCallback(qb::Ref* sender);

  // --- state, read by tests (arrays indexed from 1) ---------------------------------------------
  qb::Sprite* dimmer = nullptr;
  qb::Layer* chair_panel_layer = nullptr;
  qb::Sprite* chair_panal = nullptr;
  qb::Sprite* chair_shadow = nullptr;
  qb::Sprite* part_use[kParts + 1] = {};
  qb::Sprite* part_thumb[kParts + 1] = {};
  qb::Vec2 part_place[kParts + 1];
  qb::Vec2 tray_slot[kParts + 1];
  qb::Sprite* screw_driver = nullptr;
  qb::Vec2 screw_driver_home;
  qb::Sprite* screw_tip = nullptr;
  qb::Sprite* bolt = nullptr;
  qb::Vec2 touch_point;
  bool dragging = false;
  int drag_index = 0;
  int placed_count = 0;
  int holding_screw_driver = 0;

 private:
  void placePart();
  void turnScrew();
};
