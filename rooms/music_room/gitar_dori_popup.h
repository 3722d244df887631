// gitar_dori_popup: the guitar's string popup. Four cut strings lie over a picture of the guitar;
// the child touches one cut end of a string and drags the sparks to its other end (the end touched
// decides the goal; the touched end itself never joins). A joined string cannot be picked again.
// The finish is tested only at a touch end: once all four are joined and the finger is lifted, the
// picture plays three frames, a burst and a cheer play and the popup pops its own scene 3.0 s later.
// A drag that ends early changes nothing. A cancelled touch ends like a lifted one.
#pragma once

#include <string>

#include "common/wire_join.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* gitar_dori_hint;
extern setting_panel* gitar_dori_setting;

class gitar_dori_popup : public qb::Layer {
 public:
  static constexpr int kStrings = 4;
  static constexpr uint8_t kFinished = 252;

  static qb::Scene* createScene();
  ~gitar_dori_popup() override;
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
  qb::Sprite* string_board = nullptr;
  qb::Sprite* wire_part[kStrings + 1] = {};
  qb::Sprite* wire_end_a[kStrings + 1] = {};
  qb::Sprite* wire_end_b[kStrings + 1] = {};
  qb::Vec2 wire_end_a_pos[kStrings + 1], wire_end_b_pos[kStrings + 1];
  qb::Sprite* touch_probe = nullptr;
  qb::ParticleSystem* sparks = nullptr;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;
  int held_wire = 0;
  unsigned wire_sound_id = 0;

 private:
  wire_join::Board board() const;
  void finish();
};
