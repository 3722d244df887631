// The world picker: what its set-up leaves, the two live cards opening their maps 1 s after the tap
// and through a 0.8 s fade, the coming-soon cards, the pages Next and Previous walk through, the busy
// guard (3 s after a card, Home or the back key, 1 s after an arrow), the arrows' rest scale under
// quick presses, Home and the back key.
#include <cmath>
#include <string>
#include <vector>

#include "common/globals.h"
#include "game_test_support.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "shell/LevelSelection.h"

using namespace qb;

namespace {

class PickerTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();  // what every launch leaves
  }

  LevelSelection* open() {
    runScene(LevelSelection::createScene());
    start_ = director()->getTotalTime();
    return picker();
  }
  LevelSelection* picker() {
    Scene* s = director()->getRunningScene();
    return s && s->getChildrenCount() ? dynamic_cast<LevelSelection*>(s->getChildren()[0]) : nullptr;
  }
  void at(double t) {
    const double now = director()->getTotalTime() - start_;
    if (t > now) advance(t - now);
  }
  static Vec2 onScreen(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
  void tapOn(Node* node) { tap(onScreen(node)); }
  int played(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  // Moves the strip to `page` with Next, letting each guard run out.
  void goToPage(int page) {
    LevelSelection* p = picker();
    while (p->page() < page) {
      tapOn(p->nextButton());
      advance(1.05);
    }
  }

  double start_ = 0;
};

TEST_F(PickerTest, SetUpClearsTheChristmasAndBannerFlagsAndStartsOnPageOne) {
  isChristmasLevel = true;
  isBannerHide = true;
  LevelSelection* p = open();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(isChristmasLevel);
  EXPECT_FALSE(isBannerHide);
  EXPECT_EQ(p->page(), 1);
  EXPECT_EQ(p->nextButton()->getOpacity(), 255);
  EXPECT_EQ(p->previousButton()->getOpacity(), 150);
  EXPECT_FLOAT_EQ(p->getScaleX(), 0.8f);
  EXPECT_EQ(p->getAnchorPoint(), Vec2(0.5f, 1.0f));
  EXPECT_EQ(p->homeButton()->getPosition(), Vec2(60 - 130, 701));
  // One card per screen width on the strip.
  for (int k = 1; k <= LevelSelection::kCards; ++k)
    EXPECT_EQ(p->card(k)->getPosition(), Vec2(512 + (k - 1) * 1024.0f, 384)) << k;
  EXPECT_EQ(p->card(3)->getChildrenCount(), 1u) << "coming-soon badge";
  EXPECT_EQ(p->card(1)->getChildrenCount(), 0u);
}

struct CardCase {
  int card;
  const char* map;
};

class PickerCardTest : public PickerTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(PickerCardTest, CardOpensItsMapAfter1sThroughA0_8sFade) {
  const CardCase c = GetParam();
  _whichMap = 7;
  LevelSelection* p = open();
  at(2.1);
  goToPage(c.card);
  clearTrace();
  const Vec2 where = onScreen(p->card(c.card));
  tap(where);
  const double tapped = director()->getTotalTime();
  EXPECT_EQ(played("button_press.mp3"), 1);
  EXPECT_GT(p->background()->getNumberOfRunningActions(), 0u) << "the guard runs";
  EXPECT_EQ(p->burst()->getPosition().x, p->convertToNodeSpace(where).x);
  EXPECT_LT(p->card(c.card)->getScaleX(), 1.0f) << "the card pulses";
  // The back key and Home meanwhile do nothing.
  advance(0.4);
  backKey();
  tapOn(p->homeButton());
  while (countTrace("scene replace") == 0 && director()->getTotalTime() - tapped < 2) {
    EXPECT_EQ(_whichMap, 7);
    tick();
  }
  const double opened = director()->getTotalTime();
  EXPECT_NEAR(opened - tapped, 1.0, 0.04) << "the card waits 1 s";
  EXPECT_EQ(countTrace(std::string("scene replace ") + c.map), 1);
  EXPECT_EQ(_whichMap, c.card);
  advance(0.75);
  EXPECT_TRUE(director()->isInTransition());
  advance(0.07);
  EXPECT_FALSE(director()->isInTransition()) << "a 0.8 s fade";
  EXPECT_EQ(countTrace("scene replace"), 1);
  EXPECT_EQ(runningClass(), c.map);
}

INSTANTIATE_TEST_SUITE_P(Worlds, PickerCardTest,
                         ::testing::Values(CardCase{1, "level_Screen"}, CardCase{2, "Christmas_MapLevel"}),
                         [](const ::testing::TestParamInfo<CardCase>& c) { return std::string(c.param.map); });

TEST_F(PickerTest, ComingSoonCardsPlayNoSoundAndStartNoGuard) {
  LevelSelection* p = open();
  for (int card : {3, 4}) {
    goToPage(card);
    clearTrace();
    tapOn(p->card(card));
    EXPECT_TRUE(soundsPlayed().empty()) << card;
    EXPECT_EQ(p->background()->getNumberOfRunningActions(), 0u) << card;
  }
  advance(2.0);
  EXPECT_EQ(countTrace("scene replace"), 0);
  EXPECT_EQ(runningClass(), "LevelSelection");
}

TEST_F(PickerTest, RedirectLevelWritesTheWorldAndOpensOnlyTheTwoMaps) {
  LevelSelection* p = open();
  for (int world : {0, 3, -1}) {
    p->redirectLevel(world);
    EXPECT_EQ(_whichMap, world);
  }
  tick();
  EXPECT_EQ(countTrace("scene replace"), 0);
  EXPECT_EQ(runningClass(), "LevelSelection");
}

// Next and Previous walk pages 1..4; a press on a disabled arrow does nothing at all.
TEST_F(PickerTest, ArrowsWalkThePagesAndDimAtTheEnds) {
  LevelSelection* p = open();
  struct Step {
    const char* press;  // "next" or "prev"
    bool acts;
    int page;
    uint8_t next, previous;
  };
  const std::vector<Step> steps = {
      {"prev", false, 1, 255, 150}, {"next", true, 2, 255, 255}, {"next", true, 3, 255, 255},
      {"next", true, 4, 150, 255},  {"next", false, 4, 150, 255}, {"prev", true, 3, 255, 255},
      {"prev", true, 2, 255, 255},  {"prev", true, 1, 255, 150},  {"prev", false, 1, 255, 150},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " " + s.press);
    clearTrace();
    tapOn(std::string(s.press) == "next" ? p->nextButton() : p->previousButton());
    EXPECT_EQ(played("general_click.mp3"), s.acts ? 1 : 0);
    EXPECT_EQ(p->background()->getNumberOfRunningActions() > 0, s.acts);
    advance(1.05);
    EXPECT_EQ(p->page(), s.page);
    EXPECT_EQ(p->nextButton()->getOpacity(), s.next);
    EXPECT_EQ(p->previousButton()->getOpacity(), s.previous);
    EXPECT_FLOAT_EQ(p->strip()->getPositionX(), -1024.0f * float(s.page - 1));
  }
}

TEST_F(PickerTest, TwoNextTapsWithinOneSecondMoveOneCard) {
  LevelSelection* p = open();
  tapOn(p->nextButton());
  advance(0.6);  // the strip has arrived; the guard still runs
  tapOn(p->nextButton());
  tapOn(p->previousButton());
  advance(0.3);
  EXPECT_EQ(p->page(), 2);
  EXPECT_FLOAT_EQ(p->strip()->getPositionX(), -1024.0f);
  advance(0.2);
  tapOn(p->nextButton());
  advance(0.6);
  EXPECT_EQ(p->page(), 3);
  EXPECT_FLOAT_EQ(p->strip()->getPositionX(), -2048.0f);
}

// Each press wobbles an arrow from its rest scale and back, even when the press comes while the
// previous wobble is still on its way back.
TEST_F(PickerTest, ArrowsKeepTheirRestScaleUnderQuickPresses) {
  LevelSelection* p = open();
  const float rest = p->nextButton()->getScaleX();
  const std::vector<std::pair<const char*, Sprite*>> order = {
      {"next", p->nextButton()}, {"next", p->nextButton()}, {"next", p->nextButton()},
      {"prev", p->previousButton()}, {"prev", p->previousButton()}, {"prev", p->previousButton()}};
  for (const auto& press : order) {
    SCOPED_TRACE(press.first);
    tapOn(press.second);
    float widest = 0;
    for (int f = 0; f < 62; ++f) {  // just past the 1 s guard: the wobble is still coming back
      tick();
      widest = std::max(widest, press.second->getScaleX());
    }
    EXPECT_NEAR(widest, rest + 0.1f, 1e-3f);
  }
  advance(1.5);
  EXPECT_EQ(p->page(), 1);
  EXPECT_FLOAT_EQ(p->nextButton()->getScaleX(), rest);
  EXPECT_FLOAT_EQ(p->nextButton()->getScaleY(), rest);
  EXPECT_FLOAT_EQ(p->previousButton()->getScaleX(), rest);
  EXPECT_FLOAT_EQ(p->previousButton()->getScaleY(), rest);
}

TEST_F(PickerTest, HomeReturnsToTheTitleThroughAOneSecondFade) {
  LevelSelection* p = open();
  clearTrace();
  tapOn(p->homeButton());
  EXPECT_EQ(played("general_click.mp3"), 1);
  EXPECT_EQ(countTrace("scene replace main_screen"), 1);
  advance(0.95);
  EXPECT_TRUE(director()->isInTransition());
  advance(0.1);
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_EQ(runningClass(), "main_screen");
  EXPECT_EQ(countTrace("scene replace"), 1);
}

TEST_F(PickerTest, BackKeyWorksFrom2sAndNotWhileTheGuardRuns) {
  LevelSelection* p = open();
  at(1.5);
  backKey();
  EXPECT_EQ(countTrace("scene replace"), 0) << "the keypad is still off";
  at(2.1);
  tapOn(p->nextButton());
  advance(0.5);
  backKey();
  EXPECT_EQ(countTrace("scene replace"), 0) << "the Next guard runs";
  advance(0.6);
  backKey();
  EXPECT_EQ(countTrace("scene replace main_screen"), 1);
  advance(1.05);
  EXPECT_EQ(runningClass(), "main_screen");
  EXPECT_EQ(countTrace("scene replace"), 1);
}

}  // namespace
