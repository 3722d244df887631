// TreeMakingSelection: Christmas room 5, the paper-tree chooser. Four craft tables (each with its
// cap) stand on a background and one of them, drawn at random, pulses every 3 s (a new pulse stops
// the one before on that table). A tap on a table (the lowest-numbered one when they overlap) puts a
// sparkle on it and opens a craft through a 1.0 s fade: tables 1 and 2 the first craft, 3 and 4 the
// second. The background's 3 s delay is the choice guard: taps while it runs, and taps beside the
// tables, do nothing, so only one craft is made. The chooser clears `isTreeMakingOpen` (a craft
// sets it again), so Home then Yes here leads to the Christmas map; its overlay asks for no
// interstitial.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class setting_panel;

extern setting_panel* TreeMakingSelection_Setting;

class TreeMakingSelection : public qb::Layer {
 public:
  static constexpr int kTables = 4;
  static constexpr float kGuard = 3.0f;  // the choice guard on the background
  static constexpr float kPulseEvery = 3.0f;

  static qb::Scene* createScene();
  ~TreeMakingSelection() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void randomEffect(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  // --- state, read by tests ----------------------------------------------------------------
  qb::Sprite* tables[kTables + 1] = {};  // 1..4
  qb::Sprite* caps[kTables + 1] = {};    // 1..4, each a child of its table
  qb::Sprite* background = nullptr;      // its running action is the choice guard
  qb::Vec2 touch_point;                  // the last touch, in the layer's space
};
