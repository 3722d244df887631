// The Christmas library's colouring popup: the set-up and the two strips laid out from their right
// ends, the one picture pick (the strip leaves), the pencil panel, strokes only after a pencil, every
// pencil's colour, the done and clear buttons that the first stroke lights (a stroke under one unit
// too), the clear's 1.1 s guard, the done tap that pops once, the one reused dot (the mend) and, with
// a drawing GPU, the canvas's colours kept across a pencil change and wiped by the clear.
#include <algorithm>
#include <string>

#include "christmas/library/Christmas_BVPaintView.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/clipping_node.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_scroll_view.h"

using namespace qb;
using Paint = Christmas_BVPaintView;

namespace {

// Gives an empty string for a null sprite or one without a texture, so a wrong picture shows up as
// a failed name comparison rather than a crash.
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// Each case starts on a freshly opened popup. The helpers follow the popup's own order:
// choosePicture brings in the pencils, choosePencil allows drawing, and only then does stroke
// leave colour and light the buttons. Pictures and pencils are numbered from 1, while the button
// vectors count from 0.
class PaintTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    // Set to true first, so that the false expected in the set-up case must come from opening the
    // popup.
    isFullAdShouldShow = true;
    paint = openPopup<Paint>(Paint::createScene());
    // A fatal failure in SetUp keeps the test body from running, so the bodies use paint without a
    // null check.
    ASSERT_NE(paint, nullptr);
  }
  // A button's position is in its parent's space, and the strips' buttons sit inside scroll views,
  // so the point goes through the parent to reach window coordinates.
  void tapButton(Node* button) { tap(button->getParent()->convertToWorldSpace(button->getPosition())); }
  void choosePicture(int k) {
    advance(1.1);  // the strip has scrolled
    tapButton(paint->picture_buttons[size_t(k - 1)]);
    advance(0.6);  // the pencil panel is in
  }
  void choosePencil(int k) { tapButton(paint->pencils[size_t(k - 1)]); }
  void stroke(Vec2 from, Vec2 to) { dragLayer(from, to, 4); }

  Paint* paint = nullptr;
};

TEST_F(PaintTest, SetUpValuesAndUnlitButtons) {
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(Christmas_BVPaint_setting, nullptr);
  EXPECT_EQ(Christmas_BVPaint_setting->getLocalZOrder(), 100);
  EXPECT_EQ(paint->picture_index, 1);
  EXPECT_EQ(paint->colour_index, 1);
  EXPECT_EQ(paint->mode, 0);
  EXPECT_EQ(paint->palette[3], Color3B(255, 100, 28));
  EXPECT_EQ(paint->palette[8], Color3B(180, 127, 136));
  EXPECT_FLOAT_EQ(paint->done_button->getScaleX(), 0);
  EXPECT_EQ(paint->done_button->getOpacity(), Paint::kUnlit);
  EXPECT_TRUE(near(paint->done_button->getPosition(), Vec2(1050, 710)));
  EXPECT_EQ(paint->clear_button->getOpacity(), Paint::kUnlit);
  // The pencils wait 1500 below their resting place; the picture pick is what brings the layer up
  // to pencil_rest.
  EXPECT_TRUE(near(paint->pencil_layer->getPosition(), Vec2(0, -1500)));
  EXPECT_TRUE(near(paint->pencil_rest, Vec2(0, 0)));
  EXPECT_EQ(paint->picture, nullptr);
}

TEST_F(PaintTest, BothStripsStandFromTheirRightEnd) {
  struct Case {
    const char* name;
    ui::ScrollView* strip;
    const std::vector<ui::Button*>* buttons;
    Size view;
    float y;
    int firstTag;
  };
  const Case cases[] = {
      {"pictures", paint->picture_strip, &paint->picture_buttons, Size(940, 145), 80, 101},
      {"pencils", paint->pencil_strip, &paint->pencils, Size(620, 300), 100, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.strip->getContentSize(), c.view);
    EXPECT_EQ(c.strip->getScrollBarOpacity(), 0);
    EXPECT_TRUE(c.strip->isBounceEnabled());
    // Must stop the case here when the count is wrong, because the loop below indexes ten buttons
    // without a check.
    ASSERT_EQ(c.buttons->size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
      ui::Button* b = (*c.buttons)[k];
      // The x falls by 64 a button, from 608 for the first to 608 - 576 = 32 for the tenth, which
      // is half a picture from zero: ten pictures fill 0 to 640 exactly, with number 1 at the
      // right end.
      EXPECT_TRUE(near(b->getPosition(), Vec2(608 - 64 * float(k), c.y))) << k + 1;  // 64-point pictures
      EXPECT_EQ(b->getTag(), c.firstTag + int(k));
    }
  }
  EXPECT_EQ(textureName(paint->picture_buttons[2]->getRendererNormal()), "Chrm_BLV_Thumdraw3.png");
  for (int k = 1; k <= 10; ++k) {
    ui::Button* p = paint->pencils[size_t(k - 1)];
    EXPECT_EQ(p->getColor(), Paint::paletteColour(k)) << k;
    ASSERT_EQ(p->getChildrenCount(), 2u);
    EXPECT_EQ(p->getChildren()[0]->getLocalZOrder(), -1) << "the pencil back behind the button";
    EXPECT_TRUE(near(p->getChildren()[0]->getPosition(), Vec2(29, 32)));
  }
}

TEST_F(PaintTest, APictureBringsThePencilsAndTheStripLeavesForGood) {
  choosePicture(4);
  EXPECT_EQ(paint->picture_index, 4);
  EXPECT_TRUE(near(paint->picture_strip->getPosition(), Paint::kParking));
  // 133 - 800 = -667, so the wide panel has dropped below the window while the small one stands at
  // the same height of 133.
  EXPECT_TRUE(near(paint->big_panel->getPosition(), Vec2(507, 133 - 800)));
  ASSERT_NE(paint->picture, nullptr);
  EXPECT_EQ(textureName(paint->picture), "Chrm_BPV_Paint4.png");
  EXPECT_EQ(paint->picture->getLocalZOrder(), 3);
  ASSERT_NE(paint->clip, nullptr);
  // The picture itself is the stencil and the canvas is the clip's child, so colour shows only
  // where the picture's alpha is above the threshold.
  EXPECT_EQ(paint->clip->getStencil(), paint->picture);
  EXPECT_FLOAT_EQ(paint->clip->getAlphaThreshold(), 0.2f);
  ASSERT_NE(paint->canvas, nullptr);
  EXPECT_EQ(paint->canvas->getParent(), paint->clip);
  EXPECT_EQ(textureName(paint->border), "Chrm_BLV_PaintBordor4.png");
  EXPECT_TRUE(near(paint->pencil_layer->getPosition(), Vec2(0, 0)));
  EXPECT_TRUE(near(paint->small_panel->getPosition(), Vec2(600, 133), 1.0f));
  EXPECT_TRUE(played("Panel Entry.ogg"));
  EXPECT_NE(std::find(logLines().begin(), logLines().end(), "Which Draw Select 4"), logLines().end());
}

TEST_F(PaintTest, StrokesBeforeAPencilDrawNothingAndEveryPencilSetsItsColour) {
  choosePicture(1);
  stroke(Vec2(300, 500), Vec2(500, 500));
  // The done button's opacity serves as the sign of a stroke: it would have been lit had the drag
  // counted.
  EXPECT_EQ(paint->done_button->getOpacity(), Paint::kUnlit) << "no pencil yet";
  EXPECT_FALSE(played("pencil_color.ogg"));
  for (int k = 1; k <= Paint::kColours; ++k) {
    choosePencil(k);
    EXPECT_EQ(paint->colour_index, k);
    EXPECT_EQ(paint->mode, 1);
  }
}

TEST_F(PaintTest, TheFirstStrokeLightsTheButtonsEvenUnderOneUnit) {
  choosePicture(1);
  choosePencil(2);
  down(Vec2(400, 400));
  // Half a unit is less than one whole step between dots, yet it must count as a stroke. The
  // buttons are checked before the finger lifts, so the move alone has to light them.
  move(Vec2(400.5f, 400));
  EXPECT_EQ(paint->done_button->getOpacity(), Paint::kLit);
  EXPECT_EQ(paint->clear_button->getOpacity(), Paint::kLit);
  EXPECT_TRUE(played("pencil_color.ogg"));
  up(Vec2(400.5f, 400));
  advance(0.2);
  EXPECT_NEAR(paint->done_button->getScaleX(), 1.1f, 0.02f) << "it pulses";
}

// The taps on the lit button fall at about 0, 0.5 and 1.2 s. The one at 0.5 s is ignored and the
// one at 1.2 s counts, though only 0.7 s after the ignored one: an ignored tap must not start the
// guard again.
TEST_F(PaintTest, TheClearButtonIgnoresASecondTapWithin1Point1Seconds) {
  choosePicture(1);
  const Vec2 clearAt = paint->clear_button->getPosition();  // the pencil layer rests at the origin
  tapAt(clearAt);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1) << "unlit: only the picture's own tap";
  choosePencil(1);
  stroke(Vec2(300, 500), Vec2(500, 500));
  // Drops the sounds of the picture and pencil taps, so the counts below are the clear button's
  // alone.
  clearTrace();
  tapAt(clearAt);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  advance(0.5);
  tapAt(clearAt);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  advance(0.7);
  tapAt(clearAt);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 2);
}

TEST_F(PaintTest, TheDoneTapPopsOnceASecondLater) {
  choosePicture(1);
  tapAt(Vec2(1050, 710));
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1) << "invisible and inert until the first stroke";
  choosePencil(1);
  stroke(Vec2(300, 500), Vec2(500, 500));
  clearTrace();
  tapAt(Vec2(1050, 710));
  EXPECT_EQ(paint->done_button->getOpacity(), Paint::kTapped);
  // The pulse has to stop with the tap, or the button would go on looking ready.
  EXPECT_EQ(paint->done_button->getNumberOfRunningActions(), 0u);
  tapAt(Vec2(1050, 710));
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  // 0.8 s after the tap both scenes are still stacked; at 1.1 s the popup is gone and the scene
  // beneath remains, which a second pop would have removed too.
  advance(0.8);
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(0.3);
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
}

// Mend: each unit of a stroke kept a dot sprite alive until the next pencil or clear.
TEST_F(PaintTest, StrokesStampWithOneDotWhateverTheirLength) {
  choosePicture(1);
  choosePencil(5);
  down(Vec2(100, 600));
  move(Vec2(110, 600));
  // Counted after the first move, so that whatever the first stroke creates once is already
  // included.
  const size_t alive = Node::aliveCount();
  // The path is about 40 units and then nine moves of about 63, some 600 units in all; one sprite
  // kept per unit would raise the count by hundreds.
  for (int i = 0; i < 10; ++i) move(Vec2(150 + 60 * float(i), 600 - 20 * float(i)));
  EXPECT_EQ(Node::aliveCount(), alive);
  up(Vec2(690, 420));
}

// Reads real pixels from the canvas. It calls RoomTest's SetUp, not PaintTest's, since the latter
// would open the popup too early. Where the case is skipped, paint stays null and the body does
// not run.
class PaintPixels : public PaintTest {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    RoomTest::SetUp();  // the popup is opened here, once its dot picture is there
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    launchSqueeze();
    installRecordingAudio();
    writeAsset("dummy_dot.png", solidPng(4, 4, Color4B::WHITE));
    paint = openPopup<Paint>(Paint::createScene());
    ASSERT_NE(paint, nullptr);
  }
  Color4B canvasAt(int x, int y) { return pixelAt(readBack(paint->canvas), x, y); }
};

TEST_F(PaintPixels, EveryPencilPaintsItsColourAndANewPencilKeepsWhatIsColoured) {
  choosePicture(1);
  for (int k = 1; k <= Paint::kColours; ++k) {
    choosePencil(k);
    // Pencil 1 draws at y 320 and pencil 10 at y 500, so no stroke covers another.
    const float y = 300 + 20 * float(k);
    down(Vec2(100, y));
    move(Vec2(200, y));  // dots from x 200 back to x 101
    up(Vec2(200, y));
  }
  // Read only after the last pencil has drawn, so the first nine colours must have outlived the
  // later pencil changes. x 150 is the middle of each stroke.
  for (int k = 1; k <= Paint::kColours; ++k) {
    const Color3B c = Paint::paletteColour(k);
    EXPECT_TRUE(near(canvasAt(150, 300 + 20 * k), Color4B(c.r, c.g, c.b, 255))) << k;
  }
  // y 310 lies 10 below the first stroke, whose dots reach only 2 from its line.
  EXPECT_EQ(canvasAt(150, 310).a, 0) << "between the strokes nothing";

  // The clear button answers here because the strokes above have lit it; the point read next is on
  // pencil 1's stroke, which the loop has just seen coloured.
  tapAt(paint->clear_button->getPosition());
  EXPECT_EQ(canvasAt(150, 320).a, 0) << "the clear wipes the canvas";
}

}  // namespace
