// Laboratory_fan_wire_repair: the laboratory's broken-fan popup, five stages on one panel:
// 1. the child drags the screwdriver onto each of the four bolts of the cover (any order, one bolt
//    per pick); each bolt turns out and flies onto the tray;
// 2. a tap lifts the cover off and the wires zoom in;
// 3. a tap moves the fan aside (input then rests for 1.2 s);
// 4. three cut wires are joined by dragging a spark from one end of each to its other end, with
//    the looping crackle while a wire is held;
// 5. the fan and cover come back, the bolts fly back, and the child screws each one in again. The
//    fan then spins, the final sparkle plays and the popup pops its scene 3.0 s after the last bolt.
// A touch that acts on a stage (picks the screwdriver, lifts the cover, moves the fan) picks no
// wire in the same touch, so a stage tap never starts the crackle. The bolts, the fan, the cover
// and the wire pictures sit in the panel layer, which is 70 units higher than the popup; the
// screwdriver, its tip, the end markers, the tray and the hint hands are in the popup's space; the
// cover and fan taps test their boxes where they show, 70 above their panel places.
// When the popup goes (the exit popup's Yes) with a wire still held, its loop is stopped.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class setting_panel;
class Hand_Indication;

class Laboratory_fan_wire_repair : public qb::Layer {
 public:
  static constexpr int kBolts = 4;
  static constexpr int kWires = 3;
  static constexpr int kArmedTag = 10;     // cover and fan: may be tapped; bolt: unscrewed
  static constexpr int kDoneTag = 100;     // cover lifted, fan moved aside
  static constexpr int kScrewedTag = 50;   // bolt screwed back

  static qb::Scene* createScene();
  ~Laboratory_fan_wire_repair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void open_screw(int bolt);
  void close_screw(int bolt);
  void plate_in();
  void plate_out(float dt = 0);
  void screw_driver_animation();
  void check_indication();
  void scale_wire_popup();
  void wire_complete();
  void apply_blot();

  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void hide_hint();
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  // The bolt's contact box: its unscaled picture size centred on its place in the popup's space.
  qb::Rect boltBox(int bolt) const;
  // A panel node's box where it shows, in the popup's space (the cover and fan taps test it).
  qb::Rect panelBox(const qb::Node* node) const;

  qb::Sprite* tray = nullptr;
  qb::Sprite* tray_screws[kBolts + 1] = {};  // 1..4
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  int step_count = 0;  // bolts out, then wires joined, then bolts back
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* panel_frame = nullptr;
  qb::Sprite* dim_sprite = nullptr;
  qb::Sprite* black_part = nullptr;
  qb::Sprite* fan = nullptr;
  qb::Sprite* up_part_1 = nullptr;  // the cover
  qb::Sprite* up_part_2 = nullptr;
  qb::Sprite* bolts[kBolts + 1] = {};
  qb::Sprite* bolt_downs[kBolts + 1] = {};
  qb::Vec2 screw_points[kBolts + 1];
  qb::Sprite* screw_driver = nullptr;
  qb::Vec2 screw_driver_home;
  qb::Vec2 driver_points[kBolts + 1];
  bool screw_back_phase = false;
  bool is_dragging = false;
  int driver_mode = 0;
  bool driver_locked = false;
  qb::Sprite* tip_probe = nullptr;
  qb::Sprite* wire_parts[kWires + 1] = {};  // 255 cut, 254 joined
  qb::Sprite* wire_ends_a[kWires + 1] = {};
  qb::Sprite* wire_ends_b[kWires + 1] = {};
  qb::Vec2 end_a_points[kWires + 1];
  qb::Vec2 end_b_points[kWires + 1];
  qb::ParticleSystem* wire_spark = nullptr;
  unsigned sound_id = 0;
  int held_wire = 0;
  qb::Vec2 hint_points[kBolts + 1];
  qb::Vec2 touch_point;

 private:
  void tap_cover();
  void tap_fan();
  void pick_wire(int wire);
  void screw_drag();
  void spark_drag();
};

extern Hand_Indication* Laboratory_fan_wire;
extern setting_panel* setting_Laboratory_fan_wire;
