/*
 * Runs a room clean-up as a chain of steps on one layer. Dust and stray items can be sorted in any
 * order; when both are done checkToyObject() brings in the web brush, the spray and the floor
 * brush follow, and then books, needle, paint table, cleaning table and picture frame are armed in
 * turn by tag. A touch-down records what is held in held_kind, moves carry it and test contact,
 * and the release picks the matching drop method. setIndication() reads the same flags, tags and
 * opacities to place the hint.
 */
#include "christmas/library/ChristmasLibraryView.h"

#include <string>
#include <vector>

#include "app/BridgeClass.h"
#include "christmas/library/Christmas_BVPaintView.h"
#include "christmas/library/Christmas_BookView.h"
#include "christmas/library/Christmas_TableClean.h"
#include "christmas/library/Chrm_LVPuzzleView.h"
#include "common/Hand_Indication.h"
#include "common/christmas_dustbin.h"
#include "common/design.h"
#include "common/effects.h"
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
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* ChristmasLibraryView_Setting = nullptr;
// init() fills entries 1 to kHands and the others stay null, which is why users of hand() test the
// pointer first.
Hand_Indication* hndChristLibrary[30] = {};

// So far out that a bounding box placed here meets neither a finger nor a stain. Placed items,
// finished tools and the idle tool_probe are put here because hiding a sprite does not take away
// its box.
const Vec2 ChristmasLibraryView::kParking(1e8f, 1e8f);

namespace {

using Room = ChristmasLibraryView;
constexpr int kEndless = -1;

// The point tables count from 1, with an empty entry 0, so an index matches the number in the
// picture's file name. The values are design coordinates: they go through add_sprite() or
// Design::at() before they are used in the room.
const Vec2 kFloorPoints[Room::kFloors + 1] = {{},         {710, 456}, {306, 490}, {622, 415}, {580, 428},
                                              {849, 493}, {315, 390}, {175, 330}, {598, 316}, {159, 402}};
const Vec2 kTablePoints[Room::kTables + 1] = {{}, {757, 583}, {245, 425}, {830, 391}, {180, 154}, {906, 140}};
const Vec2 kDustHomes[Room::kDust + 1] = {{},         {262, 502}, {427, 364}, {911, 492}, {644, 344},
                                          {808, 346}, {68, 361},  {380, 642}, {281, 372}, {191, 570},
                                          {190, 164}, {553, 468}, {724, 194}, {124, 463}, {309, 250}};
const Vec2 kItemStarts[Room::kItems + 1] = {{}, {43, 467}, {89, 236}, {973, 541}, {524, 335}, {477, 450}};
const Vec2 kItemTargets[Room::kItems + 1] = {{}, {471, 734}, {522, 725}, {480, 617}, {566, 731}, {106, 604}};
const Vec2 kWebPoints[Room::kWebs + 1] = {{},         {927, 653}, {545, 665}, {664, 536}, {851, 552},
                                          {693, 426}, {110, 616}, {244, 641}, {753, 721}};
const Vec2 kSprayPoints[Room::kSprays + 1] = {{},         {860, 395}, {477, 538}, {395, 328}, {310, 442}, {593, 264},
                                              {310, 176}, {715, 588}, {824, 588}, {723, 233}, {573, 420}, {176, 352}};

// The bin waits far below the room and comes straight up: x stays 549 and only y changes.
const Vec2 kBinOut(549, -1409), kBinIn(549, 149);
const Vec2 kBinDropPoint(73, 185), kBinMouth(73, 254);  // in the bin's space
const Vec2 kBinArrow(581, 248), kDustHintTo(556, 204);
// Right of the room, whose background is centred on x 512. A tool left here cannot be touched, so
// moving it to its rest point is what makes it available.
const Vec2 kToolsAway(1500, 150);
const Vec2 kWebRest(945, 300), kWebExit(950, 150), kWebGone(1500, 500);
const Vec2 kSprayRest(945, 300), kSprayExit(945, 150);
// The brush first comes in at x 920, but goes back to x 930 each time it is let go.
const Vec2 kFloorArrive(920, 400), kFloorRest(930, 400), kFloorExit(1500, 300);
const Vec2 kNeedleRest(514, 575), kNeedleToClock(314, 564), kPaintTableHint(823, 470);

const char* const kClick = "general_click.mp3";

// Without end: a turn through -5, 0, 5 and 0 degrees, `step` seconds each.
void wiggle(Node* tool, float step) {
  // One turn lasts four steps: 0.4 s for the web brush (step 0.1) and 0.8 s for the floor brush
  // (step 0.2). init() starts it once and nothing restarts it, so calling stopAllActions() on a
  // brush would end its wiggle for good.
  tool->runAction(
      RepeatForever::create(Sequence::create(RotateTo::create(step, -5), RotateTo::create(step, 0),
                                             RotateTo::create(step, 5), RotateTo::create(step, 0), nullptr)));
}

// Without end: a scale to 1.1 and back to 1.0, `half` seconds each way.
void pulse(Node* node, float half) {
  node->runAction(
      RepeatForever::create(Sequence::create(ScaleTo::create(half, 1.1f), ScaleTo::create(half, 1.0f), nullptr)));
}

// The system is a child of the tool and travels with it; it stays stopped until a touch or a rub
// calls resetSystem().
ParticleSystem* stoppedParticle(Node* parent, const std::string& plist, Vec2 at) {
  ParticleSystem* p = ParticleSystem::create(plist);
  p->setPosition(at);
  p->stopSystem();
  parent->addChild(p, -1);
  return p;
}

void stopEffect(unsigned id) { AudioEngine::getInstance()->stopEffect(id); }
void stopAllEffects() { AudioEngine::getInstance()->stopAllEffects(); }
// Returns the id of the looping sound. The caller has to keep it, since a loop ends only when it
// is stopped by that id or along with all effects.
unsigned playLoop(const std::string& file) {
  return AudioEngine::getInstance()->playEffect(file, true, 1.0f, 0.0f, 1.0f);
}

void particle1(Vec2 at, float delay) {
  if (ChristmasLibraryView_Setting) ChristmasLibraryView_Setting->Particle1(at, delay, false, 0);
}
void showPanel() {
  if (ChristmasLibraryView_Setting) ChristmasLibraryView_Setting->Show_Panal();
}

}  // namespace

// Here and in the two getters below, an index outside the table gives the zero point instead of
// reading past the array; entry 0 counts as outside.
Vec2 ChristmasLibraryView::dustHome(int i) { return i >= 1 && i <= kDust ? kDustHomes[i] : Vec2::ZERO; }
Vec2 ChristmasLibraryView::itemStart(int i) { return i >= 1 && i <= kItems ? kItemStarts[i] : Vec2::ZERO; }
Vec2 ChristmasLibraryView::itemTarget(int i) { return i >= 1 && i <= kItems ? kItemTargets[i] : Vec2::ZERO; }

Scene* ChristmasLibraryView::createScene() { return scene_frame::create_scene<ChristmasLibraryView>(); }

ChristmasLibraryView* ChristmasLibraryView::create() { return createAndInit<ChristmasLibraryView>(); }

// Leaving through the exit popup while a tool is held (or the clock ticks) would leave its loop
// playing on the next screen; the room's loops end with it.
ChristmasLibraryView::~ChristmasLibraryView() {
  // Two ids, because the web brush's loop is kept apart from the one that the spray, the floor
  // brush and the ticking clock share.
  stopEffect(loop_sound_id);
  stopEffect(web_loop_id_);
  scene_frame::release_globals(this, ChristmasLibraryView_Setting);
  for (Hand_Indication*& h : hndChristLibrary) scene_frame::release_globals(this, h);
}

// k is not checked, so it must be a valid index of the array; the result is null for a hand that
// was not created.
Hand_Indication* ChristmasLibraryView::hand(int k) const { return hndChristLibrary[k]; }

bool ChristmasLibraryView::init() {
  if (!Layer::init()) return false;
  const Design d;
  remaining = kDust;

  // The interstitial flag stays as the Christmas map (or the level-complete popup) left it.
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.overlay_z = 1000;
  scene_frame::attach_overlay(this, overlay, ChristmasLibraryView_Setting);
  // Several hands are needed because the web and spray steps hide arrows on as many as 8 and 11 of
  // them.
  for (int k = 1; k <= kHands; ++k) {
    hndChristLibrary[k] = Hand_Indication::create();
    if (hndChristLibrary[k]) addChild(hndChristLibrary[k], 10);
  }

  background = add_sprite(this, "Chrm_LV_BG.png", Vec2(512, 384));
  wall_light = add_sprite(this, "Chrm_LV_BackLight1.png", Vec2(512, 683));
  back_shelf = add_sprite(this, "Chrm_LV_BackITem.png", Vec2(520, 643));
  picture_frame = add_sprite(this, "Chrm_LV_PuzzleFrame1.png", Vec2(639, 737));
  sofa = add_sprite(this, "Chrm_LV_Sofa.png", Vec2(320, 650));
  wall_clock = add_sprite(this, "Chrm_LV_Sticky1.png", Vec2(357, 584));
  for (int i = 1; i <= kFloors; ++i)
    floor_stain[i] = add_sprite(this, numbered("Chrm_LV_Dirt%d.png", i), kFloorPoints[i]);
  for (int i = 1; i <= kTables; ++i)
    table[i] = add_sprite(this, numbered("Chrm_LV_Table%d.png", i), kTablePoints[i], Placement().ownScale());
  books = add_sprite(this, "Chrm_LV_Books1.png", Vec2(793, 240));
  for (int i = 1; i <= kDust; ++i)
    dust[i] = add_sprite(this, numbered("Chrm_LV_DustObj%d.png", i), kDustHomes[i], Placement().atZ(1).ownScale());

  // The text 14 is the number of dust homes and has to change with them. After the first throw the
  // counter is rewritten from remaining, so it then reads 13.
  const christmas_dustbin::Bin bin = christmas_dustbin::add(this, kBinOut, "14");
  dustbin = bin.bin;
  bin_front = bin.front;
  bin_counter = bin.counter;

  for (int i = 1; i <= kItems; ++i) {
    item[i] = add_sprite(this, numbered("Chrm_LV_ResetItem%d.png", i), kItemStarts[i], Placement().atZ(1).ownScale());
    place_mark[i] =
        add_sprite(this, numbered("Chrm_LV_SetItems%d.png", i), kItemTargets[i], Placement().atZ(1).ownScale());
    // Transparent until its item is picked up. After a correct drop the mark itself stands in for
    // the placed item.
    place_mark[i]->setOpacity(0);
  }
  for (int i = 1; i <= kWebs; ++i)
    cobweb[i] = add_sprite(this, numbered("Chrm_SV_WebDirt%d.png", i), kWebPoints[i], Placement().atZ(1).ownScale());
  for (int i = 1; i <= kSprays; ++i)
    spray_stain[i] =
        add_sprite(this, numbered("Chrm_LV_SprayDirt%d.png", i), kSprayPoints[i], Placement().atZ(1).ownScale());

  web_brush = add_sprite(this, "Chrm_CR_WebUse.png", kToolsAway, Placement().atZ(10));
  // The anchor is the point that follows the finger and that the wiggle turns around; with y at 0
  // the finger holds the bottom edge and the brush reaches upwards.
  web_brush->setAnchorPoint(Vec2(0.2f, 0));
  wiggle(web_brush, 0.1f);
  web_dust = stoppedParticle(web_brush, "dust_particles_big.plist", Vec2(35, 130));

  water_spray = add_sprite(this, "Chrm_SV_WaterSpray.png", kToolsAway, Placement().atZ(10));
  water_spray->setAnchorPoint(Vec2(0.5f, 0));
  spray_particle = stoppedParticle(water_spray, "spray.plist", Vec2(65, 132));
  spray_particle->setAngle(160);
  // Grouped particles keep to their emitter, so the mist already sprayed moves along with the
  // bottle.
  spray_particle->setPositionType(ParticleSystem::PositionType::Grouped);

  floor_brush = add_sprite(this, "Chrm_CR_FloorUse.png", kToolsAway, Placement().atZ(10));
  floor_brush->setAnchorPoint(Vec2(0.7f, 0.6f));
  wiggle(floor_brush, 0.2f);
  floor_dust = stoppedParticle(floor_brush, "dust_particles_big.plist", Vec2(40, 50));

  needle = add_sprite(this, "Chrm_LV_UseNiddle.png", kToolsAway, Placement().atZ(10));

  // An invisible contact area that stands in for the working end of the spray and of the floor
  // brush. The checks use only its bounding box, so its picture does not matter but its scale
  // does: a larger scale cleans a wider patch.
  tool_probe = add_sprite(this, "CloseNormal.png", kParking, Placement().atZ(-55).windowPoint());
  tool_probe->setScale(1.8f * d.fx, 1.8f * ScaleXY * d.fy);
  tool_probe->setVisible(false);

  // Spawn starts both parts together, so the entry sound plays as the bin sets off and not after
  // it has arrived.
  dustbin->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.2, d.at(kBinIn))),
                                   CallFunc::create([this] { ToolEntry(); }), nullptr));

  scheduleOnce(&ChristmasLibraryView::setIndication, 1.5f);
  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

void ChristmasLibraryView::ToolEntry() { play_effect("entry_Sound.ogg"); }

// --- touches ---------------------------------------------------------------------------------------

bool ChristmasLibraryView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // A further touch while something is held is ignored, so held_kind and the selected index cannot
  // change in the middle of a drag.
  if (holding) return true;
  auto hit = [this](Node* n) { return n->getBoundingBox().containsPoint(touch_point); };

  // A finished tool flies away and is never picked again.
  if (!webs_done && hit(web_brush)) {
    // No test is needed for the step having begun: until checkToyObject() moves it, the brush
    // waits at kToolsAway, out of reach. The spray and the floor brush rely on the same rule.
    held_kind = kHeldWebBrush;
    holding = true;
    play_effect(kClick);
    web_brush->setOpacity(255);
    web_brush->setPosition(touch_point);
    setIndication();
    web_loop_id_ = playLoop("Web_Clean.mp3");
    return true;
  }
  if (!spray_done && hit(water_spray)) {
    held_kind = kHeldSpray;
    holding = true;
    play_effect(kClick);
    // Ends the waiting pulse and any unfinished flight back, which would otherwise pull the bottle
    // away from the finger.
    water_spray->stopAllActions();
    water_spray->setOpacity(255);
    water_spray->setPosition(touch_point);
    spray_particle->resetSystem();
    // The old loop is stopped before its id is overwritten, since afterwards it could no longer be
    // stopped by id.
    stopEffect(loop_sound_id);
    loop_sound_id = playLoop("Mouth Spray.mp3");
    setIndication();
    return true;
  }
  if (!floor_done && hit(floor_brush)) {
    held_kind = kHeldFloorBrush;
    holding = true;
    play_effect(kClick);
    floor_brush->setOpacity(255);
    floor_brush->setPosition(touch_point);
    setIndication();
    stopEffect(loop_sound_id);
    loop_sound_id = playLoop("living_room_brush_sweep.mp3");
    return true;
  }

  // At most one of these five is armed at a time: each one's completion arms the next, and its own
  // tag is changed as soon as it is used. The order of the tests therefore does not decide which
  // step runs.
  if (books->getTag() == kArmed && hit(books)) {
    openPopup(books, &Room::go_To_BookView, &Room::afterBooks);
  } else if (table[3]->getTag() == kArmed && hit(table[3])) {
    openPopup(table[3], &Room::go_To_PaintView, &Room::afterPaint);
  } else if (table[1]->getTag() == kArmed && hit(table[1])) {
    openPopup(table[1], &Room::go_To_TableCleanView, &Room::afterTable);
  } else if (picture_frame->getTag() == kArmed && hit(picture_frame)) {
    openPopup(picture_frame, &Room::go_To_PuzzleView, &Room::afterPuzzle);
  } else if (needle->getTag() == kArmed && hit(needle)) {
    holding = true;
    held_kind = kHeldNeedle;
    play_effect(kClick);
    needle->stopAllActions();
    needle->setPosition(touch_point);
    if (hand()) hand()->HideHand();
    return true;
  }

  // Opacity doubles as the state: 255 is lying in the room, kThrown is already in the bin. Where
  // objects overlap, the lowest index wins, because the loop stops at its first hit.
  for (int i = 1; i <= kDust; ++i) {
    if (!hit(dust[i]) || dust[i]->getOpacity() != 255) continue;
    held_kind = kHeldDust;
    play_effect(kClick);
    dust[i]->setLocalZOrder(30);
    if (hand()) hand()->HideHand();
    selected_dust = i;
    holding = true;
    // Only until the first successful throw: an arrow shows where the bin is.
    if (dust_thrown == 0 && hand()) {
      hand()->HideArrow();
      hand()->ArrowHint(Design().at(kBinArrow), 30, 0, 0.5f, kEndless);
    }
    break;
  }
  // An unplaced item under the finger is taken even when a dust object was.
  for (int i = 1; i <= kItems; ++i) {
    // On items the tag kArmed means placed, unlike on the openers, where it means ready to be
    // tapped.
    if (!hit(item[i]) || item[i]->getTag() == kArmed) continue;
    // This overwrites kHeldDust if a dust object was hit as well, so the moves and the release
    // then act on the item.
    held_kind = kHeldItem;
    play_effect(kClick);
    item[i]->setLocalZOrder(10);
    item[i]->setLocalZOrder(20);
    if (hand()) hand()->HideHand();
    holding = true;
    selected_item = i;
    // An earlier blink is stopped first, so two never run on the same mark; the half-visible mark
    // then shows where the item belongs.
    place_mark[i]->stopAllActions();
    place_mark[i]->setOpacity(150);
    place_mark[i]->runAction(Blink::create(0.4, 3));
    item[i]->setPosition(touch_point);
    break;
  }
  return true;
}

void ChristmasLibraryView::onTouchesMoved(Touch* touch, Event*) {
  if (!holding) return;
  touch_point = convertTouchToNodeSpace(touch);
  switch (held_kind) {
    case kHeldDust:
      // Held 60 units above the touch point, which keeps the object in view over the finger. The
      // drop test uses this raised position too.
      dust[selected_dust]->setPosition(touch_point + Vec2(0, 60));
      break;
    case kHeldItem:
      item[selected_item]->setPosition(touch_point + Vec2(0, 60));
      break;
    case kHeldWebBrush:
      // The web brush cleans with its whole bounding box, so it needs no probe.
      web_brush->setPosition(touch_point);
      runSoundGuard();
      Web_Check();
      break;
    case kHeldSpray:
      water_spray->setPosition(touch_point);
      // The probe sits where the mist lands, up and left of the hand: with the bottle at (500,
      // 300) it is at (470, 410).
      tool_probe->setPosition(water_spray->getPosition() + Vec2(-30, 110));
      Spray_Check();
      break;
    case kHeldFloorBrush:
      floor_brush->setPosition(touch_point);
      // For the floor brush the contact area lies below the hand: a brush at (600, 500) puts the
      // probe at (580, 300).
      tool_probe->setPosition(floor_brush->getPosition() + Vec2(-20, -200));
      runSoundGuard();
      Floor_Check();
      break;
    case kHeldNeedle:
      needle->setPosition(touch_point + Vec2(0, 60));
      // The first contact delivers the needle during the drag; the player does not have to let go.
      if (needle->getBoundingBox().intersectsRect(wall_clock->getBoundingBox())) needleMeetsClock();
      break;
    default:
      break;
  }
}

void ChristmasLibraryView::runSoundGuard() {
  // Moves arrive many times a second, so the clip is started at most once every 0.9 s;
  // Sound_Allow() opens the guard again.
  if (sound_guard) return;
  sound_guard = true;
  loop_sound_id = play_effect("Web_Clean.ogg");
  scheduleOnce(&ChristmasLibraryView::Sound_Allow, 0.9f);
}

void ChristmasLibraryView::Sound_Allow(float) { sound_guard = false; }

void ChristmasLibraryView::onTouchesEnded(Touch* touch, Event*) {
  // A tool that finished its step in mid-drag has already cleared holding, so the release that
  // follows does nothing and cannot send the tool back to its rest point.
  if (!holding) return;
  touch_point = convertTouchToNodeSpace(touch);
  // This also ends the web brush's loop, whose id is not in loop_sound_id.
  stopAllEffects();
  showPanel();
  tool_probe->setPosition(kParking);
  holding = false;
  // The old hints go before the drop methods run, because those may call setIndication(), whose
  // new hint must stay.
  if (hand()) {
    hand()->HideHand();
    hand()->HideArrow();
  }
  stopEffect(loop_sound_id);
  switch (held_kind) {
    case kHeldDust:
      dustDrop();
      break;
    case kHeldItem:
      itemDrop();
      break;
    default:
      releaseTool();
      break;
  }
}

void ChristmasLibraryView::releaseTool() {
  const Design d;
  switch (held_kind) {
    case kHeldWebBrush:
      // One hand for each of the 8 webs; the spray branch does the same for its 11 stains.
      for (int k = 1; k <= 8; ++k)
        if (hand(k)) hand(k)->HideArrow();
      web_brush->runAction(MoveTo::create(0.2, d.at(kWebRest)));
      break;
    case kHeldSpray:
      spray_particle->stopSystem();
      water_spray->runAction(MoveTo::create(0.2, d.at(kSprayRest)));
      // The pulse runs alongside the flight back. It can be added at every release without piling
      // up because picking the bottle up stops all its actions.
      pulse(water_spray, 0.4f);
      for (int k = 1; k <= 11; ++k)
        if (hand(k)) hand(k)->HideArrow();
      break;
    case kHeldFloorBrush:
      floor_brush->runAction(MoveTo::create(0.2, d.at(kFloorRest)));
      break;
    case kHeldNeedle:
      // The needle goes home, pulses and gets its pointing hint again, the same state in which
      // afterBooks() left it.
      needle->stopAllActions();
      needle->runAction(MoveTo::create(0.5, d.at(kNeedleRest)));
      pulse(needle, 0.5f);
      if (hand()) hand()->OneWayMove(d.at(kNeedleRest), wall_clock->getPosition(), 0, 1.0f, 0.8f, kEndless);
      break;
    default:
      break;
  }
}

// --- the dust and the stray items ----------------------------------------------------------------

void ChristmasLibraryView::countPraise() {
  // Each third call praises and starts the count again. Dust, items and stains share the counter:
  // 13 of the 14 throws and the 5 placed items make 18 calls, so six praises are given and the
  // webs begin at 0.
  if (++praise_counter < 3) return;
  praise_counter = 0;
  BridgeClass::Appriciation();
}

void ChristmasLibraryView::Change_ObjParant() {
  Sprite* object = dust[selected_dust];
  // Without this reference removeFromParent() could release the last owner and destroy the sprite
  // before the bin takes it.
  RefPtr<Sprite> keep(object);  // alive between the two parents
  object->removeFromParent();
  dustbin->addChild(object, 3);
}

void ChristmasLibraryView::dustDrop() {
  const Design d;
  Sprite* object = dust[selected_dust];
  if (!object->getBoundingBox().intersectsRect(dustbin->getBoundingBox())) {
    // A miss flies home at its raised z-order and drops back to 1 only on arrival; the hint
    // returns after that.
    object->runAction(Sequence::create(MoveTo::create(0.2, d.at(kDustHomes[selected_dust])),
                                       CallFunc::create([object] { object->setLocalZOrder(1); }),
                                       CallFunc::create([this] { setIndication(); }), nullptr));
    return;
  }

  // The parent changes first, because the points set from here on are in the bin's space and would
  // mean another place in the room.
  Change_ObjParant();
  object->setPosition(kBinDropPoint);
  // A random resting place inside the bin: the remainder is 0 to 70, giving x from 45 to 115, and
  // 0 to 72, giving y from 68 to 140.
  landing_x = 45 + int(Random::randU32() % 71);
  landing_y = 68 + int(Random::randU32() % 73);
  if (hand()) hand()->HideHand();

  --remaining;
  bin_counter->runAction(
      Sequence::create(ScaleTo::create(0.5, 1.2f * d.fx, 1.2f * d.fy), ScaleTo::create(0.1, d.fx, d.fy), nullptr));
  bin_counter->setString(numbered("%d", remaining));

  // A wobble cut short could leave the bin out of shape, so its actions are stopped and its scale
  // is restored before the next wobble starts.
  dustbin->stopAllActions();
  dustbin->setScale(d.u());
  Jelly_effect(dustbin, 0, 1);

  // Has to be set before setIndication() below, which would otherwise still point at this object,
  // and it also keeps the object from being picked again.
  object->setOpacity(kThrown);
  const Vec2 landing{float(landing_x), float(landing_y)};
  // The object first rises to the bin's mouth, goes down from z-order 3 to 1, and then falls with
  // two full turns while shrinking to half size.
  object->runAction(Sequence::create(
      MoveTo::create(0.2, kBinMouth), CallFunc::create([object] { object->setLocalZOrder(1); }),
      Spawn::create(MoveTo::create(0.2, landing), RotateTo::create(0.2, 720), ScaleTo::create(0.2, 0.5f), nullptr),
      nullptr));

  setIndication();
  particle1(dustbin->getPosition(), 0.4f);

  // The last throw is left out of the shared count because it gets its own praise below. With 14
  // objects the 13th throw compares 12 < 13 and counts, the 14th compares 13 < 13 and does not.
  if (dust_thrown++ < kDust - 1) countPraise();
  if (dust_thrown == kDust) {
    if (hand()) {
      hand()->HideHand();
      hand()->HideArrow();
    }
    appriciation();
    // On the bin this tag means that the dust step is over. The hint scheduled a second later
    // reads it and goes on to the stray items.
    dustbin->setTag(kArmed);
    dustbin->runAction(
        Sequence::create(DelayTime::create(1.0), EaseBackIn::create(MoveTo::create(0.5, d.at(kBinOut))), nullptr));
    scheduleOnce(&ChristmasLibraryView::setIndication, 1.0f);
    checkToyObject();
  }
}

void ChristmasLibraryView::itemDrop() {
  const Design d;
  const int i = selected_item;
  Sprite* thing = item[i];
  Sprite* mark = place_mark[i];
  // Any overlap with the item's own mark is enough; other marks are not considered.
  if (!thing->getBoundingBox().intersectsRect(mark->getBoundingBox())) {
    mark->stopAllActions();
    mark->setOpacity(0);
    thing->runAction(Sequence::create(MoveTo::create(0.2, d.at(kItemStarts[i])),
                                      CallFunc::create([thing] { thing->setLocalZOrder(1); }),
                                      CallFunc::create([this] { setIndication(); }), nullptr));
    return;
  }
  countPraise();
  ++items_placed;
  mark->stopAllActions();
  // The tag is set before setIndication() so that the hint skips this item. The item is then
  // hidden and parked, and its mark, raised to full opacity, takes its place in the picture.
  thing->setTag(kArmed);
  thing->setVisible(false);
  thing->setPosition(kParking);
  mark->setOpacity(255);
  // Blink works by switching visibility, so the mark is shown explicitly after its blink was
  // stopped.
  mark->setVisible(true);
  particle1(mark->getPosition(), 0.4f);
  setIndication();
  if (items_placed == kItems) {
    items_done = true;
    checkToyObject();
    if (hand()) {
      hand()->HideHand();
      hand()->HideArrow();
    }
  }
}

void ChristmasLibraryView::checkToyObject() {
  // Called when the last dust object is thrown and again when the last item is placed. The earlier
  // call returns here and the later one passes, so the brush comes in once, whichever task ends
  // first.
  if (dust_thrown < kDust || items_placed < kItems) return;
  play_effect("entry_Sound.ogg");
  if (hand()) {
    hand()->HideHand();
    hand()->HideArrow();
  }
  web_brush->runAction(MoveTo::create(0.2, Design().at(kWebRest)));
}

// --- the rubbing tools ----------------------------------------------------------------------------

bool ChristmasLibraryView::rubPass(Sprite* const pieces[], int n, const Rect& contact, ParticleSystem* timer,
                                   int& cleared, bool stopEffectsOnClear) {
  // Rubs every piece that the contact box touches, so one move can work on several. pieces counts
  // from 1, cleared is the caller's running total, and timer is null for a tool whose particles
  // already run. The result is true only in the pass that clears the last piece.
  const rubbing rule(nullptr, "", 0, 10);
  unsigned noClip = 0;
  for (int i = 1; i <= n; ++i) {
    Sprite* piece = pieces[i];
    // Opacity 0 marks a cleared piece; skipping it keeps cleared from counting the same piece
    // twice.
    if (piece->getOpacity() == 0 || !piece->getBoundingBox().intersectsRect(contact)) continue;
    if (hand()) hand()->HideArrow();
    const rubbing::Result result = rule.rub(piece, noClip);
    // The background's one-second delay serves as a clock: the dust puff restarts only when that
    // delay has run out, however many moves arrive. It works only as long as nothing else runs an
    // action on the background.
    if (timer && background->getNumberOfRunningActions() == 0) {
      background->runAction(DelayTime::create(1.0));
      timer->resetSystem();
    }
    if (result != rubbing::Result::Cleared) continue;
    particle1(piece->getPosition(), 0);
    ++cleared;
    if (stopEffectsOnClear) stopAllEffects();
    setIndication();
    // Returns before countPraise(), since the finishing method gives its own praise.
    if (cleared == n) return true;
    countPraise();
  }
  return false;
}

void ChristmasLibraryView::Web_Check() {
  if (rubPass(cobweb, kWebs, web_brush->getBoundingBox(), web_dust, webs_cleared, false)) websDone();
}

void ChristmasLibraryView::Spray_Check() {
  // No timer here: the spray's particles run from the pick-up until the release.
  if (rubPass(spray_stain, kSprays, tool_probe->getBoundingBox(), nullptr, sprays_cleared, false)) sprayDone();
}

void ChristmasLibraryView::Floor_Check() {
  // The floor step alone silences the effects at each cleared stain.
  if (rubPass(floor_stain, kFloors, tool_probe->getBoundingBox(), floor_dust, floors_cleared, true)) floorDone();
}

// Reached from a move while the finger is still down. Clearing holding makes the rest of the drag
// and its release do nothing, so the sounds are stopped and the panel is shown here instead.
void ChristmasLibraryView::websDone() {
  const Design d;
  appriciation();
  webs_done = true;
  if (hand()) hand()->HideArrow();
  web_brush->runAction(Sequence::create(MoveTo::create(0.2, d.at(kWebExit)), FadeTo::create(0.1, 0),
                                        qb::Place::create(d.at(kWebGone)), nullptr));
  // Bringing the spray within reach is all that opens the next step; no tag is set.
  water_spray->runAction(MoveTo::create(0.2, d.at(kSprayRest)));
  pulse(water_spray, 0.4f);
  holding = false;
  stopAllEffects();
  showPanel();
}

void ChristmasLibraryView::sprayDone() {
  const Design d;
  if (hand()) hand()->HideArrow();
  BridgeClass::Appriciation();
  spray_done = true;
  stopEffect(loop_sound_id);
  stopAllEffects();
  // Ends any pulse, so that only the exit runs; the fade to 0 is over before the bottle is parked.
  water_spray->stopAllActions();
  water_spray->runAction(Sequence::create(MoveTo::create(0.2, d.at(kSprayExit)), FadeTo::create(0.1, 0),
                                          qb::Place::create(kParking), nullptr));
  if (hand()) {
    hand()->HideArrow();
    hand()->HideHand();
  }
  floor_brush->runAction(MoveTo::create(0.2, d.at(kFloorArrive)));
  // The tables slide away by one whole window width, tables 1 and 3 to the right and table 2 to
  // the left, leaving the floor free to sweep. The width is already in room units and needs no
  // conversion.
  const float w = d.win.width;
  table[1]->runAction(MoveBy::create(0.5, Vec2(w, 0)));
  table[3]->runAction(MoveBy::create(0.5, Vec2(w, 0)));
  table[2]->runAction(MoveBy::create(0.5, Vec2(-w, 0)));
  holding = false;
  stopAllEffects();
  spray_particle->stopSystem();
  showPanel();
}

void ChristmasLibraryView::floorDone() {
  const Design d;
  if (hand()) hand()->HideArrow();
  BridgeClass::Appriciation();
  // Absolute targets bring tables 1 to 3 exactly home, even if their slide outwards had not ended.
  // Tables 4 and 5 never moved.
  for (int i = 1; i <= 3; ++i) table[i]->runAction(MoveTo::create(0.5, d.at(kTablePoints[i])));
  floor_done = true;
  stopAllEffects();
  floor_brush->runAction(Sequence::create(MoveTo::create(0.2, d.at(kFloorExit)), FadeTo::create(0.1, 180),
                                          qb::Place::create(kParking), nullptr));
  holding = false;
  stopAllEffects();
  // The release that follows returns early and would not park the probe, so it is done here.
  tool_probe->setPosition(kParking);
  books->setTag(kArmed);
  if (hand()) {
    hand()->HideHand();
    hand()->Blink(books->getPosition(), 0, 1.0f, 0.8f, kEndless);
  }
  showPanel();
}

// --- the openers and the popups' report-backs ---------------------------------------------------

void ChristmasLibraryView::openPopup(Sprite* opener, void (Room::*push)(), void (Room::*after)()) {
  play_effect(kClick);
  // The tag changes before the push, so another tap cannot open the same popup again.
  opener->setTag(kOpened);
  if (hand()) hand()->HideHand();
  (this->*push)();
  // Paused while the popup covers the room: it runs about a second after the pop.
  runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this, after] { (this->*after)(); }), nullptr));
}

void ChristmasLibraryView::go_To_BookView() { Director::getInstance()->pushScene(Christmas_BookView::createScene()); }
void ChristmasLibraryView::go_To_PaintView() {
  Director::getInstance()->pushScene(Christmas_BVPaintView::createScene());
}
void ChristmasLibraryView::go_To_TableCleanView() {
  Director::getInstance()->pushScene(Christmas_TableClean::createScene());
}
void ChristmasLibraryView::go_To_PuzzleView() { Director::getInstance()->pushScene(Chrm_LVPuzzleView::createScene()); }

void ChristmasLibraryView::afterBooks() {
  const Design d;
  // Shows the books in their finished state and hands on to the needle: it flies in, is armed, and
  // the hint leads from its rest point to the clock.
  books->setTexture("Chrm_LV_Books1_1.png");
  appriciation();
  particle1(books->getPosition(), 0.4f);
  needle->runAction(MoveTo::create(0.5, d.at(kNeedleRest)));
  needle->setTag(kArmed);
  pulse(needle, 0.5f);
  if (hand()) hand()->OneWayMove(d.at(kNeedleRest), wall_clock->getPosition(), 0, 1.0f, 0.8f, kEndless);
}

void ChristmasLibraryView::needleMeetsClock() {
  const Design d;
  // The drag ends here. With the new tag the needle cannot be picked again, and the release no
  // longer calls releaseTool(), which would send it back to its rest point.
  holding = false;
  needle->setTag(kDelivered);
  stopEffect(loop_sound_id);
  loop_sound_id = playLoop("ClockTick.ogg");
  needle->runAction(Sequence::create(MoveTo::create(2.0, d.at(kNeedleToClock)), Hide::create(),
                                     qb::Place::create(kParking), nullptr));
  // Runs beside the two-second flight: the needle rocks by 20 degrees and back every 0.4 s.
  needle->runAction(
      RepeatForever::create(Sequence::create(RotateBy::create(0.2, 20), RotateBy::create(0.2, -20), nullptr)));
  // Nine frames of 0.2 s make 1.8 s, so the clock is finished just before the needle hides at 2.0
  // s. The paint table is armed only in the callback after the last frame, which also stops the
  // ticking.
  std::vector<std::string> frames;
  for (int k = 1; k <= 9; ++k) frames.push_back(numbered("Chrm_LV_Sticky%d.png", k));
  wall_clock->runAction(Sequence::create(Animate::create(Animation::create(frames, 0.2f)), CallFunc::create([this] {
                                           // The callback runs after this method has returned, so
                                           // it builds its own Design instead of using the local
                                           // one.
                                           const Design dd;
                                           table[3]->setTag(kArmed);
                                           if (hand()) {
                                             hand()->HideHand();
                                             hand()->Blink(dd.at(kPaintTableHint), 0, 1.0f, 0.7f, kEndless);
                                           }
                                           stopEffect(loop_sound_id);
                                           appriciation();
                                           particle1(wall_clock->getPosition(), 0.1f);
                                         }),
                                         nullptr));
}

void ChristmasLibraryView::afterPaint() {
  particle1(table[3]->getPosition(), 0.4f);
  if (hand()) hand()->Blink(table[1]->getPosition(), 0, 1.0f, 0.8f, kEndless);
  // The cleaning table follows the paint table; afterTable() then arms the picture frame in the
  // same way.
  table[1]->setTag(kArmed);
  appriciation();
}

void ChristmasLibraryView::afterTable() {
  particle1(table[1]->getPosition(), 0.4f);
  table[1]->setTexture("Chrm_LV_Table1_1.png");
  if (hand()) hand()->Blink(picture_frame->getPosition(), 0, 1.0f, 0.8f, kEndless);
  picture_frame->setTag(kArmed);
  appriciation();
}

void ChristmasLibraryView::afterPuzzle() {
  particle1(picture_frame->getPosition(), 0.4f);
  picture_frame->setTexture("Chrm_LV_PuzzleFrame2.png");
  LightAnimation();
  appriciation();
}

void ChristmasLibraryView::LightAnimation() {
  holding = false;
  // The light alternates without end, so nothing can be queued behind it in a sequence; the
  // level's end is scheduled separately.
  wall_light->runAction(RepeatForever::create(
      Animate::create(Animation::create({"Chrm_LV_BackLight2.png", "Chrm_LV_BackLight1.png"}, 0.4f))));
  scheduleOnce(&ChristmasLibraryView::Level_Finish, 1.0f);
}

void ChristmasLibraryView::Level_Finish(float) {
  appriciation();
  // Without an overlay only the praise is given and no level-complete step follows.
  if (ChristmasLibraryView_Setting) ChristmasLibraryView_Setting->levelComplete_Setting();
}

// --- the idle hint --------------------------------------------------------------------------------

void ChristmasLibraryView::setIndication(float) {
  Hand_Indication* h = hand();
  if (!h) return;
  const Design d;
  // Dust comes first in the hint, although items may be placed earlier. Object 1, for example, is
  // shown moving from (262, 502) to (556, 204).
  if (dustbin->getTag() != kArmed) {
    for (int i = 1; i <= kDust; ++i) {
      if (dust[i]->getOpacity() != 255) continue;
      h->HideHand();
      h->OneWayMove(d.at(kDustHomes[i]), d.at(kDustHintTo), -30, 1.0f, 0.5f, kEndless);
      return;
    }
    // The last throw asks for a hint before the bin is tagged: no object is left, so nothing new
    // is shown until the call a second later.
    return;
  }
  if (!items_done) {
    for (int i = 1; i <= kItems; ++i) {
      if (item[i]->getTag() == kArmed) continue;
      h->HideHand();
      h->OneWayMove(d.at(kItemStarts[i]), d.at(kItemTargets[i]), -30, 1.0f, 0.5f, kEndless);
      return;
    }
    // The last placed item ends here in the same way, because items_done is set only after its
    // call.
    return;
  }
  // The arrow fades in anew at the next piece; with none left it stays as it was.
  const hint_hand::Arrow arrow = hint_hand::Arrow().scaled(0.5f).hidingFirst();
  // Each branch turns its own copy, so the shared settings stay unchanged. After the floor no
  // branch applies: the openers get their hints from the methods that arm them.
  if (!webs_done) {
    hint_hand::arrow_at_first_showing(h, cobweb, kWebs, hint_hand::Arrow(arrow).turned(120));
  } else if (!spray_done) {
    hint_hand::arrow_at_first_showing(h, spray_stain, kSprays, hint_hand::Arrow(arrow).turned(30));
  } else if (!floor_done) {
    hint_hand::arrow_at_first_showing(h, floor_stain, kFloors, hint_hand::Arrow(arrow).turned(30));
  }
}

// --- the scene-class frame ------------------------------------------------------------------------

void ChristmasLibraryView::appriciation() { BridgeClass::Appriciation(); }
void ChristmasLibraryView::onKeyReleased(KeyCode, Event*) {}
void ChristmasLibraryView::KeyBackOn(float) { setKeypadEnabled(true); }
void ChristmasLibraryView::viewScale(float) {}
void ChristmasLibraryView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// This switches off the dispatcher of the whole application, not just this layer's touches, so
// each call needs a later Touch_Enable().
void ChristmasLibraryView::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void ChristmasLibraryView::Tap_Sound() { play_effect(kClick); }
void ChristmasLibraryView::wrong_appriciation() { play_random_wrong_appriciation(); }
void ChristmasLibraryView::menuCloseCallback(Ref*) {}
