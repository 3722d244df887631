// Library_jigsaw: the library's painting jigsaw popup. Nine pieces wait in a shuffled queue on a
// panel at the left edge, three visible at a time; the child drags each onto its own place (its
// 60 x 60 contact square meeting the place's, touching edges included, and the names matching).
// A placed piece moves the later thumbs up one queue place; a missed one flies back to where it was
// picked and cannot be picked until it lands. After the ninth piece the whole painting pulses twice
// and the scene pops 2.0 s later. The queue is seeded with the time in whole seconds. A thumb flying
// back always gets its own z-order back, even when another thumb was picked meanwhile.
#pragma once

#include <string>

#include "common/jigsaw.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* Library_jigsaw_setting;
extern Hand_Indication* Library_jigsaw_hand;

class Library_jigsaw : public qb::Layer {
 public:
  static constexpr int kPieces = 9;
  static constexpr int kSlots = 3;

  static qb::Scene* createScene();
  ~Library_jigsaw() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void generate_random(int n);
  void change_position();
  void tool_end();
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void show_hint(qb::Vec2 position, const std::string& name, float delay);
  void hide_hint();
  void ChangeScene(float dt = 0);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation();
  void wrong_appriciation();
  void Tap_Sound();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void menuCloseCallback(qb::Ref* sender);

  // --- state, read by tests (pieces, thumbs, places indexed from 1) ------------------------------
  qb::Sprite* dimmer = nullptr;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* jigsaw_panal = nullptr;
  qb::Sprite* painting = nullptr;
  qb::Sprite* painting_shadow = nullptr;
  qb::Sprite* thumb_panel = nullptr;
  int random_order[kPieces] = {};
  int shuffle_work[kPieces] = {};
  qb::Sprite* part_use[kPieces + 1] = {};
  qb::Sprite* part_thumb[kPieces + 1] = {};
  qb::Vec2 part_place[kPieces + 1];
  qb::Vec2 panel_slot[kSlots + 1];
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;
  qb::Vec2 drag_home;
  bool dragging = false;
  int drag_index = 0;
  int placed_count = 0;

 private:
  void complete();
  jigsaw::Queue queue_;  // the touch steps' view of the thumbs, pieces and drag state above
};
