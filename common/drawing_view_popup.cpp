/*
 * Supplies the pieces of a colouring board: a clipped canvas, a pencil to stamp on it, and scroll
 * views whose buttons report picks through the caller's callback. makeCanvas attaches its node to
 * the parent, while makeColourList and makeStrip return views the caller still has to place and
 * add. Nothing here remembers the chosen colour; the board passes it to Pencil::stroke each time.
 */
#include "common/drawing_view_popup.h"
#include "common/effects.h"

#include <cmath>
#include <utility>

#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/clipping_node.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/ui_scroll_view.h"

using namespace qb;

namespace drawing_view_popup {

Canvas makeCanvas(Node* parent, Node* stencil, int z, float alphaThreshold, Vec2 canvasAt, int w, int h) {
  Canvas canvas;
  canvas.clip = ClippingNode::create(stencil);
  canvas.clip->setAlphaThreshold(alphaThreshold);
  canvas.clip->setPosition(0, 0);
  parent->addChild(canvas.clip, z);
  canvas.texture = RenderTexture::create(w, h);
  // When the render texture cannot be created, the clip is still attached and the returned texture
  // is null, so callers must test it before drawing.
  if (canvas.texture) {
    canvas.texture->setPosition(canvasAt);
    canvas.clip->addChild(canvas.texture);
  }
  return canvas;
}

Pencil::Pencil(std::string dot, Vec2 scale) : brush_(std::move(dot), scale, Vec2::ZERO, erase_layer::kPaint) {}

int Pencil::stroke(RenderTexture* canvas, Vec2 current, Vec2 previous, Color3B tint) {
  // The brush is shared by successive strokes, so the tint is set each time; otherwise the
  // previous colour would remain.
  brush_.setTint(tint);
  return brush_.stroke(canvas, current, previous, nullptr);
}

ui::ScrollView* makeColourList(const ListStyle& style, const Color3B* palette, float u, float sy, float columnX,
                               const ui::Widget::TouchCallback& onChip) {
  ui::ScrollView* list = ui::ScrollView::create();
  list->setDirection(ui::ScrollView::Direction::VERTICAL);
  list->setContentSize(style.view);
  list->setBounceEnabled(true);
  list->setTouchEnabled(true);
  list->setScrollBarOpacity(0);

  float w = 0, h = 0;
  std::vector<ui::Button*> tools;
  for (int k = 1; k <= style.colours; ++k) {
    ui::Button* tool = ui::Button::create(style.toolImage, "", "");
    tool->setScale(u);
    tool->setRotation(style.rotation);
    // The first tool's unscaled size sets the spacing for the whole list, whatever u is.
    if (k == 1) {
      w = tool->getContentSize().width;
      h = tool->getContentSize().height;
    }
    ui::Button* chip = ui::Button::create(style.chipImage, "", "");
    chip->setScale(u);
    // The palette is read from index 1, so it needs colours + 1 entries. With firstTag 100, chip 3
    // gets tag 103 and palette[3].
    chip->setColor(palette[k]);
    chip->setTag(style.firstTag + k);
    chip->setPosition(Vec2(tool->getContentSize().width / 2, tool->getContentSize().height / 2));
    chip->addTouchEventListener(onChip);
    // As a child, the chip also takes the tool's rotation and scale, so it moves and turns with
    // it.
    tool->addChild(chip);
    tools.push_back(tool);
    list->addChild(tool);
  }
  const float innerHeight = style.innerRows * h;
  list->setInnerContainerSize(Size(w, innerHeight));
  float y = innerHeight - h / 2;
  // A second pass is needed because the inner height depends on the first tool. Only the placed
  // value is cut, while y keeps its fraction: with h 45, 10 rows and no extra step, y runs 427.5,
  // 382.5 and gives 427, 382 before sy.
  for (ui::Button* tool : tools) {
    tool->setPosition(Vec2(columnX, sy * std::trunc(y)));
    y -= h + style.extraStep;
  }
  return list;
}

ui::ScrollView* makeStrip(const StripStyle& style, const Color3B* palette, float u,
                          const ui::Widget::TouchCallback& onClick, std::vector<ui::Button*>* buttons) {
  ui::ScrollView* strip = ui::ScrollView::create();
  strip->setDirection(ui::ScrollView::Direction::HORIZONTAL);
  strip->setContentSize(style.view);
  strip->setBounceEnabled(true);
  strip->setTouchEnabled(true);
  strip->setScrollBarOpacity(0);

  float w = 0, h = 0;
  std::vector<ui::Button*> made;
  for (int k = 1; k <= style.count; ++k) {
    const std::string image = style.imageFormat.empty() ? style.image : numbered(style.imageFormat.c_str(), k);
    ui::Button* button = ui::Button::create(image, "", "");
    button->setEnabled(true);
    button->setScale(u);
    button->setTag(style.firstTag + k);
    // Without a palette the pictures keep their own colours; with one, it needs count + 1 entries.
    if (palette) button->setColor(palette[k]);
    button->addTouchEventListener(onClick);
    if (k == 1) {
      w = button->getContentSize().width;
      h = button->getContentSize().height;
    }
    made.push_back(button);
    strip->addChild(button);
  }
  const float innerWidth = float(style.count) * w;
  strip->setInnerContainerSize(Size(innerWidth, h));
  float x = std::trunc(innerWidth - w / 2);
  for (ui::Button* button : made) {
    button->setPosition(Vec2(x, style.y));
    // Here the fraction is dropped from the running x itself. With three pictures 101 wide, the
    // centres are 252, 151 and 50.
    x = std::trunc(x) - w;
  }
  // Replaces the caller's vector; its entry 0 is the button tagged firstTag + 1.
  if (buttons) *buttons = made;
  return strip;
}

// Pass the node's rest scale. The action never ends by itself, and stopping it midway leaves the
// node at an in-between scale, so the caller should restore the scale after stopping it.
void pulse(Node* node, float sx, float sy) {
  node->runAction(RepeatForever::create(pop_scaling(sx, sy)));
}

}  // namespace drawing_view_popup
