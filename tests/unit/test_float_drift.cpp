// The floating drift: four relative moves of 5..10 units (right, up, left, down, 1 or 2 s each) and
// a move home in 0.5 s, repeated with the same draws; stop() ends only the drift; start() again from
// the home sets it off anew.
#include <algorithm>
#include <cmath>

#include "common/float_drift.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/random.h"

using namespace qb;

namespace {

// Follows a drifting sprite frame by frame and measures its offset from home. start takes the
// sprite and its home, drifting tells whether the endless motion is on, and stop ends it while the
// sprite's other actions go on. The first test bounds the path over several random seeds; the
// second checks stopping, moving the sprite by hand and starting anew.
class FloatDriftTest : public MechanismTest {};

TEST_F(FloatDriftTest, ItBobsWithinTenUnitsOfItsHomeAndComesBackEveryCycle) {
  const Vec2 home(300, 200);
  for (int seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    Random::seed(uint64_t(seed));
    Sprite* thing = add("thing.png", home);
    ASSERT_NE(float_drift::start(thing, home), nullptr);
    EXPECT_TRUE(float_drift::drifting(thing));
    float maxX = 0, maxY = 0, minX = 0, minY = 0;
    int atHome = 0;
    // 30 s hold at least three full cycles, as the longest is 4 * 2 + 0.5 = 8.5 s.
    for (int frame = 0; frame < 60 * 30; ++frame) {
      tick();
      const Vec2 off = thing->getPosition() - home;
      maxX = std::max(maxX, off.x);
      maxY = std::max(maxY, off.y);
      minX = std::min(minX, off.x);
      minY = std::min(minY, off.y);
      // Adds 1 for each frame spent within a hundredth of a unit of home.
      atHome += off.length() < 0.01f;
    }
    EXPECT_GE(maxX, 5 - 0.01f);
    EXPECT_LE(maxX, 10 + 0.01f) << "right by a, 5..10";
    EXPECT_GE(maxY, 0);
    EXPECT_LE(maxY, 10 + 0.01f);
    EXPECT_GE(minX, -5 - 0.01f) << "left by c after right by a: at most 5 past home";
    EXPECT_GE(minY, -5 - 0.01f);
    EXPECT_GE(atHome, 3) << "a cycle of 4.5..8.5 s ends at home";
    EXPECT_TRUE(float_drift::drifting(thing)) << "without end";
    thing->removeFromParent();
  }
}

TEST_F(FloatDriftTest, StopEndsOnlyTheDriftAndAFreshStartLeavesFromTheHome) {
  const Vec2 home(100, 100);
  Sprite* thing = add("thing.png", home);
  float_drift::start(thing, home);
  // An unrelated turn of 5 s, still running when the drift is stopped at 0.5 s.
  thing->runAction(RotateBy::create(5, 90));
  advance(0.5);
  float_drift::stop(thing);
  EXPECT_FALSE(float_drift::drifting(thing));
  EXPECT_EQ(thing->getNumberOfRunningActions(), 1u) << "the turn goes on";
  thing->setPosition(400, 400);
  advance(3.0);
  EXPECT_EQ(thing->getPosition(), Vec2(400, 400)) << "held where it was put";
  thing->setPosition(home);
  float_drift::start(thing, home);
  // The first move lasts at least 1 s, so at 0.2 s the sprite can have gone right but not yet up.
  advance(0.2);
  const Vec2 off = thing->getPosition() - home;
  EXPECT_GT(off.x, 0) << "first to the right";
  EXPECT_LE(off.x, 10);
  EXPECT_FLOAT_EQ(off.y, 0);
  // A null sprite is accepted by all three functions.
  float_drift::stop(nullptr);
  EXPECT_EQ(float_drift::start(nullptr, home), nullptr);
  EXPECT_FALSE(float_drift::drifting(nullptr));
}

}  // namespace
