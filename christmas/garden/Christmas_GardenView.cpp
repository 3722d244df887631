/*
 * Runs the garden scene as one fixed chain of steps: bin the litter, open the snowman, bench,
 * volleyball and tree popups in turn, water the plants, then drop the panel items on their
 * shadows. Node tags carry the progress: a finished step arms the next node with kArmed, and a tap
 * on an armed node pushes its popup and queues a report-back that arms the one after. Touches go
 * through one drag state (dragging plus drag_mode), which the move and release handlers use to
 * pick the litter, jug or panel branch. Watering differs in that moves only record which plants
 * the spout covers, while a timer does the growing. The hand and arrow hints follow the same
 * progress, and the last filled shadow ends the level through the overlay.
 */
#include "christmas/garden/Christmas_GardenView.h"

#include <string>

#include "app/BridgeClass.h"
#include "app/Promova.h"
#include "christmas/garden/Christmas_BallAirFillView.h"
#include "christmas/garden/Christmas_BenchRepair.h"
#include "christmas/garden/Christmas_SnowManDecoreView.h"
#include "christmas/garden/Christmas_TreePopupView.h"
#include "common/Hand_Indication.h"
#include "common/christmas_dustbin.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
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
#include "qb/sprite.h"

using namespace qb;

// File-wide pointers to the overlay and the hint hand, set through attach_overlay in init and
// handed to release_globals by the destructor. The code below tests them for null before it uses
// them.
setting_panel* Christmas_GardenView_Setting = nullptr;
Hand_Indication* hndGardenView = nullptr;

// A spot far outside the scene. A probe parked here overlaps no plant and no shadow, so it can
// stay in the node tree between drags.
const Vec2 Christmas_GardenView::kParking(1e8f, 1e8f);

namespace {

using Room = Christmas_GardenView;
// Repeat count given to the hand and arrow hints in this scene, so a hint has to be ended with
// HideHand or HideArrow when its step moves on.
constexpr int kEndless = -1;

// Entry 0 is unused so that a piece's number is also its index; 27 places follow it. The bin
// counter starts with the text "27", so a change in the number of pieces must be made in both.
const Vec2 kDustHomes[Room::kDust + 1] = {
    {},         {871, 490}, {874, 421}, {400, 247}, {299, 464}, {489, 538}, {657, 426}, {103, 462},
    {743, 378}, {423, 431}, {926, 170}, {657, 241}, {874, 344}, {175, 270}, {514, 382}, {347, 360},
    {31, 366},  {809, 623}, {521, 476}, {771, 480}, {283, 181}, {674, 180}, {524, 284}, {603, 546},
    {869, 211}, {503, 179}, {788, 282}, {213, 398}};

// The plants A, B, C, D: place, growth pictures and their last number (the ticks to grow).
struct PlantRow {
  // A design point, as in the other position tables here: it is scaled to the screen when the
  // sprite is placed.
  Vec2 at;
  // A pattern with one number, filled with the current growth value. Picture 1 is the one shown at
  // the start.
  const char* pictures;
  // Both the final picture number and the growth value at which wateredPlants marks the plant
  // kDone, so it must not exceed the pictures that exist.
  int last;
};
const PlantRow kPlantRows[Room::kPlants + 1] = {{},
                                               {{707, 540}, "Chrm_GV_Tree2_%d.png", 5},
                                               {{947, 544}, "Chrm_GV_Tree3_%d.png", 5},
                                               {{922, 236}, "Chrm_GV_Tree1_%d.png", 3},
                                               {{707, 185}, "Chrm_GV_Tree1_%d.png", 3}};
// The order the set-up adds them in.
const int kPlantOrder[Room::kPlants] = {Room::kPlantC, Room::kPlantD, Room::kPlantA, Room::kPlantB};

// Item k belongs to shadow k of the next table, and dropItem tests only that pair.
const Vec2 kItemHomes[Room::kPanelItems + 1] = {{}, {215, 89}, {537, 106}, {839, 56}};
// These are the bottom middles of the shadows, because init moves their anchor to the lower edge.
const Vec2 kShadowAt[Room::kPanelItems + 1] = {{}, {71, 293}, {469, 256}, {133, 118}};

// Used twice, to place the node and to aim the hint hand at it, so moving a node here moves its
// hint too.
const Vec2 kSnowmanAt(831, 550), kTreeAt(278, 596), kBenchAt(526, 545), kBallAt(400, 242);
// The bin slides in from beyond the left edge and leaves the same way once the litter is gone.
const Vec2 kBinStart(-492, 167), kBinArrival(92, 167), kBinExit(-1500, 94);
const Vec2 kBinHint(92, 194), kBinArrow(112, 207), kBinSparkle(88, 194);
// The jug waits beyond the left edge, out of reach of a touch, until treeBack brings it in.
const Vec2 kJugStart(-492, 200), kJugWaiting(150, 200);

// The dressing pictures: category c of the snowman and of the tree, numbered by the chosen item.
std::string snowmanPicture(int category, int item) { return numbered("Chrm_SM_Use%d_%d.png", category, item); }
std::string treePicture(int category, int item) { return numbered("Chrm_TV_Item%d_%d.png", category, item); }

// Pushing keeps this scene on the director's stack, so the garden and its progress are still there
// when the popup pops.
void pushPopup(Scene* popup) { Director::getInstance()->pushScene(popup); }

}  // namespace

Scene* Christmas_GardenView::createScene() { return scene_frame::create_scene<Christmas_GardenView>(); }

Christmas_GardenView::~Christmas_GardenView() {
  scene_frame::release_globals(this, Christmas_GardenView_Setting, hndGardenView);
}

// Builds the nodes in their starting state, with later steps hidden, scaled to zero or off screen,
// and binds the touches at the end. That order matters because onTouchesBegan reads the snowman,
// bench, ball, tree and jug without null checks.
bool Christmas_GardenView::init() {
  if (!Layer::init()) return false;
  const Design d;
  remaining = kDust;

  // The interstitial flag stays as the previous scene left it.
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 1000;
  overlay.hand_z = 100;
  scene_frame::attach_overlay(this, overlay, Christmas_GardenView_Setting, hndGardenView);

  background = add_sprite(this, "Chrm_GVBackground.png", Vec2(512, 384), Placement().ownScale());
  snowfall = ParticleSystem::create("partSlowSnow.plist");
  snowfall->setPosition(d.at(512, 768));
  addChild(snowfall, 1);
  snowfall->resetSystem();

  const Placement snowman = Placement().scaled(0.7f);
  // The dressing parts start with picture 1 and stay hidden until snowmanBack gives them the
  // chosen pictures. Body and face are left out of the hiding loop below, so the bare snowman
  // shows from the start.
  snowman_hands = add_sprite(this, "Chrm_SM_Use1_1.png", Vec2(837, 589), snowman);
  snowman_body = add_sprite(this, "Chrm_SnowManBody.png", kSnowmanAt, snowman);
  snowman_scarf = add_sprite(this, "Chrm_SM_Use6_1.png", Vec2(830, 546), snowman);
  snowman_face = add_sprite(this, "Chrm_SnowManFace.png", Vec2(831, 553), snowman);
  snowman_eyes = add_sprite(this, "Chrm_SM_Use3_1.png", Vec2(832, 620), snowman);
  snowman_hat = add_sprite(this, "Chrm_SM_Use2_1.png", Vec2(833, 658), snowman);
  snowman_nose = add_sprite(this, "Chrm_SM_Use4_1.png", Vec2(842, 604), snowman);
  snowman_lips = add_sprite(this, "Chrm_SM_Use5_1.png", Vec2(833, 586), snowman);
  for (Sprite* part : {snowman_hands, snowman_scarf, snowman_eyes, snowman_hat, snowman_nose, snowman_lips})
    part->setVisible(false);

  const Placement treeScale = Placement().ownScale().scaled(0.6f * d.u());
  tree = add_sprite(this, "Chrm_TV_Tree.png", kTreeAt, treeScale);
  // The stars and decorations share the tree's position and scale, so their pictures line up with
  // it without offsets of their own.
  for (int k = 1; k <= kStars; ++k) {
    tree_stars[k] = add_sprite(this, numbered("Chrm_TV_TreeStar%d.png", k), kTreeAt, treeScale);
    tree_stars[k]->setVisible(false);
  }
  for (int c : {1, 4, 2, 3}) {
    tree_decorations[c] = add_sprite(this, treePicture(c, 1), kTreeAt, treeScale);
    tree_decorations[c]->setVisible(false);
  }

  const Placement own = Placement().ownScale();
  bench = add_sprite(this, "Chrm_GV_BenchBroken.png", kBenchAt, own);
  for (int p : kPlantOrder) plants[p] = add_sprite(this, numbered(kPlantRows[p].pictures, 1), kPlantRows[p].at, own);
  volleyball = add_sprite(this, "Chrm_GV_Vollyball.png", kBallAt, Placement().ownScale().atZ(1));
  for (int k = 1; k <= kDust; ++k) {
    // Homes are stored already scaled to the screen, so later code uses object_homes directly and
    // must not pass them through Design again.
    object_homes[k] = d.at(kDustHomes[k]);
    dust[k] = add_sprite(this, numbered("Chrm_GV_DustbinObj%d.png", k), kDustHomes[k], Placement().ownScale().atZ(1));
    // Opacity doubles as the state of a piece: setIndication looks for the first one that still
    // has exactly kLying. Fading a lying piece for looks would drop it from the hints.
    dust[k]->setOpacity(kLying);
  }

  christmas_dustbin::Look look;
  look.frontZ = 4;
  look.tintedCounter = true;
  // The bin has to exist before litter.setUp, which takes its sprite and its counter.
  const christmas_dustbin::Bin bin = christmas_dustbin::add(this, kBinStart, "27", look);
  dustbin = bin.bin;
  bin_front = bin.front;
  bin_counter = bin.counter;
  dustbin_phase::Config rules = christmas_dustbin::rules();
  // Lets a missed throw bring the hint back once the piece is home, which is why throwObject only
  // hides the hints on a miss.
  rules.missHome = [this] { setIndication(); };
  litter.setUp(rules, dustbin, bin_counter);
  for (int k = 1; k <= kDust; ++k) litter.addPiece(dust[k], object_homes[k]);

  water_jug = add_sprite(this, "Chrm_GV_WaterJug.png", kJugStart, Placement().atZ(2));
  water_stream = ParticleSystem::create("WaterBucketNew.plist");
  water_stream->setPosition(145, 125);
  // As a child of the jug the stream follows its moves and turns. It is stopped at once and flows
  // only after pickJug resets it.
  water_jug->addChild(water_stream, 0);
  water_stream->stopSystem();
  // An invisible sprite whose bounding box stands for the dragged panel item when dropItem tests
  // for a hit; hiding it does not affect the box.
  item_probe = add_sprite(this, "CloseNormal.png", kParking, Placement().windowPoint().atZ(-55));
  item_probe->setScale(1.8f * d.fx, 1.8f * d.fy * ScaleXY);
  item_probe->setVisible(false);
  // The same idea for the watering: its box, not the jug's, decides which plant gets water.
  spout_probe = add_sprite(this, "Chrm_GV_WaterDummy.png", kParking, Placement().atZ(-55));
  spout_probe->setPosition(kParking);
  spout_probe->setVisible(false);
  panel = add_sprite(this, "Chrm_GV_PnelMain.png", Vec2(512, 60));
  // Flattened to no height, and the items below to no size, until PanelEntry scales them up.
  panel->setScaleY(0);
  for (int k = 1; k <= kPanelItems; ++k) {
    item_homes[k] = d.at(kItemHomes[k]);
    shadows[k] = add_sprite(this, numbered("Chrm_GV_BigItemS%d.png", k), kShadowAt[k]);
    // With the anchor on the lower edge, the picture later grows upward from the ground when
    // dropItem scales it from zero height.
    shadows[k]->setAnchorPoint(Vec2(0.5f, 0));
    shadows[k]->setOpacity(0);
    panel_items[k] = add_sprite(this, numbered("Chrm_GV_PnrlThm%d.png", k), kItemHomes[k], Placement().atZ(1).scaled(0));
  }
  sparkle = add_step_sparkle(this, 30);

  dustbin->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.2f, d.at(kBinArrival))),
                                   CallFunc::create([this] { ToolEntry(); }), nullptr));
  // First hint after 2 s. throwObject cancels and restarts this same timer with each binned piece.
  scheduleOnce(&Christmas_GardenView::setIndication, 2.0f);
  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

void Christmas_GardenView::onKeyReleased(KeyCode, Event*) {}
void Christmas_GardenView::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_GardenView::viewScale(float) {}
// Switches the director's whole event dispatcher, so it affects other listeners as well as this
// layer's touches.
void Christmas_GardenView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_GardenView::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_GardenView::Tap_Sound() { play_effect("general_click.mp3"); }
void Christmas_GardenView::wrong_appriciation() { play_random_wrong_appriciation_mp3("New_"); }
void Christmas_GardenView::menuCloseCallback() {}
void Christmas_GardenView::ToolEntry() { play_effect("entry_Sound.ogg"); }
void Christmas_GardenView::appriciation() { play_random_appriciation(); }

// The third argument suppresses the burst when true; the calls in this scene pass false.
void Christmas_GardenView::Particle1(Vec2 position, float delay, bool skip, int) {
  if (!skip) burst_step_sparkle_after(this, sparkle, position, delay);
}

// Queues the follow-up of a popup as a delayed action on this layer. It is started right after the
// push, so the step order rests on this layer's actions standing still while the popup covers it.
void Christmas_GardenView::reportBack(void (Christmas_GardenView::*then)()) {
  runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, then] { (this->*then)(); }), nullptr));
}

// --- touches -----------------------------------------------------------------------------------

bool Christmas_GardenView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  const Vec2 p = touch_point;
  auto opener = [&p](const Sprite* node) { return node->getTag() == kArmed && node->getBoundingBox().containsPoint(p); };
  auto tapped = [](Sprite* node) {
    // Leaving kArmed at once stops a second tap from pushing the same popup again.
    node->setTag(kTapped);
    play_effect("general_click.mp3");
    if (hndGardenView) hndGardenView->HideHand();
  };
  if (opener(snowman_body)) {
    tapped(snowman_body);
    pushPopup(Christmas_SnowManDecoreView::createScene());
    reportBack(&Christmas_GardenView::snowmanBack);
    return true;
  }
  if (opener(bench)) {
    tapped(bench);
    pushPopup(Christmas_BenchRepair::createScene());
    // The repaired picture is put in while the popup takes over the screen, so the bench is
    // already whole when the garden returns. The snowman and tree can't do this, as their pictures
    // depend on choices made in the popup.
    bench->setTexture("Chrm_GV_BenchDone.png");
    reportBack(&Christmas_GardenView::benchBack);
    return true;
  }
  if (opener(volleyball)) {
    tapped(volleyball);
    pushPopup(Christmas_BallAirFillView::createScene());
    volleyball->setTexture("Chrm_GV_VollyballDone.png");
    reportBack(&Christmas_GardenView::volleyballBack);
    return true;
  }
  if (opener(tree)) {
    tapped(tree);
    pushPopup(Christmas_TreePopupView::createScene());
    reportBack(&Christmas_GardenView::treeBack);
    return true;
  }
  // No armed tag is needed here: the jug is off screen before its step and tagged kDone after it.
  if (water_jug->getTag() != kDone && water_jug->getBoundingBox().containsPoint(p)) {
    pickJug();
    return true;
  }
  if (const int k = litter.pieceAt(p)) pickObject(k);
  for (int k = 1; k <= kPanelItems; ++k) {
    // The tag test matters after a hit, because a used item is only made invisible and its box
    // would still catch touches.
    if (panel_items[k]->getTag() != kUsed && panel_items[k]->getBoundingBox().containsPoint(p)) {
      pickItem(k);
      break;
    }
  }
  return true;
}

// Stops the waiting pulse or a slide home still under way, so neither works against the finger,
// then tips the jug and starts water and sound.
void Christmas_GardenView::pickJug() {
  dragging = true;
  drag_mode = DragMode::WaterJug;
  play_effect("general_click.mp3");
  water_jug->stopAllActions();
  water_stream->resetSystem();
  // Cancels the jug's turn for its child: 45 from the jug and -45 here add up to 0, so the water
  // keeps its direction when the jug has tipped.
  water_stream->setRotation(-45);
  water_jug->runAction(RotateTo::create(0.3f, 45));
  spout_probe->setRotation(-20);
  AudioEngine* audio = AudioEngine::getInstance();
  // Ends an earlier loop before its id is overwritten; without the id that loop could no longer be
  // stopped singly.
  audio->stopEffect(shower_id);
  shower_id = audio->playEffect("Shower.ogg", true, 1.0f, 0.0f, 1.0f);
  arrowAtNextPlant(1.0f);
}

void Christmas_GardenView::pickObject(int k) {
  drag_mode = DragMode::Litter;
  play_effect("general_click.mp3");
  litter.lift(k);
  if (hndGardenView) hndGardenView->HideHand();
  picked_object = k;
  dragging = true;
  // The arrow over the bin is shown only until the first piece has been binned.
  if (thrown_count == 0 && hndGardenView) hndGardenView->ArrowHint(Design().at(kBinArrow), 30, 0.0f, 0.5f, kEndless);
}

void Christmas_GardenView::pickItem(int k) {
  panel_items[k]->setPosition(touch_point);
  dragging = true;
  drag_mode = DragMode::PanelItem;
  picked_item = k;
  play_effect("general_click.mp3");
  // Sets the size of the hit box, not its place. The probe stays parked until the first move, so a
  // tap without a move counts as a miss and the item slides home.
  item_probe->setScale(3.0f);
}

void Christmas_GardenView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  const Vec2 p = touch_point;
  if (drag_mode == DragMode::Litter) {
    litter.drag(p);
  } else if (drag_mode == DragMode::WaterJug) {
    water_jug->setPosition(p + Vec2(30, 60));
    // The probe runs 100 to the right of the finger, where the tipped jug pours. With the finger
    // at (400, 300) the jug is at (430, 360) and the probe at (500, 300).
    spout_probe->setPosition(p + Vec2(100, 0));
    const Rect spout = spout_probe->getBoundingBox();
    // Only records the contact; checkWaterJug turns it into growth. A finger held still over a
    // plant therefore goes on watering it, and finished plants are never marked.
    for (int k = 1; k <= kPlants; ++k)
      overlap[k] = plants[k]->getTag() != kDone && spout.intersectsRect(plants[k]->getBoundingBox());
  } else {
    panel_items[picked_item]->setPosition(p);
    item_probe->setPosition(p);
  }
}

void Christmas_GardenView::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  AudioEngine* audio = AudioEngine::getInstance();
  // Must come before the branches below, or it would cut off the sounds they start, such as the
  // one for a placed item.
  audio->stopAllEffects();
  if (Christmas_GardenView_Setting) Christmas_GardenView_Setting->Show_Panal();
  dragging = false;
  if (hndGardenView) hndGardenView->HideHand();
  audio->stopEffect(shower_id);
  if (drag_mode == DragMode::Litter) {
    throwObject();
  } else if (drag_mode == DragMode::WaterJug) {
    releaseJug();
  } else {
    dropItem();
  }
  // Parked only after dropItem has tested the probe's box.
  item_probe->setPosition(kParking);
}

// --- step 1: the litter ----------------------------------------------------------------------------

void Christmas_GardenView::throwObject() {
  const Design d;
  const dustbin_phase::Drop drop = litter.drop();
  if (drop == dustbin_phase::Drop::Missed) {
    if (hndGardenView) {
      hndGardenView->HideHand();
      hndGardenView->HideArrow();
    }
    return;  // the object flies home, then the hint runs again
  }
  if (drop != dustbin_phase::Drop::Binned) return;
  unschedule(&Christmas_GardenView::setIndication);
  if (hndGardenView) {
    hndGardenView->HideHand();
    hndGardenView->HideArrow();
  }
  remaining = litter.left();
  // Praise comes with every third binned piece, so the 27 pieces give nine.
  if (++praise_count == 3) {
    praise_count = 0;
    BridgeClass::Appriciation();
  }
  const float u = d.u();
  // A quick second hit may find the bin mid-squash, so the running action is stopped and the scale
  // reset before the next squash.
  dustbin->stopAllActions();
  dustbin->setScale(u);
  dustbin->runAction(
      Sequence::create(ScaleTo::create(0.3f, u + 0.1f, u - 0.1f), ScaleTo::create(0.3f, u, u), nullptr));
  scheduleOnce(&Christmas_GardenView::setIndication, 2.0f);
  Particle1(d.at(kBinSparkle), 0.4f, false, 0);
  if (++thrown_count < kDust) return;
  // Runs beside the squash just started, and its 1 s wait outlasts the 0.6 s of that squash, so
  // the bin leaves at its normal size.
  dustbin->runAction(Sequence::create(DelayTime::create(1.0f),
                                      EaseBackIn::create(MoveTo::create(0.5f, d.at(kBinExit))), nullptr));
  snowman_body->setTag(kArmed);
  if (hndGardenView) {
    hndGardenView->HideHand();
    hndGardenView->Blink(d.at(kSnowmanAt), 0, 1.0f, 1.0f, kEndless);
  }
}

// --- steps 2 to 5: the popups' report-backs --------------------------------------------------------

void Christmas_GardenView::snowmanBack() {
  const Design d;
  appriciation();
  // The first argument is the picture category: 1 hands, 2 hat, 3 eyes, 4 nose, 5 lips, 6 scarf. A
  // hat choice of 3 gives "Chrm_SM_Use2_3.png".
  snowman_hat->setTexture(snowmanPicture(2, whichSnowManHat));
  snowman_hands->setTexture(snowmanPicture(1, whichSnowManHand));
  snowman_eyes->setTexture(snowmanPicture(3, whichSnowManEye));
  snowman_lips->setTexture(snowmanPicture(5, whichSnowManLips));
  snowman_nose->setTexture(snowmanPicture(4, whichSnowManNose));
  snowman_scarf->setTexture(snowmanPicture(6, whichSnowManWeijin));
  for (Sprite* part : {snowman_hat, snowman_hands, snowman_eyes, snowman_lips, snowman_nose, snowman_scarf})
    part->setVisible(true);
  Particle1(snowman_body->getPosition(), 0.4f, false, 0);
  if (hndGardenView) {
    hndGardenView->HideHand();
    hndGardenView->Blink(d.at(kBenchAt), 0, 1.0f, 1.0f, kEndless);
  }
  // From here a tap on the bench opens its popup; benchBack and volleyballBack pass the turn on in
  // the same way.
  bench->setTag(kArmed);
}

void Christmas_GardenView::benchBack() {
  const Design d;
  appriciation();
  Particle1(bench->getPosition(), 0.4f, false, 0);
  if (hndGardenView) {
    hndGardenView->HideHand();
    hndGardenView->Blink(d.at(kBallAt), 0, 1.0f, 1.0f, kEndless);
  }
  volleyball->setTag(kArmed);
}

void Christmas_GardenView::volleyballBack() {
  const Design d;
  appriciation();
  Particle1(volleyball->getPosition(), 0.4f, false, 0);
  if (hndGardenView) {
    hndGardenView->HideHand();
    hndGardenView->Blink(d.at(kTreeAt), 0, 1.0f, 1.0f, kEndless);
  }
  tree->setTag(kArmed);
  volleyball->runAction(JumpBy::create(0.5f, Vec2(0, 0), 20, 3));
}

// Dresses the tree and starts the watering. It arms no node: the jug comes within reach and the
// 0.5 s timer begins to look for watered plants.
void Christmas_GardenView::treeBack() {
  const Design d;
  tree_decorations[4]->setTexture(treePicture(4, whichTreeDecoBall));
  tree_decorations[1]->setTexture(treePicture(1, whichTreeDecoRibbon));
  tree_decorations[2]->setTexture(treePicture(2, whichTreeDecoStar));
  tree_decorations[3]->setTexture(treePicture(3, whichTreeDecoXtras));
  for (int k = 1; k <= kStars; ++k) tree_stars[k]->setVisible(true);
  for (int c = 1; c <= kTreeDecorations; ++c) tree_decorations[c]->setVisible(true);
  Particle1(tree->getPosition(), 0.4f, false, 0);
  if (hndGardenView) hndGardenView->HideHand();
  water_jug->stopAllActions();
  water_jug->runAction(MoveTo::create(1.0f, d.at(kJugWaiting)));
  jugWaitingPulse();
  schedule(&Christmas_GardenView::checkWaterJug, 0.5f);
}

// --- step 6: the watering --------------------------------------------------------------------------

void Christmas_GardenView::jugWaitingPulse() {
  water_jug->runAction(
      RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f), nullptr)));
}

// Points at the first unfinished plant in table order, whichever one the child is watering, and
// does nothing once the four are done.
void Christmas_GardenView::arrowAtNextPlant(float delay) {
  for (int k = 1; k <= kPlants; ++k) {
    if (plants[k]->getTag() == kDone) continue;
    if (hndGardenView) {
      hndGardenView->HideArrow();
      hndGardenView->ArrowHint(plants[k]->getPosition() + Vec2(0, 20), 0, delay, 0.5f, kEndless);
    }
    return;
  }
}

void Christmas_GardenView::releaseJug() {
  const Design d;
  if (hndGardenView) hndGardenView->HideArrow();
  water_stream->stopSystem();
  // Also ends a tipping turn that is still running, which would otherwise compete with the turn
  // back to 0.
  water_jug->stopAllActions();
  water_jug->runAction(
      Sequence::create(MoveTo::create(0.3f, d.at(kJugWaiting)), RotateTo::create(0.3f, 0), nullptr));
  jugWaitingPulse();
}

// Waters first and checks afterwards, so the tick that finishes the last plant also ends the step.
void Christmas_GardenView::checkWaterJug(float) {
  wateredPlants();
  for (int k = 1; k <= kPlants; ++k)
    if (plants[k]->getTag() != kDone) return;
  wateringDone();
}

// Grows one plant per tick: the loop returns after the first one covered, so when the spout
// touches two, the earlier in the table is served first.
void Christmas_GardenView::wateredPlants() {
  for (int k = 1; k <= kPlants; ++k) {
    if (!overlap[k]) continue;
    const PlantRow& row = kPlantRows[k];
    const int before = growth[k]++;
    // Compares the value before the increment. With last = 5, a plant at 3 goes to 4 and shows
    // picture 4; at the next tick before is 4, so growth is set to 5 and the plant is done.
    if (before >= row.last - 1) {
      if (hndGardenView) hndGardenView->HideArrow();
      overlap[k] = false;
      growth[k] = row.last;
      // Set before setIndication, so that the new arrow skips this plant.
      plants[k]->setTag(kDone);
      if (Christmas_GardenView_Setting) Christmas_GardenView_Setting->Particle1(plants[k]->getPosition(), 0.2f, false, 0);
      setIndication();
    }
    plants[k]->runAction(Animate::create(Animation::create({numbered(row.pictures, growth[k])}, 0.2f)));
    return;
  }
}

// May run while the finger still holds the jug. Clearing dragging makes later moves and the
// release return early, so the sound, the water and the probe are dealt with here and not in
// releaseJug.
void Christmas_GardenView::wateringDone() {
  appriciation();
  water_jug->setTag(kDone);
  dragging = false;
  if (hndGardenView) hndGardenView->HideArrow();
  unschedule(&Christmas_GardenView::checkWaterJug);
  AudioEngine::getInstance()->stopEffect(shower_id);
  water_jug->runAction(Sequence::create(FadeOut::create(1.0f), qb::Place::create(kParking), nullptr));
  water_stream->stopSystem();
  spout_probe->setPosition(kParking);
  PanelEntry();
}

// --- step 7: the panel items -----------------------------------------------------------------------

void Christmas_GardenView::PanelEntry() {
  Promova::hideBannerAds();
  isBannerHide = true;
  play_effect("Panel Entry.ogg");
  panel->runAction(ScaleTo::create(0.4f, 1.0f));
  for (int k = 1; k <= kPanelItems; ++k) {
    shadows[k]->runAction(FadeIn::create(0.5f));
    // The items appear one after another: item 1 grows from 0.5 s to 1.0 s and item 3 from 1.5 s
    // to 2.0 s.
    panel_items[k]->runAction(
        Sequence::create(DelayTime::create(0.5f * float(k)), ScaleTo::create(0.5f, 1.0f), nullptr));
  }
}

// Accepts item k only over shadow k, measured by the probe's box; anywhere else it slides home and
// can be picked again.
void Christmas_GardenView::dropItem() {
  const int k = picked_item;
  if (k < 1 || k > kPanelItems) return;
  Sprite* item = panel_items[k];
  Sprite* shadow = shadows[k];
  if (!shadow->getBoundingBox().intersectsRect(item_probe->getBoundingBox())) {
    item->stopAllActions();
    item->runAction(MoveTo::create(0.3f, item_homes[k]));
    return;
  }
  dragging = false;
  item->setVisible(false);
  item->setTag(kUsed);
  // Flattened before the picture changes, so the full item rises from the ground with the bounce
  // below.
  shadow->setScaleY(0);
  item_probe->setPosition(kParking);
  play_effect("Panel Entry.ogg");
  shadow->setTexture(numbered("Chrm_GV_BigItem%d.png", k));
  // This tag counts towards the end of the level, while kUsed on the item only blocks picking it
  // up again.
  shadow->setTag(kDone);
  shadow->runAction(EaseBounceOut::create(ScaleTo::create(0.5f, 1.0f)));
  if (Christmas_GardenView_Setting) Christmas_GardenView_Setting->Particle1(shadow->getPosition(), 0.2f, false, 0);
  appriciation();
  // The panel closes and the level ends only when no shadow is left without kDone, in whatever
  // order they were filled.
  for (int s = 1; s <= kPanelItems; ++s)
    if (shadows[s]->getTag() != kDone) return;
  item_probe->setPosition(kParking);
  panel->runAction(EaseBackIn::create(ScaleTo::create(0.2f, 1.0f, 0.0f)));
  if (Christmas_GardenView_Setting) Christmas_GardenView_Setting->levelComplete_Setting();
}

// --- the hint rule ---------------------------------------------------------------------------------

void Christmas_GardenView::setIndication(float) {
  if (drag_mode == DragMode::WaterJug) {
    arrowAtNextPlant(0.1f);
    return;
  }
  for (int k = 1; k <= kDust; ++k) {
    if (dust[k]->getOpacity() != kLying) continue;
    if (hndGardenView) {
      hndGardenView->HideHand();
      hndGardenView->OneWayMove(object_homes[k], Design().at(kBinHint), -30, 1.0f, 0.5f, kEndless);
    }
    return;
  }
}
