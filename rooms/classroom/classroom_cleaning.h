// classroom_cleaning: school room 1, the classroom. One fixed order of steps: thirteen pieces of
// litter into the dustbin; the towel rubs fifteen marks away; seven objects are dragged back to
// their places; the benches slide off, the mop wipes three dust patches and the cleaner ten more,
// and the benches come back; then the painting, the chalkboard, the globe and the letters open
// their popups one after another, and the room ends with the final sparkle and the level-complete
// popup. Progress lives in the step flags, the nodes' tags and their opacities. A touch that is
// cancelled leaves whatever is held in hand: the next touch's moves drag it on and its end drops
// it. Input is frozen while a used tool slides off. The chalkboard's saved picture is read back
// for one second after its popup has closed; when the file is missing the board keeps its picture.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "common/rubbing.h"
#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

// The room's overlay and tutorial hand, set by its init().
extern setting_panel* classroom_setting;
extern Hand_Indication* classroom_hand;

class classroom_cleaning : public qb::Layer {
 public:
  static constexpr int kLitter = 13;
  static constexpr int kMarks = 15;
  static constexpr int kMopDust = 3;
  static constexpr int kCleanerDust = 10;
  static constexpr int kObjects = 7;
  static constexpr int kLetters = 4;
  static constexpr int kTools = 3;
  // What is held.
  static constexpr int kHeldLitter = 50, kHeldTowel = 1, kHeldMop = 2, kHeldCleaner = 3, kHeldObject = 4;
  // Node tags.
  static constexpr int kArmed = 10, kOpened = 15, kLettersOpened = 50, kPlaced = 500;
  // Where a node goes to vanish.
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  static classroom_cleaning* create();
  ~classroom_cleaning() override;

  // Per frame while the chalkboard popup is around: shows "ScreenShot2.png" on the board.
  void update(float dt) override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Dustbin phase.
  void dustbin_in(float dt = 0);
  void dustbin_object_effect();
  void dustbin_out();
  void Change_ObjParant();  // moves the held litter into the bin
  // The hint rule: points at the next thing to do in the running step.
  void checkIndication();
  // The room's own skeleton hint hand.
  void show_hint(qb::Vec2 point, const std::string& animation, float delay);
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void hide_hint();

  // Benches and tools.
  void bench_out(float dt = 0);
  void bench_In();
  void bench_object_hide();
  void bench_object_show();
  void tool_end();  // puts the held tool back home

  // Popups.
  void show_hint_board();
  void show_hint_earth_glob();
  void show_hint_abcd();
  void play_animation();
  void go_to_photo_view();
  void go_to_board_view();
  void go_to_earth_view();
  void go_to_abcd_view();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  // --- state, read by tests ----------------------------------------------------------------
  // Arrays are indexed from 1; entry 0 is unused.
  qb::Sprite* probe = nullptr;
  dustbin_phase litter;  // litter 1..13 with their homes, the bin and its counter
  qb::Sprite* marks[kMarks + 1] = {};
  qb::Vec2 mark_points[kMarks + 1];
  qb::Sprite* cleaner_dust[kCleanerDust + 1] = {};
  qb::Vec2 cleaner_dust_points[kCleanerDust + 1];
  qb::Sprite* mop_dust[kMopDust + 1] = {};
  qb::Vec2 mop_dust_points[kMopDust + 1];
  qb::Sprite* objects[kObjects + 1] = {};
  qb::Vec2 object_homes[kObjects + 1];
  qb::Sprite* targets[kObjects + 1] = {};
  qb::Vec2 target_points[kObjects + 1];
  qb::Sprite* painting = nullptr;
  qb::Sprite* letters[kLetters + 1] = {};
  qb::Vec2 letter_points[kLetters + 1];
  qb::Sprite* board_surface = nullptr;
  qb::Sprite* board_top = nullptr;
  qb::Sprite* board_dust = nullptr;
  qb::Sprite* benches[3] = {};
  qb::Sprite* background = nullptr;  // also carries the rubbing sound guard
  qb::Sprite* table = nullptr;
  qb::Sprite* contact = nullptr;     // the mop's and the cleaner's contact area
  qb::Sprite* globe_stand = nullptr;
  qb::Sprite* globe = nullptr;
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  qb::Label* count_label = nullptr;
  bool holding = false;
  int held_kind = 0;
  bool litter_done = false, towel_done = false, mop_done = false, cleaner_done = false, objects_done = false;
  int saved_tool_z = 0;
  int step_counter = 0;
  int current_object = 0;
  qb::ParticleSystem* smell[4] = {};
  qb::ParticleSystem* dust_cloud = nullptr;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Sprite* tools[kTools + 1] = {};
  qb::Vec2 tool_homes[kTools + 1];
  std::string tool_files[kTools + 1];
  unsigned rub_clip_id = 0;
  qb::Vec2 touch_point;

 private:
  void hideHintSkeleton();
  void liftLitter(int n);
  void dropLitter();
  void towelEntry();
  void liftTool(int n);
  void rub(int kind);
  void endTowelStep();
  void endMopStep();
  void endCleanerStep();
  void liftObject(int n);
  void dropObject();
  void armPainting();
  void tapPainting();
  void paintingReturn();
  void tapBoard();
  void boardReturn();
  void tapGlobe();
  void globeReturn();
  void tapLetters();
  void completion();
  void setInput(bool on);
};
