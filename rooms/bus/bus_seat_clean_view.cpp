/*
 * Runs a three-stage cleaning game in one layer, driven by touches. init builds the nodes for all
 * stages at once, leaves the towel and the sponge waiting to the right, and starts the first
 * stage; the end of each of the first two stages brings in the next tool. Moves go to litter_phase
 * or to rub depending on tool, which stays kNoTool until the towel is first touched. The stages
 * share counter, so each one sets it back to zero as it ends. The three done flags steer only the
 * hints; which tool can be used depends on which one has slid within reach.
 */
#include "rooms/bus/bus_seat_clean_view.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "common/small_dustbin.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

// init has these two set through attach_overlay and the destructor hands them to release_globals.
// They can be null, so each use here tests first.
Hand_Indication* bus_seat_hand = nullptr;
setting_panel* bus_seat_setting = nullptr;

namespace {

constexpr int kEndless = -1;
// Entry 0 is a placeholder in this and the other tables, so that a number from 1 serves as index
// directly.
const Vec2 kLitterPoints[bus_seat_clean_view::kLitter + 1] = {
    {}, {464, 307}, {505, 244}, {563, 299}, {784, 189}, {418, 178}, {894, 160}, {680, 188}, {246, 215}, {518, 191},
    {619, 202}};
const char* const kLitterPictures[6] = {"", "CR_Dirt_1.png", "MR_Dust_Obj_6.png", "MR_Dust_Obj_8.png",
                                        "MR_Dust_Obj_9.png", "CR_Dirt_6.png"};
const Vec2 kStainPoints[bus_seat_clean_view::kStains + 1] = {
    {},         {559, 252}, {611, 453}, {760, 441}, {499, 364}, {681, 363}, {410, 420}, {922, 301},
    {248, 666}, {111, 662}, {292, 604}, {476, 637}, {844, 639}, {623, 643}, {120, 258}, {341, 267},
    {117, 188}, {335, 228}, {121, 372}, {315, 367}, {867, 371}, {478, 673}, {694, 603}};
const char* const kStainPictures[8] = {"",
                                       "locker_Room_towel_dirt_2.png",
                                       "Towel_Dirt_4.png",
                                       "Towel_Dirt_5.png",
                                       "Towel_Dirt_14.png",
                                       "ground_garden_nepkin_dust_1.png",
                                       "ground_garden_nepkin_dust_4.png",
                                       "cleaner_dust_2.png"};
const Vec2 kWindowPoints[bus_seat_clean_view::kWindows + 1] = {{},         {164, 489}, {254, 495}, {497, 522},
                                                                {742, 492}, {838, 479}, {966, 486}};
const Vec2 kToolHomes[3] = {{}, {889, 220}, {882, 207}};
const char* const kToolPictures[3] = {"", "QB_Towel_Use.png", "spanch_thamb.png"};
const Vec2 kToolsWait(500, 0);  // the tools wait this far right of their homes
const Vec2 kBinAway(1500, 234), kBinIn(982, 234), kBinMouth(943, 270);
const Vec2 kBinHintHand(944, 268), kBinHintArrow(944, 270), kBinSparkle(927, 218);
const Vec2 kProbeStart(913, 561);
// Far enough out that the probe's box meets no piece while no finger is down.
const Vec2 kParked(1e8f, 1e8f);

std::string litterPicture(int n) {
  return n <= 5 ? std::string(kLitterPictures[n]) : numbered("bus_dustbin_dirt_%d.png", n);
}

std::string stainPicture(int n) {
  if (n <= 7) return kStainPictures[n];
  // Stain 22 shares the picture of stain 10; 8 to 21 use their own number, so 9 gives
  // bus_nepkin_dirt_9.png.
  return numbered("bus_nepkin_dirt_%d.png", n == bus_seat_clean_view::kStains ? 10 : n);
}

// The move and the sound start together. The action is returned unstarted, so it can run directly
// or follow a delay in a Sequence.
ActionInterval* slideWithSound(Vec2 to) {
  return Spawn::create(MoveTo::create(0.5f, to), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr);
}

}  // namespace

Scene* bus_seat_clean_view::createScene() { return scene_frame::create_scene<bus_seat_clean_view>(); }

bus_seat_clean_view::~bus_seat_clean_view() { scene_frame::release_globals(this, bus_seat_hand, bus_seat_setting); }

// The order matters: the scaled points must exist before litter_phase and dustbin_in use them, and
// litter_phase needs the pieces, the bin's front and the counter label.
bool bus_seat_clean_view::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  litter_left = kLitter;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, bus_seat_setting, bus_seat_hand);

  for (int n = 1; n <= 5; ++n) litter_pictures[n] = kLitterPictures[n];
  for (int n = 1; n <= 7; ++n) stain_pictures[n] = kStainPictures[n];
  for (int t = 1; t <= 2; ++t) tool_pictures[t] = kToolPictures[t];
  // The raw tables go to add_sprite, while these scaled copies serve the hints and litter_phase.
  for (int n = 1; n <= kLitter; ++n) litter_points[n] = d.at(kLitterPoints[n]);
  for (int n = 1; n <= kStains; ++n) stain_points[n] = d.at(kStainPoints[n]);
  for (int n = 1; n <= kWindows; ++n) window_points[n] = d.at(kWindowPoints[n]);

  background = add_sprite(this, "bus_seat_bg.png", Vec2(512, 384));
  for (int n = 1; n <= kWindows; ++n)
    window_stains[n] = add_sprite(this, numbered("bus_window_dirt_%d.png", n), kWindowPoints[n]);
  seat = add_sprite(this, "bus_seat.png", Vec2(519, 256));
  for (int n = 1; n <= kStains; ++n) {
    if (n <= kLitter) {
      litter[n] = add_sprite(this, litterPicture(n), kLitterPoints[n]);
      litter[n]->setTag(0);
    }
    towel_stains[n] = add_sprite(this, stainPicture(n), kStainPoints[n]);
  }
  litter[5]->setScale(1.3f * d.fx, 1.3f * d.fy);
  litter[5]->setFlippedX(true);

  bin = add_sprite(this, "JX_bin.png", kBinAway, Placement().atZ(2).scaled(0.85f));
  bin->setRotation(-45);
  // The text is the starting count and has to agree with kLitter.
  const small_dustbin::Dressed dressed = small_dustbin::dress(bin, "10");
  bin_front = dressed.front;
  counter_label = dressed.counter;

  // A child of the layer and not of the bin, so it already lies at the bin's resting place while
  // the bin is still sliding in.
  bin_mouth = add_sprite(this, "dummy_dot.png", kBinMouth, Placement().atZ(-100).scaled(5, 1.5f).ownScale());
  bin_mouth->setRotation(-45);

  dust_particles = ParticleSystem::create("NepkinDust.plist");
  dust_particles->setPositionType(ParticleSystem::PositionType::Grouped);
  addChild(dust_particles, 0);
  dust_particles->stopSystem();
  bubbles = ParticleSystem::create("bubblesSoap.plist");
  bubbles->setPosition(d.at(601, 306));
  bubbles->setScale(d.fx, d.fy);
  addChild(bubbles, 10);
  bubbles->stopSystem();

  for (int t = 1; t <= 2; ++t) {
    tool_homes[t] = d.at(kToolHomes[t]);
    tools[t] = add_sprite(this, tool_pictures[t], kToolHomes[t] + kToolsWait);
  }
  touch_probe = add_sprite(this, "dummy_dot.png", kProbeStart, Placement().atZ(-100));

  // The litter: lifted by its tag, dropped on the bin's mouth, landing inside the bin's front.
  dustbin_phase::Config config;
  // Taken only after the mouth has its scale and rotation, because the box is computed from both.
  // Turning the mouth later would not change this drop area.
  config.dropArea = bin_mouth->getBoundingBox();
  config.liftByTag = true;
  config.dragOffset = Vec2(0, 80);
  config.heldZ = 1000;
  config.dropPoint = Vec2(63, 100);
  config.binZ = 0;
  config.landX = 30;
  config.landXSpan = 51;
  config.landY = 10;
  config.landYSpan = 11;
  config.jumpTime = 0.3f;
  config.jumpHeight = 20;
  config.spin = 180;
  config.landScale = 0.5f;
  config.thrownOpacity = -1;
  config.labelPulseScale = 1.2f * d.fx;
  config.labelPulseScaleY = 1.2f * d.fy;
  config.labelPulseUp = 0.3f;
  config.labelPulseBack = 0.1f;
  config.labelRestScale = d.fx;
  config.labelRestScaleY = d.fy;
  config.missAtOnce = true;
  config.missZ = dustbin_phase::kZBeforeLift;
  litter_phase.setUp(config, bin_front, counter_label);
  // Added in order from 1, because the numbers litter_phase hands back are used as indices into
  // litter and litter_points.
  for (int n = 1; n <= kLitter; ++n) litter_phase.addPiece(litter[n], litter_points[n]);

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this, &bus_seat_clean_view::onTouchesCanceled);
  dustbin_in();
  scene_frame::squeeze(this);
  return true;
}

// --- the bin -------------------------------------------------------------------------------------

void bus_seat_clean_view::dustbin_in() {
  bin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design().at(kBinIn))),
                                  SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  dustbin_object_effect();
  if (bus_seat_hand) bus_seat_hand->OneWayMove(litter_points[1], Design().at(kBinHintHand), 180, 0.6f, 0.5f, kEndless);
}

void bus_seat_clean_view::dustbin_object_effect() {
  const Design d;
  for (int n = 1; n <= kLitter; ++n) {
    // ScaleTo goes to an absolute size, so all the pieces, number 5 with its 1.3 start included,
    // end up swinging between 1.0 and 1.1.
    litter[n]->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f * d.fx, 1.1f * d.fy),
                                                                ScaleTo::create(0.5f, d.fx, d.fy), nullptr)));
  }
}

// Runs 1 s after the last piece is binned. The towel waits out the bin's 0.5 s slide and then
// takes 0.5 s itself, so it is home 2 s after that drop.
void bus_seat_clean_view::dustbin_out(float) {
  bin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design().at(kBinAway))),
                                  SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  tools[kTowel]->runAction(Sequence::create(DelayTime::create(0.5f), slideWithSound(tool_homes[kTowel]), nullptr));
}

// Points at the next thing to do in the current stage. Zero from firstLoose means that no piece is
// left to point at, and then nothing new is shown.
void bus_seat_clean_view::checkIndication() {
  Hand_Indication* hand = bus_seat_hand;
  if (!hand) return;
  using hint_hand::Arrow;
  if (!litter_done) {
    if (const int n = litter_phase.firstLoose())
      hand->OneWayMove(litter_points[n], Design().at(kBinHintHand), 180, 0.6f, 0.5f, kEndless);
  } else if (!towel_done) {
    hint_hand::arrow_at_first_showing(hand, towel_stains, kStains, Arrow().at(stain_points));
  } else if (!all_done) {
    hint_hand::arrow_at_first_showing(hand, window_stains, kWindows, Arrow().at(window_points));
  }
}

// --- touches -----------------------------------------------------------------------------------

bool bus_seat_clean_view::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_point);
  if (const int n = litter_phase.pieceUnder(touch_probe->getBoundingBox())) {
    if (bus_seat_setting) bus_seat_setting->Hide_Panal();
    if (bus_seat_hand) bus_seat_hand->HideHand();
    play_effect("tap button.ogg");
    dragged_litter = n;
    // Read before lift, because a held piece is drawn at z 1000.
    saved_z = litter[n]->getLocalZOrder();
    litter_phase.lift(n);
    holding = true;
    if (bus_seat_hand) bus_seat_hand->ArrowHint(Design().at(kBinHintArrow), 0, 0, 0.5f, kEndless);
  }
  // The tools are tested whether or not a piece was taken.
  int t = kNoTool;
  // During the litter stage both tools still wait to the right, so tool stays kNoTool and the
  // moves keep dragging the piece.
  if (tools[kTowel]->getBoundingBox().containsPoint(touch_point)) {
    t = kTowel;
  } else if (tools[kSponge]->getBoundingBox().containsPoint(touch_point)) {
    t = kSponge;
  } else {
    return true;
  }
  if (bus_seat_setting) bus_seat_setting->Hide_Panal();
  play_effect("tap button.ogg");
  tool = t;
  holding = true;
  // With holding set, the hint moves to the first stain still showing. This is also what first
  // points at a stain after a new tool has come in.
  checkIndication();
  return true;
}

void bus_seat_clean_view::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Once a stage has ended under a finger that is still down, this stops its further moves from
  // dragging the tool back.
  if (!holding) return;
  if (tool == kNoTool) {
    litter_phase.drag(touch_point);
    return;
  }
  // The tool rides 60 above the finger so that it stays visible. It must move before rub runs,
  // because rub tests the tool's box and not the finger.
  tools[tool]->setPosition(touch_point + Vec2(0, 60));
  if (tool == kSponge) {
    bubbles->setPosition(touch_point + Vec2(0, 60));
    rub(window_stains, kWindows);
  } else {
    rub(towel_stains, kStains);
  }
}

// The rubbing clip stops and the probe is parked even when nothing is held. A tool goes straight
// home, but a piece is settled by dropLitter, which clears holding itself.
void bus_seat_clean_view::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (bus_seat_setting) bus_seat_setting->Show_Panal();
  AudioEngine::getInstance()->stopEffect(sound_id);
  touch_probe->setPosition(kParked);
  // After endTowel or endSponge holding is already false, so lifting the finger does not put the
  // departing tool back at its home.
  if (!holding) return;
  if (litter_phase.held()) {
    dropLitter();
    return;
  }
  if (tool == kTowel || tool == kSponge) {
    tools[tool]->setPosition(tool_homes[tool]);
    if (tool == kSponge) {
      bubbles->stopSystem();
    } else {
      dust_particles->stopSystem();
    }
    holding = false;
  }
}

void bus_seat_clean_view::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParked); }

void bus_seat_clean_view::onKeyReleased(KeyCode, Event*) {}

// --- the litter ----------------------------------------------------------------------------------

void bus_seat_clean_view::dropLitter() {
  // A miss changes no count. It only ends the hold, so the same piece can be picked up again.
  if (litter_phase.drop() != dustbin_phase::Drop::Binned) {
    if (bus_seat_hand) bus_seat_hand->HideArrow();
    holding = false;
    return;
  }
  play_effect("Trash_Object.ogg");
  litter_left = litter_phase.left();
  jump_target[0] = int(litter_phase.landing().x);
  jump_target[1] = int(litter_phase.landing().y);
  if (bus_seat_hand) {
    bus_seat_hand->HideArrow();
    bus_seat_hand->Particle(Design().at(kBinSparkle), 0.2f, false);
  }
  holding = false;
  ++counter;
  // Called while litter_done is still false, so it points at the next loose piece. After the tenth
  // there is none, and the stain arrow waits until the towel is touched.
  checkIndication();
  if (counter == kLitter) {
    litter_done = true;
    // The 1 s wait lets the last piece finish its 0.3 s jump into the bin before the bin moves.
    scheduleOnce(&bus_seat_clean_view::dustbin_out, 1.0f);
    counter = 0;
    dragged_litter = 0;
  }
}

// --- the towel and the sponge --------------------------------------------------------------------

void bus_seat_clean_view::rub(Sprite* const stains[], int count) {
  const bool sponge = tool == kSponge;
  Sprite* held = tools[tool];
  for (int n = 1; n <= count; ++n) {
    Sprite* stain = stains[n];
    // Cleared stains are passed over, otherwise one lying under the tool would use up each move
    // and hide those behind it.
    if (stain->getOpacity() == 0 || !stain->getBoundingBox().intersectsRect(held->getBoundingBox())) continue;
    if (bus_seat_hand) bus_seat_hand->HideArrow();
    if (sponge) bubbles->resetSystem();
    // The rule is built afresh for each move, which works because the lasting state sits
    // elsewhere: in the stain's opacity, in the delay on background and in sound_id.
    const rubbing rule = sponge ? rubbing(background, "sponge.ogg", 1.59f) : rubbing(background, "towel RUB.ogg", 0.79f);
    const int before = counter;  // the towel's picture follows the count before this stain
    if (rule.rub(stain, sound_id) == rubbing::Result::Cleared) {
      ++counter;
      if (bus_seat_hand) bus_seat_hand->Particle(stain->getPosition(), 0, false);
      checkIndication();
    }
    // The move that clears the 16th stain still has before at 15, so the new picture appears with
    // the first rub on the next stain. The same holds for the 10th.
    if (!sponge && before == 16) held->setTexture("QB_Towel_Use_3.png");
    if (!sponge && before == 10) held->setTexture("QB_Towel_Use_2.png");
    // Checked last, because the end methods set counter to zero and the steps above still need it.
    if (stain->getOpacity() == 0 && counter == count) {
      if (sponge) {
        endSponge();
      } else {
        endTowel();
      }
    }
    return;  // one stain a move
  }
}

// The finger may still be down, so the clip is stopped here and not left to the end of the touch.
// The sponge starts after 0.5 s, when the towel has finished sliding out.
void bus_seat_clean_view::endTowel() {
  AudioEngine::getInstance()->stopEffect(sound_id);
  tools[kTowel]->runAction(slideWithSound(tool_homes[kTowel] + kToolsWait));
  tools[kSponge]->runAction(Sequence::create(DelayTime::create(0.5f), slideWithSound(tool_homes[kSponge]), nullptr));
  // tool keeps its value, but without holding it has no effect until the sponge is touched.
  holding = false;
  towel_done = true;
  counter = 0;
}

void bus_seat_clean_view::endSponge() {
  // The layer takes no key events from here until the scene is popped.
  setKeypadEnabled(false);
  AudioEngine::getInstance()->stopEffect(sound_id);
  bubbles->stopSystem();
  tools[kSponge]->runAction(slideWithSound(tool_homes[kSponge] + kToolsWait));
  // The 2 s leave time for the sponge's 0.5 s slide and for the sparkle on the last stain.
  scheduleOnce(&bus_seat_clean_view::change_scene, 2.0f);
  holding = false;
  all_done = true;
  counter = 0;
}

void bus_seat_clean_view::change_scene(float) { Director::getInstance()->popScene(); }
void bus_seat_clean_view::KeyBackOn(float) { setKeypadEnabled(true); }
void bus_seat_clean_view::viewScale(float) {}
