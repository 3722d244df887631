// The canteen room: set-up, the litter phase, the five tool phases, the objects, the popups' openers
// and report-backs, and the end of the room. Played with real touches through the dispatcher in the
// layer's own points (the room is squeezed); popups pushed by the room are popped by the test, so
// the room's report-back sequences run as they do after a real popup.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/canteen/canteen_cleaning.h"
#include "rooms/canteen/canteen_fridge_clean.h"
#include "rooms/canteen/canteen_glass_break.h"
#include "rooms/canteen/canteen_lamp_repair.h"
#include "rooms/canteen/canteen_ovan_minigame.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

const Vec2 kBinFinger(494, 137);  // a piece held 80 above it lies on the drop area

class CanteenTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    room = openRoom<canteen_cleaning>(canteen_cleaning::createScene());
    ASSERT_NE(room, nullptr);
  }

  void throwLitter(int t) { dragLayer(room->dustbin_obj_pos[t], kBinFinger); }
  void throwAllLitter() {
    for (int t = 1; t <= canteen_cleaning::kLitter; ++t) throwLitter(t);
    advance(1.6);  // the sponge is home 1.4 s after the last throw
  }
  // Where the finger goes for tool n to rub a piece at `piece`.
  static Vec2 fingerFor(int n, Vec2 piece) {
    switch (n) {
      case 1: return piece - Vec2(0, 70);
      case 2: return piece - Vec2(0, 60);
      case 3: return piece + Vec2(70, 210);
      case 4: return piece + Vec2(70, 325);
      default: return piece - Vec2(40, 160);
    }
  }
  // Takes tool n and makes `moves` move events with the finger about `finger`, then lets go.
  void rubWith(int n, Vec2 finger, int moves) {
    down(room->tool[n]->getBoundingBox().center());
    tick();
    for (int i = 0; i < moves; ++i) move(finger + Vec2(float(i % 2), 0));
    up(finger);
    tick();
  }
  int pieces(int n) const {
    const int counts[] = {0, canteen_cleaning::kSponge, canteen_cleaning::kTowel, canteen_cleaning::kFloor,
                          canteen_cleaning::kMop, canteen_cleaning::kWind};
    return counts[n];
  }
  Sprite* piece(int n, int k) const {
    switch (n) {
      case 1: return room->sponge_dirt[k];
      case 2: return room->towel_dirt[k];
      case 3: return room->floor_dirt[k];
      case 4: return room->mop_dust[k];
      default: return room->wind_dirt[k];
    }
  }
  // Cleans every piece of tool n's set and waits for the next tool to stand still.
  void finishTool(int n) {
    for (int k = 1; k <= pieces(n); ++k) {
      if (piece(n, k)->getOpacity() == 0) continue;
      rubWith(n, fingerFor(n, piece(n, k)->getPosition()), 55);
    }
    advance(1.6);
  }
  void finishTools() {
    throwAllLitter();
    for (int n = 1; n <= canteen_cleaning::kTools; ++n) finishTool(n);
  }
  void placeObject(int k) {
    dragLayer(room->floor_obj[k]->getPosition(), room->floor_obj_place_pos[k] - Vec2(0, 80));
    tick();
  }
  // Pops whatever popup the room pushed and lets its report-back run to the end.
  void popupReturns(double seconds = 1.3) {
    director()->popScene();
    tick();
    advance(seconds);
  }

  canteen_cleaning* room = nullptr;
};

TEST_F(CanteenTest, SetUpWritesTheOverlayValuesAndPlacesEveryPhasesNodes) {
  EXPECT_EQ(how_open, 3);
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_NE(hand_canteen_cleaning, nullptr);
  EXPECT_NE(setting_canteen_cleaning, nullptr);
  EXPECT_EQ(room->dustbin_counter->getString(), "21");
  EXPECT_NEAR(room->getScaleX(), 0.8f, 1e-6);
  EXPECT_EQ(textureName(room->dustbin_obj[13]), "canteen_dust_obj_13.png");
  EXPECT_EQ(textureName(room->dustbin_obj[21]), "canteen_floor_1.png");
  EXPECT_FLOAT_EQ(room->dustbin_obj[21]->getRotation(), -90);
  // Objects: 4 waits off screen and its place shows; 5 is the broken glass.
  EXPECT_TRUE(near(room->floor_obj[4]->getPosition(), Vec2(1500, 498)));
  EXPECT_EQ(room->floor_obj_place[4]->getOpacity(), 255);
  EXPECT_EQ(room->floor_obj_place[1]->getOpacity(), 0);
  EXPECT_EQ(textureName(room->floor_obj[5]), "glass_break.png");
  // Tools wait 1000 to the right of their homes.
  for (int n = 1; n <= canteen_cleaning::kTools; ++n)
    EXPECT_TRUE(near(room->tool[n]->getPosition(), room->tool_pos[n] + Vec2(1000, 0))) << n;
  EXPECT_EQ(room->lamp->getTag(), 0);
  EXPECT_EQ(room->oven->getTag(), 0);
  EXPECT_EQ(room->fridge_dot->getTag(), 0);
}

TEST_F(CanteenTest, LitterCanBeThrownBeforeTheBinArrivesAndTheCounterCountsDown) {
  throwLitter(1);
  EXPECT_TRUE(played("Trash_Object.ogg"));
  EXPECT_EQ(room->dustbin_obj[1]->getParent(), room->dustbin);
  EXPECT_EQ(room->dustbin_obj[1]->getTag(), canteen_cleaning::kThrown);
  EXPECT_EQ(room->dustbin_counter->getString(), "20");
  EXPECT_GE(room->jump_target[0], 40);
  EXPECT_LE(room->jump_target[0], 170);
  EXPECT_GE(room->jump_target[1], 150);
  EXPECT_LE(room->jump_target[1], 205);
  // Once the pulse has started (with the bin, at 1 s), a thrown piece keeps it inside the bin.
  advance(1.2);
  throwLitter(2);
  advance(0.5);
  EXPECT_EQ(room->dustbin_obj[2]->getParent(), room->dustbin);
  EXPECT_GT(room->dustbin_obj[2]->getNumberOfRunningActions(), 0u);
  // It cannot be picked again: a touch where it was lifts nothing.
  down(room->dustbin_obj_pos[1]);
  EXPECT_FALSE(room->is_picked);
  up(room->dustbin_obj_pos[1]);
}

TEST_F(CanteenTest, AMissReturnsThePieceAtOnceWithItsZAndShowsNoHand) {
  const Vec2 home = room->dustbin_obj_pos[3];
  dragLayer(home, Vec2(300, 600));
  EXPECT_TRUE(near(room->dustbin_obj[3]->getPosition(), home));
  EXPECT_EQ(room->dustbin_obj[3]->getLocalZOrder(), 5);
  EXPECT_FALSE(room->is_picked);
  EXPECT_EQ(room->dustbin_counter->getString(), "21");
}

TEST_F(CanteenTest, TheTwentyFirstThrowEndsTheLitterAndBringsTheSponge) {
  for (int t = 1; t <= canteen_cleaning::kLitter; ++t) throwLitter(t);
  EXPECT_TRUE(room->dustbin_done);
  EXPECT_EQ(room->picked_dustbin_obj, 0);
  EXPECT_EQ(room->step_counter, 0);
  EXPECT_EQ(room->dustbin_counter->getString(), "0");
  advance(1.45);
  EXPECT_TRUE(near(room->tool[1]->getPosition(), room->tool_pos[1], 0.5f));
  advance(0.2);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 174), 0.5f));
}

TEST_F(CanteenTest, APieceNeeds49RubsAndTheSpongeCleansOnePerMove) {
  throwAllLitter();
  // Sponge pieces 1 and 5 lie 49 apart: both under the sponge's square, one handled per move.
  Sprite* a = room->sponge_dirt[1];
  Sprite* b = room->sponge_dirt[5];
  rubWith(1, fingerFor(1, a->getPosition()), 48);
  EXPECT_EQ(a->getOpacity(), 15);
  EXPECT_EQ(b->getOpacity(), 255);
  EXPECT_EQ(room->step_counter, 0);
  rubWith(1, fingerFor(1, a->getPosition()), 1);
  EXPECT_EQ(a->getOpacity(), 0);
  EXPECT_EQ(room->step_counter, 1);
  EXPECT_TRUE(played("sponge.ogg"));
  // Released: home at once.
  EXPECT_TRUE(near(room->tool[1]->getPosition(), room->tool_pos[1]));
  EXPECT_FALSE(room->is_picked);
}

TEST_F(CanteenTest, EachToolPhaseEndsByItselfAndTheNextToolSlidesIn) {
  throwAllLitter();
  struct Row {
    int tool;
    bool* flag;
  };
  const Row rows[] = {{1, &room->sponge_done}, {2, &room->towel_done}, {3, &room->mop_done},
                      {4, &room->tool4_done},  {5, &room->net_done}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tool);
    finishTool(row.tool);
    EXPECT_TRUE(*row.flag);
    for (int k = 1; k <= pieces(row.tool); ++k) EXPECT_EQ(piece(row.tool, k)->getOpacity(), 0) << k;
    EXPECT_EQ(room->tool[row.tool]->getOpacity(), 0);
    EXPECT_TRUE(near(room->tool[row.tool]->getPosition(), room->tool_pos[row.tool] + Vec2(700, 0)));
    EXPECT_TRUE(inputOn());
    if (row.tool < canteen_cleaning::kTools) {
      EXPECT_TRUE(near(room->tool[row.tool + 1]->getPosition(), room->tool_pos[row.tool + 1], 0.5f));
    }
  }
  // The tables left after the towel; objects 1 to 3 are armed and pulse.
  EXPECT_TRUE(near(room->table[1]->getPosition(), Vec2(-500, 186)));
  EXPECT_TRUE(near(room->table[2]->getPosition(), Vec2(1500, 194)));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(room->floor_obj[k]->getTag(), canteen_cleaning::kArmed);
  EXPECT_EQ(room->floor_obj[4]->getTag(), 0);
}

TEST_F(CanteenTest, ThePhaseEndFreezesInputUntilTheToolHasLeft) {
  throwAllLitter();
  for (int k = 1; k < canteen_cleaning::kSponge; ++k)
    rubWith(1, fingerFor(1, room->sponge_dirt[k]->getPosition()), 55);
  down(room->tool[1]->getBoundingBox().center());
  for (int i = 0; i < 49 && !room->sponge_done; ++i)
    move(fingerFor(1, room->sponge_dirt[10]->getPosition()) + Vec2(float(i % 2), 0));
  EXPECT_TRUE(room->sponge_done);
  EXPECT_FALSE(inputOn());
  EXPECT_FALSE(room->is_picked);
  advance(0.25);
  EXPECT_TRUE(inputOn());
}

TEST_F(CanteenTest, TheTowelChangesItsPictureAtTwoAndFourCleanedPieces) {
  throwAllLitter();
  finishTool(1);
  rubWith(2, fingerFor(2, room->towel_dirt[1]->getPosition()), 55);  // 1 and 2 lie close: both go
  EXPECT_EQ(room->step_counter, 2);
  EXPECT_EQ(textureName(room->tool[2]), "QB_Towel_Use.png");
  rubWith(2, fingerFor(2, room->towel_dirt[3]->getPosition()), 1);
  EXPECT_EQ(textureName(room->tool[2]), "QB_Towel_Use_2.png");
}

TEST_F(CanteenTest, TheNetWigglesWhileHeldAndStopsWhenLetGo) {
  throwAllLitter();
  for (int n = 1; n <= 4; ++n) finishTool(n);
  down(room->tool[5]->getBoundingBox().center());
  tick();
  EXPECT_GT(room->tool[5]->getNumberOfRunningActions(), 0u);
  up(room->tool[5]->getBoundingBox().center());
  tick();
  EXPECT_EQ(room->tool[5]->getNumberOfRunningActions(), 0u);
}

TEST_F(CanteenTest, ObjectsGoToTheirOwnPlacesTheThirdBringsObjectFourTheFourthArmsTheGlass) {
  finishTools();
  // Object 1 dropped on object 2's place misses and returns at once; it no longer pulses.
  dragLayer(room->floor_obj_pos[1], room->floor_obj_place_pos[2] - Vec2(0, 80));
  EXPECT_TRUE(near(room->floor_obj[1]->getPosition(), room->floor_obj_pos[1]));
  EXPECT_EQ(room->floor_obj[1]->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(room->floor_obj_place[1]->getOpacity(), 0);
  placeObject(3);
  placeObject(1);
  EXPECT_TRUE(played("Put_Sound.ogg"));
  EXPECT_EQ(room->floor_obj[3]->getTag(), canteen_cleaning::kPlaced);
  EXPECT_FALSE(room->floor_obj[3]->isVisible());
  EXPECT_EQ(room->floor_obj_place[3]->getOpacity(), 255);
  EXPECT_EQ(room->floor_obj[4]->getTag(), 0);
  placeObject(2);
  EXPECT_EQ(room->floor_obj[4]->getTag(), canteen_cleaning::kArmed);
  advance(0.6);
  EXPECT_TRUE(near(room->floor_obj[4]->getPosition(), room->floor_obj_pos[4], 0.5f));
  placeObject(4);
  EXPECT_EQ(textureName(room->floor_obj_place[4]), "canteen_floor_4_1.png");
  EXPECT_EQ(room->floor_obj[5]->getTag(), canteen_cleaning::kArmed);
  EXPECT_EQ(room->step_counter, 4);
}

TEST_F(CanteenTest, ObjectFourCaughtDuringItsSlideStopsAndAMissPutsItAtItsStart) {
  finishTools();
  for (int k = 1; k <= 3; ++k) placeObject(k);
  advance(0.25);  // half-way in
  const Vec2 at = room->floor_obj[4]->getPosition();
  dragLayer(at, Vec2(300, 300));
  EXPECT_TRUE(near(room->floor_obj[4]->getPosition(), room->floor_obj_pos[4]));
  EXPECT_EQ(room->floor_obj[4]->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(room->floor_obj_place[4]->getOpacity(), 255);
}

TEST_F(CanteenTest, TheGlassTapOpensItsPopupAndItsReportBackShowsTheOverlayAgain) {
  finishTools();
  for (int k = 1; k <= 4; ++k) placeObject(k);
  const Vec2 glassAt = room->floor_obj[5]->getPosition();
  down(glassAt);
  tick();
  EXPECT_EQ(runningClass(), "canteen_glass_break");
  EXPECT_EQ(room->step_counter, 5);
  EXPECT_FALSE(room->is_picked);
  EXPECT_TRUE(near(room->floor_obj[5]->getPosition(), glassAt));
  // The finger lifts over the popup: the room never hears that end.
  up(glassAt);
  tick();
  isMusic = 0;
  popupReturns(0.3);
  EXPECT_EQ(textureName(room->floor_obj[5]), "canteen_floor_5.png");
  // The overlay's buttons show again though the room missed the touch's end.
  EXPECT_TRUE(setting_canteen_cleaning->gearItem->isVisible());
  EXPECT_TRUE(setting_canteen_cleaning->homeItem->isVisible());
  EXPECT_TRUE(setting_canteen_cleaning->soundItem->isVisible());
  // The mended glass is then dragged to its place; its place sprite keeps its scale and does not pulse.
  placeObject(5);
  EXPECT_EQ(room->floor_obj_place[5]->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(room->lamp->getTag(), canteen_cleaning::kArmed);
  EXPECT_EQ(room->step_counter, 0);
}

TEST_F(CanteenTest, OpenersBeforeTheirTurnDoNothingAndEachOpensOnce) {
  tapAt(room->lamp->getPosition());
  tapAt(room->oven->getPosition());
  tapAt(Vec2(911, 559));
  EXPECT_EQ(runningClass(), "canteen_cleaning");
  room->lamp->setTag(canteen_cleaning::kArmed);
  tapAt(room->lamp->getPosition());
  EXPECT_EQ(runningClass(), "canteen_lamp_repair");
  EXPECT_EQ(room->lamp->getTag(), canteen_cleaning::kOpened);
  popupReturns(0.05);
  tapAt(room->lamp->getPosition());
  EXPECT_EQ(runningClass(), "canteen_cleaning");
}

TEST_F(CanteenTest, LampFridgeAndOvenReportBackInTurnAndTheOvenEndsTheRoom) {
  room->lamp->setTag(canteen_cleaning::kArmed);
  tapAt(room->lamp->getPosition());
  ASSERT_EQ(runningClass(), "canteen_lamp_repair");
  isMusic = 0;
  // The report-back runs only once the popup has popped.
  advance(2.0);
  EXPECT_EQ(textureName(room->lamp), "canteen_lamp_break.png");
  director()->popScene();
  tick();
  advance(0.15);
  EXPECT_EQ(textureName(room->lamp), "canteen_lamp_light.png");
  EXPECT_EQ(room->fridge_dot->getTag(), 0);
  advance(1.0);
  // The fridge is the dot, now (8, 5) at (911, 559).
  EXPECT_EQ(room->fridge_dot->getTag(), canteen_cleaning::kArmed);
  EXPECT_FLOAT_EQ(room->fridge_dot->getScaleX(), 8);
  EXPECT_FLOAT_EQ(room->fridge_dot->getScaleY(), 5);
  EXPECT_TRUE(near(room->fridge_dot->getPosition(), Vec2(911, 559)));
  tapAt(Vec2(911, 559));
  ASSERT_EQ(runningClass(), "canteen_fridge_clean");
  popupReturns(1.2);
  EXPECT_EQ(room->oven->getTag(), canteen_cleaning::kArmed);
  tapAt(room->oven->getPosition());
  ASSERT_EQ(runningClass(), "canteen_ovan_minigame");
  clearTrace();
  director()->popScene();
  tick();
  advance(0.15);
  EXPECT_EQ(textureName(room->oven), "canteen_oven_final.png");
  EXPECT_FALSE(played("ending particle.ogg"));
  advance(1.0);
  EXPECT_TRUE(played("ending particle.ogg"));
  EXPECT_EQ(countTrace("scene push"), 0);
  bool levelComplete = false;
  for (Node* child : setting_canteen_cleaning->getChildren())
    levelComplete = levelComplete || child->className() == "Level_ComplatePopUp";
  EXPECT_TRUE(levelComplete);
}

TEST_F(CanteenTest, ACancelledTouchLetsGoOfTheHeldPiece) {
  down(room->dustbin_obj_pos[2]);
  tick();
  EXPECT_TRUE(room->is_picked);
  cancel(room->dustbin_obj_pos[2]);
  tick();
  EXPECT_FALSE(room->is_picked);
  EXPECT_TRUE(near(room->touch_probe->getPosition(), canteen_cleaning::kParking));
}

TEST_F(CanteenTest, ItsGlobalsGoWithTheRoom) {
  runScene(Scene::create());
  tick();
  EXPECT_EQ(hand_canteen_cleaning, nullptr);
  EXPECT_EQ(setting_canteen_cleaning, nullptr);
}

}  // namespace
