// The library's three popups: the chair repair (frozen entry, the parts' drops and the 50-unit
// edge, the screwdriver and the pop), the painting jigsaw (the queue, the 60-unit edge, names,
// completion and the pop) and the board (stickers, the sponge, counting to 180 and the pop), with
// the two thumb mends (a thumb flying home gets its own z-order back) and the fallen sticker's.
#include <string>

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/jigsaw.h"
#include "game_test_support.h"
#include "qb/audio.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/library/Library_board_clean.h"
#include "rooms/library/Library_chair_repair.h"
#include "rooms/library/Library_jigsaw.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// openPopup runs a frame (which empties the autorelease pool) before it pushes the scene it was
// given, and the scene is made before that frame: it is held here until the push has retained it.
template <class T, class Fixture>
T* openHeld(Fixture* test, Scene* (*create)()) {
  Scene* scene = create();
  scene->retain();
  T* popup = test->template open<T>(scene);
  scene->release();
  return popup;
}

// --- the chair ------------------------------------------------------------------------------------

class LibraryPopupTest : public RoomTest {
 public:
  template <class T>
  T* open(Scene* scene) {
    return openPopup<T>(scene);
  }
};

class ChairTest : public LibraryPopupTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    popup = openHeld<Library_chair_repair>(this, &Library_chair_repair::createScene);
    ASSERT_NE(popup, nullptr);
  }
  // A thumb rides 60 above the finger.
  Vec2 fingerOver(int i) const { return popup->part_place[i] - Vec2(0, 60); }
  void placePart(int i) { dragLayer(popup->tray_slot[i], fingerOver(i)); }
  Vec2 screwDriverGrip() const { return popup->screw_driver->getBoundingBox().center(); }
  Library_chair_repair* popup = nullptr;
};

TEST_F(ChairTest, SetUpValuesAndAFrozenEntry) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_FALSE(inputOn());
  advance(1.0);
  tapAt(popup->part_place[1]);
  EXPECT_EQ(popup->drag_index, 0);
  advance(1.1);
  EXPECT_TRUE(inputOn());
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(near(popup->part_thumb[i]->getPosition(), popup->tray_slot[i])) << i;
    EXPECT_EQ(textureName(popup->part_thumb[i]), "Library_chair_thumb_" + std::to_string(i) + ".png");
  }
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), popup->screw_driver_home + Vec2(1000, 0)));
}

TEST_F(ChairTest, PartDropsOnItsOwnPlaceOnlyTouchingEdgesCount) {
  advance(2.1);
  const float side = 50 * Design().fx;
  struct Case {
    int part;
    Vec2 dropAt;  // where the thumb's centre lands
    bool placed;
  } cases[] = {
      {1, popup->part_place[1] + Vec2(side, 0), true},       // exactly 50 beside: touching squares meet
      {2, popup->part_place[2] + Vec2(side + 1, 0), false},  // one more: apart
      {3, popup->part_place[1], false},                      // on another part's place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    dragLayer(popup->tray_slot[c.part], c.dropAt - Vec2(0, 60));
    EXPECT_EQ(popup->part_use[c.part]->isVisible(), c.placed);
    EXPECT_EQ(popup->part_thumb[c.part]->getOpacity(), c.placed ? 0 : 255);
    advance(0.3);
    if (!c.placed) {
      EXPECT_TRUE(near(popup->part_thumb[c.part]->getPosition(), popup->tray_slot[c.part]));
    }
  }
  EXPECT_EQ(popup->placed_count, 1);
  EXPECT_TRUE(played("Put_Sound.ogg"));
}

TEST_F(ChairTest, AThumbFlyingHomeGetsItsOwnZOrderBack) {
  advance(2.1);
  dragLayer(popup->tray_slot[1], Vec2(900, 600));  // a miss: thumb 1 flies home for 0.2 s
  tick();
  down(popup->tray_slot[2]);  // thumb 2 is picked meanwhile
  EXPECT_EQ(popup->drag_index, 2);
  advance(0.3);
  EXPECT_EQ(popup->part_thumb[1]->getLocalZOrder(), 1);
  EXPECT_EQ(popup->part_thumb[2]->getLocalZOrder(), 100);
  up(popup->tray_slot[2]);
}

TEST_F(ChairTest, ThumbStillFlyingCannotBePicked) {
  advance(2.1);
  dragLayer(popup->tray_slot[1], Vec2(900, 600));
  tick();
  const Vec2 onTheWay = popup->part_thumb[1]->getPosition();
  down(onTheWay);
  EXPECT_FALSE(popup->dragging);
  up(onTheWay);
}

TEST_F(ChairTest, ThreePartsBringTheScrewdriverWhoseTipTurnsTheBoltAndPops) {
  advance(2.1);
  for (int i = 1; i <= 3; ++i) placePart(i);
  EXPECT_EQ(popup->placed_count, 3);
  // After the third part no thumb is picked, even a visible one.
  popup->part_thumb[1]->setOpacity(255);
  down(popup->part_thumb[1]->getPosition());
  EXPECT_FALSE(popup->dragging);
  up(popup->part_thumb[1]->getPosition());
  popup->part_thumb[1]->setOpacity(0);

  advance(1.1);
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), popup->screw_driver_home));
  EXPECT_EQ(popup->bolt->getOpacity(), 255);

  // Released before the tip meets the bolt: back home at once.
  const Vec2 grip = screwDriverGrip();
  dragLayer(grip, Vec2(300, 600));
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), popup->screw_driver_home));
  EXPECT_EQ(popup->holding_screw_driver, 0);

  // The tip rides at the finger + (-150, -10): this finger puts it on the bolt.
  const Vec2 bolt = popup->bolt->getPosition();
  dragLayer(grip, bolt + Vec2(150, 10));
  EXPECT_EQ(popup->screw_driver->getTag(), Library_chair_repair::kTurned);
  EXPECT_TRUE(played("Screw.ogg"));
  advance(0.5);
  const Vec2 turning = popup->screw_driver->getPosition();
  tapAt(turning);  // touching it again does nothing
  EXPECT_FALSE(popup->dragging);
  advance(1.5);
  EXPECT_EQ(runningClass(), "Library_chair_repair");
  advance(0.3);
  EXPECT_EQ(stackClasses().find("Library_chair_repair"), std::string::npos);  // popped 2.2 s after the turn
}

// --- the jigsaw -----------------------------------------------------------------------------------

class JigsawTest : public LibraryPopupTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    popup = openHeld<Library_jigsaw>(this, &Library_jigsaw::createScene);
    ASSERT_NE(popup, nullptr);
    advance(2.5);  // the first three thumbs have popped in
  }
  // The piece thumb i shows, and the finger that puts the thumb (80 above it) on that piece.
  int pieceOf(int i) const { return popup->random_order[i - 1]; }
  Vec2 fingerOver(int k) const { return popup->part_place[k] - Vec2(0, 80); }
  void placeThumb(int i) { dragLayer(popup->part_thumb[i]->getPosition(), fingerOver(pieceOf(i))); }
  Library_jigsaw* popup = nullptr;
};

TEST_F(JigsawTest, SetUpValuesQueueAndNames) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  for (int i = 1; i <= Library_jigsaw::kPieces; ++i) {
    EXPECT_EQ(popup->part_thumb[i]->getTag(), i);
    EXPECT_EQ(popup->part_thumb[i]->getName(), "Jigsaw_" + std::to_string(pieceOf(i)));
    EXPECT_EQ(popup->part_thumb[i]->isVisible(), i <= 3) << i;
  }
  for (int s = 1; s <= 3; ++s) EXPECT_TRUE(near(popup->part_thumb[s]->getPosition(), popup->panel_slot[s]));
}

TEST_F(JigsawTest, TwoPopupsOpenedInTheSameSecondGetTheSameQueue) {
  Scene* second = Library_jigsaw::createScene();
  auto* other = dynamic_cast<Library_jigsaw*>(second->getChildren()[0]);
  ASSERT_NE(other, nullptr);
  Scene* third = Library_jigsaw::createScene();
  auto* another = dynamic_cast<Library_jigsaw*>(third->getChildren()[0]);
  ASSERT_NE(another, nullptr);
  for (int i = 0; i < Library_jigsaw::kPieces; ++i) EXPECT_EQ(other->random_order[i], another->random_order[i]) << i;
}

TEST_F(JigsawTest, DropRuleEdgeAndWrongPiece) {
  const float side = 60 * Design().fx;
  const int k = pieceOf(1);
  const int other = k == 1 ? 2 : 1;
  // Over another piece's place: back, even where the squares meet.
  dragLayer(popup->panel_slot[1], fingerOver(other));
  EXPECT_FALSE(popup->part_use[other]->isVisible());
  advance(0.3);
  EXPECT_TRUE(near(popup->part_thumb[1]->getPosition(), popup->panel_slot[1]));
  dragLayer(popup->panel_slot[1], fingerOver(k) + Vec2(side + 1, 0));
  EXPECT_FALSE(popup->part_use[k]->isVisible());
  advance(0.3);
  dragLayer(popup->panel_slot[1], fingerOver(k) + Vec2(side, 0));  // exactly 60 beside: meets
  EXPECT_TRUE(popup->part_use[k]->isVisible());
}

TEST_F(JigsawTest, PlacingTheSecondThumbMovesTheQueueUpAtOnce) {
  dragLayer(popup->panel_slot[2], fingerOver(pieceOf(2)));
  ASSERT_EQ(popup->placed_count, 1);
  EXPECT_TRUE(near(popup->part_thumb[1]->getPosition(), popup->panel_slot[1]));  // earlier thumbs stay
  EXPECT_TRUE(near(popup->part_thumb[3]->getPosition(), popup->panel_slot[2]));
  EXPECT_TRUE(near(popup->part_thumb[4]->getPosition(), popup->panel_slot[3]));
  EXPECT_TRUE(popup->part_thumb[4]->isVisible());
  EXPECT_FALSE(popup->part_thumb[5]->isVisible());
}

TEST_F(JigsawTest, AThumbFlyingHomeGetsItsOwnZOrderBack) {
  dragLayer(popup->panel_slot[1], Vec2(900, 700));
  tick();
  down(popup->panel_slot[2]);
  EXPECT_EQ(popup->drag_index, 2);
  advance(0.3);
  EXPECT_EQ(popup->part_thumb[1]->getLocalZOrder(), 1);
  EXPECT_EQ(popup->part_thumb[2]->getLocalZOrder(), 100);
  up(popup->panel_slot[2]);
}

TEST_F(JigsawTest, NinthPieceCompletesAndPopsTwoSecondsLater) {
  for (int i = 1; i <= Library_jigsaw::kPieces; ++i) placeThumb(i);
  EXPECT_EQ(popup->placed_count, 9);
  advance(0.2);
  EXPECT_FALSE(popup->painting_shadow->isVisible());
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(popup->part_use[k]->isVisible());
  tapAt(popup->panel_slot[1]);
  EXPECT_FALSE(popup->dragging);
  advance(1.7);
  EXPECT_EQ(runningClass(), "Library_jigsaw");
  advance(0.2);
  EXPECT_NE(runningClass(), "Library_jigsaw");
}

// --- the board ------------------------------------------------------------------------------------

class BoardTest : public LibraryPopupTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    popup = openHeld<Library_board_clean>(this, &Library_board_clean::createScene);
    ASSERT_NE(popup, nullptr);
  }
  void tapStickers() {
    tapAt(popup->sticker_home[1]);
    tapAt(popup->sticker_home[2]);
    advance(2.1);  // the sponge is home and its entry clip has run
  }
  // Holding the sponge, sweeps its probe (80 above the finger) along two rows over the grid.
  void sweep() {
    down(popup->sponge_home);
    for (float x = 150; x <= 900; x += 20) move(Vec2(x, 250));
    for (float x = 900; x >= 150; x -= 20) move(Vec2(x, 480));
    up(Vec2(150, 480));
  }
  Library_board_clean* popup = nullptr;
};

TEST_F(BoardTest, SetUpValues) {
  EXPECT_EQ(how_open, 3);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(popup->probe.size(), 190u);
  EXPECT_TRUE(near(popup->probe.dot(0)->getPosition(), Vec2(199, 270)));
  EXPECT_TRUE(near(popup->probe.dot(189)->getPosition(), Vec2(901, 630)));
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f);
}

TEST_F(BoardTest, SpongeWaitsOffScreenUntilBothStickersAreGone) {
  tapAt(popup->sticker_home[1]);
  EXPECT_EQ(popup->sticker[1]->getTag(), Library_board_clean::kFallen);
  tapAt(popup->sticker_home[1]);  // already falling: nothing
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  advance(1.6);
  EXPECT_TRUE(near(popup->sponge->getPosition(), Vec2(-300, 323)));
  tapAt(popup->sticker_home[2]);  // the second while nothing runs
  advance(1.6);
  EXPECT_TRUE(near(popup->sponge->getPosition(), popup->sponge_home));
}

TEST_F(BoardTest, AFallenStickerThatStillShowsTakesNoTap) {
  tapStickers();
  // A tall sticker picture would still reach into the screen: bring it back in view.
  popup->sticker[1]->setPosition(Vec2(500, 200));
  clearTrace();
  tapAt(Vec2(500, 200));
  EXPECT_FALSE(played("tap button.ogg"));
  EXPECT_EQ(popup->sponge->getNumberOfRunningActions(), 0u);  // the sponge does not slide again
}

TEST_F(BoardTest, ReleaseSendsTheSpongeHomeAndAShortMoveErasesNothingButCounts) {
  tapStickers();
  down(popup->sponge_home);
  EXPECT_EQ(popup->holding, 1);
  move(Vec2(400, 300));
  const int after = popup->erased;
  EXPECT_GT(after, 0);
  up(Vec2(400, 300));
  EXPECT_TRUE(near(popup->sponge->getPosition(), popup->sponge_home));
  EXPECT_EQ(popup->holding, 0);
  const std::vector<Vec2> stamps = popup->eraser.stampPoints(Vec2(10, 10), Vec2(11, 10));
  EXPECT_TRUE(stamps.empty());
}

TEST_F(BoardTest, At180PointsTheBoardIsDoneAndPops) {
  tapStickers();
  sweep();
  // Done at the 180th point: the rest of that pass may count a few more, then the sponge is let go.
  EXPECT_LE(popup->probe.remaining(), 10);
  EXPECT_EQ(popup->holding, 0);
  EXPECT_LT(popup->erased, 180);  // counted from 0 again after the finish
  advance(0.6);
  EXPECT_TRUE(near(popup->sponge->getPosition(), Vec2(-300, 323)));
  tapAt(Vec2(-300, 323));
  EXPECT_EQ(popup->holding, 0);
  advance(1.0);
  EXPECT_NE(runningClass(), "Library_board_clean");
}

}  // namespace
