// Laboratory_wall_repair: the laboratory's broken-wall popup, three stages over one wall:
// 1. drill: the child drags the drill onto each of the five breaks; each pick drills at most one
//    break, which crumbles away, and the drill is back home 1.0 s after the contact;
// 2. plaster: the plaster tool rubs away a copy of the brick picture held in a render texture,
//    uncovering the plaster picture beneath it; 42 hidden probe points count the progress and every
//    one of them must be cleared;
// 3. bricks: a shuffled jigsaw of five bricks offered two at a time in a tray, each dropped into its
//    own hole; a miss flies back with "sfx_wrong.ogg".
// The popup pops its scene 2.0 s after the fifth brick. A tool can be picked only while its own
// stage is on, so a tool grabbed in the moment between two stages cannot stay on the wall and hold
// on to the drag (which would leave the bricks undraggable). Everything lies in the popup's own
// space; the canvas is window-sized and centred, so its picture points are popup points.
#pragma once

#include <string>

#include "common/erase_layer.h"
#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class setting_panel;
class Hand_Indication;

class Laboratory_wall_repair : public qb::Layer {
 public:
  static constexpr int kBreaks = 5;   // also the bricks and thumbs
  static constexpr int kSlots = 2;    // visible thumbs in the tray
  static constexpr int kProbePoints = 42;
  static constexpr int kDrilledTag = 10;
  static constexpr float kLift = 90;  // a held thumb rides this far above the finger
  static constexpr float kDropSide = 40;
  static constexpr float kDrillSide = 50;
  static const qb::Vec2 kDrillReach;    // the drill's contact from the finger, window points
  static const qb::Vec2 kPlasterReach;  // the plaster tool's contact (and stamps) from the finger

  static qb::Scene* createScene();
  static Laboratory_wall_repair* create();
  ~Laboratory_wall_repair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);

  void generate_random(int n);
  void Render_Move();
  void tool_end();
  void change_position();
  void ChangeScene(float dt = 0);

  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void hide_hint();

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation();
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void menuCloseCallback(qb::Ref* sender);

  // The contact box of break k: 50 x 50 reaching up and to the right from the break's centre.
  qb::Rect breakBox(int k) const;

  erase_layer::Brush brush;  // the plaster's erase stamps
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* wall_frame = nullptr;  // also the guard node of "sponge.ogg"
  qb::Sprite* dim_sprite = nullptr;
  qb::Sprite* wall_bricks = nullptr;
  qb::Sprite* breaks[kBreaks + 1] = {};  // 1..5; tag 10 = drilled
  qb::Vec2 break_points[kBreaks + 1];    // also the bricks' places
  qb::Sprite* plaster = nullptr;
  qb::Sprite* brick_panel = nullptr;
  qb::Sprite* tools[3] = {};  // 1 drill, 2 plaster tool
  qb::Vec2 tool_homes[3];
  bool is_dragging = false;
  int held_tool = 0;   // 0 none, 1 drill, 2 plaster tool; kept after a release
  int step_count = 0;  // drilled breaks, then cleared probe points, then placed bricks
  qb::Sprite* tool_probe = nullptr;
  qb::ParticleSystem* wall_dust = nullptr;
  qb::ParticleSystem* break_debris = nullptr;
  qb::ParticleSystem* plaster_sand = nullptr;
  erase_layer::ProbeDots probe_dots;
  qb::RenderTexture* wall_texture = nullptr;
  qb::Vec2 touch_now, touch_before;  // view coordinates, for Render_Move
  unsigned sponge_sound_id = 0;
  int thumb_order[kBreaks] = {};
  int shuffle_pool[kBreaks] = {};
  qb::Sprite* bricks[kBreaks + 1] = {};  // 1..5; hidden until placed
  qb::Sprite* thumbs[kBreaks + 1] = {};  // 1..5; tag = queue place, opacity 0 = placed
  qb::Vec2 thumb_slots[kSlots + 1];
  qb::Vec2 picked_home;
  int picked_thumb = 0;
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Vec2 touch_point;

 private:
  bool drillStageOn() const;
  bool plasterStageOn() const;
  void drill_drag();
  void plaster_drag();
  void drill(int k);
  void drilling_done();
  void count_plaster();
  void plastering_done();
  void bricks_in();
  void brick_drop();
  void place(int k);
  void copy_wall();
};

extern Hand_Indication* Laboratory_wall_hand;
extern setting_panel* Laboratory_wall_setting;
