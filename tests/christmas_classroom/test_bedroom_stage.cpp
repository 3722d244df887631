// The bedroom decoration stage that ends the Christmas classroom: its set-up (the flags, the overlay
// in the layout in force, the tidied room, the decoration pictures at option 1, both panels away
// and the categories rising), a category tap (the options rising, option 1 pulsing, the 2 s guard
// on categories and the close button but not on options), an option tap (the decoration, the
// sparkle and praise; the chosen option not taken twice), the close button, a panel out of view
// answering nothing, the completion at the first option tap that leaves no category without one
// (whatever the order; opening and closing counts for nothing; never twice), and the level-complete
// popup whose Next opens the Christmas science lab.
#include <string>

#include "christmas/classroom/Christmas_BedroomCleanDecoreView.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Stage = Christmas_BedroomCleanDecoreView;

Vec2 categoryPoint(int k) { return Vec2(170 + 200 * float(k - 1), 56); }
Vec2 optionPoint(int j) { return Vec2(160 + 160 * float(j - 1), 55); }
const Vec2 kClose(895, 128);

class BedroomStageTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    how_open = 2;  // as the classroom leaves it
    isFullAdShouldShow = true;
    _whichMap = 2;
    _whichLevel = 3;
    stage = openRoom<Stage>(Stage::createScene());
    ASSERT_NE(stage, nullptr);
    advance(0.7);  // the categories are in
  }
  int praises() const {
    int n = 0;
    for (const char* clip : appriciation_clips) n += timesPlayed(clip);
    return n;
  }
  // Opens category k and waits until its options are in (past the 2 s guard too).
  void openCategory(int k) {
    tapAt(categoryPoint(k));
    advance(2.1);
  }
  void closeOptions() {
    tapAt(kClose);
    advance(2.1);
  }
  Layer* categories() const { return stage->panel().categoryPanel(); }
  Layer* options() const { return stage->panel().optionPanel(); }

  Stage* stage = nullptr;
};

TEST_F(BedroomStageTest, SetUpTheRoomThePicturesAndThePanels) {
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_TRUE(isBannerHide);
  EXPECT_EQ(how_open, 2) << "the stage keeps the layout in force";
  ASSERT_NE(stn_Christ_Decoration, nullptr);
  EXPECT_EQ(stn_Christ_Decoration->getLocalZOrder(), 110);
  EXPECT_FLOAT_EQ(stage->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(stage->getScaleY(), 1.0f);
  EXPECT_EQ(stage->getAnchorPoint(), Vec2(0.5f, 1.0f));
  for (int k = 1; k <= Stage::kCategories; ++k) {
    EXPECT_EQ(stage->decoration(k)->getTexture()->getName(), "Christmas_CR_UseItem" + std::to_string(k) + "_1.png");
    EXPECT_TRUE(near(stage->decoration(k)->getPosition(), Stage::decorationPoint(k)));
    EXPECT_EQ(stage->decoration(k)->getLocalZOrder(), k == 3 ? 1 : 0);
    EXPECT_EQ(stage->chosenOption(k), 1);
    EXPECT_FALSE(stage->isChosen(k));
  }
  EXPECT_FLOAT_EQ(stage->toy(5)->getRotation(), 90);
  EXPECT_FLOAT_EQ(stage->toy(7)->getScaleX(), 0.6f);
  // The categories came up after 0.3 s with the entry clip; the options stay away.
  EXPECT_TRUE(near(categories()->getPosition(), Vec2(0, 0)));
  EXPECT_TRUE(near(options()->getPosition(), Vec2(0, -200)));
  EXPECT_EQ(timesPlayed("entry_Sound.mp3"), 1);
  EXPECT_FLOAT_EQ(stage->panel().optionBack()->getScaleX(), 0.8f);
  EXPECT_EQ(stage->panel().optionButton(3)->getTexture()->getName(), "Christmas_CR_Item1_3.png");
  EXPECT_FALSE(stage->isKeypadEnabled());
  advance(1.4);
  EXPECT_TRUE(stage->isKeypadEnabled());
}

TEST_F(BedroomStageTest, ACategoryTapBringsItsOptionsWithTheChoicePulsingAndTheGuard) {
  clearTrace();
  tapAt(categoryPoint(3));
  EXPECT_EQ(timesPlayed("tap button.mp3"), 1);
  EXPECT_EQ(stage->currentCategory(), 3);
  EXPECT_GT(stage->backWall()->getNumberOfRunningActions(), 0u) << "the busy guard";
  EXPECT_EQ(stage->panel().optionButton(2)->getTexture()->getName(), "Christmas_CR_Item3_2.png");
  EXPECT_GT(stage->panel().optionButton(1)->getNumberOfRunningActions(), 0u) << "option 1 pulses";
  EXPECT_EQ(stage->panel().optionButton(2)->getNumberOfRunningActions(), 0u);
  // The categories sink after 0.7 s, the options rise after 1.0 s.
  advance(0.65);
  EXPECT_TRUE(near(categories()->getPosition(), Vec2(0, 0)));
  advance(0.7);
  EXPECT_TRUE(near(categories()->getPosition(), Vec2(0, -200)));
  EXPECT_TRUE(near(options()->getPosition(), Vec2(0, 0)));
  EXPECT_EQ(timesPlayed("entry_Sound.mp3"), 1);
  // Within the 2 s the close button does nothing; option taps go through.
  clearTrace();
  tapAt(kClose);
  EXPECT_EQ(timesPlayed("tap button.mp3"), 0);
  tapAt(optionPoint(4));
  EXPECT_EQ(timesPlayed("tap button.mp3"), 1);
  EXPECT_EQ(stage->chosenOption(3), 4);
  advance(0.7);
  tapAt(kClose);
  EXPECT_EQ(timesPlayed("tap button.mp3"), 2) << "the close button after the guard";
  advance(1.4);
  EXPECT_TRUE(near(categories()->getPosition(), Vec2(0, 0)));
  // The close started the guard again: a category waits for it.
  clearTrace();
  tapAt(categoryPoint(1));
  EXPECT_EQ(timesPlayed("tap button.mp3"), 0);
  advance(0.7);
  tapAt(categoryPoint(1));
  EXPECT_EQ(timesPlayed("tap button.mp3"), 1);
  EXPECT_EQ(stage->currentCategory(), 1);
}

TEST_F(BedroomStageTest, AnOptionTapPutsItsDecorationInTheRoom) {
  openCategory(2);
  clearTrace();
  // The chosen option pulses and does nothing.
  tapAt(optionPoint(1));
  EXPECT_EQ(timesPlayed("tap button.mp3"), 0);
  EXPECT_FALSE(stage->isChosen(2));
  tapAt(optionPoint(5));
  EXPECT_EQ(timesPlayed("tap button.mp3"), 1);
  EXPECT_TRUE(stage->isChosen(2));
  EXPECT_EQ(stage->decoration(2)->getTexture()->getName(), "Christmas_CR_UseItem2_5.png");
  EXPECT_EQ(praises(), 1);
  EXPECT_TRUE(played("tool_particle.mp3"));
  EXPECT_TRUE(near(stage->sparkle()->getPosition(), Stage::decorationPoint(2)));
  EXPECT_GT(stage->panel().optionButton(5)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(stage->panel().optionButton(1)->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(stage->panel().optionButton(1)->getScaleX(), 1);
  // Reopening the category shows the new choice pulsing.
  closeOptions();
  openCategory(2);
  EXPECT_GT(stage->panel().optionButton(5)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(stage->panel().optionButton(1)->getNumberOfRunningActions(), 0u);
}

TEST_F(BedroomStageTest, APanelOutOfViewAnswersNothing) {
  // The option thumbs are drawn 200 below their places while away: their places hit nothing (thumb
  // 2's place lies between two category buttons) ...
  clearTrace();
  tapAt(optionPoint(2));
  tapAt(kClose);
  EXPECT_EQ(timesPlayed("tap button.mp3"), 0);
  // ... and once the options are up, the categories' places are the options'.
  openCategory(1);
  clearTrace();
  tapAt(categoryPoint(4));  // (770, 56): option thumb 5 at (800, 55)
  EXPECT_EQ(stage->currentCategory(), 1);
  EXPECT_EQ(stage->chosenOption(1), 5);
}

// The level completes at the first option tap in the last category, in any order.
class StageOrders : public BedroomStageTest, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(StageOrders, TheLastCategorysFirstOptionTapCompletesTheLevelOnce) {
  const std::vector<int> order = GetParam();
  // Opening and closing a category counts for nothing.
  openCategory(order.back());
  closeOptions();
  for (size_t i = 0; i < order.size(); ++i) {
    openCategory(order[i]);
    EXPECT_FALSE(stage->isComplete());
    clearTrace();
    tapAt(optionPoint(2));
    if (i + 1 < order.size()) {
      EXPECT_FALSE(played("ending particle.mp3"));
      closeOptions();
    }
  }
  EXPECT_TRUE(stage->isComplete());
  EXPECT_TRUE(played("ending particle.mp3"));
  ASSERT_NE(stage->panel().starsBurst(), nullptr);
  EXPECT_TRUE(near(stage->panel().starsBurst()->getPosition(), Vec2(512, 512)));
  EXPECT_EQ(stage->panel().starsBurst()->getLocalZOrder(), 3);
  // A later option tap changes the decoration but completes nothing again.
  clearTrace();
  tapAt(optionPoint(3));
  EXPECT_EQ(stage->decoration(order.back())->getTexture()->getName(),
            "Christmas_CR_UseItem" + std::to_string(order.back()) + "_3.png");
  EXPECT_FALSE(played("ending particle.mp3"));
}

INSTANTIATE_TEST_SUITE_P(Orders, StageOrders,
                         ::testing::Values(std::vector<int>{1, 2, 3, 4}, std::vector<int>{4, 2, 1, 3},
                                           std::vector<int>{3, 3, 1, 2, 4}));

TEST_F(BedroomStageTest, TheLevelCompletePopupsNextOpensTheScienceLab) {
  for (int k = 1; k <= Stage::kCategories; ++k) {
    openCategory(k);
    tapAt(optionPoint(2));
    closeOptions();
  }
  ASSERT_TRUE(stage->isComplete());
  // The popup sits on the overlay; its buttons are full size by 2 s (Next at (691, 288) on the
  // design grid, squeezed with the stage).
  advance(2.0);
  const Vec2 next = stage->convertToWorldSpace(Vec2(691, 288));
  tap(next.x, next.y);
  EXPECT_EQ(_whichLevel, 4);
  advance(1.2);
  EXPECT_EQ(runningClass(), "ChristmasScienceView");
  EXPECT_EQ(stackClasses(), "ChristmasScienceView");
}

}  // namespace
