// bus_seat_clean_view: the seats inside the school bus, in three phases. Ten pieces of litter go
// into a dustbin that slides in (a piece goes in when its own box meets the bin's mouth; it then
// lands in the bin's front and is never taken again; a miss returns to its point at once, at its
// old z-order; the counter on the bin counts down from 10); the bin leaves and a towel rubs 22
// stains away (a stain fades by 5 a move and is cleared at 10 or less; the towel's picture changes
// after the 10th and the 16th); the towel leaves and a sponge rubs 6 window stains away with soap
// bubbles. 2 s after the last window stain the popup pops, even with the finger still down. At most
// one stain is worked per move; a rubbing clip restarts only once its guard delay on the background
// has run out. A cancelled touch only parks the probe: what is held stays held, and the next
// touch's moves drag it again.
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

extern Hand_Indication* bus_seat_hand;
extern setting_panel* bus_seat_setting;

class bus_seat_clean_view : public qb::Layer {
 public:
  static constexpr int kLitter = 10, kStains = 22, kWindows = 6;
  static constexpr int kNoTool = 0, kTowel = 1, kSponge = 2;
  static constexpr int kBinned = 10;  // a litter piece's tag in the bin

  static qb::Scene* createScene();
  ~bus_seat_clean_view() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void dustbin_in();
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  void checkIndication();
  void change_scene(float dt = 0);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* background = nullptr;  // also carries the rubbing clips' guard
  qb::Sprite* seat = nullptr;
  qb::Sprite* litter[kLitter + 1] = {};
  qb::Sprite* bin = nullptr;
  qb::Sprite* bin_front = nullptr;  // binned litter becomes its child
  qb::Sprite* towel_stains[kStains + 1] = {};
  qb::Sprite* window_stains[kWindows + 1] = {};
  qb::Sprite* bin_mouth = nullptr;
  qb::Sprite* tools[3] = {};  // 1 towel, 2 sponge
  qb::Label* counter_label = nullptr;
  qb::Vec2 litter_points[kLitter + 1];
  qb::Vec2 stain_points[kStains + 1];
  qb::Vec2 window_points[kWindows + 1];
  qb::Vec2 tool_homes[3];
  qb::Vec2 touch_point;
  std::string litter_pictures[6];
  std::string stain_pictures[8];
  std::string tool_pictures[3];
  qb::ParticleSystem* dust_particles = nullptr;
  qb::ParticleSystem* bubbles = nullptr;
  int tool = kNoTool;
  bool holding = false;
  int litter_left = kLitter;
  int dragged_litter = 0;
  int jump_target[2] = {};
  int saved_z = 0;
  int counter = 0;
  bool litter_done = false, towel_done = false, all_done = false;
  unsigned sound_id = 0;
  dustbin_phase litter_phase;  // the pieces with their points, the bin's front and the counter

 private:
  void dropLitter();
  void rub(qb::Sprite* const stains[], int count);
  void endTowel();
  void endSponge();
};
