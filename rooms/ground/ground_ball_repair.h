// ground_ball_repair: the sports ground's ball pump popup. A floor pump slides in beside the flat
// basketball; each full stroke of its handle (up more than 20 above where the touch began, then
// down more than 20 below it, inside the grab area) inflates the ball one stage. A movement to the
// side the handle is already on counts nothing. After the third stroke the pump leaves, the ball
// bounces and the popup pops 5 s after the last stroke whatever the child does. It hands nothing
// back to the room.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* ground_ball_hand;
extern setting_panel* ground_ball_setting;

class ground_ball_repair : public qb::Layer {
 public:
  static constexpr int kStrokes = 6;                  // handle movements for three inflations
  static constexpr float kHandleDown = 208, kHandleUp = 248;  // the handle's y in the base's space

  static qb::Scene* createScene();
  ~ground_ball_repair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void check_done();
  void play_air_animation();
  void change_scene();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation() {}
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();

  float start_y = 0;
  float stroke_dy = 0;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* dim = nullptr;
  qb::Sprite* pump_base = nullptr;
  qb::Sprite* handle = nullptr;
  qb::Sprite* hose_wire = nullptr;
  int stroke_count = 0;
  qb::Sprite* ball = nullptr;
  qb::Sprite* grab_area = nullptr;
  int pump_count = 0;
  qb::Vec2 touch_point;
};
