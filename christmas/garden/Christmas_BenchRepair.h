// Christmas_BenchRepair: the Christmas garden's bench repair popup. The child lifts the hanging
// plank back, drops a screw from the tray and drives it with three hammer blows, twice, knocks the
// split wood in with two blows, pours glue into the crack and paints the crack and three patches
// with a brush (each move over a piece lowers it by 10; at 39 or below it clears, so a fresh piece
// takes 22 moves); 1 s after the fourth piece it pops itself. Tools wait 1000 units right of their
// places until their step brings them in. Each step is armed by node tags and flags; a touch while
// the background runs its guard delay, or on a node in the wrong state, does nothing; a tool dropped
// off its target slides home and the hint comes back. The hammer snaps only to a screw that shows
// and is not finished (the hidden second screw is no target while the first is driven).
#pragma once

#include "common/rubbing.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// Hands 1..7 (entry 0 unused) and the overlay while the popup is open (null otherwise).
extern Hand_Indication* hnd_BenchRepair[8];
extern setting_panel* stn_Christ_Bench;

class Christmas_BenchRepair : public qb::Layer {
 public:
  static constexpr int kHands = 7, kPatches = 3, kScrews = 2;
  // Tool kinds.
  static constexpr unsigned kNone = 0, kTray = 1, kHammer = 2, kGlue = 3, kBrush = 4;
  // Tags.
  static constexpr int kLifted = 10, kTrayArmed = 2, kScrewDone = 20;
  static constexpr int kHammerArmed = 5, kOnScrew = 10, kOnWood = 30, kStriking = 31, kHammerDone = 35;
  static constexpr int kWoodBegun = 10, kPoured = 10;
  static constexpr int kPaintFade = 10, kPaintClear = 39;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~Christmas_BenchRepair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void setScrewToAll(int n);
  void HammerAction();
  void HammerWoodRepair();
  void setArrow();
  void HideArrow();
  void go_toMainView(float dt = 0);
  void appriciation();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void menuCloseCallback();
  void Tap_Sound();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();

  // --- state, read by tests (arrays are indexed from 1) --------------------------------------
  bool tool_held = false;
  bool screws_done = false;
  unsigned tool_kind = kNone;
  int hit_counter = 1;
  int next_screw = 1;
  int painted_count = 0;
  qb::Sprite* background = nullptr;  // also the busy guard
  qb::Sprite* board_back = nullptr;  // carries the paint clip's guard
  qb::Sprite* popup_back = nullptr;  // carries the delayed hammer sounds
  qb::Sprite* bench = nullptr;
  qb::Sprite* patches[kPatches + 1] = {};
  qb::Sprite* new_plank = nullptr;
  qb::Sprite* crack = nullptr;
  qb::Sprite* glue_fill = nullptr;
  qb::Sprite* imgBenchBroken = nullptr;  // the hanging plank
  qb::Sprite* split_wood[3] = {};
  qb::Sprite* screw_tray = nullptr;
  qb::Sprite* screws[kScrews + 1] = {};
  qb::Sprite* hammer = nullptr;
  qb::Sprite* glue_bottle = nullptr;
  qb::Sprite* brush = nullptr;
  qb::Sprite* drop_target = nullptr;
  unsigned paint_sound_id = 0;
  qb::Vec2 touch_point;

 private:
  void liftPlank();
  void pickTray();
  void strikeScrew();
  void strikeWood();
  void pickHammer();
  void pickGlue();
  void pickBrush();
  void dragTray();
  void dragHammer();
  void snapHammer(qb::Vec2 onto);
  void dragGlue();
  void paint();
  void screwBlowResult();
  void woodBlowResult();
  Hand_Indication* hand(int k) const { return hnd_BenchRepair[k]; }

  rubbing crack_paint, patch_paint;  // the paint rule with the clip guards of the crack and the patches
};
