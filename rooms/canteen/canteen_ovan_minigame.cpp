/*
 * Leads the child through a fixed chain of steps: door, bin, towel, wire, door again. Progress is
 * kept mainly in sprite tags, and each step sets the tag that the next one tests in
 * onTouchesBegan, so the order of play follows from the tags. Dragged items go through bin_items,
 * while the bin, the towel and the hints are driven by canteen_bin_towel, which receives this
 * layer and works with it. The wire step pushes a second scene, and its return unlocks the closing
 * of the door.
 */
#include "rooms/canteen/canteen_ovan_minigame.h"

#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/sprite.h"
#include "rooms/canteen/canteen_bin_towel.h"
#include "rooms/canteen/ovan_wire_repair.h"

using namespace qb;

// Both are null until attach_overlay has run, and direct calls through them are guarded; the
// shared bin and towel helpers are handed the hand pointer as it is.
setting_panel* setting_canteen_ovan = nullptr;
Hand_Indication* hand_canteen_ovan = nullptr;

namespace {

constexpr int kEndless = -1;
// A point far outside the scene. The probe is parked here between touches so that its box cannot
// meet an item.
const Vec2 kParked(1e8f, 1e8f);

// Entry 0 only fills the gap, since spots and items are numbered from 1 like their image files.
const Vec2 kDirtPos[canteen_ovan_minigame::kDirt + 1] = {{}, {508, 475}, {417, 434}, {586, 409}, {490, 402}};
const Vec2 kTrashHomes[canteen_ovan_minigame::kTrash + 1] = {{}, {410, 489}, {593, 474}};
const Vec2 kDoorAt(494, 401);
// kAway lies far to the right of the picture, which is centred on x = 512; the bin and the towel
// both wait there until their turn.
const Vec2 kTowelRest(864, 358), kAway(1500, 234);
const Rect kDropArea(838, 418, 40, 50);

// Builds the door animation from frame numbers in the order given, at 0.1 s a frame. {1, 2, 3}
// opens the door in 0.3 s, and the reversed list closes it.
Animate* doorFrames(std::initializer_list<int> order) {
  std::vector<std::string> files;
  for (int n : order) files.push_back(numbered("cantten_ovan_door_%d.png", n));
  return Animate::create(Animation::create(files, 0.1f));
}

}  // namespace

Scene* canteen_ovan_minigame::createScene() { return scene_frame::create_scene<canteen_ovan_minigame>(); }

canteen_ovan_minigame::~canteen_ovan_minigame() { scene_frame::release_globals(this, hand_canteen_ovan, setting_canteen_ovan); }

bool canteen_ovan_minigame::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  trash_left = kTrash;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 3;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 1001;
  scene_frame::attach_overlay(this, overlay, setting_canteen_ovan, hand_canteen_ovan);

  // Takes plain design coordinates, unlike the stored positions below, which have already been
  // through d.at.
  auto add = [this](const std::string& file, Vec2 at, int z) { return add_sprite(this, file, at, Placement().atZ(z)); };
  background = add("canteen_ovan_bg.png", Vec2(512, 384), 0);
  oven_light = add("canteen_ovan_light.png", Vec2(508, 470), 0);
  oven_light->setOpacity(0);
  for (int n = 1; n <= kDirt; ++n) {
    // Kept apart from the sprite because the wiping and hint helpers are given these places as an
    // array.
    oven_dirt_pos[n] = d.at(kDirtPos[n]);
    oven_dirt[n] = add(numbered("nepkin_dirt_%d.png", n), kDirtPos[n], 0);
  }
  for (int n = 1; n <= kTrash; ++n) {
    trash_home[n] = d.at(kTrashHomes[n]);
    trash[n] = add(numbered("canteen_dirt_%d.png", n), kTrashHomes[n], 0);
    trash[n]->setTag(kIdle);
  }
  oven_wire = add("cantten_ovan_wire.png", Vec2(389, 395), 0);
  // 0 is neither kIdle nor kArmed, so taps on the wire do nothing until rubTowel sets kIdle.
  oven_wire->setTag(0);
  oven_door = add("cantten_ovan_door_1.png", kDoorAt, 0);
  oven_door->setTag(kDoorClosed);
  // The items go in when they meet the bin's rectangle; they shrink as they land.
  canteen_bin_towel::set_up_bin(this, kAway, 2, kDropArea, false, 0);
  towel = add("QB_Towel_Use.png", kAway, 0);

  if (hand_canteen_ovan) hand_canteen_ovan->ArrowHint(d.at(kDoorAt), 0, 1.0f, 0.4f, kEndless);

  scene_frame::start_frame(this, false);
  // Stands in for the finger: it is moved to the touch point and its box is tested against the
  // items. At z -100 it lies below the background.
  touch_probe = add("dummy_dot.png", Vec2(913, 561), -100);
  scene_frame::bind_touches_cancel_then_ended(this, &canteen_ovan_minigame::onTouchesCanceled);
  scene_frame::squeeze(this);
  return true;
}

// --- touches -----------------------------------------------------------------------------------

bool canteen_ovan_minigame::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_point);

  if (oven_door->getBoundingBox().containsPoint(touch_point)) {
    // openDoor changes the tag to kDoorOpen at once, so the next test fails and a single tap
    // cannot both open and shut the door.
    if (oven_door->getTag() == kDoorClosed) openDoor();
    if (oven_door->getTag() == kDoorReady) shutDoor();
  }
  // pieceUnder gives the item's number, with 0 meaning none, so the condition is true only when
  // there is an item to take.
  if (const int n = bin_items.pieceUnder(touch_probe->getBoundingBox())) {
    if (setting_canteen_ovan) setting_canteen_ovan->Hide_Panal();
    if (hand_canteen_ovan) hand_canteen_ovan->HideHand();
    play_effect("tap button.ogg");
    drag_index = n;
    // Read before lift, so drag_z holds the item's z-order from before it was picked up.
    drag_z = trash[n]->getLocalZOrder();
    bin_items.lift(n);
    dragging = true;
    if (hand_canteen_ovan) hand_canteen_ovan->ArrowHint(Design().at(864, 418), 0, 0, 0.5f, kEndless);
  }
  // A towel that is still sliding has a running action and cannot be taken until it has come to
  // rest.
  if (towel->getBoundingBox().containsPoint(touch_point) && towel->getNumberOfRunningActions() == 0) {
    if (setting_canteen_ovan) setting_canteen_ovan->Hide_Panal();
    play_effect("tap button.ogg");
    dragging = true;
    towel_held = 1;
    if (hand_canteen_ovan) hand_canteen_ovan->HideHand();
    checkIndication();
  }
  // Only a wire with the kIdle tag reacts, and tapWire changes that tag, so the wire popup is
  // pushed once.
  if (oven_wire->getTag() == kIdle && oven_wire->getBoundingBox().containsPoint(touch_point)) tapWire();
  return true;
}

void canteen_ovan_minigame::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  if (drag_index > 0) bin_items.drag(touch_point);
  // Called for each move while the towel is held, so the wiping advances with the finger's
  // movement and not with time.
  if (towel_held == 1) rubTowel();
}

void canteen_ovan_minigame::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (setting_canteen_ovan) setting_canteen_ovan->Show_Panal();
  touch_probe->setPosition(kParked);
  if (!dragging) return;
  if (drag_index > 0) {
    // Leaves early when the item went into the bin, with drag_index untouched: Change_ObjParant
    // hands that number to moveIntoBin.
    if (bin_items.drop() == dustbin_phase::Drop::Binned) {
      throwItem();
      return;
    }
    if (hand_canteen_ovan) hand_canteen_ovan->HideArrow();
    dragging = false;
  }
  if (towel_held == 1) {
    // Put back directly, without an action, so the towel can be taken again at once.
    towel->setPosition(Design().at(kTowelRest));
    dragging = false;
    towel_held = 0;
  }
}

void canteen_ovan_minigame::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParked); }

void canteen_ovan_minigame::onKeyReleased(KeyCode, Event*) {}

// --- door, bin and items -------------------------------------------------------------------------

void canteen_ovan_minigame::door_open() { oven_door->runAction(doorFrames({1, 2, 3})); }

void canteen_ovan_minigame::door_close() { oven_door->runAction(doorFrames({3, 2, 1})); }

// The tag is set before the animation starts, so further taps during the opening are ignored. The
// bin waits 0.6 s, twice the door's 0.3 s, then slides in for 0.5 s; the items are armed no sooner
// than 1.1 s after the tap.
void canteen_ovan_minigame::openDoor() {
  const Design d;
  if (hand_canteen_ovan) {
    hand_canteen_ovan->HideArrow();
    hand_canteen_ovan->Particle(oven_door->getPosition(), 0.6f, false);
  }
  oven_door->setTag(kDoorOpen);
  door_open();
  play_effect("door close.ogg");
  dustbin->runAction(Sequence::create(
      DelayTime::create(0.6f),
      Spawn::create(MoveTo::create(0.5f, d.at(867, 368)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
      CallFunc::create([this] {
        // Armed only after the bin's slide is finished, and before checkIndication chooses the
        // hint.
        for (int n = 1; n <= kTrash; ++n) trash[n]->setTag(kArmed);
        checkIndication();
      }),
      nullptr));
}

void canteen_ovan_minigame::Change_ObjParant() { bin_items.moveIntoBin(drag_index); }

// The item is in the bin (counted, landed at a random spot, shrinking).
void canteen_ovan_minigame::throwItem() {
  canteen_bin_towel::throw_item(this, hand_canteen_ovan, Design().at(869, 359));
}

// Passes the state of the bin and towel steps to one shared routine that picks the hint. It is
// called when the bin has arrived and again when the towel is taken up.
void canteen_ovan_minigame::checkIndication() {
  canteen_bin_towel::Hint hint;
  hint.binAt = Design().at(835, 418);
  canteen_bin_towel::hint_next(this, hand_canteen_ovan, hint, oven_dirt, oven_dirt_pos, kDirt, towel_done);
}

// --- towel ---------------------------------------------------------------------------------------

void canteen_ovan_minigame::dustbin_out(float) {
  const Design d;
  // The change-over between two steps: the bin leaves for kAway, the towel comes to kTowelRest,
  // and the first dirt spot is passed along as well.
  canteen_bin_towel::bin_out_towel_in(this, hand_canteen_ovan, d.at(kAway), d.at(kTowelRest), oven_dirt_pos[1]);
}

void canteen_ovan_minigame::rubTowel() {
  canteen_bin_towel::Wipe wipe;
  wipe.spots = oven_dirt;
  wipe.places = oven_dirt_pos;
  wipe.count = kDirt;
  wipe.lift = Vec2(0, 70);
  wipe.secondLookAt = 1;
  wipe.thirdLookAt = 2;
  // Anything below runs only when wipe reports true; until then each rub ends here.
  if (!canteen_bin_towel::wipe(this, hand_canteen_ovan, wipe)) return;
  if (hand_canteen_ovan) hand_canteen_ovan->ArrowHint(Design().at(386, 401), 0, 0, 0.4f, kEndless);
  towel->runAction(MoveTo::create(0.5f, Design().at(kAway)));
  // Unlocks the next step, since onTouchesBegan accepts a tap on the wire only with this tag.
  oven_wire->setTag(kIdle);
  towel_done = true;
  // Needed for the finger that is still down: with dragging false, onTouchesEnded returns before
  // it would set the towel back at kTowelRest in the middle of its move away.
  dragging = false;
}

// --- wire, light and closing ---------------------------------------------------------------------

void canteen_ovan_minigame::tapWire() {
  play_effect("tap button.ogg");
  // Set before the push, so a second tap finds no kIdle wire and cannot push another popup.
  oven_wire->setTag(kArmed);
  if (hand_canteen_ovan) hand_canteen_ovan->HideArrow();
  Director::getInstance()->pushScene(ovan_wire_repair::createScene());
  // Held back while the wire popup covers this scene: it runs once that popup has popped.
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { wireRepaired(); }), nullptr));
}

// Asks the wire popup for no result. It relies on that popup popping only once its wires are
// joined, so any other way out added there would light the oven as well.
void canteen_ovan_minigame::wireRepaired() {
  const Design d;
  oven_wire->setVisible(false);
  oven_light->runAction(FadeTo::create(0.5f, 255));
  play_effect("light_sound.ogg");
  if (hand_canteen_ovan) hand_canteen_ovan->Particle(oven_light->getPosition(), 0, false);
  // Gives the door its second use: the next tap on it calls shutDoor in place of openDoor.
  oven_door->setTag(kDoorReady);
  if (hand_canteen_ovan) hand_canteen_ovan->ArrowHint(d.at(497, 287), 0, 1.0f, 0.4f, kEndless);
}

void canteen_ovan_minigame::shutDoor() {
  if (hand_canteen_ovan) {
    hand_canteen_ovan->HideArrow();
    hand_canteen_ovan->Particle(oven_door->getPosition(), 0.6f, false);
  }
  play_effect("door close.ogg");
  // This tag matches neither test in onTouchesBegan, so the door is finished and the pop below is
  // scheduled once. The closing frames take 0.3 s of the 2 s wait.
  oven_door->setTag(kDoorShut);
  door_close();
  scheduleOnce(&canteen_ovan_minigame::change_scene, 2.0f);
}

void canteen_ovan_minigame::change_scene(float) { Director::getInstance()->popScene(); }

// --- frame ---------------------------------------------------------------------------------------

void canteen_ovan_minigame::KeyBackOn(float) { setKeypadEnabled(true); }
void canteen_ovan_minigame::viewScale(float) {}
void canteen_ovan_minigame::appriciation() { play_random_appriciation(); }
void canteen_ovan_minigame::wrong_appriciation() { play_random_wrong_appriciation(); }
// Works on the dispatcher of the Director, which serves other listeners too, so a Touch_Disable
// has to be followed by this.
void canteen_ovan_minigame::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void canteen_ovan_minigame::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void canteen_ovan_minigame::Tap_Sound() { play_effect("tap button.ogg"); }
void canteen_ovan_minigame::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
