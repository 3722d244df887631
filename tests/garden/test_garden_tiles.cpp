// The pool tile repair layer and the pond inlet pipe layer, each opened on its own (unsqueezed, as
// they stand inside the squeezed pond popup). The tiles: the hammer's strikes in any order with their
// input freeze, the plaster and the glue on one texture (26 probes, reset for the glue, the dirt
// loaded once per tool), the new tiles' 50-unit drop test, the end and the pipe layer 2.0 s later.
// The pipe layer: the crack pushes the jigsaw, the wheel answers only 0.1 s after it has popped, the
// water fills and the scene is popped 8.0 s after the wheel's tap.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/grid.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/garden/ground_garden_pond_nal.h"
#include "rooms/garden/ground_water_titles_repairing.h"

using namespace qb;

namespace {

using Tiles = ground_water_titles_repairing;
using Pipe = ground_garden_pond_nal;

std::string picture(const Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : std::string(); }

class TilesTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    how_open = 0;  // as the pond popup leaves it
    tiles = openPopup<Tiles>(Tiles::createScene());
    ASSERT_NE(tiles, nullptr);
  }
  Vec2 grip(int t) const { return tiles->tools[t]->getBoundingBox().center(); }
  // One strike on tile i: the hammer's head rides 110 left of and 25 below the finger.
  void strike(int i) {
    down(grip(Tiles::kHammer));
    move(tiles->tile_positions[i] + Vec2(110, 25));
    up(tiles->tile_positions[i] + Vec2(110, 25));
    advance(1.1);
  }
  void strikeAll() {
    advance(1.6);
    for (int i = 1; i <= Tiles::kTiles; ++i) strike(i);
    advance(1.9);  // the plaster tool is in
  }
  // Down on tool t, then moves that put its contact on the first probe not yet wiped, until `n` are
  // wiped or the phase ends; the finger stays down.
  void rub(int t, int n) {
    const Vec2 offset = t == Tiles::kPlaster ? Vec2(-68, -85) : Vec2(60, 103);
    down(grip(t));
    for (int guard = 0; guard < 60 && tiles->active && wiped() < n; ++guard) {
      int i = 1;
      while (i <= Tiles::kProbes && tiles->probe(i)->getOpacity() != 255) ++i;
      if (i > Tiles::kProbes) break;
      move(tiles->probe(i)->getPosition() - offset);
    }
  }
  void plasterDone() {
    strikeAll();
    rub(Tiles::kPlaster, Tiles::kProbes);
    up(Vec2(500, 100));
    advance(1.1);  // the glue tool is in
  }
  void glueDone() {
    plasterDone();
    rub(Tiles::kGlue, Tiles::kProbes);
    up(Vec2(500, 100));
    advance(1.8);  // the new tiles are home
  }
  // New tile s lifted at the point that leaves it `off` from its place (it is tested 30 above).
  void dropTile(int s, Vec2 off) { dragLayer(tiles->new_tile_homes[s], tiles->tile_positions[s] - Vec2(0, 30) + off); }
  int wiped() const {
    int n = 0;
    for (int i = 1; i <= Tiles::kProbes; ++i) n += tiles->probe(i)->getOpacity() == 0;
    return n;
  }
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }

  Tiles* tiles = nullptr;
};

TEST_F(TilesTest, AFreshLayerGrowsItsTilesAndSlidesTheHammerIn) {
  EXPECT_EQ(how_open, 0) << "left as it was";
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(ground_water_titles_hand, nullptr);
  ASSERT_NE(ground_water_titles_setting, nullptr);
  EXPECT_FLOAT_EQ(layer->getScaleX(), 1.0f) << "it leaves the squeeze to the pond popup";
  for (int t = 1; t <= Tiles::kTools; ++t) EXPECT_FLOAT_EQ(tiles->tools[t]->getPositionX(), 1500) << t;
  for (int i = 1; i <= Tiles::kTiles; ++i) {
    EXPECT_FLOAT_EQ(tiles->old_tiles[i]->getScaleX(), 0);
    EXPECT_FLOAT_EQ(tiles->crack_marks[i]->getScaleX(), 0.7f);
    EXPECT_FLOAT_EQ(tiles->new_tiles[i]->getPositionX(), 1500);
  }
  EXPECT_FALSE(tiles->plaster->isVisible());
  EXPECT_FALSE(tiles->glue->isVisible());
  EXPECT_EQ(tiles->plaster_copy->getLocalZOrder(), -1);
  ASSERT_EQ(tiles->probes.size(), 26u);
  EXPECT_TRUE(near(tiles->probe(26)->getPosition(), Vec2(647, 380)));
  advance(1.6);
  EXPECT_TRUE(near(tiles->tools[Tiles::kHammer]->getPosition(), tiles->tool_homes[Tiles::kHammer]));
  EXPECT_FLOAT_EQ(tiles->old_tiles[1]->getScaleX(), 1.0f);
  EXPECT_TRUE(played("Panel Entry.ogg"));
}

TEST_F(TilesTest, EachStrikeFreezesInputBreaksItsTileOnceAndTheArrowMarksTheFirstLeft) {
  advance(1.6);
  down(grip(Tiles::kHammer));
  EXPECT_TRUE(near(ground_water_titles_hand->arrow_sprite->getPosition(), tiles->tile_positions[1]));
  move(tiles->tile_positions[2] + Vec2(110, 25));
  EXPECT_FALSE(inputOn()) << "frozen at the strike";
  EXPECT_EQ(tiles->old_tiles[2]->getTag(), Tiles::kUsed);
  EXPECT_EQ(tiles->hits, 1);
  EXPECT_TRUE(near(tiles->tools[Tiles::kHammer]->getPosition(), tiles->strike_points[2]));
  up(Vec2(500, 100));
  advance(1.0);
  EXPECT_FALSE(inputOn());
  advance(0.1);
  EXPECT_TRUE(inputOn()) << "1.04 s after the strike";
  EXPECT_EQ(picture(tiles->old_tiles[2]), "tiles_crack_2.png");
  EXPECT_TRUE(near(tiles->tools[Tiles::kHammer]->getPosition(), tiles->tool_homes[Tiles::kHammer]));
  EXPECT_EQ(timesPlayed("Hammer 1.ogg"), 2);
  // Tile 2 again: the hammer passes over it; the arrow marks tile 1, the first one left.
  down(grip(Tiles::kHammer));
  EXPECT_TRUE(near(ground_water_titles_hand->arrow_sprite->getPosition(), tiles->tile_positions[1]));
  move(tiles->tile_positions[2] + Vec2(110, 25));
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(tiles->hits, 1);
  up(Vec2(500, 100));
  // Picked again within 1.0 s of the last pick: nothing.
  down(grip(Tiles::kHammer));
  EXPECT_FALSE(tiles->active);
  up(grip(Tiles::kHammer));
}

TEST_F(TilesTest, TheThirdStrikeSendsTheHammerAwayAndBringsThePlasterTool) {
  advance(1.6);
  for (int i : {3, 1, 2}) strike(i);  // any order
  EXPECT_EQ(tiles->tools[Tiles::kHammer]->getTag(), Tiles::kUsed);
  EXPECT_EQ(tiles->hits, 0);
  advance(1.5);
  EXPECT_FLOAT_EQ(tiles->tools[Tiles::kHammer]->getPositionX(), 2500);
  EXPECT_TRUE(inputOn());
  advance(0.3);
  EXPECT_TRUE(near(tiles->tools[Tiles::kPlaster]->getPosition(), tiles->tool_homes[Tiles::kPlaster]));
}

TEST_F(TilesTest, ThePlasterWipesTheBrokenTilesTheGlueStartsAfreshAndTheNewTilesCome) {
  strikeAll();
  rub(Tiles::kPlaster, 8);
  EXPECT_TRUE(tiles->plaster_loaded);
  EXPECT_TRUE(tiles->plaster->isVisible());
  for (int i = 1; i <= Tiles::kTiles; ++i) EXPECT_FALSE(tiles->old_tiles[i]->isVisible()) << i;
  const int kept = wiped();
  EXPECT_GE(kept, 8);
  up(Vec2(500, 100));
  EXPECT_TRUE(near(tiles->tools[Tiles::kPlaster]->getPosition(), tiles->tool_homes[Tiles::kPlaster])) << "at once";
  EXPECT_EQ(tiles->step, Tiles::kPlaster);
  advance(1.1);
  rub(Tiles::kPlaster, Tiles::kProbes);
  EXPECT_EQ(tiles->tools[Tiles::kPlaster]->getTag(), Tiles::kUsed);
  EXPECT_EQ(tiles->wiped, 0);
  EXPECT_FALSE(tiles->active);
  up(Vec2(500, 100));
  advance(1.1);
  EXPECT_TRUE(near(tiles->tools[Tiles::kGlue]->getPosition(), tiles->tool_homes[Tiles::kGlue]));
  EXPECT_FLOAT_EQ(tiles->tools[Tiles::kPlaster]->getPositionX(), 2000);
  EXPECT_EQ(tiles->step, Tiles::kPlaster) << "until the glue tool is picked";
  down(grip(Tiles::kGlue));
  EXPECT_EQ(wiped(), 0) << "every probe unwiped again";
  EXPECT_TRUE(tiles->glue->isVisible());
  EXPECT_TRUE(tiles->glue_loaded);
  up(grip(Tiles::kGlue));
  advance(1.1);
  rub(Tiles::kGlue, Tiles::kProbes);
  EXPECT_EQ(tiles->step, 0);
  up(Vec2(500, 100));
  advance(1.5);
  for (int i = 1; i <= Tiles::kTiles; ++i)
    EXPECT_TRUE(near(tiles->new_tiles[i]->getPosition(), tiles->new_tile_homes[i])) << "at 1.0, 1.2, 1.4 s";
}

TEST_F(TilesTest, ANewTileIsPlacedWithinFiftyOfItsOwnPlaceOnlyAndTheThirdEndsTheRepair) {
  glueDone();
  // Carried 70 above the finger.
  down(tiles->new_tile_homes[1]);
  move(Vec2(300, 300));
  EXPECT_TRUE(near(tiles->new_tiles[1]->getPosition(), Vec2(300, 370)));
  EXPECT_TRUE(near(ground_water_titles_hand->arrow_sprite->getPosition(), tiles->tile_positions[1]));
  up(Vec2(300, 300));
  EXPECT_TRUE(near(tiles->new_tiles[1]->getPosition(), tiles->new_tile_homes[1])) << "home at once";
  const struct {
    Vec2 off;
    bool placed;
  } cases[] = {{{51, 0}, false}, {{0, -51}, false}, {{50, 0}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.off.x) + "," + std::to_string(c.off.y));
    dropTile(1, c.off);
    EXPECT_EQ(tiles->new_tiles[1]->getTag() == Tiles::kUsed, c.placed);
  }
  EXPECT_TRUE(near(tiles->new_tiles[1]->getPosition(), tiles->tile_positions[1])) << "put exactly on its place";
  dragLayer(tiles->new_tile_homes[2], tiles->tile_positions[3] - Vec2(0, 30));
  EXPECT_NE(tiles->new_tiles[2]->getTag(), Tiles::kUsed) << "another tile's place";
  dropTile(2, Vec2(0, 0));
  clearTrace();
  dropTile(3, Vec2(-20, 30));
  EXPECT_EQ(tiles->placed, 3);
  EXPECT_FALSE(tiles->plaster->isVisible());
  EXPECT_FALSE(tiles->glue->isVisible());
  advance(0.15);
  EXPECT_TRUE(played("ending particle.ogg"));
  advance(1.8);
  bool pipe = false;
  for (Node* n : tiles->getChildren()) pipe |= dynamic_cast<Pipe*>(n) != nullptr;
  EXPECT_FALSE(pipe);
  advance(0.1);
  for (Node* n : tiles->getChildren())
    if (dynamic_cast<Pipe*>(n)) {
      pipe = true;
      EXPECT_EQ(n->getLocalZOrder(), 3);
    }
  EXPECT_TRUE(pipe) << "2.0 s after the third tile";
}

// --- the inlet pipe layer ------------------------------------------------------------------------

class PipeLayerTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    pipe = openPopup<Pipe>(Pipe::createScene());
    ASSERT_NE(pipe, nullptr);
    advance(0.6);
  }
  Vec2 crack() const { return pipe->crack->getPosition(); }
  Vec2 wheel() const { return pipe->wheel->getPosition(); }
  Pipe* pipe = nullptr;
};

TEST_F(PipeLayerTest, TheWaterIsFlatAndTheWheelDeafUntilTheJigsawHasPopped) {
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_FLOAT_EQ(pipe->water->getScaleY(), 0);
  EXPECT_NE(pipe->wave_grid->getNumberOfRunningActions(), 0u) << "the waves run from the start";
  advance(1.5);
  EXPECT_TRUE(near(ground_nal_hand->hint_skeleton->getPosition(), Vec2(667, 407)));
  EXPECT_EQ(ground_nal_hand->hint_skeleton->getOpacity(), 255) << "after 2.0 s";
  tapAt(wheel());
  EXPECT_FALSE(played("tap button.ogg"));
  EXPECT_NE(pipe->wheel->getTag(), Pipe::kArmed);
  // A tap in both boxes before the jigsaw only pushes the jigsaw.
  pipe->wheel->setPosition(crack());
  tapAt(crack());
  EXPECT_EQ(runningClass(), "ground_water_pipe_puzzle");
  EXPECT_EQ(pipe->crack->getTag(), Pipe::kTapped);
  EXPECT_NE(pipe->wheel->getTag(), Pipe::kArmed);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
}

TEST_F(PipeLayerTest, TheJigsawsReturnArmsTheWheelWhoseTapFillsThePondAndPopsEightSecondsLater) {
  tapAt(crack());
  ASSERT_EQ(runningClass(), "ground_water_pipe_puzzle");
  director()->popScene();
  tick();
  EXPECT_NE(pipe->wheel->getTag(), Pipe::kArmed);
  tapAt(wheel());
  EXPECT_NE(pipe->wheel->getTag(), Pipe::kArmed) << "not within 0.1 s of the pop";
  advance(0.1);
  EXPECT_FALSE(pipe->crack->isVisible());
  EXPECT_FALSE(pipe->drops->isActive());
  EXPECT_EQ(pipe->wheel->getTag(), Pipe::kArmed);
  tapAt(crack());
  EXPECT_EQ(runningClass(), "ground_garden_pond_nal") << "the crack answers once";
  clearTrace();
  tapAt(wheel());
  EXPECT_EQ(pipe->wheel->getTag(), Pipe::kTurned);
  EXPECT_TRUE(played("tap button.ogg"));
  tapAt(wheel());
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1) << "the wheel answers once";
  advance(6.0);
  EXPECT_NEAR(pipe->water->getScaleX(), 1.2f, 1e-4f);
  EXPECT_NEAR(pipe->water->getScaleY(), 0.6f, 1e-4f);
  EXPECT_EQ(timesPlayed("warer_fill.ogg"), 2);
  EXPECT_EQ(pipe->wheel->getNumberOfRunningActions(), 0u) << "five half turns in 5 s";
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(1.85);
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(0.15);
  EXPECT_EQ(director()->getSceneStack().size(), 1u) << "8.0 s after the tap";
}

}  // namespace
