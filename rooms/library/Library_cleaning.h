// Library_cleaning: school room 3, the library. It plays in fixed phases, each armed by the end of
// the one before: sixteen pieces of trash into the dustbin; the towel on twelve dust pieces, the mop
// on twelve floor stains and the cobweb tool on two cobwebs; then the yellow chair stood up, the
// fallen book put back, the broken chair repaired in its popup and dragged to its place, the painting
// repaired in the jigsaw popup, the board cleaned in its popup, and the level-complete popup. Each
// popup is pushed over the room, and the room's own sequence shows the repaired object once the
// popup has popped. Progress lives in the phase flags, node tags and opacities. A missed throw or
// drop goes home at once (a missed throw with a one-in-three wrong clip); a released tool goes home.
// A tool that is still sliding in cannot be picked. The placed, hidden repaired chair is passed over
// by touches, so the painting and the board behind its box can still be tapped.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's overlay and tutorial hand, set by its init() (cleared when the room goes).
extern setting_panel* Library_cleaning_setting;
extern Hand_Indication* Library_cleaning_hand;

class Library_cleaning : public qb::Layer {
 public:
  static constexpr int kTrash = 16;
  static constexpr int kDust = 12;   // towel pieces and mop stains each
  static constexpr int kNets = 2;
  static constexpr int kTools = 3;   // 1 towel, 2 mop, 3 cobweb tool
  // What is held besides trash.
  static constexpr int kTowel = 1, kMop = 2, kCobweb = 3, kBook = 4, kRepairedChair = 5;
  // Node tags.
  static constexpr int kThrown = 10, kArmed = 10, kOpened = 15, kChairPlaced = 100;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~Library_cleaning() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void dustbin_in(float dt = 0);
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  void checkIndication();
  void Change_ObjParant();
  void tool_end();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void menuCloseCallback(qb::Ref* sender);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests (arrays indexed from 1; entry 0 unused) ----------------------------
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* background = nullptr;  // also carries the rubbing sound guard
  qb::Sprite* board = nullptr;
  qb::Sprite* table = nullptr;
  qb::Sprite* open_book = nullptr;
  qb::Sprite* floor_book = nullptr;
  qb::Sprite* book_place = nullptr;
  qb::Sprite* painting = nullptr;
  qb::Sprite* yellow_chair = nullptr;
  qb::Sprite* computer[3] = {};
  qb::Sprite* broken_chair = nullptr;
  qb::Sprite* second_chair = nullptr;
  qb::Sprite* trash[kTrash + 1] = {};
  qb::Sprite* nepkin_dust[kDust + 1] = {};
  qb::Sprite* floor_dust[kDust + 1] = {};
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  qb::Sprite* tool[kTools + 1] = {};
  qb::Sprite* tool_probe = nullptr;
  qb::Sprite* net_dirt[kNets + 1] = {};
  qb::Sprite* chair_place = nullptr;
  std::string trash_file[kTrash + 1];
  std::string tool_file[kTools + 1];
  qb::Vec2 touch_point;
  qb::Vec2 trash_home[kTrash + 1];
  qb::Vec2 nepkin_home[kDust + 1];
  qb::Vec2 floor_home[kDust + 1];
  qb::Vec2 tool_home[kTools + 1];
  qb::Vec2 net_home[kNets + 1];
  qb::Label* trash_label = nullptr;
  unsigned rub_sound_id = 0;
  bool holding = false;
  int picked_trash = 0;
  int trash_left = kTrash;
  int landing_x = 0, landing_y = 0;
  int saved_z = 0;
  int cleaned = 0;
  bool trash_done = false, towel_done = false, mop_done = false, net_done = false;
  int selected = 0;

 private:
  dustbin_phase litter;  // the trash phase: the sixteen pieces, the dustbin and its counter

  void pickTrash(int i);
  void dropTrash();
  void endTrashPhase();
  bool pickTool();
  void rub();
  void toolDone(int k);
  void releaseTool();
  bool tapYellowChair();
  void objectsBegan();
  void dropBook();
  void dropChair();
  void openChairRepair();
  void openJigsaw();
  void openBoard();
};
