// classroom_abcd_matching: the classroom's alphabet popup. The board shows the shadows of the 26
// letters; the letters come in a shuffled queue of five along the bottom and the child drags each
// onto its own shadow, which then shows the letter. Every release sends the letter home first; a
// match makes the flying letter invisible and the queue moves up. The popup pops its scene 1.0 s
// after the 26th match. Nothing is handed to or from the room.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class setting_panel;
class Hand_Indication;

class classroom_abcd_matching : public qb::Layer {
 public:
  static constexpr int kLetters = 26;
  static constexpr int kSlots = 5;
  static constexpr int kQueueCapacity = 40;

  static qb::Scene* createScene();
  ~classroom_abcd_matching() override;
  bool init() override;

  void generate_random(int n);
  void change_position();
  void tool_end();
  void change_scene(float dt = 0);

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
  // [0]: the letters' image files; [1]: the same with the common prefix cut, the node names.
  std::string letter_images[2][kQueueCapacity];
  qb::Sprite* target_pieces[kLetters + 1] = {};  // the shadows, 1..26 = a..z
  qb::Sprite* thumbs[kLetters + 1] = {};         // the letters in queue order; the tag is the place
  qb::Vec2 target_positions[kLetters + 1];
  qb::Vec2 slot_positions[kSlots + 1];
  qb::Vec2 drag_home;
  bool is_dragging = false;
  int picked_thumb = 0;
  int saved_z = 0;
  int placed_count = 0;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;
};

extern setting_panel* classroom_abcd_setting;
extern Hand_Indication* classroom_abcd_hand;
