// locker_room_door_minigame: the locker room's door popup. The crooked front door hangs in its
// frame; the child drags the hammer onto it (its head is a hidden mark 72 right and 190 above the
// hammer's corner). The door shakes under two blows, with input off, and drops out of view; a
// straight door slides in from the left and is placed as soon as its box touches the frame's box
// while it is dragged. Two seconds later the popup pops itself. Releasing the hammer or the door
// anywhere else puts it back at once where it waited. The door cannot be taken before the strike,
// while it moves, or once placed. The popup hands nothing back to the room.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

// The popup's overlay and hand, set by its init() (cleared when the popup goes).
extern setting_panel* locker_room_Setting;
extern Hand_Indication* locker_room_hand;

class locker_room_door_minigame : public qb::Layer {
 public:
  static constexpr int kStruck = 10, kPlaced = 50;
  static constexpr int kHammerHeld = 1, kDoorHeld = 2;

  static qb::Scene* createScene();
  ~locker_room_door_minigame() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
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

  // --- state, read by tests ----------------------------------------------------------------
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* popup_back = nullptr;
  qb::Sprite* back_door = nullptr;
  qb::Sprite* dim_sprite = nullptr;
  qb::Sprite* front_door = nullptr;
  qb::Sprite* door_target = nullptr;
  qb::Sprite* hammer = nullptr;
  qb::Sprite* hammer_probe = nullptr;
  qb::Vec2 hammer_home;
  qb::Vec2 touch_point;
  bool dragging = false;
  int drag_kind = 0;

 private:
  void strike();
  void placeDoor();
  void afterBlows();
  void bringNewDoor();
};
