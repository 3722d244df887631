// The rubbing rule: a piece fades by 5 (or its tool's own step) per touching move and clears at its
// threshold (a faint piece clears instead of wrapping round), the clip starts only when its guard
// has run out, a cleared piece plays nothing, and the contact square reaches up and right from the
// box centre; a rule that stops its last clip before it starts the next.
#include <cmath>
#include <string>
#include <vector>

#include "common/rubbing.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/layer.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

class RubbingTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    audio = installRecordingAudio();
    Scene* scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    guard = Sprite::create();
    piece = Sprite::create("dirt.png");
    layer->addChild(guard);
    layer->addChild(piece);
    piece->setPosition(200, 200);
    runScene(scene);
  }
  int timesPlayed(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  RecordingAudio* audio = nullptr;
  Layer* layer = nullptr;
  Sprite* guard = nullptr;
  Sprite* piece = nullptr;
};

struct ThresholdCase {
  int threshold;
  int movesToClear;  // from opacity 255
  int fade = rubbing::kFade;
};

class RubbingThresholdTest : public RubbingTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(RubbingThresholdTest, APieceFreshAt255ClearsAtItsThreshold) {
  const ThresholdCase c = GetParam();
  const rubbing rule(guard, "towel RUB.ogg", 0.79f, c.threshold, c.fade);
  EXPECT_EQ(rule.fade(), c.fade);
  unsigned id = 0;
  for (int move = 1; move < c.movesToClear; ++move) {
    ASSERT_EQ(rule.rub(piece, id), rubbing::Result::Faded) << "move " << move;
    ASSERT_EQ(piece->getOpacity(), 255 - c.fade * move);
  }
  EXPECT_EQ(rule.rub(piece, id), rubbing::Result::Cleared);
  EXPECT_EQ(piece->getOpacity(), 0);
  EXPECT_EQ(rule.rub(piece, id), rubbing::Result::Untouched);
  EXPECT_EQ(piece->getOpacity(), 0);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, RubbingThresholdTest,
                         ::testing::Values(ThresholdCase{10, 49}, ThresholdCase{9, 50}, ThresholdCase{5, 50},
                                           // a step of 10: 255 -> 45 -> cleared, at 40 or at 39
                                           ThresholdCase{40, 22, 10}, ThresholdCase{39, 22, 10},
                                           ThresholdCase{10, 25, 10}));  // 255 -> 15 -> cleared

TEST_F(RubbingTest, AFaintPieceIsClearedInsteadOfWrappingAround) {
  const rubbing rule(guard, "clip.ogg", 0.5f, 2);
  piece->setOpacity(3);
  unsigned id = 0;
  EXPECT_EQ(rule.rub(piece, id), rubbing::Result::Cleared);
  EXPECT_EQ(piece->getOpacity(), 0);
}

TEST_F(RubbingTest, TheClipStartsOnlyWhenTheGuardHasRunOut) {
  const rubbing rule(guard, "towel RUB.ogg", 0.79f);
  unsigned id = 0;
  rule.rub(piece, id);
  const unsigned first = id;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 1);
  advance(0.5);
  rule.rub(piece, id);
  EXPECT_EQ(id, first) << "the guard still runs";
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 1);
  advance(0.35);
  rule.rub(piece, id);
  EXPECT_NE(id, first);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 2);
  // Any action on the guard node withholds the clip, not only the rule's own delay.
  advance(1.0);
  guard->runAction(DelayTime::create(5));
  rule.rub(piece, id);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 2);
}

TEST_F(RubbingTest, AClearedPiecePlaysNothing) {
  const rubbing rule(guard, "towel RUB.ogg", 0.79f);
  piece->setOpacity(0);
  unsigned id = 7;
  EXPECT_EQ(rule.rub(piece, id), rubbing::Result::Untouched);
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 0);
}

TEST_F(RubbingTest, ARestartingRuleStopsItsLastClipBeforeTheNext) {
  // Both clips exist and still play when the next one starts.
  writeAsset("cream put.mp3");
  writeAsset("towel RUB.ogg");
  audio->lengths["cream put.mp3"] = 5;
  audio->lengths["towel RUB.ogg"] = 5;
  rubbing rule(guard, "cream put.mp3", 0.52f, 39, 10);
  rule.restartingClip();
  unsigned id = 0;
  rule.rub(piece, id);
  const unsigned first = id;
  ASSERT_NE(first, 0u);
  clearTrace();
  rule.rub(piece, id);
  EXPECT_EQ(countTrace("sound stop"), 0) << "the guard still runs: the clip plays on";
  advance(0.55);
  rule.rub(piece, id);
  EXPECT_TRUE(hasTrace("sound stop id=" + std::to_string(first))) << traceText();
  EXPECT_NE(id, first);
  EXPECT_EQ(timesPlayed("cream put.mp3"), 1);
  // A plain rule lets its last clip play on.
  const rubbing plain(guard, "towel RUB.ogg", 0.1f);
  advance(0.6);
  unsigned other = 0;
  plain.rub(piece, other);
  advance(0.2);
  clearTrace();
  plain.rub(piece, other);
  EXPECT_EQ(countTrace("sound stop"), 0);
}

TEST_F(RubbingTest, TheContactSquareReachesUpAndRightFromTheBoxCentre) {
  // The 64 x 64 placeholder centred at (200, 200): its square of 30 starts at the centre.
  const Rect sq = rubbing::contactSquare(piece, 30);
  EXPECT_TRUE(near(sq.origin, Vec2(200, 200)));
  EXPECT_FLOAT_EQ(sq.size.width, 30);
  EXPECT_FLOAT_EQ(sq.size.height, 30);
  // Two equal squares meet when the centres are at most 30 apart on each axis.
  EXPECT_TRUE(rubbing::touches(Rect(230, 170, 30, 30), piece, 30));
  EXPECT_FALSE(rubbing::touches(Rect(230.5f, 200, 30, 30), piece, 30));
  EXPECT_FALSE(rubbing::touches(Rect(150, 150, 20, 20), piece, 30)) << "below and left of the centre";
}

}  // namespace
