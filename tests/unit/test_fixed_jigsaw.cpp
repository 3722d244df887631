// The fixed-jigsaw rules: pick an opaque piece with size (lowest or highest first), the fit within
// the box side on each axis, grab, snap back and place, and the coin from one draw.
#include <cmath>
#include <string>
#include <vector>

#include "common/fixed_jigsaw.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/layer.h"
#include "qb/random.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

// Runs the shared jigsaw rules on loose sprites, in the order a scene would use them: find the
// piece under a touch, lift and drag it, test it against its slot, then put it back or place it.
// The functions keep the home position and z order in variables the caller owns, so grab and
// snap_back have to be given the same pair. The last test ties the coin to the random generator's
// draws.
bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

using FixedJigsawTest = MechanismTest;

TEST_F(FixedJigsawTest, PickTakesAnOpaquePieceWithSizeLowestOrHighest) {
  // Pieces are numbered from 1 and slot 0 is unused, which leaves 0 free to mean that nothing was
  // hit.
  Sprite* pieces[4] = {nullptr, add("p.png", Vec2(100, 100)), add("p.png", Vec2(120, 100)),
                       add("p.png", Vec2(140, 100))};
  const Vec2 under3(130, 100);  // inside the boxes of all three (64 wide)
  EXPECT_EQ(fixed_jigsaw::pick(pieces, 3, under3, fixed_jigsaw::PickOrder::Lowest), 1);
  EXPECT_EQ(fixed_jigsaw::pick(pieces, 3, under3, fixed_jigsaw::PickOrder::Highest), 3);
  pieces[1]->setScale(0);  // placed, or not popped in yet
  // Opaque means exactly 255: one step less already takes the piece out of the choice, so piece 2
  // wins in both orders.
  pieces[3]->setOpacity(254);
  EXPECT_EQ(fixed_jigsaw::pick(pieces, 3, under3, fixed_jigsaw::PickOrder::Lowest), 2);
  EXPECT_EQ(fixed_jigsaw::pick(pieces, 3, under3, fixed_jigsaw::PickOrder::Highest), 2);
  pieces[2]->setScale(0.01f);  // still growing in: any size will do
  pieces[2]->runAction(ScaleTo::create(1.0, 1.0f));
  EXPECT_EQ(fixed_jigsaw::pick(pieces, 3, Vec2(120, 100), fixed_jigsaw::PickOrder::Lowest), 2);
  EXPECT_EQ(fixed_jigsaw::pick(pieces, 3, Vec2(500, 500), fixed_jigsaw::PickOrder::Lowest), 0);
}

TEST_F(FixedJigsawTest, FitsWhenTheCentresLieWithinTheBoxSideOnEachAxis) {
  Sprite* slot = add("slot.png", Vec2(300, 300));
  Sprite* piece = add("piece.png", Vec2(0, 0), 0.5f);  // the boxes' own sizes do not matter
  // The limit is inclusive and taken per axis: (40, 40) fits, though its centre is about 57 away,
  // and (39, -41) fails on y alone.
  struct Case {
    Vec2 offset;
    bool fits;
  } cases[] = {{{0, 0}, true},   {{39, 39}, true},  {{40, 40}, true},  {{-40, -40}, true}, {{41, 0}, false},
               {{0, 41}, false}, {{-41, 0}, false}, {{0, -41}, false}, {{39, -41}, false}, {{-39, 39}, true}};
  for (const Case& c : cases) {
    piece->setPosition(Vec2(300, 300) + c.offset);
    EXPECT_EQ(fixed_jigsaw::fits(piece, slot, 40, 40), c.fits) << c.offset.x << ", " << c.offset.y;
  }
  EXPECT_FALSE(fixed_jigsaw::fits(piece, nullptr, 40, 40));
}

TEST_F(FixedJigsawTest, GrabSnapBackAndPlace) {
  Sprite* piece = add("piece.png", Vec2(10, 20));
  piece->setLocalZOrder(3);
  Vec2 pick;
  int z = 0;
  fixed_jigsaw::grab(piece, pick, z, 5);
  EXPECT_TRUE(near(pick, Vec2(10, 20)));
  EXPECT_EQ(z, 3);
  EXPECT_EQ(piece->getLocalZOrder(), 5);
  fixed_jigsaw::drag(piece, Vec2(200, 200), Vec2(0, 80));
  EXPECT_TRUE(near(piece->getPosition(), Vec2(200, 280)));
  fixed_jigsaw::snap_back(piece, pick, z);
  EXPECT_TRUE(near(piece->getPosition(), Vec2(10, 20)));
  EXPECT_EQ(piece->getLocalZOrder(), 3);

  Sprite* grows = add("slot.png", Vec2(0, 0));
  grows->setVisible(false);
  // With a time above 0 the slot starts at scale 0 and grows to the given scale.
  fixed_jigsaw::place(piece, grows, 0.2f, 1, 1);
  EXPECT_EQ(piece->getScale(), 0);
  EXPECT_TRUE(grows->isVisible());
  EXPECT_EQ(grows->getScale(), 0);
  advance(0.25);
  EXPECT_FLOAT_EQ(grows->getScaleX(), 1);
  Sprite* shows = add("slot.png", Vec2(0, 0), 0.7f);
  shows->setVisible(false);
  // With a time of 0 the slot is just shown: it keeps its 0.7, and the 1, 1 passed here is not
  // applied.
  fixed_jigsaw::place(add("p.png", Vec2()), shows, 0, 1, 1);
  EXPECT_TRUE(shows->isVisible());
  EXPECT_FLOAT_EQ(shows->getScaleX(), 0.7f);
}

TEST_F(FixedJigsawTest, CoinIsTheLowestBitOfOneDraw) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Random::seed(seed);
    const bool bit = (Random::randU32() & 1u) != 0;
    // Seeding again rewinds the generator, so coin() sees the very draw read above.
    Random::seed(seed);
    EXPECT_EQ(fixed_jigsaw::coin(), bit) << seed;
  }
}

}  // namespace
