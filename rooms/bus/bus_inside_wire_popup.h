// bus_inside_wire_popup: the wiring behind the school bus's broken light (the wire-joining rules).
// Three cut wires on a board; a touch on either end of a cut wire starts sparks and a looping
// crackle, and the wire is joined the moment the spark reaches its other end (the end the touch
// began on, or another wire's end, joins nothing). Where two wires' ends overlap the lower-numbered
// cut wire is taken; a joined wire cannot be taken again. Every touch end shows the overlay's
// buttons, resets the ends and stops the last clip (so a lift right after a join cuts the join clip
// short). The first touch end that finds all three joined closes the popup 1.0 s later, once only,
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

extern Hand_Indication* hand_bus_wire;
extern setting_panel* setting_bus_wire;

class bus_inside_wire_popup : public qb::Layer {
 public:
  static constexpr int kWires = 3;

  static qb::Scene* createScene();
  ~bus_inside_wire_popup() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- nodes and state (public: read by tests); arrays are indexed from 1 ------------------
  qb::Layer* board_layer = nullptr;
  qb::Sprite* sheet = nullptr;
  qb::Sprite* board = nullptr;
  qb::Sprite* top_part = nullptr;
  qb::Sprite* parts[kWires + 1] = {};  // opacity 255 cut, 254 joined
  qb::Sprite* left_ends[kWires + 1] = {};
  qb::Sprite* right_ends[kWires + 1] = {};
  qb::Sprite* touch_probe = nullptr;
  int active_wire = 0;
  unsigned sound_id = 0;
  qb::Vec2 left_homes[kWires + 1];
  qb::Vec2 right_homes[kWires + 1];
  qb::ParticleSystem* sparks = nullptr;
  qb::Vec2 touch_point;
  bool closing = false;  // the close is on its way
};
