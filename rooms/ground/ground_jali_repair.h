// ground_jali_repair: the sports ground's net repair popup. The pliers slide in; dragged so that
// their jaws meet the torn spot, they take over and cut along a fixed path by themselves (once:
// tag 10), while the torn piece springs away; let go before that, they jump back. Then a new net
// piece slides in; dropped with its box meeting the torn spot it jumps into place (once: tag 10),
// the final sparkle follows and the scene pops 2.2 s after the drop; a miss jumps back. It hands
// nothing back to the room.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Node;
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* ground_jali_hand;
extern setting_panel* ground_jali_setting;

class ground_jali_repair : public qb::Layer {
 public:
  static constexpr int kUsed = 10;
  static constexpr int kNothing = 0, kPliers = 1, kNewPiece = 2;

  static qb::Scene* createScene();
  ~ground_jali_repair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void play_animation();
  void change_scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation() {}
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();

  qb::Layer* panel_layer = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* dim = nullptr;
  qb::Sprite* net = nullptr;
  qb::Sprite* torn_piece = nullptr;
  qb::Sprite* new_piece = nullptr;
  qb::Sprite* pliers = nullptr;
  int drag_mode = kNothing;
  qb::Sprite* cut_target = nullptr;
  qb::Sprite* jaw_probe = nullptr;
  qb::ParticleSystem* wood_chips = nullptr;
  qb::Vec2 touch_point;

 private:
  void startCut();
};
