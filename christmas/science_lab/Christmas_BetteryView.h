// Christmas_BetteryView: the science lab's battery popup. Eight circuit parts are offered two at a
// time (odd parts in the right slot, even parts in the left); each is dragged onto its own place on
// the board, whose picture then shows the part fitted (part 8 also fits place 9). A part let go
// anywhere else (another part's place too) glides back to its slot; the next pair grows in only once
// both of a pair are placed. After the eighth part the switch (place 7) is armed: a tap turns it on
// (tag 11), lights the bulb (place 8) and makes the done button usable and pulsing (opacity 255);
// the done tap (opacity 254, once) pops the scene 0.8 s later. The opening hint slides from the
// right slot, where part 1 is offered, to part 1's place. Every third placement is praised. Nothing
// is handed back to the lab.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern setting_panel* stn_Christ_Bettry;
extern Hand_Indication* hnd_BetteryView;

class Christmas_BetteryView : public qb::Layer {
 public:
  static constexpr int kParts = 8;
  static constexpr int kPlaces = 9;
  static constexpr int kSwitch = 7, kBulb = 8;
  // The switch's tag.
  static constexpr int kSwitchArmed = 10, kSwitchOn = 11;
  // The done button's opacity.
  static constexpr int kDoneWaiting = 150, kDoneUsable = 255, kDoneUsed = 254;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~Christmas_BetteryView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void EnterPanelItems(float dt = 0);
  void go_toMainView(float dt = 0);
  void appriciation();
  void viewScale(float dt = 0);
  void KeyBackOn(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  // The slot a part is offered in and glides back to.
  qb::Vec2 slotOf(int part) const { return part % 2 == 1 ? right_slot : left_slot; }

  // --- state, read by tests (arrays from 1) ------------------------------------------------
  bool dragging = false;
  int chosen_part = 0;
  int parts_placed = 0;
  int parts_offered = 0;
  int praise_count = 0;
  qb::Vec2 left_slot, right_slot;
  qb::Vec2 touch_point;
  qb::Sprite* places[kPlaces + 1] = {};
  qb::Sprite* parts[kParts + 1] = {};
  qb::Sprite* done_button = nullptr;

 private:
  void switchOn();
  void tapDone();
  void place(int k);
};
