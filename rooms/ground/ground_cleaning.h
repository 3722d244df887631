// ground_cleaning: school room 9, the sports ground. Three balls go into a basket that slides in,
// the flat basketball is pumped up in its popup and follows them; twenty pieces of litter go into
// the dustbin; the broom pushes ten dirt piles off the court; the sticker board popup; then the
// ground wiper, the line brush and the sponge wipe the court dirt, the green over the white lines
// and the net's dirt off one render texture, counted by 111 hidden probes; the net repair popup
// ends the room. Edge cases: a ball already in the basket is never taken in hand again (its box is
// tested in the room's space, like every other box); a probe pass stops when its step ends; the
// faint line hint stops with the brush step; each stroke stamps with one reused sprite. A cancelled
// touch parks the probe and then ends like a lift. Bushes 6-12 have no places and stand at the
// origin, under the court.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "common/erase_layer.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class ParticleSystem;
class RenderTexture;
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

// The room's tutorial hand and overlay, set by its init() (cleared when the room goes).
extern Hand_Indication* ground_cleaning_hand;
extern setting_panel* ground_cleaning_setting;

class ground_cleaning : public qb::Layer {
 public:
  static constexpr int kBalls = 4, kTrash = 20, kPiles = 10, kBoardItems = 4, kRow = 12, kClouds = 3, kBirds = 3;
  static constexpr int kTools = 4, kProbes = 111, kLineProbes = 85;
  static constexpr int kBroom = 1, kWiper = 2, kBrush = 3, kSponge = 4;
  // The erase layer's pixels: wider than the window, as the court is.
  static constexpr int kLayerWidth = 1300, kLayerHeight = 768;
  static constexpr int kWiperDone = 111, kBrushDone = 75, kSpongeDone = 100;
  // Tags.
  static constexpr int kIn = 10, kPumpArmed = 20, kPushed = 50, kNetArmed = 50, kNetPushed = 100;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  static ground_cleaning* create();
  ~ground_cleaning() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Balls and litter.
  void basket_in();
  void basket_object_effect();
  void basket_out(float dt = 0);
  void dustbin_in(float dt = 0);
  void dustbin_object_effect();
  void dustbin_out(float dt = 0);
  void checkIndication();
  // The tool steps.
  void Water_Move(int index);
  void Render_Move();
  void Render_Move1();
  void Render_Move2();
  void dumy_white_line_pos();
  void change_dummy_pos();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void this_scale() {}
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // A node's box in the room's space, whatever its parent (a ball in the basket, a piece in the bin).
  qb::Rect roomBox(const qb::Node* node) const;

  // --- state, read by tests (arrays are indexed from 1; entry 0 is unused) ------------------
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* sky = nullptr;  // also the guard of the sweeping and wiping clips
  qb::Sprite* court_green_back = nullptr;
  qb::Sprite* court = nullptr;
  qb::Sprite* house = nullptr;
  qb::Sprite* net = nullptr;
  qb::Sprite* net_dirt = nullptr;
  qb::Sprite* court_green = nullptr;
  qb::Sprite* court_lines = nullptr;
  qb::Sprite* court_dirt = nullptr;
  qb::Sprite* net_spot = nullptr;
  qb::Sprite* balls[kBalls + 1] = {};
  qb::Vec2 ball_spots[kBalls + 1];
  qb::Sprite* trash[kTrash + 1] = {};
  qb::Vec2 trash_spots[kTrash + 1];
  std::string trash_files[kTrash + 1];
  qb::Sprite* dirt_piles[kPiles + 1] = {};
  qb::Vec2 pile_spots[kPiles + 1];
  std::string pile_files[kPiles + 1];
  qb::Sprite* paint_pot = nullptr;
  qb::Sprite* board_items[kBoardItems + 1] = {};
  qb::Sprite* bushes[kRow + 1] = {};
  qb::Sprite* trees[kRow + 1] = {};
  qb::Vec2 tree_spots[kRow + 1];
  qb::Vec2 bush_spots[kRow + 1];
  qb::Vec2 cloud_starts[kClouds + 1];
  qb::Sprite* clouds[kClouds + 1] = {};
  qb::SkeletonAnimation* birds[kBirds + 1] = {};
  qb::Vec2 bird_starts[kBirds + 1];
  qb::Sprite* basket = nullptr;
  qb::Sprite* basket_back = nullptr;
  qb::Sprite* dustbin = nullptr;
  qb::Sprite* dustbin_front = nullptr;
  int trash_left = kTrash;
  qb::Label* trash_label = nullptr;
  qb::Sprite* tools[kTools + 1] = {};
  qb::Vec2 tool_homes[kTools + 2];
  qb::Sprite* contact_dot = nullptr;
  qb::ParticleSystem* dust_particle = nullptr;
  qb::ParticleSystem* bubble_particle = nullptr;
  qb::ParticleSystem* brush_particle = nullptr;
  qb::RenderTexture* erase_texture = nullptr;
  erase_layer::ProbeDots probes;  // probe i is probes.dot(i - 1)
  qb::Sprite* line_hint = nullptr;
  dustbin_phase litter;  // the pieces, the bin and its counter

  // The play.
  int trash_index = 0;
  bool is_holding = false;
  int ball_index = 0;
  bool balls_done = false;
  bool ball_pumped = false;
  bool trash_done = false;
  int jump_target[2] = {};
  int saved_z = 0;
  int done_count = 0;
  qb::Vec2 touch_point;
  // The tool steps: one reused stamp sprite per stroke kind.
  erase_layer::Brush stamps[kTools + 1];
  int tool_index = 0;
  int piles_out = 0;
  unsigned clip_id = 0;
  qb::Vec2 touch_now, touch_before;
  int probe_count = 0;
  bool lines_ready = false;
  bool net_ready = false;

  qb::Sprite* probe(int i) const { return probes.dot(size_t(i - 1)); }

 private:
  void pickBall(int n);
  void dropBall();
  void pickTrash(int k);
  void dropTrash();
  void pickTool(int t);
  void dragTool();
  void releaseTool();
  // Counts probes 1..last under the contact; stops as soon as the running step ends.
  void probePass(int last);
  void endWipingStep();
  void stroke(int t);
  void pumpReport1();
  void pumpReport2();
  void stickerReport1();
  void stickerReport2();
  void netReport1();
  void netReport2();
  qb::Vec2 viewToRoom(qb::Vec2 view) const;
};
