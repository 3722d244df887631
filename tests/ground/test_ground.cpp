// The sports ground (school room 9): the first state (scenery, parked objects, probes), the balls
// into the basket with the flat ball's pump popup, the litter into the dustbin, the broom's pushes,
// each wiping tool on the render texture (probe counts and pixels), the popups' pushes and the
// room's report-backs (the popups are closed here by popping their scene; their own tests play
// them), and the level end. The mends: a ball in the basket never becomes the handled ball, the
// probe pass stops when its step ends, the faint lines stop with the brush step, strokes stamp
// with one sprite.
#include <cmath>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/ground/ground_ball_repair.h"
#include "rooms/ground/ground_cleaning.h"
#include "rooms/ground/ground_gall_popup.h"
#include "rooms/ground/ground_jali_repair.h"

using namespace qb;

namespace {

using Room = ground_cleaning;

const Vec2 kBasketFinger(860, 127);  // a ball held 80 above it meets the basket strip
const Vec2 kBinFinger(876, 160);     // a piece held 80 above it lies in the dustbin's mouth

class GroundTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
    advance(0.6);  // the basket is in
  }

  void ballIn(int n) { dragLayer(room->ball_spots[n], kBasketFinger); }
  // The pump popup pushed by the flat ball, closed again, and its report-back run.
  void pumpBall() {
    for (int n = 1; n <= 3; ++n) ballIn(n);
    tapAt(room->ball_spots[4]);
    ASSERT_EQ(runningClass(), "ground_ball_repair");
    director()->popScene();
    advance(1.3);
  }
  void allBalls() {
    pumpBall();
    ballIn(4);
    advance(2.3);  // the basket leaves, the dustbin comes in, input is back
  }
  void allLitter() {
    allBalls();
    for (int k = 1; k <= Room::kTrash; ++k) dragLayer(room->trash_spots[k], kBinFinger);
    advance(1.7);  // the broom is in
  }
  // Every pile laid at the left edge: one broom move over them sweeps them all.
  void sweep() {
    allLitter();
    for (int i = 1; i <= Room::kPiles; ++i) room->dirt_piles[i]->setPosition(Vec2(120, 300));
    down(room->tool_homes[Room::kBroom] - Vec2(10, 10));
    move(Vec2(150, 300) - Vec2(-60, -199));
    up(Vec2(150, 300) - Vec2(-60, -199));
  }
  void stickers(int which = 3) {
    sweep();
    advance(0.2);
    tapAt(Vec2(779, 612));
    ASSERT_EQ(runningClass(), "ground_gall_popup");
    which_Sticker = which;
    director()->popScene();
    advance(1.2);  // report-back, the wiper slides in
  }
  // One move per probe not yet counted (in order) that puts the contact on it.
  void wipe(int tool, int last, int moves = 1000) {
    down(room->tool_homes[tool] - Vec2(10, 10));
    const Vec2 offsets[] = {{}, {-60, -199}, {-120, -215}, {-45, -80}, {0, 70}};
    for (int m = 0; m < moves && room->is_holding; ++m) {
      int i = 1;
      while (i <= last && room->probe(i)->getOpacity() != 255) ++i;
      if (i > last) break;
      move(room->probe(i)->getPosition() - offsets[tool]);
    }
  }
  void wiperDone() {
    stickers();
    wipe(Room::kWiper, Room::kProbes);
    up(Vec2(500, 400));
    advance(1.2);
  }
  void brushDone() {
    wiperDone();
    wipe(Room::kBrush, Room::kLineProbes);
    up(Vec2(500, 400));
    advance(1.2);
  }
  void spongeDone() {
    brushDone();
    wipe(Room::kSponge, Room::kProbes);
    up(Vec2(500, 400));
    advance(1.2);
  }

  Room* room = nullptr;
};

// --- the first state -----------------------------------------------------------------------------

TEST_F(GroundTest, AFreshRoomWaitsWithItsObjectsOffScreenAndItsProbesHidden) {
  EXPECT_EQ(how_open, 0);
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_NE(ground_cleaning_hand, nullptr);
  EXPECT_NE(ground_cleaning_setting, nullptr);
  EXPECT_FLOAT_EQ(room->dustbin->getPositionX(), 1500);
  for (int t = 1; t <= Room::kTools; ++t) EXPECT_FLOAT_EQ(room->tools[t]->getPositionX(), 1500) << t;
  EXPECT_FLOAT_EQ(room->paint_pot->getPositionX(), 1500);
  EXPECT_TRUE(near(room->basket->getPosition(), Vec2(877, 158))) << "basket_in runs at once";
  EXPECT_EQ(room->trash_left, 20);
  EXPECT_EQ(room->trash_label->getString(), "20");
  EXPECT_EQ(room->balls[4]->getTag(), Room::kIn);
  EXPECT_FLOAT_EQ(room->balls[4]->getScaleX(), 0.4f);
  for (int n = 1; n <= 3; ++n) EXPECT_NE(room->balls[n]->getTag(), Room::kIn) << "loose";
  EXPECT_FALSE(room->court_lines->isVisible());
  EXPECT_EQ(room->line_hint->getOpacity(), 0);
  EXPECT_FALSE(room->board_items[2]->isVisible());
  ASSERT_EQ(room->probes.size(), 111u);
  EXPECT_TRUE(near(room->probe(1)->getPosition(), Vec2(52, 335)));
  EXPECT_TRUE(near(room->probe(111)->getPosition(), Vec2(855, 207)));
  for (int i = 1; i <= Room::kProbes; ++i) {
    EXPECT_EQ(room->probe(i)->getOpacity(), 255);
    EXPECT_EQ(room->probe(i)->getLocalZOrder(), -1000);
    EXPECT_FLOAT_EQ(room->probe(i)->getScaleX(), 0.6f);
  }
  for (int j = 6; j <= 12; ++j) EXPECT_TRUE(near(room->bushes[j]->getPosition(), Vec2(0, 0))) << "bush " << j;
  EXPECT_EQ(room->court_dirt->getLocalZOrder(), -1);
  EXPECT_FLOAT_EQ(layer->getScaleX(), 0.8f);
}

// --- balls ---------------------------------------------------------------------------------------

TEST_F(GroundTest, ABallDroppedOnTheStripLandsInTheBasketAndOneBesideItGoesHome) {
  dragLayer(room->ball_spots[2], Vec2(500, 300));
  EXPECT_TRUE(near(room->balls[2]->getPosition(), room->ball_spots[2]));
  EXPECT_EQ(room->balls[2]->getTexture()->getName(), "ground_ball_thumb_2.png");
  EXPECT_EQ(room->ball_index, 0);
  ballIn(2);
  EXPECT_EQ(room->balls[2]->getParent(), room->basket);
  EXPECT_EQ(room->balls[2]->getTag(), Room::kIn);
  EXPECT_TRUE(played("Puzzle Put.ogg"));
  EXPECT_EQ(room->done_count, 1);
  advance(0.4);
  const Vec2 landed = room->balls[2]->getPosition();
  EXPECT_GE(landed.x, 90);
  EXPECT_LE(landed.x, 140);
  EXPECT_GE(landed.y, 100);
  EXPECT_LE(landed.y, 120);
}

TEST_F(GroundTest, TheFlatBallOnlyClicksUntilTheThirdBallThenOpensThePumpOnce) {
  tapAt(room->ball_spots[4]);
  EXPECT_TRUE(played("tap button.ogg"));
  EXPECT_EQ(runningClass(), "ground_cleaning");
  for (int n = 1; n <= 3; ++n) ballIn(n);
  EXPECT_EQ(room->balls[4]->getTag(), Room::kPumpArmed);
  tapAt(room->ball_spots[4]);
  EXPECT_EQ(runningClass(), "ground_ball_repair");
  EXPECT_EQ(room->balls[4]->getTag(), Room::kPushed);
  director()->popScene();
  advance(0.15);
  EXPECT_TRUE(room->ball_pumped);
  EXPECT_FALSE(inputOn()) << "the pump's report-back freezes input";
  advance(1.1);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(room->balls[4]->getTexture()->getName(), "minigame_basketball_3.png");
  dragLayer(room->ball_spots[4], Vec2(500, 300));
  EXPECT_EQ(room->balls[4]->getTexture()->getName(), "minigame_basketball_3.png") << "back with the inflated picture";
  ballIn(4);
  EXPECT_TRUE(room->balls_done);
  EXPECT_FALSE(inputOn());
  advance(2.2);
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(877, 174)));
}

// Mend: a ball in the basket was the handled ball after any hit on its box (tested in the basket's
// own space), so a tap in the lower-left court after the basket left took over the litter's moves.
TEST_F(GroundTest, ATapWhereABasketBallsOwnBoxLiesDoesNotTakeOverTheLitter) {
  allBalls();
  Sprite* ball = room->balls[1];
  ASSERT_EQ(ball->getParent(), room->basket);
  tapAt(ball->getPosition());  // the ball's place in basket units, as a room point
  EXPECT_EQ(room->ball_index, 0);
  dragLayer(room->trash_spots[1], kBinFinger);
  EXPECT_EQ(room->trash[1]->getParent(), room->dustbin);
  EXPECT_EQ(room->trash_left, 19);
  EXPECT_TRUE(near(ball->getPosition(), Vec2(ball->getPosition())));
  EXPECT_EQ(ball->getParent(), room->basket) << "the ball stays in the basket";
}

// --- litter --------------------------------------------------------------------------------------

TEST_F(GroundTest, LitterWaitsForTheBallsAndThePumpThenTwentyPiecesBringTheBroom) {
  dragLayer(room->trash_spots[3], kBinFinger);
  EXPECT_EQ(room->trash_left, 20) << "not before the balls";
  allBalls();
  dragLayer(room->trash_spots[3], Vec2(300, 100));
  EXPECT_TRUE(near(room->trash[3]->getPosition(), room->trash_spots[3])) << "a miss goes home at once";
  for (int k = 1; k <= Room::kTrash; ++k) dragLayer(room->trash_spots[k], kBinFinger);
  EXPECT_EQ(room->trash_label->getString(), "0");
  EXPECT_TRUE(room->trash_done);
  EXPECT_EQ(room->done_count, 0);
  advance(1.4);
  EXPECT_FALSE(near(room->tools[Room::kBroom]->getPosition(), room->tool_homes[Room::kBroom]));
  advance(0.2);
  EXPECT_TRUE(near(room->tools[Room::kBroom]->getPosition(), room->tool_homes[Room::kBroom]));
  EXPECT_FLOAT_EQ(room->dustbin->getPositionX(), 1500);
}

// --- the broom -----------------------------------------------------------------------------------

TEST_F(GroundTest, TheBroomPushesLeftAndDownSweepsAtTheEdgeAndCountsAPileOnce) {
  allLitter();
  Sprite* pile = room->dirt_piles[1];  // (317, 335)
  down(room->tool_homes[Room::kBroom] - Vec2(10, 10));
  const Vec2 above = pile->getPosition() + Vec2(30, 30) - Vec2(-60, -199);
  move(above);
  advance(0.6);
  EXPECT_TRUE(near(pile->getPosition(), Vec2(267, 285))) << "50 left and 50 down at once";
  pile->setPosition(Vec2(130, 300));
  move(Vec2(160, 330) - Vec2(-60, -199));
  EXPECT_EQ(pile->getOpacity(), 254);
  const int out = room->piles_out;
  move(Vec2(161, 330) - Vec2(-60, -199));
  EXPECT_EQ(room->piles_out, out) << "counted once";
  up(Vec2(500, 500));
  EXPECT_TRUE(near(room->tools[Room::kBroom]->getPosition(), room->tool_homes[Room::kBroom]));
  EXPECT_FLOAT_EQ(room->tools[Room::kBroom]->getRotation(), 0);
}

TEST_F(GroundTest, TenPilesOutEndTheBroomStepAndArmTheStickerBoard) {
  sweep();
  EXPECT_EQ(room->board_items[1]->getTag(), Room::kIn);
  EXPECT_EQ(room->piles_out, 0);
  EXPECT_FALSE(room->is_holding);
  for (int i = 1; i <= Room::kPiles; ++i) EXPECT_FLOAT_EQ(room->dirt_piles[i]->getScaleX(), 0);
  advance(0.4);
  EXPECT_FLOAT_EQ(room->tools[Room::kBroom]->getPositionX(), 1500);
}

// --- sticker board -------------------------------------------------------------------------------

TEST_F(GroundTest, TheStickerBoardOpensOnceAndItsReportBackShowsTheChosenSticker) {
  stickers(3);
  EXPECT_EQ(room->board_items[1]->getTag(), Room::kPushed);
  EXPECT_TRUE(room->board_items[2]->isVisible());
  EXPECT_EQ(room->board_items[2]->getTexture()->getName(), "ground_cleaning_sticker_3.png");
  EXPECT_TRUE(near(room->board_items[4]->getPosition(), Vec2(751, 575)));
  EXPECT_FLOAT_EQ(room->board_items[1]->getRotation(), 0);
  EXPECT_TRUE(near(room->tools[Room::kWiper]->getPosition(), room->tool_homes[Room::kWiper]));
  tapAt(Vec2(779, 612));
  EXPECT_EQ(runningClass(), "ground_cleaning") << "opens once";
}

// --- wiping tools --------------------------------------------------------------------------------

TEST_F(GroundTest, EachWipingStepCountsItsProbesUpToItsThreshold) {
  struct StepCase {
    int tool;
    int last;
    int threshold;
  };
  const StepCase cases[] = {{Room::kWiper, 111, 111}, {Room::kBrush, 85, 75}, {Room::kSponge, 111, 100}};
  stickers();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.tool);
    wipe(c.tool, c.last, 3);
    EXPECT_GT(room->probe_count, 0);
    EXPECT_LT(room->probe_count, c.threshold);
    up(Vec2(500, 400));
    EXPECT_TRUE(near(room->tools[c.tool]->getPosition(), room->tool_homes[c.tool])) << "released: back home";
    const int kept = room->probe_count;
    wipe(c.tool, c.last);
    EXPECT_FALSE(room->is_holding) << "the step ended";
    int erased = 0;
    for (int i = 1; i <= c.last; ++i) erased += room->probe(i)->getOpacity() == 0;
    EXPECT_EQ(erased, c.threshold) << "kept " << kept << ", stopped at the threshold";
    EXPECT_EQ(room->probe_count, 0);
    up(Vec2(500, 400));
    advance(1.2);
  }
  EXPECT_EQ(room->court_lines->getTexture()->getName(), "ground_bg_line_full.png");
  EXPECT_TRUE(room->court_lines->isVisible());
  EXPECT_FALSE(room->net_dirt->isVisible());
  EXPECT_EQ(room->net_spot->getTag(), Room::kNetArmed);
}

// Mend: the pass went on after the step ended, so the rest of the move counted for the next step.
TEST_F(GroundTest, TheProbePassStopsWhenTheStepEnds) {
  wiperDone();
  down(room->tool_homes[Room::kBrush] - Vec2(10, 10));
  // All line probes but the last eleven counted: one move over probes 75..85 ends the step.
  for (int i = 1; i <= 74; ++i) room->probe(i)->setOpacity(0);
  room->probe_count = 74;
  move(room->probe(80)->getPosition() - Vec2(-45, -80));
  EXPECT_FALSE(room->is_holding);
  EXPECT_EQ(room->probe_count, 0) << "nothing of that move counts for the sponge";
  int left = 0;
  for (int i = 75; i <= 85; ++i) left += room->probe(i)->getOpacity() == 255;
  EXPECT_GT(left, 0) << "probes after the last one counted are untouched";
}

// Mend: the faint lines' pulse went on for good when the brush step ended with the finger down.
TEST_F(GroundTest, TheFaintLinesStopAndHideWhenTheBrushStepEnds) {
  wiperDone();
  wipe(Room::kBrush, Room::kLineProbes);
  ASSERT_FALSE(room->is_holding);
  EXPECT_EQ(room->line_hint->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(room->line_hint->getOpacity(), 0);
  advance(1.0);
  EXPECT_EQ(room->line_hint->getOpacity(), 0);
}

// Mend: each unit of travel kept a new stamp sprite until the step ended.
TEST_F(GroundTest, StrokesStampWithOneSpriteWhateverTheirLength) {
  stickers();
  down(room->tool_homes[Room::kWiper] - Vec2(10, 10));
  move(Vec2(700, 500));
  move(Vec2(690, 500));  // the first stamp makes the brush's one sprite
  const size_t alive = Node::aliveCount();
  for (int i = 0; i < 10; ++i) move(Vec2(680 - 40 * i, 500 - 10 * i));  // hundreds of stamps
  EXPECT_EQ(Node::aliveCount(), alive);
  EXPECT_EQ(room->stamps[Room::kWiper].stampPoints(Vec2(0, 0), Vec2(10, 0)).size(), 10u);
}

TEST_F(GroundTest, PickingTheBrushOrSpongeAgainPreparesTheTextureOnce) {
  wiperDone();
  wipe(Room::kBrush, Room::kLineProbes, 2);
  up(Vec2(500, 400));
  const Vec2 moved = room->probe(1)->getPosition();
  const int counted = room->probe_count;
  down(room->tool_homes[Room::kBrush] - Vec2(10, 10));
  EXPECT_TRUE(near(room->probe(1)->getPosition(), moved));
  EXPECT_EQ(room->probe_count, counted);
  up(Vec2(500, 400));
}

// --- the net and the end -------------------------------------------------------------------------

TEST_F(GroundTest, TheNetOpensItsPopupOnceAndItsReportBackEndsTheLevel) {
  spongeDone();
  tapAt(Vec2(332, 496));
  ASSERT_EQ(runningClass(), "ground_jali_repair");
  EXPECT_EQ(room->net_spot->getTag(), Room::kNetPushed);
  director()->popScene();
  advance(0.2);
  EXPECT_EQ(room->net->getTexture()->getName(), "basketball_net_final.png");
  clearTrace();
  advance(1.0);
  bool complete = false;
  for (Node* n : ground_cleaning_setting->getChildren()) complete |= n->className() == "Level_ComplatePopUp";
  EXPECT_TRUE(complete);
}

// --- the erase texture's pixels ------------------------------------------------------------------

class GroundPixelsTest : public GroundTest {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    GameTest::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    launchSqueeze();
    solid("ground_bg_dirt.png", 200, 255, 0, 0);
    solid("ground_bg_green.png", 200, 0, 255, 0);
    solid("basketball_net_with_dirt.png", 200, 0, 0, 255);
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
    advance(0.6);
  }
  void solid(const std::string& name, int side, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px;
    for (int i = 0; i < side * side; ++i) px.insert(px.end(), {r, g, b, 255});
    Image img;
    img.initWithRgba(side, side, std::move(px), false);
    ASSERT_TRUE(img.saveToPng(assetDir() + name));
  }
  Color4B pixel(int x, int y) {
    EXPECT_TRUE(room->erase_texture->saveToFile("erase.png"));
    Image img;
    EXPECT_TRUE(img.initWithFile(writableDir() + "erase.png"));
    const size_t i = (size_t(img.height() - 1 - y) * size_t(img.width()) + size_t(x)) * 4;
    const auto& p = img.pixels();
    return Color4B(p[i], p[i + 1], p[i + 2], p[i + 3]);
  }
};

TEST_F(GroundPixelsTest, TheTextureHoldsTheDirtTheWiperOpensItAndTheBrushFillsItWithGreen) {
  EXPECT_EQ(pixel(515, 230), Color4B(255, 0, 0, 255)) << "the dirt over its place from the first frame";
  EXPECT_EQ(pixel(100, 100).a, 0);
  room->tools[Room::kWiper]->setPosition(room->tool_homes[Room::kWiper]);  // as the sticker popup leaves it
  room->balls[2]->setPosition(Vec2(1500, 1500));                           // in the basket by now
  // One wiper stroke along y 230 at the contact (stamps 192 x 128, 120 left of and 215 below).
  down(room->tool_homes[Room::kWiper] - Vec2(10, 10));
  move(Vec2(480, 230) - Vec2(-120, -215));
  move(Vec2(560, 230) - Vec2(-120, -215));
  EXPECT_EQ(pixel(520, 230).a, 0) << "wiped";
  EXPECT_EQ(pixel(515, 320), Color4B(255, 0, 0, 255)) << "beyond the stamps' reach";
  up(Vec2(500, 400));
  // All but probe 1 counted: one short move over it ends the step.
  for (int i = 2; i <= Room::kProbes; ++i) room->probe(i)->setOpacity(0);
  room->probe_count = 110;
  down(room->tool_homes[Room::kWiper] - Vec2(10, 10));
  move(room->probe(1)->getPosition() - Vec2(-120, -215));
  move(room->probe(1)->getPosition() - Vec2(-121, -215));
  ASSERT_FALSE(room->is_holding);
  EXPECT_EQ(pixel(515, 320).a, 0) << "the step's end clears the rest";
  up(Vec2(500, 400));
  advance(1.2);
  down(room->tool_homes[Room::kBrush] - Vec2(10, 10));
  ASSERT_TRUE(room->lines_ready);
  EXPECT_EQ(pixel(518, 232), Color4B(0, 255, 0, 255)) << "the green drawn in at the brush's first pick";
  // All line probes but probe 1 counted: one move over it ends the brush step.
  for (int i = 2; i <= Room::kLineProbes; ++i) room->probe(i)->setOpacity(0);
  room->probe_count = 74;
  move(room->probe(1)->getPosition() - Vec2(-45, -80));
  move(room->probe(1)->getPosition() - Vec2(-46, -80));
  ASSERT_FALSE(room->is_holding);
  EXPECT_EQ(pixel(518, 232).a, 0) << "the rest of the green vanishes with the step";
  up(Vec2(500, 400));
  advance(1.2);
  down(room->tool_homes[Room::kSponge]);
  ASSERT_TRUE(room->net_ready);
  EXPECT_EQ(pixel(516, 464), Color4B(0, 0, 255, 255)) << "the net's dirt drawn in at the sponge's first pick";
  EXPECT_FALSE(room->net_dirt->isVisible());
  move(Vec2(500, 394));
  move(Vec2(540, 394));  // the sponge wipes 70 above the finger
  EXPECT_EQ(pixel(520, 464).a, 0);
  up(Vec2(500, 400));
}

}  // namespace
