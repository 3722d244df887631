// canteen_cleaning: school room 6, the canteen. Four phases in a fixed order: 21 pieces of litter
// into the dustbin (its drop area is fixed in the room, so litter can go in before the bin has
// come); five tools one after another (sponge, towel, mop, tool 4, net) rub their own dirt away, the
// tables leaving after the towel; five objects back in place (the fourth slides in after three, the
// fifth is the broken glass, whose first tap opens its popup); then the lamp, the fridge and the oven
// open their popups one after another, each armed by the previous one's report-back, and the oven's
// report-back ends the room. Every node of every phase is made at set-up. A cancelled touch only
// parks the probe: what is held stays held until a touch ends. A piece of litter dropped off the
// drop area returns home at once; a released tool snaps home; a missed object returns at once.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's tutorial hand and overlay, set by its init() (cleared when the room goes).
extern Hand_Indication* hand_canteen_cleaning;
extern setting_panel* setting_canteen_cleaning;

class canteen_cleaning : public qb::Layer {
 public:
  static constexpr int kLitter = 21;
  static constexpr int kSponge = 10, kTowel = 7, kFloor = 8, kMop = 5, kWind = 3;
  static constexpr int kObjects = 5, kTools = 5;
  static constexpr int kHeldObject = 6;  // `picked_tool` while an object is held
  // Tags.
  static constexpr int kArmed = 10, kThrown = 10, kOpened = 15, kPlaced = 500;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~canteen_cleaning() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void dustbin_in(float dt = 0);
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  void Change_ObjParant();
  void checkIndication();
  void tool_end();
  void table_out();
  void table_in();
  void wrong_appriciation();
  void appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void menuCloseCallback(qb::Ref* sender);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Sprite* canteen_bg = nullptr;  // also carries the rubbing clips' sound guard
  qb::Sprite* oven = nullptr;
  qb::Sprite* lamp = nullptr;
  qb::Sprite* table[3] = {};
  qb::Sprite* dustbin_obj[kLitter + 1] = {};
  qb::Vec2 dustbin_obj_pos[kLitter + 1];
  std::string dustbin_obj_name[13];
  qb::Sprite* sponge_dirt[kSponge + 1] = {};
  qb::Vec2 sponge_dirt_pos[kSponge + 1];
  qb::Sprite* towel_dirt[kTowel + 1] = {};
  qb::Vec2 towel_dirt_pos[kTowel + 1];
  qb::Sprite* floor_dirt[kFloor + 1] = {};
  qb::Vec2 floor_dirt_pos[kFloor + 1];
  qb::Sprite* mop_dust[kMop + 1] = {};
  qb::Vec2 mop_dust_pos[kMop + 1];
  qb::Sprite* wind_dirt[kWind + 1] = {};
  qb::Vec2 wind_dirt_pos[kWind + 1];
  qb::Sprite* floor_obj[kObjects + 1] = {};
  qb::Vec2 floor_obj_pos[kObjects + 1];
  qb::Sprite* floor_obj_place[kObjects + 1] = {};
  qb::Vec2 floor_obj_place_pos[kObjects + 1];
  qb::Sprite* tool[kTools + 1] = {};
  std::string tool_name[kTools + 1];
  qb::Vec2 tool_pos[kTools + 1];
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  qb::Label* dustbin_counter = nullptr;
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* fridge_dot = nullptr;
  qb::ParticleSystem* bubbles = nullptr;

  qb::Vec2 touch_point;
  bool is_picked = false;
  int picked_dustbin_obj = 0;
  int picked_tool = 0;
  int picked_floor_obj = 0;
  int saved_z = 0;
  int dustbin_obj_left = kLitter;
  int step_counter = 0;
  unsigned rub_sound_id = 0;
  int jump_target[2] = {};
  dustbin_phase litter;  // the 21 pieces with their homes, the bin and its counter
  bool dustbin_done = false, sponge_done = false, towel_done = false, mop_done = false, tool4_done = false,
       net_done = false;

 private:
  void pickLitter();
  void dropLitter();
  void pickTool(int n);
  void rub(int n);
  void endToolPhase(int n);
  bool pickObject();
  void dropObject();
  void tapGlass();
  void tapLamp();
  void tapFridge();
  void tapOven();
  void reportGlass();
  void reportLamp1();
  void reportLamp2();
  void reportFridge1();
  void reportFridge2();
  void reportOven1();
  void reportOven2();
  void setInput(bool on);
};
