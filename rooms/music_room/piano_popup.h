// piano_popup: the music room's piano popup. Three steps in order: the broken switch is tapped and
// spins away, uncovering a dirty chip; a towel slides in and rubs the chip clean (49 rubs, its
// picture changing at exactly 200 and 150); a new switch slides in and is dropped onto the chip
// (50 x 50 contact squares, tested at the touch end). The popup pops its own scene 2.0 s after the
// new switch is in. A towel or switch let go early goes back to its resting place; the skeleton hint
// does not come back after a release. A cancelled touch ends like a lifted one.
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

extern Hand_Indication* piano_popup_hand;
extern setting_panel* Piano_popup_Setting;

class piano_popup : public qb::Layer {
 public:
  static constexpr int kDone = 10;
  static constexpr int kNothing = 0, kTowel = 1, kSwitch = 2;

  static qb::Scene* createScene();
  static piano_popup* create();
  ~piano_popup() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void hide_hint();
  void popup_close(float dt = 0);
  void show_chip();
  void hide_chip();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  // Where the towel and the new switch wait off screen.
  qb::Vec2 offScreen() const;

  qb::Sprite* dimmer = nullptr;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* popup_back = nullptr;  // also carries the rubbing sound guard
  qb::Sprite* piano_back = nullptr;
  qb::Sprite* chip_use = nullptr;
  qb::Sprite* chip_dirt = nullptr;
  qb::Sprite* piano_switches = nullptr;
  qb::Sprite* switch_damage = nullptr;
  qb::Sprite* switch_thumb = nullptr;
  qb::Sprite* towel = nullptr;  // its node name is the picture it shows while working
  qb::Vec2 tool_home;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point, panel_touch_point;
  int drag_mode = kNothing;
  bool dragging = false;
  unsigned rub_sound_id = 0;

 private:
  void storeTouch(qb::Touch* touch);
  void rubChip();
  void dropSwitch();
};
