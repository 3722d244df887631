// ChristmasClassRoom: Christmas room 3, the classroom. Nine steps: ten dust objects into the
// dustbin and eight toys onto their place marks (the two in any interleaving; the water spray
// comes 2 s after whichever ends last), ten wall stains with the water spray, three puddles with
// the water mop, four cobwebs with the cobweb brush (the benches then fold away), seven floor
// stains with the floor brush (the benches come back), then the chalkboard, the number board and
// the cupboard popups one after another. One second after the cupboard popup has popped, the room
// replaces itself, without a transition, by the bedroom decoration stage. Progress lives in the
// counters, tags and opacities; every release stops all sounds and lets go of what was held (a
// cancelled touch too). A drop that misses sends the dust object or toy back where it came from.
// From an opener's tap until 1 s after its popup has popped the board shows "ScreenShot2.png"
// from the writable folder when the file is there (otherwise it keeps its picture).
#pragma once

#include "common/dustbin_phase.h"
#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

// The room's overlay and its hint layers (slots 0..11 filled) while it lives.
extern setting_panel* ChristmasClassRoom_Setting;
extern Hand_Indication* hndClassRoom[25];

class ChristmasClassRoom : public qb::Layer {
 public:
  static constexpr int kHintLayers = 12;
  static constexpr int kDust = 10, kToys = 8, kWallStains = 10, kPuddles = 3, kCobwebs = 4, kFloorStains = 7;
  static constexpr int kBenchObjects = 6;
  // Held kinds.
  static constexpr int kHeldDust = 0, kHeldToy = 1, kHeldSpray = 3, kHeldMop = 4, kHeldCobweb = 5, kHeldFloor = 6;
  // Tags.
  static constexpr int kArmed = 10, kBoardOpened = 15, kOpened = 20, kFinished = 30, kAllThrown = 10, kPlaced = 5;
  static constexpr uint8_t kThrown = 250, kShadow = 150;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();

  ~ChristmasClassRoom() override;
  bool init() override;
  // Per frame while switched on: shows the saved board picture.
  void update(float dt) override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void ToolEntry();
  // The idle hint: the next dust object to the bin, then the next toy to its mark.
  void setIndication(float dt = 0);
  // Brings the water spray in once all dust is thrown and all toys are placed.
  void checkToyObject();
  // One rubbing pass each, on every move of the matching tool.
  void WallDurt_Check();
  void Water_Check();
  void Web_Check();
  void Floor_Check();
  void Sound_Allow(float dt = 0);
  // The room's own sparkle: after `delay` it restarts at `position` with "tool_particle.mp3".
  void Particle1(qb::Vec2 position, float delay, bool skip, int count);
  void go_to_board_view();
  void go_To_NumberView();
  void go_To_KabotView();
  void go_To_Decoration();
  void Change_ObjParant();
  void appriciation();
  void Level_Finish();
  // The common scene members.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // Design points of the numbered objects (index from 1).
  static qb::Vec2 dustHome(int n);
  static qb::Vec2 toyStart(int n);
  static qb::Vec2 markPoint(int n);
  static qb::Vec2 wallStainPoint(int n);
  static qb::Vec2 puddlePoint(int n);
  static qb::Vec2 cobwebPoint(int n);
  static qb::Vec2 floorStainPoint(int n);

  // --- state, read by tests (arrays indexed from 1) ----------------------------------------
  dustbin_phase dust;  // dust objects 1..10 with their homes, the bin and its counter
  qb::Sprite* toys[kToys + 1] = {};
  qb::Sprite* marks[kToys + 1] = {};
  qb::Sprite* wall_stains[kWallStains + 1] = {};
  qb::Sprite* puddles[kPuddles + 1] = {};
  qb::Sprite* cobwebs[kCobwebs + 1] = {};
  qb::Sprite* floor_stains[kFloorStains + 1] = {};
  qb::Sprite* bench_objects[kBenchObjects + 1] = {};
  qb::Sprite* back_wall = nullptr;  // also the puff guard
  qb::Sprite* cupboard = nullptr;
  qb::Sprite* bench_backs = nullptr;
  qb::Sprite* benches = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* board_picture = nullptr;
  qb::Sprite* number_board = nullptr;
  qb::Sprite* dustbin = nullptr;
  qb::Label* bin_counter = nullptr;
  qb::Sprite* spray = nullptr;
  qb::Sprite* mop = nullptr;
  qb::Sprite* cobweb_brush = nullptr;
  qb::Sprite* floor_brush = nullptr;
  qb::ParticleSystem* fountain = nullptr;
  qb::ParticleSystem* cobweb_dust = nullptr;
  qb::ParticleSystem* floor_dust = nullptr;
  qb::Sprite* tool_probe = nullptr;
  qb::ParticleSystem* sparkle = nullptr;

  int held_kind = 0;
  bool holding = false;
  int selected_dust = 0, selected_toy = 0;
  int thrown_count = 0, remaining = kDust, placed_count = 0;
  int wall_cleared = 0, puddles_cleared = 0, cobwebs_cleared = 0, floor_cleared = 0;
  int praise_counter = 0;
  bool sound_guard = false;
  int landing_x = 0, landing_y = 0;
  qb::Vec2 touch_point;

 private:
  // A rubbing group: its pieces, the arrow's rotation and whether a treated piece hides its own
  // hint layer's arrow and puffs the tool's dust.
  struct Group {
    qb::Sprite* const* pieces;
    int count;
    int* cleared;
    int rotation;
    bool hidesArrow;
    qb::ParticleSystem* puff;
    bool stopsSoundsOnClear;
  };
  void rub(const Group& group, const qb::Rect& contact, void (ChristmasClassRoom::*stepEnd)());
  void arrowAtFirst(const Group& group);
  void puff(qb::ParticleSystem* dust);
  void countPraise(int every);
  void guardedSound(const char* clip, float seconds);
  void dustDrop();
  void toyDrop();
  void shadowsOff();
  void wallStainsDone();
  void puddlesDone();
  void cobwebsDone();
  void floorStainsDone();
  void reportBack(void (ChristmasClassRoom::*last)());
  void boardBack();
  void numberBoardBack();
  void cupboardBack();
  Group wallGroup();
  Group puddleGroup();
  Group cobwebGroup();
  Group floorGroup();
};
