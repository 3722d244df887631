// music_room_clean: school room 4, the music room. One fixed order: nine pieces of litter into the
// bin; then the tool panel: the towel wipes the walls (done after 19 of 24 spots, the rest vanish),
// the wall colour covers 15 stains, the turning tool turns the drum's two needles; the hammer hits
// the drum (drum popup), the crack cleaner cleans the drum's crack; the piano (piano popup) and the
// guitar (guitar repair scene) are tapped; the photo frame is straightened; the book dragged to its
// place ends the room. Only one panel tool is free at a time (grey ones refuse with a shake). Each
// popup is pushed from a callback inside a sequence the room runs on itself, so the rest of that
// sequence (the report-back) runs only once the popup has popped. A tool released before its work
// is done goes back to its slot; for 0.5 s after any tool goes back, touches are ignored. A book
// released away from its place goes home and leaves nothing held. A cancelled touch ends like a
// lifted one.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's tutorial hand and overlay, set by its init() (cleared when the room goes).
extern Hand_Indication* music_room_hand;
extern setting_panel* Music_room_Setting;

class music_room_clean : public qb::Layer {
 public:
  static constexpr int kTrash = 9, kWallDirt = 24, kColorDirt = 15, kTools = 5;
  static constexpr int kTowelDone = 19;  // of 24 spots
  // What `tool_no` holds: 1..5 a panel tool, 6 a piece of litter.
  static constexpr int kTowel = 1, kWallColor = 2, kTurner = 3, kHammer = 4, kCrackCleaner = 5, kLitter = 6;
  static constexpr int kArmed = 10, kTapped = 15;
  static const qb::Color3B kLocked;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  static music_room_clean* create();
  ~music_room_clean() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // The litter phase.
  void dustbin_in();
  void dustbin_out();
  void checkIndication();
  void Change_ObjParant();
  // The room's own skeleton hint hand.
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void hide_hint();
  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  // The tool panel.
  void tool_end();
  void all_tool_out();
  void all_tool_in();
  void enter_four_five_tool();
  void panel_out();
  void panel_in();
  void show_hint_arrow(int type);
  void needle_animation(qb::Sprite* needle);
  // The second half.
  void show_hint_piano();
  void show_hint_gitar();
  void show_hint_photo();
  void show_hint_book(float dt = 0);
  void go_to_hammer_view();
  void go_to_piano_view();
  void go_to_gitar_view();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void visitMethod();
  void Render_Move();

  // --- state, read by tests (arrays indexed from 1) ------------------------------------------
  int trash_left = 0;
  int trash_thrown = 0;
  int trash_no = 0;
  bool trash_done = false;
  bool is_holding = false;
  int tool_no = 0;
  bool four_five_open = false;
  int book_drag = 0;
  int wipe_count = 0;
  int needle_no = 0;
  int jump_x = 0, jump_y = 0;
  unsigned rub_sound_id = 0;
  qb::Vec2 touch_pos;
  qb::Vec2 trash_pos[kTrash + 1], wall_dirt_pos[kWallDirt + 1], color_dirt_pos[kColorDirt + 1], needle_pos[3],
      slot_pos[kTools + 1];
  std::string thumb_file[kTools + 1], use_file[kTools + 1];

  qb::Sprite* bg = nullptr;  // its running delay is the busy guard
  qb::Sprite* wall_dirt[kWallDirt + 1] = {};
  qb::Sprite* color_dirt[kColorDirt + 1] = {};
  qb::Sprite* stand = nullptr;  // carries the rubbing sound guards
  qb::Sprite* drum = nullptr;
  qb::Sprite* gitar = nullptr;
  qb::Sprite* piano = nullptr;
  qb::Sprite* music_stand = nullptr;
  qb::Sprite* photo_frame = nullptr;
  qb::Sprite* book = nullptr;
  qb::Sprite* book_place = nullptr;
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  qb::Label* trash_label = nullptr;
  qb::Sprite* nepkin[3] = {};
  qb::Sprite* needle[3] = {};
  qb::Sprite* needle_dot[3] = {};  // needle_dot[1] is also the hammer's head
  qb::Sprite* trash[kTrash + 1] = {};
  qb::Sprite* drum_crack = nullptr;
  qb::Layer* panel = nullptr;
  qb::Sprite* panel_bg = nullptr;
  qb::Sprite* tool_elips[kTools + 1] = {};
  qb::Sprite* tool_thumb[kTools + 1] = {};
  qb::Sprite* tool_use[kTools + 1] = {};
  qb::SkeletonAnimation* hint_hand = nullptr;
  qb::Sprite* drum_broke = nullptr;
  qb::ParticleSystem* notes = nullptr;
  qb::Sprite* color_backet = nullptr;
  qb::Sprite* touch_probe = nullptr;
  dustbin_phase litter;  // the nine pieces, the bin and its label

 private:
  bool busy() const;
  bool locked(int t) const;
  void setInput(bool on);
  // Began tests.
  bool pickTool(qb::Vec2 inPanel);
  void pickTrash();
  void tapObjects();
  void pick(int t);
  // Moves and ends.
  void rub(int t);
  void finishRubbing(int t);
  void turnNeedle();
  void swingHammer();
  void cleanCrack();
  void dragBook();
  void releaseTrash();
  void releaseBook();
  void endLitter();
  // Report-backs.
  void drumReport();
  void pianoReport();
  void gitarReport();
};
