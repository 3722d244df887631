// art_craft_drawing_select: the art room's drawing chooser. A panel with five pictures grows in; the
// first tap on a frame (even while the panel grows) picks it for good: the choice goes to
// `which_paint`, the frame turns pink and pulses, and 0.4 s later the drawing board opens as a layer
// over the chooser (the dim's tag 1000 marks it open). The chooser never leaves by itself: the
// board pops its scene. While the board is open the chooser ignores touches, and the back key is
// served by the board's overlay only. A board that fails to build leaves only the exit popup.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"
#include "rooms/art_craft/art_craft_chooser.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_art_craft_drawing;
extern setting_panel* setting_art_craft_drawing;

class art_craft_drawing_select : public qb::Layer {
 public:
  static constexpr int kFrames = art_craft_chooser::kFrames;
  static constexpr int kBoardOpenTag = 1000;

  static qb::Scene* createScene();
  ~art_craft_drawing_select() override;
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
  qb::Sprite* background = nullptr;
  qb::Sprite* dim = nullptr;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* panel = nullptr;
  qb::Sprite* frames[kFrames + 1] = {};
  qb::Sprite* pictures[kFrames + 1] = {};
  bool picked = false;
  qb::Vec2 touch_point;
};
