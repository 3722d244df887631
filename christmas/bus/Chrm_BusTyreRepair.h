// Chrm_BusTyreRepair: the Christmas bus's tyre repair, nineteen steps on two full-window boards.
// The jack board: the jack is dragged under the bus and pulled three times, the wrench is dragged
// onto the first nut and turned three times per nut until four nuts lie in the tray, and the tyre
// slides off to the right (5 units a move, whatever the finger does). The tube board then comes in:
// the rim is dragged away, the tube tapped out (four taps, 1 s apart), pumped up by holding the pump
// (a tick every 0.4 s while the finger stays on it), turned in the tub until bubbles show, the
// bubbles tapped, the patch pack dragged on and the patch pressed three times, the tube folded back
// (four taps), the rim put back and the tyre pumped up. Back on the jack board the tyre slides on,
// each tray nut is dragged to its own spot and tightened by three turns, and three pulls lower the
// jack; the popup pops 2 s later. Edge cases: a tap on the jack, handle or wrench while its last
// pull (1 s) or turn (1.7 s) runs is ignored; for 1.5 s after the tube board arrives and 0.8 s
// after each press no touch begins or moves (a touch that ends then is still handled); hidden and
// invisible sprites are hit by their boxes all the same; after the fourth nut off or on, the wrench
// and the loose nut wait at (10000, 10000), and the fourth nut off reads no fifth wrench spot.
// Arrays are indexed from 1; entry 0 is unused.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The popup's overlay and its hands (slots 1..5 filled; only hand 1 ever shows a hint), set by
// init() and cleared when the popup goes.
extern setting_panel* Chrm_BusTyreRepair_Setting;
extern Hand_Indication* hnd_BusTyreRepair[20];

class Chrm_BusTyreRepair : public qb::Layer {
 public:
  static constexpr int kNuts = 4, kHands = 5;
  // Jack-board tags.
  static constexpr int kStart = 1, kJackPulls = 20, kJackUp = 25, kJackLowering = 30;
  static constexpr int kWrenchTurns = 10, kWrenchTightens = 20;
  static constexpr int kTyreOff = 10, kTyreOn = 20, kTyreBack = 25, kNutsTight = 100;
  static constexpr int kNutReady = 10;
  // Tube-board tags.
  static constexpr int kRimOff = 2, kRimBack = 10, kRimOn = 11;
  static constexpr int kTubeOut = 10, kTubeAside = 12, kTubeTurns = 20, kTubeBubbles = 25, kTubeFound = 26,
                       kTubeFolds = 30, kTubeIn = 35;
  static constexpr int kPumpReady = 10, kPackReady = 10, kPackPlaced = 20;
  static constexpr int kPatchTap = 20, kPatchPress = 25, kPatchDone = 30;
  static const qb::Vec2 kParking, kAside;

  static qb::Scene* createScene();
  static Chrm_BusTyreRepair* create();
  ~Chrm_BusTyreRepair() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void createTyreTube();
  void showLayerBusTyreOpen(float dt = 0);
  void hideLayerBusTyreOpen(float dt = 0);
  void showTyreTube(float dt = 0);
  void hideTyreTube(float dt = 0);
  void setBlowAir(float dt = 0);
  void setBlowAir1(float dt = 0);
  void go_To_MainView(float dt = 0);
  static void appriciation();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests (declaration order of the popup's members) -----------------------
  bool nuts_ready = false;
  bool sponge_sound = false;
  bool jack_drag = false;
  int drag_kind = 0;
  int handle_count = 0;
  int turn_count = 0;
  int nut_index = 0;
  unsigned effect_id = 0;
  qb::Layer* jack_board = nullptr;
  qb::Vec2 jack_board_home;
  qb::Sprite* dim = nullptr;         // its running actions are the busy guard
  qb::Sprite* board_back = nullptr;  // its delay is the air pump's sound guard
  qb::Sprite* board_frame = nullptr;
  qb::Sprite* drag_image = nullptr;
  qb::Sprite* tap_area = nullptr;
  qb::ParticleSystem* snow = nullptr;
  qb::Sprite* background = nullptr;
  qb::Sprite* shadow = nullptr;
  qb::Sprite* bus_back = nullptr;  // its delay is the turning tube's sound guard
  qb::Sprite* bus_top = nullptr;
  qb::Sprite* tyre = nullptr;
  qb::Sprite* jack = nullptr;
  qb::Sprite* jack_part_2 = nullptr;
  qb::Sprite* jack_part_3 = nullptr;
  qb::Sprite* arrow = nullptr;
  qb::Sprite* placed_jack = nullptr;
  qb::Sprite* lift_piece = nullptr;
  qb::Sprite* handle = nullptr;
  qb::Sprite* jack_target = nullptr;
  qb::Vec2 wrench_spots[kNuts + 1];
  qb::Vec2 nut_spots[kNuts + 1];
  int picked_tray_nut = 0;
  qb::Sprite* wrench = nullptr;
  qb::Sprite* loose_nut = nullptr;
  qb::Sprite* tray_nuts[kNuts + 1] = {};
  int tube_count = 0;
  bool tube_drag = false;
  bool tube_board_shown = false;
  int pump_frame = 0;
  int air_count = 0;
  qb::Layer* tube_board = nullptr;
  qb::Vec2 tube_board_home;
  qb::Sprite* tube_back = nullptr;
  qb::Sprite* sheet = nullptr;
  qb::Sprite* tube_frame = nullptr;
  qb::Sprite* tube_target = nullptr;
  qb::Sprite* pump_area = nullptr;
  qb::Sprite* tyre_back = nullptr;
  qb::Sprite* punctured_tyre = nullptr;
  qb::Sprite* wheel_rim = nullptr;
  qb::Sprite* tube = nullptr;
  qb::Sprite* pump = nullptr;
  qb::Sprite* tub = nullptr;
  qb::Sprite* water_up = nullptr;
  qb::Sprite* water_down = nullptr;
  qb::Sprite* turn_arrow = nullptr;
  qb::ParticleSystem* bubbles = nullptr;
  qb::Sprite* zoom_tyre = nullptr;
  qb::Sprite* zoom_puncture = nullptr;
  qb::Sprite* patch_pack = nullptr;
  qb::Sprite* patch_spot = nullptr;
  qb::Sprite* patch = nullptr;
  qb::Vec2 touch_point;  // in the popup's space
  qb::Vec2 jack_point;   // the same touch in the jack board's space
  qb::Vec2 tube_point;   // and in the tube board's

  // Whether the pump is being worked (a tube-board drag of the pump).
  bool pumping() const { return tube_drag && drag_kind == 2; }

 private:
  Hand_Indication* hand() const;
  void sparkle(qb::Vec2 at, float delay);
  void convertTouch(qb::Touch* touch);
  // The release steps both boards share: the clips stopped, the overlay's buttons back, the hand hidden.
  void letGo();
  // The jack board.
  bool jackBoardBegan();
  void jackBoardMoved();
  void jackBoardEnded();
  void jackPlaced();
  void pull(bool lifting);
  void wrenchPlaced();
  void turn(int s);
  void turnDone(int s);
  void tyreOff();
  void tyreOn();
  void nutPlaced();
  // The tube board.
  void tubeBoardBegan();
  void tubeBoardMoved();
  void tubeBoardEnded();
  void rimOff();
  void pullTap();
  void tubeTurned();
  void bubblesTap();
  void patchPlaced();
  void patchFirstTap();
  void patchPress();
  void foldTap();
  void rimOn();
  void pumpTick();
  void pumpingStopped();
};
