// toilet_pipe_jigsaw: the pipe jigsaw the sink repair popup opens. Five hidden pieces of a new pipe
// lie over the broken one; a panel on the left shows their thumbs in a shuffled queue, three at a
// time (a thumb's tag is its queue place: 1..3 the slots from the top, higher tags wait parked). A
// thumb dropped so that its 40 x 40 square meets its own piece's square shows the piece and the queue
// moves up; the first unfilled place it meets decides, so a drop on another piece is a miss that
// flies back with the miss sound and blocks picking for 0.5 s (the thumb panel runs a delay). After
// the fifth piece the panel slides out and the scene is popped once, 2.0 s later.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_toilet_pipe;
extern setting_panel* setting_toilet_pipe;

class toilet_pipe_jigsaw : public qb::Layer {
 public:
  static constexpr int kPieces = 5, kSlots = 3, kOrderSize = 30;
  static constexpr int kPlaced = 10;
  static constexpr float kSquare = 40, kLift = 40;

  static qb::Scene* createScene();
  ~toilet_pipe_jigsaw() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void generate_random(int n);
  void change_position();
  void tool_end();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests (arrays indexed from 1) -------------------------------------------
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* dim_sheet = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* broken_pipe = nullptr;
  qb::Sprite* pipe_shadow = nullptr;
  qb::Sprite* thumb_panel = nullptr;
  qb::Sprite* piece[kPieces + 1] = {};
  qb::Sprite* thumb[kPieces + 1] = {};
  qb::Vec2 piece_pos[kPieces + 1];
  qb::Vec2 slot_pos[kSlots + 1];
  qb::Vec2 home_position;
  int piece_order[kOrderSize] = {};
  int shuffle_buf[kOrderSize] = {};
  bool is_dragging = false;
  int drag_index = 0;
  int placed_count = 0;
  qb::Vec2 touch_pos;

 private:
  void hit(int k);
};
