// ChristmasScienceView: Christmas room 4, the science lab. The level runs in five phases:
// 1. tidy-up, in any order: 8 dust objects into the dustbin, 6 misplaced objects onto their place
//    marks, the 3 parts of a stand onto its base (a drop that misses flies home and hints again);
// 2. four tools one after another (cobweb brush, floor sponge, water spray, colour spray), each
//    rubbing its own dirt away by the rubbing rule (5 a move, cleared at 10 or less);
// 3. three tap items, in any order;
// 4. three openers in a chain: the board opens the number board popup, the light the battery popup,
//    the telescope first the lens layer in the room (its dirt wiped off a render texture by the
//    sponge, counted by 35 hidden probes, done at 30) and then the star popup; each popup's return
//    arms the next after 1 s;
// 5. the decoration panel (three categories of five options, common/decoration_panel.h), whose
//    first moment with every category chosen ends the level at once.
// Progress lives in counters, flags, tags (board and light 10 armed / 12 opened; telescope 2, 3,
// 20, 22; tap items 0, 2, 5; placed parts and objects 10) and opacities (a thrown dust object 250).
// One praise counter serves throws, placements and cleared dirt: every third success is praised.
// While the lens is open only its sponge hears touches. The lens layer and both decoration panels
// are made in the set-up (hidden), so no touch finds them missing. Only hand 1 of the 14 shows
// hints.
#pragma once

#include <functional>
#include <string>

#include "common/decoration_panel.h"
#include "common/dustbin_phase.h"
#include "common/erase_layer.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ClippingNode;
class Label;
class ParticleSystem;
class RenderTexture;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* ChristmasScienceView_Setting;
constexpr int kScienceHands = 30;  // slots 1..14 are filled
extern Hand_Indication* hnd_ScienceView[kScienceHands];

class ChristmasScienceView : public qb::Layer {
 public:
  static constexpr int kHands = 14;
  static constexpr int kDust = 8, kObjects = 6, kStandParts = 3;
  static constexpr int kWebs = 8, kFloorStains = 11, kWallDirt = 7, kColourStains = 7;
  static constexpr int kTapItems = 3;
  static constexpr int kLensProbes = 35, kLensProbesToClear = 30;
  // What the finger holds.
  enum Held {
    kHeldNothing = 0,
    kHeldDust = 1,
    kHeldObject = 2,
    kHeldStandPart2 = 3,
    kHeldStandPart3 = 4,
    kHeldStandPart1 = 5,
    kHeldBrush = 6,
    kHeldSponge = 7,
    kHeldWaterSpray = 8,
    kHeldColourSpray = 9,
  };
  // The tools, by number.
  enum Tool { kBrush = 1, kSponge = 2, kWaterSpray = 3, kColourSpray = 4 };
  // Tags.
  static constexpr int kPlaced = 10;                                  // objects, stand parts, dustbin done
  static constexpr int kOpenerArmed = 10, kOpenerOpened = 12;         // board and light
  static constexpr int kTelescopeArmed = 2, kLensOpen = 3;            // the telescope's first tap
  static constexpr int kTelescopeArmedAgain = 20, kTelescopeOpened = 22;
  static constexpr int kTapArmed = 2, kTapDone = 5;
  static constexpr int kThrownOpacity = 250;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  static ChristmasScienceView* create();
  ~ChristmasScienceView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // The room.
  void setIndication(float dt = 0);
  void checkForcleaning();
  void ToolEntry();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void appriciation();
  // The tools.
  void Web_Check();
  void Floor_Check();
  void WallDurt_Check();
  void Spray_Check();
  void Sound_Allow(float dt = 0);
  // The openers and the lens.
  void createDurbinLayer(float dt = 0);
  void open_DurbinLayer();
  void Close_DurbonLayer(float dt = 0);
  void Render_Move();
  // The decoration.
  void initiateDecoration(float dt = 0);
  void Main_panel_entry(float delay);
  void Main_panel_exit(float delay);
  void changeTextureItem(int option);
  void decoreComplete();

  // The hand that shows every hint (slot 1) and the room's overlay.
  Hand_Indication* hand() const { return hand_; }
  setting_panel* overlay() const { return overlay_; }

  // --- state, read by tests (arrays from 1) ------------------------------------------------
  int held_kind = kHeldNothing;
  bool is_holding = false;
  int held_dust = 0;
  int held_object = 0;
  int binned_count = 0;
  int remaining = 0;
  int placed_count = 0;
  int praise_count = 0;
  int progress = 0;
  bool litter_done = false, objects_done = false;
  bool cobwebs_done = false, floor_done = false, walls_done = false, colour_done = false;
  bool sound_guard = false;
  unsigned clip_id = 0;
  qb::Vec2 touch_point;

  // Scene pictures.
  qb::Sprite* window_star = nullptr;
  qb::ParticleSystem* snow = nullptr;
  qb::Sprite* floor_decoration = nullptr;
  qb::Sprite* background = nullptr;  // also the guard node of several delays
  qb::Sprite* telescope = nullptr;
  qb::Sprite* top_decoration = nullptr;
  qb::Sprite* tap_items[kTapItems + 1] = {};
  qb::Sprite* webs[kWebs + 1] = {};
  qb::Sprite* floor_stains[kFloorStains + 1] = {};
  qb::Sprite* wall_dirt[kWallDirt + 1] = {};
  qb::Sprite* colour_stains[kColourStains + 1] = {};
  qb::Sprite* dust[kDust + 1] = {};  // the litter's pieces
  qb::Vec2 dust_starts[kDust + 1];
  dustbin_phase litter;  // the dust objects, the bin and its counter
  qb::Sprite* objects[kObjects + 1] = {};
  qb::Sprite* place_marks[kObjects + 1] = {};
  qb::Vec2 object_homes[kObjects + 1];
  qb::Sprite* stand_base = nullptr;
  qb::Sprite* stand_parts[kStandParts + 1] = {};  // by part number
  qb::Vec2 stand_homes[kStandParts + 1];
  qb::Sprite* stand_cover = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* light = nullptr;
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* bin_front = nullptr;
  qb::Label* bin_counter = nullptr;
  qb::Sprite* tool_probe = nullptr;
  qb::Sprite* tools[5] = {};  // by Tool
  qb::ParticleSystem* tool_particles[5] = {};  // none for the sponge
  int cleared[5] = {};  // pieces cleared per tool's group

  // The lens.
  qb::Layer* lens_layer = nullptr;
  qb::Sprite* lens_dim = nullptr;
  qb::Sprite* lens_picture = nullptr;
  qb::ClippingNode* lens_clip = nullptr;
  qb::Sprite* lens_dirt = nullptr;
  qb::RenderTexture* lens_canvas = nullptr;
  qb::Sprite* lens_sponge = nullptr;
  qb::Sprite* contact_dot = nullptr;
  erase_layer::ProbeDots lens_probes;
  erase_layer::Brush lens_brush;  // its stamp goes with the room
  bool lens_open = false;
  bool sponge_held = false;
  int erase_count = 0;
  qb::Vec2 move_now, move_before;  // view coordinates of the moving touch

  // The decoration.
  decoration_panel panel;

 private:
  void setInput(bool on);
  // Tidy-up.
  void pickDust(int n);
  void pickObject(int n);
  void pickStandPart(int part);
  void dropDust();
  void throwDust();
  void dropObject();
  void dropStandPart(int part);
  void praise(bool room);
  // Tools.
  void pickTool(int tool);
  void moveTool(int tool);
  void dropTool(int tool);
  void enterTool(int tool);
  void pulse(qb::Node* tool);
  void rubPass(int tool, qb::Sprite* const* group, int size, const qb::Rect& contact);
  void endStep(int tool);
  void tapItem(int n);
  // Openers.
  void tapBoard();
  void tapLight();
  void tapTelescope();
  void reportBack(const std::function<void()>& after);
  // Lens touches.
  void lensBegan();
  void lensMoved(qb::Touch* touch);
  void lensEnded();
  void lensDone();
  // Decoration.
  void decorationTaps(qb::Touch* touch);

  // This room's own overlay and hint hand (the globals may name a newer room's by now).
  setting_panel* overlay_ = nullptr;
  Hand_Indication* hand_ = nullptr;
};
