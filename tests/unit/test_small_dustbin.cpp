// The small bin's dressing: the front sits behind the bin at its mouth and the black counter in
// the bin's middle, by its text colour or by a tint as the room asks.
#include <cmath>
#include <string>

#include "common/small_dustbin.h"
#include "game_test_support.h"
#include "qb/label.h"
#include "qb/layer.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

using SmallDustbinTest = MechanismTest;

TEST_F(SmallDustbinTest, TheFrontAndTheCounterRideInsideTheBin) {
  for (bool tinted : {false, true}) {
    SCOPED_TRACE(tinted ? "a tinted counter" : "a black text counter");
    Sprite* bin = add("JX_bin.png", Vec2(700, 200), 0.85f);
    const small_dustbin::Dressed dressed = small_dustbin::dress(bin, "16", tinted);
    ASSERT_NE(dressed.front, nullptr);
    EXPECT_EQ(dressed.front->getParent(), bin);
    EXPECT_EQ(dressed.front->getLocalZOrder(), -1);
    EXPECT_EQ(textureName(dressed.front), "JX_binFront.png");
    EXPECT_TRUE(near(dressed.front->getPosition(), Vec2(63, 134)));
    ASSERT_NE(dressed.counter, nullptr);
    EXPECT_EQ(dressed.counter->getParent(), bin);
    EXPECT_EQ(dressed.counter->getLocalZOrder(), 30);
    EXPECT_EQ(dressed.counter->getString(), "16");
    EXPECT_EQ(dressed.counter->getFontFile(), "cars.ttf");
    EXPECT_FLOAT_EQ(dressed.counter->getFontSize(), 40);
    const Size size = bin->getContentSize();
    EXPECT_TRUE(near(dressed.counter->getPosition(), Vec2(size.width / 2, size.height / 2 - 20)));
    EXPECT_EQ(dressed.counter->getColor() == Color3B::BLACK, tinted);
    EXPECT_EQ(dressed.counter->getTextColor() == Color4B::BLACK, !tinted);
  }
}

}  // namespace
