// bus_break_glass: the school bus's broken-window popup (the part-fit rules). A new pane slides up
// to its resting place; the child drags it (20 above the finger) onto its place in the window
// picture: the 50 x 50 squares up and right of the two boxes' centres must meet, edges included.
// A fit pulses the fitted pane, turns the window whole and pops the popup 1.6 s after the drop; a
// miss puts the pane home at once, silently. The pane cannot be taken while it slides in. Between a
// fit and the pop the hidden pane can still be taken where it was dropped (the arrow shows and the
// tap sounds); its release then only puts it home, as the fit is final.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern setting_panel* bus_break_setting;
extern Hand_Indication* bus_break_hand;

class bus_break_glass : public qb::Layer {
 public:
  static qb::Scene* createScene();
  ~bus_break_glass() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- nodes and state (public: read by tests) ------------------------------------------------
  qb::Sprite* background = nullptr;
  qb::Sprite* window = nullptr;
  qb::Sprite* pane = nullptr;
  qb::Sprite* fitted_pane = nullptr;  // tag 10 once fitted
  qb::Vec2 touch_point;
  qb::Vec2 pane_home;
  bool held = false;
};
