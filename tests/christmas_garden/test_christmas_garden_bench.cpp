// The Christmas garden's bench repair popup: the plank once, the busy guard, the two screw rounds
// (the tray onto its hole, the hammer snapping onto the screw, three blows of frames 2, 3, 4, a tap
// within the 1.5 s guard ignored), the hidden second screw that is no target while the first is
// driven, the wood armed only after both screws and taking exactly two blows, the glue only on the
// crack, and the paint (22 moves a piece at -10, cleared at 39 or below, in any order, the clip
// restarted at most every 0.53 s) that pops the popup 1 s after the fourth piece.
#include <string>

#include "christmas/garden/Christmas_BenchRepair.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Popup = Christmas_BenchRepair;

class BenchTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    popup = openPopup<Popup>();
    ASSERT_NE(popup, nullptr);
  }
  void tapUntilDone(Vec2 p) {
    tapAt(p);
    advance(1.6);  // past the longest guard
  }
  void liftPlank() { tapUntilDone(Vec2(695, 510)); }
  // The tray from its home onto the drop target, 60 above the finger.
  void dropScrew() {
    dragLayer(Vec2(844, 462), popup->drop_target->getPosition() - Vec2(0, 60));
    advance(0.6);  // the hammer is in
  }
  // The hammer picked at home and dragged with its foot at `foot`.
  void holdHammerAt(Vec2 foot) {
    down(Vec2(844, 490));
    move(foot);
  }
  void snapOntoScrew(Vec2 foot) {
    holdHammerAt(foot);
    up(foot);
    advance(1.1);  // the pick's guard
  }
  void strike() {
    tapAt(popup->hammer->getPosition() + Vec2(0, 24));
    advance(1.6);
  }
  void bothScrews() {
    liftPlank();
    dropScrew();
    snapOntoScrew(Vec2(338, 470));
    for (int i = 0; i < 3; ++i) strike();
    advance(0.6);  // the tray is back
    dropScrew();
    snapOntoScrew(Vec2(338, 440));
    for (int i = 0; i < 3; ++i) strike();
    advance(0.6);  // the hammer is home
  }
  void wood() {
    holdHammerAt(Vec2(364, 340));
    up(Vec2(364, 340));
    advance(1.1);
    tapAt(Vec2(364, 372));  // the first blow lifts the hammer to its striking place
    advance(1.6);
    tapAt(Vec2(520, 420));
    advance(1.6);
  }
  void glue() {
    dragLayer(Vec2(874, 377), popup->crack->getPosition() - Vec2(0, 20));
    advance(2.0);  // the brush is in
  }
  // The brush held; `moves` moves with the drop target on `piece`.
  void paintOver(Sprite* piece, int moves) {
    const Vec2 finger = piece->getPosition() - Vec2(70, -165);
    for (int i = 0; i < moves; ++i) move(finger + Vec2(float(i % 2), 0));
  }

  Popup* popup = nullptr;
};

TEST_F(BenchTest, SetUpValuesPlacesAndTheFirstHint) {
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_NE(stn_Christ_Bench, nullptr);
  for (int k = 1; k <= Popup::kHands; ++k) {
    ASSERT_NE(hnd_BenchRepair[k], nullptr) << k;
    EXPECT_EQ(hnd_BenchRepair[k]->getLocalZOrder(), 99);
  }
  EXPECT_EQ(stn_Christ_Bench->getLocalZOrder(), 110);
  EXPECT_EQ(popup->hit_counter, 1);
  EXPECT_EQ(popup->next_screw, 1);
  EXPECT_FLOAT_EQ(popup->imgBenchBroken->getRotation(), -7);
  for (Sprite* tool : {popup->screw_tray, popup->hammer})
    EXPECT_TRUE(near(tool->getPosition(), Vec2(1844, 462)));
  for (Sprite* tool : {popup->glue_bottle, popup->brush}) EXPECT_TRUE(near(tool->getPosition(), Vec2(1874, 377)));
  EXPECT_FALSE(popup->screws[1]->isVisible());
  EXPECT_FALSE(popup->crack->isVisible());
  EXPECT_FLOAT_EQ(popup->glue_fill->getScaleY(), 0);
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f);
  advance(2.1);
  EXPECT_TRUE(near(hnd_BenchRepair[1]->hand_sprite->getPosition(), Vec2(331, 470))) << "the blink over the plank";
}

TEST_F(BenchTest, ThePlankLiftsOnceAndBringsTheTray) {
  tapAt(Vec2(695, 510));
  EXPECT_EQ(popup->imgBenchBroken->getTag(), Popup::kLifted);
  EXPECT_FLOAT_EQ(popup->imgBenchBroken->getRotation(), 0);
  EXPECT_EQ(popup->screw_tray->getTag(), Popup::kTrayArmed);
  EXPECT_TRUE(near(popup->drop_target->getPosition(), Vec2(322, 520)));
  EXPECT_TRUE(played("tap button.mp3"));
  advance(0.6);
  EXPECT_TRUE(near(popup->screw_tray->getPosition(), Vec2(844, 462), 0.5f));
  clearTrace();
  tapAt(Vec2(695, 510));
  EXPECT_FALSE(played("tap button.mp3")) << "a second tap does nothing";
}

TEST_F(BenchTest, TheTrayPlacesAScrewAndTheHammerComesIn) {
  liftPlank();
  // Let go off the hole: the tray slides home.
  dragLayer(Vec2(844, 462), Vec2(600, 300));
  EXPECT_FALSE(popup->tool_held);
  advance(0.6);
  EXPECT_TRUE(near(popup->screw_tray->getPosition(), Vec2(844, 462), 0.5f));
  dropScrew();
  EXPECT_TRUE(popup->screws[1]->isVisible());
  EXPECT_FALSE(popup->screw_tray->isVisible());
  EXPECT_EQ(popup->next_screw, 2);
  EXPECT_EQ(popup->hammer->getTag(), Popup::kHammerArmed);
  EXPECT_TRUE(near(popup->hammer->getPosition(), Vec2(844, 462), 0.5f));
}

TEST_F(BenchTest, OnlyAShowingScrewIsATargetForTheHammer) {
  liftPlank();
  dropScrew();
  ASSERT_FALSE(popup->screws[2]->isVisible());
  // The hammer's box meets the hidden second screw (30 below the first) and the drop target, not
  // the first screw: nothing snaps, and before both screws the wood is not armed either.
  holdHammerAt(Vec2(300, 410));
  EXPECT_TRUE(popup->tool_held);
  EXPECT_EQ(popup->hammer->getTag(), Popup::kHammerArmed);
  EXPECT_TRUE(near(popup->hammer->getPosition(), Vec2(300, 410)));
  EXPECT_NE(popup->new_plank->getTag(), Popup::kWoodBegun);
  // Onto the first screw it snaps to its striking place.
  move(Vec2(338, 470));
  EXPECT_FALSE(popup->tool_held);
  EXPECT_EQ(popup->hammer->getTag(), Popup::kOnScrew);
  EXPECT_TRUE(near(popup->hammer->getPosition(), Vec2(423, 356)));
  up(Vec2(338, 470));
}

TEST_F(BenchTest, ThreeBlowsDriveEachScrewAndATapWithinTheGuardIsIgnored) {
  liftPlank();
  dropScrew();
  snapOntoScrew(Vec2(338, 470));
  tapAt(popup->hammer->getPosition() + Vec2(0, 24));
  EXPECT_EQ(popup->hit_counter, 2);
  advance(1.0);
  EXPECT_EQ(popup->screws[1]->getTexture()->getName(), "Chrm_BV_ScrewAnim2.png");
  EXPECT_TRUE(played("HammerTap.mp3"));
  tapAt(popup->hammer->getPosition() + Vec2(0, 24));
  EXPECT_EQ(popup->hit_counter, 2) << "within the 1.5 s guard";
  advance(0.6);
  strike();
  EXPECT_EQ(popup->screws[1]->getTexture()->getName(), "Chrm_BV_ScrewAnim3.png");
  strike();
  EXPECT_EQ(popup->screws[1]->getTexture()->getName(), "Chrm_BV_ScrewAnim4.png");
  EXPECT_EQ(popup->screws[1]->getTag(), Popup::kScrewDone);
  EXPECT_EQ(popup->hit_counter, 1);
  EXPECT_FALSE(popup->hammer->isVisible());
  EXPECT_EQ(popup->screw_tray->getTag(), Popup::kTrayArmed);
  EXPECT_FALSE(popup->screws_done);
  // The second round drives screw 2 the same way.
  advance(0.6);
  dropScrew();
  EXPECT_TRUE(popup->screws[2]->isVisible());
  EXPECT_TRUE(popup->hammer->isVisible());
  snapOntoScrew(Vec2(338, 440));
  EXPECT_TRUE(near(popup->hammer->getPosition(), Vec2(423, 336)));
  for (int i = 0; i < 3; ++i) strike();
  EXPECT_EQ(popup->screws[2]->getTexture()->getName(), "Chrm_BV_ScrewAnim4.png");
  EXPECT_TRUE(popup->screws_done);
  EXPECT_TRUE(popup->hammer->isVisible()) << "the pending hide went with the hammer's slide home";
  EXPECT_EQ(popup->hammer->getTag(), Popup::kHammerArmed);
  EXPECT_TRUE(near(popup->drop_target->getPosition(), Vec2(364, 374)));
}

TEST_F(BenchTest, TheWoodTakesExactlyTwoBlowsAndBringsTheGlue) {
  bothScrews();
  holdHammerAt(Vec2(364, 340));
  EXPECT_FALSE(popup->tool_held);
  EXPECT_EQ(popup->hammer->getTag(), Popup::kOnWood);
  EXPECT_TRUE(near(popup->hammer->getPosition(), Vec2(364, 340))) << "it stays where it was dropped";
  up(Vec2(364, 340));
  advance(1.1);
  tapAt(Vec2(364, 372));
  EXPECT_EQ(popup->hammer->getTag(), Popup::kStriking);
  advance(1.6);
  EXPECT_EQ(popup->hammer->getTag(), Popup::kOnWood);
  EXPECT_TRUE(popup->split_wood[1]->isVisible());
  tapAt(Vec2(520, 420));
  advance(1.6);
  EXPECT_EQ(popup->hammer->getTag(), Popup::kHammerDone);
  EXPECT_FALSE(popup->split_wood[1]->isVisible());
  EXPECT_FALSE(popup->split_wood[2]->isVisible());
  EXPECT_TRUE(popup->new_plank->isVisible());
  EXPECT_TRUE(popup->crack->isVisible());
  EXPECT_TRUE(near(popup->glue_bottle->getPosition(), Vec2(874, 377), 0.5f));
  EXPECT_TRUE(near(popup->drop_target->getPosition(), popup->crack->getPosition()));
}

TEST_F(BenchTest, TheGlueIsTakenOnlyOnTheCrackAndBringsTheBrush) {
  bothScrews();
  wood();
  dragLayer(Vec2(874, 377), Vec2(600, 300));
  EXPECT_NE(popup->glue_bottle->getTag(), Popup::kPoured);
  advance(0.35);
  EXPECT_TRUE(near(popup->glue_bottle->getPosition(), Vec2(874, 377), 0.5f)) << "back in 0.3 s";
  advance(0.3);
  glue();
  EXPECT_EQ(popup->glue_bottle->getTag(), Popup::kPoured);
  EXPECT_EQ(timesPlayed("Glue_Drop.mp3"), 2);
  EXPECT_FALSE(popup->glue_bottle->isVisible());
  EXPECT_FLOAT_EQ(popup->glue_fill->getScaleY(), 1);
  EXPECT_TRUE(near(popup->brush->getPosition(), Vec2(874, 377), 0.5f));
}

TEST_F(BenchTest, TwentyTwoMovesPaintAPieceOutAndTheFourthPiecePopsThePopup) {
  bothScrews();
  wood();
  glue();
  down(Vec2(874, 377));
  EXPECT_FLOAT_EQ(popup->drop_target->getScaleX(), 2);
  EXPECT_GT(hnd_BenchRepair[3]->arrow_sprite->getNumberOfRunningActions(), 0u) << "an arrow over patch 1";
  advance(0.6);  // the pick's guard
  clearTrace();
  paintOver(popup->patches[1], 21);
  EXPECT_EQ(popup->patches[1]->getOpacity(), 255 - 21 * 10);
  EXPECT_EQ(popup->painted_count, 0);
  paintOver(popup->patches[1], 1);
  EXPECT_EQ(popup->patches[1]->getOpacity(), 0);
  EXPECT_EQ(popup->painted_count, 1);
  EXPECT_TRUE(near(popup->patches[1]->getPosition(), Popup::kParking));
  EXPECT_EQ(timesPlayed("cream put.mp3"), 1) << "22 moves in one frame each: within one 0.53 s guard";
  // Lifted and picked again, the brush paints on; the pieces go in any order.
  up(Vec2(500, 400));
  advance(0.4);
  down(Vec2(874, 377));
  advance(0.6);
  paintOver(popup->patches[2], 22);
  EXPECT_EQ(popup->painted_count, 2);
  // Over the crack the drop target also covers patch 3: both clear on the same move.
  paintOver(popup->crack, 21);
  EXPECT_EQ(popup->painted_count, 2);
  EXPECT_EQ(popup->patches[3]->getOpacity(), 255 - 21 * 10);
  paintOver(popup->crack, 1);
  EXPECT_EQ(popup->painted_count, 4);
  EXPECT_EQ(popup->glue_fill->getOpacity(), 0);
  EXPECT_FALSE(popup->tool_held);
  EXPECT_FALSE(popup->brush->isVisible());
  up(Vec2(500, 400));
  advance(0.9);
  EXPECT_EQ(stackClasses(), "Scene Christmas_BenchRepair");
  advance(0.2);
  EXPECT_EQ(stackClasses(), "Scene");
}

TEST_F(BenchTest, ThePaintClipRestartsAtMostOnceAGuard) {
  bothScrews();
  wood();
  glue();
  down(Vec2(874, 377));
  advance(0.6);
  clearTrace();
  const Vec2 finger = popup->patches[1]->getPosition() - Vec2(70, -165);
  for (int i = 0; i < 12; ++i) {
    move(finger + Vec2(float(i % 2), 0));
    advance(0.1);
  }
  // 12 moves over about 1.3 s: the clip starts at the first and again each time its 0.53 s ran out.
  EXPECT_EQ(timesPlayed("cream put.mp3"), 3);
  EXPECT_EQ(popup->patches[1]->getOpacity(), 255 - 12 * 10);
}

TEST_F(BenchTest, ATouchWhileTheGuardRunsDoesNothingEvenOnATool) {
  liftPlank();
  dropScrew();
  down(Vec2(844, 490));  // the hammer: a 1 s guard starts
  up(Vec2(844, 490));
  advance(0.6);
  clearTrace();
  tapAt(Vec2(844, 490));
  EXPECT_FALSE(popup->tool_held);
  EXPECT_FALSE(played("tap button.mp3"));
  advance(0.5);
  down(Vec2(844, 490));
  EXPECT_TRUE(popup->tool_held);
  up(Vec2(844, 490));
}

}  // namespace
