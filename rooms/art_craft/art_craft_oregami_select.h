// art_craft_oregami_select: the art room's origami chooser, laid out and picking as the drawing
// chooser does: the first tap on one of five model frames (even while the panel grows) writes
// `which_oregami`, turns the frame pink and pulses it, and 0.4 s later the folding board opens as a
// layer over the chooser (the dim's tag 1000). The board pops the chooser's scene; while it is open
// the chooser ignores touches and the back key goes to the board's overlay only.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"
#include "rooms/art_craft/art_craft_chooser.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_art_craft_oregami;
extern setting_panel* setting_art_craft_oregami;

class art_craft_oregami_select : public qb::Layer {
 public:
  static constexpr int kFrames = art_craft_chooser::kFrames;
  static constexpr int kBoardOpenTag = 1000;

  static qb::Scene* createScene();
  ~art_craft_oregami_select() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  void change_scene();

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests ----------------------------------------------------------------
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* dim = nullptr;
  qb::Sprite* panel = nullptr;
  qb::Sprite* frames[kFrames + 1] = {};
  qb::Sprite* thumbs[kFrames + 1] = {};
  bool picked = false;
  qb::Vec2 touch_point;
};
