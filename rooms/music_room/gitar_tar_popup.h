// gitar_tar_popup: the guitar's peg popup. Five pegs beside five loose string ends; each tap on a
// peg turns it (three frames), tightens its string, plays a note, a sparkle and a burst of notes.
// Every tap counts, a repeated tap on one peg too: the fifth tap ends the popup with a sparkle in
// the middle, and the scene pops 3.0 s later; later taps only replay the effects. The lower-numbered
// peg takes a tap on overlapping pegs.
#pragma once

#include <string>

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* gitar_tar_hint;
extern setting_panel* gitar_tar_setting;

class gitar_tar_popup : public qb::Layer {
 public:
  static constexpr int kPegs = 5;
  static constexpr int kTapsToFinish = 5;

  static qb::Scene* createScene();
  ~gitar_tar_popup() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void hide_hint();
  void play_animation(int a, int b, int c, qb::Sprite* node);
  void change_scene(float dt = 0);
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
  std::string peg_file[16];
  qb::Sprite* peg[kPegs + 1] = {};
  qb::Sprite* gitar_part = nullptr;
  qb::Sprite* string_break[kPegs + 1] = {};
  qb::Sprite* bolt[kPegs + 1] = {};
  qb::ParticleSystem* notes = nullptr;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;
  int tap_count = 0;
};
