// The Christmas bus's decoration stage: its set-up (no interstitial, the banner hidden, the side
// panels away with the categories coming in), the three categories and their choices on the bus,
// the 3 s category guard that the close button does not lift, the current choice wobbling and not
// taken twice, praise on every fourth option tap, the stars and the done button once every category
// is chosen, and the done button's single tap that opens the level-complete popup.
#include <string>
#include <vector>

#include "christmas/bus/Chrm_BusDecoration.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Stage = Chrm_BusDecoration;

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

class BusDecorationTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    isFullAdShouldShow = true;
    stage = openRoom<Stage>(Stage::createScene());
    ASSERT_NE(stage, nullptr);
    advance(0.7);  // the categories are in
  }
  decoration_panel& panel() { return stage->panel; }
  void category(int c) {
    tapAt(panel().categoryButton(c)->getPosition());
    advance(1.4);  // the options are in
  }
  void option(int n) { tapAt(panel().optionButton(n)->getPosition()); }
  void close() {
    tapAt(panel().closeButton()->getPosition());
    advance(1.4);
  }
  int praises() const {
    int n = 0;
    for (const std::string& s : soundsPlayed())
      for (const char* clip : appriciation_clips) n += s == clip;
    return n;
  }
  bool levelCompleteShown() const {
    bool shown = false;
    for (Node* n : Chrm_BusDecoration_Setting->getChildren()) shown |= n->className() == "Level_ComplatePopUp";
    return shown;
  }
  // One choice in each category, 3.1 s apart so the category guard is over each time.
  void chooseAll() {
    for (int c = 1; c <= Stage::kCategories; ++c) {
      category(c);
      option(c);
      close();
      advance(0.4);
    }
  }

  Stage* stage = nullptr;
};

TEST_F(BusDecorationTest, TheStageHidesTheBannerAndBringsItsCategoriesIn) {
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 1);
  EXPECT_TRUE(isBannerHide);
  ASSERT_NE(Chrm_BusDecoration_Setting, nullptr);
  EXPECT_EQ(Chrm_BusDecoration_Setting->getLocalZOrder(), 1000);
  EXPECT_FALSE(stage->decoration_1->isVisible());
  EXPECT_FALSE(stage->decoration_2->isVisible());
  EXPECT_TRUE(stage->bus_body->isVisible());
  EXPECT_FALSE(stage->done_button->isVisible());
  EXPECT_TRUE(near(stage->done_button->getPosition(), Vec2(815, 710)));
  EXPECT_FLOAT_EQ(stage->getScaleX(), 0.8f);
  EXPECT_TRUE(near(panel().categoryPanel()->getPosition(), Vec2::ZERO));
  EXPECT_TRUE(near(panel().optionPanel()->getPosition(), Vec2(1024, 0)));
  EXPECT_TRUE(played("entry_Sound.mp3"));
  EXPECT_TRUE(near(panel().categoryBack()->getPosition(), Vec2(933 + 130, 384)));
  const float ys[] = {0, 590, 400, 200};
  for (int c = 1; c <= Stage::kCategories; ++c) {
    EXPECT_TRUE(near(panel().categoryButton(c)->getPosition(), Vec2(944 + 130, ys[c])));
    EXPECT_EQ(textureName(panel().categoryButton(c)), "Chrm_BDV_Item" + std::to_string(c) + "_1.png");
  }
  for (int n = 1; n <= Stage::kOptions; ++n) {
    EXPECT_TRUE(near(panel().optionButton(n)->getPosition(), Vec2(923 + 130, 140.f * float(n))));
    EXPECT_EQ(textureName(panel().optionButton(n)), "Chrm_BDV_Item3_" + std::to_string(n) + ".png");
  }
  EXPECT_TRUE(near(panel().closeButton()->getPosition(), Vec2(808 + 130, 727)));
}

TEST_F(BusDecorationTest, EachCategoryDressesItsPartOfTheBus) {
  struct Case {
    int category, option;
    Sprite* Stage::*target;
    const char* picture;
  } cases[] = {{1, 4, &Stage::decoration_1, "Chrm_BDV_Use1_4.png"},
               {2, 2, &Stage::decoration_2, "Chrm_BDV_Use2_2.png"},
               {3, 5, &Stage::bus_body, "Chrm_BV_UseBus5.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    category(c.category);
    EXPECT_EQ(panel().current(), c.category);
    EXPECT_EQ(textureName(panel().optionButton(2)), "Chrm_BDV_Item" + std::to_string(c.category) + "_2.png");
    clearTrace();
    option(c.option);
    Sprite* target = stage->*c.target;
    EXPECT_TRUE(target->isVisible());
    EXPECT_EQ(textureName(target), c.picture);
    EXPECT_TRUE(played("general_click.mp3"));
    advance(0.25);
    EXPECT_TRUE(played("tool_particle.mp3")) << "the sparkle 0.2 s later";
    close();
    advance(1.7);
  }
}

TEST_F(BusDecorationTest, ACategoryTapWithin3sIsIgnoredEvenAfterTheCloseButton) {
  category(1);
  close();  // the close button works during the guard
  EXPECT_TRUE(near(panel().categoryPanel()->getPosition(), Vec2::ZERO, 1));
  clearTrace();
  tapAt(panel().categoryButton(2)->getPosition());
  EXPECT_EQ(panel().current(), 1);
  EXPECT_FALSE(played("general_click.mp3"));
  advance(0.3);
  tapAt(panel().categoryButton(2)->getPosition());
  EXPECT_EQ(panel().current(), 2);
}

TEST_F(BusDecorationTest, TheCurrentChoiceWobblesAndAnotherOptionReplacesIt) {
  category(2);
  option(3);
  EXPECT_GT(panel().optionButton(3)->getNumberOfRunningActions(), 0u);
  close();
  advance(2);
  category(2);
  EXPECT_GT(panel().optionButton(3)->getNumberOfRunningActions(), 0u) << "re-opened, the choice wobbles";
  clearTrace();
  option(3);
  EXPECT_FALSE(played("general_click.mp3"));
  option(1);
  EXPECT_EQ(panel().chosen(2), 1);
  EXPECT_EQ(textureName(stage->decoration_2), "Chrm_BDV_Use2_1.png");
  EXPECT_EQ(panel().optionButton(3)->getNumberOfRunningActions(), 0u);
}

TEST_F(BusDecorationTest, EveryFourthOptionTapSpeaksAPraiseWhateverTheCategory) {
  category(1);
  std::vector<int> spoken;
  for (int tap = 1; tap <= 9; ++tap) {
    clearTrace();
    option(tap % 2 == 0 ? 2 : 1);  // alternating, so each tap is taken
    spoken.push_back(praises());
  }
  EXPECT_EQ(spoken, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST_F(BusDecorationTest, TheLastMissingCategoryBringsTheStarsAndTheDoneButtonOnce) {
  category(1);
  option(1);
  close();
  advance(2);
  category(2);
  option(1);
  EXPECT_FALSE(stage->done_button->isVisible());
  close();
  advance(2);
  category(3);
  clearTrace();
  option(2);
  EXPECT_TRUE(panel().complete());
  EXPECT_EQ(timesPlayed("ending particle.mp3"), 1);
  ASSERT_NE(panel().starsBurst(), nullptr);
  EXPECT_EQ(panel().starsBurst()->getParent(), stage);
  EXPECT_TRUE(stage->done_button->isVisible());
  EXPECT_EQ(stage->done_button->getOpacity(), 255);
  // Later choices only dress the bus.
  clearTrace();
  option(4);
  EXPECT_EQ(textureName(stage->bus_body), "Chrm_BV_UseBus4.png");
  EXPECT_EQ(timesPlayed("ending particle.mp3"), 0);
  // The done button can be tapped at once, before its pulse starts; a second tap does nothing.
  const float restScale = stage->done_button->getScaleX();
  EXPECT_FALSE(levelCompleteShown());
  tapAt(stage->done_button->getPosition());
  EXPECT_TRUE(levelCompleteShown());
  EXPECT_EQ(stage->done_button->getOpacity(), Stage::kDoneTapped);
  EXPECT_EQ(stage->done_button->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(stage->done_button->getScaleX(), restScale);
  int popups = 0;
  tapAt(stage->done_button->getPosition());
  for (Node* n : Chrm_BusDecoration_Setting->getChildren()) popups += n->className() == "Level_ComplatePopUp";
  EXPECT_EQ(popups, 1);
}

TEST_F(BusDecorationTest, TheDoneButtonPulsesFrom2sOn) {
  chooseAll();
  ASSERT_TRUE(panel().complete());
  // chooseAll left 1.8 s since the last choice: the pulse starts at 2 s.
  const float rest = stage->done_button->getScaleX();
  advance(0.3);
  EXPECT_GT(stage->done_button->getScaleX(), rest + 0.01f);
}

}  // namespace
