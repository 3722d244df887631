// The loading screen: its layout, the bar that fills from its left edge in 7 s, the version label
// from whatever the host answers (asked code first, then name), the end at exactly 7 s (music on
// at 0.1 whatever the sound switch says, then the title screen in the same frame, without a fade),
// and that touches and the back key do nothing meanwhile.
#include <algorithm>
#include <string>
#include <vector>

#include "app/java_classes.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/java_call.h"
#include "qb/label.h"
#include "qb/progress_timer.h"
#include "qb/ref.h"
#include "qb/sprite.h"
#include "shell/loadingScreen.h"

using namespace qb;

namespace {

// Fixture for the loading screen tests. A test sets up the host and the globals first, then calls
// open(), because the label is checked as soon as open() returns. open() also starts the clock
// that elapsed() reads, so tests can aim at a time since opening whatever taps and ticks came
// between.
class LoadingTest : public GameTest {
 protected:
  void TearDown() override {
    // Drops the extra reference before the base fixture tears down, so the layer does not outlive
    // that step.
    held_.reset();
    GameTest::TearDown();
  }

  // Hosts that answer the version questions (an empty name or negative code: no such method).
  void hostAnswers(const std::string& name, int code) {
    if (!name.empty())
      JavaCall::registerMethod(java_classes::kHostActivity, "getCurrentVersionName", "()Ljava/lang/String;",
                               [name](const std::vector<int>&) {
                                 // The name is captured by value because the call comes later,
                                 // when the argument of hostAnswers may be gone.
                                 JavaValue v;
                                 v.text = name;
                                 return v;
                               });
    // Zero counts as a real answer; a negative code leaves the method unregistered.
    if (code >= 0)
      JavaCall::registerMethod(java_classes::kHostActivity, "getCurrentVersionCode", "()I",
                               [code](const std::vector<int>&) {
                                 JavaValue v;
                                 v.intValue = code;
                                 return v;
                               });
  }

  // Returns the scene's first child, or null if there is no scene, no child or a child of another
  // type. Most callers use the result unchecked.
  loadingScreen* open() {
    runScene(loadingScreen::createScene());
    // Read after runScene, so time spent inside that call is not counted.
    start_ = director()->getTotalTime();
    Scene* s = director()->getRunningScene();
    loadingScreen* screen = s && s->getChildrenCount() ? dynamic_cast<loadingScreen*>(s->getChildren()[0]) : nullptr;
    held_ = screen;  // keeps the layer readable after it is replaced
    return screen;
  }
  double elapsed() const { return Director::getInstance()->getTotalTime() - start_; }

  double start_ = 0;
  RefPtr<loadingScreen> held_;
};

// A missing sprite or texture gives an empty name, so a comparison fails instead of crashing.
std::string pictureOf(Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

TEST_F(LoadingTest, LaysOutTheArtworkBarAndLabel) {
  loadingScreen* screen = open();
  ASSERT_NE(screen, nullptr);
  struct Art {
    Sprite* sprite;
    const char* picture;
    Vec2 at;
  };
  for (const Art& a : {Art{screen->background(), "MainScreen_BG.png", Vec2(512, 384)},
                       Art{screen->title(), "MainScreen_Title.png", Vec2(503, 620)},
                       Art{screen->loadingText(), "loadingText.png", Vec2(491, 207)},
                       Art{screen->barFrame(), "loadingProgressBar.png", Vec2(489, 164)}}) {
    SCOPED_TRACE(a.picture);
    // Ends the test on null, since the checks below dereference the sprite.
    ASSERT_NE(a.sprite, nullptr);
    EXPECT_EQ(pictureOf(a.sprite), a.picture);
    EXPECT_EQ(a.sprite->getPosition(), a.at);
    EXPECT_EQ(a.sprite->getScaleX(), 1.0f);
    EXPECT_EQ(a.sprite->getScaleY(), 1.0f);
    EXPECT_EQ(a.sprite->getLocalZOrder(), 0);
  }
  // Later children are drawn above earlier ones: background, title, text, frame, bar.
  const auto& kids = screen->getChildren();
  std::vector<Node*> order(kids.begin(), kids.end());
  // The label is last by insertion and also by its z order of 30, so the expected order holds
  // whether or not the list is sorted by z.
  const std::vector<Node*> expected = {screen->background(), screen->title(), screen->loadingText(),
                                       screen->barFrame(), screen->progressBar(), screen->versionLabel()};
  EXPECT_EQ(order, expected);

  ProgressTimer* bar = screen->progressBar();
  EXPECT_EQ(pictureOf(bar->getSprite()), "loadingPregress.png");
  EXPECT_EQ(bar->getType(), ProgressTimer::Type::BAR);
  // Midpoint (0,0) with change rate (1,0) makes the bar grow rightwards while its height stays
  // full.
  EXPECT_EQ(bar->getMidpoint(), Vec2(0, 0));
  EXPECT_EQ(bar->getBarChangeRate(), Vec2(1, 0));
  EXPECT_EQ(bar->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(bar->getPosition(), Vec2(359, 157));
  EXPECT_EQ(bar->getScaleX(), 1.0f);

  Label* label = screen->versionLabel();
  EXPECT_EQ(label->getFontFile(), "cars.ttf");
  EXPECT_EQ(label->getFontSize(), 40.0f);
  EXPECT_EQ(label->getTextColor().r, 0);
  EXPECT_EQ(label->getTextColor().g, 0);
  EXPECT_EQ(label->getTextColor().b, 0);
  EXPECT_EQ(label->getDimensions(), Size::ZERO);
  EXPECT_EQ(label->getHorizontalAlignment(), HAlign::LEFT);
  EXPECT_EQ(label->getVerticalAlignment(), VAlign::TOP);
  EXPECT_EQ(label->getPosition(), Vec2(489, 100));
  EXPECT_EQ(label->getLocalZOrder(), 30);
}

TEST_F(LoadingTest, BarGrowsFromItsLeftEdge) {
  loadingScreen* screen = open();
  ProgressTimer* bar = screen->progressBar();
  EXPECT_LT(bar->getPercentage(), 1.0f);
  // Subtracts the time already used: with 0.02 s gone it advances 3.48 s.
  advance(3.5 - elapsed());
  // 3.5 of 7 s is 50 percent; the tolerance of 1 point is 0.07 s, about four frames.
  EXPECT_NEAR(bar->getPercentage(), 50.0f, 1.0f);
  // The visible part is the left half of the picture, full height.
  float minX = 1, maxX = 0, minY = 1, maxY = 0;
  // The minimums start at 1 and the maximums at 0, so an empty shape leaves minX at 1 and fails
  // below.
  for (const Vec2& p : bar->visibleShape()) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_FLOAT_EQ(minX, 0.0f);
  EXPECT_NEAR(maxX, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(minY, 0.0f);
  EXPECT_FLOAT_EQ(maxY, 1.0f);
}

// One host set-up and the label it must produce; the name becomes the test's suffix, so it must be
// unique and free of spaces.
struct VersionCase {
  const char* name;
  std::string hostName;  // empty: the host has no such method
  int hostCode;          // negative: the host has no such method
  const char* label;
};

class LoadingVersionTest : public LoadingTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(LoadingVersionTest, LabelShowsWhatTheHostAnswered) {
  const VersionCase& c = GetParam();
  hostAnswers(c.hostName, c.hostCode);
  loadingScreen* screen = open();
  EXPECT_EQ(screen->versionLabel()->getString(), c.label);
  // The code is asked first, then the name.
  std::vector<std::string> asked;
  // Takes the text between the first and last space. For "A getX ()I" the spaces are at 1 and 6,
  // so substr(2, 4) gives "getX".
  for (const std::string& call : hostCalls())
    asked.push_back(call.substr(call.find(' ') + 1, call.rfind(' ') - call.find(' ') - 1));
  std::vector<std::string> expected;
  // A method that is not registered must leave no record, so the Neither case expects an empty
  // list.
  if (c.hostCode >= 0) expected.push_back("getCurrentVersionCode");
  if (!c.hostName.empty()) expected.push_back("getCurrentVersionName");
  EXPECT_EQ(asked, expected);
}

// A missing name leaves its place empty and a missing code shows as 0, which relies on both
// globals starting out that way.
INSTANTIATE_TEST_SUITE_P(Hosts, LoadingVersionTest,
                         ::testing::Values(VersionCase{"Both", "1.0", 5, "Version: 1.0(5)"},
                                           VersionCase{"Neither", "", -1, "Version: (0)"},
                                           VersionCase{"OnlyCode", "", 12, "Version: (12)"},
                                           VersionCase{"OnlyName", "2.3.1", -1, "Version: 2.3.1(0)"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LoadingTest, LabelKeepsTheVersionAnEarlierAnswerLeft) {
  // No host method is registered here, so the label must come from these globals, set before the
  // screen opens.
  versionName = "0.9";
  versionCode = 3;
  loadingScreen* screen = open();
  EXPECT_EQ(screen->versionLabel()->getString(), "Version: 0.9(3)");
}

class LoadingEndTest : public LoadingTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoadingEndTest, AtSevenSecondsTheBarIsFullAndTheTitleScreenReplacesItAtOnce) {
  isMusic = GetParam();
  writeAsset("MainBGMusic.mp3");
  // Installed before the screen opens, so music started too early would be counted in the loop.
  RecordingAudio* audio = installRecordingAudio();
  loadingScreen* screen = open();
  ProgressTimer* bar = screen->progressBar();
  int frames = 0;
  // The cap of 600 frames, 10 s at 60 a second, stops a screen that never ends from hanging the
  // test; the time check then fails.
  while (runningClass() == "loadingScreen" && frames < 600) {
    EXPECT_LT(bar->getPercentage(), 100.0f) << "full only in the frame that ends the screen";
    EXPECT_EQ(audio->count("music"), 0);
    tick();
    ++frames;
  }
  // Half a frame of tolerance, about 8 ms, so ending one frame early or late fails.
  EXPECT_NEAR(elapsed(), 7.0, 0.5 / 60) << "after " << frames << " frames";
  EXPECT_EQ(runningClass(), "main_screen");
  EXPECT_FALSE(director()->isInTransition()) << "no fade";
  EXPECT_EQ(countTrace("scene replace main_screen"), 1);
  // The screen is already replaced here; the bar is still readable because held_ keeps its layer
  // alive.
  EXPECT_EQ(bar->getPercentage(), 100.0f);

  // The music starts looped at 0.1 whatever the sound switch holds.
  ASSERT_EQ(audio->count("music", "MainBGMusic.mp3"), 1);
  for (const RecordingAudio::Call& c : audio->calls)
    if (c.what == "music") {
      EXPECT_TRUE(c.loop);
    }
  // Checks the volume that reached the recorder, then the one the engine reports.
  EXPECT_FLOAT_EQ(audio->musicVolume, 0.1f);
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.1f);
  EXPECT_EQ(isMusic, GetParam()) << "the switch itself is left alone";
}

INSTANTIATE_TEST_SUITE_P(SoundSwitch, LoadingEndTest, ::testing::Values(0, 1),
                         [](const auto& p) { return p.param ? std::string("On") : std::string("Off"); });

TEST_F(LoadingTest, TouchesAndTheBackKeyDoNothingWhileLoading) {
  // Registered so that a popup call from the back key would show up in hostCalls().
  JavaCall::registerMethod(java_classes::kHostActivity, "popup1", "()V");
  open();
  clearTrace();
  // Nine taps across the screen, one of them at (489, 164), the position of the bar frame.
  for (float x : {100.0f, 489.0f, 900.0f})
    for (float y : {100.0f, 164.0f, 620.0f}) tap(x, y);
  advance(2.5);
  backKey();
  drag(100, 100, 900, 600, 0.3f);
  EXPECT_TRUE(soundsPlayed().empty());
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_EQ(runningClass(), "loadingScreen");
  // Input is still enabled, so the touches were ignored by the screen and not blocked by a frozen
  // dispatcher.
  EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
  // Runs to one frame past 7 s from opening, whatever time the taps and the drag took.
  advance(7.0 - elapsed() + 1.0 / 60);
  EXPECT_EQ(runningClass(), "main_screen") << "the end comes on time all the same";
}

}  // namespace
