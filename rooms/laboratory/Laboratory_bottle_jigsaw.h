// Laboratory_bottle_jigsaw: the laboratory's broken-beaker popup. The outline of a bottle and five
// loose pieces pop in; the child drags each piece onto its own slot (40 x 40 contact boxes, the
// piece held 80 above the finger). A miss sends the piece back at once, silently, to where it was
// picked, and brings the hint for piece 1 back while that piece is loose. After the fifth piece the
// mended bottle pulses and, 2.0 s later, the popup closes through the guitar crack popup's static
// ChangeScene, which only pops the scene (with no scene beneath, nothing happens). A cancelled
// touch is not handled: the piece stays held and the next touch's moves and end act on it.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class setting_panel;
class Hand_Indication;

class Laboratory_bottle_jigsaw : public qb::Layer {
 public:
  static constexpr int kPieces = 5;
  static constexpr int kPlacedTag = 100;
  static constexpr int kHeldZ = 5;
  static constexpr float kDropSide = 40;
  static constexpr float kLift = 80;

  static qb::Scene* createScene();
  ~Laboratory_bottle_jigsaw() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void hide_hint();

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Sprite* panel = nullptr;
  qb::Sprite* bottle_line = nullptr;
  qb::Sprite* bottle_shadow = nullptr;  // takes the mended bottle's picture at the end
  qb::Sprite* dim = nullptr;
  qb::Sprite* slot_pieces[kPieces + 1] = {};  // 1..5, hidden until placed
  qb::Sprite* pieces[kPieces + 1] = {};       // 1..5, tag 100 once placed
  qb::Vec2 slot_points[kPieces + 1];
  qb::Vec2 home_points[kPieces + 1];
  qb::Vec2 pick_point;
  bool is_holding = false;
  int picked_piece = 0;
  int step_count = 0;
  int saved_z = 0;
  qb::Layer* panel_layer = nullptr;
  qb::Vec2 touch_point;

 private:
  void finish();
};

extern Hand_Indication* Laboratory_bottle_hand;
extern setting_panel* Laboratory_bottle_setting;
