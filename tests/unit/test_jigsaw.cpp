// The picture-jigsaw rules: the shuffle (a permutation that replays within a second and reaches
// every order, never past its arrays), the queue shift, pick by opacity and running action, pick by
// probe box, the inclusive drop tolerance and the name test, a thumb coming into its slot, and a
// missed thumb flying home. The queue's touch steps on a bare layer: the take and its drag, a fill on
// the thumb's own piece (with the sparkle after its delay), a miss flying home with its own z back
// while another thumb is held, and the completion at the last piece only.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/jigsaw.h"
#include "common/scene_helpers.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/layer.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

const Vec2 kParked(1e8f, 1e8f);

int count(const std::vector<std::string>& v, const std::string& what) {
  return int(std::count(v.begin(), v.end(), what));
}

class JigsawRules : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    runScene(Scene::create());
    layer = Layer::create();
    director()->getRunningScene()->addChild(layer);
  }
  // n thumbs tagged 1..n, the first `visible` in their slots, the rest parked and hidden.
  void makeQueue(int n, int visible) {
    for (int i = 1; i <= n; ++i) {
      thumbs[i] = Sprite::create("thumb.png");
      thumbs[i]->setTag(i);
      if (i <= visible) {
        thumbs[i]->setPosition(slots[i]);
      } else {
        thumbs[i]->setVisible(false);
        thumbs[i]->setPosition(kParked);
      }
      layer->addChild(thumbs[i]);
    }
  }
  Layer* layer = nullptr;
  Sprite* thumbs[31] = {};
  const Vec2 slots[6] = {{}, {100, 100}, {200, 100}, {300, 100}, {400, 100}, {500, 100}};
};

TEST_F(JigsawRules, ShuffleIsAPermutationForEverySize) {
  for (int n : {1, 2, 5, 9, 26, 30}) {
    SCOPED_TRACE(n);
    int order[30] = {}, pool[30] = {};
    jigsaw::generate_random(n, order, pool, 30);
    std::set<int> seen(order, order + n);
    EXPECT_EQ(int(seen.size()), n);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), n);
  }
}

TEST_F(JigsawRules, ShuffleReplaysWithinASecondAndChangesAcrossSeconds) {
  int first[9], second[9], pool[9];
  jigsaw::generate_random(9, first, pool, 9);
  advance(0.5);  // same second of the seeded clock
  jigsaw::generate_random(9, second, pool, 9);
  EXPECT_TRUE(std::equal(first, first + 9, second)) << "seeded from the time in whole seconds";

  // Over many seconds every piece comes first, and every piece comes last: the draw reaches the
  // whole of j..n-1 at each step.
  std::set<int> firsts, lasts;
  for (int s = 0; s < 200; ++s) {
    advance(1.0);
    jigsaw::generate_random(9, second, pool, 9);
    firsts.insert(second[0]);
    lasts.insert(second[8]);
  }
  EXPECT_EQ(firsts.size(), 9u);
  EXPECT_EQ(lasts.size(), 9u);
}

TEST_F(JigsawRules, ShuffleNeverWritesPastItsArrays) {
  int order[12], pool[12];
  std::fill(order, order + 12, -7);
  std::fill(pool, pool + 12, -7);
  jigsaw::generate_random(50, order, pool, 10);
  for (int i = 10; i < 12; ++i) {
    EXPECT_EQ(order[i], -7);
    EXPECT_EQ(pool[i], -7);
  }
  EXPECT_EQ(std::set<int>(order, order + 10).size(), 10u);
  jigsaw::generate_random(0, order, pool, 10);  // nothing to do
  jigsaw::generate_random(-3, order, pool, 10);
}

TEST_F(JigsawRules, QueueShiftMovesOnlyTheLaterThumbsUp) {
  const struct {
    const char* name;
    int n;
    int picked;
    std::vector<int> tags;    // tags after the shift, index 1..n
    std::vector<bool> shown;  // visibility after the shift
  } cases[] = {
      {"middle slot of nine", 9, 2, {1, 2, 2, 3, 4, 5, 6, 7, 8}, {1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"first slot of nine", 9, 1, {1, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"the last index shifts nothing", 3, 3, {1, 2, 3}, {1, 1, 1}},
      {"two left", 2, 1, {1, 1}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layer->removeAllChildren();
    makeQueue(c.n, std::min(c.n, 3));
    jigsaw::change_position(thumbs, c.n, c.picked, slots, 3);
    for (int i = 1; i <= c.n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(thumbs[i]->getTag(), c.tags[i - 1]);
      EXPECT_EQ(thumbs[i]->isVisible(), c.shown[i - 1]);
      const int tag = thumbs[i]->getTag();
      if (i == c.picked) {
        EXPECT_EQ(thumbs[i]->getPosition(), slots[c.picked]) << "the placed thumb stays where it was";
      } else if (tag >= 1 && tag <= 3) {
        EXPECT_EQ(thumbs[i]->getPosition(), slots[tag]);
      } else {
        EXPECT_EQ(thumbs[i]->getPosition(), kParked);
      }
    }
  }
}

TEST_F(JigsawRules, WithFewThumbsLeftTheLaterSlotsStayEmpty) {
  // Five thumbs in five slots; three are placed one after another from the front.
  makeQueue(5, 5);
  for (int picked = 1; picked <= 3; ++picked) {
    thumbs[picked]->setOpacity(0);
    jigsaw::change_position(thumbs, 5, picked, slots, 5);
  }
  EXPECT_EQ(thumbs[4]->getTag(), 1);
  EXPECT_EQ(thumbs[4]->getPosition(), slots[1]);
  EXPECT_EQ(thumbs[5]->getTag(), 2);
  EXPECT_EQ(thumbs[5]->getPosition(), slots[2]);
  for (int i = 1; i <= 5; ++i) {
    if (thumbs[i]->getOpacity() == 0) continue;
    EXPECT_NE(thumbs[i]->getPosition(), slots[3]);
    EXPECT_NE(thumbs[i]->getPosition(), slots[5]);
  }
}

TEST_F(JigsawRules, PickNeedsTheBoxTheOpacityAndNoRunningAction) {
  makeQueue(3, 3);
  const struct {
    const char* name;
    uint8_t opacity;
    bool busy;
    jigsaw::PickOpacity rule;
    int expected;
  } cases[] = {
      {"opaque", 255, false, jigsaw::PickOpacity::Full, 2},
      {"half, full rule", 150, false, jigsaw::PickOpacity::Full, 0},
      {"half, non-zero rule", 150, false, jigsaw::PickOpacity::NonZero, 2},
      {"placed", 0, false, jigsaw::PickOpacity::NonZero, 0},
      {"flying home", 255, true, jigsaw::PickOpacity::Full, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    thumbs[2]->stopAllActions();
    thumbs[2]->setOpacity(c.opacity);
    if (c.busy) thumbs[2]->runAction(DelayTime::create(1));
    EXPECT_EQ(jigsaw::pick(thumbs, 3, slots[2] + Vec2(20, -20), c.rule), c.expected);
  }
  EXPECT_EQ(jigsaw::pick(thumbs, 3, Vec2(150, 100), jigsaw::PickOpacity::Full), 0) << "between two slots";
}

TEST_F(JigsawRules, DropToleranceIsInclusiveAndNeedsTheSameName) {
  Sprite* thumb = Sprite::create("t.png");
  thumb->setName("Jigsaw_4");
  layer->addChild(thumb);
  Sprite* targets[3] = {nullptr, Sprite::create("a.png"), Sprite::create("b.png")};
  targets[1]->setName("Jigsaw_7");
  targets[2]->setName("Jigsaw_4");
  targets[1]->setPosition(400, 400);
  targets[2]->setPosition(400, 400);  // the same place: only the name tells them apart
  for (Sprite* t : {targets[1], targets[2]}) {
    t->setVisible(false);
    layer->addChild(t);
  }
  const struct {
    Vec2 offset;
    int expected;
  } cases[] = {{{0, 0}, 2},    {{50, 0}, 2},    {{-50, 0}, 2}, {{0, 50}, 2},
               {{50, -50}, 2}, {{50.5f, 0}, 0}, {{0, -51}, 0}, {{51, 51}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset.x);
    SCOPED_TRACE(c.offset.y);
    thumb->setPosition(Vec2(400, 400) + c.offset);
    EXPECT_EQ(jigsaw::match(thumb, targets, 2, 50, 50, true), c.expected);
  }
  thumb->setPosition(400, 400);
  targets[2]->setVisible(true);
  EXPECT_EQ(jigsaw::match(thumb, targets, 2, 50, 50, true), 0) << "a shown piece is already placed";
  EXPECT_EQ(jigsaw::match(thumb, targets, 2, 50, 50, false), 2);
}

TEST_F(JigsawRules, AMissedThumbFliesHomeWithItsSoundThenGetsItsZBack) {
  installRecordingAudio();
  makeQueue(1, 1);
  thumbs[1]->setPosition(600, 500);
  thumbs[1]->setLocalZOrder(100);
  clearTrace();
  jigsaw::tool_end(thumbs[1], slots[1], "Put_Sound.ogg", 0.29f, [this] { thumbs[1]->setLocalZOrder(1); });
  tick();
  EXPECT_EQ(count(soundsPlayed(), "Put_Sound.ogg"), 1);
  advance(0.15);
  EXPECT_EQ(thumbs[1]->getLocalZOrder(), 100) << "still flying";
  advance(0.2);
  EXPECT_EQ(thumbs[1]->getPosition(), slots[1]);
  EXPECT_EQ(thumbs[1]->getLocalZOrder(), 1);
  EXPECT_EQ(thumbs[1]->getNumberOfRunningActions(), 0u);
}

// The second slot's thumb comes in as the popup opens: unseen at scale 0 in its slot until
// 1.5 + 0.4 s, then growing to the design scale in 0.29 s with the put sound.
TEST_F(JigsawRules, AThumbComesIntoItsSlotAfterItsTurn) {
  installRecordingAudio();
  makeQueue(2, 2);
  thumbs[2]->setVisible(false);
  thumbs[2]->setPosition(kParked);
  const Design d;
  jigsaw::enter(thumbs[2], slots[2], 2);
  EXPECT_EQ(thumbs[2]->getPosition(), slots[2]);
  EXPECT_EQ(thumbs[2]->getScaleX(), 0.f);
  advance(1.85);
  EXPECT_FALSE(thumbs[2]->isVisible());
  EXPECT_EQ(count(soundsPlayed(), "Put_Sound.ogg"), 0);
  advance(0.1);
  EXPECT_TRUE(thumbs[2]->isVisible());
  EXPECT_EQ(count(soundsPlayed(), "Put_Sound.ogg"), 1);
  EXPECT_GT(thumbs[2]->getScaleX(), 0.f);
  advance(0.3);
  EXPECT_FLOAT_EQ(thumbs[2]->getScaleX(), d.fx);
  EXPECT_FLOAT_EQ(thumbs[2]->getScaleY(), d.fy);
  EXPECT_EQ(thumbs[2]->getNumberOfRunningActions(), 0u);
}

// --- the pick by probe box -----------------------------------------------------------------------

class PickByBoxTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Scene* scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    runScene(scene);
    for (int i = 1; i <= 3; ++i) {
      thumbs[i] = Sprite::create("t.png");  // 64 x 64
      thumbs[i]->setPosition(100.f * float(i), 100);
      layer->addChild(thumbs[i]);
    }
  }
  Layer* layer = nullptr;
  Sprite* thumbs[4] = {};
};

TEST_F(PickByBoxTest, TheFirstThumbWhoseBoxMeetsTheProbeIsPicked) {
  const auto full = jigsaw::PickOpacity::Full;
  struct Case {
    Rect probe;
    int picked;
  } cases[] = {
      {Rect(60, 60, 10, 10), 1},   // inside thumb 1
      {Rect(132, 90, 10, 10), 1},  // touching thumb 1's right edge (x 132)
      {Rect(133, 90, 2, 10), 0},   // between the two boxes
      {Rect(120, 90, 60, 10), 1},  // meets 1 and 2: the first wins
      {Rect(300, 100, 0, 0), 0},   // an empty probe meets nothing
      {Rect(400, 100, 10, 10), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(jigsaw::pickByBox(thumbs, 3, c.probe, full), c.picked) << c.probe.origin.x << ", " << c.probe.origin.y;

  // Placed (opacity 0), busy or shrunk to nothing: passed over for the next one.
  thumbs[1]->setOpacity(0);
  EXPECT_EQ(jigsaw::pickByBox(thumbs, 3, Rect(120, 90, 60, 10), full), 2);
  thumbs[1]->setOpacity(255);
  thumbs[1]->runAction(DelayTime::create(1));
  EXPECT_EQ(jigsaw::pickByBox(thumbs, 3, Rect(120, 90, 60, 10), full), 2);
  thumbs[2]->setScale(0);
  EXPECT_EQ(jigsaw::pickByBox(thumbs, 3, Rect(90, 90, 20, 20), full), 0);
  EXPECT_EQ(jigsaw::pickByBox(thumbs, 3, Rect(190, 90, 20, 20), full), 0) << "a thumb at scale 0 has no box";
  thumbs[3]->setOpacity(200);
  EXPECT_EQ(jigsaw::pickByBox(thumbs, 3, Rect(290, 90, 20, 20), full), 0);
  EXPECT_EQ(jigsaw::pickByBox(thumbs, 3, Rect(290, 90, 20, 20), jigsaw::PickOpacity::NonZero), 3);
}

// --- the queue's touch steps --------------------------------------------------------------------

// Three thumbs in a queue of two shown slots, each named after the piece it shows: thumb k shows
// piece 4 - k, so no thumb starts over its own piece.
class QueueTouches : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    installRecordingAudio();
    runScene(Scene::create());
    layer = Layer::create();
    director()->getRunningScene()->addChild(layer);
    hand = Hand_Indication::create();
    layer->addChild(hand, 100);
    for (int k = 1; k <= 3; ++k) {
      pieces[k] = Sprite::create("piece.png");  // 64 x 64
      pieces[k]->setPosition(places[k]);
      pieces[k]->setVisible(false);
      pieces[k]->setName(numbered("Jigsaw_%d", k));
      layer->addChild(pieces[k]);
      thumbs[k] = Sprite::create("thumb.png");
      thumbs[k]->setTag(k);
      thumbs[k]->setName(numbered("Jigsaw_%d", 4 - k));
      thumbs[k]->setPosition(k <= 2 ? slots[k] : kParked);
      thumbs[k]->setVisible(k <= 2);
      layer->addChild(thumbs[k], 1);
    }
    q.thumbs = thumbs;
    q.pieces = pieces;
    q.count = 3;
    q.slots = slots;
    q.shown = 2;
    q.dragging = &dragging;
    q.picked = &picked;
    q.placed = &placed;
    q.home = &home;
    q.hand = &hand;
    q.taken = [this](int k) { taken.push_back(k); };
    q.completed = [this] { ++completions; };
    clearTrace();
  }
  // Takes thumb k where it stands and lets it go at `at`.
  void dropAt(int k, Vec2 at) {
    ASSERT_EQ(jigsaw::began(q, thumbs[k]->getPosition()), k);
    jigsaw::moved(q, at - Vec2(0, q.lift));
    jigsaw::ended(q);
  }

  Layer* layer = nullptr;
  Hand_Indication* hand = nullptr;
  Sprite* thumbs[4] = {};
  Sprite* pieces[4] = {};
  const Vec2 places[4] = {{}, {300, 500}, {500, 500}, {700, 500}};
  const Vec2 slots[3] = {{}, {100, 300}, {100, 150}};
  bool dragging = false;
  int picked = 0, placed = 0;
  Vec2 home;
  std::vector<int> taken;
  int completions = 0;
  jigsaw::Queue q;
};

TEST_F(QueueTouches, ATouchTakesTheThumbUnderItWhichThenRidesAboveTheFinger) {
  EXPECT_EQ(jigsaw::began(q, Vec2(600, 100)), 0);
  EXPECT_FALSE(dragging);
  EXPECT_EQ(picked, 0);
  EXPECT_TRUE(taken.empty());
  EXPECT_TRUE(soundsPlayed().empty()) << "a touch on nothing plays nothing";

  EXPECT_EQ(jigsaw::began(q, slots[2] + Vec2(10, -10)), 2);
  EXPECT_TRUE(dragging);
  EXPECT_EQ(picked, 2);
  EXPECT_EQ(home, slots[2]);
  EXPECT_EQ(thumbs[2]->getLocalZOrder(), 100);
  EXPECT_EQ(taken, std::vector<int>{2});
  EXPECT_EQ(count(soundsPlayed(), "tap button.ogg"), 1);
  jigsaw::moved(q, Vec2(400, 200));
  EXPECT_EQ(thumbs[2]->getPosition(), Vec2(400, 280)) << "80 above the finger";

  // A thumb flying home cannot be taken; nothing follows a finger once the thumb is let go.
  jigsaw::ended(q);
  EXPECT_FALSE(dragging);
  EXPECT_EQ(jigsaw::began(q, thumbs[2]->getPosition()), 0);
  EXPECT_FALSE(dragging);
  const Vec2 flying = thumbs[2]->getPosition();
  jigsaw::moved(q, Vec2(600, 600));
  EXPECT_EQ(thumbs[2]->getPosition(), flying);
}

TEST_F(QueueTouches, AThumbLetGoOnItsOwnHiddenPieceFillsItAndTheQueueClosesUp) {
  // Thumb 1 shows piece 3.
  dropAt(1, places[3] + Vec2(49, 0));
  EXPECT_FALSE(dragging);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(thumbs[1]->getOpacity(), 0);
  EXPECT_TRUE(pieces[3]->isVisible());
  EXPECT_FLOAT_EQ(pieces[3]->getScale(), 0) << "it pops in from nothing";
  EXPECT_EQ(count(soundsPlayed(), "Puzzle Put.ogg"), 1);
  EXPECT_EQ(count(soundsPlayed(), "Put_Sound.ogg"), 0) << "a filled thumb does not fly home";
  EXPECT_EQ(thumbs[2]->getTag(), 1);
  EXPECT_EQ(thumbs[2]->getPosition(), slots[1]);
  EXPECT_TRUE(thumbs[3]->isVisible()) << "the third thumb comes into the second slot";
  EXPECT_EQ(thumbs[3]->getPosition(), slots[2]);
  tick();
  EXPECT_EQ(count(soundsPlayed(), "tool_particle.ogg"), 1) << "the hand's sparkle on the piece";
  advance(0.5);
  EXPECT_FLOAT_EQ(pieces[3]->getScale(), 1);
  EXPECT_EQ(completions, 0);
}

TEST_F(QueueTouches, AMissFliesHomeWithItsOwnZBackAndOnlyTheLastPieceCompletes) {
  struct Miss {
    const char* what;
    Vec2 at;
  } misses[] = {
      {"a neighbour's piece", places[1]},  // thumb 1 shows piece 3
      {"just too far from its own", places[3] + Vec2(51, 0)},
      {"nowhere near", Vec2(900, 100)},
  };
  for (const Miss& m : misses) {
    SCOPED_TRACE(m.what);
    clearTrace();
    dropAt(1, m.at);
    EXPECT_EQ(placed, 0);
    EXPECT_FALSE(dragging);
    EXPECT_EQ(thumbs[1]->getOpacity(), 255);
    EXPECT_EQ(count(soundsPlayed(), "Put_Sound.ogg"), 1);
    EXPECT_EQ(count(soundsPlayed(), "Puzzle Put.ogg"), 0);
    // Thumb 2 is taken while thumb 1 is still on its way: each keeps its own z-order.
    ASSERT_EQ(jigsaw::began(q, slots[2]), 2);
    advance(0.3);
    EXPECT_EQ(thumbs[1]->getPosition(), slots[1]);
    EXPECT_EQ(thumbs[1]->getLocalZOrder(), 1);
    EXPECT_EQ(thumbs[2]->getLocalZOrder(), 100);
    jigsaw::ended(q);  // let go where it was taken: it flies home
    advance(0.3);
    EXPECT_EQ(thumbs[2]->getLocalZOrder(), 1);
  }

  // Each thumb on its own piece, in queue order; the popup's completion runs once, at the last.
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(thumbs[k]->getTag(), 1) << "the thumb at the queue's head";
    dropAt(k, places[4 - k]);
    EXPECT_EQ(placed, k);
    EXPECT_EQ(completions, k == 3 ? 1 : 0);
  }
}

TEST_F(QueueTouches, TheFillsSparkleWaitsForItsDelayAndNeedsAHand) {
  const float delays[] = {0, 0.3f};
  for (float delay : delays) {
    SCOPED_TRACE(delay);
    pieces[1]->setVisible(false);
    thumbs[1]->setOpacity(255);
    clearTrace();
    jigsaw::fill(thumbs[1], pieces[1], hand, delay);
    EXPECT_EQ(thumbs[1]->getOpacity(), 0);
    EXPECT_TRUE(pieces[1]->isVisible());
    EXPECT_EQ(count(soundsPlayed(), "Puzzle Put.ogg"), 1);
    tick(int(std::lround(delay * 60)) - 1);
    EXPECT_EQ(count(soundsPlayed(), "tool_particle.ogg"), 0) << "not before its delay";
    tick(2);
    EXPECT_EQ(count(soundsPlayed(), "tool_particle.ogg"), 1);
  }
  clearTrace();
  pieces[2]->setVisible(false);
  jigsaw::fill(thumbs[2], pieces[2], nullptr, 0);
  tick(2);
  EXPECT_TRUE(pieces[2]->isVisible());
  EXPECT_EQ(count(soundsPlayed(), "tool_particle.ogg"), 0) << "no hand, no sparkle";
}

}  // namespace
