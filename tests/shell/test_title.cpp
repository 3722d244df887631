// The title screen: its timeline (title sound, keypad, pop-ins, title readiness), the taps on Play,
// the sound switch, rate, more games and the title, what a tap before a pop-in does (nothing), the
// back key in its four situations, the girl's random animation, and the globals the screen leaves.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/java_classes.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/audio.h"
#include "qb/java_call.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "shell/More_Game.h"
#include "shell/main_screen.h"
#include "shell/rate_popup.h"

using namespace qb;

namespace {

// Runs the title screen on simulated time and checks it through its sprites, the recorded sounds
// and host calls, the scene trace and the shared globals. A test opens the scene with open(),
// steps to a moment on the screen's own clock with at(), usually clears the trace so that the
// timeline's sounds do not count, and then taps or presses back. The parameterised fixtures reuse
// these steps with tables of cases, and the girl's fixture adds a skeleton of known length. Since
// isMusic, is_rate_open and isPromotionOpen are shared with the screen, it matters whether a test
// sets them before or after open().
class TitleTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();  // what every launch leaves
    // Calls reach the host record only for registered methods; two tests clear the registry again
    // to act as a host that lacks them.
    JavaCall::registerMethod(java_classes::kHostActivity, "launchMarket", "()V");
    JavaCall::registerMethod(java_classes::kHostActivity, "popup1", "()V");
    JavaCall::registerMethod(java_classes::kPromovaBridge, "moreApps", "()V");
  }

  // Stores the director's total time as the zero point for at(), so a second open() within one
  // test starts a fresh timeline.
  void open() {
    runScene(main_screen::createScene());
    start_ = director()->getTotalTime();
  }
  // Returns null when the running scene has no children or its first child is of another class, so
  // tests look it up after open() and before a scene change.
  main_screen* screen() {
    Scene* s = director()->getRunningScene();
    return s && s->getChildrenCount() ? dynamic_cast<main_screen*>(s->getChildren()[0]) : nullptr;
  }
  // Steps until `t` seconds after the screen was entered.
  void at(double t) {
    // Time only moves forward: a moment already passed leaves the clock where it is, so the
    // moments in a test must rise.
    const double now = director()->getTotalTime() - start_;
    if (t > now) advance(t - now);
  }
  // Where a node of the screen shows in the window (the screen is squeezed about its centre).
  static Vec2 onScreen(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
  // Converts through the parent, so the spot is right even while the node's own scale is still 0.
  void tapOn(Node* node) { tap(onScreen(node)); }

  // Hides the base class's hostCalls(), hence the qualified name in the loop. The spaces around
  // the method make it match as a whole word, so "popup1" would not count a call to "popup12".
  int hostCalls(const std::string& method) const {
    int n = 0;
    for (const std::string& c : GameTest::hostCalls())
      if (c.find(" " + method + " ") != std::string::npos) ++n;
    return n;
  }
  int played(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  // The rate and more games buttons switch off the whole dispatcher during their pulse, so this
  // flag tells whether any touch can get through.
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }

  double start_ = 0;
};

// --- timeline -----------------------------------------------------------------------------------

TEST_F(TitleTest, ButtonsPopInOnTheirOwnScheduleAndTheTitleBecomesReadyAt3_5s) {
  open();
  main_screen* m = screen();
  ASSERT_NE(m, nullptr);
  struct Button {
    const char* name;
    Sprite* sprite;
    double popIn;
  };
  const std::vector<Button> buttons = {{"play", m->playButton(), 3.0},
                                       {"sound", m->soundButton(), 3.5},
                                       {"rate", m->rateButton(), 4.0},
                                       {"more games", m->moreGamesButton(), 4.0}};
  // The moments lie just either side of the pop-ins. At 3.45 the play button is still growing, so
  // neither branch checks it; at 3.95 it is past 3.0 + 0.5 and must be full size, while the sound
  // button (3.5 + 0.5 = 4.0) is first checked as full at 4.6.
  for (double t : {0.1, 2.95, 3.45, 3.95, 4.6}) {
    at(t);
    for (const Button& b : buttons) {
      if (t < b.popIn) {
        EXPECT_EQ(b.sprite->getScaleX(), 0.0f) << b.name << " at " << t;
        // An empty box is what makes a tap miss a button that has not popped in.
        EXPECT_TRUE(b.sprite->getBoundingBox().isEmpty()) << b.name << " at " << t;
      } else if (t > b.popIn + 0.5) {
        EXPECT_FLOAT_EQ(b.sprite->getScaleX(), 1.0f) << b.name << " at " << t;
        EXPECT_FLOAT_EQ(b.sprite->getScaleY(), 1.0f) << b.name << " at " << t;
      }
    }
    // Opacity doubles as the title's state: 254 is not ready, 255 is ready. The two are
    // indistinguishable to the eye, so only the number tells.
    EXPECT_EQ(m->title()->getOpacity(), t < 3.5 ? 254 : 255) << "title at " << t;
  }
}

TEST_F(TitleTest, TitleSoundAt1_5sAndKeypadAt2s) {
  open();
  main_screen* m = screen();
  at(1.45);
  EXPECT_EQ(played("title_sound.ogg"), 0);
  at(1.55);
  EXPECT_EQ(played("title_sound.ogg"), 1);
  at(1.95);
  EXPECT_FALSE(m->isKeypadEnabled());
  at(2.05);
  EXPECT_TRUE(m->isKeypadEnabled());
}

TEST_F(TitleTest, SetUpMakesTheHiddenPanelAndParkedRatingPopup) {
  // Set before open() so that the check below can see the panel's construction clear it.
  isPromotionOpen = true;
  open();
  main_screen* m = screen();
  ASSERT_NE(m->ratePopup(), nullptr);
  ASSERT_NE(m->moreGamesPanel(), nullptr);
  EXPECT_EQ(r1, m->ratePopup());
  EXPECT_EQ(MoreApp_Call, m->moreGamesPanel());
  EXPECT_FALSE(isPromotionOpen) << "building the panel closes the promotion";
  EXPECT_EQ(m->ratePopup()->getScaleX(), 0.0f);
  EXPECT_EQ(m->ratePopup()->getPosition(), Vec2(1e8f, 1e8f));
  EXPECT_EQ(m->ratePopup()->getLocalZOrder(), 100);
  EXPECT_EQ(m->moreGamesPanel()->getLocalZOrder(), 1000);
  EXPECT_EQ(m->moreGamesPanel()->content()->getPositionY(), -1200.0f);
  EXPECT_FLOAT_EQ(m->getScaleX(), 0.8f);
  EXPECT_EQ(played("Panel Entry.ogg"), 1) << "the rating popup's entry sound plays once at creation";
}

// --- taps ---------------------------------------------------------------------------------------

// Every spot before its pop-in (and the title before it is ready) ignores a tap.
TEST_F(TitleTest, TapsBeforePopInDoNothing) {
  open();
  main_screen* m = screen();
  // Where each control will be once shown (taken before anything moves).
  const std::vector<std::pair<const char*, Vec2>> spots = {{"play", onScreen(m->playButton())},
                                                           {"sound", onScreen(m->soundButton())},
                                                           {"rate", onScreen(m->rateButton())},
                                                           {"more games", onScreen(m->moreGamesButton())},
                                                           {"title", onScreen(m->title())}};
  // Just before the first pop-in, the play button's at 3.0 s.
  at(2.9);
  clearTrace();
  for (const auto& spot : spots) {
    tap(spot.second);
    EXPECT_TRUE(soundsPlayed().empty()) << spot.first;
    EXPECT_TRUE(inputOn()) << spot.first;
  }
  EXPECT_EQ(isMusic, 1);
  EXPECT_FALSE(is_rate_open);
  EXPECT_EQ(m->playButton()->getOpacity(), 255);
  EXPECT_EQ(m->title()->getOpacity(), 254);
  // Longer than the 0.6 s press and pulse, so a delayed scene change or host call started by one
  // of the taps would have shown by now.
  advance(1.0);
  EXPECT_TRUE(GameTest::hostCalls().empty());
  EXPECT_EQ(countTrace("scene replace"), 0);
  EXPECT_EQ(runningClass(), "main_screen");
}

TEST_F(TitleTest, PlayOpensTheWorldPickerOnceEvenWhenTappedTwice) {
  open();
  main_screen* m = screen();
  at(3.6);
  clearTrace();
  tapOn(m->playButton());
  // The press lowers the opacity from 255 to 254, which locks the button: input stays on, so
  // nothing else would stop a second scene change.
  EXPECT_EQ(m->playButton()->getOpacity(), 254);
  EXPECT_TRUE(inputOn()) << "the press does not freeze input";
  EXPECT_TRUE(m->burst()->isActive() || m->burst()->isInert());
  tapOn(m->playButton());
  EXPECT_EQ(played("tool_particle.ogg"), 1) << "the second tap finds opacity 254";
  advance(0.5);
  EXPECT_EQ(countTrace("scene replace"), 0) << "the label's 0.6 s press comes first";
  // 0.5 + 0.15 = 0.65 s, just past the end of the 0.6 s press.
  advance(0.15);
  EXPECT_EQ(countTrace("scene replace LevelSelection"), 1);
  // Leaves time for a second replacement to turn up if the second tap had started one. From here
  // on m is not used, as its screen is gone.
  advance(1.5);
  EXPECT_EQ(countTrace("scene replace"), 1);
  EXPECT_EQ(runningClass(), "LevelSelection");
  // The released screen leaves no pointer to its children behind.
  EXPECT_EQ(r1, nullptr);
  EXPECT_EQ(MoreApp_Call, nullptr);
}

// One tap on the sound switch: the value of isMusic and the picture before and after. A value
// other than 0 or 1 is left as it is, along with its volumes and picture.
struct SoundCase {
  int isMusicBefore;
  int isMusicAfter;
  const char* pictureBefore;
  const char* pictureAfter;
  float effects, music;  // volumes after the tap; < 0 = untouched
};

class TitleSoundTest : public TitleTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(TitleSoundTest, SwitchSetsBothVolumesAndThePicture) {
  const SoundCase c = GetParam();
  // Must come before open(), because the screen picks the button's picture from isMusic while it
  // is built.
  isMusic = c.isMusicBefore;
  AudioEngine* audio = AudioEngine::getInstance();
  // 0.5 is none of the volumes the switch sets (0, 0.1 and 1), so an untouched volume can be told
  // from a changed one.
  audio->setEffectsVolume(0.5f);
  audio->setBackgroundMusicVolume(0.5f);
  open();
  main_screen* m = screen();
  EXPECT_EQ(m->soundButton()->getTexture()->getName(), c.pictureBefore);
  // The button starts to grow at 3.5 s and is full size by 4.0 s, so the pulse below starts from
  // scale 1.
  at(4.1);
  clearTrace();
  tapOn(m->soundButton());
  EXPECT_EQ(played("tap button.mp3"), 1);
  EXPECT_EQ(isMusic, c.isMusicAfter);
  EXPECT_EQ(m->soundButton()->getTexture()->getName(), c.pictureAfter);
  EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.effects < 0 ? 0.5f : c.effects);
  EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.music < 0 ? 0.5f : c.music);
  advance(0.3);
  EXPECT_GT(m->soundButton()->getScaleX(), 1.05f) << "the button pulses to 1.1";
  // 0.3 + 0.35 = 0.65 s after the tap, when the pulse is back at scale 1.
  advance(0.35);
  EXPECT_FLOAT_EQ(m->soundButton()->getScaleX(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(States, TitleSoundTest,
                         ::testing::Values(SoundCase{1, 0, "Main_Sound.png", "Main_Mute.png", 0.0f, 0.0f},
                                           SoundCase{0, 1, "Main_Mute.png", "Main_Sound.png", 1.0f, 0.1f},
                                           SoundCase{2, 2, "Main_Sound.png", "Main_Sound.png", -1, -1}));

// The second tap follows at once, during the first one's pulse, and still counts: unlike Play,
// this switch has no lock. The volumes end at 1 and 0.1, the values that switching on sets.
TEST_F(TitleTest, SoundSwitchTwiceReturnsToTheFirstState) {
  open();
  main_screen* m = screen();
  at(4.1);
  clearTrace();
  tapOn(m->soundButton());
  tapOn(m->soundButton());
  EXPECT_EQ(played("tap button.mp3"), 2);
  EXPECT_EQ(isMusic, 1);
  EXPECT_EQ(m->soundButton()->getTexture()->getName(), "Main_Sound.png");
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 1.0f);
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.1f);
}

// Rate and more games freeze input for the 0.6 s pulse, then call the host once.
struct HostButtonCase {
  const char* name;
  bool rate;  // else more games
  const char* method;
};

class TitleHostButtonTest : public TitleTest, public ::testing::WithParamInterface<HostButtonCase> {};

TEST_P(TitleHostButtonTest, FreezesInputForThePulseThenCallsTheHost) {
  const HostButtonCase c = GetParam();
  open();
  main_screen* m = screen();
  // Both buttons start to pop in at 4.0 s and are full size by 4.5 s.
  at(4.6);
  clearTrace();
  tapOn(c.rate ? m->rateButton() : m->moreGamesButton());
  EXPECT_EQ(played("tap button.mp3"), 1);
  EXPECT_FALSE(inputOn());
  // Rating raises the flag for the length of its pulse; more games leaves it down.
  EXPECT_EQ(is_rate_open, c.rate);
  // Nothing reaches the screen meanwhile: the sound switch stays as it was.
  tapOn(m->soundButton());
  EXPECT_EQ(isMusic, 1);
  EXPECT_EQ(hostCalls(c.method), 0);
  advance(0.6);
  EXPECT_TRUE(inputOn());
  EXPECT_FALSE(is_rate_open);
  EXPECT_EQ(hostCalls(c.method), 1);
  EXPECT_EQ(runningClass(), "main_screen");
}

// The generator supplies the names because a test name cannot hold the space in "more games".
INSTANTIATE_TEST_SUITE_P(Buttons, TitleHostButtonTest,
                         ::testing::Values(HostButtonCase{"rate", true, "launchMarket"},
                                           HostButtonCase{"more games", false, "moreApps"}),
                         [](const ::testing::TestParamInfo<HostButtonCase>& c) { return c.param.rate ? "Rate" : "MoreGames"; });

TEST_F(TitleTest, HostButtonsOnAHostWithoutTheMethodsStillReleaseInput) {
  JavaCall::clearRegistry();
  open();
  main_screen* m = screen();
  at(4.6);
  tapOn(m->rateButton());
  // Waits out the 0.6 s pulse, or the second tap would fall on switched-off input and test
  // nothing.
  advance(0.65);
  tapOn(m->moreGamesButton());
  advance(0.65);
  EXPECT_TRUE(inputOn());
  EXPECT_FALSE(is_rate_open);
  EXPECT_TRUE(GameTest::hostCalls().empty());
}

TEST_F(TitleTest, OpenPromotionOrRatingRequestMakesEveryTapDoNothing) {
  for (bool rating : {true, false}) {
    SCOPED_TRACE(rating ? "rating request open" : "promotion open");
    open();
    main_screen* m = screen();
    // The flag is raised only after the screen stands, because building the more games panel
    // clears isPromotionOpen.
    at(4.6);
    (rating ? is_rate_open : isPromotionOpen) = true;
    clearTrace();
    tapOn(m->soundButton());
    tapOn(m->playButton());
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(isMusic, 1);
    EXPECT_EQ(m->playButton()->getOpacity(), 255);
    // Resets both flags so that the second pass starts from a closed state.
    is_rate_open = isPromotionOpen = false;
  }
}

TEST_F(TitleTest, TitleWobblesOnceAndCanBeTappedAgainAfterwards) {
  open();
  main_screen* m = screen();
  SkeletonAnimation* title = m->title();
  at(3.6);
  // Drops the title sound that the timeline itself played at 1.5 s, so the counts below are of
  // taps alone.
  clearTrace();
  tapOn(title);
  // 250 marks a running wobble. A tap counts only at 255, so both 254 (not ready) and 250 turn it
  // away.
  EXPECT_EQ(title->getOpacity(), 250);
  EXPECT_EQ(played("title_sound.ogg"), 1);
  // At 0.5 s the title is stretched in x alone; by 1.5 s it is back at scale 1 and opacity 255.
  advance(0.5);
  EXPECT_NEAR(title->getScaleX(), 1.1f, 0.01f);
  EXPECT_NEAR(title->getScaleY(), 1.0f, 0.01f);
  tapOn(title);  // during the wobble: ignored
  EXPECT_EQ(played("title_sound.ogg"), 1);
  advance(1.0);
  EXPECT_EQ(title->getOpacity(), 255);
  EXPECT_FLOAT_EQ(title->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(title->getScaleY(), 1.0f);
  tapOn(title);
  EXPECT_EQ(played("title_sound.ogg"), 2);
  EXPECT_EQ(title->getOpacity(), 250);
}

// --- back key -----------------------------------------------------------------------------------

struct BackCase {
  const char* name;
  double when;
  bool rateOpen, promotionOpen;
  int exitDialogs;
};

class TitleBackTest : public TitleTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(TitleBackTest, BackKey) {
  const BackCase c = GetParam();
  open();
  main_screen* m = screen();
  at(c.when);
  // Set after open() and the wait, so the building of the screen cannot clear them.
  is_rate_open = c.rateOpen;
  isPromotionOpen = c.promotionOpen;
  // Also drops the popup's entry sound from its creation, so the one counted below belongs to the
  // closing.
  clearTrace();
  backKey();
  EXPECT_EQ(hostCalls("popup1"), c.exitDialogs);
  // The keypad comes on at 2 s, so a later press must leave both flags down; for an earlier press
  // this check and the next hold by themselves.
  EXPECT_FALSE(is_rate_open && c.when > 2);
  EXPECT_FALSE(isPromotionOpen && c.when > 2);
  if (c.rateOpen && c.when > 2) {
    // The rating popup is closed: its panel scales out with its sound.
    EXPECT_EQ(played("Panel Entry.ogg"), 1);
    advance(0.6);
    EXPECT_EQ(m->ratePopup()->panel()->getScaleX(), 0.0f);
  }
  EXPECT_EQ(runningClass(), "main_screen");
}

INSTANTIATE_TEST_SUITE_P(Situations, TitleBackTest,
                         ::testing::Values(BackCase{"BeforeKeypad", 1.0, false, false, 0},
                                           BackCase{"AfterKeypad", 2.1, false, false, 1},
                                           BackCase{"RatingOpen", 2.1, true, false, 0},
                                           BackCase{"PromotionOpen", 2.1, false, true, 0}),
                         [](const ::testing::TestParamInfo<BackCase>& c) { return std::string(c.param.name); });

TEST_F(TitleTest, BackKeyOnAHostWithoutTheExitDialogDoesNothing) {
  JavaCall::clearRegistry();
  open();
  at(2.1);
  clearTrace();
  backKey();
  EXPECT_TRUE(GameTest::hostCalls().empty());
  EXPECT_EQ(runningClass(), "main_screen");
}

// --- the girl -----------------------------------------------------------------------------------

class TitleGirlTest : public TitleTest {
 protected:
  // A small girl skeleton whose animations all last 0.5 s.
  void SetUp() override {
    TitleTest::SetUp();
    std::string animations;
    for (const char* n : {"Animation_0", "Animation_1", "Animation_2", "Animation_3", "Dowan", "Happy", "Left",
                          "Right", "Tap_1", "Tap_2", "Tap_3", "Up", "Idle"}) {
      // The comma goes before each entry but the first, as JSON allows none after the last. Two
      // keys, at 0 and 0.5 s, give each animation its length.
      animations += std::string(animations.empty() ? "" : ",") + "\"" + n +
                    "\": {\"bones\": {\"root\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 0.5, "
                    "\"angle\": 5}]}}}";
    }
    writeAsset("Girl_animation.json", "{\"skeleton\": {\"spine\": \"3.7.94\"}, \"bones\": [{\"name\": \"root\"}],"
                                      " \"animations\": {" + animations + "}}");
    // A page without regions is enough, since the skeleton has one bone and nothing to draw.
    writeAsset("Girl_animation.atlas", "\ngirl.png\nsize: 64,64\n");
  }
  bool isRandom(const std::string& name) const {
    return std::find(random_.begin(), random_.end(), name) != random_.end();
  }
  std::string now() { return screen()->girl()->getCurrentAnimationName(); }

  // The names a random pick may give; the four opening animations and Idle are left out, so
  // isRandom() tells a pick from both.
  const std::vector<std::string> random_ = {"Dowan", "Happy", "Left", "Right", "Tap_1", "Tap_2", "Tap_3", "Up"};
};

TEST_F(TitleGirlTest, RandomAnimationAlwaysEndsInLoopingIdle) {
  open();
  main_screen* m = screen();
  ASSERT_FALSE(m->girl()->isEmpty());
  EXPECT_EQ(now(), "Animation_0");
  // Twelve picks of 0.6 s take 7.2 s, well before the screen's own first pick at 15.66 s could
  // interfere. Each wait outlasts the 0.5 s animation, so Idle has taken over.
  for (int i = 0; i < 12; ++i) {
    m->girl_RandomAnimation(0);
    EXPECT_TRUE(isRandom(now())) << now();
    advance(0.6);
    EXPECT_EQ(now(), "Idle");
    ASSERT_NE(m->girl()->getCurrent(), nullptr);
    EXPECT_TRUE(m->girl()->getCurrent()->getLoop());
  }
}

TEST_F(TitleGirlTest, FirstRandomAnimationAt15_66sThenOneEvery3Or4s) {
  open();
  at(15.6);
  EXPECT_EQ(now(), "Animation_3") << "the four opening animations, held at the end of the last";
  at(15.72);
  EXPECT_TRUE(isRandom(now())) << now();
  // The interval is drawn once: every later start comes the same whole number of seconds apart.
  std::vector<double> starts;
  // The first pick is already playing here, so the loop records starts from the second one on.
  std::string last = now();
  while (director()->getTotalTime() - start_ < 30) {
    tick();
    const std::string cur = now();
    // A start is a change from a non-random to a random animation. It is seen every time because a
    // pick lasts 0.5 s and Idle fills the rest of the 3 or 4 s.
    if (isRandom(cur) && !isRandom(last)) starts.push_back(director()->getTotalTime() - start_);
    last = cur;
  }
  // With 4 s the starts fall near 19.66, 23.66 and 27.66, which makes three before 30 s; with 3 s
  // there are four, from 18.66 to 27.66.
  ASSERT_GE(starts.size(), 3u);
  const double interval = starts[1] - starts[0];
  EXPECT_TRUE(std::abs(interval - 3) < 0.05 || std::abs(interval - 4) < 0.05) << interval;
  // Starts are noticed only at whole ticks, hence the 0.05 s of tolerance.
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], interval, 0.05);
}

}  // namespace
