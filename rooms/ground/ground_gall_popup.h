// ground_gall_popup: the sports ground's sticker board popup. Three shapes are dragged each onto
// its own shadow (a drop counts when the two box centres are at most 40 apart each way; another
// shadow is a miss, and a miss jumps home); then five stickers pop in, and each tap shows its
// sticker on the board and writes its number into which_Sticker (the last tap wins). The first tap
// lights the done button, whose tap plays the final sparkle and pops the scene 2 s later (once).
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* ground_gall_hand;
extern setting_panel* ground_gall_setting;

class ground_gall_popup : public qb::Layer {
 public:
  static constexpr int kShapes = 3, kStickers = 5, kPlaced = 10;

  static qb::Scene* createScene();
  ~ground_gall_popup() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void panel_in();
  void ChangeScene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation() {}
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();

  qb::Sprite* shadows[kShapes + 1] = {};
  qb::Sprite* shapes[kShapes + 1] = {};
  qb::Vec2 shadow_spots[kShapes + 1];
  qb::Vec2 shape_spots[kShapes + 1];
  qb::Vec2 home_position;
  bool is_dragging = false;
  int drag_index = 0;
  int placed_count = 0;
  qb::Sprite* sticker_panel = nullptr;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* dim = nullptr;
  qb::Sprite* stickers[kStickers + 1] = {};
  qb::Vec2 sticker_spots[kStickers + 1];
  qb::Sprite* board_sticker = nullptr;
  qb::Sprite* done_button = nullptr;
  qb::Vec2 touch_point;
};
