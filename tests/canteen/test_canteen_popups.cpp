// The canteen's popups: the broken glass, the lamp, the fridge, the oven and the oven's wire popup,
// each pushed over a plain scene and played with real touches (layer points, squeezed) to its pop.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/wire_join.h"
#include "game_test_support.h"
#include "qb/label.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/canteen/canteen_fridge_clean.h"
#include "rooms/canteen/canteen_glass_break.h"
#include "rooms/canteen/canteen_lamp_repair.h"
#include "rooms/canteen/canteen_ovan_minigame.h"
#include "rooms/canteen/ovan_wire_repair.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

class CanteenPopupTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
  }
  // Runs a plain scene, then pushes a new T over it (the popup's scene is made after the plain one
  // has run, so the frame's autorelease does not take it).
  template <class T>
  T* push() {
    runScene(Scene::create());
    director()->pushScene(T::createScene());
    tick();
    Scene* top = director()->getRunningScene();
    layer = top && !top->getChildren().empty() ? top->getChildren()[0] : nullptr;
    return dynamic_cast<T*>(layer);
  }
  // Repeated move events about `finger` (one unit of wobble), with a held thing.
  void wobble(Vec2 finger, int moves) {
    for (int i = 0; i < moves; ++i) move(finger + Vec2(float(i % 2), 0));
  }
};

// --- the broken glass ----------------------------------------------------------------------------

class GlassTest : public CanteenPopupTest {
 protected:
  void SetUp() override {
    CanteenPopupTest::SetUp();
    glass = push<canteen_glass_break>();
    ASSERT_NE(glass, nullptr);
  }
  void fit(int n) { dragLayer(glass->tray_slot[n], glass->part_place[n] - Vec2(0, 80)); }
  canteen_glass_break* glass = nullptr;
};

TEST_F(GlassTest, ThumbsCannotBeTakenWhileArrivingThenEachFitsOnlyItsOwnPlace) {
  EXPECT_EQ(how_open, 3);
  EXPECT_FALSE(isFullAdShouldShow);
  advance(2.7);  // thumb 1 rests from 2.6 s, thumb 3 not before 3.0 s
  down(glass->tray_slot[3]);
  EXPECT_FALSE(glass->dragging);
  up(glass->tray_slot[3]);
  advance(0.5);
  // Piece 1 on place 2 is a miss: back on its slot as a thumb.
  dragLayer(glass->tray_slot[1], glass->part_place[2] - Vec2(0, 80));
  EXPECT_TRUE(near(glass->part_thumb[1]->getPosition(), glass->tray_slot[1]));
  EXPECT_EQ(textureName(glass->part_thumb[1]), "canteen_glass_thumb_1.png");
  EXPECT_FALSE(glass->part_use[1]->isVisible());
  EXPECT_FALSE(played("Puzzle Put.ogg"));
  // 31 units off the place on one axis is still a miss.
  dragLayer(glass->tray_slot[1], glass->part_place[1] - Vec2(-31, 80));
  EXPECT_EQ(glass->placed_count, 0);
  fit(1);
  EXPECT_TRUE(played("Puzzle Put.ogg"));
  EXPECT_TRUE(glass->part_use[1]->isVisible());
  EXPECT_FALSE(glass->part_thumb[1]->isVisible());
  EXPECT_EQ(glass->placed_count, 1);
}

TEST_F(GlassTest, TheThirdFitClosesThePopupTwoSecondsLater) {
  advance(3.1);
  fit(2);
  fit(3);
  fit(1);
  EXPECT_EQ(glass->placed_count, 3);
  advance(0.4);
  EXPECT_FLOAT_EQ(glass->glass_shadow->getScale(), 0);
  EXPECT_EQ(runningClass(), "canteen_glass_break");
  advance(1.7);
  EXPECT_NE(runningClass(), "canteen_glass_break");
}

// --- the lamp (the part-fit rules) ---------------------------------------------------------------

class LampTest : public CanteenPopupTest {
 protected:
  void SetUp() override {
    CanteenPopupTest::SetUp();
    lamp = push<canteen_lamp_repair>();
    ASSERT_NE(lamp, nullptr);
  }
  canteen_lamp_repair* lamp = nullptr;
};

TEST_F(LampTest, ThePieceRestsAtOneSecondAMissGoesHomeAndTheFitLightsTheLampAndPops) {
  advance(0.8);
  down(lamp->cut_part->getPosition());
  EXPECT_FALSE(lamp->dragging);
  up(lamp->cut_part->getPosition());
  advance(0.3);
  EXPECT_TRUE(near(lamp->cut_part->getPosition(), lamp->part_home));
  // The piece sits 60 above the finger: 51 off the gap is a miss.
  const Vec2 gap = lamp->fitted_part->getPosition();
  dragLayer(lamp->part_home, gap - Vec2(51, 60));
  EXPECT_TRUE(near(lamp->cut_part->getPosition(), lamp->part_home));
  EXPECT_FALSE(played("lamp_fit.ogg"));
  // Held over the gap, nothing happens until the finger lifts.
  down(lamp->part_home);
  move(gap - Vec2(0, 60));
  tick();
  EXPECT_FALSE(lamp->fitted_part->isVisible());
  up(gap - Vec2(0, 60));
  EXPECT_TRUE(played("lamp_fit.ogg"));
  EXPECT_FALSE(lamp->cut_part->isVisible());
  EXPECT_EQ(lamp->fitted_part->getTag(), 10);
  // After the fit a touch does nothing.
  clearTrace();
  tapAt(gap);
  EXPECT_FALSE(played("tap button.ogg"));
  advance(0.65);
  EXPECT_EQ(textureName(lamp->cut_light), "lamp_full_light.png");
  EXPECT_FALSE(lamp->fitted_part->isVisible());
  EXPECT_EQ(runningClass(), "canteen_lamp_repair");
  advance(2.0);
  EXPECT_NE(runningClass(), "canteen_lamp_repair");
}

// --- the fridge ----------------------------------------------------------------------------------

class FridgeTest : public CanteenPopupTest {
 protected:
  void SetUp() override {
    CanteenPopupTest::SetUp();
    fridge = push<canteen_fridge_clean>();
    ASSERT_NE(fridge, nullptr);
  }
  void openAndKillGerms() {
    tapAt(fridge->fridge_door->getPosition());
    advance(0.1);
    tapAt(fridge->germ[1]->getPosition());
    advance(1.1);
    tapAt(fridge->germ[2]->getPosition());
    advance(2.2);  // the bin comes 1 s after the second germ and stands 1 s later
  }
  void throwItem(int n) { dragLayer(fridge->trash_home[n], Vec2(77, 155)); }
  void throwAll() {
    for (int n = 1; n <= canteen_fridge_clean::kTrash; ++n) throwItem(n);
    advance(2.2);  // the towel comes 1 s later and rests 1 s after that
  }
  void wipe(int spot, int moves) {
    down(fridge->towel->getPosition());
    wobble(fridge->dust_pos[spot] - Vec2(0, 50), moves);
    up(fridge->dust_pos[spot] - Vec2(0, 50));
    tick();
  }
  void wipeAll() {
    for (int n = 1; n <= canteen_fridge_clean::kDust; ++n)
      if (fridge->dust[n]->getOpacity() > 0) wipe(n, 52);
  }
  canteen_fridge_clean* fridge = nullptr;
};

TEST_F(FridgeTest, AHiddenGermBehindTheClosedDoorTakesNoTap) {
  // Germ 2 lies outside the door's box: while the door is shut it is hidden and untouchable.
  tapAt(fridge->germ[2]->getPosition());
  EXPECT_NE(fridge->germ[2]->getTag(), 10);
  EXPECT_EQ(fridge->step_count, 0);
  EXPECT_FALSE(played("germs_kill_1.ogg"));
  EXPECT_TRUE(inputOn());
}

TEST_F(FridgeTest, ATapOnTheDoorOverAGermOpensItAndKillsThatGerm) {
  // (745, 332) lies in the closed door's box and in germ 1's.
  tapAt(Vec2(745, 332));
  EXPECT_EQ(fridge->fridge_door->getTag(), canteen_fridge_clean::kDoorOpen);
  EXPECT_EQ(textureName(fridge->fridge_door), "fridge_open_door.png");
  EXPECT_TRUE(fridge->dust[1]->isVisible());
  EXPECT_EQ(fridge->germ[1]->getTag(), 10);
  EXPECT_GT(fridge->germ[1]->getNumberOfRunningActions(), 0u);  // waits, then shrinks away
  EXPECT_FALSE(inputOn());
  advance(0.15);
  EXPECT_TRUE(played("germs_kill_1.ogg"));
  // A tap on the other germ within the freeze is lost.
  tapAt(fridge->germ[2]->getPosition());
  EXPECT_NE(fridge->germ[2]->getTag(), 10);
  advance(1.0);
  EXPECT_TRUE(inputOn());
  tapAt(fridge->germ[2]->getPosition());
  EXPECT_EQ(fridge->germ[2]->getTag(), 10);
  advance(0.15);
  EXPECT_TRUE(played("germs_kill_2.ogg"));
  EXPECT_EQ(fridge->step_count, 0);
}

TEST_F(FridgeTest, ItemsWaitForTheBinThenEightThrowsCountDownAndBringTheTowel) {
  openAndKillGerms();
  EXPECT_EQ(fridge->trash[1]->getTag(), canteen_fridge_clean::kArmed);
  EXPECT_EQ(fridge->dustbin_label->getString(), "8");
  // A miss goes home at once.
  dragLayer(fridge->trash_home[1], Vec2(500, 600));
  EXPECT_TRUE(near(fridge->trash[1]->getPosition(), fridge->trash_home[1]));
  for (int n = 1; n <= canteen_fridge_clean::kTrash; ++n) {
    throwItem(n);
    EXPECT_EQ(fridge->dustbin_label->getString(), std::to_string(8 - n));
  }
  EXPECT_TRUE(fridge->trash_done);
  EXPECT_EQ(fridge->drag_index, 0);
  EXPECT_EQ(fridge->trash[8]->getParent(), fridge->dustbin);
  advance(2.2);
  EXPECT_TRUE(near(fridge->towel->getPosition(), Vec2(56, 244), 0.5f));
}

TEST_F(FridgeTest, ASpotClearsOnItsFiftiethRubAndTheTowelChangesAtEightAndSixteen) {
  openAndKillGerms();
  throwAll();
  // Spot 12 lies apart from the others.
  wipe(12, 49);
  EXPECT_EQ(fridge->dust[12]->getOpacity(), 10);
  EXPECT_EQ(fridge->step_count, 0);
  wipe(12, 1);
  EXPECT_EQ(fridge->dust[12]->getOpacity(), 0);
  EXPECT_EQ(fridge->step_count, 1);
  EXPECT_TRUE(played("towel RUB.ogg"));
  // Let go: the towel is back at rest.
  EXPECT_TRUE(near(fridge->towel->getPosition(), Vec2(56, 244)));
  for (int n = 1; n <= canteen_fridge_clean::kDust && fridge->step_count < 8; ++n)
    if (fridge->dust[n]->getOpacity() > 0) wipe(n, 52);
  EXPECT_GE(fridge->step_count, 8);
  wipeAll();
  EXPECT_TRUE(fridge->dust_done);
  EXPECT_EQ(fridge->step_count, 1);
}

TEST_F(FridgeTest, EightFoodsOneByOneThenTheDoorShutsAndThePopupPops) {
  openAndKillGerms();
  throwAll();
  wipeAll();
  ASSERT_TRUE(fridge->dust_done);
  advance(1.6);  // the plate comes 1 s after the towel step and rests 0.5 s later
  // A food dropped off its spot goes back at once with its resting picture.
  dragLayer(fridge->plate_spot[1], Vec2(400, 600));
  EXPECT_TRUE(near(fridge->plate_food[1]->getPosition(), fridge->plate_spot[1]));
  EXPECT_EQ(textureName(fridge->plate_food[1]), "canteen_fridge_fresh_food_1.png");
  EXPECT_EQ(fridge->food_spot[1]->getOpacity(), 0);
  for (int k = 1; k <= canteen_fridge_clean::kFoods; ++k) {
    SCOPED_TRACE(k);
    dragLayer(fridge->plate_spot[k], fridge->food_spot_pos[k] - Vec2(0, 80));
    EXPECT_EQ(fridge->food_spot[k]->getOpacity(), 255);
    EXPECT_FALSE(fridge->plate_food[k]->isVisible());
    advance(1.2);
  }
  EXPECT_EQ(textureName(fridge->food_spot[7]), "canteen_fridge_fresh_food_1.png");
  EXPECT_EQ(fridge->step_count, 9);
  EXPECT_EQ(fridge->fridge_door->getTag(), canteen_fridge_clean::kDoorReady);
  tapAt(fridge->fridge_door->getPosition());
  EXPECT_EQ(fridge->fridge_door->getTag(), canteen_fridge_clean::kDoorOpen);
  EXPECT_FALSE(fridge->food_spot[1]->isVisible());
  advance(2.9);
  EXPECT_EQ(runningClass(), "canteen_fridge_clean");
  advance(0.2);
  EXPECT_NE(runningClass(), "canteen_fridge_clean");
}

// --- the oven and its wire popup -----------------------------------------------------------------

class OvenTest : public CanteenPopupTest {
 protected:
  void SetUp() override {
    CanteenPopupTest::SetUp();
    oven = push<canteen_ovan_minigame>();
    ASSERT_NE(oven, nullptr);
  }
  void openAndEmpty() {
    tapAt(oven->oven_door->getPosition());
    advance(1.2);
    for (int n = 1; n <= canteen_ovan_minigame::kTrash; ++n) dragLayer(oven->trash_home[n], Vec2(858, 363));
    advance(2.2);
  }
  void wipe(int spot, int moves) {
    down(oven->towel->getPosition());
    wobble(oven->oven_dirt_pos[spot] - Vec2(0, 70), moves);
    up(oven->oven_dirt_pos[spot] - Vec2(0, 70));
    tick();
  }
  canteen_ovan_minigame* oven = nullptr;
};

TEST_F(OvenTest, DoorBinTowelWireLightAndDoorInTurn) {
  EXPECT_EQ(oven->dustbin_label->getString(), "2");
  // Items are not armed before the bin has come.
  dragLayer(oven->trash_home[1], Vec2(858, 363));
  EXPECT_EQ(oven->trash_left, 2);
  openAndEmpty();
  EXPECT_EQ(oven->dustbin_label->getString(), "0");
  EXPECT_TRUE(oven->trash_done);
  EXPECT_TRUE(near(oven->towel->getPosition(), Vec2(864, 358), 0.5f));
  // The wire is not armed yet, and the door does nothing while open.
  tapAt(oven->oven_wire->getPosition());
  tapAt(oven->oven_door->getPosition());
  EXPECT_EQ(runningClass(), "canteen_ovan_minigame");
  EXPECT_EQ(oven->oven_door->getTag(), canteen_ovan_minigame::kDoorOpen);
  // A spot clears on its 50th rub; the towel changes after the first and the second.
  wipe(1, 49);
  EXPECT_EQ(oven->oven_dirt[1]->getOpacity(), 10);
  wipe(1, 1);
  EXPECT_EQ(textureName(oven->towel), "QB_Towel_Use_2.png");
  for (int n = 2; n <= canteen_ovan_minigame::kDirt; ++n)
    if (oven->oven_dirt[n]->getOpacity() > 0) wipe(n, 52);
  EXPECT_TRUE(oven->towel_done);
  EXPECT_EQ(oven->oven_wire->getTag(), canteen_ovan_minigame::kIdle);
  tapAt(oven->oven_wire->getPosition());
  EXPECT_EQ(runningClass(), "ovan_wire_repair");
  // Held back while the wire popup covers the oven.
  advance(1.0);
  EXPECT_EQ(oven->oven_door->getTag(), canteen_ovan_minigame::kDoorOpen);
  director()->popScene();
  tick();
  advance(0.15);
  EXPECT_FALSE(oven->oven_wire->isVisible());
  EXPECT_TRUE(played("light_sound.ogg"));
  EXPECT_EQ(oven->oven_door->getTag(), canteen_ovan_minigame::kDoorReady);
  // A second tap on the wire does nothing.
  tapAt(oven->oven_wire->getPosition());
  EXPECT_EQ(runningClass(), "canteen_ovan_minigame");
  tapAt(oven->oven_door->getPosition());
  EXPECT_EQ(oven->oven_door->getTag(), canteen_ovan_minigame::kDoorShut);
  advance(2.1);
  EXPECT_NE(runningClass(), "canteen_ovan_minigame");
}

TEST_F(OvenTest, LiftingTheFingerDoesNotCutTheRubbingClip) {
  RecordingAudio* audio = installRecordingAudio();
  audio->lengths["towel RUB.ogg"] = 5;
  writeAsset("towel RUB.ogg");
  openAndEmpty();
  wipe(2, 3);
  EXPECT_LT(oven->oven_dirt[2]->getOpacity(), 255);
  EXPECT_EQ(audio->count("start", "towel RUB.ogg"), 1);
  EXPECT_EQ(audio->count("stop"), 0);
}

class WireTest : public CanteenPopupTest {
 protected:
  void SetUp() override {
    CanteenPopupTest::SetUp();
    // Two scenes beneath, so a second pop would show.
    runScene(Scene::create());
    director()->pushScene(Scene::create());
    tick();
    director()->pushScene(ovan_wire_repair::createScene());
    tick();
    Scene* top = director()->getRunningScene();
    layer = top->getChildren()[0];
    wires = dynamic_cast<ovan_wire_repair*>(layer);
    ASSERT_NE(wires, nullptr);
  }
  void join(int k) { dragLayer(wires->wire_end_a_pos[k], wires->wire_end_b_pos[k]); }
  ovan_wire_repair* wires = nullptr;
};

TEST_F(WireTest, EachWireJoinsAtItsOtherEndOnlyAndACutWireAloneCanBeTaken) {
  // From end A back onto end A: no join.
  down(wires->wire_end_a_pos[1]);
  EXPECT_EQ(wires->selected_wire, 1);
  wobble(wires->wire_end_a_pos[1], 3);
  up(wires->wire_end_a_pos[1]);
  EXPECT_EQ(wires->wire_part[1]->getOpacity(), wire_join::kCut);
  join(1);
  EXPECT_EQ(wires->wire_part[1]->getOpacity(), wire_join::kJoined);
  EXPECT_EQ(textureName(wires->wire_part[1]), "ovan_Final_Part_1.png");
  EXPECT_TRUE(played("Join_wire.ogg"));
  // Where the ends of wires 1 and 2 overlap, the joined wire 1 no longer takes the touch: wire 2 does.
  down(wires->wire_end_a_pos[1]);
  EXPECT_EQ(wires->selected_wire, 2);
  up(wires->wire_end_a_pos[1]);
  join(2);
  join(3);
  // A touch on a joined wire's end starts nothing.
  clearTrace();
  down(wires->wire_end_b_pos[1]);
  EXPECT_EQ(wires->selected_wire, 0);
  EXPECT_FALSE(played("wire_broken.ogg"));
  up(wires->wire_end_b_pos[1]);
}

TEST_F(WireTest, AfterTheThirdJoinTwoTouchEndsCloseThePopupOnce) {
  join(1);
  join(2);
  // The finger that joins wire 3 lifts, and a quick second tap ends in the same frame.
  down(wires->wire_end_a_pos[3], 0);
  for (int i = 1; i <= 6; ++i)
    move(wires->wire_end_a_pos[3] + (wires->wire_end_b_pos[3] - wires->wire_end_a_pos[3]) * (i / 6.0f), 0);
  for (int k = 1; k <= ovan_wire_repair::kWires; ++k) ASSERT_EQ(wires->wire_part[k]->getOpacity(), wire_join::kJoined);
  director()->queueTouch(TouchPhase::Ended, 0, win(wires->wire_end_b_pos[3]));
  director()->queueTouch(TouchPhase::Began, 0, win(Vec2(100, 100)));
  director()->queueTouch(TouchPhase::Ended, 0, win(Vec2(100, 100)));
  tick();
  // One pop only: the scene beneath the popup stays.
  advance(0.6);
  EXPECT_EQ(director()->getSceneStack().size(), 2u) << stackClasses();
  advance(1.0);
  EXPECT_EQ(director()->getSceneStack().size(), 2u) << stackClasses();
}

}  // namespace
