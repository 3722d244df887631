// The Christmas classroom's number board and cupboard popups.
// - Number board: the set-up, the first batch growing in, a piece placed during the move when the
//   probe at the finger meets its own outline (another outline does nothing), the release home,
//   a placed piece no longer picked, any five placements bringing the second batch, praise on the
//   3rd, 6th and 9th, and the one pop 0.5 s after the tenth.
// - Cupboard: the set-up with its seven gaps, the kind rule (a table of shelf counts), the item
//   offered and the hint, a gap of the right shelf taking the item during the move, filled places
//   and other shelves never taking it, a release sending it back with the entry clip, praise on
//   every second placement, all seven items fitting the seven gaps for any random draws, and the
//   pop 1.0 s after the seventh.
#include <string>

#include "christmas/classroom/ChristmasKabot.h"
#include "christmas/classroom/ChristmasNumberView.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

// --- the number board -----------------------------------------------------------------------------

using Numbers = ChristmasNumberView;

// A popup of the classroom pushed over an empty scene, with the interstitial flag as the room left it.
template <class Popup>
class ClassroomPopupTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    isFullAdShouldShow = true;
    view = openPopup<Popup>(Popup::createScene());
    ASSERT_NE(view, nullptr);
  }
  int praises() const {
    int n = 0;
    for (const char* clip : appriciation_clips) n += timesPlayed(clip);
    return n;
  }
  Popup* view = nullptr;
};

class NumberBoardTest : public ClassroomPopupTest<Numbers> {
 protected:
  // Drags piece n from its panel place until the finger is on its outline.
  void place(int n) {
    down(Numbers::panelPlace(n));
    move(Numbers::outlinePlace(n) + Vec2(0, -40));
    move(Numbers::outlinePlace(n));
    up(Numbers::outlinePlace(n));
  }
};

TEST_F(NumberBoardTest, SetUpAndTheFirstBatchGrowingIn) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(ChristmasNumberView_Setting, nullptr);
  EXPECT_EQ(ChristmasNumberView_Setting->getLocalZOrder(), 1000);
  ASSERT_NE(ChristmasNumberView_hand, nullptr);
  EXPECT_FLOAT_EQ(view->getScaleX(), 0.8f);
  EXPECT_EQ(view->pickedPiece(), -1);
  for (int n = 0; n < Numbers::kNumbers; ++n) {
    EXPECT_FLOAT_EQ(view->piece(n)->getScaleX(), 0) << n;
    EXPECT_TRUE(near(view->piece(n)->getPosition(), Numbers::panelPlace(n)));
    EXPECT_TRUE(near(view->outline(n)->getPosition(), Numbers::outlinePlace(n)));
  }
  EXPECT_TRUE(near(Numbers::panelPlace(7), Numbers::panelPlace(2))) << "both batches share the places";
  // The opening hint from panel place 1 to outline 1.
  EXPECT_TRUE(near(ChristmasNumberView_hand->hand_sprite->getPosition(), Vec2(391, 200)));
  // Pieces 0..4 grow in from 1.0 s, 0.2 s apart, each in 0.3 s with the entry clip.
  advance(1.35);
  EXPECT_FLOAT_EQ(view->piece(0)->getScaleX(), 1);
  EXPECT_LT(view->piece(1)->getScaleX(), 1);
  EXPECT_EQ(timesPlayed("Panel Entry.ogg"), 1);
  advance(0.8);
  for (int n = 0; n < Numbers::kBatch; ++n) EXPECT_FLOAT_EQ(view->piece(n)->getScaleX(), 1) << n;
  for (int n = Numbers::kBatch; n < Numbers::kNumbers; ++n) EXPECT_FLOAT_EQ(view->piece(n)->getScaleX(), 0) << n;
  EXPECT_EQ(timesPlayed("Panel Entry.ogg"), 5);
}

TEST_F(NumberBoardTest, APieceIsPlacedDuringTheMoveOnlyOverItsOwnOutline) {
  advance(2.2);
  down(Numbers::panelPlace(1));
  EXPECT_TRUE(view->isHolding());
  EXPECT_EQ(view->pickedPiece(), 1);
  EXPECT_EQ(view->piece(1)->getLocalZOrder(), 10);
  EXPECT_TRUE(near(ChristmasNumberView_hand->hand_sprite->getPosition(), Hand_Indication::kParking));
  // Over outline 2 nothing happens; the piece is drawn 50 above the finger.
  move(Numbers::outlinePlace(2));
  EXPECT_TRUE(view->isHolding());
  EXPECT_TRUE(near(view->piece(1)->getPosition(), Numbers::outlinePlace(2) + Vec2(0, 50)));
  // A release away sends it home in 0.2 s and parks the probe.
  up(Numbers::outlinePlace(2));
  EXPECT_TRUE(near(view->probe()->getPosition(), Vec2(1e8f, 1e8f)));
  advance(0.25);
  EXPECT_TRUE(near(view->piece(1)->getPosition(), Numbers::panelPlace(1)));
  EXPECT_EQ(view->placedCount(), 0);

  clearTrace();
  down(Numbers::panelPlace(1));
  move(Numbers::outlinePlace(1));
  EXPECT_FALSE(view->isHolding()) << "placed in the move, before any release";
  EXPECT_EQ(view->placedCount(), 1);
  EXPECT_EQ(view->piece(1)->getTag(), Numbers::kPlacedTag);
  EXPECT_TRUE(near(view->piece(1)->getPosition(), Numbers::outlinePlace(1)));
  EXPECT_EQ(view->piece(1)->getLocalZOrder(), 0);
  EXPECT_TRUE(near(view->sparkle()->getPosition(), Numbers::outlinePlace(1)));
  EXPECT_TRUE(played("tool_particle.mp3"));
  up(Numbers::outlinePlace(1));
  advance(0.7);
  EXPECT_TRUE(near(view->piece(1)->getPosition(), Numbers::outlinePlace(1))) << "the release left it there";
  EXPECT_FLOAT_EQ(view->piece(1)->getScaleX(), 1);
  // A placed piece is not picked again.
  clearTrace();
  down(Numbers::outlinePlace(1));
  EXPECT_FALSE(view->isHolding());
  EXPECT_FALSE(played("general_click.mp3"));
  up(Numbers::outlinePlace(1));
}

TEST_F(NumberBoardTest, AnyFivePlacementsBringTheSecondBatchAndTheTenthPopsOnce) {
  advance(2.2);
  for (int n : {4, 0, 3, 1}) place(n);
  EXPECT_EQ(praises(), 1) << "the third placement";
  advance(2.0);
  EXPECT_FLOAT_EQ(view->piece(5)->getScaleX(), 0) << "four placements bring nothing";
  place(2);
  // Pieces 5..9 grow in 1.0 .. 1.8 s later on the same places.
  advance(0.9);
  EXPECT_FLOAT_EQ(view->piece(5)->getScaleX(), 0);
  advance(1.2);
  for (int n = Numbers::kBatch; n < Numbers::kNumbers; ++n) EXPECT_FLOAT_EQ(view->piece(n)->getScaleX(), 1) << n;
  for (int n : {9, 5, 6, 7}) place(n);
  EXPECT_EQ(praises(), 3) << "the sixth and ninth";
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  place(8);
  EXPECT_EQ(view->placedCount(), 10);
  EXPECT_EQ(praises(), 3) << "not the tenth";
  // It pops 0.5 s later, once, even while the child keeps touching.
  down(Vec2(500, 300));
  advance(0.4);
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(0.15);
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
  EXPECT_EQ(ChristmasNumberView_Setting, nullptr);
}

// --- the cupboard -------------------------------------------------------------------------------

using Cupboard = ChristmasKabot;

class CupboardTest : public ClassroomPopupTest<Cupboard> {
 protected:
  // The first gap of the item's shelf, or -1.
  int gapFor(int kind) const {
    for (int k = (kind - 1) * Cupboard::kPerShelf; k < kind * Cupboard::kPerShelf; ++k)
      if (view->place(k)->getOpacity() == 0) return k;
    return -1;
  }
  // Drags the offered item so that the probe (50 above the finger) lands on place k.
  void dropOn(int k) {
    down(Cupboard::kItemPoint);
    move(Cupboard::placePoint(k) - Vec2(0, 50));
    up(Cupboard::placePoint(k) - Vec2(0, 50));
  }
};

TEST_F(CupboardTest, SetUpWithSevenGapsAndTheFirstItem) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow) << "the cupboard leaves the flag as the classroom left it";
  ASSERT_NE(ChristmasKabot_Setting, nullptr);
  ASSERT_NE(ChristmasKabot_hand, nullptr);
  EXPECT_FLOAT_EQ(view->getScaleX(), 0.8f);
  int gaps = 0;
  for (int k = 0; k < Cupboard::kPlaces; ++k) {
    const bool gap = k == 3 || k == 4 || k == 10 || k == 11 || (k >= 12 && k <= 14);
    EXPECT_EQ(view->place(k)->getOpacity(), gap ? 0 : 255) << k;
    EXPECT_EQ(view->place(k)->getTexture()->getName(), "Chrm_CR_KabotUse" + std::to_string(k / 6 + 1) + ".png");
    gaps += gap;
  }
  EXPECT_EQ(gaps, 7);
  EXPECT_TRUE(near(Cupboard::placePoint(17), Vec2(648, 238)));
  EXPECT_TRUE(near(Cupboard::placePoint(6), Vec2(397, 355)));
  EXPECT_EQ(view->filled(1), 4);
  EXPECT_EQ(view->filled(2), 4);
  EXPECT_EQ(view->filled(3), 3);
  EXPECT_FLOAT_EQ(view->item()->getScaleX(), 0);
  // Before it comes in, the item cannot be picked.
  tapAt(Cupboard::kItemPoint);
  EXPECT_FALSE(played("general_click.mp3"));
  advance(1.25);
  EXPECT_FLOAT_EQ(view->item()->getScaleX(), 1);
  EXPECT_TRUE(played("Panel Entry.ogg"));
  EXPECT_EQ(view->item()->getTexture()->getName(), "Chrm_CR_KPnlItem" + std::to_string(view->currentKind()) + ".png");
  advance(0.3);
  // The hint at 1.5 s starts where the item is (it still hops in place).
  const Vec2 hand = ChristmasKabot_hand->hand_sprite->getPosition();
  EXPECT_NEAR(hand.x, Cupboard::kItemPoint.x, 0.01f);
  EXPECT_NEAR(hand.y, Cupboard::kItemPoint.y + 5, 5.1f);
}

struct KindCase {
  int f1, f2, f3, kind;
};

TEST(CupboardKinds, TheFixedRuleOnceAShelfIsFull) {
  const KindCase cases[] = {
      {4, 4, 3, 0},  // no shelf full: the random draw
      {5, 5, 5, 0},  {6, 4, 3, 2}, {6, 5, 5, 2}, {6, 6, 3, 3}, {6, 6, 5, 3},
      {4, 6, 3, 1},  {5, 6, 5, 1}, {4, 4, 6, 1}, {5, 5, 6, 1}, {5, 6, 6, 1},
  };
  for (const KindCase& c : cases)
    EXPECT_EQ(Cupboard::fixedKind(c.f1, c.f2, c.f3), c.kind) << c.f1 << c.f2 << c.f3;
}

TEST_F(CupboardTest, OnlyAGapOfTheRightShelfTakesTheItemDuringTheMove) {
  advance(1.7);
  const int kind = view->currentKind();
  const int other = kind == 1 ? 2 : 1;
  down(Cupboard::kItemPoint);
  EXPECT_TRUE(view->isHolding());
  EXPECT_TRUE(near(ChristmasKabot_hand->hand_sprite->getPosition(), Hand_Indication::kParking));
  // A gap of another shelf, and a filled place of the right one, give no reaction.
  move(Cupboard::placePoint(gapFor(other)) - Vec2(0, 50));
  EXPECT_TRUE(view->isHolding());
  const int filled[4] = {0, 0, 6, 17};  // a filled place of each shelf, away from its gaps
  move(Cupboard::placePoint(filled[kind]) - Vec2(0, 50));
  EXPECT_TRUE(view->isHolding());
  clearTrace();
  up(Vec2(200, 600));
  EXPECT_TRUE(played("entry_Sound.ogg")) << "the only answer to a wrong drop";
  EXPECT_FALSE(view->isHolding());
  advance(0.25);
  EXPECT_TRUE(near(view->item()->getPosition(), Cupboard::kItemPoint));
  EXPECT_EQ(view->placedCount(), 0);

  const int gap = gapFor(kind);
  clearTrace();
  down(Cupboard::kItemPoint);
  move(Cupboard::placePoint(gap) - Vec2(0, 50));
  EXPECT_FALSE(view->isHolding()) << "taken in the move";
  EXPECT_EQ(view->placedCount(), 1);
  EXPECT_EQ(view->place(gap)->getOpacity(), 255);
  EXPECT_FLOAT_EQ(view->item()->getScaleX(), 0);
  EXPECT_TRUE(near(view->sparkle()->getPosition(), Cupboard::placePoint(gap)));
  EXPECT_TRUE(played("tool_particle.mp3"));
  up(Cupboard::placePoint(gap) - Vec2(0, 50));
  EXPECT_FALSE(played("entry_Sound.ogg")) << "the release after a placement does nothing";
  advance(0.95);
  EXPECT_FLOAT_EQ(view->item()->getScaleX(), 0);
  advance(0.3);
  EXPECT_FLOAT_EQ(view->item()->getScaleX(), 1) << "the next item 1.0 s later";
}

// Every random draw leads to seven items that fit the seven gaps; praise every second one.
class CupboardSeeds : public CupboardTest, public ::testing::WithParamInterface<int> {};

TEST_P(CupboardSeeds, SevenItemsFitTheSevenGapsAndThePopFollowsASecondLater) {
  Random::seed(uint64_t(GetParam()));
  advance(1.3);
  for (int i = 1; i <= Cupboard::kItems; ++i) {
    const int gap = gapFor(view->currentKind());
    ASSERT_GE(gap, 0) << "item " << i << " has a gap on its shelf";
    dropOn(gap);
    ASSERT_EQ(view->placedCount(), i);
    EXPECT_EQ(praises(), i / 2) << i;
    if (i < Cupboard::kItems) advance(1.3);
  }
  for (int k = 0; k < Cupboard::kPlaces; ++k) EXPECT_EQ(view->place(k)->getOpacity(), 255) << k;
  advance(0.95);
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(0.1);
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
  EXPECT_EQ(ChristmasKabot_Setting, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Draws, CupboardSeeds, ::testing::Values(1, 2, 3, 7, 11, 42));

}  // namespace
