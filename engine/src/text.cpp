/*
 * Turns UTF-8 text into a premultiplied picture with FreeType. rasterizeText finds a face, sets
 * its size, breaks the decoded text into lines and draws the glyphs' coverage into 8-bit masks,
 * one for the fill and one for the outline; paintText then colours them. A caller that keeps the
 * masks can recolour the text through paintText alone. Faces are shared and carry their current
 * size, so both functions that use them hold the library's mutex from the lookup until they are
 * done with the face.
 */
#include "qb/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "qb/file_utils.h"
#include "qb/log.h"

#ifndef QB_FALLBACK_FONT
#define QB_FALLBACK_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace qb {
namespace {

constexpr float kMinSize = 1.0f;
constexpr float kMaxSize = 1024.0f;
constexpr float kMaxOutline = 64.0f;

// A loaded face and the bytes it reads from (FreeType keeps pointing into them).
struct Face {
  std::vector<uint8_t> data;
  FT_Face face = nullptr;
  // The destructor's body runs before the members go, so the face is closed while its bytes still
  // exist.
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

class FontLibrary {
 public:
  static FontLibrary& instance() {
    static FontLibrary lib;
    return lib;
  }
  // Hold this around face() and all use of its result: face() takes no lock itself, and setting a
  // size or loading a glyph changes the face for every user.
  std::mutex& mutex() { return mutex_; }
  FT_Library library() const { return lib_; }

  // The face for `name`, or the fallback (logging once per name) when it is missing or broken.
  FT_Face face(const std::string& name) {
    if (!lib_) return nullptr;
    if (name.empty()) return fallback();  // "the engine's font": no file was asked for
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (!path.empty()) {
      auto it = faces_.find(path);
      // A failed load is stored as a null entry, so a broken file is not read again for each text.
      if (it == faces_.end()) it = faces_.emplace(path, load(path)).first;
      if (it->second) return it->second->face;
      logOnce("font:" + name, "font '%s' is unreadable; using %s", name.c_str(), QB_FALLBACK_FONT);
    } else {
      logOnce("font:" + name, "font '%s' is missing; using %s", name.c_str(), QB_FALLBACK_FONT);
    }
    return fallback();
  }

 private:
  FontLibrary() {
    if (FT_Init_FreeType(&lib_) != 0) {
      lib_ = nullptr;
      log("FreeType failed to start: no text can be drawn");
    }
  }
  ~FontLibrary() {
    // Faces go before the library, since FT_Done_FreeType destroys those still open and closing
    // them afterwards would touch freed memory.
    faces_.clear();
    fallback_.reset();
    if (lib_) FT_Done_FreeType(lib_);
  }

  std::unique_ptr<Face> load(const std::string& path) {
    auto f = std::make_unique<Face>();
    if (!FileUtils::getInstance()->readFile(path, f->data) || f->data.empty()) return nullptr;
    // The face keeps the address of the vector's buffer, so data must not change from here on.
    // Moving the unique_ptr leaves that address as it is.
    if (FT_New_Memory_Face(lib_, f->data.data(), FT_Long(f->data.size()), 0, &f->face) != 0) {
      f->face = nullptr;
      return nullptr;
    }
    // Fonts with bitmaps only cannot take any size or be stroked. Returning destroys f, which
    // closes the face.
    if (!FT_IS_SCALABLE(f->face)) return nullptr;
    return f;
  }

  // The fallback lives outside the game's folders, so it is opened directly by FreeType.
  FT_Face fallback() {
    if (!fallbackTried_) {
      // Set before the attempt, so a missing fallback is tried and logged once.
      fallbackTried_ = true;
      auto f = std::make_unique<Face>();
      if (FT_New_Face(lib_, QB_FALLBACK_FONT, 0, &f->face) == 0) {
        fallback_ = std::move(f);
      } else {
        f->face = nullptr;
        log("fallback font %s is missing: text is not drawn", QB_FALLBACK_FONT);
      }
    }
    return fallback_ ? fallback_->face : nullptr;
  }

  FT_Library lib_ = nullptr;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Face>> faces_;  // null entries: unreadable files
  std::unique_ptr<Face> fallback_;
  bool fallbackTried_ = false;
};

// A bad byte yields one U+FFFD and the scan moves on by a single byte, so valid text after it is
// still found. The bytes E2 82 AC build up as 0x2, 0x82 and 0x20AC.
std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // Refuses a sequence cut off by the end of the string before the loop reads its continuation
    // bytes.
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs each length: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong. Surrogates are refused too.
    static constexpr char32_t kMinForLen[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMinForLen[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
    } else {
      out.push_back(cp);
      i += size_t(len);
    }
  }
  return out;
}

struct Glyph {
  char32_t cp;
  FT_UInt index;
  float advance;  // pixels, kerning with the previous glyph of the line included by layout
};

struct Line {
  std::vector<Glyph> glyphs;
  float width = 0;
};

// A glyph's advance leaves kerning out, so layout, lineWidth and the drawing loop each add it per
// pair. FreeType counts in 64ths of a pixel: -32 means half a pixel closer. Index 0, the missing
// glyph, gets none.
float kerning(FT_Face face, FT_UInt left, FT_UInt right) {
  if (!left || !right || !FT_HAS_KERNING(face)) return 0;
  FT_Vector k;
  if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &k) != 0) return 0;
  return float(k.x) / 64.0f;
}

float lineWidth(FT_Face face, const std::vector<Glyph>& g, size_t from, size_t to) {
  float w = 0;
  for (size_t i = from; i < to; ++i) {
    w += g[i].advance;
    if (i > from) w += kerning(face, g[i - 1].index, g[i].index);
  }
  return w;
}

// Splits the text into lines: at '\n', and when `maxWidth` > 0 at the last space that keeps a
// line within it (a word wider than a line is cut between characters).
std::vector<Line> layout(FT_Face face, const std::u32string& text, float maxWidth) {
  std::vector<Line> lines;
  std::vector<Glyph> para;
  // Adds at least one line even for an empty paragraph, so "a\n\nb" makes three lines and a final
  // '\n' leaves a blank one.
  auto flushParagraph = [&]() {
    size_t start = 0;
    while (true) {
      size_t end = para.size();
      if (maxWidth > 0) {
        // Grow the line glyph by glyph until it no longer fits.
        size_t fit = start;
        float w = 0;
        while (fit < para.size()) {
          float add = para[fit].advance + (fit > start ? kerning(face, para[fit - 1].index, para[fit].index) : 0);
          // The first glyph is taken even when it is too wide, so each line makes progress and the
          // loop ends. The 0.01 absorbs rounding in the sum.
          if (fit > start && w + add > maxWidth + 0.01f) break;
          w += add;
          ++fit;
        }
        end = fit;
        if (end < para.size()) {
          // Prefer breaking after the last space of the line.
          size_t space = end;
          while (space > start && para[space - 1].cp != U' ') --space;
          // space is the index just past the last space. If "ab c" fits out of "ab cd", fit is 4
          // and space is 3, so the line is "ab" once trimmed and the next starts at "c". With no
          // space, the cut stays at fit.
          if (space > start) end = space;
        }
      }
      Line line;
      line.glyphs.assign(para.begin() + long(start), para.begin() + long(end));
      // Spaces at a wrapped line's end take no room.
      while (maxWidth > 0 && end < para.size() && !line.glyphs.empty() && line.glyphs.back().cp == U' ')
        line.glyphs.pop_back();
      // Measured after trimming, so spaces at a wrap do not shift centred or right-aligned text.
      line.width = lineWidth(face, line.glyphs, 0, line.glyphs.size());
      lines.push_back(std::move(line));
      start = end;
      while (maxWidth > 0 && start < para.size() && para[start].cp == U' ') ++start;
      if (start >= para.size()) break;
    }
    para.clear();
  };
  for (char32_t cp : text) {
    // Dropped, so "\r\n" counts as one line break.
    if (cp == U'\r') continue;
    if (cp == U'\n') {
      flushParagraph();
      continue;
    }
    Glyph g{cp, FT_Get_Char_Index(face, FT_ULong(cp)), 0};
    // A glyph that fails to load keeps an advance of 0.
    if (FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT) == 0) g.advance = float(face->glyph->advance.x) / 64.0f;
    para.push_back(g);
  }
  flushParagraph();
  return lines;
}

// Adds a rendered glyph bitmap's coverage into `cov` (w x h, top row first) at (left, top).
void blit(const FT_Bitmap& bm, int left, int top, std::vector<uint8_t>& cov, int w, int h) {
  // The loop below reads one byte of coverage per pixel, which only this mode has.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  for (unsigned row = 0; row < bm.rows; ++row) {
    const int y = top + int(row);
    if (y < 0 || y >= h) continue;
    // pitch is the signed distance in bytes between rows and may differ from the width.
    const uint8_t* src = bm.buffer + long(row) * bm.pitch;
    for (unsigned col = 0; col < bm.width; ++col) {
      const int x = left + int(col);
      if (x < 0 || x >= w) continue;
      uint8_t& d = cov[size_t(y) * size_t(w) + size_t(x)];
      // Saturates where neighbouring glyphs overlap: 200 + 100 gives 255, where a plain byte sum
      // would wrap to 44.
      d = uint8_t(std::min(255, d + src[col]));
    }
  }
}

// Renders one glyph (filled or as its outer outline) into `cov` with its origin at (penX, baseline).
void drawGlyph(FT_Library lib, FT_Face face, FT_UInt index, float penX, int baseline, FT_Stroker stroker,
               std::vector<uint8_t>& cov, int w, int h) {
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return;
  FT_Glyph glyph;
  // Takes a copy out of the face's glyph slot, which stroking and rendering can then replace.
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return;
  // Selects the outside border and frees the unstroked glyph. If stroking fails, glyph is
  // unchanged and its plain shape is drawn.
  if (stroker && glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Glyph_StrokeBorder(&glyph, stroker, false, true);
  // Sub-pixel pen positions keep spacing even at small sizes.
  const float fx = std::floor(penX);
  // The fraction goes to FreeType in 64ths: a pen at 12.75 gives fx = 12 and an origin of 48.
  FT_Vector origin{FT_Pos((penX - fx) * 64.0f), 0};
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, true) == 0) {
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    // bg->top counts upwards from the baseline, while mask rows count downwards.
    blit(bg->bitmap, int(fx) + bg->left, baseline - bg->top, cov, w, h);
  }
  // Frees whichever glyph is held now: the bitmap after a successful render, the outline after a
  // failed one.
  FT_Done_Glyph(glyph);
}

float clampSize(float size) {
  if (!(size >= kMinSize)) return kMinSize;  // NaN too
  return std::min(size, kMaxSize);
}

}  // namespace

float textLineHeight(const std::string& fontFile, float size) {
  FontLibrary& lib = FontLibrary::instance();
  std::lock_guard<std::mutex> lock(lib.mutex());
  FT_Face face = lib.face(fontFile);
  // Without a usable face the clamped size stands in, so the height is still positive.
  if (!face || FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(clampSize(size)))) != 0) return clampSize(size);
  return std::ceil(float(face->size->metrics.height) / 64.0f);
}

bool rasterizeText(const std::string& utf8, const std::string& fontFile, float size, const TextStyle& style,
                   Image& out, TextCoverage* keep) {
  // Cleared first, so every early return leaves an empty picture. False means no usable font;
  // empty text gives true.
  out.initWithRgba(0, 0, {}, true);
  if (keep) *keep = TextCoverage();
  FontLibrary& lib = FontLibrary::instance();
  std::lock_guard<std::mutex> lock(lib.mutex());
  FT_Face face = lib.face(fontFile);
  if (!face) return false;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(clampSize(size)))) != 0) return false;
  if (utf8.empty()) return true;

  // NaN would pass through clamp and make the later conversions to int undefined, so non-finite
  // values become 0, here and for maxWidth.
  const float outline = std::isfinite(style.outlineWidth) ? std::clamp(style.outlineWidth, 0.0f, kMaxOutline) : 0;
  const float maxWidth =
      std::isfinite(style.maxLineWidth) ? std::clamp(style.maxLineWidth, 0.0f, float(Image::kMaxSide)) : 0;
  const int pad = int(std::ceil(outline));
  const std::vector<Line> lines = layout(face, decodeUtf8(utf8), maxWidth);

  const int ascender = int(std::ceil(float(face->size->metrics.ascender) / 64.0f));
  const int lineHeight = int(std::ceil(float(face->size->metrics.height) / 64.0f));
  // With a wrap width the picture takes that full width, however short its lines; otherwise the
  // widest line decides.
  float textWidth = maxWidth;
  if (maxWidth <= 0)
    for (const Line& l : lines) textWidth = std::max(textWidth, l.width);
  const int w = std::min(Image::kMaxSide, int(std::ceil(textWidth)) + 2 * pad);
  // Two lines of 19 pixels with an outline of 1.5 give pad = 2 and a height of 2 * 19 + 4 = 42.
  const int h = std::min(Image::kMaxSide, int(lines.size()) * lineHeight + 2 * pad);
  if (w <= 0 || h <= 0) return true;

  FT_Stroker stroker = nullptr;
  // If no stroker can be made, the text is drawn without its outline.
  if (outline > 0 && FT_Stroker_New(lib.library(), &stroker) == 0)
    FT_Stroker_Set(stroker, FT_Fixed(outline * 64.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

  std::vector<uint8_t> fill(size_t(w) * size_t(h), 0);
  // An empty mask tells paintText that there is no outline.
  std::vector<uint8_t> border(stroker ? fill.size() : 0, 0);
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    const int baseline = pad + ascender + int(li) * lineHeight;
    if (baseline - ascender >= h) break;
    // Negative when a single glyph is wider than maxWidth; centred or right-aligned text then
    // starts further left and blit clips it.
    const float slack = textWidth - line.width;
    float pen = float(pad) + (style.hAlign == HAlign::CENTER  ? std::floor(slack * 0.5f)
                              : style.hAlign == HAlign::RIGHT ? slack
                                                                      : 0.0f);
    for (size_t gi = 0; gi < line.glyphs.size(); ++gi) {
      const Glyph& g = line.glyphs[gi];
      // Kerning before the glyph and advance after it repeat lineWidth's sum, so the line ends
      // where alignment expects.
      if (gi > 0) pen += kerning(face, line.glyphs[gi - 1].index, g.index);
      // A separate mask keeps one glyph's outline from covering its neighbour's fill.
      if (stroker) drawGlyph(lib.library(), face, g.index, pen, baseline, stroker, border, w, h);
      drawGlyph(lib.library(), face, g.index, pen, baseline, nullptr, fill, w, h);
      pen += g.advance;
    }
  }
  if (stroker) FT_Stroker_Done(stroker);

  TextCoverage cov;
  cov.w = w;
  cov.h = h;
  cov.fill = std::move(fill);
  cov.border = std::move(border);
  paintText(cov, style, out);
  // Moved only after paintText has read the masks.
  if (keep) *keep = std::move(cov);
  return true;
}

void paintText(const TextCoverage& cov, const TextStyle& style, Image& out) {
  // Fill over outline, premultiplied.
  const std::vector<uint8_t>& fill = cov.fill;
  const std::vector<uint8_t>& border = cov.border;
  // Masks that do not match the stated size give an empty picture, since the loop indexes both by
  // the fill's length.
  if (cov.w <= 0 || cov.h <= 0 || fill.size() != size_t(cov.w) * size_t(cov.h) ||
      (!border.empty() && border.size() != fill.size())) {
    out.initWithRgba(0, 0, {}, true);
    return;
  }
  std::vector<uint8_t> rgba(fill.size() * 4);
  const Color4B fc = style.color, oc = style.outlineColor;
  for (size_t i = 0; i < fill.size(); ++i) {
    const float af = float(fill[i]) / 255.0f * float(fc.a) / 255.0f;
    // The outline gets only what the fill leaves, so af + ao stays within 1 and the bytes below
    // within 255. An opaque fill at coverage 51 gives af = 0.2, and a full opaque outline gives ao
    // = 0.8.
    const float ao = border.empty() ? 0.0f : float(border[i]) / 255.0f * float(oc.a) / 255.0f * (1.0f - af);
    const float a = af + ao;
    rgba[i * 4 + 0] = uint8_t(std::lround(float(fc.r) * af + float(oc.r) * ao));
    rgba[i * 4 + 1] = uint8_t(std::lround(float(fc.g) * af + float(oc.g) * ao));
    rgba[i * 4 + 2] = uint8_t(std::lround(float(fc.b) * af + float(oc.b) * ao));
    rgba[i * 4 + 3] = uint8_t(std::lround(255.0f * a));
  }
  out.initWithRgba(cov.w, cov.h, std::move(rgba), true);
}

}  // namespace qb
