// ground_water_titles_repairing: the pool tile repair layer, the middle of the pond chain. The pond
// popup adds it over itself (create(); createScene() opens it alone). Four phases, their tools
// sliding in from the right one after the other: the hammer strikes each of three cracked tiles once
// (each strike freezes input for 1.04 s and breaks the tile); the plaster tool rubs the broken tiles,
// copied into a render texture, off the wall (26 probes); the glue tool rubs the plaster, copied anew
// into the same texture with every probe unwiped again; three new tiles are dragged onto their own
// places (their 50 x 50 squares meet). After the third tile the final burst plays and 2.0 s later the
// inlet pipe layer is added over this one. Edge cases: a tool picked less than 1.0 s ago, a used-up
// tool or a placed tile cannot be picked; a lifted tool goes home at once and the next pick does not
// reload the texture; a tile dropped away from its own place goes home at once.
#pragma once

#include <string>

#include "common/erase_layer.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class RenderTexture;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* ground_water_titles_hand;
extern setting_panel* ground_water_titles_setting;

class ground_water_titles_repairing : public qb::Layer {
 public:
  static constexpr int kTiles = 3, kTools = 3, kProbes = 26, kWipedDone = 25;
  static constexpr int kHammer = 1, kPlaster = 2, kGlue = 3;
  static constexpr int kUsed = 10;

  static qb::Scene* createScene();
  static ground_water_titles_repairing* create();
  ~ground_water_titles_repairing() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void Render_Move();
  void Render_Move1();
  void show_hint();
  void check_hammer_done();
  void tool_end();
  void change_scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests (arrays indexed from 1) -------------------------------------------
  qb::Sprite* plaster_copy = nullptr;
  qb::Sprite* new_tiles[kTiles + 1] = {};
  int selected_tile = 0;
  qb::Vec2 new_tile_homes[kTiles + 1];
  int placed = 0;
  qb::ParticleSystem* glue_particle = nullptr;
  unsigned rub_clip = 0;
  int wiped = 0;
  erase_layer::ProbeDots probes;  // point i is probe(i)
  bool plaster_loaded = false, glue_loaded = false;
  qb::RenderTexture* dirt_texture = nullptr;
  int hits = 0;
  qb::Sprite* contact_probe = nullptr;
  int step = 0;
  bool active = false;
  qb::Vec2 strike_points[kTiles + 1];
  qb::ParticleSystem* wall_particle = nullptr;
  qb::Sprite* crack_marks[kTiles + 1] = {};
  qb::Sprite* old_tiles[kTiles + 1] = {};
  qb::Vec2 tile_positions[kTiles + 1];
  qb::Sprite* plaster = nullptr;
  qb::Sprite* glue = nullptr;
  qb::Vec2 tool_homes[kTools + 1];
  qb::Sprite* tools[kTools + 1] = {};
  std::string tool_pictures[kTools + 1];
  qb::Layer* board_layer = nullptr;
  qb::Sprite* board = nullptr;  // also the guard of the rubbing sound
  qb::Sprite* sheet = nullptr;
  qb::Vec2 touch_point;
  erase_layer::Brush plaster_brush, glue_brush;

  qb::Sprite* probe(int i) const { return probes.dot(size_t(i - 1)); }

 private:
  void pickTool(int t);
  void pickTile(int i);
  void strike(int i);
  void afterStrike(int i);
  void rubWall();
  void endRubbing();
  void dropTile();
  void finish();
  qb::Vec2 viewToLayer(qb::Vec2 view) const;
  qb::Vec2 current_view, previous_view;  // for the brushes
};
