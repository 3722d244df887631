// art_craft_cleaning: school room 7, the art and craft room, twelve steps in a fixed order: ten
// pieces of litter into the dustbin; five tools in turn rub towel stains, dust heaps, floor stains,
// wall paint and cobwebs away; the window opens its cleaning popup; the torn bag its repair popup;
// seven objects (the mended bag first) go back to their places; five paintings straighten at a tap;
// the paper plane opens the origami chooser; the drawing board the drawing chooser, whose saved
// picture ("ScreenShot187.png") then hangs on the board and the level completes. Progress lives in
// the step flags, node tags and opacities; arrays are indexed from 1. A drop off its target goes
// home; a cancelled touch leaves what is held where it is, still held. An opener's tag changes at
// its tap, so a second tap before the popup covers the room opens nothing. Without a saved drawing
// the board photo stays hidden and the room completes all the same.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's tutorial hand and overlay, set by its init() (cleared when the room goes).
extern Hand_Indication* hand_art_craft_cleaning;
extern setting_panel* setting_art_craft_cleaning;

class art_craft_cleaning : public qb::Layer {
 public:
  static constexpr int kTrash = 10;
  static constexpr int kTools = 5;
  static constexpr int kTowelStains = 4, kDustHeaps = 4, kFloorStains = 8, kWallStains = 9, kCobwebs = 2;
  static constexpr int kObjects = 7, kPaintings = 5, kTables = 4;
  static constexpr int kHeldObject = 6;  // tool_index while an object is held
  // Node tags.
  static constexpr int kArmed = 10, kOpened = 50, kWindowOpened = 15, kBagArmed = 20, kBagPushed = 21,
                       kPlaced = 500;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~art_craft_cleaning() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);

  void dustbin_in(float dt = 0);
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  // The hint of the running step.
  void checkIndication();
  // Shows the saved drawing on the board when the file is there and loads.
  void set_photo();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests ----------------------------------------------------------------
  qb::Vec2 touch_point;
  bool is_dragging = false;
  int trash_left = 0;  // litter still outside the bin
  int trash_index = 0;
  int tool_index = 0;
  int object_index = 0;
  int saved_z = 0;
  int step_count = 0;
  unsigned rub_sound_id = 0;
  bool trash_done = false, objects_done = false;
  bool tool_done[kTools + 1] = {};

  qb::Sprite* background = nullptr;  // also the rubbing sound guard
  qb::Sprite* window_dirt = nullptr;
  qb::Sprite* drawing_board = nullptr;
  qb::Sprite* board_photo = nullptr;
  qb::Sprite* paper_plane = nullptr;
  qb::Sprite* floor_stains[kFloorStains + 1] = {};
  qb::Sprite* paintings[kPaintings + 1] = {};
  qb::Sprite* objects[kObjects + 1] = {};
  qb::Sprite* places[kObjects + 1] = {};
  qb::Sprite* tables[kTables + 1] = {};
  qb::Sprite* wall_stains[kWallStains + 1] = {};
  qb::Sprite* cobwebs[kCobwebs + 1] = {};
  qb::Sprite* dust_heaps[kDustHeaps + 1] = {};
  qb::Sprite* towel_stains[kTowelStains + 1] = {};
  qb::Sprite* tools[kTools + 1] = {};
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  qb::Label* litter_counter = nullptr;
  qb::Sprite* contact_dot = nullptr;
  qb::Sprite* touch_probe = nullptr;
  qb::ParticleSystem* dust_particle = nullptr;
  dustbin_phase litter;

  std::string trash_files[31];
  std::string tool_files[26];
  qb::Vec2 trash_spots[kTrash + 1];
  qb::Vec2 tool_homes[kTools + 1];
  qb::Vec2 object_spots[kObjects + 1];
  qb::Vec2 place_spots[kObjects + 1];
  qb::Vec2 painting_spots[kPaintings + 1];

  // The pieces of tool t (1..5) and their count.
  qb::Sprite* piece(int tool, int k) const;
  static int pieceCount(int tool);

 private:
  void setInput(bool on);
  void pickLitter(int k);
  void dropLitter();
  void pickTool(int t);
  void rub();
  void endToolStep(int t);
  void toolExit(int t);
  void toolEntry(int t, float delay);
  void pickObject(int k);
  void dropObject();
  void straightenPainting(int k);
  void openWindow();
  void openBag();
  void openOrigami();
  void openDrawing();
  void windowReport();
  void bagReport();
  void origamiReport();
  void drawingReport();
};
