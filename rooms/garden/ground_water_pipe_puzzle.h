// ground_water_pipe_puzzle: the pipe jigsaw the pond inlet pipe layer pushes, the last popup of the
// pond chain. Five pieces wait as thumbs in a shuffled queue on the left panel, three shown at a time
// (a thumb's tag is its queue place: 1..3 the slots from the top, higher tags wait parked). A thumb
// dropped so that its 40 x 40 square meets its own target's square shows the piece, the counter
// reads "%d/5" and the queue moves up; any other drop flies the thumb home with "sfx_wrong.ogg" and
// blocks picking for 0.5 s (the thumb panel runs a delay, as it does while it slides in and out).
// The scene's own hint hand shows the first thumb's way until the first pick. After the fifth piece
// the panel slides out, the final burst plays and ChangeScene pops the scene 2.0 s later.
// ChangeScene is static and reads no object: it pops whatever scene is on top, so the toilets' pipe
// jigsaw schedules it on itself as its own close:
// layer->scheduleOnce(ground_water_pipe_puzzle::ChangeScene, 2.0f, "ChangeScene"). With a single
// scene left on the stack the engine refuses the pop and nothing happens.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* ground_water_hand;
extern setting_panel* ground_water_setting;

class ground_water_pipe_puzzle : public qb::Layer {
 public:
  static constexpr int kPieces = 5, kSlots = 3, kOrderSize = 30;
  static constexpr float kSquare = 40, kLift = 80;

  static qb::Scene* createScene();
  ~ground_water_pipe_puzzle() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void generate_random(int n);
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void change_position();
  void tool_end();
  static void ChangeScene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests (arrays indexed from 1) -------------------------------------------
  qb::Layer* board_layer = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* sheet = nullptr;
  qb::Sprite* targets[kPieces + 1] = {};
  qb::Sprite* thumbs[kPieces + 1] = {};
  qb::Vec2 target_positions[kPieces + 1];
  qb::Vec2 slots[kSlots + 1];
  qb::Vec2 home;
  int order[kOrderSize] = {};  // order[1..5]: the piece each thumb shows
  int shuffle[kOrderSize] = {};
  qb::SkeletonAnimation* hint = nullptr;
  bool dragging = false;
  int selected = 0;
  int placed = 0;
  qb::Sprite* counter_back = nullptr;
  qb::Label* counter = nullptr;
  qb::Sprite* thumb_panel = nullptr;
  qb::Vec2 touch_point;

 private:
  void place(int target);
};
