// Pictures end to end: PNG decoding of every colour type and of broken files, the texture cache's
// identity and purge rules, placeholders, sprite boxes, and (with a headless GL context) real pixels:
// the blend functions the game draws with, erase stamps, render-texture orientation and saving,
// clipping with an alpha threshold, filtering, batching, and a screenshot of a small scene.
#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <GLES2/gl2.h>

#include "egl/egl_context.h"
#include "picture_decodes.h"
#include "qb/clipping_node.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/layer.h"
#include "qb/log.h"
#include "qb/picture_saves.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/trace.h"
#include "test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::capturedLog;

const std::string kData = std::string(QB_TEST_DATA) + "/render/";

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Color4B pixel(const Image& img, int x, int yTop) {
  const uint8_t* p = &img.pixels()[(size_t(yTop) * img.width() + x) * 4];
  return Color4B(p[0], p[1], p[2], p[3]);
}

// A picture of one straight-alpha colour.
Image solidImage(int w, int h, Color4B c) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = c.a;
  }
  Image img;
  img.initWithRgba(w, h, std::move(px), false);
  return img;
}

Texture2D* solidTexture(int w, int h, Color4B c) { return Texture2D::createWithImage(solidImage(w, h, c)); }

// Writes a w x h PNG of one colour into `path` (for files that appear or change on disk).
void writePng(const std::string& path, int w, int h, Color4B c) {
  Image img = solidImage(w, h, c);
  ASSERT_TRUE(img.saveToPng(path));
}

// Threads of ours (named "qb-..."): a sanitizer's own threads do not count.
size_t ourThreads() {
  size_t n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    n += name.rfind("qb-", 0) == 0;
  }
  return n;
}

int countLogLines(const std::string& needle) {
  return int(std::count_if(capturedLog().begin(), capturedLog().end(),
                           [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

::testing::AssertionResult near(Color4B got, Color4B want, int tol = 2) {
  auto d = [](int a, int b) { return std::abs(a - b); };
  if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                       << int(got.a) << "), want (" << int(want.r) << ", " << int(want.g) << ", "
                                       << int(want.b) << ", " << int(want.a) << ")";
}

// --- PNG decoding ------------------------------------------------------------------------------

struct DecodeCase {
  const char* file;
  int w, h;
  std::vector<Color4B> pixels;  // straight alpha, rows from the top
};

class PngDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecode, ExpandsToStraightRgba8) {
  const DecodeCase& c = GetParam();
  std::vector<uint8_t> bytes = readBytes(kData + c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  Image img;
  ASSERT_TRUE(img.initWithPngData(bytes.data(), bytes.size()));
  ASSERT_EQ(img.width(), c.w);
  ASSERT_EQ(img.height(), c.h);
  EXPECT_FALSE(img.isPremultiplied());
  for (int i = 0; i < c.w * c.h; ++i) EXPECT_TRUE(near(pixel(img, i % c.w, i / c.w), c.pixels[i], 0)) << c.file << " #" << i;
}

INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngDecode,
    ::testing::Values(
        DecodeCase{"rgba.png", 2, 2, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 0}}},
        DecodeCase{"palette.png", 3, 1, {{255, 0, 0, 255}, {0, 255, 0, 64}, {0, 0, 255, 255}}},
        DecodeCase{"grey2.png", 4, 1, {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        DecodeCase{"grey_alpha.png", 2, 1, {{100, 100, 100, 255}, {200, 200, 200, 0}}},
        DecodeCase{"rgb16.png", 2, 1, {{255, 128, 0, 255}, {18, 0, 255, 255}}}),
    [](const auto& tp) {
      std::string n = tp.param.file;
      return n.substr(0, n.find('.'));
    });

TEST(PngDecodeBroken, EveryBrokenFileFailsCleanly) {
  for (const char* f : {"truncated.png", "bad_crc.png", "too_wide.png", "not_a_png.png"}) {
    std::vector<uint8_t> bytes = readBytes(kData + f);
    ASSERT_FALSE(bytes.empty()) << f;
    Image img;
    EXPECT_FALSE(img.initWithPngData(bytes.data(), bytes.size())) << f;
    EXPECT_EQ(img.width(), 0) << f;
    EXPECT_TRUE(img.pixels().empty()) << f;
  }
  Image img;
  EXPECT_FALSE(img.initWithPngData(nullptr, 0));
  const uint8_t sigOnly[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_FALSE(img.initWithPngData(sigOnly, sizeof sigOnly));
}

// Every colour and alpha: each channel becomes (c * a + 127) / 255, and the alpha stays.
TEST(Premultiply, EveryColourAndAlphaRoundsToNearest) {
  std::vector<uint8_t> px(256 * 256 * 4);
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      uint8_t* p = &px[(size_t(a) * 256 + size_t(c)) * 4];
      p[0] = uint8_t(c);
      p[1] = uint8_t(255 - c);
      p[2] = uint8_t(c ^ 0x5A);
      p[3] = uint8_t(a);
    }
  }
  Image img;
  img.initWithRgba(256, 256, std::vector<uint8_t>(px), false);
  img.premultiply();
  int wrong = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    const unsigned a = px[i + 3];
    for (int k = 0; k < 3; ++k) wrong += img.pixels()[i + k] != uint8_t((px[i + k] * a + 127) / 255);
    wrong += img.pixels()[i + 3] != a;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PngEncode, RoundTripKeepsStraightAlphaThroughPremultiply) {
  Image img = solidImage(3, 2, Color4B(200, 100, 50, 128));
  img.pixels()[0] = 7;  // the top-left pixel differs, to catch a row flip
  img.premultiply();
  EXPECT_EQ(pixel(img, 1, 0), Color4B(100, 50, 25, 128));
  // saveToPng un-premultiplies; decoding gives the straight colour back within rounding.
  const std::string path = (fs::temp_directory_path() / "qb_roundtrip.png").string();
  FileUtils::getInstance()->setWritablePath(fs::temp_directory_path().string());
  ASSERT_TRUE(img.saveToPng(path));
  Image back;
  ASSERT_TRUE(back.initWithFile(path));
  EXPECT_TRUE(near(pixel(back, 2, 1), Color4B(200, 100, 50, 128), 2));
  EXPECT_TRUE(near(pixel(back, 0, 0), Color4B(7, 100, 50, 128), 2));
  fs::remove(path);
}

// --- texture cache and sprites (no pixels needed) ----------------------------------------------

class TextureFiles : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    writable_ = test::freshTestFolder("qb_render");
    FileUtils::getInstance()->setAssetRoot(kData);
    FileUtils::getInstance()->setWritablePath(writable_.string());
    TextureCache::getInstance()->removeAllTextures();
  }
  void TearDown() override {
    TextureCache::getInstance()->removeAllTextures();
    EngineTest::TearDown();
    fs::remove_all(writable_);
  }
  std::string writable(const std::string& name) const { return (writable_ / name).string(); }
  TextureCache* cache() { return TextureCache::getInstance(); }
  fs::path writable_;
};

TEST_F(TextureFiles, NameAndFullPathShareOneTexture) {
  Texture2D* byName = cache()->addImage("rgba.png");
  ASSERT_NE(byName, nullptr);
  EXPECT_FALSE(byName->isPlaceholder());
  EXPECT_EQ(cache()->addImage("rgba.png"), byName);
  EXPECT_EQ(cache()->addImage(kData + "rgba.png"), byName);
  EXPECT_EQ(cache()->getTextureForKey("rgba.png"), byName);
  EXPECT_EQ(cache()->size(), 1u);
}

TEST_F(TextureFiles, RemoveUnusedDropsOnlyWhatNothingHolds) {
  RefPtr<Texture2D> held(cache()->addImage("rgba.png"));
  cache()->addImage("palette.png");
  AutoreleasePool::instance().drain();
  cache()->removeUnusedTextures();
  EXPECT_EQ(cache()->size(), 1u);
  EXPECT_EQ(cache()->getTextureForKey("rgba.png"), held.get());
  EXPECT_EQ(cache()->getTextureForKey("palette.png"), nullptr);
}

TEST_F(TextureFiles, RemoveAllKeepsHeldTexturesAndRereadsTheFile) {
  // The chalkboard's picture: written into the writable folder, loaded by full path, rewritten.
  const std::string path = writable("ScreenShot2.png");
  writePng(path, 2, 2, Color4B(255, 0, 0, 255));
  RefPtr<Sprite> board(Sprite::create(path));
  Texture2D* first = board->getTexture();
  EXPECT_EQ(first->getPixelsWide(), 2);
  writePng(path, 4, 3, Color4B(0, 255, 0, 255));
  EXPECT_EQ(cache()->addImage(path), first) << "cached until purged";
  cache()->removeAllTextures();
  EXPECT_EQ(cache()->size(), 0u);
  EXPECT_EQ(board->getTexture()->getPixelsWide(), 2) << "a held texture stays valid";
  Texture2D* second = cache()->addImage(path);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->getPixelsWide(), 4);
  EXPECT_EQ(second->getPixelsHigh(), 3);
  EXPECT_EQ(cache()->addImage("ScreenShot2.png"), second) << "the bare name finds the writable file";
  board->setTexture(path);
  EXPECT_EQ(board->getContentSize(), Size(4, 3));
}

TEST_F(TextureFiles, RemoveOneKeyDropsOnlyThatPictureUnderItsNameAndPath) {
  // A drawing board's saved picture: one entry goes, the others stay cached.
  const std::string path = writable("ScreenShot187.png");
  writePng(path, 2, 2, Color4B(255, 0, 0, 255));
  RefPtr<Sprite> photo(Sprite::create(path));
  Texture2D* first = photo->getTexture();
  Texture2D* other = cache()->addImage("rgba.png");
  writePng(path, 4, 3, Color4B(0, 255, 0, 255));
  cache()->removeTextureForKey("ScreenShot187.png");  // the bare name finds the path's entry
  EXPECT_EQ(cache()->getTextureForKey(path), nullptr);
  EXPECT_EQ(cache()->getTextureForKey("rgba.png"), other) << "other pictures stay";
  EXPECT_EQ(photo->getTexture()->getPixelsWide(), 2) << "a held texture stays valid";
  Texture2D* second = cache()->addImage(path);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->getPixelsWide(), 4);
  cache()->removeTextureForKey("");
  cache()->removeTextureForKey("never_loaded.png");
  EXPECT_EQ(cache()->size(), 2u);
}

// A purge drops the cache's hold only: a picture a node still holds is taken back by the next load
// instead of being decoded again, unless its file changed; once nothing holds it, it is read anew.
TEST_F(TextureFiles, RemoveAllTakesBackAHeldPictureWhoseFileIsUnchanged) {
  const std::string path = writable("Board.png");
  writePng(path, 2, 2, Color4B(255, 0, 0, 255));
  RefPtr<Sprite> held(Sprite::create("Board.png"));
  Texture2D* first = held->getTexture();
  cache()->removeAllTextures();
  cache()->finishAllDecodes();
  unsigned decodes = pictureLoadTimes().decodes;
  EXPECT_EQ(cache()->addImage("Board.png"), first);
  EXPECT_EQ(cache()->addImage(path), first);
  EXPECT_EQ(pictureLoadTimes().decodes, decodes) << "not decoded again";
  // Rewritten atomically with the same size: another file, read anew.
  cache()->removeAllTextures();
  writePng(path, 2, 2, Color4B(0, 0, 255, 255));
  Texture2D* second = cache()->addImage("Board.png");
  EXPECT_NE(second, first);
  cache()->finishAllDecodes();
  EXPECT_EQ(pictureLoadTimes().decodes, decodes + 1);
  // Nothing holds it any more: the next load decodes (and finds no stale entry).
  held = nullptr;
  cache()->removeAllTextures();
  AutoreleasePool::instance().drain();
  EXPECT_NE(cache()->addImage("Board.png"), nullptr);
  cache()->finishAllDecodes();
  EXPECT_EQ(pictureLoadTimes().decodes, decodes + 2);
}

// A file whose first bytes give no size (missing, refused, not a PNG, a broken or too large header)
// is its 64 x 64 placeholder at once. (A file cut short after its header: DecodePool's broken case.)
TEST_F(TextureFiles, MissingBrokenAndRefusedNamesGivePlaceholdersLoggedOnce) {
  for (const char* name : {"dummy_dot.png", "not_a_png.png", "bad_crc.png", "too_wide.png", "../outside.png"}) {
    SCOPED_TRACE(name);
    Texture2D* t = cache()->addImage(name);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isPlaceholder());
    EXPECT_EQ(t->getContentSize(), Size(64, 64));
    RefPtr<Sprite> s(Sprite::create(name));
    EXPECT_EQ(s->getContentSize(), Size(64, 64));
    cache()->removeAllTextures();
    cache()->addImage(name);
    EXPECT_EQ(countLogLines("image '" + std::string(name) + "'"), 1);
  }
}

TEST_F(TextureFiles, AFileThatAppearsReplacesItsPlaceholder) {
  Texture2D* placeholder = cache()->addImage("late.png");
  ASSERT_TRUE(placeholder->isPlaceholder());
  EXPECT_EQ(cache()->addImage("late.png"), placeholder);
  writePng(writable("late.png"), 3, 5, Color4B(1, 2, 3, 255));
  Texture2D* real = cache()->addImage("late.png");
  EXPECT_FALSE(real->isPlaceholder());
  EXPECT_EQ(real->getContentSize(), Size(3, 5));
}

TEST_F(TextureFiles, SpriteBoxFollowsItsPicture) {
  Sprite* s = Sprite::create("rgba.png");
  EXPECT_EQ(s->getContentSize(), Size(2, 2));
  s->setTexture("palette.png");
  EXPECT_EQ(s->getContentSize(), Size(3, 1));
  EXPECT_TRUE(s->getTextureRect() == Rect(0, 0, 3, 1));
  s->setScale(10);
  s->setPosition(100, 100);
  EXPECT_TRUE(s->getBoundingBox() == Rect(85, 95, 30, 10));

  Texture2D* wide = solidTexture(40, 10, Color4B::WHITE);
  s->setTexture(wide);
  EXPECT_EQ(s->getContentSize(), Size(40, 10));
  s->setTextureRect(Rect(10, 0, 20, 5));
  EXPECT_EQ(s->getContentSize(), Size(20, 5));
  EXPECT_EQ(s->getTexture(), wide);

  EXPECT_EQ(Sprite::createWithTexture(wide, Rect(0, 0, 8, 4))->getContentSize(), Size(8, 4));
  Sprite* empty = Sprite::create();
  EXPECT_EQ(empty->getTexture(), nullptr);
  EXPECT_EQ(empty->getContentSize(), Size(0, 0));
  EXPECT_EQ(empty->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(TextureFiles, RenderTextureSizesAreWholePixels) {
  RenderTexture* rt = RenderTexture::create(10.7f, 5.2f);
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->getPixelsWide(), 10);
  EXPECT_EQ(rt->getPixelsHigh(), 5);
  EXPECT_EQ(rt->getContentSize(), Size(10, 5));
  EXPECT_EQ(rt->getTexture()->getContentSize(), Size(10, 5));
  EXPECT_EQ(RenderTexture::create(0, 5), nullptr);
  EXPECT_FALSE(rt->getSprite()->isFlippedY());
  EXPECT_EQ(rt->getSprite()->getTexture(), rt->getTexture());
}

TEST_F(TextureFiles, SaveRefusesAnythingButABareName) {
  RenderTexture* rt = RenderTexture::create(4, 4);
  for (const char* bad : {"", "../x.png", "sub/x.png", "/tmp/x.png"}) EXPECT_FALSE(rt->saveToFile(bad)) << bad;
}

// --- real pixels ------------------------------------------------------------------------------

// One headless context for the whole run; every test gets a fresh renderer on it.
EglContext* glContext() {
  static std::unique_ptr<EglContext> ctx = EglContext::create(1024, 768);
  return ctx.get();
}

class RenderTest : public TextureFiles {
 protected:
  void SetUp() override {
    if (!glContext()) GTEST_SKIP() << "no headless EGL / GLES 2 here";
    auto r = glContext()->makeRenderer();
    ASSERT_NE(r, nullptr);
    gl_ = r.get();
    Director::reset();
    TextureCache::getInstance()->removeAllTextures();
    director()->setRenderer(std::move(r));
    TextureFiles::SetUp();
  }
  void TearDown() override {
    if (!gl_) return;
    TextureFiles::TearDown();
    director()->setRenderer(nullptr);
    gl_ = nullptr;
  }

  Renderer& renderer() { return *director()->getRenderer(); }

  // The picture of a render texture, top row first (as readPixels gives it).
  Image read(RenderTexture* rt) {
    std::vector<uint8_t> px;
    renderer().pushTarget(*rt->getTexture());
    EXPECT_TRUE(renderer().readPixels(0, 0, rt->getPixelsWide(), rt->getPixelsHigh(), px));
    renderer().popTarget();
    Image img;
    img.initWithRgba(rt->getPixelsWide(), rt->getPixelsHigh(), std::move(px), true);
    return img;
  }
  // A texture's pixels as drawn (copied into a render texture of its size and read back).
  Image shown(Texture2D* tex) {
    RenderTexture* probe = RenderTexture::create(tex->getPixelsWide(), tex->getPixelsHigh());
    Sprite* s = Sprite::createWithTexture(tex);
    s->setBlendFunc(BlendFunc::REPLACE);
    s->setPosition(tex->getPixelsWide() / 2.0f, tex->getPixelsHigh() / 2.0f);
    probe->drawNode(s);
    return read(probe);
  }
  // Pixel (x, y) in GL terms (y up) of a top-row-first picture.
  static Color4B at(const Image& img, int x, int y) { return pixel(img, x, img.height() - 1 - y); }

  Image frame() {
    std::vector<uint8_t> px;
    EXPECT_TRUE(glContext()->readFrame(px));
    Image img;
    img.initWithRgba(glContext()->width(), glContext()->height(), std::move(px), true);
    return img;
  }

  // Draws an unparented sprite of one colour into `rt` at its own place.
  void stamp(RenderTexture* rt, Vec2 pos, Size size, Color4B straight, BlendFunc blend) {
    Sprite* s = Sprite::createWithTexture(solidTexture(int(size.width), int(size.height), straight));
    s->setPosition(pos);
    s->setBlendFunc(blend);
    rt->begin();
    s->visit(renderer(), Affine::identity());
    rt->end();
  }

  GLES2Renderer* gl_ = nullptr;
};

struct BlendCase {
  const char* name;
  BlendFunc blend;
  Color4F clear;      // premultiplied
  Color4B source;     // straight alpha
  Color4B expected;   // premultiplied, as stored
};

class RenderBlend : public RenderTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(RenderBlend, ExactGlBlendOnColourAndAlpha) {
  const BlendCase& c = GetParam();
  RenderTexture* rt = RenderTexture::create(8, 8);
  rt->clear(c.clear.r, c.clear.g, c.clear.b, c.clear.a);
  stamp(rt, Vec2(4, 4), Size(8, 8), c.source, c.blend);
  EXPECT_TRUE(near(at(read(rt), 4, 4), c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    GameBlends, RenderBlend,
    ::testing::Values(
        // The mask copy replaces whatever was there, alpha included.
        BlendCase{"copy", {gl::ONE, gl::ZERO}, {0, 0, 1, 1}, {255, 0, 0, 128}, {128, 0, 0, 128}},
        // The picture keeps colour only as far as the mask (the target's alpha) is opaque.
        BlendCase{"multiply_by_mask", {gl::DST_ALPHA, gl::ZERO}, {0, 0, 0, 0.5f}, {200, 100, 50, 255}, {100, 50, 25, 128}},
        // The erase stamp clears colour and alpha where it is opaque, and scales them elsewhere.
        BlendCase{"erase", {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}, {0, 0, 1, 1}, {10, 20, 30, 255}, {0, 0, 0, 0}},
        BlendCase{"erase_partly", {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}, {0, 0, 1, 1}, {10, 20, 30, 64}, {0, 0, 191, 191}},
        // Chalk paints over: premultiplied "over".
        BlendCase{"paint", {gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, {0, 0, 1, 1}, {255, 0, 0, 128}, {128, 0, 127, 255}},
        BlendCase{"paint_on_clear", {gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, {0, 0, 0, 0}, {0, 255, 0, 64}, {0, 64, 0, 64}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RenderTest, TintAndOpacityColourAStamp) {
  RenderTexture* rt = RenderTexture::create(8, 8);
  Sprite* s = Sprite::createWithTexture(solidTexture(8, 8, Color4B::WHITE));
  s->setPosition(4, 4);
  s->setColor(Color3B(255, 128, 0));
  s->setOpacity(128);
  rt->drawNode(s);
  EXPECT_TRUE(near(at(read(rt), 4, 4), Color4B(128, 64, 0, 128)));
}

TEST_F(RenderTest, StampsLandWhereTheyWereWhenDrawn) {
  // One stamp moved between visits inside a single begin/end, as a touch-move handler does.
  RenderTexture* rt = RenderTexture::create(64, 16);
  rt->clear(0, 0, 1, 1);
  Sprite* s = Sprite::createWithTexture(solidTexture(4, 4, Color4B::WHITE));
  s->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
  rt->begin();
  for (int i = 0; i < 8; ++i) {
    s->setPosition(float(4 + 8 * i), 8);
    s->visit(renderer(), Affine::identity());
  }
  rt->end();
  Image img = read(rt);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(at(img, 4 + 8 * i, 8).a, 0) << "stamp " << i;
    EXPECT_EQ(at(img, 8 + 8 * i, 8), Color4B(0, 0, 255, 255)) << "between stamps " << i;
  }
}

struct PlacementCase {
  int w, h;
  Vec2 position;
  Vec2 marker;  // layer point = texture pixel
};

class RenderPlacement : public RenderTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(RenderPlacement, TexturePixelShowsAtTheSameLayerPoint) {
  const PlacementCase& c = GetParam();
  RenderTexture* rt = RenderTexture::create(c.w, c.h);
  rt->setPosition(c.position);
  scene()->addChild(rt);
  rt->clear(0, 1, 0, 1);
  stamp(rt, c.marker, Size(6, 6), Color4B(255, 0, 0, 255), BlendFunc::REPLACE);
  tick();
  Image f = frame();
  EXPECT_EQ(at(f, int(c.marker.x), int(c.marker.y)), Color4B(255, 0, 0, 255));
  EXPECT_EQ(at(f, int(c.marker.x), 767 - int(c.marker.y)), Color4B(0, 255, 0, 255)) << "shown upside down?";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderPlacement,
                         ::testing::Values(PlacementCase{1024, 768, {512, 384}, {100, 600}},
                                           PlacementCase{1300, 768, {650, 384}, {900, 50}}));

TEST_F(RenderTest, SpriteOfThePictureIsUpsideDownUnlessFlipped) {
  RenderTexture* src = RenderTexture::create(16, 16);
  stamp(src, Vec2(8, 14), Size(16, 4), Color4B(255, 0, 0, 255), BlendFunc::REPLACE);  // a band at the top
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "flipped" : "not flipped");
    RenderTexture* dst = RenderTexture::create(16, 16);
    Sprite* s = Sprite::createWithTexture(src->getTexture());
    s->setFlippedY(flipped);
    s->setPosition(8, 8);
    dst->drawNode(s);
    Image img = read(dst);
    EXPECT_EQ(at(img, 8, 14).r, flipped ? 255 : 0);
    EXPECT_EQ(at(img, 8, 1).r, flipped ? 0 : 255);
  }
  // getSprite() is the same: not flipped.
  RenderTexture* dst = RenderTexture::create(16, 16);
  src->getSprite()->setPosition(8, 8);
  dst->drawNode(src->getSprite());
  EXPECT_EQ(at(read(dst), 8, 1).r, 255);
}

TEST_F(RenderTest, SavedPngIsTheRightWayUpWithStraightAlpha) {
  std::vector<std::string> trace;
  Trace::setSink([&](const std::string& l) { trace.push_back(l); });
  RenderTexture* rt = RenderTexture::create(16, 8);
  stamp(rt, Vec2(8, 7), Size(16, 2), Color4B(255, 0, 0, 255), BlendFunc::REPLACE);     // top two rows
  stamp(rt, Vec2(8, 0.5f), Size(16, 1), Color4B(0, 255, 0, 128), BlendFunc::REPLACE);  // bottom row
  ASSERT_TRUE(rt->saveToFile("marker.png"));
  Trace::setSink(nullptr);
  Image img;
  ASSERT_TRUE(img.initWithFile(writable("marker.png")));
  ASSERT_EQ(img.width(), 16);
  ASSERT_EQ(img.height(), 8);
  EXPECT_EQ(pixel(img, 3, 0), Color4B(255, 0, 0, 255)) << "the top row is the picture's top";
  EXPECT_EQ(pixel(img, 3, 1), Color4B(255, 0, 0, 255));
  EXPECT_EQ(pixel(img, 3, 4).a, 0);
  EXPECT_TRUE(near(pixel(img, 3, 7), Color4B(0, 255, 0, 128), 2)) << "straight alpha in the file";
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_NE(trace[0].find("save marker.png 16x8"), std::string::npos) << trace[0];
}

TEST_F(RenderTest, AFailedSaveKeepsTheOldFile) {
  RenderTexture* rt = RenderTexture::create(8, 8);
  rt->clear(1, 0, 0, 1);
  ASSERT_TRUE(rt->saveToFile("ScreenShot4.png"));
  ASSERT_TRUE(PictureSaves::await(writable("ScreenShot4.png")));  // read below without FileUtils
  const std::vector<uint8_t> old = readBytes(writable("ScreenShot4.png"));
  rt->clear(0, 0, 1, 1);
  for (int step = 1; step <= 4; ++step) {
    rt->setSaveFailureForTesting(step);
    capturedLog().clear();
    EXPECT_TRUE(rt->saveToFile("ScreenShot4.png")) << "the picture is taken; the write fails later";
    EXPECT_FALSE(PictureSaves::await(writable("ScreenShot4.png"))) << "step " << step;
    EXPECT_EQ(readBytes(writable("ScreenShot4.png")), old) << "step " << step;
    EXPECT_EQ(countLogLines("saving " + writable("ScreenShot4.png") + " failed; the old file stays"), 1);
    // The picture that never reached the file is no longer served under its name.
    Texture2D* shown = cache()->addImage("ScreenShot4.png");
    RenderTexture* probe = RenderTexture::create(8, 8);
    Sprite* s = Sprite::createWithTexture(shown);
    s->setPosition(4, 4);
    probe->drawNode(s);
    EXPECT_EQ(at(read(probe), 4, 4), Color4B(255, 0, 0, 255)) << "step " << step;
  }
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(writable_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
  rt->setSaveFailureForTesting(0);
  ASSERT_TRUE(rt->saveToFile("ScreenShot4.png"));
  Image img;
  ASSERT_TRUE(img.initWithFile(writable("ScreenShot4.png")));
  EXPECT_EQ(pixel(img, 0, 0), Color4B(0, 0, 255, 255));
}

// Saves are written off the frame; reads by name see the new picture at once.
class PendingSaves : public RenderTest {
 protected:
  void TearDown() override {
    PictureSaves::holdForTesting(false);
    RenderTest::TearDown();
  }
  // Releases the held worker from another thread after a while, as the write would finish.
  static std::thread releaseLater() {
    return std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      PictureSaves::holdForTesting(false);
    });
  }
  // A picture with every alpha from 0 to 255 and colours under them (premultiplied in the target).
  RenderTexture* gradient() {
    RenderTexture* rt = RenderTexture::create(16, 16);
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int i = 0; i < 256; ++i) {
      px[size_t(i) * 4] = uint8_t(i * 7);
      px[size_t(i) * 4 + 1] = uint8_t(255 - i);
      px[size_t(i) * 4 + 2] = 90;
      px[size_t(i) * 4 + 3] = uint8_t(i);
    }
    Image img;
    img.initWithRgba(16, 16, std::move(px), false);
    Sprite* s = Sprite::createWithTexture(Texture2D::createWithImage(img));
    s->setBlendFunc(BlendFunc::REPLACE);
    s->setPosition(8, 8);
    rt->drawNode(s);
    return rt;
  }
};

TEST_F(PendingSaves, APictureIsReadableByNameBeforeItsFileIsWritten) {
  FileUtils* fu = FileUtils::getInstance();
  for (bool keepAlpha : {true, false}) {
    SCOPED_TRACE(keepAlpha ? "straight alpha" : "opaque alpha");
    const std::string name = keepAlpha ? "Board.png" : "BoardOpaque.png";
    cache()->addImage(name);  // a placeholder while the file is missing
    PictureSaves::holdForTesting(true);
    ASSERT_TRUE(gradient()->saveToFile(name, ImageFormat::PNG, keepAlpha));
    EXPECT_FALSE(fs::exists(writable(name))) << "not written yet";
    EXPECT_TRUE(fu->isFileExist(name));
    EXPECT_TRUE(fu->isFileExist(writable(name)));
    Texture2D* pending = cache()->addImage(name);
    ASSERT_NE(pending, nullptr);
    EXPECT_FALSE(pending->isPlaceholder());
    EXPECT_EQ(pending->getPixelsWide(), 16);
    EXPECT_EQ(cache()->addImage(writable(name)), pending) << "by full path too";
    const Image fromMemory = shown(pending);
    PictureSaves::holdForTesting(false);
    ASSERT_TRUE(PictureSaves::await(writable(name)));
    // Served from memory, it is what the file gives, pixel for pixel.
    Image file;
    ASSERT_TRUE(file.initWithFile(writable(name)));
    file.premultiply();
    EXPECT_EQ(shown(Texture2D::createWithImage(file)).pixels(), fromMemory.pixels());
  }
}

// A picture just written is shown again without decoding its file, while the file is the one
// written; a file changed (or gone) since is read afresh.
TEST_F(PendingSaves, APictureJustWrittenIsShownWithoutDecodingWhileItsFileIsUnchanged) {
  ASSERT_TRUE(gradient()->saveToFile("Kept.png", ImageFormat::PNG, true));
  ASSERT_TRUE(PictureSaves::await(writable("Kept.png")));
  Image file;
  ASSERT_TRUE(file.initWithFile(writable("Kept.png")));
  file.premultiply();
  const std::vector<uint8_t> want = shown(Texture2D::createWithImage(file)).pixels();

  cache()->forget(writable("Kept.png"));
  unsigned decodes = pictureLoadTimes().decodes;
  Texture2D* kept = cache()->addImage("Kept.png");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(pictureLoadTimes().decodes, decodes) << "no decode";
  EXPECT_EQ(shown(kept).pixels(), want);

  writePng(writable("Kept.png"), 16, 16, Color4B(0, 0, 255, 255));  // changed behind the game's back
  cache()->forget(writable("Kept.png"));
  decodes = pictureLoadTimes().decodes;
  Texture2D* changed = cache()->addImage("Kept.png");
  cache()->finishAllDecodes();
  EXPECT_EQ(pictureLoadTimes().decodes, decodes + 1);
  EXPECT_EQ(at(shown(changed), 3, 3), Color4B(0, 0, 255, 255));

  fs::remove(writable("Kept.png"));
  cache()->forget(writable("Kept.png"));
  EXPECT_TRUE(cache()->addImage("Kept.png")->isPlaceholder());
}

// The writer thread lives only while it has work, and awaitAll (at every reset) ends and joins it,
// so a run that saved pictures has no thread of ours left at its end (the sanitizer run's leak check
// wants the process alone).
TEST_F(PendingSaves, TheWriterThreadEndsWhenItsWritesAreDone) {
  auto threads = [] { return ourThreads(); };
  gradient();
  const size_t before = threads();
  PictureSaves::holdForTesting(true);
  ASSERT_TRUE(gradient()->saveToFile("Writer.png", ImageFormat::PNG, true));
  EXPECT_EQ(threads(), before) << "nothing to write before the picture is read back";
  PictureSaves::readBackAll();
  EXPECT_EQ(threads(), before + 1) << "one writer at work";
  PictureSaves::holdForTesting(false);
  ASSERT_TRUE(PictureSaves::await(writable("Writer.png")));
  for (int i = 0; i < 500 && threads() > before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(threads(), before);
  // awaitAll returns with the writer joined: not even a writer on its way out is left.
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(gradient()->saveToFile("Writer.png", ImageFormat::PNG, true));
    PictureSaves::awaitAll();
    ASSERT_EQ(threads(), before) << "round " << round;
  }
  // A later save starts a writer again.
  ASSERT_TRUE(gradient()->saveToFile("Writer.png", ImageFormat::PNG, true));
  ASSERT_TRUE(PictureSaves::await(writable("Writer.png")));
  EXPECT_TRUE(fs::exists(writable("Writer.png")));
}

// Pictures saved in one frame are read back on the frames after it, one a frame, oldest first; a
// picture needed sooner (by name, or its target drawn into again) is read at once, as it was saved.
TEST_F(PendingSaves, PicturesSavedTogetherAreReadBackOneAFrameOrWhenFirstNeeded) {
  const char* names[] = {"A.png", "B.png", "C.png"};
  const Color4B colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  // A and C are kept; B's render texture goes at the end of the frame, before its picture is read.
  RefPtr<RenderTexture> a, c;
  RenderTexture* rts[3];
  for (int i = 0; i < 3; ++i) {
    rts[i] = RenderTexture::create(8, 8);
    rts[i]->clear(colours[i].r / 255.0f, colours[i].g / 255.0f, colours[i].b / 255.0f, 1);
    ASSERT_TRUE(rts[i]->saveToFile(names[i]));
  }
  a.reset(rts[0]);
  c.reset(rts[2]);
  EXPECT_EQ(PictureSaves::readBacksToDo(), 3u);
  EXPECT_TRUE(FileUtils::getInstance()->isFileExist("B.png")) << "a picture waiting to be read counts as there";

  c->clear(1, 1, 1, 1);  // drawn into again: its saved picture is read first
  EXPECT_EQ(PictureSaves::readBacksToDo(), 2u);
  tick();
  EXPECT_EQ(PictureSaves::readBacksToDo(), 1u) << "one a frame";
  a->clear(1, 1, 1, 1);
  EXPECT_EQ(PictureSaves::readBacksToDo(), 1u) << "the oldest went first";
  EXPECT_EQ(at(shown(cache()->addImage("B.png")), 4, 4), colours[1]) << "read when shown, its render texture gone";
  EXPECT_EQ(PictureSaves::readBacksToDo(), 0u);

  PictureSaves::awaitAll();
  for (int i = 0; i < 3; ++i) {
    Image img;
    ASSERT_TRUE(img.initWithFile(writable(names[i])));
    EXPECT_EQ(pixel(img, 0, 0), colours[i]) << names[i] << " holds the picture as it was saved";
  }

  // A read-back that fails keeps the old file and tells, as a failed write does.
  RenderTexture* lost = RenderTexture::create(8, 8);
  lost->clear(1, 1, 1, 1);
  ASSERT_TRUE(lost->saveToFile("B.png"));
  renderer().releaseTexture(*lost->getTexture());
  capturedLog().clear();
  EXPECT_FALSE(PictureSaves::await(writable("B.png")));
  EXPECT_EQ(countLogLines("render texture: cannot read the picture back for B.png; the old file stays"), 1);
  Image img;
  ASSERT_TRUE(img.initWithFile(writable("B.png")));
  EXPECT_EQ(pixel(img, 0, 0), colours[1]);
  EXPECT_FALSE(PictureSaves::isPending(writable("B.png")));
}

// A drawing screen's saves in one frame: a capture, a cut of it (a mask's shape) and a copy of the
// cut. Drawn with drawNodeLater, the capture is drawn on the next frame, and each of the others on
// the frame after the one that drew the picture it draws from; each is read back on the frame after
// its own drawing, one a frame, and shown on the screen from then; or all at once when a picture is
// read by name, or when the capture is drawn into again. Every file is the one that drawing at once
// (drawNode) writes, and a read by name gets it before it is written.
TEST_F(PendingSaves, SavesDrawnFromAPictureOfTheirFrameAreDrawnAndReadOneAFrameAsTheyWouldBeAtOnce) {
  enum class Then { Frames, ReadByName, CaptureDrawnAgain };
  const struct {
    const char* name;
    Then then;
  } cases[] = {{"frames", Then::Frames}, {"a read by name", Then::ReadByName},
               {"the capture drawn again", Then::CaptureDrawnAgain}};
  const char* files[] = {"capture.png", "cut.png", "copy.png"};
  const RefPtr<Texture2D> mask(solidTexture(12, 10, Color4B(255, 255, 255, 160)));
  const RefPtr<Texture2D> paint(solidTexture(20, 16, Color4B(200, 120, 40, 170)));
  // The three saves; with `later` the cut and the copy draw with drawNodeLater.
  auto save = [&](const std::string& prefix, bool later) {
    RenderTexture* capture = RenderTexture::create(32, 24);
    capture->clear(0, 0.5f, 0, 1);
    Sprite* art = Sprite::createWithTexture(paint.get());
    art->setPosition(14, 11);
    later ? capture->drawNodeLater(art) : capture->drawNode(art);
    EXPECT_TRUE(capture->saveToFile(prefix + files[0]));
    Sprite* shape = Sprite::createWithTexture(mask.get());
    shape->setPosition(6, 5);
    shape->setBlendFunc({gl::ONE, gl::ZERO});
    Sprite* picture = Sprite::createWithTexture(capture->getTexture());
    picture->setPosition(10, 9);
    picture->setBlendFunc({gl::DST_ALPHA, gl::ZERO});
    RenderTexture* cut = RenderTexture::create(12, 10);
    for (Node* n : {static_cast<Node*>(shape), static_cast<Node*>(picture)}) later ? cut->drawNodeLater(n) : cut->drawNode(n);
    EXPECT_TRUE(cut->saveToFile(prefix + files[1]));
    Sprite* upright = Sprite::createWithTexture(cut->getTexture());
    upright->setPosition(16, 12);
    RenderTexture* copy = RenderTexture::create(32, 24);
    later ? copy->drawNodeLater(upright) : copy->drawNode(upright);
    EXPECT_TRUE(copy->saveToFile(prefix + files[2]));
    return std::vector<RefPtr<RenderTexture>>{RefPtr<RenderTexture>(capture), RefPtr<RenderTexture>(cut),
                                              RefPtr<RenderTexture>(copy)};
  };
  save("at_once_", false);
  PictureSaves::readBackAll();
  const Image copyAtOnce = shown(cache()->addImage("at_once_copy.png"));
  PictureSaves::awaitAll();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tick();
    const std::string prefix = std::to_string(int(c.then)) + "_";
    const auto rts = save(prefix, true);
    EXPECT_TRUE(rts[0]->getTexture()->hasPendingDrawing()) << "the capture waits for the next frame";
    EXPECT_TRUE(rts[1]->getTexture()->hasPendingDrawing()) << "the cut for the capture's";
    EXPECT_TRUE(rts[2]->getTexture()->hasPendingDrawing()) << "the copy for the cut's";
    EXPECT_FALSE(rts[1]->getTexture()->readyToDraw()) << "left out of this frame's screen";
    EXPECT_EQ(PictureSaves::readBacksToDo(), 3u);
    switch (c.then) {
      case Then::Frames:
        for (size_t k = 0; k < 3; ++k) {
          SCOPED_TRACE(files[k]);
          tick();
          EXPECT_FALSE(rts[k]->getTexture()->hasPendingDrawing()) << "drawn";
          EXPECT_FALSE(rts[k]->getTexture()->readyToDraw()) << "left out of the screen in the frame that draws it";
          if (k > 0) {
            EXPECT_TRUE(rts[k - 1]->getTexture()->readyToDraw()) << "shown from the frame after";
          }
          if (k < 2) {
            EXPECT_TRUE(rts[k + 1]->getTexture()->hasPendingDrawing()) << "the next one a frame later";
          }
          EXPECT_EQ(PictureSaves::readBacksToDo(), 3 - k) << "read on a frame after its drawing";
        }
        tick();
        EXPECT_EQ(PictureSaves::readBacksToDo(), 0u);
        break;
      case Then::ReadByName:
        PictureSaves::holdForTesting(true);
        EXPECT_EQ(shown(cache()->addImage(prefix + files[2])).pixels(), copyAtOnce.pixels());
        EXPECT_FALSE(fs::exists(writable(prefix + files[2]))) << "served before its file is written";
        PictureSaves::holdForTesting(false);
        break;
      case Then::CaptureDrawnAgain:
        rts[0]->clear(1, 0, 0, 1);
        EXPECT_FALSE(rts[1]->getTexture()->hasPendingDrawing()) << "the cut was drawn from the capture as it was";
        break;
    }
    PictureSaves::awaitAll();
    for (const char* f : files) EXPECT_EQ(readBytes(writable(prefix + f)), readBytes(writable(std::string("at_once_") + f))) << f;
  }
}

TEST_F(PendingSaves, ReadingOrSavingAgainWaitsForThePendingWrite) {
  RenderTexture* rt = RenderTexture::create(8, 8);
  rt->clear(1, 0, 0, 1);
  PictureSaves::holdForTesting(true);
  ASSERT_TRUE(rt->saveToFile("ScreenShot2.png"));
  std::thread release = releaseLater();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(FileUtils::getInstance()->readFile("ScreenShot2.png", bytes)) << "waits, then reads the file";
  release.join();
  Image img;
  ASSERT_TRUE(img.initWithPngData(bytes.data(), bytes.size()));
  EXPECT_EQ(pixel(img, 0, 0), Color4B(255, 0, 0, 255));

  // A second save of the same file waits for the first, so the last picture saved is the file's.
  PictureSaves::holdForTesting(true);
  ASSERT_TRUE(rt->saveToFile("ScreenShot2.png"));
  rt->clear(0, 0, 1, 1);
  release = releaseLater();
  ASSERT_TRUE(rt->saveToFile("ScreenShot2.png"));
  release.join();
  EXPECT_EQ(shown(cache()->addImage("ScreenShot2.png")).pixels()[2], 255) << "the blue one is served";
  PictureSaves::awaitAll();
  ASSERT_TRUE(img.initWithFile(writable("ScreenShot2.png")));
  EXPECT_EQ(pixel(img, 0, 0), Color4B(0, 0, 255, 255));
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(writable_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

// The storage of a released render target is reused for a new one of the same size: the new picture
// still starts transparent, with an empty stencil, and the old picture's sprite is not disturbed.
TEST_F(RenderTest, AReusedRenderTargetStartsTransparentWithAnEmptyStencil) {
  {
    RenderTexture* old = RenderTexture::create(16, 16);
    old->clear(1, 0, 0, 1);
    old->begin();
    renderer().setStencil(StencilMode::Write, 1, 1.0f);  // the whole stencil marked
    Sprite* s = Sprite::createWithTexture(solidTexture(16, 16, Color4B(0, 255, 0, 255)));
    s->setPosition(8, 8);
    s->visit(renderer(), Affine::identity());
    renderer().setStencil(StencilMode::Off, 0, 1.0f);
    old->end();
  }
  tick();  // the autoreleased render texture goes, its storage kept aside
  RenderTexture* fresh = RenderTexture::create(16, 16);
  Image img = read(fresh);
  for (int y = 0; y < 16; y += 5)
    for (int x = 0; x < 16; x += 5) EXPECT_EQ(at(img, x, y), Color4B(0, 0, 0, 0)) << x << "," << y;
  // Drawing where the stencil holds level 1 shows nothing: the stencil is empty.
  fresh->begin();
  renderer().setStencil(StencilMode::Test, 1, 1.0f);
  Sprite* blue = Sprite::createWithTexture(solidTexture(16, 16, Color4B(0, 0, 255, 255)));
  blue->setPosition(8, 8);
  blue->visit(renderer(), Affine::identity());
  renderer().setStencil(StencilMode::Off, 0, 1.0f);
  fresh->end();
  EXPECT_EQ(at(read(fresh), 8, 8), Color4B(0, 0, 0, 0));
  // A target of another size gets storage of its own.
  RenderTexture* other = RenderTexture::create(8, 16);
  other->clear(0, 1, 0, 1);
  EXPECT_EQ(at(read(fresh), 3, 3), Color4B(0, 0, 0, 0));
}

// Storage asked for ahead: made at once before the first frame and one a frame after it; storage
// of that size already kept counts; a render texture of that size takes it; storage given back
// afterwards (the newest few kept) does not push it out; a size no target can have keeps nothing.
TEST_F(RenderTest, StorageKeptAsideIsMadeAheadAndTakenByTheNextRenderTextureOfItsSize) {
  Director::reset();  // no frame has run yet: a launch
  director()->keepRenderTargetsAside(130, 77);
  director()->keepRenderTargetsAside(40, 30, 2);
  EXPECT_EQ(gl_->spareTargets(130, 77), 1) << "at once";
  EXPECT_EQ(gl_->spareTargets(40, 30), 2);
  director()->runWithScene(Scene::create());
  tick();
  director()->keepRenderTargetsAside(40, 30, 3);
  director()->keepRenderTargetsAside(50, 20);
  director()->keepRenderTargetsAside(0, 20);
  director()->keepRenderTargetsAside(20, Image::kMaxSide + 1);
  EXPECT_EQ(gl_->spareTargets(40, 30), 2) << "on coming frames";
  tick();
  EXPECT_EQ(gl_->spareTargets(40, 30), 3) << "the two there counted";
  EXPECT_EQ(gl_->spareTargets(50, 20), 0) << "one a frame";
  tick();
  EXPECT_EQ(gl_->spareTargets(50, 20), 1);
  tick();
  EXPECT_EQ(gl_->spareTargets(20, Image::kMaxSide + 1), 0);
  EXPECT_EQ(gl_->spareTargets(0, 20), 0);
  // Storage given back of six other sizes: the kept storage stays.
  for (int w = 1; w <= 6; ++w) RenderTexture::create(w, 9)->clear(1, 1, 1, 1);
  tick();
  EXPECT_EQ(gl_->spareTargets(130, 77), 1);
  EXPECT_EQ(gl_->spareTargets(1, 9) + gl_->spareTargets(2, 9), 0) << "the oldest given back went";
  EXPECT_EQ(gl_->spareTargets(6, 9), 1);
  // Taken: a new picture, transparent.
  RenderTexture* layer = RenderTexture::create(130, 77);
  EXPECT_EQ(gl_->spareTargets(130, 77), 0);
  Image img = read(layer);
  for (int y = 0; y < 77; y += 19)
    for (int x = 0; x < 130; x += 31) EXPECT_EQ(at(img, x, y), Color4B(0, 0, 0, 0)) << x << "," << y;
}

TEST_F(RenderTest, NearestFilteringKeepsTexelEdgesSharp) {
  std::vector<uint8_t> px = {0, 0, 0, 255, 255, 255, 255, 255};  // black | white
  Image two;
  two.initWithRgba(2, 1, px, true);
  for (bool nearest : {true, false}) {
    SCOPED_TRACE(nearest ? "nearest" : "linear");
    Texture2D* t = Texture2D::createWithImage(two);
    if (nearest) t->setAliasTexParameters();
    RenderTexture* rt = RenderTexture::create(32, 4);
    Sprite* s = Sprite::createWithTexture(t);
    s->setScale(16, 4);
    s->setPosition(16, 2);
    s->setBlendFunc(BlendFunc::REPLACE);
    rt->drawNode(s);
    const Color4B left = at(read(rt), 12, 2);
    if (nearest) {
      EXPECT_EQ(left.r, 0);
    } else {
      EXPECT_GT(left.r, 40);
    }
  }
}

TEST_F(RenderTest, SpritesOfOneTextureGoOutInOneDrawCall) {
  Texture2D* t = solidTexture(16, 16, Color4B(255, 255, 255, 255));
  for (int i = 0; i < 60; ++i) {
    Sprite* s = Sprite::createWithTexture(t);
    s->setPosition(float(10 + i * 15), 300);
    s->setRotation(float(i * 7));
    scene()->addChild(s);
  }
  tick();
  EXPECT_EQ(gl_->drawCallsThisFrame(), 1);
}

// --- clipping -----------------------------------------------------------------------------------

// A 16 x 16 stencil picture: the left half at alpha 0.1, the right half at alpha 0.5.
Texture2D* halfAlphaStencil() {
  std::vector<uint8_t> px(16 * 16 * 4, 255);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px[(y * 16 + x) * 4 + 3] = x < 8 ? 26 : 128;
  Image img;
  img.initWithRgba(16, 16, std::move(px), false);
  return Texture2D::createWithImage(img);
}

struct ClipCase {
  const char* name;
  float threshold;
  bool inverted;
  Vec2 stencilPos;
  float stencilScale;
  bool leftShows, rightShows;  // content at x = 4 and x = 12
};

class RenderClip : public RenderTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(RenderClip, ContentShowsOnlyWhereTheStencilAllows) {
  const ClipCase& c = GetParam();
  Sprite* stencil = Sprite::createWithTexture(halfAlphaStencil());
  stencil->setPosition(c.stencilPos);
  stencil->setScale(c.stencilScale);
  ClippingNode* clip = ClippingNode::create(stencil);
  clip->setAlphaThreshold(c.threshold);
  clip->setInverted(c.inverted);
  Sprite* content = Sprite::createWithTexture(solidTexture(16, 16, Color4B(255, 0, 0, 255)));
  content->setPosition(8, 8);
  clip->addChild(content);
  // Drawn into a render texture, as the popup's capture does.
  RenderTexture* rt = RenderTexture::create(16, 16);
  rt->drawNode(clip);
  Image img = read(rt);
  EXPECT_EQ(at(img, 4, 8).r, c.leftShows ? 255 : 0);
  EXPECT_EQ(at(img, 12, 8).r, c.rightShows ? 255 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stencils, RenderClip,
    ::testing::Values(ClipCase{"threshold_02", 0.2f, false, {8, 8}, 1, false, true},
                      ClipCase{"inverted", 0.2f, true, {8, 8}, 1, true, false},
                      ClipCase{"whole_shape_at_1", 1.0f, false, {8, 8}, 1, true, true},
                      ClipCase{"above_every_alpha", 0.6f, false, {8, 8}, 1, false, false},
                      // The stencil's current transform: moved left, its opaque half covers x < 8.
                      ClipCase{"moved", 0.2f, false, {0, 8}, 1, true, false},
                      ClipCase{"scale_0", 0.2f, false, {8, 8}, 0, false, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RenderTest, ClipFollowsTheStencilsNewTexture) {
  Sprite* stencil = Sprite::createWithTexture(halfAlphaStencil());
  stencil->setPosition(8, 8);
  ClippingNode* clip = ClippingNode::create(stencil);
  clip->setAlphaThreshold(0.2f);
  Sprite* content = Sprite::createWithTexture(solidTexture(16, 16, Color4B(255, 0, 0, 255)));
  content->setPosition(8, 8);
  clip->addChild(content);
  stencil->setTexture(solidTexture(16, 16, Color4B(255, 255, 255, 255)));
  RenderTexture* rt = RenderTexture::create(16, 16);
  rt->drawNode(clip);
  EXPECT_EQ(at(read(rt), 4, 8).r, 255);
}

TEST_F(RenderTest, NestedClipsIntersectAndSiblingsAreClippedByTheirOwnLevel) {
  // Outer stencil covers x 0..12, inner x 4..16; the inner content shows on 4..12 only, a second
  // child of the outer clip (drawn after the inner one) on 0..12.
  auto bar = [&](float x0, float x1) {
    Sprite* s = Sprite::createWithTexture(solidTexture(int(x1 - x0), 16, Color4B::WHITE));
    s->setPosition((x0 + x1) / 2, 8);
    return s;
  };
  ClippingNode* outer = ClippingNode::create(bar(0, 12));
  ClippingNode* inner = ClippingNode::create(bar(4, 16));
  Sprite* red = Sprite::createWithTexture(solidTexture(16, 8, Color4B(255, 0, 0, 255)));
  red->setPosition(8, 12);  // top half
  inner->addChild(red);
  outer->addChild(inner);
  Sprite* green = Sprite::createWithTexture(solidTexture(16, 8, Color4B(0, 255, 0, 255)));
  green->setPosition(8, 4);  // bottom half
  outer->addChild(green);
  RenderTexture* rt = RenderTexture::create(16, 16);
  rt->drawNode(outer);
  Image img = read(rt);
  EXPECT_EQ(at(img, 2, 12).r, 0);
  EXPECT_EQ(at(img, 8, 12).r, 255);
  EXPECT_EQ(at(img, 14, 12).r, 0);
  EXPECT_EQ(at(img, 2, 4).g, 255);
  EXPECT_EQ(at(img, 14, 4).g, 0);
}

// The stencil buffer is attached only while a clipping level is in use (a software rasteriser
// carries an attached one with every pixel). Clipping must work as before: on the screen, with a
// render target drawn in the middle of a clip (its own stencil off), and again in the next frame.
TEST_F(RenderTest, TheStencilIsOnOnlyWhileClippingAndClipsStillHold) {
  auto stencilAttached = [] {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type != GL_NONE;
  };
  auto sprite = [](float x0, float x1, Color4B c) {
    Sprite* s = Sprite::createWithTexture(solidTexture(int(x1 - x0), 768, c));
    s->setPosition((x0 + x1) / 2, 384);
    return s;
  };
  RenderTexture* rt = RenderTexture::create(16, 16);
  for (int frameNo = 0; frameNo < 3; ++frameNo) {
    SCOPED_TRACE(frameNo);
    if (frameNo == 2) {
      // A renderer made after this one finds the screen's stencil buffer where the host put it.
      director()->setRenderer(nullptr);
      auto fresh = glContext()->makeRenderer();
      ASSERT_NE(fresh, nullptr);
      gl_ = fresh.get();
      director()->setRenderer(std::move(fresh));
      rt = RenderTexture::create(16, 16);
    }
    Renderer& r = renderer();
    r.beginFrame(1024, 768, Color4F(0, 0, 0, 1));
    EXPECT_FALSE(stencilAttached());
    r.setStencil(StencilMode::Write, 1, 1.0f);
    EXPECT_TRUE(stencilAttached());
    sprite(0, 512, Color4B::WHITE)->visit(r, Affine::identity());
    r.setStencil(StencilMode::Test, 1, 1.0f);
    r.pushTarget(*rt->getTexture());
    EXPECT_FALSE(stencilAttached());
    r.clearTarget(Color4F(1, 0, 0, 1), true);
    r.popTarget();
    EXPECT_TRUE(stencilAttached());
    sprite(0, 1024, Color4B(0, 255, 0, 255))->visit(r, Affine::identity());
    r.setStencil(StencilMode::Off, 0, 1.0f);
    EXPECT_FALSE(stencilAttached());
    r.endFrame();
    Image shot = frame();
    EXPECT_EQ(pixel(shot, 100, 300), Color4B(0, 255, 0, 255));
    EXPECT_EQ(pixel(shot, 900, 300), Color4B(0, 0, 0, 255));
    EXPECT_EQ(at(read(rt), 8, 8), Color4B(255, 0, 0, 255));
  }
}

TEST_F(RenderTest, PlaceholderShowsItsName) {
  Sprite* s = Sprite::create("dummy_dot.png");
  s->setPosition(32, 32);
  RenderTexture* rt = RenderTexture::create(64, 64);
  rt->drawNode(s);
  Image img = read(rt);
  const Color4B fill = at(img, 6, 6);
  EXPECT_EQ(fill.a, 255);
  auto sum = [](Color4B c) { return int(c.r) + c.g + c.b; };
  int lighter = 0;  // text pixels are whiter than the fill
  for (int y = 4; y < 60; ++y)
    for (int x = 4; x < 60; ++x) lighter += sum(at(img, x, y)) > sum(fill) + 90;
  EXPECT_GT(lighter, 20);
}

// --- screenshot -------------------------------------------------------------------------------

// A picture with a soft round edge, white, alpha falling from the centre.
Texture2D* discTexture(int side) {
  std::vector<uint8_t> px(size_t(side) * side * 4);
  const float r = side / 2.0f;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
      auto a = uint8_t(std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f) * 255);
      uint8_t* p = &px[(size_t(y) * side + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = a;
    }
  }
  Image img;
  img.initWithRgba(side, side, std::move(px), false);
  return Texture2D::createWithImage(img);
}

Texture2D* checkerTexture() {
  std::vector<uint8_t> px(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      bool on = ((x / 8) + (y / 8)) % 2 == 0;
      uint8_t* p = &px[(size_t(y) * 32 + x) * 4];
      p[0] = on ? 240 : 30;
      p[1] = on ? 200 : 60;
      p[2] = on ? 40 : 160;
      p[3] = 255;
    }
  }
  px[0] = 255, px[1] = 0, px[2] = 0;  // a red top-left texel shows orientation
  Image img;
  img.initWithRgba(32, 32, std::move(px), false);
  return Texture2D::createWithImage(img);
}

TEST_F(RenderTest, FixtureSceneMatchesTheReference) {
  Layer* layer = LayerColor::create(Color4B(40, 60, 90, 255));
  scene()->addChild(layer);

  Texture2D* checker = checkerTexture();
  checker->setAliasTexParameters();
  Sprite* plain = Sprite::createWithTexture(checker);
  plain->setPosition(150, 600);
  plain->setScale(4);
  layer->addChild(plain);
  Sprite* turned = Sprite::createWithTexture(checker);
  turned->setPosition(400, 600);
  turned->setScale(3);
  turned->setRotation(30);
  turned->setFlippedX(true);
  turned->setColor(Color3B(255, 160, 160));
  turned->setOpacity(200);
  layer->addChild(turned);

  Label* label = Label::createWithTTF("Quillbrook 123", "", 40);
  ASSERT_NE(label, nullptr);
  label->setPosition(720, 700);
  label->setColor(Color3B(255, 230, 120));
  layer->addChild(label);

  // A clipping node whose stencil, a soft disc, is also drawn in the layer.
  Sprite* disc = Sprite::createWithTexture(discTexture(64));
  disc->setPosition(750, 380);
  disc->setScale(4);
  disc->setColor(Color3B(120, 255, 160));
  layer->addChild(disc);
  ClippingNode* clip = ClippingNode::create(disc);
  clip->setAlphaThreshold(0.2f);
  Sprite* stripes = Sprite::createWithTexture(checker);
  stripes->setPosition(750, 380);
  stripes->setScale(9);
  clip->addChild(stripes);
  layer->addChild(clip);

  // An orange board wiped along a diagonal by erase stamps.
  RenderTexture* board = RenderTexture::create(300, 200);
  board->setPosition(220, 230);
  layer->addChild(board);
  board->clear(1.0f, 0.55f, 0.1f, 1.0f);
  Sprite* dot = Sprite::createWithTexture(discTexture(32));
  dot->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
  board->begin();
  for (int i = 0; i < 40; ++i) {
    dot->setPosition(20.0f + i * 6.5f, 20.0f + i * 4.0f);
    dot->visit(renderer(), Affine::identity());
  }
  board->end();

  tick();
  Image shot = frame();
  const std::string refPath = kData + "fixture_scene.png";
  if (std::getenv("QB_UPDATE_SCREENSHOTS")) {
    ASSERT_TRUE(glContext()->saveFrame(refPath));
    GTEST_SKIP() << "reference written to " << refPath;
  }
  Image ref;
  ASSERT_TRUE(ref.initWithFile(refPath)) << "missing reference; run with QB_UPDATE_SCREENSHOTS=1";
  ASSERT_EQ(ref.width(), shot.width());
  ASSERT_EQ(ref.height(), shot.height());
  ref.premultiply();
  int worst = 0, off = 0;
  for (size_t i = 0; i < ref.pixels().size(); ++i) {
    int d = std::abs(int(ref.pixels()[i]) - int(shot.pixels()[i]));
    worst = std::max(worst, d);
    off += d > 6;
  }
  if (off > 0) glContext()->saveFrame(writable("fixture_scene_actual.png"));
  EXPECT_EQ(off, 0) << "worst channel difference " << worst;
}

// Opaque pictures and plain colours at full opacity are drawn without blending; every way the game
// draws them must give the very same pixels as blending would: both "over" blends, tints, nearest
// and linear filtering, rotated edges, sub-rectangles, over a translucent background and inside a
// render texture; translucent ones (opacity, alpha in the picture, additive) keep blending.
TEST_F(RenderTest, OpaquePicturesDrawnWithoutBlendingGiveTheSamePixels) {
  auto* gl = dynamic_cast<GLES2Renderer*>(&renderer());
  ASSERT_NE(gl, nullptr);
  Layer* layer = LayerColor::create(Color4B(40, 60, 90, 120));
  scene()->addChild(layer);
  Texture2D* checker = checkerTexture();
  EXPECT_TRUE(checker->isOpaque());
  EXPECT_FALSE(discTexture(8)->isOpaque());
  struct Case {
    BlendFunc blend;
    uint8_t opacity;
    bool nearest;
    float rotation;
    Color3B tint;
  };
  const Case cases[] = {
      {BlendFunc::PREMULTIPLIED, 255, false, 0, Color3B::WHITE},
      {BlendFunc::STRAIGHT, 255, false, 17, Color3B(200, 120, 255)},
      {BlendFunc::PREMULTIPLIED, 255, true, 33, Color3B::WHITE},
      {BlendFunc::PREMULTIPLIED, 180, false, 45, Color3B::WHITE},  // translucent: blends
      {BlendFunc::ADD, 255, false, 60, Color3B::WHITE},             // not "over": blends
      {BlendFunc::STRAIGHT, 255, false, -12, Color3B(90, 255, 90)},
  };
  int i = 0;
  for (const Case& c : cases) {
    Sprite* s = Sprite::createWithTexture(checker);
    if (c.nearest) s->setTextureRect(Rect(3, 5, 20, 17));
    s->setPosition(110.5f + 150 * i, 300.25f + 37 * (i % 3));
    s->setScale(3.3f);
    s->setRotation(c.rotation);
    s->setOpacity(c.opacity);
    s->setColor(c.tint);
    s->setBlendFunc(c.blend);
    layer->addChild(s);
    ++i;
  }
  layer->addChild(LayerColor::create(Color4B(250, 250, 0, 255), 100, 60));  // a plain opaque colour
  Sprite* soft = Sprite::createWithTexture(discTexture(64));
  soft->setPosition(600, 600);
  soft->setScale(3);
  layer->addChild(soft);
  // The same inside a render texture shown on screen.
  RenderTexture* board = RenderTexture::create(300, 200);
  board->setPosition(700, 150);
  layer->addChild(board);
  board->clear(0.2f, 0.1f, 0.0f, 0.5f);
  Sprite* stamp = Sprite::createWithTexture(checker);
  stamp->setPosition(150, 100);
  stamp->setScale(2.7f);
  stamp->setRotation(21);
  board->drawNode(stamp);

  auto draw = [&](bool shortcut) {
    gl->setOpaqueShortcut(shortcut);
    director()->drawScene();
    return frame();
  };
  const Image blended = draw(false);
  EXPECT_EQ(gl->unblendedDrawCallsThisFrame(), 0);
  const Image unblended = draw(true);
  EXPECT_GE(gl->unblendedDrawCallsThisFrame(), 2) << "the opaque sprites and the colour go out unblended";
  gl->setOpaqueShortcut(true);
  ASSERT_EQ(blended.pixels().size(), unblended.pixels().size());
  size_t differ = 0;
  for (size_t k = 0; k < blended.pixels().size(); ++k) differ += blended.pixels()[k] != unblended.pixels()[k];
  EXPECT_EQ(differ, 0u);
}

// A label's setters straight after its creation upload one texture, at its first draw; a colour
// change paints the same glyphs again, pixel for pixel what a fresh rasterisation in that colour gives.
TEST_F(RenderTest, ALabelsSettersCostOneUploadAndAColourChangeGivesTheSamePixels) {
  struct Case {
    const char* name;
    int outline;  // 0: none; set before the colour
    Color4B colour;
  };
  const Case cases[] = {{"colour", 0, Color4B(200, 30, 90, 255)}, {"outline, then colour", 2, Color4B(20, 230, 90, 180)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned uploads = pictureLoadTimes().uploads;
    Label* label = Label::createWithTTF("Quill 42", "", 24);
    if (c.outline) label->enableOutline(Color4B(0, 0, 255, 255), c.outline);
    const Size size = label->getContentSize();
    label->setTextColor(c.colour);
    EXPECT_EQ(label->getContentSize(), size);
    EXPECT_EQ(pictureLoadTimes().uploads, uploads) << "nothing uploaded before it is needed";
    Texture2D* tex = label->getTexture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(pictureLoadTimes().uploads, uploads + 1);
    TextStyle style;
    style.color = c.colour;
    style.outlineWidth = float(c.outline);
    style.outlineColor = Color4B(0, 0, 255, 255);
    Image direct;
    ASSERT_TRUE(rasterizeText("Quill 42", "", 24, style, direct));
    EXPECT_EQ(shown(tex).pixels(), shown(Texture2D::createWithImage(direct)).pixels());
  }
}

// --- pictures decoded on the pool -------------------------------------------------------------

class DecodePool : public PendingSaves {
 protected:
  void TearDown() override {
    PictureDecodes::instance().holdForTesting(false);
    TextureCache::setDecodeThreads(-1);
    PendingSaves::TearDown();
  }
  // A picture of its own for each index: a colour from it, a size from it (up to 97 x 64).
  static Color4B colourOf(int i) { return Color4B(uint8_t(40 + i * 37), uint8_t(250 - i * 11), uint8_t(i * 91), 255); }
  static Size sizeOf(int i) { return Size(float(17 + i * 7 % 80), float(9 + i * 13 % 55)); }
  std::string picture(int i) {
    const std::string name = "pool_" + std::to_string(i) + ".png";
    if (!fs::exists(writable(name))) writePng(writable(name), int(sizeOf(i).width), int(sizeOf(i).height), colourOf(i));
    return name;
  }
  // Releases the hold after `ms` from another thread (the main thread meanwhile waits on it).
  std::thread releaseLater(int ms) {
    return std::thread([ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      PictureDecodes::instance().holdForTesting(false);
    });
  }
};

// Sixty requests of twenty pictures, by name and by full path, while no worker may decode: every
// size is exact at once, and each picture is decoded once however many ask and whoever decodes it.
TEST_F(DecodePool, ManyPicturesAskedForAtOnceAreSizedAtOnceAndDecodedOnceEach) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    TextureCache::setDecodeThreads(threads);
    AutoreleasePool::instance().drain();
    cache()->removeAllTextures();
    const unsigned decodes = pictureLoadTimes().decodes;
    PictureDecodes::instance().holdForTesting(true);
    std::vector<Texture2D*> first(20);
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 20; ++i) {
        const std::string name = picture(i);
        Texture2D* t = cache()->addImage(round == 1 ? writable(name) : name);
        if (round == 0) first[size_t(i)] = t;
        EXPECT_EQ(t, first[size_t(i)]) << name;
        EXPECT_EQ(t->getContentSize(), sizeOf(i)) << name;
        EXPECT_TRUE(t->isDecoding()) << name;
      }
    }
    EXPECT_EQ(pictureLoadTimes().decodes, decodes) << "nothing decoded while held";
    // Half are needed at once (decoded here or waited for), the rest are left to the workers.
    std::thread release = releaseLater(20);
    for (int i = 0; i < 20; i += 2) EXPECT_EQ(at(shown(first[size_t(i)]), 1, 1), colourOf(i)) << i;
    release.join();
    cache()->finishAllDecodes();
    EXPECT_EQ(pictureLoadTimes().decodes, decodes + 20);
    for (int i = 0; i < 20; ++i) {
      EXPECT_FALSE(first[size_t(i)]->isDecoding()) << i;
      EXPECT_TRUE(first[size_t(i)]->isOpaque()) << i;
      const Image img = shown(first[size_t(i)]);
      EXPECT_EQ(at(img, img.width() - 1, img.height() - 1), colourOf(i)) << i;
    }
  }
}

// A picture drawn before its decode has ended shows its own pixels: decoded by the drawing thread
// when no worker has taken it, waited for when a worker holds it, or decoded at once with none.
TEST_F(DecodePool, APictureDrawnBeforeItsDecodeEndsShowsItsPixels) {
  struct Case {
    const char* name;
    int threads;
    int releaseAfterMs;  // -1: never held
  };
  const Case cases[] = {{"no workers", 0, -1}, {"one worker, held", 1, 30}, {"four workers, held", 4, 30},
                        {"four workers, free", 4, -1}};
  const Image want = [&] {
    Image img;
    EXPECT_TRUE(img.initWithFile(kData + "rgba.png"));
    img.premultiply();
    return shown(Texture2D::createWithImage(img));
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureCache::setDecodeThreads(c.threads);
    AutoreleasePool::instance().drain();
    cache()->removeAllTextures();
    PictureDecodes::instance().holdForTesting(c.releaseAfterMs >= 0);
    Texture2D* tex = cache()->addImage("rgba.png");
    // (A free worker may be done before the cache looks: the texture is then made at once.)
    if (c.threads == 0 || c.releaseAfterMs >= 0) {
      EXPECT_EQ(tex->isDecoding(), c.threads > 0);
    }
    std::thread release = c.releaseAfterMs >= 0 ? releaseLater(c.releaseAfterMs) : std::thread();
    EXPECT_EQ(shown(tex).pixels(), want.pixels());
    EXPECT_FALSE(tex->isDecoding());
    if (release.joinable()) release.join();
  }
}

// The screen's frame waits for no decode: a sprite whose picture has not come is left out of it (its
// size already exact, nothing decoded or waited for on the main thread), and drawn from the frame its
// pixels are uploaded in.
TEST_F(DecodePool, ASpriteStillDecodingIsLeftOutOfTheFrameAndDrawnOnceUploaded) {
  TextureCache::setDecodeThreads(1);
  const Color4B blue(0, 0, 255, 255);
  Sprite* back = Sprite::createWithTexture(solidTexture(1024, 768, blue));
  back->setAnchorPoint(Vec2::ZERO);
  scene()->addChild(back);
  PictureDecodes::instance().holdForTesting(true);
  Sprite* s = Sprite::create(picture(5));
  s->setPosition(200, 300);
  scene()->addChild(s);
  EXPECT_EQ(s->getContentSize(), sizeOf(5)) << "its size from the header at once";
  const PictureLoadTimes before = pictureLoadTimes();
  // A frame that waited would wait until this releases the worker, not for ever.
  std::atomic<bool> drawn{false};
  std::thread release([&drawn] {
    for (int i = 0; i < 500 && !drawn; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    PictureDecodes::instance().holdForTesting(false);
  });
  tick();
  const PictureLoadTimes after = pictureLoadTimes();
  drawn = true;
  EXPECT_EQ(at(frame(), 200, 300), blue) << "left out";
  EXPECT_TRUE(s->getTexture()->isDecoding());
  EXPECT_EQ(after.decodes, before.decodes) << "the frame decoded nothing";
  EXPECT_EQ(after.waitMs, before.waitMs) << "and waited for nothing";
  // Decoded, not yet uploaded: still left out of a frame drawn now.
  PictureDecodes::instance().holdForTesting(false);
  release.join();
  PictureDecodes::instance().drain();
  director()->drawFrame();
  EXPECT_EQ(at(frame(), 200, 300), blue);
  EXPECT_TRUE(s->getTexture()->isDecoding());
  // The next frame uploads it at its start and draws it.
  tick();
  EXPECT_FALSE(s->getTexture()->isDecoding());
  EXPECT_EQ(at(frame(), 200, 300), colourOf(5));
  EXPECT_EQ(pictureLoadTimes().waitMs, before.waitMs);
}

// A scene entered through a fade has its pictures uploaded during the fade's first half, while only
// the old scene is drawn, so the frame that first shows it (at half time) lacks none and waits for
// none; they come at most 4 ms a frame.
TEST_F(DecodePool, AFadesFirstHalfUploadsTheIncomingScenesPictures) {
  TextureCache::setDecodeThreads(2);
  Scene* next = Scene::create();
  std::vector<Texture2D*> pictures;
  for (int i = 0; i < 16; ++i) {
    const std::string name = "fade_" + std::to_string(i) + ".png";
    writePng(writable(name), 500, 400, colourOf(i));
    Sprite* s = Sprite::create(name);
    s->setPosition(250.0f + float(i % 4) * 10.0f, 200.0f + float(i / 4) * 10.0f);
    next->addChild(s);
    pictures.push_back(s->getTexture());
  }
  director()->replaceScene(TransitionFade::create(1.0f, next));
  tick();  // the fade starts
  PictureDecodes::instance().drain();  // decoded (the workers' pace is not what is tested)
  const PictureLoadTimes before = pictureLoadTimes();
  tick(29);  // the first half: the old scene drawn
  for (Texture2D* t : pictures) EXPECT_FALSE(t->isDecoding());
  tick(31);  // from half time the new scene, to the fade's end
  EXPECT_EQ(pictureLoadTimes().waitMs, before.waitMs);
  EXPECT_EQ(at(frame(), 250, 200), colourOf(15)) << "drawn";
}

// A node that, when drawn, stamps another into its render texture (drawing into a picture that stays).
class StampWhenDrawn : public Node {
 public:
  StampWhenDrawn(RenderTexture* rt, Node* stamp) : rt_(rt), stamp_(stamp) {}
  void draw(Renderer&, const Affine&, uint8_t, Color3B) override { rt_->drawNode(stamp_.get()); }

 private:
  RefPtr<RenderTexture> rt_;
  RefPtr<Node> stamp_;
};

// Whatever keeps the pixels it draws waits for a picture still decoding, also in the screen's frame:
// a screenshot's draw of the screen, a render texture (drawn into outside a frame or during one).
TEST_F(DecodePool, DrawsThatKeepTheirPixelsWaitForAPictureStillDecoding) {
  enum class Draw { Screenshot, RenderTexture, RenderTextureInAFrame };
  const struct {
    const char* name;
    Draw draw;
  } cases[] = {{"screenshot", Draw::Screenshot},
               {"render texture", Draw::RenderTexture},
               {"render texture in a frame", Draw::RenderTextureInAFrame}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextureCache::setDecodeThreads(1);
    cache()->removeAllTextures();
    PictureDecodes::instance().holdForTesting(true);
    const int k = 7 + int(&c - cases);  // a picture of its own
    Sprite* s = Sprite::create(picture(k));
    ASSERT_TRUE(s->getTexture()->isDecoding());
    const Size size = s->getContentSize();
    s->setPosition(size.width / 2, size.height / 2);
    std::thread release = releaseLater(20);
    Color4B got;
    const Color4B want = colourOf(k);
    switch (c.draw) {
      case Draw::Screenshot: {
        scene()->addChild(s);
        director()->drawScene();
        got = at(frame(), 4, 4);
        break;
      }
      case Draw::RenderTexture:
      case Draw::RenderTextureInAFrame: {
        RenderTexture* rt = RenderTexture::create(int(size.width), int(size.height));
        if (c.draw == Draw::RenderTexture) {
          rt->drawNode(s);
        } else {
          auto* stamper = new StampWhenDrawn(rt, s);
          stamper->autorelease();
          scene()->addChild(stamper);
          tick();
        }
        got = at(read(rt), 4, 4);
        break;
      }
    }
    release.join();
    EXPECT_EQ(got, want);
    EXPECT_FALSE(s->getTexture()->isDecoding());
    scene()->removeAllChildren();
  }
}

// A render texture drawn into while the picture drawn is still decoding keeps the drawing (as it was
// asked for: later draws come after it) rather than wait; its node is left out of the screen's frame
// meanwhile. The drawing is done in the first frame its pictures are there, or at once (waiting) by
// whatever needs the pixels: a read-back, a save, a begin() for drawing straight in; a clear drops it.
TEST_F(DecodePool, ARenderTextureDrawnWithAPictureStillDecodingKeepsTheDrawingUntilItComes) {
  enum class End { Frame, ReadBack, Save, Begin, Clear };
  const struct {
    const char* name;
    End end;
  } cases[] = {{"the frame after", End::Frame}, {"a read-back", End::ReadBack}, {"a save", End::Save},
               {"a begin", End::Begin}, {"a clear", End::Clear}};
  const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextureCache::setDecodeThreads(1);
    scene()->removeAllChildren();
    Sprite* back = Sprite::createWithTexture(solidTexture(1024, 768, blue));
    back->setAnchorPoint(Vec2::ZERO);
    scene()->addChild(back);
    RenderTexture* rt = RenderTexture::create(40, 40);
    rt->setPosition(20, 20);  // on the screen at (0..40, 0..40)
    scene()->addChild(rt);
    PictureDecodes::instance().holdForTesting(true);
    const int k = 20 + int(&c - cases);
    Sprite* picture = Sprite::create(this->picture(k));
    picture->setAnchorPoint(Vec2::ZERO);
    Sprite* corner = Sprite::createWithTexture(solidTexture(5, 5, red));
    corner->setAnchorPoint(Vec2::ZERO);
    const PictureLoadTimes before = pictureLoadTimes();
    rt->drawNode(picture);
    rt->drawNode(corner);  // after it, though its own picture is there
    picture->setPosition(30, 30);  // moved since: the drawing is as it was asked for
    EXPECT_EQ(pictureLoadTimes().waitMs, before.waitMs) << "nothing waited";
    EXPECT_TRUE(rt->getTexture()->hasPendingDrawing());
    std::atomic<bool> ended{false};
    std::thread release([&ended] {
      for (int i = 0; i < 500 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      PictureDecodes::instance().holdForTesting(false);
    });
    tick();
    EXPECT_EQ(at(frame(), 10, 10), blue) << "the render texture left out of the frame";
    EXPECT_EQ(pictureLoadTimes().waitMs, before.waitMs);
    Image drawn;
    switch (c.end) {
      case End::Frame:
        ended = true;
        release.join();
        PictureDecodes::instance().drain();
        tick();
        EXPECT_FALSE(rt->getTexture()->hasPendingDrawing());
        drawn = read(rt);
        break;
      case End::ReadBack:
        ended = true;
        drawn = read(rt);
        break;
      case End::Save:
        ended = true;
        ASSERT_TRUE(rt->saveToFile("kept.png"));
        EXPECT_FALSE(rt->getTexture()->hasPendingDrawing());
        drawn = read(rt);
        break;
      case End::Begin:
        ended = true;
        rt->begin();
        EXPECT_FALSE(rt->getTexture()->hasPendingDrawing());
        rt->end();
        drawn = read(rt);
        break;
      case End::Clear:
        rt->clear(0, 0, 0, 0);
        EXPECT_FALSE(rt->getTexture()->hasPendingDrawing());
        ended = true;
        drawn = read(rt);
        break;
    }
    if (release.joinable()) release.join();
    if (c.end == End::Clear) {
      EXPECT_EQ(at(drawn, 2, 2).a, 0) << "cleared over";
      EXPECT_EQ(at(drawn, 10, 10).a, 0);
    } else {
      EXPECT_EQ(at(drawn, 2, 2), red) << "the later draw on top";
      EXPECT_EQ(at(drawn, 10, 10), colourOf(k)) << "the picture where it was when asked for";
    }
  }
}

// Drawing kept for a picture still decoding that also draws from another render texture is done
// before that render texture is drawn into or cleared again: it shows that one as it was then.
TEST_F(DecodePool, KeptDrawingFromARenderTextureIsDoneBeforeThatOneIsDrawnIntoAgain) {
  const Color4B red(255, 0, 0, 255);
  for (bool clear : {true, false}) {
    SCOPED_TRACE(clear ? "cleared" : "drawn into");
    TextureCache::setDecodeThreads(1);
    RenderTexture* source = RenderTexture::create(8, 8);
    source->clear(1, 0, 0, 1);
    PictureDecodes::instance().holdForTesting(true);
    Sprite* picture = Sprite::create(this->picture(clear ? 40 : 41));
    picture->setAnchorPoint(Vec2::ZERO);
    picture->setPosition(10, 0);
    Sprite* from = Sprite::createWithTexture(source->getTexture());
    from->setPosition(4, 4);
    RenderTexture* rt = RenderTexture::create(20, 8);
    rt->drawNode(picture);
    rt->drawNode(from);
    ASSERT_TRUE(rt->getTexture()->hasPendingDrawing());
    std::thread release = releaseLater(40);
    if (clear) {
      source->clear(0, 0, 1, 1);
    } else {
      stamp(source, Vec2(4, 4), Size(8, 8), Color4B(0, 0, 255, 255), BlendFunc::REPLACE);
    }
    release.join();
    cache()->finishAllDecodes();
    EXPECT_EQ(at(read(rt), 4, 4), red);
    EXPECT_EQ(at(read(source), 4, 4), Color4B(0, 0, 255, 255));
  }
}

// A clipping node whose shape is still decoding is left out of the screen's frame with what it
// clips, shown neither unclipped nor hidden by a shape that is not there (plain or inverted), and
// drawn clipped from the frame the shape's pixels are uploaded in.
TEST_F(DecodePool, AClippingNodeWhoseShapeIsDecodingIsLeftOutWithItsContent) {
  const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "plain");
    TextureCache::setDecodeThreads(1);
    scene()->removeAllChildren();
    Sprite* back = Sprite::createWithTexture(solidTexture(1024, 768, blue));
    back->setAnchorPoint(Vec2::ZERO);
    scene()->addChild(back);
    PictureDecodes::instance().holdForTesting(true);
    Sprite* shape = Sprite::create(picture(inverted ? 12 : 11));  // a box from the origin
    shape->setAnchorPoint(Vec2::ZERO);
    ClippingNode* clip = ClippingNode::create(shape);
    clip->setInverted(inverted);
    Sprite* content = Sprite::createWithTexture(solidTexture(200, 200, red));
    content->setAnchorPoint(Vec2::ZERO);
    clip->addChild(content);
    scene()->addChild(clip);
    tick();
    Image f = frame();
    EXPECT_EQ(at(f, 4, 4), blue) << "inside the shape";
    EXPECT_EQ(at(f, 150, 150), blue) << "outside it";
    PictureDecodes::instance().holdForTesting(false);
    PictureDecodes::instance().drain();
    tick();
    f = frame();
    EXPECT_EQ(at(f, 4, 4), inverted ? blue : red);
    EXPECT_EQ(at(f, 150, 150), inverted ? red : blue);
  }
}

// A PNG whose header is sound but whose rest is not, w x h: its pixel data's CRC no longer matches,
// or the file is cut short in its pixels. Its size is the header's, and it fails only when decoded.
std::vector<uint8_t> brokenPng(int w, int h, bool cutShort) {
  Image img = solidImage(w, h, Color4B(10, 20, 30, 255));
  std::vector<uint8_t> png;
  EXPECT_TRUE(encodePng(w, h, img.pixels().data(), png));
  if (cutShort) {
    png.resize(png.size() - 20);  // the end chunk and the pixels' last bytes
    return png;
  }
  const std::string bytes(png.begin(), png.end());
  const size_t idat = bytes.find("IDAT");
  EXPECT_NE(idat, std::string::npos);
  png[idat + 6] ^= 0x5A;
  return png;
}

// Whoever meets a broken picture first (a worker, the draw, or the asking thread with no workers),
// it becomes its placeholder with one log line; it is served again until a purge gives the file
// another chance. Only the header is read when it is asked for, so with workers its size is the
// header's (stretched placeholder); with none the whole file is read at once and the placeholder
// keeps its own 64 x 64. A file written over at another size before a worker read it fails too:
// every layout has used the first size. (One replaced by another file is no longer read: the
// request holds the file its header came from.)
TEST_F(DecodePool, ABrokenPictureGivesItsPlaceholderAndOneLogLineWhicheverThreadMeetsIt) {
  enum class File { PixelsBroken, CutShort, RewrittenBeforeRead };
  struct Case {
    const char* name;
    int threads;
    bool drawnAtOnce;
    File file;
  };
  const Case cases[] = {{"pixels broken, no workers", 0, false, File::PixelsBroken},
                        {"pixels broken, met by a worker", 2, false, File::PixelsBroken},
                        {"pixels broken, met by the draw", 2, true, File::PixelsBroken},
                        {"cut short, no workers", 0, false, File::CutShort},
                        {"cut short, met by a worker", 2, false, File::CutShort},
                        {"cut short, met by the draw", 2, true, File::CutShort},
                        {"rewritten at another size", 2, false, File::RewrittenBeforeRead}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("broken_") + std::to_string(&c - cases) + ".png";
    if (c.file == File::RewrittenBeforeRead) {
      writePng(writable(name), 40, 30, Color4B(10, 20, 30, 255));
    } else {
      const std::vector<uint8_t> png = brokenPng(40, 30, c.file == File::CutShort);
      ASSERT_TRUE(FileUtils::getInstance()->writeFileAtomically(writable(name), png.data(), png.size()));
    }
    TextureCache::setDecodeThreads(c.threads);
    // Held while asked for, so that no worker has met it before the cache looks.
    PictureDecodes::instance().holdForTesting(c.threads > 0);
    Texture2D* tex = cache()->addImage(name);
    ASSERT_NE(tex, nullptr);
    if (c.file == File::RewrittenBeforeRead) {
      // Written over in place: the same file, truncated and given another picture.
      std::vector<uint8_t> png;
      ASSERT_TRUE(encodePng(50, 20, solidImage(50, 20, Color4B(10, 20, 30, 255)).pixels().data(), png));
      std::ofstream(writable(name), std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    if (!c.drawnAtOnce) PictureDecodes::instance().holdForTesting(false);
    const Size size = c.threads == 0 ? Size(64, 64) : Size(40, 30);  // with no workers, known at once
    EXPECT_EQ(tex->getContentSize(), size);
    EXPECT_EQ(tex->isPlaceholder(), c.threads == 0);
    std::thread release = c.drawnAtOnce ? releaseLater(10) : std::thread();
    const Image drawn = c.drawnAtOnce ? shown(tex) : Image();
    if (release.joinable()) release.join();
    if (!c.drawnAtOnce) {
      cache()->finishAllDecodes();
      EXPECT_EQ(countLogLines("image '" + name + "' is unreadable"), 1);
    }
    EXPECT_TRUE(tex->isPlaceholder());
    EXPECT_EQ(tex->getContentSize(), size);
    EXPECT_EQ(countLogLines("image '" + name + "' is unreadable"), 1);
    // Its picture is the placeholder's: the darker edge at the corner.
    const Image ph = shown(TextureCache::makePlaceholder(name));
    EXPECT_EQ(at(c.drawnAtOnce ? drawn : shown(tex), 0, 0), at(ph, 0, 0));
    EXPECT_EQ(cache()->addImage(name), tex) << "served again until a purge";
    cache()->removeUnusedTextures();
    EXPECT_NE(cache()->addImage(name), nullptr);
    cache()->finishAllDecodes();
    EXPECT_EQ(countLogLines("image '" + name + "' is unreadable"), 1) << "one line, however often it fails";
  }
}

// A reset while pictures are still decoding waits for the ones begun, drops the ones nothing holds,
// and leaves no worker running; a sprite still holding its picture shows it afterwards.
TEST_F(DecodePool, AResetWithDecodesPendingEndsCleanly) {
  TextureCache::setDecodeThreads(4);
  cache()->finishAllDecodes();
  EXPECT_EQ(ourThreads(), 0u);
  const unsigned decodes = pictureLoadTimes().decodes;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    names.push_back("big_" + std::to_string(i) + ".png");
    writePng(writable(names.back()), 600, 400, colourOf(i));
  }
  RefPtr<Sprite> held;
  for (const std::string& n : names) {
    Sprite* s = Sprite::create(n);
    if (!held) held.reset(s);
  }
  Director::reset();
  EXPECT_EQ(ourThreads(), 0u) << "no worker left";
  EXPECT_LE(pictureLoadTimes().decodes, decodes + 12);
  EXPECT_EQ(held->getTexture()->getContentSize(), Size(600, 400));
  EXPECT_EQ(at(shown(held->getTexture()), 300, 200), colourOf(0));
}

// The same scene of many pictures, drawn with no workers, one and four: the same screen, byte for byte.
TEST_F(DecodePool, OneWorkerAndManyGiveByteIdenticalScreens) {
  std::vector<uint8_t> first;
  for (int threads : {0, 1, 4}) {
    SCOPED_TRACE(threads);
    TextureCache::setDecodeThreads(threads);
    Director::reset();
    director()->setRenderer(glContext()->makeRenderer());
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    director()->mainLoop(kDt);
    for (int i = 0; i < 40; ++i) {
      Sprite* s = Sprite::create(i % 7 == 3 ? "palette.png" : picture(i));
      s->setPosition(20.0f + float(i % 8) * 120.0f, 40.0f + float(i / 8) * 140.0f);
      s->setRotation(float(i * 9));
      s->setScale(1.0f + float(i % 3) * 0.5f);
      scene->addChild(s, i % 5);
    }
    director()->drawScene();
    const Image f = frame();
    if (first.empty()) {
      first = f.pixels();
    } else {
      EXPECT_TRUE(f.pixels() == first);
    }
  }
}

}  // namespace
}  // namespace qb
