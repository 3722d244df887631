// The pipe jigsaw of the pond chain: the shuffled queue of five thumbs (three shown), its own hint
// hand until the first pick, the 40-unit drop test on the thumb's own target, the queue moving up,
// a miss flying home and blocking picks for 0.5 s, the counter, and the end with one pop; and the
// static close the toilets' pipe jigsaw also schedules.
#include <algorithm>
#include <string>

#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/garden/ground_water_pipe_puzzle.h"

using namespace qb;

namespace {

using Jigsaw = ground_water_pipe_puzzle;

std::string picture(const Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : std::string(); }

class PipeJigsawTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    how_open = 0;  // as the pipe layer leaves it
    popup = openPopup<Jigsaw>(Jigsaw::createScene());
    ASSERT_NE(popup, nullptr);
  }
  // Puts the queue in a known order (as if the shuffle had drawn it).
  void setOrder(const int (&order)[Jigsaw::kPieces]) {
    for (int i = 1; i <= Jigsaw::kPieces; ++i) {
      popup->order[i] = order[i - 1];
      popup->thumbs[i]->setName("Jigsaw_" + std::to_string(order[i - 1]));
    }
  }
  // The thumb in `slot` dropped so that its centre lies `off` from the centre of piece's target.
  void drop(int slot, int piece, Vec2 off = Vec2()) {
    dragLayer(popup->slots[slot], popup->target_positions[piece] - Vec2(0, Jigsaw::kLift) + off, 12);
  }
  int thumbIn(int slot) const {
    for (int i = 1; i <= Jigsaw::kPieces; ++i)
      if (popup->thumbs[i]->getTag() == slot && popup->thumbs[i]->getOpacity() == 255) return i;
    return 0;
  }
  Jigsaw* popup = nullptr;
};

TEST_F(PipeJigsawTest, TheQueueIsAShuffleOfTheFivePiecesWithThreeShown) {
  EXPECT_EQ(how_open, 0) << "left as it was";
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(ground_water_setting, nullptr);
  EXPECT_EQ(ground_water_setting->getLocalZOrder(), 101);
  EXPECT_FLOAT_EQ(layer->getScaleX(), 0.8f);
  int sorted[Jigsaw::kPieces];
  std::copy(popup->order + 1, popup->order + 1 + Jigsaw::kPieces, sorted);
  std::sort(sorted, sorted + Jigsaw::kPieces);
  for (int i = 0; i < Jigsaw::kPieces; ++i) EXPECT_EQ(sorted[i], i + 1);
  for (int i = 1; i <= Jigsaw::kPieces; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(popup->thumbs[i]->getName(), "Jigsaw_" + std::to_string(popup->order[i]));
    EXPECT_EQ(picture(popup->thumbs[i]), "ground_water_thumb_" + std::to_string(popup->order[i]) + ".png");
    EXPECT_EQ(popup->thumbs[i]->getTag(), i);
    EXPECT_EQ(popup->targets[i]->getName(), "Jigsaw_" + std::to_string(i));
    EXPECT_FALSE(popup->targets[i]->isVisible());
  }
  EXPECT_TRUE(near(popup->thumbs[4]->getPosition(), Vec2(1e8f, 1e8f)));
  EXPECT_FLOAT_EQ(popup->thumbs[4]->getScaleX(), 1.0f) << "waiting at its design scale";
  EXPECT_EQ(popup->counter->getString(), "0/5");
  advance(2.5);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(popup->thumbs[i]->isVisible());
    EXPECT_TRUE(near(popup->thumbs[i]->getPosition(), popup->slots[i]));
  }
  EXPECT_FALSE(popup->hint->isVisible());
  advance(0.6);
  EXPECT_TRUE(popup->hint->isVisible()) << "the hint hand after 3.0 s";
}

TEST_F(PipeJigsawTest, NothingIsPickedWhileThePanelMovesAndEveryLiftShowsTheOverlay) {
  advance(1.2);
  dragLayer(popup->slots[1], popup->target_positions[popup->order[1]] - Vec2(0, Jigsaw::kLift), 6);
  EXPECT_EQ(popup->placed, 0);
  EXPECT_FALSE(played("tap button.ogg"));
  EXPECT_TRUE(ground_water_setting->gearItem->isVisible());
  advance(1.5);
  down(popup->slots[1]);
  EXPECT_FALSE(ground_water_setting->gearItem->isVisible());
  up(Vec2(900, 700));
  EXPECT_TRUE(ground_water_setting->gearItem->isVisible());
  tapAt(Vec2(900, 700));
  EXPECT_TRUE(ground_water_setting->gearItem->isVisible());
}

// The boundary itself (exactly 40) does not survive the squeezed touch path to the last bit, so the
// fit is tried just inside it.
TEST_F(PipeJigsawTest, ADropFortyFromItsOwnTargetFitsAndFortyOneOrAnotherTargetMisses) {
  setOrder({3, 1, 5, 2, 4});
  advance(3.2);
  const struct {
    int piece;
    Vec2 off;
    bool fits;
  } cases[] = {{3, {41, 0}, false}, {3, {0, -41}, false}, {2, {0, 0}, false}, {3, {39.9f, -39.9f}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.piece) + " " + std::to_string(c.off.x) + "," + std::to_string(c.off.y));
    clearTrace();
    drop(1, c.piece, c.off);
    EXPECT_EQ(popup->placed, c.fits ? 1 : 0);
    EXPECT_EQ(played("sfx_wrong.ogg"), !c.fits);
    EXPECT_EQ(popup->hint->isVisible(), false) << "the hint stopped at the first pick";
    advance(0.6);
  }
  EXPECT_TRUE(popup->targets[3]->isVisible());
  EXPECT_EQ(popup->thumbs[1]->getOpacity(), 0) << "the placed thumb stays where it was dropped, unseen";
  EXPECT_EQ(popup->counter->getString(), "1/5");
  EXPECT_TRUE(played("Puzzle Put.ogg"));
  advance(5.0);
  EXPECT_FALSE(popup->hint->isVisible()) << "and never comes back";
}

TEST_F(PipeJigsawTest, AMissFliesHomeWithTheWrongSoundAndBlocksPickingForHalfASecond) {
  setOrder({3, 1, 5, 2, 4});
  advance(2.8);
  drop(1, 2);
  EXPECT_TRUE(played("sfx_wrong.ogg"));
  EXPECT_EQ(picture(popup->thumbs[1]), "ground_water_thumb_3.png");
  EXPECT_EQ(popup->thumbs[1]->getLocalZOrder(), 100);
  clearTrace();
  drop(2, 1);  // within 0.5 s: nothing is picked
  EXPECT_EQ(popup->placed, 0);
  EXPECT_FALSE(played("tap button.ogg"));
  advance(0.6);
  EXPECT_TRUE(near(popup->thumbs[1]->getPosition(), popup->slots[1]));
  EXPECT_EQ(popup->thumbs[1]->getLocalZOrder(), 1);
  EXPECT_EQ(popup->counter->getString(), "0/5");
  drop(2, 1);
  EXPECT_EQ(popup->placed, 1);
}

TEST_F(PipeJigsawTest, PlacingAThumbPopsItsPieceInAndMovesTheQueueUp) {
  setOrder({3, 1, 5, 2, 4});
  advance(2.8);
  drop(2, 1);  // piece 1's thumb sits in slot 2
  Sprite* target = popup->targets[1];
  EXPECT_TRUE(target->isVisible());
  advance(0.2);
  EXPECT_GT(target->getScaleX(), 1.05f) << "from 0 up to 1.1 times the design scale";
  advance(0.25);
  EXPECT_NEAR(target->getScaleX(), 1.0f, 1e-3f);
  EXPECT_EQ(thumbIn(1), 1);  // piece 3's thumb
  EXPECT_EQ(thumbIn(2), 3);  // piece 5's thumb moved up at once
  EXPECT_EQ(thumbIn(3), 4);  // piece 2's thumb shown
  EXPECT_TRUE(near(popup->thumbs[4]->getPosition(), popup->slots[3]));
  EXPECT_TRUE(near(popup->thumbs[5]->getPosition(), Vec2(1e8f, 1e8f)));
  drop(3, 2);  // the third visible thumb: only the fifth comes in
  EXPECT_EQ(thumbIn(1), 1);
  EXPECT_EQ(thumbIn(2), 3);
  EXPECT_EQ(thumbIn(3), 5);
  drop(1, 3);
  EXPECT_EQ(thumbIn(3), 0) << "two left, slot 3 empty";
  drop(1, 5);
  EXPECT_EQ(thumbIn(1), 5);
  EXPECT_EQ(thumbIn(2), 0) << "one left";
  EXPECT_EQ(popup->counter->getString(), "4/5");
}

TEST_F(PipeJigsawTest, TheFifthPieceSendsThePanelOutAndPopsTheSceneOnce) {
  advance(2.8);
  for (int n = 0; n < Jigsaw::kPieces; ++n) {
    const int i = thumbIn(1);
    ASSERT_GT(i, 0);
    drop(1, popup->order[i]);
    advance(0.1);
  }
  EXPECT_EQ(popup->placed, 5);
  EXPECT_EQ(popup->counter->getString(), "5/5");
  advance(0.6);
  EXPECT_TRUE(played("ending particle.ogg"));
  EXPECT_TRUE(near(popup->thumb_panel->getPosition(), Vec2(-400, 380)));
  advance(1.1);
  EXPECT_EQ(runningClass(), "ground_water_pipe_puzzle");
  advance(0.2);
  EXPECT_EQ(runningClass(), "Scene");
  advance(2.0);
  EXPECT_EQ(countTrace("scene pop"), 1);
}

}  // namespace
