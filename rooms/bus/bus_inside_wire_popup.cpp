/*
 * Joins three cut wires by dragging a spark from one end to the other, then closes the popup. The
 * layer holds the nodes and the state of the current touch, while the rules live in wire_join:
 * each touch handler converts the point, wraps the members in a Board and passes it on. A touch
 * picks a wire and keeps its number and sound id, moves test whether the far end is reached, and
 * the release resets and checks whether all wires are joined.
 */
#include "rooms/bus/bus_inside_wire_popup.h"

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "common/wire_join.h"
#include "qb/layer.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* hand_bus_wire = nullptr;
setting_panel* setting_bus_wire = nullptr;

namespace {

// Slot 0 is blank in all three tables, because wire number 0 means "no wire".
const Vec2 kLeftEnds[bus_inside_wire_popup::kWires + 1] = {{}, {358, 408}, {368, 383}, {376, 355}};
const Vec2 kRightEnds[bus_inside_wire_popup::kWires + 1] = {{}, {615, 465}, {626, 427}, {664, 375}};
const Vec2 kPartPoints[bus_inside_wire_popup::kWires + 1] = {{}, {505, 369}, {511, 432}, {513, 337}};

// Built anew for each touch event from the popup's members, so there is no second copy of the
// state to keep in step.
wire_join::Board wires(const bus_inside_wire_popup* p) {
  wire_join::Board b;
  b.parts = p->parts;
  b.endsA = p->left_ends;
  b.endsB = p->right_ends;
  b.homesA = p->left_homes;
  b.homesB = p->right_homes;
  b.count = bus_inside_wire_popup::kWires;
  b.probe = p->touch_probe;
  b.sparks = p->sparks;
  return b;
}

}  // namespace

Scene* bus_inside_wire_popup::createScene() { return scene_frame::create_scene<bus_inside_wire_popup>(); }

bus_inside_wire_popup::~bus_inside_wire_popup() { scene_frame::release_globals(this, hand_bus_wire, setting_bus_wire); }

bool bus_inside_wire_popup::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, setting_bus_wire, hand_bus_wire);

  popup_opening::Config opening;
  opening.background = "bus_inside_background.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  sheet = opened.dim;
  board_layer = opened.panel;
  board = add_sprite(board_layer, "bus_inside_panal.png", Vec2(512, 384), Placement().ownScale());
  for (int k = 1; k <= kWires; ++k) {
    parts[k] = add_sprite(board_layer, numbered("Bus_Cut_Part_%d.png", k), kPartPoints[k], Placement().ownScale());
    // Opacity doubles as the wire's state, so fading these sprites would change which wires count
    // as cut.
    parts[k]->setOpacity(wire_join::kCut);
  }
  top_part = add_sprite(board_layer, "Bus_wire_top_part.png", Vec2(512, 384), Placement().ownScale());

  for (int k = 1; k <= kWires; ++k) {
    // The homes are kept apart from the end sprites, which can move and must be put back.
    left_homes[k] = d.at(kLeftEnds[k]);
    right_homes[k] = d.at(kRightEnds[k]);
    // Added to this layer and not to board_layer, so the ends share the coordinates that
    // touch_point is converted to.
    left_ends[k] = wire_join::add_end(this, left_homes[k], -100);
    right_ends[k] = wire_join::add_end(this, right_homes[k], -100);
  }
  touch_probe = wire_join::add_probe(this);
  sparks = wire_join::add_sparks(this);

  if (hand_bus_wire) hand_bus_wire->OneWayMove(left_homes[1], right_homes[1], 0, 2.0f, 0.4f, -1);

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  scene_frame::squeeze(this);
  return true;
}

bool bus_inside_wire_popup::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  const wire_join::Board b = wires(this);
  const int k = wire_join::pick(b, touch_point);
  // The touch hit no end of a cut wire; active_wire and sound_id stay as they are.
  if (k == 0) return true;
  active_wire = k;
  // The id is kept because the later moves and the release need it to deal with the same sound.
  sound_id = wire_join::take(b, k, touch_point, hand_bus_wire, setting_bus_wire);
  return true;
}

void bus_inside_wire_popup::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (active_wire == 0) return;
  wire_join::reach(wires(this), active_wire, touch_point, "Bus_Final_Part_%d.png", sound_id, hand_bus_wire);
}

void bus_inside_wire_popup::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  const wire_join::Board b = wires(this);
  wire_join::let_go(b, active_wire, sound_id, setting_bus_wire);
  // One close only: a later touch end must not pop the bus room beneath as well.
  if (wire_join::close_once_joined(this, b, closing, 1.0f)) setKeypadEnabled(false);
}

void bus_inside_wire_popup::onKeyReleased(KeyCode, Event*) {}
void bus_inside_wire_popup::KeyBackOn(float) { setKeypadEnabled(true); }
void bus_inside_wire_popup::viewScale(float) {}
