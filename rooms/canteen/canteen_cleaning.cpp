/*
 * Runs the canteen room as one fixed chain of chores: litter goes into the bin, five tools rub
 * away their own dirt in turn, loose objects go back to their places, and the glass, lamp, fridge
 * and oven open popups. init builds it all and holds back what is not yet due, by tag or by
 * parking it to the right. A touch records what it holds in is_picked, picked_dustbin_obj,
 * picked_tool and picked_floor_obj, and the move and end handlers dispatch on these. step_counter
 * is shared by the litter, tool and object stages, so it must return to zero as a stage ends.
 */
#include "rooms/canteen/canteen_cleaning.h"

#include "common/big_dustbin.h"
#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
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
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/log.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/sprite.h"
#include "rooms/canteen/canteen_fridge_clean.h"
#include "rooms/canteen/canteen_glass_break.h"
#include "rooms/canteen/canteen_lamp_repair.h"
#include "rooms/canteen/canteen_ovan_minigame.h"

using namespace qb;

// The room and its overlay meet through these two globals: init hands them to attach_overlay and
// the destructor gives them to release_globals. Uses in this room are guarded by a null check, so
// the chain of steps has to advance without relying on a hint being shown.
Hand_Indication* hand_canteen_cleaning = nullptr;
setting_panel* setting_canteen_cleaning = nullptr;

// Where the touch probe rests between touches: so far out that its box cannot meet a piece of
// litter or an object.
const Vec2 canteen_cleaning::kParking(1e8f, 1e8f);

namespace {

constexpr int kEndless = -1;


// One piece of litter: its picture, its home in design units, and how it lies. A row's index is
// also the piece's number in dustbin_obj and in the litter phase.
struct LitterRow {
  const char* file;  // null: "canteen_dust_obj_%d.png"
  Vec2 pos;
  float scale;       // times u; 0 = design-scaled
  float rotation;
};
// Slot 0 is an empty filler here and in the tables below, because pieces, spots and tools are
// numbered from 1 and the loops start there. Rows with a null file take their picture from their
// own number, so moving such a row changes its picture: row 13 shows canteen_dust_obj_13.png.
const LitterRow kLitterRows[canteen_cleaning::kLitter + 1] = {
    {},
    {"bus_dustbin_dirt_7.png", {416, 467}, 0.8f, 0},
    {"bus_dustbin_dirt_8.png", {319, 319}, 0, 0},
    {"MR_Dust_Obj_7.png", {945, 632}, 0, 0},
    {"MR_Dust_Obj_6.png", {732, 208}, 0, 0},
    {"MR_Dust_Obj_1.png", {232, 265}, 0, 0},
    {"MR_Dust_Obj_9.png", {658, 278}, 0, 0},
    {"canteen_dirt_1.png", {717, 352}, 0.6f, 0},
    {"CR_Dirt_6.png", {895, 276}, 0, 0},
    {"CR_Dirt_5.png", {650, 554}, 0, 0},
    {"canteen_fridge_dirt_5.png", {830, 464}, 0.6f, 0},
    {"toilet_dustbin_3.png", {883, 420}, 0, 0},
    {"MR_Dust_Obj_2.png", {776, 328}, 0, 0},
    {nullptr, {188, 216}, 0, 0},
    {nullptr, {740, 280}, 0, 0},
    {nullptr, {686, 488}, 0, 0},
    {nullptr, {232, 319}, 0, 0},
    {nullptr, {276, 226}, 0, 0},
    {nullptr, {385, 156}, 0, 0},
    {nullptr, {822, 258}, 0, 0},
    {nullptr, {633, 332}, 0, 0},
    {"canteen_floor_1.png", {506, 454}, 0, -90},
};

// The order matters beyond the pictures: it is the order in which rub tests the spots, and spot 1
// is where the hand points when the tool comes in.
const Vec2 kSpongeDirt[canteen_cleaning::kSponge + 1] = {{},         {301, 404}, {462, 440}, {673, 313},
                                                          {310, 258}, {350, 403}, {533, 399}, {758, 264},
                                                          {246, 264}, {506, 239}, {612, 461}};
const Vec2 kTowelDirt[canteen_cleaning::kTowel + 1] = {{},         {902, 536}, {929, 530}, {95, 250},
                                                        {399, 248}, {403, 243}, {586, 244}, {613, 163}};
const Vec2 kFloorDirt[canteen_cleaning::kFloor + 1] = {{},         {43, 182},  {357, 188}, {611, 193}, {856, 190},
                                                        {144, 139}, {367, 139}, {593, 154}, {862, 157}};
const Vec2 kMopDust[canteen_cleaning::kMop + 1] = {{}, {609, 209}, {445, 190}, {588, 122}, {116, 212}, {272, 116}};
const Vec2 kWindDirt[canteen_cleaning::kWind + 1] = {{}, {835, 711}, {424, 721}, {146, 731}};

// Where the objects lie when they can be picked up, and where a missed drop sends them back to.
// Object 4 is the exception at the start: it waits at kObject4Waiting and slides to its entry here
// once three objects are placed.
const Vec2 kObjectStart[canteen_cleaning::kObjects + 1] = {{}, {987, 655}, {565, 462}, {968, 496}, {915, 498},
                                                           {751, 469}};
const Vec2 kObjectPlace[canteen_cleaning::kObjects + 1] = {{}, {421, 652}, {416, 564}, {236, 659}, {710, 683},
                                                           {51, 477}};
// The background is centred at 512, so the design is 1024 wide and x 1500 lies beyond its right
// edge.
const Vec2 kObject4Waiting(1500, 498);

const char* const kToolFiles[canteen_cleaning::kTools + 1] = {"", "spanch_use.png", "QB_Towel_Use.png",
                                                              "locker_mop_use.png", "CR_Panel_Tool_3.png",
                                                              "toilet_tool_3.png"};
const Vec2 kToolHomes[canteen_cleaning::kTools + 1] = {{}, {933, 346}, {929, 349}, {947, 322}, {967, 516},
                                                       {894, 220}};
// The anchor is the point of the tool that sits at the finger plus the hold offset. With (0.8,
// 0.8) four fifths of the mop reach left of and below the finger, while (0.1, 0.1) makes tool 5
// reach up and right. The dot offsets in kToolRows follow the same directions, so change the two
// together.
const Vec2 kToolAnchors[canteen_cleaning::kTools + 1] = {{}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.8f},
                                                         {0.85f, 1.0f}, {0.1f, 0.1f}};

// What each tool rubs and how: the hold offset (window units), the contact, the clip and its guard
// length, the log line, the delay before the next tool starts to move.
enum class Contact { CentreSquares, DotOnCentreSquare, DotOnBox };
// One tool's rubbing rule. dotScale and dotOffset count only for the two contacts that use the
// dot; the sponge and the towel leave them empty because their own centre does the rubbing.
struct ToolRow {
  Vec2 holdOffset;
  Contact contact;
  Vec2 dotScale;
  Vec2 dotOffset;
  const char* clip;
  float guard;
  const char* logFormat;
  float nextDelay;
};
// The offsets are added to the touch as they stand, without design scaling. For tool 3 a finger at
// (500, 400) puts the dot at (430, 190), level with the floor dirt; for tool 5 a finger at (800,
// 550) puts it at (840, 710), up by the first web in a window of design size.
const ToolRow kToolRows[canteen_cleaning::kTools + 1] = {
    {},
    {{0, 70}, Contact::CentreSquares, {}, {}, "sponge.ogg", 1.59f, "spoungh_dirt---%d", 0.4f},
    {{0, 60}, Contact::CentreSquares, {}, {}, "towel RUB.ogg", 0.79f, "nepkin_dirt---%d", 1.0f},
    {{0, 0}, Contact::DotOnCentreSquare, {4, 2}, {-70, -210}, "Web_Clean.ogg", 0.42f, "potu_dirt---%d", 0.4f},
    {{0, 0}, Contact::DotOnBox, {4, 3}, {-70, -325}, "Web_Clean.ogg", 0.42f, "color_dirt---%d", 0.4f},
    {{0, 0}, Contact::DotOnBox, {1, 1}, {40, 160}, "net_dirt.ogg", 0.86f, "color_dirt---%d", 0},
};
constexpr float kContactSide = 50;

// The litter's drop area (design units), fixed in the room.
const Rect kLitterDropArea(459, 167, 70, 100);
// The bin's resting point is chosen to suit kLitterDropArea, which spans x 459 to 529 and y 167 to
// 267, its centre (494, 217) just above the bin's. Moving the bin means moving the area and the
// hint targets near (500, 218) too.
const Vec2 kDustbinIn(497, 161), kDustbinOut(1500, 174);

}  // namespace

Scene* canteen_cleaning::createScene() { return scene_frame::create_scene<canteen_cleaning>(); }

canteen_cleaning::~canteen_cleaning() {
  scene_frame::release_globals(this, hand_canteen_cleaning, setting_canteen_cleaning);
}

bool canteen_cleaning::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  dustbin_obj_left = kLitter;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 3;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, setting_canteen_cleaning, hand_canteen_cleaning);

  // The copy stops at 12 because rows 13 to 20 hold a null file name.
  for (int t = 1; t <= 12; ++t) dustbin_obj_name[t] = kLitterRows[t].file;
  for (int n = 1; n <= kSponge; ++n) sponge_dirt_pos[n] = d.at(kSpongeDirt[n]);
  for (int n = 1; n <= kTowel; ++n) towel_dirt_pos[n] = d.at(kTowelDirt[n]);
  for (int n = 1; n <= kFloor; ++n) floor_dirt_pos[n] = d.at(kFloorDirt[n]);
  for (int n = 1; n <= kMop; ++n) mop_dust_pos[n] = d.at(kMopDust[n]);
  for (int n = 1; n <= kWind; ++n) wind_dirt_pos[n] = d.at(kWindDirt[n]);
  for (int k = 1; k <= kObjects; ++k) {
    floor_obj_pos[k] = d.at(kObjectStart[k]);
    floor_obj_place_pos[k] = d.at(kObjectPlace[k]);
  }

  canteen_bg = add_sprite(this, "canteen_bg.png", Vec2(512, 384));
  oven = add_sprite(this, "canteen_oven_dirty.png", Vec2(209, 465));
  // Tag 0 keeps a tap from opening the oven. The lamp and the fridge dot start the same way, and
  // each is armed by the step before it: the last object arms the lamp, the lamp's report the
  // fridge, the fridge's report the oven.
  oven->setTag(0);
  lamp = add_sprite(this, "canteen_lamp_break.png", Vec2(55, 716));
  lamp->setTag(0);
  for (int n = 1; n <= kFloor; ++n) floor_dirt[n] = add_sprite(this, "canteen_floor_dirt.png", kFloorDirt[n]);
  for (int n = 1; n <= kMop; ++n) {
    const char* file = n == 2 ? "mop_dust_2.png" : n == 3 ? "mop_dust_3.png" : "mop_dust_1.png";
    mop_dust[n] = add_sprite(this, file, kMopDust[n]);
  }
  mop_dust[1]->setFlippedX(true);
  // The tables are added after the floor dirt and the mop dust, so they are drawn over them; that
  // is why table_out has to clear them away before the mop's turn.
  table[1] = add_sprite(this, "canteen_table.png", Vec2(215, 186));
  table[2] = add_sprite(this, "canteen_table.png", Vec2(776, 194));
  table[2]->setFlippedX(true);

  // One loop over the litter also creates the three smaller sets of dirt, so kLitter must stay at
  // least as large as kWind, kTowel and kSponge, or the last spots of a set would not be created.
  for (int t = 1; t <= kLitter; ++t) {
    if (t <= kWind) {
      wind_dirt[t] = add_sprite(this, "wind_dirt.png", kWindDirt[t]);
      if (t == 2) {
        wind_dirt[t]->setFlippedX(true);
        wind_dirt[t]->setScale(0.7f * d.u());
      } else if (t == 3) {
        wind_dirt[t]->setScale(0.4f * d.u());
      }
    }
    if (t <= kTowel) towel_dirt[t] = add_sprite(this, numbered("canteen_fridge_towel_dirt_%d.png", t), kTowelDirt[t]);
    if (t <= kSponge)
      sponge_dirt[t] = add_sprite(this, numbered("canteen_fridge_spoungh_dirt_%d.png", t), kSpongeDirt[t]);
    const LitterRow& row = kLitterRows[t];
    dustbin_obj_pos[t] = d.at(row.pos);
    dustbin_obj[t] = add_sprite(this, row.file ? row.file : numbered("canteen_dust_obj_%d.png", t), row.pos, Placement().atZ(5));
    if (row.scale > 0) dustbin_obj[t]->setScale(row.scale * d.u());
    dustbin_obj[t]->setRotation(row.rotation);
    dustbin_obj[t]->setTag(0);
  }

  for (int k = 1; k <= kObjects; ++k) {
    const std::string file = numbered("canteen_floor_%d.png", k);
    floor_obj[k] = add_sprite(this, k == 4 ? "canteen_floor_4_1.png" : k == 5 ? "glass_break.png" : file, kObjectStart[k]);
    floor_obj[k]->setTag(0);
    floor_obj_place[k] = add_sprite(this, file, kObjectPlace[k]);
    // The places start invisible and appear when their object is held or placed. Place 4 shows
    // from the start in its own picture, canteen_floor_4.png, and takes the loose object's
    // picture, canteen_floor_4_1.png, when that is dropped on it.
    floor_obj_place[k]->setOpacity(k == 4 ? 255 : 0);
  }
  // Only the sprite is moved out; floor_obj_pos[4] keeps the real start, which dropObject later
  // slides it to.
  floor_obj[4]->setPosition(d.at(kObject4Waiting));
  floor_obj_place[3]->setRotation(75);
  floor_obj_place[5]->setScale(0.8f * d.u());

  dustbin = Sprite::create("CR_dustbin.png");
  dustbin->setPosition(d.at(kDustbinOut));
  dustbin->setScale(0.5f * d.fx, 0.5f * d.fy);
  // One layer below the loose litter, which has z 5, so pieces lying near the bin stay in front of
  // it.
  addChild(dustbin, 4);
  // The counter's first text is written out here and does not follow kLitter, so a change in the
  // number of pieces has to be made in both.
  const big_dustbin::Dressed dressed = big_dustbin::dress(dustbin, "21");
  dustbin_front = dressed.front;
  dustbin_counter = dressed.counter;

  // The litter goes in when it meets the drop area, fixed in the room; it keeps pulsing inside.
  dustbin_phase::Config config;
  // The origin goes through d.at as a position, while the size is scaled by each axis on its own,
  // so the area keeps its fit to the picture when the window's proportions differ from the
  // design's.
  config.dropArea = Rect(d.at(kLitterDropArea.origin),
                         Size(kLitterDropArea.size.width * d.fx, kLitterDropArea.size.height * d.fy));
  config.liftByTag = true;
  config.dragOffset = Vec2(0, 80);
  config.heldZ = 1000;
  big_dustbin::landing(config);
  config.labelPulseScale = 1.2f * d.fx;
  config.labelPulseUp = 0.3f;
  config.labelPulseBack = 0.1f;
  config.labelRestScale = d.fx;
  config.missAtOnce = true;
  config.missZ = 5;
  config.thrownOpacity = -1;
  config.keepActionsInBin = true;
  litter.setUp(config, dustbin, dustbin_counter);
  // Pieces are added in ascending order so that the phase's numbers match those of dustbin_obj;
  // pickLitter uses the number it gets back as an index there.
  for (int t = 1; t <= kLitter; ++t) litter.addPiece(dustbin_obj[t], dustbin_obj_pos[t]);

  // The tools wait 1000 window units right of their homes.
  for (int n = 1; n <= kTools; ++n) {
    tool_name[n] = kToolFiles[n];
    tool_pos[n] = d.at(kToolHomes[n]);
    tool[n] = add_sprite(this, tool_name[n], kToolHomes[n]);
    tool[n]->setAnchorPoint(kToolAnchors[n]);
    // Set again after the anchor, this time off to the right. tool_pos keeps the home, to which
    // the tool slides when its turn comes and to which tool_end returns it.
    tool[n]->setPosition(tool_pos[n] + Vec2(1000, 0));
  }

  // This dot has two jobs. While tools 3 to 5 are held it is their contact area, rescaled and
  // moved by rub; after the lamp it becomes the fridge's tap area. Its tag stays 0 during the
  // first job, so a tap on it then opens nothing.
  fridge_dot = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().atZ(-100));
  fridge_dot->setTag(0);
  bubbles = ParticleSystem::create("bubblesSoap.plist");
  bubbles->setPosition(d.at(Vec2(601, 306)));
  bubbles->setScale(d.fx, d.fy);
  // The bubbles are silent until the sponge meets dirt, when rub restarts them.
  bubbles->stopSystem();
  addChild(bubbles, 1000);

  scene_frame::start_frame(this, false);
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().atZ(-100));
  // A cancelled touch parks the probe, then lets go of what is held as a lifted finger does.
  scene_frame::bind_touches_cancel_then_ended(this, &canteen_cleaning::onTouchesCanceled);

  scheduleOnce(&canteen_cleaning::dustbin_in, 1.0f);
  scene_frame::squeeze(this);
  return true;
}

// --- touches -----------------------------------------------------------------------------------

bool canteen_cleaning::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The probe has to move before the tests below: pickLitter and pickObject compare its box with
  // the pieces, not the touch point.
  touch_probe->setPosition(touch_point);
  // Each test runs on its own, in this order.
  if (lamp->getTag() == kArmed && lamp->getBoundingBox().containsPoint(touch_point)) tapLamp();
  if (fridge_dot->getTag() == kArmed && fridge_dot->getBoundingBox().containsPoint(touch_point)) tapFridge();
  if (oven->getTag() == kArmed && oven->getBoundingBox().containsPoint(touch_point)) tapOven();
  pickLitter();
  for (int n = 1; n <= kTools; ++n) {
    // A tool with a running action cannot be taken, which keeps a tool that is still sliding in
    // from being caught halfway and then pulled on by its slide.
    if (tool[n]->getBoundingBox().containsPoint(touch_point) && tool[n]->getNumberOfRunningActions() == 0) {
      pickTool(n);
      break;
    }
  }
  pickObject();
  return true;
}

void canteen_cleaning::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Set when a touch has taken something. endToolPhase clears it while the finger may still be
  // down, so the rest of that drag moves nothing.
  if (!is_picked) return;
  if (picked_dustbin_obj >= 1) litter.drag(touch_point);
  // picked_tool serves two kinds of hold: 1 to kTools is a tool, and kHeldObject means that the
  // thing held is the object numbered in picked_floor_obj.
  if (picked_tool >= 1 && picked_tool <= kTools) {
    rub(picked_tool);
  } else if (picked_tool == kHeldObject && picked_floor_obj >= 1) {
    floor_obj[picked_floor_obj]->setPosition(touch_point + Vec2(0, 80 * Design().fy));
  }
}

void canteen_cleaning::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (setting_canteen_cleaning) setting_canteen_cleaning->Show_Panal();
  // Stopped before the test of is_picked, so the rubbing clip ends with the touch even if nothing
  // is held any more.
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  touch_probe->setPosition(kParking);
  if (!is_picked) return;
  if (picked_dustbin_obj >= 1) {
    dropLitter();
  } else if (picked_tool == kHeldObject) {
    dropObject();
  } else if (picked_tool >= 1 && picked_tool <= kTools) {
    tool_end();
  }
}

void canteen_cleaning::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

void canteen_cleaning::onKeyReleased(KeyCode, Event*) {}

// --- the hint dispatcher -------------------------------------------------------------------------

void canteen_cleaning::checkIndication() {
  Hand_Indication* hand = hand_canteen_cleaning;
  if (!hand) return;
  const Design d;
  using hint_hand::Arrow;
  // The stage flags are tested in the order of play, so the first unfinished stage decides the
  // hint. When the last piece or spot of a stage is done this runs before the flag is set and
  // finds nothing left to point at; the code that ends the stage then gives the first hint of the
  // next one itself.
  if (!dustbin_done) {
    if (const int t = litter.firstLoose()) hand->OneWayMove(litter.home(t), d.at(500, 218), 180, 0.6f, 0.5f, kEndless);
  } else if (!sponge_done) {
    hint_hand::arrow_at_first_showing(hand, sponge_dirt, kSponge, Arrow().at(sponge_dirt_pos));
  } else if (!towel_done) {
    hint_hand::arrow_at_first_showing(hand, towel_dirt, kTowel, Arrow().at(towel_dirt_pos));
  } else if (!mop_done) {
    hint_hand::arrow_at_first_showing(hand, floor_dirt, kFloor, Arrow().at(floor_dirt_pos));
  } else if (!tool4_done) {
    hint_hand::arrow_at_first_showing(hand, mop_dust, kMop, Arrow().at(mop_dust_pos));
  } else if (!net_done) {
    hint_hand::arrow_at_first_showing(hand, wind_dirt, kWind, Arrow().at(wind_dirt_pos).turned(90));
  } else {
    for (int k = 1; k <= kObjects; ++k) {
      if (floor_obj[k]->getTag() == kArmed) {
        hand->OneWayMove(floor_obj_pos[k], floor_obj_place_pos[k], 180, 0.6f, 0.5f, kEndless);
        return;
      }
    }
  }
}

// --- litter --------------------------------------------------------------------------------------

void canteen_cleaning::dustbin_in(float) {
  const Design d;
  dustbin->runAction(
      Spawn::create(MoveTo::create(0.5f, d.at(kDustbinIn)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  dustbin_object_effect();
  if (hand_canteen_cleaning)
    hand_canteen_cleaning->OneWayMove(dustbin_obj_pos[1], d.at(500, 218), 180, 0.6f, 0.5f, kEndless);
}

void canteen_cleaning::dustbin_object_effect() {
  for (int t = 1; t <= kLitter; ++t) Jelly_effect(dustbin_obj[t], 0, kEndless);
}

void canteen_cleaning::dustbin_out(float) { dustbin->runAction(MoveTo::create(0.5f, Design().at(kDustbinOut))); }

void canteen_cleaning::pickLitter() {
  // Zero means that no piece lies under the probe, which is why the pieces are numbered from 1.
  const int t = litter.pieceUnder(touch_probe->getBoundingBox());
  if (t == 0) return;
  if (setting_canteen_cleaning) setting_canteen_cleaning->Hide_Panal();
  if (hand_canteen_cleaning) hand_canteen_cleaning->HideHand();
  play_effect("tap button.ogg");
  picked_dustbin_obj = t;
  saved_z = dustbin_obj[t]->getLocalZOrder();
  litter.lift(t);
  is_picked = true;
  if (hand_canteen_cleaning) hand_canteen_cleaning->ArrowHint(Design().at(496, 219), 0, 0, 0.5f, kEndless);
}

void canteen_cleaning::Change_ObjParant() { litter.moveIntoBin(picked_dustbin_obj); }

void canteen_cleaning::dropLitter() {
  const Design d;
  // On a miss the count and the stage stay as they are. The phase was set up with missAtOnce, so
  // the piece is already on its way out of the hand and only the hold and the arrow are left to
  // clear.
  if (litter.drop() != dustbin_phase::Drop::Binned) {
    if (Random::randInt(1, 3) == 2) wrong_appriciation();
    if (hand_canteen_cleaning) hand_canteen_cleaning->HideArrow();
    is_picked = false;
    return;
  }
  // In the bin: counted, landed at a random spot, pulsing on.
  dustbin_obj_left = litter.left();
  jump_target[0] = int(litter.landing().x);
  jump_target[1] = int(litter.landing().y);
  play_effect("Trash_Object.ogg");
  if (hand_canteen_cleaning) {
    hand_canteen_cleaning->HideArrow();
    hand_canteen_cleaning->Particle(d.at(493, 163), 0.2f, false);
  }
  is_picked = false;
  ++step_counter;
  checkIndication();

  if (step_counter == kLitter) {
    // onTouchesEnded and onTouchesMoved test this number before the tool's, so a value left over
    // from the last piece would send later releases of a tool back here.
    picked_dustbin_obj = 0;
    dustbin_done = true;
    // The bin leaves after 1 s, and the sponge's slide below waits the same time, so the two
    // cross.
    scheduleOnce(&canteen_cleaning::dustbin_out, 1.0f);
    tool[1]->runAction(Sequence::create(
        DelayTime::create(1.0f),
        Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, tool_pos[1])), SoundAction::create("entry_Sound.ogg", 0.24f),
                      nullptr),
        nullptr));
    if (hand_canteen_cleaning) hand_canteen_cleaning->OneWayMove(tool_pos[1], sponge_dirt_pos[1], 180, 1.5f, 0.5f, kEndless);
    // The counter starts again for the sponge's spots; without this the sponge stage would begin
    // at kLitter and not meet its own count.
    step_counter = 0;
  }
}

// --- tools ---------------------------------------------------------------------------------------

void canteen_cleaning::pickTool(int n) {
  if (setting_canteen_cleaning) setting_canteen_cleaning->Hide_Panal();
  if (hand_canteen_cleaning) hand_canteen_cleaning->HideHand();
  is_picked = true;
  picked_tool = n;
  play_effect("tap button.ogg");
  saved_z = tool[n]->getLocalZOrder();
  tool[n]->setLocalZOrder(100);
  checkIndication();
  if (n == 5) {
    // The swing takes 0.4 s per round and repeats until tool_end or endToolPhase stops it.
    tool[n]->runAction(RepeatForever::create(Sequence::create(RotateTo::create(0.1f, 10), RotateTo::create(0.1f, 0),
                                                              RotateTo::create(0.1f, -10), RotateTo::create(0.1f, 0),
                                                              nullptr)));
  }
}

void canteen_cleaning::rub(int n) {
  const ToolRow& row = kToolRows[n];
  Sprite* held = tool[n];
  // The tool's number picks its spots, their places and their count. The three choices must stay
  // in step, since the loop below indexes the first two up to the third.
  Sprite* const* set = n == 1 ? sponge_dirt : n == 2 ? towel_dirt : n == 3 ? floor_dirt : n == 4 ? mop_dust : wind_dirt;
  const Vec2* pos = n == 1 ? sponge_dirt_pos : n == 2 ? towel_dirt_pos : n == 3 ? floor_dirt_pos : n == 4 ? mop_dust_pos : wind_dirt_pos;
  const int count = n == 1 ? kSponge : n == 2 ? kTowel : n == 3 ? kFloor : n == 4 ? kMop : kWind;

  held->setPosition(touch_point + row.holdOffset);
  if (n == 1) bubbles->setPosition(held->getPosition());
  if (row.contact != Contact::CentreSquares) {
    fridge_dot->setScale(row.dotScale.x, row.dotScale.y);
    fridge_dot->setPosition(touch_point + row.dotOffset);
  }
  // Both contact shapes are read after the tool and the dot have been moved, so a contact is
  // judged at the new touch point and not at the last one.
  const Rect toolSquare = rubbing::contactSquare(held, kContactSide);
  const Rect dotBox = fridge_dot->getBoundingBox();
  const rubbing rule(canteen_bg, row.clip, row.guard);

  for (int k = 1; k <= count; ++k) {
    Sprite* piece = set[k];
    // Opacity 0 is the mark of a cleared spot. Skipping it keeps the spot from being counted twice
    // in step_counter.
    if (piece->getOpacity() == 0) continue;
    bool meets = false;
    switch (row.contact) {
      case Contact::CentreSquares: meets = rubbing::touches(toolSquare, piece, kContactSide); break;
      case Contact::DotOnCentreSquare: meets = rubbing::touches(dotBox, piece, kContactSide); break;
      case Contact::DotOnBox: meets = dotBox.intersectsRect(piece->getBoundingBox()); break;
    }
    if (!meets) continue;

    if (hand_canteen_cleaning) hand_canteen_cleaning->HideArrow();
    if (n == 1) bubbles->resetSystem();
    // Taken before the rub changes the opacity, and used for the log line alone. It is a signed
    // int, so it can fall below zero on a spot's last fade.
    const int faded = int(piece->getOpacity()) - rubbing::kFade;
    const rubbing::Result result = rule.rub(piece, rub_sound_id);
    qb::log(row.logFormat, faded);
    if (n == 2) {
      // The look follows the count before this contact is added. After the second spot is cleared
      // the count is 2, but the towel changes when it next meets dirt, and again on the first
      // contact after the fourth.
      if (step_counter == 2) held->setTexture("QB_Towel_Use_2.png");
      else if (step_counter == 4) held->setTexture("QB_Towel_Use_3.png");
    }
    if (result == rubbing::Result::Cleared) {
      ++step_counter;
      qb::log("Counter is %d", step_counter);
      if (hand_canteen_cleaning) {
        if (n == 5) hand_canteen_cleaning->Web_Particle(pos[k], 0);
        else hand_canteen_cleaning->Particle(pos[k], 0, false);
      }
      checkIndication();
    }
    // The clear that brings the counter to the set's size ends the stage in the same move. The
    // return matters: endToolPhase has reset the counter and let go of the tool, so the loop must
    // not go on.
    if (step_counter == count && piece->getOpacity() == 0) {
      endToolPhase(n);
      return;
    }
    // With the sponge over two spots the lower number goes first. Spots 1 at (301, 404) and 5 at
    // (350, 403) are 49 units apart; if both are met, spot 5 starts to fade when spot 1 is gone.
    // The other tools rub all the spots they meet in one move.
    if (n == 1) return;  // the sponge handles one piece per move
  }
}

void canteen_cleaning::endToolPhase(int n) {
  const Design d;
  if (n == 1) bubbles->stopSystem();
  // This has to come before the slide is started further down: stopping all actions later would
  // also drop the callback that turns input back on.
  if (n == 5) tool[n]->stopAllActions();
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  if (hand_canteen_cleaning) hand_canteen_cleaning->HideArrow();
  step_counter = 0;
  bool* flags[kTools + 1] = {nullptr, &sponge_done, &towel_done, &mop_done, &tool4_done, &net_done};
  *flags[n] = true;
  // Touches are off while the tool slides out for 0.2 s. Clearing is_picked as well keeps a later
  // release from running tool_end, which would put the finished tool back at its home.
  setInput(false);
  is_picked = false;

  // In sequence: slide off, turn invisible at once, then give input back. The tables start to
  // leave only here, when the towel is gone.
  tool[n]->runAction(Sequence::create(MoveTo::create(0.2f, tool_pos[n] + Vec2(700, 0)), FadeTo::create(0, 0),
                                      CallFunc::create([this, n] {
                                        setInput(true);
                                        if (n == 2) table_out();
                                      }),
                                      nullptr));
  if (n < kTools) {
    const int next = n + 1;
    // The wait comes from the finished tool's row. After the towel it is 1.0 s: the towel slides
    // for 0.2 s and the tables for 0.5 s, so the floor is clear at 0.7 s, before the mop moves.
    tool[next]->runAction(Sequence::create(
        DelayTime::create(kToolRows[n].nextDelay),
        Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, tool_pos[next])),
                      SoundAction::create("entry_Sound.ogg", 0.24f), nullptr),
        nullptr));
    // Indexed by the next tool, which is 2 to 5 here, so the first two slots are fillers.
    const Vec2 firstDirt[kTools + 1] = {{}, {}, towel_dirt_pos[1], floor_dirt_pos[1], mop_dust_pos[1], wind_dirt_pos[1]};
    if (hand_canteen_cleaning)
      hand_canteen_cleaning->OneWayMove(tool_pos[next], firstDirt[next], 180, 1.0f, 0.5f, kEndless);
  } else {
    // After the last tool three objects are unlocked together and can be placed in any order.
    // Objects 4 and 5 follow one at a time, armed by dropObject.
    for (int k = 1; k <= 3; ++k) {
      floor_obj[k]->setTag(kArmed);
      Jelly_effect(floor_obj[k], 0.3f, kEndless);
    }
    if (hand_canteen_cleaning)
      hand_canteen_cleaning->OneWayMove(floor_obj_pos[1], floor_obj_place_pos[1], 0, 1.0f, 0.5f, kEndless);
  }
}

void canteen_cleaning::tool_end() {
  const int n = picked_tool;
  is_picked = false;
  tool[n]->setLocalZOrder(saved_z);
  // A released tool jumps home and keeps its progress, since that lives in the spots' opacity and
  // in step_counter.
  tool[n]->setPosition(tool_pos[n]);
  if (hand_canteen_cleaning) hand_canteen_cleaning->HideArrow();
  // Besides ending the swing, this lets the tool be taken again, because a tool with running
  // actions is refused in onTouchesBegan.
  if (n == 5) tool[n]->stopAllActions();
  if (n == 1) bubbles->stopSystem();
}

void canteen_cleaning::table_out() {
  const Design d;
  table[1]->runAction(MoveTo::create(0.5f, d.at(-500, 186)));
  table[2]->runAction(MoveTo::create(0.5f, d.at(1500, 194)));
}

void canteen_cleaning::table_in() {
  const Design d;
  table[1]->runAction(MoveTo::create(0.5f, d.at(215, 186)));
  table[2]->runAction(MoveTo::create(0.5f, d.at(776, 194)));
}

// --- objects -------------------------------------------------------------------------------------

bool canteen_cleaning::pickObject() {
  const Rect probeBox = touch_probe->getBoundingBox();
  for (int k = 1; k <= kObjects; ++k) {
    Sprite* object = floor_obj[k];
    // The tag is what limits the choice: objects not yet due and those already placed are not
    // kArmed. Where two armed ones overlap under the probe, the lower number is taken.
    if (!object->isVisible() || object->getTag() != kArmed || !object->getBoundingBox().intersectsRect(probeBox))
      continue;
    if (setting_canteen_cleaning) setting_canteen_cleaning->Hide_Panal();
    play_effect("tap button.ogg");
    picked_floor_obj = k;
    if (hand_canteen_cleaning) hand_canteen_cleaning->HideHand();
    // The first touch on object 5 opens the popup instead of lifting it. is_picked stays unset, so
    // this touch drags nothing. tapGlass moves the counter to 5, so the next touch falls through
    // to the normal lift.
    if (k == 5 && step_counter == 4) {
      tapGlass();
      return false;
    }
    picked_tool = kHeldObject;
    // Ends the endless pulse, and for object 4 also its slide if it is caught on the way in, so no
    // action competes with the finger for its position.
    object->stopAllActions();
    object->setLocalZOrder(1000);
    is_picked = true;
    // The empty place blinks between opacity 100 and 200 as a target. Place 4 is left out because
    // it is already fully visible with its own picture.
    if (k != 4) {
      floor_obj_place[k]->runAction(
          RepeatForever::create(Sequence::create(FadeTo::create(0.3f, 100), FadeTo::create(0.3f, 200), nullptr)));
    }
    return true;
  }
  return false;
}

void canteen_cleaning::dropObject() {
  const Design d;
  const int k = picked_floor_obj;
  is_picked = false;
  // Guards the lookups below, which use the number as an index.
  if (k < 1 || k > kObjects) return;
  Sprite* object = floor_obj[k];
  Sprite* place = floor_obj_place[k];
  // Judged from the object's own position, which is 80 design units above the finger, and not from
  // the touch point.
  const bool hit = rubbing::touches(rubbing::contactSquare(object, kContactSide), place, kContactSide);
  if (!hit || object->getTag() != kArmed) {
    if (k != 4) {
      // The blinking repeats for ever, so it must be stopped before the opacity is set or it would
      // fade the place in again.
      place->stopAllActions();
      place->setOpacity(0);
    }
    object->setPosition(floor_obj_pos[k]);
    object->setLocalZOrder(saved_z);
    return;
  }

  play_effect("Put_Sound.ogg");
  if (k == 4) place->setTexture("canteen_floor_4_1.png");
  // The object is retired by tag and hidden, and its place, shown in full from here on, stands in
  // for it.
  object->setTag(kPlaced);
  object->setVisible(false);
  place->stopAllActions();
  place->setOpacity(255);
  // Place 5 is left out because it was scaled to 0.8 u in init, not to the design factors passed
  // here.
  if (k != 5) {
    Pop(place, d.fx, d.fy);
  }
  if (hand_canteen_cleaning) hand_canteen_cleaning->Particle(place->getPosition(), 0.2f, false);
  checkIndication();

  // The counter drives the rest of the chain. Objects 1 to 3 bring it to 3, which sends in object
  // 4; placing that makes 4, which arms the glass; the popup sets 5; placing object 5 makes 6,
  // which arms the lamp and resets the counter.
  ++step_counter;
  if (step_counter == 3) {
    floor_obj[4]->runAction(MoveTo::create(0.5f, floor_obj_pos[4]));
    floor_obj[4]->setTag(kArmed);
    if (hand_canteen_cleaning)
      hand_canteen_cleaning->OneWayMove(floor_obj_pos[4], floor_obj_place_pos[4], 180, 0.6f, 0.5f, kEndless);
  } else if (step_counter == 4) {
    floor_obj[5]->setTag(kArmed);
    if (hand_canteen_cleaning) hand_canteen_cleaning->ArrowHint(floor_obj_pos[5], 0, 0.5f, 0.4f, kEndless);
  } else if (step_counter == 6) {
    if (hand_canteen_cleaning) hand_canteen_cleaning->ArrowHint(d.at(85, 720), 90, 1.0f, 0.4f, kEndless);
    lamp->setTag(kArmed);
    step_counter = 0;
  }
}

// --- popups and the end --------------------------------------------------------------------------

void canteen_cleaning::tapGlass() {
  if (hand_canteen_cleaning) hand_canteen_cleaning->HideArrow();
  Director::getInstance()->pushScene(canteen_glass_break::createScene());
  // The report is queued as an action of the room, not of the popup. The lamp, fridge and oven
  // below do the same with two reports: the first after 0.1 s updates the room, the second 1.0 s
  // later unlocks the next step or ends the level.
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { reportGlass(); }), nullptr));
  // The popup counts as a step of its own. Left at 4, the next touch on object 5 would open the
  // popup again, and placing it would make 5 and miss the test for 6 that arms the lamp.
  step_counter = 5;
}

void canteen_cleaning::reportGlass() {
  // The glass tap hid the overlay's buttons and the popup took that touch's end: show them again.
  if (setting_canteen_cleaning) {
    setting_canteen_cleaning->change_sound_bnt();
    setting_canteen_cleaning->Show_Panal();
  }
  // The same picture as the one its place uses, so the object dragged from here on matches what
  // appears there.
  floor_obj[5]->setTexture("canteen_floor_5.png");
  if (hand_canteen_cleaning) {
    hand_canteen_cleaning->Particle(floor_obj[5]->getPosition(), 0, false);
    hand_canteen_cleaning->OneWayMove(floor_obj_pos[5], floor_obj_place_pos[5], 180, 0.2f, 0.5f, kEndless);
  }
}

void canteen_cleaning::tapLamp() {
  play_effect("tap button.ogg");
  // No longer kArmed, so further taps on the lamp do not open the popup again. The fridge and the
  // oven are closed off in the same way.
  lamp->setTag(kOpened);
  if (hand_canteen_cleaning) hand_canteen_cleaning->HideArrow();
  Director::getInstance()->pushScene(canteen_lamp_repair::createScene());
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { reportLamp1(); }),
                             DelayTime::create(1.0f), CallFunc::create([this] { reportLamp2(); }), nullptr));
}

void canteen_cleaning::reportLamp1() {
  if (setting_canteen_cleaning) setting_canteen_cleaning->change_sound_bnt();
  lamp->setTexture("canteen_lamp_light.png");
  if (hand_canteen_cleaning) hand_canteen_cleaning->Particle(lamp->getPosition(), 0, false);
}

void canteen_cleaning::reportLamp2() {
  const Design d;
  if (hand_canteen_cleaning) hand_canteen_cleaning->ArrowHint(d.at(912, 552), 0, 0, 0.5f, kEndless);
  // Scale and position have to be set anew, because rub left the dot with the last tool's values.
  // Now it covers the fridge, near the point of the hint at (912, 552).
  fridge_dot->setScale(8, 5);
  fridge_dot->setTag(kArmed);
  fridge_dot->setPosition(d.at(911, 559));
}

void canteen_cleaning::tapFridge() {
  play_effect("tap button.ogg");
  fridge_dot->setTag(kOpened);
  if (hand_canteen_cleaning) hand_canteen_cleaning->HideArrow();
  Director::getInstance()->pushScene(canteen_fridge_clean::createScene());
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { reportFridge1(); }),
                             DelayTime::create(1.0f), CallFunc::create([this] { reportFridge2(); }), nullptr));
}

void canteen_cleaning::reportFridge1() {
  if (setting_canteen_cleaning) setting_canteen_cleaning->change_sound_bnt();
  if (hand_canteen_cleaning) hand_canteen_cleaning->Particle(fridge_dot->getPosition(), 0, false);
}

void canteen_cleaning::reportFridge2() {
  if (hand_canteen_cleaning) hand_canteen_cleaning->ArrowHint(Design().at(212, 477), 0, 0, 0.5f, kEndless);
  // Arming comes with the second report, together with the arrow, so the oven cannot be opened
  // before the fridge is done.
  oven->setTag(kArmed);
}

void canteen_cleaning::tapOven() {
  play_effect("tap button.ogg");
  oven->setTag(kOpened);
  if (hand_canteen_cleaning) hand_canteen_cleaning->HideArrow();
  Director::getInstance()->pushScene(canteen_ovan_minigame::createScene());
  runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { reportOven1(); }),
                             DelayTime::create(1.0f), CallFunc::create([this] { reportOven2(); }), nullptr));
}

void canteen_cleaning::reportOven1() {
  if (setting_canteen_cleaning) setting_canteen_cleaning->change_sound_bnt();
  oven->setTexture("canteen_oven_final.png");
  if (hand_canteen_cleaning) hand_canteen_cleaning->Particle(oven->getPosition(), 0, false);
}

void canteen_cleaning::reportOven2() {
  if (hand_canteen_cleaning) hand_canteen_cleaning->Particle(Design().centre(), 0, true);
  // The end of the chain: with the oven reported, the overlay is told that the level is complete.
  if (setting_canteen_cleaning) setting_canteen_cleaning->levelComplete_Setting();
}

// --- frame ---------------------------------------------------------------------------------------

void canteen_cleaning::KeyBackOn(float) { setKeypadEnabled(true); }
void canteen_cleaning::viewScale(float) {}
// Acts on the Director's dispatcher and not just on this layer's listeners, so each switch off
// needs a matching switch on; endToolPhase does that in the callback at the end of the tool's
// slide.
void canteen_cleaning::setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }
void canteen_cleaning::Touch_Enable(float) { setInput(true); }
void canteen_cleaning::Touch_Disable(float) { setInput(false); }
void canteen_cleaning::Tap_Sound() { play_effect("tap button.ogg"); }
void canteen_cleaning::appriciation() { play_random_appriciation(); }
void canteen_cleaning::wrong_appriciation() { play_random_wrong_appriciation(); }
void canteen_cleaning::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
