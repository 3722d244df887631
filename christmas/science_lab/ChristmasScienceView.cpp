/*
 * Runs the science room from its mess to its decoration as one chain of jobs counted in progress.
 * Dust, misplaced objects and stand parts may be done in any order; the fifth point brings in the
 * brush, and endStep then passes the work on to the sponge, the water spray and the colour spray.
 * Three tap items raise progress to twelve, which arms the board, and from there board, light and
 * telescope arm one another through their tags. onTouchesBegan sorts a touch into held_kind, on
 * which the move and end handlers switch, but an open lens takes new touches first. setIndication
 * chooses the next hint from the same flags and tags.
 */
#include "christmas/science_lab/ChristmasScienceView.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "app/BridgeClass.h"
#include "app/Promova.h"
#include "christmas/science_lab/Christmas_BetteryView.h"
#include "christmas/science_lab/Christmas_BoardNumber.h"
#include "christmas/science_lab/Christmas_DurbinStar.h"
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
#include "qb/clipping_node.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* ChristmasScienceView_Setting = nullptr;
// init fills entries 1 to kHands and leaves entry 0 null, so code that walks this array has to
// allow for a null entry.
Hand_Indication* hnd_ScienceView[kScienceHands] = {};

// A point so far out that a sprite parked here can neither contain a touch nor meet anything in
// the room. The contact probe, the put-away objects and the used-up tools go there.
const Vec2 ChristmasScienceView::kParking(1e8f, 1e8f);

namespace {

using Room = ChristmasScienceView;

constexpr int kEndless = -1;
constexpr int kPraiseEvery = 3;
// The tidy-up gives 5 points: one for the whole dust set, one for the whole object set and one for
// each of three stand parts. Four tools and three tap items add 7 more, which makes 12. A change
// in the number of jobs must change these two values as well.
constexpr int kProgressTidy = 5, kProgressAll = 12;
const char* const kClick = "general_click.mp3";

// --- the tidy-up -------------------------------------------------------------------------------
const Vec2 kDustStarts[Room::kDust + 1] = {{},         {147, 209}, {447, 214}, {475, 322}, {86, 314},
                                           {763, 156}, {791, 545}, {265, 161}, {705, 294}};
const float kDustScales[Room::kDust + 1] = {0, 0.95f, 1, 1, 1, 0.8f, 1, 0.8f, 0.8f};
const Vec2 kObjectHomes[Room::kObjects + 1] = {{}, {335, 301}, {251, 384}, {351, 250},
                                               {405, 372}, {578, 475}, {877, 317}};
const Vec2 kPlaceMarks[Room::kObjects + 1] = {{}, {221, 637}, {513, 470}, {560, 467},
                                              {167, 492}, {204, 551}, {201, 492}};
const Vec2 kStandBase(578, 341);
const Vec2 kStandHomes[Room::kStandParts + 1] = {{}, {753, 209}, {106, 368}, {299, 227}};
const Vec2 kBinHintTarget(512, 94), kBinArrow(512, 140);
// The design is 1024 wide, so x = 1500 is beyond the right edge: the bin comes in from there and
// leaves the same way.
const Vec2 kBinStart(1500, 124), kBinArrival(512, 80), kBinExit(1500, 94);

// --- the tools ---------------------------------------------------------------------------------
struct ToolRow {
  const char* picture;
  Vec2 anchor;
  const char* particle;  // "" for none
  // Measured in the tool's own space, because the particle system becomes a child of the tool; it
  // is not passed through Design::at.
  Vec2 particleAt;
  // Where enterTool slides the tool the first time. It can differ from rest, to which dropTool
  // sends it after a release: the water spray enters at (930, 300) but rests at (945, 150).
  Vec2 entry;
  float entryTime;
  Vec2 rest;
};
// Indexed by tool number. Row 0 is a filler because the loops begin at kBrush, and the rows must
// stay in the order of the tool constants.
const ToolRow kTools[5] = {
    {},
    {"Chrm_CR_WebUse.png", {0.2f, 0}, "dust_particles_big.plist", {35, 130}, {900, 150}, 0.4f, {945, 150}},
    {"Chrm_SV_SpongeUse.png", {0.5f, 0.5f}, "", {}, {930, 300}, 0.2f, {930, 300}},
    {"Chrm_CR_WaterDirt.png", {0.5f, 0}, "fountain.plist", {97, 169}, {930, 300}, 0.2f, {945, 150}},
    {"Chrm_SV_WaterSpray.png", {0.5f, 0}, "spray.plist", {65, 132}, {920, 300}, 0.2f, {945, 150}},
};
const Vec2 kToolStart(1500, 150);
// The way from a spray's own position to the spot it cleans, in design units. moveTool scales it
// and puts the contact probe there, so dirt goes where the mist lands and not under the finger.
const Vec2 kWaterSprayReach(-30, 130), kColourSprayReach(-30, 110);

const Vec2 kWebAt[Room::kWebs + 1] = {{},         {860, 652}, {431, 604}, {124, 582}, {176, 588},
                                     {747, 460}, {313, 432}, {551, 415}, {865, 502}};
const Vec2 kFloorStainAt[Room::kFloorStains + 1] = {{},         {503, 282}, {327, 354}, {673, 366}, {773, 96},
                                                   {731, 178}, {65, 157},  {643, 191}, {507, 143}, {910, 163},
                                                   {914, 216}, {158, 356}};
const Vec2 kWallDirtAt[Room::kWallDirt + 1] = {{}, {645, 592}, {158, 432}, {301, 588}, {480, 401},
                                             {40, 576}, {486, 587}, {822, 482}};
const Vec2 kColourStainAt[Room::kColourStains + 1] = {{}, {452, 398}, {346, 415}, {637, 452}, {247, 544},
                                                     {182, 407}, {244, 457}, {41, 422}};

const Vec2 kTapItemAt[Room::kTapItems + 1] = {{}, {985, 432}, {366, 536}, {715, 707}};

// --- the lens ----------------------------------------------------------------------------------
const std::vector<Vec2> kLensProbeAt = {
    {317, 505}, {540, 427}, {473, 530}, {376, 335}, {500, 246}, {637, 521}, {547, 601}, {422, 420}, {507, 318},
    {420, 587}, {345, 413}, {646, 400}, {639, 275}, {745, 438}, {385, 239}, {301, 342}, {511, 649}, {640, 605},
    {707, 535}, {565, 518}, {482, 379}, {357, 588}, {279, 446}, {554, 202}, {600, 338}, {393, 499}, {432, 311},
    {684, 468}, {722, 335}, {439, 637}, {488, 470}, {621, 455}, {592, 641}, {704, 384}, {582, 277}};
const Vec2 kLensSpongeStart(920, 200), kLensSpongeRest(900, 150), kLensSpongeAway(1500, 512);
const Vec2 kStampOffset(0, 40);

// --- the decoration ----------------------------------------------------------------------------
decoration_panel::Config decorationConfig() {
  decoration_panel::Config c;
  c.categories = 3;
  c.options = 5;
  c.panelZ = 20;
  c.away = Vec2(0, -200);
  c.categoryBack = "Christmas_CR_DecorationPnl.png";
  c.categoryBackAt = Vec2(512, 60);
  c.categoryPicture = "Chrm_SV_DVItmBtn%d_1.png";
  c.categoryAt = {Vec2(300, 56), Vec2(530, 56), Vec2(760, 56)};
  c.optionBack = "Christmas_CR_DecorationPnl.png";
  c.optionBackAt = Vec2(512, 63);
  c.optionPicture = "Chrm_SV_DVItmBtn%d_%d.png";
  c.firstOptionsCategory = 1;
  c.optionAt = {Vec2(160, 55), Vec2(320, 55), Vec2(480, 55), Vec2(640, 55), Vec2(800, 55)};
  c.closePicture = "Christmas_SDV_Close.png";
  c.closeAt = Vec2(895, 128);
  c.clickSound = kClick;
  c.guardSeconds = 1;
  c.closeUsesGuard = true;
  c.pulseHalf = 0.3f;
  c.starsAt = Vec2(512, 512);
  c.starsZ = 3;
  return c;
}

// Scale to 1.1 and back in 0.4 s each, without end.
Action* toolPulse() {
  return RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, 1.1f), ScaleTo::create(0.4f, 1.0f), nullptr));
}

}  // namespace

Scene* ChristmasScienceView::createScene() { return scene_frame::create_scene<ChristmasScienceView>(); }

ChristmasScienceView* ChristmasScienceView::create() { return createAndInit<ChristmasScienceView>(); }

ChristmasScienceView::~ChristmasScienceView() {
  scene_frame::release_globals(this, ChristmasScienceView_Setting);
  // h is a reference to the array entry, so the global pointer itself is passed on and not a copy
  // of it.
  for (Hand_Indication*& h : hnd_ScienceView) scene_frame::release_globals(this, h);
}

bool ChristmasScienceView::init() {
  if (!Layer::init()) return false;
  const Design d;
  remaining = kDust;

  scene_frame::OverlayConfig overlay;  // the interstitial flag stays as the map left it
  overlay.how_open = 2;
  overlay.overlay_z = 1000;
  scene_frame::attach_overlay(this, overlay, ChristmasScienceView_Setting);
  overlay_ = ChristmasScienceView_Setting;
  for (int i = 1; i <= kHands; ++i) {
    hnd_ScienceView[i] = Hand_Indication::create();
    if (hnd_ScienceView[i]) addChild(hnd_ScienceView[i], 10);
  }
  hand_ = hnd_ScienceView[1];

  // The scene, back to front as it was built.
  add_sprite(this, "Chrm_SV_WindowBack.png", Vec2(911, 582), Placement().ownScale());
  window_star = add_sprite(this, "Chrm_SV_WindowStar.png", Vec2(512, 384), Placement().ownScale());
  // The star starts at (1102, 736), right of the 1024 wide design, slides to (824, 570) in 3 s and
  // waits 1 s before it jumps back, so one round takes 4 s.
  window_star->runAction(RepeatForever::create(Sequence::create(
      qb::Place::create(d.at(1102, 736)), MoveTo::create(3.0f, d.at(824, 570)), DelayTime::create(1.0f), nullptr)));
  snow = ParticleSystem::create("partSlowSnow.plist");
  snow->setPosition(d.at(512, 768));
  snow->setScale(d.fx, d.fy);
  // Snow and floor decoration have z-order 0 and the background has 1, so both are drawn behind
  // the background picture.
  addChild(snow, 0);
  snow->resetSystem();
  floor_decoration = add_sprite(this, "Chrm_SV_FlorUse1.png", Vec2(517, 245), Placement().ownScale());
  background = add_sprite(this, "Chrm_SV_BGUse1.png", Vec2(512, 384), Placement().ownScale().atZ(1));
  add_sprite(this, "Chrm_SV_BackItems.png", Vec2(512, 384), Placement().ownScale().atZ(1));
  add_sprite(this, "Chrm_SV_Stand2.png", Vec2(770, 464), Placement().ownScale().atZ(1));
  telescope = add_sprite(this, "Chrm_SV_Telesocpe.png", Vec2(821, 478), Placement().ownScale().atZ(1));
  add_sprite(this, "Chrm_SV_StandteleS.png", Vec2(821, 473), Placement().ownScale().atZ(1));
  add_sprite(this, "Chrm_SV_Benches.png", Vec2(512, 384), Placement().ownScale().atZ(1));
  add_sprite(this, "Chrm_SV_ItemOnBench.png", Vec2(512, 384), Placement().ownScale().atZ(1));
  add_sprite(this, "Chrm_SV_WindowLight.png", Vec2(512, 384), Placement().ownScale().atZ(1));
  top_decoration = add_sprite(this, "Chrm_SV_Use1_1.png", Vec2(512, 630), Placement().ownScale().atZ(2));
  // Stays hidden until the child picks an option of the first category; changeTextureItem then
  // shows it.
  top_decoration->setVisible(false);
  for (int n = 1; n <= kTapItems; ++n) {
    tap_items[n] = add_sprite(this, numbered("Chrm_SV_TapItemBfr%d.png", n), kTapItemAt[n], Placement().ownScale().atZ(1));
    tap_items[n]->setTag(0);  // inert until the colour step ends
  }
  for (int n = 1; n <= kWebs; ++n)
    webs[n] = add_sprite(this, numbered("Chrm_SV_WebDirt%d.png", n), kWebAt[n], Placement().ownScale().atZ(1));
  for (int j = 1; j <= kFloorStains; ++j) {
    floor_stains[j] = add_sprite(this, numbered("Chrm_SV_SongeDirt%d.png", j), kFloorStainAt[j], Placement().ownScale().atZ(1));
    // There are eleven floor stains but seven wall and seven colour stains, so rounds 8 to 11 add
    // a floor stain alone. The one test serves both smaller groups and relies on kWallDirt and
    // kColourStains being equal.
    if (j > kWallDirt) continue;
    wall_dirt[j] = add_sprite(this, numbered("Chrm_SV_SprayDirt%d.png", j), kWallDirtAt[j], Placement().ownScale().atZ(1));
    colour_stains[j] = add_sprite(this, numbered("Chrm_SV_ColorDirt%d.png", j), kColourStainAt[j], Placement().ownScale().atZ(1));
  }
  for (int n = 1; n <= kDust; ++n) {
    dust_starts[n] = d.at(kDustStarts[n]);
    dust[n] = add_sprite(this, numbered("canteen_fridge_dirt_%d.png", n), kDustStarts[n],
                         Placement().ownScale().scaled(kDustScales[n]).atZ(1));
    // The same sprite is known in two places: litter handles its drag and drop, while the hint
    // rule in setIndication looks at dust[n] and dust_starts[n].
    litter.addPiece(dust[n], dust_starts[n]);
  }
  for (int n = 1; n <= kObjects; ++n) {
    object_homes[n] = d.at(kObjectHomes[n]);
    objects[n] = add_sprite(this, numbered("Chrm_SV_ResetItem%d.png", n), kObjectHomes[n], Placement().ownScale().atZ(1));
    place_marks[n] = add_sprite(this, numbered("Chrm_SV_ResetItemO%d.png", n), kPlaceMarks[n], Placement().ownScale().atZ(1));
    // The mark is hidden by opacity, not by setVisible. pickObject raises it to 150 while the
    // object is held, and a right drop leaves it at 255 in place of the object.
    place_marks[n]->setOpacity(0);
  }
  stand_base = add_sprite(this, "Chrm_SV_Pummble.png", kStandBase, Placement().atZ(2));
  // The parts share z-order 2, so the one added last lies on top: part 2, then 3, then 1.
  // onTouchesBegan tries them as 2, 3, 1 so that the uppermost part under the finger is taken;
  // keep the two lists in step.
  for (int p : {1, 3, 2}) {
    stand_homes[p] = d.at(kStandHomes[p]);
    stand_parts[p] = add_sprite(this, numbered("Chrm_SV_Pumble%d.png", p), kStandHomes[p], Placement().atZ(2));
  }
  // One above the base and the parts, so a part dropped on the base at z-order 2 sits between the
  // base and this cover.
  stand_cover = add_sprite(this, "Chrm_SV_PummbleUP.png", kStandBase, Placement().atZ(3));
  board = add_sprite(this, "Chrm_SV_Board.png", Vec2(571, 649), Placement().atZ(2));
  light = add_sprite(this, "Chrm_SV_LightOff.png", Vec2(548, 205), Placement().atZ(2));

  // The text 8 agrees with the eight dust pieces; if kDust changes, this must change with it.
  const christmas_dustbin::Bin bin = christmas_dustbin::add(this, kBinStart, "8");
  dustbin = bin.bin;
  bin_front = bin.front;
  bin_counter = bin.counter;
  dustbin_phase::Config binConfig = christmas_dustbin::rules();
  binConfig.heldZ = 30;
  // setIndication takes an opacity of 255 to mean a piece still waiting, so the opacity given to
  // thrown pieces must be a different value.
  binConfig.thrownOpacity = kThrownOpacity;
  binConfig.missHome = [this] { setIndication(); };
  litter.setUp(binConfig, dustbin, bin_counter);

  // An unseen contact patch for the sponge and the two sprays: its bounding box is what their dirt
  // checks test. It is parked whenever no tool is in use, and it works while invisible because the
  // checks ask for its box alone.
  tool_probe = Sprite::create("CloseNormal.png");
  tool_probe->setScale(1.8f * d.fx, 1.8f * d.fy * ScaleXY);
  tool_probe->setPosition(kParking);
  tool_probe->setVisible(false);
  addChild(tool_probe, -55);
  for (int t = kBrush; t <= kColourSpray; ++t) {
    const ToolRow& row = kTools[t];
    tools[t] = add_sprite(this, row.picture, kToolStart, Placement().atZ(10));
    tools[t]->setAnchorPoint(row.anchor);
    tools[t]->setOpacity(255);
    // The sponge's row has an empty name and gets no particle system, which is why endStep tests
    // the pointer before it stops one.
    if (*row.particle) {
      ParticleSystem* p = ParticleSystem::create(row.particle);
      p->setPosition(row.particleAt);
      p->setScale(d.fx, d.fy);
      tools[t]->addChild(p, -1);
      // Stopped at once so that nothing is emitted while the tool waits off screen; pickTool
      // starts the sprays' particles and rubPass the brush's.
      p->stopSystem();
      tool_particles[t] = p;
    }
  }
  // Used without a test, so the colour spray's row in kTools must always name a particle file.
  tool_particles[kColourSpray]->setPositionType(ParticleSystem::PositionType::Grouped);
  tool_particles[kColourSpray]->setAngle(160);
  // The wiggle, one round in 0.4 s, starts here and goes on through picks and drops, since
  // pickTool leaves the brush's actions running.
  tools[kBrush]->runAction(RepeatForever::create(Sequence::create(RotateTo::create(0.1f, -5), RotateTo::create(0.1f, 0),
                                                                  RotateTo::create(0.1f, 5), RotateTo::create(0.1f, 0),
                                                                  nullptr)));

  // Spawn runs both together, so the entry sound starts with the bin's slide and not after it.
  dustbin->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.2f, d.at(kBinArrival))),
                                   CallFunc::create([this] { ToolEntry(); }), nullptr));
  if (hand()) hand()->OneWayMove(dust_starts[1], d.at(kBinHintTarget), -30, 1.0f, 0.5f, kEndless);

  scene_frame::start_frame(this);
  // Made now, hidden, rather than 0.2 s and 1 s in: every touch looks into both.
  createDurbinLayer();
  initiateDecoration();
  Promova::hideBannerAds();
  isBannerHide = true;

  scene_frame::bind_touches(this);
  // Input is off for the first 2.0 s, while the bin arrives. It is the director's dispatcher that
  // is switched, so the scheduled Touch_Enable is what gives touches back.
  setInput(false);
  scheduleOnce(&ChristmasScienceView::Touch_Enable, 2.0f);
  return true;
}

// --- touches -------------------------------------------------------------------------------------

bool ChristmasScienceView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Tested before anything else, so nothing in the room behind the open lens can be picked. It
  // also returns early, and the decoration panel does not see the touch.
  if (lens_open) {
    lensBegan();
    return true;
  }
  // One thing is held at a time: a second finger that comes down during a drag skips these picks
  // and goes straight to the decoration panel.
  if (!is_holding) {
    // Tools need no tag here. Before their entry and after their step they stand off screen, where
    // no touch can fall into their box.
    for (int t = kBrush; t <= kColourSpray; ++t) {
      if (!tools[t]->getBoundingBox().containsPoint(touch_point)) continue;
      pickTool(t);
      return true;
    }
    for (int part : {2, 3, 1}) {
      Sprite* s = stand_parts[part];
      // A placed part still lies visible on the base, so its tag is what keeps it from being
      // picked up again.
      if (s->getTag() == kPlaced || !s->getBoundingBox().containsPoint(touch_point)) continue;
      pickStandPart(part);
      return true;
    }
    for (int n = 1; n <= kTapItems; ++n) {
      if (tap_items[n]->getTag() != kTapArmed || !tap_items[n]->getBoundingBox().containsPoint(touch_point)) continue;
      tapItem(n);
      return true;
    }
    if (board->getTag() == kOpenerArmed && board->getBoundingBox().containsPoint(touch_point)) {
      tapBoard();
      return true;
    }
    if (light->getTag() == kOpenerArmed && light->getBoundingBox().containsPoint(touch_point)) {
      tapLight();
      return true;
    }
    // Two tags let the telescope answer: the first tap opens the lens, and after the lens is wiped
    // the second one opens the popup. In between, its tag matches neither and taps do nothing.
    if ((telescope->getTag() == kTelescopeArmed || telescope->getTag() == kTelescopeArmedAgain) &&
        telescope->getBoundingBox().containsPoint(touch_point)) {
      tapTelescope();
      return true;
    }
    // Both are tried: a touch on a dust object and a misplaced object holds the object.
    if (const int n = litter.pieceAt(touch_point)) pickDust(n);
    for (int n = 1; n <= kObjects; ++n) {
      if (objects[n]->getTag() == kPlaced || !objects[n]->getBoundingBox().containsPoint(touch_point)) continue;
      pickObject(n);
      break;
    }
  }
  // Reached by a touch that none of the returns above used up, also when a dust piece or an object
  // has just been picked.
  decorationTaps(touch);
  return true;
}

void ChristmasScienceView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Tested before is_holding, because lensBegan sets sponge_held and leaves is_holding false; in
  // the other order the lens sponge would not move.
  if (sponge_held) {
    lensMoved(touch);
    return;
  }
  if (!is_holding) return;
  const Design d;
  switch (held_kind) {
    case kHeldDust:
      litter.drag(touch_point);
      break;
    case kHeldObject:
      // The object rides 60 above the finger, though pickObject first puts it right at the touch
      // point, so it jumps up with the first move. The drop test uses this raised position.
      objects[held_object]->setPosition(touch_point + Vec2(0, 60));
      break;
    case kHeldStandPart2:
    case kHeldStandPart3:
    case kHeldStandPart1:
      // Turns the held kind back into the part number, the reverse of the choice in pickStandPart.
      stand_parts[held_kind == kHeldStandPart2 ? 2 : held_kind == kHeldStandPart3 ? 3 : 1]->setPosition(touch_point +
                                                                                                      Vec2(0, 40));
      break;
    case kHeldBrush:
    case kHeldSponge:
    case kHeldWaterSpray:
    case kHeldColourSpray:
      // Undoes the sum in pickTool: with held_kind two above kHeldBrush, the tool is two above
      // kBrush. This needs the four held kinds to be consecutive and in the order of the tools.
      moveTool(held_kind - kHeldBrush + kBrush);
      break;
    default:
      break;
  }
}

void ChristmasScienceView::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (sponge_held) {
    lensEnded();
    return;
  }
  // When the last dirt of a step goes during a drag, endStep has already let go of the tool, so
  // the later lift of the finger ends here and dropTool does not call the tool back.
  if (!is_holding) return;
  AudioEngine* audio = AudioEngine::getInstance();
  audio->stopAllEffects();
  if (overlay_) overlay_->Show_Panal();
  // Without this the probe would stay over the dirt where the last rub ended.
  tool_probe->setPosition(kParking);
  is_holding = false;
  if (hand()) {
    hand()->HideHand();
    hand()->HideArrow();
  }
  audio->stopEffect(clip_id);
  switch (held_kind) {
    case kHeldDust:
      dropDust();
      break;
    case kHeldObject:
      dropObject();
      break;
    case kHeldStandPart2:
      dropStandPart(2);
      break;
    case kHeldStandPart3:
      dropStandPart(3);
      break;
    case kHeldStandPart1:
      dropStandPart(1);
      break;
    case kHeldBrush:
    case kHeldSponge:
    case kHeldWaterSpray:
    case kHeldColourSpray:
      dropTool(held_kind - kHeldBrush + kBrush);
      break;
    default:
      break;
  }
}

// --- the tidy-up ---------------------------------------------------------------------------------

void ChristmasScienceView::pickDust(int n) {
  held_kind = kHeldDust;
  is_holding = true;
  held_dust = n;
  play_effect(kClick);
  litter.lift(n);
  if (!hand()) return;
  hand()->HideHand();
  // The arrow at the bin is shown until the first piece has been binned; later picks get no arrow.
  if (binned_count == 0) {
    hand()->HideArrow();
    hand()->ArrowHint(Design().at(kBinArrow), 30, 0, 0.5f, kEndless);
  }
}

void ChristmasScienceView::pickObject(int n) {
  held_kind = kHeldObject;
  play_effect(kClick);
  if (hand()) hand()->HideHand();
  is_holding = true;
  held_object = n;
  objects[n]->setLocalZOrder(20);
  objects[n]->setPosition(touch_point);
  Sprite* mark = place_marks[n];
  // An earlier blink may still be running on this mark, so it is ended before a new one starts.
  mark->stopAllActions();
  mark->setOpacity(150);
  mark->runAction(Blink::create(0.4f, 3));
}

void ChristmasScienceView::pickStandPart(int part) {
  held_kind = part == 2 ? kHeldStandPart2 : part == 3 ? kHeldStandPart3 : kHeldStandPart1;
  is_holding = true;
  stand_parts[part]->setPosition(touch_point);
  stand_parts[part]->setLocalZOrder(10);
  play_effect(kClick);
  if (hand()) hand()->HideHand();
}

void ChristmasScienceView::praise(bool room) {
  // One counter serves dust, objects and stains alike, so two binned pieces and one placed object
  // make three and bring praise. It then starts again at 0. Stand parts and finished steps praise
  // on their own and do not count here.
  if (++praise_count < kPraiseEvery) return;
  praise_count = 0;
  if (room) {
    appriciation();
  } else {
    BridgeClass::Appriciation();
  }
}

void ChristmasScienceView::dropDust() {
  // A miss flies home and hints again (the Config's call-back); a throw goes on here.
  if (litter.drop() == dustbin_phase::Drop::Binned) throwDust();
}

void ChristmasScienceView::throwDust() {
  const Design d;
  if (hand()) hand()->HideHand();
  remaining = litter.left();
  praise(false);
  // A throw may come while the last wobble is still running. Stopping it and setting the base
  // scale lets the new wobble begin from the right size instead of a stretched one.
  dustbin->stopAllActions();
  dustbin->setScale(d.u());
  Jelly_effect(dustbin, 0, 1, 0.3f);
  scheduleOnce(&ChristmasScienceView::setIndication, 2.0f);
  if (overlay_) overlay_->Particle1(dustbin->getPosition(), 0.4f, false, 0);

  // The first seven throws end here; the eighth closes the litter job. Its one progress point
  // stands for the whole set.
  if (++binned_count < kDust) return;
  litter_done = true;
  dustbin->setTag(kPlaced);
  ++progress;
  checkForcleaning();
  // Has to start after the stopAllActions above, which would otherwise cancel the bin's way out.
  dustbin->runAction(
      Sequence::create(DelayTime::create(1.0f), EaseBackIn::create(MoveTo::create(0.5f, d.at(kBinExit))), nullptr));
}

void ChristmasScienceView::dropObject() {
  const int n = held_object;
  Sprite* object = objects[n];
  Sprite* mark = place_marks[n];
  mark->stopAllActions();
  // Blink switches visibility on and off, so stopping it halfway can leave the mark invisible;
  // both outcomes below need it visible and set the opacity themselves.
  mark->setVisible(true);
  // Any overlap of the two boxes counts as a right drop; the centres need not be close.
  if (!object->getBoundingBox().intersectsRect(mark->getBoundingBox())) {
    mark->setOpacity(0);
    // The object keeps its raised z-order during the flight and goes back to 1 when it lands, so
    // it passes in front of the furniture.
    object->runAction(Sequence::create(MoveTo::create(0.2f, object_homes[n]), CallFunc::create([this, object] {
                                         object->setLocalZOrder(1);
                                         setIndication();
                                       }),
                                       nullptr));
    return;
  }
  praise(false);
  ++placed_count;
  mark->setOpacity(255);
  object->setTag(kPlaced);
  object->stopAllActions();
  // The mark, now at full opacity, is what the child sees in its place, so the object itself is
  // hidden and parked.
  object->setVisible(false);
  object->setPosition(kParking);
  if (overlay_) overlay_->Particle1(mark->getPosition(), 0.4f, false, 0);
  scheduleOnce(&ChristmasScienceView::setIndication, 2.0f);
  if (placed_count < kObjects) return;
  objects_done = true;
  ++progress;
  checkForcleaning();
}

void ChristmasScienceView::dropStandPart(int part) {
  Sprite* s = stand_parts[part];
  if (!s->getBoundingBox().intersectsRect(stand_base->getBoundingBox())) {
    s->setLocalZOrder(1);
    s->stopAllActions();
    // The hint is renewed when the part has landed, not before, because setIndication starts the
    // hand at the part's current position.
    s->runAction(Sequence::create(MoveTo::create(0.5f, stand_homes[part]),
                                  CallFunc::create([this] { setIndication(); }), nullptr));
    return;
  }
  s->stopAllActions();  // a return still under way would carry it off the base again
  s->setLocalZOrder(2);
  s->setPosition(stand_base->getPosition());
  if (overlay_) overlay_->Particle1(stand_base->getPosition(), 1.0f, false, 0);
  s->setTag(kPlaced);
  // Called after the tag is set, so the hint passes over this part and goes to the next one.
  setIndication();
  // Each stand part gives its own progress point, unlike dust and objects, which give one for the
  // full set.
  ++progress;
  checkForcleaning();
  for (int p = 1; p <= kStandParts; ++p)
    if (stand_parts[p]->getTag() != kPlaced) return;
  appriciation();
}

// --- the hint rule and the milestones ------------------------------------------------------------

void ChristmasScienceView::setIndication(float) {
  Hand_Indication* h = hand();
  if (!h) return;
  const Design d;
  // The first unfinished job in a fixed order gets the hint, whatever the child is doing: while
  // dust is left the hand shows dust, even if some objects are already placed. The flag and tag
  // tests here must match those that close the jobs.
  if (!litter_done) {
    for (int n = 1; n <= kDust; ++n) {
      if (dust[n]->getOpacity() != 255) continue;
      h->HideHand();
      h->OneWayMove(dust_starts[n], d.at(kBinHintTarget), -30, 1.0f, 0.5f, kEndless);
      return;
    }
    return;
  }
  if (!objects_done) {
    for (int n = 1; n <= kObjects; ++n) {
      if (objects[n]->getTag() == kPlaced) continue;
      h->HideHand();
      // Starts at the object's home and not at its present position, so the path is right even
      // while the object is held or flying back.
      h->OneWayMove(object_homes[n], place_marks[n]->getPosition(), -30, 1.0f, 0.5f, kEndless);
      return;
    }
    return;
  }
  for (int part : {2, 1, 3}) {
    if (stand_parts[part]->getTag() == kPlaced) continue;
    h->HideHand();
    h->OneWayMove(stand_parts[part]->getPosition(), stand_base->getPosition(), -30, 1.0f, 0.5f, kEndless);
    return;
  }
  // The arrow points at the step's first dirt still showing.
  const hint_hand::Arrow webArrow = hint_hand::Arrow().turned(120).scaled(0.5f).hidingFirst();
  const hint_hand::Arrow stainArrow = hint_hand::Arrow().turned(30).scaled(0.5f).hidingFirst();
  // Once colour_done is set none of these branches runs, so the blinks that endStep and the
  // openers put on their targets are left alone.
  if (!cobwebs_done) {
    hint_hand::arrow_at_first_showing(h, webs, kWebs, webArrow);
  } else if (!floor_done) {
    hint_hand::arrow_at_first_showing(h, floor_stains, kFloorStains, stainArrow);
  } else if (!walls_done) {
    hint_hand::arrow_at_first_showing(h, wall_dirt, kWallDirt, stainArrow);
  } else if (!colour_done) {
    hint_hand::arrow_at_first_showing(h, colour_stains, kColourStains, stainArrow);
  }
}

void ChristmasScienceView::checkForcleaning() {
  // Tested for equality, so each milestone acts once as progress passes through it. It has to be
  // called after each point that can reach 5 or 12: those come from the tidy-up and from the tap
  // items.
  if (progress == kProgressTidy) {
    if (hand()) hand()->HideArrow();
    enterTool(kBrush);
  } else if (progress == kProgressAll) {
    if (hand()) {
      hand()->HideHand();
      hand()->Blink(board->getPosition(), 0, 0.5f, 0.7f, kEndless);
    }
    board->setTag(kOpenerArmed);
  }
}

// --- the tools -----------------------------------------------------------------------------------

void ChristmasScienceView::pulse(Node* tool) { tool->runAction(toolPulse()); }

void ChristmasScienceView::enterTool(int tool) {
  const ToolRow& row = kTools[tool];
  // The slide and the pulse run side by side, since one changes the position and the other the
  // scale.
  tools[tool]->runAction(MoveTo::create(row.entryTime, Design().at(row.entry)));
  pulse(tools[tool]);
}

void ChristmasScienceView::pickTool(int tool) {
  held_kind = kHeldBrush + tool - kBrush;
  is_holding = true;
  play_effect(kClick);
  Sprite* s = tools[tool];
  // For the others this ends the pulse and also a slide back to rest, which would pull the tool
  // away from the finger.
  if (tool != kBrush) s->stopAllActions();  // the brush keeps its wiggle and pulse
  s->setOpacity(255);
  s->setPosition(touch_point);
  if (tool == kWaterSpray || tool == kColourSpray) {
    tool_particles[tool]->resetSystem();
    AudioEngine* audio = AudioEngine::getInstance();
    // The spray sound loops until stopped by its id, so a clip still known by clip_id is ended
    // before the id is overwritten.
    audio->stopEffect(clip_id);
    clip_id = audio->playEffect("Mouth Spray.mp3", true, 1.0f, 0.0f, 1.0f);
  }
  setIndication();
}

void ChristmasScienceView::moveTool(int tool) {
  const Design d;
  Sprite* s = tools[tool];
  switch (tool) {
    case kBrush:
      s->setPosition(touch_point);
      // Move events come in far faster than the clip lasts. The guard lets one start and stays set
      // until Sound_Allow clears it 0.9 s later; brush and sponge share the same guard.
      if (!sound_guard) {
        sound_guard = true;
        clip_id = play_effect("Cleaning Sponge.mp3");
        scheduleOnce(&ChristmasScienceView::Sound_Allow, 0.9f);
      }
      Web_Check();
      break;
    case kSponge:
      s->setPosition(touch_point + Vec2(0, 20));
      // The probe follows the sponge itself, 20 above the finger, and Floor_Check reads its box,
      // so it has to be moved before that call.
      tool_probe->setPosition(s->getPosition());
      if (!sound_guard) {
        sound_guard = true;
        clip_id = play_effect("sponge rub.mp3");
        scheduleOnce(&ChristmasScienceView::Sound_Allow, 1.3f);
      }
      Floor_Check();
      break;
    case kWaterSpray:
      s->setPosition(touch_point);
      // The reach is an offset and not a point, so it is scaled by fx and fy here and then added
      // to the spray's position.
      tool_probe->setPosition(s->getPosition() + Vec2(kWaterSprayReach.x * d.fx, kWaterSprayReach.y * d.fy));
      WallDurt_Check();
      break;
    case kColourSpray:
      s->setPosition(touch_point);
      tool_probe->setPosition(s->getPosition() + Vec2(kColourSprayReach.x * d.fx, kColourSprayReach.y * d.fy));
      Spray_Check();
      break;
    default:
      break;
  }
}

void ChristmasScienceView::dropTool(int tool) {
  Sprite* s = tools[tool];
  if (tool == kWaterSpray || tool == kColourSpray) tool_particles[tool]->stopSystem();
  s->runAction(MoveTo::create(0.2f, Design().at(kTools[tool].rest)));
  // pickTool stopped the sprays' pulse, so it is started again here. The brush never lost its
  // pulse, and the sponge goes back without one.
  if (tool == kWaterSpray || tool == kColourSpray) pulse(s);
}

// The brush cleans with its own bounding box; the other three tools use the probe's.
void ChristmasScienceView::Web_Check() { rubPass(kBrush, webs, kWebs, tools[kBrush]->getBoundingBox()); }

void ChristmasScienceView::Floor_Check() {
  rubPass(kSponge, floor_stains, kFloorStains, tool_probe->getBoundingBox());
}

void ChristmasScienceView::WallDurt_Check() {
  rubPass(kWaterSpray, wall_dirt, kWallDirt, tool_probe->getBoundingBox());
}

void ChristmasScienceView::Spray_Check() {
  rubPass(kColourSpray, colour_stains, kColourStains, tool_probe->getBoundingBox());
}

void ChristmasScienceView::rubPass(int tool, Sprite* const* group, int size, const Rect& contact) {
  const rubbing fade;  // the fade and the threshold; the clips have their own guard here
  // The loop goes on after a hit, so one move can fade several pieces that lie under the tool, and
  // each piece cleared is counted by itself.
  for (int n = 1; n <= size; ++n) {
    Sprite* piece = group[n];
    // A piece at opacity 0 is already gone and is skipped, which keeps it from being counted twice
    // in cleared.
    if (piece->getOpacity() == 0 || !piece->getBoundingBox().intersectsRect(contact)) continue;
    if (hand()) hand()->HideArrow();
    unsigned noClip = 0;
    const rubbing::Result result = fade.rub(piece, noClip);
    // The empty 1.0 s action serves as a timer: while it runs the puff is not started again,
    // however often the brush moves.
    if (tool == kBrush && background->getNumberOfRunningActions() == 0) {
      background->runAction(DelayTime::create(1.0f));  // the puff guard
      tool_particles[kBrush]->resetSystem();
    }
    if (result != rubbing::Result::Cleared) continue;
    if (overlay_) overlay_->Particle1(piece->getPosition(), 0, false, 0);
    ++cleared[tool];
    if (tool == kWaterSpray && hand()) hand()->HideArrow();
    setIndication();
    // The piece that completes the group goes to endStep, which praises by itself, so the count of
    // three is raised by the others alone.
    if (cleared[tool] == size) {
      endStep(tool);
    } else {
      praise(true);
    }
  }
}

void ChristmasScienceView::endStep(int tool) {
  const Design d;
  AudioEngine* audio = AudioEngine::getInstance();
  Hand_Indication* h = hand();
  Sprite* s = tools[tool];
  switch (tool) {
    case kBrush:
      if (h) h->HideArrow();
      cobwebs_done = true;
      s->setTag(kPlaced);
      // The brush fades at (950, 150) and is then put at x = 1500, outside the design, where a
      // touch can no longer find it. Its step is over, so it has no way back.
      s->runAction(Sequence::create(MoveTo::create(0.2f, d.at(950, 150)), FadeTo::create(0.1f, 0),
                                    qb::Place::create(d.at(1500, 500)), nullptr));
      // The next tool enters while this one is still leaving; the other steps hand over in the
      // same way.
      enterTool(kSponge);
      break;
    case kSponge:
      floor_done = true;
      audio->stopAllEffects();
      if (h) h->HideArrow();
      s->runAction(Sequence::create(MoveTo::create(0.2f, d.at(1500, 150)), FadeTo::create(0.1f, 180),
                                    qb::Place::create(kParking), nullptr));
      enterTool(kWaterSpray);
      break;
    case kWaterSpray:
    case kColourSpray:
      if (tool == kWaterSpray) {
        walls_done = true;
      } else {
        colour_done = true;
      }
      if (h) h->HideArrow();
      audio->stopEffect(clip_id);
      audio->stopAllEffects();
      // Ends whatever still acts on the spray, so that the way out below is the one movement left.
      s->stopAllActions();
      s->runAction(Sequence::create(MoveTo::create(0.2f, d.at(945, 150)), FadeTo::create(0.1f, 0),
                                    qb::Place::create(kParking), nullptr));
      if (tool == kWaterSpray) {
        enterTool(kColourSpray);
      } else {
        if (h) {
          h->HideArrow();
          h->HideHand();
          h->Blink(tap_items[1]->getPosition(), 0, 1.0f, 0.6f, kEndless);
        }
        // Until now the items had tag 0 and ignored touches; arming them here keeps them out of
        // play until the dirt is gone.
        for (int n = 1; n <= kTapItems; ++n) tap_items[n]->setTag(kTapArmed);
      }
      break;
    default:
      return;
  }
  // The finger is usually still down at this moment. Clearing the flag lets go of the tool, and
  // the rest of the drag and its release are ignored by the handlers, so nothing disturbs the way
  // out started above.
  is_holding = false;
  audio->stopAllEffects();
  BridgeClass::Appriciation();
  if (tool == kSponge) {
    tool_probe->setPosition(kParking);
    if (h) h->HideHand();
  }
  // The brush is left out, so its last puff may run to its end.
  if (tool_particles[tool] && tool != kBrush) tool_particles[tool]->stopSystem();
  // The four steps raise progress from 5 to 9, which touches neither milestone, so
  // checkForcleaning is not called here.
  ++progress;
  // Done here because the release that follows returns early in onTouchesEnded, before its own
  // call.
  if (overlay_) overlay_->Show_Panal();
}

void ChristmasScienceView::Sound_Allow(float) { sound_guard = false; }

void ChristmasScienceView::tapItem(int n) {
  Sprite* item = tap_items[n];
  play_effect(kClick);
  ++progress;
  // The tag moves on at the first tap, so a second one cannot add another progress point.
  item->setTag(kTapDone);
  if (hand()) hand()->HideHand();
  item->setTexture(numbered("Chrm_SV_TapItemAft%d.png", n));
  if (overlay_)
    overlay_->Particle1(item->getPosition(), n == 1 ? 0.5f : 1.0f, false, 0);
  // With the third item progress goes from 11 to 12 and the board starts to blink; the loop below
  // then finds no armed item and leaves that blink alone.
  checkForcleaning();
  for (int k = 1; k <= kTapItems; ++k) {
    if (tap_items[k]->getTag() != kTapArmed) continue;
    if (hand()) {
      hand()->HideHand();
      hand()->Blink(tap_items[k]->getPosition(), 0, 0.6f, 1.0f, kEndless);
    }
    break;
  }
}

// --- the openers ---------------------------------------------------------------------------------

void ChristmasScienceView::reportBack(const std::function<void()>& after) {
  // Paused while the popup covers the room: it runs 1 s after the popup has popped.
  runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create(after), nullptr));
}

void ChristmasScienceView::tapBoard() {
  play_effect(kClick);
  // Set before the popup is pushed, so a further tap cannot open it a second time.
  board->setTag(kOpenerOpened);
  if (hand()) hand()->HideHand();
  Director::getInstance()->pushScene(Christmas_BoardNumber::createScene());
  reportBack([this] {
    board->setTexture("Chrm_SV_BoardDone.png");
    if (overlay_) overlay_->Particle1(board->getPosition(), 0.4f, false, 0);
    if (hand()) hand()->Blink(light->getPosition(), 0, 1.0f, 1.0f, kEndless);
    // The light answers touches from here on. Arming it in the call-back, not at the tap, keeps
    // the order board, light, telescope.
    light->setTag(kOpenerArmed);
  });
}

void ChristmasScienceView::tapLight() {
  play_effect(kClick);
  light->setTag(kOpenerOpened);
  if (hand()) hand()->HideHand();
  Director::getInstance()->pushScene(Christmas_BetteryView::createScene());
  reportBack([this] {
    light->setTexture("Chrm_SV_LightOn.png");
    if (overlay_) overlay_->Particle1(light->getPosition(), 0.4f, false, 0);
    if (hand()) hand()->Blink(telescope->getPosition(), 0, 1.0f, 1.0f, kEndless);
    telescope->setTag(kTelescopeArmed);
  });
}

void ChristmasScienceView::tapTelescope() {
  play_effect(kClick);
  // Read before the next line overwrites the tag, since the rest of the method depends on which of
  // the two taps this is.
  const bool first = telescope->getTag() == kTelescopeArmed;
  telescope->setTag(first ? kLensOpen : kTelescopeOpened);
  if (hand()) hand()->HideHand();
  // The first tap opens the lens inside this scene, after a nudge of 0.6 s there and back, so
  // nothing is pushed and no report back is needed.
  if (first) {
    telescope->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(20, 10)), MoveBy::create(0.3f, Vec2(-20, -10)),
                                          CallFunc::create([this] { open_DurbinLayer(); }), nullptr));
    return;
  }
  telescope->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(20, 10)), MoveBy::create(0.3f, Vec2(-20, -10)), nullptr));
  Director::getInstance()->pushScene(Christmas_DurbinStar::createScene());
  reportBack([this] {
    if (overlay_) overlay_->Particle1(telescope->getPosition(), 0.4f, false, 0);
    if (hand()) hand()->HideHand();
    // The last opener is done, and the decoration categories come in.
    Main_panel_entry(0);
  });
}

// --- the lens ------------------------------------------------------------------------------------

void ChristmasScienceView::createDurbinLayer(float) {
  const Design d;
  lens_layer = Layer::create();
  addChild(lens_layer, 100);
  // Scale 0 keeps the finished lens out of sight; open_DurbinLayer grows it to 1 and
  // Close_DurbonLayer shrinks it again.
  lens_layer->setScale(0);
  lens_dim = add_sprite(nullptr, "black_image.png", d.centre(), Placement().windowPoint());
  lens_picture = add_sprite(nullptr, "Chrm_DV_Durbin.png", Vec2(512, 374), Placement().ownScale());
  // The lens picture is the stencil as well as a visible child: the canvas shows where the
  // picture's alpha is above the 0.2 threshold, so the dirt stays inside the lens shape.
  lens_clip = ClippingNode::create(lens_picture);
  lens_clip->setPosition(Vec2(0, 0));
  lens_clip->setAlphaThreshold(0.2f);
  lens_dirt = add_sprite(nullptr, "Chrm_DV_Dirt.png", Vec2(512, 430), Placement().ownScale());
  lens_canvas = RenderTexture::create(1024, 768);
  lens_canvas->setPosition(d.at(512, 384));
  lens_sponge = add_sprite(nullptr, "Chrm_SV_SpongeUse.png", kLensSpongeStart, Placement().ownScale());
  // At z-order -1 the dirt sprite lies behind the dim picture; it serves as the source for the
  // canvas copy made at the end.
  lens_layer->addChild(lens_dirt, -1);
  lens_layer->addChild(lens_dim, 0);
  lens_layer->addChild(lens_picture, 0);
  lens_layer->addChild(lens_clip, 0);
  if (lens_canvas) lens_clip->addChild(lens_canvas);
  lens_layer->addChild(lens_sponge, 0);

  contact_dot = Sprite::create("dummy_dot.png");
  contact_dot->setScale(2, 2);
  contact_dot->setRotation(45);
  contact_dot->setVisible(false);
  // The dot and the probes are children of the room, not of the lens layer, so their boxes share
  // one coordinate space and can be compared directly.
  addChild(contact_dot, 100);
  std::vector<Vec2> probes;
  for (const Vec2& p : kLensProbeAt) probes.push_back(d.at(p));
  lens_probes.create(this, probes, 100);
  for (size_t i = 0; i < lens_probes.size(); ++i) lens_probes.dot(i)->setVisible(false);
  // The stamp offset of 40 up matches the 40 by which lensMoved lifts the sponge, so the wipe
  // appears under the sponge and not under the finger.
  lens_brush = erase_layer::Brush("dummy_dot.png", Vec2(3, 4), Vec2(kStampOffset.x * d.fx, kStampOffset.y * d.fy));

  // The dirt is drawn once; what the child wipes is the canvas's copy, clipped to the lens.
  if (lens_canvas) {
    lens_canvas->drawNode(lens_dirt);
  }
}

void ChristmasScienceView::open_DurbinLayer() {
  // Set before the 0.5 s growth starts, so touches already go to the lens while it opens.
  lens_open = true;
  lens_layer->runAction(ScaleTo::create(0.5f, 1.0f));
  if (!hand()) return;
  const Design d;
  hand()->HideHand();
  hand()->TowWayMove(d.at(412, 384), d.at(612, 384), 0, 1.0f, 0.5f, kEndless);
}

void ChristmasScienceView::Close_DurbonLayer(float) {
  lens_open = false;
  lens_layer->runAction(ScaleTo::create(0.5f, 0));
  if (!hand()) return;
  hand()->HideHand();
  hand()->Blink(telescope->getPosition(), 0, 0.2f, 0.5f, kEndless);
}

void ChristmasScienceView::lensBegan() {
  // The layer may still be growing, so the touch is taken through world coordinates into the
  // layer's space, where the sponge's box is measured.
  const Vec2 inLens = lens_layer->convertToNodeSpace(convertToWorldSpace(touch_point));
  if (!lens_sponge->getBoundingBox().containsPoint(inLens)) return;
  play_effect(kClick);
  if (hand()) hand()->HideHand();
  sponge_held = true;
  lens_sponge->setPosition(touch_point);
}

void ChristmasScienceView::lensMoved(Touch* touch) {
  move_now = touch->getLocationInView();
  move_before = touch->getPreviousLocationInView();
  lens_sponge->setPosition(touch_point + Vec2(0, 40));
  // Has to come before the count: it hands contact_dot to the stroke, and the count below reads
  // that dot's box.
  Render_Move();
  lens_probes.count(contact_dot->getBoundingBox(), [this] {
    if (const unsigned id = guarded_clip(background, "sponge.ogg", 1.59f)) clip_id = id;
    // Returning true lets the count go on with further probes. The one that reaches
    // kLensProbesToClear finishes the lens, and false ends the count there, because lensDone has
    // already set erase_count back to 0.
    if (++erase_count < kLensProbesToClear) return true;
    lensDone();
    return false;
  });
}

void ChristmasScienceView::lensDone() {
  const Design d;
  erase_count = 0;
  // With the sponge let go here, later moves and the release are ignored, so lensEnded does not
  // bring it back from its way off screen.
  sponge_held = false;
  if (overlay_) overlay_->Particle1(d.centre(), 0, false, 0);
  lens_sponge->runAction(MoveTo::create(0.5f, d.at(kLensSpongeAway)));
  // The telescope is armed at once, but lens_open sends touches to the lens until
  // Close_DurbonLayer runs 1.0 s later.
  telescope->setTag(kTelescopeArmedAgain);
  if (lens_canvas) lens_canvas->clear(0, 0, 0, 0);  // the dirt still left goes at once
  appriciation();
  scheduleOnce(&ChristmasScienceView::Close_DurbonLayer, 1.0f);
}

void ChristmasScienceView::lensEnded() {
  sponge_held = false;
  lens_sponge->runAction(MoveTo::create(0.3f, Design().at(kLensSpongeRest)));
}

void ChristmasScienceView::Render_Move() {
  Director* director = Director::getInstance();
  // lensMoved stores both points in view coordinates, so they are first turned into GL ones and
  // then into this layer's space, where the contact dot lives.
  const Vec2 now = convertToNodeSpace(director->convertToGL(move_now));
  const Vec2 before = convertToNodeSpace(director->convertToGL(move_before));
  lens_brush.stroke(lens_canvas, now, before, contact_dot);
}

// --- the decoration ------------------------------------------------------------------------------

void ChristmasScienceView::initiateDecoration(float) { panel.setUp(decorationConfig(), this, background); }

void ChristmasScienceView::Main_panel_entry(float delay) { panel.bringCategories(delay); }

void ChristmasScienceView::Main_panel_exit(float delay) { panel.bringOptions(delay); }

void ChristmasScienceView::decorationTaps(Touch* touch) {
  // The panel is given the world position and not touch_point, which is in this layer's space.
  const Vec2 world = touch->getLocation();
  panel.tapCategory(world);
  // Options count from 1 and 0 means that none was hit, so the result serves as both test and
  // number.
  if (const int option = panel.tapOption(world)) {
    changeTextureItem(option);
    appriciation();
    decoreComplete();
  }
  panel.tapClose(world);
}

void ChristmasScienceView::changeTextureItem(int option) {
  Sprite* picture = nullptr;
  std::string file;
  switch (panel.current()) {
    case 1:
      picture = top_decoration;
      file = numbered("Chrm_SV_Use1_%d.png", option);
      break;
    case 2:
      picture = floor_decoration;
      // Picture 1 is the one init already shows, so the options begin at picture 2: option 1 gives
      // Chrm_SV_FlorUse2.png. The background follows the same rule, while the top decoration
      // starts hidden and uses the option number as it is.
      file = numbered("Chrm_SV_FlorUse%d.png", option + 1);
      break;
    case 3:
      picture = background;
      file = numbered("Chrm_SV_BGUse%d.png", option + 1);
      break;
    default:
      // With no category of 1 to 3 current there is no picture to change, and returning here keeps
      // the null pointer from being used below.
      return;
  }
  if (overlay_) overlay_->Particle1(picture->getPosition(), 0.2f, false, 0);
  // Needed for the top decoration, which is hidden until its first choice; the other two are
  // visible already.
  picture->setVisible(true);
  picture->setTexture(file);
}

void ChristmasScienceView::decoreComplete() {
  // The stars and the end clip come from the panel, once.
  if (panel.finish() && overlay_) overlay_->levelComplete_Setting();
}

// --- the frame -----------------------------------------------------------------------------------

void ChristmasScienceView::ToolEntry() { play_effect("entry_Sound.ogg"); }

void ChristmasScienceView::onKeyReleased(KeyCode, Event*) {}

void ChristmasScienceView::KeyBackOn(float) { setKeypadEnabled(true); }

void ChristmasScienceView::viewScale(float) {}

// Acts on the director's dispatcher, so it stops or frees touches for the whole program and not
// for this room alone.
void ChristmasScienceView::setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

void ChristmasScienceView::Touch_Enable(float) { setInput(true); }

void ChristmasScienceView::appriciation() { BridgeClass::Appriciation(); }
