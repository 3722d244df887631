// Text to pixels with FreeType. `rasterizeText` lays UTF-8 text out in lines (breaking at '\n' and,
// with a maximum line width, at spaces, or inside a word too long for a line) and draws it into a
// premultiplied RGBA picture. The font is an asset name (or accepted full path) resolved through
// FileUtils; a missing or broken font falls back to the font installed with the engine's packages
// (one log line per name), so text always shows; an empty font name asks for that font directly,
// without a log line. Sizes are in pixels (one design point each).
#pragma once

#include <string>
#include <vector>

#include "qb/texture.h"
#include "qb/types.h"

namespace qb {

enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };

struct TextStyle {
  Color4B color = Color4B::WHITE;
  // Width in pixels of an outline drawn around every glyph (0 = none). The picture grows by it on
  // every side.
  float outlineWidth = 0;
  Color4B outlineColor = Color4B::BLACK;
  // When positive, lines wrap to fit this width and the picture is exactly this wide (plus the
  // outline); when 0, lines break only at '\n' and the picture is as wide as the widest line.
  float maxLineWidth = 0;
  // Where each line sits within the picture's width.
  HAlign hAlign = HAlign::LEFT;
};

// The glyphs of a laid-out text before they are coloured: how much of each pixel the fill and the
// outline cover (0-255, first row = top; no outline: `border` empty).
struct TextCoverage {
  int w = 0, h = 0;
  std::vector<uint8_t> fill, border;
};

// Draws `utf8` at `size` pixels into `out` (first row = top, premultiplied). The picture is as high
// as its lines (the font's line height each). Empty text gives a 0 x 0 picture. Invalid UTF-8 bytes
// show as U+FFFD. Returns false only when no font at all can be loaded (`out` is then empty).
// `keep` (may be null) receives the coverage, so that another colour can be painted without FreeType.
bool rasterizeText(const std::string& utf8, const std::string& fontFile, float size, const TextStyle& style,
                   Image& out, TextCoverage* keep = nullptr);
// Paints the coverage in the style's colours, exactly as rasterizeText would (an empty coverage
// gives a 0 x 0 picture).
void paintText(const TextCoverage& coverage, const TextStyle& style, Image& out);

// The height in pixels of one line of `fontFile` at `size` (the fallback's when the font is missing).
float textLineHeight(const std::string& fontFile, float size);

}  // namespace qb
