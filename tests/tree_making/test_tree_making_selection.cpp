// The tree-making chooser: its set-up (the flags it clears, the overlay's layout, the tables and
// their mirrored caps), each table's craft through a 1.0 s fade with a sparkle and no click, taps
// beside the tables, overlapping tables, the choice guard, the table pulse, and the way back to the
// chooser from a craft's exit popup (which clears `isTreeMakingOpen`, so Yes in the chooser leads
// to the Christmas map).
#include <string>

#include "christmas/tree_making/TreeMakingSelection.h"
#include "christmas/tree_making/Tree_Making_2.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "tree_making_test.h"

using namespace qb;

namespace {

class ChooserTest : public TreeMakingTest {
 protected:
  // Hands the room back and also keeps it in `chooser`, so a test can check the result for null in
  // one step and then work through the member.
  TreeMakingSelection* open() {
    chooser = openRoom<TreeMakingSelection>(TreeMakingSelection::createScene());
    return chooser;
  }
  TreeMakingSelection* chooser = nullptr;
};

TEST_F(ChooserTest, SetsItsFlagsAndLaysOutTheTablesWithTheirCaps) {
  isTreeMakingOpen = true;  // as a craft leaves it
  // These start values differ from the ones expected after opening, so a value that merely
  // survived from set-up can't pass for the chooser's own work. The banner flag is the exception:
  // it has to come through unchanged.
  isFullAdShouldShow = true;
  isBannerHide = true;
  how_open = 3;
  ASSERT_NE(open(), nullptr);
  EXPECT_FALSE(isTreeMakingOpen);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_TRUE(isBannerHide) << "the banner flag is left as it was";
  EXPECT_EQ(how_open, 1);
  ASSERT_NE(TreeMakingSelection_Setting, nullptr);
  EXPECT_EQ(TreeMakingSelection_Setting->getParent(), chooser);
  EXPECT_EQ(TreeMakingSelection_Setting->getLocalZOrder(), 1000);
  EXPECT_EQ(hostCallsOf("interstitialAd"), 0);
  // The scale comes from `launchSqueeze()`. The room is squeezed about its top middle, unlike the
  // crafts, which keep the default anchor.
  EXPECT_FLOAT_EQ(chooser->getScaleX(), 0.8f);
  EXPECT_TRUE(near(chooser->getAnchorPoint(), Vec2(0.5f, 1.0f)));

  struct Table {
    Vec2 at, cap;
    bool mirrored;
  };
  // The empty first entry lets `k` run from 1 to 4 here as it does in the chooser's own arrays. A
  // cap is its table's child, so its position is in the table's space, not the room's.
  const Table tables[] = {{},
                          {{154, 236}, {285, 204}, true},
                          {{477, 169}, {240, 240}, false},
                          {{758, 277}, {62, 186}, true},
                          {{849, 166}, {284, 222}, true}};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(near(chooser->tables[k]->getPosition(), tables[k].at)) << k;
    EXPECT_EQ(chooser->caps[k]->getParent(), chooser->tables[k]) << k;
    EXPECT_TRUE(near(chooser->caps[k]->getPosition(), tables[k].cap)) << k;
    EXPECT_EQ(chooser->caps[k]->isFlippedX(), tables[k].mirrored) << k;
    EXPECT_EQ(chooser->tables[k]->getTexture()->getName(), "Chrm_TMTable" + std::to_string(k) + ".png");
  }
  EXPECT_TRUE(near(chooser->background->getPosition(), Vec2(512, 384)));
}

struct ChoiceCase {
  int table;
  const char* craft;
};

class ChoiceTest : public ChooserTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, ATableOpensItsCraftThroughAOneSecondFade) {
  const ChoiceCase& c = GetParam();
  ASSERT_NE(open(), nullptr);
  // Drops what opening the room recorded, so the sound checks below see only what the tap caused.
  clearTrace();
  Sprite* table = chooser->tables[c.table];
  tapAt(centre(table));
  EXPECT_TRUE(director()->isInTransition());
  ASSERT_NE(TreeMakingSelection_Setting->lastBurst, nullptr);
  EXPECT_TRUE(near(TreeMakingSelection_Setting->lastBurst->getPosition(), table->getPosition()));
  EXPECT_TRUE(played("tool_particle.mp3"));
  EXPECT_FALSE(played("New_general_click.mp3")) << "no click on the choice";
  EXPECT_FALSE(played("tap_button.mp3"));
  EXPECT_TRUE(isTreeMakingOpen) << "the craft is made at once and sets it";
  // At 60 ticks a second this is 54 frames, too few to end the fade; the 12 frames after it carry
  // the total past 60. The two checks together pin the length to about one second.
  advance(0.9);
  EXPECT_TRUE(director()->isInTransition());
  advance(0.2);
  EXPECT_FALSE(director()->isInTransition());
  // `stackClasses()` joins the names of all scenes on the stack, so equality with one name also
  // shows that the chooser was replaced and not left underneath.
  EXPECT_EQ(stackClasses(), c.craft);
}

INSTANTIATE_TEST_SUITE_P(Tables, ChoiceTest,
                         ::testing::Values(ChoiceCase{1, "Tree_Making"}, ChoiceCase{2, "Tree_Making"},
                                           ChoiceCase{3, "Tree_Making_2"}, ChoiceCase{4, "Tree_Making_2"}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& p) {
                           // Names each case by its table, so table 3 runs as `Table3` and not
                           // under a bare index.
                           return "Table" + std::to_string(p.param.table);
                         });

TEST_F(ChooserTest, ATapBesideTheTablesDoesNothingAndStartsNoGuard) {
  ASSERT_NE(open(), nullptr);
  for (Vec2 p : {Vec2(330, 400), Vec2(620, 600), Vec2(20, 20)}) {
    tapAt(p);
    // An action running on the background is what blocks a choice, so a stray tap that started one
    // would make the next real tap go unheard.
    EXPECT_EQ(chooser->background->getNumberOfRunningActions(), 0u);
  }
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_EQ(stackClasses(), "TreeMakingSelection");
}

TEST_F(ChooserTest, WhereTablesOverlapTheLowestNumberedOneIsChosen) {
  // Tables 2 and 3 as wide pictures that overlap around (600, 200).
  writeAsset("Chrm_TMTable2.png", solidPng(400, 300, Color4B(200, 120, 60, 255)));
  // Pictures must be written before `open()` loads them. Table 2 is centred at (477, 169) and so
  // spans x 277 to 677 and y 19 to 319; table 3 at (758, 277) spans x 558 to 958 and y 127 to 427.
  // Both contain (600, 200).
  writeAsset("Chrm_TMTable3.png", solidPng(400, 300, Color4B(60, 120, 200, 255)));
  ASSERT_NE(open(), nullptr);
  ASSERT_TRUE(chooser->tables[2]->getBoundingBox().containsPoint(Vec2(600, 200)));
  ASSERT_TRUE(chooser->tables[3]->getBoundingBox().containsPoint(Vec2(600, 200)));
  tapAt(Vec2(600, 200));
  advance(1.1);
  // The class tells the tables apart: table 3 would have led to `Tree_Making_2`.
  EXPECT_EQ(stackClasses(), "Tree_Making");
}

TEST_F(ChooserTest, TapsWhileTheGuardRunsMakeNoSecondCraft) {
  ASSERT_NE(open(), nullptr);
  clearTrace();
  // Further fingers on other tables in the same frame as the first: one craft all the same.
  down(centre(chooser->tables[1]), 0);
  // Each `down()` also runs one tick, so the fingers land on successive frames, well inside the
  // one-second fade.
  down(centre(chooser->tables[3]), 1);
  down(centre(chooser->tables[4]), 2);
  for (int id = 0; id < 3; ++id) up(centre(chooser->tables[1]), id);
  tick();
  EXPECT_EQ(countTrace("scene replace"), 1);
  EXPECT_EQ(timesPlayed("tool_particle.mp3"), 1);
  advance(1.1);
  EXPECT_EQ(stackClasses(), "Tree_Making");
}

TEST_F(ChooserTest, WhileTheBackgroundRunsAnActionTheTablesAreIgnored) {
  ASSERT_NE(open(), nullptr);
  // A plain delay is enough to hold the tables, since it matters only that the background is
  // running some action. The tap's own two frames and the 60 that follow outlast it.
  chooser->background->runAction(DelayTime::create(1.0));
  tapAt(centre(chooser->tables[2]));
  EXPECT_FALSE(director()->isInTransition());
  advance(1.0);
  tapAt(centre(chooser->tables[2]));
  EXPECT_TRUE(director()->isInTransition());
}

TEST_F(ChooserTest, ATablePulsesEveryThreeSecondsAndANewPulseStopsTheOldOne) {
  ASSERT_NE(open(), nullptr);
  // Returns how many tables are pulsing. The sum of actions equals that number only because no
  // table may run more than one, which is checked on the way.
  auto pulsing = [this] {
    int n = 0;
    for (int k = 1; k <= 4; ++k) {
      const size_t table = chooser->tables[k]->getNumberOfRunningActions();
      EXPECT_EQ(chooser->caps[k]->getNumberOfRunningActions(), table) << "the cap pulses with its table";
      EXPECT_LE(table, 1u) << k;
      n += int(table);
    }
    return n;
  };
  advance(2.9);
  EXPECT_EQ(pulsing(), 0);
  advance(0.2);
  EXPECT_EQ(pulsing(), 1);
  // Later pulses may draw the same table again; it never runs two pulses at once.
  for (int i = 0; i < 40; ++i) {
    // The calls follow each other without a tick, so no pulse can end between them, and forty
    // draws from four tables must repeat some table.
    chooser->randomEffect();
    EXPECT_LE(pulsing(), 4);
  }
  // This ends about 4.35 s after opening, past the last pulse but before the timer's next one at 6
  // s. The scales must be back at exactly 1, so a pulse cut short may not leave its stretch
  // behind.
  advance(1.25);
  EXPECT_EQ(pulsing(), 0) << "a pulse lasts 1.2 s";
  for (int k = 1; k <= 4; ++k) {
    EXPECT_FLOAT_EQ(chooser->tables[k]->getScaleX(), 1.0f) << k;
    EXPECT_FLOAT_EQ(chooser->caps[k]->getScaleX(), 1.0f) << k;
  }
}

TEST_F(ChooserTest, AGoneCraftsExitReturnsHereAndYesHereLeadsToTheMap) {
  ASSERT_NE(open(), nullptr);
  tapAt(centre(chooser->tables[3]));
  advance(1.1);
  ASSERT_EQ(stackClasses(), "Tree_Making_2");
  ASSERT_TRUE(isTreeMakingOpen);
  advance(5.1);  // the overlay hears the back key from 5 s on
  leaveWithYes(Tree_Making_2_setting);
  advance(1.1);
  EXPECT_EQ(stackClasses(), "TreeMakingSelection");
  EXPECT_FALSE(isTreeMakingOpen);
  advance(5.1);
  // Only `open()` sets `chooser`, so after the round trip the test goes through the overlay's
  // global instead.
  leaveWithYes(TreeMakingSelection_Setting);
  advance(1.1);
  EXPECT_EQ(stackClasses(), "Christmas_MapLevel");
}

TEST_F(ChooserTest, TheChoosersOwnBackKeyHandlerDoesNothing) {
  ASSERT_NE(open(), nullptr);
  // The wait falls between 2 s and 5 s, when the chooser already hears the key and the overlay
  // does not yet, so nothing but the chooser's handler can answer.
  advance(2.1);  // its keypad is on from 2 s
  EXPECT_TRUE(chooser->isKeypadEnabled());
  backKey();
  EXPECT_EQ(stackClasses(), "TreeMakingSelection");
  EXPECT_FALSE(isExitPopupVisible) << "the overlay serves the key only from 5 s on";
}

}  // namespace
