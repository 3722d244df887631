// The drawing chooser and its colouring board: the pick (once, even while the panel grows), the
// board over the chooser, the picture's parts, the modes with their input freeze, the colour chips,
// strokes (one reused dot per unit of travel in the current colour) and the done button that only a
// stroke lights, fills of the highest-numbered part, the captures (three files, their sizes, their
// pixels upright and mirrored where the drawing GPU is there), the one cache entry a capture drops,
// the capture's sprites replaced, the reload of the saved picture (kept when it does not load), the
// done tap, and the back key served by the board's overlay alone (both choosers).
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/drawing_view_popup.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "gles2/gles2_renderer.h"
#include "qb/clipping_node.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/picture_saves.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_scroll_view.h"
#include "rooms/art_craft/art_craft_drawing_select.h"
#include "rooms/art_craft/art_craft_drawing_view.h"
#include "rooms/art_craft/art_craft_oregami_select.h"
#include "rooms/art_craft/art_craft_oregami_view.h"

using namespace qb;

namespace {

using Board = art_craft_drawing_view;

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

Node* findTag(Node* node, int tag) {
  if (node->getTag() == tag) return node;
  for (Node* child : node->getChildren())
    if (Node* found = findTag(child, tag)) return found;
  return nullptr;
}

template <class T>
T* childOf(Node* parent) {
  for (Node* child : parent->getChildren())
    if (auto* typed = dynamic_cast<T*>(child)) return typed;
  return nullptr;
}

// A w x h PNG whose upper `opaqueRows` rows are opaque white, the rest transparent.
std::string maskPng(int w, int h, int opaqueRows) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
  for (int y = 0; y < opaqueRows; ++y)
    for (int x = 0; x < w; ++x) std::fill_n(&rgba[(size_t(y) * w + x) * 4], 4, uint8_t(255));
  std::vector<uint8_t> png;
  encodePng(w, h, rgba.data(), png);
  return std::string(png.begin(), png.end());
}

std::string solidPng(int w, int h, Color4B c) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = c.r;
    rgba[i + 1] = c.g;
    rgba[i + 2] = c.b;
    rgba[i + 3] = c.a;
  }
  std::vector<uint8_t> png;
  encodePng(w, h, rgba.data(), png);
  return std::string(png.begin(), png.end());
}

class DrawingTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
  }
  template <class T>
  T* pushPopup() {
    runScene(Scene::create());
    director()->pushScene(T::createScene());
    tick();
    Scene* top = director()->getRunningScene();
    layer = top->getChildren().empty() ? nullptr : top->getChildren()[0];
    return dynamic_cast<T*>(layer);
  }
  // The chooser with picture `picture` picked and its board open.
  Board* openBoard(int picture) {
    chooser = pushPopup<art_craft_drawing_select>();
    if (!chooser) return nullptr;
    advance(1.0);  // the panel has grown
    tapFrame(picture);
    advance(1.1);  // the board opens 0.4 s after the pick; its buttons slide in for 0.5 s
    return childOf<Board>(chooser);
  }
  void tapFrame(int n) { tap(chooser->panel_layer->convertToWorldSpace(chooser->frames[n]->getPosition())); }
  Vec2 centre(Node* node) const {
    const Rect box = node->getBoundingBox();
    return Vec2(box.getMidX(), box.getMidY());
  }
  void tapNode(Node* node) { tap(node->getParent()->convertToWorldSpace(node->getPosition())); }
  // Chooses a mode and waits out the freeze and the list's slide and scroll.
  void chooseMode(Board* board, int mode) {
    tapAt(centre(mode == Board::kPencilMode ? board->pencil_button : board->fill_button));
    advance(2.1);
  }
  void chooseChip(Board* board, int tag) {
    Node* chip = findTag(tag <= 20 ? static_cast<Node*>(board->pencil_list) : board->paint_list, tag);
    ASSERT_NE(chip, nullptr);
    tapNode(chip);
  }
  void stroke(Vec2 from, Vec2 to) { dragLayer(from, to, 6); }

  art_craft_drawing_select* chooser = nullptr;
};

TEST_F(DrawingTest, TheFirstTapOnAFramePicksItEvenWhileThePanelGrows) {
  chooser = pushPopup<art_craft_drawing_select>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(how_open, 1);
  advance(0.3);
  ASSERT_LT(chooser->panel_layer->getScale(), 1.0f);
  clearTrace();
  tapFrame(2);
  EXPECT_EQ(which_paint, 2);
  EXPECT_EQ(textureName(chooser->frames[2]), "thumb_frame_pink.png");
  tapFrame(3);
  EXPECT_EQ(which_paint, 2) << "the picked flag stands";
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  EXPECT_EQ(childOf<Board>(chooser), nullptr);
  advance(0.45);
  EXPECT_EQ(chooser->dim->getTag(), art_craft_drawing_select::kBoardOpenTag);
  Board* board = childOf<Board>(chooser);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->getLocalZOrder(), 1000);
  EXPECT_EQ(how_open, 0);
  EXPECT_FLOAT_EQ(board->getScaleX(), 1.0f) << "squeezed with the chooser only";
}

TEST_F(DrawingTest, APicturesPartsStandAtTheirPlacesWithTheMirroredOnesFlipped) {
  Board* board = openBoard(3);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(Board::partCount(3), 13);
  for (int k = 1; k <= Board::kMaxParts; ++k) EXPECT_EQ(board->parts[k] != nullptr, k <= 13) << k;
  EXPECT_EQ(board->part_files[8], "art_craft_picture_part_3_1.png");
  EXPECT_TRUE(board->parts[8]->isFlippedX());
  EXPECT_TRUE(board->parts[9]->isFlippedX());
  EXPECT_FALSE(board->parts[10]->isFlippedX());
  EXPECT_TRUE(near(board->parts[13]->getPosition(), Vec2(373, 488)));
}

TEST_F(DrawingTest, AStrokeNeedsPencilModeAndAColourAndLightsTheDoneButton) {
  Board* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  stroke(Vec2(400, 400), Vec2(500, 420));
  EXPECT_FALSE(board->drawn) << "no mode yet";
  tapAt(centre(board->pencil_button));
  EXPECT_FALSE(inputOn()) << "a mode choice freezes input for 2 s";
  advance(1.9);
  EXPECT_FALSE(inputOn());
  advance(0.2);
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(board->pencil_list->isVisible());
  EXPECT_EQ(textureName(board->pencil_button), "art_craft_paint_thumb_1_1.png");
  // The same mode again does nothing.
  tapAt(centre(board->pencil_button));
  EXPECT_TRUE(inputOn());
  stroke(Vec2(400, 400), Vec2(500, 420));
  EXPECT_FALSE(board->drawn) << "no colour yet";
  chooseChip(board, 13);
  EXPECT_EQ(board->colour, 3);
  advance(1.0);  // past the canvas clearing 3 s after the mode
  EXPECT_EQ(board->clip->getLocalZOrder(), 8);
  EXPECT_EQ(board->done_button->getOpacity(), Board::kDoneUnlit);
  stroke(Vec2(400, 400), Vec2(500, 420));
  EXPECT_TRUE(board->drawn);
  EXPECT_EQ(board->done_button->getOpacity(), Board::kDoneLit);
  EXPECT_TRUE(played("pencil_color.ogg"));
  advance(0.5);
  EXPECT_GT(board->done_button->getScaleX(), 0.5f) << "it grows and pulses";
}

TEST_F(DrawingTest, AFillTintsOnlyTheHighestNumberedPartUnderTheTap) {
  Board* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  chooseMode(board, Board::kFillMode);
  tapAt(Vec2(661, 207));  // no colour yet
  EXPECT_FALSE(board->filled);
  chooseChip(board, 25);
  EXPECT_EQ(board->colour, 5);
  // Piece 12 moved under piece 13 (693, 190): a tap on both fills only 13.
  board->parts[12]->setPosition(680, 207);
  tapAt(Vec2(690, 200));
  EXPECT_TRUE(board->filled);
  EXPECT_EQ(board->last_filled, 13);
  EXPECT_EQ(board->parts[13]->getColor(), Board::paletteColour(5));
  EXPECT_EQ(board->parts[12]->getColor(), Color3B::WHITE);
  EXPECT_EQ(board->parts[13]->getLocalZOrder(), 7);
  EXPECT_EQ(board->clip->getLocalZOrder(), 6);
  EXPECT_EQ(board->done_button->getOpacity(), Board::kDoneUnlit) << "fills never light it";
  // Filled again it takes the new colour.
  chooseChip(board, 22);
  tapAt(Vec2(690, 200));
  EXPECT_EQ(board->parts[13]->getColor(), Board::paletteColour(2));
}

TEST_F(DrawingTest, AModeSwitchAfterDrawingSavesThreePicturesAndReloadsTheSavedOne) {
  writeAsset("art_craft_picture_white_1.png", maskPng(200, 120, 60));
  Board* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  chooseMode(board, Board::kFillMode);
  EXPECT_FALSE(FileUtils::getInstance()->isFileExist(writableDir() + "ScreenShot187.png")) << "nothing drawn yet";
  chooseChip(board, 21);
  tapAt(Vec2(252, 402));
  ASSERT_TRUE(board->filled);
  // A picture cached by name before the capture stays cached: only the saved picture's entry goes.
  Texture2D* background = TextureCache::getInstance()->getTextureForKey("art_craft_color_bg.png");
  ASSERT_NE(background, nullptr);
  const size_t children = board->getChildrenCount();
  tapAt(centre(board->pencil_button));
  EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("art_craft_color_bg.png"), background);
  struct Saved {
    const char* name;
    int w, h;
  };
  for (const Saved& f : {Saved{"Selvane_1000.png", 1024, 768}, Saved{"ScreenSort189.png", 200, 120},
                         Saved{"ScreenShot187.png", 1024, 768}}) {
    SCOPED_TRACE(f.name);
    Image img;
    ASSERT_TRUE(img.initWithFile(writableDir() + f.name));
    EXPECT_EQ(img.width(), f.w);
    EXPECT_EQ(img.height(), f.h);
  }
  EXPECT_EQ(board->getChildrenCount(), children + 2) << "the cut and its upright copy";
  EXPECT_EQ(board->cut_sprite->getLocalZOrder(), -1);
  EXPECT_EQ(board->cut_copy->getLocalZOrder(), -5);
  advance(0.25);
  EXPECT_EQ(board->white_picture->getTexture()->getPixelsWide(), 1024) << "the saved picture, reloaded";
  // The next capture replaces the two sprites instead of adding two more.
  advance(2.0);
  tapAt(centre(board->fill_button));
  EXPECT_EQ(board->getChildrenCount(), children + 2);
}

TEST_F(DrawingTest, ASavedPictureThatDoesNotLoadLeavesTheWhitePictureAsItWas) {
  Board* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  Texture2D* before = board->white_picture->getTexture();
  board->set_photo();
  EXPECT_EQ(board->white_picture->getTexture(), before) << "no file";
  std::ofstream(writableDir() + "ScreenShot187.png") << "not a picture";
  board->set_photo();
  EXPECT_EQ(board->white_picture->getTexture(), before) << "a broken file";
}

TEST_F(DrawingTest, DoneSavesOnceMoreAndPopsTheChooserThreeSecondsLater) {
  Board* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  chooseMode(board, Board::kPencilMode);
  chooseChip(board, 11);
  advance(1.0);
  stroke(Vec2(400, 400), Vec2(500, 420));
  advance(0.5);
  tapAt(board->done_button->getPosition());
  EXPECT_EQ(board->done_button->getOpacity(), Board::kDoneTapped);
  EXPECT_TRUE(FileUtils::getInstance()->isFileExist(writableDir() + "ScreenShot187.png"));
  tapAt(board->done_button->getPosition());  // a second tap does nothing
  advance(2.9);
  EXPECT_EQ(runningClass(), "art_craft_drawing_select");
  advance(0.2);
  EXPECT_NE(runningClass(), "art_craft_drawing_select");
}

// The overlays whose exit popup shows (grown to full size).
int exitPopupsShown(std::initializer_list<setting_panel*> overlays) {
  int n = 0;
  for (setting_panel* o : overlays) n += o && o->exitLayer->getScale() > 0.99f;
  return n;
}

TEST_F(DrawingTest, WithTheBoardOpenOneBackKeyOpensOneExitPopup) {
  for (int chooserKind = 0; chooserKind < 2; ++chooserKind) {
    SCOPED_TRACE(chooserKind == 0 ? "drawing" : "origami");
    setting_panel* below = nullptr;
    setting_panel* board = nullptr;
    if (chooserKind == 0) {
      ASSERT_NE(openBoard(1), nullptr);
      below = setting_art_craft_drawing;
      board = art_craft_drawing_setting;
    } else {
      auto* origami = pushPopup<art_craft_oregami_select>();
      ASSERT_NE(origami, nullptr);
      advance(1.0);
      tap(origami->panel_layer->convertToWorldSpace(origami->frames[1]->getPosition()));
      advance(0.5);
      ASSERT_NE(childOf<art_craft_oregami_view>(origami), nullptr);
      below = setting_art_craft_oregami;
      board = setting_art_craft_oregami_view;
    }
    ASSERT_NE(below, nullptr);
    ASSERT_NE(board, nullptr);
    advance(5.5);  // both overlays' keypads are on
    ASSERT_TRUE(below->isKeypadEnabled());
    backKey();
    advance(0.3);
    EXPECT_EQ(exitPopupsShown({below, board}), 1);
    EXPECT_EQ(exitPopupsShown({board}), 1) << "the board's own";
    EXPECT_TRUE(isExitPopupVisible);
    backKey();
    advance(0.3);
    EXPECT_FALSE(isExitPopupVisible) << "the same overlay closes it again";
    EXPECT_EQ(exitPopupsShown({below, board}), 0);
  }
}

TEST_F(DrawingTest, WithoutABoardTheChoosersOverlayServesTheKey) {
  chooser = pushPopup<art_craft_drawing_select>();
  ASSERT_NE(chooser, nullptr);
  advance(5.5);
  backKey();
  advance(0.3);
  EXPECT_EQ(exitPopupsShown({setting_art_craft_drawing}), 1);
  EXPECT_TRUE(setting_art_craft_drawing->isTopmostOverlay());
}

// --- pixels --------------------------------------------------------------------------------------

class DrawingPixelsTest : public DrawingTest {
 protected:
  bool wantsEgl() const override { return true; }
};

// The board asks ahead for the storage of two saves (each two window-sized pictures and one of the
// mask's size), made on the frames after it opens, and the saves take it (the second one also the
// first one's copy, given back once read). In a save's frame the cut and its copy, which draw from
// that frame's capture, wait: they are drawn on the frames after it, one a frame, and each picture
// is read back on a frame after the one that drew it.
TEST_F(DrawingPixelsTest, TheBoardKeepsItsSavesStorageAheadAndDrawsTheCutAfterTheCapturesFrame) {
  GLES2Renderer* gl = glRenderer();
  if (!gl) GTEST_SKIP() << "no headless EGL here";
  writeAsset("art_craft_picture_white_1.png", maskPng(200, 120, 60));
  Board* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(gl->spareTargets(1024, 768), 3);
  EXPECT_EQ(gl->spareTargets(200, 120), 2);
  chooseMode(board, Board::kFillMode);
  chooseChip(board, 21);
  tapAt(Vec2(252, 402));
  ASSERT_TRUE(board->filled);
  down(centre(board->pencil_button));  // the save's frame
  EXPECT_EQ(gl->spareTargets(1024, 768), 1) << "the capture and the copy took theirs";
  EXPECT_EQ(gl->spareTargets(200, 120), 1) << "the cut took its";
  ASSERT_NE(board->cut_sprite, nullptr);
  Texture2D* cut = board->cut_sprite->getTexture();
  EXPECT_TRUE(cut->hasPendingDrawing());
  EXPECT_EQ(PictureSaves::readBacksToDo(), 3u);
  // The frames after (the capture itself waits for a button's new picture): one read-back a frame
  // at most, the cut's once it is drawn.
  size_t left = 3;
  for (int frame = 0; frame < 8 && left > 0; ++frame) {
    const bool cutDrawn = !cut->hasPendingDrawing();
    if (frame == 0) {
      up(centre(board->pencil_button));
    } else {
      tick();
    }
    const size_t now = PictureSaves::readBacksToDo();
    EXPECT_LE(left - now, 1u) << "frame " << frame;
    if (left == 2 && now == 1) {
      EXPECT_TRUE(cutDrawn) << "the cut read on a frame after the one that drew it";
    }
    left = now;
  }
  EXPECT_EQ(left, 0u);
  tick();
  EXPECT_EQ(gl->spareTargets(1024, 768), 2) << "the copy's given back";
  advance(2.1);  // the mode's input freeze
  tapAt(centre(board->fill_button));  // the second save
  EXPECT_EQ(gl->spareTargets(1024, 768), 1) << "the first capture's given back as the second replaces it";
  EXPECT_EQ(gl->spareTargets(200, 120), 1) << "and the first cut's";
  EXPECT_NE(board->cut_sprite->getTexture(), cut);
}

TEST_F(DrawingPixelsTest, TheSavedPictureIsUprightAndCutToTheShapeAndTheMaskedOneMirrored) {
  if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
  // The shape: 200 x 120, its upper half opaque; the board under it opaque red; a white dot.
  writeAsset("art_craft_picture_white_1.png", maskPng(200, 120, 60));
  writeAsset("art_craft_color_bg.png", solidPng(1024, 768, Color4B(255, 0, 0, 255)));
  writeAsset("dummy_dot.png", solidPng(4, 4, Color4B(255, 255, 255, 255)));
  Board* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  // A pencil stroke in colour 3 along y 414, inside the opaque half; then the switch captures.
  chooseMode(board, Board::kPencilMode);
  chooseChip(board, 13);
  advance(1.0);
  stroke(Vec2(430, 414), Vec2(600, 414));
  tapAt(centre(board->fill_button));

  Image upright;
  ASSERT_TRUE(upright.initWithFile(writableDir() + "ScreenShot187.png"));
  auto at = [](const Image& img, int x, int yFromTop) {
    const uint8_t* p = &img.pixels()[(size_t(yFromTop) * img.width() + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
  };
  // Board (512, 384 + 30) is in the opaque upper half; (512, 384 - 30) in the clear lower half.
  EXPECT_EQ(at(upright, 512, 767 - 414).a, 255);
  EXPECT_EQ(at(upright, 512, 767 - 354).a, 0);
  EXPECT_EQ(at(upright, 100, 100).a, 0) << "outside the shape";
  EXPECT_TRUE(near(at(upright, 470, 767 - 414), Color4B(255, 251, 128, 255))) << "the stroke, in colour 3";
  EXPECT_TRUE(near(at(upright, 470, 767 - 430), Color4B(255, 255, 255, 255))) << "the white picture beside it";
  Image mirrored;
  ASSERT_TRUE(mirrored.initWithFile(writableDir() + "ScreenSort189.png"));
  EXPECT_EQ(at(mirrored, 100, 10).a, 0) << "upside down: the clear half on top";
  EXPECT_EQ(at(mirrored, 100, 110).a, 255);
}

}  // namespace
