// ground_garden_pond_clean: the pond popup the garden's pond tool opens, the first link of the pond
// chain. Six floating objects go into a dustbin (a miss splashes and floats on from its home); a net
// scoops ten floating dirt items, several in one move when its contact dot covers them, and the dirty
// water drains; the sponge rubs the pool floor's dirt off a render texture, counted by 77 hidden
// probes, and the phase ends at the 65th, clearing the rest. Two seconds later the tile repair layer
// is added over the popup, which from then on ignores every touch (its dirt picture's tag is 1000);
// the chain pops this scene at its end. Edge cases: drag and drop, the net's release and the
// sponge's release act only while that very thing is in hand; a floating thing stops drifting when
// it is taken and drifts again from its home after a miss; "sponge.ogg" starts at most once per
// 1.59 s. A cancelled touch parks the probe, then ends
// like a lift.
#pragma once

#include <string>

#include "common/dustbin_phase.h"
#include "common/erase_layer.h"
#include "common/popup_opening.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Label;
class NodeGrid;
class ParticleSystem;
class RenderTexture;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* ground_pond_hand;
extern setting_panel* ground_pond_setting;

class ground_garden_pond_clean : public qb::Layer {
 public:
  static constexpr int kObjects = 6, kItems = 10, kColumns = 11, kRows = 7, kSpongeDone = 65;
  static constexpr int kThrown = 10, kScooped = 10, kHandedOver = 1000;
  static constexpr int kNet = 1, kSponge = 2;
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  static ground_garden_pond_clean* create();
  // The pond chain's backdrop, as this popup and the layers and jigsaw after it open: the garden
  // picture at the window's centre stretched 1.3 across, the dim sheet over it, and the board layer
  // growing from 0 in `growTime` with "Panel Entry.ogg".
  static popup_opening::Opened open_backdrop(qb::Node* popup, float growTime);
  ~ground_garden_pond_clean() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual void onTouchesCanceled(qb::Touch* touch, qb::Event* event);
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void dustbin_in(float dt = 0);
  void dustbin_out(float dt = 0);
  void net_in(float dt = 0);
  void checkIndication();
  void Render_Move();
  void change_Scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests (arrays indexed from 1) -------------------------------------------
  qb::Layer* board_layer = nullptr;
  qb::Sprite* pond_picture = nullptr;  // also the guard of "sponge.ogg"
  qb::Sprite* pond_rim = nullptr;
  qb::Sprite* dim = nullptr;
  qb::Sprite* dirt_picture = nullptr;
  qb::RenderTexture* dirt_texture = nullptr;
  qb::NodeGrid* water_grid = nullptr;
  qb::Sprite* water = nullptr;
  qb::Sprite* objects[kObjects + 1] = {};
  qb::Vec2 object_homes[kObjects + 1];
  std::string object_pictures[kObjects + 1];  // floating
  std::string object_in_hand[kObjects + 1];
  qb::Sprite* items[kItems + 1] = {};
  qb::Vec2 item_homes[kItems + 1];
  qb::Sprite* dustbin = nullptr;
  qb::Label* counter = nullptr;
  int objects_left = kObjects;
  dustbin_phase litter;
  qb::Sprite* net = nullptr;
  qb::Sprite* sponge = nullptr;
  qb::Sprite* contact_dot = nullptr;
  qb::ParticleSystem* bubbles = nullptr;
  qb::ParticleSystem* splash = nullptr;
  erase_layer::ProbeDots probes;  // probe (i, j) is probe(i, j), column i outer
  int probe_count = 0;
  qb::Sprite* touch_probe = nullptr;
  int tool_in_hand = 0;
  bool holding = false;
  int dragged = 0;
  int saved_z = 0;
  int step_count = 0;
  bool all_thrown = false;
  unsigned sponge_clip = 0;
  qb::Vec2 touch_point;
  erase_layer::Brush sponge_brush;

  qb::Sprite* probe(int i, int j) const { return probes.dot(size_t((i - 1) * kRows + (j - 1))); }
  bool handedOver() const;

 private:
  void takeObject();
  void dropObject();
  void scoop();
  void rubFloor();
  void endSpongePhase();
  qb::Vec2 current_view, previous_view;  // for the brush
};
