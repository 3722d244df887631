// Text: FreeType rasterization (sizes, lines, wrapping, alignment, outline, colours, broken input,
// the fallback font) and the Label node built on it (content size, re-rasterizing, dimensions, the
// quad it draws).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qb/actions.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/log.h"
#include "qb/renderer.h"
#include "qb/sprite.h"
#include "qb/text.h"
#include "test_support.h"
#include "widget_test_util.h"

namespace qb {
namespace {

using test::capturedLog;

// The engine's own fonts folder doubles as an asset folder, so fonts resolve by asset name.
const std::string kFontDir = "/usr/share/fonts/truetype/dejavu";
const std::string kFont = "DejaVuSans-Bold.ttf";
const std::string kData = std::string(QB_TEST_DATA) + "/widgets";

int countLog(const std::string& needle) {
  return int(std::count_if(capturedLog().begin(), capturedLog().end(),
                           [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

uint8_t alphaAt(const Image& img, int x, int yTop) { return img.pixels()[(size_t(yTop) * img.width() + x) * 4 + 3]; }

// Leftmost and rightmost columns holding any ink.
std::pair<int, int> inkColumns(const Image& img) {
  int lo = img.width(), hi = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (alphaAt(img, x, y) > 0) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  return {lo, hi};
}

class TextTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FileUtils::getInstance()->setAssetRoot(kFontDir);
  }
  void TearDown() override {
    FileUtils::getInstance()->setAssetRoot("");
    EngineTest::TearDown();
  }
  Image raster(const std::string& text, float size = 40, TextStyle style = {}, const std::string& font = kFont) {
    Image img;
    EXPECT_TRUE(rasterizeText(text, font, size, style, img));
    return img;
  }
};

TEST_F(TextTest, PictureGrowsWithTheTextAndItsLines) {
  const Image one = raster("1"), two = raster("13"), three = raster("130");
  EXPECT_GT(one.width(), 0);
  EXPECT_LT(one.width(), two.width());
  EXPECT_LT(two.width(), three.width());
  EXPECT_EQ(one.height(), two.height());  // one line each
  const Image lines = raster("13\n13");
  EXPECT_EQ(lines.width(), two.width());
  EXPECT_EQ(lines.height(), 2 * two.height());
  EXPECT_EQ(float(two.height()), textLineHeight(kFont, 40));
  // Larger type, larger picture.
  const Image big = raster("13", 80);
  EXPECT_GT(big.width(), two.width() * 3 / 2);
  EXPECT_GT(big.height(), two.height() * 3 / 2);
}

TEST_F(TextTest, EmptyTextIsAnEmptyPicture) {
  const Image img = raster("");
  EXPECT_EQ(img.width(), 0);
  EXPECT_EQ(img.height(), 0);
}

TEST_F(TextTest, MissingOrBrokenFontFallsBackWithOneLogLinePerName) {
  const Image fallback = raster("Quill", 30, {}, "DejaVuSans.ttf");  // the engine's fallback font
  FileUtils::getInstance()->setAssetRoot(kData);                     // holds "broken.ttf" (not a font)
  for (const char* name : {"cars.ttf", "broken.ttf"}) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 3; ++i) {
      const Image img = raster("Quill", 30, {}, name);
      EXPECT_EQ(img.width(), fallback.width());
      EXPECT_EQ(img.height(), fallback.height());
      EXPECT_EQ(img.pixels(), fallback.pixels());
    }
    EXPECT_EQ(countLog(name), 1);
  }
  // No name at all is the engine's own font, asked for on purpose: no log line.
  const size_t lines = capturedLog().size();
  EXPECT_EQ(raster("Quill", 30, {}, "").pixels(), fallback.pixels());
  EXPECT_EQ(capturedLog().size(), lines);
}

TEST_F(TextTest, OutlineWidensByItsWidthOnEverySideInItsColour) {
  TextStyle style;
  style.color = Color4B(255, 255, 255, 255);
  const Image plain = raster("8", 50, style);
  style.outlineWidth = 2;
  style.outlineColor = Color4B(0, 0, 255, 255);
  const Image outlined = raster("8", 50, style);
  EXPECT_EQ(outlined.width(), plain.width() + 4);
  EXPECT_EQ(outlined.height(), plain.height() + 4);
  // Scanning the middle row from the left, the first solid pixel is the outline's blue; the
  // glyph's white lies further in.
  const int y = outlined.height() / 2;
  int x = 0;
  while (x < outlined.width() && alphaAt(outlined, x, y) < 250) ++x;
  ASSERT_LT(x, outlined.width());
  const uint8_t* p = &outlined.pixels()[(size_t(y) * outlined.width() + x) * 4];
  EXPECT_LT(p[0], 40);
  EXPECT_GT(p[2], 200);
  bool sawWhite = false;
  for (int xx = x; xx < outlined.width(); ++xx) {
    const uint8_t* q = &outlined.pixels()[(size_t(y) * outlined.width() + xx) * 4];
    sawWhite = sawWhite || (q[0] > 240 && q[2] > 240);
  }
  EXPECT_TRUE(sawWhite);
}

TEST_F(TextTest, PixelsArePremultipliedInTheTextColour) {
  TextStyle style;
  style.color = Color4B(200, 100, 0, 255);
  const Image img = raster("H", 40, style);
  ASSERT_TRUE(img.isPremultiplied());
  bool solid = false;
  for (size_t i = 0; i < img.pixels().size(); i += 4) {
    const uint8_t* p = &img.pixels()[i];
    EXPECT_LE(p[0], p[3]);  // premultiplied: no channel above alpha
    EXPECT_LE(p[1], p[3]);
    if (p[3] == 255) {
      solid = true;
      EXPECT_EQ(p[0], 200);
      EXPECT_EQ(p[1], 100);
      EXPECT_EQ(p[2], 0);
    }
  }
  EXPECT_TRUE(solid);
}

TEST_F(TextTest, WrapsAtSpacesToTheMaximumWidth) {
  TextStyle style;
  style.maxLineWidth = 160;
  const Image wrapped = raster("one two three four five", 30, style);
  EXPECT_EQ(wrapped.width(), 160);  // exactly the maximum width
  const int lineH = int(textLineHeight(kFont, 30));
  EXPECT_GE(wrapped.height(), 3 * lineH);
  EXPECT_EQ(wrapped.height() % lineH, 0);
  // A word wider than a line is cut between characters rather than overflowing.
  style.maxLineWidth = 40;
  const Image cut = raster("WWWWWWWW", 30, style);
  EXPECT_EQ(cut.width(), 40);
  EXPECT_GE(cut.height(), 3 * lineH);
  // Text that fits stays on one line.
  style.maxLineWidth = 400;
  EXPECT_EQ(raster("one two", 30, style).height(), lineH);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheWidth) {
  TextStyle style;
  style.maxLineWidth = 300;
  style.hAlign = HAlign::LEFT;
  const auto left = inkColumns(raster("ab", 30, style));
  style.hAlign = HAlign::CENTER;
  const auto centre = inkColumns(raster("ab", 30, style));
  style.hAlign = HAlign::RIGHT;
  const auto right = inkColumns(raster("ab", 30, style));
  EXPECT_LT(left.first, 10);
  EXPECT_GT(right.second, 290);
  EXPECT_NEAR((centre.first + centre.second) / 2.0, 150.0, 6.0);
  EXPECT_NEAR(right.first - left.first, right.second - left.second, 1);
}

TEST_F(TextTest, HostileInputStaysBounded) {
  // Invalid UTF-8, a NUL inside, absurd sizes and widths: no crash, a sane picture.
  const std::string bad = std::string("a\xff\xfe\xc3(b") + std::string(1, '\0') + "\xf0\x9f\x98";
  const Image img = raster(bad, 20);
  EXPECT_GT(img.width(), 0);
  TextStyle style;
  style.outlineWidth = 1e9f;
  style.maxLineWidth = -5;
  const Image huge = raster("x", 1e9f, style);
  EXPECT_LE(huge.width(), Image::kMaxSide);
  EXPECT_LE(huge.height(), Image::kMaxSide);
  style = {};
  style.maxLineWidth = std::nanf("");
  EXPECT_GT(raster("x", std::nanf(""), style).width(), 0);
}

// --- Label ------------------------------------------------------------------------------------

using test::RecordingRenderer;

TEST_F(TextTest, LabelIsAsLargeAsItsTextAndFollowsSetString) {
  Label* label = Label::createWithTTF("2", kFont, 40);
  ASSERT_NE(label, nullptr);
  Image expected = raster("2");
  EXPECT_EQ(label->getContentSize(), Size(float(expected.width()), float(expected.height())));
  Texture2D* before = label->getTexture();
  label->setString("2");  // the same text: nothing redrawn
  EXPECT_EQ(label->getTexture(), before);
  label->setString("12");
  expected = raster("12");
  EXPECT_EQ(label->getContentSize(), Size(float(expected.width()), float(expected.height())));
  EXPECT_EQ(label->getString(), "12");
  label->setString("");
  EXPECT_EQ(label->getContentSize(), Size::ZERO);
  EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(TextTest, LabelOutlineAndDimensions) {
  Label* label = Label::createWithTTF("13", kFont, 40);
  const Size plain = label->getContentSize();
  label->enableOutline(Color4B::BLACK, 2);
  EXPECT_EQ(label->getContentSize(), Size(plain.width + 4, plain.height + 4));
  label->disableOutline();
  EXPECT_EQ(label->getContentSize(), plain);
  // Fixed dimensions are the content size whatever the text.
  label->setDimensions(300, 200);
  EXPECT_EQ(label->getContentSize(), Size(300, 200));
  label->setDimensions(300, 0);  // width only: as high as the lines
  EXPECT_EQ(label->getContentSize(), Size(300, plain.height));
}

TEST_F(TextTest, LabelDrawsItsPictureOverItsBoxTintedAndFaded) {
  Label* label = Label::createWithTTF("7", kFont, 40, Size(200, 100), HAlign::CENTER, VAlign::TOP);
  label->setColor(Color3B(0, 0, 0));
  label->setOpacity(128);
  label->setPosition(Vec2(500, 400));
  RecordingRenderer rec;
  label->visit(rec, Affine::identity());
  ASSERT_EQ(rec.draws.size(), 1u);
  const auto& d = rec.draws[0];
  EXPECT_EQ(d.tex, label->getTexture());
  ASSERT_EQ(d.verts.size(), 4u);
  // Anchor in the middle: the box spans (400, 350)-(600, 450); the text sits at its top.
  float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
  for (const Vertex& v : d.verts) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
    EXPECT_EQ(v.color, Color4B(0, 0, 0, 128));
  }
  EXPECT_FLOAT_EQ(minX, 400);
  EXPECT_FLOAT_EQ(maxX, 600);
  EXPECT_FLOAT_EQ(maxY, 450);
  EXPECT_FLOAT_EQ(maxY - minY, textLineHeight(kFont, 40));
  // The top edge samples the picture's first row.
  for (const Vertex& v : d.verts) EXPECT_FLOAT_EQ(v.v, v.y == maxY ? 0.0f : 1.0f);
}

TEST_F(TextTest, LabelOnASpriteScalesWithActions) {
  Sprite* bin = Sprite::create();
  scene()->addChild(bin);
  Label* label = Label::createWithTTF("0", kFont, 80);
  bin->addChild(label);
  label->runAction(ScaleTo::create(0.5, 1.5f));
  advance(0.5);
  EXPECT_FLOAT_EQ(label->getScale(), 1.5f);
  const Size s = label->getContentSize();
  EXPECT_NEAR(label->getBoundingBox().size.width, s.width * 1.5f, 1e-3);
}

}  // namespace
}  // namespace qb
