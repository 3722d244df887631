/*
 * Runs the room as a chain of steps, each one arming the next. init() builds the sprites and then
 * schedules the dustbin. After that the three touch handlers drive the play: a touch down picks
 * something up or opens a popup, a move drags or rubs, and a touch up drops. step_count is shared
 * by the litter, tool, object and painting steps, so each of them sets it back to 0 when it ends.
 * trash_index and tool_index decide where moves and releases go, while node tags decide what a tap
 * may act on. checkIndication() works out the current hint from the same state.
 */
#include "rooms/art_craft/art_craft_cleaning.h"

#include <cstdio>

#include "common/big_dustbin.h"
#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/art_craft/art_craft_beg_Repair.h"
#include "rooms/art_craft/art_craft_drawing_select.h"
#include "rooms/art_craft/art_craft_oregami_select.h"
#include "rooms/art_craft/art_craft_window_clean.h"

using namespace qb;

// Code that uses either pointer tests it for null first, so the room also plays without a hand or
// a panel. Keep the test in new code.
Hand_Indication* hand_art_craft_cleaning = nullptr;
setting_panel* setting_art_craft_cleaning = nullptr;

// Where touch_probe waits between touches, so far out that its box meets nothing in the room.
const Vec2 art_craft_cleaning::kParking(1e8f, 1e8f);

namespace {

Sprite* addSprite(Node* parent, const std::string& file, Vec2 pos, int z = 0) {
  return add_sprite(parent, file, pos, Placement().atZ(z));
}

constexpr int kEndless = -1;

// Slot 0 of this table and of those below is a filler, so piece k sits at index k. The sizes come
// from the counts in the class: raising a count without adding an entry still compiles and leaves
// the new slot with a default value.
const Vec2 kFloorStainsAt[art_craft_cleaning::kFloorStains + 1] = {
    {}, {43, 182}, {357, 188}, {611, 193}, {856, 190}, {144, 139}, {367, 139}, {593, 154}, {862, 157}};
const Vec2 kPaintingsAt[art_craft_cleaning::kPaintings + 1] = {{}, {581, 667}, {330, 639}, {496, 559}, {754, 643},
                                                              {42, 635}};
// Degrees at which each painting hangs at the start. straightenPainting() turns them to 0.
const float kPaintingTilt[art_craft_cleaning::kPaintings + 1] = {0, -25, 25, -25, 25, 25};
const Vec2 kObjectsAt[art_craft_cleaning::kObjects + 1] = {{}, {351, 386}, {402, 238}, {701, 379}, {401, 271},
                                                          {573, 243}, {720, 265}, {411, 426}};
// Target spot of each object, paired by index with its starting spot in kObjectsAt.
const Vec2 kPlaces[art_craft_cleaning::kObjects + 1] = {{}, {113, 463}, {591, 307}, {132, 371}, {857, 302},
                                                         {491, 333}, {915, 277}, {159, 501}};
const Vec2 kTablesAt[art_craft_cleaning::kTables + 1] = {{}, {771, 227}, {166, 243}, {552, 304}, {911, 256}};
const Vec2 kWallStainsAt[art_craft_cleaning::kWallStains + 1] = {
    {}, {530, 612}, {2, 590}, {361, 508}, {416, 645}, {659, 631}, {736, 481}, {596, 476}, {69, 543}, {218, 622}};
const Vec2 kCobwebsAt[art_craft_cleaning::kCobwebs + 1] = {{}, {902, 712}, {148, 713}};
const Vec2 kDustHeapsAt[art_craft_cleaning::kDustHeaps + 1] = {{}, {82, 173}, {318, 145}, {865, 179}, {673, 145}};
// init() reads entries 2 and 3 alone. Heaps 1 and 4 keep the mop_dust_1.png that the four heaps
// are created with, so a change to those two entries here has no effect on the room.
const char* const kDustHeapFiles[art_craft_cleaning::kDustHeaps + 1] = {"", "mop_dust_1.png", "mop_dust_2.png",
                                                                        "mop_dust_3.png", "mop_dust_1.png"};
const Vec2 kTowelStainsAt[art_craft_cleaning::kTowelStains + 1] = {{}, {293, 272}, {968, 212}, {94, 427}, {254, 424}};

const char* const kTrashFiles[art_craft_cleaning::kTrash + 1] = {
    "",
    "ground_dust_obj_4.png",
    "MR_Dust_Obj_2.png",
    "MR_Dust_Obj_6.png",
    "CR_Dirt_3.png",
    "CR_Dirt_4.png",
    "CR_Dirt_9.png",
    "art_craft_dust_obj_1.png",
    "art_craft_dust_obj_2.png",
    "ground_dust_obj_4.png",
    "MR_Dust_Obj_2.png"};
const Vec2 kTrashSpots[art_craft_cleaning::kTrash + 1] = {
    {}, {152, 335}, {212, 344}, {476, 335}, {620, 315}, {269, 253}, {844, 304}, {739, 329}, {758, 292}, {258, 194},
    {183, 190}};

const char* const kToolFiles[art_craft_cleaning::kTools + 1] = {
    "", "QB_Towel_Use.png", "toilet_tool_2.png", "locker_mop_use.png", "QB_wall_color_Use.png", "toilet_tool_3.png"};
const Vec2 kToolHomes[art_craft_cleaning::kTools + 1] = {{}, {552, 184}, {610, 495}, {609, 365}, {560, 137},
                                                          {543, 151}};
// The point of the picture that lands on the tool's position. For tools 2 and 3 that is 80% across
// and 70% up, and since their held offset is zero, this point follows the finger. A change here
// shifts the picture against the contact dot, whose offset is counted from the touch.
const Vec2 kToolAnchors[art_craft_cleaning::kTools + 1] = {{}, {0.5f, 0.5f}, {0.8f, 0.7f}, {0.8f, 0.7f},
                                                            {0.9f, 0.1f}, {0.1f, 0.1f}};

// Rubbing, per tool: the clip and its guard, the clear level, where the tool is held and where the
// contact dot goes (raw offsets from the touch point).
struct ToolRule {
  const char* clip;
  float guard;
  int clearLevel;
  Vec2 held;
  // Not used by tool 1, which rubs with a square taken from its own sprite. For tool 2, a touch at
  // (500, 400) puts the dot at (410, 130), down and to the left of the finger.
  Vec2 contact;
};
const ToolRule kToolRules[art_craft_cleaning::kTools + 1] = {
    {},
    {"towel RUB.ogg", 0.79f, 10, {0, 70}, {}},
    {"Web_Clean.ogg", 0.42f, 10, {0, 0}, {-90, -270}},
    {"Web_Clean.ogg", 0.42f, 10, {0, 0}, {-70, -190}},
    {"Web_Clean.ogg", 0.42f, 9, {0, 30}, {-31, 115}},
    {"net_dirt.ogg", 0.86f, 10, {0, 0}, {40, 160}}};
constexpr float kTowelSide = 50;
constexpr float kObjectSide = 50;

// Hints and sparkles.
const Vec2 kBinHint(562, 261), kBinArrow(563, 259), kBinSparkle(559, 204);
const Vec2 kWindowArrow(962, 590), kWindowSparkle(960, 661), kBagArrow(331, 418), kBagSparkle(341, 386);
const Vec2 kPaintingArrow(326, 635), kPlaneArrow(967, 329), kBoardArrow(855, 528);
// Separate copies of positions, not lookups: entry 4, {530, 612}, repeats the first wall stain. If
// a stain moves in its table, the hint here has to be moved by hand.
const Vec2 kFirstToolHint[art_craft_cleaning::kTools + 1] = {{}, {293, 272}, {43, 182}, {357, 188}, {530, 612},
                                                              {902, 712}};
// Seconds toolEntry() waits before the slide of 0.4 s, so tool 1 is home 1.4 s after the call and
// tool 3 after 0.8 s.
const float kEntryDelay[art_craft_cleaning::kTools + 1] = {0, 1.0f, 1.0f, 0.4f, 0.4f, 0.4f};
const float kFirstToolHintDelay[art_craft_cleaning::kTools + 1] = {0, 1.5f, 1.0f, 1.0f, 1.0f, 1.0f};

// The litter drop area and the dustbin.
const Rect kDropArea(522, 222, 70, 150);
const Vec2 kBinParked(1500, 174), kBinArrival(561, 203);

}  // namespace

Scene* art_craft_cleaning::createScene() { return scene_frame::create_scene<art_craft_cleaning>(); }

art_craft_cleaning::~art_craft_cleaning() {
  scene_frame::release_globals(this, hand_art_craft_cleaning, setting_art_craft_cleaning);
}

bool art_craft_cleaning::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.hand_first = true;
  overlay.hand_z = 99;
  overlay.overlay_z = 100;
  // Comes before the sprites are built and is handed both globals, which the rest of the room then
  // uses for its panel and hints.
  scene_frame::attach_overlay(this, overlay, setting_art_craft_cleaning, hand_art_craft_cleaning);

  background = addSprite(this, "art_craft_bg.png", Vec2(512, 384));
  window_dirt = addSprite(this, "art_craft_glass_dirt.png", Vec2(1023, 597));
  drawing_board = addSprite(this, "art_craft_board.png", Vec2(857, 474));
  board_photo = addSprite(this, "demo dirt.png", Vec2(857, 526));
  board_photo->setScale(0.2f * d.fx, 0.2f * d.fy);
  // Stays hidden until set_photo() has a picture that really loaded.
  board_photo->setVisible(false);

  // One loop builds three sets. It runs to the largest count, 8 floor stains, and the inner tests
  // stop the paintings at 5 and the objects at 7. Should either count grow past kFloorStains, the
  // extra sprites would not be made and their pointers would stay null.
  for (int i = 1; i <= kFloorStains; ++i) {
    floor_stains[i] = addSprite(this, "canteen_floor_dirt.png", kFloorStainsAt[i]);
    if (i <= kPaintings) {
      painting_spots[i] = d.at(kPaintingsAt[i]);
      paintings[i] = addSprite(this, numbered("art_craft_painting_thumb_%d.png", i), kPaintingsAt[i]);
    }
    if (i <= kObjects) {
      // The scaled spots are kept because a dropped object has to return to them and the hints
      // point at them, while the sprite itself moves about.
      object_spots[i] = d.at(kObjectsAt[i]);
      place_spots[i] = d.at(kPlaces[i]);
      objects[i] = addSprite(this, numbered("art_craft_move_thumb_%d.png", i), kObjectsAt[i]);
      // A second sprite at the target. It starts invisible, pulses while its object is held, and
      // becomes the object's final picture once the drop succeeds, when the dragged sprite is
      // hidden.
      places[i] = addSprite(this, numbered("art_craft_move_thumb_%d.png", i), kPlaces[i], 10);
      places[i]->setOpacity(0);
    }
  }
  for (int i = 1; i <= kPaintings; ++i) paintings[i]->setRotation(kPaintingTilt[i]);
  // Objects 1 and 3 look different once put away, so their targets swap the thumbnail for another
  // picture.
  places[1]->setTexture("art_craft_move_use_1_1.png");
  places[3]->setTexture("art_craft_move_use_3_1.png");

  for (int i = 1; i <= kTables; ++i) tables[i] = addSprite(this, numbered("art_craft_table_%d.png", i), kTablesAt[i]);
  paper_plane = addSprite(this, "art_craft_plane.png", Vec2(953, 321));

  for (int i = 1; i <= kTrash; ++i) {
    trash_files[i] = kTrashFiles[i];
    trash_spots[i] = d.at(kTrashSpots[i]);
  }

  // Needed only while building: the pieces are handed to litter below and reached through
  // litter.piece(k) afterwards.
  Sprite* trash[kTrash + 1] = {};
  // Runs to 9, the number of wall stains, so the tenth piece of litter is added after the loop.
  // The towel stains are built under the dust heap bound, which works because both counts are 4;
  // if one changes, they need separate tests.
  for (int j = 1; j <= kWallStains; ++j) {
    wall_stains[j] = addSprite(this, numbered("art_craft_wall_color_dirt_%d.png", j), kWallStainsAt[j]);
    trash[j] = addSprite(this, trash_files[j], kTrashSpots[j]);
    if (j <= kCobwebs) {
      cobwebs[j] = addSprite(this, "art_craft_wind_dirt_1.png", kCobwebsAt[j]);
      if (j == 2) cobwebs[j]->setFlippedX(true);
    }
    if (j <= kDustHeaps) {
      dust_heaps[j] = addSprite(this, "mop_dust_1.png", kDustHeapsAt[j]);
      towel_stains[j] = addSprite(this, numbered("art_craft_towel_dirt_%d.png", j), kTowelStainsAt[j]);
    }
  }
  trash[kTrash] = addSprite(this, trash_files[kTrash], kTrashSpots[kTrash]);
  // Pieces 1 and 9 share one picture and are both shrunk to 0.6.
  trash[1]->setScale(0.6f * d.u());
  trash[9]->setScale(0.6f * d.u());
  dust_heaps[1]->setFlippedX(true);
  dust_heaps[2]->setTexture(kDustHeapFiles[2]);
  dust_heaps[3]->setTexture(kDustHeapFiles[3]);

  dustbin = addSprite(this, "CR_dustbin.png", kBinParked, 4);
  dustbin->setScale(0.5f * d.fx, 0.5f * d.fy);
  // Must come before litter.setUp(), which needs the counter label this returns.
  const big_dustbin::Dressed dressed = big_dustbin::dress(dustbin, "10");
  dustbin_front = dressed.front;
  litter_counter = dressed.counter;

  dustbin_phase::Config config;
  config.binArrival = d.at(kBinArrival);
  config.binArrivalEased = false;
  config.binArrivalSound = "Panel Entry.ogg";
  config.binArrivalSoundTime = 0.5f;
  config.binExit = d.at(kBinParked);
  config.binTurnTime = 0;
  config.dragOffset = Vec2(0, 80);
  config.heldZ = 1000;
  // The assignments that follow come after this call on purpose of order: whatever it writes to
  // the same fields, the values below win.
  big_dustbin::landing(config);
  config.labelPulseScale = 1.2f;
  config.labelPulseUp = 0.3f;
  config.labelPulseBack = 0.1f;
  config.labelRestScale = 1.0f;
  config.missAtOnce = true;
  config.missZ = 0;
  // The origin goes through Design::at, but the size is scaled axis by axis. In design units the
  // area spans x 522 to 592 and y 222 to 372, which takes in the hint target at (562, 261).
  config.dropArea = Rect(d.at(kDropArea.origin), Size(kDropArea.size.width * d.fx, kDropArea.size.height * d.fy));
  config.thrownOpacity = 255;
  litter.setUp(config, dustbin, litter_counter);
  for (int i = 1; i <= kTrash; ++i) litter.addPiece(trash[i], trash_spots[i]);
  // Read after the pieces have been added, so that the count includes them.
  trash_left = litter.left();

  for (int t = 1; t <= kTools; ++t) {
    tool_files[t] = kToolFiles[t];
    tool_homes[t] = d.at(kToolHomes[t]);
    tools[t] = addSprite(this, tool_files[t], kToolHomes[t]);
    // Parked 1000 to the right of home until toolEntry() slides the tool in. tool_homes keeps the
    // real spot, which is also where a released tool returns.
    tools[t]->setPosition(tool_homes[t] + Vec2(1000, 0));
    tools[t]->setAnchorPoint(kToolAnchors[t]);
  }

  // This dot and the probe below serve as movable hit boxes, used through their bounding boxes,
  // and sit at z -100, behind the background.
  contact_dot = addSprite(this, "dummy_dot.png", Vec2(913, 561), -100);
  touch_probe = addSprite(this, "dummy_dot.png", Vec2(913, 561), -100);
  dust_particle = ParticleSystem::create("NepkinDust.plist");
  dust_particle->setPositionType(ParticleSystem::PositionType::Grouped);
  addChild(dust_particle, 0);
  // Quiet until tool 3 rubs a floor stain, when rub() restarts it.
  dust_particle->stopSystem();

  scene_frame::bind_touches_cancel_then_ended(this, &art_craft_cleaning::onTouchesCanceled);
  scheduleOnce(&art_craft_cleaning::dustbin_in, 1.0f);
  scene_frame::start_frame(this);

  return true;
}

// Null for a tool or index out of range. rub() and checkIndication() use the result without a test
// because their loops stay within pieceCount().
Sprite* art_craft_cleaning::piece(int tool, int k) const {
  if (k < 1 || k > pieceCount(tool)) return nullptr;
  switch (tool) {
    case 1: return towel_stains[k];
    case 2: return dust_heaps[k];
    case 3: return floor_stains[k];
    case 4: return wall_stains[k];
    case 5: return cobwebs[k];
    default: return nullptr;
  }
}

// Gives 0 for anything that is not a tool, including kHeldObject (6), so a loop over the pieces
// then does nothing.
int art_craft_cleaning::pieceCount(int tool) {
  static const int counts[kTools + 1] = {0, kTowelStains, kDustHeaps, kFloorStains, kWallStains, kCobwebs};
  return tool >= 1 && tool <= kTools ? counts[tool] : 0;
}

// --- step 1: litter ----------------------------------------------------------------------------

void art_craft_cleaning::dustbin_in(float) {
  // The hint runs from the first piece's resting spot to the bin and repeats until a pick hides
  // it.
  litter.binIn();
  dustbin_object_effect();
  if (hand_art_craft_cleaning)
    hand_art_craft_cleaning->OneWayMove(trash_spots[1], Design().at(kBinHint), 180, 0.6f, 0.5f, kEndless);
}

void art_craft_cleaning::dustbin_object_effect() {
  for (int k = 1; k <= kTrash; ++k) Jelly_effect(litter.piece(k), 0, kEndless);
}

void art_craft_cleaning::dustbin_out(float) { dustbin->runAction(MoveTo::create(0.5f, Design().at(kBinParked))); }

void art_craft_cleaning::pickLitter(int k) {
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->Hide_Panal();
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideHand();
  play_effect("tap button.ogg");
  // A value of 1 or more sends moves and releases to the litter step. It stays set after a miss,
  // when is_dragging is what stops further drags.
  trash_index = k;
  saved_z = litter.piece(k)->getLocalZOrder();
  litter.lift(k);
  is_dragging = true;
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->ArrowHint(Design().at(kBinArrow), 0, 0, 0.5f, kEndless);
}

void art_craft_cleaning::dropLitter() {
  const dustbin_phase::Drop drop = litter.drop();
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
  is_dragging = false;
  // Anything but a hit in the bin ends here with step_count untouched. Only a plain miss can bring
  // a comment, and then for one of the three random values.
  if (drop != dustbin_phase::Drop::Binned) {
    if (drop == dustbin_phase::Drop::Missed && Random::randInt(1, 3) == 2) wrong_appriciation();
    return;
  }
  trash_left = litter.left();
  play_effect("Trash_Object.ogg");
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->Particle(Design().at(kBinSparkle), 0.2f, false);
  ++step_count;
  // trash_done is still false here, so even after the last piece this stays in the litter branch
  // and does not hint at a tool that has not arrived.
  checkIndication();
  if (step_count < kTrash) return;
  trash_done = true;
  // Has to be cleared before the tools: onTouchesEnded() tests trash_index first and would
  // otherwise treat a released tool as dropped litter.
  trash_index = 0;
  step_count = 0;
  scheduleOnce(&art_craft_cleaning::dustbin_out, 0.5f);
  toolEntry(1, kEntryDelay[1]);
  if (hand_art_craft_cleaning)
    hand_art_craft_cleaning->OneWayMove(tool_homes[1], Design().at(kFirstToolHint[1]), 180, kFirstToolHintDelay[1],
                                        0.5f, kEndless);
}

// --- steps 2 to 6: tools -----------------------------------------------------------------------

void art_craft_cleaning::toolEntry(int t, float delay) {
  // The wait is part of the action, so the tool counts as busy from this call until it is home,
  // and onTouchesBegan() refuses to pick it up in that time.
  tools[t]->runAction(Sequence::create(DelayTime::create(delay),
                                       Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, tool_homes[t])),
                                                     SoundAction::create("entry_Sound.ogg", 0.24f), nullptr),
                                       nullptr));
}

void art_craft_cleaning::toolExit(int t) {
  // Switches input off for the whole dispatcher, not just this layer. The callback at the end of
  // the sequence turns it back on, so stopping this tool's actions midway would leave the game
  // deaf to touches.
  setInput(false);
  tools[t]->runAction(Sequence::create(MoveTo::create(0.2f, tool_homes[t] + Vec2(700, 0)), FadeTo::create(0, 0),
                                       CallFunc::create([this, t] {
                                         setInput(true);
                                         // Only the last tool goes on to arm the window; the
                                         // earlier ones are followed by the next tool in
                                         // endToolStep().
                                         if (t != kTools) return;
                                         window_dirt->setTag(kArmed);
                                         if (hand_art_craft_cleaning)
                                           hand_art_craft_cleaning->ArrowHint(Design().at(kWindowArrow), 0, 0, 0.4f,
                                                                              kEndless);
                                       }),
                                       nullptr));
}

void art_craft_cleaning::pickTool(int t) {
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->Hide_Panal();
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideHand();
  is_dragging = true;
  tool_index = t;
  play_effect("tap button.ogg");
  saved_z = tools[t]->getLocalZOrder();
  tools[t]->setLocalZOrder(100);
  checkIndication();
  // Tool 5 swings 10 degrees each way for as long as it is held. The swing has no end of its own,
  // so release and step end must stop it, or the running action would keep the tool from being
  // picked up again.
  if (t == 5)
    tools[t]->runAction(RepeatForever::create(Sequence::create(RotateTo::create(0.1f, 10), RotateTo::create(0.1f, 0),
                                                               RotateTo::create(0.1f, -10), RotateTo::create(0.1f, 0),
                                                               nullptr)));
}

void art_craft_cleaning::rub() {
  const int t = tool_index;
  const ToolRule& rule = kToolRules[t];
  Sprite* tool = tools[t];
  tool->setPosition(touch_point + rule.held);
  // The dot is shared and keeps its shape between calls. Tool 5 has no case, so it works with the
  // 4 by 2 scale left by tool 4, and the 20 degree turn from tool 3 also stays. Reordering the
  // tools changes these contact areas.
  switch (t) {
    case 2: contact_dot->setScale(5, 3); break;
    case 3:
      contact_dot->setScale(4, 2);
      contact_dot->setRotation(20);
      break;
    case 4: contact_dot->setScale(4, 2); break;
    default: break;
  }
  contact_dot->setPosition(touch_point + rule.contact);
  const Rect towelContact = rubbing::contactSquare(tool, kTowelSide);
  const Rect dotBox = contact_dot->getBoundingBox();
  const rubbing rubber(background, rule.clip, rule.guard, rule.clearLevel);

  const int count = pieceCount(t);
  for (int k = 1; k <= count; ++k) {
    Sprite* p = piece(t, k);
    // Opacity 0 marks a piece as done. Skipping it keeps it from being counted twice.
    if (p->getOpacity() == 0) continue;
    // The towel wipes with a square on its own sprite, the other tools with the dot's box. One
    // move can rub several pieces if the contact covers them.
    const bool touching = t == 1 ? rubbing::touches(towelContact, p, kTowelSide) : dotBox.intersectsRect(p->getBoundingBox());
    if (!touching) continue;
    if (t != 5 && hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
    if (t == 3) {
      dust_particle->setPosition(touch_point + Vec2(-70, -210));
      dust_particle->resetSystem();
    }
    const rubbing::Result result = rubber.rub(p, rub_sound_id);
    if (t == 1) {
      // step_count has not yet been raised for this rub, so the towel changes its picture at the
      // next contact after the second and third stains are gone, not at the moment they clear.
      if (step_count == 3) tool->setTexture("QB_Towel_Use_3.png");
      else if (step_count == 2) tool->setTexture("QB_Towel_Use_2.png");
    }
    if (result == rubbing::Result::Cleared) {
      ++step_count;
      if (t == 3) dust_particle->stopSystem();
      if (hand_art_craft_cleaning) {
        if (t == 5) hand_art_craft_cleaning->Web_Particle(p->getPosition(), 0);
        else hand_art_craft_cleaning->Particle(p->getPosition(), 0, false);
      }
      checkIndication();
    }
    // For the cobwebs this holds when step_count reaches 2 on the piece just cleared. The return
    // matters: endToolStep() resets step_count and the drag, so the loop must not go on with the
    // old tool.
    if (step_count == count && p->getOpacity() == 0) {
      endToolStep(t);
      return;
    }
  }
}

void art_craft_cleaning::endToolStep(int t) {
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
  step_count = 0;
  // Ends the drag while the finger may still be down, so later moves do not rub with a tool that
  // is leaving.
  is_dragging = false;
  if (t == 3) dust_particle->stopSystem();
  tool_done[t] = true;
  // Has to come before toolExit(): stopping the actions afterwards would also cancel the exit and
  // the callback that restores input.
  if (t == 5) tools[t]->stopAllActions();
  toolExit(t);
  // There is no tool 6, and t + 1 would read past the end of the tool tables.
  if (t == kTools) return;
  toolEntry(t + 1, kEntryDelay[t + 1]);
  if (hand_art_craft_cleaning)
    hand_art_craft_cleaning->OneWayMove(tool_homes[t + 1], Design().at(kFirstToolHint[t + 1]), 180,
                                        kFirstToolHintDelay[t + 1], 0.5f, kEndless);
}

// --- step 9: objects ---------------------------------------------------------------------------

void art_craft_cleaning::pickObject(int k) {
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->Hide_Panal();
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideHand();
  play_effect("tap button.ogg");
  objects[k]->setLocalZOrder(1000);
  object_index = k;
  is_dragging = true;
  // A value above the real tools, so moves and releases go to the object branch instead of rub().
  tool_index = kHeldObject;
  objects[k]->setTexture(numbered("art_craft_move_use_%d.png", k));
  places[k]->runAction(
      RepeatForever::create(Sequence::create(FadeTo::create(0.3f, 100), FadeTo::create(0.3f, 200), nullptr)));
}

void art_craft_cleaning::dropObject() {
  const int k = object_index;
  is_dragging = false;
  if (k < 1 || k > kObjects) return;
  Sprite* object = objects[k];
  Sprite* place = places[k];
  // Both parts must hold: the square around the object meets its target, and the object is still
  // armed. Otherwise it goes home below.
  if (rubbing::touches(rubbing::contactSquare(object, kObjectSide), place, kObjectSide) && object->getTag() == kArmed) {
    play_effect("Put_Sound.ogg");
    object->setTag(kPlaced);
    object->setVisible(false);
    // The pulse must stop first, or it would go on changing the opacity set on the next line.
    place->stopAllActions();
    place->setOpacity(255);
    if (hand_art_craft_cleaning) hand_art_craft_cleaning->Particle(place_spots[k], 0.2f, false);
    ++step_count;
    // The bag is the only object armed at first, so the first success is the bag, and this opens
    // up the other six. It comes before checkIndication(), which looks for armed objects and would
    // find none.
    if (step_count == 1)
      for (int n = 2; n <= kObjects; ++n) objects[n]->setTag(kArmed);
    checkIndication();
    if (step_count < kObjects) return;
    objects_done = true;
    if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideHand();
    for (int n = 1; n <= kPaintings; ++n) paintings[n]->setTag(kArmed);
    if (hand_art_craft_cleaning) hand_art_craft_cleaning->ArrowHint(Design().at(kPaintingArrow), 0, 0, 0.4f, kEndless);
    step_count = 0;
    return;
  }
  // The bag goes back to its mended picture, since its thumbnail would show it as it was before
  // the repair. The others return to their thumbnails.
  object->setTexture(k == 1 ? std::string("art_craft_move_use_1_1.png") : numbered("art_craft_move_thumb_%d.png", k));
  place->stopAllActions();
  place->setOpacity(0);
  object->setPosition(object_spots[k]);
  object->setLocalZOrder(0);
}

// --- step 10: paintings ------------------------------------------------------------------------

void art_craft_cleaning::straightenPainting(int k) {
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
  play_effect("tap button.ogg");
  // The new tag stops a second tap from counting the painting again and makes checkIndication()
  // pass over it. The paintings may be tapped in any order.
  paintings[k]->setTag(kOpened);
  paintings[k]->runAction(RotateTo::create(0.3f, 0));
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->Particle(painting_spots[k], 0.3f, false);
  ++step_count;
  checkIndication();
  if (step_count < kPaintings) return;
  step_count = 0;
  paper_plane->setTag(kArmed);
  // The two jumps of +5 and -5 cancel out, so the plane bobs without drifting from its place.
  paper_plane->runAction(RepeatForever::create(
      Sequence::create(JumpBy::create(0.5f, Vec2(0, 5), 1, 1), JumpBy::create(0.5f, Vec2(0, -5), 1, 1), nullptr)));
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->ArrowHint(Design().at(kPlaneArrow), 0, 0, 0.4f, kEndless);
}

// --- the popups --------------------------------------------------------------------------------

void art_craft_cleaning::openWindow() {
  play_effect("tap button.ogg");
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
  window_dirt->setTag(kWindowOpened);
  Director::getInstance()->pushScene(art_craft_window_clean::createScene());
  // The popup hands nothing back. The report is an action queued on this layer, and it moves the
  // room on without checking how the popup went.
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { windowReport(); }), nullptr));
}

void art_craft_cleaning::windowReport() {
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->change_sound_bnt();
  window_dirt->setVisible(false);
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->Particle(Design().at(kWindowSparkle), 0, false);
  // The bag's tag goes from 20 here to 21 at the tap, to kArmed once mended and to kPlaced when
  // put away. While it is 20 a tap opens the repair popup; once kArmed, the bag is dragged like
  // the other objects.
  objects[1]->setTag(kBagArmed);
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->ArrowHint(Design().at(kBagArrow), 0, 0, 0.4f, kEndless);
}

void art_craft_cleaning::openBag() {
  play_effect("tap button.ogg");
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
  // Marked at the tap: a second tap before the popup covers the room must not push it again.
  objects[1]->setTag(kBagPushed);
  Director::getInstance()->pushScene(art_craft_beg_Repair::createScene());
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { bagReport(); }), nullptr));
}

void art_craft_cleaning::bagReport() {
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->change_sound_bnt();
  objects[1]->setTexture("art_craft_move_use_1_1.png");
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->Particle(Design().at(kBagSparkle), 0, false);
  objects[1]->setTag(kArmed);
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->OneWayMove(object_spots[1], place_spots[1], 0, 0, 0.4f, kEndless);
}

void art_craft_cleaning::openOrigami() {
  play_effect("tap button.ogg");
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
  paper_plane->setTag(kOpened);
  Director::getInstance()->pushScene(art_craft_oregami_select::createScene());
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { origamiReport(); }), nullptr));
}

void art_craft_cleaning::origamiReport() {
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->change_sound_bnt();
  if (hand_art_craft_cleaning) {
    hand_art_craft_cleaning->Particle(paper_plane->getPosition(), 0.3f, false);
    hand_art_craft_cleaning->ArrowHint(Design().at(kBoardArrow), 0, 0, 0.4f, kEndless);
  }
  // The board ignores taps until this point, which keeps the drawing as the last step.
  drawing_board->setTag(kArmed);
}

void art_craft_cleaning::openDrawing() {
  play_effect("tap button.ogg");
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
  drawing_board->setTag(kOpened);
  Director::getInstance()->pushScene(art_craft_drawing_select::createScene());
  runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { drawingReport(); }), nullptr));
}

void art_craft_cleaning::drawingReport() {
  // Returns early when there is no usable picture, and the level is completed either way.
  set_photo();
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->change_sound_bnt();
  if (hand_art_craft_cleaning) hand_art_craft_cleaning->Particle(Design().centre(), 0, true);
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->levelComplete_Setting();
}

void art_craft_cleaning::set_photo() {
  const std::string path = FileUtils::getInstance()->getWritablePath() + "ScreenShot187.png";
  if (!FileUtils::getInstance()->isFileExist(path)) return;
  // A picture that does not load leaves the photo as it was.
  Texture2D* picture = TextureCache::getInstance()->addImage(path);
  // A placeholder counts as a failed load, so it is not shown as the child's drawing.
  if (!picture || picture->isPlaceholder()) return;
  board_photo->setTexture(picture);
  board_photo->setVisible(true);
}

// --- touches -----------------------------------------------------------------------------------

bool art_craft_cleaning::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_point);
  const Rect probeBox = touch_probe->getBoundingBox();

  // pieceUnder() gives 0 when no piece is under the probe, which skips the pick.
  if (const int k = litter.pieceUnder(probeBox)) pickLitter(k);

  for (int t = 1; t <= kTools; ++t) {
    // The action test rejects a tool that is still waiting or sliding in; picking it up then would
    // set the drag against its own move.
    if (tools[t]->getBoundingBox().containsPoint(touch_point) && tools[t]->getNumberOfRunningActions() == 0) {
      pickTool(t);
      break;
    }
  }

  if (window_dirt->getTag() == kArmed && window_dirt->getBoundingBox().containsPoint(touch_point)) openWindow();
  // A tap that opens the bag sets its tag to kBagPushed before the loop below runs, so the same
  // touch does not also pick it up.
  if (objects[1]->getTag() == kBagArmed && objects[1]->getBoundingBox().containsPoint(touch_point)) openBag();

  for (int k = 1; k <= kObjects; ++k) {
    if (objects[k]->getTag() == kArmed && objects[k]->getBoundingBox().intersectsRect(probeBox)) {
      pickObject(k);
      break;
    }
  }

  // No break here, so one tap where two paintings overlap straightens both.
  for (int k = 1; k <= kPaintings; ++k) {
    if (paintings[k]->getTag() == kArmed && paintings[k]->getBoundingBox().containsPoint(touch_point))
      straightenPainting(k);
  }

  if (paper_plane->getTag() == kArmed && paper_plane->getBoundingBox().intersectsRect(probeBox)) openOrigami();
  if (drawing_board->getTag() == kArmed && drawing_board->getBoundingBox().containsPoint(touch_point)) openDrawing();
  return true;
}

void art_craft_cleaning::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!is_dragging) return;
  if (trash_index >= 1) litter.drag(touch_point);
  if (tool_index >= 1 && tool_index <= kTools) {
    rub();
  } else if (tool_index == kHeldObject && object_index >= 1 && object_index <= kObjects) {
    // Carries the object 80 design units above the finger so that it stays visible.
    objects[object_index]->setPosition(touch_point + Vec2(0, 80 * Design().fy));
  }
}

void art_craft_cleaning::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (setting_art_craft_cleaning) setting_art_craft_cleaning->Show_Panal();
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  touch_probe->setPosition(kParking);
  // Also covers a step that finished during the rub: endToolStep() has already ended the drag, so
  // the leaving tool is not sent home.
  if (!is_dragging) return;
  if (trash_index >= 1) {
    dropLitter();
  } else if (tool_index >= 1 && tool_index <= kTools) {
    is_dragging = false;
    Sprite* tool = tools[tool_index];
    tool->setLocalZOrder(saved_z);
    tool->setPosition(tool_homes[tool_index]);
    if (hand_art_craft_cleaning) hand_art_craft_cleaning->HideArrow();
    // Ends the swing started in pickTool(), so that the tool is free to be picked up again.
    if (tool_index == 5) tool->stopAllActions();
    if (tool_index == 3) dust_particle->stopSystem();
  } else if (tool_index == kHeldObject) {
    dropObject();
  }
}

void art_craft_cleaning::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

void art_craft_cleaning::onKeyReleased(KeyCode, Event*) {}

// --- hints -------------------------------------------------------------------------------------

void art_craft_cleaning::checkIndication() {
  Hand_Indication* hand = hand_art_craft_cleaning;
  if (!hand) return;
  // Walks the steps in playing order and stops at the first unfinished one, so a later step gets
  // no hint early.
  if (!trash_done) {
    if (const int k = litter.firstLoose()) hand->OneWayMove(trash_spots[k], Design().at(kBinHint), 180, 0.6f, 0.5f, kEndless);
    return;
  }
  for (int t = 1; t <= kTools; ++t) {
    if (tool_done[t]) continue;
    for (int k = 1; k <= pieceCount(t); ++k) {
      Sprite* p = piece(t, k);
      if (p->getOpacity() > 0) {
        hand->ArrowHint(p->getPosition(), 0, 0, 0.4f, kEndless);
        return;
      }
    }
    // Reached when the last piece has just been cleared but tool_done is not set yet, because
    // rub() calls this before endToolStep(). Returning avoids a hint for the next tool too soon.
    return;
  }
  if (!objects_done) {
    for (int k = 1; k <= kObjects; ++k) {
      if (objects[k]->getTag() == kArmed) {
        hand->OneWayMove(object_spots[k], place_spots[k], 180, 0.6f, 0.5f, kEndless);
        return;
      }
    }
    // Also the way out during the window and bag steps, when no object is armed yet and those
    // steps show their own arrows.
    return;
  }
  for (int k = 1; k <= kPaintings; ++k) {
    if (paintings[k]->getTag() == kArmed) {
      hand->ArrowHint(painting_spots[k], 0, 0, 0.4f, kEndless);
      return;
    }
  }
}

// --- frame -------------------------------------------------------------------------------------

void art_craft_cleaning::KeyBackOn(float) { setKeypadEnabled(true); }

void art_craft_cleaning::viewScale(float) {}

// Acts on the shared event dispatcher, so each switch to off needs a matching switch to on.
void art_craft_cleaning::setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

void art_craft_cleaning::Touch_Enable(float) { setInput(true); }

void art_craft_cleaning::Touch_Disable(float) { setInput(false); }

void art_craft_cleaning::Tap_Sound() { play_effect("tap button.ogg"); }

void art_craft_cleaning::appriciation() { play_random_appriciation(); }

void art_craft_cleaning::wrong_appriciation() { play_random_wrong_appriciation(); }
