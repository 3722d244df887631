// gitar_crack_popup: the guitar's crack jigsaw popup. The wood is shown large with the outline of its
// broken area; five pieces pop up one after another (at 0.4 s steps) at one of two start layouts,
// drawn at random. Each piece, held 80 above the finger, fits only its own slot (40 x 40 contact
// boxes); a miss jumps back at once, without sound. After the fifth piece the outline and the slot
// pictures vanish, the mended wood pulses twice and the popup closes 2.0 s later. A cancelled touch
// ends like a lifted one.
// ChangeScene pops the running scene so that the scene beneath resumes; it is static and reads no
// object, so other popups (the laboratory's bottle jigsaw) schedule it on themselves as their own
// close: layer->scheduleOnce(gitar_crack_popup::ChangeScene, 2.0f, "ChangeScene"). With a single
// scene left on the stack the engine refuses the pop and nothing happens.
#pragma once

#include <string>

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* gitar_crack_hint;
extern setting_panel* gitar_Crack_setting;

class gitar_crack_popup : public qb::Layer {
 public:
  static constexpr int kPieces = 5;
  static constexpr int kHeldZ = 5;
  static constexpr float kDropSide = 40;
  static constexpr float kLift = 80;

  static qb::Scene* createScene();
  static void ChangeScene(float dt = 0);
  ~gitar_crack_popup() override;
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
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  qb::Sprite* dimmer = nullptr;
  qb::Sprite* popup_back = nullptr;
  qb::Sprite* mended_part = nullptr;
  qb::Sprite* part_shadow = nullptr;
  qb::Sprite* piece_slot[kPieces + 1] = {};
  qb::Sprite* piece[kPieces + 1] = {};
  qb::Vec2 slot_pos[kPieces + 1];
  qb::Vec2 piece_start[kPieces + 1];
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;
  int drag_index = 0;
  bool dragging = false;
  qb::Vec2 drag_home;
  int saved_z = 0;
  int placed_count = 0;
  bool layout_b = false;  // which start layout was drawn
};
