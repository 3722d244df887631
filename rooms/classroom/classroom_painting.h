// classroom_painting: the classroom's painting jigsaw. A board pops up with the painting's shadow and
// a panel on the left offers the nine pieces three at a time in a shuffled order; the child drags
// each onto its place. A missed piece flies back to its slot; a piece dropped on a neighbour's place
// is not taken. When all nine are in, the shadow goes, the painting pulses and the popup pops its own
// scene 1.0 s after the last placement. Nothing is handed to or from the room.
#pragma once

#include <string>

#include "common/jigsaw.h"
#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class setting_panel;
class Hand_Indication;

class classroom_painting : public qb::Layer {
 public:
  static constexpr int kPieces = 9;
  static constexpr int kSlots = 3;
  static constexpr int kQueueCapacity = 30;

  static qb::Scene* createScene();
  ~classroom_painting() override;
  bool init() override;

  void generate_random(int n);
  void change_position();
  void tool_end();
  void ChangeScene(float dt = 0);

  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void hide_hint();

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  qb::Layer* popup_layer = nullptr;
  int thumb_order[kQueueCapacity] = {};
  int shuffle_pool[kQueueCapacity] = {};
  qb::Sprite* board = nullptr;
  qb::Sprite* backdrop = nullptr;
  qb::Sprite* painting = nullptr;
  qb::Sprite* shadow = nullptr;
  qb::Sprite* thumb_panel = nullptr;
  qb::Sprite* target_pieces[kPieces + 1] = {};  // 1..9
  qb::Sprite* thumbs[kPieces + 1] = {};         // 1..9; the tag is the queue place
  qb::Vec2 target_positions[kPieces + 1];
  qb::Vec2 slot_positions[kSlots + 1];
  qb::Vec2 drag_home;
  bool is_dragging = false;
  int picked_thumb = 0;
  int placed_count = 0;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;

 private:
  void complete();
  jigsaw::Queue queue_;  // the touch steps' view of the thumbs, pieces and drag state above
};

extern setting_panel* classroom_painting_setting;
extern Hand_Indication* classroom_painting_hand;
