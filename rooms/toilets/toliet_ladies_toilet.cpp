/*
 * Runs the ladies' toilet game as a chain of stages: tap the germs, wipe, pour, scrub, place and
 * pump, then bin the paper roll. onTouchesBegan decides what is held, onTouchesMoved passes each
 * move to the handler for held_tool, and finishing a tool's work slides it out and brings in what
 * the next stage needs. The counting stages share step_count, so each must leave it at 0 for the
 * next. Node tags and the toolN_done flags record how far play has got, and a running action on a
 * tool doubles as its busy lock.
 */
#include "rooms/toilets/toliet_ladies_toilet.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/progress_timer.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/toilets/toilet_paper_color.h"

using namespace qb;

Hand_Indication* toilet_ladies_hand = nullptr;
setting_panel* toilet_ladies_setting = nullptr;

namespace {

using Popup = toliet_ladies_toilet;
constexpr int kEndless = -1;

// Slot 0 is a filler, so select_color's 1 to 10 index the table directly; the germ and tool tables
// below are laid out the same way.
const Color3B kPaperColors[Popup::kColors + 1] = {{},
                                                  {186, 142, 253}, {255, 175, 109}, {40, 255, 182}, {222, 135, 255},
                                                  {255, 117, 167}, {255, 236, 100}, {138, 233, 138}, {255, 158, 158},
                                                  {184, 202, 120}, {102, 196, 255}};
const Vec2 kGermPoints[Popup::kGerms + 1] = {{}, {415, 443}, {501, 230}, {618, 440}};
const float kGermScale[Popup::kGerms + 1] = {0, 0.25f, 0.17f, 0.25f};
const Vec2 kToolHomes[Popup::kTools + 1] = {{}, {859, 517}, {862, 477}, {865, 482}, {876, 482}};
// Design-unit stops of the pouring tool, ending beside kPourCorner where the run starts. The loop
// in pour has the count of seven written in, so a stop added or removed here needs a change there.
const Vec2 kPourPath[] = {{702, 417}, {722, 276}, {677, 162}, {506, 162}, {456, 287}, {481, 413}, {596, 440}};
const Vec2 kPourCorner(593, 441), kPlaceCorner(502, 520);
const Vec2 kRollHome(110, 512), kBinIn(861, 533), kBinOut(1500, 533);
const Rect kDropRect(834, 514, 100, 50);
// Indexed from 0, unlike the tables above: tapGerm uses the count from before the tap, so the
// first and third germs tapped share a clip.
const char* const kKillClips[3] = {"germs_kill_1.ogg", "germs_kill_2.ogg", "germs_kill_1.ogg"};

// The director's dispatcher is not this layer's own: switching it off stops input everywhere, so
// each switch-off here needs a matching switch-on.
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

ActionInterval* entryMove(Vec2 to) {
  return Spawn::create(EaseBackOut::create(MoveTo::create(0.5f, to)), SoundAction::create("entry_Sound.ogg", 0.24f),
                       nullptr);
}

// The water's 0.25 s + 0.25 s pulse.
ActionInterval* pulse() {
  const Design d;
  // The last step ends at the design scale whatever the scale was at the start, which lets pump
  // grow the water back from 0.
  return Sequence::create(ScaleTo::create(0.25f, 1.1f * d.fx, 1.1f * d.fy), ScaleTo::create(0.25f, d.fx, d.fy), nullptr);
}

}  // namespace

Scene* toliet_ladies_toilet::createScene() { return scene_frame::create_scene<toliet_ladies_toilet>(); }

toliet_ladies_toilet::~toliet_ladies_toilet() {
  scene_frame::release_globals(this, toilet_ladies_hand, toilet_ladies_setting);
}

bool toliet_ladies_toilet::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  for (int c = 1; c <= kColors; ++c) paper_colors[c] = kPaperColors[c];
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, toilet_ladies_setting, toilet_ladies_hand);

  bg = add_sprite(this, "ladies_toilet_bg.png", Vec2(512, 384));
  // Sits far behind the picture because only its bounding box matters: scrub moves it about as the
  // contact area of tool 3.
  probe = add_sprite(this, "dummy_dot.png", Vec2(503, 432), Placement().atZ(-1000));
  bowl_back = add_sprite(this, "ToilateBackPart.png", Vec2(503, 432));
  bowl_water = add_sprite(this, "ToilateWater.png", Vec2(497, 387));
  dirt1_pos = d.at(508, 407);
  dirt2_pos = d.at(508, 407);
  puddle_pos[1] = d.at(225, 240);
  puddle_pos[2] = d.at(765, 222);
  puddle_pos[3] = d.at(897, 346);
  dirt_1 = add_sprite(this, "toilet_dirt_1.png", Vec2(508, 407));
  liquid = ProgressTimer::create(Sprite::create("Toilet_Liquid.png"));
  liquid->setType(ProgressTimer::Type::RADIAL);
  liquid->setAnchorPoint(Vec2(0.5f, 0.5f));
  liquid->setBarChangeRate(Vec2(1, 0));
  liquid->setMidpoint(Vec2(0.5f, 0.5f));
  // At 0 % none of the liquid is drawn. pour runs it to 100, and both scrub and checkIndication
  // read the percentage to tell how far the pour is.
  liquid->setPercentage(0);
  liquid->setPosition(d.at(478, 420));
  liquid->setScale(d.fx, d.fy);
  addChild(liquid, 0);
  for (int g = 1; g <= kGerms; ++g) {
    germ_points[g] = d.at(kGermPoints[g]);
    germs[g] = SkeletonAnimation::createWithJsonFile(numbered("Gums_%d.json", g), numbered("Gums_%d.atlas", g), 1.0f);
    germs[g]->setPosition(germ_points[g]);
    germs[g]->setScale(d.fx * kGermScale[g], d.fy * kGermScale[g]);
    germs[g]->setAnimation(0, "Idle", true);
    // Setting track 0 again replaces the Idle loop set just above, so germ 2 plays Idle_EB
    // instead.
    if (g == 2) germs[g]->setAnimation(0, "Idle_EB", true);
    addChild(germs[g], 0);
  }
  bowl_top = add_sprite(this, "Toilateuppart.png", Vec2(508, 408));
  wipe_items[1] = add_sprite(this, numbered("toilet_dirt_%d.png", 2), Vec2(508, 407));
  const float puddleScale[4] = {0, 0.7f, 0.6f, 0.8f};
  for (int p = 1; p <= 3; ++p) {
    wipe_items[p + 1] = add_sprite(this, "toilet_water.png", Vec2(0, 0));
    // add_sprite takes design units, but puddle_pos has already been converted by d.at, so the
    // position is set directly here.
    wipe_items[p + 1]->setPosition(puddle_pos[p]);
    wipe_items[p + 1]->setScale(d.u() * puddleScale[p]);
  }
  dustbin = add_sprite(this, "Toilet_Dustbin.png", kBinOut);
  paper_roll = add_sprite(this, "Toilate_Paper_diry.png", kRollHome);
  for (int k = 1; k <= kTools; ++k) {
    tool_homes[k] = d.at(kToolHomes[k]);
    // Tools wait 500 units to the right of their homes, tool 1 at x = 1359 for example, beyond the
    // 1024-wide design, until slideIn fetches them.
    tools[k] = add_sprite(this, numbered("Toilet_Tool%d.png", k), kToolHomes[k] + Vec2(500, 0), Placement().atZ(10));
  }

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  jump_Action();
  scene_frame::squeeze(this);
  return true;
}

void toliet_ladies_toilet::KeyBackOn(float) { setKeypadEnabled(true); }
void toliet_ladies_toilet::viewScale(float) {}
void toliet_ladies_toilet::Touch_Enable(float) { dispatcher()->setEnabled(true); }
// Key releases do nothing here; the popup closes through the popScene at the end of dropRoll's
// sequence.
void toliet_ladies_toilet::onKeyReleased(KeyCode, Event*) {}
void toliet_ladies_toilet::appriciation() { play_random_appriciation(); }

void toliet_ladies_toilet::jump_Action() {
  for (int g = 1; g <= kGerms; ++g) {
    std::vector<FiniteTimeAction*> circuit;
    // The modulo starts each germ at the point after its own and ends it back home: germ 1 visits
    // 2, 3, 1 and germ 3 visits 1, 2, 3. With equal 3 s legs the germs change places together, and
    // one round takes 9 s.
    for (int n = 1; n <= kGerms; ++n) circuit.push_back(MoveTo::create(3.0f, germ_points[(g + n - 1) % kGerms + 1]));
    germs[g]->runAction(RepeatForever::create(Sequence::create(circuit)));
  }
}

void toliet_ladies_toilet::slideOut(int k) { tools[k]->runAction(entryMove(tool_homes[k] + Vec2(500, 0))); }

void toliet_ladies_toilet::slideIn(int k) {
  // The 0.5 s wait lets the outgoing tool finish its slide first. The wait counts as a running
  // action too, so a tool cannot be picked before it has arrived.
  tools[k]->runAction(Sequence::create(DelayTime::create(k == 1 ? 1.0f : 0.5f), entryMove(tool_homes[k]), nullptr));
}

// --- touches -----------------------------------------------------------------------------------

bool toliet_ladies_toilet::onTouchesBegan(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  for (int g = 1; g <= kGerms; ++g) {
    // A tapped germ keeps its box for a while as it shrinks; the tag stops it from being counted
    // twice.
    if (germs[g]->getTag() != kTapped && germs[g]->getBoundingBox().containsPoint(touch_pos)) {
      tapGerm(g);
      break;
    }
  }
  for (int k = 1; k <= kTools; ++k) {
    // A tool that is sliding, pouring or in the middle of a pump stroke has a running action and
    // is refused.
    if (tools[k]->getNumberOfRunningActions() == 0 && tools[k]->getBoundingBox().containsPoint(touch_pos)) {
      pickTool(k);
      break;
    }
  }
  // Only pump arms the roll, on its last stroke; before that, and once the roll is thrown,
  // touching it does nothing.
  if (paper_roll->getTag() == kArmed && paper_roll->getBoundingBox().containsPoint(touch_pos)) {
    if (toilet_ladies_setting) toilet_ladies_setting->Hide_Panal();
    play_effect("tap button.ogg");
    is_dragging = true;
    held_tool = kRoll;
    if (toilet_ladies_hand) toilet_ladies_hand->HideHand();
    paper_roll->setTexture("tisu_use.png");
    if (toilet_ladies_hand) toilet_ladies_hand->ArrowHint(Design().at(861, 546), 0, 0, 0.4f, kEndless);
  }
  return true;
}

void toliet_ladies_toilet::tapGerm(int g) {
  SkeletonAnimation* germ = germs[g];
  if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
  // Ends the endless circuit from jump_Action, so the germ pops where it was hit.
  germ->stopAllActions();
  germ->setTag(kTapped);
  germ->clearTracks();
  germ->setAnimation(0, "Tap", false);
  germ->runAction(Sequence::create(DelayTime::create(0.5f), EaseBackOut::create(ScaleTo::create(0.5f, 0)), nullptr));
  // The value before the increment, 0 to 2 for the three taps, picks the clip.
  const int before = step_count++;
  if (before >= 0 && before <= 2) {
    const char* clip = kKillClips[before];
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([clip] { play_effect(clip); }), nullptr));
  }
  dispatcher()->setEnabled(false);
  // The germ needs 0.5 s of waiting and 0.5 s of shrinking, so input returns just as it is gone.
  scheduleOnce(&toliet_ladies_toilet::Touch_Enable, 1.0f);
  if (toilet_ladies_hand) toilet_ladies_hand->Particle(germ->getPosition(), 0.5f, false);
  // The third tap opens the wiping stage, and the counter goes back to 0 because wipe counts its
  // pieces with it.
  if (step_count >= kGerms) {
    step_count = 0;
    slideIn(1);
    if (toilet_ladies_hand) toilet_ladies_hand->OneWayMove(tool_homes[1], puddle_pos[1], 0, 1.5f, 0.4f, kEndless);
  }
}

void toliet_ladies_toilet::pickTool(int k) {
  if (toilet_ladies_setting) toilet_ladies_setting->Hide_Panal();
  play_effect("tap button.ogg");
  is_dragging = true;
  held_tool = k;
  if (toilet_ladies_hand) toilet_ladies_hand->HideHand();
  checkIndication();
  // Enlarges the contact area before scrub's first move; the probe's box is what scrub tests
  // against the dirt.
  if (k == 3) probe->setScale(4, 3);
  // Tool 4 has two jobs: until place has tagged it a drag carries it to the bowl, afterwards a
  // touch on it starts pumping.
  if (k == 4) held_tool = tools[4]->getTag() == kPlaced ? kPumping : 4;
}

void toliet_ladies_toilet::onTouchesMoved(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (!is_dragging) return;
  switch (held_tool) {
    case 1: wipe(); break;
    case 2: pour(); break;
    case 3: scrub(); break;
    case 4: place(); break;
    case kPumping: pump(); break;
    case kRoll: paper_roll->setPosition(touch_pos + Vec2(0, 30)); break;
    default: break;
  }
}

void toliet_ladies_toilet::onTouchesEnded(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (toilet_ladies_setting) toilet_ladies_setting->Show_Panal();
  AudioEngine::getInstance()->stopEffect(rub_clip_id);
  // Steps that end the drag themselves, such as pour and place, have already cleared is_dragging.
  // Returning here keeps the lift from pulling a tool home after it was put in place.
  if (!is_dragging) return;
  // kPumping is 5 and so outside this range: a lift while pumping leaves is_dragging set, and
  // later moves can go on pumping.
  if (held_tool >= 1 && held_tool <= kTools) tool_end();
  if (held_tool == kRoll) dropRoll();
}

void toliet_ladies_toilet::tool_end() {
  if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
  if (held_tool >= 1 && held_tool <= kTools) tools[held_tool]->setPosition(tool_homes[held_tool]);
  is_dragging = false;
}

// --- rubbing -----------------------------------------------------------------------------------

bool toliet_ladies_toilet::rubbedClear(Node* piece) {
  // The floor at 0 keeps the subtraction from wrapping when it is cast to uint8_t. A piece at 255
  // stands at 10 after 49 rubs and is cleared by the 50th, which would leave 5.
  const int now = piece->getOpacity() > 5 ? piece->getOpacity() - 5 : 0;
  piece->setOpacity(uint8_t(now));
  if (now > 9) return false;
  piece->setOpacity(0);
  return true;
}

void toliet_ladies_toilet::rubSound() {
  // A zero id is not stored, so rub_clip_id keeps naming the last clip started and a lift can
  // still stop it.
  if (const unsigned id = guarded_clip(bg, "sponge.ogg", 1.59f)) rub_clip_id = id;
}

void toliet_ladies_toilet::wipe() {
  tools[1]->setPosition(touch_pos + Vec2(0, 30));
  const Rect box = tools[1]->getBoundingBox();
  for (int i = 1; i <= kWipeItems; ++i) {
    Sprite* piece = wipe_items[i];
    // Cleared pieces stay in the array with opacity 0; skipping them prevents a second count and
    // lets the rub reach a piece lying underneath.
    if (piece->getOpacity() == 0 || !piece->getBoundingBox().intersectsRect(box)) continue;
    if (rubbedClear(piece)) {
      ++step_count;
      if (toilet_ladies_hand) toilet_ladies_hand->Particle(piece->getPosition(), 0, false);
      checkIndication();
    }
    rubSound();
    if (step_count == 2) tools[1]->setTexture("Toilet_Tool1_1.png");
    if (step_count == kWipeItems) {
      AudioEngine::getInstance()->stopEffect(rub_clip_id);
      if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
      // Goes home first so that slideOut starts from there and not from under the finger. Clearing
      // is_dragging then stops further moves from dragging the tool back.
      tools[1]->setPosition(tool_homes[1]);
      is_dragging = false;
      slideOut(1);
      slideIn(2);
      if (toilet_ladies_hand) toilet_ladies_hand->OneWayMove(tool_homes[2], Design().at(512, 564), 0, 1.0f, 0.4f, kEndless);
      tool1_done = true;
      step_count = 0;
    }
    return;  // one piece a move
  }
}

void toliet_ladies_toilet::pour() {
  const Design d;
  Sprite* tool = tools[2];
  tool->setPosition(touch_pos + Vec2(0, 60));
  const Rect target(d.at(kPourCorner), Size(30, 30));
  // The tag keeps a pour from starting twice.
  if (!tool->getBoundingBox().intersectsRect(target) || tool->getTag() == kPoured) return;
  is_dragging = false;
  dispatcher()->setEnabled(false);
  if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
  // Does nothing visible: it keeps bg, the guard node of the rubbing sound, busy for the length of
  // the pour.
  bg->runAction(DelayTime::create(4.3f));
  liquid->runAction(ProgressTo::create(4.0f, 100));
  runAction(Repeat::create(SoundAction::create("Air out of ball.ogg", 1.08f), 4));
  // pickTool hid the panel and a lift made while input is off does not arrive, so it is shown
  // again here.
  if (toilet_ladies_setting) toilet_ladies_setting->Show_Panal();
  tool->setTag(kPoured);
  tool->setPosition(d.at(kPourCorner));
  std::vector<FiniteTimeAction*> run{RotateTo::create(0.2f, -30)};
  // The run lasts 0.2 s for the tilt, 4 x 0.5 s and 3 x 0.7 s, 4.3 s in all, so the 4.0 s fill is
  // due to end shortly before pourEnd.
  for (int i = 0; i < 7; ++i) run.push_back(MoveTo::create(i < 4 ? 0.5f : 0.7f, d.at(kPourPath[i])));
  run.push_back(CallFunc::create([this] { pourEnd(); }));
  tool->runAction(Sequence::create(run));
}

void toliet_ladies_toilet::pourEnd() {
  tool2_done = true;
  slideOut(2);
  if (toilet_ladies_hand) toilet_ladies_hand->Particle(Design().centre(), 0.5f, false);
  slideIn(3);
  if (toilet_ladies_hand) toilet_ladies_hand->OneWayMove(tool_homes[3], Design().at(500, 515), 0, 1.0f, 0.4f, kEndless);
  // Undoes the switch-off in pour; if the tool's actions were stopped before this callback, input
  // would stay off.
  dispatcher()->setEnabled(true);
}

void toliet_ladies_toilet::scrub() {
  tools[3]->setPosition(touch_pos + Vec2(-15, -60));
  // The contact area lies 80 units below the tool's own position, at its lower end.
  probe->setPosition(touch_pos + Vec2(-15, -140));
  probe->setColor(Color3B::RED);
  const Rect box = probe->getBoundingBox();
  if (box.intersectsRect(dirt_1->getBoundingBox()) && dirt_1->getOpacity() > 0) {
    rubSound();
    if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
    if (rubbedClear(dirt_1)) {
      ++step_count;
      if (toilet_ladies_hand) toilet_ladies_hand->Particle(Design().at(508, 407), 0, false);
      checkIndication();
    }
    // Two pieces make up this stage, dirt_1 and the liquid, in either order. When the dirt is the
    // last one the return skips the liquid test, as the tool is already leaving.
    if (step_count == 2) {
      AudioEngine::getInstance()->stopEffect(rub_clip_id);
      step_count = 0;
      endScrub();
      return;
    }
  }
  // The liquid is scrubbed once the pour has finished: a progress that stops just short of 100 %
  // must not leave it unscrubbable.
  const bool poured = tool2_done || liquid->getPercentage() >= 100.0f;
  if (box.intersectsRect(liquid->getBoundingBox()) && liquid->getOpacity() > 0 && poured) {
    rubSound();
    if (rubbedClear(liquid)) {
      ++step_count;
      if (toilet_ladies_hand) toilet_ladies_hand->Particle(liquid->getPosition(), 0, false);
      checkIndication();
    }
    if (step_count == 2) {
      step_count = 0;
      endScrub();
    }
  }
}

void toliet_ladies_toilet::endScrub() {
  if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
  tools[3]->setPosition(tool_homes[3]);
  is_dragging = false;
  slideOut(3);
  slideIn(4);
  if (toilet_ladies_hand) toilet_ladies_hand->OneWayMove(tool_homes[4], Design().at(498, 382), 0, 0.5f, 0.4f, kEndless);
  tool3_done = true;
}

// --- tool 4 ------------------------------------------------------------------------------------

void toliet_ladies_toilet::place() {
  const Design d;
  Sprite* tool = tools[4];
  tool->setPosition(touch_pos + Vec2(0, -60));
  const Rect target(d.at(kPlaceCorner), Size(50, 50));
  if (!tool->getBoundingBox().intersectsRect(target)) return;
  if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
  // Ends this drag, so pumping needs a fresh touch on the placed tool.
  is_dragging = false;
  appriciation();
  play_effect("cooking drop.ogg");
  tool->setTag(kPlaced);
  tool->setPosition(d.at(kPlaceCorner));
  if (toilet_ladies_hand) {
    toilet_ladies_hand->TowWayMove(d.at(479, 535), d.at(468, 607), 0, 0.5f, 0.3f, kEndless);
    toilet_ladies_hand->Particle(d.at(kPlaceCorner), 0.1f, false);
  }
}

void toliet_ladies_toilet::pump() {
  Sprite* tool = tools[4];
  // A stroke is two frames of 0.5 s, so moves within that 1.0 s are ignored and a long drag gives
  // one stroke a second.
  if (tool->getNumberOfRunningActions() != 0 || tool4_done) return;
  const Design d;
  play_effect("cream put in cup cake stand.ogg");
  if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
  tool->runAction(Animate::create(Animation::create({"Toilet_Tool4_1.png", "Toilet_Tool4.png"}, 0.5f, 1)));
  bowl_water->runAction(pulse());
  if (++step_count < 5) return;
  step_count = 0;
  tool4_done = true;
  appriciation();
  paper_roll->setTag(kArmed);
  if (toilet_ladies_hand)
    toilet_ladies_hand->OneWayMove(paper_roll->getPosition(), d.at(863, 543), 0, 1.0f, 0.4f, kEndless);
  // Stops the pulse started a few lines above, which would otherwise fight the new one over the
  // scale. The clean water then grows from 0.
  bowl_water->stopAllActions();
  bowl_water->setScale(0);
  bowl_water->setTag(kClean);
  bowl_water->setTexture("Clean_water.png");
  bowl_water->runAction(pulse());
  if (toilet_ladies_hand) toilet_ladies_hand->Particle(d.centre(), 0.5f, false);
  slideOut(4);
  dustbin->runAction(Sequence::create(DelayTime::create(0.5f), entryMove(d.at(kBinIn)), nullptr));
}

// --- the paper roll ----------------------------------------------------------------------------

void toliet_ladies_toilet::dropRoll() {
  const Design d;
  // Both the corner and the size are scaled, so the drop zone covers the same part of the picture
  // on any screen.
  const Rect zone(d.at(kDropRect.origin), Size(kDropRect.size.width * d.fx, kDropRect.size.height * d.fy));
  if (toilet_ladies_hand) toilet_ladies_hand->HideArrow();
  is_dragging = false;
  if (!paper_roll->getBoundingBox().intersectsRect(zone) || paper_roll->getTag() != kArmed) {
    paper_roll->setTexture("Toilate_Paper_diry.png");
    paper_roll->setPosition(d.at(kRollHome));
    return;
  }
  // Set before the animation starts, so onTouchesBegan cannot pick the roll up while it falls.
  paper_roll->setTag(kThrown);
  play_effect("Trash_Object.ogg");
  // The steps after pushScene wait until the chooser has closed and this scene runs again. The
  // fresh roll appears 0.1 s later, and the popup pops 0.5 s after that.
  paper_roll->runAction(Sequence::create(
      Spawn::create(MoveTo::create(0.2f, d.at(861, 545)), ScaleTo::create(0.2f, 0.5f), nullptr),
      CallFunc::create([this] {
        Director::getInstance()->pushScene(toilet_paper_color::createScene());
        dustbin->runAction(MoveTo::create(0.3f, Design().at(kBinOut)));
        paper_roll->setVisible(false);
      }),
      DelayTime::create(0.1f),
      CallFunc::create([this] {
        const Design dd;
        paper_roll->setVisible(true);
        // Undoes the shrink to half size made on the way into the bin.
        paper_roll->setScale(1.0f);
        paper_roll->setTexture("Toilate_Paper.png");
        paper_roll->setPosition(dd.at(kRollHome));
        // The chooser writes 1..10 before it can close; any other value leaves the roll untinted.
        if (select_color >= 1 && select_color <= kColors) paper_roll->setColor(paper_colors[select_color]);
        if (toilet_ladies_hand) toilet_ladies_hand->Particle(dd.at(kRollHome), 0.5f, false);
      }),
      DelayTime::create(0.5f), CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
}

// --- hints -------------------------------------------------------------------------------------

void toliet_ladies_toilet::checkIndication() {
  // The first unfinished stage decides the hint, so the order of the branches must follow the
  // order of play.
  Hand_Indication* hand = toilet_ladies_hand;
  if (!hand) return;
  const Design d;
  if (!tool1_done) {
    hint_hand::arrow_at_first_showing(hand, wipe_items, kWipeItems);
  } else if (!tool2_done) {
    if (liquid->getPercentage() == 0) hand->ArrowHint(d.at(517, 577), 0, 0, 0.4f, kEndless);
  } else if (!tool3_done) {
    // The arrow points at the liquid only; once that is cleared, remaining dirt gets no arrow.
    if (liquid->getOpacity() > 0) hand->ArrowHint(d.at(498, 493), 0, 0, 0.4f, kEndless);
  } else if (!tool4_done && bowl_water->getTag() != kClean) {
    hand->ArrowHint(d.at(491, 389), 0, 0, 0.4f, kEndless);
  }
}
