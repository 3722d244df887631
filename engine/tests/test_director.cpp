/*
 * Drives the director through whole frames and checks its scene stack, its input switch and its
 * frame loop. Scenes are built by makeScene, which names them through a labelled layer, and
 * stackNames reads the names back from the bottom of the stack to the top. A push, pop or replace
 * is a request that takes effect during a tick, so the tests tick before they expect a new stack.
 * Time is counted in ticks too, 60 to the second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qb/director.h"
#include "qb/layer.h"
#include "test_support.h"

using namespace qb;
using qb::test::EngineTest;

namespace {

struct Screen : Layer {
  std::string label;
  std::string className() const override { return label; }
};

// The label is set on the layer, yet stackNames asks the scene: the expected names rely on a scene
// with such a layer reporting the layer's className. The fixture's own scene has none and reports
// "Scene".
Scene* makeScene(const std::string& name) {
  Scene* s = Scene::create();
  auto* l = new Screen();
  l->init();
  l->label = name;
  s->addChild(l);
  // Gives up the reference that came with new; the scene holds the layer from here on.
  l->release();
  return s;
}

std::vector<std::string> stackNames() {
  std::vector<std::string> out;
  for (Scene* s : Director::getInstance()->getSceneStack()) out.push_back(s->className());
  return out;
}

}  // namespace

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, StackOperationsApplyAtTheEndOfTheFrame) {
  director()->replaceScene(makeScene("A"));
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"Scene"}));
  tick();
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"A"}));
  director()->pushScene(makeScene("P"));
  // Two requests in one frame are both kept and applied in the order they were made, P below Q.
  director()->pushScene(makeScene("Q"));
  tick();
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"A", "P", "Q"}));
  director()->replaceScene(makeScene("R"));  // replaces only the top
  tick();
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"A", "P", "R"}));
  director()->popScene();
  director()->popScene();
  director()->popScene();  // the last scene stays
  tick();
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"A"}));
}

TEST_F(DirectorTest, ASequenceStartedWithAPushTicksOnceBeforeTheSwitch) {
  // A schedule due in the push frame runs before the covered scene pauses.
  Node* n = Node::create();
  scene()->addChild(n);
  int head = 0;
  // With no delay it is due in the very next tick, the same one that carries out the push.
  n->scheduleOnce([&](float) { ++head; }, 0.0f, "head");
  director()->pushScene(makeScene("Popup"));
  tick();
  EXPECT_EQ(head, 1);
  EXPECT_TRUE(scene()->isCovered());
}

TEST_F(DirectorTest, PoppedSceneIsReleasedAndItsPendingWorkNeverRuns) {
  Scene* popup = makeScene("Popup");
  int ran = 0;
  Node* n = Node::create();
  popup->addChild(n);
  n->scheduleOnce([&](float) { ++ran; }, 0.5f, "late");
  director()->pushScene(popup);
  tick();
  // Keeps the popup readable after the pop, so that its count and running state can be checked.
  popup->retain();
  director()->popScene();
  tick();
  EXPECT_EQ(popup->getReferenceCount(), 1u);  // only ours: the director let go of it
  EXPECT_FALSE(popup->isRunning());
  popup->release();
  // 60 ticks are 1 s, well past the 0.5 s at which the callback was due.
  tick(60);
  EXPECT_EQ(ran, 0);
}

TEST_F(DirectorTest, FadeSwitchesInputOffAndOnAndTheNewSceneEntersAtItsStart) {
  Scene* next = makeScene("Map");
  Node* n = Node::create();
  next->addChild(n);
  int timeline = 0;
  n->scheduleOnce([&](float) { ++timeline; }, 0.5f, "during");
  director()->replaceScene(TransitionFade::create(1.0f, next));
  tick();
  EXPECT_TRUE(director()->isInTransition());
  EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
  EXPECT_EQ(director()->getRunningScene()->className(), "Map");
  advance(0.5);
  // The half second is counted from the scene's entry at the start of the fade, not from the
  // fade's end.
  EXPECT_EQ(timeline, 1);  // the incoming scene's timeline runs during the fade
  // A freeze made during the fade is lifted when the fade ends.
  director()->getEventDispatcher()->setEnabled(false);
  // Brings the fade to its full 1.0 s. Its end switches input on outright and does not restore the
  // state set just above.
  advance(0.5);
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

TEST_F(DirectorTest, PauseStopsTicksAndStopAnimationStopsFrames) {
  Node* n = Node::create();
  scene()->addChild(n);
  int calls = 0;
  n->schedule([&](float) { ++calls; }, "f");
  director()->pause();
  tick(5);
  EXPECT_EQ(calls, 0);
  director()->resume();
  tick(1);
  // One call, not six: the ticks spent in pause are not made up for.
  EXPECT_EQ(calls, 1);
  director()->stopAnimation();
  // Unlike pause, which is checked through the callbacks, a stopped animation must not even count
  // frames.
  uint64_t frames = director()->getTotalFrames();
  tick(5);
  EXPECT_EQ(director()->getTotalFrames(), frames);
  director()->startAnimation();
  tick(1);
  EXPECT_EQ(calls, 2);
}

TEST_F(DirectorTest, MainThreadQueueRunsAtTheNextFrame) {
  int ran = 0;
  director()->performInMainThread([&] { ++ran; });
  // The job waits for the frame even though it was queued from the test's own thread.
  EXPECT_EQ(ran, 0);
  tick();
  EXPECT_EQ(ran, 1);
}

TEST_F(DirectorTest, ViewAndGlCoordinatesFlipY) {
  // The window is 768 high, so y becomes 768 - y and x stays: 0 turns into 768 and back.
  EXPECT_EQ(director()->convertToGL(Vec2(10, 0)), Vec2(10, 768));
  EXPECT_EQ(director()->convertToUI(Vec2(10, 768)), Vec2(10, 0));
  EXPECT_EQ(director()->getWinSize(), Size(1024, 768));
}
