/*
 * Drives per-node timers through whole frames and checks on which frame each callback runs. Every
 * test puts a node on the running scene, schedules a callback under a key, then advances time with
 * tick or advance and compares call counts. The expected numbers rest on 60 frames to the second,
 * so a delay of 1 s is due on the 60th tick.
 */
#include <gtest/gtest.h>

#include "qb/node.h"
#include "test_support.h"

using namespace qb;
using qb::test::EngineTest;

class SchedulerTest : public EngineTest {
 protected:
  Node* onStage() {
    Node* n = Node::create();
    scene()->addChild(n);
    return n;
  }
};

TEST_F(SchedulerTest, OnceFiresAfterItsDelayAndOnlyOnce) {
  Node* n = onStage();
  int calls = 0;
  n->scheduleOnce([&](float) { ++calls; }, 2.0f, "KeyBackOn");
  tick(119);
  EXPECT_EQ(calls, 0);
  tick(1);
  EXPECT_EQ(calls, 1);
  tick(200);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(n->isScheduled("KeyBackOn"));
}

TEST_F(SchedulerTest, ReschedulingAPendingKeyRestartsItsCountdownWithoutASecondCall) {
  Node* n = onStage();
  int calls = 0;
  n->scheduleOnce([&](float) { ++calls; }, 1.0f, "ChangeScene");
  tick(30);
  // Half of the first countdown has passed here. Without the restart the call would come 30 ticks
  // later; with it, 59 ticks still give nothing and the 60th fires.
  n->scheduleOnce([&](float) { ++calls; }, 1.0f, "ChangeScene");
  tick(59);
  EXPECT_EQ(calls, 0);  // the countdown started again at the second call
  tick(1);
  EXPECT_EQ(calls, 1);
  tick(120);
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, RepeatingWithFirstDelayIntervalAndCount) {
  Node* n = onStage();
  std::vector<uint64_t> frames;
  // First call after 1 s, then every 0.5 s, 2 more times.
  n->schedule([&](float) { frames.push_back(director()->getTotalFrames()); }, 0.5f, 2, 1.0f, "r");
  // Read before any tick, so the differences below count frames from the moment of scheduling: 60,
  // then 30 more for each 0.5 s repeat.
  uint64_t start = director()->getTotalFrames();
  tick(300);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0] - start, 60u);
  EXPECT_EQ(frames[1] - start, 90u);
  EXPECT_EQ(frames[2] - start, 120u);
}

TEST_F(SchedulerTest, EveryFrameAndUnschedule) {
  Node* n = onStage();
  int calls = 0;
  n->schedule([&](float dt) {
    EXPECT_NEAR(dt, kDt, 1e-6);
    ++calls;
  }, "viewScale");
  tick(10);
  EXPECT_EQ(calls, 10);
  n->unschedule("viewScale");
  tick(10);
  EXPECT_EQ(calls, 10);
}

TEST_F(SchedulerTest, MemberFunctionKeysAreDistinctPerMember) {
  struct Room : Node {
    int a = 0, b = 0;
    void KeyBackOn(float) { ++a; }
    void Touch_Enable(float) { ++b; }
  };
  auto* r = new Room();
  r->autorelease();
  scene()->addChild(r);
  r->scheduleOnce(&Room::KeyBackOn, 0.5f);
  r->scheduleOnce(&Room::Touch_Enable, 0.5f);
  // No tick has run since the first request, so a lasting duplicate would make a equal 2.
  r->scheduleOnce(&Room::KeyBackOn, 0.5f);  // replaces, does not add
  EXPECT_TRUE(r->isScheduled(&Room::KeyBackOn));
  tick(30);
  EXPECT_EQ(r->a, 1);
  EXPECT_EQ(r->b, 1);
}

TEST_F(SchedulerTest, CallbackMayUnscheduleOthersOrRemoveItsNode) {
  Node* n = onStage();
  Node* m = onStage();
  int mCalls = 0;
  m->schedule([&](float) { ++mCalls; }, "m");
  n->scheduleOnce([&](float) {
    m->unscheduleAllCallbacks();
    n->removeFromParent();  // releases n from within its own callback
  }, 0.1f, "kill");
  tick(20);
  // 0.1 s is about 6 frames. The bound leaves room for one more, so the test does not depend on
  // rounding or on which node ticks first.
  EXPECT_LE(mCalls, 7);
  int before = mCalls;
  tick(5);
  EXPECT_EQ(mCalls, before);
}

TEST_F(SchedulerTest, SchedulesPauseWhileTheSceneIsCoveredAndKeepTheRemainingTime) {
  Node* n = onStage();
  int calls = 0;
  n->scheduleOnce([&](float) { ++calls; }, 1.0f, "tail");
  tick(30);
  director()->pushScene(Scene::create());
  tick(300);
  EXPECT_EQ(calls, 0);
  director()->popScene();
  tick(1);   // the pop is applied at the end of this frame
  tick(28);  // the push frame itself ticked once: 0.5 s + 1 frame had passed
  EXPECT_EQ(calls, 0);
  // 30 ticks before the push, 1 in the push frame and 28 after the pop make 59; this is the 60th.
  tick(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, ACallableFromAnotherClassCanBeScheduled) {
  // A pop function that needs no object of its class, scheduled on another node.
  static int pops = 0;
  // A local struct cannot use the test's automatic variables, which is why the counter is static.
  struct Twin {
    static void ChangeScene(float) { ++pops; }
  };
  Node* n = onStage();
  n->scheduleOnce(&Twin::ChangeScene, 2.0f, "Twin::ChangeScene");
  advance(2.0);
  EXPECT_EQ(pops, 1);
}
