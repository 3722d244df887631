// drum_popup: the music room's drum popup. The drum with its torn skin pops in on a panel and a
// hammer slides in from the left. The hammer is held by its lower-left corner at the finger; its
// head is an invisible probe 150 right and 130 above that corner. When the head meets the skin's
// 40 x 40 contact square the hammer knocks twice, the skin is replaced by a whole one with a
// sparkle, the hammer leaves and the popup pops its own scene 1.54 s after the hit. Only the first
// meeting counts; a hammer let go before it goes home and no hint comes back. A cancelled touch
// ends like a lifted one.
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

extern Hand_Indication* drum_popup_hand;
extern setting_panel* drum_popup_Setting;

class drum_popup : public qb::Layer {
 public:
  static constexpr int kMended = 10;

  static qb::Scene* createScene();
  ~drum_popup() override;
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
  void popup_close(float dt = 0);
  void menuCloseCallback(qb::Ref* sender);

  // Where the hammer waits before it slides in and after it leaves.
  qb::Vec2 offScreen() const;

  qb::Sprite* dimmer = nullptr;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* popup_back = nullptr;
  qb::Sprite* drum_part[4] = {};  // 1..3; part 2 is the skin, tag 10 once mended
  qb::Sprite* hammer = nullptr;
  qb::Vec2 hammer_home;
  qb::Sprite* hammer_head = nullptr;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;
  bool dragging = false;
};
