// Tests of the concrete actions: exact endpoints, mid values, the composites' start/update/stop
// order, zero-length steps, the running count as a busy guard, huge repeat counts, and callbacks
// that remove their node or stop its actions while a sequence runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qb/actions.h"
#include "test_support.h"

namespace qb {
namespace {

using test::EngineTest;

// Lines of what the probes saw, stamped with the frame they happened in.
struct Recorder {
  std::vector<std::string> lines;
  int frame = 0;
  // A line reads like "start a@6", so one comparison of the list checks what happened, in which
  // order and in which frame.
  void add(const std::string& what) { lines.push_back(what + "@" + std::to_string(frame)); }
};

// A custom interval action the way the game writes one (its sound action): it records its start,
// its final update and its stop, and counts its updates.
class Probe : public ActionInterval {
 public:
  static Probe* create(double duration, std::string name, Recorder* rec) {
    auto* p = new Probe();
    p->initWithDuration(duration);
    p->name_ = std::move(name);
    p->rec_ = rec;
    p->autorelease();
    return p;
  }
  Probe* clone() const override { return create(duration_, name_, rec_); }
  // Runs like the original but adds an apostrophe to the name, so the log tells a reversed probe
  // from its source.
  Probe* reverse() const override { return create(duration_, name_ + "'", rec_); }
  void startWithTarget(Node* target) override {
    ActionInterval::startWithTarget(target);
    rec_->add("start " + name_);
  }
  void update(double t) override {
    lastT = t;
    ++updates;
    // The comparison is exact on purpose: a final update with 0.9999 would leave no "end" line, so
    // the expected logs also prove that the last progress value is exactly 1.
    if (t == 1.0) rec_->add("end " + name_);
  }
  void stop() override {
    rec_->add("stop " + name_);
    ActionInterval::stop();
  }
  // Stays at -1 until the first update arrives.
  double lastT = -1;
  int updates = 0;

 private:
  std::string name_;
  Recorder* rec_ = nullptr;
};

class ActionsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    node_ = Node::create();
    scene()->addChild(node_);
  }
  // Steps n frames, stamping the recorder with each frame's number (the first is 1).
  void frames(int n) {
    // The frame number rises before the tick, so events inside the first tick carry 1, while those
    // raised directly by runAction() before it carry 0.
    for (int i = 0; i < n; ++i) {
      ++rec_.frame;
      tick();
    }
  }
  Node* addNode() {
    Node* n = Node::create();
    scene()->addChild(n);
    return n;
  }
  size_t running() const { return node_->getNumberOfRunningActions(); }

  Node* node_ = nullptr;
  Recorder rec_;
};

// --- endpoints --------------------------------------------------------------------------------

struct EndCase {
  const char* name;
  std::function<void(Node*)> setUp;
  // A factory rather than an action, because each case is run once per wrapper and needs a fresh
  // object every time.
  std::function<ActionInterval*()> make;
  std::function<void(const Node*)> expect;
};

// The expectations compare floats exactly. From a start such as 13.7, computing start + (end -
// start) can round to a neighbour of the end value, and a case would then fail.
const std::vector<EndCase>& endCases() {
  static const std::vector<EndCase> cases = {
      {"MoveTo", [](Node* n) { n->setPosition(13.7f, -2.1f); },
       [] { return MoveTo::create(0.3, Vec2(475, 185)); },
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(475, 185)); }},
      {"MoveTo 0 s (parking)", [](Node* n) { n->setPosition(13.7f, -2.1f); },
       [] { return MoveTo::create(0, Vec2(1e8f, 1e8f)); },
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(1e8f, 1e8f)); }},
      {"MoveBy", [](Node* n) { n->setPosition(13.7f, -2.1f); },
       [] { return MoveBy::create(0.3, Vec2(0.1f, -0.7f)); },
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(13.7f, -2.1f) + Vec2(0.1f, -0.7f)); }},
      {"JumpTo up", [](Node* n) { n->setPosition(646, 210); },
       [] { return JumpTo::create(0.3, Vec2(566.3f, 360.1f), 40, 1); },
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(566.3f, 360.1f)); }},
      {"JumpTo negative height", [](Node* n) { n->setPosition(646, 210); },
       [] { return JumpTo::create(0.3, Vec2(60, -30), -20, 3); },
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(60, -30)); }},
      {"JumpTo zero height", [](Node* n) { n->setPosition(646, 210); },
       [] { return JumpTo::create(0.2, Vec2(1.1f, 2.2f), 0, 2); },
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(1.1f, 2.2f)); }},
      {"JumpBy in place", [](Node* n) { n->setPosition(12.3f, 45.6f); },
       [] { return JumpBy::create(0.5, Vec2::ZERO, 5, 2); },
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(12.3f, 45.6f)); }},
      {"JumpBy 0 height with a displacement", [](Node* n) { n->setPosition(12.3f, 45.6f); },
       [] { return JumpBy::create(0.1, Vec2(0, -5), 0, 1); },
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(12.3f, 45.6f - 5)); }},
      {"ScaleTo from 0", [](Node* n) { n->setScale(0); }, [] { return ScaleTo::create(0.3, 1.1f); },
       [](const Node* n) {
         EXPECT_EQ(n->getScaleX(), 1.1f);
         EXPECT_EQ(n->getScaleY(), 1.1f);
       }},
      {"ScaleTo x and y", [](Node* n) { n->setScale(0.37f, 1.3f); },
       [] { return ScaleTo::create(0.3, 1.0f, 0.0f); },
       [](const Node* n) {
         EXPECT_EQ(n->getScaleX(), 1.0f);
         EXPECT_EQ(n->getScaleY(), 0.0f);
       }},
      {"ScaleBy", [](Node* n) { n->setScale(0.7f, 0.3f); }, [] { return ScaleBy::create(0.2, 1.1f, 0.9f); },
       [](const Node* n) {
         // The expected value is the same float product of start and factor; a decimal literal
         // such as 0.77f could differ from it in the last bit.
         EXPECT_EQ(n->getScaleX(), 0.7f * 1.1f);
         EXPECT_EQ(n->getScaleY(), 0.3f * 0.9f);
       }},
      {"RotateTo 720 (no shortest turn)", [](Node* n) { n->setRotation(33.3f); },
       [] { return RotateTo::create(0.2, 720); },
       [](const Node* n) { EXPECT_EQ(n->getRotation(), 720.0f); }},
      {"RotateTo negative", [](Node* n) { n->setRotation(90); }, [] { return RotateTo::create(0.1, -20); },
       [](const Node* n) { EXPECT_EQ(n->getRotation(), -20.0f); }},
      {"RotateBy", [](Node* n) { n->setRotation(-5.1f); }, [] { return RotateBy::create(0.2, 20.3f); },
       [](const Node* n) { EXPECT_EQ(n->getRotation(), -5.1f + 20.3f); }},
      {"FadeTo", [](Node* n) { n->setOpacity(255); }, [] { return FadeTo::create(0.3, 100); },
       [](const Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
      {"FadeTo one step", [](Node* n) { n->setOpacity(254); }, [] { return FadeTo::create(0.3, 250); },
       [](const Node* n) { EXPECT_EQ(n->getOpacity(), 250); }},
      {"FadeTo 0 s", [](Node* n) { n->setOpacity(200); }, [] { return FadeTo::create(0, 0); },
       [](const Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
      {"FadeTo clamps", [](Node* n) { n->setOpacity(3); }, [] { return FadeTo::create(0.1, 300); },
       [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
      {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.1); },
       [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
      {"FadeOut", [](Node* n) { n->setOpacity(252); }, [] { return FadeOut::create(0.5); },
       [](const Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
      {"TintTo", [](Node* n) { n->setColor(Color3B::WHITE); },
       [] { return TintTo::create(0.3, 120, 120, 120); },
       [](const Node* n) { EXPECT_EQ(n->getColor(), Color3B(120, 120, 120)); }},
  };
  return cases;
}

// Crosses every end case with every wrapper. The back curves leave the range 0 to 1 on their way
// and the bounce curves turn round several times, yet each has to deliver exactly 1 at the end, or
// the landing value would be off.
TEST_F(ActionsTest, EveryActionLandsExactlyOnItsEndPlainOrEased) {
  using Wrap = std::function<ActionInterval*(ActionInterval*)>;
  const std::vector<std::pair<const char*, Wrap>> wraps = {
      {"plain", [](ActionInterval* a) { return a; }},
      {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }},
      {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }},
      {"bounce in", [](ActionInterval* a) { return EaseBounceIn::create(a); }},
      {"bounce out", [](ActionInterval* a) { return EaseBounceOut::create(a); }},
  };
  for (const auto& [wrapName, wrap] : wraps) {
    for (const EndCase& c : endCases()) {
      SCOPED_TRACE(std::string(c.name) + ", " + wrapName);
      Node* n = addNode();
      c.setUp(n);
      n->runAction(wrap(c.make()));
      // At 60 ticks per second 0.5 s takes 30 ticks, so 31 cover the longest case with one to
      // spare.
      frames(31);  // every case lasts at most 0.5 s
      EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
      c.expect(n);
      n->removeFromParent();
    }
  }
}

TEST_F(ActionsTest, MidValuesFollowTheCurve) {
  struct Mid {
    const char* name;
    std::function<void(Node*)> setUp;
    // Built together with the table, since each case here is started only once.
    ActionInterval* action;
    double t;
    std::function<void(const Node*)> expect;
  };
  // The expected values follow from start + delta * t. For the second of two hops, t = 0.75 gives
  // x = 10 + 40 * 0.75 = 40, and the hop is at its own middle, so y = 20 + 5 = 25. The tint at
  // 0.25 gives red 0 + 25, green unchanged and blue 255 - 50 = 205.
  const std::vector<Mid> cases = {
      {"MoveBy half", [](Node* n) { n->setPosition(10, 20); }, MoveBy::create(1, Vec2(100, -50)), 0.5,
       [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(60, -5)); }},
      {"JumpBy negative hop dips at its middle", [](Node* n) { n->setPosition(10, 20); },
       JumpBy::create(1, Vec2::ZERO, -20, 1), 0.5, [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10, 0)); }},
      {"JumpBy second of two hops peaks at 3/4", [](Node* n) { n->setPosition(10, 20); },
       JumpBy::create(1, Vec2(40, 0), 5, 2), 0.75, [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(40, 25)); }},
      {"JumpBy zero height slides", [](Node* n) { n->setPosition(10, 20); },
       JumpBy::create(1, Vec2(50, 10), 0, 3), 0.5, [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(35, 25)); }},
      {"JumpTo with no hop count moves straight", [](Node* n) { n->setPosition(0, 0); },
       JumpTo::create(1, Vec2(100, 100), 30, 0), 0.5, [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(50, 50)); }},
      {"RotateTo 720 turns through 360", [](Node* n) { n->setRotation(0); }, RotateTo::create(1, 720), 0.5,
       [](const Node* n) { EXPECT_EQ(n->getRotation(), 360.0f); }},
      {"ScaleBy multiplies the start", [](Node* n) { n->setScale(2, 4); }, ScaleBy::create(1, 2, 0.5f), 0.5,
       [](const Node* n) {
         // x runs from 2 to 2 * 2 = 4 and y from 4 to 4 * 0.5 = 2, so both pass through 3 halfway.
         EXPECT_EQ(n->getScaleX(), 3.0f);
         EXPECT_EQ(n->getScaleY(), 3.0f);
       }},
      {"FadeTo rounds to the nearest byte", [](Node* n) { n->setOpacity(0); }, FadeTo::create(1, 255), 0.5,
       [](const Node* n) { EXPECT_EQ(n->getOpacity(), 128); }},
      {"TintTo per channel", [](Node* n) { n->setColor(Color3B(0, 100, 255)); },
       TintTo::create(1, Color3B(100, 100, 55)), 0.25,
       [](const Node* n) { EXPECT_EQ(n->getColor(), Color3B(25, 100, 205)); }},
      {"back-out overshoot is applied, bytes clamp", [](Node* n) { n->setOpacity(0); },
       EaseBackOut::create(FadeTo::create(1, 255)), 0.5,
       [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
      {"back-out scale overshoots", [](Node* n) { n->setScale(0); }, EaseBackOut::create(ScaleTo::create(1, 1)),
       0.5, [](const Node* n) { EXPECT_GT(n->getScaleX(), 1.0f); }},
  };
  for (const Mid& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = addNode();
    c.setUp(n);
    // Started and updated by hand, without the scene's ticks, so t is exactly the progress the
    // action sees.
    c.action->startWithTarget(n);
    c.action->update(c.t);
    c.expect(n);
  }
}

TEST(EaseCurves, EndsAreExactAndMiddlesFollowTheirCurve) {
  Recorder rec;
  struct Curve {
    const char* name;
    std::function<ActionEase*(ActionInterval*)> make;
    double mid;  // the eased value at t = 0.5
  };
  // An "out" curve is its "in" curve turned round, out(t) = 1 - in(1 - t), so at 0.5 each pair
  // adds up to 1: 0.234375 + 0.765625. The back pair lies outside the range 0 to 1.
  const std::vector<Curve> curves = {
      {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }, -0.0876975},
      {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }, 1.0876975},
      {"bounce in", [](ActionInterval* a) { return EaseBounceIn::create(a); }, 0.234375},
      {"bounce out", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.765625},
  };
  for (const Curve& c : curves) {
    SCOPED_TRACE(c.name);
    // The probe stands in as the inner action, so its lastT is the progress the easing passes on.
    Probe* p = Probe::create(1, "p", &rec);
    ActionEase* e = c.make(p);
    e->update(0.0);
    // The ends are compared exactly and only the middle with a tolerance, because an inner action
    // lands on its end value only when it is given exactly 1.
    EXPECT_EQ(p->lastT, 0.0);
    e->update(1.0);
    EXPECT_EQ(p->lastT, 1.0);
    e->update(0.5);
    EXPECT_NEAR(p->lastT, c.mid, 1e-6);
  }
  // Reversing an ease reverses the inner action, which keeps its length here, and swaps the "in"
  // curve for the "out" curve or the other way round.
  EXPECT_EQ(EaseBackOut::create(DelayTime::create(1))->reverse()->getInnerAction()->getDuration(), 1.0);
  EXPECT_NE(dynamic_cast<EaseBackIn*>(EaseBackOut::create(DelayTime::create(1))->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<EaseBounceOut*>(EaseBounceIn::create(DelayTime::create(1))->reverse()), nullptr);
  // This test has no fixture behind it, so it empties the pool of autoreleased actions itself.
  AutoreleasePool::instance().drain();
}

// --- side by side ------------------------------------------------------------------------------

TEST_F(ActionsTest, LaterAddedActionWinsEachTickAndByActsOnItsOwnStart) {
  node_->setPosition(0, 0);
  // Both moves write absolute positions in every tick. After 15 ticks (0.25 s) the first alone
  // would give (150, 0) and the second gives (0, 150); the second is applied last and stays.
  node_->runAction(MoveTo::create(1.0, Vec2(600, 0)));
  node_->runAction(MoveTo::create(0.5, Vec2(0, 300)));
  frames(15);
  EXPECT_NEAR(node_->getPositionX(), 0, 1e-3);  // the second move overrides the first
  EXPECT_NEAR(node_->getPositionY(), 150, 0.1);
  frames(15);
  EXPECT_EQ(node_->getPosition(), Vec2(0, 300));
  EXPECT_EQ(running(), 1u);
  frames(15);  // the first move is alone again and applies its own absolute value
  // After 45 ticks the first move has run 0.75 s of its second: 600 * 0.75 = 450. It kept its own
  // progress all the time it was being overridden.
  EXPECT_NEAR(node_->getPositionX(), 450, 0.1);
  EXPECT_NEAR(node_->getPositionY(), 0, 1e-3);

  // A "by" move is start + delta * t: a position set while it runs is overridden, not added to.
  Node* n = addNode();
  n->setPosition(100, 100);
  n->runAction(MoveBy::create(0.5, Vec2(50, 0)));
  frames(10);
  n->setPosition(1000, 1000);
  frames(20);
  // The start (100, 100) captured by runAction() plus (50, 0); the detour to (1000, 1000) leaves
  // no trace.
  EXPECT_EQ(n->getPosition(), Vec2(150, 100));
}

// --- sequence -----------------------------------------------------------------------------------

TEST_F(ActionsTest, SequenceStartsEachStepWhenReachedAndStopsItBeforeTheNext) {
  node_->runAction(Sequence::create(Probe::create(0.1, "a", &rec_), Probe::create(0, "b", &rec_),
                                    Probe::create(0.1, "c", &rec_), nullptr));
  EXPECT_EQ(rec_.lines, (std::vector<std::string>{"start a@0"}));  // the first step starts at run
  // The steps total 0.2 s, which is 12 ticks, so the sequence still has to be running after 11.
  frames(11);
  EXPECT_EQ(running(), 1u);
  frames(1);
  // Tick 6 ends "a", runs the whole of "b" and starts "c". No frame is lost between steps, so "c"
  // ends at 12 rather than at 13 or 14. Each step is also stopped before the next one starts.
  const std::vector<std::string> expected = {"start a@0", "end a@6",  "stop a@6", "start b@6",
                                             "end b@6",   "stop b@6", "start c@6", "end c@12",
                                             "stop c@12"};
  EXPECT_EQ(rec_.lines, expected);
  EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, SequenceStepCapturesItsStartValuesWhenReached) {
  node_->setPosition(0, 0);
  node_->setRotation(10);
  // The timeline in ticks: the delay ends at 30, the move at 60, the relative rotation at 75 and
  // the absolute one at 90.
  node_->runAction(Sequence::create({DelayTime::create(0.5), MoveBy::create(0.5, Vec2(10, 0)),
                                     RotateBy::create(0.25, 20), RotateTo::create(0.25, -20)}));
  frames(15);
  node_->setPosition(100, 7);  // during the delay: the move starts from here
  frames(15);
  node_->setRotation(40);  // during the move: the "by" rotation starts from here
  frames(45);
  EXPECT_EQ(node_->getPosition(), Vec2(110, 7));
  // Tick 75 ends the rotation at 40 + 20 = 60 and also reaches the next step, which may already
  // have begun to turn the node, hence the tolerance.
  EXPECT_NEAR(node_->getRotation(), 60.0f, 1e-3);
  frames(15);
  EXPECT_EQ(node_->getRotation(), -20.0f);
  EXPECT_EQ(running(), 0u);

  // The same steps as a vector, and the by-rotation's value after its own step.
  node_->setRotation(40);
  auto* seq = Sequence::create(std::vector<FiniteTimeAction*>{RotateBy::create(0.25, 20), DelayTime::create(0.25)});
  EXPECT_EQ(seq->getDuration(), 0.5);
  node_->runAction(seq);
  frames(30);
  // Here a delay follows the rotation and leaves the angle alone, so the comparison can be exact.
  EXPECT_EQ(node_->getRotation(), 60.0f);
}

TEST_F(ActionsTest, ZeroLengthStepsAllFinishInTheTickThatReachesThem) {
  int calls = 0;
  node_->setPosition(5, 5);
  node_->setVisible(false);
  node_->runAction(Sequence::create(
      {CallFunc::create([&] { ++calls; }), Place::create(Vec2(1, 2)), FadeTo::create(0, 0), DelayTime::create(0),
       MoveTo::create(0, Vec2(3, 4)), Show::create(), CallFunc::create([&] { ++calls; })}));
  // runAction() starts the first step, but a callback fires only on an update, and no tick has
  // passed yet.
  EXPECT_EQ(calls, 0);
  frames(1);
  EXPECT_EQ(calls, 2);
  // Place puts the node at (1, 2) first; the zero-length move comes later in the list and decides
  // the final position.
  EXPECT_EQ(node_->getPosition(), Vec2(3, 4));
  EXPECT_EQ(node_->getOpacity(), 0);
  EXPECT_TRUE(node_->isVisible());
  EXPECT_EQ(running(), 0u);

  // Zero-length steps after a timed one run in the tick it ends, in order.
  std::vector<std::string> order;
  node_->runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { order.push_back("a"); }),
                                     Hide::create(), CallFunc::create([&] {
                                       // Records what the node looks like when the second callback
                                       // runs, which shows that the hide between the two callbacks
                                       // has already taken effect.
                                       order.push_back(node_->isVisible() ? "shown" : "hidden");
                                     })}));
  // The delay of 0.5 s ends in tick 30, so nothing may have been called after 29.
  frames(29);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(running(), 1u);
  frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "hidden"}));
  EXPECT_EQ(running(), 0u);
}

// --- the running count ----------------------------------------------------------------------

TEST_F(ActionsTest, RunningCountDropsInTheTickTheActionFinishes) {
  struct CountCase {
    const char* name;
    std::function<Action*()> make;
    int lastFrame;  // the tick in which it finishes
  };
  // lastFrame is the duration times 60, and 1 for anything without length: 0.7 s gives 42. The
  // spawn counts its longest child, 0.5 s, and the repeat counts 2 * 0.25 s, so both finish in
  // tick 30.
  const std::vector<CountCase> cases = {
      {"instant", [] { return Show::create(); }, 1},
      {"0-s delay", [] { return DelayTime::create(0); }, 1},
      {"one frame", [] { return DelayTime::create(1.0 / 60); }, 1},
      {"RotateBy 0 degrees as a busy marker", [] { return RotateBy::create(0.7, 0); }, 42},
      {"sequence", [] { return Sequence::create(DelayTime::create(0.25), MoveBy::create(0.25, Vec2(1, 1)), nullptr); },
       30},
      {"spawn", [] { return Spawn::create(DelayTime::create(0.1), FadeTo::create(0.5, 3), nullptr); }, 30},
      {"repeat", [] { return Repeat::create(DelayTime::create(0.25), 2); }, 30},
      {"eased", [] { return EaseBackOut::create(ScaleTo::create(0.5, 2)); }, 30},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = addNode();
    n->runAction(c.make());
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // The count is checked on both sides of the last tick. Code that waits for it to reach 0 is
    // thus released neither a frame early nor a frame late.
    frames(c.lastFrame - 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  }
}

// --- spawn ------------------------------------------------------------------------------------

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestChildAndStopsShorterOnesAtTheirEnd) {
  int calls = 0;
  // The probe's 0.24 s are 14.4 ticks, so it ends in tick 15, the first one at or past its length,
  // while the move goes on until tick 30.
  auto* spawn = Spawn::create({CallFunc::create([&] { ++calls; }), Probe::create(0.24, "sound", &rec_),
                               MoveTo::create(0.5, Vec2(100, 0))});
  EXPECT_EQ(spawn->getDuration(), 0.5);
  node_->runAction(spawn);
  EXPECT_EQ(rec_.lines, (std::vector<std::string>{"start sound@0"}));
  frames(1);
  EXPECT_EQ(calls, 1);  // a callback at the spawn's head runs at its start
  frames(28);
  // The shorter child gets its final update and its stop at its own end and does not wait for the
  // spawn to finish.
  EXPECT_EQ(rec_.lines, (std::vector<std::string>{"start sound@0", "end sound@15", "stop sound@15"}));
  EXPECT_EQ(running(), 1u);
  frames(1);
  EXPECT_EQ(running(), 0u);
  EXPECT_EQ(node_->getPosition(), Vec2(100, 0));
  // The callback must not fire again in the later ticks, although the spawn went on updating after
  // it.
  EXPECT_EQ(calls, 1);
}

// --- repeat -----------------------------------------------------------------------------------

TEST_F(ActionsTest, RepeatRestartsItsInnerActionOnEveryPass) {
  // Holding a reference keeps the action readable after it has finished and the node has let go of
  // it.
  RefPtr<Repeat> rep(Repeat::create(Probe::create(0.2, "clip", &rec_), 2));
  EXPECT_EQ(rep->getDuration(), 0.4);
  node_->runAction(rep.get());
  frames(30);
  // The second pass starts in tick 12, the same one that ends the first, so two passes of 0.2 s
  // take exactly 24 ticks.
  const std::vector<std::string> expected = {"start clip@0", "end clip@12", "stop clip@12", "start clip@12",
                                             "end clip@24",  "stop clip@24"};
  EXPECT_EQ(rec_.lines, expected);
  EXPECT_EQ(rep->getPassesDone(), 2u);
  EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, RepeatRunsEveryPassThatFitsInOneTick) {
  RefPtr<Repeat> rep(Repeat::create(Probe::create(0.005, "tick", &rec_), 4));
  node_->runAction(rep.get());
  frames(1);  // 1/60 s holds three whole passes of 5 ms; the fourth has started
  EXPECT_EQ(rep->getPassesDone(), 3u);
  EXPECT_EQ(running(), 1u);
  frames(1);
  // Two ticks make 33 ms, more than the 20 ms that four passes need.
  EXPECT_EQ(rep->getPassesDone(), 4u);
  EXPECT_EQ(running(), 0u);
  size_t starts = 0, stops = 0;
  for (const auto& l : rec_.lines) {
    // Searching backwards from position 0 matches only at the start of a line, and adding the bool
    // counts the matches.
    starts += l.rfind("start", 0) == 0;
    stops += l.rfind("stop", 0) == 0;
  }
  EXPECT_EQ(starts, 4u);
  EXPECT_EQ(stops, 4u);
}

TEST_F(ActionsTest, RepeatedPlaceJumpsBackOnEveryPass) {
  // Place has no length, so one pass is the 30 ticks of the move, and the tick that ends a pass
  // already begins the next.
  node_->runAction(RepeatForever::create(
      Sequence::create(Place::create(Vec2(0, 0)), MoveTo::create(0.5, Vec2(100, 0)), nullptr)));
  frames(30);
  EXPECT_NEAR(node_->getPositionX(), 0, 1e-3);  // pass 1 ended on (100, 0), pass 2 placed it back
  frames(15);
  // Tick 45 is halfway through the second pass.
  EXPECT_NEAR(node_->getPositionX(), 50, 0.01);
  frames(15);
  EXPECT_NEAR(node_->getPositionX(), 0, 1e-3);
  EXPECT_EQ(running(), 1u);
}

TEST_F(ActionsTest, RepeatOfMinusOneIsEndlessAndKeepsItsDurationExact) {
  auto* rep = Repeat::create(DelayTime::create(0.5), -1);
  // The count is unsigned, so -1 wraps round to 2^32 - 1. The code treats that value as endless
  // while the duration is still the plain product, 4294967295 * 0.5.
  EXPECT_EQ(rep->getTimes(), 4294967295u);
  EXPECT_EQ(rep->getDuration(), 2147483647.5);  // a float would round this to 2^31
  node_->runAction(rep);
  // 6000 ticks are 100 s, which hold 200 passes of 0.5 s.
  frames(6000);
  EXPECT_EQ(rep->getPassesDone(), 200u);
  EXPECT_EQ(running(), 1u);

  // Eleven and a half days in big steps: still running, every pass counted.
  auto* longRep = Repeat::create(DelayTime::create(0.3), -1);
  // Started by hand and stepped directly instead of through the node's ticks, which is why the
  // stop() at the end is also called by hand.
  longRep->startWithTarget(node_);
  // One step holds 3333 whole passes and a remainder. The remainder has to carry over into the
  // next step: dropping it would count 3,333,000 passes instead of 3,333,666.
  for (int i = 0; i < 1000; ++i) longRep->step(1000.1);
  EXPECT_FALSE(longRep->isDone());
  EXPECT_EQ(longRep->getPassesDone(), 3333666u);  // 1,000,100 s / 0.3 s
  longRep->stop();
}

TEST_F(ActionsTest, RepeatOfZeroLengthActions) {
  int calls = 0;
  node_->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
  frames(1);
  EXPECT_EQ(calls, 3);  // all passes in the tick that reaches them
  EXPECT_EQ(running(), 0u);

  calls = 0;
  node_->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), -1));
  node_->runAction(RepeatForever::create(CallFunc::create([&] { calls += 100; })));
  frames(5);
  // Five ticks give 5 * 1 from the counted repeat and 5 * 100 from the endless one. An endless
  // repeat of a zero-length action has to stop after one pass per tick, because no amount of time
  // would ever use up its passes.
  EXPECT_EQ(calls, 505);  // endless: one pass per tick each
  EXPECT_EQ(running(), 2u);
}

// --- blink ------------------------------------------------------------------------------------

TEST_F(ActionsTest, BlinkTogglesAndRestoresTheVisibilityItStartedWith) {
  for (bool startVisible : {true, false}) {
    SCOPED_TRACE(startVisible ? "visible" : "hidden");
    Node* n = addNode();
    n->setVisible(startVisible);
    n->runAction(Blink::create(1.0, 3));
    int shown = 0, hidden = 0;
    // Samples 59 of the 60 ticks that one second takes and leaves out the last, in which the blink
    // ends and puts the visibility back.
    for (int i = 0; i < 59; ++i) {
      frames(1);
      (n->isVisible() ? shown : hidden) += 1;
    }
    // More than 20 ticks in each state rule out a blink that merely flickers once.
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20);
    frames(1);
    // A node that was hidden at the start has to end hidden; a blink that simply showed its node
    // at the end would fail the second round.
    EXPECT_EQ(n->isVisible(), startVisible);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  }
  // Blink then an explicit hide (the headlamp) ends hidden.
  node_->runAction(Sequence::create(Blink::create(0.5, 2), Hide::create(), nullptr));
  frames(30);
  EXPECT_FALSE(node_->isVisible());
}

// --- clone and reverse -----------------------------------------------------------------------

TEST_F(ActionsTest, ClonesRunIndependentlyAndReversesUndo) {
  // Held by reference because reverse() is called on it after its own run has ended. The four
  // timed steps last 1 s, or 60 ticks.
  RefPtr<Sequence> seq(Sequence::create(MoveBy::create(0.25, Vec2(10, -4)), RotateBy::create(0.25, 90),
                                       ScaleBy::create(0.25, 2, 4), FadeOut::create(0.25), Show::create(), nullptr));
  Node* a = addNode();
  Node* b = addNode();
  a->setPosition(1, 1);
  b->setPosition(50, 50);
  a->runAction(seq.get());
  // The clone needs its own running state: both nodes run the same steps at once, each from its
  // own position.
  b->runAction(seq->clone());
  frames(60);
  EXPECT_EQ(a->getPosition(), Vec2(11, -3));
  EXPECT_EQ(b->getPosition(), Vec2(60, 46));
  EXPECT_EQ(b->getRotation(), 90.0f);

  // The reverse begins by hiding the node, so it has to be visible beforehand for the check after
  // one tick to mean anything.
  b->setVisible(true);
  b->runAction(seq->reverse());  // hide, fade in, scale by 1/2 and 1/4, rotate by -90, move back
  frames(1);
  EXPECT_FALSE(b->isVisible());
  frames(60);
  // Exact comparisons work here because the deltas and factors, such as 10, 90, 2 and 4, undo each
  // other without rounding.
  EXPECT_EQ(b->getPosition(), Vec2(50, 50));
  EXPECT_EQ(b->getRotation(), 0.0f);
  EXPECT_EQ(b->getScaleX(), 1.0f);
  EXPECT_EQ(b->getScaleY(), 1.0f);
  EXPECT_EQ(b->getOpacity(), 255);

  // A reversed spawn keeps its length; the shorter child is delayed so that both end together.
  auto* spawn = Spawn::create(Probe::create(0.5, "long", &rec_), Probe::create(0.1, "short", &rec_), nullptr);
  auto* back = spawn->reverse();
  EXPECT_EQ(back->getDuration(), 0.5);
  rec_.lines.clear();
  const int f = rec_.frame;
  // Earlier parts of this test have already advanced the frame count, so the expected stamps are
  // relative to frame f. The inner parentheses build a std::string first, since two character
  // pointers cannot be added.
  auto at = [f](const char* what, int frame) { return what + ("@" + std::to_string(f + frame)); };
  node_->runAction(back);
  frames(30);
  // The short child lasts 0.1 s of 0.5 s, so the reverse delays it by 0.4 s, which puts its start
  // in tick 24 and its end in tick 30 beside the long one.
  const std::vector<std::string> expected = {at("start long'", 0),  at("start short'", 24), at("end long'", 30),
                                             at("stop long'", 30), at("end short'", 30),   at("stop short'", 30)};
  EXPECT_EQ(rec_.lines, expected);
  EXPECT_EQ(Repeat::create(Probe::create(0.1, "x", &rec_), 3)->reverse()->getDuration(),
            Repeat::create(Probe::create(0.1, "x", &rec_), 3)->getDuration());
}

TEST(SequenceForms, ListVectorAndVariadicFormsBuildTheSameSteps) {
  auto* a = DelayTime::create(0.25);
  auto* b = CallFunc::create([] {});
  auto* c = MoveBy::create(0.5, Vec2(1, 1));
  // The forms can share the same three steps because they are only inspected and never run. Null
  // closes the variadic list, while in the vector form a null entry is skipped and the steps after
  // it are kept.
  const std::vector<Sequence*> forms = {Sequence::create(a, b, c, nullptr), Sequence::create({a, b, c}),
                                        Sequence::create(std::vector<FiniteTimeAction*>{a, nullptr, b, c})};
  for (Sequence* s : forms) {
    EXPECT_EQ(s->getSteps(), (std::vector<FiniteTimeAction*>{a, b, c}));
    EXPECT_EQ(s->getDuration(), 0.75);
  }
  // A spawn lasts as long as its longest child: 0.5 s of 0.25 and 0.5, and 0.25 s next to a
  // callback without length.
  EXPECT_EQ(Spawn::create(a, c, nullptr)->getDuration(), 0.5);
  EXPECT_EQ(Spawn::create({a, b})->getDuration(), 0.25);
  EXPECT_EQ(Sequence::create({})->getDuration(), 0.0);
  // Without an inner action there is nothing to run, so these factories return null, and callers
  // have to expect that.
  EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
  EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
  EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
  AutoreleasePool::instance().drain();
}

// --- removal and stopping from inside a running action -----------------------------------------

TEST_F(ActionsTest, RemoveSelfTakesTheNodeOutWithCleanup) {
  // The extra reference keeps the node alive after its removal, so that its parent, angle and
  // running count can still be read.
  RefPtr<Node> kept(node_);
  node_->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  node_->runAction(Sequence::create(DelayTime::create(0.1), RemoveSelf::create(), nullptr));
  frames(6);
  EXPECT_EQ(node_->getParent(), nullptr);
  EXPECT_EQ(running(), 0u);  // cleanup discarded the endless rotation too
  const float angle = node_->getRotation();
  frames(10);
  // The angle stays put for ten more ticks, so the rotation is really gone and not merely missing
  // from the count.
  EXPECT_EQ(node_->getRotation(), angle);

  // Without cleanup the other actions survive a reparent.
  Node* n = addNode();
  RefPtr<Node> keptN(n);
  n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  // With false, the removal leaves the node's other actions in place, ready to go on once it is
  // back in a scene.
  n->runAction(RemoveSelf::create(false));
  frames(1);
  EXPECT_EQ(n->getParent(), nullptr);
  scene()->addChild(n);
  const float before = n->getRotation();
  frames(2);
  EXPECT_NE(n->getRotation(), before);
  // Only the rotation is left; the removal action itself has finished.
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, CallbacksThatRemoveOrStopTheirNodeMidSequenceAreSafe) {
  struct Case {
    const char* name;
    std::function<void(Node*)> act;
  };
  const std::vector<Case> cases = {
      {"remove the node (the scene holds its only reference)", [](Node* n) { n->removeFromParent(); }},
      {"stop all actions", [](Node* n) { n->stopAllActions(); }},
      {"stop all and remove", [](Node* n) {
         n->stopAllActions();
         n->removeFromParent();
       }},
      {"remove without cleanup and drop it", [](Node* n) { n->removeFromParentAndCleanup(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = addNode();
    bool later = false;
    // A local copy that the lambdas below capture by value, so they do not depend on the loop's
    // case object.
    std::function<void(Node*)> act = c.act;
    // The step after the callback and a second pass must never run.
    n->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(0.1), CallFuncN::create([act](Node* target) { act(target); }),
         DelayTime::create(0.2), CallFunc::create([&later] { later = true; })})));
    // Its callback is due in tick 6, the same tick as the one above, so the node is torn down
    // while this second action is still waiting for its turn. The callback also sits two levels
    // deep, in a sequence inside a spawn.
    n->runAction(Spawn::create(
        {DelayTime::create(0.05), Sequence::create(DelayTime::create(0.1), CallFunc::create([n, act] { act(n); }),
                                                   MoveBy::create(0.5, Vec2(1, 1)), nullptr)}));
    frames(60);  // ASan reports any use of the freed node or actions
    // Some cases have freed the node by now, so the check reads only the flag and no longer
    // touches n.
    EXPECT_FALSE(later);
  }

  // A lone callback that stops the actions of its node is the last holder of itself and its lambda.
  Node* n = addNode();
  auto big = std::make_shared<std::vector<int>>(1000, 7);
  int seen = 0;
  n->runAction(CallFunc::create([n, big, &seen] {
    // Drops the action whose callback is running at this very moment; the engine has to keep it
    // alive until the lambda returns.
    n->stopAllActions();
    seen = (*big)[999];  // the lambda's captures are still alive here
  }));
  // Leaves the lambda's copy as the vector's only owner, so the vector lives exactly as long as
  // the lambda does.
  big.reset();
  frames(1);
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, StopAllActionsDiscardsWithoutStopAndKeepsCurrentValues) {
  node_->setScale(1);
  node_->runAction(Sequence::create(Probe::create(0.5, "clip", &rec_), ScaleTo::create(0.5, 3), nullptr));
  // The probe ends at tick 30, and ten of the scale's 30 ticks have passed: about 1 + 2 / 3 =
  // 1.67.
  frames(40);
  const float scale = node_->getScaleX();
  EXPECT_GT(scale, 1.0f);
  node_->stopAllActions();
  frames(10);
  // Stopping leaves the half-finished value as it is; it neither jumps to 3 nor returns to 1.
  EXPECT_EQ(node_->getScaleX(), scale);
  // The only stop line comes from the sequence moving on at tick 30; stopAllActions() adds none.
  EXPECT_EQ(rec_.lines, (std::vector<std::string>{"start clip@0", "end clip@30", "stop clip@30"}));
}

}  // namespace
}  // namespace qb
