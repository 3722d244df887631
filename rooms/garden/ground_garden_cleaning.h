// ground_garden_cleaning: school room 10, the garden with its playground and swimming pond. Seventeen
// pieces of litter go into the dustbin; a fixed tool panel slides in with only the towel unlocked
// (a locked tool is grey, says "wrong_item.ogg" and shakes); the towel rubs six spots (the sixth
// hides behind the swing stand and cleans its base); the hammer knocks on the cracked play-area tool
// and opens the slide repair popup; the pond tool touches the pond and opens the pond chain; the
// sponge wipes the garden dirt off a render texture, counted by 45 hidden probes, and the step ends
// at the 42nd, clearing what is left; then the swing and the tilted bench are tapped and the
// level-complete popup opens. Each popup's report-back runs 0.1 s after it pops and unlocks the next
// tool. Edge cases: for 1 s after a tool goes home every touch is ignored (the sky runs a delay);
// the dirt is copied into the texture only at the sponge's first pick; a piece, a spot, the crack,
// the pond, the swing and the bench each count once. A cancelled touch parks the probe, then ends
// like a lift.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "common/erase_layer.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class NodeGrid;
class ParticleSystem;
class RenderTexture;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's tutorial hand and overlay, set by its init() (cleared when the room goes).
extern Hand_Indication* ground_garden_hand;
extern setting_panel* ground_garden_setting;

class ground_garden_cleaning : public qb::Layer {
 public:
  static constexpr int kTrash = 17, kSpots = 6, kTools = 4, kClouds = 3, kBirds = 3, kTrees = 5, kPondDirt = 6;
  static constexpr int kProbeColumns = 9, kProbeRows = 5, kProbes = kProbeColumns * kProbeRows, kSpongeDone = 41;
  static constexpr int kTowel = 1, kHammer = 2, kPondTool = 3, kSponge = 4;
  // Tags.
  static constexpr int kDone = 10, kArmed = 10, kTapped = 50;
  static const qb::Color3B kLocked;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  static ground_garden_cleaning* create();
  ~ground_garden_cleaning() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);

  void dustbin_in();
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  void panel_entry_efffect(float dt = 0);
  void panel_out(float dt = 0);
  void checkIndication();
  void tool_end();
  void Render_Move();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // The garden's dustbin, as the room and its pond popup make it: off screen at (-500, 174) with its
  // front and its counter label showing `count`; and the rules it is played by: in from the left with
  // "Panel Entry.ogg", a drop counts on the mouth (67, 223, 70, 40), a miss goes home at once, a
  // piece is lifted by its tag; a thrown piece lands 0.5 s later at (50..100, 100..150) in the bin
  // (the room's own litter changes its landing and its jump).
  static qb::Sprite* add_dustbin(qb::Node* parent, const std::string& count, qb::Label*& counter);
  static dustbin_phase::Config dustbin_config();

  // Whether tool t's thumb is grey (locked, or its work done).
  bool locked(int t) const;

  // --- state, read by tests (arrays are indexed from 1; entry 0 is unused) ------------------
  qb::Sprite* sky = nullptr;    // the input guard
  qb::Sprite* house = nullptr;  // the sound guard
  qb::Sprite* clouds[kClouds + 1] = {};
  qb::SkeletonAnimation* birds[kBirds + 1] = {};
  qb::Sprite* trees[kTrees + 1] = {};
  qb::Sprite* dirt_picture = nullptr;  // the sponge's dirt; tag 10 once wiped
  qb::RenderTexture* dirt_texture = nullptr;
  qb::Sprite* swing_stand = nullptr;
  qb::Sprite* swing_base = nullptr;
  qb::Sprite* swing_seat = nullptr;
  qb::Sprite* slide_group = nullptr;
  qb::Sprite* slide_rotate = nullptr;
  qb::Sprite* crack = nullptr;       // the cracked play-area tool; tag 10 once hammered
  qb::Sprite* crack_zone = nullptr;  // the hammer's target box
  qb::Sprite* tilted_bench = nullptr;
  qb::Sprite* trash[kTrash + 1] = {};
  qb::Vec2 trash_homes[kTrash + 1];
  qb::Sprite* spots[kSpots + 1] = {};
  qb::Sprite* dustbin = nullptr;
  qb::Label* trash_label = nullptr;
  dustbin_phase litter;  // the pieces, the bin and its counter
  qb::Sprite* pond = nullptr;  // tag 10 once opened
  qb::NodeGrid* water_grid = nullptr;
  qb::Sprite* water = nullptr;
  qb::Sprite* pond_dirt[kPondDirt + 1] = {};
  qb::Sprite* extra_water = nullptr;
  qb::Layer* panel = nullptr;
  qb::Sprite* thumbs[kTools + 1] = {};
  qb::Sprite* ellipses[kTools + 1] = {};
  qb::Sprite* use_sprites[kTools + 1] = {};
  qb::Vec2 slots[kTools + 1];
  qb::Sprite* tool_probe = nullptr;
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* swing_probe = nullptr;
  qb::ParticleSystem* bubbles = nullptr;
  erase_layer::ProbeDots probes;  // probe i is probes.dot(i - 1), column by column
  erase_layer::Brush sponge_brush;

  // The play.
  bool litter_done = false, towel_done = false, hammer_done = false, pond_done = false, sponge_done = false;
  bool holding = false;
  int trash_index = 0;  // the piece in hand (1..17), 0 none
  int saved_z = 0;
  int selected_tool = 0;
  int step_count = 0;  // pieces thrown, then spots cleaned
  int trash_left = kTrash;
  unsigned rub_clip = 0;
  bool dirt_loaded = false;
  int wiped = 0;
  qb::Vec2 touch_point;

  qb::Sprite* probe(int i) const { return probes.dot(size_t(i - 1)); }

 private:
  void pickTool(qb::Vec2 point);
  void pickTrash();
  void dropTrash();
  void tapSwingAndBench();
  void towelMove();
  void hammerMove();
  void pondMove();
  void spongeMove();
  void endSpongeStep();
  void hammerReport();
  void pondReport();
  void armSwing();
  qb::Vec2 viewToRoom(qb::Vec2 view) const;
  qb::Vec2 touch_now, touch_before;  // view points of the last move, for the brush
};
