/*
 * Runs a tyre repair in two stages: pulling nails, then pumping against a repeating timer. Touches
 * pick a tool into held_tool, and moves carry it together with an unseen probe whose box is tested
 * against the nails or the valve. Contact with the valve schedules fill_Air, which advances
 * pump_count; gauge, tyre height and done button follow from that count. Losing contact, lifting
 * the finger or bursting the tyre each unschedules the timer and moves the count back to a fixed
 * level. The done button's opacity doubles as its state and decides whether the popup can be
 * closed.
 */
#include "rooms/bus/bus_tyre_fill_popup.h"

#include <string>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

// Both are filled through attach_overlay in init and handed to release_globals by the destructor.
// They may be null, hence the test before each use.
setting_panel* setting_tyre_fill = nullptr;
Hand_Indication* hand_tyre_fill = nullptr;

namespace {

constexpr int kEndless = -1;
const Vec2 kNailPoints[bus_tyre_fill_popup::kNails + 1] = {{}, {452, 443}, {422, 376}, {479, 327}};
const Vec2 kGripPoints[bus_tyre_fill_popup::kNails + 1] = {{}, {514, 402}, {487, 333}, {537, 286}};
const Vec2 kTyre(464, 288);
const Vec2 kGaugeRest(652, 528), kGaugeAway(1500, 528);
const Vec2 kPluckerRest(646, 210), kPluckerAway(1500, 210);
const Vec2 kPumpRest(858, 195), kPumpWaiting(1500, 210), kPumpAway(1500, 195), kPumpOnValve(654, 273);
const Vec2 kSparks(515, 322);
const Vec2 kPluckerLift(0, 90), kJawOffset(-40, 119), kNozzleOffset(-140, 53);  // node-space units
constexpr float kFlatHeight = 0.8f;
constexpr float kInflateStep = 0.004f;

// Any step other than 2 or 3 gives the first picture.
const char* gaugeStep(int step) {
  return step == 3 ? "bus_air_step_3.png" : step == 2 ? "bus_air_step_2.png" : "bus_air_step_1.png";
}

// EaseBackIn draws back slightly before it sets off; the sound starts along with it.
ActionInterval* slideWithSound(Vec2 to) {
  return Spawn::create(EaseBackIn::create(MoveTo::create(0.5f, to)), SoundAction::create("Panel Entry.ogg", 0.5f),
                       nullptr);
}

}  // namespace

Scene* bus_tyre_fill_popup::createScene() { return scene_frame::create_scene<bus_tyre_fill_popup>(); }

bus_tyre_fill_popup::~bus_tyre_fill_popup() { scene_frame::release_globals(this, setting_tyre_fill, hand_tyre_fill); }

// Nails and both probes are children of this layer, while the tyres sit on board_layer.
// getBoundingBox answers in the parent's space, so the boxes compared with each other must keep
// the same parent.
bool bus_tyre_fill_popup::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.overlay_z = 1001;
  overlay.hand_z = 1000;
  scene_frame::attach_overlay(this, overlay, setting_tyre_fill, hand_tyre_fill);

  popup_opening::Config opening;
  opening.background = "bus_inside_background.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  sheet = opened.dim;
  board_layer = opened.panel;
  board_picture = add_sprite(board_layer, "bus_tyre_fill_popup.png", Vec2(512, 384), Placement().ownScale());

  gauge = add_sprite(this, gaugeStep(1), kGaugeAway);
  count_label = Label::createWithTTF("0", "cars.ttf", 32);
  count_label->setPosition(69, 65);
  count_label->setTextColor(Color4B::WHITE);
  count_label->setVisible(false);
  // As a child of the gauge the number slides and pulses with it, and its position is counted from
  // the gauge's corner.
  gauge->addChild(count_label);

  whole_tyre = add_sprite(board_layer, "Bus_Tyre_Final.png", kTyre, Placement().scaled(1, kFlatHeight));
  // Added after the whole tyre and at the same spot, so it covers it. Fading this one out is what
  // shows the repaired tyre.
  damaged_tyre = add_sprite(board_layer, "Bus_Tyre_Damage.png", kTyre, Placement().scaled(1, kFlatHeight));
  // The anchor lies near the bottom edge, so a growing height lifts the top while the tyre stays
  // on the ground.
  for (Sprite* tyre : {whole_tyre, damaged_tyre}) tyre->setAnchorPoint(Vec2(0.5f, 0.1f));

  for (int n = 1; n <= kNails; ++n) {
    nails[n] = add_sprite(this, numbered("bus_tyre_nail_%d.png", n), kNailPoints[n], Placement().ownScale());
    nails[n]->setScale(0);
    nails[n]->setTag(0);
    // The nails reach full size after 1 s, before the plucker has arrived at 1.5 s and can be
    // picked up.
    nails[n]->runAction(Sequence::create(DelayTime::create(0.5f), ScaleTo::create(0.5f, 1.0f), nullptr));
    grip_points[n] = d.at(kGripPoints[n]);
  }

  plucker = add_sprite(this, "plucker_open.png", kPluckerAway);
  plucker->runAction(Sequence::create(DelayTime::create(1.0f), slideWithSound(d.at(kPluckerRest)), nullptr));

  air_sparks = ParticleSystem::create("airRunleft.plist");
  air_sparks->setPosition(d.at(kSparks));
  air_sparks->stopSystem();
  addChild(air_sparks, 0);
  pump = add_sprite(this, "Bus_air_pump.png", kPumpWaiting);
  // The pump's position now means a point 22% across and 40% up its picture, which the pump's
  // points and the nozzle offset rely on.
  pump->setAnchorPoint(Vec2(0.22f, 0.4f));
  tool_probe = add_sprite(this, "dummy_dot.png", Vec2(515, 399), Placement().atZ(-10).scaled(1.5f));
  valve_probe = add_sprite(this, "dummy_dot.png", Vec2(515, 334), Placement().atZ(-10).scaled(0.8f));
  burst_sparks = ParticleSystem::create("airExplosion.plist");
  burst_sparks->setPosition(d.at(kSparks));
  burst_sparks->stopSystem();
  addChild(burst_sparks, 100);

  done_button = add_sprite(this, "setting_done.png", Vec2(797, 667), Placement().atZ(10));
  done_button->setScale(0);
  // No fade may run on this button, since its opacity is compared with exact values to tell its
  // state.
  done_button->setOpacity(kDoneWaiting);
  done_button->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.2f, d.fx, d.fy), nullptr));

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  if (hand_tyre_fill) hand_tyre_fill->OneWayMove(d.at(kPluckerRest), nails[1]->getPosition(), 0, 2.0f, 0.6f, kEndless);
  scene_frame::squeeze(this);
  return true;
}

// Points at the lowest-numbered nail still in, and once all are out at the valve, until 31 ticks
// have been reached. A burst clears pumped_past_30, so the next pick-up shows the valve again.
void bus_tyre_fill_popup::checkIndication() {
  if (!hand_tyre_fill) return;
  if (nails_done) {
    if (!pumped_past_30) hand_tyre_fill->ArrowHint(valve_probe->getPosition(), 0, 0, 0.4f, kEndless);
    return;
  }
  for (int n = 1; n <= kNails; ++n) {
    if (nails[n]->getTag() != kPlucked) {
      hand_tyre_fill->ArrowHint(nails[n]->getPosition(), 0, 0, 0.4f, kEndless);
      return;
    }
  }
}

// --- touches -----------------------------------------------------------------------------------

bool bus_tyre_fill_popup::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Three tests, each whatever the others did.
  if (done_button->getOpacity() == kDoneUsable && done_button->getBoundingBox().containsPoint(touch_point)) tapDone();
  // A tool with a running action cannot be taken. This keeps the plucker out of reach while it
  // pulls a nail or travels, and the pump until it has come to rest.
  if (plucker->getBoundingBox().containsPoint(touch_point) && plucker->getNumberOfRunningActions() == 0)
    pickUp(kPlucker);
  if (pump->getBoundingBox().containsPoint(touch_point) && pump->getNumberOfRunningActions() == 0) pickUp(kPump);
  return true;
}

void bus_tyre_fill_popup::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (held_tool == kPlucker) {
    movePlucker();
  } else if (held_tool == kPump) {
    movePump();
  }
}

// Lifting the finger sends the held tool home at once. For the pump it also does the work of
// stopPumping, because no further move will come to notice that the nozzle has left the valve.
void bus_tyre_fill_popup::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (setting_tyre_fill) setting_tyre_fill->Show_Panal();
  AudioEngine::getInstance()->stopEffect(pumping_clip_id);
  // Ends the clip's 3.05 s guard on every lift. After a burst this is the step that clears it,
  // since burst stops only the sound.
  board_picture->stopAllActions();
  const Design d;
  if (held_tool == kPump) {
    pump->setPosition(d.at(kPumpRest));
    gauge->stopAllActions();
    if (hand_tyre_fill) hand_tyre_fill->HideArrow();
    unschedule(&bus_tyre_fill_popup::fill_Air);
    fallBack();
    air_sparks->stopSystem();
    // Must follow fallBack, so that the label shows the lowered count: 37 becomes 31.
    showCount();
  } else if (held_tool == kPlucker) {
    plucker->setPosition(d.at(kPluckerRest));
    if (hand_tyre_fill) hand_tyre_fill->HideArrow();
  }
  held_tool = kNothing;
}

void bus_tyre_fill_popup::onKeyReleased(KeyCode, Event*) {}

bool bus_tyre_fill_popup::doneSpent() const { return done_button->getOpacity() == kDoneUsed; }

void bus_tyre_fill_popup::tapDone() {
  play_effect("tap button.ogg");
  done_button->stopAllActions();
  // Spent: neither a later tick nor a burst arms it again, so the popup closes once.
  done_button->setOpacity(kDoneUsed);
  if (hand_tyre_fill) hand_tyre_fill->Particle(damaged_tyre->getPosition(), 0, false);
  // The 2 s leave room for the pump and the gauge to slide out, which takes 0.5 s.
  scheduleOnce(&bus_tyre_fill_popup::change_scene, 2.0f);
  const Design d;
  pump->runAction(slideWithSound(d.at(kPumpAway)));
  gauge->runAction(MoveTo::create(0.5f, d.at(kGaugeAway)));
}

void bus_tyre_fill_popup::pickUp(int tool) {
  if (setting_tyre_fill) setting_tyre_fill->Hide_Panal();
  if (hand_tyre_fill) hand_tyre_fill->HideHand();
  play_effect("tap button.ogg");
  held_tool = tool;
  checkIndication();
}

// --- the nails -----------------------------------------------------------------------------------

void bus_tyre_fill_popup::movePlucker() {
  plucker->setPosition(touch_point + kPluckerLift);
  // The nail test uses this probe and not the plucker's own box, so only the tip pulls a nail and
  // not the handle.
  tool_probe->setPosition(touch_point + kJawOffset);
  const Rect jaw = tool_probe->getBoundingBox();
  for (int n = 1; n <= kNails; ++n) {
    if (nails[n]->getTag() != kPlucked && nails[n]->getBoundingBox().intersectsRect(jaw)) {
      pluck(n);
      // One nail a move; pluck has also let go of the tool, so the same drag cannot take a second.
      return;
    }
  }
}

// Takes over from the finger: the plucker jumps to the nail's grip point, works for 0.6 s and goes
// home in 0.5 s. Meanwhile the nail swells, hops and drops below the screen, also in 1.1 s.
void bus_tyre_fill_popup::pluck(int n) {
  const Design d;
  if (hand_tyre_fill) hand_tyre_fill->HideArrow();
  Sprite* nail = nails[n];
  // Marked at once, so that neither the jaw test nor the hint picks this nail again while it is
  // still falling.
  nail->setTag(kPlucked);
  plucker->setPosition(grip_points[n]);
  nail->runAction(Sequence::create(ScaleTo::create(0.2f, d.fx, 1.1f * d.fy), ScaleTo::create(0.2f, d.fx, d.fy),
                                   JumpBy::create(0.2f, Vec2(0, 5), 0, 2),
                                   MoveTo::create(0.5f, Vec2(nail->getPositionX(), -500 * d.fy)), nullptr));
  plucker->runAction(Sequence::create(DelayTime::create(0.6f), MoveTo::create(0.5f, d.at(kPluckerRest)), nullptr));
  play_animation();
  // Without this the next move would drag the plucker off the nail, and lifting the finger would
  // break the pull by putting it at rest.
  held_tool = kNothing;
  ++nails_plucked;
  if (nails_plucked < kNails) return;

  nails_done = true;
  if (hand_tyre_fill) hand_tyre_fill->Particle(d.at(454, 381), 1.0f, false);
  // Runs beside the trip home started above and takes over as that ends at 1.1 s. The plucker is
  // gone at 1.6 s, just when the pump and the gauge set off.
  plucker->runAction(Sequence::create(DelayTime::create(1.1f), MoveTo::create(0.5f, d.at(kPluckerAway)), nullptr));
  pump->runAction(Sequence::create(DelayTime::create(1.6f), slideWithSound(d.at(kPumpRest)), nullptr));
  if (hand_tyre_fill) hand_tyre_fill->OneWayMove(d.at(813, 215), d.at(515, 337), 0, 2.0f, 0.4f, kEndless);
  gauge->runAction(Sequence::create(DelayTime::create(1.6f), MoveTo::create(0.5f, d.at(kGaugeRest)), nullptr));
}

void bus_tyre_fill_popup::play_animation() {
  // Two pictures of 0.1 s, shown three times, last 0.6 s, the same as the delay before the plucker
  // leaves in pluck.
  plucker->runAction(Animate::create(Animation::create({"plucker_open.png", "plucker_close.png"}, 0.1f, 3)));
  runAction(Sequence::create(SoundAction::create("scissors2.ogg", 0.21f), SoundAction::create("scissors2.ogg", 0.21f),
                             SoundAction::create("scissors2.ogg", 0.21f), nullptr));
}

// --- the pump ------------------------------------------------------------------------------------

void bus_tyre_fill_popup::movePump() {
  pump->setPosition(touch_point);
  tool_probe->setPosition(touch_point + kNozzleOffset);
  const float shift = 0.4f * float(i5Width);
  const float limit = 570 + shift;
  // Left of the limit the pump stands still, but the probe goes on following the finger and can
  // reach the valve. With i5Width at 100 the shift is 40 and the limit 610: a touch at 600 leaves
  // the pump at 610 and puts the probe at 500.
  if (touch_point.x <= limit) {
    pump->setPositionX(limit);
    tool_probe->setPositionX(touch_point.x - 140 + shift);
  }
  if (tool_probe->getBoundingBox().intersectsRect(valve_probe->getBoundingBox())) {
    air_sparks->resetSystem();
    if (hand_tyre_fill) hand_tyre_fill->HideArrow();
    // Only the picture snaps to the valve. The probe stays with the finger, so moving the finger
    // away still breaks the contact.
    pump->setPosition(Design().at(kPumpOnValve));
    count_label->setVisible(true);
    // Scheduling it again while it runs keeps the running timer.
    if (!isScheduled(&bus_tyre_fill_popup::fill_Air)) schedule(&bus_tyre_fill_popup::fill_Air, 0.1f);
  } else {
    stopPumping();
  }
}

// Runs on every move with the nozzle off the valve, not just on the first. That does no harm,
// since each level fallBack sets is one it leaves as it is.
void bus_tyre_fill_popup::stopPumping() {
  AudioEngine::getInstance()->stopEffect(pumping_clip_id);
  fallBack();
  air_sparks->stopSystem();
  showCount();
  gauge->stopAllActions();
  unschedule(&bus_tyre_fill_popup::fill_Air);
  // Drops the guard too, so the next contact starts the clip at once instead of waiting out the
  // old delay.
  board_picture->stopAllActions();
}

// Lets the count fall to the start of its range: 30 becomes 0, 37 becomes 31 and 45 becomes 41.
// The tyre goes flat only in the first case; from 31 on it keeps its height, so later contact
// pumps on from there.
void bus_tyre_fill_popup::fallBack() {
  if (pump_count <= 30) {
    pump_count = 0;
    gauge->setTexture(gaugeStep(1));
    for (Sprite* tyre : {whole_tyre, damaged_tyre}) tyre->runAction(ScaleTo::create(0.1f, 1.0f, kFlatHeight));
  } else if (pump_count <= 40) {
    pump_count = 31;
    gauge->setTexture(gaugeStep(2));
  } else {
    pump_count = 41;
    gauge->setTexture(gaugeStep(3));
  }
}

void bus_tyre_fill_popup::showCount() { count_label->setString(std::to_string(pump_count)); }

void bus_tyre_fill_popup::fill_Air(float) {
  const Design d;
  // The delay on board_picture stands for the playing clip. While it runs no second copy is
  // started, so unbroken pumping replays the sound about every 31 ticks.
  if (board_picture->getNumberOfRunningActions() == 0) {
    pumping_clip_id = play_effect("Airblow.ogg");
    board_picture->runAction(DelayTime::create(3.05f));
  }
  ++pump_count;
  gauge->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.1f, 0.9f * d.fx, 0.9f * d.fy),
                                                          ScaleTo::create(0.1f, d.fx, d.fy), nullptr)));
  showCount();
  if (pump_count >= 31 && pump_count <= 40) {
    gauge->setTexture(gaugeStep(2));
    // From here the count cannot drop below 31 except by a burst, so burst is the one place that
    // makes the damaged tyre visible again.
    damaged_tyre->runAction(FadeOut::create(0.2f));
    pumped_past_30 = true;
  }
  if (pump_count >= 41) gauge->setTexture(gaugeStep(3));
  // Going from 0.8 to 1.0 in steps of 0.004 takes 50 ticks, so an unbroken run fills the tyre just
  // before the 51st bursts it. The test stops the growth when the count has fallen back and climbs
  // again.
  if (whole_tyre->getScaleY() < 1.0f) {
    const float height = whole_tyre->getScaleY() + kInflateStep;
    whole_tyre->runAction(ScaleTo::create(0.1f, 1.0f, height));
    damaged_tyre->runAction(ScaleTo::create(0.1f, 1.0f, height));
  }
  // After a fall back to 41 only ten more ticks, about 1 s, lead here. Returning keeps the rest of
  // the tick from acting on the count that burst has reset.
  if (pump_count == kBurstTick) {
    burst();
    return;
  }
  // Only a waiting button is lit, so the pulsing starts once and a spent button stays spent.
  if (pump_count >= 30 && pump_count <= 35 && done_button->getOpacity() == kDoneWaiting) {
    done_button->setOpacity(kDoneUsable);
    done_button->runAction(RepeatForever::create(pop_scaling(d.fx, d.fy)));
  }
}

// Puts the pumping stage back to its start while the finger may still be down. Releasing held_tool
// makes the rest of that drag do nothing, so the pump must be picked up again.
void bus_tyre_fill_popup::burst() {
  AudioEngine::getInstance()->stopEffect(pumping_clip_id);
  pumped_past_30 = false;
  burst_sparks->resetSystem();
  pump->setPosition(Design().at(kPumpRest));
  for (Sprite* tyre : {whole_tyre, damaged_tyre}) tyre->runAction(ScaleTo::create(0.1f, 1.0f, kFlatHeight));
  // Brings back the damaged picture that the ticks from 31 on had faded out, covering the whole
  // tyre again.
  damaged_tyre->setOpacity(255);
  pump_count = 0;
  held_tool = kNothing;
  count_label->setString("0");
  gauge->stopAllActions();
  gauge->setTexture(gaugeStep(1));
  unschedule(&bus_tyre_fill_popup::fill_Air);
  // No longer available, unless it was already spent.
  if (!doneSpent()) {
    done_button->setOpacity(kDoneWaiting);
    done_button->stopAllActions();
  }
  air_sparks->stopSystem();
  play_effect("Air out of ball.ogg");
}

// Reached only through the delay set in tapDone.
void bus_tyre_fill_popup::change_scene(float) { Director::getInstance()->popScene(); }
void bus_tyre_fill_popup::KeyBackOn(float) { setKeypadEnabled(true); }
void bus_tyre_fill_popup::viewScale(float) {}
