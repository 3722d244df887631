/*
 * Runs a popup where three cut wires are joined by dragging from one end to the other. init
 * creates the wire pictures, a pair of end markers for each wire, a probe and the sparks. The
 * touch handlers then wrap these in a wire_join::Board and leave the picking, reaching and
 * releasing to wire_join. Between calls the layer itself remembers just the chosen wire, the sound
 * that goes with it and whether closing has begun. The scene beneath resumes when this one pops.
 */
#include "rooms/canteen/ovan_wire_repair.h"

#include <string>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "common/wire_join.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

// Null until attach_overlay fills them in; wire_join receives them as they are, while the direct
// call in init is guarded.
setting_panel* setting_ovan_wire_repair = nullptr;
Hand_Indication* hand_ovan_wire_repair = nullptr;

namespace {

// The three tables share one numbering from 1 to kWires, so entry k in each belongs to the same
// wire; entry 0 is unused.
const Vec2 kPartPos[ovan_wire_repair::kWires + 1] = {{}, {513, 376}, {513, 415}, {513, 337}};
const Vec2 kEndA[ovan_wire_repair::kWires + 1] = {{}, {426, 426}, {425, 379}, {411, 311}};
const Vec2 kEndB[ovan_wire_repair::kWires + 1] = {{}, {600, 296}, {617, 422}, {646, 360}};

// Gathers the layer's nodes and places for the wire_join calls. It is built afresh in each touch
// handler and reads the probe and sparks too, so init must have created all of them before the
// first touch.
wire_join::Board board(const ovan_wire_repair* p) {
  wire_join::Board b;
  b.parts = p->wire_part;
  b.endsA = p->wire_end_a;
  b.endsB = p->wire_end_b;
  b.homesA = p->wire_end_a_pos;
  b.homesB = p->wire_end_b_pos;
  b.count = ovan_wire_repair::kWires;
  b.probe = p->touch_probe;
  b.sparks = p->sparks;
  return b;
}

}  // namespace

Scene* ovan_wire_repair::createScene() { return scene_frame::create_scene<ovan_wire_repair>(); }

ovan_wire_repair::~ovan_wire_repair() { scene_frame::release_globals(this, hand_ovan_wire_repair, setting_ovan_wire_repair); }

bool ovan_wire_repair::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 3;
  overlay.hand_first = true;
  overlay.hand_z = 1000;
  overlay.overlay_z = 1001;
  scene_frame::attach_overlay(this, overlay, setting_ovan_wire_repair, hand_ovan_wire_repair);

  popup_opening::Config opening;
  opening.background = "canteen_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  opening.growTime = 1.0f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim_sprite = opened.dim;
  panel_layer = opened.panel;
  wire_board = Sprite::create("bus_inside_panal.png");
  wire_board->setPosition(512, 384);
  panel_layer->addChild(wire_board, 0);
  for (int k = 1; k <= kWires; ++k) {
    wire_part[k] = Sprite::create(numbered("ovan_Cut_Part_%d.png", k));
    wire_part[k]->setPosition(d.at(kPartPos[k]));
    // The starting opacity is taken from wire_join, so the look of a cut wire is set in one place;
    // a plain number here could drift from what the helper expects.
    wire_part[k]->setOpacity(wire_join::kCut);
    panel_layer->addChild(wire_part[k], 0);
  }
  for (int k = 1; k <= kWires; ++k) {
    wire_end_a_pos[k] = d.at(kEndA[k]);
    wire_end_b_pos[k] = d.at(kEndB[k]);
    // The ends belong to this layer, not to panel_layer, and lie at z -100, below the panel's
    // content. The stored positions serve as their homes on the board.
    wire_end_a[k] = wire_join::add_end(this, wire_end_a_pos[k], -100);
    wire_end_b[k] = wire_join::add_end(this, wire_end_b_pos[k], -100);
  }
  touch_probe = wire_join::add_probe(this);
  sparks = wire_join::add_sparks(this);

  // Demonstrates the drag on wire 1, from (426, 426) down to (600, 296): the two ends of a wire
  // need not be at the same height.
  if (hand_ovan_wire_repair) hand_ovan_wire_repair->OneWayMove(wire_end_a_pos[1], wire_end_b_pos[1], 0, 2.0f, 0.4f, -1);

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  scene_frame::squeeze(this);
  return true;
}

bool ovan_wire_repair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  const wire_join::Board b = board(this);
  const int k = wire_join::pick(b, touch_point);
  // 0 means that no end was under the finger; selected_wire is then left as it was.
  if (k == 0) return true;
  selected_wire = k;
  // The returned sound id is kept because the later moves and the release need it for this same
  // wire.
  wire_sound_id = wire_join::take(b, k, touch_point, hand_ovan_wire_repair, setting_ovan_wire_repair);
  return true;
}

void ovan_wire_repair::onTouchesMoved(Touch* touch, Event*) {
  // Wire numbers begin at 1, so 0 or less means there is nothing to stretch and the board need not
  // be built.
  if (selected_wire <= 0) return;
  touch_point = convertTouchToNodeSpace(touch);
  wire_join::reach(board(this), selected_wire, touch_point, "ovan_Final_Part_%d.png", wire_sound_id,
                   hand_ovan_wire_repair);
}

// Releases first and checks for the finished board afterwards. Both calls are made at each touch
// end, even when that touch took no wire, so the helpers must cope with a release that has nothing
// to let go.
void ovan_wire_repair::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  const wire_join::Board b = board(this);
  wire_join::let_go(b, selected_wire, wire_sound_id, setting_ovan_wire_repair);
  // One close only: a second touch end must not pop the oven popup beneath as well.
  wire_join::close_once_joined(this, b, closing, 0.5f);
}

// Key releases are ignored here, so the back key does not end the popup early; the oven scene
// counts the repair as done as soon as this scene is popped.
void ovan_wire_repair::onKeyReleased(KeyCode, Event*) {}
void ovan_wire_repair::KeyBackOn(float) { setKeypadEnabled(true); }
void ovan_wire_repair::viewScale(float) {}
void ovan_wire_repair::appriciation() { play_random_appriciation(); }
void ovan_wire_repair::wrong_appriciation() { play_random_wrong_appriciation(); }
void ovan_wire_repair::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// Turns off the Director's dispatcher, which outlives this popup, so it must be enabled again
// before the scene beneath needs touches.
void ovan_wire_repair::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void ovan_wire_repair::Tap_Sound() { play_effect("tap button.ogg"); }
void ovan_wire_repair::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
