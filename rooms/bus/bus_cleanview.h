// bus_cleanview: school room 11, the school bus on a lawn. The bus is washed in three passes
// (sponge, shower, towel; common/bus_wash.h), then the crooked side mirror and the loose front panel
// are tapped straight, then four popups open one after another, each from the part the arrow shows
// (broken window, broken light, flat tyre, bus body), each report-back showing the repaired part and
// arming the next once its popup has popped. Six colours are then sprayed onto the body from a
// scroll view (a 2.5 s stroke with input off; the current colour, at first colour 1, cannot be
// chosen again) and the done button, usable from the first stroke, ends the level once.
// Edge cases: a tool can be picked only while it runs no action (not while it enters or leaves); a
// lifted finger snaps the tool home and keeps the pass's count, but the touch end after a pass's
// last spot leaves the finished tool on its way out; an opener whose tag is not 10 ignores taps. A
// cancelled touch ends like a lifted one.
#pragma once

#include <string>

#include "common/bus_wash.h"
#include "qb/layer.h"
#include "qb/types.h"
#include "qb/ui_button.h"

namespace qb {
class ParticleSystem;
class SkeletonAnimation;
class Sprite;
namespace ui {
class ScrollView;
}
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's overlay and tutorial hand, set by its init() (cleared when the room goes).
extern setting_panel* bus_clean_setting;
extern Hand_Indication* bus_clean_hand;

class bus_cleanview : public qb::Layer {
 public:
  static constexpr int kTrees = 10, kClouds = 3, kBirds = 3, kColours = 6, kTools = 4;
  static constexpr int kSponge = 1, kShower = 2, kTowel = 3, kSpray = 4;
  // Tags of the mirror, the panel and the popup openers.
  static constexpr int kArmed = 10, kDone = 15;
  // The done button's opacity is its state.
  static constexpr int kDoneWaiting = 150, kDoneUsable = 255, kDoneUsed = 155;

  static qb::Scene* createScene();
  ~bus_cleanview() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void checkIndication();
  void show_hint_for_glass(float dt = 0);
  void onButtonClick(qb::Ref* sender, qb::ui::Widget::TouchEventType type);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Sprite* house = nullptr;
  qb::Sprite* trees[kTrees + 1] = {};
  qb::Vec2 tree_points[kTrees + 1];
  qb::Vec2 cloud_starts[kClouds + 1];
  qb::Sprite* clouds[kClouds + 1] = {};
  qb::SkeletonAnimation* birds[kBirds + 1] = {};
  qb::Vec2 bird_starts[kBirds + 1];
  qb::Sprite* grass_back = nullptr;
  qb::Sprite* railing = nullptr;
  qb::Sprite* grass = nullptr;
  qb::Sprite* grass_dirt = nullptr;
  qb::Layer* paint_panel = nullptr;
  qb::ui::ScrollView* colour_scroll = nullptr;
  qb::ui::Button* colour_buttons[kColours + 1] = {};
  qb::Sprite* sky = nullptr;  // also the wash's sound guard
  qb::Sprite* bus_body = nullptr;
  qb::Sprite* broken_window = nullptr;
  qb::Sprite* side_mirror = nullptr;
  qb::Sprite* broken_light = nullptr;
  qb::Sprite* loose_panel = nullptr;
  qb::Sprite* wipers[3] = {};
  qb::Sprite* broken_tyre = nullptr;
  qb::Sprite* tyre_back = nullptr;
  qb::Sprite* dirt_overlay = nullptr;
  qb::Sprite* tools[kTools + 1] = {};  // sponge, shower, towel, spray
  qb::Sprite* stream_probe = nullptr;
  qb::Sprite* paint_panel_image = nullptr;
  qb::Sprite* done_button = nullptr;
  qb::Vec2 tool_homes[kTools + 1];
  qb::Vec2 touch_point;
  std::string tool_files[kTools + 1];
  qb::ParticleSystem* soap_particle = nullptr;
  qb::ParticleSystem* water_particle = nullptr;
  qb::ParticleSystem* spray_particle = nullptr;
  qb::ParticleSystem* colour_particle = nullptr;
  bus_wash wash;  // the held flag, the selected tool, the passes' counts and done flags, the clip id
  int selected_colour = 0;  // the last colour tapped, 1..6

 private:
  void addScenery();
  void addBus();
  void addPaintPanel();
  void pickTool(int n);
  void endPass(bus_wash::Tool tool);
  void toolIn(int n, float delay);
  void toolOut(int n);
  void tapMirror();
  void tapPanel();
  void openPopup(qb::Sprite* opener, qb::Scene* popup, void (bus_cleanview::*report)());
  void reportWindow();
  void reportLight();
  void reportTyre();
  void reportBody();
  void tapDone();
  void pulse(qb::Node* node);
  void setInput(bool on);
};
