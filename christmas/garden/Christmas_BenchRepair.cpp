/*
 * Runs a bench repair as a fixed chain of steps: lift the plank, fit and hammer two screws, hammer
 * the wood, pour glue, then paint. A press picks or strikes a tool, a move drags it, and a release
 * short of the target sends it home with a fresh hint. Node tags, visibility and screws_done
 * record how far the chain has come, and each finished step brings in the next tool. drop_target
 * is one hidden box moved from step to step, and a running action on background blocks new
 * presses.
 */
#include "christmas/garden/Christmas_BenchRepair.h"

#include "app/BridgeClass.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

// Indexed from 1. Hand 1 gives the moving, blinking and ring hints; hands 2 to 5 hold the arrows
// over the pieces to be painted.
Hand_Indication* hnd_BenchRepair[8] = {};
setting_panel* stn_Christ_Bench = nullptr;

const Vec2 Christmas_BenchRepair::kParking(1e8f, 1e8f);

namespace {

using Popup = Christmas_BenchRepair;
constexpr int kEndless = -1;
// Added after the design mapping, so it is the same distance on every screen shape.
constexpr float kOffScreen = 1000;  // raw units right of a tool's resting place

// Resting places of the tools and the places the hints and the steps use (design points).
const Vec2 kTrayHome(844, 462), kHammerHome(844, 462), kGlueHome(874, 377), kBrushHome(874, 377);
const Vec2 kScrew1Hole(322, 520), kScrew2Hole(322, 500), kHammerTarget(320, 490), kWoodRing(368, 368);
const Vec2 kWoodTarget(364, 374), kWoodHint(366, 368), kWoodMissHint(381, 382);
const Vec2 kOnScrew1(423, 356), kOnScrew2(423, 336), kStrikeAt(520, 398);
const Vec2 kPlankSparkle(376, 454), kPlankBlink(331, 470), kPourAt(457, 463), kPourEnd(446, 442);

// 0.4 s to 1.1 and 0.4 s back to 1.0, without end.
void pulse(Node* node) {
  node->runAction(RepeatForever::create(
      Sequence::create(ScaleTo::create(0.4f, 1.1f), ScaleTo::create(0.4f, 1.0f), nullptr)));
}

// Moves the node to its resting place, then pulses it.
void comeIn(Node* node, Vec2 rest, float seconds) {
  // The pulse is started by a call-back at the end of the move, so the tool does not throb while
  // sliding in. CallFuncN passes the node itself, which lets one lambda serve every tool.
  node->runAction(Sequence::create(MoveTo::create(seconds, rest), CallFuncN::create([](Node* n) { pulse(n); }), nullptr));
}

// The same after stopping what the node runs.
void slideHome(Node* node, Vec2 rest, float seconds) {
  // Without the stop, an old endless pulse would go on beside the new one, and an unfinished move
  // would pull against this one.
  node->stopAllActions();
  comeIn(node, rest, seconds);
}

// The delay does nothing by itself: onTouchesBegan ignores presses while the guard node runs any
// action. Moves and releases are not blocked, so a tool already in the hand can still be dragged.
void guardFor(Node* guard, float seconds) { guard->runAction(DelayTime::create(seconds)); }

void sparkle(Vec2 at, float delay) {
  if (stn_Christ_Bench) stn_Christ_Bench->Particle1(at, delay, false, 0);
}

}  // namespace

Scene* Christmas_BenchRepair::createScene() { return scene_frame::create_scene<Christmas_BenchRepair>(); }

Christmas_BenchRepair::~Christmas_BenchRepair() {
  scene_frame::release_globals(this, stn_Christ_Bench);
  for (int k = 1; k <= kHands; ++k) scene_frame::release_globals(this, hnd_BenchRepair[k]);
}

bool Christmas_BenchRepair::init() {
  if (!Layer::init()) return false;
  const Design d;
  tool_held = false;
  tool_kind = kNone;
  hit_counter = 1;
  // hit_counter starts at 1, not 0, because it also numbers the screw pictures: the blows raise it
  // to 2, 3 and 4.
  next_screw = 1;
  isFullAdShouldShow = false;

  scene_frame::OverlayConfig overlay;  // the layout the garden left
  overlay.overlay_z = 110;
  scene_frame::attach_overlay(this, overlay, stn_Christ_Bench);
  // The overlay is attached without a hand, as this popup makes its own set. A hand that cannot be
  // created leaves its slot null, which is why the hints test for null.
  for (int k = 1; k <= kHands; ++k) {
    hnd_BenchRepair[k] = Hand_Indication::create();
    if (hnd_BenchRepair[k]) addChild(hnd_BenchRepair[k], 99);
  }

  const Placement own = Placement().ownScale();
  // Serves as the busy guard; the second copy of the picture is drawn over it.
  background = add_sprite(this, "Chrm_GVBackground.png", Vec2(512, 384));
  add_sprite(this, "Chrm_GVBackground.png", Vec2(512, 384), Placement().windowPoint());
  ParticleSystem* snow = ParticleSystem::create("partSlowSnow.plist");
  snow->setPosition(d.win.width / 2, d.win.height);
  snow->setScale(d.fx, d.fy);
  addChild(snow, 0);
  snow->resetSystem();
  add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  board_back = add_sprite(this, "Chrm_BD_BoardBack.png", Vec2(512, 430), own);
  popup_back = add_sprite(this, "Chrm_SM_PopupBack.png", Vec2(512, 430), own);
  bench = add_sprite(this, "Chrm_BV_BenchUse.png", Vec2(531, 408), own);
  const Vec2 patchAt[kPatches + 1] = {{}, {678, 440}, {585, 580}, {448, 444}};
  for (int k = 1; k <= kPatches; ++k)
    patches[k] = add_sprite(this, numbered("Chrm_BV_BenchColor%d.png", k), patchAt[k], own);
  new_plank = add_sprite(this, "Chrm_BV_SetPart.png", Vec2(526, 378), own);
  new_plank->setVisible(false);
  crack = add_sprite(this, "Chrm_BV_ShapeBroke.png", Vec2(362, 373), own);
  crack->setVisible(false);
  // Scaled to no height and hung by its top edge, so (362, 386) is the top of the fill. When
  // dragGlue scales it to full height it runs downwards from there, like flowing glue.
  glue_fill = add_sprite(this, "Chrm_BV_ShapeColor.png", Vec2(362, 386), Placement().ownScale().scaled(1, 0));
  glue_fill->setAnchorPoint(Vec2(0.5f, 1.0f));
  // The anchor near the upper right corner makes the plank hang tilted from that point; liftPlank
  // straightens it by setting the rotation back to 0.
  imgBenchBroken = add_sprite(this, "Chrm_BV_BrokenPart.png", Vec2(715, 534), own);
  imgBenchBroken->setAnchorPoint(Vec2(0.85f, 0.9f));
  imgBenchBroken->setRotation(-7);
  add_sprite(this, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), own);
  for (int k = 1; k <= 2; ++k) split_wood[k] = add_sprite(this, numbered("Chrm_BV_Broke%d.png", k), Vec2(536, 376), own);
  add_sprite(this, "Chrm_BV_ScrewAll.png", Vec2(531, 408), own);
  const Vec2 away(kOffScreen, 0);
  // The position is mapped before the offset is added, so it is placed as a window point. The
  // hammer, the glue and the brush wait off screen in the same way.
  screw_tray = add_sprite(this, "Chrm_BV_PnlScrew.png", d.at(kTrayHome) + away, Placement().windowPoint());
  const Vec2 screwAt[kScrews + 1] = {{}, {338, 530}, {338, 500}};
  for (int k = 1; k <= kScrews; ++k) {
    screws[k] = add_sprite(this, "Chrm_BV_ScrewAnim1.png", screwAt[k], own);
    screws[k]->setVisible(false);
  }
  // Anchored at the middle of its bottom edge, so the blows swing the hammer about the foot of its
  // handle.
  hammer = add_sprite(this, "Chrm_BV_HammerUse.png", d.at(kHammerHome) + away, Placement().windowPoint());
  hammer->setAnchorPoint(Vec2(0.5f, 0.0f));
  glue_bottle = add_sprite(this, "Chrm_BV_UseGlue.png", d.at(kGlueHome) + away, Placement().windowPoint());
  brush = add_sprite(this, "Chrm_BV_UseColorBrus.png", d.at(kBrushHome) + away, Placement().windowPoint());
  // Never shown; its bounding box is the target for the tray, the hammer and the glue, and later
  // the probe that follows the brush.
  drop_target = add_sprite(this, "CloseNormal.png", kParking, Placement().windowPoint().atZ(-55));
  drop_target->setScale(0.8f * d.fx, 0.8f * d.fy);
  drop_target->setVisible(false);

  // The crack and the patches get separate rules that differ only in the third argument; paint
  // picks between them by the piece's index.
  crack_paint = rubbing(board_back, "cream put.mp3", 0.52f, kPaintClear, kPaintFade);
  crack_paint.restartingClip();
  patch_paint = rubbing(board_back, "cream put.mp3", 0.53f, kPaintClear, kPaintFade);
  patch_paint.restartingClip();

  if (hand(1)) hand(1)->Blink(d.at(kPlankBlink), 0, 2.0f, 0.8f, kEndless);
  scene_frame::start_frame(this);
  setScaleY(BridgeClass::scaleMyView());
  scene_frame::bind_touches(this);
  return true;
}

void Christmas_BenchRepair::onKeyReleased(KeyCode, Event*) {}
void Christmas_BenchRepair::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_BenchRepair::viewScale(float) { setScaleY(BridgeClass::scaleMyView()); }
void Christmas_BenchRepair::menuCloseCallback() {}
void Christmas_BenchRepair::Tap_Sound() { play_effect("tap button.mp3"); }
void Christmas_BenchRepair::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_BenchRepair::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_BenchRepair::appriciation() { play_random_appriciation(); }
void Christmas_BenchRepair::go_toMainView(float) { Director::getInstance()->popScene(); }

// --- touches -----------------------------------------------------------------------------------

bool Christmas_BenchRepair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // While the guard runs, a press changes nothing but touch_point.
  if (background->getNumberOfRunningActions() > 0) return true;
  const Vec2 p = touch_point;
  auto hit = [&p](const Sprite* node) { return node->getBoundingBox().containsPoint(p); };
  const int hammerTag = hammer->getTag();
  // The branches follow the order of the repair, and the first match wins. A hidden sprite still
  // has a bounding box, so the hammer, the glue and the brush are tested for visibility too, while
  // the tray is parked far away whenever it is hidden. The hammer's tag decides whether a tap
  // picks it up or strikes with it.
  if (hit(imgBenchBroken) && imgBenchBroken->getTag() != kLifted) {
    Tap_Sound();
    liftPlank();
  } else if (hit(screw_tray) && screw_tray->getTag() == kTrayArmed) {
    Tap_Sound();
    pickTray();
  } else if (hit(hammer) && hammerTag == kOnScrew && hammer->isVisible() && !screws_done) {
    Tap_Sound();
    strikeScrew();
  } else if (hit(hammer) && hammerTag == kOnWood && hammer->isVisible()) {
    Tap_Sound();
    strikeWood();
  } else if (hit(hammer) && hammerTag == kHammerArmed && hammer->isVisible()) {
    Tap_Sound();
    pickHammer();
  } else if (hit(glue_bottle) && glue_bottle->isVisible() && glue_bottle->getTag() != kPoured) {
    Tap_Sound();
    pickGlue();
  } else if (hit(brush) && brush->isVisible()) {
    pickBrush();
  }
  return true;
}

void Christmas_BenchRepair::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // A step that succeeds clears tool_held in the middle of the drag, so the rest of the same swipe
  // moves nothing.
  if (!tool_held) return;
  if (tool_kind == kTray) dragTray();
  if (tool_kind == kHammer) dragHammer();
  if (tool_kind == kGlue) dragGlue();
  if (tool_kind == kBrush) paint();
}

void Christmas_BenchRepair::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Passing this line means the tool was let go before it reached its target, since reaching it
  // clears tool_held. The tool goes home and the player is shown the way again.
  if (!tool_held) return;
  const Design d;
  tool_held = false;
  if (stn_Christ_Bench) stn_Christ_Bench->Show_Panal();
  Hand_Indication* h = hand(1);
  // Hand 1 points from the tool's home at the place the tool must go.
  auto hintFrom = [h](Vec2 from, Vec2 to) {
    if (!h) return;
    h->HideHand();
    h->HideRound1();
    h->OneWayMove(from, to, 0, 1.0f, 0.6f, kEndless);
  };
  if (tool_kind == kTray) {
    slideHome(screw_tray, d.at(kTrayHome), 0.5f);
    hintFrom(d.at(kTrayHome), d.at(kScrew1Hole));
  } else if (tool_kind == kHammer) {
    slideHome(hammer, d.at(kHammerHome), 0.5f);
    // The hint goes to the first screw that is not driven yet, and to the wood once both are.
    const Vec2 to = screws[1]->getTag() != kScrewDone   ? kScrew1Hole
                    : screws[2]->getTag() != kScrewDone ? kScrew2Hole
                                                        : kWoodMissHint;
    hintFrom(d.at(kHammerHome), d.at(to));
  } else if (tool_kind == kGlue) {
    slideHome(glue_bottle, d.at(kGlueHome), 0.3f);
    hintFrom(d.at(kGlueHome), crack->getPosition());
  } else if (tool_kind == kBrush) {
    slideHome(brush, d.at(kBrushHome), 0.3f);
    // The arrows belong to the held brush; pickBrush puts them back over what is left to paint.
    HideArrow();
  }
}

// --- step 1: the plank ---------------------------------------------------------------------------

void Christmas_BenchRepair::liftPlank() {
  const Design d;
  // The tag keeps a second tap on the plank from starting this step again.
  imgBenchBroken->setTag(kLifted);
  imgBenchBroken->setRotation(0);
  sparkle(d.at(kPlankSparkle), 0.2f);
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->OneWayMove(d.at(kTrayHome), d.at(kScrew1Hole), 0, 1.0f, 0.6f, kEndless);
  }
  screw_tray->setTag(kTrayArmed);
  comeIn(screw_tray, d.at(kTrayHome), 0.5f);
  drop_target->setPosition(d.at(kScrew1Hole));
  appriciation();
}

// --- step 2: a screw from the tray ---------------------------------------------------------------

void Christmas_BenchRepair::pickTray() {
  const Design d;
  // Ends the slide or the pulse, which would otherwise move or scale the tray against the finger.
  screw_tray->stopAllActions();
  screw_tray->setPosition(touch_point);
  tool_held = true;
  tool_kind = kTray;
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->HideRound1();
  }
  if (stn_Christ_Bench) stn_Christ_Bench->Hide_Panal();
  if (Hand_Indication* h = hand(1))
    h->Round1Indi1(d.at(screws[1]->getTag() == kScrewDone ? kScrew2Hole : kScrew1Hole), 0.2f, kEndless);
}

void Christmas_BenchRepair::dragTray() {
  const Design d;
  // Held 60 above the touch point, so the finger does not cover the tray.
  screw_tray->setPosition(touch_point + Vec2(0, 60));
  if (!screw_tray->getBoundingBox().intersectsRect(drop_target->getBoundingBox())) return;
  if (stn_Christ_Bench) stn_Christ_Bench->Show_Panal();
  // Cleared before the finger lifts, so the coming release does not send the tray home.
  tool_held = false;
  // next_screw is 1 on the first drop and 2 on the second, so each drop reveals its own screw.
  setScrewToAll(next_screw);
  ++next_screw;
  if (Hand_Indication* h = hand(1)) {
    h->HideRound1();
    h->HideHand();
    h->OneWayMove(d.at(kTrayHome), d.at(kScrew1Hole), 0, 1.0f, 0.6f, kEndless);
  }
}

void Christmas_BenchRepair::setScrewToAll(int n) {
  const Design d;
  screw_tray->setVisible(false);
  // Parking matters as well as hiding: the tray keeps its armed tag, and a box left in place could
  // still be tapped.
  screw_tray->setPosition(kParking);
  if (n >= 1 && n <= kScrews) screws[n]->setVisible(true);
  // The hammer is hidden after the first screw is driven, so it has to be shown again for the
  // second. It starts off screen each time and pulses while it slides in.
  hammer->setVisible(true);
  hammer->setPosition(d.at(kHammerHome) + Vec2(kOffScreen, 0));
  hammer->runAction(MoveTo::create(0.5f, d.at(kHammerHome)));
  hammer->setTag(kHammerArmed);
  pulse(hammer);
}

// --- step 3: the hammer onto a screw or the wood -------------------------------------------------

void Christmas_BenchRepair::pickHammer() {
  const Design d;
  hammer->stopAllActions();
  // For 1 s no new press counts, but the hammer follows the finger at once.
  guardFor(background, 1.0f);
  tool_held = true;
  tool_kind = kHammer;
  const bool screw1Left = screws[1]->getTag() != kScrewDone;
  const bool screw2Left = screws[2]->getTag() != kScrewDone;
  // This place also serves the second screw's tray. Nothing moves the box between the first screw
  // being driven and that drop, and (320, 490) is close to kScrew2Hole at (322, 500). Once both
  // screws are driven the box stays at kWoodTarget, where screwBlowResult put it.
  if (screw1Left || screw2Left) drop_target->setPosition(d.at(kHammerTarget));
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->HideRound1();
    h->Round1Indi1(d.at(screw1Left ? kScrew1Hole : screw2Left ? kScrew2Hole : kWoodRing), 0.2f, kEndless);
  }
}

void Christmas_BenchRepair::dragHammer() {
  const Design d;
  hammer->setPosition(touch_point);
  const Rect box = hammer->getBoundingBox();
  // Only a screw that shows is a target: the second one is hidden while the first is driven.
  auto target = [&box](const Sprite* screw) {
    return screw->isVisible() && screw->getTag() != kScrewDone && box.intersectsRect(screw->getBoundingBox());
  };
  if (target(screws[1])) {
    snapHammer(d.at(kOnScrew1));
  } else if (target(screws[2])) {
    // screws_done keeps this branch shut while screws remain, because drop_target then lies beside
    // them. The kWoodBegun tag lets it run once only. The hammer stays where it is here;
    // HammerWoodRepair places it at the first blow.
    snapHammer(d.at(kOnScrew2));
  } else if (box.intersectsRect(drop_target->getBoundingBox()) && new_plank->getTag() != kWoodBegun && screws_done) {
    tool_held = false;
    new_plank->setTag(kWoodBegun);
    hammer->setTag(kOnWood);
    if (stn_Christ_Bench) stn_Christ_Bench->Show_Panal();
    if (Hand_Indication* h = hand(1)) {
      h->HideRound1();
      h->HideHand();
      h->Blink(glue_fill->getPosition(), 0, 1.0f, 0.8f, kEndless);
    }
  }
}

void Christmas_BenchRepair::snapHammer(Vec2 onto) {
  const Design d;
  hammer->setPosition(onto);
  if (stn_Christ_Bench) stn_Christ_Bench->Show_Panal();
  tool_held = false;
  // With this tag the next tap on the hammer is a blow instead of a pick-up.
  hammer->setTag(kOnScrew);
  hammer->stopAllActions();
  tool_kind = kNone;
  if (Hand_Indication* h = hand(1)) {
    h->HideRound1();
    h->HideHand();
    h->Blink(d.at(kOnScrew1), 0, 0.5f, 0.5f, kEndless);
  }
}

// --- step 4: three blows a screw -----------------------------------------------------------------

void Christmas_BenchRepair::strikeScrew() {
  hammer->stopAllActions();
  if (Hand_Indication* h = hand(1)) {
    h->HideRound1();
    h->HideHand();
  }
  HammerAction();
  // The blow lands after 0.5 + 0.2 = 0.7 s and, on the last one, the hammer hides 0.7 s later, at
  // 1.4 s. The guard of 1.5 s outlasts both, so no press can strike again or bring the hammer back
  // before the hide is over.
  guardFor(background, 1.5f);
}

void Christmas_BenchRepair::HammerAction() {
  ++hit_counter;
  // The sound waits 0.7 s, the length of the swing. It runs on popup_back because the hammer's own
  // actions are stopped next, and because on background it would act as a guard.
  popup_back->runAction(
      Sequence::create(DelayTime::create(0.7f), CallFunc::create([] { play_effect("HammerTap.mp3"); }), nullptr));
  hammer->stopAllActions();
  // The move of -10 shifts the hammer left with every blow, so over three blows it goes from x =
  // 423 to 393. The result is worked out only after the swing, when the hammer has come down.
  hammer->runAction(Sequence::create(RotateTo::create(0.5f, 90), EaseBounceOut::create(RotateTo::create(0.2f, 0)),
                                     MoveBy::create(0, Vec2(-10, 0)), CallFunc::create([this] { screwBlowResult(); }),
                                     nullptr));
}

void Christmas_BenchRepair::screwBlowResult() {
  const Design d;
  Hand_Indication* h = hand(1);
  // The first two blows arrive here with 2 and 3, which are also the numbers of the screw pictures
  // to show. The third arrives with 4 and drives the screw home.
  if (hit_counter < 4) {
    Sprite* driven = screws[1]->getTag() == kScrewDone ? screws[2] : screws[1];
    driven->setTexture(numbered("Chrm_BV_ScrewAnim%d.png", hit_counter));
    if (h) {
      h->HideHand();
      h->Blink(d.at(kOnScrew1), 0, 0.5f, 0.5f, kEndless);
    }
    return;
  }
  // This hide takes effect after the first screw. After the second the hammer is still needed for
  // the wood, so slideHome cancels it.
  hammer->runAction(Sequence::create(DelayTime::create(0.7f), Hide::create(), nullptr));
  appriciation();
  if (screws[1]->getTag() != kScrewDone) {
    // Back to 1 so that the second screw gets its own three blows; the other branch does the same
    // for the wood.
    hit_counter = 1;
    screws[1]->setTag(kScrewDone);
    screws[1]->setTexture("Chrm_BV_ScrewAnim4.png");
    if (h) {
      h->HideHand();
      h->OneWayMove(d.at(kTrayHome), d.at(kScrew2Hole), 0, 1.0f, 0.6f, kEndless);
    }
    screw_tray->setTag(kTrayArmed);
    // setScrewToAll hid the tray, so it must be made visible before it comes in with the second
    // screw.
    screw_tray->setVisible(true);
    comeIn(screw_tray, d.at(kTrayHome), 0.5f);
    sparkle(screws[1]->getPosition(), 0);
  } else if (screws[2]->getTag() != kScrewDone) {
    hit_counter = 1;
    screws[2]->setTag(kScrewDone);
    screws[2]->setTexture("Chrm_BV_ScrewAnim4.png");
    hammer->setTag(kHammerArmed);
    drop_target->setPosition(d.at(kWoodTarget));
    slideHome(hammer, d.at(kHammerHome), 0.5f);  // the pending hide goes with the stop
    if (h) {
      h->HideHand();
      h->HideRound1();
      h->OneWayMove(d.at(kHammerHome), d.at(kWoodHint), 0, 1.0f, 0.6f, kEndless);
    }
    // Opens the wood branch in dragHammer and closes the screw branch in onTouchesBegan.
    screws_done = true;
    sparkle(screws[2]->getPosition(), 0);
  }
}

// --- step 5: two blows on the wood ---------------------------------------------------------------

void Christmas_BenchRepair::strikeWood() {
  hammer->stopAllActions();
  if (Hand_Indication* h = hand(1)) {
    h->HideRound1();
    h->HideHand();
  }
  // No branch of onTouchesBegan answers to this tag, so the hammer is deaf until woodBlowResult
  // sets kOnWood again.
  hammer->setTag(kStriking);
  HammerWoodRepair();
  guardFor(background, 1.0f);
}

void Christmas_BenchRepair::HammerWoodRepair() {
  const Design d;
  ++hit_counter;
  // The tap is heard at 0.6 s, just before the hammer comes down at 0.7 s.
  popup_back->runAction(
      Sequence::create(DelayTime::create(0.6f), CallFunc::create([] { play_effect("HammerTap.mp3"); }), nullptr));
  // Position and angle are set outright. A whole swing takes 0.5 + 0.2 + 0.5 = 1.2 s but the guard
  // only 1.0 s, so a second tap may cut the return short, and the next blow must still start from
  // the same pose.
  hammer->setPosition(d.at(kStrikeAt));
  hammer->setRotation(-10);
  hammer->stopAllActions();
  hammer->runAction(Sequence::create(RotateTo::create(0.5f, 20), EaseBounceOut::create(RotateTo::create(0.2f, -90)),
                                     CallFunc::create([this] { woodBlowResult(); }), RotateTo::create(0.5f, -10),
                                     nullptr));
}

void Christmas_BenchRepair::woodBlowResult() {
  const Design d;
  Hand_Indication* h = hand(1);
  // The counter goes from 1 to 2 on the first blow, which only re-arms the hammer, and to 3 on the
  // second, which finishes the wood.
  if (hit_counter < 3) {
    hammer->setTag(kOnWood);
    if (h) {
      h->HideRound1();
      h->HideHand();
      h->Blink(glue_fill->getPosition(), 0, 1.0f, 0.8f, kEndless);
    }
    return;
  }
  sparkle(new_plank->getPosition(), 0);
  hit_counter = 1;
  hammer->runAction(Sequence::create(DelayTime::create(0.7f), Hide::create(), nullptr));
  // The two split pieces give way to the new plank in the same moment, with the crack on top as
  // the place to be glued and painted.
  split_wood[1]->setVisible(false);
  split_wood[2]->setVisible(false);
  new_plank->setVisible(true);
  crack->setVisible(true);
  // This tag matches no branch in onTouchesBegan, so the hammer's part is over even before it
  // hides.
  hammer->setTag(kHammerDone);
  comeIn(glue_bottle, d.at(kGlueHome), 0.5f);
  if (h) {
    h->HideHand();
    h->OneWayMove(d.at(kGlueHome), crack->getPosition(), 0, 1.0f, 0.6f, kEndless);
  }
  // The glue is to be dropped on the crack, so the shared target moves there before the bottle can
  // be picked up.
  drop_target->setPosition(crack->getPosition());
}

// --- step 6: the glue ----------------------------------------------------------------------------

void Christmas_BenchRepair::pickGlue() {
  const Design d;
  tool_held = true;
  tool_kind = kGlue;
  guardFor(background, 0.5f);
  glue_bottle->stopAllActions();
  glue_bottle->setPosition(touch_point);
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->HideRound1();
    h->Round1Indi1(d.at(kWoodRing), 0.2f, kEndless);
  }
}

void Christmas_BenchRepair::dragGlue() {
  const Design d;
  glue_bottle->setPosition(touch_point + Vec2(0, 20));
  if (!drop_target->getBoundingBox().intersectsRect(glue_bottle->getBoundingBox())) return;
  tool_held = false;
  if (Hand_Indication* h = hand(1)) {
    h->HideHand();
    h->HideRound1();
  }
  if (stn_Christ_Bench) stn_Christ_Bench->Show_Panal();
  // Two drops sound at 0.5 s and 1.0 s. As the action runs on background, it also blocks presses
  // for that second.
  background->runAction(Repeat::create(
      Sequence::create(DelayTime::create(0.5f), CallFunc::create([] { play_effect("Glue_Drop.mp3"); }), nullptr), 2));
  // The pour lasts 0.3 + 1.0 = 1.3 s, longer than the guard, so it is the tag that stops the
  // bottle from being picked up while it pours.
  glue_bottle->setTag(kPoured);
  // Design is captured by value because the call-backs run long after this function has returned.
  // At the end the bottle is parked as well as hidden, clear of the brush, which comes to the same
  // home.
  glue_bottle->runAction(Sequence::create(
      Spawn::create(RotateTo::create(0.2f, -90), MoveTo::create(0.3f, d.at(kPourAt)), nullptr),
      MoveTo::create(1.0f, d.at(kPourEnd)), CallFunc::create([this, d] {
        appriciation();
        sparkle(d.at(kPourAt), 0);
      }),
      Hide::create(), qb::Place::create(kParking), nullptr));
  // Waits out the 0.3 s in which the bottle tips, then fills during the 1.0 s it travels. The
  // brush comes only when the fill is complete.
  glue_fill->runAction(Sequence::create(DelayTime::create(0.3f), ScaleTo::create(1.0f, 1.0f, 1.0f),
                                        CallFunc::create([this, d] { comeIn(brush, d.at(kBrushHome), 0.4f); }), nullptr));
}

// --- step 7: the paint -----------------------------------------------------------------------------

void Christmas_BenchRepair::pickBrush() {
  tool_held = true;
  tool_kind = kBrush;
  guardFor(background, 0.5f);
  brush->stopAllActions();
  brush->setPosition(touch_point);
  setArrow();
  // From here the box is no longer a fixed target but the painting probe that paint moves along
  // with the brush.
  drop_target->setScale(2);
  Tap_Sound();
}

void Christmas_BenchRepair::paint() {
  // Brush and probe are set off from the finger by different amounts, so the probe sits lower than
  // the brush's own position, at (70, -165) from the touch.
  brush->setPosition(touch_point + Vec2(50, -90));
  drop_target->setPosition(touch_point + Vec2(70, -165));
  // Index 0 is the crack and 1 to 3 are the patches. Piece k has its arrow on hand k + 2, here and
  // in setArrow.
  Sprite* const pieces[kPatches + 1] = {crack, patches[1], patches[2], patches[3]};
  const Rect probe = drop_target->getBoundingBox();
  for (int k = 0; k <= kPatches; ++k) {
    Sprite* piece = pieces[k];
    if (!probe.intersectsRect(piece->getBoundingBox())) continue;
    const rubbing& rule = k == 0 ? crack_paint : patch_paint;
    // A piece may need many moves; everything below happens on the move that clears it. One move
    // can work on several pieces if the probe touches them together.
    if (rule.rub(piece, paint_sound_id) != rubbing::Result::Cleared) continue;
    if (hand(k + 2)) hand(k + 2)->HideArrow();
    // The glue lies in the crack as a separate sprite, so it has to disappear along with it.
    if (k == 0) glue_fill->setOpacity(0);
    ++painted_count;
    sparkle(k == 0 ? glue_fill->getPosition() : piece->getPosition(), 0.2f);
    // Parked last, because the sparkle above reads the position. Out of the probe's reach, the
    // piece cannot be counted twice.
    piece->setPosition(kParking);
  }
  // The crack and three patches make 4. With tool_held cleared, further moves do not come back
  // here to schedule the close again, and the hidden brush cannot be picked up.
  if (painted_count >= 4) {
    appriciation();
    tool_held = false;
    brush->setVisible(false);
    scheduleOnce(&Christmas_BenchRepair::go_toMainView, 1.0f);
  }
}

void Christmas_BenchRepair::setArrow() {
  Sprite* const pieces[kPatches + 1] = {crack, patches[1], patches[2], patches[3]};
  for (int k = 0; k <= kPatches; ++k) {
    Hand_Indication* h = hand(k + 2);
    // A piece that has faded to opacity 0 is finished and gets no arrow.
    if (!h || pieces[k]->getOpacity() == 0) continue;
    // Takes down an arrow left from an earlier pick before a new endless one starts.
    h->HideArrow();
    h->ArrowHint(pieces[k]->getPosition(), 0, 0.5f, 0.6f, kEndless);
  }
}

void Christmas_BenchRepair::HideArrow() {
  // Hands 2 to 5 are the arrow hands; hand 1 is left alone.
  for (int k = 2; k <= 5; ++k)
    if (hand(k)) hand(k)->HideArrow();
}
