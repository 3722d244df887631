/*
 * Runs a garden clean-up as a fixed chain: litter into the dustbin, then towel, hammer, pond tool
 * and sponge from a panel, then a tap on the swing and one on the bench. Finishing a tool locks
 * its thumb by tint, unlocks the next if there is one, and sets a done flag that checkIndication
 * reads to place the hint. A touch sets holding plus trash_index or selected_tool, and moves and
 * lifts act on those. The hammer and pond steps push a popup scene and finish in a report method
 * queued behind the push. Litter and towel share step_count, so each zeroes it at its end.
 */
#include "rooms/garden/ground_garden_cleaning.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/float_drift.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/grid.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/garden/Slide_View.h"
#include "rooms/garden/ground_garden_pond_clean.h"

using namespace qb;

Hand_Indication* ground_garden_hand = nullptr;
setting_panel* ground_garden_setting = nullptr;

// The tint is the lock itself: locked() compares a thumb's colour with this one, so giving a thumb
// this grey makes it unpickable.
const Color3B ground_garden_cleaning::kLocked(120, 120, 120);
// Far outside the room, so a parked tool picture or touch probe meets nothing there.
const Vec2 ground_garden_cleaning::kParking(1e8f, 1e8f);

namespace {

using Room = ground_garden_cleaning;

constexpr int kEndless = -1;

// A cloud's first pass starts further out than its later ones but takes the same time, so its pace
// changes: cloud 3 covers 2136 units in 30 s at first and 1550 after that.
const Vec2 kCloudStarts[Room::kClouds + 1] = {{}, {-136, 730}, {-336, 700}, {-636, 680}};
const Vec2 kCloudRestarts[Room::kClouds + 1] = {{}, {-100, 730}, {-150, 700}, {-50, 680}};
const float kCloudSeconds[Room::kClouds + 1] = {0, 20, 25, 30};
const float kCloudScales[Room::kClouds + 1] = {0, 0.8f, 0.7f, 0.6f};
const Vec2 kBirdStarts[Room::kBirds + 1] = {{}, {1174, 610}, {1224, 645}, {1274, 680}};
const Vec2 kTreeSpots[Room::kTrees + 1] = {{}, {16, 440}, {162, 449}, {342, 435}, {643, 422}, {936, 411}};

const char* const kTrashFiles[Room::kTrash + 1] = {
    "",
    "ground_garden_dust_1.png", "ground_garden_dust_2.png", "ground_garden_dust_3.png", "ground_garden_dust_4.png",
    "ground_garden_dust_5.png", "MR_Dust_Obj_1.png",        "MR_Dust_Obj_3.png",        "MR_Dust_Obj_4.png",
    "MR_Dust_Obj_8.png",        "ground_dust_obj_4.png",    "CR_Dirt_6.png",            "ground_garden_dust_6.png",
    "ground_garden_dust_6.png", "MR_Dust_Obj_8.png",        "MR_Dust_Obj_8.png",        "ground_garden_dust_6.png",
    "MR_Dust_Obj_6.png"};
const Vec2 kTrashHomes[Room::kTrash + 1] = {
    {},         {786, 262}, {747, 223}, {854, 301}, {714, 380}, {241, 227}, {192, 553}, {237, 138}, {649, 196},
    {608, 125}, {295, 293}, {665, 268}, {800, 519}, {970, 514}, {517, 320}, {376, 337}, {542, 294}, {506, 368}};
const Vec2 kSpotPlaces[Room::kSpots + 1] = {{}, {857, 374}, {441, 299}, {571, 317}, {430, 197}, {781, 443}, {868, 437}};

// The pond's floating dirt, in the order it is made: thumb dirt 1, net dirt 1, thumb dirt 2, net
// dirt 2, thumb dirt 3, thumb dirt 4.
struct FloatingDirt {
  const char* picture;
  Vec2 at;
  float rotation;
};
const FloatingDirt kFloatingDirt[Room::kPondDirt + 1] = {{"", {}, 0},
                                                     {"ground_pond_thumb_dust_1.png", {838, 200}, 0},
                                                     {"ground_pond_net_dirt_1.png", {907, 160}, 20},
                                                     {"ground_pond_thumb_dust_2.png", {956, 172}, 0},
                                                     {"ground_pond_net_dirt_2.png", {998, 189}, 40},
                                                     {"ground_pond_thumb_dust_3.png", {834, 178}, 0},
                                                     {"ground_pond_thumb_dust_4.png", {909, 208}, 0}};

const char* const kThumbFiles[Room::kTools + 1] = {"", "QB_Towel_Thumb.png", "QB_hammer_thumb.png",
                                                   "tile_repair_thumb_tool_2.png", "spanch_thamb.png"};
const char* const kUseFiles[Room::kTools + 1] = {"", "QB_Towel_Use.png", "QB_hammer_use.png",
                                                 "tile_repair_thumb_tool_2.png", "spanch_thamb.png"};
const Vec2 kSlots[Room::kTools + 1] = {{}, {130, 615}, {130, 467}, {130, 330}, {130, 191}};
const Vec2 kEllipses[Room::kTools + 1] = {{}, {130, 619}, {130, 477}, {130, 335}, {130, 195}};

// In design units, x 67 to 137 and y 223 to 263; dustbin_config scales it to the window.
const Rect kBinMouth(67, 223, 70, 40);
const Vec2 kBinIn(95, 164), kBinOut(-500, 164);
const Vec2 kHintBin(96, 223), kArrowBin(94, 228), kThrowSparkle(67, 223);
const Vec2 kHammerRest(89, 318), kHammerHead(150, 130);
const Vec2 kPondToolAt(880, 220), kPondToolOut(989, 220), kPondProbeOffset(-68, -85);
const Vec2 kSpongeLift(0, 40), kTowelLift(0, 60), kTrashLift(0, 80);
const Vec2 kSpongeSparkle(516, 456), kBenchArrow(193, 186);

ActionInterval* shake() {
  return Repeat::create(
      Sequence::create(RotateTo::create(0.05f, 10), RotateTo::create(0.05f, -10), RotateTo::create(0, 0), nullptr), 2);
}

// A rock to `degrees` and back to -degrees, 1 s each way, "repeated 2^32 - 1 times".
Action* rocking(float degrees) {
  return Repeat::create(Sequence::create(RotateTo::create(1.0f, degrees), RotateTo::create(1.0f, -degrees), nullptr),
                        Repeat::ENDLESS);
}

// The 30 x 30 square whose lower-left corner is the centre of the node's box.
Rect centreSquare(const Node* node, const Design& d) {
  return Rect(node->getBoundingBox().center(), Size(30 * d.fx, 30 * d.fy));
}

}  // namespace

Scene* ground_garden_cleaning::createScene() { return scene_frame::create_scene<ground_garden_cleaning>(); }

ground_garden_cleaning* ground_garden_cleaning::create() { return createAndInit<ground_garden_cleaning>(); }

ground_garden_cleaning::~ground_garden_cleaning() {
  scene_frame::release_globals(this, ground_garden_hand, ground_garden_setting);
}

bool ground_garden_cleaning::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  trash_left = kTrash;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, ground_garden_setting, ground_garden_hand);

  // The scenery.
  sky = add_sprite(this, "ground_garden_sky.png", Vec2(512, 454));
  for (int c = 1; c <= kClouds; ++c) {
    clouds[c] = add_sprite(this, "ballon_view_cloud.png", kCloudStarts[c], Placement().scaled(kCloudScales[c]));
    clouds[c]->runAction(RepeatForever::create(
        Sequence::create(MoveTo::create(kCloudSeconds[c], d.at(1500, kCloudStarts[c].y)),
                         MoveTo::create(0, d.at(kCloudRestarts[c])), nullptr)));
  }
  for (int b = 1; b <= kBirds; ++b) {
    // The quotient lies between 0 and 1, so r is a random scale from 0.05 to 0.10.
    const float r = float(double(Random::randU32()) / 4294967295.0) * 0.05f + 0.05f;
    SkeletonAnimation* bird = SkeletonAnimation::createWithJsonFile("Birds.json", "Birds.atlas", 1.0f);
    birds[b] = bird;
    bird->setPosition(d.at(kBirdStarts[b]));
    bird->setToSetupPose();
    bird->clearTracks();
    bird->setScale(d.fx * r, d.fy * r);
    addChild(bird, 0);
    // Drawn once: every pass repeats the same flight, and may restart from another bird's start.
    const int wait = Random::randInt(0, 2);
    const int seconds = Random::randInt(8, 14);
    const int distance = Random::randInt(-1500, -1350);
    const int restart = Random::randInt(0, 2);
    // The zero-length move brings the bird back to a start point; without it the MoveBy would
    // carry it further left on each pass. A restart of 0 to 2 maps to starts 1 to 3. From x 1174 a
    // flight ends between -176 and -326 in design units.
    bird->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(float(wait)), MoveBy::create(float(seconds), Vec2(float(distance) * d.fx, 0)),
        MoveTo::create(0, d.at(kBirdStarts[restart + 1])), nullptr)));
    bird->setAnimation(0, b == 2 ? "Fly_EB" : "Fly", true);
  }
  house = add_sprite(this, "basketball_house.png", Vec2(1105, 612));
  add_sprite(this, "ground_graden_Grass_Back.png", Vec2(512, 455));
  for (int t = 1; t <= kTrees; ++t) {
    trees[t] = add_sprite(this, "ground_grass_Tree.png", kTreeSpots[t], Placement().scaled(0.6f));
    // Anchored at the foot, so the sway below turns the tree about its base.
    trees[t]->setAnchorPoint(Vec2(0.5f, 0));
    if (t == 2) trees[t]->setScale(0.5f * d.u());
    const int wait = Random::randInt(2, 3);
    const int a = Random::randInt(3, 5);
    const int b = Random::randInt(3, 5);
    // The two RotateBy amounts are drawn separately and may not cancel: a = 5 and b = 3 leave the
    // tree at -2 degrees. The closing RotateTo 0 removes the remainder, which would otherwise add
    // up from pass to pass.
    trees[t]->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(float(wait)), RotateBy::create(2, float(-a)), RotateBy::create(2, float(b)),
                         RotateTo::create(2, 0), nullptr)));
  }
  add_sprite(this, "ground_reling_final.png", Vec2(512, 441));
  // Shown as a plain sprite until the sponge is first picked. pickTool then draws it into
  // dirt_texture and hides it, and the sponge works on that copy.
  dirt_picture = add_sprite(this, "spoung_dirt.png", Vec2(512, 442));
  dirt_texture = RenderTexture::create(1024, 768);
  dirt_texture->setPosition(d.win.width * 0.5f, 384);
  addChild(dirt_texture, 0);
  add_sprite(this, "ground_grass.png", Vec2(512, 226));
  swing_stand = add_sprite(this, "Swing_Stand.png", Vec2(906, 428), Placement().scaled(0.8f));
  swing_base = add_sprite(swing_stand, "Stand_Base_dirt.png", Vec2(153, 190), Placement().atZ(-1).windowPoint());
  swing_seat = add_sprite(swing_stand, "Swing_Move_break.png", Vec2(157, 333),
                          Placement().atZ(-1).windowPoint().scaled(1.2f));
  // Hung from the middle of its top edge, the pivot for the rocking that starts when the swing is
  // tapped.
  swing_seat->setAnchorPoint(Vec2(0.5f, 1.0f));
  slide_group = add_sprite(this, "Panel_Object_3.png", Vec2(554, 299), Placement().scaled(0.5f));
  add_sprite(slide_group, "Panel_Object_4.png", Vec2(12, 85), Placement().atZ(-1).windowPoint());
  slide_rotate = add_sprite(slide_group, "Slide_Rotate.png", Vec2(57, 75), Placement().atZ(-1).windowPoint().scaled(1.5f));
  crack = add_sprite(this, "playarea_Tool_crack_2.png", Vec2(242, 436), Placement().scaled(0.8f));
  // The hammer's probe is tested against this zone and not against the crack's own picture.
  crack_zone = add_sprite(this, "dummy_dot.png", Vec2(283, 424), Placement().atZ(-500).scaled(5, 12));
  crack_zone->setRotation(-30);
  add_sprite(this, "garden_wood_bench.png", Vec2(77, 193));
  tilted_bench = add_sprite(this, "garden_wood_bench.png", Vec2(157, 130), Placement().scaled(0.65f));
  tilted_bench->setRotation(30);
  // Moves the pivot to the foot, about which the bench is later turned upright.
  tilted_bench->setAnchorPoint(Vec2(0.5f, 0));
  add_sprite(this, "ground_use.png", Vec2(425, 171));

  // Litter and the towel's spots, in one loop (so also in this drawing order).
  for (int k = 1; k <= kTrash; ++k) {
    trash_homes[k] = d.at(kTrashHomes[k]);
    trash[k] = add_sprite(this, kTrashFiles[k], kTrashHomes[k]);
    if (k <= kSpots) {
      spots[k] = add_sprite(this, k < kSpots ? numbered("ground_garden_nepkin_dust_%d.png", k) : "Stand_Base_dirt.png",
                            kSpotPlaces[k]);
    }
  }
  spots[kSpots]->setLocalZOrder(-500);  // only the hidden target of the stand's dirty base
  trash[kTrash]->setFlippedX(true);

  // The dustbin, off screen, with its front and counter.
  dustbin = add_dustbin(this, "17", trash_label);
  dustbin_phase::Config bin = dustbin_config();
  // These replace values set in dustbin_config, so they have to come after that call and before
  // setUp receives the result.
  bin.dropPoint = Vec2(106, 250);
  bin.landXSpan = 111;
  bin.jumpTime = 0.3f;
  litter.setUp(bin, dustbin, trash_label);
  // Added in index order, because the numbers that pieceUnder and firstLoose return are used
  // directly as indices into trash and trash_homes.
  for (int k = 1; k <= kTrash; ++k) litter.addPiece(trash[k], trash_homes[k]);

  // The pond: its water in a waving grid, six pieces of floating dirt and the extra water.
  pond = add_sprite(this, "swiming_pond.png", Vec2(899, 168));
  // The waves run on this node and so bend its child, the water. The pond picture and the floating
  // dirt hang on the room and are not bent.
  water_grid = NodeGrid::create(Rect(-100, -10, 1250, 1300));
  addChild(water_grid, 0);
  water = add_sprite(water_grid, "pond_water_with_dirt.png", Vec2(907, 132), Placement().atZ(1));
  water->setAnchorPoint(Vec2(0.5f, 0));
  water_grid->runAction(RepeatForever::create(Waves::create(10, Size(10, 1), 5, 2, true, true)));
  for (int i = 1; i <= kPondDirt; ++i) {
    pond_dirt[i] = add_sprite(this, kFloatingDirt[i].picture, kFloatingDirt[i].at);
    pond_dirt[i]->setRotation(kFloatingDirt[i].rotation);
    float_drift::start(pond_dirt[i], d.at(kFloatingDirt[i].at));
  }
  extra_water = add_sprite(this, "swiming_pool_extra_water.png", Vec2(721, 121));
  // Starts clear and fills in over 3 s; pondReport makes it clear again.
  extra_water->setOpacity(0);
  extra_water->runAction(FadeTo::create(3, 255));

  // The tool panel, off screen; only the towel is unlocked.
  panel = Layer::create();
  panel->setPositionX(-500);
  addChild(panel, 10);
  add_sprite(panel, "Comman_Panel.png", Vec2(130, 410), Placement().scaled(1.06f, 1.01f));
  for (int t = kTools; t >= 1; --t) {
    slots[t] = d.at(kSlots[t]);
    ellipses[t] = add_sprite(panel, "Comman_PanelElips.png", Vec2(0, 0), Placement().scaled(1.06f));
    thumbs[t] = add_sprite(panel, kThumbFiles[t], kSlots[t], Placement().atZ(1).scaled(t == kPondTool ? 0.6f : 1.0f));
    Jelly_effect(thumbs[t], 0.4f * float(t), 1);
    // Each later thumb is unlocked by the end of the step before it, when it is set back to white.
    if (t != kTowel) thumbs[t]->setColor(kLocked);
    // The held picture is a child of the room, not of the panel, so it can follow the finger while
    // the panel slides away.
    use_sprites[t] = add_sprite(this, kUseFiles[t], Vec2(0, 0), Placement().atZ(100).scaled(t == kPondTool ? 0.85f : 1.0f));
    use_sprites[t]->setPosition(kParking);
    use_sprites[t]->setVisible(false);
  }
  // The anchor is the point of the picture that sits at the finger: the lower-left corner for the
  // hammer, a point near the upper right for the pond tool.
  use_sprites[kHammer]->setAnchorPoint(Vec2(0, 0));
  use_sprites[kPondTool]->setAnchorPoint(Vec2(0.8f, 0.8f));
  for (int t = 1; t <= kTools; ++t) ellipses[t]->setPosition(d.at(kEllipses[t]));

  // One probe shared by the hammer, the pond tool and the sponge. The last two set its scale on
  // each move, while the hammer, which comes first, uses the scale given here.
  tool_probe = add_sprite(this, "dummy_dot.png", Vec2(527, 397), Placement().atZ(-2000).scaled(1.5f));
  bubbles = ParticleSystem::create("bubblesSoap.plist");
  bubbles->setScale(d.fx, d.fy);
  bubbles->setPosition(d.at(601, 306));
  addChild(bubbles, 10);
  // Kept stopped until the sponge reaches a probe, when spongeMove restarts it with resetSystem.
  bubbles->stopSystem();
  // The sponge's probes: plain points, column by column (x 340..660, y 410..530).
  probes.create(this, erase_layer::ProbeDots::grid(kProbeColumns, kProbeRows, Vec2(300, 380), Vec2(40, 30)), -1000);
  for (int i = 1; i <= kProbes; ++i) probe(i)->setScale(d.fx, d.fy);
  // The brush is given the same lift as the sponge's picture, so a change to one has to be made to
  // the other.
  sponge_brush = erase_layer::Brush("dummy_dot.png", Vec2(2, 2), kSpongeLift);
  swing_probe = add_sprite(this, "dummy_dot.png", Vec2(915, 522), Placement().atZ(-1).scaled(1.5f));

  scene_frame::start_frame(this, false);
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().atZ(-100));
  scene_frame::bind_touches_cancel_then_ended(this, &ground_garden_cleaning::onTouchesCanceled);
  scene_frame::squeeze(this);
  // Comes last because it uses the hand, the litter and the stored homes, which have to be set up
  // first.
  dustbin_in();
  return true;
}

// Returns the bin and hands its counter back through the reference. Front and counter are children
// of the bin, so they share its half scale and travel with it.
Sprite* ground_garden_cleaning::add_dustbin(Node* parent, const std::string& count, Label*& counter) {
  Sprite* bin = add_sprite(parent, "CR_dustbin.png", Vec2(-500, 174), Placement().atZ(4).scaled(0.5f));
  add_sprite(bin, "CR_dustbinFront.png", Vec2(110, 241), Placement().atZ(-1).windowPoint());
  counter = Label::createWithTTF(count, "cars.ttf", 90);
  counter->setPosition(106, 154);
  counter->setColor(Color3B::BLACK);
  bin->addChild(counter, 30);
  return bin;
}

dustbin_phase::Config ground_garden_cleaning::dustbin_config() {
  const Design d;
  dustbin_phase::Config bin;
  bin.binArrival = d.at(kBinIn);
  bin.binArrivalEased = false;
  bin.binArrivalSound = "Panel Entry.ogg";
  bin.binArrivalSoundTime = 0.5f;
  bin.binExit = d.at(kBinOut);
  bin.dragOffset = kTrashLift;
  bin.heldZ = 1000;
  bin.dropPoint = Vec2(106, 265);
  bin.landX = 50;
  bin.landXSpan = 51;
  bin.landY = 100;
  bin.landYSpan = 51;
  bin.jumpTime = 0.5f;
  bin.jumpHeight = 20;
  bin.labelPulseScale = 1.2f * d.fx;
  bin.labelPulseScaleY = 1.2f * d.fy;
  bin.labelRestScale = d.fx;
  bin.labelRestScaleY = d.fy;
  // d.at converts a point, so the width and height are scaled separately.
  bin.dropArea = Rect(d.at(kBinMouth.origin), Size(kBinMouth.size.width * d.fx, kBinMouth.size.height * d.fy));
  bin.missAtOnce = true;
  bin.missZ = dustbin_phase::kZBeforeLift;
  bin.liftByTag = true;
  bin.thrownOpacity = -1;
  return bin;
}

void ground_garden_cleaning::onKeyReleased(KeyCode, Event*) {}
void ground_garden_cleaning::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_garden_cleaning::viewScale(float) {}

// The range test comes first because t is an index into thumbs; a number outside 1 to kTools
// counts as not locked.
bool ground_garden_cleaning::locked(int t) const {
  return t >= 1 && t <= kTools && thumbs[t]->getColor() == kLocked;
}

// Touches arrive in view coordinates, whose y runs downward. convertToGL turns them over, and
// convertToNodeSpace then takes out the room's own offset and scale.
Vec2 ground_garden_cleaning::viewToRoom(Vec2 view) const {
  return convertToNodeSpace(Director::getInstance()->convertToGL(view));
}

// --- the litter ----------------------------------------------------------------------------------

void ground_garden_cleaning::dustbin_in() {
  litter.binIn();
  dustbin_object_effect();
  if (ground_garden_hand) ground_garden_hand->OneWayMove(trash_homes[1], Design().at(kHintBin), 180, 0.6f, 0.5f, kEndless);
}

void ground_garden_cleaning::dustbin_object_effect() {
  const Design d;
  for (int k = 1; k <= kTrash; ++k) {
    trash[k]->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5f, 1.1f * d.fx, 1.1f * d.fy), ScaleTo::create(0.5f, d.fx, d.fy), nullptr)));
  }
}

void ground_garden_cleaning::dustbin_out(float) { litter.binOut(); }

// Slides the panel to x = -i5Width, the same resting place that tool_end sets without a slide.
void ground_garden_cleaning::panel_entry_efffect(float) {
  panel->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, Vec2(-float(i5Width), 0))),
                                 SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
}

void ground_garden_cleaning::panel_out(float) {
  panel->stopAllActions();
  panel->runAction(MoveTo::create(0.5f, Vec2(-1000, 0)));
}

// Shows the hint for the first step whose done flag is unset, so the branches must stand in the
// order of the steps. The tags cover the time between a hit and its report: once the crack is
// struck its tag holds the arrow back, though hammer_done is still false.
void ground_garden_cleaning::checkIndication() {
  if (!ground_garden_hand) return;
  const Design d;
  if (!litter_done) {
    // firstLoose gives 0 when no piece is loose, and no hint is shown then.
    if (const int k = litter.firstLoose())
      ground_garden_hand->OneWayMove(trash_homes[k], d.at(kHintBin), 180, 0.6f, 0.5f, kEndless);
  } else if (!towel_done) {
    hint_hand::arrow_at_first_showing(ground_garden_hand, spots, kSpots);
  } else if (!hammer_done) {
    if (crack->getTag() != kDone) ground_garden_hand->ArrowHint(crack->getPosition(), 0, 0, 0.4f, kEndless);
  } else if (!pond_done) {
    if (pond->getTag() != kDone) ground_garden_hand->ArrowHint(pond->getPosition(), 0, 0, 0.4f, kEndless);
  } else if (!sponge_done) {
    if (dirt_picture->getTag() != kDone) ground_garden_hand->ArrowHint(d.at(512, 442), 0, 0, 0.4f, kEndless);
  }
}

// --- touches -------------------------------------------------------------------------------------

bool ground_garden_cleaning::onTouchesBegan(Touch* touch, Event*) {
  touch_point = viewToRoom(touch->getLocationInView());
  // pickTrash tests with this sprite's box, so the sprite has to be moved first.
  touch_probe->setPosition(touch_point);
  if (sky->getNumberOfRunningActions() != 0) return true;  // a tool has just gone home
  // The panel changes place, so the point is carried through world space into wherever the panel
  // stands now.
  pickTool(panel->convertToNodeSpace(convertToWorldSpace(touch_point)));
  pickTrash();
  tapSwingAndBench();
  return true;
}

void ground_garden_cleaning::onTouchesMoved(Touch* touch, Event*) {
  touch_point = viewToRoom(touch->getLocationInView());
  touch_now = touch->getLocationInView();
  touch_before = touch->getPreviousLocationInView();
  if (!holding) return;
  // Litter is asked about before tools, so trash_index must be 0 by the time a tool is held.
  // dropTrash resets it after the last piece.
  if (trash_index >= 1) {
    litter.drag(touch_point);
    return;
  }
  switch (selected_tool) {
    case kTowel: towelMove(); break;
    case kHammer: hammerMove(); break;
    case kPondTool: pondMove(); break;
    case kSponge: spongeMove(); break;
    default: break;
  }
}

// After the hammer's or the pond tool's hit holding is already false. The lift then leaves the
// tool in view, and the queued report puts it away.
void ground_garden_cleaning::onTouchesEnded(Touch* touch, Event*) {
  touch_point = viewToRoom(touch->getLocationInView());
  if (ground_garden_setting) ground_garden_setting->Show_Panal();
  AudioEngine::getInstance()->stopEffect(rub_clip);
  touch_probe->setPosition(kParking);
  if (!holding) return;
  if (trash_index >= 1) {
    dropTrash();
  } else if (selected_tool >= 1) {
    tool_end();
  }
}

void ground_garden_cleaning::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }

// A piece is found by the probe's box, not by a point, so a touch just beside a piece can still
// take it. The arrow over the bin replaces the drag hint while the piece is held.
void ground_garden_cleaning::pickTrash() {
  const int k = litter.pieceUnder(touch_probe->getBoundingBox());
  if (k == 0) return;
  if (ground_garden_setting) ground_garden_setting->Hide_Panal();
  if (ground_garden_hand) ground_garden_hand->HideHand();
  play_effect("tap button.ogg");
  trash_index = k;
  saved_z = trash[k]->getLocalZOrder();
  litter.lift(k);
  holding = true;
  if (ground_garden_hand) ground_garden_hand->ArrowHint(Design().at(kArrowBin), 0, 0, 0.5f, kEndless);
}

void ground_garden_cleaning::dropTrash() {
  const int k = trash_index;
  // Decided before litter.drop(), which moves the piece. A piece that already has the thrown tag
  // takes the miss branch and is not counted twice.
  const bool thrown = trash[k]->getTag() != dustbin_phase::kThrownTag &&
                      trash[k]->getBoundingBox().intersectsRect(litter.config().dropArea);
  if (!thrown) {
    litter.drop();  // home at once, at its z from before the lift
    if (ground_garden_hand) ground_garden_hand->HideArrow();
    holding = false;
    return;
  }
  play_effect("Trash_Object.ogg");
  if (ground_garden_hand) ground_garden_hand->HideArrow();
  litter.drop();
  trash_left = litter.left();
  if (ground_garden_hand) ground_garden_hand->Particle(Design().at(kThrowSparkle), 0.2f, false);
  holding = false;
  ++step_count;
  // Runs before litter_done is set. After the last piece it finds nothing loose and stays quiet,
  // whereas later it would point at a towel spot before the panel has arrived.
  checkIndication();
  // The bin leaves after 1 s and the panel starts in after 2 s. step_count returns to 0 because
  // the towel step counts its spots with it.
  if (step_count == kTrash) {
    trash_index = 0;
    litter_done = true;
    scheduleOnce(&ground_garden_cleaning::dustbin_out, 1.0f);
    scheduleOnce(&ground_garden_cleaning::panel_entry_efffect, 2.0f);
    step_count = 0;
  }
}

// --- the tool panel ------------------------------------------------------------------------------

void ground_garden_cleaning::pickTool(Vec2 point) {
  for (int t = 1; t <= kTools; ++t) {
    Sprite* thumb = thumbs[t];
    if (!thumb->getBoundingBox().containsPoint(point)) continue;
    // A pick needs an unlocked tool and a panel at rest. The return at the end of this branch
    // limits a touch to one tool.
    if (!locked(t) && panel->getNumberOfRunningActions() == 0) {
      holding = true;
      selected_tool = t;
      play_effect("tap button.ogg");
      panel->stopAllActions();
      // The panel slides out while the tool is held; tool_end cuts the slide short and puts the
      // panel straight back.
      panel->runAction(MoveTo::create(0.5f, Vec2(-1000, 0)));
      thumb->stopAllActions();
      thumb->setVisible(false);
      use_sprites[t]->setPosition(touch_point);
      use_sprites[t]->setVisible(true);
      checkIndication();
      if (ground_garden_setting) ground_garden_setting->Hide_Panal();
      // The dirt is loaded once. Drawing the picture again at a second pick would bring back what
      // the sponge had already wiped.
      if (t == kSponge && !dirt_loaded) {
        dirt_texture->drawNode(dirt_picture);
        dirt_picture->setVisible(false);
        dirt_loaded = true;
      }
      return;
    }
    // Finished tools are locked too and answer in the same way. The shake is itself a running
    // action, so taps during it are ignored.
    if (locked(t) && thumb->getNumberOfRunningActions() == 0) {
      play_effect("wrong_item.ogg");
      thumb->runAction(shake());
    }
  }
}

// Puts the tool away after a plain lift as well as at the end of a step. selected_tool must still
// name that tool. Progress is left alone: the spots' opacity, step_count and wiped carry over to
// the next pick.
void ground_garden_cleaning::tool_end() {
  bubbles->stopSystem();
  // The sky does not change; the delay is a timer. onTouchesBegan ignores new touches while it
  // runs, so for 1 s nothing can be picked or tapped.
  sky->runAction(DelayTime::create(1.0f));
  panel->stopAllActions();
  panel->setPosition(-float(i5Width), 0);
  if (selected_tool >= 1 && selected_tool <= kTools) {
    use_sprites[selected_tool]->setVisible(false);
    use_sprites[selected_tool]->setPosition(kParking);
    Sprite* thumb = thumbs[selected_tool];
    thumb->setVisible(true);
    thumb->setLocalZOrder(1);
    thumb->setPosition(slots[selected_tool]);
  }
  if (ground_garden_hand) ground_garden_hand->HideArrow();
  holding = false;
}

// --- the towel -----------------------------------------------------------------------------------

void ground_garden_cleaning::towelMove() {
  const Design d;
  Sprite* towel = use_sprites[kTowel];
  towel->setPosition(touch_point + kTowelLift);
  for (int s = 1; s <= kSpots; ++s) {
    Sprite* spot = spots[s];
    if (spot->getOpacity() == 0 || !centreSquare(towel, d).intersectsRect(centreSquare(spot, d))) continue;
    // The delay on the house is a timer that keeps the clip from restarting within 0.79 s.
    // spongeMove uses the same node with 1.59 s.
    if (house->getNumberOfRunningActions() == 0) {
      rub_clip = play_effect("towel RUB.ogg");
      house->runAction(DelayTime::create(0.79f));
    }
    if (ground_garden_hand) ground_garden_hand->HideArrow();
    spot->setOpacity(uint8_t(spot->getOpacity() - 5));
    // step_count is the number of spots already clean, so the towel changes picture at the first
    // wipe after the second spot and again after the fourth.
    if (step_count == 2 || step_count == 4) {
      const char* dirtier = step_count == 2 ? "QB_Towel_Use_2.png" : "QB_Towel_Use_3.png";
      towel->setTexture(dirtier);
      thumbs[kTowel]->setTexture(dirtier);
    }
    // In steps of 5 from 255 a spot is at 10 after 49 wipes and is then set to 0, so the
    // subtraction above does not run past zero.
    if (spot->getOpacity() <= 10) {
      spot->setOpacity(0);
      ++step_count;
      if (ground_garden_hand) ground_garden_hand->Particle(spot->getPosition(), 0, false);
      checkIndication();
    }
    // The last spot lies hidden under the scenery, so its cleaning is shown by a new picture on
    // the stand's base.
    if (spots[kSpots]->getOpacity() == 0) swing_base->setTexture("Stand_Base.png");
    // Once the count is full, the spots still to come in this loop have opacity 0 and are skipped,
    // so the step ends once.
    if (step_count == kSpots && spot->getOpacity() == 0) {
      AudioEngine::getInstance()->stopEffect(rub_clip);
      step_count = 0;
      towel_done = true;
      holding = false;
      tool_end();
      thumbs[kTowel]->setColor(kLocked);
      thumbs[kHammer]->setColor(Color3B::WHITE);
    }
  }
}

// --- the hammer and the slide popup --------------------------------------------------------------

void ground_garden_cleaning::hammerMove() {
  const Design d;
  Sprite* hammer = use_sprites[kHammer];
  hammer->setPosition(touch_point);
  // The test is made at the hammer's head, not at the finger: a touch at (130, 290) probes (280,
  // 420), close to the centre of the crack's zone at (283, 424).
  tool_probe->setPosition(hammer->getPosition() + kHammerHead);
  if (crack->getTag() == kDone || !tool_probe->getBoundingBox().intersectsRect(crack_zone->getBoundingBox())) return;
  // Tagged at the moment of the hit, so later moves cannot strike again and checkIndication shows
  // no arrow here.
  crack->setTag(kDone);
  hammer->setPosition(d.at(kHammerRest));
  hammer->runAction(Repeat::create(Sequence::create(RotateBy::create(0.2f, 20), RotateBy::create(0.2f, -20), nullptr), 2));
  if (ground_garden_hand) ground_garden_hand->HideArrow();
  // Ends the hold without tool_end, so the hammer stays in view and rocks while further moves and
  // the lift pass it by.
  holding = false;
  // Sound, popup and report are one sequence on the room. The room's actions stand still while the
  // popup's scene is on top, so the last 0.1 s and hammerReport follow after the popup has gone.
  runAction(Sequence::create(
      Repeat::create(Sequence::create(DelayTime::create(0.2f), SoundAction::create("Hammer 1.ogg", 0.17f), nullptr), 2),
      DelayTime::create(0.8f), CallFunc::create([] { Director::getInstance()->pushScene(Slide_View::createScene()); }),
      DelayTime::create(0.1f), CallFunc::create([this] { hammerReport(); }), nullptr));
}

// The popup hands no result back: the return from it completes the step. tool_end relies on
// selected_tool still being the hammer, which holds because the hit cleared holding alone.
void ground_garden_cleaning::hammerReport() {
  if (ground_garden_setting) ground_garden_setting->change_sound_bnt();
  tool_end();
  crack->setTexture("playarea_Tool_2.png");
  if (ground_garden_hand) ground_garden_hand->Particle(crack->getPosition(), 0.1f, false);
  hammer_done = true;
  thumbs[kHammer]->setColor(kLocked);
  thumbs[kPondTool]->setColor(Color3B::WHITE);
}

// --- the pond tool and the pond chain ------------------------------------------------------------

void ground_garden_cleaning::pondMove() {
  const Design d;
  tool_probe->setScale(2, 2);
  // The probe sits to the lower left of the finger: a touch at (900, 300) probes (832, 215).
  tool_probe->setPosition(touch_point + kPondProbeOffset);
  Sprite* tool = use_sprites[kPondTool];
  tool->setPosition(touch_point);
  if (pond->getTag() == kDone || !tool_probe->getBoundingBox().intersectsRect(pond->getBoundingBox())) return;
  pond->setTag(kDone);
  tool->setPosition(d.at(kPondToolAt));
  // Out and back take 0.2 s each, and the 0.4 s delay below holds the popup until the tool has
  // finished. Change the two together.
  tool->runAction(Sequence::create(MoveTo::create(0.2f, d.at(kPondToolOut)), MoveTo::create(0.2f, d.at(kPondToolAt)),
                                   nullptr));
  if (ground_garden_hand) ground_garden_hand->HideArrow();
  holding = false;
  runAction(Sequence::create(
      DelayTime::create(0.4f),
      CallFunc::create([] { Director::getInstance()->pushScene(ground_garden_pond_clean::createScene()); }),
      DelayTime::create(0.1f), CallFunc::create([this] { pondReport(); }), nullptr));
}

// Works like hammerReport. Dirt and extra water go in the same call that changes the water's
// picture, so the pond turns clean as a whole.
void ground_garden_cleaning::pondReport() {
  if (ground_garden_setting) ground_garden_setting->change_sound_bnt();
  tool_end();
  water->setTexture("pond_water_clean.png");
  if (ground_garden_hand) ground_garden_hand->Particle(water->getPosition(), 0.1f, false);
  for (int i = 1; i <= kPondDirt; ++i) pond_dirt[i]->setVisible(false);
  extra_water->setOpacity(0);
  pond_done = true;
  thumbs[kPondTool]->setColor(kLocked);
  thumbs[kSponge]->setColor(Color3B::WHITE);
}

// --- the sponge ----------------------------------------------------------------------------------

void ground_garden_cleaning::Render_Move() {
  // Both ends of the stroke are stored as view points and converted here together, the newer one
  // first.
  sponge_brush.stroke(dirt_texture, viewToRoom(touch_now), viewToRoom(touch_before), nullptr);
}

void ground_garden_cleaning::spongeMove() {
  const Design d;
  use_sprites[kSponge]->setPosition(touch_point + kSpongeLift);
  bubbles->setPosition(touch_point);
  // Sets the scale anew because pondMove left the shared probe at 2.
  tool_probe->setScale(1.5f * d.fx, 1.5f * d.fy);
  tool_probe->setPosition(touch_point + kSpongeLift);
  Render_Move();
  probes.count(tool_probe->getBoundingBox(), [this] {
    bubbles->resetSystem();
    if (house->getNumberOfRunningActions() == 0) {
      rub_clip = play_effect("sponge.ogg");
      house->runAction(DelayTime::create(1.59f));
    }
    // The count is raised before the test, so the step ends at kSpongeDone + 1. wiped is not reset
    // by a lift, so putting the sponge down loses no progress.
    if (++wiped > kSpongeDone) {
      endSpongeStep();
      return false;  // no further probe counts in this move
    }
    return true;
  });
}

void ground_garden_cleaning::endSpongeStep() {
  AudioEngine::getInstance()->stopEffect(rub_clip);
  dirt_picture->setTag(kDone);
  bubbles->stopSystem();
  wiped = 0;
  holding = false;
  // Enough probes reached counts as clean, and dirt still left between the strokes vanishes at
  // once.
  dirt_texture->clear(0, 0, 0, 0);
  if (ground_garden_hand) ground_garden_hand->Particle(Design().at(kSpongeSparkle), 0.3f, false);
  // Must come before selected_tool is cleared, since it uses that number to put the sponge back.
  // It also returns the panel to its resting place, from which panel_out takes it away 1 s later.
  tool_end();
  sponge_done = true;
  thumbs[kSponge]->setColor(kLocked);
  selected_tool = 0;
  armSwing();
  scheduleOnce(&ground_garden_cleaning::panel_out, 1.0f);
}

// --- the swing, the bench and the end ------------------------------------------------------------

void ground_garden_cleaning::armSwing() {
  // The tag opens the swing to taps; before this a touch on it does nothing.
  swing_probe->setTag(kArmed);
  if (ground_garden_hand) ground_garden_hand->ArrowHint(swing_probe->getPosition(), 0, 1.0f, 0.4f, kEndless);
}

// Tags carry the end of the chain: the swing is armed, its tap arms the bench, and the bench's tap
// completes the level. A tapped object no longer matches, so its endless rocking is not started
// twice.
void ground_garden_cleaning::tapSwingAndBench() {
  const Design d;
  if (swing_probe->getTag() == kArmed && swing_probe->getBoundingBox().containsPoint(touch_point)) {
    play_effect("tap button.ogg");
    swing_seat->setTexture("Swing_Move.png");
    swing_seat->runAction(rocking(6));
    if (ground_garden_hand) ground_garden_hand->Particle(swing_probe->getPosition(), 0.1f, false);
    swing_probe->setTag(kTapped);
    if (ground_garden_hand) ground_garden_hand->HideArrow();
    tilted_bench->setTag(kArmed);
    if (ground_garden_hand) ground_garden_hand->ArrowHint(d.at(kBenchArrow), 0, 1.0f, 0.4f, kEndless);
  }
  // Tested in the same call that may just have armed the bench. The two lie far apart, at (915,
  // 522) and (157, 130), so a tap on the swing does not reach the bench.
  if (tilted_bench->getTag() == kArmed && tilted_bench->getBoundingBox().containsPoint(touch_point)) {
    play_effect("tap button.ogg");
    tilted_bench->runAction(RotateTo::create(0.2f, 0));
    if (ground_garden_hand) ground_garden_hand->Particle(tilted_bench->getPosition(), 0.1f, false);
    tilted_bench->setTag(kTapped);
    if (ground_garden_hand) {
      ground_garden_hand->HideArrow();
      ground_garden_hand->Particle(d.centre(), 0, true);
    }
    // The last step. The tool thumbs are locked by now, so no tool can be picked after the level
    // is reported complete.
    if (ground_garden_setting) ground_garden_setting->levelComplete_Setting();
    slide_rotate->runAction(rocking(5));
  }
}
