// The pan-and-zoom layer on its own, with real fingers through the dispatcher: its set-up, the
// scale clamps and the position clamp (none with all-zero bounds, the engine's own setter never
// clamped), one-finger drags and their delta sum, coasting and the frames that skip it, a table of
// fingers that pinch (among them the ones the layer refuses to scale by: previous points on top of
// one another or closer than one unit) and that are cancelled or lifted, holding, a finger that
// begins again under an id still held, and leaving the stage.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "christmas/science_lab/PanZoomLayer.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/layer.h"

using namespace qb;

namespace {

constexpr float kW = 1024, kH = 768;
// The layer's speed factor with one finger resting, per 1/60 s frame.
constexpr double kRestFactor = (1.0 / 60.0) * 40.0 * 0.95;

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

class PanZoomLayerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Scene* scene = Scene::create();
    pan = PanZoomLayer::create();
    ASSERT_NE(pan, nullptr);
    scene->addChild(pan);
    runScene(scene);
  }
  // The telescope's sky: a window-sized child kept covering the window, between scale 1 and 2.
  void skyBounds() {
    pan->SetPanBoundsRect(Rect(-kW, -kH, kW, kH));
    pan->SetMinScale(1.0f);
    pan->SetMaxScale(2.0f);
  }
  PanZoomLayer* pan = nullptr;
};

TEST_F(PanZoomLayerTest, StartsTransparentRedAnchoredAtItsCornerWithTheWideClamps) {
  EXPECT_TRUE(near(pan->getAnchorPoint(), Vec2(0, 0)));
  EXPECT_EQ(pan->getColor().r, 255);
  EXPECT_EQ(pan->getColor().g, 0);
  EXPECT_EQ(pan->getOpacity(), 0);
  EXPECT_FLOAT_EQ(pan->getContentSize().width, kW);
  EXPECT_FLOAT_EQ(pan->getContentSize().height, kH);
  EXPECT_FLOAT_EQ(pan->GetMinScale(), 0.1f);
  EXPECT_FLOAT_EQ(pan->GetMaxScale(), 8.0f);
  EXPECT_EQ(pan->speed(), 0);
  EXPECT_FALSE(pan->isHolding());
  EXPECT_TRUE(pan->panBounds() == Rect::ZERO);
  EXPECT_EQ(director()->getEventDispatcher()->listenerCountForTarget(pan), 1u);
}

TEST_F(PanZoomLayerTest, ScaleIsClampedAndANonFiniteScaleIsIgnored) {
  skyBounds();
  struct Case {
    float asked, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each case starts from scale 1.5.
  const Case cases[] = {{100, 2}, {0, 1}, {-3, 1}, {1.25f, 1.25f}, {nan, 1.5f}, {inf, 1.5f}, {-inf, 1.5f}};
  for (const Case& c : cases) {
    pan->setScale(1.5f);
    pan->setScale(c.asked);
    EXPECT_FLOAT_EQ(pan->getScaleX(), c.expected) << c.asked;
    EXPECT_FLOAT_EQ(pan->getScaleY(), c.expected) << c.asked;
  }
}

TEST_F(PanZoomLayerTest, BoundsSetTheMinimumScaleFromTheVisibleWindow) {
  pan->SetPanBoundsRect(Rect(-2048, -768, 2048, 768));
  EXPECT_FLOAT_EQ(pan->GetMinScale(), 2.0f);
  pan->SetPanBoundsRect(Rect(0, 0, 512, 1536));
  EXPECT_FLOAT_EQ(pan->GetMinScale(), 2.0f);
  pan->SetMinScale(0.5f);  // a caller may set its own afterwards
  EXPECT_FLOAT_EQ(pan->GetMinScale(), 0.5f);
}

TEST_F(PanZoomLayerTest, PositionsAreClampedToTheBoundsForThePresentScale) {
  // All-zero bounds: nothing is clamped.
  pan->setPosition(Vec2(-5000, 3000));
  EXPECT_TRUE(near(pan->getPosition(), Vec2(-5000, 3000)));

  skyBounds();
  struct Case {
    float scale;
    Vec2 asked, expected;
  };
  const Case cases[] = {
      {1, {-300, 200}, {0, 0}},           // at scale 1 the sky cannot move
      {2, {-300, -200}, {-300, -200}},    // inside
      {2, {-1500, 100}, {-1024, 0}},      // beyond the left and top edges
      {2, {300, -900}, {0, -768}},        // beyond the right and bottom edges
      {1.5f, {-600, -500}, {-512, -384}}, // the reach shrinks with the scale
  };
  for (const Case& c : cases) {
    pan->setScale(c.scale);
    pan->setPosition(c.asked);
    EXPECT_TRUE(near(pan->getPosition(), c.expected)) << c.scale << " " << c.asked.x << "," << c.asked.y << " -> "
                                                      << pan->getPosition().x << "," << pan->getPosition().y;
  }
  // A scale change clamps the position again.
  pan->setScale(2);
  pan->setPosition(Vec2(-1000, -700));
  pan->setScale(1);
  EXPECT_TRUE(near(pan->getPosition(), Vec2(0, 0)));
  // The engine's own setter (an action's) is not clamped.
  static_cast<Node*>(pan)->setPosition(Vec2(-5000, 3000));
  EXPECT_TRUE(near(pan->getPosition(), Vec2(-5000, 3000)));
}

TEST_F(PanZoomLayerTest, ADragThatKeepsItsDirectionKeepsOnlyTheLastStep) {
  struct Case {
    const char* name;
    std::vector<Vec2> path;  // the finger, from its first point
    Vec2 sum;                // in fractions of the content size
  };
  const float a = 0.1745f;  // 10 units across at 179 degrees, then at -179
  const Case cases[] = {
      {"straight on", {{100, 100}, {110, 100}, {120, 100}, {130, 100}}, {10 / kW, 0}},
      {"within 30 degrees", {{100, 100}, {110, 100}, {120, 105}}, {10 / kW, 5 / kH}},
      {"turning a right angle", {{100, 100}, {110, 100}, {110, 110}}, {10 / kW, 10 / kH}},
      {"179 and -179 are 358 apart", {{100, 100}, {90, 100 + a}, {80, 100}}, {-20 / kW, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pan->setPosition(Vec2(0, 0));
    touchDown(c.path[0].x, c.path[0].y, 1);
    EXPECT_EQ(pan->speed(), 0);
    for (size_t i = 1; i < c.path.size(); ++i) touchMove(c.path[i].x, c.path[i].y, 1);
    EXPECT_NEAR(pan->deltaSum().x, c.sum.x, 1e-5);
    EXPECT_NEAR(pan->deltaSum().y, c.sum.y, 1e-5);
    const Vec2 travelled = c.path.back() - c.path.front();
    EXPECT_TRUE(near(pan->getPosition(), travelled, 0.001f)) << "zero bounds: the layer follows the finger";
    EXPECT_TRUE(near(pan->previousDelta(), c.path.back() - c.path[c.path.size() - 2], 0.001f));
    touchUp(c.path.back().x, c.path.back().y, 1);
  }
}

TEST_F(PanZoomLayerTest, SpeedGrowsWithEachStepAndShrinksWhileTheFingerRests) {
  touchDown(100, 100, 1);
  touchMove(120, 100, 1);  // the frame after the move already shrinks it once
  const double afterMove = 4.0 * (20.0 / kW) * kRestFactor;
  EXPECT_NEAR(pan->speed(), afterMove, 1e-6);
  tick(3);
  EXPECT_NEAR(pan->speed(), afterMove * std::pow(kRestFactor, 3), 1e-7);
  touchUp(120, 100, 1);
}

TEST_F(PanZoomLayerTest, AfterTheLiftTheLayerCoastsUntilTheSpeedFallsBelowTheStop) {
  touchDown(100, 100, 1);
  for (int i = 1; i <= 5; ++i) touchMove(100 + 40.0f * float(i), 100, 1);
  director()->queueTouch(TouchPhase::Ended, 1, Vec2(300, 100));
  tick();  // the lift and a first coasting frame
  EXPECT_GT(pan->getPosition().x, 200.0f);
  float x = pan->getPosition().x;
  double speed = pan->speed();
  ASSERT_GT(speed, PanZoomLayer::kStopSpeed);

  // A frame longer than 1/55 s does nothing at all.
  pan->update(1.0f / 50.0f);
  EXPECT_FLOAT_EQ(pan->getPosition().x, x);
  EXPECT_EQ(pan->speed(), speed);

  int frames = 0;
  while (pan->speed() > 0 && frames < 1000) {
    tick();
    ++frames;
    EXPECT_GE(pan->getPosition().x, x) << "coasting goes on the way the drag went";
    x = pan->getPosition().x;
  }
  EXPECT_LT(frames, 1000);
  EXPECT_EQ(pan->speed(), 0);
  tick(10);
  EXPECT_FLOAT_EQ(pan->getPosition().x, x) << "stopped";
}

// A finger event of a table case: a phase, a finger and where it is (window points).
struct Finger {
  TouchPhase phase;
  int id;
  Vec2 at;
};

TEST_F(PanZoomLayerTest, ATableOfFingersPinchesPansAndLetsGo) {
  using P = TouchPhase;
  struct Case {
    const char* name;
    std::vector<Finger> fingers;
    float scale;    // afterwards
    Vec2 position;  // zero bounds
    size_t held;
  };
  const Case cases[] = {
      // Scale 2: the new midpoint (500, 400) in the scaled layer is (250, 200), which moves the
      // layer by -(250, 200); the midpoints then pan it by (50, 0).
      {"spread to twice",
       {{P::Began, 1, {400, 400}}, {P::Began, 2, {500, 400}}, {P::Moved, 2, {600, 400}}},
       2, {-200, -200}, 2},
      {"closed to half",
       {{P::Began, 1, {400, 400}}, {P::Began, 2, {600, 400}}, {P::Moved, 2, {500, 400}}},
       0.5f, {400, 400}, 2},
      {"beyond the maximum",
       {{P::Began, 1, {100, 100}}, {P::Began, 2, {110, 100}}, {P::Moved, 2, {1000, 100}}},
       8, {-36.25f, -87.5f}, 2},
      // Previous points too close to divide by: no scale step, the pan alone applies.
      {"previous points on one another",
       {{P::Began, 1, {400, 400}}, {P::Began, 2, {400, 400}}, {P::Moved, 2, {500, 400}}},
       1, {50, 0}, 2},
      {"previous points half a unit apart",
       {{P::Began, 1, {400, 400}}, {P::Began, 2, {400.5f, 400}}, {P::Moved, 2, {600, 400}}},
       1, {99.75f, 0}, 2},
      // A cancelled finger lets go: the next one drags instead of pinching against it.
      {"a cancelled finger, then one finger",
       {{P::Began, 1, {400, 400}}, {P::Cancelled, 1, {400, 400}}, {P::Began, 2, {100, 100}},
        {P::Moved, 2, {150, 100}}},
       1, {50, 0}, 1},
      {"one of two cancelled mid-pinch, the other drags",
       {{P::Began, 1, {400, 400}}, {P::Began, 2, {500, 400}}, {P::Cancelled, 1, {400, 400}},
        {P::Moved, 2, {530, 420}}},
       1, {30, 20}, 1},
      {"a lifted finger lets go the same way",
       {{P::Began, 1, {400, 400}}, {P::Began, 2, {500, 400}}, {P::Ended, 1, {400, 400}},
        {P::Moved, 2, {530, 420}}},
       1, {30, 20}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pan->setScale(1);
    pan->setPosition(Vec2(0, 0));
    for (const Finger& f : c.fingers) {
      director()->queueTouch(f.phase, f.id, f.at);
      tick();
    }
    EXPECT_TRUE(std::isfinite(pan->getScaleX()));
    EXPECT_NEAR(pan->getScaleX(), c.scale, 1e-4);
    EXPECT_TRUE(near(pan->getPosition(), c.position, 0.05f))
        << pan->getPosition().x << "," << pan->getPosition().y;
    EXPECT_EQ(pan->heldTouches().size(), c.held);
    if (c.held == 2) {
      EXPECT_EQ(pan->speed(), 0) << "a pinch does not coast";
      EXPECT_TRUE(near(pan->deltaSum(), Vec2(0, 0)));
    }
    // Every finger up, and the coasting of a drag waited out.
    for (int id : {1, 2}) {
      director()->queueTouch(P::Ended, id, Vec2(0, 0));
      tick();
    }
    EXPECT_TRUE(pan->heldTouches().empty());
    advance(3);
  }
}

TEST_F(PanZoomLayerTest, TheSkyNeverShrinksBelowItsOwnSizeNorLeavesTheWindow) {
  skyBounds();
  touchDown(400, 400, 1);
  touchDown(600, 400, 2);
  touchMove(900, 400, 2);  // out to 2.5: clamped at 2
  EXPECT_FLOAT_EQ(pan->getScaleX(), 2);
  const Vec2 p = pan->getPosition();
  EXPECT_TRUE(p.x <= 0 && p.x >= -kW && p.y <= 0 && p.y >= -kH) << p.x << "," << p.y;
  touchMove(410, 400, 2);  // in to 0.07: clamped at 1, put back in place
  EXPECT_FLOAT_EQ(pan->getScaleX(), 1);
  EXPECT_TRUE(near(pan->getPosition(), Vec2(0, 0)));
  touchUp(410, 400, 2);
  touchUp(400, 400, 1);
}

TEST_F(PanZoomLayerTest, OnlyTheFirstTwoFingersPinch) {
  touchDown(400, 400, 1);
  touchDown(500, 400, 2);
  touchDown(100, 100, 3);
  touchMove(120, 100, 3);  // the third finger moves: the first two did not
  EXPECT_FLOAT_EQ(pan->getScaleX(), 1);
  EXPECT_TRUE(near(pan->getPosition(), Vec2(0, 0)));
  ASSERT_EQ(pan->heldTouches().size(), 3u);
  EXPECT_EQ(pan->heldTouches()[2]->getID(), 3);
}

TEST_F(PanZoomLayerTest, ACancelledFingerLetsGoLikeALiftedOne) {
  touchDown(400, 400, 1);
  touchCancel(400, 400, 1);
  EXPECT_TRUE(pan->heldTouches().empty());
  // A later one-finger drag drags; it is no pinch against the cancelled finger.
  touchDown(100, 100, 2);
  touchMove(150, 100, 2);
  EXPECT_FLOAT_EQ(pan->getScaleX(), 1);
  EXPECT_TRUE(near(pan->getPosition(), Vec2(50, 0)));
  EXPECT_GT(pan->speed(), 0);
  touchUp(150, 100, 2);
  EXPECT_TRUE(pan->heldTouches().empty());
}

TEST_F(PanZoomLayerTest, HoldingIgnoresFingersAndAFingerThatBeginsAgainReplacesItsLostOne) {
  touchDown(400, 400, 1);
  pan->Holding();
  touchUp(400, 400, 1);  // not heard: finger 1 stays listed
  touchDown(200, 200, 2);  // not taken
  touchMove(250, 200, 2);
  EXPECT_TRUE(near(pan->getPosition(), Vec2(0, 0)));
  pan->UnHolding();
  touchUp(250, 200, 2);  // finds nothing to let go
  ASSERT_EQ(pan->heldTouches().size(), 1u);
  EXPECT_EQ(pan->heldTouches()[0]->getID(), 1);

  // Finger 1 begins again: the engine's new touch takes the lost one's place, so a drag drags.
  touchDown(100, 100, 1);
  ASSERT_EQ(pan->heldTouches().size(), 1u);
  touchMove(130, 100, 1);
  EXPECT_FLOAT_EQ(pan->getScaleX(), 1);
  EXPECT_TRUE(near(pan->getPosition(), Vec2(30, 0)));
  touchUp(130, 100, 1);
  EXPECT_TRUE(pan->heldTouches().empty());
}

TEST_F(PanZoomLayerTest, LeavingTheStageLetsGoOfEveryFingerAndComingBackKeepsOneListener) {
  touchDown(100, 100, 1);
  touchDown(200, 100, 2);
  pan->retain();
  pan->removeFromParent();
  EXPECT_TRUE(pan->heldTouches().empty());
  // Back on a stage: one listener still, and fingers are heard again.
  director()->getRunningScene()->addChild(pan);
  pan->release();
  EXPECT_EQ(director()->getEventDispatcher()->listenerCountForTarget(pan), 1u);
  touchUp(100, 100, 1);
  touchUp(200, 100, 2);
  touchDown(300, 300, 3);
  EXPECT_EQ(pan->heldTouches().size(), 1u);
  touchUp(300, 300, 3);
}

}  // namespace
