// toliet_ladies_toilet: the ladies' toilet popup. Three germs circle the toilet and are tapped away
// (input rests 1.0 s after each tap); tool 1 wipes a dirt patch and three puddles (one piece per
// move); tool 2 dropped on the bowl pours the liquid in a 4.3 s run with input off; tool 3 scrubs
// the liquid and the second dirt patch; tool 4 is set on the bowl and pumped five times (any later
// move pumps once per finished 1.0 s stroke, wherever the finger is); then the dirty roll goes into
// the dustbin, the paper-colour chooser is pushed, and once it has popped a fresh roll in the chosen
// colour (`select_color`) is shown and the popup pops itself. A rubbed piece is cleared at opacity 9
// or less. The poured liquid can be scrubbed once the pour is done, even when its progress stops a
// hair short of 100 %. No cancel handler: a cancelled touch ends like a lift.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ProgressTimer;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* toilet_ladies_hand;
extern setting_panel* toilet_ladies_setting;

class toliet_ladies_toilet : public qb::Layer {
 public:
  static constexpr int kGerms = 3, kWipeItems = 4, kTools = 4, kColors = 10;
  static constexpr int kPumping = 5, kRoll = 6;  // `held_tool` beyond the tool numbers
  static constexpr int kTapped = 10, kPoured = 10, kPlaced = 10, kClean = 50, kArmed = 10, kThrown = 20;

  static qb::Scene* createScene();
  ~toliet_ladies_toilet() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void jump_Action();
  void checkIndication();
  void tool_end();
  void appriciation();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);

  // --- state, read by tests (arrays indexed from 1) -------------------------------------------
  qb::SkeletonAnimation* germs[kGerms + 1] = {};
  qb::Sprite* bg = nullptr;  // also the sound-guard node
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* bowl_back = nullptr;
  qb::Sprite* bowl_top = nullptr;
  qb::Sprite* bowl_water = nullptr;
  qb::Sprite* dirt_1 = nullptr;
  qb::Sprite* wipe_items[kWipeItems + 1] = {};  // dirt 2, puddles 1 to 3
  qb::Sprite* paper_roll = nullptr;
  qb::Sprite* tools[kTools + 1] = {};
  qb::Sprite* probe = nullptr;
  qb::ProgressTimer* liquid = nullptr;
  qb::Vec2 touch_pos;
  qb::Vec2 dirt1_pos, dirt2_pos, puddle_pos[4];
  qb::Vec2 germ_points[kGerms + 1];
  qb::Vec2 tool_homes[kTools + 1];
  int step_count = 0;
  bool tool1_done = false, tool2_done = false, tool3_done = false, tool4_done = false;
  bool is_dragging = false;
  int held_tool = 0;
  unsigned rub_clip_id = 0;
  qb::Color3B paper_colors[kColors + 1];

 private:
  void tapGerm(int g);
  void pickTool(int k);
  void wipe();
  void pour();
  void pourEnd();
  void scrub();
  void endScrub();
  void place();
  void pump();
  void dropRoll();
  void rubSound();
  // Lowers a piece by 5; at 9 or less it is cleared (true).
  static bool rubbedClear(qb::Node* piece);
  void slideOut(int k);
  void slideIn(int k);
};
