// The erase layer: where the stamps of a segment fall and where the probe is left, the order and
// the stop of a probe count, and (with pixels) that stamps erase or paint the render texture.
#include <algorithm>
#include <string>
#include <vector>

#include "common/erase_layer.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/layer.h"
#include "qb/render_texture.h"
#include "qb/renderer.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/classroom/classroom_board_drawing.h"

using namespace qb;

namespace {

// Checks the eraser from plain geometry up to real pixels. A Brush turns a move between two points
// into stamps, reports them through a callback and leaves a probe node on the last stamp;
// ProbeDots lays out small dots and counts those that the probe's box meets. The stroke cases and
// the grid need no pixels, the counting tests work on the dots' opacity, and the last fixture
// reads a render texture back and compares colours with a small tolerance for rounding.
bool near(Color4B a, Color4B b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

// One move of the finger, with the stamps it should give. The points are left empty when no stamp
// is expected, and the test does not read them then.
struct StrokeCase {
  const char* name;
  Vec2 current, previous;
  int stamps;
  Vec2 first, last;  // first and last stamp (offset included) when stamps > 0
};

class EraseStroke : public GameTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(EraseStroke, StampsRunFromTheCurrentPointOneUnitApart) {
  const StrokeCase& c = GetParam();
  // The third argument is the offset added to each stamp, so a point at y 100 stamps at y 140.
  erase_layer::Brush brush("dummy_dot.png", Vec2(3, 4), Vec2(0, 40));
  RenderTexture* canvas = RenderTexture::create(1024, 768);
  Node* probe = Node::create();
  probe->setPosition(-5, -5);
  int stamped = 0;
  EXPECT_EQ(brush.stroke(canvas, c.current, c.previous, probe, [&] { ++stamped; }), c.stamps);
  EXPECT_EQ(stamped, c.stamps);
  const std::vector<Vec2> points = brush.stampPoints(c.current, c.previous);
  ASSERT_EQ(int(points.size()), c.stamps);
  // With no stamps the list is empty, and front() and back() below must not be reached.
  if (c.stamps == 0) {
    EXPECT_EQ(probe->getPosition(), Vec2(-5, -5)) << "a short move leaves the probe where it was";
    return;
  }
  EXPECT_NEAR(points.front().x, c.first.x, 1e-3);
  EXPECT_NEAR(points.front().y, c.first.y, 1e-3);
  EXPECT_NEAR(points.back().x, c.last.x, 1e-3);
  EXPECT_NEAR(points.back().y, c.last.y, 1e-3);
  EXPECT_EQ(probe->getPosition(), points.back()) << "the probe stays on the stamp nearest the previous point";
}

// A move of one unit or less gives nothing; beyond that the count is the whole part of the
// distance, 1.5 giving 1. The stamps start on the current point and stop a unit short of the
// previous one: 200 to 190 ends at 191. The diagonal is 5 long with a step of (0.6, 0.8), so its
// fifth stamp is four steps on, (2.4, 3.2 + 40).
INSTANTIATE_TEST_SUITE_P(
    Segments, EraseStroke,
    ::testing::Values(StrokeCase{"still", Vec2(100, 100), Vec2(100, 100), 0, {}, {}},
                      StrokeCase{"half", Vec2(100, 100), Vec2(100.5f, 100), 0, {}, {}},
                      StrokeCase{"exactlyOne", Vec2(100, 100), Vec2(101, 100), 0, {}, {}},
                      StrokeCase{"oneAndAHalf", Vec2(100, 100), Vec2(101.5f, 100), 1, Vec2(100, 140), Vec2(100, 140)},
                      StrokeCase{"tenAcross", Vec2(200, 100), Vec2(190, 100), 10, Vec2(200, 140), Vec2(191, 140)},
                      StrokeCase{"diagonal", Vec2(0, 0), Vec2(3, 4), 5, Vec2(0, 40), Vec2(2.4f, 43.2f)}),
    [](const ::testing::TestParamInfo<StrokeCase>& i) { return std::string(i.param.name); });

// Columns and rows count from 1, so the origin itself holds no dot: the first is (259 + 39, 567 -
// 28) = (298, 539). Dot (i, k) has index (i - 1) * 9 + k - 1, and index 107 is column 12, row 9,
// at (259 + 468, 567 - 252). The board drawing's own cell positions have to agree with this order.
TEST(ProbeDots, GridRunsColumnByColumn) {
  const std::vector<Vec2> g = erase_layer::ProbeDots::grid(12, 9, Vec2(259, 567), Vec2(39, -28));
  ASSERT_EQ(g.size(), 108u);
  EXPECT_EQ(g[0], Vec2(298, 539));
  EXPECT_EQ(g[1], Vec2(298, 511));
  EXPECT_EQ(g[8], Vec2(298, 315));
  EXPECT_EQ(g[9], Vec2(337, 539));
  EXPECT_EQ(g[107], Vec2(727, 315));
  for (int i = 1; i <= 12; ++i)
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(g[size_t((i - 1) * 9 + k - 1)], classroom_board_drawing::cellPosition(i, k));
}

// A dot's opacity is its state: 0 once it has been counted, 255 while it is still to be met.
class ProbeCount : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    parent = Node::create();
    // Three 64 x 64 placeholder dots side by side, 10 units apart, and one far away.
    dots.create(parent, {Vec2(0, 0), Vec2(10, 0), Vec2(20, 0), Vec2(500, 0)}, -100);
  }
  Node* parent = nullptr;
  erase_layer::ProbeDots dots;
};

TEST_F(ProbeCount, EachDotCountsOnceInItsOrder) {
  EXPECT_EQ(parent->getChildrenCount(), 4u);
  EXPECT_EQ(dots.dot(0)->getLocalZOrder(), -100);
  std::vector<size_t> seen;
  // The box covers x 5..15. Dots 64 wide at 0, 10 and 20 reach into it, while the one at 500
  // starts at 468.
  const Rect box(5, -5, 10, 10);
  EXPECT_EQ(dots.count(box,
                       [&] {
                         // Each callback notes the dots newly at 0, so the list records the order
                         // in which the pass took them.
                         for (size_t i = 0; i < dots.size(); ++i)
                           if (dots.dot(i)->getOpacity() == 0 && std::find(seen.begin(), seen.end(), i) == seen.end())
                             seen.push_back(i);
                         return true;
                       }),
            3);
  EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2})) << "each dot is at 0 before its callback";
  EXPECT_EQ(dots.remaining(), 1);
  EXPECT_EQ(dots.count(box), 0) << "a counted dot is not counted again";
  dots.restoreAll();
  EXPECT_EQ(dots.remaining(), 4);
}

TEST_F(ProbeCount, ACallbackCanStopThePass) {
  int calls = 0;
  // The second call returns false, and the dot that stopped the pass is still part of the result,
  // hence 2.
  EXPECT_EQ(dots.count(Rect(5, -5, 10, 10), [&] { return ++calls < 2; }), 2);
  EXPECT_EQ(dots.dot(2)->getOpacity(), 255) << "the pass stopped before the third dot";
  // A step that ends inside the pass and gives every dot back leaves them all uncounted.
  EXPECT_EQ(dots.count(Rect(5, -5, 10, 10),
                       [&] {
                         // Dots 0 and 1 are already counted, so the pass meets dot 2 alone. The
                         // result stays 1 although the dot is given back inside the callback: the
                         // count is kept by the pass and not read from the dots afterwards.
                         dots.restoreAll();
                         return false;
                       }),
            1);
  EXPECT_EQ(dots.remaining(), 4);
  // The empty box lies at the origin, right on dot 0, which is uncounted again, so it is the
  // missing size that makes it meet nothing.
  EXPECT_EQ(dots.count(Rect::ZERO), 0) << "an empty probe box meets nothing";
}

class EraseLayerPixels : public GameTest {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    GameTest::SetUp();
    // Without EGL the test body is skipped too, as a skip in SetUp ends the whole test.
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    writeAsset("dot.png", solidPng(4, 4, Color4B::WHITE));
  }
};

TEST_F(EraseLayerPixels, EraseStampsClearAndPaintStampsTint) {
  RenderTexture* canvas = RenderTexture::create(64, 32);
  canvas->clear(0, 0.5f, 0, 1);
  // The offset lifts the stroke from y 0 to y 8. The dots are 4 wide, so they reach neither the
  // pixel at y 20 nor the one at x 10, about ten beyond the last stamp at x 21.
  erase_layer::Brush eraser("dot.png", Vec2(1, 1), Vec2(0, 8));
  // Stamps at y 8 from x 40 back to x 21.
  EXPECT_EQ(eraser.stroke(canvas, Vec2(40, 0), Vec2(20, 0), nullptr), 20);
  Image img = readBack(canvas);
  EXPECT_EQ(pixelAt(img, 30, 8).a, 0) << "under the stamps the canvas is cleared";
  EXPECT_EQ(pixelAt(img, 30, 20), Color4B(0, 128, 0, 255)) << "elsewhere it keeps its dirt";
  EXPECT_EQ(pixelAt(img, 10, 8).a, 255) << "the stamps stop short of the previous point";

  erase_layer::Brush chalk("dot.png", Vec2(1, 1), Vec2(0, 0), erase_layer::kPaint);
  // The dot image is white, so the painted colour is the tint itself.
  chalk.setTint(Color3B(255, 158, 158));
  chalk.stroke(canvas, Vec2(40, 24), Vec2(20, 24), nullptr);
  img = readBack(canvas);
  EXPECT_TRUE(near(pixelAt(img, 30, 24), Color4B(255, 158, 158, 255)));
}

}  // namespace
