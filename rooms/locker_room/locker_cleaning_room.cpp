/*
 * Runs the room as a chain of steps recorded in step_done: litter, movable objects, five rubbing
 * tools, the hammer and crack popups, the two doors and finally the spray. A touch sets is_holding
 * with one of trash_no, obj_no or which_tool, and the move and end handlers act on those.
 * clean_count is shared by the counting steps, so each of them zeroes it when it ends. A tool can
 * be picked when its thumb is not grey, which is how one step opens the next. Spraying erases a
 * cover picture to show the chosen colour beneath it.
 */
#include "rooms/locker_room/locker_cleaning_room.h"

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
#include "common/small_dustbin.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/log.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/locker_room/locker_room_door_minigame.h"
#include "rooms/locker_room/locker_room_needle_view.h"

using namespace qb;

Hand_Indication* locker_cleaning_hand = nullptr;
setting_panel* locker_Setting = nullptr;

// A point so far away that nothing parked there can meet a touch or a contact box. The touch probe
// and the tool pictures wait here when they are not in use.
const Vec2 locker_cleaning_room::kParking(1e8f, 1e8f);
const Color3B locker_cleaning_room::kGrey(120, 120, 120);
const Vec2 locker_cleaning_room::kCanPlace(475, 185);

namespace {

using Room = locker_cleaning_room;

void play(const std::string& file) { play_effect(file); }

constexpr int kEndless = -1;

// A sprite at a design position, scaled by the design factors times `scale` (x also times
// `squeeze` for the wide nodes), added to `parent` at `z`.
Sprite* addSprite(Node* parent, const std::string& file, Vec2 pos, int z = 0, float scale = 1, float squeeze = 1) {
  return add_sprite(parent, file, pos, Placement().atZ(z).scaled(scale * squeeze, scale));
}

struct Piece {
  const char* file;
  Vec2 pos;
  bool flipped;
};

const Piece kTrashRows[Room::kTrash + 1] = {
    {},
    {"laboratory_Dust_Obj_1.png", {477, 226}, false},
    {"MR_Dust_Obj_4.png", {629, 309}, false},
    {"MR_Dust_Obj_6.png", {552, 195}, true},
    {"MR_Dust_Obj_7.png", {223, 298}, false},
    {"MR_Dust_Obj_8.png", {277, 154}, false},
    {"MR_Dust_Obj_9.png", {528, 239}, false},
    {"CR_Dirt_5.png", {386, 237}, false},
    {"locker_room_dirt_1.png", {871, 248}, false},
    {"locker_room_dirt_2.png", {888, 562}, false},
    {"locker_room_dirt_3.png", {569, 408}, false},
    {"locker_room_dirt_4.png", {753, 263}, false},
    {"laboratory_Dust_Obj_1.png", {700, 311}, false},
    {"MR_Dust_Obj_8.png", {731, 143}, false}};

struct ObjectRow {
  const char* file;
  Vec2 start;
  const char* placeFile;
  Vec2 place;
};
const ObjectRow kObjectRows[Room::kObjects + 1] = {
    {},
    {"locker_move_obj_1.png", {122, 170}, "locker_bag_use.png", {129, 308}},
    {"locker_move_obj_2.png", {252, 239}, "locer_shoes_use.png", {830, 579}},
    {"locker_move_obj_3.png", {490, 303}, "locker_move_obj_3.png", {389, 620}}};

// Towel dirt: picture number and position, in order of j.
struct TowelRow {
  int picture;
  Vec2 pos;
};
// The 34 rows use eleven pictures, so several rows share one and the picture number cannot be
// derived from j.
const TowelRow kTowelRows[Room::kTowelDirt + 1] = {
    {},
    {2, {806, 203}}, {3, {475, 270}}, {4, {316, 267}}, {5, {701, 239}}, {6, {389, 431}},
    {7, {165, 610}}, {7, {161, 498}}, {7, {690, 620}}, {7, {699, 515}},
    {8, {566, 606}}, {8, {570, 510}}, {8, {277, 600}}, {8, {276, 500}},
    {9, {325, 419}}, {9, {512, 412}}, {9, {87, 610}},  {9, {86, 490}},  {9, {84, 380}}, {9, {140, 391}},
    {10, {886, 606}}, {10, {883, 475}}, {10, {889, 365}}, {10, {828, 386}},
    {11, {721, 395}}, {11, {649, 404}}, {11, {222, 392}}, {11, {779, 392}}, {11, {839, 332}}, {11, {625, 589}},
    {12, {466, 353}}, {12, {272, 420}}, {12, {280, 353}}, {12, {366, 355}}, {12, {553, 367}}};

const Piece kGreenRows[Room::kGreenDust + 1] = {{},
                                                {"green_dust_1.png", {915, 662}, false},
                                                {"green_dust_2.png", {607, 644}, false},
                                                {"green_dust_1.png", {73, 638}, true},
                                                {"green_dust_2.png", {344, 643}, true}};
const Piece kMopRows[Room::kMopDust + 1] = {{},
                                            {"mop_dust_1.png", {365, 123}, true},
                                            {"mop_dust_2.png", {285, 200}, false},
                                            {"mop_dust_3.png", {452, 176}, false},
                                            {"mop_dust_1.png", {572, 159}, false}};
const Vec2 kCleanerRows[Room::kCleanerDust + 1] = {{},         {971, 125}, {305, 204}, {582, 207}, {445, 216},
                                                   {117, 153}, {336, 141}, {523, 154}, {667, 156}, {845, 155},
                                                   {108, 107}, {721, 120}, {514, 115}, {293, 101}};

struct ToolRow {
  const char* thumb;
  const char* use;
  Vec2 anchor;
  Vec2 slot;
};
// The anchor is the point of the picture that sits on the given position. For row 4, (0.85, 1.0)
// makes the tool hang below the finger and mostly to its left. The slots are in panel coordinates,
// and the last four lie almost on the first four: row 5 at (111, 608) covers row 1 at (99, 594).
// That is why the second row has to stay hidden and grey until the first one has moved away.
const ToolRow kToolRows[Room::kTools + 1] = {
    {},
    {"QB_Towel_Thumb.png", "QB_Towel_Use.png", {0.5f, 0.5f}, {99, 594}},
    {"locker_jadu_thumb.png", "locker_jadu_use.png", {0.8f, 0.3f}, {106, 446}},
    {"QB_wall_color.png", "QB_wall_color_Use.png", {0.9f, 0.1f}, {109, 310}},
    {"locker_potu_thumb.png", "CR_Panel_Tool_3.png", {0.85f, 1.0f}, {98, 194}},
    {"locker_mop_thumb.png", "locker_mop_use.png", {0.8f, 0.8f}, {111, 608}},
    {"QB_hammer_thumb.png", "QB_hammer_use.png", {0, 0}, {107, 455}},
    {"MR_Thumb_3.png", "ZW_Gitar_Use_Tool_1.png", {0.5f, 0.5f}, {104, 317}},
    {"locker_thumb_spary.png", "locker_thumb_spary.png", {0.5f, 0.5f}, {98, 194}}};
const Vec2 kEllipseFirstRow[Room::kTools + 1] = {{},          {104, 600},   {104, 460},   {104, 320},  {104, 180},
                                                 {-204, 392}, {-204, 392}, {-204, 392}, {-204, 392}};
// The same panel after the switch: the first four thumbs go to x = -300, left of the panel's own
// picture, and the last four take the places they leave.
const Vec2 kSecondRowSlots[Room::kTools + 1] = {{},         {-300, 594}, {-300, 446}, {-300, 310}, {-300, 194},
                                                {111, 608}, {107, 455},  {104, 317},  {104, 176}};
const Vec2 kEllipseSecondRow[Room::kTools + 1] = {{},         {-304, 600}, {-304, 460}, {-304, 320}, {-304, 180},
                                                  {104, 600}, {104, 460},  {104, 320},  {104, 180}};

// The rubbing tools: where the picture in hand and the contact box go, the contact box's absolute
// scale (0 keeps the set-up scale), the clip and its guard.
struct RubRow {
  Vec2 use;
  Vec2 contactScale;
  Vec2 contact;
  const char* clip;
  float guard;
};
// Offsets are from the finger and follow the anchors in kToolRows. With the finger at (500, 500),
// tool 4 tests for dirt at (430, 175), down at the end of the hanging picture, while tool 2 tests
// at (439, 775), above the finger. Changing a picture or its anchor means changing its contact
// offset too.
const RubRow kRubRows[Room::kMop + 1] = {{},
                                         {{0, 60}, {0, 0}, {0, 30}, "towel RUB.ogg", 0.79f},
                                         {{0, 30}, {5, 2.5f}, {-61, 275}, "Web_Clean.ogg", 0.42f},
                                         {{0, 30}, {4, 2}, {-31, 115}, "Web_Clean.ogg", 0.42f},
                                         {{0, 0}, {4, 3}, {-70, -325}, "WaterClean.ogg", 3.37f},
                                         {{0, 0}, {4, 2}, {-70, -210}, "Web_Clean.ogg", 0.42f}};

const Color4F kSprayStart[Room::kColors + 1] = {{},
                                                {0.016804f, 0.198351f, 1, 1},
                                                {0, 0.976805f, 0, 1},
                                                {0.999424f, 0.985554f, 0, 1},
                                                {1, 0.252792f, 1, 1},
                                                {0.724096f, 0.206880f, 0.180121f, 57.f / 256.f}};
const Vec2 kColorThumbs[Room::kColors + 1] = {{}, {105, 610}, {105, 493}, {105, 380}, {105, 280}, {105, 167}};

// The litter.
const Vec2 kBinParked(1500, 161), kBinArrival(957, 161);
// The corner is the lower left one, so in design points the mouth spans x 913 to 1013 and y 162 to
// 242, over the bin once it stands at kBinArrival. init() scales the corner and the size before
// use.
const Rect kBinMouth(913, 162, 100, 80);
const Vec2 kBinHint(953, 218), kBinArrow(955, 222), kBinSparkle(927, 218);

// The spray.
const Vec2 kSprayRight(42, 127), kSprayLeft(-32, 127);
const Vec2 kStampScale(3.3f, 0.85f);
const char* const kPhotoFile = "ScreenShot4.png";

}  // namespace

Scene* locker_cleaning_room::createScene() { return scene_frame::create_scene<locker_cleaning_room>(); }

locker_cleaning_room* locker_cleaning_room::create() { return createAndInit<locker_cleaning_room>(); }

locker_cleaning_room::~locker_cleaning_room() {
  // The globals point at this room's children: they go with it. The last bake's render target
  // (photo_layer) and the spray stamp are released with their members.
  scene_frame::release_globals(this, locker_cleaning_hand, locker_Setting);
}

bool locker_cleaning_room::init() {
  if (!Layer::init()) return false;
  const Design d;
  const float wide = ScaleXY;
  isFullAdShouldShow = true;
  trash_left = kTrash;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, locker_Setting, locker_cleaning_hand);
  if (locker_Setting) {
    // This room squeezes its overlay instead of itself.
    locker_Setting->setPositionX(locker_Setting->getPositionX() - 0.1f * float(i5Width));
    locker_Setting->setScaleX(ScaleXY);
  }

  // Homes and targets are kept already scaled, because they are later used directly as sprite
  // positions and hint ends. The tool slots below are not scaled: they are positions inside the
  // panel, which has its own scale.
  for (int k = 1; k <= kTrash; ++k) {
    trash_name[k] = kTrashRows[k].file;
    trash_pos[k] = d.at(kTrashRows[k].pos);
  }
  for (int k = 1; k <= kObjects; ++k) {
    move_obj_pos[k] = d.at(kObjectRows[k].start);
    move_place_pos[k] = d.at(kObjectRows[k].place);
  }
  for (int k = 1; k <= kTools; ++k) tool_slot[k] = kToolRows[k].slot;

  back_bg = addSprite(this, "locker_back_bg.png", Vec2(512, 384));
  for (int k = 1; k <= kGreenDust; ++k) {
    green_dust[k] = addSprite(this, kGreenRows[k].file, kGreenRows[k].pos);
    green_dust[k]->setFlippedX(kGreenRows[k].flipped);
  }
  // Three layers of the same picture area, from the back: kobot_base at -1, kobot_color at 0, and
  // paint_layer, also at 0 but added later and so drawn over it. In the spray step paint_layer
  // holds the present look and kobot_color the newly chosen one, and erasing the first uncovers
  // the second. Their order must be kept.
  kobot_base = addSprite(this, "kobot_draw_1.png", Vec2(512, 452), -1);
  kobot_color = addSprite(this, "kobot_draw_1.png", Vec2(512, 452));
  paint_layer = RenderTexture::create(1024, 768);
  paint_layer->setPosition(d.win.width / 2, 384);
  addChild(paint_layer, 0);
  for (int k = 1; k <= kCleanerDust; ++k) cleaner_dust[k] = addSprite(this, "cleaner_dust_3.png", kCleanerRows[k]);
  locker_table = addSprite(this, "locker_table.png", Vec2(448, 238));
  bench_crack = addSprite(this, "bench_crack_1.png", Vec2(767, 209), 0, 0.8f);

  // Everything here has z 0, so the order of adding decides what covers what, and the groups are
  // interleaved on purpose of this loop's shape: at k = 3 it adds trash 3, towel dirt 2, then mop
  // dust 3. Towel dirt lags by one, hence the extra turn at the end.
  for (int k = 1; k <= kTowelDirt + 1; ++k) {
    if (k <= kTrash) {
      trash_obj[k] = addSprite(this, trash_name[k], kTrashRows[k].pos, 0, 1, wide);
      trash_obj[k]->setFlippedX(kTrashRows[k].flipped);
    }
    if (k >= 2) {
      towel_dirt[k - 1] = addSprite(this, "locker_Room_towel_dirt_2.png", kTowelRows[k - 1].pos);
      towel_dirt[k - 1]->setTexture(numbered("locker_Room_towel_dirt_%d.png", kTowelRows[k - 1].picture));
    }
    if (k <= kMopDust) {
      mop_dust[k] = addSprite(this, kMopRows[k].file, kMopRows[k].pos);
      mop_dust[k]->setFlippedX(kMopRows[k].flipped);
    }
    if (k == 1) color_dirt[1] = addSprite(this, "locker_color_dirt_1.png", Vec2(655, 755));
    if (k == 2) color_dirt[2] = addSprite(this, "ZW_Gitar_Crack_2.png", Vec2(221, 737), 0, 0.7f);
  }
  color_dirt[2]->setRotation(90);

  // The tool panel, off the left edge; the pictures in hand wait on the room.
  tool_panel = Layer::create();
  tool_panel->setPosition(-1000, 0);
  tool_panel->setScaleX(ScaleXY);
  addChild(tool_panel, 10);
  Sprite* panelBack = Sprite::create("Comman_Panel.png");
  panelBack->setPosition(105, 390);
  panelBack->setScale(1, 1.05f);
  tool_panel->addChild(panelBack, 0);
  // Counting down adds the first-row thumbs last. At equal z they lie over the second-row thumbs
  // that share their slots.
  for (int k = kTools; k >= 1; --k) {
    tool_ellipse[k] = Sprite::create("Comman_PanelElips.png");
    tool_ellipse[k]->setScale(1.06f);
    tool_panel->addChild(tool_ellipse[k], 0);
    tool_thumb[k] = Sprite::create(kToolRows[k].thumb);
    tool_thumb[k]->setPosition(tool_slot[k]);
    tool_thumb[k]->setScale(k == kSpray ? 0.7f : 1.0f);
    tool_panel->addChild(tool_thumb[k], 1);
    tool_use[k] = addSprite(this, kToolRows[k].use, Vec2(0, 0), 100, 1, wide);
    tool_use[k]->setPosition(kParking);
    Jelly_effect(tool_thumb[k], 0.4f * float(k), 1);
    // Grey is the lock that pickTool()'s caller tests, so at the start the towel alone can be
    // taken. lightThumb() moves the lock on as the steps end.
    if (k >= 2) tool_thumb[k]->setColor(kGrey);
    if (k >= kMop) {
      tool_thumb[k]->setVisible(false);
      tool_ellipse[k]->setVisible(false);
    }
  }
  for (int k = 1; k <= kTools; ++k) {
    tool_use[k]->setAnchorPoint(kToolRows[k].anchor);
    tool_ellipse[k]->setPosition(kEllipseFirstRow[k]);
  }

  dustbin = addSprite(this, "JX_bin.png", kBinParked, 2, 1, wide);
  // The text 13 matches the number of rows in kTrashRows and has to change with it.
  const small_dustbin::Dressed dressed = small_dustbin::dress(dustbin, "13", true);
  dustbin_front = dressed.front;
  trash_label = dressed.counter;
  dustbin_phase::Config config;
  config.binArrival = d.at(kBinArrival);
  config.binExit = d.at(kBinParked);
  config.dragOffset = Vec2(0, 80);
  config.heldZ = 1000;
  config.dropArea = Rect(d.at(kBinMouth.origin), Size(kBinMouth.size.width * d.fx, kBinMouth.size.height * d.fy));
  config.missAtOnce = true;
  config.missZ = dustbin_phase::kZBeforeLift;
  config.dropPoint = Vec2(63, 134);
  config.binZ = -1;
  config.landX = 60;
  config.landXSpan = 21;
  config.landY = 80;
  config.landYSpan = 21;
  config.jumpTime = 0.3f;
  config.jumpHeight = 20;
  config.spin = 180;
  config.landScale = 0.4f;
  config.thrownOpacity = 255;
  config.labelPulseScale = 1.2f * d.u();
  config.labelPulseUp = 0.3f;
  config.labelPulseBack = 0.1f;
  config.labelRestScale = d.u();
  // The phase object is set up first and then given the pieces in order from 1, so that
  // litter.lift(k) and trash_obj[k] speak of the same piece. Each piece comes with its scaled
  // home.
  litter.setUp(config, dustbin, trash_label);
  for (int k = 1; k <= kTrash; ++k) litter.addPiece(trash_obj[k], trash_pos[k]);

  back_door[1] = addSprite(this, "kobot_back_door_1.png", Vec2(389, 577));
  up_door[1] = addSprite(this, "kobot_up_door_1.png", Vec2(468, 572));
  back_door[2] = addSprite(this, "kobot_back_door_2.png", Vec2(828, 579));
  up_door[2] = addSprite(this, "kobot_up_door_2.png", Vec2(809, 478));
  // With the anchor in its lower right corner the door turns about that corner. It hangs 5 degrees
  // off until doorReport() turns it straight.
  up_door[2]->setAnchorPoint(Vec2(1, 0));
  up_door[2]->setRotation(-5);
  for (int k = 1; k <= kObjects; ++k) {
    move_obj[k] = addSprite(this, kObjectRows[k].file, kObjectRows[k].start);
    move_place[k] = addSprite(this, kObjectRows[k].placeFile, kObjectRows[k].place);
    // Opacity tells the state of a place: 0 while it waits, blinking while its object is held, 255
    // once the object has been put there.
    move_place[k]->setOpacity(0);
  }
  // The bag starts lying over; pickObject() stands it up on the first tap and lets it be carried
  // from the next one.
  move_obj[1]->setRotation(150);
  // This sprite is never shown: its box is the working end of the tool in hand. The scale of 2
  // given here is the one the towel uses, since the towel's row in kRubRows sets none and no
  // earlier step changes it.
  contact_dot = addSprite(this, "dummy_dot.png", Vec2(0, 0), 500, 2);
  contact_dot->setVisible(false);
  floor_ball = addSprite(this, "ground_ball_use_2.png", Vec2(620, 246), 0, 1, wide);
  nepkin_dust = ParticleSystem::create("NepkinDust.plist");
  nepkin_dust->setPositionType(ParticleSystem::PositionType::Grouped);
  nepkin_dust->stopSystem();
  addChild(nepkin_dust, 0);

  // The colour panel, off the left edge too.
  color_panel = Layer::create();
  color_panel->setPosition(-1000, 0);
  color_panel->setScaleX(ScaleXY);
  addChild(color_panel, 10);
  Sprite* colorBack = Sprite::create("Comman_Panel.png");
  colorBack->setPosition(105, 390);
  colorBack->setScale(d.fx, d.fy * 1.05f);
  color_panel->addChild(colorBack, 0);
  for (int k = 1; k <= kColors; ++k) {
    color_thumb[k] = Sprite::create(numbered("locker_color_thumb_%d.png", k));
    color_thumb[k]->setPosition(kColorThumbs[k]);
    color_thumb[k]->setScaleX(d.fx);
    color_panel->addChild(color_thumb[k], 0);
  }
  spray_dust = ParticleSystem::create("spray.plist");
  spray_dust->setPosition(18, 127);
  spray_dust->setPositionType(ParticleSystem::PositionType::Grouped);
  spray_dust->setVisible(false);
  // As a child of the can the spray cloud follows it, and its position is measured in the can's
  // own picture.
  tool_use[kSpray]->addChild(spray_dust, 1);
  color_thumb[1]->runAction(RepeatForever::create(pop_scaling(d.fx, d.fy)));

  done_btn = addSprite(this, "setting_done.png", Vec2(860, 725), 10, 1, wide);
  done_btn->setPositionX(860 * d.fx + 0.1f * float(i5Width));
  // Opacity 150 means not ready. The button is accepted at 255, which it gets from the first
  // stroke in Render_Move().
  done_btn->setOpacity(150);
  for (int k = 1; k <= kColors; ++k) {
    spray_start_color[k] = kSprayStart[k];
    spray_end_color[k] = kSprayStart[k];
  }
  // Only colour 5 differs between start and end: its particles begin with alpha 57/256, about
  // 0.22, and end opaque.
  spray_end_color[5].a = 1;

  scene_frame::start_frame(this, false);  // the room is not squeezed: its overlay and panels are

  touch_probe = addSprite(this, "dummy_dot.png", Vec2(913, 561), -100);
  // A cancelled touch parks the probe and then ends like a lift.
  scene_frame::bind_touches_cancel_then_ended(this, &locker_cleaning_room::onTouchesCanceled);

  // The brush erases instead of painting. It starts with the right-hand offset, and Render_Move()
  // sets the offset again before each stroke.
  spray_brush = erase_layer::Brush("dummy_dot.png", kStampScale, kSprayRight, erase_layer::kErase);
  // Unlike the other tools, which stay at kParking, the can waits beyond the right edge so that
  // chooseColor() can slide it in from there.
  tool_use[kSpray]->setPosition(d.at(Vec2(1400, 185)));
  scheduleOnce(&locker_cleaning_room::dustbin_in, 0.5f);
  return true;
}

// --- touches -----------------------------------------------------------------------------------

bool locker_cleaning_room::onTouchesBegan(Touch* touch, Event*) {
  // The groups (a) to (g) are tested one after the other and not as alternatives: a break leaves
  // its own loop only. What keeps one touch from doing two things is the state of the steps, that
  // is tags, opacities, grey thumbs and panels kept off screen. The two panels are moved and
  // squeezed, so the touch is converted separately for each of them.
  touch_point = convertTouchToNodeSpace(touch);
  const Vec2 world = Director::getInstance()->convertToGL(touch->getLocationInView());
  const Vec2 inToolPanel = tool_panel->convertToNodeSpace(world);
  const Vec2 inColorPanel = color_panel->convertToNodeSpace(world);
  touch_probe->setPosition(touch_point);
  const Rect probeBox = touch_probe->getBoundingBox();

  // (a) the done button, (b) the spray can, (c) the colour thumbs.
  if (done_btn->isVisible() && done_btn->getOpacity() == 255 && done_btn->getBoundingBox().containsPoint(touch_point))
    tapDone();
  Sprite* can = tool_use[kSpray];
  // The can cannot be taken while the colour panel is sliding, so a tap during the move in or out
  // has no effect here.
  if (can->isVisible() && color_panel->getNumberOfRunningActions() == 0 &&
      can->getBoundingBox().containsPoint(touch_point))
    pickCan();
  if (color_panel->getNumberOfRunningActions() == 0) {
    for (int k = 1; k <= kColors; ++k) {
      // A pulsing thumb is the current colour; before any choice only thumb 1 pulses, and it
      // may still be the first choice.
      const bool idle = color_thumb[k]->getNumberOfRunningActions() == 0 || !color_started;
      if (idle && color_thumb[k]->getBoundingBox().containsPoint(inColorPanel)) {
        chooseColor(k);
        break;
      }
    }
  }
  // (d) the litter, (e) the movable objects.
  for (int k = 1; k <= kTrash; ++k) {
    // For litter the tag works the other way round than for objects: a piece tagged kArmed is
    // finished with, while an object has to be kArmed to be picked. A piece with another parent is
    // passed over as well, because its box would be in that parent's coordinates and could not be
    // compared with the probe's.
    if (trash_obj[k]->getTag() != kArmed && trash_obj[k]->getParent() == this &&
        trash_obj[k]->getBoundingBox().intersectsRect(probeBox)) {
      pickTrash(k);
      break;
    }
  }
  for (int k = 1; k <= kObjects; ++k) {
    if (move_obj[k]->isVisible() && move_obj[k]->getTag() == kArmed &&
        move_obj[k]->getBoundingBox().intersectsRect(probeBox)) {
      pickObject(k);
      break;
    }
  }
  // (f) the tool thumbs.
  for (int k = 1; k <= kTools; ++k) {
    Sprite* thumb = tool_thumb[k];
    if (!thumb->getBoundingBox().containsPoint(inToolPanel)) continue;
    const bool grey = thumb->getColor() == kGrey;
    // A thumb has to be at rest as well as lit, so one that is still playing its entry or return
    // effect is not taken.
    if (thumb->getNumberOfRunningActions() == 0 && !grey) {
      pickTool(k);
      break;
    }
    // A hidden thumb (the second row before the switch) does not answer for the one it hides under.
    if (thumb->getOpacity() == 255 && grey && thumb->isVisible()) {
      // Opacity 254 looks the same as 255 but marks the thumb as already answering. Further taps
      // within the next second fail the test for 255, so the clip and the shake do not pile up.
      thumb->setOpacity(254);
      thumb->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(0, 255), nullptr));
      play("wrong_item.ogg");
      thumb->runAction(Repeat::create(Sequence::create(RotateTo::create(0.05f, 10), RotateTo::create(0.05f, -10),
                                                       RotateTo::create(0, 0), nullptr),
                                      2));
      break;
    }
  }
  // (g) the locker doors.
  for (int k = 1; k <= 2; ++k) {
    // The doors are armed by crackReport(), so earlier taps on them do nothing. shutDoor() changes
    // the tag, which stops a second tap on a door that is hidden but still has its box.
    if (up_door[k]->getTag() == kArmed && up_door[k]->getBoundingBox().containsPoint(touch_point)) {
      shutDoor(k);
      break;
    }
  }
  return true;
}

// The touch points are stored even when nothing is held; everything after that needs is_holding.
// The tool steps clear that flag when they finish in mid-drag, so the rest of the same drag is
// ignored.
void locker_cleaning_room::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  cur_touch = touch->getLocationInView();
  prev_touch = touch->getPreviousLocationInView();
  if (!is_holding) return;
  if (locker_Setting) locker_Setting->Hide_Panal();
  if (trash_no >= 1) litter.drag(touch_point);
  // A carried object stays 80 design units above the finger, which keeps it in view.
  if (obj_no >= 1) move_obj[obj_no]->setPosition(touch_point + Vec2(0, 80 * Design().fy));
  switch (which_tool) {
    case kTowel:
    case kJadu:
    case kWallColour:
    case kPotu:
    case kMop: rub(which_tool); break;
    case kHammer: swingHammer(); break;
    case kCrackTool: useCrackTool(); break;
    case kSpray: spray(); break;
    default: break;
  }
}

// The sound in sound_id is stopped and the overlay panel shown again on each lift, held or not.
// The count of binned pieces is compared before and after the drop to see whether it landed, and a
// landed piece ends the handling there. A tool released in mid-step goes back to the panel, but
// clean_count and the cleared dirt stay, so the child can pick it up and go on.
void locker_cleaning_room::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  AudioEngine::getInstance()->stopEffect(sound_id);
  if (locker_Setting) locker_Setting->Show_Panal();
  touch_probe->setPosition(kParking);
  if (!is_holding) return;
  bool landed = false;
  if (trash_no >= 1) {
    const int before = litter.binned();
    dropTrash();
    landed = litter.binned() > before;
  } else if (obj_no >= 1) {
    dropObject();
  }
  if (landed) return;
  // The can has its own release: it goes back to its place in the room and stays visible, where
  // tool_end() would hide it and bring the tool panel back.
  if (which_tool == kSpray) {
    if (is_holding) releaseCan();
  } else if (which_tool >= 1 && which_tool <= kCrackTool) {
    tool_end();
  }
}

void locker_cleaning_room::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

void locker_cleaning_room::onKeyReleased(KeyCode, Event*) {}

// --- hints -------------------------------------------------------------------------------------

void locker_cleaning_room::checkIndication() {
  // The first unfinished step decides which hint is shown, so a step's flag must be set before a
  // call is meant to show the next one. Callers that have just finished the last item of a step
  // still land in that step, find nothing left and show nothing. Without a hand there are no hints
  // at all.
  Hand_Indication* hand = locker_cleaning_hand;
  if (!hand) return;
  const Design d;
  using hint_hand::Arrow;
  if (!step_done[kLitterStep]) {
    for (int k = 1; k <= kTrash; ++k) {
      if (trash_obj[k]->getTag() != kArmed) {
        hand->OneWayMove(trash_pos[k], d.at(kBinHint), 180, 0.6f, 0.5f, kEndless);
        return;
      }
    }
  } else if (!step_done[kObjectStep]) {
    for (int k = 1; k <= kObjects; ++k) {
      if (move_obj[k]->getTag() == kArmed) {
        hand->OneWayMove(move_obj_pos[k], move_place_pos[k], 180, 0.6f, 0.5f, kEndless);
        return;
      }
    }
  } else if (!step_done[kTowelStep]) {
    hint_hand::arrow_at_first_showing(hand, towel_dirt, kTowelDirt);
  } else if (!step_done[kJaduStep]) {
    hint_hand::arrow_at_first_showing(hand, green_dust, kGreenDust, Arrow().shifted(Vec2(0, 30)));
  } else if (!step_done[kWallStep]) {
    hint_hand::arrow_at_first_showing(hand, color_dirt, kColorDirt, Arrow().shifted(Vec2(-20, 0)).turned(-90));
  } else if (!step_done[kPotuStep]) {
    hint_hand::arrow_at_first_showing(hand, mop_dust, kMopDust);
  } else if (!step_done[kMopStep]) {
    hint_hand::arrow_at_first_showing(hand, cleaner_dust, kCleanerDust);
  } else if (!step_done[kDoorStep]) {
    hand->ArrowHint(up_door[2]->getPosition(), 0, 0, 0.4f, kEndless);
  } else if (!step_done[kCrackStep]) {
    hand->ArrowHint(bench_crack->getPosition(), 0, 0, 0.4f, kEndless);
  }
}

// --- litter ------------------------------------------------------------------------------------

void locker_cleaning_room::dustbin_in(float) {
  // Starts the first step. The hand is sent from piece 1 directly, because nothing has been picked
  // up yet.
  dustbin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design().at(kBinArrival))),
                                      SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  dustbin_object_effect();
  if (locker_cleaning_hand)
    locker_cleaning_hand->OneWayMove(trash_pos[1], Design().at(kBinHint), 180, 0.6f, 0.5f, kEndless);
}

void locker_cleaning_room::dustbin_object_effect() {
  for (int k = 1; k <= kTrash; ++k) {
    Sprite* piece = trash_obj[k];
    // Each piece pulses around its own scale and not around the design factors, since the pieces
    // were also squeezed in x when they were made.
    const float sx = piece->getScaleX(), sy = piece->getScaleY();
    piece->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5f, 1.1f * sx, 1.1f * sy), ScaleTo::create(0.5f, sx, sy), nullptr)));
  }
}

// The hand gives way to an arrow over the bin for as long as the piece is held; dropTrash() takes
// the arrow away.
void locker_cleaning_room::pickTrash(int k) {
  if (locker_cleaning_hand) locker_cleaning_hand->HideHand();
  play("tap button.ogg");
  trash_no = k;
  saved_z = trash_obj[k]->getLocalZOrder();
  litter.lift(k);
  is_holding = true;
  if (locker_cleaning_hand) locker_cleaning_hand->ArrowHint(Design().at(kBinArrow), 0, 0, 0.5f, kEndless);
}

// The phase object judges the drop and moves the piece; this method does the room's part.
// is_holding is cleared before the early return, so a miss ends the drag too. Only a binned piece
// is counted.
void locker_cleaning_room::dropTrash() {
  const dustbin_phase::Drop drop = litter.drop();
  if (locker_cleaning_hand) locker_cleaning_hand->HideArrow();
  is_holding = false;
  if (drop != dustbin_phase::Drop::Binned) return;
  play("Trash_Object.ogg");
  trash_left = litter.left();
  if (locker_cleaning_hand) locker_cleaning_hand->Particle(Design().at(kBinSparkle), 0.2f, false);
  ++clean_count;
  checkIndication();
  // The thirteenth binned piece ends the step. The count is zeroed here because the objects use it
  // next, and the bin leaves 1.0 s later, after the last piece has landed.
  if (clean_count == kTrash) {
    step_done[kLitterStep] = true;
    scheduleOnce(&locker_cleaning_room::dustbin_out, 1.0f);
    clean_count = 0;
  }
}

void locker_cleaning_room::dustbin_out(float) {
  // trash_no has to go back to 0 before the objects are armed. The lift handler looks at it before
  // obj_no, so a leftover number would have a dropped object handled as litter.
  trash_no = 0;
  dustbin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design().at(kBinParked))),
                                      SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  for (int k = 1; k <= kObjects; ++k) move_obj[k]->setTag(kArmed);
  move_object_effect();
  if (locker_cleaning_hand)
    locker_cleaning_hand->OneWayMove(move_obj_pos[1], move_place_pos[1], 180, 0.6f, 0.5f, kEndless);
}

// --- objects -----------------------------------------------------------------------------------

void locker_cleaning_room::move_object_effect() {
  const Design d;
  for (int k = 1; k <= kObjects; ++k)
    move_obj[k]->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(0.5f, 1.03f * d.fx, 1.03f * d.fy), ScaleTo::create(0.5f, d.fx, d.fy), nullptr)));
}

void locker_cleaning_room::pickObject(int k) {
  if (locker_cleaning_hand) locker_cleaning_hand->HideHand();
  play("tap button.ogg");
  obj_no = k;
  Sprite* object = move_obj[k];
  // The bag lies tipped over: its first tap only stands it up.
  if (k == 1 && object->getOpacity() == 255) {
    object->runAction(RotateTo::create(0.2f, 0));
    object->setOpacity(254);
    if (locker_cleaning_hand) locker_cleaning_hand->Particle(move_obj_pos[1], 0.2f, false);
    checkIndication();
    return;
  }
  object->setLocalZOrder(1000);
  is_holding = true;
  // The empty place blinks between opacity 100 and 200 while its object is held. The action never
  // ends by itself, so dropObject() stops it on both of its ways out.
  move_place[k]->runAction(
      RepeatForever::create(Sequence::create(FadeTo::create(0.3f, 100), FadeTo::create(0.3f, 200), nullptr)));
}

void locker_cleaning_room::dropObject() {
  const int k = obj_no;
  Sprite* object = move_obj[k];
  Sprite* place = move_place[k];
  is_holding = false;
  // Touching boxes are enough; the object does not have to be centred on its place. It is not
  // moved there but hidden, and the picture of the place is shown in its stead.
  if (object->getTag() == kArmed && object->getBoundingBox().intersectsRect(place->getBoundingBox())) {
    const Design d;
    play("Put_Sound.ogg");
    object->setTag(kPlaced);
    object->setVisible(false);
    // The blinking is stopped first, otherwise its next fade would take the opacity away from 255
    // again.
    place->stopAllActions();
    place->setOpacity(255);
    Pop(place, d.fx, d.fy);
    if (locker_cleaning_hand) locker_cleaning_hand->Particle(move_place_pos[k], 0.2f, false);
    ++clean_count;
    checkIndication();
    if (clean_count == kObjects) {
      clean_count = 0;
      step_done[kObjectStep] = true;
      scheduleOnce(&locker_cleaning_room::panel_entry_effect, 1.0f);
      // Clearing obj_no matters for the tools that follow: onTouchesMoved() moves the object with
      // this number whenever something is held, tools included.
      obj_no = 0;
    }
    return;
  }
  // On a miss the place vanishes again and the object jumps home without a flight.
  place->stopAllActions();
  place->setOpacity(0);
  object->setPosition(move_obj_pos[k]);
  object->setLocalZOrder(saved_z);
  checkIndication();
}

// --- the tool panel ----------------------------------------------------------------------------

void locker_cleaning_room::panel_entry_effect(float) {
  // tool_end() puts the panel at this same x, so the two expressions have to stay equal or the
  // panel would jump after the first tool is put back.
  tool_panel->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, Vec2(float(-i5Width / 2), 0))),
                                      SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
}

void locker_cleaning_room::lightThumb(int k, bool lit) {
  tool_thumb[k]->setColor(lit ? Color3B::WHITE : kGrey);
}

void locker_cleaning_room::pickTool(int k) {
  which_tool = k;
  play("tap button.ogg");
  // The first tap on the spray thumb opens the colour panel and nothing more. It returns before
  // is_holding is set, so the finger carries no tool.
  if (k == kSpray && tool_thumb[k]->getTag() != kArmed) {
    armSpray();
    return;
  }
  is_holding = true;
  Jelly_effect(tool_thumb[k], 0, 1);
  tool_panel->stopAllActions();
  // The panel leaves while a tool is in use, and the thumb is hidden as if it had been taken out.
  // tool_end() undoes each of these changes.
  tool_panel->runAction(MoveTo::create(0.5f, Vec2(-1000, 0)));
  tool_use[k]->setVisible(true);
  tool_use[k]->setPosition(touch_point);
  tool_thumb[k]->setVisible(false);
  checkIndication();
}

void locker_cleaning_room::tool_end() {
  // which_tool names the tool to put back, so callers that reset it do so after this call; with 0
  // it would return at once and leave the tool on screen. This method itself does not reset it.
  if (which_tool < 1 || which_tool > kTools) return;
  // A tool let go within half a second finds the panel still sliding out. That move must be
  // stopped first, or it would carry the panel off again after it has been set in place.
  tool_panel->stopAllActions();
  tool_panel->setPosition(float(-i5Width / 2), 0);
  tool_use[which_tool]->setVisible(false);
  tool_use[which_tool]->setPosition(kParking);
  tool_thumb[which_tool]->setVisible(true);
  tool_thumb[which_tool]->setLocalZOrder(1);
  is_holding = false;
  if (which_tool == kTowel || which_tool == kMop) nepkin_dust->stopSystem();
  if (locker_cleaning_hand) {
    locker_cleaning_hand->hide_hint();
    locker_cleaning_hand->HideArrow();
  }
}

void locker_cleaning_room::enter_second_raw_tool() {
  // Moves the first row out to the left and the second row into its slots, and makes the second
  // row visible. It sets fixed positions rather than shifting them, so calling it again, as
  // shutDoor() does, changes nothing more.
  for (int k = 1; k <= kTools; ++k) tool_slot[k] = kSecondRowSlots[k];
  for (int k = kTools; k >= 1; --k) {
    tool_thumb[k]->setPosition(tool_slot[k]);
    if (k >= kMop) {
      tool_thumb[k]->setVisible(true);
      tool_ellipse[k]->setVisible(true);
    }
  }
  for (int k = 1; k <= kTools; ++k) tool_ellipse[k]->setPosition(kEllipseSecondRow[k]);
}

// --- the rubbing tools -------------------------------------------------------------------------

void locker_cleaning_room::rub(int k) {
  // One routine serves the five rubbing tools; the table row and the chosen group of dirt are all
  // that differ. Each move places the picture and the contact box, then rubs whatever dirt the box
  // meets.
  const RubRow& row = kRubRows[k];
  if (locker_Setting) locker_Setting->Hide_Panal();
  // A row with scale 0 leaves the box as it was. The others set an absolute scale, without the
  // design factors.
  if (row.contactScale.x > 0) contact_dot->setScale(row.contactScale.x, row.contactScale.y);
  contact_dot->setPosition(touch_point + row.contact);
  tool_use[k]->setPosition(touch_point + row.use);
  // The dust cloud is centred on the towel itself, but for the mop it goes to the contact box,
  // because the mop's head is 210 units below the finger.
  if (k == kTowel || k == kMop) nepkin_dust->setPosition(touch_point + (k == kTowel ? row.use : row.contact));

  // finish is how many pieces must be cleared to end the step. For the towel it has its own
  // constant, so that step can end with a few pieces left; for the other tools it is the whole
  // group.
  Sprite* const* group = nullptr;
  int count = 0, finish = 0;
  switch (k) {
    case kTowel: group = towel_dirt, count = kTowelDirt, finish = kTowelDone; break;
    case kJadu: group = green_dust, count = kGreenDust, finish = kGreenDust; break;
    case kWallColour: group = color_dirt, count = kColorDirt, finish = kColorDirt; break;
    case kPotu: group = mop_dust, count = kMopDust, finish = kMopDust; break;
    default: group = cleaner_dust, count = kCleanerDust, finish = kCleanerDust; break;
  }
  const rubbing rule(back_bg, row.clip, row.guard);
  const Rect contact = contact_dot->getBoundingBox();
  for (int j = 1; j <= count; ++j) {
    Sprite* piece = group[j];
    // Opacity 0 is the record that a piece has been cleared. Passing such pieces over keeps them
    // from being counted twice.
    if (piece->getOpacity() == 0 || !piece->getBoundingBox().intersectsRect(contact)) continue;
    if (k == kTowel || k == kMop) nepkin_dust->resetSystem();
    if (locker_cleaning_hand) locker_cleaning_hand->HideArrow();
    if (rule.rub(piece, sound_id) == rubbing::Result::Cleared) {
      ++clean_count;
      if (locker_cleaning_hand) locker_cleaning_hand->Particle(piece->getPosition(), 0, false);
      checkIndication();
    }
    // endRubbing() resets the tool, the count and the holding flag, so the loop must not go on to
    // the next piece after it.
    if (clean_count >= finish && piece->getOpacity() == 0) {
      endRubbing(k);
      return;
    }
  }
}

void locker_cleaning_room::endRubbing(int k) {
  // In both branches tool_end() comes before which_tool = 0, since it needs the number to put the
  // right tool back. The towel has its own branch because pieces may be left over; they are hidden
  // here.
  if (k == kTowel) {
    tool_end();
    step_done[kTowelStep] = true;
    lightThumb(kTowel, false);
    lightThumb(kJadu, true);
    which_tool = 0;
    is_holding = false;
    clean_count = 0;
    if (locker_Setting) locker_Setting->Show_Panal();
    // The two pieces the towel may leave go with it.
    for (int j = 1; j <= kTowelDirt; ++j) towel_dirt[j]->setOpacity(0);
    return;
  }
  clean_count = 0;
  // This counts on the step flags lying in the same order as the tools: tool 2 sets the flag just
  // after kTowelStep, tool 5 the fourth after it. The same order makes k + 1 the next tool to
  // light.
  step_done[kTowelStep + k - 1] = true;
  is_holding = false;
  tool_end();
  lightThumb(k, false);
  lightThumb(k + 1, true);
  // Tool 4 is the last of the first row, so the second row comes in now. The mop, just lit,
  // becomes visible with it.
  if (k == kPotu) enter_second_raw_tool();
  which_tool = 0;
  if (locker_Setting) locker_Setting->Show_Panal();
}

// --- the hammer and the crack tool -------------------------------------------------------------

void locker_cleaning_room::swingHammer() {
  // The hammer follows the finger until its contact box, 150 right and 130 up, meets door 2. Its
  // tag then records the hit, so the minigame is opened once. The hammer is moved to a fixed spot
  // by the door and swings there.
  Sprite* hammer = tool_use[kHammer];
  if (locker_Setting) locker_Setting->Hide_Panal();
  contact_dot->setScale(2, 2);
  hammer->setPosition(touch_point);
  contact_dot->setPosition(touch_point + Vec2(150, 130));
  if (hammer->getTag() == kArmed || !contact_dot->getBoundingBox().intersectsRect(up_door[2]->getBoundingBox()))
    return;
  hammer->setTag(kArmed);
  hammer->setPosition(Design().at(Vec2(595, 456)));
  hammer->runAction(
      Repeat::create(Sequence::create(RotateBy::create(0.2f, 20), RotateBy::create(0.2f, -20), nullptr), 2));
  if (locker_cleaning_hand) locker_cleaning_hand->HideArrow();
  // The finger loses the hammer here, so lifting it does not put the tool away in the middle of
  // the swing. which_tool is left alone, because doorReport() needs it for tool_end().
  is_holding = false;
  // The delays add up to 1.2 s (2 x 0.2 + 0.8), longer than the hammer's own 0.8 s of swinging, so
  // the minigame opens after the last blow. The room's actions stand still while another scene is
  // on top of it, which is why doorReport() can simply follow in the sequence: it runs 0.1 s after
  // the minigame has been popped.
  runAction(Sequence::create(
      Repeat::create(Sequence::create(DelayTime::create(0.2f), SoundAction::create("Hammer 1.ogg", 0.17f), nullptr), 2),
      DelayTime::create(0.8f),
      CallFunc::create([] { Director::getInstance()->pushScene(locker_room_door_minigame::createScene()); }),
      DelayTime::create(0.1f), CallFunc::create([this] { doorReport(); }), nullptr));
}

// Runs when the room is back on screen: it refreshes the overlay's sound button, puts the hammer
// away and straightens the door from its 5 degree lean. The crack tool is lit last, which opens
// the next step.
void locker_cleaning_room::doorReport() {
  if (locker_Setting) locker_Setting->change_sound_bnt();
  tool_end();
  up_door[2]->runAction(RotateTo::create(0.5f, 0));
  if (locker_cleaning_hand) locker_cleaning_hand->Particle(up_door[2]->getPosition(), 0.1f, false);
  step_done[kDoorStep] = true;
  lightThumb(kHammer, false);
  lightThumb(kCrackTool, true);
}

void locker_cleaning_room::useCrackTool() {
  Sprite* tool = tool_use[kCrackTool];
  if (locker_Setting) locker_Setting->Hide_Panal();
  contact_dot->setScale(1, 1);
  tool->setPosition(touch_point + Vec2(0, -70));
  contact_dot->setPosition(touch_point + Vec2(-30, -130));
  // The tag on the crack does what the hammer's tag does for the door: after the first contact
  // further moves return here, and the popup is opened once.
  if (bench_crack->getTag() == kArmed || !contact_dot->getBoundingBox().intersectsRect(bench_crack->getBoundingBox()))
    return;
  bench_crack->setTag(kArmed);
  tool->setPosition(Design().at(Vec2(796, 280)));
  tool->runAction(Repeat::create(
      Sequence::create(Spawn::create(RotateBy::create(0.2f, 20), SoundAction::create("ClockTick.ogg", 0.1f), nullptr),
                       RotateTo::create(0.2f, -20), nullptr),
      2));
  if (locker_cleaning_hand) locker_cleaning_hand->HideArrow();
  is_holding = false;
  // The same pattern as with the hammer: the popup opens after 0.8 s, and the report follows once
  // it has been popped.
  runAction(Sequence::create(
      DelayTime::create(0.8f),
      CallFunc::create([] { Director::getInstance()->pushScene(locker_room_needle_view::createScene()); }),
      DelayTime::create(0.1f), CallFunc::create([this] { crackReport(); }), nullptr));
}

// Closes the last panel step and arms both doors, which have ignored taps until now.
void locker_cleaning_room::crackReport() {
  if (locker_Setting) locker_Setting->change_sound_bnt();
  bench_crack->setVisible(false);
  tool_end();
  if (locker_cleaning_hand) locker_cleaning_hand->Particle(bench_crack->getPosition(), 0.1f, false);
  step_done[kCrackStep] = true;
  lightThumb(kCrackTool, false);
  for (int k = 1; k <= 2; ++k) up_door[k]->setTag(kArmed);
  if (locker_cleaning_hand) locker_cleaning_hand->ArrowHint(up_door[1]->getPosition(), 0, 0, 0.4f, kEndless);
  // This has to come after tool_end(), which sets the panel back on screen. From there it slides
  // out, because no tool is needed while the doors are being shut.
  tool_panel->stopAllActions();
  tool_panel->runAction(MoveTo::create(0.5f, Vec2(-1000, 0)));
}

void locker_cleaning_room::shutDoor(int k) {
  play("door close.ogg");
  play("tap button.ogg");
  Hand_Indication* hand = locker_cleaning_hand;
  if (hand) hand->HideArrow();
  door_no = k;
  // The tag is changed before the tests below, which read both doors' tags to choose the hint and
  // to see whether this was the last door.
  up_door[k]->setTag(kShut);
  if (hand) {
    // With door 1 shut and door 2 open the arrow goes to a fixed point on door 2, whose own
    // position is its lower right corner. If door 1 is still open the arrow goes there. With both
    // shut there is no arrow.
    if (up_door[1]->getTag() == kShut && up_door[2]->getTag() != kShut)
      hand->ArrowHint(Design().at(Vec2(799, 602)), 0, 0, 0.4f, kEndless);
    else if (up_door[1]->getTag() != kShut)
      hand->ArrowHint(up_door[1]->getPosition(), 0, 0, 0.4f, kEndless);
  }
  up_door[k]->setVisible(false);
  back_door[k]->setVisible(false);
  if (hand) hand->Particle(up_door[k]->getPosition(), 0.2f, false);
  // What was put behind the door is hidden with it: door 1 near x = 389 covers place 3, also at x
  // = 389, and door 2 near x = 828 covers place 2 at x = 830. Place 1, the bag, stands in the open
  // and stays.
  move_place[k == 1 ? 3 : 2]->setVisible(false);
  // The doors can be shut in either order; the second one brings the tool panel back and lights
  // the spray.
  if (up_door[1]->getTag() == kShut && up_door[2]->getTag() == kShut) {
    panel_entry_effect();
    enter_second_raw_tool();
    lightThumb(kSpray, true);
  }
}

// --- the spray ---------------------------------------------------------------------------------

void locker_cleaning_room::armSpray() {
  // The tag marks the spray as opened. The two panels change places at the left edge, each taking
  // half a second.
  tool_thumb[kSpray]->setTag(kArmed);
  color_panel->runAction(MoveTo::create(0.5f, Vec2(float(-i5Width / 2), 0)));
  tool_panel->stopAllActions();
  tool_panel->runAction(MoveTo::create(0.5f, Vec2(-1000, 0)));
}

void locker_cleaning_room::chooseColor(int k) {
  const Design d;
  TextureCache::getInstance()->removeUnusedTextures();
  play("tap button.ogg");
  // The old number is saved before spray_color changes below, since click_photo() needs the
  // picture of the colour that was just used.
  last_color = spray_color;
  if (Random::randInt(1, 2) == 1) appriciation();
  for (int c = 1; c <= kColors; ++c) color_thumb[c]->stopAllActions();
  // The bake is needed only if something was sprayed with the previous colour. Choosing colours
  // one after another without spraying leaves the base picture as it is.
  if (color_started && is_painted) {
    click_photo();
    is_painted = false;
  }
  // The order of the timers matters. click_photo() puts the bake on kobot_base after 1.0 s; at 2.0
  // s visit_render_texture() draws that base as the new cover and changes the colour under it. If
  // the second came first, the strokes of the previous colour would be lost from the cover.
  scheduleOnce(&locker_cleaning_room::visit_render_texture, 2.0f);
  spray_color = k;
  color_thumb[k]->runAction(RepeatForever::create(pop_scaling(d.fx, d.fy)));
  Sprite* can = tool_use[kSpray];
  // The can slides in only when it is not already at its place. releaseCan() puts it back at
  // exactly this point, so later choices of a colour leave it standing. Its scale is read before
  // the move, and the pulse around it starts on arrival.
  if (can->getPosition() != d.at(kCanPlace)) {
    can->setVisible(true);
    const float sx = can->getScaleX(), sy = can->getScaleY();
    can->runAction(Sequence::create(
        Spawn::create(EaseBackOut::create(MoveTo::create(0.6f, d.at(kCanPlace))),
                      SoundAction::create("entry_Sound.ogg", 0.24f), nullptr),
        CallFuncN::create([sx, sy](Node* node) {
          node->runAction(RepeatForever::create(pop_scaling(sx, sy)));
        }),
        nullptr));
  }
  color_started = true;
  // Input is off for the same 2.0 s, so no stroke can fall between the bake and the new cover.
  Director::getInstance()->getEventDispatcher()->setEnabled(false);
  scheduleOnce(&locker_cleaning_room::Touch_Enable, 2.0f);
}

void locker_cleaning_room::pickCan() {
  Sprite* can = tool_use[kSpray];
  // The clip is looped and would go on by itself. Its id goes into sound_id, which
  // onTouchesEnded() stops.
  sound_id = AudioEngine::getInstance()->playEffect("cleaningSpray.ogg", true, 1.0f, 0.0f, 1.0f);
  // This ends both the pulse and a slide that is still running, so that nothing moves the can but
  // the finger.
  can->stopAllActions();
  play("tap button.ogg");
  which_tool = kSpray;
  is_holding = true;
  spray_dust->setVisible(true);
  color_panel->stopAllActions();
  color_panel->runAction(MoveTo::create(0.2f, Vec2(-500, 0)));
  // The range test keeps the colour tables from being read at entry 0 when no colour has been
  // chosen.
  if (spray_color >= 1 && spray_color <= kColors) {
    spray_dust->setStartColor(spray_start_color[spray_color]);
    spray_dust->setEndColor(spray_end_color[spray_color]);
  }
}

void locker_cleaning_room::spray() {
  const Design d;
  Sprite* can = tool_use[kSpray];
  if (locker_Setting) locker_Setting->Hide_Panal();
  contact_dot->setScale(kStampScale.x, kStampScale.y);
  can->setPosition(touch_point + Vec2(0, 70));
  // The can turns near the edges and keeps its side in between: at x = 250 it flips, at x = 500 it
  // stays as it was, at x = 720 it turns back. The wide middle zone stops it from flickering. The
  // cloud is mirrored with it, and its position in the picture moves from 18 to 26.
  if (touch_point.x <= 300) {
    spray_side = 1;
    can->setFlippedX(true);
    spray_dust->setScaleX(-d.fx);
    spray_dust->setPosition(26, 127);
  } else if (touch_point.x >= 700) {
    spray_side = 0;
    can->setFlippedX(false);
    spray_dust->setScaleX(d.fx);
    spray_dust->setPosition(18, 127);
  }
  Render_Move();
}

void locker_cleaning_room::Render_Move() {
  Director* director = Director::getInstance();
  // The touch is kept in view coordinates, so both points are converted through the director into
  // the room's space. Passing the present and the previous point lets a stroke cover the way
  // between two moves instead of one spot.
  const Vec2 now = convertToNodeSpace(director->convertToGL(cur_touch));
  const Vec2 before = convertToNodeSpace(director->convertToGL(prev_touch));
  const Vec2 offset = spray_side == 0 ? kSprayRight : kSprayLeft;
  spray_brush.setOffset(offset);
  spray_brush.stroke(paint_layer, now, before, nullptr, [this, offset] {
    // is_painted is what makes the next choice of a colour bake the strokes.
    is_painted = true;
    contact_dot->setPosition(touch_point + offset);
    // A plain delay on the background serves as a timer: while it runs there is no new praise, so
    // praise comes at most once in 5 s of spraying.
    if (back_bg->getNumberOfRunningActions() == 0) {
      appriciation();
      back_bg->runAction(DelayTime::create(5.0f));
    }
    // The test for 150 lets this happen on the first stroke only; later strokes find 255 and do
    // not start a second pulse.
    if (done_btn->getOpacity() == 150) {
      done_btn->setOpacity(255);
      const float sx = done_btn->getScaleX(), sy = done_btn->getScaleY();
      done_btn->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f * sx, 1.1f * sy),
                                                                 ScaleTo::create(0.5f, sx, sy), nullptr)));
    }
  });
}

// The can returns to kCanPlace at once and the colour panel comes back, ready for another colour
// or another stroke. which_tool stays at kSpray.
void locker_cleaning_room::releaseCan() {
  color_panel->stopAllActions();
  color_panel->runAction(MoveTo::create(0.2f, Vec2(float(-i5Width / 2), 0)));
  tool_use[kSpray]->setPosition(Design().at(kCanPlace));
  spray_dust->setVisible(false);
  is_holding = false;
}

void locker_cleaning_room::click_photo() {
  const Design d;
  TextureCache::getInstance()->removeAllTextures();
  photo_path = FileUtils::getInstance()->getWritablePath();
  // The previous bake's target goes now; the locker's base keeps its own hold on that picture.
  RenderTexture* photo = RenderTexture::create(1024, 768);
  photo->setPosition(d.win.width / 2, 384);
  photo_layer.reset(photo);
  // The bake rebuilds what the child sees: first the full picture of the last colour, then the
  // cover with its erased parts, through which that colour shows. The order of the two drawNode
  // calls below must match. The cover is flipped because a render target's picture comes out
  // upside down.
  Sprite* before = Sprite::create(numbered("kobot_draw_%d.png", last_color));
  before->setPosition(512, 452);
  before->setScale(1);
  Sprite* sprayed = Sprite::createWithTexture(paint_layer->getTexture());
  sprayed->setPosition(512, 384);
  sprayed->setFlippedY(true);
  photo->drawNode(before);
  photo->drawNode(sprayed);
  // The file is for keeping; what the child sees comes from the bake itself.
  if (!photo->saveToFile(kPhotoFile, ImageFormat::PNG, true)) log("locker: the painted locker was not saved");
  photo_path += kPhotoFile;
  // Matches the timers in chooseColor(): this must be done before the new cover is drawn at 2.0 s.
  scheduleOnce(&locker_cleaning_room::set_kobot_texture, 1.0f);
}

void locker_cleaning_room::set_kobot_texture(float) {
  if (!photo_layer) return;
  // The bake's own picture, never a file that an earlier bake or session may have left behind.
  kobot_base->setTexture(photo_layer->getTexture());
  kobot_base->setFlippedY(true);
  kobot_base->setPosition(Design().at(Vec2(512, 384)));
}

void locker_cleaning_room::visit_render_texture(float) {
  // The present look is drawn over the whole cover first, which also closes the parts erased so
  // far. Only then does the picture beneath change to the new colour, so the change stays hidden
  // until it is sprayed free.
  paint_layer->drawNode(kobot_base);
  kobot_color->setTexture(numbered("kobot_draw_%d.png", spray_color));
}

// Ends the room: the button goes back to 150, which makes further taps fail, and the can is parked
// out of reach so that no more strokes can light the button again.
void locker_cleaning_room::tapDone() {
  if (locker_Setting) locker_Setting->levelComplete_Setting();
  play("tap button.ogg");
  done_btn->stopAllActions();
  done_btn->setOpacity(150);
  if (locker_cleaning_hand) locker_cleaning_hand->Particle(Design().centre(), 0.1f, true);
  color_panel->runAction(MoveTo::create(0.5f, Vec2(-500, 0)));
  tool_use[kSpray]->setPosition(kParking);
}

// --- frame -------------------------------------------------------------------------------------

void locker_cleaning_room::KeyBackOn(float) { setKeypadEnabled(true); }

void locker_cleaning_room::viewScale(float) {}

// Scheduled by chooseColor() to give input back. The dispatcher is the director's, so it works for
// the overlay as well as for the room.
void locker_cleaning_room::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }

void locker_cleaning_room::appriciation() { play_random_appriciation(); }

void locker_cleaning_room::wrong_appriciation() { play_random_wrong_appriciation(); }
