/*
 * Runs a drag-and-drop jigsaw whose pieces are dealt in random order. init shuffles order and
 * builds the hidden targets and the queue of thumbs from it. A touch then goes through
 * onTouchesBegan, which records selected, dragging and home, and onTouchesMoved to onTouchesEnded,
 * which hands the thumb to place or to tool_end. Picking is gated by the running actions of
 * thumb_panel, so an action put on that panel also locks the queue.
 */
#include "rooms/garden/ground_water_pipe_puzzle.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/jigsaw.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/garden/ground_garden_pond_clean.h"

using namespace qb;

Hand_Indication* ground_water_hand = nullptr;
setting_panel* ground_water_setting = nullptr;

namespace {

using Popup = ground_water_pipe_puzzle;

// Entry 0 is a filler, so piece and slot numbers index the tables directly from 1.
const Vec2 kTargets[Popup::kPieces + 1] = {{}, {485, 333}, {606, 211}, {753, 328}, {621, 565}, {716, 475}};
const Vec2 kSlotPoints[Popup::kSlots + 1] = {{}, {203, 531}, {203, 391}, {203, 238}};
const Vec2 kParked(jigsaw::kParked, jigsaw::kParked);
const Vec2 kPanelIn(210, 397), kPanelOut(-400, 380);

// Makes a new action at each call, because the slide in and the slide out each need one of their
// own.
ActionInterval* panelSound() { return SoundAction::create("Panel Entry.ogg", 0.5f); }

}  // namespace

Scene* ground_water_pipe_puzzle::createScene() { return scene_frame::create_scene<ground_water_pipe_puzzle>(); }

ground_water_pipe_puzzle::~ground_water_pipe_puzzle() {
  scene_frame::release_globals(this, ground_water_hand, ground_water_setting);
}

void ground_water_pipe_puzzle::ChangeScene(float) { Director::getInstance()->popScene(); }

bool ground_water_pipe_puzzle::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;  // the layout the pipe layer left
  overlay.hand_first = true;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, ground_water_setting, ground_water_hand);

  const popup_opening::Opened backdrop = ground_garden_pond_clean::open_backdrop(this, 1.0f);
  sheet = backdrop.dim;
  board_layer = backdrop.panel;
  board = add_sprite(board_layer, "pond_pipe_puzzle_popup.png", Vec2(632, 401), Placement().ownScale());

  thumb_panel = add_sprite(this, "Comman_Panel.png", Vec2(-400, 397));
  // The wait matches the 1.0 s in which the board grows. The sequence counts as a running action
  // throughout, so no thumb can be picked for the first 1.0 + 0.5 = 1.5 s.
  thumb_panel->runAction(Sequence::create(
      DelayTime::create(1.0f), Spawn::create(MoveTo::create(0.5f, d.at(kPanelIn)), panelSound(), nullptr), nullptr));

  // Has to come before the loops: the thumbs' pictures and names and the hint's end point all read
  // order.
  generate_random(kPieces);
  for (int i = 1; i <= kPieces; ++i) target_positions[i] = d.at(kTargets[i]);
  for (int k = 1; k <= kSlots; ++k) slots[k] = d.at(kSlotPoints[k]);
  for (int i = 1; i <= kPieces; ++i) {
    targets[i] = add_sprite(this, numbered("ground_water_use_%d.png", i), kTargets[i]);
    targets[i]->setVisible(false);
    targets[i]->setName(numbered("Jigsaw_%d", i));
    thumbs[i] = add_sprite(this, numbered("ground_water_thumb_%d.png", order[i]), Vec2(0, 0), Placement().atZ(1));
    thumbs[i]->setVisible(false);
    thumbs[i]->setTag(i);
    thumbs[i]->setPosition(kParked);
    if (i <= kSlots) jigsaw::enter(thumbs[i], slots[i], i);
    // A thumb is named after the piece it shows, not its place. If order[1] is 4, thumb 1 shows
    // piece 4 and shares the name "Jigsaw_4" with targets[4].
    thumbs[i]->setName(numbered("Jigsaw_%d", order[i]));
  }
  hint = scene_frame::add_hint_skeleton(this, 100);
  counter_back = add_sprite(thumb_panel, "ground_text_back.png", Vec2(90, 517), Placement().windowPoint());
  counter = Label::createWithTTF("0/5", "GROBOLD.ttf", 30);
  counter->setPosition(88, 513);
  thumb_panel->addChild(counter, 0);
  // The hint must end at the target of the piece in the first slot: with order[1] = 3 that is the
  // design point (753, 328). The (25, -22) is added after the conversion, so it does not scale
  // with the window.
  show_one_way_hint(slots[1], target_positions[order[1]] + Vec2(25, -22), 3.0f);

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  // Unlike the pipe layer, this one is a scene of its own with no squeezed popup around it, so it
  // squeezes itself.
  scene_frame::squeeze(this);
  return true;
}

void ground_water_pipe_puzzle::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_water_pipe_puzzle::viewScale(float) {}
void ground_water_pipe_puzzle::onKeyReleased(KeyCode, Event*) {}

void ground_water_pipe_puzzle::generate_random(int n) {
  // The shared shuffle fills entries 0..n-1; the thumbs read theirs from 1.
  jigsaw::generate_random(n, order + 1, shuffle, kOrderSize - 1);
}

void ground_water_pipe_puzzle::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint, from, to, delay);
}

bool ground_water_pipe_puzzle::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (thumb_panel->getNumberOfRunningActions() != 0) return true;
  int n = 0;
  // Full opacity marks a thumb as still to be placed. The loop stops at the first hit, so the
  // lowest index wins where boxes overlap.
  for (int i = 1; i <= kPieces && !n; ++i)
    if (thumbs[i]->getOpacity() == 255 && thumbs[i]->getBoundingBox().containsPoint(touch_point)) n = i;
  if (n == 0) return true;
  if (ground_water_setting) ground_water_setting->Hide_Panal();
  play_effect("tap button.ogg");
  selected = n;
  dragging = true;
  hint_hand::hide_hint(hint);
  thumbs[n]->setLocalZOrder(100);
  // Saved before the first move, since tool_end flies a missed thumb back to this point.
  home = thumbs[n]->getPosition();
  thumbs[n]->setTexture(numbered("ground_water_use_%d.png", order[n]));
  return true;
}

void ground_water_pipe_puzzle::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (dragging && selected >= 1) jigsaw::drag(thumbs[selected], touch_point, kLift);
}

void ground_water_pipe_puzzle::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (ground_water_setting) ground_water_setting->Show_Panal();
  if (!dragging || selected < 1) return;
  const Design d;
  if (const int t = jigsaw::match(thumbs[selected], targets, kPieces, kSquare * d.fx, kSquare * d.fy, true)) place(t);
  // Tests the opacity, not the match, so it also runs after place. jigsaw::fill must therefore
  // have taken a placed thumb off 255 by now, or it would be sent home as a miss.
  if (thumbs[selected]->getOpacity() == 255) tool_end();
}

void ground_water_pipe_puzzle::place(int t) {
  const Design d;
  dragging = false;
  jigsaw::fill(thumbs[selected], targets[t], ground_water_hand, 0);
  ++placed;
  change_position();
  counter->setString(numbered("%d/5", placed));
  Pop(counter, d.fx, d.fy);
  if (placed == kPieces) {
    thumb_panel->runAction(Spawn::create(MoveTo::create(0.5f, d.at(kPanelOut)), panelSound(), nullptr));
    if (ground_water_hand) ground_water_hand->Particle(d.centre(), 0.3f, true);
    // ChangeScene is static, so it is scheduled as a plain function under a string key. The panel
    // is out after 0.5 s, which leaves 1.5 s of the finished picture.
    scheduleOnce(ground_water_pipe_puzzle::ChangeScene, 2.0f, "ChangeScene");
  }
}

void ground_water_pipe_puzzle::change_position() {
  jigsaw::change_position(thumbs, kPieces, selected, slots, kSlots);
}

void ground_water_pipe_puzzle::tool_end() {
  dragging = false;
  Sprite* thumb = thumbs[selected];
  thumb->setTexture(numbered("ground_water_thumb_%d.png", order[selected]));
  // selected is read when this callback runs, not when it is made. A new pick before then would
  // have its own thumb dropped from z 100 to 1, so the lock below has to last long enough.
  jigsaw::tool_end(thumb, home, "sfx_wrong.ogg", 0.44f, [this] {
    if (selected >= 1 && selected <= kPieces) thumbs[selected]->setLocalZOrder(1);
  });
  // This delay moves nothing; it only keeps the panel's action count above zero, which makes
  // onTouchesBegan return early.
  thumb_panel->runAction(DelayTime::create(0.5f));
}
