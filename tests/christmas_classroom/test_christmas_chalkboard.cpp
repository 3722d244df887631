// The Christmas chalkboard popup: its opening (the board growing, the duster's entry, the dirt
// drawn once by the dirt timer's call-back, the hint), the wipe counted by the 108 cells with the
// rubbing guard and its end at the 100th cell, the chalks' entry and strokes, Done and Delete
// lighting at three cells, Delete's clean slate, Done's three pictures (sizes, the board right way
// up, the mask mirrored top to bottom, the capture unsqueezed), a second Done saving again without
// moving the close, and the mends: every cell given back by Delete, the scan stopped at the wipe's
// end, one stamp sprite per stroke, and the save's render textures kept only until the next save
// or the popup goes. Most cases use a 4 x 4 "dummy_dot.png" so that one move's probe meets one cell.
#include <string>
#include <vector>

#include "christmas/classroom/Chrm_BoardDrawing.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/progress_timer.h"
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Popup = Chrm_BoardDrawing;

const Vec2 kDusterOffset(0, 40);
const Vec2 kChalkOffset(0, 70);
const Vec2 kDusterHome(510, 198);
const Vec2 kDone(925, 690);
const Vec2 kDelete(925, 580);

class ChristmasChalkboard : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    if (smallDot()) writeAsset("dummy_dot.png", solidPng(4, 4, Color4B::WHITE));
  }
  virtual bool smallDot() const { return true; }

  void open() {
    board = openPopup<Popup>(Popup::createScene());
    ASSERT_NE(board, nullptr);
  }

  // Two moves; the second's last stamp lies one unit below the cell, so its probe meets it.
  void rub(Vec2 cell, Vec2 offset) {
    move(cell - offset);
    move(cell - offset + Vec2(0, -10));
  }
  static Vec2 cell(int n) { return Popup::cellPosition(n / 9 + 1, n % 9 + 1); }  // n from 0, in scan order

  // From the opening to the drawing stage with every chalk at home.
  void wipeBoard() {
    advance(2.1);
    down(kDusterHome);
    for (int n = 0; n < 100; ++n) rub(cell(n), kDusterOffset);
    up(Vec2(300, 300));
    advance(3.0);
  }
  void drawCells(int k, int first, int count) {
    down(Popup::chalkHome(k));
    for (int n = first; n < first + count; ++n) rub(cell(n), kChalkOffset);
  }
  void lightButtons(int k = 1) {
    drawCells(k, 0, 3);
    move(cell(40));
    up(cell(40));
  }
  bool pulsing(Node* n) const { return n->getNumberOfRunningActions() > 0; }

  Popup* board = nullptr;
};

TEST_F(ChristmasChalkboard, OpeningTimeline) {
  installRecordingAudio();
  open();
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 0);
  ASSERT_NE(Chrm_BoardDrawing_setting, nullptr);
  ASSERT_NE(Chrm_BoardDrawing_hand, nullptr);
  EXPECT_EQ(Chrm_BoardDrawing_setting->getLocalZOrder(), 100);
  EXPECT_EQ(Chrm_BoardDrawing_hand->getLocalZOrder(), 10);
  EXPECT_FLOAT_EQ(board->getScaleX(), 0.8f);
  EXPECT_EQ(board->getAnchorPoint(), Vec2(0.5f, 1.0f));
  EXPECT_EQ(board->cells().size(), 108u);
  EXPECT_TRUE(near(board->cells().dot(0)->getPosition(), Vec2(298, 315)));
  EXPECT_TRUE(near(board->cells().dot(107)->getPosition(), Vec2(727, 539)));
  EXPECT_EQ(board->doneButton()->getOpacity(), 150);
  EXPECT_EQ(board->deleteButton()->getOpacity(), 150);
  for (int k = 1; k <= Popup::kChalks; ++k) {
    EXPECT_TRUE(near(board->chalk(k)->getPosition(), Popup::chalkHome(k) - Vec2(0, 400))) << k;
    EXPECT_FLOAT_EQ(board->chalk(k)->getRotation(), -45);
  }
  EXPECT_TRUE(near(Popup::chalkHome(1), Vec2(245, 200)));
  EXPECT_TRUE(near(Popup::chalkHome(6), Vec2(820, 200)));
  EXPECT_FALSE(board->probe()->isVisible());
  EXPECT_FLOAT_EQ(board->probe()->getRotation(), 45);
  EXPECT_FLOAT_EQ(board->dirtTimer()->getPercentage(), 0);
  EXPECT_EQ(board->dirtTimer()->getLocalZOrder(), 2);

  // The duster is still coming in: touching it does nothing.
  advance(1.7);
  EXPECT_TRUE(played("Panel Entry.ogg"));
  EXPECT_TRUE(played("Put_Sound.ogg"));
  tapAt(board->duster()->getPosition());
  EXPECT_EQ(board->pickedKind(), 0);
  EXPECT_FALSE(board->isKeypadEnabled());
  advance(0.35);
  EXPECT_TRUE(board->isKeypadEnabled());
  EXPECT_TRUE(near(board->duster()->getPosition(), kDusterHome));
  EXPECT_FLOAT_EQ(board->greenBoard()->getScale(), 1);
  EXPECT_FLOAT_EQ(board->innerFrame()->getScale(), 1);
  EXPECT_FLOAT_EQ(board->doneButton()->getScale(), 1);
  EXPECT_FLOAT_EQ(board->dirtTimer()->getPercentage(), 0) << "back to 0 % in the frame it jumped";
  EXPECT_FALSE(board->hintSkeleton()->isVisible());
  advance(0.6);
  EXPECT_TRUE(board->hintSkeleton()->isVisible()) << "the one-way hint starts at 2.6 s";
}

TEST_F(ChristmasChalkboard, DusterPickShowsTheRubHintAndAReleaseSendsItHome) {
  open();
  advance(2.1);
  down(kDusterHome);
  EXPECT_EQ(board->pickedKind(), Popup::kDuster);
  EXPECT_TRUE(board->isHolding());
  EXPECT_EQ(board->duster()->getLocalZOrder(), 100);
  EXPECT_EQ(board->duster()->getTexture()->getName(), "Chrm_CR_DusterUse.png");
  advance(0.15);
  EXPECT_TRUE(board->hintSkeleton()->isVisible());
  EXPECT_TRUE(near(board->hintSkeleton()->getPosition(), Vec2(500, 426)));
  move(kDusterHome + Vec2(5, 5));
  EXPECT_FALSE(board->hintSkeleton()->isVisible());
  EXPECT_TRUE(near(board->duster()->getPosition(), kDusterHome + Vec2(5, 65))) << "drawn 60 above the finger";
  up(kDusterHome);
  tick();
  EXPECT_TRUE(near(board->duster()->getPosition(), kDusterHome));
  EXPECT_EQ(board->duster()->getLocalZOrder(), 1);
  EXPECT_EQ(board->duster()->getTexture()->getName(), "Chrm_CR_DusterThub.png");
  EXPECT_FALSE(board->isHolding());
  EXPECT_EQ(board->pickedKind(), Popup::kDuster) << "kept after the release";
}

TEST_F(ChristmasChalkboard, WipeCountsCellsWithAGuardedRubSound) {
  writeAsset("sponge.ogg");
  installRecordingAudio()->lengths["sponge.ogg"] = 3.0f;  // still playing when the finger lifts
  open();
  advance(2.1);
  down(kDusterHome);
  clearTrace();
  rub(cell(0), kDusterOffset);
  EXPECT_EQ(board->cellCounter(), 1);
  EXPECT_EQ(board->cells().dot(0)->getOpacity(), 0);
  EXPECT_EQ(timesPlayed("sponge.ogg"), 1);
  rub(cell(0), kDusterOffset);
  EXPECT_EQ(board->cellCounter(), 1) << "a passed cell does not count again";
  rub(cell(1), kDusterOffset);
  EXPECT_EQ(board->cellCounter(), 2);
  EXPECT_EQ(timesPlayed("sponge.ogg"), 1) << "the guard withholds the clip for 1.59 s";
  // A move of one unit stamps nothing: the probe stays on cell 1 (already passed).
  move(cell(1) - kDusterOffset + Vec2(0, -10.5f));
  EXPECT_EQ(board->cellCounter(), 2);
  advance(1.6);
  rub(cell(2), kDusterOffset);
  ASSERT_EQ(timesPlayed("sponge.ogg"), 2);
  const std::string started = traceStarting("sound effect sponge.ogg").back();
  const std::string id = started.substr(started.rfind("id=") + 3);
  up(Vec2(300, 300));
  EXPECT_TRUE(hasTrace("sound stop id=" + id)) << "lifting the finger stops the last clip";
  // Picking the duster again continues the count.
  down(kDusterHome);
  rub(cell(3), kDusterOffset);
  EXPECT_EQ(board->cellCounter(), 4);
}

TEST_F(ChristmasChalkboard, WipeEndsAtTheHundredthCellAndTheChalksDropIn) {
  installRecordingAudio();
  open();
  advance(2.1);
  down(kDusterHome);
  for (int n = 0; n < 99; ++n) rub(cell(n), kDusterOffset);
  EXPECT_EQ(board->cellCounter(), 99);
  EXPECT_EQ(board->cells().remaining(), 9);
  clearTrace();
  rub(cell(99), kDusterOffset);
  EXPECT_EQ(board->cellCounter(), 0);
  EXPECT_FALSE(board->isHolding());
  EXPECT_EQ(board->cells().remaining(), 108) << "the drawing starts with every cell to pass";
  tick();
  EXPECT_TRUE(played("tool_particle.ogg")) << "the hand's sparkle at the window centre";
  rub(cell(100), kDusterOffset);
  EXPECT_EQ(board->cellCounter(), 0) << "the same finger's later moves do nothing";
  up(Vec2(300, 300));

  // Chalk k is home 1.6 + 0.2 k s after the wipe; while it drops it cannot be picked.
  advance(1.5);
  tapAt(Popup::chalkHome(1));
  EXPECT_NE(board->pickedKind(), Popup::kChalk);
  advance(1.4);
  for (int k = 1; k <= Popup::kChalks; ++k) EXPECT_TRUE(near(board->chalk(k)->getPosition(), Popup::chalkHome(k))) << k;
  EXPECT_LT(board->duster()->getPosition().y, 0) << "the duster ended out of sight below the board";
  down(Popup::chalkHome(6));
  EXPECT_EQ(board->pickedKind(), Popup::kChalk);
  EXPECT_EQ(board->pickedChalk(), 6);
  EXPECT_EQ(board->chalk(6)->getTexture()->getName(), "Chrm_CR_ColorUse6.png");
  EXPECT_EQ(board->chalk(6)->getLocalZOrder(), 100);
  up(Popup::chalkHome(6));
  EXPECT_EQ(board->chalk(6)->getTexture()->getName(), "Chrm_CR_ColorUse6.png") << "it keeps its in-use picture";
  EXPECT_EQ(board->chalk(6)->getLocalZOrder(), 1);
}

TEST_F(ChristmasChalkboard, ChalkDrawingLightsTheButtonsAtThreeCells) {
  open();
  wipeBoard();
  down(Popup::chalkHome(3));
  for (int n = 0; n < 3; ++n) rub(cell(n), kChalkOffset);
  EXPECT_EQ(board->cellCounter(), 3);
  EXPECT_FLOAT_EQ(board->probe()->getScaleX(), 0.3f);
  EXPECT_TRUE(near(board->chalk(3)->getPosition(), cell(2) - kChalkOffset + Vec2(0, -10))) << "no offset";
  EXPECT_EQ(board->doneButton()->getOpacity(), 150) << "the count seen while stamping is the earlier moves'";
  move(cell(20));
  EXPECT_EQ(board->doneButton()->getOpacity(), 255);
  EXPECT_EQ(board->deleteButton()->getOpacity(), 255);
  EXPECT_TRUE(pulsing(board->doneButton()));
  EXPECT_FALSE(pulsing(board->deleteButton()));
  up(cell(20));
  EXPECT_TRUE(near(board->chalk(3)->getPosition(), Popup::chalkHome(3)));
  EXPECT_FALSE(board->isHolding());
}

TEST_F(ChristmasChalkboard, DeleteClearsTheDrawingAndGivesEveryCellBack) {
  installRecordingAudio();
  open();
  wipeBoard();
  drawCells(1, 0, 5);
  move(cell(30));
  up(cell(30));
  ASSERT_EQ(board->deleteButton()->getOpacity(), 255);
  clearTrace();
  tapAt(kDelete);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  EXPECT_EQ(board->cellCounter(), 0);
  EXPECT_EQ(board->doneButton()->getOpacity(), 150);
  EXPECT_EQ(board->deleteButton()->getOpacity(), 150);
  EXPECT_FALSE(pulsing(board->doneButton()));
  EXPECT_EQ(board->cells().remaining(), 108);
  // Dim buttons do nothing.
  clearTrace();
  tapAt(kDelete);
  tapAt(kDone);
  EXPECT_EQ(countTrace("save "), 0);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 0);
  // Drawing over the same cells lights them again.
  drawCells(2, 0, 3);
  move(cell(30));
  EXPECT_EQ(board->doneButton()->getOpacity(), 255);
  up(cell(30));
}

TEST_F(ChristmasChalkboard, DoneSavesAndPopsTwoSecondsAfterTheFirstOneOnly) {
  installRecordingAudio();
  open();
  wipeBoard();
  lightButtons(4);
  clearTrace();
  tapAt(kDone);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  EXPECT_EQ(board->doneButton()->getOpacity(), 150);
  EXPECT_FALSE(pulsing(board->doneButton()));
  EXPECT_TRUE(hasTrace("save Torvik_1.png 1024x768"));
  EXPECT_TRUE(hasTrace("save ScreenSort1.png 64x64")) << "the mask's size (the placeholder here)";
  EXPECT_TRUE(hasTrace("save ScreenShot2.png 1024x768"));
  for (const char* f : {"Torvik_1.png", "ScreenSort1.png", "ScreenShot2.png"})
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(writableDir() + f)) << f;
  EXPECT_FLOAT_EQ(board->getScaleX(), 0.8f) << "the squeeze is back after the capture";
  EXPECT_TRUE(board->innerFrame()->isVisible());
  // A quick second tap does nothing: Done dimmed itself.
  clearTrace();
  tapAt(kDone);
  EXPECT_EQ(countTrace("save "), 0);

  // Further strokes light Done again, and a second Done saves again.
  advance(0.5);
  drawCells(4, 10, 4);
  move(cell(60));
  up(cell(60));
  ASSERT_EQ(board->doneButton()->getOpacity(), 255);
  tapAt(kDone);
  EXPECT_TRUE(hasTrace("save ScreenShot2.png 1024x768"));
  EXPECT_EQ(countTrace("save "), 3);

  // About 0.8 s have passed since the first Done; the close does not move.
  advance(1.1);
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(0.2);
  EXPECT_EQ(director()->getSceneStack().size(), 1u) << "popped once, 2 s after the first Done";
  advance(2.5);
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
  EXPECT_EQ(Chrm_BoardDrawing_setting, nullptr);
  EXPECT_EQ(Chrm_BoardDrawing_hand, nullptr);
}

TEST_F(ChristmasChalkboard, TheSaveKeepsItsRenderTexturesUntilTheNextSaveOrThePopupGoes) {
  open();
  wipeBoard();
  lightButtons();
  tapAt(kDone);
  const Node* firstCapture = board->lastSave().capture.get();
  const Node* firstCut = board->lastSave().cut.get();
  const Node* firstBoard = board->lastSave().board.get();
  ASSERT_NE(firstCapture, nullptr);
  ASSERT_NE(firstCut, nullptr);
  ASSERT_NE(firstBoard, nullptr);
  tick(3);
  lightButtons();
  ASSERT_EQ(board->doneButton()->getOpacity(), 255);
  EXPECT_TRUE(Node::isAlive(firstCapture)) << "held while the popup lives";
  EXPECT_EQ(board->lastSave().capture.get(), firstCapture);
  tapAt(kDone);
  tick(2);
  // The first save's textures went with the second; the second's are held.
  EXPECT_FALSE(Node::isAlive(firstCapture));
  EXPECT_FALSE(Node::isAlive(firstCut));
  EXPECT_FALSE(Node::isAlive(firstBoard));
  const Node* second = board->lastSave().capture.get();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(Node::isAlive(second));
  advance(2.2);
  ASSERT_EQ(director()->getSceneStack().size(), 1u);
  tick(2);
  EXPECT_FALSE(Node::isAlive(second)) << "released with the popup";
}

TEST_F(ChristmasChalkboard, OneStampSpriteServesAWholeStroke) {
  open();
  wipeBoard();
  down(Popup::chalkHome(2));
  move(Vec2(300, 300));
  const size_t before = Node::aliveCount();
  move(Vec2(700, 500));  // about 450 stamps
  move(Vec2(300, 500));
  EXPECT_LE(Node::aliveCount(), before + 1);
  up(Vec2(300, 500));
}

// The large (64 x 64 placeholder) probe meets many cells at once.
class ChristmasChalkboardLargeProbe : public ChristmasChalkboard {
 protected:
  bool smallDot() const override { return false; }
};

TEST_F(ChristmasChalkboardLargeProbe, TheMoveThatEndsTheWipeCountsNothingForTheDrawing) {
  open();
  advance(2.1);
  down(kDusterHome);
  // The probe (181 wide, 39 above the finger after each pair of moves) meets cells up to 122
  // units away. Columns 1-3, then 10-12, then the middle six in one move that meets 42 new cells
  // where the wipe needs 34, so eight cells after the 100th in the scan meet the probe too.
  const std::vector<Vec2> fingers = {{270, 388}, {750, 388}, {512, 388}};
  for (const Vec2& f : fingers) {
    std::vector<bool> open_before;
    for (size_t i = 0; i < board->cells().size(); ++i) open_before.push_back(board->cells().dot(i)->getOpacity() == 255);
    const int before = board->cellCounter();
    move(f);
    move(f + Vec2(0, -10));
    if (board->isHolding()) continue;
    int met = 0;
    for (size_t i = 0; i < board->cells().size(); ++i)
      met += open_before[i] && board->cells().dot(i)->getBoundingBox().intersectsRect(board->probe()->getBoundingBox());
    ASSERT_GT(met, 100 - before) << "the ending move meets cells beyond the 100th";
    EXPECT_EQ(board->cellCounter(), 0);
    EXPECT_EQ(board->cells().remaining(), 108);
    return;
  }
  FAIL() << "the wipe did not end; counter " << board->cellCounter();
}

TEST_F(ChristmasChalkboardLargeProbe, DoneLightsAgainAfterDeletingADrawingOverEveryCell) {
  open();
  advance(2.1);
  down(kDusterHome);
  for (float y : {250.f, 330.f, 410.f, 490.f}) {
    for (float x = 240; x <= 800 && board->isHolding(); x += 20) move(Vec2(x, y));
    if (!board->isHolding()) break;
  }
  ASSERT_FALSE(board->isHolding()) << "the wipe ended";
  up(Vec2(300, 300));
  advance(3.0);
  down(Popup::chalkHome(2));
  for (float y : {245.f, 273.f, 301.f, 329.f, 357.f, 385.f, 413.f, 441.f, 469.f})
    for (float x = 280; x <= 760; x += 10) move(Vec2(x, y));
  up(Vec2(800, 400));
  ASSERT_EQ(board->cells().remaining(), 0) << "the drawing passed every cell";
  ASSERT_EQ(board->doneButton()->getOpacity(), 255);
  tapAt(kDelete);
  ASSERT_EQ(board->doneButton()->getOpacity(), 150);
  down(Popup::chalkHome(2));
  for (float x = 340; x <= 600; x += 10) move(Vec2(x, 357));
  up(Vec2(600, 357));
  EXPECT_EQ(board->doneButton()->getOpacity(), 255);
  EXPECT_EQ(board->deleteButton()->getOpacity(), 255);
}

// --- pixels: the canvas and the saved pictures -------------------------------------------------

class ChristmasChalkboardPixels : public ChristmasChalkboard {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    ChristmasChalkboard::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    const Color4B clear(0, 0, 0, 0);
    // The room behind (grey) and the board back (blue, y 380..480 at (512, 430)); the rest clear.
    writeAsset("classroom_back_bg.png", solidPng(1024, 768, Color4B(90, 90, 90, 255)));
    writeAsset("Chrm_BD_BoardBack.png", solidPng(300, 100, Color4B(20, 40, 200, 255)));
    for (const char* f : {"black_image.png", "Chrm_BD_BoardRed.png", "Chrm_BD_BoaedFrame.png", "Chrm_BoardFrame.png"})
      writeAsset(f, solidPng(4, 4, clear));
    writeAsset("Chrm_BoardDirt.png", solidPng(100, 50, Color4B(200, 200, 200, 255)));
  }
  // A 200 x 160 board whose upper half only is opaque (mask and stencil alike).
  void writeHalfBoard() {
    std::vector<uint8_t> px(200 * 160 * 4, 0);
    for (int row = 0; row < 80; ++row)  // top rows first
      for (int x = 0; x < 200; ++x) {
        uint8_t* p = &px[size_t(row * 200 + x) * 4];
        p[1] = 120;
        p[3] = 255;
      }
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(200, 160, px.data(), png));
    writeAsset("Chrm_GreenBoard.png", std::string(png.begin(), png.end()));
  }
  Color4B canvasAt(int x, int y) { return pixelAt(readBack(board->canvas()), x, y); }
  static Image load(const std::string& path) {
    Image img;
    EXPECT_TRUE(img.initWithFile(path)) << path;
    return img;
  }
};

TEST_F(ChristmasChalkboardPixels, DirtIsDrawnOnceAtPointThreeSecondsAndWipedByTheDuster) {
  writeAsset("Chrm_GreenBoard.png", solidPng(200, 100, Color4B(0, 120, 0, 255)));
  open();
  EXPECT_EQ(canvasAt(530, 440).a, 0);
  advance(0.35);
  EXPECT_EQ(canvasAt(530, 440), Color4B(200, 200, 200, 255));
  advance(1.8);
  down(kDusterHome);
  // One move across the dirt: stamps at y 440 from x 570 back to x 471.
  move(Vec2(472, 400));
  move(Vec2(570, 400));
  EXPECT_EQ(canvasAt(530, 440).a, 0);
  EXPECT_EQ(canvasAt(530, 460), Color4B(200, 200, 200, 255)) << "beside the stamps the dirt stays";
  up(Vec2(570, 400));
}

TEST_F(ChristmasChalkboardPixels, TheChalkPaintsInItsColourAndDeleteClears) {
  writeAsset("Chrm_GreenBoard.png", solidPng(200, 100, Color4B(0, 120, 0, 255)));
  open();
  wipeBoard();
  EXPECT_EQ(canvasAt(530, 460).a, 0) << "the rest of the dirt vanishes with the wipe";
  down(Popup::chalkHome(5));
  move(Vec2(560, 390));
  move(Vec2(480, 390));  // chalk stamps at y 460 from x 480 to x 559
  EXPECT_TRUE(near(canvasAt(520, 460), Color4B(252, 236, 100, 255)));
  for (int n = 0; n < 3; ++n) rub(cell(n), kChalkOffset);
  move(cell(40));
  up(cell(40));
  tapAt(kDelete);
  EXPECT_EQ(canvasAt(520, 460).a, 0);
}

TEST_F(ChristmasChalkboardPixels, TheBoardFileIsTheCaptureShiftedAndCutByTheMirroredMask) {
  writeHalfBoard();
  open();
  wipeBoard();
  lightButtons();
  ASSERT_EQ(board->doneButton()->getOpacity(), 255);
  tapAt(kDone);

  const Image whole = load(writableDir() + "Torvik_1.png");
  ASSERT_EQ(whole.width(), 1024);
  ASSERT_EQ(whole.height(), 768);
  EXPECT_TRUE(near(pixelAt(whole, 180, 430), Color4B(90, 90, 90, 255))) << "unsqueezed: the room to x 180";
  EXPECT_TRUE(near(pixelAt(whole, 380, 430), Color4B(20, 40, 200, 255)));
  const Image cut = load(writableDir() + "ScreenSort1.png");
  EXPECT_EQ(cut.width(), 200);
  EXPECT_EQ(cut.height(), 160);

  // The mask lies over (512, 384): x 412..612, y 304..464. The file's (x, y) is the capture's
  // (x, y + 45) where the mask mirrored top to bottom is opaque (the lower half), else clear.
  const Image shown = load(writableDir() + "ScreenShot2.png");
  ASSERT_EQ(shown.width(), 1024);
  ASSERT_EQ(shown.height(), 768);
  for (int x : {420, 512, 600}) {
    for (int y : {310, 330, 340, 360, 380}) {
      EXPECT_TRUE(near(pixelAt(shown, x, y), pixelAt(whole, x, y + 45))) << x << "," << y;
    }
    EXPECT_NE(pixelAt(shown, x, 330), pixelAt(shown, x, 345)) << "the board back's lower edge, 45 lower";
    for (int y : {390, 420, 460}) EXPECT_EQ(pixelAt(shown, x, y).a, 0) << x << "," << y;
  }
  EXPECT_EQ(pixelAt(shown, 100, 100).a, 0) << "outside the mask the picture is clear";
  EXPECT_EQ(pixelAt(shown, 405, 330).a, 0);
  EXPECT_EQ(pixelAt(shown, 620, 330).a, 0);
}

}  // namespace
