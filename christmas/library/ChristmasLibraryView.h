// ChristmasLibraryView: Christmas room 6, the library. Fourteen dust objects go into the dustbin and
// five stray items onto their marks (in any order, interleaved); then the cobweb brush (8 cobwebs),
// the water spray (11 stains, the tables slide aside) and the floor brush (9 stains) rub their
// pieces away, 49 moves a piece; then the books open the book popup, the needle goes onto the wall
// clock, and the painting table, the sorting table and the picture frame open their popups in turn.
// Each popup pops itself; the room's own 1 s sequence, paused while the popup covers it, shows the
// result and arms the next opener. After the jigsaw the wall light flickers and 1 s later the level
// is complete. Only hand 1 of the fourteen shows hints.
// Edge cases: a touch while something is held is ignored (no second pick); a touch on a dust object
// and an unplaced stray item ends with the item held; a tool let go before its step ends returns to
// its rest point and keeps the progress; a step that ends during a drag clears the hold, so the rest
// of that drag and its release do nothing; a finished tool cannot be picked again while it flies
// away (it would come back to rest over the next tool); each opener opens its popup once (tag 15).
#pragma once

#include <cstdint>

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's overlay and hands (slots 1..14 used), set by its init() and cleared when it goes.
extern setting_panel* ChristmasLibraryView_Setting;
extern Hand_Indication* hndChristLibrary[30];

class ChristmasLibraryView : public qb::Layer {
 public:
  static constexpr int kHands = 14;
  static constexpr int kDust = 14, kItems = 5, kWebs = 8, kSprays = 11, kFloors = 9, kTables = 5;
  // What is held.
  static constexpr int kHeldDust = 1, kHeldItem = 2, kHeldWebBrush = 3, kHeldSpray = 4, kHeldFloorBrush = 5,
                       kHeldNeedle = 6;
  // Node tags: armed (or an item placed, or all dust thrown on the bin), opened, needle delivered.
  static constexpr int kArmed = 10, kOpened = 15, kDelivered = 11;
  static constexpr uint8_t kThrown = 250;  // a thrown dust object's opacity
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  static ChristmasLibraryView* create();
  ~ChristmasLibraryView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void ToolEntry();
  void setIndication(float dt = 0);
  void checkToyObject();
  void Web_Check();
  void Spray_Check();
  void Floor_Check();
  void Sound_Allow(float dt = 0);
  void Change_ObjParant();
  void go_To_BookView();
  void go_To_PaintView();
  void go_To_TableCleanView();
  void go_To_PuzzleView();
  void LightAnimation();
  void Level_Finish(float dt = 0);
  void appriciation();

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  // Design points of the numbered objects (index 1 first; entry 0 unused).
  static qb::Vec2 dustHome(int i);
  static qb::Vec2 itemStart(int i);
  static qb::Vec2 itemTarget(int i);

  // --- state, read by tests (arrays indexed from 1; entry 0 unused) ----------------------------
  qb::Sprite* background = nullptr;  // also the particle timer
  qb::Sprite* wall_light = nullptr;
  qb::Sprite* back_shelf = nullptr;
  qb::Sprite* picture_frame = nullptr;
  qb::Sprite* sofa = nullptr;
  qb::Sprite* wall_clock = nullptr;
  qb::Sprite* floor_stain[kFloors + 1] = {};
  qb::Sprite* table[kTables + 1] = {};
  qb::Sprite* books = nullptr;
  qb::Sprite* dust[kDust + 1] = {};
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* bin_front = nullptr;
  qb::Label* bin_counter = nullptr;
  qb::Sprite* item[kItems + 1] = {};
  qb::Sprite* place_mark[kItems + 1] = {};
  qb::Sprite* cobweb[kWebs + 1] = {};
  qb::Sprite* spray_stain[kSprays + 1] = {};
  qb::Sprite* web_brush = nullptr;
  qb::ParticleSystem* web_dust = nullptr;
  qb::Sprite* water_spray = nullptr;
  qb::ParticleSystem* spray_particle = nullptr;
  qb::Sprite* floor_brush = nullptr;
  qb::ParticleSystem* floor_dust = nullptr;
  qb::Sprite* needle = nullptr;
  qb::Sprite* tool_probe = nullptr;

  int held_kind = 0;
  bool holding = false;
  int selected_dust = 0, selected_item = 0;
  int dust_thrown = 0, remaining = kDust, items_placed = 0;
  int webs_cleared = 0, sprays_cleared = 0, floors_cleared = 0;
  int praise_counter = 0;
  bool items_done = false, webs_done = false, spray_done = false, floor_done = false;
  bool sound_guard = false;
  unsigned loop_sound_id = 0;
  int landing_x = 0, landing_y = 0;
  qb::Vec2 touch_point;

 private:
  void countPraise();
  void dustDrop();
  void itemDrop();
  void releaseTool();
  void openPopup(qb::Sprite* opener, void (ChristmasLibraryView::*push)(), void (ChristmasLibraryView::*after)());
  void afterBooks();
  void afterPaint();
  void afterTable();
  void afterPuzzle();
  void needleMeetsClock();
  void websDone();
  void sprayDone();
  void floorDone();
  // One rubbing pass over `pieces` against `contact`; `timer` is the tool's dust particle (null:
  // none). Returns true when the pass ended the step.
  bool rubPass(qb::Sprite* const pieces[], int n, const qb::Rect& contact, qb::ParticleSystem* timer, int& cleared,
               bool stopEffectsOnClear);
  void runSoundGuard();
  Hand_Indication* hand(int k = 1) const;

  unsigned web_loop_id_ = 0;  // the cobweb brush's loop, kept only so the room's end can stop it
};
