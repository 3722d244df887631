/*
 * Plays the sports ground clean-up as one fixed chain: three balls into the basket, the pump
 * popup, the fourth ball, the litter, the broom, the sticker popup, three wiping tools and the net
 * popup. A touch picks something and sets is_holding with ball_index, trash_index or tool_index,
 * which the move and end handlers read in that order. The end of each phase unlocks the next by
 * sliding a tool in or by setting a tag that onTouchesBegan looks for. The wiping tools share one
 * erase texture, one set of probe dots and one counter.
 */
#include "rooms/ground/ground_cleaning.h"

#include <cstdio>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/outdoor_scenery.h"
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
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/ground/ground_ball_repair.h"
#include "rooms/ground/ground_gall_popup.h"
#include "rooms/ground/ground_jali_repair.h"

using namespace qb;

Hand_Indication* ground_cleaning_hand = nullptr;
setting_panel* ground_cleaning_setting = nullptr;

// A spot far off any sprite, where the touch probe is put when no finger is down so that its box
// meets nothing.
const Vec2 ground_cleaning::kParking(1e8f, 1e8f);

namespace {

using Room = ground_cleaning;

constexpr int kEndless = -1;

void play(const std::string& file) { play_effect(file); }

// Acts on the whole application's dispatcher. The freeze begun by the fourth ball in dropBall is
// lifted only by the Touch_Enable that dustbin_in schedules.
void input(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

// Bushes 6-12 have no places of their own: they stand at the origin, under the court.
const Vec2 kBushSpots[Room::kRow + 1] = {{}, {23, 514}, {137, 514}, {278, 534}, {448, 536}, {568, 539}};
const Vec2 kTreeSpots[Room::kRow + 1] = {{},         {44, 532},  {101, 501}, {174, 522}, {241, 515},
                                         {333, 532}, {412, 520}, {586, 531}, {676, 514}, {795, 511},
                                         {881, 522}, {951, 528}, {1014, 514}};

// Row 0 is a filler in this and the following tables, so k means the same piece in the files, the
// spots, the sprites and the litter helper.
const char* const kTrashFiles[Room::kTrash + 1] = {
    "",
    "ground_dust_obj_1.png", "ground_dust_obj_2.png", "ground_dust_obj_3.png", "ground_dust_obj_4.png",
    "ground_dust_obj_5.png", "ground_dust_obj_6.png", "CR_Dirt_1.png",         "CR_Dirt_5.png",
    "CR_Dirt_6.png",         "MR_Dust_Obj_6.png",     "MR_Dust_Obj_1.png",     "MR_Dust_Obj_8.png",
    "MR_Dust_Obj_9.png",     "MR_Dust_Obj_8.png",     "MR_Dust_Obj_6.png",     "ground_dust_obj_1.png",
    "ground_dust_obj_1.png", "ground_dust_obj_1.png", "ground_dust_obj_1.png", "ground_dust_obj_1.png"};
const Vec2 kTrashSpots[Room::kTrash + 1] = {
    {},         {110, 340}, {948, 291}, {463, 236}, {688, 220}, {338, 417}, {959, 376},
    {224, 298}, {295, 183}, {282, 386}, {67, 233},  {437, 337}, {378, 382}, {632, 325},
    {632, 425}, {520, 435}, {837, 291}, {393, 283}, {893, 441}, {648, 473}, {233, 468}};

const Vec2 kBallSpots[Room::kBalls + 1] = {{}, {440, 433}, {865, 400}, {166, 398}, {580, 230}};

// One row for each pile: the number in its picture's file name, its place, its turn and its size.
// A u_scale of 0 means that init keeps the scale add_sprite gave it.
struct PileRow {
  int picture;
  Vec2 spot;
  float rotation;
  float u_scale;  // 0: stretched
};
const PileRow kPileRows[Room::kPiles + 1] = {{},
                                          {1, {317, 335}, 0, 0},
                                          {2, {503, 299}, 0, 0},
                                          {3, {296, 248}, 20, 0.85f},
                                          {4, {385, 184}, 0, 0},
                                          {3, {529, 373}, 20, 0.75f},
                                          {4, {607, 283}, 20, 0.7f},
                                          {4, {214, 121}, 90, 0.8f},
                                          {4, {201, 221}, -20, 0.9f},
                                          {4, {699, 292}, -45, 0.6f},
                                          {4, {489, 171}, 0, 0}};

// One row more than there are tools: row 5 is the paint pot's place, which comes and goes with the
// brush.
const Vec2 kToolHomes[Room::kTools + 2] = {{}, {959, 464}, {953, 487}, {900, 416}, {900, 291}, {952, 349}};

const Vec2 kCourtProbes[Room::kProbes + 1] = {
    {},
    {52, 335},  {53, 296},  {54, 258},  {55, 214},  {56, 171},  {58, 126},  {58, 84},   {60, 35},
    {101, 341}, {99, 298},  {101, 257}, {100, 212}, {102, 170}, {104, 122}, {104, 74},  {104, 26},
    {151, 350}, {154, 312}, {156, 266}, {154, 217}, {156, 179}, {157, 130}, {154, 84},  {156, 32},
    {199, 359}, {202, 316}, {205, 274}, {206, 233}, {205, 190}, {216, 146}, {210, 96},  {215, 46},
    {250, 365}, {252, 319}, {255, 272}, {255, 228}, {256, 184}, {261, 134}, {261, 91},  {267, 44},
    {303, 373}, {306, 334}, {306, 288}, {310, 248}, {311, 204}, {315, 160}, {316, 113}, {319, 67},
    {359, 386}, {366, 338}, {367, 288}, {369, 240}, {374, 189}, {375, 142}, {380, 92},
    {420, 395}, {422, 343}, {426, 292}, {428, 240}, {430, 190}, {431, 140}, {438, 92},
    {473, 405}, {477, 360}, {482, 311}, {490, 264}, {488, 205}, {494, 152}, {505, 102},
    {521, 412}, {532, 371}, {532, 329}, {543, 282}, {546, 240}, {546, 188}, {553, 129},
    {571, 419}, {583, 380}, {587, 344}, {589, 303}, {594, 257}, {596, 210}, {598, 165},
    {622, 413}, {635, 366}, {643, 316}, {645, 269}, {651, 223}, {657, 171}, {616, 125},
    {677, 401}, {683, 354}, {692, 298}, {698, 249}, {704, 199}, {697, 146},
    {732, 387}, {735, 343}, {744, 293}, {752, 241}, {765, 191}, {737, 164},
    {785, 382}, {788, 336}, {796, 288}, {807, 245}, {817, 187},
    {828, 364}, {836, 306}, {852, 257}, {855, 207}};

// The brush step moves the dots made for the court onto these points, so kLineProbes must not be
// larger than kProbes.
const Vec2 kLineProbeTable[Room::kLineProbes + 1] = {
    {},
    {10, 353},  {36, 358},  {63, 362},  {95, 368},  {124, 373}, {156, 378}, {190, 384}, {220, 389}, {259, 393},
    {299, 401}, {336, 408}, {379, 416}, {411, 420}, {449, 427}, {489, 431}, {528, 437}, {559, 443}, {591, 439},
    {623, 432}, {656, 428}, {689, 421}, {720, 416}, {755, 408}, {789, 402}, {817, 398}, {852, 393}, {888, 386},
    {925, 380}, {962, 371}, {991, 366}, {986, 320}, {934, 312}, {897, 310}, {861, 306}, {813, 303}, {769, 305},
    {724, 308}, {677, 314}, {634, 324}, {589, 337}, {554, 354}, {530, 381}, {547, 407}, {570, 421}, {278, 1},
    {321, 15},  {369, 28},  {427, 45},  {479, 58},  {525, 70},  {577, 86},  {628, 100}, {682, 114}, {734, 131},
    {780, 143}, {825, 155}, {872, 167}, {919, 181}, {972, 196}, {85, 345},  {122, 329}, {161, 313}, {204, 295},
    {243, 279}, {281, 264}, {319, 250}, {356, 233}, {403, 216}, {444, 197}, {488, 180}, {531, 163}, {573, 144},
    {617, 125}, {729, 396}, {700, 386}, {666, 377}, {645, 358}, {676, 342}, {713, 336}, {754, 342}, {794, 353},
    {828, 367}, {678, 366}, {710, 355}, {808, 379}};

const Vec2 kNetProbes[Room::kProbes + 1] = {
    {},
    {21, 542},  {22, 513},  {23, 482},  {24, 450},  {25, 421},  {54, 543},  {55, 513},  {57, 485},  {53, 456},
    {58, 424},  {88, 546},  {90, 516},  {87, 512},  {85, 478},  {86, 444},  {115, 544}, {118, 511}, {118, 476},
    {117, 444}, {89, 416},  {148, 549}, {152, 516}, {153, 482}, {156, 452}, {134, 422}, {190, 551}, {186, 519},
    {189, 486}, {196, 456}, {203, 434}, {253, 443}, {238, 482}, {230, 516}, {229, 550}, {266, 553}, {268, 511},
    {270, 473}, {298, 453}, {304, 549}, {343, 553}, {379, 555}, {398, 527}, {360, 524}, {335, 451}, {380, 454},
    {427, 564}, {451, 568}, {433, 521}, {411, 492}, {409, 462}, {437, 477}, {459, 468}, {459, 513}, {461, 545},
    {497, 570}, {492, 531}, {483, 494}, {505, 473}, {512, 507}, {519, 554}, {548, 568}, {539, 528}, {539, 493},
    {578, 567}, {577, 528}, {569, 498}, {596, 477}, {599, 512}, {602, 548}, {627, 574}, {626, 535}, {629, 495},
    {626, 469}, {650, 564}, {650, 516}, {655, 470}, {667, 542}, {692, 567}, {698, 532}, {674, 512}, {679, 489},
    {687, 461}, {704, 501}, {716, 465}, {729, 496}, {721, 535}, {744, 524}, {823, 530}, {844, 552}, {800, 500},
    {812, 468}, {836, 455}, {844, 508}, {875, 555}, {892, 507}, {832, 491}, {878, 471}, {900, 539}, {936, 542},
    {929, 513}, {910, 470}, {913, 436}, {948, 426}, {942, 468}, {963, 507}, {972, 551}, {974, 459}, {247, 535},
    {399, 563}, {440, 499}, {482, 559}};

// The tools' contact offsets and stroke stamps (raw).
const Vec2 kContactOffset[Room::kTools + 1] = {{}, {-60, -199}, {-120, -215}, {-45, -80}, {0, 70}};
// The broom's row is empty because it pushes piles and has no stamp; init builds brushes from the
// wiper onwards.
const Vec2 kStampScale[Room::kTools + 1] = {{}, {0, 0}, {3, 2}, {3, 3}, {2, 2}};

// Landing areas and hint points.
const Rect kBasketStrip(835, 202, 50, 10);
const Rect kDustbinMouth(841, 190, 70, 100);
const Vec2 kBasketHint(864, 227), kBasketArrow(869, 217), kBasketSparkle(863, 222), kPumpArrow(581, 236);
const Vec2 kBinHint(878, 234), kBinArrow(875, 234);

// Scales the origin and the size alike. With fx = 2 and fy = 1 the basket strip (835, 202, 50, 10)
// becomes (1670, 202, 100, 10).
Rect mapped(const Design& d, const Rect& r) {
  return Rect(r.origin.x * d.fx, r.origin.y * d.fy, r.size.width * d.fx, r.size.height * d.fy);
}

// A repeating pulse to 1.1 of the design scale and back.
ActionInterval* pulse(const Design& d) {
  return Sequence::create(ScaleTo::create(0.5f, 1.1f * d.fx, 1.1f * d.fy), ScaleTo::create(0.5f, d.fx, d.fy), nullptr);
}

// A tool's wiggle while it is held.
Action* wiggle() {
  // The two turns cancel out over a full round, but stopping halfway leaves the tool tilted by up
  // to 5 degrees. That is why releaseTool sets the rotation of the broom and the wiper back to 0.
  return RepeatForever::create(Sequence::create(RotateBy::create(0.2f, -5), RotateBy::create(0.2f, 5), nullptr));
}

}  // namespace

Scene* ground_cleaning::createScene() { return scene_frame::create_scene<ground_cleaning>(); }

ground_cleaning* ground_cleaning::create() { return createAndInit<ground_cleaning>(); }

ground_cleaning::~ground_cleaning() {
  // The globals point at this room's children: they go with it. The stamps are members.
  scene_frame::release_globals(this, ground_cleaning_hand, ground_cleaning_setting);
}

bool ground_cleaning::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  // The dustbin's label is created further down with the fixed text 20 and later rewritten from
  // this counter, so the text and kTrash have to agree.
  trash_left = kTrash;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, ground_cleaning_setting, ground_cleaning_hand);

  // The scenery.
  sky = add_sprite(this, "ground_cleaning_sky.png", Vec2(512, 666), Placement().scaled(1, 1.2f));
  for (int c = 1; c <= kClouds; ++c) cloud_starts[c] = outdoor_scenery::kCloudStarts[c];
  outdoor_scenery::add_clouds(this, clouds);
  for (int b = 1; b <= kBirds; ++b) bird_starts[b] = outdoor_scenery::kBirdStarts[b];
  outdoor_scenery::add_birds(this, birds);
  house = add_sprite(this, "basketball_house.png", Vec2(987, 683));
  for (int j = 1; j <= kRow; ++j) {
    bush_spots[j] = kBushSpots[j];
    tree_spots[j] = kTreeSpots[j];
    bushes[j] = add_sprite(this, "back_grass_tree.png", Vec2(0, 0));
    bushes[j]->setPosition(d.at(bush_spots[j]));
    bushes[j]->setAnchorPoint(Vec2(0.5f, 0));
    // The delay is drawn once for each bush and sits inside the repeated sequence, so it comes
    // back every round: a wait of 2 s makes a 6 s cycle, and bushes with different waits drift
    // apart.
    bushes[j]->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(float(Random::randInt(2, 3))), ScaleTo::create(2, d.fx * 1.1f, d.fy * 1.1f),
        ScaleTo::create(2, d.fx, d.fy), nullptr)));
    trees[j] = add_sprite(this, "ground_tree.png", tree_spots[j]);
    trees[j]->setAnchorPoint(Vec2(0.5f, 0));
    outdoor_scenery::sway(trees[j]);
  }
  trees[6]->setScale(0.7f * d.u());
  trees[11]->setScale(0.7f * d.u());

  // The court, the net and the dirt in the erase texture.
  court = add_sprite(this, "basketball_ground.png", Vec2(512, 384));
  net = add_sprite(this, "basketball_net_with_cut.png", Vec2(516, 464));
  // Lies exactly over the net until the sponge is first picked; then it is copied into the erase
  // texture and hidden, so that rubbing uncovers the net.
  net_dirt = add_sprite(this, "basketball_net_with_dirt.png", Vec2(516, 464));
  net_spot = add_sprite(this, "ground_net_use.png", Vec2(332, 496), Placement().atZ(-100).scaled(0.8f));
  court_dirt = add_sprite(this, "ground_bg_dirt.png", Vec2(515, 230), Placement().atZ(-1));
  court_green = add_sprite(this, "ground_bg_green.png", Vec2(518, 232));
  // A second copy of the green, kept as the source for the brush step, where it is drawn into the
  // erase texture over the court lines.
  court_green_back = add_sprite(this, "ground_bg_green.png", Vec2(518, 232), Placement().atZ(-1));
  court_lines = add_sprite(this, "ground_bg_line.png", Vec2(518, 232));
  court_lines->setVisible(false);
  erase_texture = RenderTexture::create(kLayerWidth, kLayerHeight);
  addChild(erase_texture, 0);
  erase_texture->setPosition(650, 384);
  // The dirt is loaded here, so the wiper needs no preparation when picked. The brush and the
  // sponge load their pictures in pickTool.
  erase_texture->drawNode(court_dirt);
  line_hint = add_sprite(this, "ground_bg_line.png", Vec2(518, 232));
  line_hint->setOpacity(0);

  // Litter, balls and dirt piles.
  for (int k = 1; k <= kTrash; ++k) {
    trash_files[k] = kTrashFiles[k];
    trash_spots[k] = d.at(kTrashSpots[k]);
  }
  for (int k = 1; k <= kBalls; ++k) ball_spots[k] = d.at(kBallSpots[k]);
  for (int k = 1; k <= kPiles; ++k) {
    pile_files[k] = numbered("ground_cleaning_broom_dirt_%d.png", kPileRows[k].picture);
    pile_spots[k] = d.at(kPileRows[k].spot);
  }
  // Litter, ball and pile with the same number are added in turn, which settles who covers whom
  // among children of equal depth. The single loop also needs kBalls and kPiles to be no larger
  // than kTrash.
  for (int k = 1; k <= kTrash; ++k) {
    trash[k] = add_sprite(this, trash_files[k], kTrashSpots[k]);
    if (k <= kBalls) {
      balls[k] = add_sprite(this, "ground_ball_thumb_1.png", kBallSpots[k]);
      if (k <= 3) balls[k]->setTexture(numbered("ground_ball_thumb_%d.png", k));
    }
    if (k <= kPiles) dirt_piles[k] = add_sprite(this, pile_files[k], kPileRows[k].spot);
  }
  for (int k = 1; k <= kPiles; ++k) {
    if (kPileRows[k].u_scale > 0) dirt_piles[k]->setScale(kPileRows[k].u_scale * d.u());
    dirt_piles[k]->setRotation(kPileRows[k].rotation);
  }
  trash[15]->setScale(0.7f);
  trash[17]->setFlippedX(true);
  trash[18]->setRotation(45);
  trash[19]->setRotation(30);
  trash[20]->setRotation(90);
  balls[4]->setTexture("minigame_basketball.png");
  balls[4]->setScale(d.fx * 0.4f, d.fy * 0.4f);
  // Marked as already in the basket, so until the third ball has landed this one only clicks. Its
  // tag goes from kIn to kPumpArmed, then to kPushed when the popup opens, and back to kIn when it
  // is dropped in.
  balls[4]->setTag(kIn);

  // The sticker board's four pictures.
  const char* const boardFiles[kBoardItems + 1] = {"", "ground_vollyball_1.png", "ground_cleaning_sticker_4.png",
                                                   "ground_use_2.png", "ground_vollyball_2.png"};
  const Vec2 boardSpots[kBoardItems + 1] = {{}, {779, 612}, {778, 638}, {772, 497}, {782, 421}};
  for (int i = 1; i <= kBoardItems; ++i) {
    board_items[i] = add_sprite(this, "minigame_basketball.png", Vec2(0, 0));
    board_items[i]->setTexture(boardFiles[i]);
    board_items[i]->setPosition(d.at(boardSpots[i]));
  }
  board_items[1]->setRotation(-35);
  board_items[1]->setScale(0.8f * d.u());
  // The sticker's place stays empty until stickerReport1 shows it with the chosen picture.
  board_items[2]->setVisible(false);
  board_items[3]->setScale(0.8f * d.u());
  board_items[4]->setRotation(-90);

  // The basket and the dustbin, waiting off screen.
  basket = add_sprite(this, "Ball_backet_front.png", Vec2(1500, 158));
  // The basket is drawn in two parts: its own sprite is the front, and this child at -1 is the
  // back. A ball added later, also at -1, ends up between the two.
  basket_back = add_sprite(basket, "Ball_backet_back.png", Vec2(118, 103), Placement().atZ(-1).windowPoint());
  dustbin = add_sprite(this, "CR_dustbin.png", Vec2(1500, 174), Placement().atZ(4).scaled(0.5f));
  dustbin_front = add_sprite(dustbin, "CR_dustbinFront.png", Vec2(110, 241), Placement().atZ(-1).windowPoint());
  trash_label = Label::createWithTTF("20", "cars.ttf", 80);
  trash_label->setColor(Color3B::BLACK);
  trash_label->setPosition(106, 164);
  dustbin->addChild(trash_label, 30);
  dustbin_phase::Config bin;
  bin.dragOffset = Vec2(0, 80);
  bin.heldZ = 1000;
  bin.dropPoint = Vec2(106, 265);
  bin.binZ = -1;
  litter.setUp(bin, dustbin, trash_label);
  // Pieces are handed over in the order of their numbers, because pickTrash and dropTrash call the
  // helper with that same k.
  for (int k = 1; k <= kTrash; ++k) litter.addPiece(trash[k], trash_spots[k]);

  // The tools, the paint pot and the particles.
  for (int t = 1; t <= kTools + 1; ++t) tool_homes[t] = d.at(kToolHomes[t]);
  for (int t = 1; t <= kTools; ++t) {
    // Tools wait at x = 1500, and the end of an earlier phase sends each to its home. Being off
    // screen is what keeps a tool locked, since the pick test looks only at its box and its
    // running actions.
    tools[t] = add_sprite(this, "ground_panel_tool_thumb_1.png", Vec2(1500, kToolHomes[t].y));
    tools[t]->setTexture(t <= 3 ? numbered("ground_panel_tool_thumb_%d.png", t) : std::string("spanch_thamb.png"));
    if (t <= 3) tools[t]->setAnchorPoint(Vec2(0.8f, 0.8f));
  }
  dust_particle = ParticleSystem::create("Dust_Particle_Castle.plist");
  dust_particle->setPosition(tools[1]->getContentSize().width / 2, 0);
  tools[1]->addChild(dust_particle, -1);
  dust_particle->stopSystem();
  bubble_particle = ParticleSystem::create("bubblesSoap.plist");
  bubble_particle->setPosition(d.at(601, 306));
  bubble_particle->setScale(d.fx, d.fy);
  addChild(bubble_particle, 10);
  bubble_particle->stopSystem();
  brush_particle = ParticleSystem::create("brushColoring.plist");
  brush_particle->setPosition(d.at(601, 306));
  brush_particle->setScale(d.fx, d.fy);
  addChild(brush_particle, 100);
  brush_particle->stopSystem();
  paint_pot = add_sprite(this, "color_doll.png", Vec2(1500, kToolHomes[5].y));
  // Stands for the working edge of whichever tool is held. dragTool places and sizes it, and only
  // its bounding box is used.
  contact_dot = add_sprite(this, "dummy_dot.png", Vec2(527, 397), Placement().atZ(-2000).scaled(1.5f));

  std::vector<Vec2> probePoints;
  for (int i = 1; i <= kProbes; ++i) probePoints.push_back(d.at(kCourtProbes[i]));
  probes.create(this, probePoints, -1000);
  for (int i = 1; i <= kProbes; ++i) {
    probe(i)->setScale(0.6f);
    probe(i)->setColor(Color3B::BLACK);
  }
  for (int t = kWiper; t <= kSponge; ++t)
    stamps[t] = erase_layer::Brush("dummy_dot.png", kStampScale[t], kContactOffset[t], erase_layer::kErase);

  scene_frame::start_frame(this, false);
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().atZ(-100));
  // A cancelled touch parks the probe, then ends like a lift.
  scene_frame::bind_touches_cancel_then_ended(this, &ground_cleaning::onTouchesCanceled);
  basket_in();
  scene_frame::squeeze(this);
  return true;
}

void ground_cleaning::onKeyReleased(KeyCode, Event*) {}
void ground_cleaning::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_cleaning::viewScale(float) {}
void ground_cleaning::Touch_Enable(float) { input(true); }
void ground_cleaning::Touch_Disable() { input(false); }
void ground_cleaning::Tap_Sound() { play("tap button.ogg"); }
void ground_cleaning::appriciation() { play_random_appriciation(); }
void ground_cleaning::wrong_appriciation() { play_random_wrong_appriciation(); }

Vec2 ground_cleaning::viewToRoom(Vec2 view) const {
  return convertToNodeSpace(Director::getInstance()->convertToGL(view));
}

Rect ground_cleaning::roomBox(const Node* node) const {
  // A ball in the basket has its box in the basket's coordinates, while the touch is in the
  // room's. Two opposite corners are carried through world space and the box is rebuilt from them;
  // taking the minimum and the absolute difference keeps the size positive even if a parent is
  // mirrored.
  const Rect box = node->getBoundingBox();
  const Node* parent = node->getParent();
  if (!parent || parent == this) return box;
  const Vec2 a = convertToNodeSpace(parent->convertToWorldSpace(box.origin));
  const Vec2 b = convertToNodeSpace(parent->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY())));
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// --- balls and the basket ------------------------------------------------------------------------

void ground_cleaning::basket_in() {
  const Design d;
  basket->runAction(
      Spawn::create(MoveTo::create(0.5f, d.at(877, 158)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  basket_object_effect();
  if (ground_cleaning_hand) ground_cleaning_hand->OneWayMove(ball_spots[1], d.at(kBasketHint), 45, 0.6f, 0.5f, kEndless);
}

void ground_cleaning::basket_object_effect() {
  const Design d;
  // Ball 4 is left out, as it must be pumped first. The pulse never ends by itself, so balls 1 to
  // 3 have a running action and onTouchesBegan cannot demand stillness of a ball as it does of a
  // tool.
  for (int n = 1; n <= 3; ++n) balls[n]->runAction(RepeatForever::create(pulse(d)));
}

void ground_cleaning::basket_out(float) {
  const Design d;
  basket->runAction(MoveTo::create(0.5f, d.at(1500, 158)));
  // The basket needs 0.5 s to leave, so the bin starts just after it has gone. Counted from the
  // fourth ball, input stays off for 1.0 + 0.6 + 0.5 = 2.1 s.
  scheduleOnce(&ground_cleaning::dustbin_in, 0.6f);
  ball_index = 0;
}

void ground_cleaning::dustbin_in(float) {
  const Design d;
  dustbin->runAction(
      Spawn::create(MoveTo::create(0.5f, d.at(877, 174)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  dustbin_object_effect();
  if (ground_cleaning_hand) ground_cleaning_hand->OneWayMove(trash_spots[1], d.at(kBinHint), 180, 0.6f, 0.5f, kEndless);
  scheduleOnce(&ground_cleaning::Touch_Enable, 0.5f);
}

void ground_cleaning::dustbin_object_effect() {
  const Design d;
  for (int k = 1; k <= kTrash; ++k) trash[k]->runAction(RepeatForever::create(pulse(d)));
}

void ground_cleaning::dustbin_out(float) {
  const Design d;
  dustbin->runAction(MoveTo::create(0.5f, d.at(1500, 174)));
  // dropTrash leaves this index set, and the move handler looks at it before tool_index. It has to
  // be 0 before the broom can be used: this runs 1.0 s after the last piece, and the broom arrives
  // at 1.5 s.
  trash_index = 0;
}

// Points at the lowest-numbered ball or piece not yet put away. Ball 4 is not covered: its arrow
// comes from dropBall and its hand from pumpReport2.
void ground_cleaning::checkIndication() {
  if (!ground_cleaning_hand) return;
  const Design d;
  if (!balls_done) {
    for (int n = 1; n <= 3; ++n) {
      if (balls[n]->getTag() != kIn) {
        ground_cleaning_hand->OneWayMove(ball_spots[n], d.at(kBasketHint), 45, 0.6f, 0.5f, kEndless);
        return;
      }
    }
  } else if (!trash_done) {
    for (int k = 1; k <= kTrash; ++k) {
      if (trash[k]->getTag() != kIn) {
        ground_cleaning_hand->OneWayMove(trash_spots[k], d.at(kBinHint), 180, 0.6f, 0.5f, kEndless);
        return;
      }
    }
  }
}

// --- touches -----------------------------------------------------------------------------------

bool ground_cleaning::onTouchesBegan(Touch* touch, Event*) {
  touch_point = viewToRoom(touch->getLocationInView());
  touch_probe->setPosition(touch_point);

  // Ball 1, tool 1, ball 2, tool 2, ... : the first that holds picks.
  int ball = 0, tool = 0;
  // One index runs over balls and tools together, so there must be at least as many tools as
  // balls. At equal number the ball wins, and a tool still sliding is passed over.
  for (int i = 1; i <= kBalls && !ball && !tool; ++i) {
    if (roomBox(balls[i]).containsPoint(touch_point)) {
      ball = i;
    } else if (tools[i]->getBoundingBox().containsPoint(touch_point) && tools[i]->getNumberOfRunningActions() == 0) {
      tool = i;
    }
  }
  if (ball) {
    pickBall(ball);
    // Before it is pumped, this ball may just have opened the popup, so the same touch must not go
    // on to the litter, the board or the net.
    if (ball == 4 && !ball_pumped) return true;
  } else if (tool) {
    pickTool(tool);
  }

  // Litter, once the balls are in and the pump has been used, while neither basket nor bin moves.
  if (ball_pumped && balls_done && dustbin->getNumberOfRunningActions() == 0 &&
      basket->getNumberOfRunningActions() == 0) {
    // Litter is tested with the probe's box and not a point, so a touch slightly beside a small
    // piece still takes it. If several pieces overlap, the lowest number is picked.
    const Rect probeBox = touch_probe->getBoundingBox();
    for (int k = 1; k <= kTrash; ++k) {
      if (trash[k]->getTag() != kIn && trash[k]->getBoundingBox().intersectsRect(probeBox)) {
        pickTrash(k);
        break;
      }
    }
  }

  // The sticker board.
  if (board_items[1]->getTag() == kIn) {
    // Picture 1 carries the lock for the whole board: Water_Move sets kIn when the last pile has
    // gone. A touch on any of the pictures opens the popup, and kPushed then keeps it from opening
    // twice.
    for (int i = 1; i <= kBoardItems; ++i) {
      if (!board_items[i]->getBoundingBox().containsPoint(touch_point)) continue;
      if (ground_cleaning_hand) ground_cleaning_hand->HideArrow();
      play("tap button.ogg");
      Director::getInstance()->pushScene(ground_gall_popup::createScene());
      board_items[1]->setTag(kPushed);
      runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { stickerReport1(); }),
                                 DelayTime::create(0.5f), CallFunc::create([this] { stickerReport2(); }), nullptr));
      break;
    }
  }

  // The torn net.
  if (net_spot->getTag() == kNetArmed && net_spot->getBoundingBox().containsPoint(touch_point)) {
    // Changed from kNetArmed, which the end of the sponge step sets, so the net popup opens only
    // once.
    net_spot->setTag(kNetPushed);
    play("tap button.ogg");
    if (ground_cleaning_hand) ground_cleaning_hand->HideArrow();
    Director::getInstance()->pushScene(ground_jali_repair::createScene());
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { netReport1(); }),
                               DelayTime::create(1.0f), CallFunc::create([this] { netReport2(); }), nullptr));
  }
  return true;
}

void ground_cleaning::onTouchesMoved(Touch* touch, Event*) {
  touch_point = viewToRoom(touch->getLocationInView());
  touch_now = touch->getLocationInView();
  touch_before = touch->getPreviousLocationInView();
  if (!is_holding) return;
  // The order matters: a ball index or litter index left above 0 would swallow the moves meant for
  // a tool. Balls are shown 80 above the finger so that it does not hide them.
  if (ball_index >= 1) {
    balls[ball_index]->setPosition(touch_point + Vec2(0, 80));
  } else if (trash_index >= 1) {
    litter.drag(touch_point);
  } else if (tool_index >= 1) {
    dragTool();
  }
}

void ground_cleaning::onTouchesEnded(Touch* touch, Event*) {
  touch_point = viewToRoom(touch->getLocationInView());
  if (ground_cleaning_setting) ground_cleaning_setting->Show_Panal();
  // This much happens even when nothing is held, because a wiping or broom step may have ended
  // with the finger still down and the sound still playing.
  AudioEngine::getInstance()->stopEffect(clip_id);
  touch_probe->setPosition(kParking);
  if (!is_holding) return;
  if (ball_index >= 1) {
    dropBall();
  } else if (trash_index >= 1) {
    dropTrash();
  } else if (tool_index >= 1) {
    releaseTool();
  }
}

void ground_cleaning::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

void ground_cleaning::pickBall(int n) {
  play("tap button.ogg");
  Sprite* ball = balls[n];
  if (!ball_pumped && n == 4) {
    // Only the state set after the third ball opens the pump. Before that, and after the popup has
    // been pushed, a touch makes the click and nothing more.
    if (ball->getTag() == kPumpArmed) {
      ball->setTag(kPushed);
      if (ground_cleaning_hand) ground_cleaning_hand->HideArrow();
      Director::getInstance()->pushScene(ground_ball_repair::createScene());
      runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { pumpReport1(); }),
                                 DelayTime::create(1.0f), CallFunc::create([this] { pumpReport2(); }), nullptr));
    }
    return;
  }
  // A ball already in the basket only clicks: it is never taken in hand, and it does not become
  // the handled ball (which would take over the litter's and the tools' moves).
  if (ball->getTag() == kIn) return;
  ball_index = n;
  if (ground_cleaning_setting) ground_cleaning_setting->Hide_Panal();
  if (ground_cleaning_hand) ground_cleaning_hand->HideHand();
  is_holding = true;
  // Kept for a missed drop, where dropBall gives the ball its old depth back.
  saved_z = ball->getLocalZOrder();
  ball->setLocalZOrder(100);
  ball->setTexture(numbered("ground_ball_use_%d.png", n));
  const Design d;
  if (ground_cleaning_hand) ground_cleaning_hand->ArrowHint(d.at(kBasketArrow), 0, 0, 0.4f, kEndless);
}

void ground_cleaning::dropBall() {
  const Design d;
  const int n = ball_index;
  Sprite* ball = balls[n];
  if (ball->getBoundingBox().intersectsRect(mapped(d, kBasketStrip)) && ball->getTag() != kIn) {
    play("Puzzle Put.ogg");
    if (ground_cleaning_hand) ground_cleaning_hand->HideArrow();
    // The extra reference keeps the ball alive between leaving the room and entering the basket;
    // without it, removal could free it. It is given back once the basket holds its own.
    ball->retain();
    ball->removeFromParent();
    basket->addChild(ball, -1);
    ball->release();
    // From here on the numbers are in the basket's space. The ball starts at (118, 150) and lands
    // at a random x from 90 to 140 and y from 100 to 120.
    ball->setPosition(118, 150);
    jump_target[0] = 90 + int(Random::randU32() % 51);
    jump_target[1] = 100 + int(Random::randU32() % 21);
    ball->runAction(Spawn::create(
        JumpTo::create(0.3f, Vec2(float(jump_target[0]), float(jump_target[1])), 20, 1), RotateBy::create(0.3f, 180),
        nullptr));
    ball->setTag(kIn);
    if (ground_cleaning_hand) ground_cleaning_hand->Particle(d.at(kBasketSparkle), 0.2f, false);
    is_holding = false;
    ball_index = 0;
    // The same counter is used for the litter afterwards, so it has to be back at 0 when the
    // fourth ball is in; otherwise the litter phase would end four pieces early.
    ++done_count;
    checkIndication();
    if (done_count == 3) {
      // Replaces the kIn given in init, so the next touch on ball 4 opens the pump.
      balls[4]->setTag(kPumpArmed);
      if (ground_cleaning_hand) ground_cleaning_hand->ArrowHint(d.at(kPumpArrow), 0, 0.6f, 0.4f, kEndless);
    }
    if (done_count >= 4) {
      balls_done = true;
      input(false);
      scheduleOnce(&ground_cleaning::basket_out, 1.0f);
      done_count = 0;
    }
    return;
  }
  ball->setLocalZOrder(saved_z);
  ball->setPosition(ball_spots[n]);
  // A missed ball gets its resting picture again. For ball 4 that is picture 3, the last frame
  // pumpReport1 plays.
  ball->setTexture(n <= 3 ? numbered("ground_ball_thumb_%d.png", n) : std::string("minigame_basketball_3.png"));
  if (ground_cleaning_hand) ground_cleaning_hand->HideArrow();
  is_holding = false;
  ball_index = 0;
}

// --- litter --------------------------------------------------------------------------------------

void ground_cleaning::pickTrash(int k) {
  if (ground_cleaning_setting) ground_cleaning_setting->Hide_Panal();
  if (ground_cleaning_hand) ground_cleaning_hand->HideHand();
  play("tap button.ogg");
  trash_index = k;
  // Read before lift, since the helper is set up with a depth of its own for a held piece.
  saved_z = trash[k]->getLocalZOrder();
  litter.lift(k);
  is_holding = true;
  const Design d;
  if (ground_cleaning_hand) ground_cleaning_hand->ArrowHint(d.at(kBinArrow), 0, 0, 0.5f, kEndless);
}

void ground_cleaning::dropTrash() {
  const Design d;
  const int k = trash_index;
  Sprite* piece = trash[k];
  if (piece->getBoundingBox().intersectsRect(mapped(d, kDustbinMouth)) && piece->getTag() != kIn) {
    if (ground_cleaning_hand) ground_cleaning_hand->HideArrow();
    play("Trash_Object.ogg");
    // Two counters run against each other: this one feeds the label, while done_count, counting
    // up, decides the end of the phase.
    --trash_left;
    trash_label->runAction(Sequence::create(ScaleTo::create(0.3f, 1.2f * d.fx, 1.2f * d.fy),
                                            ScaleTo::create(0.1f, d.fx, d.fy), nullptr));
    char text[16];
    // Sixteen characters hold any 32-bit number with its sign, so the text is not cut.
    std::snprintf(text, sizeof text, "%d", trash_left);
    trash_label->setString(text);
    // Has to come before the jump, whose target is given in the bin's coordinates: x from 40 to
    // 170 and y from 100 to 150.
    litter.moveIntoBin(k);
    jump_target[0] = 40 + int(Random::randU32() % 131);
    jump_target[1] = 100 + int(Random::randU32() % 51);
    piece->runAction(Spawn::create(
        JumpTo::create(0.3f, Vec2(float(jump_target[0]), float(jump_target[1])), 20, 1), RotateBy::create(0.3f, 180),
        ScaleTo::create(0.3f, 0.5f), nullptr));
    piece->setTag(kIn);
    if (ground_cleaning_hand) {
      ground_cleaning_hand->HideArrow();
      ground_cleaning_hand->Particle(d.at(kBasketSparkle), 0.2f, false);
    }
    is_holding = false;
    ++done_count;
    checkIndication();
    if (done_count >= kTrash) {
      trash_done = true;
      // The bin begins to leave after 1.0 s, at the same moment as the broom starts in.
      scheduleOnce(&ground_cleaning::dustbin_out, 1.0f);
      tools[kBroom]->runAction(Sequence::create(
          DelayTime::create(1.0f),
          Spawn::create(MoveTo::create(0.5f, tool_homes[kBroom]), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
          nullptr));
      if (ground_cleaning_hand)
        ground_cleaning_hand->show_hint(Vec2(tool_homes[kBroom].x, tool_homes[kBroom].y - 45), "Animation_2", 0.15f,
                                        1.5f);
      done_count = 0;
    }
    return;
  }
  // On a miss the piece takes its old depth and place again. It keeps its untagged state and can
  // be picked anew.
  piece->setLocalZOrder(saved_z);
  piece->setPosition(trash_spots[k]);
  if (ground_cleaning_hand) ground_cleaning_hand->HideArrow();
  is_holding = false;
}

// --- popups' report-backs ------------------------------------------------------------------------

void ground_cleaning::pumpReport1() {
  if (ground_cleaning_setting) ground_cleaning_setting->change_sound_bnt();
  // Input is off from here until pumpReport2, 1.0 s later. The three frames of 0.2 s take 0.6 s
  // and are over by then.
  input(false);
  std::vector<std::string> frames;
  for (int i = 1; i <= 3; ++i) frames.push_back(numbered("minigame_basketball_%d.png", i));
  balls[4]->runAction(Animate::create(Animation::create(frames, 0.2f, 1)));
  if (ground_cleaning_hand) ground_cleaning_hand->Particle(balls[4]->getPosition(), 1.0f, false);
  // From now on pickBall treats ball 4 like the others, and together with balls_done this opens
  // the litter.
  ball_pumped = true;
}

void ground_cleaning::pumpReport2() {
  const Design d;
  if (ground_cleaning_hand) ground_cleaning_hand->OneWayMove(ball_spots[4], d.at(kBasketHint), 45, 0.6f, 0.5f, kEndless);
  input(true);
}

void ground_cleaning::stickerReport1() {
  const Design d;
  if (ground_cleaning_setting) ground_cleaning_setting->change_sound_bnt();
  board_items[1]->runAction(RotateTo::create(0.2f, 0));
  board_items[1]->setPosition(d.at(780, 635));
  board_items[2]->setVisible(true);
  // which_Sticker is read when this runs, not when the popup is pushed, so a choice made in
  // between is used.
  board_items[2]->setTexture(numbered("ground_cleaning_sticker_%d.png", which_Sticker));
  board_items[3]->setPosition(d.at(772, 497));
  board_items[4]->runAction(RotateTo::create(0.2f, 0));
  board_items[4]->setPosition(d.at(751, 575));
  if (ground_cleaning_hand) ground_cleaning_hand->Particle(d.at(748, 576), 0, false);
}

void ground_cleaning::stickerReport2() {
  // The wiper comes in here and nowhere else, so the wiping steps cannot start before the sticker
  // board has been visited.
  tools[kWiper]->runAction(
      Spawn::create(MoveTo::create(0.5f, tool_homes[kWiper]), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  if (ground_cleaning_hand)
    ground_cleaning_hand->show_hint(Vec2(tool_homes[kWiper].x, tool_homes[kWiper].y - 45), "Animation_2", 0.15f, 1.0f);
}

void ground_cleaning::netReport1() {
  const Design d;
  if (ground_cleaning_setting) ground_cleaning_setting->change_sound_bnt();
  net->setTexture("basketball_net_final.png");
  if (ground_cleaning_hand) ground_cleaning_hand->Particle(d.at(333, 500), 0.1f, false);
}

void ground_cleaning::netReport2() {
  const Design d;
  if (ground_cleaning_hand) ground_cleaning_hand->Particle(d.centre(), 0, true);
  // The end of the chain: the room is reported complete through the settings panel, provided that
  // it exists.
  if (ground_cleaning_setting) ground_cleaning_setting->levelComplete_Setting();
}

// --- the tool steps ------------------------------------------------------------------------------

void ground_cleaning::pickTool(int t) {
  const Design d;
  Sprite* tool = tools[t];
  if (ground_cleaning_setting) ground_cleaning_setting->Hide_Panal();
  is_holding = true;
  tool_index = t;
  play("tap button.ogg");
  saved_z = tool->getLocalZOrder();
  tool->setLocalZOrder(1000);
  if (ground_cleaning_hand) {
    ground_cleaning_hand->HideHand();
    ground_cleaning_hand->hide_hint();
  }
  switch (t) {
    case kBroom:
      tool->stopAllActions();
      tool->runAction(wiggle());
      if (ground_cleaning_hand)
        ground_cleaning_hand->OneWayMove(pile_spots[1], Vec2(-50, pile_spots[1].y), 0, 0, 0.4f, kEndless);
      break;
    case kWiper:
      tool->stopAllActions();
      // Starts the wiggle from a level position; without this, a tilt left by an interrupted
      // wiggle would be carried into the next one.
      tool->setRotation(0);
      tool->runAction(wiggle());
      if (ground_cleaning_hand) ground_cleaning_hand->OneWayMove(d.at(689, 362), d.at(222, 240), 0, 0, 0.4f, kEndless);
      break;
    case kBrush:
      line_hint->stopAllActions();
      line_hint->runAction(RepeatForever::create(
          Sequence::create(FadeTo::create(0.2f, 50), FadeTo::create(0.2f, 100), nullptr)));
      // releaseTool hides the brush's particles, so a new pick has to show them again.
      brush_particle->setVisible(true);
      if (!lines_ready) {
        // The green goes into the texture before the lines are shown, so they appear covered and
        // the brush uncovers them. lines_ready limits this to the first pick; loading again would
        // cover the finished lines and restore every dot while probe_count kept its value.
        erase_texture->drawNode(court_green_back);
        lines_ready = true;
        dumy_white_line_pos();
        court_lines->setVisible(true);
      }
      break;
    case kSponge:
      if (!net_ready) {
        // Copied first and hidden afterwards, because a hidden node would leave the texture empty.
        erase_texture->drawNode(net_dirt);
        net_dirt->setVisible(false);
        change_dummy_pos();
        net_ready = true;
      }
      break;
    default:
      break;
  }
}

void ground_cleaning::dragTool() {
  const Design d;
  Sprite* tool = tools[tool_index];
  switch (tool_index) {
    case kBroom:
      tool->setPosition(touch_point);
      contact_dot->setPosition(touch_point + kContactOffset[kBroom]);
      for (int i = 1; i <= kPiles; ++i) {
        // A pile already on the move is left alone, so the broom shifts it one push at a time and
        // not once for every touch event.
        if (dirt_piles[i]->getNumberOfRunningActions() == 0 &&
            dirt_piles[i]->getBoundingBox().intersectsRect(contact_dot->getBoundingBox())) {
          if (ground_cleaning_hand) ground_cleaning_hand->HideHand();
          Water_Move(i);
          if (!is_holding) return;  // the step ended
        }
      }
      break;
    case kWiper:
      contact_dot->setScaleX(7);
      tool->setPosition(touch_point);
      contact_dot->setPosition(touch_point + kContactOffset[kWiper]);
      // The bounding box of a turned sprite is the upright box around it, so the tilt makes the
      // tested area taller than the dot itself.
      contact_dot->setRotation(20);
      // The stroke comes before the count, here and for the other two tools: probePass may end the
      // step and clear the texture, and a stroke after that would work on an empty one.
      Render_Move();
      probePass(kProbes);
      break;
    case kBrush:
      tool->setPosition(touch_point);
      contact_dot->setScale(3 * d.fx, 3 * d.fy);
      contact_dot->setPosition(touch_point + kContactOffset[kBrush]);
      Render_Move1();
      brush_particle->setPosition(touch_point + kContactOffset[kBrush]);
      probePass(kLineProbes);
      break;
    case kSponge:
      tool->setPosition(touch_point + kContactOffset[kSponge]);
      bubble_particle->setPosition(touch_point + kContactOffset[kSponge]);
      contact_dot->setScale(1.5f * d.fx, 1.5f * d.fy);
      contact_dot->setPosition(touch_point + kContactOffset[kSponge]);
      Render_Move2();
      probePass(kProbes);
      break;
    default:
      break;
  }
}

// Reached only while is_holding is still true. A tool whose step has ended is already sliding
// away, and lifting the finger must not put it back at its home.
void ground_cleaning::releaseTool() {
  Sprite* tool = tools[tool_index];
  tool->stopAllActions();
  tool->setLocalZOrder(saved_z);
  tool->setPosition(tool_homes[tool_index]);
  if (ground_cleaning_hand) ground_cleaning_hand->HideHand();
  if (tool_index == kBroom || tool_index == kWiper) tool->setRotation(0);
  if (tool_index == kBrush) {
    line_hint->stopAllActions();
    brush_particle->stopSystem();
    brush_particle->setVisible(false);
  }
  if (tool_index == kSponge) bubble_particle->stopSystem();
  is_holding = false;
}

void ground_cleaning::Water_Move(int index) {
  Sprite* pile = dirt_piles[index];
  // The sky is used as a timer for the sound: its empty action of 3.37 s blocks a restart until it
  // has run out. probePass uses the same sprite in the same way.
  if (sky->getNumberOfRunningActions() == 0) {
    clip_id = play_effect("WaterClean.ogg");
    sky->runAction(DelayTime::create(3.37f));
  }
  const Vec2 contact = contact_dot->getPosition();
  Vec2 p = pile->getPosition();
  if (pile->getNumberOfRunningActions() == 0) {
    // Left when the broom is right of the pile, down when it is above it: both at once.
    Vec2 to = p;
    // A pile at (317, 335) with the broom's contact at (330, 340) is sent to (267, 285) in 0.5 s.
    // With the contact left of the pile and below it, nothing moves.
    if (contact.x > p.x) to.x -= 50;
    if (contact.y > p.y) to.y -= 50;
    if (to != p) pile->runAction(MoveTo::create(0.5f, to));
  }
  // p is the place before this push. At design scale 1 a pile at x = 317 goes to 267, 217, 167 and
  // 117, and the fifth contact finds it within 140 and sends it out. The opacity of 254 marks it
  // as gone, so it is counted once and the test on y below cannot count it again.
  if (p.x <= 140 && pile->getOpacity() == 255) {
    pile->setOpacity(254);
    pile->stopAllActions();
    pile->runAction(Sequence::create(MoveTo::create(1.5f, Vec2(-500, p.y)), Hide::create(), nullptr));
    ++piles_out;
  }
  if (p.y <= 140 && pile->getOpacity() == 255) {
    pile->setOpacity(254);
    pile->stopAllActions();
    pile->runAction(Sequence::create(MoveTo::create(1.5f, Vec2(p.x, -500)), Hide::create(), nullptr));
    ++piles_out;
  }
  // Only a pile that was neither pushed nor sent out is still at rest here. It is held to x of at
  // most 653 and y of at most 400, so one at x = 699 moves to 653.
  if (pile->getNumberOfRunningActions() == 0) {
    if (p.x >= 653) p.x = 653;
    if (p.y >= 400) p.y = 400;
    pile->setPosition(p);
  }
  // Reached as soon as the last pile has been sent off, not when it has left the screen; scaling
  // all of them to 0 removes those still sliding. Lowering is_holding makes dragTool stop its loop
  // and keeps the lifted finger from calling releaseTool.
  if (piles_out >= kPiles) {
    const Design d;
    for (int i = 1; i <= kPiles; ++i) dirt_piles[i]->setScale(0);
    AudioEngine::getInstance()->stopEffect(clip_id);
    piles_out = 0;
    tools[kBroom]->stopAllActions();
    tools[kBroom]->runAction(MoveTo::create(0.3f, Vec2(1500, tool_homes[kBroom].y)));
    if (ground_cleaning_hand) {
      ground_cleaning_hand->Particle(d.centre(), 0.1f, false);
      ground_cleaning_hand->ArrowHint(d.at(746, 636), 0, 0.5f, 0.4f, kEndless);
    }
    board_items[1]->setTag(kIn);
    is_holding = false;
  }
}

void ground_cleaning::stroke(int t) {
  // Both points are converted from view to room coordinates here, so the three Render_Move methods
  // differ only in the brush they choose.
  stamps[t].stroke(erase_texture, viewToRoom(touch_now), viewToRoom(touch_before), nullptr);
}

void ground_cleaning::Render_Move() { stroke(kWiper); }
void ground_cleaning::Render_Move1() { stroke(kBrush); }
void ground_cleaning::Render_Move2() { stroke(kSponge); }

void ground_cleaning::probePass(int last) {
  const int step = tool_index;
  for (int i = 1; i <= last; ++i) {
    Sprite* p = probe(i);
    // Opacity is the dot's memory: 255 means not yet wiped, 0 means counted. A dot therefore
    // counts once however often the tool passes over it.
    if (p->getOpacity() != 255 || !p->getBoundingBox().intersectsRect(contact_dot->getBoundingBox())) continue;
    if (step == kWiper && ground_cleaning_hand) ground_cleaning_hand->HideHand();
    if (step == kBrush) brush_particle->resetSystem();
    if (step == kSponge) bubble_particle->resetSystem();
    if (sky->getNumberOfRunningActions() == 0) {
      clip_id = play_effect("sponge.ogg");
      sky->runAction(DelayTime::create(1.59f));
    }
    ++probe_count;
    p->setOpacity(0);
    // The threshold is chosen by tool, while the counter is shared. endWipingStep sets it to 0, so
    // no count is carried into the next tool.
    const int threshold = step == kWiper ? kWiperDone : step == kBrush ? kBrushDone : kSpongeDone;
    if (probe_count >= threshold) {
      endWipingStep();
      return;  // the rest of this move counts for nothing: the next step starts at 0
    }
  }
}

void ground_cleaning::endWipingStep() {
  const Design d;
  const int step = tool_index;
  Sprite* tool = tools[step];
  // Takes any of the three tools away to x = 1500 at the wiper's home height, in 0.4 s. Capturing
  // by reference is sound because the lambda is called only within this method.
  auto leave = [&]() {
    tool->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(0.2f, Vec2(1500, tool_homes[kWiper].y)),
                                     FadeTo::create(0, 0), CallFunc::create([] { input(true); }), nullptr));
  };
  if (step == kWiper) {
    leave();
    // The next tool waits until the old one has gone: that one is away after 0.4 s, and the brush
    // starts at 0.5 s and arrives at 1.0 s, together with the paint pot.
    tools[kBrush]->runAction(Sequence::create(
        DelayTime::create(0.5f),
        Spawn::create(MoveTo::create(0.5f, tool_homes[kBrush]), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
        nullptr));
    paint_pot->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, tool_homes[5]), nullptr));
    if (ground_cleaning_hand)
      ground_cleaning_hand->show_hint(Vec2(tool_homes[kBrush].x - 25, tool_homes[kBrush].y), "Animation_2", 0.15f,
                                      1.0f);
  } else if (step == kBrush) {
    brush_particle->setVisible(false);
    brush_particle->stopSystem();
    leave();
    paint_pot->runAction(
        Sequence::create(DelayTime::create(0.2f), MoveTo::create(0.5f, Vec2(1500, tool_homes[5].y)), nullptr));
    tools[kSponge]->runAction(Sequence::create(
        DelayTime::create(0.4f),
        Spawn::create(MoveTo::create(0.5f, tool_homes[kSponge]), SoundAction::create("Panel Entry.ogg", 0.5f),
                      nullptr),
        nullptr));
    if (ground_cleaning_hand) ground_cleaning_hand->OneWayMove(tool_homes[kSponge], d.at(289, 500), 45, 1.0f, 0.4f, kEndless);
    // The faint lines stop pulsing with the step, even with the finger still down.
    line_hint->stopAllActions();
    line_hint->setOpacity(0);
  } else if (step == kSponge) {
    bubble_particle->setVisible(false);
    bubble_particle->stopSystem();
    leave();
  }
  probe_count = 0;
  // Ends the drag under a finger that is still down; later moves and the lift then pass the
  // leaving tool by.
  is_holding = false;
  if (ground_cleaning_hand) ground_cleaning_hand->Particle(d.centre(), 0, false);
  // Whatever the strokes missed disappears with this, so the surface looks finished once the
  // threshold is met. It also leaves the texture empty for the picture the next tool draws into
  // it.
  erase_texture->clear(0, 0, 0, 0);
  if (step == kBrush) court_lines->setTexture("ground_bg_line_full.png");
  if (step == kSponge) {
    if (ground_cleaning_hand) ground_cleaning_hand->ArrowHint(d.at(335, 500), 0, 1.0f, 0.4f, kEndless);
    // Arms the torn net. Until now a touch on that spot was ignored by onTouchesBegan.
    net_spot->setTag(kNetArmed);
  }
}

void ground_cleaning::dumy_white_line_pos() {
  const Design d;
  // Only the first kLineProbes dots are moved and made countable again. probePass is called with
  // the same limit for the brush, so it never reads a dot beyond them.
  for (int i = 1; i <= kLineProbes; ++i) {
    probe(i)->setPosition(d.at(kLineProbeTable[i]));
    probe(i)->setOpacity(255);
  }
}

void ground_cleaning::change_dummy_pos() {
  const Design d;
  // Restores the full set for the sponge, including dots the line step had wiped or not used. It
  // must run before the first count of that step, which is why pickTool calls it on the first
  // pick.
  for (int i = 1; i <= kProbes; ++i) {
    probe(i)->setPosition(d.at(kNetProbes[i]));
    probe(i)->setOpacity(255);
  }
}
