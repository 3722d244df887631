// art_craft_window_clean: the art room's window popup, cleaned with two tools in turn. The spray
// wets the three dirt layers (5 per move, never below 170; one layer per move) and raises water
// drops under its nozzle, each once, to flicker; when layers 1 and 2 both stand at 170 it leaves,
// every drop starts to flicker and the towel comes in. The towel rubs one dirt layer per move to 0
// (cleared at 9 or less) and wipes one visible drop per move; its picture wears after the 10th and
// the 15th drop. Once all three layers and all 24 drops are gone the towel leaves and the popup
// pops itself 1.5 s later. Lifting the finger always puts the tool home; a tool that is moving
// can't be taken. It hands nothing back to the room.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* art_craft_window_hand;
extern setting_panel* art_craft_window_setting;

class art_craft_window_clean : public qb::Layer {
 public:
  static constexpr int kLayers = 3;
  static constexpr int kDrops = 24;
  static constexpr int kSpray = 1, kTowel = 2;
  static constexpr int kRaisedTag = 1;  // a drop the spray has raised
  static constexpr uint8_t kSprayFloor = 170;

  static qb::Scene* createScene();
  ~art_craft_window_clean() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void tool_end();
  void check_nepkin_done();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests ----------------------------------------------------------------
  qb::Sprite* background = nullptr;  // also the towel's rub-sound guard
  qb::Sprite* dirt[kLayers + 1] = {};
  qb::Sprite* drops[kDrops + 1] = {};
  qb::Sprite* spray = nullptr;
  qb::Sprite* spray_handle = nullptr;
  qb::ParticleSystem* spray_particle = nullptr;
  qb::Sprite* towel = nullptr;
  qb::Sprite* probe = nullptr;
  qb::Vec2 spray_home, towel_home;
  int tool = 0;
  bool holding = false;
  bool spray_done = false, dirt_done = false, drops_done = false;
  int wiped_drops = 0;
  unsigned clip_id = 0;
  qb::Vec2 touch_point;

 private:
  void sprayMove();
  void towelMove();
  void endSpray();
  void flicker(qb::Sprite* drop);
  void rubSound();
};
