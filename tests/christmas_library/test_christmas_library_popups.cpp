// The Christmas library's table sorting and jigsaw popups. The table: the containers' rise, the pick
// order over overlapping things, the 0.5 s pause after every release, right, wrong and plain misses
// (its own container first), the landing inside the container, the praise on every third right drop
// and the pop 3.0 s after the last drop. The jigsaw: the queue shuffled from the seeded clock, the
// four thumbs growing in, the hint, the 50-unit drop edge, the names, the queue's moves (slot 4 used
// only at the start) and the completion with its pop.
#include <set>
#include <string>

#include "app/BridgeClass.h"
#include "christmas/library/Christmas_TableClean.h"
#include "christmas/library/Chrm_LVPuzzleView.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/jigsaw.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;
using Table = Christmas_TableClean;
using Puzzle = Chrm_LVPuzzleView;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

int praiseClips(const std::vector<std::string>& sounds) {
  int n = 0;
  for (const std::string& s : sounds)
    for (const char* clip : appriciation_clips) n += s == clip;
  return n;
}

// --- the table ------------------------------------------------------------------------------------

class TableTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    isFullAdShouldShow = true;
    table = openPopup<Table>(Table::createScene());
    ASSERT_NE(table, nullptr);
    advance(2.1);  // the three containers have risen
  }
  // A thing rides 60 above the finger: this finger puts it on the middle of container k (64 x 64
  // without pictures, standing on its lower edge, mostly below the window's edge).
  static Vec2 containerFinger(int k) { return Table::containerPoint(k) + Vec2(0, 32 - 60); }
  void drop(Vec2 home, int container) {
    dragLayer(home, containerFinger(container));
    advance(0.55);
  }
  int wrongClips() const {
    int n = 0;
    for (const char* clip : wrong_appriciation_clips) n += timesPlayed(clip);
    return n;
  }

  Table* table = nullptr;
};

TEST_F(TableTest, SetUpValuesAndTheContainersRiseInTurn) {
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(Christmas_TableClean_setting, nullptr);
  ASSERT_NE(hnd_TableClean, nullptr);
  EXPECT_EQ(hnd_TableClean->getLocalZOrder(), 50);
  for (int k = 1; k <= Table::kContainers; ++k) {
    EXPECT_EQ(table->container[k]->getTag(), 10 * k);
    EXPECT_FLOAT_EQ(table->container[k]->getScaleY(), 1.0f);
    EXPECT_EQ(table->container_front[k]->getLocalZOrder(), 5);
    EXPECT_TRUE(near(table->container[k]->getPosition(), Table::containerPoint(k)));
  }
  runScene(Table::createScene());
  auto* fresh = dynamic_cast<Table*>(director()->getRunningScene()->getChildren()[0]);
  ASSERT_NE(fresh, nullptr);
  advance(0.75);  // container 1 rises from 0.5 s, 2 from 1.0 s, 3 from 1.5 s
  EXPECT_GT(fresh->container[1]->getScaleY(), 0.0f);
  EXPECT_FLOAT_EQ(fresh->container[2]->getScaleY(), 0.0f);
  EXPECT_FLOAT_EQ(fresh->container[3]->getScaleY(), 0.0f);
}

TEST_F(TableTest, OverlappingThingsArePickedToyBookDustForEachNumberInTurn) {
  const Vec2 at = Table::bookHome(1);
  table->toy[2]->setPosition(at);
  table->dust[1]->setPosition(at);
  struct Case {
    int kind;
    int index;
  };
  // Book 1 before dust 1 (both k = 1) before toy 2; each put away in turn.
  const Case cases[] = {{Table::kBook, 1}, {Table::kDust, 1}, {Table::kToy, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    down(at);
    ASSERT_TRUE(table->dragging);
    EXPECT_EQ(table->kind, c.kind);
    EXPECT_EQ(c.kind == Table::kBook   ? table->chosen_book
              : c.kind == Table::kDust ? table->chosen_dust
                                       : table->chosen_toy,
              c.index);
    EXPECT_EQ(table->dragged()->getLocalZOrder(), 10);
    move(containerFinger(c.kind));
    up(containerFinger(c.kind));
    EXPECT_EQ(table->dragged()->getOpacity(), Table::kPutAway);
    advance(0.55);
  }
}

TEST_F(TableTest, PicksWaitHalfASecondAfterEveryRelease) {
  dragLayer(Table::toyHome(1), Vec2(600, 400));  // a plain miss
  advance(0.4);
  down(Table::toyHome(2));
  EXPECT_FALSE(table->dragging);
  up(Table::toyHome(2));
  advance(0.15);
  down(Table::toyHome(2));
  EXPECT_TRUE(table->dragging);
  up(Table::toyHome(2));
}

TEST_F(TableTest, RightWrongAndPlainDrops) {
  // A toy onto the book container: the wrong clip and home.
  clearTrace();
  drop(Table::toyHome(1), Table::kBook);
  EXPECT_EQ(wrongClips(), 1);
  EXPECT_TRUE(near(table->toy[1]->getPosition(), Table::toyHome(1)));
  EXPECT_EQ(table->toy[1]->getLocalZOrder(), 1) << "a thing back home stays at z 1";
  EXPECT_EQ(table->toy[1]->getParent(), table);
  // Onto nothing: home without a sound.
  clearTrace();
  dragLayer(Table::toyHome(1), Vec2(600, 300));
  advance(0.55);
  EXPECT_EQ(wrongClips(), 0);
  // Onto its own container: in.
  dragLayer(Table::toyHome(1), containerFinger(Table::kToy));
  EXPECT_EQ(table->toy[1]->getParent(), table->container[1]);
  EXPECT_EQ(table->toy[1]->getOpacity(), Table::kPutAway);
  EXPECT_EQ(table->toys_in, 1);
  EXPECT_GE(table->landing_x, 130);
  EXPECT_LE(table->landing_x, 280);
  EXPECT_GE(table->landing_y, 60);
  EXPECT_LE(table->landing_y, 100);
  advance(0.5);
  EXPECT_TRUE(near(table->toy[1]->getPosition(), Vec2(float(table->landing_x), float(table->landing_y))));
  EXPECT_EQ(table->toy[1]->getLocalZOrder(), 1) << "behind the container's front";
  EXPECT_FLOAT_EQ(table->toy[1]->getRotation(), 720);
  EXPECT_TRUE(played("tool_particle.mp3"));
  // A thing put away is not picked again.
  down(table->container[1]->convertToWorldSpace(table->toy[1]->getPosition()));
  EXPECT_FALSE(table->dragging);
}

TEST_F(TableTest, AThingOverItsOwnAndAnotherContainerCountsAsRight) {
  table->container[2]->setPosition(Table::containerPoint(1) + Vec2(40, 0));
  clearTrace();
  drop(Table::toyHome(3), Table::kToy);
  EXPECT_EQ(table->toys_in, 1);
  EXPECT_EQ(wrongClips(), 0);
}

TEST_F(TableTest, EveryThirdRightDropIsPraisedAndTheLastDropPopsThreeSecondsLater) {
  clearTrace();
  int drops = 0;
  for (int k = 1; k <= Table::kToys; ++k) {
    drop(Table::toyHome(k), Table::kToy);
    if (++drops == 3) {
      EXPECT_EQ(praiseClips(soundsPlayed()), 1);
    }
  }
  EXPECT_EQ(table->container[1]->getTag(), 0);
  advance(1.6);
  EXPECT_LT(table->container[1]->getPositionY(), -1000) << "the full toy container has left";
  for (int k = 1; k <= Table::kBooks; ++k) drop(Table::bookHome(k), Table::kBook);
  for (int k = 1; k <= Table::kDusts - 1; ++k) drop(Table::dustHome(k), Table::kDust);
  EXPECT_EQ(praiseClips(soundsPlayed()), 5);  // 16 right drops
  dragLayer(Table::dustHome(5), containerFinger(Table::kDust));
  EXPECT_EQ(praiseClips(soundsPlayed()), 5);
  advance(2.9);
  EXPECT_EQ(director()->getSceneStack().size(), 2u) << "the last container leaves 1.5 s after the drop";
  advance(0.2);
  EXPECT_EQ(director()->getSceneStack().size(), 1u) << "and the popup pops 1.5 s after that";
}

// --- the jigsaw -----------------------------------------------------------------------------------

class PuzzleTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    puzzle = openPopup<Puzzle>(Puzzle::createScene());
    ASSERT_NE(puzzle, nullptr);
  }
  // A thumb rides 80 above the finger.
  static Vec2 fingerOn(int piece) { return Puzzle::piecePlace(piece) - Vec2(0, 80); }
  // The thumb (by index) now in queue place `tag` that still waits.
  int thumbAt(int tag) const {
    for (int k = 1; k <= Puzzle::kPieces; ++k)
      if (puzzle->thumb[k]->getTag() == tag && puzzle->thumb[k]->getOpacity() == 255) return k;
    return 0;
  }
  void placeThumb(int k) {
    dragLayer(puzzle->thumb[k]->getPosition(), fingerOn(puzzle->order[k]));
    advance(0.45);
  }

  Puzzle* puzzle = nullptr;
};

TEST_F(PuzzleTest, SetUpValuesAndTheShuffleFromTheSeededClock) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(Chrm_LVPuzzleView_setting, nullptr);
  EXPECT_EQ(Chrm_LVPuzzleView_setting->getLocalZOrder(), 101);
  ASSERT_NE(Chrm_LVPuzzleView_hand, nullptr);
  // The same clock second gives the same queue as the shared shuffle.
  int expected[Puzzle::kPieces] = {}, work[Puzzle::kPieces] = {};
  jigsaw::generate_random(Puzzle::kPieces, expected, work, Puzzle::kPieces);
  std::set<int> pieces;
  for (int k = 1; k <= Puzzle::kPieces; ++k) {
    EXPECT_EQ(puzzle->order[k], expected[k - 1]) << k;
    pieces.insert(puzzle->order[k]);
    EXPECT_EQ(puzzle->thumb[k]->getName(), "Jigsaw_" + std::to_string(puzzle->order[k]));
    EXPECT_EQ(textureName(puzzle->thumb[k]), "Chrm_LV_Puzzlthm" + std::to_string(puzzle->order[k]) + ".png");
    EXPECT_EQ(puzzle->thumb[k]->getTag(), k);
    EXPECT_EQ(puzzle->piece[k]->getName(), "Jigsaw_" + std::to_string(k));
    EXPECT_FALSE(puzzle->piece[k]->isVisible());
  }
  EXPECT_EQ(pieces.size(), 9u);

  // Another seed, another clock: over a few seeds the queue changes.
  std::set<std::vector<int>> queues;
  for (uint64_t seed = 2; seed <= 6; ++seed) {
    Random::seed(seed * 1000);
    runScene(Puzzle::createScene());
    auto* p = dynamic_cast<Puzzle*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(p, nullptr);
    queues.insert(std::vector<int>(p->order + 1, p->order + 1 + Puzzle::kPieces));
  }
  EXPECT_GT(queues.size(), 1u);
}

TEST_F(PuzzleTest, FourThumbsGrowInAndTheHintRunsUntilTheFirstPick) {
  for (int k = 1; k <= Puzzle::kSlots; ++k) {
    EXPECT_TRUE(near(puzzle->thumb[k]->getPosition(), Puzzle::slotPoint(k)));
    EXPECT_FLOAT_EQ(puzzle->thumb[k]->getScaleX(), 0);
  }
  for (int k = 5; k <= Puzzle::kPieces; ++k) {
    EXPECT_TRUE(near(puzzle->thumb[k]->getPosition(), Vec2(jigsaw::kParked, jigsaw::kParked)));
    EXPECT_FALSE(puzzle->thumb[k]->isVisible());
  }
  advance(1.6);
  down(Puzzle::slotPoint(1));
  EXPECT_FALSE(puzzle->dragging) << "a growing thumb cannot be picked";
  up(Puzzle::slotPoint(1));
  advance(1.2);
  for (int k = 1; k <= Puzzle::kSlots; ++k) EXPECT_TRUE(puzzle->thumb[k]->isVisible()) << k;
  EXPECT_FALSE(puzzle->hint_skeleton->isVisible());
  advance(0.3);
  EXPECT_TRUE(puzzle->hint_skeleton->isVisible()) << "from 3 s on";
  advance(0.5);  // half way from the first thumb to its place
  const Vec2 to = Puzzle::piecePlace(puzzle->order[1]) + Vec2(25, -22);
  EXPECT_LT(puzzle->hint_skeleton->getPosition().distance(to), 0.6f * Puzzle::slotPoint(1).distance(to));

  down(Puzzle::slotPoint(2));
  EXPECT_TRUE(puzzle->dragging);
  EXPECT_FALSE(puzzle->hint_skeleton->isVisible());
  EXPECT_EQ(puzzle->thumb[2]->getLocalZOrder(), Puzzle::kHeldZ);
  up(Puzzle::slotPoint(2));
  advance(5.0);
  EXPECT_FALSE(puzzle->hint_skeleton->isVisible()) << "not shown again";
}

TEST_F(PuzzleTest, TheDropEdgeIs50UnitsAndOnlyTheThumbsOwnPieceFills) {
  advance(2.8);
  const int piece = puzzle->order[1];
  struct Case {
    Vec2 off;
    bool fills;
  };
  const Case cases[] = {{Vec2(-51, 0), false}, {Vec2(0, 51), false}, {Vec2(-49, 0), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off.x + c.off.y);
    dragLayer(Puzzle::slotPoint(1), fingerOn(piece) + c.off);
    EXPECT_EQ(puzzle->piece[piece]->isVisible(), c.fills);
    advance(0.45);
  }
  // A thumb dropped on a neighbour's place flies home and fills nothing.
  const int k = thumbAt(1);
  const int neighbour = puzzle->order[k] % Puzzle::kPieces + 1;
  dragLayer(puzzle->thumb[k]->getPosition(), fingerOn(neighbour));
  EXPECT_FALSE(puzzle->piece[neighbour]->isVisible());
  EXPECT_TRUE(played("Put_Sound.ogg"));
  tick(3);
  down(Puzzle::slotPoint(1));
  EXPECT_FALSE(puzzle->dragging) << "not until it has landed";
  up(Puzzle::slotPoint(1));
}

TEST_F(PuzzleTest, TheFourthThumbMovesToSlot3AtTheFirstPlacement) {
  advance(2.8);
  placeThumb(1);
  EXPECT_TRUE(near(puzzle->thumb[4]->getPosition(), Puzzle::slotPoint(3)));
  EXPECT_TRUE(near(puzzle->thumb[2]->getPosition(), Puzzle::slotPoint(1)));
  for (int k = 5; k <= Puzzle::kPieces; ++k) EXPECT_FALSE(puzzle->thumb[k]->isVisible());
  EXPECT_TRUE(played("Puzzle Put.ogg"));
}

TEST_F(PuzzleTest, PlacingTheFourthThumbFirstLeavesSlot4Unused) {
  advance(2.8);
  placeThumb(4);
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(near(puzzle->thumb[k]->getPosition(), Puzzle::slotPoint(k))) << k;
  EXPECT_EQ(puzzle->thumb[5]->getTag(), 4);
  EXPECT_FALSE(puzzle->thumb[5]->isVisible());
  placeThumb(1);
  EXPECT_TRUE(near(puzzle->thumb[5]->getPosition(), Puzzle::slotPoint(3)));
  EXPECT_TRUE(puzzle->thumb[5]->isVisible());
}

TEST_F(PuzzleTest, TheNinthPieceLeavesTheFullPictureAndPops) {
  advance(2.8);
  for (int n = 1; n <= Puzzle::kPieces; ++n) {
    const int k = thumbAt(1);
    ASSERT_NE(k, 0) << n;
    placeThumb(k);
  }
  EXPECT_EQ(puzzle->placed, 9);
  for (int k = 1; k <= Puzzle::kPieces; ++k) EXPECT_FALSE(puzzle->piece[k]->isVisible()) << k;
  EXPECT_FALSE(puzzle->line_drawing->isVisible());
  EXPECT_TRUE(puzzle->full_picture->isVisible());
  EXPECT_TRUE(puzzle->board_frame->isVisible());
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(0.6);
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
}

}  // namespace
