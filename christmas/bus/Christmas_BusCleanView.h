// Christmas_BusCleanView: Christmas room 1, the bus in the snow. Eight pieces of litter go into a
// dustbin that slides in; the bus is washed with sponge, shower and towel (the bus wash, 59 spots);
// the two loose parts are tapped back, four scratches are sprayed off, the bonnet opens, the repair
// tool is dragged onto the engine (3 s repair, every new touch ignored meanwhile) and the bonnet
// closes; the headlamp is fixed on a lamp board that grows over the room; the flat tyre opens the
// tyre repair popup, and 1 s after it has popped the room shows the repaired tyre and 1 s later
// replaces itself by the decoration stage without a transition. Edge cases: a touch that begins
// while the background runs an action (the wash's sound guard, the repair's wait) is ignored
// whatever it touches; a tool whose work is done cannot be taken again while it leaves; the arrow
// over the bin shows only before the first throw; the lamp part is tested in the board's own space,
// so it can be taken while the board still grows. Arrays are indexed from 1; entry 0 is unused.
#pragma once

#include "common/bus_wash.h"
#include "common/dustbin_phase.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's overlay and its hands (slots 1..9 filled; hand 1 shows the room's hints, hands 2..4 the
// arrows of scratches 2..4), set by init() and cleared when the room goes.
extern setting_panel* Christmas_BusCleanView_Setting;
extern Hand_Indication* hnd_BusCleanView[30];

class Christmas_BusCleanView : public qb::Layer {
 public:
  static constexpr int kLitter = 8, kScratches = 4, kSpots = 59, kHands = 9;
  // What the current touch holds.
  static constexpr int kNothing = 0, kLitterPiece = 1, kSponge = 2, kShower = 3, kTowel = 4, kSprayCan = 5,
                       kRepairTool = 6, kLampPart = 7;
  // Tags as state.
  static constexpr int kArmed = 10, kFixed = 15, kOpened = 20, kRepaired = 25, kClosed = 30;
  static constexpr int kTowelTarget = 50;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  ~Christmas_BusCleanView() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void setIndication(float dt = 0);
  void ToolEntry();
  void appriciation();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  // The lamp board and the hand-off.
  void createLampView();
  void showLampView();
  void hideLampView(float dt = 0);
  void go_To_Decoration(float dt = 0);

  // --- state, read by tests ------------------------------------------------------------------
  qb::Sprite* background = nullptr;  // also the wash's sound guard and the room's input lock
  qb::ParticleSystem* snowfall = nullptr;
  qb::Sprite* bus_shadow = nullptr;
  qb::Sprite* loose_part_2 = nullptr;
  qb::Sprite* bus_body = nullptr;
  qb::Sprite* flat_tyre = nullptr;
  qb::Sprite* bus_extra = nullptr;
  qb::Sprite* engine = nullptr;
  qb::Sprite* bonnet = nullptr;
  qb::Sprite* headlamp = nullptr;
  qb::Sprite* scratches[kScratches + 1] = {};
  qb::Sprite* dirt_overlay = nullptr;
  qb::Sprite* loose_part_1 = nullptr;
  qb::Sprite* smoke = nullptr;
  qb::Sprite* bubbles[kSpots + 1] = {};
  qb::Sprite* drops[kSpots + 1] = {};
  qb::Sprite* litter[kLitter + 1] = {};
  qb::Sprite* sponge = nullptr;
  qb::ParticleSystem* soap_particle = nullptr;
  qb::Sprite* shower = nullptr;
  qb::ParticleSystem* water_particle = nullptr;
  qb::Sprite* towel = nullptr;
  qb::Sprite* spray_can = nullptr;
  qb::Sprite* spray_anim = nullptr;
  qb::Sprite* repair_tool = nullptr;
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* bin_front = nullptr;
  qb::Label* bin_label = nullptr;
  qb::SkeletonAnimation* repair_skeleton = nullptr;
  qb::Sprite* stream_probe = nullptr;
  qb::Sprite* contact_probe = nullptr;
  // The lamp board.
  qb::Layer* lamp_board = nullptr;
  qb::Sprite* dim = nullptr;
  qb::Sprite* board_back = nullptr;
  qb::Sprite* lamp_back = nullptr;
  qb::Sprite* broken_lamp = nullptr;
  qb::Sprite* lit_lamp = nullptr;
  qb::Sprite* board_frame = nullptr;
  qb::Sprite* lamp_part = nullptr;
  dustbin_phase bin;  // the litter, the dustbin and its label
  bus_wash wash;      // the 59 spots and the three wash passes

  int selected_litter = 0;
  int selected_tool = kNothing;
  int litter_thrown = 0;
  int praise_counter = 0;
  bool held = false;
  bool sponge_done = false, shower_done = false, towel_done = false;
  int litter_left = 0;
  int landing_point[2] = {};
  unsigned clip_id = 0;
  int wash_count = 0;
  bool lamp_board_shown = false;
  qb::Vec2 touch_point;  // in the room layer's space
  qb::Vec2 board_point;  // the same touch in the lamp board's space

 private:
  Hand_Indication* hand(int k) const;
  void convertTouch(qb::Touch* touch);
  // The litter.
  void pickLitter(int n);
  void dropLitter();
  // The wash.
  void createWashSpots();
  void setUpWash();
  void pickWashTool(int tool);
  void moveWashTool();
  void releaseWashTool();
  void spongePassEnd();
  void showerPassEnd();
  void towelPassEnd();
  // The taps, the spray can, the bonnet and the engine repair.
  void fixLoosePart(int k);
  void pickSprayCan();
  void moveSprayCan();
  void openBonnet();
  void pickRepairTool();
  void moveRepairTool();
  void repairDone();
  void closeBonnet();
  // The lamp board and the tyre.
  void pickLampPart();
  void moveLampPart();
  void lampFixed();
  void tapTyre();
  void tyreRepaired();
};
