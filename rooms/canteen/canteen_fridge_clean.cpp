/*
 * Runs a popup scene as a chain of cleaning steps, where finishing one step brings on the next.
 * Touches enter through onTouchesBegan, which tests the door, germs, items, towel and foods in
 * turn and records what is held; onTouchesMoved drags it and onTouchesEnded settles where it
 * lands. Progress lives in the node tags, step_count, dust_done and dragging, while scheduled
 * callbacks bring the next prop in. Bin and towel work goes through bin_items and the
 * canteen_bin_towel helpers, which receive the layer itself. step_count serves twice: it counts
 * germ taps first and later names the food in play.
 */
#include "rooms/canteen/canteen_fridge_clean.h"

#include <string>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/canteen/canteen_bin_towel.h"

using namespace qb;

// Both pointers start null, go to attach_overlay in init and to release_globals in the destructor.
// Calls made through them in this file test for null first, and new ones must do the same.
setting_panel* setting_canteen_fridge = nullptr;
Hand_Indication* canteen_fridge_hand = nullptr;

namespace {

constexpr int kEndless = -1;
// Far outside the design area, so a parked probe overlaps no piece between touches.
const Vec2 kParked(1e8f, 1e8f);

// Entry 0 is a filler: the loops start at 1, so node n and point n share an index. The points are
// in design units and need Design::at before they are stored or moved to.
const Vec2 kTrashHomes[canteen_fridge_clean::kTrash + 1] = {{},         {613, 340}, {866, 196}, {594, 163}, {551, 468},
                                                             {841, 512}, {646, 491}, {770, 370}, {777, 198}};
const Vec2 kDustPos[canteen_fridge_clean::kDust + 1] = {
    {},         {719, 367}, {700, 181}, {625, 395}, {669, 163}, {691, 324}, {843, 356}, {562, 541},
    {577, 472}, {758, 477}, {260, 483}, {732, 127}, {973, 417}, {478, 369}, {490, 510}, {291, 447},
    {305, 387}, {167, 396}, {240, 204}, {286, 448}, {719, 578}, {615, 224}};
const Vec2 kFoodSpots[canteen_fridge_clean::kFoods + 1] = {{},         {563, 209}, {757, 362}, {820, 496}, {860, 205},
                                                            {770, 197}, {594, 481}, {623, 206}, {693, 364}};
// Pairs with kFoodSpots by index: food k waits on the plate at entry k here and belongs at entry k
// there.
const Vec2 kPlateSpots[canteen_fridge_clean::kFoods + 1] = {{},         {142, 243}, {143, 229}, {143, 222}, {145, 220},
                                                             {162, 233}, {154, 206}, {145, 234}, {141, 219}};

// Foods 7 and 8 look like foods 1 and 2.
int pictureOf(int food) { return food <= 6 ? food : food - 6; }
// Food 7 maps to picture 1, so it loads canteen_fridge_fresh_food_1.png; food 6 keeps its own
// picture 6.
std::string restingFood(int food) { return numbered("canteen_fridge_fresh_food_%d.png", pictureOf(food)); }
std::string heldFood(int food) { return numbered("canteen_fridge_fresh_use_food_%d.png", pictureOf(food)); }

const Rect kDropArea(27, 175, 100, 120);
constexpr float kFoodSide = 50;

}  // namespace

Scene* canteen_fridge_clean::createScene() { return scene_frame::create_scene<canteen_fridge_clean>(); }

canteen_fridge_clean::~canteen_fridge_clean() { scene_frame::release_globals(this, canteen_fridge_hand, setting_canteen_fridge); }

bool canteen_fridge_clean::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  trash_left = kTrash;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 3;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  // Has to come before the ArrowHint near the end of init, which is skipped while the hand is
  // still null.
  scene_frame::attach_overlay(this, overlay, setting_canteen_fridge, canteen_fridge_hand);

  auto add = [this](const std::string& file, Vec2 at, int z) { return add_sprite(this, file, at, Placement().atZ(z)); };
  background = add("fridge_clean_bg.png", Vec2(512, 384), 0);
  fridge_back = add("fridge_back.png", Vec2(715, 346), 2);
  // The closed door at z 3 covers the back at z 2. openDoor and closeDoor swap these two values,
  // so the three places must agree.
  fridge_door = add("fridge_close_door.png", Vec2(718, 333), 3);
  fridge_door->setTag(kDoorClosed);
  for (int n = 1; n <= kDust; ++n) {
    // The stored copy is already converted, while add() gets the raw table point. Later moves and
    // hints use the stored one directly and must not convert it again.
    dust_pos[n] = d.at(kDustPos[n]);
    dust[n] = add(numbered("canteen_fridge_dust_%d.png", n), kDustPos[n], 4);
    // At z 4 the dust would draw over the closed door at z 3, so it stays hidden until openDoor
    // shows it. The same holds for the items and germs below.
    dust[n]->setVisible(false);
  }
  for (int n = 1; n <= kTrash; ++n) {
    trash_home[n] = d.at(kTrashHomes[n]);
    trash[n] = add(numbered("canteen_fridge_dirt_%d.png", n), kTrashHomes[n], 5);
    trash[n]->setTag(kIdle);
    trash[n]->setVisible(false);
  }
  // The items go in when they meet the bin's rectangle; they shrink as they land.
  canteen_bin_towel::set_up_bin(this, Vec2(-500, 192), 3, kDropArea, true, 5);
  towel = add("QB_Towel_Use.png", Vec2(-500, 244), 10);

  const Vec2 germAt[kGerms + 1] = {{}, {751, 332}, {787, 479}};
  const float germScale[kGerms + 1] = {0, 0.25f, 0.14f};
  const float germTurn[kGerms + 1] = {0, -30, 30};
  // Germs get no tag here, because kIdle on a germ means it has already been tapped; on an item it
  // means not yet armed.
  for (int g = 1; g <= kGerms; ++g) {
    germ[g] = SkeletonAnimation::createWithJsonFile(numbered("Gums_%d.json", g), numbered("Gums_%d.atlas", g), 1.0f);
    germ[g]->setPosition(d.at(germAt[g]));
    germ[g]->setScale(germScale[g] * d.fx, germScale[g] * d.fy);
    germ[g]->setRotation(germTurn[g]);
    germ[g]->setAnimation(0, "Idle", true);
    // Setting a second animation on track 0 replaces "Idle", so germ 2 loops "Idle_EB" instead.
    if (g == 2) germ[g]->setAnimation(0, "Idle_EB", true);
    germ[g]->setVisible(false);
    addChild(germ[g], 4);
  }

  plate = add("fridge_plate.png", Vec2(-500, 200), 10);
  plate->setFlippedX(true);
  for (int k = 1; k <= kFoods; ++k) {
    food_spot_pos[k] = d.at(kFoodSpots[k]);
    plate_spot[k] = d.at(kPlateSpots[k]);
    food_spot[k] = add(restingFood(k), kFoodSpots[k], 5);
    // Transparent rather than hidden, because the blink in onTouchesBegan and the landing in
    // dropFood work through opacity.
    food_spot[k]->setOpacity(0);
    plate_food[k] = add(restingFood(k), kPlateSpots[k], 11);
    // Waits 500 to the left of its resting place until plate_in slides it there. The 500 is
    // subtracted after conversion, so it does not scale with the design.
    plate_food[k]->setPosition(plate_spot[k] - Vec2(500, 0));
    if (k > 6) {
      food_spot[k]->setScale(0.8f * d.u());
      plate_food[k]->setScale(0.8f * d.u());
    }
  }
  touch_probe = add("dummy_dot.png", Vec2(913, 561), -100);

  if (canteen_fridge_hand) canteen_fridge_hand->ArrowHint(d.at(751, 332), 0, 0, 0.4f, kEndless);

  scene_frame::start_frame(this, false);
  scene_frame::squeeze(this);
  scene_frame::bind_touches_cancel_then_ended(this, &canteen_fridge_clean::onTouchesCanceled);
  return true;
}

// --- touches -----------------------------------------------------------------------------------

bool canteen_fridge_clean::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  touch_probe->setPosition(touch_point);

  // 1. The door.
  if (fridge_door->getBoundingBox().containsPoint(touch_point)) {
    // openDoor leaves the tag at kDoorOpen, so the kDoorReady test below cannot also fire on the
    // same touch.
    if (fridge_door->getTag() == kDoorClosed) openDoor();
    if (fridge_door->getTag() == kDoorReady) closeDoor();
  }
  // 2. The germs: only while the door is open and the germ shows, so a germ still hidden behind the
  // closed door cannot be killed.
  const bool doorOpen = fridge_door->getTag() != kDoorClosed;
  // doorOpen was read after the door test, so the touch that opens the door already counts as open
  // here.
  for (int g = 1; g <= kGerms; ++g) {
    if (doorOpen && germ[g]->isVisible() && germ[g]->getTag() != kIdle &&
        germ[g]->getBoundingBox().containsPoint(touch_point)) {
      tapGerm(g);
      break;
    }
  }
  // 3. The items, only while the bin stands still.
  if (const int n = bin_items.pieceUnder(touch_probe->getBoundingBox())) pickItem(n);
  // 4. The towel.
  if (towel->getBoundingBox().containsPoint(touch_point) && towel->getNumberOfRunningActions() == 0) {
    if (setting_canteen_fridge) setting_canteen_fridge->Hide_Panal();
    play_effect("tap button.ogg");
    dragging = true;
    towel_held = 1;
    if (canteen_fridge_hand) canteen_fridge_hand->HideHand();
    checkIndication();
  }
  // 5. The plate foods.
  for (int k = 1; k <= kFoods; ++k) {
    Sprite* food = plate_food[k];
    // Placed foods are invisible and waiting ones are still off to the left, which leaves the food
    // of the current step. The running-action test refuses it while it slides in with the plate.
    if (!food->getBoundingBox().containsPoint(touch_point) || food->getNumberOfRunningActions() > 0 ||
        !food->isVisible())
      continue;
    if (setting_canteen_fridge) setting_canteen_fridge->Hide_Panal();
    play_effect("tap button.ogg");
    food_index = k;
    dragging = true;
    // Blinks the matching place between opacity 100 and 200 until dropFood stops it, on a hit as
    // well as on a miss.
    food_spot[k]->runAction(
        RepeatForever::create(Sequence::create(FadeTo::create(0.3f, 100), FadeTo::create(0.3f, 200), nullptr)));
    food->setTexture(heldFood(k));
    break;
  }
  return true;
}

void canteen_fridge_clean::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  if (drag_index > 0) bin_items.drag(touch_point);
  if (towel_held == 1) rubTowel();
  // dragging is tested again because rubTowel may have cleared it just above. The food rides 80
  // above the touch, and dropFood measures contact from the food, not from the finger.
  if (dragging && food_index > 0) plate_food[food_index]->setPosition(touch_point + Vec2(0, 80));
}

void canteen_fridge_clean::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (setting_canteen_fridge) setting_canteen_fridge->Show_Panal();
  // Runs before the dragging test, so the rubbing sound also stops when the last spot has already
  // ended the drag.
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  touch_probe->setPosition(kParked);
  if (!dragging) return;

  if (drag_index > 0) {
    if (bin_items.drop() == dustbin_phase::Drop::Binned) {
      throwItem();
      return;
    }
    if (canteen_fridge_hand) canteen_fridge_hand->HideArrow();
    // food_index keeps its value after a drop, so dragging alone tells the food test at the end
    // whether a food is held. Clearing it here and in the towel branch keeps dropFood from
    // running.
    dragging = false;
  }
  if (towel_held == 1) {
    towel->setPosition(Design().at(56, 244));
    if (canteen_fridge_hand) canteen_fridge_hand->HideArrow();
    dragging = false;
    towel_held = 0;
  }
  if (dragging && food_index > 0) dropFood();
}

void canteen_fridge_clean::onTouchesCanceled(Touch*, Event*) { touch_probe->setPosition(kParked); }

void canteen_fridge_clean::onKeyReleased(KeyCode, Event*) {}

// --- door and germs ------------------------------------------------------------------------------

void canteen_fridge_clean::openDoor() {
  const Design d;
  if (canteen_fridge_hand) canteen_fridge_hand->HideArrow();
  play_effect("door close.ogg");
  // Leaving kDoorClosed lets germs take taps and stops a second opening. The tag stays here until
  // dropFood sets kDoorReady after the last food.
  fridge_door->setTag(kDoorOpen);
  fridge_door->setTexture("fridge_open_door.png");
  fridge_door->setPosition(d.at(244, 263));
  fridge_door->setLocalZOrder(2);
  fridge_back->setLocalZOrder(3);
  if (canteen_fridge_hand) canteen_fridge_hand->Particle(d.at(716, 292), 0.5f, false);
  for (int n = 1; n <= kDust; ++n) dust[n]->setVisible(true);
  for (int n = 1; n <= kTrash; ++n) trash[n]->setVisible(true);
  for (int g = 1; g <= kGerms; ++g) germ[g]->setVisible(true);
  if (canteen_fridge_hand) canteen_fridge_hand->ArrowHint(d.at(718, 379), 0, 1.0f, 0.4f, kEndless);
}

void canteen_fridge_clean::tapGerm(int g) {
  const Design d;
  SkeletonAnimation* tapped = germ[g];
  if (canteen_fridge_hand) canteen_fridge_hand->HideArrow();
  tapped->stopAllActions();
  // Must precede the arrow choice below, which reads both tags: with germ 1 tapped and germ 2 left
  // the arrow goes to germ 2, with germ 1 left it goes there, and with both tapped none is shown.
  tapped->setTag(kIdle);
  if (canteen_fridge_hand) {
    if (germ[1]->getTag() == kIdle && germ[2]->getTag() != kIdle)
      canteen_fridge_hand->ArrowHint(d.at(826, 530), 0, 0, 0.4f, kEndless);
    else if (germ[1]->getTag() != kIdle)
      canteen_fridge_hand->ArrowHint(d.at(718, 379), 0, 0, 0.4f, kEndless);
  }
  tapped->clearTracks();
  tapped->setAnimation(0, "Tap", false);
  tapped->runAction(Sequence::create(DelayTime::create(0.5f), EaseBackOut::create(ScaleTo::create(0.5f, 0)), nullptr));
  // before holds the count ahead of this tap: 0 plays the first clip and 1 the second. The second
  // tap raises step_count to 2, which meets kGerms and calls for the bin.
  const int before = step_count++;
  if (before <= 1) {
    const std::string clip = before == 0 ? "germs_kill_1.ogg" : "germs_kill_2.ogg";
    // The clip name is captured by value, since the callback runs after this function has
    // returned.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([clip] { play_effect(clip); }), nullptr));
  }
  // Switches off the director's dispatcher, which affects more than this layer, so it must stay
  // paired with the scheduled Touch_Enable. The 1 s covers the germ's 0.5 s wait and 0.5 s shrink.
  Touch_Disable();
  scheduleOnce(&canteen_fridge_clean::Touch_Enable, 1.0f);
  if (canteen_fridge_hand) canteen_fridge_hand->Particle(tapped->getPosition(), 0.5f, false);
  if (step_count >= kGerms) {
    scheduleOnce(&canteen_fridge_clean::dustbin_in, 1.0f);
    step_count = 0;
  }
}

// --- the bin -------------------------------------------------------------------------------------

void canteen_fridge_clean::dustbin_in(float) {
  const Design d;
  dustbin_object_effect();
  // After the 0.5 s delay and the 0.5 s slide, the bin stands still 1 s after this call.
  dustbin->runAction(Sequence::create(
      DelayTime::create(0.5f),
      Spawn::create(MoveTo::create(0.5f, d.at(62, 192)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr), nullptr));
  if (canteen_fridge_hand) canteen_fridge_hand->OneWayMove(trash_home[1], d.at(59, 241), 90, 1.0f, 0.5f, kEndless);
}

void canteen_fridge_clean::dustbin_object_effect() {
  const Design d;
  for (int n = 1; n <= kTrash; ++n) {
    // Pulses between 1.1 times and the plain design scale on each axis; d.fx and d.fy are kept
    // apart because the two may differ.
    trash[n]->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f * d.fx, 1.1f * d.fy),
                                                               ScaleTo::create(0.5f, d.fx, d.fy), nullptr)));
    trash[n]->setTag(kArmed);
  }
}

void canteen_fridge_clean::pickItem(int n) {
  if (setting_canteen_fridge) setting_canteen_fridge->Hide_Panal();
  if (canteen_fridge_hand) canteen_fridge_hand->HideHand();
  play_effect("tap button.ogg");
  drag_index = n;
  drag_z = trash[n]->getLocalZOrder();
  bin_items.lift(n);
  dragging = true;
  if (canteen_fridge_hand) canteen_fridge_hand->ArrowHint(Design().at(57, 241), 0, 0, 0.5f, kEndless);
}

void canteen_fridge_clean::Change_ObjParant() { bin_items.moveIntoBin(drag_index); }

// The item is in the bin (counted, landed at a random spot, shrinking, its pulse going on).
void canteen_fridge_clean::throwItem() {
  canteen_bin_towel::throw_item(this, canteen_fridge_hand, Design().at(62, 181));
}

void canteen_fridge_clean::checkIndication() {
  canteen_bin_towel::Hint hint;
  hint.binAt = Design().at(59, 241);
  hint.rotation = 90;
  hint.delay = 1.0f;
  hint.scale = 0.5f;
  // dust_done goes along so the helper can tell whether wiping is over; it stays false until
  // rubTowel finishes.
  canteen_bin_towel::hint_next(this, canteen_fridge_hand, hint, dust, dust_pos, kDust, dust_done);
}

// --- towel ---------------------------------------------------------------------------------------

void canteen_fridge_clean::dustbin_out(float) {
  const Design d;
  // The towel's resting point (56, 244) is repeated in onTouchesEnded, which puts a released towel
  // back there; change both together.
  canteen_bin_towel::bin_out_towel_in(this, canteen_fridge_hand, d.at(-500, 234), d.at(56, 244), dust_pos[1]);
}

void canteen_fridge_clean::rubTowel() {
  canteen_bin_towel::Wipe wipe;
  wipe.spots = dust;
  wipe.places = dust_pos;
  wipe.count = kDust;
  wipe.lift = Vec2(0, 50);
  wipe.secondLookAt = 8;
  wipe.thirdLookAt = 16;
  if (!canteen_bin_towel::wipe(this, canteen_fridge_hand, wipe)) return;
  // The finger is still down when the last spot clears. Clearing towel_held and dragging below
  // makes onTouchesEnded return early, so it does not snap the towel back over this exit slide.
  towel->runAction(MoveTo::create(0.5f, Design().at(-500, 244)));
  scheduleOnce(&canteen_fridge_clean::plate_in, 1.0f);
  // From here step_count is the number of the food in play, starting with food 1.
  step_count = 1;
  towel_held = 0;
  dust_done = true;
  dragging = false;
}

// --- foods and closing ---------------------------------------------------------------------------

void canteen_fridge_clean::plate_in(float) {
  const Design d;
  plate->setVisible(true);
  plate->runAction(
      Spawn::create(MoveTo::create(0.5f, d.at(40, 200)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  // Brings in just the food of the current step, over the same 0.5 s as the plate. The range check
  // keeps the index within 1 to 8.
  if (step_count >= 1 && step_count <= kFoods) plate_food[step_count]->runAction(MoveTo::create(0.5f, plate_spot[step_count]));
}

void canteen_fridge_clean::plate_out() {
  plate->runAction(Spawn::create(MoveTo::create(0.5f, Design().at(-500, 200)),
                                 SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
}

void canteen_fridge_clean::dropFood() {
  const Design d;
  // The drop is judged against the place of the current step, which is also the held food's place,
  // as one food at a time is within reach.
  const int k = step_count;
  if (k >= 1 && k <= kFoods && plate_food[k]->isVisible() &&
      rubbing::touches(rubbing::contactSquare(plate_food[k], kFoodSide), food_spot[k], kFoodSide)) {
    play_effect("Put_Sound.ogg");
    // The blink must stop before the opacity is set, or its fades would keep changing the placed
    // food.
    food_spot[k]->stopAllActions();
    food_spot[k]->setOpacity(255);
    plate_food[k]->setVisible(false);
    if (canteen_fridge_hand) canteen_fridge_hand->Particle(food_spot_pos[k], 0.2f, false);
    plate_out();
    ++step_count;
    if (step_count <= kFoods) {
      // The plate takes 0.5 s to leave, so 0.6 s lets that slide finish before the next one
      // starts.
      scheduleOnce(&canteen_fridge_clean::plate_in, 0.6f);
    } else {
      if (canteen_fridge_hand) canteen_fridge_hand->ArrowHint(d.at(240, 325), 0, 0, 0.5f, kEndless);
      // Reached when food 8 lands and step_count becomes 9. The door's next touch then closes it.
      fridge_door->setTag(kDoorReady);
    }
    dragging = false;
    return;
  }
  dragging = false;
  // A miss undoes what the pick-up changed: the resting picture and plate position return, and the
  // place stops blinking and turns transparent. step_count stays, so the same food can be tried
  // again.
  Sprite* food = plate_food[food_index];
  food->setTexture(restingFood(food_index));
  food->setPosition(plate_spot[food_index]);
  food_spot[food_index]->stopAllActions();
  food_spot[food_index]->setOpacity(0);
}

void canteen_fridge_clean::closeDoor() {
  const Design d;
  if (canteen_fridge_hand) canteen_fridge_hand->HideArrow();
  play_effect("door close.ogg");
  // The tag is kDoorOpen although the door is now shut: neither door test matches it, so taps
  // during the 3 s wait do nothing. kDoorClosed would let a tap open the door again.
  fridge_door->setTag(kDoorOpen);
  fridge_door->setTexture("fridge_close_door.png");
  fridge_door->setPosition(d.at(718, 333));
  fridge_door->setLocalZOrder(3);
  fridge_back->setLocalZOrder(2);
  // The placed foods are at z 5 and would show through the closed door at z 3.
  for (int k = 1; k <= kFoods; ++k) food_spot[k]->setVisible(false);
  if (canteen_fridge_hand) canteen_fridge_hand->Particle(d.at(716, 292), 0.5f, false);
  scheduleOnce(&canteen_fridge_clean::change_scene, 3.0f);
}

// Returns to the scene below on the director's stack.
void canteen_fridge_clean::change_scene(float) { Director::getInstance()->popScene(); }

// --- frame ---------------------------------------------------------------------------------------

void canteen_fridge_clean::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void canteen_fridge_clean::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void canteen_fridge_clean::KeyBackOn(float) { setKeypadEnabled(true); }
void canteen_fridge_clean::viewScale(float) {}
void canteen_fridge_clean::appriciation() { play_random_appriciation(); }
void canteen_fridge_clean::wrong_appriciation() { play_random_wrong_appriciation(); }
void canteen_fridge_clean::Tap_Sound() { play_effect("tap button.ogg"); }
void canteen_fridge_clean::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
