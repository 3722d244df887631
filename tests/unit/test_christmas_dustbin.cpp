// The Christmas rooms' bin: its front and counter sit in the bin as each room's look asks, and its
// rules take a dropped piece in at the mouth, lift it above the front and seat it turned and shrunk
// on a spot inside the bin's box while the counter counts down.
#include <cmath>
#include <string>

#include "common/christmas_dustbin.h"
#include "common/design.h"
#include "game_test_support.h"
#include "qb/label.h"
#include "qb/layer.h"
#include "qb/random.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

using ChristmasDustbinTest = MechanismTest;

TEST_F(ChristmasDustbinTest, TheBinCarriesItsFrontAndCounterAsTheRoomsLookAsks) {
  struct Case {
    const char* name;
    christmas_dustbin::Look look;
    int frontZ;
    bool tinted;
  } cases[] = {{"the default look", {}, 5, false}, {"a lower front, a tinted counter", {4, true}, 4, true}};
  const Design d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const christmas_dustbin::Bin bin = christmas_dustbin::add(layer, Vec2(300, 200), "27", c.look);
    ASSERT_NE(bin.bin, nullptr);
    EXPECT_EQ(bin.bin->getParent(), layer);
    EXPECT_EQ(bin.bin->getLocalZOrder(), 2);
    EXPECT_EQ(textureName(bin.bin), "Chrm_CR_Dustbenn.png");
    EXPECT_TRUE(near(bin.bin->getPosition(), d.at(300, 200)));
    EXPECT_FLOAT_EQ(bin.bin->getScaleX(), d.fx);
    const Size size = bin.bin->getContentSize();
    EXPECT_EQ(bin.front->getParent(), bin.bin);
    EXPECT_EQ(bin.front->getLocalZOrder(), c.frontZ);
    EXPECT_EQ(textureName(bin.front), "Chrm_CR_DustbennFront.png");
    EXPECT_TRUE(near(bin.front->getPosition(), Vec2(size.width / 2, size.height / 2)));
    EXPECT_EQ(bin.counter->getParent(), bin.bin);
    EXPECT_EQ(bin.counter->getLocalZOrder(), 30);
    EXPECT_EQ(bin.counter->getString(), "27");
    EXPECT_EQ(bin.counter->getFontFile(), "cars.ttf");
    EXPECT_FLOAT_EQ(bin.counter->getFontSize(), 40);
    EXPECT_TRUE(near(bin.counter->getPosition(), Vec2(size.width / 2 - 30, size.height / 2 - 10)));
    // Black either way: by the text colour, or white text under a black tint.
    EXPECT_EQ(bin.counter->getColor() == Color3B::BLACK, c.tinted);
    EXPECT_EQ(bin.counter->getTextColor() == Color4B::BLACK, !c.tinted);
  }
}

TEST_F(ChristmasDustbinTest, TheRulesRiseAPieceAboveTheFrontAndSeatItInTheBinsBox) {
  const christmas_dustbin::Bin bin = christmas_dustbin::add(layer, Vec2(500, 200), "2");
  const dustbin_phase::Config rules = christmas_dustbin::rules();
  dustbin_phase phase;
  phase.setUp(rules, bin.bin, bin.counter);
  for (Vec2 home : {Vec2(100, 600), Vec2(900, 600)}) phase.addPiece(add("litter.png", home), home);

  const Design d;
  phase.lift(1);
  phase.drag(Vec2(100, 500));
  EXPECT_TRUE(near(phase.piece(1)->getPosition(), Vec2(100, 500 + 60 * d.fy))) << "held above the finger";
  EXPECT_EQ(phase.piece(1)->getLocalZOrder(), 10);
  phase.drag(bin.bin->getPosition() - Vec2(0, 60 * d.fy));
  // The spot follows the next two draws: x first, then y.
  Random::seed(7);
  const uint32_t r1 = Random::randU32();
  const uint32_t r2 = Random::randU32();
  Random::seed(7);
  ASSERT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  Sprite* piece = phase.piece(1);
  EXPECT_EQ(piece->getParent(), bin.bin);
  EXPECT_EQ(piece->getLocalZOrder(), 3);
  EXPECT_TRUE(near(piece->getPosition(), Vec2(73, 185))) << "in at the mouth";
  advance(0.2);
  EXPECT_TRUE(near(piece->getPosition(), Vec2(73, 254), 1)) << "up above the front";
  EXPECT_EQ(piece->getLocalZOrder(), 1) << "behind the front";
  advance(0.4);
  const Vec2 spot = piece->getPosition();
  EXPECT_TRUE(near(spot, phase.landing()));
  EXPECT_TRUE(near(spot, Vec2(float(45 + r1 % 71), float(68 + r2 % 73)))) << "a spot of the box from (45, 68), 71 x 73";
  EXPECT_FLOAT_EQ(piece->getRotation(), 720);
  EXPECT_FLOAT_EQ(piece->getScaleX(), 0.5f);
  EXPECT_EQ(bin.counter->getString(), "1");
  advance(1.0);
  EXPECT_FLOAT_EQ(bin.counter->getScaleX(), d.fx) << "the counter is back at rest after its pulse";
}

}  // namespace
