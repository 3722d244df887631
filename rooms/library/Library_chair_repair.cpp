/*
 * Builds a popup in which parts are dragged onto a chair and a screwdriver then fixes a bolt. init
 * places the nodes and schedules both the flight to the tray and the return of input; from there
 * the touch handlers drive it. A touch sets dragging plus either drag_index or
 * holding_screw_driver, and move and release read these back. drag_index keeps its last value, so
 * placed_count decides whether a gesture belongs to a part or to the screwdriver. placePart opens
 * the screwdriver stage on the last part, and turnScrew ends the scene through a timed sequence.
 */
#include "rooms/library/Library_chair_repair.h"

#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/jigsaw.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/screw_driver_animation.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* Library_chair_setting = nullptr;
Hand_Indication* Library_chair_hand = nullptr;

namespace {

constexpr int kEndless = -1;
// Entry 0 is a filler, so an index equals the part number in the picture files. The points are in
// design units and go through Design::at before they are used as node positions.
const Vec2 kPartPlaces[Library_chair_repair::kParts + 1] = {{}, {525, 514}, {513, 428}, {543, 356}};
const Vec2 kTraySlots[Library_chair_repair::kParts + 1] = {{}, {377, 184}, {511, 184}, {663, 181}};
const Vec2 kScrewDriverHome(591, 208);
const Vec2 kBolt(617, 422), kBoltArrow(636, 422), kScrewHintFrom(508, 181);
const Vec2 kTurnAt(792, 477), kTurnTo(758, 478), kLeaveTo(1500, 478);
constexpr float kPartSide = 50;
constexpr int kHeldZ = 100, kTrayZ = 1;

// This switches the director's event dispatcher, not just this layer's touches, so a switch-off
// needs a matching switch-on.
void setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

}  // namespace

Scene* Library_chair_repair::createScene() { return scene_frame::create_scene<Library_chair_repair>(); }

Library_chair_repair::~Library_chair_repair() {
  scene_frame::release_globals(this, Library_chair_setting, Library_chair_hand);
}

bool Library_chair_repair::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 1000;
  overlay.hand_z = 500;
  scene_frame::attach_overlay(this, overlay, Library_chair_setting, Library_chair_hand);

  popup_opening::Config opening;
  opening.background = "Library_cleaning_bg.png";
  opening.dimAt = Vec2(512, 382);
  opening.design_points = false;
  opening.growTime = 0.3f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dimmer = opened.dim;
  chair_panel_layer = opened.panel;

  chair_panal = add_sprite(chair_panel_layer, "Library_chair_panal.png", Vec2(512, 384));
  chair_shadow = add_sprite(chair_panel_layer, "Library_chair_shadow.png", Vec2(535, 427));
  for (int i = 1; i <= kParts; ++i) {
    part_place[i] = d.at(kPartPlaces[i]);
    tray_slot[i] = d.at(kTraySlots[i]);
    // The hidden picture marks the part's place: onTouchesEnded tests the dragged thumb against
    // it, so it needs its position even while it does not show.
    part_use[i] = add_sprite(this, numbered("Library_chair_use_%d.png", i), kPartPlaces[i]);
    part_use[i]->setVisible(false);
    part_thumb[i] = add_sprite(this, numbered("Library_chair_thumb_%d.png", i), kPartPlaces[i],
                               ::Place().atZ(kTrayZ).ownScale());
    // The thumb first wears the picture of the fitted part and pops up at the part's place, so the
    // chair looks whole at the start. back_to_position swaps the tray picture in as the part
    // leaves.
    part_thumb[i]->setTexture(numbered("Library_chair_use_%d.png", i));
    part_thumb[i]->setScale(0);
    part_thumb[i]->runAction(EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)));
  }
  bolt = add_sprite(this, "chair_bolt_1.png", kBolt, ::Place().atZ(100));
  bolt->setOpacity(0);
  screw_driver_home = d.at(kScrewDriverHome);
  screw_driver = add_sprite(this, "screw_driver_1.png", kScrewDriverHome, ::Place().atZ(200));
  // The driver waits 1000 units to the right of its home, where a touch on the chair or tray does
  // not meet its box. placePart brings it in.
  screw_driver->setPosition(screw_driver_home + Vec2(1000, 0));
  screw_driver->setAnchorPoint(Vec2(0, 1));
  screw_driver->setRotation(120);
  // The tip is a small probe of its own below the other sprites; the driver's large rotated box
  // would meet the bolt far too early.
  screw_tip = add_sprite(this, "dummy_dot.png", Vec2(0, 0), ::Place().atZ(-100));

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  // The parts leave at 1.5 s and fly for 0.3 s, so they rest in the tray at 1.8 s, shortly before
  // input returns at 2.0 s.
  scheduleOnce(&Library_chair_repair::back_to_position, 1.5f);
  setInput(false);
  scheduleOnce(&Library_chair_repair::Touch_Enable, 2.0f);
  scene_frame::squeeze(this);
  return true;
}

void Library_chair_repair::back_to_position(float) {
  for (int i = kParts; i >= 1; --i) {
    Sprite* thumb = part_thumb[i];
    const std::string file = numbered("Library_chair_thumb_%d.png", i);
    thumb->runAction(Sequence::create(CallFunc::create([thumb, file] { thumb->setTexture(file); }),
                                      EaseBackOut::create(MoveTo::create(0.3f, tray_slot[i])), nullptr));
  }
  if (Library_chair_hand) Library_chair_hand->OneWayMove(tray_slot[1], part_place[1], 0, 1.0f, 0.6f, kEndless);
}

bool Library_chair_repair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (screw_driver->getBoundingBox().containsPoint(touch_point) && screw_driver->getTag() != kTurned) {
    if (Library_chair_hand) {
      Library_chair_hand->HideHand();
      Library_chair_hand->ArrowHint(Design().at(kBoltArrow), 0, 0, 0.4f, kEndless);
    }
    if (Library_chair_setting) Library_chair_setting->Hide_Panal();
    holding_screw_driver = 1;
    dragging = true;
    play_effect("tap button.ogg");
  }
  // With all parts placed the thumbs are out of play. The screwdriver is tested above this line
  // because it is used only in that state.
  if (placed_count > 2) return true;
  for (int i = 1; i <= kParts; ++i) {
    Sprite* thumb = part_thumb[i];
    // Opacity 255 stands for a part not yet placed, the same test onTouchesEnded uses. A running
    // action means the thumb is still in flight, and dragging it would fight with that move.
    if (!thumb->getBoundingBox().containsPoint(touch_point) || thumb->getOpacity() != 255 ||
        thumb->getNumberOfRunningActions() > 0)
      continue;
    play_effect("tap button.ogg");
    drag_index = i;
    dragging = true;
    if (Library_chair_hand) Library_chair_hand->HideHand();
    if (Library_chair_setting) Library_chair_setting->Hide_Panal();
    thumb->setLocalZOrder(kHeldZ);
    thumb->setTexture(numbered("Library_chair_use_%d.png", i));
    break;
  }
  return true;
}

void Library_chair_repair::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  if (drag_index >= 1 && placed_count <= 2) {
    part_thumb[drag_index]->setPosition(touch_point + Vec2(0, 60));
    return;
  }
  if (holding_screw_driver != 1) return;
  screw_driver->setPosition(touch_point + Vec2(0, 40));
  // The probe sits left of the finger, where the tip of the rotated driver is. With a finger at
  // (767, 432) it lies at (617, 422), which is the bolt's own point when design and layer units
  // agree.
  screw_tip->setPosition(touch_point + Vec2(-150, -10));
  if (screw_tip->getTag() != kTurned && screw_tip->getBoundingBox().intersectsRect(bolt->getBoundingBox())) turnScrew();
}

// Plays the ending once; the tags set here bar both a new pick and a second turn. The driver's
// sequence takes 1.0 + 0.2 + 1.0 s before it pops the scene, while the bolt's four frames of 0.3 s
// fill the first 1.2 s, the time the driver is moving.
void Library_chair_repair::turnScrew() {
  const Design d;
  if (Library_chair_hand) Library_chair_hand->HideArrow();
  screw_tip->setTag(kTurned);
  screw_driver->setTag(kTurned);
  screw_driver_animation();
  screw_driver->setPosition(d.at(kTurnAt));
  runAction(Repeat::create(SoundAction::create("Screw.ogg", 0.36f), 3));
  screw_driver->runAction(Sequence::create(MoveTo::create(1.0f, d.at(kTurnTo)), MoveTo::create(0.2f, d.at(kLeaveTo)),
                                           DelayTime::create(1.0f), CallFunc::create([this] { ChangeScene(); }),
                                           nullptr));
  std::vector<std::string> frames;
  for (int f = 1; f <= 4; ++f) frames.push_back(numbered("chair_bolt_%d.png", f));
  bolt->runAction(Animate::create(Animation::create(frames, 0.3f, 1)));
  // With dragging cleared, later moves and the release return early and cannot pull the driver out
  // of its closing sequence or send it home.
  dragging = false;
  if (Library_chair_hand) Library_chair_hand->Particle(bolt->getPosition(), 1.0f, false);
}

void Library_chair_repair::screw_driver_animation() {
  screwdriver::run(screw_driver, "screw_driver_1.png", "screw_driver_2.png");
}

void Library_chair_repair::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (Library_chair_setting) Library_chair_setting->Show_Panal();
  if (!dragging) return;
  if (drag_index >= 1 && placed_count <= 2) {
    const Design d;
    Sprite* thumb = part_thumb[drag_index];
    if (jigsaw::boxesMeet(thumb, part_use[drag_index], kPartSide * d.fx, kPartSide * d.fy)) placePart();
    // placePart may just have filled the place, so the opacity is read after it: a thumb still at
    // 255 was not placed and flies back.
    if (thumb->getOpacity() == 255) tool_end();
    return;
  }
  if (holding_screw_driver == 1) {
    if (Library_chair_hand) Library_chair_hand->HideArrow();
    screw_driver->setPosition(screw_driver_home);
    holding_screw_driver = 0;
  }
}

// Counts the part and, on the third, starts the screwdriver stage: counts 1 and 2 return early.
// The bolt's 1.0 s fade ends together with the driver's 0.5 s wait and 0.5 s slide.
void Library_chair_repair::placePart() {
  const Design d;
  dragging = false;
  jigsaw::fill(part_thumb[drag_index], part_use[drag_index], Library_chair_hand, 0);
  if (++placed_count < kParts) return;
  bolt->runAction(FadeTo::create(1.0f, 255));
  screw_driver->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, screw_driver_home),
                                           SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  if (Library_chair_hand)
    Library_chair_hand->OneWayMove(d.at(kScrewHintFrom), d.at(kBolt), 0, 1.0f, 0.6f, kEndless);
}

// The thumb that flies back is the one let go now: its number is taken here, not when it lands, so
// a thumb picked during the flight keeps its raised z-order and the returning one gets its own back.
void Library_chair_repair::tool_end() {
  dragging = false;
  const int i = drag_index;
  Sprite* thumb = part_thumb[i];
  thumb->setTexture(numbered("Library_chair_thumb_%d.png", i));
  jigsaw::tool_end(thumb, tray_slot[i], "Put_Sound.ogg", 0.29f, [thumb] { thumb->setLocalZOrder(kTrayZ); });
}

void Library_chair_repair::onKeyReleased(KeyCode, Event*) {}
void Library_chair_repair::KeyBackOn(float) { setKeypadEnabled(true); }
void Library_chair_repair::Touch_Enable(float) { setInput(true); }
void Library_chair_repair::Touch_Disable(float) { setInput(false); }
void Library_chair_repair::viewScale(float) {}
// Popping returns to the scene that pushed this popup, Library_cleaning, whose waiting action then
// shows the repaired chair.
void Library_chair_repair::ChangeScene() { Director::getInstance()->popScene(); }
void Library_chair_repair::appriciation() { play_random_appriciation(); }
void Library_chair_repair::wrong_appriciation() { play_random_wrong_appriciation(); }
void Library_chair_repair::Tap_Sound() { play_effect("tap button.ogg"); }
void Library_chair_repair::menuCloseCallback(Ref*) {}
