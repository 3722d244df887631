// The Christmas chalkboard popup: its opening (the board growing, the duster's entry, the dirt
// drawn once by the dirt timer's call-back, the hint), Done's three pictures (sizes, the board right
// way up, the mask mirrored top to bottom, the capture unsqueezed), a second Done saving again
// without moving the close, the save's render textures kept only until the next save or the popup
// goes, and with pixels the dirt wiped by the duster. The touches it shares with the classroom's
// chalkboard (the wipe counted by the 108 cells with the rubbing guard and its end at the 100th, the
// chalks' entry and strokes painting in their colours, Done and Delete lighting at three cells,
// Delete's clean slate and the mends: every cell given back by Delete, the scan stopped at the
// wipe's end, one stamp sprite per stroke) are tested on both in
// tests/unit/test_board_drawing.cpp. The cases use a 4 x 4 "dummy_dot.png" so that one move's probe
// meets one cell.
#include <string>
#include <vector>

#include "christmas/classroom/Chrm_BoardDrawing.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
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
    writeAsset("dummy_dot.png", solidPng(4, 4, Color4B::WHITE));
  }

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

TEST_F(ChristmasChalkboard, DoneSavesAndPopsTwoSecondsAfterTheFirstOneOnly) {
  installRecordingAudio();
  open();
  wipeBoard();
  lightButtons(4);
  // The save itself is tested on both boards in tests/unit/test_board_drawing.cpp.
  clearTrace();
  tapAt(kDone);
  ASSERT_TRUE(hasTrace("save Torvik_1.png 1024x768"));
  EXPECT_TRUE(board->innerFrame()->isVisible()) << "the frame hidden from the capture shows again";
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
