/*
 * Runs a bus cleaning room as a fixed chain of steps: litter into the bin, sponge, shower, towel,
 * two loose parts, spray can on the scratches, engine repair under the bonnet, lamp board, tyre
 * popup, then the decoration scene. A press picks the tool or part whose step is open, moves drive
 * it, and the step's end arms the next one. Progress lives in node tags, the three wash flags and
 * the opacity of litter and scratches. The held flag and selected_tool tie press, move and release
 * together; a step that completes in mid-drag clears held, so the later release does not send its
 * tool home again.
 */
#include "christmas/bus/Christmas_BusCleanView.h"

#include <string>
#include <vector>

#include "app/BridgeClass.h"
#include "christmas/bus/Chrm_BusDecoration.h"
#include "christmas/bus/Chrm_BusTyreRepair.h"
#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/christmas_dustbin.h"
#include "common/design.h"
#include "common/effects.h"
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
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* Christmas_BusCleanView_Setting = nullptr;
// Slot 0 stays unused: hands are numbered from 1 up to kHands, and the slots above that stay null.
// Read them through hand(), which covers both cases.
Hand_Indication* hnd_BusCleanView[30] = {};

// A spot far outside the scene. Nodes put here can neither be pressed nor overlap a target, which
// matters because a hidden node still has a bounding box.
const Vec2 Christmas_BusCleanView::kParking(1e8f, 1e8f);

namespace {

using Room = Christmas_BusCleanView;

constexpr int kEndless = -1;
constexpr const char* kClick = "general_click.mp3";

// Entry 0 is a filler, so that the index equals the number in the picture's file name. The scratch
// table below follows the same rule.
const Vec2 kLitterHomes[Room::kLitter + 1] = {{},         {824, 221}, {34, 416},  {200, 193}, {540, 347},
                                              {172, 329}, {430, 432}, {907, 323}, {989, 222}};
const Vec2 kScratchSpots[Room::kScratches + 1] = {{}, {705, 280}, {678, 625}, {351, 424}, {524, 344}};

const Vec2 kSpongeHome(889, 202), kShowerHome(1381, 162), kTowelHome(889, 202), kCanHome(1381, 162);
const Vec2 kToolHome(889, 202), kLampPartHome(778, 401);
const Vec2 kBinIn(390, 160), kBinOut(-1500, 160), kBinHint(390, 193), kBinArrow(441, 259);
const Vec2 kWashSparkle(572, 390), kWashHintEnd(471, 373);

void stopEffects() { AudioEngine::getInstance()->stopAllEffects(); }
void stopClip(unsigned id) { AudioEngine::getInstance()->stopEffect(id); }
// Returns the id of the looping clip. Callers keep it in clip_id, since stopClip needs it to end
// the loop.
unsigned loopClip(const std::string& file) {
  return AudioEngine::getInstance()->playEffect(file, true, 1.0f, 0.0f, 1.0f);
}

void sparkle(Vec2 at, float delay) {
  if (Christmas_BusCleanView_Setting) Christmas_BusCleanView_Setting->Particle1(at, delay, false, 0);
}

// The bounding box is in the coordinates of the node's parent, so p must be too: touch_point for
// nodes of the room, board_point for the lamp part, which is a child of the lamp board.
bool holds(const Node* node, Vec2 p) { return node->getBoundingBox().containsPoint(p); }

// A tool leaves (or comes in) with the entry clip alongside.
FiniteTimeAction* glide(float seconds, Vec2 to) {
  // The sound action gets the same duration as the move, so the pair ends together after the given
  // seconds and can be chained in a Sequence.
  return Spawn::create(MoveTo::create(seconds, to), SoundAction::create("entry_Sound.ogg", seconds), nullptr);
}

}  // namespace

Scene* Christmas_BusCleanView::createScene() { return scene_frame::create_scene<Christmas_BusCleanView>(); }

Christmas_BusCleanView::~Christmas_BusCleanView() {
  scene_frame::release_globals(this, Christmas_BusCleanView_Setting);
  for (Hand_Indication*& h : hnd_BusCleanView) scene_frame::release_globals(this, h);
}

// Gives null for a number outside 1 to 29 and for a slot without a hand, so callers test the
// result instead of the index.
Hand_Indication* Christmas_BusCleanView::hand(int k) const { return k >= 1 && k < 30 ? hnd_BusCleanView[k] : nullptr; }

bool Christmas_BusCleanView::init() {
  if (!Layer::init()) return false;
  const Design d;
  litter_left = kLitter;

  // The overlay (top-right column), then nine hands.
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 1000;
  scene_frame::attach_overlay(this, overlay, Christmas_BusCleanView_Setting);
  for (int k = 1; k <= kHands; ++k) {
    hnd_BusCleanView[k] = Hand_Indication::create();
    if (hnd_BusCleanView[k]) addChild(hnd_BusCleanView[k], 50);
  }

  // The scene, in its drawing order.
  background = add_sprite(this, "Chrm_BV_Background.png", Vec2(512, 384), Placement().ownScale());
  snowfall = ParticleSystem::create("partSnowBusback.plist");
  snowfall->setPosition(d.at(512, 778));
  snowfall->setPositionType(ParticleSystem::PositionType::Grouped);
  addChild(snowfall, 0);
  bus_shadow = add_sprite(this, "Chrm_BV_BusShadow.png", Vec2(502, 184), Placement().ownScale());
  loose_part_2 = add_sprite(this, "Chrm_BV_BusTap2.png", Vec2(347, 484), Placement().ownScale());
  // The anchor is the pivot of the rotation: the right edge, three tenths of the way up. The part
  // hangs at -10 degrees around that point until fixLoosePart turns it back to 0.
  loose_part_2->setAnchorPoint(Vec2(1, 0.3f));
  loose_part_2->setRotation(-10);
  bus_body = add_sprite(this, "Chrm_BV_UseBus0.png", Vec2(538, 410), Placement().ownScale());
  flat_tyre = add_sprite(this, "Chrm_BV_TypePuncher.png", Vec2(610, 259), Placement().ownScale());
  bus_extra = add_sprite(this, "Chrm_BV_UseExtra1.png", Vec2(541, 282), Placement().ownScale());
  engine = add_sprite(this, "chrm_BV_BonetInside.png", Vec2(456, 449), Placement().ownScale());
  bonnet = add_sprite(this, "chrm_BV_BonetOpen2.png", Vec2(456, 449), Placement().ownScale());
  headlamp = add_sprite(this, "Chrm_BV_LightOFF.png", Vec2(487, 290), Placement().ownScale());
  for (int k = 1; k <= kScratches; ++k)
    scratches[k] = add_sprite(this, numbered("Chrm_BV_BusScrach%d.png", k), Vec2(), Placement().ownScale());
  for (int k = 1; k <= kScratches; ++k) scratches[k]->setPosition(d.at(kScratchSpots[k]));
  // Lies at the same place as the bus body and covers it with dirt. Its opacity shows the progress
  // of the wash: 255 now, 127 after the shower, 0 after the towel.
  dirt_overlay = add_sprite(this, "Chrm_BV_UseDust.png", Vec2(538, 410), Placement().ownScale());
  dirt_overlay->setOpacity(255);
  loose_part_1 = add_sprite(this, "Chrm_BV_BusTap1.png", Vec2(233, 294), Placement().ownScale());
  loose_part_1->setAnchorPoint(Vec2(0, 1));
  smoke = add_sprite(this, "Chrm_Bv_SmokeAnim1.png", Vec2(422, 445), Placement().ownScale());
  smoke->setVisible(false);
  // Nodes of equal z are drawn in the order they were added, so the spots are created here, after
  // the dirt and before the tools. The rest of the wash set-up has to wait until the tools exist.
  createWashSpots();
  for (int n = 1; n <= kLitter; ++n) {
    litter[n] =
        add_sprite(this, numbered("canteen_fridge_dirt_%d.png", n), kLitterHomes[n], Placement().atZ(1).ownScale());
  }
  for (int n : {1, 5}) litter[n]->setScale(0.85f);
  for (int n : {7, 8}) litter[n]->setScale(0.8f);
  // Waits one canvas width to the right of its home, at x 1913, until the last piece of litter is
  // binned. The shower and the spray can wait two widths out, so the shower starts at 1381 + 2048
  // = 3429.
  sponge = add_sprite(this, "spanch_thamb.png", Vec2(1024 + kSpongeHome.x, kSpongeHome.y), Placement().ownScale());
  soap_particle = ParticleSystem::create("bubblesSoap.plist");
  soap_particle->setPosition(d.at(601, 306));
  soap_particle->setScale(d.fx, d.fy);
  soap_particle->stopSystem();
  addChild(soap_particle, 10);
  shower = add_sprite(this, "bus_shower.png", Vec2(kShowerHome.x + 2 * 1024, kShowerHome.y), Placement().ownScale());
  water_particle = ParticleSystem::create("Water_Particle.plist");
  water_particle->setPosition(10, 265);
  water_particle->stopSystem();
  // As a child of the shower the water follows it without further code; its position is in the
  // shower's own coordinates, and z -1 draws it behind the shower's picture.
  shower->addChild(water_particle, -1);
  towel = add_sprite(this, "Chrm_BV_UseTowel.png", Vec2(1024 + 888, 210), Placement().ownScale());
  spray_can = add_sprite(this, "Chrm_BV_ColorUse.png", Vec2(kCanHome.x + 2 * 1024, kCanHome.y), Placement().ownScale());
  spray_anim = Sprite::create("Chrm_BV_ColorAnim.png");
  spray_anim->setPosition(5, 356);
  spray_anim->setAnchorPoint(Vec2(0, 1.875f));
  // The spray is a child of the can and moves with it. Its two pictures alternate every 0.2 s from
  // here on, whether or not the can is held.
  spray_can->addChild(spray_anim);
  spray_anim->runAction(RepeatForever::create(
      Animate::create(Animation::create({"Chrm_BV_ColorAnim.png", "Chrm_BV_ColorAnim1.png"}, 0.2f))));
  repair_tool = add_sprite(this, "Chrm_BV_UseTool5.png", Vec2(1024 + 888, 210), Placement().ownScale());
  christmas_dustbin::Look look;
  look.tintedCounter = true;
  const christmas_dustbin::Bin binParts = christmas_dustbin::add(this, kBinOut, "8", look);
  dustbin = binParts.bin;
  bin_front = binParts.front;
  bin_label = binParts.counter;
  repair_skeleton = SkeletonAnimation::createWithJsonFile("Car Spa.json", "Car Spa.atlas", 1.0f);
  // The repair animation is shown by moving it onto the engine and ended by moving it back here,
  // so its visibility is not switched.
  repair_skeleton->setPosition(kParking);
  repair_skeleton->setScale(d.fx, d.fy);
  repair_skeleton->setTimeScale(0.65f);
  addChild(repair_skeleton, 0);
  stream_probe = add_sprite(this, "dummy_dot.png", Vec2(797, 667), Placement().atZ(-100));
  stream_probe->setVisible(false);
  // An invisible helper whose bounding box stands for the working end of the spray can or the
  // repair tool. Its scale therefore sets how near a tool must come to count as touching.
  contact_probe = add_sprite(this, "CloseNormal.png", Vec2(), Placement().atZ(-55));
  contact_probe->setPosition(kParking);
  contact_probe->setScale(1.8f * d.fx, 1.8f * d.fy * ScaleXY);
  contact_probe->setVisible(false);

  // The tags carry the phases; they start at 0.
  for (Sprite* s : {dustbin, loose_part_1, loose_part_2, bonnet, repair_tool, headlamp, flat_tyre}) s->setTag(0);

  // The litter goes into the bin as in every Christmas room, but it is held 60 window points
  // above the finger (at z 30) and settles lower in the bin, shrunk to 0.3.
  dustbin_phase::Config litterRules = christmas_dustbin::rules();
  litterRules.dragOffset = Vec2(0, 60);
  litterRules.heldZ = 30;
  litterRules.landY = 60;
  litterRules.landYSpan = 81;
  litterRules.landScale = 0.3f;
  bin.setUp(litterRules, dustbin, bin_label);
  setUpWash();
  // Added in the order 1 to kLitter, because the number that pieceAt returns is later used as an
  // index into the litter.
  for (int n = 1; n <= kLitter; ++n) bin.addPiece(litter[n], d.at(kLitterHomes[n]));

  // The bin slides in at once.
  dustbin->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.2f, d.at(kBinIn))),
                                   CallFunc::create([this] { ToolEntry(); }), nullptr));
  scheduleOnce(&Christmas_BusCleanView::setIndication, 3.0f);
  createLampView();
  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

void Christmas_BusCleanView::onKeyReleased(KeyCode, Event*) {}

void Christmas_BusCleanView::KeyBackOn(float) { setKeypadEnabled(true); }

void Christmas_BusCleanView::viewScale(float) {}

void Christmas_BusCleanView::ToolEntry() { play_effect("entry_Sound.ogg"); }

void Christmas_BusCleanView::appriciation() { play_random_appriciation(); }

// --- touches -------------------------------------------------------------------------------------

void Christmas_BusCleanView::convertTouch(Touch* touch) {
  // Computes the finger's position twice: in the room's space and in the lamp board's own space,
  // which differs while the board is scaled. Only the lamp part steps read board_point.
  const Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
  board_point = lamp_board->convertToNodeSpace(gl);
  touch_point = convertToNodeSpace(gl);
}

bool Christmas_BusCleanView::onTouchesBegan(Touch* touch, Event*) {
  convertTouch(touch);
  // Actions running on the background serve as the lock. The engine repair uses it by running its
  // 3 s wait on the background, so presses are ignored until repairDone has run.
  if (background->getNumberOfRunningActions() > 0) return true;  // the input lock
  const Vec2 p = touch_point;
  // Tested first because the board lies over the room. The visibility test is needed as well: a
  // part already fitted is hidden, but its box would still catch the press.
  if (lamp_board_shown && lamp_part->isVisible() && holds(lamp_part, board_point)) {
    pickLampPart();
  } else if (!sponge_done && holds(sponge, p)) {
    pickWashTool(kSponge);
  } else if (!shower_done && holds(shower, p)) {
    pickWashTool(kShower);
  } else if (!towel_done && holds(towel, p)) {
    pickWashTool(kTowel);
  } else if (bonnet->getTag() == 0 && holds(spray_can, p)) {
    pickSprayCan();
  } else if (loose_part_1->getTag() == kArmed && holds(loose_part_1, p)) {
    fixLoosePart(1);
  } else if (loose_part_2->getTag() == kArmed && holds(loose_part_2, p)) {
    fixLoosePart(2);
  } else if (bonnet->getTag() == kArmed && holds(bonnet, p)) {
    openBonnet();
  } else if (bonnet->getTag() == kRepaired && holds(bonnet, p)) {
    closeBonnet();
  } else if (repair_tool->getTag() == kArmed && holds(repair_tool, p)) {
    pickRepairTool();
  } else if (headlamp->getTag() == kArmed && holds(headlamp, p)) {
    play_effect(kClick);
    showLampView();
    // Leaves the armed state, so a second press on the headlamp cannot open the board again.
    headlamp->setTag(kOpened);
  } else if (flat_tyre->getTag() == kArmed && holds(flat_tyre, p)) {
    tapTyre();
  } else if (int n = bin.pieceAt(p)) {
    pickLitter(n);
  }
  return true;
}

void Christmas_BusCleanView::onTouchesMoved(Touch* touch, Event*) {
  convertTouch(touch);
  // Covers drags that began on nothing and drags whose step was completed on the way. In both
  // cases the rest of the movement has no effect.
  if (!held) return;
  switch (selected_tool) {
    case kLitterPiece:
      bin.drag(touch_point);
      break;
    case kSponge:
    case kShower:
    case kTowel:
      moveWashTool();
      break;
    case kSprayCan:
      moveSprayCan();
      break;
    case kRepairTool:
      moveRepairTool();
      break;
    case kLampPart:
      moveLampPart();
      break;
    default:
      break;
  }
}

void Christmas_BusCleanView::onTouchesEnded(Touch* touch, Event*) {
  convertTouch(touch);
  // A step that finished during the drag has already cleared held and started its own exit moves
  // and hints. Going on would start a second move that pulls the finished tool back home.
  if (!held) return;
  stopEffects();
  if (Christmas_BusCleanView_Setting) Christmas_BusCleanView_Setting->Show_Panal();
  held = false;
  // Takes the probe out of reach, so no overlap is left over from this drag when the next tool is
  // picked.
  contact_probe->setPosition(kParking);
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->HideArrow();
  }
  stopClip(clip_id);
  const Design d;
  switch (selected_tool) {
    case kLitterPiece:
      dropLitter();
      break;
    case kSponge:
    case kShower:
    case kTowel:
      releaseWashTool();
      break;
    case kSprayCan:
      for (int k = 1; k <= kScratches; ++k)
        if (Hand_Indication* h = hand(k)) h->HideArrow();
      // The scratches keep the opacity they have reached, so letting go of the can costs no
      // progress.
      spray_can->runAction(MoveTo::create(0.3f, d.at(kCanHome)));
      break;
    case kRepairTool:
      if (Hand_Indication* h = hand(1)) h->hide_hint();
      repair_tool->runAction(MoveTo::create(0.3f, d.at(kToolHome)));
      if (Hand_Indication* h = hand(1)) h->OneWayMove(d.at(897, 190), d.at(438, 403), 0, 1.5f, 0.8f, kEndless);
      break;
    case kLampPart:
      if (Hand_Indication* h = hand(1)) h->HideHand();
      lamp_part->runAction(MoveTo::create(0.3f, d.at(kLampPartHome)));
      // The lamp positions are in the board's space. At full scale that matches the room's space,
      // so they can be given to the hand, which is a child of the room.
      if (Hand_Indication* h = hand(1))
        h->OneWayMove(d.at(kLampPartHome), lamp_back->getPosition(), 0, 0.5f, 0.5f, kEndless);
      break;
    default:
      break;
  }
}

// --- the idle hint -------------------------------------------------------------------------------

void Christmas_BusCleanView::setIndication(float) {
  if (held) return;
  const Design d;
  Hand_Indication* h = hand(1);
  if (!h) return;
  if (dustbin->getTag() != kArmed) {
    for (int n = 1; n <= kLitter; ++n) {
      // Opacity doubles as the state of a piece: any value other than kLiftable means it cannot be
      // picked up, so the hint moves on to the next number.
      if (litter[n]->getOpacity() != dustbin_phase::kLiftable) continue;
      h->HideHand();
      h->OneWayMove(d.at(kLitterHomes[n]), d.at(kBinHint), -30, 1.0f, 0.5f, kEndless);
      return;
    }
    return;
  }
  if (sponge_done && shower_done && towel_done) return;
  h->HideHand();
  // One stroke serves all three wash tools: the towel's home is the same point as the sponge's.
  h->OneWayMove(d.at(kSpongeHome), bus_body->getPosition(), 0, 0.5f, 0.5f, kEndless);
}

// --- the litter ----------------------------------------------------------------------------------

void Christmas_BusCleanView::pickLitter(int n) {
  selected_tool = kLitterPiece;
  play_effect(kClick);
  bin.lift(n);
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    // The arrow over the bin appears only while nothing has been thrown in yet; later pieces are
    // lifted without it.
    if (litter_thrown == 0) {
      h->HideArrow();
      h->ArrowHint(Design().at(kBinArrow), 30, 0, 0.5f, kEndless);
    }
  }
  selected_litter = n;
  held = true;
}

// Acts on the verdict of bin.drop: a miss brings the hint back once the piece has flown home, a
// hit updates the counts and may end the litter step, and other results change nothing here.
void Christmas_BusCleanView::dropLitter() {
  const Design d;
  const dustbin_phase::Drop drop = bin.drop();
  if (drop == dustbin_phase::Drop::Missed) {
    // The piece flies home in 0.2 s and lies at z 1 again; then the hint.
    scheduleOnce(&Christmas_BusCleanView::setIndication, bin.config().missTime);
    return;
  }
  if (drop != dustbin_phase::Drop::Binned) return;
  landing_point[0] = int(bin.landing().x);
  landing_point[1] = int(bin.landing().y);
  if (Hand_Indication* h = hand(1)) h->HideHand();
  litter_left = bin.left();
  // A previous hit may still be shaking the bin. Stopping that and restoring the scale first lets
  // the new wobble start from the normal size instead of a distorted one.
  dustbin->stopAllActions();
  dustbin->setScale(d.u());
  Jelly_effect(dustbin, 0, 1);
  scheduleOnce(&Christmas_BusCleanView::setIndication, 2.0f);
  sparkle(dustbin->getPosition(), 0.4f);
  ++litter_thrown;
  if (litter_thrown < kLitter) {
    // Praise comes with every third piece, so with pieces 3 and 6 when counting from 0. The last
    // piece does not reach this branch and has its own praise below.
    if (++praise_counter == 3) {
      praise_counter = 0;
      BridgeClass::Appriciation();
    }
    return;
  }
  // The last piece: the bin leaves and the sponge comes in, pulsing.
  appriciation();
  // From here setIndication treats the litter as finished and points at the wash. The tag changes
  // at once, although the bin waits 1 s before it slides out.
  dustbin->setTag(kArmed);
  dustbin->runAction(
      Sequence::create(DelayTime::create(1.0f), EaseBackIn::create(MoveTo::create(0.5f, d.at(kBinOut))), nullptr));
  sponge->runAction(MoveTo::create(0.5f, d.at(kSpongeHome)));
  // Runs beside the move above, since one changes the scale and the other the position. Both end
  // when pickWashTool stops the sponge's actions.
  sponge->runAction(
      RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f), nullptr)));
  scheduleOnce(&Christmas_BusCleanView::setIndication, 1.0f);
}

// --- the wash ------------------------------------------------------------------------------------

void Christmas_BusCleanView::createWashSpots() {
  // Creates the spots inside the wash and then copies their pointers into the room's own arrays,
  // numbered from 1. showerPassEnd uses the copied drops.
  wash.addSpots(this, 0);
  for (int n = 1; n <= kSpots; ++n) {
    bubbles[n] = wash.bubble(n);
    drops[n] = wash.drop(n);
  }
}

// Hands the wash its settings and the nodes it works on. It must run after init has created the
// sponge, shower, towel, particles and stream probe, because their pointers are copied here.
void Christmas_BusCleanView::setUpWash() {
  bus_wash::Config config;
  // The same offset that pickWashTool gives the shower at the press. Change both together, or the
  // shower may jump at the first move.
  config.showerOffset = Vec2(360, -150);
  config.showerLimitX = 205;
  config.showerXAtLimit = 680;
  config.towelTarget = kTowelTarget;
  config.clearDropsAtTowelEnd = true;  // the drops still on the bus vanish with the last wipe
  config.stopClipAtShowerPick = true;
  bus_wash::Parts parts;
  // The background is also the node whose running actions lock the input in onTouchesBegan.
  parts.guard = background;
  parts.overlay = dirt_overlay;
  parts.sponge = sponge;
  parts.shower = shower;
  parts.towel = towel;
  parts.soap = soap_particle;
  parts.water = water_particle;
  parts.probe = stream_probe;
  wash.setUp(config, parts);
}

// Places the chosen tool at the finger, with an offset for the shower and the towel, and starts
// its pass in the wash. Stopping the actions first matters: a tool still gliding in would
// otherwise be pulled away from the finger.
void Christmas_BusCleanView::pickWashTool(int tool) {
  Sprite* sprite = tool == kSponge ? sponge : tool == kShower ? shower : towel;
  sprite->stopAllActions();  // the sponge's pulse ends here
  play_effect(kClick);
  if (Hand_Indication* h = hand(1)) h->HideHand();
  if (tool == kSponge) {
    sponge->setPosition(touch_point);
    wash.pick(bus_wash::Tool::Sponge);
  } else if (tool == kShower) {
    shower->setPosition(touch_point + Vec2(360, -150));
    wash.pick(bus_wash::Tool::Shower);  // the water restarts; the kept clip stops; "Shower.ogg" loops
  } else {
    towel->setPosition(touch_point + Vec2(0, 60));
    wash.pick(bus_wash::Tool::Towel);
  }
  // Read after pick, which may have started a new loop; onTouchesEnded needs the current id to
  // stop it.
  clip_id = wash.clipId();
  held = true;
  selected_tool = tool;
}

// Lets the wash do the work for this finger position, then copies its clip, count and flags into
// the room. When a pass ends, selected_tool still names the tool in use and selects the matching
// exit.
void Christmas_BusCleanView::moveWashTool() {
  const bus_wash::Step step = wash.move(touch_point);
  clip_id = wash.clipId();
  wash_count = wash.count();
  if (step != bus_wash::Step::PassEnded) return;
  // The wash has stopped the clip, set the pass's done flag, let go and counted back to 0.
  held = false;
  sponge_done = wash.done(bus_wash::Tool::Sponge);
  shower_done = wash.done(bus_wash::Tool::Shower);
  towel_done = wash.done(bus_wash::Tool::Towel);
  if (selected_tool == kSponge)
    spongePassEnd();
  else if (selected_tool == kShower)
    showerPassEnd();
  else
    towelPassEnd();
}

// Reached only when the finger lifts before the pass is complete, since a finished pass clears
// held. The tool goes back to its home and the pass can be continued with the next pick.
void Christmas_BusCleanView::releaseWashTool() {
  const Design d;
  wash.release();  // the count stays; the clip and the soap or the water stop
  if (Hand_Indication* h = hand(1)) h->hide_hint();
  if (selected_tool == kSponge) {
    soap_particle->stopSystem();
    sponge->runAction(MoveTo::create(0.3f, d.at(kSpongeHome)));
  } else if (selected_tool == kShower) {
    water_particle->stopSystem();
    shower->runAction(MoveTo::create(0.3f, d.at(kShowerHome)));
  } else {
    towel->runAction(MoveTo::create(0.3f, d.at(kTowelHome)));
  }
  scheduleOnce(&Christmas_BusCleanView::setIndication, 1.0f);
}

void Christmas_BusCleanView::spongePassEnd() {
  const Design d;
  appriciation();
  soap_particle->stopSystem();
  sponge->runAction(glide(0.5f, d.at(1500, 384)));
  // The shower waits 0.5 s while the sponge leaves, then needs 0.5 s to arrive, so it is in place
  // 1 s after the pass ends. The towel follows the shower in the same way.
  shower->runAction(Sequence::create(DelayTime::create(0.5f), glide(0.5f, d.at(kShowerHome)), nullptr));
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->OneWayMove(d.at(992, 251), d.at(kWashHintEnd), 45, 1.0f, 0.4f, kEndless);
  }
  sparkle(d.at(kWashSparkle), 0);
}

void Christmas_BusCleanView::showerPassEnd() {
  const Design d;
  dirt_overlay->setOpacity(127);
  appriciation();
  shower->runAction(glide(0.5f, d.at(3500, 384)));
  // The stream's test point is no longer needed and is moved out of reach of the spots.
  stream_probe->setPosition(kParking);
  towel->runAction(Sequence::create(DelayTime::create(0.5f), glide(0.5f, d.at(kTowelHome)), nullptr));
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->OneWayMove(d.at(904, 208), d.at(kWashHintEnd), 45, 1.0f, 0.4f, kEndless);
  }
  sparkle(d.at(kWashSparkle), 0);
  water_particle->stopSystem();
  // Brings the drops to full opacity at the start of the towel pass, whatever opacity the shower
  // left them with.
  for (int i = 1; i <= kSpots; ++i)
    if (drops[i]) drops[i]->setOpacity(255);
}

void Christmas_BusCleanView::towelPassEnd() {
  const Design d;
  appriciation();
  dirt_overlay->setOpacity(0);
  towel->runAction(glide(0.5f, Vec2(1500, 384)));
  sparkle(d.at(kWashSparkle), 0);
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->Blink(loose_part_1->getPosition(), 0, 1.0f, 0.8f, kEndless);
  }
  // Both parts become tappable together. The hand blinks at part 1, but fixLoosePart accepts them
  // in either order.
  loose_part_2->setTag(kArmed);
  loose_part_1->setTag(kArmed);
}

// --- the loose parts, the spray can, the bonnet and the engine -----------------------------------

void Christmas_BusCleanView::fixLoosePart(int k) {
  const Design d;
  play_effect(kClick);
  Sprite* part = k == 1 ? loose_part_1 : loose_part_2;
  Sprite* other = k == 1 ? loose_part_2 : loose_part_1;
  part->setTag(kFixed);
  if (k == 1) {
    part->setRotation(-10);
    // Part 1 is fixed by a small turn and shift from (233, 294), while part 2 only loses the tilt
    // it got in init.
    part->setPosition(d.at(226, 287));
  } else {
    part->setRotation(0);
  }
  sparkle(part->getPosition(), 1.0f);
  appriciation();
  Hand_Indication* h = hand(1);
  if (h) h->HideHand();
  if (other->getTag() == kArmed) {
    if (h) h->Blink(other->getPosition(), 0, 1.0f, 0.8f, kEndless);
    return;
  }
  spray_can->stopAllActions();
  spray_can->runAction(MoveTo::create(0.3f, d.at(kCanHome)));
  if (h) {
    h->HideHand();
    h->OneWayMove(d.at(938, 233), d.at(536, 450), 0, 1.0f, 0.8f, kEndless);
  }
}

void Christmas_BusCleanView::pickSprayCan() {
  play_effect(kClick);
  held = true;
  selected_tool = kSprayCan;
  if (Hand_Indication* h = hand(1)) h->HideHand();
  spray_can->stopAllActions();
  spray_can->setPosition(touch_point + Vec2(360, -150));
  contact_probe->setPosition(touch_point);
  stopClip(clip_id);
  clip_id = loopClip("Mouth Spray.mp3");
  // Each scratch that is left gets an arrow from the hand of the same number, so several arrows
  // can show at once. Hand 1 also gives the room's other hints, which is why it is hidden before.
  for (int k = 1; k <= kScratches; ++k) {
    if (scratches[k]->getOpacity() == 0) continue;
    if (Hand_Indication* h = hand(k)) {
      h->HideArrow();
      h->ArrowHint(scratches[k]->getPosition(), 0, 0.5f, 0.5f, kEndless);
    }
  }
}

// Moves the can and fades the scratches under its probe. Progress is made per move event, not per
// second: holding the can still over a scratch does not fade it.
void Christmas_BusCleanView::moveSprayCan() {
  const Vec2 f = touch_point;
  // The probe sits 190 left of the finger and 40 above it, where the spray is meant to hit, while
  // the can itself is drawn to the right of the finger.
  contact_probe->setPosition(f.x - 190, f.y + 40);
  spray_can->setPosition(f.x > 410 ? f.x + 300 : 800, f.y - 100);
  const Rect probe = contact_probe->getBoundingBox();
  for (int k = 1; k <= kScratches; ++k) {
    Sprite* scratch = scratches[k];
    if (scratch->getOpacity() == 0 || !scratch->getBoundingBox().intersectsRect(probe)) continue;
    // A scratch starts at 255 and loses 20 with each touching move. After ten it is at 55 and
    // stays; the eleventh gives 35, which is not above 40, and clears it. As a scratch that stays
    // has more than 40, the subtraction cannot go below zero.
    const uint8_t faded = uint8_t(scratch->getOpacity() - 20);
    scratch->setOpacity(faded);
    if (faded > 40) continue;
    if (Hand_Indication* h = hand(k)) h->HideArrow();
    // Reuses the counter of the wash, which is back at 0 after the towel pass. Here it counts
    // cleared scratches and is reset again when the last one is gone.
    ++wash_count;
    scratch->setOpacity(0);
    sparkle(scratch->getPosition(), 0.1f);
    scratch->setPosition(kParking);
    if (wash_count == kScratches) {
      stopClip(clip_id);
      wash_count = 0;
      // Ends the drag in the middle of a move, so the release does not call the can back while it
      // is leaving.
      held = false;
      spray_can->runAction(MoveTo::create(0.5f, Vec2(2500, 384)));
      appriciation();
      bonnet->setTag(kArmed);
      if (Hand_Indication* h = hand(1)) {
        h->HideHand();
        h->Blink(bonnet->getPosition(), 0, 1.0f, 0.8f, kEndless);
      }
    }
  }
}

void Christmas_BusCleanView::openBonnet() {
  const Design d;
  bonnet->setTexture("chrm_BV_BonetOpen.png");
  // This tag is neither armed nor repaired, so presses on the bonnet are ignored until repairDone
  // opens the closing step.
  bonnet->setTag(kOpened);
  play_effect(kClick);
  if (Hand_Indication* h = hand(1)) h->HideHand();
  smoke->setVisible(true);
  std::vector<std::string> frames;
  for (int i = 1; i <= 5; ++i) frames.push_back(numbered("Chrm_Bv_SmokeAnim%d.png", i));
  // Five pictures at 0.2 s take 1 s, followed by a 1.5 s pause, so the smoke puffs once every 2.5
  // s until repairDone stops it.
  smoke->runAction(RepeatForever::create(
      Sequence::create(Animate::create(Animation::create(frames, 0.2f)), DelayTime::create(1.5f), nullptr)));
  repair_tool->setTag(kArmed);
  repair_tool->runAction(MoveTo::create(0.3f, d.at(kToolHome)));
  if (Hand_Indication* h = hand(1)) h->OneWayMove(d.at(897, 190), d.at(438, 403), 0, 1.5f, 0.8f, kEndless);
}

void Christmas_BusCleanView::pickRepairTool() {
  selected_tool = kRepairTool;
  repair_tool->setPosition(touch_point);
  play_effect(kClick);
  contact_probe->setPosition(touch_point);
  held = true;
  if (Hand_Indication* h = hand(1)) h->HideHand();
}

// Drags the tool with the probe just below its position. The first overlap of the probe's box with
// the engine's box completes the step, without a release, and starts the 3 s repair animation.
void Christmas_BusCleanView::moveRepairTool() {
  const Vec2 f = touch_point;
  contact_probe->setPosition(f.x, f.y + 40);
  repair_tool->setPosition(f.x, f.y + 50);
  if (!contact_probe->getBoundingBox().intersectsRect(engine->getBoundingBox())) return;
  held = false;
  // Hiding is not enough to retire the tool, because its box could still be pressed. It is also
  // parked and loses its armed tag.
  repair_tool->setVisible(false);
  repair_tool->setPosition(kParking);
  repair_tool->setTag(kOpened);
  contact_probe->setPosition(kParking);
  if (Hand_Indication* h = hand(1)) h->HideHand();
  stopClip(clip_id);
  clip_id = loopClip("sfxToolRepair.mp3");
  repair_skeleton->setPosition(engine->getPosition() - Vec2(20, 100));
  repair_skeleton->setAnimation(0, "Animation_1", true);
  appriciation();
  // Running this on the background has two effects: it times the call of repairDone, and it locks
  // out new presses while the repair is shown.
  background->runAction(Sequence::create(DelayTime::create(3.0f), CallFunc::create([this] { repairDone(); }), nullptr));
}

// Ends the repair animation, its sound and the smoke, and marks the bonnet as repaired so that the
// next press closes it. The hand blinks at the engine, which has the same position as the bonnet.
void Christmas_BusCleanView::repairDone() {
  appriciation();
  repair_skeleton->clearTracks();
  repair_skeleton->setPosition(kParking);
  smoke->stopAllActions();
  smoke->setVisible(false);
  smoke->setPosition(kParking);
  bonnet->setTag(kRepaired);
  stopClip(clip_id);
  sparkle(engine->getPosition(), 0.2f);
  if (Hand_Indication* h = hand(1)) h->Blink(engine->getPosition(), 0, 1.0f, 0.8f, kEndless);
}

void Christmas_BusCleanView::closeBonnet() {
  bonnet->setTexture("chrm_BV_BonetClose.png");
  // No branch in onTouchesBegan accepts this tag, so the bonnet is finished. The headlamp armed
  // below is the next step.
  bonnet->setTag(kClosed);
  play_effect(kClick);
  sparkle(bonnet->getPosition(), 0.1f);
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->Blink(headlamp->getPosition(), 0, 0.1f, 0.6f, kEndless);
  }
  headlamp->setTag(kArmed);
}

// --- the lamp board --------------------------------------------------------------------------------

void Christmas_BusCleanView::createLampView() {
  const Design d;
  lamp_board = Layer::create();
  addChild(lamp_board, 20);
  lamp_board->setScale(0);
  dim = Sprite::create("black_image.png");
  dim->setPosition(512, 384);
  dim->setOpacity(0);
  // Added last at z 0, so it darkens the z 0 nodes added before it and stays behind the board.
  addChild(dim, 0);
  board_back = add_sprite(lamp_board, "Chrm_BD_BoardBack.png", Vec2(512, 430), Placement().ownScale());
  lamp_back = add_sprite(lamp_board, "Chrm_BV_LampBack.png", Vec2(540, 496), Placement().ownScale());
  broken_lamp = add_sprite(lamp_board, "Chrm_BV_LampBroken.png", Vec2(540, 496), Placement().ownScale());
  lit_lamp = add_sprite(lamp_board, "Chrm_BV_LampON.png", Vec2(540, 496), Placement().ownScale());
  lit_lamp->setVisible(false);
  board_frame = add_sprite(lamp_board, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), Placement().ownScale());
  lamp_part = add_sprite(lamp_board, "Chrm_BV_LampPart.png", kLampPartHome, Placement().ownScale());
}

void Christmas_BusCleanView::showLampView() {
  lamp_board->stopAllActions();
  lamp_board->runAction(ScaleTo::create(0.5f, 1.0f));
  dim->runAction(FadeIn::create(1.0f));
  // Set at once rather than after the 0.5 s of growing, so the lamp part can already be picked
  // while the board opens.
  lamp_board_shown = true;
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->OneWayMove(lamp_part->getPosition(), lamp_back->getPosition(), 0, 0.5f, 0.5f, kEndless);
  }
}

void Christmas_BusCleanView::hideLampView(float) {
  // Cleared before the board shrinks, so a press during the closing is no longer tested against
  // the lamp part.
  lamp_board_shown = false;
  lamp_board->stopAllActions();
  lamp_board->runAction(ScaleTo::create(0.5f, 0));
  dim->runAction(FadeOut::create(0.3f));
}

void Christmas_BusCleanView::pickLampPart() {
  selected_tool = kLampPart;
  // Uses the board's coordinates because the part is a child of the board; touch_point would be
  // wrong while the board is still growing.
  lamp_part->setPosition(board_point);
  play_effect(kClick);
  held = true;
  if (Hand_Indication* h = hand(1)) h->HideHand();
}

void Christmas_BusCleanView::moveLampPart() {
  lamp_part->setPosition(board_point.x, board_point.y + 50);
  const Rect back = lamp_back->getBoundingBox();
  // The target is a 50 x 50 square with its lower left corner at the middle of the lamp's back.
  // For a middle at (540, 496) it spans 540 to 590 and 496 to 546, and touching it with the part's
  // box is enough.
  const Rect target(back.getMidX(), back.getMidY(), 50, 50);
  if (lamp_part->isVisible() && lamp_part->getBoundingBox().intersectsRect(target)) lampFixed();
}

// Swaps the broken lamp for the finished one on the board and lights the headlamp on the bus
// behind it. The tyre is armed at once, while the board stays open for another second to show the
// result.
void Christmas_BusCleanView::lampFixed() {
  const Design d;
  held = false;
  lamp_part->setVisible(false);
  sparkle(lit_lamp->getPosition(), 0.1f);
  if (Hand_Indication* h = hand(1)) h->HideHand();
  broken_lamp->setTexture("Chrm_BV_LampDone.png");
  lit_lamp->setVisible(true);
  appriciation();
  headlamp->setTexture("Chrm_BV_LightON.png");
  headlamp->setPosition(d.at(362, 288));
  // The light stays on for 2 s, blinks three times within 1 s and is then hidden, so it is gone
  // after 3 s.
  headlamp->runAction(Sequence::create(DelayTime::create(2.0f), Blink::create(1.0f, 3), Hide::create(), nullptr));
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->Blink(flat_tyre->getPosition(), 0, 1.0f, 0.6f, kEndless);
  }
  flat_tyre->setTag(kArmed);
  scheduleOnce(&Christmas_BusCleanView::hideLampView, 1.0f);
}

// --- the tyre and the hand-off -----------------------------------------------------------------------

void Christmas_BusCleanView::tapTyre() {
  play_effect(kClick);
  // Changed before the popup is pushed, so another press on the tyre cannot push a second one.
  flat_tyre->setTag(kOpened);
  if (Hand_Indication* h = hand(1)) h->HideHand();
  Director::getInstance()->pushScene(Chrm_BusTyreRepair::createScene());
  // The room waits while the popup covers it: the callback runs 1 s after the popup has popped.
  runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { tyreRepaired(); }), nullptr));
}

// Takes the return from the popup as the sign that the tyre is done; no result is read from it.
// After the picture change, 1 s is left for the sparkle before the room is exchanged.
void Christmas_BusCleanView::tyreRepaired() {
  flat_tyre->setTexture("Chrm_BV_TypeDone.png");
  sparkle(flat_tyre->getPosition(), 0.4f);
  scheduleOnce(&Christmas_BusCleanView::go_To_Decoration, 1.0f);
}

void Christmas_BusCleanView::go_To_Decoration(float) {
  // Replaces the scene instead of pushing one, so this room does not wait underneath and closing
  // the decoration scene does not lead back to it.
  Director::getInstance()->replaceScene(Chrm_BusDecoration::createScene());
}
