/*
 * Plays a pond-cleaning popup in three phases: floating objects are dragged into a dustbin, a net
 * scoops up smaller items, and after the water drains a sponge wipes a dirt texture. The touch
 * handlers record the finger and use holding, dragged and tool_in_hand to pass it to the phase in
 * play. Each phase counts its own successes; the last one lets go of whatever is held and starts
 * the actions or timers that bring in the next phase. After the sponge,
 * ground_water_titles_repairing is added as a child and a tag on the dirt picture makes the
 * handlers here stand aside.
 */
#include "rooms/garden/ground_garden_pond_clean.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/float_drift.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/grid.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "rooms/garden/ground_garden_cleaning.h"
#include "rooms/garden/ground_water_titles_repairing.h"

using namespace qb;

// Handed to attach_overlay in init() and to release_globals in the destructor. Both pointers are
// tested before each use, so the popup plays on without hints or panel when they are null.
Hand_Indication* ground_pond_hand = nullptr;
setting_panel* ground_pond_setting = nullptr;

// So far away that the parked touch probe's box meets no object.
const Vec2 ground_garden_pond_clean::kParking(1e8f, 1e8f);

namespace {

using Popup = ground_garden_pond_clean;

constexpr int kEndless = -1;

// Design points, indexed from 1; entry 0 only fills the place, as in kItemTable.
const Vec2 kObjectHomes[Popup::kObjects + 1] = {{}, {509, 368}, {614, 247}, {434, 251}, {621, 310}, {643, 374}, {538, 276}};
// One thing for the net: its design point, the number in its picture's file name and its starting
// angle. Item 6, for example, is ground_pond_net_dirt_2.png at (702, 328), turned by 120 degrees.
struct Item {
  Vec2 home;
  int picture;
  float rotation;
};
const Item kItemTable[Popup::kItems + 1] = {{{}, 0, 0},           {{333, 379}, 1, 20},  {{331, 225}, 2, 40},
                                        {{393, 322}, 3, 60},  {{525, 213}, 4, 80},  {{440, 188}, 1, 100},
                                        {{702, 328}, 2, 120}, {{452, 384}, 3, 140}, {{560, 327}, 4, 160},
                                        {{665, 211}, 3, 180}, {{337, 289}, 4, 200}};

const Vec2 kHintBin(96, 223), kArrowBin(94, 228), kThrowSparkle(67, 223);
// kNetContact is added to the finger's point to find where the net catches: with the finger at
// (700, 300) the contact dot sits at (540, 300).
const Vec2 kNetIn(956, 271), kNetContact(-160, 0);
const Vec2 kSpongeIn(872, 232), kSpongeOut(1500, 232), kSpongeHintTo(504, 290), kSpongeSparkle(505, 307);
// Holds the sponge above the finger: a touch at (500, 200) puts it at (500, 280). The bubbles and
// the contact dot get the same shift, so probes are counted where the sponge is seen.
const Vec2 kLift(0, 80);

}  // namespace

popup_opening::Opened ground_garden_pond_clean::open_backdrop(Node* popup, float growTime) {
  popup_opening::Config backdrop;
  backdrop.background = "graden_bg.png";
  // The dim is placed at the same point as the background.
  backdrop.dimAt = backdrop.backgroundAt;
  backdrop.design_points = false;
  backdrop.growTime = growTime;
  const popup_opening::Opened opened = popup_opening::open(popup, backdrop);
  opened.background->setScaleX(1.3f);
  return opened;
}

Scene* ground_garden_pond_clean::createScene() { return scene_frame::create_scene<ground_garden_pond_clean>(); }

ground_garden_pond_clean* ground_garden_pond_clean::create() { return createAndInit<ground_garden_pond_clean>(); }

ground_garden_pond_clean::~ground_garden_pond_clean() {
  scene_frame::release_globals(this, ground_pond_hand, ground_pond_setting);
}

bool ground_garden_pond_clean::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  objects_left = kObjects;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, ground_pond_setting, ground_pond_hand);

  const popup_opening::Opened backdrop = open_backdrop(this, 0.5f);
  dim = backdrop.dim;
  board_layer = backdrop.panel;
  pond_picture = add_sprite(board_layer, "pond_popup.png", Vec2(512, 384));
  // At z -1 this lies behind the pond picture, so the player sees only the copy drawn into
  // dirt_texture, which the sponge can erase. The sprite must stay alive after that because its
  // tag also records the handover.
  dirt_picture = add_sprite(board_layer, "spoungh_Dirt.png", Vec2(517, 308), Placement().atZ(-1));
  dirt_texture = RenderTexture::create(1024, 768);
  dirt_texture->setPosition(d.win.width * 0.5f, 384);
  board_layer->addChild(dirt_texture, 0);
  dirt_texture->drawNode(dirt_picture);
  water_grid = NodeGrid::create(Rect(-100, -10, 1250, 1300));
  board_layer->addChild(water_grid, 0);
  water = add_sprite(water_grid, "filter_water_with_dirt.png", Vec2(521, 108), Placement().atZ(1).scaled(1.2f, 1.15f));
  // Anchored at its bottom edge, so that when scoop() shrinks its height to 0 the surface sinks
  // and the foot stays put.
  water->setAnchorPoint(Vec2(0.5f, 0));
  water_grid->runAction(RepeatForever::create(Waves::create(10, Size(10, 1), 5, 3, true, true)));
  pond_rim = add_sprite(board_layer, "garden_popup_up.png", Vec2(512, 384));

  // The floating things: object i, then net item i; each grows in after 0.5 s and drifts.
  auto floatIn = [&d](Sprite* thing, Vec2 home) {
    thing->setScale(0);
    thing->runAction(
        Sequence::create(DelayTime::create(0.5f), EaseBackOut::create(ScaleTo::create(0.2f, d.fx, d.fy)), nullptr));
    float_drift::start(thing, home);
  };
  // One loop builds both sets, which relies on kItems being no smaller than kObjects. add_sprite
  // is given the raw table point, while the drift and the later hints use the point converted by
  // d.at.
  for (int i = 1; i <= kItems; ++i) {
    if (i <= kObjects) {
      object_homes[i] = d.at(kObjectHomes[i]);
      // Objects 1 to 4 have one picture for floating and another for the hand; 5 and 6 use the
      // same picture for both.
      object_pictures[i] = i <= 4 ? numbered("ground_pond_thumb_dust_%d.png", i)
                                  : std::string(i == 5 ? "ground_garden_dust_6.png" : "ground_dust_obj_1.png");
      object_in_hand[i] = i <= 4 ? numbered("ground_pond_use_dust_%d.png", i) : object_pictures[i];
      objects[i] = add_sprite(this, object_pictures[i], kObjectHomes[i]);
      floatIn(objects[i], object_homes[i]);
    }
    item_homes[i] = d.at(kItemTable[i].home);
    items[i] = add_sprite(this, numbered("ground_pond_net_dirt_%d.png", kItemTable[i].picture), kItemTable[i].home);
    floatIn(items[i], item_homes[i]);
  }
  objects[5]->setRotation(45);
  objects[6]->setRotation(45);
  for (int i = 1; i <= kItems; ++i) items[i]->setRotation(kItemTable[i].rotation);

  splash = ParticleSystem::create("WawParticle.plist");
  splash->setScale(d.fx, d.fy);
  splash->setPosition(d.at(500, 174));
  addChild(splash, 4);
  splash->stopSystem();

  dustbin = ground_garden_cleaning::add_dustbin(this, "6", counter);
  dustbin_phase::Config bin = ground_garden_cleaning::dustbin_config();
  // dustbin_config() returns by value, so this changes the popup's copy and leaves the room's own
  // rules as they were.
  bin.liftOnlyWhileBinIdle = true;
  litter.setUp(bin, dustbin, counter);
  // Added in the order 1 to kObjects, because the numbers that pieceUnder() and firstLoose() give
  // back are used as indexes into objects and object_homes.
  for (int i = 1; i <= kObjects; ++i) litter.addPiece(objects[i], object_homes[i]);

  net = add_sprite(this, "net_part_down.png", Vec2(1500, 271), Placement().atZ(4));
  net->setAnchorPoint(Vec2(0.75f, 0.55f));
  add_sprite(net, "net_part_up.png", Vec2(50, -15), Placement().atZ(2).windowPoint());
  // Serves only as a hit box, first for the net and later for the sponge, and is kept far behind
  // everything.
  contact_dot = add_sprite(this, "dummy_dot.png", Vec2(527, 397), Placement().atZ(-2000).scaled(1.5f));
  sponge = add_sprite(this, "spanch_thamb.png", Vec2(1500, 232));
  bubbles = ParticleSystem::create("bubblesSoap.plist");
  bubbles->setScale(d.fx, d.fy);
  bubbles->setPosition(d.at(601, 306));
  addChild(bubbles, 10);
  bubbles->stopSystem();
  // The sponge's probes, plain points (x 320..720, y 162..402), column by column.
  probes.create(this, erase_layer::ProbeDots::grid(kColumns, kRows, Vec2(280, 122), Vec2(40, 40)), -1000);
  for (size_t k = 0; k < probes.size(); ++k) probes.dot(k)->setScale(d.fx, d.fy);
  sponge_brush = erase_layer::Brush("dummy_dot.png", Vec2(2, 2), Vec2(0, 40));

  scene_frame::start_frame(this, false);
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(913, 561), Placement().atZ(-100));
  scene_frame::bind_touches_cancel_then_ended(this, &ground_garden_pond_clean::onTouchesCanceled);
  scheduleOnce(&ground_garden_pond_clean::dustbin_in, 1.0f);
  scene_frame::squeeze(this);
  return true;
}

void ground_garden_pond_clean::onKeyReleased(KeyCode, Event*) {}
void ground_garden_pond_clean::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_garden_pond_clean::viewScale(float) {}

// The flag lives in the dirt picture's tag, which change_Scene() sets.
bool ground_garden_pond_clean::handedOver() const { return dirt_picture->getTag() == kHandedOver; }

// --- the dustbin phase ---------------------------------------------------------------------------

void ground_garden_pond_clean::dustbin_in(float) {
  litter.binIn();
  if (ground_pond_hand) ground_pond_hand->OneWayMove(object_homes[1], Design().at(kHintBin), 180, 0.6f, 0.5f, kEndless);
}

void ground_garden_pond_clean::dustbin_out(float) { litter.binOut(); }

void ground_garden_pond_clean::checkIndication() {
  if (all_thrown || !ground_pond_hand) return;
  // A result of 0 means no object is left loose, and the last hint is then not replaced.
  if (const int i = litter.firstLoose())
    ground_pond_hand->OneWayMove(object_homes[i], Design().at(kHintBin), 180, 0.6f, 0.5f, kEndless);
}

// Lifts the object under the touch probe, so the probe must already be at the finger. Nothing
// changes when there is none.
void ground_garden_pond_clean::takeObject() {
  const int i = litter.pieceUnder(touch_probe->getBoundingBox());
  if (i == 0) return;
  if (ground_pond_setting) ground_pond_setting->Hide_Panal();
  if (ground_pond_hand) ground_pond_hand->HideHand();
  play_effect("tap button.ogg");
  dragged = i;
  saved_z = objects[i]->getLocalZOrder();
  litter.lift(i);
  float_drift::stop(objects[i]);  // it follows the finger, not its drift
  objects[i]->setTexture(object_in_hand[i]);
  holding = true;
  if (ground_pond_hand) ground_pond_hand->ArrowHint(Design().at(kArrowBin), 0, 0, 0.5f, kEndless);
}

// Ends a drag started by takeObject(). A miss undoes what the lift did: the floating picture comes
// back and the drift starts again from home. Only a binned object moves step_count on.
void ground_garden_pond_clean::dropObject() {
  const int i = dragged;
  Sprite* object = objects[i];
  const Vec2 home = object_homes[i];
  const dustbin_phase::Drop result = litter.drop();  // in the bin, or home at once at its old z
  holding = false;
  if (result != dustbin_phase::Drop::Binned) {
    splash->setPosition(home);
    splash->resetSystem();
    play_effect("WaterPut.ogg");
    object->setTexture(object_pictures[i]);
    float_drift::start(object, home);
    if (ground_pond_hand) ground_pond_hand->HideArrow();
    return;
  }
  play_effect("Trash_Object.ogg");
  objects_left = litter.left();
  if (ground_pond_hand) {
    ground_pond_hand->HideArrow();
    ground_pond_hand->Particle(Design().at(kThrowSparkle), 0.2f, false);
  }
  ++step_count;
  checkIndication();
  if (step_count == kObjects) {
    // After a miss or an earlier throw dragged keeps its old number and only holding makes it
    // inactive; the last throw clears it as well.
    dragged = 0;
    all_thrown = true;
    // The bin leaves at 1 s and the net slides in at 2 s, so the two do not cross.
    scheduleOnce(&ground_garden_pond_clean::dustbin_out, 1.0f);
    scheduleOnce(&ground_garden_pond_clean::net_in, 2.0f);
    // The net's items are counted in the same variable. Left at 6, it would end the net phase
    // after four scoops instead of ten.
    step_count = 0;
  }
}

// --- the net -------------------------------------------------------------------------------------

void ground_garden_pond_clean::net_in(float) {
  const Design d;
  net->runAction(Spawn::create(MoveTo::create(0.5f, d.at(kNetIn)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  if (ground_pond_hand) ground_pond_hand->OneWayMove(d.at(kNetIn), item_homes[1], 180, 0.6f, 0.5f, kEndless);
}

// Moves the net to the finger and catches each item that meets the contact dot. Several can be
// caught in one move, and the tag keeps an item already in the net from counting twice.
void ground_garden_pond_clean::scoop() {
  const Design d;
  net->setPosition(touch_point);
  contact_dot->setPosition(touch_point + kNetContact);
  const Rect contact = contact_dot->getBoundingBox();
  for (int i = 1; i <= kItems; ++i) {
    Sprite* item = items[i];
    if (item->getTag() == kScooped || !item->getBoundingBox().intersectsRect(contact)) continue;
    item->setTag(kScooped);
    // The parent may hold the last reference, so this one keeps the item alive between leaving the
    // popup and joining the net.
    item->retain();
    item->removeFromParent();  // its drift and growth end with it
    net->addChild(item, 1);
    item->release();
    // From here on positions are in the net's own space, so the caught item travels with it.
    item->setPosition(50, 50);
    play_effect("Puzzle Put.ogg");
    item->runAction(Spawn::create(JumpTo::create(0.3f, Vec2(60, -30), 20, 1), RotateBy::create(0.3f, 360),
                                  ScaleTo::create(0.3f, 0.8f), nullptr));
    if (ground_pond_hand) ground_pond_hand->Particle(item_homes[i], 0.3f, false);
    if (++step_count < kItems) continue;
    // Without this, the next move of the same touch would set the net's position again and fight
    // its way out.
    holding = false;
    net->runAction(MoveTo::create(0.5f, Vec2(1500, net->getPositionY())));
    // The water waits 0.5 s for the net to leave, then drains for 2.4 s, ending at 2.9 s. The
    // sponge sets off at 3.5 s and arrives at 4 s; its delay counts as a running action, so it
    // cannot be picked up before then.
    water->runAction(Sequence::create(
        DelayTime::create(0.5f),
        Spawn::create(ScaleTo::create(2.4f, d.fx, 0), SoundAction::create("warer_fill.ogg", 2.4f), nullptr), nullptr));
    sponge->runAction(Sequence::create(DelayTime::create(3.5f), MoveTo::create(0.5f, d.at(kSpongeIn)), nullptr));
    if (ground_pond_hand) ground_pond_hand->OneWayMove(d.at(kSpongeIn), d.at(kSpongeHintTo), 180, 4.0f, 0.5f, kEndless);
    step_count = 0;
  }
}

// --- the sponge ----------------------------------------------------------------------------------

void ground_garden_pond_clean::Render_Move() {
  // The touch points are view coordinates. They go through GL coordinates into the space of
  // board_layer, the texture's parent, so the stroke follows the board's own position and scale.
  const Vec2 now = board_layer->convertToNodeSpace(Director::getInstance()->convertToGL(current_view));
  const Vec2 before = board_layer->convertToNodeSpace(Director::getInstance()->convertToGL(previous_view));
  sponge_brush.stroke(dirt_texture, now, before, nullptr);
}

// Runs on each move with the sponge. onTouchesMoved() must have stored both view points first,
// since Render_Move() draws the stroke between them.
void ground_garden_pond_clean::rubFloor() {
  const Design d;
  sponge->setPosition(touch_point + kLift);
  bubbles->setPosition(touch_point + kLift);
  bubbles->setVisible(true);
  contact_dot->setScale(1.5f * d.fx, 1.5f * d.fy);
  contact_dot->setPosition(touch_point + kLift);
  Render_Move();
  probes.count(contact_dot->getBoundingBox(), [this] {
    if (ground_pond_hand) ground_pond_hand->hide_hint();
    bubbles->resetSystem();
    // The picture carries an empty 1.59 s delay as a timer: while it runs, further probes do not
    // start the clip again on top of itself.
    if (pond_picture->getNumberOfRunningActions() == 0) {
      sponge_clip = play_effect("sponge.ogg");
      pond_picture->runAction(DelayTime::create(1.59f));
    }
    // The probe that brings the count to kSpongeDone ends the phase, so the player need not reach
    // every probe; clearing the texture removes the dirt that is left.
    if (++probe_count < kSpongeDone) return true;
    endSpongePhase();
    return false;
  });
}

void ground_garden_pond_clean::endSpongePhase() {
  AudioEngine::getInstance()->stopEffect(sponge_clip);
  bubbles->stopSystem();
  bubbles->setVisible(false);
  probe_count = 0;
  // Further moves of this touch must not pull the sponge back while it slides out, and the lift
  // must not return it to its resting place.
  holding = false;
  dirt_texture->clear(0, 0, 0, 0);
  if (ground_pond_hand) ground_pond_hand->Particle(Design().at(kSpongeSparkle), 0.3f, false);
  sponge->runAction(MoveTo::create(0.5f, Design().at(kSpongeOut)));
  scheduleOnce(&ground_garden_pond_clean::change_Scene, 2.0f);
}

void ground_garden_pond_clean::change_Scene(float) {
  if (ground_water_titles_repairing* tiles = ground_water_titles_repairing::create()) addChild(tiles, 0);
  // Set after the new popup is added; from here on touches neither pick up, move nor drop anything
  // in this one.
  dirt_picture->setTag(kHandedOver);
}

// --- touches -------------------------------------------------------------------------------------

bool ground_garden_pond_clean::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_point);
  if (handedOver()) return true;
  takeObject();
  // A tool can be taken only when it has no running action, which rules out grabbing it while it
  // slides in or out. The sponge below follows the same rule.
  if (net->getBoundingBox().containsPoint(touch_point) && net->getNumberOfRunningActions() == 0) {
    if (ground_pond_setting) ground_pond_setting->Hide_Panal();
    if (ground_pond_hand) ground_pond_hand->HideHand();
    play_effect("tap button.ogg");
    tool_in_hand = kNet;
    holding = true;
  }
  if (sponge->getBoundingBox().containsPoint(touch_point) && sponge->getNumberOfRunningActions() == 0) {
    if (ground_pond_setting) ground_pond_setting->Hide_Panal();
    if (ground_pond_hand) {
      ground_pond_hand->HideHand();
      ground_pond_hand->show_hint(Design().at(523, 300), "Animation_4", 0.2f, 0);
    }
    play_effect("tap button.ogg");
    tool_in_hand = kSponge;
    holding = true;
  }
  return true;
}

// The view points are stored before the early return, and rubFloor() depends on them. With holding
// false the move goes no further, which is how a finished phase ignores a finger still on the
// screen.
void ground_garden_pond_clean::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  current_view = touch->getLocationInView();
  previous_view = touch->getPreviousLocationInView();
  if (handedOver() || !holding) return;
  if (dragged >= 1 && tool_in_hand == 0) {
    litter.drag(touch_point);
  } else if (tool_in_hand == kNet) {
    scoop();
  } else if (tool_in_hand == kSponge) {
    rubFloor();
  }
}

void ground_garden_pond_clean::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(kParking);
  if (handedOver()) return;
  // Comes before the holding test, so the panel hidden at pick-up returns and the rubbing sound
  // stops even when the phase ended in mid-drag.
  if (ground_pond_setting) ground_pond_setting->Show_Panal();
  AudioEngine::getInstance()->stopEffect(sponge_clip);
  if (!holding) return;  // a lift with nothing in hand leaves a thrown object, the net and the sponge alone
  if (dragged >= 1 && tool_in_hand == 0) {
    dropObject();
  } else if (tool_in_hand == kNet) {
    // Set at once and not by an action, so the net is free to be picked up again straight away.
    net->setPosition(Design().at(kNetIn));
    holding = false;
  } else if (tool_in_hand == kSponge) {
    sponge->setPosition(Design().at(kSpongeIn));
    bubbles->stopSystem();
    bubbles->setVisible(false);
    if (ground_pond_hand) ground_pond_hand->hide_hint();
    holding = false;
  }
}

// Only parks the probe; putting down what is held is the work of onTouchesEnded().
void ground_garden_pond_clean::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParking); }
