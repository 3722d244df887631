// locker_cleaning_room: school room 5, the locker room. Thirteen pieces of litter into a bin that
// slides in from the right; a bag, shoes and a third object back into place; a tool panel whose
// first row (towel, jadu, wall colour, potu) and second row (mop, hammer, crack tool, spray) light
// one thumb at a time; five rubbing tools each wipe their own dirt group; the hammer and the crack
// tool open the door and bench popups, whose report-backs straighten the door and remove the crack;
// the child shuts both lockers; then the locker is sprayed in five colours and the done button ends
// the room. The room itself is not squeezed: its overlay, its two panel layers and its "wide" nodes
// take the squeeze instead. A change of colour after spraying bakes the locker into a 1024 x 768
// picture that becomes the locker's base at once from the bake itself (the PNG "ScreenShot4.png" is
// written as well, so a failed or late write changes nothing on screen). Colour 1 may be the first
// choice although its thumb pulses from set-up. Each bake's render target lives until the next bake
// or until the room goes. A cancelled touch ends like a lift (the held piece drops, the tool
// goes back).
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "common/erase_layer.h"
#include "qb/layer.h"
#include "qb/ref.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class RenderTexture;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's tutorial hand and overlay, set by its init() (cleared when the room goes).
extern Hand_Indication* locker_cleaning_hand;
extern setting_panel* locker_Setting;

class locker_cleaning_room : public qb::Layer {
 public:
  static constexpr int kTrash = 13;
  static constexpr int kObjects = 3;
  static constexpr int kTowelDirt = 34, kTowelDone = 32;
  static constexpr int kGreenDust = 4, kColorDirt = 2, kMopDust = 4, kCleanerDust = 13;
  static constexpr int kTools = 8, kColors = 5;
  // Tools.
  static constexpr int kTowel = 1, kJadu = 2, kWallColour = 3, kPotu = 4, kMop = 5, kHammer = 6, kCrackTool = 7,
                       kSpray = 8;
  // Phase flags in `step_done`.
  static constexpr int kLitterStep = 1, kObjectStep = 2, kTowelStep = 3, kJaduStep = 4, kWallStep = 5,
                       kPotuStep = 6, kMopStep = 7, kDoorStep = 8, kCrackStep = 9;
  // Tags.
  static constexpr int kArmed = 10, kShut = 15, kPlaced = 500;
  static const qb::Vec2 kParking;
  static const qb::Color3B kGrey;
  // The spray can's waiting place.
  static const qb::Vec2 kCanPlace;

  static qb::Scene* createScene();
  static locker_cleaning_room* create();
  ~locker_cleaning_room() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Litter and objects.
  void dustbin_in(float dt = 0);
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  void move_object_effect();
  // The hint for the first unfinished phase.
  void checkIndication();
  // The tool panel.
  void panel_entry_effect(float dt = 0);
  void tool_end();
  void enter_second_raw_tool();
  // Painting.
  void Render_Move();
  void click_photo();
  void set_kobot_texture(float dt = 0);
  void visit_render_texture(float dt = 0);

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests (arrays are indexed from 1; entry 0 is unused) ------------------
  qb::Sprite* back_bg = nullptr;  // also the guard of the rubbing clips and the painting praise
  qb::Sprite* kobot_base = nullptr;
  qb::Sprite* kobot_color = nullptr;
  qb::RenderTexture* paint_layer = nullptr;
  qb::RefPtr<qb::RenderTexture> photo_layer;  // the latest bake; released by the next or with the room
  erase_layer::Brush spray_brush;             // one stamp sprite, reused for every stamp
  qb::Sprite* trash_obj[kTrash + 1] = {};
  std::string trash_name[kTrash + 1];
  dustbin_phase litter;
  qb::Sprite* towel_dirt[kTowelDirt + 1] = {};
  qb::Sprite* green_dust[kGreenDust + 1] = {};
  qb::Sprite* color_dirt[kColorDirt + 1] = {};
  qb::Sprite* mop_dust[kMopDust + 1] = {};
  qb::Sprite* cleaner_dust[kCleanerDust + 1] = {};
  qb::Sprite* back_door[3] = {};
  qb::Sprite* up_door[3] = {};
  qb::Sprite* move_obj[kObjects + 1] = {};
  qb::Sprite* move_place[kObjects + 1] = {};
  qb::Layer* tool_panel = nullptr;
  qb::Layer* color_panel = nullptr;
  qb::Sprite* tool_thumb[kTools + 1] = {};
  qb::Sprite* tool_ellipse[kTools + 1] = {};
  qb::Sprite* tool_use[kTools + 1] = {};
  qb::Vec2 tool_slot[kTools + 1];
  qb::Sprite* color_thumb[kColors + 1] = {};
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  qb::Label* trash_label = nullptr;
  qb::Sprite* contact_dot = nullptr;
  qb::ParticleSystem* nepkin_dust = nullptr;
  qb::ParticleSystem* spray_dust = nullptr;
  qb::Sprite* done_btn = nullptr;
  qb::Sprite* locker_table = nullptr;
  qb::Sprite* bench_crack = nullptr;
  qb::Sprite* floor_ball = nullptr;
  qb::Sprite* touch_probe = nullptr;
  qb::Vec2 trash_pos[kTrash + 1];
  qb::Vec2 move_obj_pos[kObjects + 1];
  qb::Vec2 move_place_pos[kObjects + 1];
  qb::Vec2 touch_point;
  qb::Vec2 cur_touch, prev_touch;  // view coordinates of the moved touch
  int which_tool = 0;
  bool is_holding = false;
  int trash_left = kTrash;
  int trash_no = 0;
  int clean_count = 0;
  bool step_done[10] = {};
  int saved_z = 0;
  int obj_no = 0;
  unsigned sound_id = 0;
  int door_no = 0;
  int spray_color = 0, last_color = 0;
  bool color_started = false, is_painted = false;
  int spray_side = 0;
  std::string photo_path;
  qb::Color4F spray_start_color[kColors + 1];
  qb::Color4F spray_end_color[kColors + 1];

 private:
  // Began checks.
  void tapDone();
  void pickCan();
  void chooseColor(int k);
  void pickTrash(int k);
  void dropTrash();
  void pickObject(int k);
  void dropObject();
  void pickTool(int k);
  void armSpray();
  void shutDoor(int k);
  // Moved branches.
  void rub(int k);
  void endRubbing(int k);
  void swingHammer();
  void useCrackTool();
  void spray();
  void releaseCan();
  // Report-backs.
  void doorReport();
  void crackReport();
  void lightThumb(int k, bool lit);
};
