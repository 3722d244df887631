// The colouring board's shared parts: the canvas clipped to its stencil, the pencil's stamps (one
// reused dot per whole unit, in the colour of each stroke), the colour lists' layout and tags, and
// the done button's pulse; the strips laid out from their right end.
#include <string>
#include <vector>

#include "common/drawing_view_popup.h"
#include "game_test_support.h"
#include "qb/clipping_node.h"
#include "qb/layer.h"
#include "qb/render_texture.h"
#include "qb/texture.h"
#include "qb/ui_scroll_view.h"

using namespace qb;

namespace {

// The tests call the board's building helpers directly and read back what they leave behind:
// parents, positions, tags, colours and dot counts. Expected coordinates are worked out from the
// 64 x 64 placeholder pictures, so a different placeholder size would shift them. Click handlers
// are handed over but no button is tapped here. Only the pulse test runs a scene and advances
// time; the others check the nodes as soon as they are built.
class DrawingViewPopupTest : public RoomTest {};

TEST_F(DrawingViewPopupTest, TheCanvasSitsInAClipCutToTheStencil) {
  // No scene owns this layer, so the RefPtr is what holds it, and the nodes under it, until the
  // test ends.
  RefPtr<Layer> held(Layer::create());
  Layer* board = held.get();
  Sprite* shape = Sprite::create("shape.png");
  board->addChild(shape, 3);
  const drawing_view_popup::Canvas c = drawing_view_popup::makeCanvas(board, shape, 4, 0.2f, Vec2(512, 384));
  ASSERT_NE(c.clip, nullptr);
  ASSERT_NE(c.texture, nullptr);
  EXPECT_EQ(c.clip->getParent(), board);
  EXPECT_EQ(c.clip->getLocalZOrder(), 4);
  EXPECT_EQ(c.texture->getParent(), c.clip);
  EXPECT_EQ(c.texture->getPixelsWide(), 1024);
  EXPECT_TRUE(near(c.texture->getPosition(), Vec2(512, 384)));
}

TEST_F(DrawingViewPopupTest, APencilStampsOneDotPerWholeUnitFromTheCurrentPoint) {
  drawing_view_popup::Pencil pencil;
  // The distance here is exactly 1, which pins the limit as strict: a stroke has to be longer than
  // one unit to leave a dot.
  EXPECT_TRUE(pencil.stampPoints(Vec2(10, 10), Vec2(11, 10)).empty()) << "one unit or less draws nothing";
  // A length of 10.7 is cut to 10 dots, at x = 0 to 9. They stay one unit apart instead of being
  // stretched over the full length, which would put the last one at 9.63, and the end point itself
  // gets no dot.
  const std::vector<Vec2> dots = pencil.stampPoints(Vec2(0, 0), Vec2(10.7f, 0));
  ASSERT_EQ(dots.size(), 10u);
  EXPECT_TRUE(near(dots.front(), Vec2(0, 0)));
  EXPECT_TRUE(near(dots.back(), Vec2(9, 0), 0.001f));
  RefPtr<RenderTexture> canvas(RenderTexture::create(64, 64));
  // The result is the number of dots stamped: 40 - 5 = 35. A half-unit stroke gives 0, and so does
  // a null canvas, whatever the length.
  EXPECT_EQ(pencil.stroke(canvas.get(), Vec2(5, 5), Vec2(40, 5), Color3B::RED), 35);
  EXPECT_EQ(pencil.stroke(canvas.get(), Vec2(5, 5), Vec2(5, 5.5f), Color3B::BLUE), 0);
  EXPECT_EQ(pencil.stroke(nullptr, Vec2(5, 5), Vec2(40, 5), Color3B::RED), 0);
}

TEST_F(DrawingViewPopupTest, AColourListStandsItsButtonsFromTheTopWithTaggedTintedChips) {
  // Entry 0 is only a filler: button k takes palette[k], counted from 1, so eleven entries make
  // ten buttons.
  const Color3B palette[11] = {{}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0},
                               {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0}};
  drawing_view_popup::ListStyle style;
  style.toolImage = "tool.png";  // a 64 x 64 placeholder
  style.chipImage = "chip.png";
  style.firstTag = 20;
  style.innerRows = 13;
  style.extraStep = 20;
  int clicked = 0;
  ui::ScrollView* list = drawing_view_popup::makeColourList(style, palette, 1.0f, 1.0f, 32,
                                                            [&](Ref*, ui::Widget::TouchEventType) { ++clicked; });
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getContentSize(), Size(200, 500));
  EXPECT_EQ(list->getInnerContainerSize(), Size(200, 13 * 64)) << "as wide as the picture, but never narrower than the view";
  EXPECT_EQ(list->getScrollBarOpacity(), 0);
  EXPECT_TRUE(list->isBounceEnabled());
  const auto& tools = list->getInnerContainer()->getChildren();
  ASSERT_EQ(tools.size(), 10u);
  for (size_t k = 0; k < tools.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // The inner height is 13 x 64 = 832, so the first centre lies half a picture below the top, at
    // 800. Each step is 64 + 20 = 84, which puts the tenth at 44, still inside the container.
    EXPECT_TRUE(near(tools[k]->getPosition(), Vec2(32, 800 - 84 * float(k))));
    ASSERT_EQ(tools[k]->getChildrenCount(), 1u);
    Node* chip = tools[k]->getChildren()[0];
    // Tag and tint sit on the chip, the button's only child, with tags running from 21 to 30.
    EXPECT_EQ(chip->getTag(), 21 + int(k));
    EXPECT_EQ(chip->getColor(), palette[k + 1]);
    EXPECT_TRUE(near(chip->getPosition(), Vec2(32, 32)));
  }
}

TEST_F(DrawingViewPopupTest, AStripStandsItsButtonsFromTheRightEndTaggedAndTinted) {
  const Color3B palette[4] = {{}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  drawing_view_popup::StripStyle style;
  style.imageFormat = "thumb%d.png";  // 64 x 64 placeholders
  style.firstTag = 10;
  style.count = 3;
  style.y = 80;
  style.view = Size(100, 145);
  int clicked = 0;
  std::vector<ui::Button*> buttons;
  ui::ScrollView* strip = drawing_view_popup::makeStrip(
      style, palette, 1.0f, [&](Ref*, ui::Widget::TouchEventType) { ++clicked; }, &buttons);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
  EXPECT_EQ(strip->getContentSize(), Size(100, 145));
  EXPECT_EQ(strip->getInnerContainerSize(), Size(192, 145)) << "three pictures wide, never lower than the view";
  EXPECT_EQ(strip->getScrollBarOpacity(), 0);
  EXPECT_TRUE(strip->isBounceEnabled());
  ASSERT_EQ(buttons.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    // The inner width is 3 x 64 = 192, so the centres run 160, 96, 32: button 1 is the rightmost.
    // Unlike in the colour list, tag and tint are on the button itself.
    EXPECT_TRUE(near(buttons[k]->getPosition(), Vec2(160 - 64 * float(k), 80)));
    EXPECT_EQ(buttons[k]->getTag(), 11 + int(k));
    EXPECT_EQ(buttons[k]->getColor(), palette[k + 1]);
    EXPECT_EQ(buttons[k]->getParent(), strip->getInnerContainer());
    EXPECT_EQ(buttons[k]->getRendererNormal()->getTexture()->getName(), "thumb" + std::to_string(k + 1) + ".png");
  }
  // One picture for all, untinted, without a palette.
  style.imageFormat.clear();
  style.image = "pencil.png";
  // Emptied so that index 2 below can only mean a button of the second strip.
  buttons.clear();
  // A null palette and an empty handler are both accepted.
  drawing_view_popup::makeStrip(style, nullptr, 1.0f, {}, &buttons);
  EXPECT_EQ(buttons[2]->getColor(), Color3B::WHITE);
  EXPECT_EQ(buttons[2]->getRendererNormal()->getTexture()->getName(), "pencil.png");
}

TEST_F(DrawingViewPopupTest, ThePulseRunsWithoutEnd) {
  // The layer must hang in a running scene, or its actions would not advance with the clock.
  runScene(Scene::create());
  Layer* root = Layer::create();
  director()->getRunningScene()->addChild(root);
  drawing_view_popup::pulse(root, 1, 1);
  advance(0.2);
  EXPECT_NEAR(root->getScaleX(), 1.1f, 0.01f);
  advance(5.0);
  // A finite action would have ended and been removed by now; one still running shows that the
  // pulse repeats.
  EXPECT_EQ(root->getNumberOfRunningActions(), 1u);
}

}  // namespace
