// ovan_wire_repair: the oven's wire popup (the wire-joining rules). A board shows three cut wires;
// a touch on either end of a cut wire starts sparks and a looping crackle at the finger, and the
// wire is joined the moment the spark reaches its other end. A touch on both ends of two cut wires
// takes the lower-numbered one; a joined wire cannot be taken again. Every touch end resets the
// markers and stops the sparks and the last clip (so lifting right after a join cuts the join clip
// short); the touch end that first finds all three joined closes the popup 0.5 s later, once only,
// whatever further touches end meanwhile.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* setting_ovan_wire_repair;
extern Hand_Indication* hand_ovan_wire_repair;

class ovan_wire_repair : public qb::Layer {
 public:
  static constexpr int kWires = 3;

  static qb::Scene* createScene();
  ~ovan_wire_repair() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation();
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void menuCloseCallback(qb::Ref* sender);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Sprite* dim_sprite = nullptr;
  qb::Layer* panel_layer = nullptr;
  qb::Sprite* wire_board = nullptr;
  qb::Sprite* wire_part[kWires + 1] = {};
  qb::Sprite* wire_end_a[kWires + 1] = {};
  qb::Sprite* wire_end_b[kWires + 1] = {};
  qb::Vec2 wire_end_a_pos[kWires + 1];
  qb::Vec2 wire_end_b_pos[kWires + 1];
  qb::Sprite* touch_probe = nullptr;
  qb::ParticleSystem* sparks = nullptr;
  int selected_wire = 0;
  unsigned wire_sound_id = 0;
  qb::Vec2 touch_point;
  bool closing = false;  // the close is scheduled
};
