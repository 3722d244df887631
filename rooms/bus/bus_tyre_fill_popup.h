// bus_tyre_fill_popup: the school bus's flat tyre. First the plucker pulls the three nails out of the
// tyre (in any order; its jaw takes the lowest-numbered nail still in that it meets, then it goes
// home by itself and must be picked up again). Then a pump and a gauge come in: while the nozzle
// stays on the valve a tick every 0.1 s counts, inflates the tyre by 0.004 in height and steps the
// gauge (step 2 from 31 ticks, step 3 from 41). Taking the nozzle off lets the air out to 0, 31 or
// 41 ticks; the 51st tick bursts the tyre and the pumping starts again (the nails stay out). The done
// button lights at the 30th tick, stays lit through a later fall back to 0 (so the room may end with
// a flat tyre) and goes dim at a burst; a tap closes the popup 2 s later. A tapped done button is
// spent for good: it has a state of its own, so no later tick or burst makes it tappable again and
// the popup closes once.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* setting_tyre_fill;
extern Hand_Indication* hand_tyre_fill;

class bus_tyre_fill_popup : public qb::Layer {
 public:
  static constexpr int kNails = 3;
  static constexpr int kNothing = 0, kPlucker = 1, kPump = 2;
  static constexpr int kPlucked = 10;  // a nail's tag once it is out
  // The done button's opacity is its state.
  static constexpr int kDoneWaiting = 150, kDoneUsable = 255, kDoneUsed = 155;
  static constexpr int kBurstTick = 51;

  static qb::Scene* createScene();
  ~bus_tyre_fill_popup() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void checkIndication();
  void play_animation();
  void fill_Air(float dt = 0);
  void change_scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Layer* board_layer = nullptr;
  qb::Sprite* board_picture = nullptr;  // also carries the pumping clip's 3.05 s guard
  qb::Sprite* sheet = nullptr;
  qb::Sprite* whole_tyre = nullptr;
  qb::Sprite* damaged_tyre = nullptr;
  qb::Sprite* nails[kNails + 1] = {};
  qb::Sprite* plucker = nullptr;
  qb::Sprite* tool_probe = nullptr;  // the plucker's jaw or the pump's nozzle
  qb::Sprite* gauge = nullptr;
  qb::Sprite* pump = nullptr;
  qb::Sprite* valve_probe = nullptr;
  qb::Sprite* done_button = nullptr;
  qb::ParticleSystem* burst_sparks = nullptr;
  qb::ParticleSystem* air_sparks = nullptr;
  int held_tool = kNothing;
  bool nails_done = false;
  bool pumped_past_30 = false;
  int nails_plucked = 0;
  int pump_count = 0;
  unsigned pumping_clip_id = 0;
  qb::Vec2 touch_point;
  qb::Vec2 grip_points[kNails + 1];
  qb::Label* count_label = nullptr;

 private:
  void tapDone();
  void pickUp(int tool);
  void movePlucker();
  void pluck(int n);
  void movePump();
  void stopPumping();
  void fallBack();
  void burst();
  void showCount();
  bool doneSpent() const;
};
