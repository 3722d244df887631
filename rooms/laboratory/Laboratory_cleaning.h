// Laboratory_cleaning: school room 2, the laboratory. It opens clean and with input off; three
// seconds in, the wall fan blows up and leaves dust, dirt, litter, a cracked wall, tilted posters and
// ten objects on the floor. Then one fixed chain: two pieces of litter into the bin; the towel rubs
// twelve dirt spots away; the sponge erases the floor dust from a render texture (counted by hidden
// probe dots, done at 210 of 216); the broken beaker opens the bottle jigsaw; the ten objects go back
// to their places; both posters are straightened; the fan opens its wire repair and the wall its
// repair popup; then the level-complete popup. Each popup is pushed over the room, and the room's
// own action sequence applies the repaired state once the popup has popped. Progress lives in the
// step flags, node tags and opacities. A drop that misses (litter, object) goes home; a released
// tool goes home at once. The room never enables its own keypad: the overlay serves the back key.
// The opening switches input off for 7 s, but a fade that brings the room in switches it on when it
// ends; a piece of litter dropped before the bin has come goes home.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "common/erase_layer.h"
#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

// The room's tutorial hand and overlay, set by its init() (cleared when the room goes).
extern Hand_Indication* hand_Laboratory_cleaning;
extern setting_panel* setting_Laboratory_cleaning;

class Laboratory_cleaning : public qb::Layer {
 public:
  static constexpr int kDirt = 12;
  static constexpr int kTrash = 2;
  static constexpr int kObjects = 10;
  static constexpr int kCracks = 5;
  static constexpr int kProbeColumns = 18, kProbeRows = 12;
  static constexpr int kProbesToClear = 210;  // of 216
  // What is held.
  static constexpr int kHeldTowel = 1, kHeldSponge = 2, kHeldObject = 4, kHeldTrash = 50;
  // Node tags.
  static constexpr int kArmed = 10, kBeakerArmed = 50, kBeakerOpened = 20, kDone = 50, kPlaced = 500;
  // Where a node goes to vanish.
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  static Laboratory_cleaning* create();
  ~Laboratory_cleaning() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // The opening.
  void fan_action(float dt = 0);
  void blast_animation();
  void all_dirt_hide();
  void all_dirt_show(float dt = 0);
  // The litter step.
  void dustbin_in(float dt = 0);
  void dustbin_out();
  // The hint rule: points at the next thing to do in the running step.
  void checkIndication();
  // The room's own skeleton hint hand.
  void show_hint(qb::Vec2 point, const std::string& animation, float delay);
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void hide_hint();
  // Puts the released tool back home at once.
  void tool_end();
  // Erases the last touch segment from the floor dust.
  void Render_Move();
  void show_hint_fan();
  void show_hint_wall();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests ----------------------------------------------------------------
  // Arrays are indexed from 1; entry 0 is unused.
  qb::Sprite* touch_probe = nullptr;
  qb::ParticleSystem* fan_sparks = nullptr;
  qb::Sprite* blast_sprite = nullptr;
  bool is_holding = false;
  int held_kind = 0;
  bool trash_done = false, towel_done = false, sponge_done = false, objects_done = false;
  int saved_z = 0;
  int step_count = 0;  // dirt spots cleared, then objects placed
  qb::Sprite* tools[3] = {};  // 1 towel, 2 sponge
  qb::Vec2 tool_homes[3];
  std::string tool_files[3];
  qb::RenderTexture* dust_layer = nullptr;
  qb::Vec2 move_now, move_before;  // view coordinates of the moving touch
  qb::Sprite* sponge_contact = nullptr;
  erase_layer::Brush sponge_brush;
  erase_layer::ProbeDots probes;  // column by column, 18 x 12
  int probe_count = 0;
  unsigned rub_sound_id = 0;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Sprite* bin = nullptr;
  qb::Sprite* bin_front = nullptr;
  dustbin_phase litter;  // the two pieces with their homes, the bin and its label
  qb::Label* bin_label = nullptr;
  qb::Sprite* dirt[kDirt + 1] = {};
  qb::Vec2 dirt_points[kDirt + 1];
  qb::Sprite* dust_picture = nullptr;
  qb::Sprite* background = nullptr;  // also carries the rubbing sound guard
  qb::Sprite* side_table = nullptr;
  qb::Sprite* cupboard = nullptr;
  qb::Sprite* front_table = nullptr;
  qb::Sprite* fan = nullptr;
  qb::Sprite* fan_cover = nullptr;
  qb::Sprite* fan_back = nullptr;
  qb::Sprite* wall = nullptr;
  qb::Vec2 crack_points[kCracks + 1];
  qb::Sprite* cracks[kCracks + 1] = {};
  qb::Sprite* posters[3] = {};
  qb::Vec2 poster_points[3];
  qb::Sprite* objects[kObjects + 1] = {};        // as they lie on the floor
  qb::Sprite* object_places[kObjects + 1] = {};  // as they show in their places
  qb::Vec2 place_points[kObjects + 1];
  qb::Vec2 floor_points[kObjects + 1];
  std::string held_files[kObjects + 1];
  qb::Sprite* stand = nullptr;
  qb::Sprite* stand_top = nullptr;
  qb::ParticleSystem* fan_smoke = nullptr;
  qb::ParticleSystem* bubbles = nullptr;
  int picked_object = 0;
  qb::Vec2 touch_point;

 private:
  void setInput(bool on);
  void hideHintSkeleton();
  void drawDust();
  void liftTrash(int n);
  void dropTrash();
  void endTrashStep();
  void liftTool(int n);
  void rubTowel();
  void endTowelStep();
  void moveSponge();
  void endSpongeStep();
  void straightenPoster(int n);
  bool liftObject(int n);  // false when the touch only straightened object 1
  void dropObject();
  void tapBeaker();
  void beakerReportA();
  void beakerReportB();
  void tapFan();
  void fanReport();
  void tapWall();
  void wallReport();
  void completion();
};
