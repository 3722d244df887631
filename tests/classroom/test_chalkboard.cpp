// The classroom's chalkboard popup: its opening timeline; Done, which saves once, leaves nothing of
// the board answering, empties the texture cache so that the room reads the new picture and pops 2 s
// later; and with pixels the dust drawn at 0.3 s and wiped by the duster's stamps and the saved
// board pictures (real PNGs of the right sizes, the right way up). The touches it shares with the
// Christmas chalkboard (the wipe and its end, the chalks, the buttons lighting, Delete, the canvas
// they leave) are tested on both in tests/unit/test_board_drawing.cpp. The cases use a 4 x 4 "dummy_dot.png" so that
// one move's probe meets exactly one cell.
#include <algorithm>
#include <string>
#include <vector>

#include "common/erase_layer.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/render_texture.h"
#include "qb/renderer.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/classroom/classroom_board_drawing.h"

using namespace qb;

namespace {

bool near(Color4B a, Color4B b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

const Vec2 kDusterOffset(0, 40);
const Vec2 kChalkOffset(-60, 70);
const Vec2 kDusterHome(510, 198);
const Vec2 kDone(800, 665);
const Vec2 kDelete(708, 604);

// --- the popup ------------------------------------------------------------------------------

class Chalkboard : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    isIphon5 = true;  // as the start-up sets it on every device
    writeAsset("dummy_dot.png", solidPng(4, 4, Color4B::WHITE));
  }

  // The popup over two stand-in scenes (so that a second pop would show).
  void open() {
    runScene(Scene::create());
    director()->pushScene(Scene::create());
    tick();
    director()->pushScene(classroom_board_drawing::createScene());
    tick();
    Scene* scene = director()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getChildren().empty());
    board = dynamic_cast<classroom_board_drawing*>(scene->getChildren()[0]);
    ASSERT_NE(board, nullptr);
  }

  // Touches at popup layer points (the layer is squeezed to 0.8 about x 512).
  Vec2 window(Vec2 p) const { return board->convertToWorldSpace(p); }
  void down(Vec2 p) { const Vec2 w = window(p); touchDown(w.x, w.y); }
  void move(Vec2 p) { const Vec2 w = window(p); touchMove(w.x, w.y); }
  void up(Vec2 p) { const Vec2 w = window(p); touchUp(w.x, w.y); }
  void tapAt(Vec2 p) { down(p); up(p); }

  // Two moves; the second's last stamp lies one unit below the cell, so its probe meets it.
  void rub(Vec2 cell, Vec2 offset) {
    move(cell - offset);
    move(cell - offset + Vec2(0, -10));
  }
  Vec2 cell(int n) const {  // n from 0, in the cells' order
    return classroom_board_drawing::cellPosition(n / 9 + 1, n % 9 + 1);
  }

  // From the opening to the drawing phase with every chalk at home.
  void wipeBoard() {
    advance(2.1);
    down(kDusterHome);
    for (int n = 0; n < 100; ++n) rub(cell(n), kDusterOffset);
    up(Vec2(300, 300));
    advance(3.0);
  }
  // Rubs `count` cells from `first` with chalk k.
  void drawCells(int k, int first, int count) {
    down(classroom_board_drawing::chalkHome(k));
    for (int n = first; n < first + count; ++n) rub(cell(n), kChalkOffset);
  }

  bool pulsing(Node* n) const { return n->getNumberOfRunningActions() > 0; }

  classroom_board_drawing* board = nullptr;
};

TEST_F(Chalkboard, OpeningTimeline) {
  open();
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 0);
  EXPECT_NE(classroom_board_setting, nullptr);
  EXPECT_NE(classroom_board_hand, nullptr);
  EXPECT_FLOAT_EQ(board->getScaleX(), 0.8f);
  EXPECT_EQ(board->getAnchorPoint(), Vec2(0.5f, 1.0f));
  EXPECT_EQ(board->cells().size(), 108u);
  EXPECT_EQ(board->doneButton()->getOpacity(), 150);
  EXPECT_EQ(board->deleteButton()->getOpacity(), 150);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(board->chalk(k)->getPosition(), classroom_board_drawing::chalkHome(k) - Vec2(0, 400));
    EXPECT_EQ(board->chalk(k)->getColor(), classroom_board_drawing::chalkColour(k));
  }
  EXPECT_FALSE(board->probe()->isVisible());
  EXPECT_FLOAT_EQ(board->probe()->getRotation(), 45);

  // The duster is still coming in: touching it does nothing.
  advance(1.7);
  const std::vector<std::string> sounds = soundsPlayed();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Panel Entry.ogg"), sounds.end());
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Put_Sound.ogg"), sounds.end());
  tapAt(board->duster()->getPosition());
  EXPECT_EQ(board->toolMode(), 0);
  EXPECT_FALSE(board->isKeypadEnabled());
  advance(0.3);
  EXPECT_TRUE(board->isKeypadEnabled());
  EXPECT_EQ(board->duster()->getPosition(), kDusterHome);
  EXPECT_FLOAT_EQ(board->board()->getScale(), 1);
  EXPECT_FLOAT_EQ(board->doneButton()->getScale(), 1);
  EXPECT_FALSE(board->hintSkeleton()->isVisible());
  advance(0.65);
  EXPECT_TRUE(board->hintSkeleton()->isVisible()) << "the one-way hint starts at 2.6 s";
}

TEST_F(Chalkboard, DoneSavesOnceAndPopsOnceTwoSecondsLater) {
  open();
  wipeBoard();
  drawCells(4, 0, 3);
  move(cell(40));
  up(cell(40));
  // The save itself is tested on both boards in tests/unit/test_board_drawing.cpp.
  tapAt(kDone);
  ASSERT_TRUE(board->isSaving());

  // Nothing of the board answers any more: no chalk drawing, no second Done, no Delete.
  clearTrace();
  drawCells(4, 10, 5);
  move(cell(60));
  up(cell(60));
  EXPECT_EQ(board->eraseCount(), 3);
  EXPECT_EQ(board->doneButton()->getOpacity(), 150);
  EXPECT_EQ(board->chalk(4)->getPosition(), classroom_board_drawing::chalkHome(4));
  tapAt(kDone);
  tapAt(kDelete);
  EXPECT_EQ(board->deleteButton()->getOpacity(), 255);
  EXPECT_EQ(countTrace("save "), 0);
  EXPECT_EQ(countTrace("sound effect tap button.ogg"), 0);

  // About 0.3 s have passed since Done.
  advance(1.5);
  EXPECT_EQ(director()->getSceneStack().size(), 3u);
  advance(1.0);
  EXPECT_EQ(director()->getSceneStack().size(), 2u) << "popped once, leaving the room beneath";
  EXPECT_EQ(classroom_board_setting, nullptr);
  EXPECT_EQ(classroom_board_hand, nullptr);
}

TEST_F(Chalkboard, DoneEmptiesTheTextureCacheSoTheRoomReadsTheNewPicture) {
  open();
  wipeBoard();
  drawCells(5, 0, 3);
  move(cell(40));
  up(cell(40));
  const std::string path = writableDir() + "ScreenShot2.png";
  writeAsset("stale.png", solidPng(8, 8, Color4B::BLACK));
  TextureCache::getInstance()->addImage(assetDir() + "stale.png");
  TextureCache::getInstance()->addImage(path);  // an older picture, as a room that read it before
  tapAt(kDone);
  EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(path), nullptr);
  EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(assetDir() + "stale.png"), nullptr);
  Texture2D* fresh = TextureCache::getInstance()->addImage(path);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->isPlaceholder());
  EXPECT_EQ(fresh->getPixelsWide(), 1024);
  EXPECT_EQ(fresh->getPixelsHigh(), 768);
}

// --- pixels: the canvas and the saved pictures -------------------------------------------------

class ChalkboardPixels : public Chalkboard {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    Chalkboard::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    // A 200 x 100 board (at (512, 430): y 380..480), its dust and a clear frame.
    writeAsset("board_green_part.png", solidPng(200, 100, Color4B(0, 120, 0, 255)));
    writeAsset("board_green_part_up.png", solidPng(200, 100, Color4B(0, 0, 0, 0)));
    writeAsset("classroom_board_dust.png", solidPng(100, 50, Color4B(200, 200, 200, 255)));
  }
  Color4B canvasAt(int x, int y) { return pixelAt(readBack(board->canvas()), x, y); }
  static Image load(const std::string& path) {
    Image img;
    EXPECT_TRUE(img.initWithFile(path)) << path;
    return img;
  }
};

TEST_F(ChalkboardPixels, DustIsDrawnAtPointThreeSecondsAndWipedByTheDuster) {
  open();
  EXPECT_EQ(canvasAt(512, 430).a, 0);
  advance(0.3);
  EXPECT_EQ(canvasAt(512, 430), Color4B(200, 200, 200, 255));
  advance(1.8);
  down(kDusterHome);
  // One move across the dust: stamps at y 430 from x 560 back to x 461.
  move(Vec2(462, 390));
  move(Vec2(560, 390));
  EXPECT_EQ(canvasAt(512, 430).a, 0);
  EXPECT_EQ(canvasAt(512, 450), Color4B(200, 200, 200, 255)) << "beside the stamps the dust stays";
  EXPECT_EQ(canvasAt(540, 410).a, 255);
  up(Vec2(560, 390));
}

TEST_F(ChalkboardPixels, SavedPicturesHaveTheirSizesAndTheBoardTheRightWayUp) {
  open();
  wipeBoard();
  drawCells(1, 0, 3);
  up(cell(2));
  // The marker: a chalk line at y 460, in the upper part of the board, from x 420 to x 499.
  down(classroom_board_drawing::chalkHome(1));
  move(Vec2(560, 390));
  move(Vec2(480, 390));
  up(Vec2(480, 390));
  ASSERT_EQ(board->doneButton()->getOpacity(), 255);
  tapAt(kDone);
  const Color4B chalk(255, 158, 158, 255);

  Image whole = load(writableDir() + "Selvane_1.png");
  ASSERT_EQ(whole.width(), 1024);
  ASSERT_EQ(whole.height(), 768);
  EXPECT_TRUE(near(pixelAt(whole, 425, 460), chalk)) << "unsqueezed: the line keeps its x";
  EXPECT_TRUE(near(pixelAt(whole, 560, 460), Color4B(0, 120, 0, 255))) << "the board beside it";

  // Mask-sized, mirrored top to bottom: the line lies in the lower part (row y 379 + 100 - 1 - r).
  Image cut = load(writableDir() + "ScreenSort1.png");
  ASSERT_EQ(cut.width(), 200);
  ASSERT_EQ(cut.height(), 100);
  EXPECT_TRUE(near(pixelAt(cut, 460 - 412, 19), chalk));
  EXPECT_FALSE(near(pixelAt(cut, 460 - 412, 80), chalk));

  // Window-sized, the board right way up and centred: y 334..434 shows the popup's y 379..479.
  Image shown = load(writableDir() + "ScreenShot2.png");
  ASSERT_EQ(shown.width(), 1024);
  ASSERT_EQ(shown.height(), 768);
  EXPECT_TRUE(near(pixelAt(shown, 460, 460 - 45), chalk));
  EXPECT_FALSE(near(pixelAt(shown, 460, 434 - (460 - 45 - 334)), chalk));
  EXPECT_TRUE(near(pixelAt(shown, 560, 400), Color4B(0, 120, 0, 255)));
  EXPECT_EQ(pixelAt(shown, 100, 100).a, 0) << "outside the board the picture is transparent";
  EXPECT_EQ(pixelAt(shown, 512, 440).a, 0);
  EXPECT_EQ(pixelAt(shown, 405, 384).a, 0);
}

}  // namespace
