// The board-drawing steps the chalkboard popups share: the buttons lighting only from dim (Done
// then pulsing), a tool jumping home before it takes its resting picture and z, the chalks' entry
// one after another with the put sound while the duster leaves, and the capture taken unsqueezed
// with the popup's own steps around it and the squeeze back afterwards; a popup that asks keeps the
// save's three render textures, which otherwise go once nothing else holds them.
// The board's touches, as a table over both chalkboards (the classroom's and the Christmas
// classroom's, each with its own places and pictures): the duster's pick with the rub hint and its
// release, the wipe counted by the 108 cells under the rubbing guard and its end at the 100th (the
// rest of that move counting nothing), the chalks' drop and pick, the strokes that light Done and
// Delete at three cells, one stamp sprite per stroke, and Delete's clean slate, also after a
// drawing over every cell; with pixels, the canvas cleared by the wipe's end, painted in the chalk's
// colour and cleared by Delete. Most of these use a 4 x 4 "dummy_dot.png" so that one move's probe
// meets one cell; the large-probe cases use the 64 x 64 placeholder.
#include <ostream>
#include <string>
#include <vector>

#include "christmas/classroom/Chrm_BoardDrawing.h"
#include "common/board_drawing.h"
#include "common/design.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/file_utils.h"
#include "qb/layer.h"
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/classroom/classroom_board_drawing.h"

using namespace qb;

namespace {

class BoardDrawingTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    runScene(Scene::create());
    popup = Layer::create();
    director()->getRunningScene()->addChild(popup);
    popup->setScaleX(0.8f);
  }
  Sprite* add(const std::string& file, Vec2 at) {
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    popup->addChild(s);
    return s;
  }
  Layer* popup = nullptr;
};

TEST_F(BoardDrawingTest, ButtonsLightOnlyFromDimAndDonePulsesOnce) {
  Sprite* done = add("done.png", Vec2(800, 665));
  Sprite* del = add("delete.png", Vec2(708, 604));
  done->setOpacity(150);
  del->setOpacity(150);
  board_drawing::light_buttons(done, del);
  EXPECT_EQ(done->getOpacity(), 255);
  EXPECT_EQ(del->getOpacity(), 255);
  EXPECT_EQ(done->getNumberOfRunningActions(), 1u);
  board_drawing::light_buttons(done, del);
  EXPECT_EQ(done->getNumberOfRunningActions(), 1u) << "a lit Done does not start a second pulse";
  advance(0.2);
  const Design d;
  EXPECT_NEAR(done->getScaleX(), 1.1f * d.fx, 1e-3f);
  advance(0.2);
  EXPECT_NEAR(done->getScaleX(), d.fx, 1e-3f);

  Sprite* other = add("delete.png", Vec2(1, 1));
  other->setOpacity(100);  // neither dim nor lit: left alone
  board_drawing::light_buttons(done, other);
  EXPECT_EQ(other->getOpacity(), 100);
}

TEST_F(BoardDrawingTest, AToolJumpsHomeThenTakesItsRestingPictureAndZ) {
  Sprite* duster = add("duster_use.png", Vec2(300, 300));
  duster->setLocalZOrder(100);
  board_drawing::tool_home(duster, Vec2(510, 198), "duster_thumb.png", 1);
  tick();
  EXPECT_TRUE(near(duster->getPosition(), Vec2(510, 198)));
  EXPECT_EQ(duster->getLocalZOrder(), 1);
  EXPECT_EQ(duster->getTexture()->getName(), "duster_thumb.png");
}

TEST_F(BoardDrawingTest, ChalksComeInOneAfterAnotherWhileTheDusterLeaves) {
  writeAsset("Put_Sound.ogg");
  installRecordingAudio();
  board_drawing::Config config;
  config.dusterAway = Vec2(510, -102);
  Sprite* duster = add("duster.png", Vec2(510, 198));
  Sprite* chalks[4] = {};
  const Vec2 homes[4] = {{}, {364, 198}, {423, 198}, {487, 198}};
  for (int k = 1; k <= 3; ++k) {
    chalks[k] = add("chalk.png", homes[k] - Vec2(0, 400));
    chalks[k]->setVisible(false);
  }
  clearTrace();
  board_drawing::chalks_enter(config, duster, chalks, homes, 3);
  advance(0.25);
  EXPECT_TRUE(near(duster->getPosition(), Design().at(config.dusterAway)));
  advance(0.2);  // 0.45 s: the first chalk is on its way (from 0.4 s), the second not yet
  EXPECT_TRUE(chalks[1]->isVisible());
  EXPECT_FALSE(chalks[2]->isVisible());
  advance(2.5);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(near(chalks[k]->getPosition(), Design().at(homes[k]), 0.05f));
    EXPECT_EQ(chalks[k]->getNumberOfRunningActions(), 0u);
  }
  int puts = 0;
  for (const std::string& s : soundsPlayed()) puts += s == "Put_Sound.ogg";
  EXPECT_EQ(puts, 3);
}

TEST_F(BoardDrawingTest, TheCaptureIsTakenUnsqueezedWithThePopupsStepsAround) {
  std::vector<std::string> steps;
  board_drawing::Config config;
  config.captureFile = "capture.png";
  config.maskFile = "mask.png";
  config.beforeCapture = [&] { steps.push_back("before at " + std::to_string(popup->getScaleX())); };
  config.afterCapture = [&] { steps.push_back("after at " + std::to_string(popup->getScaleX())); };
  board_drawing::save_pictures(config, popup);
  EXPECT_EQ(steps, (std::vector<std::string>{"before at 1.000000", "after at 1.000000"}));
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f) << "the squeeze comes back";
  isIphon5 = false;
  board_drawing::save_pictures(config, popup);
  EXPECT_FLOAT_EQ(popup->getScaleX(), 1.0f) << "no squeeze without the wide screen";
}

TEST_F(BoardDrawingTest, APopupThatAsksKeepsTheSavesRenderTextures) {
  board_drawing::Config config;
  config.captureFile = "capture.png";
  config.maskFile = "mask.png";
  board_drawing::Saved kept;
  ASSERT_NE(board_drawing::save_pictures(config, popup, &kept), nullptr);
  ASSERT_NE(kept.capture.get(), nullptr);
  ASSERT_NE(kept.cut.get(), nullptr);
  ASSERT_NE(kept.board.get(), nullptr);
  EXPECT_EQ(kept.cut->getPixelsWide(), 64) << "the mask's size";
  EXPECT_EQ(kept.board->getPixelsWide(), 1024);
  const Node* capture = kept.capture.get();
  tick(2);
  EXPECT_TRUE(Node::isAlive(capture));
  kept = board_drawing::Saved();
  tick(2);
  EXPECT_FALSE(Node::isAlive(capture));

  // Without a Saved nothing outlives the frame.
  const size_t before = Node::aliveCount();
  Sprite* cut = board_drawing::save_pictures(config, popup);
  ASSERT_NE(cut, nullptr);
  tick(2);
  EXPECT_LE(Node::aliveCount(), before);
}

// --- the touches, on both chalkboards ------------------------------------------------------------

using Board = board_drawing::Board;

// A chalkboard popup with its own places and pictures.
struct BoardCase {
  const char* name;
  Scene* (*createScene)();
  const Board& (*tools)(Node* popup);
  Vec2 (*chalkHome)(int k);  // design points
  Color3B (*chalkColour)(int k);
  Vec2 (*cellPosition)(int column, int row);
  Vec2 chalkOffset;  // the chalk brush's
  Vec2 done, del;
  const char* restingDuster;
  const char* heldDuster;
  const char* heldChalk6;       // chalk 6's picture in the hand
  const char* letGoChalk6;      // and after its release
  bool tinted;                  // a taken chalk is tinted its colour again
  float sweepLeft, sweepRight;  // the x range of the chalk rows that pass every cell
  // With pixels: the picture of the dust drawn into the canvas (100 x 50 here), a point of it that
  // no stamp of the wipe reaches, and the chalk whose stroke is looked at.
  const char* dust;
  Vec2 dustPoint;
  int paintChalk;
  const char* captureFile;  // Done's picture of the whole popup
};

// Failures name the board, not the case's bytes.
void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

template <class Popup>
const Board& toolsOf(Node* popup) {
  return static_cast<Popup*>(popup)->tools();
}

const BoardCase kBoards[] = {
    {"Classroom",
     &classroom_board_drawing::createScene,
     &toolsOf<classroom_board_drawing>,
     &classroom_board_drawing::chalkHome,
     &classroom_board_drawing::chalkColour,
     &classroom_board_drawing::cellPosition,
     Vec2(-60, 70),
     Vec2(800, 665),
     Vec2(708, 604),
     "CR_duster_thumb.png",
     "CR_duster_use.png",
     "CR_Chock_Use.png",
     "chalk_thumb_1.png",
     true,
     340,
     810,
     "classroom_board_dust.png",
     Vec2(512, 450),
     1,
     "Selvane_1.png"},
    {"Christmas",
     &Chrm_BoardDrawing::createScene,
     &toolsOf<Chrm_BoardDrawing>,
     &Chrm_BoardDrawing::chalkHome,
     &Chrm_BoardDrawing::chalkColour,
     &Chrm_BoardDrawing::cellPosition,
     Vec2(0, 70),
     Vec2(925, 690),
     Vec2(925, 580),
     "Chrm_CR_DusterThub.png",
     "Chrm_CR_DusterUse.png",
     "Chrm_CR_ColorUse6.png",
     "Chrm_CR_ColorUse6.png",
     false,
     280,
     760,
     "Chrm_BoardDirt.png",
     Vec2(530, 460),
     5,
     "Torvik_1.png"},
};

const Vec2 kDusterOffset(0, 40);  // the duster brush's
const Vec2 kDusterHome(510, 198);

bool close(Vec2 a, Vec2 b) { return a.distance(b) < 1e-3f; }
std::string textureName(const Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : ""; }

class BoardTouches : public RoomTest, public ::testing::WithParamInterface<BoardCase> {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
  }
  // With `smallProbe` the stamp and probe picture is a 4 x 4 dot.
  void open(bool smallProbe = true) {
    if (smallProbe) writeAsset("dummy_dot.png", solidPng(4, 4, Color4B::WHITE));
    ASSERT_NE(openPopup<Layer>(GetParam().createScene()), nullptr);
    tools = &GetParam().tools(layer);
  }
  const Board::Parts& parts() const { return tools->parts(); }
  Sprite* chalk(int k) const { return parts().chalks[k]; }
  Vec2 home(int k) const { return GetParam().chalkHome(k); }
  Vec2 cell(int n) const { return GetParam().cellPosition(n / 9 + 1, n % 9 + 1); }  // n from 0, in scan order

  // Two moves; the second's last stamp lies one unit below the cell, so its probe meets it.
  void rub(Vec2 at, Vec2 offset) {
    move(at - offset);
    move(at - offset + Vec2(0, -10));
  }
  // From the opening to the drawing stage with every chalk at home.
  void wipeBoard() {
    advance(2.1);
    down(kDusterHome);
    for (int n = 0; n < 100; ++n) rub(cell(n), kDusterOffset);
    up(Vec2(300, 300));
    advance(3.0);
  }
  // Rubs `count` cells from `first` with chalk k.
  void drawCells(int k, int first, int count) {
    down(home(k));
    for (int n = first; n < first + count; ++n) rub(cell(n), GetParam().chalkOffset);
  }
  bool pulsing(Node* n) const { return n->getNumberOfRunningActions() > 0; }

  const Board* tools = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Chalkboards, BoardTouches, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<BoardCase>& p) { return std::string(p.param.name); });

TEST_P(BoardTouches, DusterPickShowsTheRubHintUntilTheFirstMoveAndAReleaseSendsItHome) {
  open();
  advance(2.1);
  down(kDusterHome);
  EXPECT_EQ(tools->tool(), Board::kDuster);
  EXPECT_TRUE(tools->holding());
  EXPECT_EQ(parts().duster->getLocalZOrder(), 100);
  EXPECT_EQ(textureName(parts().duster), GetParam().heldDuster);
  advance(0.15);
  EXPECT_TRUE(parts().hint->isVisible());
  EXPECT_EQ(parts().hint->getPosition(), Vec2(500, 426));
  move(kDusterHome + Vec2(5, 5));
  EXPECT_FALSE(parts().hint->isVisible());
  EXPECT_TRUE(close(parts().duster->getPosition(), kDusterHome + Vec2(5, 65))) << "drawn 60 above the finger";
  up(kDusterHome);
  tick();
  EXPECT_EQ(parts().duster->getPosition(), kDusterHome);
  EXPECT_EQ(parts().duster->getLocalZOrder(), 1);
  EXPECT_EQ(textureName(parts().duster), GetParam().restingDuster);
  EXPECT_FALSE(tools->holding());
  EXPECT_EQ(tools->tool(), Board::kDuster) << "kept after the release";
}

TEST_P(BoardTouches, WipeCountsCellsWithAGuardedRubSound) {
  writeAsset("sponge.ogg");
  installRecordingAudio()->lengths["sponge.ogg"] = 3.0f;  // still playing when the finger lifts
  open();
  advance(2.1);
  down(kDusterHome);
  clearTrace();
  rub(cell(0), kDusterOffset);
  EXPECT_EQ(tools->count(), 1);
  EXPECT_EQ(tools->cells().dot(0)->getOpacity(), 0);
  EXPECT_EQ(timesPlayed("sponge.ogg"), 1);
  rub(cell(0), kDusterOffset);
  EXPECT_EQ(tools->count(), 1) << "a counted cell does not count again";
  rub(cell(1), kDusterOffset);
  EXPECT_EQ(tools->count(), 2);
  EXPECT_EQ(timesPlayed("sponge.ogg"), 1) << "the guard withholds the clip for 1.59 s";
  // A move of one unit stamps nothing: the probe stays on cell 1 (already counted).
  move(cell(1) - kDusterOffset + Vec2(0, -10.5f));
  EXPECT_EQ(tools->count(), 2);
  advance(1.6);
  rub(cell(2), kDusterOffset);
  ASSERT_EQ(timesPlayed("sponge.ogg"), 2) << "the guard has run out";
  // Moves for longer than the guard that meet no new cell.
  for (int i = 0; i < 100; ++i) move(cell(1) - kDusterOffset + Vec2(float(i % 2) * 20, -40));
  EXPECT_EQ(timesPlayed("sponge.ogg"), 2) << "the clip starts only when a cell is newly counted";
  rub(cell(3), kDusterOffset);
  ASSERT_EQ(timesPlayed("sponge.ogg"), 3);
  const std::string started = traceStarting("sound effect sponge.ogg").back();
  const std::string id = started.substr(started.rfind("id=") + 3);
  up(Vec2(300, 300));
  EXPECT_TRUE(hasTrace("sound stop id=" + id)) << "lifting the finger stops the last clip";
  // Picking the duster again continues the count.
  down(kDusterHome);
  rub(cell(4), kDusterOffset);
  EXPECT_EQ(tools->count(), 5);
}

TEST_P(BoardTouches, WipeEndsAtTheHundredthCellAndTheChalksDropIn) {
  installRecordingAudio();
  open();
  advance(2.1);
  down(kDusterHome);
  for (int n = 0; n < 99; ++n) rub(cell(n), kDusterOffset);
  EXPECT_EQ(tools->count(), 99);
  EXPECT_EQ(tools->cells().remaining(), 9);
  clearTrace();
  rub(cell(99), kDusterOffset);
  EXPECT_EQ(tools->count(), 0);
  EXPECT_FALSE(tools->holding());
  EXPECT_EQ(tools->cells().remaining(), 108) << "the drawing starts with every cell uncounted";
  tick();
  EXPECT_EQ(timesPlayed("tool_particle.ogg"), 1) << "the hand's sparkle";
  // Further moves of the same finger do nothing.
  rub(cell(100), kDusterOffset);
  EXPECT_EQ(tools->count(), 0);
  up(Vec2(300, 300));

  // Chalk k is home and idle 1.6 + 0.2 k s after the wipe; while a chalk still drops it cannot be
  // picked.
  int frames = 4;
  advance(1.5);
  frames += 90;
  tapAt(home(1));
  frames += 2;
  EXPECT_NE(tools->tool(), Board::kChalk);
  while (chalk(1)->getNumberOfRunningActions() > 0 && frames < 600) {
    tick();
    ++frames;
  }
  EXPECT_NEAR(frames, 108, 2);
  EXPECT_EQ(chalk(1)->getPosition(), home(1));
  EXPECT_LT(parts().duster->getPosition().y, 0) << "the duster has gone away below the board";
  EXPECT_EQ(parts().duster->getLocalZOrder(), 1);
  EXPECT_GT(chalk(6)->getNumberOfRunningActions(), 0u);
  tapAt(home(6));
  EXPECT_NE(tools->tool(), Board::kChalk);
  advance(1.1);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(chalk(k)->getPosition(), home(k)) << k;
  down(home(6));
  EXPECT_EQ(tools->tool(), Board::kChalk);
  EXPECT_EQ(tools->chalk(), 6);
  EXPECT_EQ(textureName(chalk(6)), GetParam().heldChalk6);
  EXPECT_EQ(chalk(6)->getLocalZOrder(), 100);
  up(home(6));
  EXPECT_EQ(tools->tool(), Board::kChalk);
  EXPECT_EQ(tools->chalk(), 6);
  EXPECT_EQ(textureName(chalk(6)), GetParam().letGoChalk6);
  EXPECT_EQ(chalk(6)->getLocalZOrder(), 1);
}

TEST_P(BoardTouches, ChalkDrawingLightsTheButtonsAtThreeCells) {
  installRecordingAudio();
  open();
  wipeBoard();
  clearTrace();
  const Vec2 offset = GetParam().chalkOffset;
  down(home(3));
  EXPECT_EQ(tools->tool(), Board::kChalk);
  EXPECT_EQ(tools->chalk(), 3);
  EXPECT_EQ(chalk(3)->getLocalZOrder(), 100);
  EXPECT_EQ(chalk(3)->getColor(), GetParam().tinted ? GetParam().chalkColour(3) : Color3B::WHITE);
  for (int n = 0; n < 3; ++n) rub(cell(n), offset);
  EXPECT_EQ(tools->count(), 3);
  EXPECT_FLOAT_EQ(parts().probe->getScaleX(), 0.3f);
  EXPECT_TRUE(close(chalk(3)->getPosition(), cell(2) - offset + Vec2(0, -10))) << "it rides the finger";
  EXPECT_EQ(parts().done->getOpacity(), 150) << "the count seen while stamping is the earlier moves'";
  EXPECT_EQ(parts().del->getOpacity(), 150);
  EXPECT_EQ(timesPlayed("pencil_color.ogg"), 1);
  move(cell(20));
  EXPECT_EQ(parts().done->getOpacity(), 255);
  EXPECT_EQ(parts().del->getOpacity(), 255);
  EXPECT_TRUE(pulsing(parts().done));
  EXPECT_FALSE(pulsing(parts().del));
  up(cell(20));
  EXPECT_EQ(chalk(3)->getPosition(), home(3));
  EXPECT_EQ(chalk(3)->getLocalZOrder(), 1);
  EXPECT_FALSE(tools->holding());
}

TEST_P(BoardTouches, OneStampSpriteServesAWholeStroke) {
  open();
  wipeBoard();
  down(home(2));
  move(Vec2(300, 300));
  const size_t before = Node::aliveCount();
  move(Vec2(700, 500));  // about 450 stamps
  move(Vec2(300, 500));
  EXPECT_LE(Node::aliveCount(), before + 1);
  up(Vec2(300, 500));
}

TEST_P(BoardTouches, DeleteClearsTheDrawingAndGivesEveryCellBack) {
  installRecordingAudio();
  open();
  wipeBoard();
  drawCells(1, 0, 5);
  move(cell(30));
  up(cell(30));
  ASSERT_EQ(parts().del->getOpacity(), 255);
  clearTrace();
  tapAt(GetParam().del);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  EXPECT_EQ(tools->count(), 0);
  EXPECT_EQ(parts().done->getOpacity(), 150);
  EXPECT_EQ(parts().del->getOpacity(), 150);
  EXPECT_FALSE(pulsing(parts().done));
  EXPECT_EQ(tools->cells().remaining(), 108);
  // Dim buttons do nothing.
  clearTrace();
  tapAt(GetParam().del);
  tapAt(GetParam().done);
  EXPECT_EQ(countTrace("save "), 0);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 0);
  // Drawing over the same cells lights them again.
  drawCells(2, 0, 3);
  move(cell(30));
  EXPECT_EQ(parts().done->getOpacity(), 255);
  up(cell(30));
}

TEST_P(BoardTouches, DoneTappedLitSavesTheBoardPicturesWithTheSqueezeBack) {
  installRecordingAudio();
  open();
  wipeBoard();
  drawCells(4, 0, 3);
  move(cell(40));
  up(cell(40));
  clearTrace();
  tapAt(GetParam().done);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  EXPECT_EQ(parts().done->getOpacity(), 150);
  EXPECT_FALSE(pulsing(parts().done));
  EXPECT_TRUE(hasTrace(std::string("save ") + GetParam().captureFile + " 1024x768"));
  EXPECT_TRUE(hasTrace("save ScreenSort1.png 64x64")) << "the mask's size (the placeholder here)";
  EXPECT_TRUE(hasTrace("save ScreenShot2.png 1024x768"));
  for (const char* f : {GetParam().captureFile, "ScreenSort1.png", "ScreenShot2.png"})
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(writableDir() + f)) << f;
  EXPECT_FLOAT_EQ(layer->getScaleX(), 0.8f) << "the squeeze is back after the capture";
}

// The 64 x 64 placeholder probe meets many cells at once.
TEST_P(BoardTouches, TheMoveThatEndsTheWipeCountsNothingForTheDrawing) {
  open(false);
  advance(2.1);
  down(kDusterHome);
  // The probe (181 wide, 39 above the finger after each pair of moves) meets cells up to 122
  // units away. Columns 1-3, then 10-12, then the middle six in one move that meets 42 new cells
  // where the wipe needs 34, so eight cells after the 100th in the scan meet the probe too.
  const std::vector<Vec2> fingers = {{270, 388}, {750, 388}, {512, 388}};
  for (const Vec2& f : fingers) {
    std::vector<bool> open_before;
    for (size_t i = 0; i < tools->cells().size(); ++i)
      open_before.push_back(tools->cells().dot(i)->getOpacity() == 255);
    const int before = tools->count();
    move(f);
    move(f + Vec2(0, -10));
    if (tools->holding()) continue;
    int met = 0;
    for (size_t i = 0; i < tools->cells().size(); ++i)
      met += open_before[i] && tools->cells().dot(i)->getBoundingBox().intersectsRect(parts().probe->getBoundingBox());
    ASSERT_GT(met, 100 - before) << "the ending move meets cells beyond the 100th";
    EXPECT_EQ(tools->count(), 0);
    EXPECT_EQ(tools->cells().remaining(), 108);
    return;
  }
  FAIL() << "the wipe did not end; counter " << tools->count();
}

// A drawing that counts every cell, then Delete, must let Done light again.
TEST_P(BoardTouches, DoneLightsAgainAfterDeletingADrawingOverEveryCell) {
  open(false);
  advance(2.1);
  down(kDusterHome);
  // The 64-unit placeholder probe sweeps the board in a few passes.
  for (float y : {250.f, 330.f, 410.f, 490.f}) {
    for (float x = 240; x <= 800 && tools->holding(); x += 20) move(Vec2(x, y));
    if (!tools->holding()) break;
  }
  ASSERT_FALSE(tools->holding()) << "the wipe ended";
  up(Vec2(300, 300));
  advance(3.0);
  down(home(2));
  for (float y : {245.f, 273.f, 301.f, 329.f, 357.f, 385.f, 413.f, 441.f, 469.f})
    for (float x = GetParam().sweepLeft; x <= GetParam().sweepRight; x += 10) move(Vec2(x, y));
  up(Vec2(800, 400));
  ASSERT_EQ(tools->cells().remaining(), 0) << "the drawing counted every cell";
  ASSERT_EQ(parts().done->getOpacity(), 255);
  tapAt(GetParam().del);
  ASSERT_EQ(parts().done->getOpacity(), 150);
  down(home(2));
  for (float x = 340; x <= 600; x += 10) move(Vec2(x, 357));
  up(Vec2(600, 357));
  EXPECT_EQ(parts().done->getOpacity(), 255);
  EXPECT_EQ(parts().del->getOpacity(), 255);
}

// --- pixels: the canvas ---------------------------------------------------------------------------

class BoardPixels : public BoardTouches {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    BoardTouches::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    writeAsset(GetParam().dust, solidPng(100, 50, Color4B(200, 200, 200, 255)));
  }
  Color4B canvasAt(Vec2 p) { return pixelAt(readBack(parts().canvas), int(p.x), int(p.y)); }
};

INSTANTIATE_TEST_SUITE_P(Chalkboards, BoardPixels, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<BoardCase>& p) { return std::string(p.param.name); });

TEST_P(BoardPixels, TheWipesEndClearsTheCanvasTheChalkPaintsInItsColourAndDeleteClears) {
  open();
  wipeBoard();
  EXPECT_EQ(canvasAt(GetParam().dustPoint).a, 0) << "the rest of the dust vanishes with the wipe";
  const int k = GetParam().paintChalk;
  down(home(k));
  move(Vec2(560, 390));
  move(Vec2(480, 390));  // chalk stamps at y 460 from x 480 to x 559, shifted by the brush's offset
  const Vec2 painted = Vec2(520 + GetParam().chalkOffset.x, 460);
  const Color3B colour = GetParam().chalkColour(k);
  EXPECT_TRUE(near(canvasAt(painted), Color4B(colour.r, colour.g, colour.b, 255)));
  for (int n = 0; n < 3; ++n) rub(cell(n), GetParam().chalkOffset);
  move(cell(40));
  up(cell(40));
  tapAt(GetParam().del);
  EXPECT_EQ(canvasAt(painted).a, 0);
}

}  // namespace
