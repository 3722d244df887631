// ground_garden_pond_nal: the pond inlet pipe layer, the last link of the pond chain. The tile
// repair layer adds it over itself (create(); createScene() opens it alone). A tap on the cracked
// pipe pushes the pipe jigsaw; 0.1 s after the jigsaw pops the crack vanishes, the drops stop and the
// tap wheel is armed. A tap on the wheel turns it, the pond fills (1.0 s to 6.0 s) and the scene is
// popped 8.0 s after the tap, which closes the pond popup with every layer in it. Edge cases: the
// wheel does nothing before the jigsaw is done, the crack and the wheel answer once each, and the
// water is invisible (height 0) until the wheel turns, though its waves run from the start.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class NodeGrid;
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* ground_nal_hand;
extern setting_panel* ground_nal_setting;

class ground_garden_pond_nal : public qb::Layer {
 public:
  static constexpr int kTapped = 10, kArmed = 10, kTurned = 50;

  static qb::Scene* createScene();
  static ground_garden_pond_nal* create();
  ~ground_garden_pond_nal() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void change_scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests -------------------------------------------------------------------
  qb::ParticleSystem* drops = nullptr;
  qb::Layer* board_layer = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* sheet = nullptr;
  qb::Sprite* front = nullptr;
  qb::NodeGrid* wave_grid = nullptr;
  qb::Sprite* water = nullptr;
  qb::Sprite* crack = nullptr;
  qb::Sprite* wheel = nullptr;
  qb::Vec2 touch_point;

 private:
  void jigsawDone();
};
