// The effect functions: the jelly wobble, the pulse, the pops and the finished picture's pulse (their
// shapes, total times, endless -1 and the rest scale taken at the call), the delayed particle burst
// with its sounds, and the three helpers no scene calls yet (tint, rocking rotation, the object hit
// test); the step sparkle a scene keeps, burst at once or after a wait.
#include <functional>
#include <string>

#include "common/effects.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/layer.h"
#include "qb/particles.h"

using namespace qb;

namespace {

// Drives each effect function on a plain node or layer and reads the outcome from the node itself:
// its scale, angle or colour, and how many actions still run on it. SetUp hangs a layer in a
// running scene and a node in that layer. The tests call an effect, step time with tick or
// advance, and compare the state at chosen moments, often a few frames either side of an expected
// end. The burst and sparkle tests use the layer as parent and also read the trace of played
// sounds, which they clear between table rows.
class EffectsTest : public GameTest {
 protected:
  // The base set-up has to run first, because the scene is handed to the director it prepares. The
  // node sits in the layer and the layer in the running scene, so stepping frames drives the
  // actions of both.
  void SetUp() override {
    GameTest::SetUp();
    runScene(Scene::create());
    layer_ = Layer::create();
    director()->getRunningScene()->addChild(layer_);
    node_ = Node::create();
    layer_->addChild(node_);
  }
  // Compares both axes with a small tolerance, since the scales come from float interpolation over
  // many frames.
  void expectScale(float sx, float sy) {
    EXPECT_NEAR(node_->getScaleX(), sx, 1e-4f);
    EXPECT_NEAR(node_->getScaleY(), sy, 1e-4f);
  }
  Layer* layer_ = nullptr;
  Node* node_ = nullptr;
};

TEST_F(EffectsTest, EffectsLastTheirWholeTime) {
  const struct {
    const char* name;
    std::function<void(Node*)> run;
    double seconds;
  } cases[] = {
      {"Jelly_effect 0.5 x2", [](Node* n) { Jelly_effect(n, 0.5f, 2); }, 3.0},
      {"Jelly_effect 0 x1", [](Node* n) { Jelly_effect(n, 0, 1); }, 1.0},
      {"Jelly_effect 0 x1 halves 0.3", [](Node* n) { Jelly_effect(n, 0, 1, 0.3f); }, 0.6},
      {"Jelly_effect 0.2 x2 halves 0.3", [](Node* n) { Jelly_effect(n, 0.2f, 2, 0.3f); }, 1.6},
      {"Scale_In_out 0 x1", [](Node* n) { Scale_In_out(n, 0, 1); }, 0.6},
      {"Scale_In_out 0.2 x3", [](Node* n) { Scale_In_out(n, 0.2f, 3); }, 2.0},
      {"Tint_Effect 0.3", [](Node* n) { Tint_Effect(n, 0.3f); }, 0.8},
      {"Rotation_of_Sprite 0.5 x2", [](Node* n) { Rotation_of_Sprite(n, 0.5f, 2); }, 4.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The node is shared by the rows, so leftovers of the last effect are cleared before the next
    // one takes its rest scale and angle from the node.
    node_->stopAllActions();
    node_->setScale(1.0f);
    node_->setRotation(0);
    c.run(node_);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u) << "one action per call";
    // Two frames short of the end, then three more: the second look falls one frame past it, so an
    // effect that is off by a few frames either way fails.
    advance(c.seconds - 2.0 / 60);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u) << "still running just before its end";
    advance(3.0 / 60);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u) << "done at its end";
    EXPECT_NEAR(node_->getScaleX(), 1.0f, 1e-4f);
    EXPECT_NEAR(node_->getScaleY(), 1.0f, 1e-4f);
  }
}

TEST_F(EffectsTest, JellyWobblesWithoutEndOnMinusOne) {
  Jelly_effect(node_, 0, -1);
  float minX = 10, maxX = 0, minY = 10, maxY = 0;
  // 1200 frames are 20 s. Frame numbers start at 0 and are checked after the tick, so frame 29 is
  // the state at 30/60 = 0.5 s.
  for (int frame = 0; frame < 60 * 20; ++frame) {
    tick();
    minX = std::min(minX, node_->getScaleX());
    maxX = std::max(maxX, node_->getScaleX());
    minY = std::min(minY, node_->getScaleY());
    maxY = std::max(maxY, node_->getScaleY());
    if (frame == 29) expectScale(1.1f, 0.9f);   // 0.5 s: widest
    if (frame == 59) expectScale(1.0f, 1.0f);   // 1.0 s: back
    if (frame == 629) expectScale(1.1f, 0.9f);  // 10.5 s
  }
  EXPECT_NEAR(maxX, 1.1f, 1e-4f);
  // The rest scale is met with a wider tolerance than the peak, as the lowest sample depends on
  // how close a frame falls to the turning point.
  EXPECT_NEAR(minX, 1.0f, 1e-2f);
  EXPECT_NEAR(minY, 0.9f, 1e-4f);
  EXPECT_NEAR(maxY, 1.0f, 1e-2f);
  EXPECT_EQ(node_->getNumberOfRunningActions(), 1u) << "the trailing wait is never reached";
}

// The pulse takes a fixed 0.1 off the scale it finds, 0.8 to 0.7 in 0.3 s, and returns in another
// 0.3 s.
TEST_F(EffectsTest, PulseShrinksAndComesBack) {
  node_->setScale(0.8f);
  Scale_In_out(node_, 0, 1);
  advance(0.3);
  expectScale(0.7f, 0.7f);
  advance(0.3);
  expectScale(0.8f, 0.8f);
  EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);

  Scale_In_out(node_, 0, -1);
  // 60.3 s is 100 passes of 0.6 s plus half a pass, so an endless pulse must stand at its smallest
  // here; any drift per pass would show.
  advance(60.3);
  expectScale(0.7f, 0.7f);
  EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
}

TEST_F(EffectsTest, JellyDuringAWobbleSettlesAtTheScaleOfTheCall) {
  node_->setScale(1.0f, 1.0f);
  Jelly_effect(node_, 0, 1);
  // A quarter of a second is half way through the widening, so the second call finds a scale
  // between 1.0 and 1.1 and takes that as its rest scale. Both wobbles are over after the next 2
  // s, and the node keeps the odd scale instead of returning to 1.
  advance(0.25);
  const float sx = node_->getScaleX(), sy = node_->getScaleY();
  EXPECT_GT(sx, 1.0f);
  Jelly_effect(node_, 0, 1);
  advance(2.0);
  EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
  expectScale(sx, sy);
}

// The pop of a placed piece (from scale 0) and of a tapped frame (from where it is): 1.1 times the
// given scale at 0.2 s, the scale itself at 0.4 s, then nothing runs; `then` runs once, at the end.
TEST_F(EffectsTest, PopsReachATenthMoreAndSettleOnTheGivenScale) {
  int calls = 0;
  // The target differs per axis, so a swapped or shared factor would show: the peak is 0.8 * 1.1 =
  // 0.88 by 1.2 * 1.1 = 1.32.
  const struct {
    const char* name;
    float start;
    std::function<void(Node*)> run;
    int calls;
  } cases[] = {
      {"Pop_In", 0.7f, [](Node* n) { Pop_In(n, 0.8f, 1.2f); }, 0},
      {"Pop", 0.5f, [](Node* n) { Pop(n, 0.8f, 1.2f); }, 0},
      {"Pop then", 0.5f, [&calls](Node* n) { Pop(n, 0.8f, 1.2f, [&calls] { ++calls; }); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    node_->stopAllActions();
    node_->setScale(c.start);
    c.run(node_);
    // Pop_In drops the scale to 0 within the call itself, whatever it was (0.7 here), while Pop
    // grows from the scale it finds.
    if (std::string(c.name) == "Pop_In") expectScale(0, 0);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    advance(0.2);
    expectScale(0.88f, 1.32f);
    EXPECT_EQ(calls, 0);
    advance(0.2);
    expectScale(0.8f, 1.2f);
    advance(2.0 / 60);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(calls, c.calls);
  }
  Pop_In(nullptr, 1, 1);  // a null node is ignored
  // With no node the callback is not run either: the count stays at the 1 left by the last row of
  // the table.
  Pop(nullptr, 1, 1, [&calls] { ++calls; });
  EXPECT_EQ(calls, 1);
}

// A finished picture's pulse: still for 0.1 s, then twice wider by a tenth and taller by a hundredth
// and back, ending on the given scale 0.9 s after the call.
TEST_F(EffectsTest, FinishedPulseSwellsTwiceWiderThanTallAndSettles) {
  // The start of 0.5 differs from the given scale, which shows that the first 0.1 s holds the
  // node's own scale and that the swell is measured from the arguments: 0.8 * 1.1 = 0.88 and 1.2 *
  // 1.01 = 1.212.
  node_->setScale(0.5f);
  Finished_Pulse(node_, 0.8f, 1.2f);
  advance(0.1);
  expectScale(0.5f, 0.5f);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    advance(0.2);
    expectScale(0.88f, 1.212f);
    advance(0.2);
    expectScale(0.8f, 1.2f);
  }
  advance(2.0 / 60);
  EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
  Finished_Pulse(nullptr, 1, 1);  // a null node is ignored
}

// The swing goes 10 degrees above the starting angle in the first second and 10 below it by the
// next, 30 to 40 to 20, so the angle at the call is the middle of the motion.
TEST_F(EffectsTest, RotationRocksAroundTheAngleAtTheCall) {
  node_->setRotation(30);
  Rotation_of_Sprite(node_, 0, 1);
  advance(1.0);
  EXPECT_NEAR(node_->getRotation(), 40.0f, 1e-3f);
  advance(1.0);
  EXPECT_NEAR(node_->getRotation(), 20.0f, 1e-3f);
}

TEST_F(EffectsTest, TintGoesGreyAndBack) {
  Tint_Effect(node_, 0.1f);
  // After the 0.1 s delay the grey is reached by 0.3 s. The effect lasts 0.5 s beyond its delay,
  // so the look at 0.7 s comes after its end at 0.6 s.
  advance(0.3);
  EXPECT_EQ(node_->getColor().r, 150);
  EXPECT_EQ(node_->getColor().g, 150);
  EXPECT_EQ(node_->getColor().b, 150);
  advance(0.4);
  EXPECT_EQ(node_->getColor().r, 255);
}

TEST_F(EffectsTest, ParticleBurstStartsAfterItsDelayWithItsSound) {
  writeAsset("burst.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>\n");
  // Sound 2 is the cheer and 1 the sparkle; 0 and a number outside the known ones, 3, burst in
  // silence.
  const struct {
    int sound;
    std::vector<std::string> sounds;
  } cases[] = {{2, {"cheer sound.ogg"}}, {1, {"tool_particle.ogg"}}, {0, {}}, {3, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("sound " + std::to_string(c.sound));
    clearTrace();
    ParticleSystem* burst = Particle_Use(layer_, "burst.plist", 0.23f, Vec2(512, 384), 2, c.sound);
    ASSERT_NE(burst, nullptr);
    ASSERT_FALSE(burst->isInert());
    EXPECT_EQ(burst->getParent(), layer_);
    EXPECT_EQ(burst->getLocalZOrder(), 2);
    EXPECT_EQ(burst->getPosition(), Vec2(512, 384));
    EXPECT_FLOAT_EQ(burst->getScale(), 1.0f);
    EXPECT_FALSE(burst->isActive());
    // The delay of 0.23 s lies between the two looks at 0.2 s and 0.25 s, so burst and sound must
    // both start inside that gap.
    advance(0.2);
    EXPECT_FALSE(burst->isActive());
    EXPECT_TRUE(soundsPlayed().empty());
    advance(0.05);
    EXPECT_TRUE(burst->isActive());
    EXPECT_EQ(soundsPlayed(), c.sounds);
    advance(5.0);
    EXPECT_EQ(burst->getParent(), layer_) << "the system stays after its burst";
  }
}

// A file that cannot be found still yields a system attached to the layer, and its sound still
// plays, so callers get a usable pointer. The null result belongs to a null parent.
TEST_F(EffectsTest, ParticleBurstFromAMissingFileIsInertButStaysQuiet) {
  ParticleSystem* burst = Particle_Use(layer_, "missing.plist", 0, Vec2(10, 10), 1, 1);
  ASSERT_NE(burst, nullptr);
  advance(0.1);
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"tool_particle.ogg"});
  EXPECT_EQ(burst->getParent(), layer_);
  EXPECT_EQ(Particle_Use(nullptr, "missing.plist", 0, Vec2(), 0, 1), nullptr);
}

TEST_F(EffectsTest, ObjectTouch) {
  // A direct child: its bounding box (scale included).
  node_->setContentSize(Size(100, 50));
  node_->setAnchorPoint(Vec2(0.5f, 0.5f));
  node_->setPosition(200, 200);
  // Scaled by 2, the 100 x 50 node covers x 100..300 and y 150..250. The corner (100, 150) counts
  // as a hit and x 99 does not.
  node_->setScale(2.0f);
  // A grandchild: a content-size box centred on its position, in the layer's space (unscaled).
  Node* holder = Node::create();
  holder->setPosition(300, 100);
  layer_->addChild(holder);
  Node* deep = Node::create();
  deep->setContentSize(Size(40, 20));
  deep->setAnchorPoint(Vec2(0.5f, 0.5f));
  deep->setPosition(50, 50);
  // The centre is 300 + 50, 100 + 50 = (350, 150), and the box stays 40 x 20, so x 330..370 and y
  // 140..160. At three times the size the miss at x 375 would be a hit.
  deep->setScale(3.0f);
  holder->addChild(deep);
  const struct {
    Node* object;
    Vec2 point;
    bool hit;
  } cases[] = {
      {node_, Vec2(200, 200), true},  {node_, Vec2(299, 249), true},  {node_, Vec2(301, 200), false},
      {node_, Vec2(100, 150), true},  {node_, Vec2(99, 150), false},  {deep, Vec2(350, 150), true},
      {deep, Vec2(369, 159), true},   {deep, Vec2(375, 150), false},  {deep, Vec2(350, 165), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(Object_Touch(layer_, c.object, c.point), c.hit);
  }
}

TEST_F(EffectsTest, TheStepSparkleWaitsParkedAndBurstsAtOnceOrAfterItsWait) {
  writeAsset("toolComplete.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>\n");
  ParticleSystem* sparkle = add_step_sparkle(layer_, 30);
  ASSERT_NE(sparkle, nullptr);
  ASSERT_FALSE(sparkle->isInert());
  EXPECT_EQ(sparkle->getParent(), layer_);
  EXPECT_EQ(sparkle->getLocalZOrder(), 30);
  EXPECT_EQ(sparkle->getPosition(), Vec2(1e8f, 1e8f));
  EXPECT_FALSE(sparkle->isActive());

  // The sparkle is still active from this burst when the first row of the table starts, so the row
  // also shows that a delayed call stops a running system at once.
  burst_step_sparkle(sparkle, Vec2(300, 200));
  EXPECT_EQ(sparkle->getPosition(), Vec2(300, 200));
  EXPECT_TRUE(sparkle->isActive());
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"tool_particle.mp3"});

  struct Case {
    float delay;
    bool stopSceneActions;
  } cases[] = {{0.4f, false}, {0.4f, true}, {0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.delay) + (c.stopSceneActions ? ", the scene's actions stopped" : ""));
    clearTrace();
    burst_step_sparkle_after(layer_, sparkle, Vec2(600, 100), c.delay);
    EXPECT_EQ(sparkle->getPosition(), Vec2(600, 100)) << "there at once";
    EXPECT_FALSE(sparkle->isActive()) << "stopped until the wait is over";
    // The wait runs as an action of the layer, not of the sparkle: stopping the layer's actions
    // cancels both the burst and its sound.
    if (c.stopSceneActions) layer_->stopAllActions();
    if (c.delay > 0) {
      advance(c.delay - 0.05);
      EXPECT_FALSE(sparkle->isActive());
    }
    // For a wait of 0.4 s this goes from 0.35 s to 0.45 s. A wait of 0 is not active on return
    // from the call either, and is given these 0.1 s to start.
    advance(0.1);
    EXPECT_EQ(sparkle->isActive(), !c.stopSceneActions);
    EXPECT_EQ(soundsPlayed().size(), c.stopSceneActions ? 0u : 1u);
    sparkle->stopSystem();
  }
}

}  // namespace
