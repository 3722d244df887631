// gitar_repairing: the music room's guitar repair scene. A tool panel of four tools slides in; only
// one is active (white) at a time, the others grey refuse with a shake, at most once a second. The
// key turned on the guitar opens the string popup, the glue spread on the wood opens the crack popup,
// the brush rubs the two cracks away here, the new strings open the peg popup. Each popup step is one
// sequence: the push is its first callback and the report-back (the repaired picture, the next tool
// unlocked) and the step count are queued behind it, so they run only once the popup has popped. A
// hit is applied once (tag 10 on the drag image). After the fourth step the scene pops itself. A tool
// let go before its hit reappears on the panel at once. A cancelled touch ends like a lifted one.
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

extern Hand_Indication* gitar_repairing_hand;
extern setting_panel* gitar_repair_setting;

class gitar_repairing : public qb::Layer {
 public:
  static constexpr int kTools = 4;
  static constexpr int kKey = 1, kGlue = 2, kBrush = 3, kStrings = 4;
  static constexpr int kApplied = 10;
  static const qb::Color3B kGrey;

  static qb::Scene* createScene();
  ~gitar_repairing() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void hide_hint();
  void show_hint_arrow();
  void hide_hint_arrow();
  void check_complete(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void Drop_Sound();
  void appriciation();
  void wrong_appriciation();
  void tool_end();
  void menuCloseCallback(qb::Ref* sender);
  void change_Scene();
  void change_Scene_gum();
  void change_Scene_taar();

  qb::Sprite* dimmer = nullptr;
  qb::Sprite* popup_back = nullptr;  // also the brush clip's sound guard
  qb::Layer* panel = nullptr;
  qb::Sprite* panel_bg = nullptr;
  qb::Sprite* tool_elips[kTools + 1] = {};
  qb::Sprite* tool_thumb[kTools + 1] = {};
  qb::Sprite* tool_use[kTools + 1] = {};
  std::string use_file[kTools + 1];
  qb::Vec2 slot_pos[kTools + 1];
  qb::Sprite* gitar_dori = nullptr;
  qb::Sprite* gitar_wood = nullptr;
  qb::Sprite* gitar_parts = nullptr;
  qb::Sprite* main_gitar = nullptr;
  qb::Sprite* gitar_taar = nullptr;
  qb::Sprite* gitar_crack[3] = {};
  qb::Sprite* glue_sprite = nullptr;
  qb::ParticleSystem* glue_particle = nullptr;
  qb::Sprite* tool_probe = nullptr;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;
  int tool_no = 0;
  bool is_holding = false;
  bool crack_arrow_moved = false;
  unsigned rub_sound_id = 0;
  int step_count = 0;

 private:
  bool grey(int k) const;
  void pickTool(int k);
  void refuse(int k);
  void releaseTool();
  void unlock(int k);
  void brush();
  void keyHit();
  void glueHit();
  void stringsHit();
  void reportBack(int step);
  void countStep();
};
