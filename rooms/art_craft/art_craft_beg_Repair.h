// art_craft_beg_Repair: the art room's torn-bag popup. The bag board grows in and three patches fly
// up from below; the child drags each patch (held 80 above the finger) onto its own spot on the bag,
// where it shows for good. A patch lands when a 40 x 40 square at the centre of its box meets the
// same square at its spot; dropped anywhere else, or on a spot already patched, it flies home and
// sits above the others. A patch still flying in, or one already placed (hidden), can't be taken.
// Two seconds after the third patch the popup pops itself. It hands nothing back to the room.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_art_craft_beg;
extern setting_panel* setting_art_craft_beg;

class art_craft_beg_Repair : public qb::Layer {
 public:
  static constexpr int kPatches = 3;

  static qb::Scene* createScene();
  ~art_craft_beg_Repair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void change_Scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests ----------------------------------------------------------------
  qb::Vec2 touch_point;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* dim_sheet = nullptr;
  qb::Sprite* thumbs[kPatches + 1] = {};
  qb::Sprite* patches[kPatches + 1] = {};
  qb::Vec2 thumb_homes[kPatches + 1];
  qb::Vec2 patch_spots[kPatches + 1];
  bool is_dragging = false;
  int drag_index = 0;
  int placed_count = 0;
};
