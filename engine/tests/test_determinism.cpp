// A fixed-step run hashed to a known value: 200 nodes driven by seeded random actions, schedules and
// touches for 10 s of game time. Any change to the frame order, action timing, scheduling or random
// sources changes the hash; a change that is meant must update the constant below.
#include <gtest/gtest.h>

#include <cstring>

#include "qb/actions.h"
#include "qb/random.h"
#include "test_support.h"

using namespace qb;
using qb::test::EngineTest;

namespace {

// FNV-1a: each byte is xored in before the multiply, so the order of the bytes counts. The running
// hash comes in as h and goes out again, which lets calls be chained; with n = 0 it comes back
// unchanged.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Hashes a node before its children and the children in the order getChildren gives them, so a
// reshuffle of siblings alone changes the result. The floats go in as raw bytes: a difference in
// the last bit counts.
uint64_t hashTree(const Node* n, uint64_t h) {
  float v[5] = {n->getPositionX(), n->getPositionY(), n->getScaleX(), n->getScaleY(), n->getRotation()};
  h = fnv(h, v, sizeof v);
  uint8_t o = n->getOpacity();
  h = fnv(h, &o, 1);
  bool vis = n->isVisible();
  h = fnv(h, &vis, 1);
  for (const Node* c : n->getChildren()) h = hashTree(c, h);
  return h;
}

// Durations run from 0 to 2 s in steps of 0.05 s: a draw of 7 gives 0.35 s, and a draw of 0 an
// action of no length.
FiniteTimeAction* randomStep() {
  double t = Random::randInt(0, 40) / 20.0;
  switch (Random::randInt(0, 6)) {
    case 0: return MoveBy::create(t, Vec2(float(Random::randInt(-50, 50)), float(Random::randInt(-50, 50))));
    case 1: return JumpTo::create(t, Vec2(float(Random::randInt(0, 1024)), float(Random::randInt(0, 768))), 20, 2);
    case 2: return RotateBy::create(t, float(Random::randInt(-180, 180)));
    case 3: return FadeTo::create(t, Random::randInt(0, 255));
    case 4: return EaseBackOut::create(ScaleTo::create(t, Random::randFloat() * 2));
    case 5: return Blink::create(t, Random::randInt(1, 4));
    default: return DelayTime::create(t);
  }
}

uint64_t runOnce(EngineTest* test, Scene* scene, const std::function<void(int)>& tick) {
  // Reseeding makes the runs comparable. Setup, the stops below and the shuffle callbacks draw
  // from this one sequence, so one extra draw shifts whatever is drawn after it.
  Random::seed(20261226);
  std::vector<Node*> nodes;
  for (int i = 0; i < 200; ++i) {
    Node* n = Node::create();
    n->setContentSize(Size(40, 40));
    n->setPosition(float(Random::randInt(0, 1024)), float(Random::randInt(0, 768)));
    (i % 3 == 0 || nodes.empty() ? static_cast<Node*>(scene) : nodes[size_t(Random::randInt(0, int(nodes.size()) - 1))])
        ->addChild(n, Random::randInt(-2, 2));
    nodes.push_back(n);
    n->runAction(RepeatForever::create(Sequence::create({randomStep(), randomStep(), randomStep()})));
    if (i % 5 == 0) n->runAction(Repeat::create(Spawn::create({randomStep(), randomStep()}), 3));
    if (i % 7 == 0) {
      n->schedule([n](float) { n->setLocalZOrder(Random::randInt(-3, 3)); }, 0.25f, "shuffle");
    }
  }
  for (int frame = 0; frame < 600; ++frame) {
    // Hits frames 10, 60 and so on up to 560, twelve stops in all.
    if (frame % 50 == 10) nodes[size_t(Random::randInt(0, 199))]->stopAllActions();
    tick(1);
  }
  (void)test;
  return hashTree(scene, 14695981039346656037ull);
}

}  // namespace

class DeterminismTest : public EngineTest {};

TEST_F(DeterminismTest, FixedStepRunHashesToAKnownValue) {
  uint64_t first = runOnce(this, scene(), [this](int n) { tick(n); });
  // The hash starts at the scene, so nodes left from the first run would be counted in the second.
  scene()->removeAllChildren();
  tick();
  uint64_t second = runOnce(this, scene(), [this](int n) { tick(n); });
  EXPECT_EQ(first, second) << "the same seed must give the same run";
  // Catches a change that alters both runs alike, which comparing them with each other cannot
  // show.
  EXPECT_EQ(first, 0xcd5e8ee6eb3fc12full) << std::hex << "hash is 0x" << first;
}
