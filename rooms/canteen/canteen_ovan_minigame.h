// canteen_ovan_minigame: the canteen's oven popup. The child opens the door (its frames play), two
// spoilt items are armed once the bin has slid in and go into it, a towel wipes four dirt spots off
// (a spot is cleared on its 50th rub: at 9 or less it goes to 0), the cut wire is tapped and pushes
// the wire popup, whose pop lights the oven and readies the door; the door's tap shuts it and the
// popup pops 2 s later. The door does nothing while open and after it is shut; the wire reacts only
// after the towel step and only once. A missed item jumps home silently; a towel let go goes back
// to its place with the spots as they are; lifting the finger does not cut the rubbing clip. A
// cancelled touch only parks the probe.
#pragma once

#include "common/dustbin_phase.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* setting_canteen_ovan;
extern Hand_Indication* hand_canteen_ovan;

class canteen_ovan_minigame : public qb::Layer {
 public:
  static constexpr int kDirt = 4, kTrash = 2;
  // Door tags.
  static constexpr int kDoorClosed = 10, kDoorOpen = 15, kDoorReady = 20, kDoorShut = 25;
  // Item and wire tags.
  static constexpr int kIdle = 10, kArmed = 15;

  static qb::Scene* createScene();
  ~canteen_ovan_minigame() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void door_open();
  void door_close();
  void checkIndication();
  void dustbin_out(float dt = 0);
  void change_scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Change_ObjParant();
  void appriciation();
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void menuCloseCallback(qb::Ref* sender);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Sprite* background = nullptr;  // also the rubbing clip's sound guard
  qb::Sprite* oven_light = nullptr;
  qb::Sprite* oven_dirt[kDirt + 1] = {};
  qb::Vec2 oven_dirt_pos[kDirt + 1];
  qb::Sprite* trash[kTrash + 1] = {};
  qb::Vec2 trash_home[kTrash + 1];
  qb::Sprite* oven_wire = nullptr;
  qb::Sprite* oven_door = nullptr;
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  qb::Label* dustbin_label = nullptr;
  int trash_left = kTrash;
  qb::Sprite* towel = nullptr;
  qb::Sprite* touch_probe = nullptr;
  int step_count = 0;
  int drag_index = 0;
  int drag_z = 0;
  bool dragging = false;
  int towel_held = 0;
  bool trash_done = false;
  bool towel_done = false;
  unsigned rub_sound_id = 0;
  int jump_target[2] = {};
  dustbin_phase bin_items;  // the spoilt items with their homes, the bin and its label
  qb::Vec2 touch_point;

 private:
  void openDoor();
  void shutDoor();
  void tapWire();
  void wireRepaired();
  void throwItem();
  void rubTowel();
};
