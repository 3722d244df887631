// drawing_view_popup: the colouring board's shared parts. A board draws on a window-sized canvas
// (a render texture) that a clipping node cuts to the white shape of the picture, chooses its
// colours from scrolling lists of tool buttons whose colour chips carry the tags, and stamps its
// strokes with one reusable dot sprite tinted with the current colour (one stamp per whole unit of
// finger travel, from the current point back towards the previous one; a move of one unit or less
// stamps nothing). A board may instead choose pictures and colours from horizontal strips laid out
// from their right end. Each board keeps its own pictures, palette, tags, list places and files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/erase_layer.h"
#include "qb/types.h"
#include "qb/ui_button.h"

namespace qb {
class ClippingNode;
class Node;
class RenderTexture;
namespace ui {
class ScrollView;
}
}  // namespace qb

namespace drawing_view_popup {

// A w x h canvas at `canvasAt` inside a new clipping node (at the origin, added to `parent` at z
// `z`) whose stencil is `stencil` with the alpha threshold. The canvas is transparent.
struct Canvas {
  qb::ClippingNode* clip = nullptr;
  qb::RenderTexture* texture = nullptr;
};
Canvas makeCanvas(qb::Node* parent, qb::Node* stencil, int z, float alphaThreshold, qb::Vec2 canvasAt, int w = 1024,
                  int h = 768);

// The pencil: the dot picture at `scale`, painted over what is there, tinted per stroke.
class Pencil {
 public:
  explicit Pencil(std::string dot = "dummy_dot.png", qb::Vec2 scale = qb::Vec2(1.2f, 1.2f));
  // Stamps one segment in the canvas's picture space in `tint`; returns the stamps drawn.
  int stroke(qb::RenderTexture* canvas, qb::Vec2 current, qb::Vec2 previous, qb::Color3B tint);
  std::vector<qb::Vec2> stampPoints(qb::Vec2 current, qb::Vec2 previous) const {
    return brush_.stampPoints(current, previous);
  }

 private:
  erase_layer::Brush brush_;
};

// One colour list: a vertical scroll view of `view` size with bounce, touch on and no visible bar,
// holding `colours` tool buttons from the top down. Button k shows `toolImage` turned by
// `rotation` with a chip button of `chipImage` at its centre, tinted palette[k] and tagged
// firstTag + k; only the chips call `onChip`. The inner container is as wide as the first tool
// picture and `innerRows` of its height tall; the buttons stand at x `columnX`, the first at the
// inner height minus half a picture, each `extraStep` below the one before plus its height; every y
// is cut to a whole number and then multiplied by `sy`. Buttons and chips have scale `u`.
struct ListStyle {
  std::string toolImage;
  std::string chipImage;
  float rotation = 0;
  int firstTag = 0;
  int colours = 10;
  float innerRows = 10;
  float extraStep = 0;
  qb::Size view{200, 500};
};
qb::ui::ScrollView* makeColourList(const ListStyle& style, const qb::Color3B* palette, float u, float sy,
                                   float columnX, const qb::ui::Widget::TouchCallback& onChip);

// One strip: a horizontal scroll view of `view` size with bounce, touch on and no visible bar,
// holding `count` UI buttons of `image` (or of `imageFormat` with the button's number, when it is
// given) at scale `u`, tagged firstTag + k (k = 1..count) and, with a palette, tinted palette[k]. The
// inner container is `count` of the first picture's width wide and one picture high; the buttons
// stand from the right end leftwards: button 1's centre at int(inner width - width / 2), each next
// one a picture width further left (x = int(previous x) - width), all at height `y`. Every button
// calls `onClick`; `buttons` (when given) receives them in order.
struct StripStyle {
  std::string image;
  std::string imageFormat;  // "name%d.png": button k shows picture k
  int firstTag = 0;
  int count = 10;
  float y = 0;
  qb::Size view{940, 145};
};
qb::ui::ScrollView* makeStrip(const StripStyle& style, const qb::Color3B* palette, float u,
                              const qb::ui::Widget::TouchCallback& onClick,
                              std::vector<qb::ui::Button*>* buttons = nullptr);

// Without end: a scale to 1.1 (sx, sy) in 0.2 s and back to (sx, sy) in 0.2 s.
void pulse(qb::Node* node, float sx, float sy);

}  // namespace drawing_view_popup
