/*
 * Runs a repair popup as one fixed chain: the screwdriver takes out the bolts, a tap removes the
 * cover, a tap removes the fan, the cut wires are joined, then everything returns and the bolts
 * are screwed back in. Touch handlers choose the action from node tags, driver_locked and
 * screw_back_phase, and each finished stage arms the next from a delayed callback, so the delays
 * must outlast the animations they wait for. step_count is shared by the three counting stages and
 * goes back to zero after each. The last bolt spins the fan and pops the scene.
 */
#include "rooms/laboratory/Laboratory_fan_wire_repair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/screw_driver_animation.h"
#include "common/setting_panel.h"
#include "common/wire_join.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

// Both globals are filled when init() attaches the overlay and released by the destructor. Uses
// elsewhere test them for null first, and new ones should too.
Hand_Indication* Laboratory_fan_wire = nullptr;
setting_panel* setting_Laboratory_fan_wire = nullptr;

namespace {

using Popup = Laboratory_fan_wire_repair;

const Vec2 kParking(1e8f, 1e8f);
constexpr int B = Popup::kBolts;
constexpr int W = Popup::kWires;

// Bolts, their undersides and screw points in the panel's space; the rest in the popup's.
const Vec2 kBoltTable[B + 1] = {{}, {347, 555}, {673, 556}, {347, 226}, {674, 226}};
// The undersides sit 12 to 17 below their bolts, so they stay visible under the heads while
// turning.
const Vec2 kBoltDownTable[B + 1] = {{}, {347, 542}, {673, 541}, {347, 210}, {674, 209}};
// Where the bolts land on their way back. It differs from the starting table by at most 2 units,
// for example x 674 against 672 for bolt 4.
const Vec2 kScrewTable[B + 1] = {{}, {347, 555}, {672, 556}, {346, 226}, {672, 226}};
// These are positions of the driver's top-left corner, not of its tip, which is why they lie up
// and to the left of the bolts.
const Vec2 kDriverTable[B + 1] = {{}, {223, 664}, {549, 664}, {223, 334}, {549, 334}};
constexpr float kDriverRaise = 76;
// Already in the popup's space, hence about 70 above the panel's rows: bolt 1 is at y 555 in the
// panel and its hint at 626 here.
const Vec2 kHintTable[B + 1] = {{}, {347, 626}, {673, 626}, {346, 295}, {672, 298}};
const Vec2 kWireTable[W + 1] = {{}, {524, 413}, {502, 431}, {522, 346}};
const Vec2 kEndATable[W + 1] = {{}, {499, 521}, {452, 491}, {477, 426}};
const Vec2 kEndBTable[W + 1] = {{}, {543, 463}, {545, 515}, {590, 452}};

// How one loose screw lies on the tray. The scale multiplies the design scale, and mirrored flips
// the picture left to right.
struct TrayPose {
  Vec2 at;
  float rotation;
  float scale;
  bool mirrored;
};
const TrayPose kTrayTable[B + 1] = {
    {}, {{365, 61}, 10, 1, false}, {{299, 55}, -10, 1, false}, {{271, 72}, 0, 0.8f, true}, {{225, 55}, 10, 1, true}};
constexpr float kTrayRaise = 123;

const Vec2 kDriverHome(60, 395);
// From the driver's top-left corner to its tip. With design scale 1, a touch at (223, 740), the
// resting point for bolt 1 once raised by 76, puts the tip at (351, 629), right by that bolt's
// hint point (347, 626).
const Vec2 kTipOffset(128, -111);
const Vec2 kHandStart(99, 356);
// One design width left of the centre: 512 - 1024 = -512. The cover and the fan slide here and
// later come back from here.
const Vec2 kOffPanel(-512, 384);
const char* const kDriverFrame1 = "screw_driver_1.png";
const char* const kDriverFrame2 = "screw_driver_2.png";

FiniteTimeAction* panelEntry() { return SoundAction::create("Panel Entry.ogg", 0.5f); }

// The bolt's underside turning: two pictures, 0.2 s each, three times.
Animate* boltDownTurn() {
  return Animate::create(
      Animation::create({"Laboratory_wire_bolt_down.png", "Laboratory_wire_bolt_down_1.png"}, 0.2f, 3));
}

// Gives wire_join views of the popup's own arrays, not copies, so a board is built afresh for each
// call and must not outlive the popup.
wire_join::Board board(const Popup* p) {
  wire_join::Board b;
  b.parts = p->wire_parts;
  b.endsA = p->wire_ends_a;
  b.endsB = p->wire_ends_b;
  b.count = W;
  b.probe = p->tip_probe;
  b.sparks = p->wire_spark;
  return b;
}

}  // namespace

Scene* Laboratory_fan_wire_repair::createScene() { return scene_frame::create_scene<Laboratory_fan_wire_repair>(); }

// Leaving through the exit popup while a finger still holds a wire would leave the crackle
// looping on the next screen for good; the held wire's loop ends with the popup.
Laboratory_fan_wire_repair::~Laboratory_fan_wire_repair() {
  if (held_wire > 0) AudioEngine::getInstance()->stopEffect(sound_id);
  // The globals name this popup's overlay and hand only while it lives.
  scene_frame::release_globals(this, Laboratory_fan_wire, setting_Laboratory_fan_wire);
}

bool Laboratory_fan_wire_repair::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 101;
  overlay.hand_z = 10;
  overlay.hand_first = true;
  // Must come before the hint at the end of init(), which needs the hand this call sets.
  scene_frame::attach_overlay(this, overlay, setting_Laboratory_fan_wire, Laboratory_fan_wire);

  popup_opening::Config opening;
  opening.background = "Laboratory_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.panelAt = Vec2(0, 70);
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim_sprite = opened.dim;
  panel_layer = opened.panel;

  panel_frame = add_sprite(panel_layer, "Laboratory_fan_panal.png", Vec2(512, 384), Placement().ownScale());
  black_part = add_sprite(panel_layer, "Laboratory_black_part_2.png", Vec2(512, 384), Placement().ownScale().scaled(0.7f));

  // The pictures belong to the panel and the end markers to the popup, so the two tables are in
  // different spaces. The wires start at 0.7 and grow to full size when the cover comes off.
  for (int k = 1; k <= W; ++k) {
    wire_parts[k] = add_sprite(panel_layer, numbered("Laboratory_wire_cut_Part_%d.png", k), kWireTable[k],
                               Placement().ownScale().scaled(0.7f));
    wire_parts[k]->setOpacity(wire_join::kCut);

    // The end markers only serve as boxes: under the background, where nothing shows them.
    end_a_points[k] = d.at(kEndATable[k]);
    end_b_points[k] = d.at(kEndBTable[k]);
    wire_ends_a[k] = wire_join::add_end(this, end_a_points[k], -1);
    wire_ends_b[k] = wire_join::add_end(this, end_b_points[k], -1);
  }

  fan = add_sprite(panel_layer, "Laboratory_fan.png", Vec2(512, 384));
  up_part_1 = add_sprite(panel_layer, "Laboratory_up_part_1.png", Vec2(512, 384));

  for (int i = 1; i <= B; ++i) {
    screw_points[i] = d.at(kScrewTable[i]);
    // The raise is added after the design conversion, so it is a plain offset in popup units.
    driver_points[i] = d.at(kDriverTable[i]) + Vec2(0, kDriverRaise);
    hint_points[i] = d.at(kHintTable[i]);
    // Underside and bolt share z 0, so the order of adding decides which is in front: the
    // underside goes in first and the bolt covers it.
    bolt_downs[i] = Sprite::create("Laboratory_wire_bolt_down.png");
    bolt_downs[i]->setPosition(d.at(kBoltDownTable[i]));
    bolt_downs[i]->setScale(d.fx, d.fy);
    panel_layer->addChild(bolt_downs[i], 0);
    bolts[i] = Sprite::create("Laboratory_wire_bolt.png");
    bolts[i]->setPosition(d.at(kBoltTable[i]));
    bolts[i]->setScale(d.fx, d.fy);
    panel_layer->addChild(bolts[i], 0);
  }
  up_part_2 = add_sprite(panel_layer, "Laboratory_up_part_2.png", Vec2(512, 384));

  screw_driver_home = d.at(kDriverHome);
  screw_driver = Sprite::create(kDriverFrame1);
  screw_driver->setAnchorPoint(Vec2(0, 1));  // its top-left corner sits on its position
  screw_driver->setScale(d.fx, d.fy);
  // Starts 300 left of home and slides in after 1.1 s, once the panel has had time to open.
  screw_driver->setPosition(screw_driver_home - Vec2(300, 0));
  addChild(screw_driver, 0);
  screw_driver->runAction(
      Sequence::create(DelayTime::create(1.1), MoveTo::create(0.5, screw_driver_home), panelEntry(), nullptr));

  // An invisible box for hit tests, shared by the driver's tip and the wire joining. Turning it 45
  // degrees widens its bounding box: a square picture of side 10 gives 10 x 1.2 x 1.41, about 17.
  tip_probe = Sprite::create("dummy_dot.png");
  tip_probe->setVisible(false);
  tip_probe->setScale(1.2f);
  tip_probe->setRotation(45);
  addChild(tip_probe, 100);
  wire_spark = wire_join::add_sparks(this);
  tray = Sprite::create("Laboratory_tray.png");
  tray->setPosition(d.at(-500, 165));
  tray->setScale(d.fx, d.fy);
  addChild(tray, 0);
  // The screws are children of the popup, not of the tray, so they don't travel with it. They wait
  // hidden at their final spots, and plate_out() has to hide them separately.
  for (int i = 1; i <= B; ++i) {
    const TrayPose& pose = kTrayTable[i];
    tray_screws[i] = Sprite::create("Laboratory_Plate_Screw.png");
    tray_screws[i]->setPosition(d.at(pose.at) + Vec2(0, kTrayRaise));
    tray_screws[i]->setRotation(pose.rotation);
    tray_screws[i]->setScale(pose.scale * d.fx, pose.scale * d.fy);
    tray_screws[i]->setFlippedX(pose.mirrored);
    tray_screws[i]->setVisible(false);
    addChild(tray_screws[i], 0);
  }
  hint_skeleton = scene_frame::add_hint_skeleton(this, 0);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  if (Laboratory_fan_wire) Laboratory_fan_wire->OneWayMove(d.at(kHandStart), hint_points[1], 0, 2.0f, 0.4f, -1);
  return true;
}

// Bolts live in the panel and touches in the popup, so the centre goes through world space. The
// size is the picture's own, which keeps the box the same however far the bolt has turned.
Rect Laboratory_fan_wire_repair::boltBox(int bolt) const {
  const Sprite* b = bolts[bolt];
  const Vec2 centre = convertToNodeSpace(panel_layer->convertToWorldSpace(b->getPosition()));
  const Size size = b->getContentSize();
  return Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

// Converts two opposite corners of the node's box and rebuilds the rectangle from their minimum
// and distance, so it stays valid if an axis comes out reversed. It assumes the panel isn't
// rotated against the popup.
Rect Laboratory_fan_wire_repair::panelBox(const Node* node) const {
  const Rect b = node->getBoundingBox();
  const Vec2 lo = convertToNodeSpace(panel_layer->convertToWorldSpace(Vec2(b.getMinX(), b.getMinY())));
  const Vec2 hi = convertToNodeSpace(panel_layer->convertToWorldSpace(Vec2(b.getMaxX(), b.getMaxY())));
  return Rect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y));
}

// --- touches --------------------------------------------------------------------------------

bool Laboratory_fan_wire_repair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  bool staged = true;
  // The driver is tested first, so it wins where it overlaps the cover or the fan. driver_locked
  // takes it out of play from the last bolt opened until the bolts are back.
  if (screw_driver->getBoundingBox().containsPoint(touch_point) && !driver_locked) {
    if (setting_Laboratory_fan_wire) setting_Laboratory_fan_wire->Hide_Panal();
    // The mode survives the release of the driver and is cleared once the fourth bolt is done.
    // Until then a drag means the driver; afterwards the same handlers serve the wires.
    driver_mode = 1;
    is_dragging = true;
    play_effect("tap button.ogg");
    if (Laboratory_fan_wire) Laboratory_fan_wire->HideHand();
    check_indication();
  } else if (panelBox(up_part_1).containsPoint(touch_point) && up_part_1->getTag() == kArmedTag) {
    tap_cover();
  } else if (panelBox(fan).containsPoint(touch_point) && fan->getTag() == kArmedTag) {
    tap_fan();
  } else {
    staged = false;
  }
  // A touch that acted on a stage picks no wire: the fan tap freezes input for 1.2 s, and a wire
  // picked with it would keep its crackle looping and stay held if the finger lifted meanwhile.
  if (!staged && fan->getTag() == kDoneTag) {
    // The fan's done tag is what opens the wire stage; pick() returns 0 when the touch meets no
    // wire it can take.
    if (const int k = wire_join::pick(board(this), touch_point)) pick_wire(k);
  }
  return true;
}

void Laboratory_fan_wire_repair::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!is_dragging) return;
  if (driver_mode == 1) {
    screw_drag();
  } else if (held_wire > 0) {
    spark_drag();
  }
}

void Laboratory_fan_wire_repair::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (setting_Laboratory_fan_wire) setting_Laboratory_fan_wire->Show_Panal();
  AudioEngine::getInstance()->stopEffect(sound_id);
  // Still dragging means no bolt has caught the driver, so it jumps home. If one has, is_dragging
  // is already false and the release leaves the turning animation alone.
  if (is_dragging && driver_mode == 1) {
    if (Laboratory_fan_wire) Laboratory_fan_wire->HideArrow();
    screw_driver->setPosition(screw_driver_home);
    is_dragging = false;
  }
  if (is_dragging && driver_mode != 1 && held_wire >= 1) {
    wire_join::release(board(this), sound_id);  // the markers stay on their homes
    held_wire = 0;
    is_dragging = false;
  }
}

// --- stages 1 and 5: the screwdriver --------------------------------------------------------

void Laboratory_fan_wire_repair::screw_drag() {
  // The finger holds the driver by its corner, so the hit test uses the probe at the tip instead
  // of the touch point.
  tip_probe->setPosition(touch_point + kTipOffset);
  screw_driver->setPosition(touch_point);
  const Rect tip = tip_probe->getBoundingBox();
  // The same armed tag means "taken out": such a bolt is skipped while opening and wanted while
  // closing. Each handler changes the tag at once, so a bolt can't count twice in one phase. Where
  // the tip meets two bolts, the lower index wins.
  for (int i = 1; i <= B; ++i) {
    if (!tip.intersectsRect(boltBox(i))) continue;
    const int tag = bolts[i]->getTag();
    if (tag != kArmedTag && !screw_back_phase) {
      // Ends the drag before the animation starts, so later moves of this touch can't pull the
      // driver off the bolt. The player has to pick it up again for the next one.
      is_dragging = false;
      open_screw(i);
      return;
    }
    if (tag == kArmedTag && screw_back_phase) {
      is_dragging = false;
      close_screw(i);
      return;
    }
  }
}

// Timeline for one bolt: from 0 to 1.0 s it turns and rises 20 with the driver, then it takes the
// loose-screw picture and flies to the tray, arriving at 1.5 s. There it hides just as the waiting
// tray screw shows, so the two look like one.
void Laboratory_fan_wire_repair::open_screw(int i) {
  const Design d;
  plate_in();
  if (Laboratory_fan_wire) Laboratory_fan_wire->HideArrow();
  Sprite* bolt = bolts[i];
  bolt->setTag(kArmedTag);

  screw_driver_animation();
  screw_driver->setPosition(driver_points[i]);
  screw_driver->runAction(Sequence::create(MoveTo::create(1.0, driver_points[i] + Vec2(0, 20)),
                                           MoveTo::create(0.2, screw_driver_home), nullptr));
  bolt->runAction(Spawn::create(RotateBy::create(1.0, 180), MoveBy::create(1.0, Vec2(0, 20)), nullptr));
  bolt_downs[i]->runAction(boltDownTurn());
  bolt_downs[i]->runAction(Sequence::create(MoveBy::create(1.0, Vec2(0, 20)), Hide::create(), nullptr));
  play_effect("Pluck.ogg");
  runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([] { play_effect("Screw.ogg"); }), nullptr));
  if (Laboratory_fan_wire) Laboratory_fan_wire->Particle(bolt->getPosition(), 1.0f, false);
  ++step_count;

  const Vec2 onTray = tray_screws[i]->getPosition();
  bolt->runAction(Sequence::create(DelayTime::create(1.0),
                                   CallFunc::create([bolt] { bolt->setTexture("Laboratory_Plate_Screw.png"); }),
                                   MoveTo::create(0.5, onTray), Hide::create(), nullptr));
  tray_screws[i]->runAction(Sequence::create(DelayTime::create(1.5), Show::create(), nullptr));

  // Last bolt out. The cover is armed after 2.0 s, when the last screw has been on the tray for
  // half a second, and the tray leaves at the same moment.
  if (step_count == B) {
    screw_driver->runAction(Sequence::create(DelayTime::create(1.1),
                                             MoveTo::create(0.5, screw_driver_home - Vec2(500, 0)), panelEntry(),
                                             nullptr));
    driver_locked = true;
    const Vec2 centre = d.at(512, 384);
    runAction(Sequence::create(DelayTime::create(2.0), CallFunc::create([this, centre] {
                                 up_part_1->setTag(kArmedTag);
                                 show_hint(centre, "Animation_2", 0);
                                 plate_out();
                               }),
                               nullptr));
    // The counter is needed next for the wires, and the mode must leave 1 or onTouchesMoved()
    // would never reach the wire branch.
    step_count = 0;
    driver_mode = 0;
  }
}

// Undoes open_screw() by moving 20 down. Bolt 1's underside went from 542 to 562 and returns to
// 542; the bolt itself was set down 20 above its screw point and sinks onto it. The tray isn't
// called, as it has already left.
void Laboratory_fan_wire_repair::close_screw(int i) {
  const Design d;
  if (Laboratory_fan_wire) Laboratory_fan_wire->HideArrow();
  Sprite* bolt = bolts[i];
  bolt->setTag(kScrewedTag);

  screw_driver_animation();
  screw_driver->setPosition(driver_points[i] + Vec2(0, 20));
  screw_driver->runAction(Sequence::create(MoveTo::create(1.0, driver_points[i] - Vec2(0, 20)),
                                           MoveTo::create(0.2, screw_driver_home), nullptr));
  bolt->runAction(Spawn::create(RotateBy::create(1.0, 180), MoveBy::create(1.0, Vec2(0, -20)), nullptr));
  bolt_downs[i]->runAction(boltDownTurn());
  bolt_downs[i]->runAction(Sequence::create(MoveBy::create(1.0, Vec2(0, -20)), Hide::create(), nullptr));
  play_effect("Pluck.ogg");
  runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([] { play_effect("Screw.ogg"); }), nullptr));
  if (Laboratory_fan_wire) Laboratory_fan_wire->Particle(bolt->getPosition(), 1.0f, false);
  ++step_count;

  // The last turn ends at 1.0 s, then the fan spins for 2.0 s before the pop, 3.0 s in total.
  // Locking the driver keeps a further grab from disturbing this ending.
  if (step_count == B) {
    const Vec2 centre = d.at(512, 384);
    const Vec2 away = screw_driver_home - Vec2(500, 0);
    runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this, centre, away] {
                                 fan->runAction(RepeatForever::create(RotateBy::create(1.0, 360)));
                                 if (Laboratory_fan_wire) Laboratory_fan_wire->Particle(centre, 1.1f, true);
                                 screw_driver->runAction(MoveTo::create(0.5, away));
                               }),
                               DelayTime::create(2.0), CallFunc::create([] { Director::getInstance()->popScene(); }),
                               nullptr));
    step_count = 0;
    driver_locked = true;
    driver_mode = 0;
  }
}

void Laboratory_fan_wire_repair::screw_driver_animation() {
  screwdriver::run(screw_driver, kDriverFrame1, kDriverFrame2);
}

// Points at the first bolt by index that screw_drag() would accept now, using the same tag and
// phase test; change both together. In the closing phase bolts stand 20 higher, and so does the
// arrow.
void Laboratory_fan_wire_repair::check_indication() {
  if (driver_locked || !Laboratory_fan_wire) return;
  for (int i = 1; i <= B; ++i) {
    const int tag = bolts[i]->getTag();
    if (!screw_back_phase && tag != kArmedTag) {
      Laboratory_fan_wire->ArrowHint(hint_points[i], 0, 0, 0.4f, -1);
      return;
    }
    if (screw_back_phase && tag == kArmedTag) {
      Laboratory_fan_wire->ArrowHint(hint_points[i] + Vec2(0, 20), 0, 0, 0.4f, -1);
      return;
    }
  }
}

// Called again for each bolt taken out. The target is absolute, so a tray already in place stays
// there.
void Laboratory_fan_wire_repair::plate_in() {
  const Design d;
  tray->runAction(MoveTo::create(0.1, d.at(146, 161)));
}

// The unused float lets scheduleOnce() call it. The screws vanish after 0.1 s, the moment the tray
// has finished sliding away.
void Laboratory_fan_wire_repair::plate_out(float) {
  const Design d;
  tray->runAction(MoveTo::create(0.1, d.at(-500, 161)));
  for (int i = 1; i <= B; ++i)
    tray_screws[i]->runAction(Sequence::create(DelayTime::create(0.1), Hide::create(), nullptr));
}

// --- stages 2 and 3: the cover and the fan --------------------------------------------------

void Laboratory_fan_wire_repair::tap_cover() {
  const Design d;
  play_effect("tap button.ogg");
  hide_hint();
  // Changing the tag right away makes a second tap on the sliding cover do nothing.
  up_part_1->setTag(kDoneTag);
  up_part_1->runAction(Spawn::create(MoveTo::create(0.5, d.at(kOffPanel)), panelEntry(), nullptr));
  up_part_2->setVisible(false);
  for (int i = 1; i <= B; ++i) {
    bolt_downs[i]->setVisible(false);
    bolts[i]->setVisible(false);
  }
  scale_wire_popup();
  const Vec2 centre = d.at(512, 384);
  // The fan is armed at 1.6 s, well after the cover's 0.5 s slide and the 0.3 s zoom.
  runAction(Sequence::create(DelayTime::create(1.6), CallFunc::create([this, centre] {
                               fan->setTag(kArmedTag);
                               show_hint(centre, "Animation_2", 0);
                             }),
                             nullptr));
  if (Laboratory_fan_wire) Laboratory_fan_wire->Particle(centre, 0.1f, false);
}

// Zooms in on the wiring. wire_complete() restores the values from before, 0.7 for the wires and
// the black part and 1.0 for the fan, so the two must be kept in step.
void Laboratory_fan_wire_repair::scale_wire_popup() {
  black_part->runAction(ScaleTo::create(0.3, 1.0f));
  for (int k = 1; k <= W; ++k) wire_parts[k]->runAction(ScaleTo::create(0.3, 1.0f));
  fan->runAction(ScaleTo::create(0.3, 1.3f));
}

void Laboratory_fan_wire_repair::tap_fan() {
  const Design d;
  hide_hint();
  play_effect("tap button.ogg");
  fan->setTag(kDoneTag);
  fan->runAction(Spawn::create(MoveTo::create(0.5, d.at(kOffPanel)), panelEntry(), nullptr));
  if (Laboratory_fan_wire) {
    Laboratory_fan_wire->Particle(d.at(512, 384), 0.1f, false);
    Laboratory_fan_wire->OneWayMove(end_a_points[1], end_b_points[1], 0, 1.0f, 0.4f, -1);
  }
  // This switches off the director's dispatcher, so input stops for the whole program and not just
  // this popup; the scheduled Touch_Enable() has to follow.
  Touch_Disable();
  scheduleOnce(&Laboratory_fan_wire_repair::Touch_Enable, 1.2f);
}

// --- stage 4: the wires ---------------------------------------------------------------------

void Laboratory_fan_wire_repair::pick_wire(int k) {
  held_wire = k;
  is_dragging = true;
  hide_hint();
  // Keeps the id of the looping crackle, which the touch end and the destructor need to stop it.
  sound_id = wire_join::take(board(this), k, touch_point, Laboratory_fan_wire, setting_Laboratory_fan_wire);
}

void Laboratory_fan_wire_repair::spark_drag() {
  // The join clip's id replaces the loop's, so the next touch end stops it too.
  if (!wire_join::reach(board(this), held_wire, touch_point, "Laboratory_wire_full_Part_%d.png", sound_id,
                        Laboratory_fan_wire))
    return;
  // Ends the drag at the join, so further moves of the same touch can't count this wire again.
  is_dragging = false;
  if (++step_count == W) {
    wire_complete();
    step_count = 0;
  }
}

void Laboratory_fan_wire_repair::wire_complete() {
  const Design d;
  AudioEngine::getInstance()->stopEffect(sound_id);
  const Vec2 centre = d.at(512, 384);
  // The fan is back at 0.5 s and the cover follows until 1.0 s, so the cover never arrives first.
  // Both keep their done tags, so they can't be tapped away again.
  fan->runAction(Spawn::create(MoveTo::create(0.5, centre), panelEntry(), nullptr));
  up_part_1->runAction(Sequence::create(DelayTime::create(0.5),
                                        Spawn::create(MoveTo::create(0.5, centre), panelEntry(), nullptr), nullptr));
  // At 1.0 s the zoom is undone and the tray brings the screws; at 2.0 s the bolts start to fly
  // back.
  runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] {
                               black_part->runAction(ScaleTo::create(0.3, 0.7f));
                               for (int k = 1; k <= W; ++k) wire_parts[k]->runAction(ScaleTo::create(0.3, 0.7f));
                               fan->runAction(ScaleTo::create(0.3, 1.0f));
                               plate_in();
                               for (int i = 1; i <= B; ++i)
                                 tray_screws[i]->runAction(
                                     Sequence::create(DelayTime::create(0.1), Show::create(), nullptr));
                             }),
                             DelayTime::create(1.0), CallFunc::create([this] { apply_blot(); }), nullptr));
}

// Sends the bolts back one after another, each starting 0.2 s after the one before: bolt 1 flies
// from 0.2 to 0.7 s, bolt 4 from 0.8 to 1.3 s. Its tray screw hides at takeoff and its underside
// shows at landing.
void Laboratory_fan_wire_repair::apply_blot() {
  for (int i = 1; i <= B; ++i) {
    const double delay = 0.2 * i;
    Sprite* bolt = bolts[i];
    // An absolute angle, which drops the half turn gained while opening.
    bolt->setRotation(-90);
    bolt->runAction(Sequence::create(DelayTime::create(delay), Show::create(),
                                     MoveTo::create(0.5, screw_points[i] + Vec2(0, 20)), CallFunc::create([this, bolt] {
                                       bolt->setTexture("Laboratory_wire_bolt.png");
                                       play_effect("Pluck.ogg");
                                       driver_locked = false;
                                       // From here the armed tags left from the opening mark bolts
                                       // to be closed. The first landing sets this and the later
                                       // ones repeat it harmlessly; the driver is still off screen
                                       // until 2.5 s.
                                       screw_back_phase = true;
                                     }),
                                     nullptr));
    bolt_downs[i]->runAction(
        Sequence::create(DelayTime::create(delay), DelayTime::create(0.5), Show::create(), nullptr));
    tray_screws[i]->runAction(Sequence::create(DelayTime::create(delay), Hide::create(), nullptr));
    up_part_2->runAction(Sequence::create(DelayTime::create(1.0), Show::create(), nullptr));
  }
  // By 2.5 s the last bolt has been down for over a second, so the tray leaves empty while the
  // driver slides in, ready at 3.0 s.
  scheduleOnce(&Laboratory_fan_wire_repair::plate_out, 2.5f);
  screw_driver->runAction(
      Sequence::create(DelayTime::create(2.5), MoveTo::create(0.5, screw_driver_home), panelEntry(), nullptr));
  const Design d;
  if (Laboratory_fan_wire) Laboratory_fan_wire->OneWayMove(d.at(kHandStart), hint_points[1], 0, 3.1f, 0.4f, -1);
}

// --- the popup's own hint hand and the usual frame ------------------------------------------

void Laboratory_fan_wire_repair::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}

void Laboratory_fan_wire_repair::hide_hint() { hint_hand::hide_hint(hint_skeleton); }

void Laboratory_fan_wire_repair::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}

void Laboratory_fan_wire_repair::onKeyReleased(KeyCode, Event*) {}
void Laboratory_fan_wire_repair::KeyBackOn(float) { setKeypadEnabled(true); }
void Laboratory_fan_wire_repair::viewScale(float) {}
void Laboratory_fan_wire_repair::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Laboratory_fan_wire_repair::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Laboratory_fan_wire_repair::Tap_Sound() { play_effect("tap button.ogg"); }
void Laboratory_fan_wire_repair::appriciation() {}

void Laboratory_fan_wire_repair::wrong_appriciation() { play_random_wrong_appriciation(); }

void Laboratory_fan_wire_repair::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
