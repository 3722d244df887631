/*
 * Runs a classroom clean-up as a chain of steps: litter and toys in either order, then wall
 * stains, puddles, cobwebs and floor stains, then board, number board and cupboard, after which
 * the decoration scene replaces the room. A touch sets holding and held_kind, and moves and the
 * release act on those. The rubbing steps share rub(), which takes a Group and calls the step's
 * end method once its last piece clears. That method sends the tool away, prepares the next step
 * and clears holding, so a finger still down drives nothing. Progress lives in counters and in the
 * sprites' opacities and tags.
 */
#include "christmas/classroom/ChristmasClassRoom.h"

#include <string>

#include "app/BridgeClass.h"
#include "app/Promova.h"
#include "christmas/classroom/ChristmasKabot.h"
#include "christmas/classroom/ChristmasNumberView.h"
#include "christmas/classroom/Christmas_BedroomCleanDecoreView.h"
#include "christmas/classroom/Chrm_BoardDrawing.h"
#include "common/Hand_Indication.h"
#include "common/christmas_dustbin.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

setting_panel* ChristmasClassRoom_Setting = nullptr;
// init fills the first kHintLayers slots. Slot 0 carries the moving hand and the blinks, slot 1
// the arrow at the next piece to rub. A slot may be null, so each use tests it first.
Hand_Indication* hndClassRoom[25] = {};

// So far out that no touch or contact rectangle reaches it. Tools and the probe are disabled by
// being put here, because hit() looks at position and not at opacity or visibility.
const Vec2 ChristmasClassRoom::kParking(1e8f, 1e8f);

namespace {

using R = ChristmasClassRoom;

// Entry 0 of these tables is a filler, so the index equals the number in the image name and loops
// run from 1.
const Vec2 kFloorStainAt[R::kFloorStains + 1] = {{},         {297, 155}, {421, 110}, {491, 184},
                                                 {701, 197}, {707, 126}, {295, 103}, {652, 248}};
const Vec2 kBenchObjectAt[R::kBenchObjects + 1] = {{}, {256, 320}, {442, 336}, {503, 408},
                                                   {593, 262}, {592, 412}, {189, 360}};
const Vec2 kWallStainAt[R::kWallStains + 1] = {{},         {504, 265}, {76, 582},  {504, 169}, {851, 240}, {123, 170},
                                               {814, 580}, {941, 460}, {892, 142}, {827, 318}, {217, 313}};
const Vec2 kDustHomeAt[R::kDust + 1] = {{},         {542, 491}, {755, 490}, {306, 132}, {689, 202}, {870, 324},
                                        {437, 270}, {781, 253}, {505, 337}, {109, 253}, {293, 344}};
const Vec2 kCobwebAt[R::kCobwebs + 1] = {{}, {434, 641}, {106, 420}, {909, 660}, {236, 653}};
const Vec2 kToyStartAt[R::kToys + 1] = {{},         {766, 322}, {566, 344}, {44, 295}, {210, 259},
                                        {77, 516},  {642, 436}, {958, 271}, {222, 106}};
const Vec2 kMarkAt[R::kToys + 1] = {{},         {434, 416}, {262, 565}, {283, 480}, {219, 485},
                                    {313, 564}, {219, 570}, {343, 484}, {369, 564}};
const Vec2 kPuddleAt[R::kPuddles + 1] = {{}, {159, 85}, {496, 85}, {785, 85}};

// Tools: where they wait off screen, arrive and rest (window points, not mapped).
const Vec2 kToolStart(1500, 150);
// The rest points go straight into MoveTo, while bin and hint points pass through Design::at
// first. Mixing the two kinds would misplace things on screens that differ from the design size.
const Vec2 kSprayRest(945, 150);
const Vec2 kMopArrival(920, 300), kMopRest(900, 300);
const Vec2 kCobwebRest(945, 150);
const Vec2 kFloorRest(930, 300);

// The bin and the hints.
const Vec2 kBinStart(1500, 124), kBinHome(946, 124), kBinExit(1500, 94);
const Vec2 kBinHint(946, 94), kBinArrow(978, 187);
const Vec2 kBoardPoint(608, 566), kNumberBoardPoint(284, 650), kCupboardPoint(26, 461);

constexpr int kEndless = -1;
// Objects 3 and 5 are left out and stay visible. The same list fades out in cobwebsDone and back
// in in floorStainsDone.
const int kFoldingObjects[] = {1, 2, 4, 6};  // the bench objects that leave while the floor is swept

// Clip played with every touch of the room.
void playClick() { play_effect("general_click.mp3"); }

// The id of the looping effect is not kept, so the loop ends only through stopAllSounds, which
// also cuts every other effect playing at that moment.
void playLooped(const char* clip) { AudioEngine::getInstance()->playEffect(clip, true); }

void stopAllSounds() { AudioEngine::getInstance()->stopAllEffects(); }

// The pulse of a tool waiting at its rest: 1.1 and back, 0.4 s each, without end.
void pulse(Node* tool) {
  // Runs beside the tool's MoveTo as a separate action. It has no end of its own, so spray and mop
  // need stopAllActions when they are picked up.
  tool->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.4, 1.1f), ScaleTo::create(0.4, 1.0f))));
}

// The brushes' wiggle: rotate to -5, 0, 5 and 0 degrees, `step` each, without end.
void wiggle(Node* tool, float step) {
  // One cycle lasts four steps: 0.4 s for the cobweb brush and 0.8 s for the floor brush. It is
  // started once in init and keeps running while the brush is carried, since picking up a brush
  // does not stop its actions.
  tool->runAction(RepeatForever::create(Sequence::create(RotateTo::create(step, -5), RotateTo::create(step, 0),
                                                         RotateTo::create(step, 5), RotateTo::create(step, 0))));
}

// A tool's dust, stopped, at a point inside the tool, behind it.
ParticleSystem* toolParticle(Sprite* tool, const char* plist, Vec2 at) {
  // A new system emits at once, so it is stopped here and waits for resetSystem. As a child of the
  // tool it follows every move without further code.
  ParticleSystem* p = ParticleSystem::create(plist);
  p->setPosition(at);
  p->stopSystem();
  tool->addChild(p, -1);
  return p;
}

// A tool leaving: a move, a fade and the parking position.
FiniteTimeAction* leave(Vec2 to, int opacity, Vec2 park) {
  // The order matters: the tool is seen sliding and fading for 0.3 s, and only then jumps to the
  // parking point, where touches no longer find it.
  return Sequence::create(MoveTo::create(0.2, to), FadeTo::create(0.1, opacity), qb::Place::create(park));
}

// Bounding boxes are in the parent's coordinates, so the point must be in the layer's space. A
// null node counts as not hit.
bool hit(const Node* node, Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }

}  // namespace

// These getters return unmapped design points. A number outside 1 to the count gives (0, 0)
// instead of reading past the table.
Vec2 ChristmasClassRoom::dustHome(int n) { return n >= 1 && n <= kDust ? kDustHomeAt[n] : Vec2(); }
Vec2 ChristmasClassRoom::toyStart(int n) { return n >= 1 && n <= kToys ? kToyStartAt[n] : Vec2(); }
Vec2 ChristmasClassRoom::markPoint(int n) { return n >= 1 && n <= kToys ? kMarkAt[n] : Vec2(); }
Vec2 ChristmasClassRoom::wallStainPoint(int n) { return n >= 1 && n <= kWallStains ? kWallStainAt[n] : Vec2(); }
Vec2 ChristmasClassRoom::puddlePoint(int n) { return n >= 1 && n <= kPuddles ? kPuddleAt[n] : Vec2(); }
Vec2 ChristmasClassRoom::cobwebPoint(int n) { return n >= 1 && n <= kCobwebs ? kCobwebAt[n] : Vec2(); }
Vec2 ChristmasClassRoom::floorStainPoint(int n) { return n >= 1 && n <= kFloorStains ? kFloorStainAt[n] : Vec2(); }

Scene* ChristmasClassRoom::createScene() { return scene_frame::create_scene<ChristmasClassRoom>(); }

ChristmasClassRoom::~ChristmasClassRoom() {
  // The globals name this room's children only while it lives.
  scene_frame::release_globals(this, ChristmasClassRoom_Setting);
  for (Hand_Indication*& hand : hndClassRoom) scene_frame::release_globals(this, hand);
}

bool ChristmasClassRoom::init() {
  if (!Layer::init()) return false;
  const Design d;
  // Start value only; after each successful throw dustDrop replaces it with dust.left().
  remaining = kDust;

  Promova::hideBannerAds();
  isBannerHide = true;
  // The interstitial flag stays as the Christmas map left it.
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  // Above the hint layers at 900, so the settings overlay is drawn over hands and arrows.
  overlay.overlay_z = 1000;
  scene_frame::attach_overlay(this, overlay, ChristmasClassRoom_Setting);
  for (int i = 0; i < kHintLayers; ++i) {
    hndClassRoom[i] = Hand_Indication::create();
    if (hndClassRoom[i]) addChild(hndClassRoom[i], 900);
  }

  // The room, in the order it is drawn at z 0.
  add_sprite(this, "Chrm_CR_FloorItem1.png", Vec2(512, 384));
  // Besides being scenery, this sprite is the timer of puff(), which takes any action running on
  // it as "wait". Another action on it would hold back the brushes' dust.
  back_wall = add_sprite(this, "Chrm_CR_BGItem1.png", Vec2(512, 565));
  add_sprite(this, "Chrm_BackItems.png", Vec2(512, 384));
  add_sprite(this, "Chrm_RM_Table.png", Vec2(541, 356));
  cupboard = add_sprite(this, "Chrm_RM_Capbord.png", kCupboardPoint);
  bench_backs = add_sprite(this, "Chrm_RM_BenchsBack.png", Vec2(512, 185));
  // Anchored at the bottom edge so that scaling the height to 0 in cobwebsDone folds the benches
  // down to the floor rather than into their middle. The front benches are anchored the same way.
  bench_backs->setAnchorPoint(Vec2(0.5f, 0));
  for (int n = 1; n <= kFloorStains; ++n)
    floor_stains[n] = add_sprite(this, numbered("Chrm_CR_Dirtfloor%d.png", n), kFloorStainAt[n]);
  benches = add_sprite(this, "Chrm_RM_Benchs.png", Vec2(517, 84));
  benches->setAnchorPoint(Vec2(0.5f, 0));
  board = add_sprite(this, "Chrm_RM_Board.png", kBoardPoint);
  // A sprite of its own between board and frame: it stays visible when the board is hidden on
  // opening, and update() later gives it the player's drawing.
  board_picture = add_sprite(this, "Chrm_RM_BoardDust.png", kBoardPoint);
  add_sprite(this, "Chrm_RM_BFrameUp.png", kBoardPoint);
  number_board = add_sprite(this, "Chrm_CR_BoardBefore.png", kNumberBoardPoint);
  for (int n = 1; n <= kBenchObjects; ++n)
    bench_objects[n] = add_sprite(this, numbered("Chrm_CRObject%d.png", n), kBenchObjectAt[n]);

  // Dirt, litter and toys, added in ten turns.
  for (int k = 1; k <= 10; ++k) {
    wall_stains[k] = add_sprite(this, numbered("Chrm_CR_DirtSpray%d.png", k), kWallStainAt[k]);
    // The mapped home goes in with the sprite; setIndication later reads it back as dust.home(n)
    // to start the hand there.
    dust.addPiece(add_sprite(this, numbered("Chrm_CR_Dust%d.png", k), kDustHomeAt[k]), d.at(kDustHomeAt[k]));
    if (k <= kCobwebs) cobwebs[k] = add_sprite(this, numbered("Chrm_CR_DirtWeb%d.png", k), kCobwebAt[k]);
    if (k <= kToys) {
      toys[k] = add_sprite(this, numbered("Chrm_CR_Toy%d.png", k), kToyStartAt[k]);
      // A mark is a second copy of the toy at its target, and its opacity is its state: 0 means
      // still open, kShadow means shown as a target while a toy is held, 255 means the toy has
      // been placed.
      marks[k] = add_sprite(this, numbered("Chrm_CR_Toy%d.png", k), kMarkAt[k]);
      marks[k]->setOpacity(0);
    }
    if (k <= kPuddles) puddles[k] = add_sprite(this, numbered("Chrm_CR_WaterDirt%d.png", k), kPuddleAt[k]);
  }
  marks[2]->setRotation(-90);
  marks[4]->setRotation(-90);
  marks[5]->setRotation(90);
  marks[8]->setRotation(80);
  // toyDrop uses the same 0.6 as the final scale of mark 7, so the two values must change
  // together.
  marks[7]->setScale(0.6f);

  // The dustbin with its front and counter (inside the bin, scale 1).
  const christmas_dustbin::Bin bin = christmas_dustbin::add(this, kBinStart, "10");
  dustbin = bin.bin;
  bin_counter = bin.counter;
  // Comes after the pieces have been added and the bin exists, because it hands the bin and its
  // counter to the dust object.
  dust.setUp(christmas_dustbin::rules(), dustbin, bin_counter);

  // The tools wait off screen.
  spray = add_sprite(this, "Chrm_CR_WaterDirt.png", kToolStart, Placement().atZ(10).windowPoint().scaled(d.fx, d.fy));
  // With the anchor at the bottom centre the finger holds the bottle by its foot, and the picture
  // rises above the touch point.
  spray->setAnchorPoint(Vec2(0.5f, 0));
  fountain = toolParticle(spray, "fountain.plist", Vec2(97, 169));
  mop = add_sprite(this, "Chrm_CR_WaterFloorUse.png", kToolStart, Placement().atZ(10).windowPoint().scaled(d.fx, d.fy));
  mop->setAnchorPoint(Vec2(0.3f, 0.6f));
  cobweb_brush = add_sprite(this, "Chrm_CR_WebUse.png", kToolStart, Placement().atZ(10).windowPoint().scaled(d.fx, d.fy));
  cobweb_brush->setAnchorPoint(Vec2(0.2f, 0));
  wiggle(cobweb_brush, 0.1f);
  cobweb_dust = toolParticle(cobweb_brush, "dust_particles_big.plist", Vec2(35, 130));
  floor_brush = add_sprite(this, "Chrm_CR_FloorUse.png", kToolStart, Placement().atZ(10).windowPoint().scaled(d.fx, d.fy));
  floor_brush->setAnchorPoint(Vec2(0.7f, 0.6f));
  wiggle(floor_brush, 0.2f);
  floor_dust = toolParticle(floor_brush, "dust_particles_big.plist", Vec2(40, 50));

  // An invisible contact area for spray, mop and floor brush. Their handlers shift it to the
  // working end of the tool, and its bounding box, not the tool's, is tested against the dirt.
  tool_probe = Sprite::create("CloseNormal.png");
  tool_probe->setPosition(kParking);
  tool_probe->setScale(1.8f * d.fx, 1.8f * d.fy * ScaleXY);
  tool_probe->setVisible(false);
  addChild(tool_probe, -55);

  sparkle = add_step_sparkle(this, 0);

  // The spawn starts both parts together, so the entry sound begins with the slide and not after
  // it.
  dustbin->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.2, d.at(kBinHome))),
                                   CallFunc::create([this] { ToolEntry(); })));
  if (hndClassRoom[0]) hndClassRoom[0]->OneWayMove(d.at(kDustHomeAt[1]), d.at(kBinHint), -30, 1.0f, 0.5f, kEndless);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

void ChristmasClassRoom::onKeyReleased(KeyCode, Event*) {}

void ChristmasClassRoom::ToolEntry() { play_effect("entry_Sound.ogg"); }

// --- hints --------------------------------------------------------------------------------------

void ChristmasClassRoom::setIndication(float) {
  // Picks the next thing to show by hand. Until the bin is tagged kAllThrown it is the first dust
  // piece at full opacity, afterwards the first toy whose mark is at 0. With toys 1 and 2 placed
  // their marks are at 255, so the hand goes from toy 3 to mark 3.
  Hand_Indication* hand = hndClassRoom[0];
  // A delayed call can arrive after something was picked up: taking a tool does not unschedule it,
  // and the call-backs at the end of return moves are actions, which unschedule does not reach.
  if (holding || !hand) return;
  if (dustbin->getTag() != kAllThrown) {
    for (int n = 1; n <= kDust; ++n) {
      if (dust.piece(n)->getOpacity() != 255) continue;
      hand->HideHand();
      hand->OneWayMove(dust.home(n), Design().at(kBinHint), -30, 1.0f, 0.5f, kEndless);
      return;
    }
    // No dust at full opacity but the bin not yet tagged: no toy hint is given before the tag
    // changes.
    return;
  }
  for (int n = 1; n <= kToys; ++n) {
    // Any opacity other than 0 is taken as placed, so the shadows must be back at 0 before this
    // runs.
    if (marks[n]->getOpacity() != 0) continue;
    hand->HideHand();
    hand->OneWayMove(toys[n]->getPosition(), marks[n]->getPosition(), -30, 1.0f, 0.5f, kEndless);
    return;
  }
}

// The arrow of hint layer 1 at the group's first piece still showing (none left, no arrow).
void ChristmasClassRoom::arrowAtFirst(const Group& group) {
  Hand_Indication* hand = hndClassRoom[1];
  if (!hand) return;
  // The old arrow goes first, so after the last piece of a group nothing remains on screen.
  hand->HideArrow();
  hint_hand::arrow_at_first_showing(hand, group.pieces, group.count,
                                    hint_hand::Arrow().turned(group.rotation).scaled(0.5f));
}

// --- touches ----------------------------------------------------------------------------------

bool ChristmasClassRoom::onTouchesBegan(Touch* touch, Event*) {
  // Brings the touch into the layer's space, where the children's bounding boxes are measured.
  touch_point = convertToNodeSpace(touch->getLocation());
  // One thing at a time: while holding is true a second touch picks nothing. Where tools overlap,
  // the first in this chain wins, and dust and toys are tried only when no tool was hit.
  if (!holding) {
    if (hit(spray, touch_point)) {
      held_kind = kHeldSpray;
      holding = true;
      playClick();
      // Ends the pulse and a slide still running, which would otherwise go on moving the spray
      // against the finger.
      spray->stopAllActions();
      spray->setOpacity(255);
      spray->setPosition(touch_point);
      fountain->resetSystem();
      playLooped("Mouth Spray.mp3");
      arrowAtFirst(wallGroup());
    } else if (hit(mop, touch_point)) {
      held_kind = kHeldMop;
      holding = true;
      playClick();
      mop->stopAllActions();
      mop->setOpacity(255);
      mop->setPosition(touch_point);
      arrowAtFirst(puddleGroup());
    } else if (hit(cobweb_brush, touch_point)) {
      held_kind = kHeldCobweb;
      holding = true;
      playClick();
      cobweb_brush->setOpacity(255);
      cobweb_brush->setPosition(touch_point);
      arrowAtFirst(cobwebGroup());
      playLooped("Web_Clean.mp3");
    } else if (hit(floor_brush, touch_point)) {
      held_kind = kHeldFloor;
      holding = true;
      playClick();
      floor_brush->setOpacity(255);
      floor_brush->setPosition(touch_point);
      arrowAtFirst(floorGroup());
      playLooped("living_room_brush_sweep.mp3");
    } else {
      // pieceAt gives 0 when no piece is under the point, so the number serves as the condition
      // too.
      if (const int n = dust.pieceAt(touch_point)) {
        held_kind = kHeldDust;
        playClick();
        unschedule(&ChristmasClassRoom::setIndication);
        dust.lift(n);
        if (hndClassRoom[0]) hndClassRoom[0]->HideHand();
        selected_dust = n;
        holding = true;
        // The arrow at the bin is a first-time help: it appears only until one piece has been
        // thrown.
        if (thrown_count == 0 && hndClassRoom[0]) hndClassRoom[0]->ArrowHint(Design().at(kBinArrow), 30, 0, 0.5f, kEndless);
      }
      // Toys are tried too, even when a dust object was just picked.
      for (int n = 1; n <= kToys; ++n) {
        // A placed toy has been faded to 0, so this test keeps it from being picked again. Where
        // toys overlap, the lowest number wins because the loop stops at the first hit.
        if (toys[n]->getOpacity() != 255 || !hit(toys[n], touch_point)) continue;
        playClick();
        holding = true;
        held_kind = kHeldToy;
        selected_toy = n;
        if (hndClassRoom[0]) hndClassRoom[0]->HideHand();
        toys[n]->setLocalZOrder(10);
        unschedule(&ChristmasClassRoom::setIndication);
        // Every open target is shown, not just the one for this toy, so the player still has to
        // find the match.
        for (int m = 1; m <= kToys; ++m)
          if (marks[m]->getOpacity() == 0) marks[m]->setOpacity(kShadow);
        break;
      }
    }
  }

  // The openers answer whatever was picked, and while something is held.
  if (board->getTag() == kArmed && hit(board, touch_point)) {
    board->setVisible(false);
    if (hndClassRoom[0]) {
      hndClassRoom[0]->HideArrow();
      hndClassRoom[0]->HideHand();
    }
    // Leaving kArmed before the popup is pushed keeps a second touch from opening it again. Each
    // opener is armed by the step before it: the board by floorStainsDone, the number board by
    // boardBack, the cupboard by numberBoardBack.
    board->setTag(kBoardOpened);
    playClick();
    go_to_board_view();
    reportBack(&ChristmasClassRoom::boardBack);
  } else if (number_board->getTag() == kArmed && hit(number_board, touch_point)) {
    number_board->setTag(kOpened);
    number_board->setTexture("Chrm_CR_BoardAfter.png");
    if (hndClassRoom[0]) {
      hndClassRoom[0]->HideArrow();
      hndClassRoom[0]->HideHand();
    }
    playClick();
    go_To_NumberView();
    reportBack(&ChristmasClassRoom::numberBoardBack);
  } else if (cupboard->getTag() == kArmed && hit(cupboard, touch_point)) {
    cupboard->setTag(kOpened);
    cupboard->setTexture("Chrm_CR_DoneKabat.png");
    if (hndClassRoom[0]) {
      hndClassRoom[0]->HideArrow();
      hndClassRoom[0]->HideHand();
    }
    playClick();
    go_To_KabotView();
    reportBack(&ChristmasClassRoom::cupboardBack);
  }
  return true;
}

// Move events arrive far faster than a clip lasts, so calls are dropped until the time is up. The
// guard is shared by all clips: after WaterClean.mp3 none of these sounds starts for 3.39 s, even
// with another tool in hand.
void ChristmasClassRoom::guardedSound(const char* clip, float seconds) {
  if (sound_guard) return;
  sound_guard = true;
  play_effect(clip);
  scheduleOnce(&ChristmasClassRoom::Sound_Allow, seconds);
}

void ChristmasClassRoom::Sound_Allow(float) { sound_guard = false; }

void ChristmasClassRoom::onTouchesMoved(Touch* touch, Event*) {
  if (!holding) return;
  const Design d;
  touch_point = convertToNodeSpace(touch->getLocation());
  switch (held_kind) {
    case kHeldDust: dust.drag(touch_point); break;
    case kHeldToy:
      // The toy rides 80 design units above the finger so the hand does not cover it. toyDrop
      // tests the toy's own box, so this raised position decides whether it fits.
      if (selected_toy >= 1 && selected_toy <= kToys) toys[selected_toy]->setPosition(touch_point + d.at(0, 80));
      break;
    case kHeldSpray:
      spray->setPosition(touch_point);
      // Must come before the check, which reads the probe's box. At a design scale of 1 a touch at
      // (600, 300) puts the contact area at (570, 410), up and to the left at the nozzle end.
      tool_probe->setPosition(spray->getPosition() + d.at(-30, 110));
      WallDurt_Check();
      guardedSound("Cleaning Sponge.mp3", 0.9f);
      break;
    case kHeldMop:
      mop->setPosition(touch_point);
      tool_probe->setPosition(mop->getPosition() + d.at(20, -160));
      Water_Check();
      guardedSound("WaterClean.mp3", 3.39f);
      break;
    case kHeldCobweb:
      cobweb_brush->setPosition(touch_point);
      guardedSound("Cleaning Sponge.mp3", 0.9f);
      // The cobweb brush is tested with its own bounding box, so the probe is not moved here.
      Web_Check();
      break;
    case kHeldFloor:
      floor_brush->setPosition(touch_point);
      tool_probe->setPosition(floor_brush->getPosition() + d.at(-20, -200));
      Floor_Check();
      guardedSound("Web_Clean.ogg", 0.9f);
      break;
    default: break;
  }
}

void ChristmasClassRoom::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
  // If the last piece was cleared during the drag, the end method has already cleared holding and
  // sent the tool away. Going on would pull it back to its rest point.
  if (!holding) return;
  stopAllSounds();
  if (ChristmasClassRoom_Setting) ChristmasClassRoom_Setting->Show_Panal();
  holding = false;
  // Takes the contact area away from the dirt until the next move places it again.
  tool_probe->setPosition(kParking);
  if (hndClassRoom[0]) hndClassRoom[0]->HideHand();
  for (int i = 0; i < kHintLayers; ++i)
    if (hndClassRoom[i]) hndClassRoom[i]->HideArrow();
  const Design d;
  switch (held_kind) {
    case kHeldDust: dustDrop(); break;
    case kHeldToy: toyDrop(); break;
    case kHeldSpray:
      fountain->stopSystem();
      spray->runAction(MoveTo::create(0.2, kSprayRest));
      // The move and the pulse run side by side. The brushes get no such call, as their wiggle
      // never stopped.
      pulse(spray);
      break;
    case kHeldMop:
      mop->runAction(MoveTo::create(0.2, kMopRest));
      pulse(mop);
      break;
    case kHeldCobweb: cobweb_brush->runAction(MoveTo::create(0.2, kCobwebRest)); break;
    case kHeldFloor: floor_brush->runAction(MoveTo::create(0.2, kFloorRest)); break;
    default: break;
  }
}

// --- dust and toys ------------------------------------------------------------------------------

void ChristmasClassRoom::countPraise(int every) {
  // One counter serves dust, toys and rubbing, and it carries over between steps. With every = 2,
  // three puddles give one praise and leave 1 in the counter, so the first cobweb already earns
  // the next.
  if (++praise_counter < every) return;
  praise_counter = 0;
  BridgeClass::Appriciation();
}

void ChristmasClassRoom::Change_ObjParant() { dust.moveIntoBin(selected_dust); }

void ChristmasClassRoom::dustDrop() {
  const dustbin_phase::Drop result = dust.drop();
  // None means the drop had nothing to settle, so neither counters nor hints change.
  if (result == dustbin_phase::Drop::None) return;
  Sprite* object = dust.piece(selected_dust);
  if (result == dustbin_phase::Drop::Missed) {
    // The return move puts it at z 1; then the idle hint shows again.
    object->runAction(Sequence::create(DelayTime::create(dust.config().missTime),
                                       CallFunc::create([this] { setIndication(); })));
    return;
  }
  landing_x = int(dust.landing().x);
  landing_y = int(dust.landing().y);
  unschedule(&ChristmasClassRoom::setIndication);
  if (hndClassRoom[0]) hndClassRoom[0]->HideHand();
  countPraise(3);
  remaining = dust.left();
  scheduleOnce(&ChristmasClassRoom::setIndication, 2.0f);
  Particle1(Design().at(939, 170), 0.4f, false, 0);
  if (++thrown_count == kDust) {
    // This tag switches setIndication from dust to toys; it has to be set before the call
    // scheduled below fires.
    dustbin->setTag(kAllThrown);
    dustbin->runAction(Sequence::create(DelayTime::create(1.0), EaseBackIn::create(MoveTo::create(0.5, Design().at(kBinExit)))));
    scheduleOnce(&ChristmasClassRoom::setIndication, 1.0f);
    // Called here and in toyDrop because either job may be finished last.
    checkToyObject();
  }
}

// Touches only marks at kShadow, so placed toys at 255 stay visible.
void ChristmasClassRoom::shadowsOff() {
  for (int m = 1; m <= kToys; ++m)
    if (marks[m]->getOpacity() == kShadow) marks[m]->setOpacity(0);
}

void ChristmasClassRoom::toyDrop() {
  const int n = selected_toy;
  if (n < 1 || n > kToys) return;
  Sprite* toy = toys[n];
  Sprite* mark = marks[n];
  // A toy fits when the centre of its own mark lies inside the toy's box, which is more forgiving
  // than comparing two points. The tag keeps a placed toy from counting twice.
  if (toy->getBoundingBox().containsPoint(mark->getPosition()) && toy->getTag() != kPlaced) {
    toy->setTag(kPlaced);
    if (hndClassRoom[0]) hndClassRoom[0]->HideHand();
    // The toy slides for 0.2 s and vanishes; the mark waits the same 0.2 s and then appears in its
    // place, so the change of sprite is not noticed.
    toy->runAction(Sequence::create(MoveTo::create(0.2, mark->getPosition()), FadeTo::create(0, 0)));
    // The mark swells by 0.1 and settles: toy 7 goes to 0.7 and back to 0.6, the others to 1.1 and
    // back to 1.0.
    const float rest = n == 7 ? 0.6f : 1.0f;
    mark->runAction(Sequence::create(DelayTime::create(0.2), FadeTo::create(0, 255),
                                     ScaleTo::create(0.1, rest + 0.1f), ScaleTo::create(0.1, rest)));
    scheduleOnce(&ChristmasClassRoom::setIndication, 1.0f);
    Particle1(toy->getPosition(), 0.4f, false, 0);
    // Mark n is left at kShadow until its delay ends. At 0 it would look open to setIndication
    // during that time.
    for (int m = 1; m <= kToys; ++m)
      if (m != n && marks[m]->getOpacity() == kShadow) marks[m]->setOpacity(0);
    countPraise(3);
    if (++placed_count == kToys) checkToyObject();
    return;
  }
  // The toy keeps its raised z order until it is home, so it passes over the other things. The
  // shadows go off at once, so the hint after the move finds the open marks at 0.
  toy->runAction(Sequence::create(MoveTo::create(0.2, Design().at(kToyStartAt[n])),
                                  CallFunc::create([toy] { toy->setLocalZOrder(1); }),
                                  CallFunc::create([this] { setIndication(); })));
  shadowsOff();
}

void ChristmasClassRoom::checkToyObject() {
  // Passes only when both jobs are complete, so whichever finishes first returns here and the
  // second brings in the spray.
  if (thrown_count < kDust || placed_count < kToys) return;
  play_effect("entry_Sound.ogg");
  if (hndClassRoom[0]) hndClassRoom[0]->HideHand();
  if (hndClassRoom[1]) hndClassRoom[1]->HideArrow();
  spray->runAction(Sequence::create(DelayTime::create(2.0), MoveTo::create(0.2, kSprayRest)));
  pulse(spray);
}

// --- rubbing ------------------------------------------------------------------------------------

ChristmasClassRoom::Group ChristmasClassRoom::wallGroup() {
  // Describes one rubbing step for rub(): the pieces counted from 1, the counter to raise, the
  // arrow's turn and the optional effects. The counter is a pointer, so the count survives
  // although a Group is built afresh for each check.
  return Group{wall_stains, kWallStains, &wall_cleared, 30, false, nullptr, false};
}
ChristmasClassRoom::Group ChristmasClassRoom::puddleGroup() {
  return Group{puddles, kPuddles, &puddles_cleared, 30, true, nullptr, false};
}
ChristmasClassRoom::Group ChristmasClassRoom::cobwebGroup() {
  return Group{cobwebs, kCobwebs, &cobwebs_cleared, 120, true, cobweb_dust, false};
}
ChristmasClassRoom::Group ChristmasClassRoom::floorGroup() {
  // Of the four groups, only this one silences the sounds at each cleared piece.
  return Group{floor_stains, kFloorStains, &floor_cleared, 30, true, floor_dust, true};
}

void ChristmasClassRoom::puff(ParticleSystem* toolDust) {
  // An empty delay on the back wall works as a one-second lock. Without it each move event would
  // restart the dust and it would never build up.
  if (back_wall->getNumberOfRunningActions() > 0) return;
  back_wall->runAction(DelayTime::create(1.0));
  toolDust->resetSystem();
}

void ChristmasClassRoom::rub(const Group& group, const Rect& contact, void (ChristmasClassRoom::*stepEnd)()) {
  static const rubbing rule(nullptr, "", 0, 10);
  unsigned noClip = 0;
  for (int n = 1; n <= group.count; ++n) {
    Sprite* piece = group.pieces[n];
    // Opacity 0 marks a cleared piece; skipping it keeps it from being counted again. One move may
    // rub several pieces that the contact area overlaps.
    if (piece->getOpacity() == 0 || !piece->getBoundingBox().intersectsRect(contact)) continue;
    // Piece n is tied to hint layer n + 1, for example piece 1 to layer 2. Layer 1 is left alone
    // because it holds the arrow to the next piece.
    if (group.hidesArrow && n + 1 < kHintLayers && hndClassRoom[n + 1]) hndClassRoom[n + 1]->HideArrow();
    if (group.puff) puff(group.puff);
    if (rule.rub(piece, noClip) != rubbing::Result::Cleared) continue;
    if (group.stopsSoundsOnClear) stopAllSounds();
    Particle1(piece->getPosition(), 0, false, group.stopsSoundsOnClear ? 1 : 0);
    ++*group.cleared;
    // Runs after the piece has cleared, so the arrow moves on to another one.
    arrowAtFirst(group);
    countPraise(2);
    if (*group.cleared == group.count) {
      (this->*stepEnd)();
      // The end method has moved on to the next step, so the rest of the pieces must not be looked
      // at with the old contact area.
      return;
    }
  }
}

void ChristmasClassRoom::WallDurt_Check() {
  rub(wallGroup(), tool_probe->getBoundingBox(), &ChristmasClassRoom::wallStainsDone);
}

void ChristmasClassRoom::Water_Check() {
  rub(puddleGroup(), tool_probe->getBoundingBox(), &ChristmasClassRoom::puddlesDone);
}

void ChristmasClassRoom::Web_Check() {
  rub(cobwebGroup(), cobweb_brush->getBoundingBox(), &ChristmasClassRoom::cobwebsDone);
}

void ChristmasClassRoom::Floor_Check() {
  rub(floorGroup(), tool_probe->getBoundingBox(), &ChristmasClassRoom::floorStainsDone);
}

void ChristmasClassRoom::wallStainsDone() {
  if (hndClassRoom[1]) hndClassRoom[1]->HideArrow();
  stopAllSounds();
  // The pulse has to go before the leaving sequence starts, since it would repeat for as long as
  // the spray exists.
  spray->stopAllActions();
  spray->runAction(leave(kSprayRest, 0, kParking));
  mop->runAction(MoveTo::create(0.2, kMopArrival));
  pulse(mop);
  // Ends the drag in mid-touch. The release then returns early, which is why sound, fountain and
  // settings panel are dealt with here.
  holding = false;
  fountain->stopSystem();
  if (ChristmasClassRoom_Setting) ChristmasClassRoom_Setting->Show_Panal();
}

void ChristmasClassRoom::puddlesDone() {
  if (hndClassRoom[1]) hndClassRoom[1]->HideArrow();
  stopAllSounds();
  mop->stopAllActions();
  mop->runAction(leave(kToolStart, 0, kParking));
  cobweb_brush->runAction(MoveTo::create(0.2, kCobwebRest));
  holding = false;
  // The release will not park the probe once holding is false, so it is done here.
  tool_probe->setPosition(kParking);
  if (ChristmasClassRoom_Setting) ChristmasClassRoom_Setting->Show_Panal();
}

void ChristmasClassRoom::cobwebsDone() {
  if (hndClassRoom[1]) hndClassRoom[1]->HideArrow();
  cobweb_brush->runAction(leave(Vec2(950, 150), 0, Vec2(1500, 500)));
  // The benches fold down onto their bottom edge.
  benches->runAction(EaseBackIn::create(ScaleTo::create(0.4, 1.0f, 0)));
  bench_backs->runAction(EaseBackIn::create(ScaleTo::create(0.4, 1.0f, 0)));
  // The objects on the benches fade while the benches fold, so they do not hang in the air. The
  // floor stains are drawn beneath the benches, and folding uncovers them for the brush.
  for (int n : kFoldingObjects) bench_objects[n]->runAction(FadeOut::create(0.2));
  floor_brush->runAction(MoveTo::create(0.2, kFloorRest));
  holding = false;
  stopAllSounds();
  if (ChristmasClassRoom_Setting) ChristmasClassRoom_Setting->Show_Panal();
}

void ChristmasClassRoom::floorStainsDone() {
  // Undoes the fold of cobwebsDone, back to full height from the same bottom edge.
  benches->runAction(EaseBackOut::create(ScaleTo::create(0.4, 1.0f, 1.0f)));
  bench_backs->runAction(EaseBackOut::create(ScaleTo::create(0.4, 1.0f, 1.0f)));
  for (int n : kFoldingObjects) bench_objects[n]->runAction(FadeIn::create(0.2));
  stopAllSounds();
  if (hndClassRoom[1]) hndClassRoom[1]->HideArrow();
  floor_brush->runAction(leave(kToolStart, 180, kParking));
  holding = false;
  tool_probe->setPosition(kParking);
  // Until this tag is set, touches on the board have no effect.
  board->setTag(kArmed);
  if (hndClassRoom[0]) {
    hndClassRoom[0]->HideHand();
    hndClassRoom[0]->Blink(Design().at(kBoardPoint), 0, 0.5f, 1.0f, kEndless);
  }
  if (ChristmasClassRoom_Setting) ChristmasClassRoom_Setting->Show_Panal();
}

void ChristmasClassRoom::Particle1(Vec2 position, float delay, bool skip, int) {
  // All bursts use the one sparkle node made in init. The last argument has no influence on the
  // result.
  if (!skip) burst_step_sparkle_after(this, sparkle, position, delay);
}

// --- popups -------------------------------------------------------------------------------------

// The report-back: the board read-back switched on at the room's next step, before the popup
// covers the room; paused while it does; 1 s after it has popped the opener's last call-back.
void ChristmasClassRoom::reportBack(void (ChristmasClassRoom::*last)()) {
  runAction(Sequence::create(CallFunc::create([this] { scheduleUpdate(); }), DelayTime::create(1.0),
                             CallFunc::create([this, last] { (this->*last)(); })));
}

void ChristmasClassRoom::boardBack() {
  // Ends the check for the drawing that reportBack switched on; by now the picture has had one
  // second of room time to be taken over.
  unscheduleUpdate();
  appriciation();
  number_board->setTag(kArmed);
  Particle1(Design().at(kBoardPoint), 0.3f, false, 0);
  board_picture->setPosition(Design().at(kBoardPoint + Vec2(0, 10)));
  if (hndClassRoom[0]) hndClassRoom[0]->Blink(Design().at(kNumberBoardPoint), 0, 1.0f, 0.7f, kEndless);
}

void ChristmasClassRoom::numberBoardBack() {
  unscheduleUpdate();
  appriciation();
  number_board->setTag(kFinished);
  cupboard->setTag(kArmed);
  if (hndClassRoom[0]) hndClassRoom[0]->Blink(Design().at(kCupboardPoint), 0, 1.0f, 0.7f, kEndless);
  Particle1(Design().at(kNumberBoardPoint), 0.4f, false, 0);
}

void ChristmasClassRoom::cupboardBack() {
  unscheduleUpdate();
  cupboard->setTag(kFinished);
  appriciation();
  // The last step: this replaces the room, so nothing may be planned for it afterwards.
  go_To_Decoration();
}

void ChristmasClassRoom::update(float) {
  const std::string path = FileUtils::getInstance()->getWritablePath() + "ScreenShot2.png";
  // Runs each frame while switched on. With no saved drawing the board keeps its present picture
  // and scale.
  if (!FileUtils::getInstance()->isFileExist(path)) return;
  board_picture->setScale(0.7f * Design().u());
  // A picture that cannot be loaded gives null, and the old texture stays.
  if (Texture2D* picture = TextureCache::getInstance()->addImage(path)) board_picture->setTexture(picture);
}

// Pushed, not replaced: the room stays alive with its progress beneath the popup and goes on when
// that is popped. The other two popups work the same way.
void ChristmasClassRoom::go_to_board_view() { Director::getInstance()->pushScene(Chrm_BoardDrawing::createScene()); }

void ChristmasClassRoom::go_To_NumberView() {
  Director::getInstance()->pushScene(ChristmasNumberView::createScene());
}

void ChristmasClassRoom::go_To_KabotView() { Director::getInstance()->pushScene(ChristmasKabot::createScene()); }

void ChristmasClassRoom::go_To_Decoration() {
  Director::getInstance()->replaceScene(Christmas_BedroomCleanDecoreView::createScene());
}

void ChristmasClassRoom::appriciation() { BridgeClass::Appriciation(); }

void ChristmasClassRoom::Level_Finish() {}

// --- the common scene members -------------------------------------------------------------------

void ChristmasClassRoom::KeyBackOn(float) { setKeypadEnabled(true); }

void ChristmasClassRoom::viewScale(float) {}
