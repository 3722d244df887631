// toilet_cleaning: school room 8, the toilets. Ten pieces of litter into a bin that slides in from
// the right; three tools one after the other rub away sixteen wall stains, sixteen floor stains and
// two cobwebs; the armed washbasin opens the sink repair popup; then the cabin door opens, the
// ladies' toilet behind it opens its popup, and the second tap on the door closes it and completes
// the room. Openers are armed by their node tags (a tap on one with another tag does nothing); a
// touch in the door's box always hides the arrow. A cancelled touch only parks the probe: a held
// piece or tool stays held and follows the next touch.
#pragma once

#include <string>

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's tutorial hand and its overlay (cleared when the room goes).
extern Hand_Indication* toilet_cleaning_hand;
extern setting_panel* setting_cleaning_hand;

class toilet_cleaning : public qb::Layer {
 public:
  static constexpr int kTrash = 10, kStains = 16, kWebs = 2, kTools = 3;
  // Tags.
  static constexpr int kArmed = 10, kOpened = 15, kDoorOpen = 20, kDoorShut = 50, kBinned = 10;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~toilet_cleaning() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void dustbin_in(float dt = 0);
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  void checkIndication();
  void show_gendi_hint();
  void show_hint_ladis_toilet();
  // Puts the tool in hand back home (the release of a tool does this).
  void tool_end();
  // Moves the trash piece in hand into the bin at z -1, keeping it alive (and its pulse running).
  void Change_ObjParant();
  void appriciation();
  void wrong_appriciation();
  void Tap_Sound();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests (arrays are indexed from 1; entry 0 is unused) ------------------
  qb::Sprite* bg = nullptr;  // also the guard of the rubbing clips
  qb::Sprite* ladies_toilet = nullptr;
  qb::Sprite* door = nullptr;
  qb::Sprite* gendi = nullptr;
  qb::Sprite* trash[kTrash + 1] = {};
  qb::Sprite* bin = nullptr;
  qb::Sprite* bin_front = nullptr;
  qb::Label* bin_label = nullptr;
  qb::Sprite* spoungh_dirt[kStains + 1] = {};
  qb::Sprite* potu_dirt[kStains + 1] = {};
  qb::Sprite* web_dirt[kWebs + 1] = {};
  qb::Sprite* tools[kTools + 1] = {};
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* tool_probe = nullptr;
  qb::Vec2 trash_pos[kTrash + 1];
  qb::Vec2 spoungh_pos[kStains + 1];
  qb::Vec2 potu_pos[kStains + 1];
  qb::Vec2 web_pos[kWebs + 1];
  qb::Vec2 tool_home[kTools + 1];
  std::string trash_file[kTrash + 1];
  std::string tool_file[kTools + 1];
  bool is_holding = false;
  int selected_trash = 0;
  int selected_tool = 0;
  int saved_z = 0;
  int trash_left = kTrash;
  int step_count = 0;
  bool trash_done = false, spoungh_done = false, potu_done = false, web_done = false;
  qb::Vec2 bin_spot;
  unsigned rub_sound_id = 0;
  qb::Vec2 touch_pos;

 private:
  void pickTrash(int i);
  void pickTool(int k);
  void binPiece();
  void rub(int k);
  void endToolStep(int k);
  qb::Sprite** dirtOf(int k, int& count);
  // Callbacks of the report-back sequences.
  void sinkBack();
  void doorOpened();
  void ladiesBack();
};
