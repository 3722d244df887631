// Christmas_BallAirFillView: the Christmas garden's ball pump popup. While a finger holds the pump's
// handle area, a pump tick every 0.5 s shows the next pump frame (1..6 round), and every third tick
// the ball grows by two frames, 4 -> 6 -> 8 -> 10; at 10 a sparkle plays, the ticks stop and the popup
// pops 2.0 s later. The "Air Pump.ogg" clip restarts at most every 2.0 s (a delay on the backdrop),
// and a press while that delay runs is ignored. Progress counts held ticks, not presses; sliding off
// the handle stops the pumping until the next press; a release brings the hint hand back.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The popup's overlay and tutorial hand while it is open (null otherwise).
extern setting_panel* stn_Christ_BallAirFillView;
extern Hand_Indication* hnd_BallAirView;

class Christmas_BallAirFillView : public qb::Layer {
 public:
  static constexpr int kFullBall = 10;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~Christmas_BallAirFillView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void setBlowAir(float dt = 0);
  void go_toMainView(float dt = 0);

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void CompleteLevel() {}
  void appriciation();
  void wrong_appriciation();
  void Tap_Sound();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void menuCloseCallback();

  // --- state, read by tests ------------------------------------------------------------------
  qb::Sprite* backdrop = nullptr;  // also the sound guard
  qb::Sprite* board_back = nullptr;
  qb::Sprite* ball = nullptr;
  qb::Sprite* pump = nullptr;
  qb::Sprite* handle_area = nullptr;
  qb::Sprite* finger_probe = nullptr;
  int ball_frame = 4;
  int pump_frame = 0;
  bool holding = false;
  unsigned pump_sound_id = 0;
  qb::Vec2 touch_point;

 private:
  void showHint();
};
