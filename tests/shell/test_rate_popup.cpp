// The rating popup: the panel's entry (scale-in and a 0.5 s sound, even inside a parked, zero-scale
// popup), the layout, choosing a rating (only the chosen button lit, the sparkle on it), submit per
// rating (the stored, flushed "is_Rating", the store page for 3 and up, the close), cancel, a
// disabled submit, a closed panel that takes no taps, and the globals the popup clears.
#include <string>
#include <vector>

#include "app/java_classes.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/java_call.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/user_default.h"
#include "shell/rate_popup.h"

using namespace qb;

namespace {

// Shared set-up and helpers for the popup's tests. open() records start_, which elapsed() needs,
// and openAndSettle() is for tests that press buttons on the full-size panel.
class RatePopupTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Only a registered method shows up in hostCalls(), so the store page can be counted only
    // after this line. One test clears the registry again to act as a host without a store.
    JavaCall::registerMethod(java_classes::kHostActivity, "launchMarket", "()V");
    // A sparkle that can burst, and an entry clip longer than its 0.5 s, so that the cut shows.
    writeAsset("rate_screen.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><integer>20</integer><key>duration</key><real>0.5</real>"
               "<key>particleLifespan</key><real>0.4</real></dict></plist>");
    writeAsset("Panel Entry.ogg");
    // The recorder has to be in place before open(), because the entry sound starts as soon as the
    // popup's scene runs.
    audio_ = installRecordingAudio();
    audio_->lengths["Panel Entry.ogg"] = 1.4f;
  }

  // Gives null when the scene has no child or its first child is not a rate_popup. The panel is
  // still scaling in when this returns.
  rate_popup* open() {
    runScene(rate_popup::createScene());
    start_ = director()->getTotalTime();
    Scene* s = director()->getRunningScene();
    return s && s->getChildrenCount() ? dynamic_cast<rate_popup*>(s->getChildren()[0]) : nullptr;
  }
  // Opens the popup and waits for its panel to finish scaling in.
  rate_popup* openAndSettle() {
    rate_popup* p = open();
    // The buttons are children of the panel and move while it grows, so their screen places are
    // final only after the 1 s scale-in. Clearing the trace then removes the entry sound from what
    // the tests count.
    advance(1.1);
    clearTrace();
    return p;
  }
  // Tests call advance(t - elapsed()) to reach a fixed time after open(), so that rounding in one
  // step does not carry over into the next.
  double elapsed() const { return Director::getInstance()->getTotalTime() - start_; }

  static Vec2 onScreen(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
  void tapOn(Node* node) { tap(onScreen(node)); }

  int played(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  // The spaces around the name make it match as a whole word of the traced line.
  int storeCalls() const {
    int n = 0;
    for (const std::string& c : hostCalls()) n += c.find(" launchMarket ") != std::string::npos;
    return n;
  }
  // Where a line that starts with `prefix` stands in the trace (-1 when absent).
  int indexOf(const std::string& prefix) const {
    // The first match wins, so a test that compares places must clear the trace first, or an
    // earlier click would be found in place of the one it means.
    const auto& lines = traceLines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return int(i);
    return -1;
  }
  // The stored value as it is on disk (what a new process would read).
  bool storedRating() {
    // reload() comes first, so that a value set in memory but not flushed does not count as
    // stored. A missing key reads as false, the same as a stored false.
    UserDefault::getInstance()->reload();
    return UserDefault::getInstance()->getBoolForKey("is_Rating", false);
  }

  double start_ = 0;
  // Set in SetUp(). The tests set clip lengths and read start and stop counts through it.
  RecordingAudio* audio_ = nullptr;
};

// Gives an empty name when any link from the button to its texture is missing, so that the
// comparison fails instead of crashing.
std::string pictureOf(ui::Button* b) {
  return b && b->getRendererNormal() && b->getRendererNormal()->getTexture()
             ? b->getRendererNormal()->getTexture()->getName()
             : "";
}
std::string plain(int i) { return "rate_btn_" + std::to_string(i) + ".png"; }
// The lit picture repeats the number: lit(2) is "rate_btn_2_2.png" where plain(2) is
// "rate_btn_2.png".
std::string lit(int i) { return "rate_btn_" + std::to_string(i) + "_" + std::to_string(i) + ".png"; }

// --- entry --------------------------------------------------------------------------------------

TEST_F(RatePopupTest, PanelScalesInOverOneSecondWithItsSoundForHalfASecond) {
  rate_popup* popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_LT(popup->panel()->getScaleX(), 0.2f);
  EXPECT_EQ(played("Panel Entry.ogg"), 1);
  const std::vector<std::string> sounds = traceStarting("sound effect Panel Entry.ogg");
  ASSERT_EQ(sounds.size(), 1u);
  // The id is what follows the last "id=" up to the end of the line; the 3 skips those three
  // characters. It ties the stop checked below to this very sound.
  const std::string id = sounds[0].substr(sounds[0].rfind("id=") + 3);
  // The checks at 0.45 s and 0.55 s stand on either side of the cut at 0.5 s.
  advance(0.45 - elapsed());
  EXPECT_FALSE(hasTrace("sound stop id=" + id));
  advance(0.55 - elapsed());
  EXPECT_TRUE(hasTrace("sound stop id=" + id)) << "the entry sound is cut at 0.5 s";
  advance(1.05 - elapsed());
  EXPECT_FLOAT_EQ(popup->panel()->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(popup->panel()->getScaleY(), 1.0f);
  EXPECT_EQ(played("Panel Entry.ogg"), 1);
}

TEST_F(RatePopupTest, APopupKeptParkedAtScaleZeroStillPlaysItsEntryOnce) {
  // What the title screen does with its popup.
  rate_popup* popup = new rate_popup();
  // The popup is built by hand here and not through createScene(), so init() has to be called
  // before the position and scale are set.
  ASSERT_TRUE(popup->init());
  popup->autorelease();
  popup->setPosition(1e8f, 1e8f);
  popup->setScale(0);
  Scene* scene = Scene::create();
  scene->addChild(popup, 100);
  runScene(scene);
  // 1.2 s is past the cut at 0.5 s but short of the clip's 1.4 s, so a stop recorded by now cannot
  // be the clip running out.
  advance(1.2);
  EXPECT_EQ(played("Panel Entry.ogg"), 1);
  EXPECT_EQ(audio_->count("start", "Panel Entry.ogg"), 1);
  EXPECT_EQ(audio_->count("stop"), 1) << "cut at 0.5 s, before the clip's own end";
  EXPECT_EQ(popup->getScaleX(), 0.0f) << "the popup itself stays at scale 0";
}

TEST_F(RatePopupTest, LaysOutRatingsSubmitCancelAndSparkle) {
  rate_popup* popup = openAndSettle();
  // The buttons are not evenly spaced, so each x is listed. Ratings count from 1 and the array
  // from 0, hence xs[i - 1].
  const float xs[rate_popup::kRatings] = {286, 400, 505, 612, 736};
  for (int i = 1; i <= rate_popup::kRatings; ++i) {
    SCOPED_TRACE("rating " + std::to_string(i));
    ui::Button* b = popup->ratingButton(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getParent(), popup->panel());
    EXPECT_EQ(b->getPosition(), Vec2(xs[i - 1], 410));
    EXPECT_EQ(b->getTag(), i);
    EXPECT_EQ(b->getLocalZOrder(), 31);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(pictureOf(b), plain(i));
    Sprite* label = popup->ratingLabel(i);
    EXPECT_EQ(label->getParent(), b);
    EXPECT_EQ(label->getTexture()->getName(), "rate_text_" + std::to_string(i) + ".png");
    // The label is a child of its button, so this places it midway across the button and 35 points
    // below its bottom edge.
    EXPECT_EQ(label->getPosition(), Vec2(b->getContentSize().width / 2, -35));
  }
  // Expected values for the two buttons that are not ratings. Their tags 6 and 7 follow the
  // ratings' 1 to 5, so lastTag() can tell all seven apart.
  struct Other {
    ui::Button* button;
    const char* picture;
    int tag;
    Vec2 at;
    bool enabled;
  };
  for (const Other& o : {Other{popup->submitButton(), "yes_btn.png", 6, Vec2(413, 264), false},
                         Other{popup->cancelButton(), "cancle_btn.png", 7, Vec2(614, 264), true}}) {
    SCOPED_TRACE(o.picture);
    EXPECT_EQ(pictureOf(o.button), o.picture);
    EXPECT_EQ(o.button->getTag(), o.tag);
    EXPECT_EQ(o.button->getPosition(), o.at);
    EXPECT_EQ(o.button->getLocalZOrder(), 31);
    EXPECT_EQ(o.button->isEnabled(), o.enabled);
  }
  ParticleSystem* sparkle = popup->sparkle();
  EXPECT_EQ(sparkle->getParent(), popup) << "the sparkle does not scale with the panel";
  EXPECT_EQ(sparkle->getPlistName().find("rate_screen.plist") != std::string::npos, true);
  EXPECT_EQ(sparkle->getPosition(), Vec2(614, 264));
  EXPECT_FALSE(sparkle->isActive());
  EXPECT_EQ(popup->getAnchorPoint(), Vec2(0.5f, 1.0f));
  // 0 stands for no choice yet, which goes with the submit button being disabled above.
  EXPECT_EQ(popup->rating(), 0);
}

// --- choosing -----------------------------------------------------------------------------------

TEST_F(RatePopupTest, OnlyTheLastChosenRatingIsLitAndTheSparkleBurstsOnIt) {
  rate_popup* popup = openAndSettle();
  tapOn(popup->ratingButton(4));
  EXPECT_EQ(pictureOf(popup->ratingButton(4)), lit(4));
  // The second choice has to put out the first: button 4 was lit a moment ago and must show its
  // plain picture again in the loop below.
  tapOn(popup->ratingButton(2));
  for (int i = 1; i <= rate_popup::kRatings; ++i)
    EXPECT_EQ(pictureOf(popup->ratingButton(i)), i == 2 ? lit(2) : plain(i)) << "button " << i;
  EXPECT_EQ(popup->rating(), 2);
  EXPECT_EQ(popup->lastTag(), 2);
  EXPECT_TRUE(popup->submitButton()->isEnabled());
  ParticleSystem* sparkle = popup->sparkle();
  EXPECT_TRUE(sparkle->isActive());
  // The sparkle's position is in the popup's space and the button's in the panel's, yet the two
  // are expected to hold the same numbers.
  EXPECT_EQ(sparkle->getPosition(), popup->ratingButton(2)->getPosition());
  ASSERT_NE(sparkle->getTexture(), nullptr);
  EXPECT_EQ(sparkle->getTexture()->getName(), "rate_btn_2_2.png");
  // Each choice gives the click and then the sparkle's sound, so two choices make four entries in
  // this order.
  EXPECT_EQ(soundsPlayed(),
            (std::vector<std::string>{"tap button.ogg", "tool_particle.ogg", "tap button.ogg", "tool_particle.ogg"}));
  EXPECT_FALSE(storedRating()) << "choosing stores nothing";
  EXPECT_FLOAT_EQ(popup->panel()->getScaleX(), 1.0f) << "choosing does not close";
}

TEST_F(RatePopupTest, ARatingPressThatEndsOffTheButtonChoosesNothing) {
  rate_popup* popup = openAndSettle();
  const Vec2 p = onScreen(popup->ratingButton(3));
  touchDown(p.x, p.y);
  // The finger lifts 200 points above the button, so the press is not completed and submit must
  // stay disabled.
  touchUp(p.x, p.y + 200);
  EXPECT_EQ(popup->rating(), 0);
  EXPECT_FALSE(popup->submitButton()->isEnabled());
  EXPECT_TRUE(soundsPlayed().empty());
}

// --- submit and cancel --------------------------------------------------------------------------

struct SubmitCase {
  int rating;
  bool opensStore;
};

class RateSubmitTest : public RatePopupTest, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(RateSubmitTest, StoresTheRatingOpensTheStoreFromThreeAndCloses) {
  const SubmitCase& c = GetParam();
  rate_popup* popup = openAndSettle();
  is_rate_open = true;
  tapOn(popup->ratingButton(c.rating));
  // Drops the click of the rating button, so that the click found below is the one from submit.
  clearTrace();
  tapOn(popup->submitButton());

  EXPECT_EQ(popup->lastTag(), 6);
  EXPECT_TRUE(hasTrace("kv is_Rating true"));
  EXPECT_TRUE(storedRating()) << "flushed to the store";
  EXPECT_EQ(storeCalls(), c.opensStore ? 1 : 0);
  EXPECT_FALSE(is_rate_open);
  // The click, then the store page (when it opens), then the panel's exit.
  const int click = indexOf("sound effect tap button.ogg"), store = indexOf("host "),
            exit = indexOf("sound effect Panel Entry.ogg");
  ASSERT_GE(click, 0);
  ASSERT_GE(exit, 0);
  EXPECT_LT(click, exit);
  // For ratings 1 and 2 no host line is expected and the place is -1, which says nothing about
  // order, so the store is compared only when it should open.
  if (c.opensStore) {
    EXPECT_LT(indexOf("kv is_Rating true"), store);
    EXPECT_LT(store, exit);
  }
  advance(0.6);
  EXPECT_EQ(popup->panel()->getScaleX(), 0.0f);
  EXPECT_EQ(popup->getParent(), director()->getRunningScene()) << "the popup stays";
  EXPECT_EQ(pictureOf(popup->ratingButton(c.rating)), lit(c.rating)) << "the choice stays as it was";
  EXPECT_EQ(popup->rating(), c.rating);
}

INSTANTIATE_TEST_SUITE_P(Ratings, RateSubmitTest,
                         ::testing::Values(SubmitCase{1, false}, SubmitCase{2, false}, SubmitCase{3, true},
                                           SubmitCase{4, true}, SubmitCase{5, true}),
                         [](const auto& p) { return "Rating" + std::to_string(p.param.rating); });

TEST_F(RatePopupTest, SubmitOnAHostWithoutAStoreStillStoresAndCloses) {
  // Comes after SetUp() has registered launchMarket and before the popup opens, so the submit
  // finds no store method to call.
  JavaCall::clearRegistry();
  rate_popup* popup = openAndSettle();
  tapOn(popup->ratingButton(5));
  tapOn(popup->submitButton());
  EXPECT_TRUE(storedRating());
  EXPECT_TRUE(hostCalls().empty());
  advance(0.6);
  EXPECT_EQ(popup->panel()->getScaleX(), 0.0f);
}

TEST_F(RatePopupTest, SubmitIsDeadUntilARatingIsChosen) {
  rate_popup* popup = openAndSettle();
  tapOn(popup->submitButton());
  EXPECT_TRUE(soundsPlayed().empty());
  EXPECT_FALSE(hasTrace("kv is_Rating true"));
  // Other tests find the panel at scale 0 after the same 0.6 s, so a close started by mistake
  // would show here.
  advance(0.6);
  EXPECT_FLOAT_EQ(popup->panel()->getScaleX(), 1.0f);
}

TEST_F(RatePopupTest, CancelBeforeAnyChoiceClosesAndStoresNothing) {
  // Puts a known false on disk. openAndSettle() then clears the trace, so these writes are not
  // counted by the "kv " check below.
  UserDefault::getInstance()->setBoolForKey("is_Rating", false);
  UserDefault::getInstance()->flush();
  rate_popup* popup = openAndSettle();
  is_rate_open = true;
  tapOn(popup->cancelButton());
  EXPECT_EQ(popup->lastTag(), 7);
  // The whole list is compared, so cancel must give the click and the exit sound and nothing more.
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"tap button.ogg", "Panel Entry.ogg"}));
  EXPECT_FALSE(is_rate_open);
  EXPECT_EQ(countTrace("kv "), 0);
  EXPECT_EQ(storeCalls(), 0);
  EXPECT_FALSE(storedRating());
  advance(0.6);
  EXPECT_EQ(popup->panel()->getScaleX(), 0.0f);
}

TEST_F(RatePopupTest, AClosedPanelTakesNoTaps) {
  rate_popup* popup = openAndSettle();
  std::vector<Vec2> spots;
  // The places are taken while the panel is at full size; at scale 0 its buttons would all fall on
  // a single point.
  for (int i = 1; i <= rate_popup::kRatings; ++i) spots.push_back(onScreen(popup->ratingButton(i)));
  spots.push_back(onScreen(popup->cancelButton()));
  popup->close_popup();
  advance(0.6);
  clearTrace();
  for (const Vec2& p : spots) tap(p);
  EXPECT_TRUE(soundsPlayed().empty());
  EXPECT_EQ(popup->rating(), 0);
}

TEST_F(RatePopupTest, CloseClearsTheRatingRequestEveryTime) {
  rate_popup* popup = openAndSettle();
  // The second round closes a panel that is already closed. It must still clear the flag and play
  // the sound, which gives the count of 2 after the loop.
  for (int round = 0; round < 2; ++round) {
    is_rate_open = true;
    popup->close_popup();
    EXPECT_FALSE(is_rate_open);
    advance(0.6);
    EXPECT_EQ(popup->panel()->getScaleX(), 0.0f);
  }
  EXPECT_EQ(played("Panel Entry.ogg"), 2);
}

// --- frame and globals --------------------------------------------------------------------------

TEST_F(RatePopupTest, KeypadComesOnAt2sAndTheBackKeyDoesNothing) {
  rate_popup* popup = open();
  advance(1.9 - elapsed());
  EXPECT_FALSE(popup->isKeypadEnabled());
  advance(2.1 - elapsed());
  EXPECT_TRUE(popup->isKeypadEnabled());
  // Set to true so that a close by the back key would show, since closing clears this flag.
  is_rate_open = true;
  clearTrace();
  backKey();
  EXPECT_TRUE(is_rate_open);
  EXPECT_TRUE(soundsPlayed().empty());
  EXPECT_FLOAT_EQ(popup->panel()->getScaleX(), 1.0f);
}

TEST_F(RatePopupTest, APopupThatGoesAwayLeavesNoDanglingGlobal) {
  rate_popup* popup = open();
  r1 = nullptr;
  r2 = popup;
  director()->replaceScene(Scene::create());
  // Two frames are given for the old scene and its popup to go away before the global is checked.
  tick(2);
  EXPECT_EQ(r2, nullptr);

  // A popup that is not the one kept leaves the globals alone.
  Scene* scene = director()->getRunningScene();
  rate_popup* kept = new rate_popup();
  ASSERT_TRUE(kept->init());
  kept->autorelease();
  scene->addChild(kept);
  r1 = kept;
  rate_popup* other = new rate_popup();
  ASSERT_TRUE(other->init());
  other->autorelease();
  scene->addChild(other);
  // Runs a frame with both popups in the scene before one is taken out.
  tick();
  other->removeFromParent();
  tick();
  // Only the popup that r1 does not hold was removed, so r1 must be unchanged. The kept one stays
  // in the scene and remains alive for this check.
  EXPECT_EQ(r1, kept);
}

}  // namespace
