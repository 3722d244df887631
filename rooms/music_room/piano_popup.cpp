/*
 * Runs the piano repair as a scene of its own, in one fixed order: tapping the damaged switch
 * uncovers a dirty chip and brings in the towel, rubbing the chip clean brings in the new switch,
 * and dropping that on the chip schedules the pop back to the scene below. No step counter exists;
 * progress lives in the sprites, as kDone tags, the dirt's opacity and the chip's visibility. A
 * touch-down picks the tool through drag_mode and dragging, moves drag or rub with it, and the
 * lift sends it home or fits the switch.
 */
#include "rooms/music_room/piano_popup.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/hint_hand.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* piano_popup_hand = nullptr;
setting_panel* Piano_popup_Setting = nullptr;

namespace {

constexpr int kEndless = -1;
// Design points shared by both drags: from near the tool slot at (379, 217) to near the chip at
// (512, 358).
const Vec2 kMoveHintFrom(390, 190), kMoveHintTo(517, 300);

}  // namespace

Scene* piano_popup::createScene() { return scene_frame::create_scene<piano_popup>(); }

piano_popup* piano_popup::create() { return createAndInit<piano_popup>(); }

piano_popup::~piano_popup() { scene_frame::release_globals(this, piano_popup_hand, Piano_popup_Setting); }

// Parking place left of the slot for the towel and the new switch. It is worked out from
// tool_home, so init() has to set that first.
Vec2 piano_popup::offScreen() const { return Vec2(tool_home.x * Design().fx - 700, tool_home.y); }

bool piano_popup::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  tool_home = d.at(379, 217);
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.hand_z = 10;
  overlay.overlay_z = 50;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, Piano_popup_Setting, piano_popup_hand);

  popup_opening::Config opening;
  opening.background = "back_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dimmer = opened.dim;
  panel_layer = opened.panel;

  popup_back = add_sprite(panel_layer, "QB_Piano_popup.png", Vec2(512, 384));
  piano_back = add_sprite(panel_layer, "QB_Piano_back.png", Vec2(512, 384));
  chip_use = add_sprite(panel_layer, "QB_Piano_cheep_use.png", Vec2(512, 358));
  chip_dirt = add_sprite(panel_layer, "QB_Piano_cheep_dirt.png", Vec2(512, 358));
  piano_switches = add_sprite(panel_layer, "QB_Piano_switch.png", Vec2(512, 384));
  switch_damage = add_sprite(panel_layer, "QB_Piano_switch_damage.png", Vec2(518, 358));
  // The two tools hang on the scene itself while the piano parts hang on panel_layer, so hit tests
  // need the touch in both spaces.
  switch_thumb = add_sprite(this, "QB_Piano_switch_fixed_thumb.png", Vec2(0, 0));
  switch_thumb->setPosition(offScreen());
  towel = add_sprite(this, "QB_Towel_Thumb.png", Vec2(0, 0));
  towel->setPosition(offScreen());
  // The towel's name stores the texture file of its current wear stage; picking it up and putting
  // it back both load the texture from there.
  towel->setName("QB_Towel_Use.png");
  hint_skeleton = scene_frame::add_hint_skeleton(this, 0);

  scene_frame::bind_touches(this);

  chip_use->setVisible(false);
  chip_dirt->setVisible(false);
  show_hint(switch_damage->getPosition(), "Animation_2", 2.0f);
  scene_frame::start_frame(this);
  return true;
}

// Keeps the touch in panel space for the damaged switch and in scene space for the tools; mixing
// them up would break the hit tests once the panel is moved or scaled.
void piano_popup::storeTouch(Touch* touch) {
  panel_touch_point = panel_layer->convertTouchToNodeSpace(touch);
  touch_point = convertTouchToNodeSpace(touch);
}

bool piano_popup::onTouchesBegan(Touch* touch, Event*) {
  const Design d;
  storeTouch(touch);
  // The broken switch spins away and uncovers the chip.
  if (switch_damage->getBoundingBox().containsPoint(panel_touch_point) &&
      switch_damage->getNumberOfRunningActions() == 0 && switch_damage->getTag() != kDone) {
    play_effect("tap button.ogg");
    hide_hint();
    // The tag outlives the one-second fall, so the switch can't be tapped again once its actions
    // have ended.
    switch_damage->setTag(kDone);
    switch_damage->runAction(Spawn::create(RotateBy::create(1.0, 180),
                                           MoveTo::create(1.0, switch_damage->getPosition() - Vec2(0, 500)),
                                           SoundAction::create("Puzzle Put.ogg", 0.24f), nullptr));
    if (piano_popup_hand) piano_popup_hand->Particle(d.at(518, 361), 0.3f, false);
    chip_use->setVisible(true);
    chip_dirt->setVisible(true);
    // The 1.0 s wait lets the switch finish falling before the towel slides in; the hint's 1.5 s
    // delay matches that wait plus the 0.5 s slide.
    towel->runAction(Sequence::create(DelayTime::create(1.0), EaseBackOut::create(MoveTo::create(0.5, tool_home)),
                                      SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
    show_one_way_hint(d.at(kMoveHintFrom), d.at(kMoveHintTo), 1.5f);
  }
  // The towel.
  if (towel->getBoundingBox().containsPoint(touch_point) && towel->getNumberOfRunningActions() == 0 &&
      chip_dirt->getOpacity() != 0) {
    hide_hint();
    show_hint(d.at(kMoveHintTo), "Animation_4", 0.1f);
    play_effect("tap button.ogg");
    towel->setTexture(towel->getName());
    drag_mode = kTowel;
    dragging = true;
  }
  // The new switch.
  if (switch_thumb->getBoundingBox().containsPoint(touch_point) && switch_thumb->getTag() != kDone) {
    hide_hint();
    if (piano_popup_hand) piano_popup_hand->ArrowHint(chip_use->getPosition(), 0, 0.1f, 0.4f, kEndless);
    play_effect("tap button.ogg");
    switch_thumb->setTexture("QB_Piano_switch_fixed.png");
    drag_mode = kSwitch;
    dragging = true;
  }
  return true;
}

void piano_popup::onTouchesMoved(Touch* touch, Event*) {
  storeTouch(touch);
  if (!dragging) return;
  if (Piano_popup_Setting) Piano_popup_Setting->Hide_Panal();
  if (drag_mode == kSwitch) {
    switch_thumb->setPosition(touch_point + Vec2(0, 70));
  } else if (drag_mode == kTowel) {
    towel->setPosition(touch_point + Vec2(0, 70));
    rubChip();
  }
}

// Called for each move of the held towel. Contact takes kFade off the dirt's opacity, so cleaning
// depends on the number of moves, not on time, and a lifted towel resumes where it stopped.
void piano_popup::rubChip() {
  const Design d;
  if (!rubbing::touches(rubbing::contactSquare(towel, 30), chip_dirt, 30) || chip_dirt->getOpacity() == 0) return;
  // A zero id is not stored, so rub_sound_id keeps the last clip that did start and the later stop
  // reaches it.
  if (const unsigned id = guarded_clip(popup_back, "towel RUB.ogg", 0.79f)) rub_sound_id = id;
  hide_hint();
  // Worked out as int and clamped, since a negative value cast to uint8_t would wrap: -2 would
  // become 254, almost opaque again.
  const int left = int(chip_dirt->getOpacity()) - rubbing::kFade;
  chip_dirt->setOpacity(uint8_t(left > 0 ? left : 0));
  // Exact matches, so the fade has to land on both values. From 255, steps of 5 reach 200 after 11
  // contacts and 150 after 21; a step of 10 would skip both and the towel would never change.
  if (left == 200 || left == 150) {
    const char* file = left == 200 ? "QB_Towel_Use_2.png" : "QB_Towel_Use_3.png";
    towel->setTexture(file);
    towel->setName(file);
  }
  // The last faint remains, 10 or less, count as clean.
  if (left > 10) return;
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  chip_dirt->setOpacity(0);
  // Ends the drag while the finger is still down; otherwise the next move would pull the towel off
  // its way out.
  dragging = false;
  towel->setPosition(tool_home);
  towel->runAction(Sequence::create(DelayTime::create(0.2), MoveTo::create(0.5, offScreen()), nullptr));
  if (piano_popup_hand) piano_popup_hand->Particle(chip_dirt->getPosition(), 0.2f, false);
  // The slot is shared: the towel leaves after 0.2 + 0.5 s, and the 0.7 s wait brings the switch
  // in just then.
  switch_thumb->runAction(
      Sequence::create(DelayTime::create(0.7), EaseBackOut::create(MoveTo::create(0.5, tool_home)), nullptr));
  show_one_way_hint(d.at(kMoveHintFrom), d.at(kMoveHintTo), 1.5f);
  if (Piano_popup_Setting) Piano_popup_Setting->Show_Panal();
}

void piano_popup::onTouchesEnded(Touch* touch, Event*) {
  storeTouch(touch);
  // Runs for any lift, dragging or not, so the rubbing sound can't outlast the touch.
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  if (Piano_popup_Setting) Piano_popup_Setting->Show_Panal();
  if (dragging) {
    if (drag_mode == kTowel) {
      hide_hint();
      towel->setPosition(tool_home);
      towel->setTexture(towel->getName());
    } else if (drag_mode == kSwitch) {
      dropSwitch();
    }
  }
  dragging = false;
}

// Fits the new switch if it is let go on the visible chip; a miss returns it to the slot with its
// thumb picture, ready for another try.
void piano_popup::dropSwitch() {
  const Design d;
  if (rubbing::touches(rubbing::contactSquare(switch_thumb, 50), chip_use, 50) && chip_use->isVisible()) {
    play_effect("Puzzle Put.ogg");
    chip_use->setVisible(false);
    dragging = false;
    if (piano_popup_hand) piano_popup_hand->HideArrow();
    switch_thumb->setPosition(d.at(517, 359));
    if (piano_popup_hand) piano_popup_hand->Particle(switch_thumb->getPosition(), 0.2f, false);
    // Stops the fitted switch from being picked up during the 2 s before the popup closes.
    switch_thumb->setTag(kDone);
    scheduleOnce(&piano_popup::popup_close, 2.0f);
    drag_mode = kNothing;
    return;
  }
  hide_hint();
  if (piano_popup_hand) piano_popup_hand->HideArrow();
  switch_thumb->setPosition(tool_home);
  switch_thumb->setTexture("QB_Piano_switch_fixed_thumb.png");
}

void piano_popup::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}
void piano_popup::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}
void piano_popup::hide_hint() { hint_hand::hide_hint(hint_skeleton); }
// Pops just this scene, so the one beneath it carries on.
void piano_popup::popup_close(float) { Director::getInstance()->popScene(); }
void piano_popup::show_chip() {
  chip_use->setVisible(true);
  chip_dirt->setVisible(true);
}
void piano_popup::hide_chip() {
  chip_use->setVisible(false);
  chip_dirt->setVisible(false);
}
void piano_popup::onKeyReleased(KeyCode, Event*) {}
void piano_popup::KeyBackOn(float) { setKeypadEnabled(true); }
void piano_popup::viewScale(float) {}
// The dispatcher belongs to the director, so this switch and the one below reach beyond this
// popup's own listeners.
void piano_popup::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void piano_popup::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void piano_popup::Tap_Sound() { play_effect("tap button.ogg"); }
void piano_popup::appriciation() {}
void piano_popup::wrong_appriciation() { play_random_wrong_appriciation(); }
void piano_popup::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
