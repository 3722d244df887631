/*
 * Runs a popup played as two drags and then closed. init() lays out the sprites and starts their
 * entry moves; a touch stores the hammer or the door in drag_kind, and the move handler carries
 * that piece until contact calls strike() or placeDoor(). strike() leads by timed callbacks to
 * afterBlows() and bringNewDoor(), which reuse the one front_door sprite as the new door. Progress
 * lives in the sprites' tags: kStruck on the hammer opens the door drag, kPlaced on the door ends
 * it. Both contact steps clear dragging, so the rest of that touch moves nothing.
 */
#include "rooms/locker_room/locker_room_door_minigame.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

// Both pointers can be null outside the popup's life, so each use below tests them first.
setting_panel* locker_room_Setting = nullptr;
Hand_Indication* locker_room_hand = nullptr;

namespace {

void play(const char* file) { play_effect(file); }

// Acts on the director's one dispatcher, not on this layer alone, so every switch off needs a
// matching switch on: strike() turns input off and bringNewDoor() turns it on again.
void setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

constexpr int kEndless = -1;
const Vec2 kHammerHome(105, 209);
const Vec2 kDoorStart(596, 167);
const Vec2 kDoorPlace(508, 167);
const Vec2 kNewDoorWait(100, 154);
const Vec2 kSparkle(519, 358);
const Vec2 kArrow(501, 463);

}  // namespace

Scene* locker_room_door_minigame::createScene() { return scene_frame::create_scene<locker_room_door_minigame>(); }

locker_room_door_minigame::~locker_room_door_minigame() {
  scene_frame::release_globals(this, locker_room_Setting, locker_room_hand);
}

bool locker_room_door_minigame::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 10;
  overlay.overlay_z = 50;
  scene_frame::attach_overlay(this, overlay, locker_room_Setting, locker_room_hand);

  popup_opening::Config opening;
  opening.background = "locker_room_back.png";
  opening.dimAt = Vec2(512, 384);
  opening.growTime = 0.5f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim_sprite = opened.dim;
  panel_layer = opened.panel;
  popup_back = Sprite::create("QB_Piano_popup.png");
  popup_back->setPosition(d.at(512, 384));
  popup_back->setScale(d.fx, d.fy);
  panel_layer->addChild(popup_back, 0);
  back_door = Sprite::create("locker_room_back_door.png");
  back_door->setPosition(d.at(658, 373));
  back_door->setScale(d.fx, d.fy);
  panel_layer->addChild(back_door, 0);

  front_door = Sprite::create("locker_room_front_door.png");
  // With the anchor at the lower right corner, the lean of -5 degrees and the shaking under the
  // blows both turn about that corner. bringNewDoor() changes the anchor later.
  front_door->setAnchorPoint(Vec2(1, 0));
  front_door->setPosition(d.at(kDoorStart));
  front_door->setRotation(-5);
  front_door->setScale(0);
  addChild(front_door, 0);
  front_door->runAction(EaseBackOut::create(ScaleTo::create(0.5, 1.0f)));

  // Same picture as the door, anchored at bottom centre: its box marks where the straight door
  // will stand. Depth -1 keeps it beneath the pieces at depth 0.
  door_target = Sprite::create("locker_room_front_door.png");
  door_target->setAnchorPoint(Vec2(0.5f, 0));
  door_target->setPosition(d.at(kDoorPlace));
  door_target->setScale(d.fx, d.fy);
  addChild(door_target, -1);

  hammer_probe = Sprite::create("dummy_dot.png");
  hammer_probe->setScale(2 * d.fx, 2 * d.fy);
  // Only the mark's bounding box is read, so it works while hidden.
  hammer_probe->setVisible(false);
  addChild(hammer_probe, 0);

  hammer_home = d.at(kHammerHome);
  hammer = Sprite::create("QB_hammer_use.png");
  hammer->setAnchorPoint(Vec2(0, 0));
  hammer->setPosition(hammer_home - Vec2(500, 0));
  hammer->setRotation(-30);
  hammer->setScale(d.fx, d.fy);
  addChild(hammer, 0);
  // The wait and the slide count as running actions, so the hammer cannot be taken before they
  // end.
  hammer->runAction(Sequence::create(DelayTime::create(1.0), EaseBackOut::create(MoveTo::create(0.5, hammer_home)),
                                     SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));

  if (locker_room_hand) locker_room_hand->OneWayMove(d.at(121, 321), d.at(508, 369), 0, 1.5f, 0.4f, kEndless);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

bool locker_room_door_minigame::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The hammer is tested first and wins where the two boxes overlap. The running-action tests
  // refuse a piece that is still entering, shaking or sliding.
  if (hammer->getBoundingBox().containsPoint(touch_point) && hammer->getNumberOfRunningActions() == 0) {
    drag_kind = kHammerHeld;
  } else if (front_door->getBoundingBox().containsPoint(touch_point) && front_door->getNumberOfRunningActions() == 0 &&
             front_door->getTag() != kPlaced && hammer->getTag() == kStruck) {
    drag_kind = kDoorHeld;
  } else {
    // dragging stays false here, which is what makes the move and end handlers leave the pieces
    // alone.
    return true;
  }
  play("tap button.ogg");
  dragging = true;
  if (locker_room_hand) {
    locker_room_hand->HideHand();
    locker_room_hand->ArrowHint(Design().at(kArrow), 0, 0, 0.3f, kEndless);
  }
  return true;
}

void locker_room_door_minigame::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  if (locker_room_Setting) locker_room_Setting->Hide_Panal();
  if (drag_kind == kHammerHeld) {
    hammer->setPosition(touch_point);
    // The hammer is held by its lower left corner, so its head needs its own mark: a finger at
    // (310, 362) puts the mark at (382, 552). The offset is not scaled by Design.
    hammer_probe->setPosition(hammer->getPosition() + Vec2(72, 190));
    if (hammer->getTag() != kStruck && hammer_probe->getBoundingBox().intersectsRect(front_door->getBoundingBox()))
      strike();
  } else if (drag_kind == kDoorHeld) {
    front_door->setPosition(touch_point);
    if (front_door->getBoundingBox().intersectsRect(door_target->getBoundingBox())) placeDoor();
  }
}

// Runs once, on first contact: the kStruck tag keeps the move handler from calling it again. From
// here the callbacks drive the popup until bringNewDoor() gives input back.
void locker_room_door_minigame::strike() {
  const Design d;
  setInput(false);
  hammer->setTag(kStruck);
  if (locker_room_hand) {
    locker_room_hand->HideArrow();
    locker_room_hand->Particle(d.at(kSparkle), 0.5f, false);
  }
  dragging = false;
  // Each pair of turns cancels out, so after 3 x 0.18 = 0.54 seconds the door is back at -5
  // degrees.
  front_door->runAction(
      Repeat::create(Sequence::create(RotateBy::create(0.09f, 3), RotateBy::create(0.09f, -3), nullptr), 3));
  // The blows start from one fixed spot, wherever the contact happened. The hammer then swings
  // from -30 to -10 degrees and back, twice, in 0.8 seconds.
  hammer->setPosition(d.at(310, 362));
  hammer->runAction(
      Repeat::create(Sequence::create(RotateBy::create(0.2f, 20), RotateBy::create(0.2f, -20), nullptr), 2));
  // The chain runs on the layer, not on the door, because bringNewDoor() stops all of the door's
  // actions. The 1.0 second before that call matches the length of the door's fall.
  runAction(Sequence::create(
      Repeat::create(Sequence::create(DelayTime::create(0.2f), SoundAction::create("Hammer 1.ogg", 0.17f), nullptr), 2),
      DelayTime::create(0.3f), CallFunc::create([this] { afterBlows(); }), DelayTime::create(1.0f),
      CallFunc::create([this] { bringNewDoor(); }), nullptr));
  // The move handler hid the panel, and with input off the lift may not arrive to show it again.
  if (locker_room_Setting) locker_room_Setting->Show_Panal();
}

void locker_room_door_minigame::afterBlows() {
  const Design d;
  // x stays at 596, the door's starting x, so it falls straight down.
  front_door->runAction(EaseBounceOut::create(MoveTo::create(1.0f, d.at(596, -600))));
  appriciation();
  hammer->runAction(MoveTo::create(0.5f, hammer_home - Vec2(500, 0)));
}

// Turns the fallen door into the new one: it is moved out to the left, straightened and sent to
// its waiting place.
void locker_room_door_minigame::bringNewDoor() {
  const Design d;
  // A fall still running would go on setting the position and fight the slide below.
  front_door->stopAllActions();
  // Matches door_target's anchor, so that moving to kDoorPlace lines the two up exactly.
  front_door->setAnchorPoint(Vec2(0.5f, 0));
  front_door->setPosition(d.at(-400, 154));
  front_door->runAction(MoveTo::create(0.5f, d.at(kNewDoorWait)));
  front_door->setRotation(0);
  // Input returns while the door is still sliding; the running-action test in onTouchesBegan()
  // refuses it for that half second.
  setInput(true);
  if (locker_room_hand) locker_room_hand->OneWayMove(d.at(110, 323), d.at(522, 380), 0, 1.5f, 0.4f, kEndless);
}

void locker_room_door_minigame::placeDoor() {
  if (locker_room_hand) locker_room_hand->HideArrow();
  // Set before the snap, so the door cannot be lifted again during the two seconds before the
  // popup closes.
  front_door->setTag(kPlaced);
  play("Put_Sound.ogg");
  front_door->runAction(MoveTo::create(0.2f, Design().at(kDoorPlace)));
  if (locker_room_hand) locker_room_hand->Particle(Design().at(kSparkle), 0.5f, false);
  dragging = false;
  scheduleOnce(&locker_room_door_minigame::change_scene, 2.0f);
  if (locker_room_Setting) locker_room_Setting->Show_Panal();
}

void locker_room_door_minigame::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (locker_room_Setting) locker_room_Setting->Show_Panal();
  if (!dragging) return;
  // Reached only when no contact was made, since strike() and placeDoor() clear dragging. Without
  // that, the lift would pull a placed door back to its waiting place.
  if (drag_kind == kDoorHeld) front_door->setPosition(Design().at(kNewDoorWait));
  else if (drag_kind == kHammerHeld) hammer->setPosition(hammer_home);
  if (locker_room_hand) locker_room_hand->HideArrow();
  dragging = false;
}

void locker_room_door_minigame::change_scene(float) { Director::getInstance()->popScene(); }

void locker_room_door_minigame::KeyBackOn(float) { setKeypadEnabled(true); }

void locker_room_door_minigame::viewScale(float) {}

void locker_room_door_minigame::onKeyReleased(KeyCode, Event*) {}

void locker_room_door_minigame::appriciation() { play_random_appriciation(); }

void locker_room_door_minigame::wrong_appriciation() { play_random_wrong_appriciation(); }

void locker_room_door_minigame::Touch_Enable(float) { setInput(true); }

void locker_room_door_minigame::Touch_Disable(float) { setInput(false); }

void locker_room_door_minigame::Tap_Sound() { play("tap button.ogg"); }
