// canteen_fridge_clean: the canteen's fridge popup. The child opens the door, taps two germs away
// (each tap freezes input for 1 s), throws eight spoilt items into a bin that comes in 1 s after the
// second germ, wipes 21 dust spots off with a towel (a spot is cleared on its 50th rub: at 9 or less
// it goes to 0), puts eight fresh foods one at a time from a plate onto their blinking places, and
// taps the door shut; 3 s later the popup pops itself. A germ takes a tap only while the door is
// open and the germ shows. Items cannot be taken before the bin has come nor while it moves; a plate
// food not while it rides in. Misses (item, food) go back at once, silently; a towel let go goes
// back to its resting place and the spots keep what they reached. One touch may act in several of
// the door, germ, item, towel and food tests, in that order. A cancelled touch only parks the probe.
#pragma once

#include "common/dustbin_phase.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* setting_canteen_fridge;
extern Hand_Indication* canteen_fridge_hand;

class canteen_fridge_clean : public qb::Layer {
 public:
  static constexpr int kTrash = 8, kDust = 21, kFoods = 8, kGerms = 2;
  // Door tags.
  static constexpr int kDoorClosed = 10, kDoorOpen = 15, kDoorReady = 20;
  // Item and germ tags.
  static constexpr int kIdle = 10, kArmed = 20;

  static qb::Scene* createScene();
  ~canteen_fridge_clean() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void checkIndication();
  void dustbin_in(float dt = 0);
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  void plate_in(float dt = 0);
  void plate_out();
  void change_scene(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Change_ObjParant();
  void appriciation();
  void wrong_appriciation();
  void Tap_Sound();
  void menuCloseCallback(qb::Ref* sender);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Sprite* background = nullptr;  // also the towel clip's sound guard
  qb::Sprite* fridge_back = nullptr;
  qb::Sprite* fridge_door = nullptr;
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* trash[kTrash + 1] = {};
  qb::Vec2 trash_home[kTrash + 1];
  qb::Sprite* dust[kDust + 1] = {};
  qb::Vec2 dust_pos[kDust + 1];
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  qb::Label* dustbin_label = nullptr;
  int trash_left = kTrash;
  qb::Sprite* towel = nullptr;
  qb::SkeletonAnimation* germ[kGerms + 1] = {};
  qb::Sprite* plate = nullptr;
  qb::Sprite* food_spot[kFoods + 1] = {};
  qb::Vec2 food_spot_pos[kFoods + 1];
  qb::Sprite* plate_food[kFoods + 1] = {};
  qb::Vec2 plate_spot[kFoods + 1];
  int step_count = 0;
  int drag_index = 0;
  int drag_z = 0;
  bool dragging = false;
  int towel_held = 0;
  int food_index = 0;
  bool trash_done = false;
  bool dust_done = false;
  unsigned rub_sound_id = 0;
  int jump_target[2] = {};
  dustbin_phase bin_items;  // the spoilt items with their homes, the bin and its label
  qb::Vec2 touch_point;

 private:
  void openDoor();
  void closeDoor();
  void tapGerm(int g);
  void pickItem(int n);
  void throwItem();
  void rubTowel();
  void dropFood();
};
