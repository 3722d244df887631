// locker_room_needle_view: the locker room's bench crack popup. Two boxes slide up: three cotton
// balls and a filler holder (unarmed, opacity 150, until the third dab). Each cotton ball is taken
// out of its box and dabs the crack as soon as its 30 x 30 contact square touches the crack's
// contact area while dragged; released short of it, it flies back and the same ball shows in the box
// again 0.5 s later. Then the filler, drawn over the crack (its nozzle mark 30 left of and 130
// below the finger), rocks eight times while the crack plays its nine-frame fill and the popup pops
// itself 3.94 s after the fill began. Touches on an unarmed box or on a tool still moving are
// ignored. The popup hands nothing back to the room.
#pragma once

#include <string>

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

// The popup's overlay and hand, set by its init() (cleared when the popup goes).
extern setting_panel* locker_needle_Setting;
extern Hand_Indication* locker_needle_hand;

class locker_room_needle_view : public qb::Layer {
 public:
  static constexpr int kDone = 10;
  static constexpr int kCottonHeld = 1, kFillerHeld = 2;
  static constexpr int kCottons = 3;

  static qb::Scene* createScene();
  ~locker_room_needle_view() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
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

  // --- state, read by tests (arrays are indexed from 1) -------------------------------------
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* popup_back = nullptr;
  qb::Sprite* table = nullptr;
  qb::Sprite* crack = nullptr;
  qb::Sprite* dim_sprite = nullptr;
  qb::Sprite* tool_box[3] = {};
  qb::Sprite* tool_use[3] = {};
  qb::Vec2 tool_home[3];
  std::string tool_file[15];
  qb::Sprite* cotton[kCottons + 1] = {};
  qb::Sprite* box_front = nullptr;
  qb::Sprite* crack_target = nullptr;
  qb::Sprite* tool_probe = nullptr;
  int cotton_count = 1;
  qb::Vec2 touch_point;
  bool dragging = false;
  int drag_kind = 0;

 private:
  void dab();
  void fill();
  void closeAfterFill();
};
