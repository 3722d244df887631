// Pictures bounded by their input: PNG headers that promise more than their bytes hold, sides past
// the renderer's largest texture, and the texture cache reading a broken file once until a purge.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qb/file_utils.h"
#include "qb/renderer.h"
#include "qb/texture.h"
#include "test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// --- hand-made PNG files -----------------------------------------------------------------------

void put32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A PNG with the given header and `idat` as its only image data (an empty IDAT chunk when empty,
// none at all when `noIdat`).
std::string pngFile(uint32_t w, uint32_t h, int depth, int colorType, int interlace, const std::string& idat,
                    bool noIdat = false) {
  std::string out("\x89PNG\r\n\x1a\n", 8), ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr += char(depth);
  ihdr += char(colorType);
  ihdr += '\0';
  ihdr += '\0';
  ihdr += char(interlace);
  chunk(out, "IHDR", ihdr);
  if (!noIdat) chunk(out, "IDAT", idat);
  chunk(out, "IEND", "");
  return out;
}

std::string deflated(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
  out.resize(size);
  return out;
}

// A real picture through libpng (optionally interlaced): w x h, RGBA, each pixel from its place.
std::string encoded(int w, int h, bool interlaced) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out, [](png_structp p, png_bytep d, png_size_t n) { static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n); },
      [](png_structp) {});
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + i / 4);
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = px.data() + size_t(y) * size_t(w) * 4;
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

long peakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct Case {
  const char* what;
  std::string bytes;
  int maxSide;
  bool decodes;
  const char* why;  // part of the reason given when it does not
};

// Header-only and cut-short giants first, while the process is still small: none of them may cost
// more than a few megabytes.
TEST(PngBounds, BrokenAndOversizedPicturesAreRefusedBeforeTheirPixelsExist) {
  const std::string zeroRow8k(1 + 8192 * 4, '\0');
  std::string manyRows;
  for (int i = 0; i < 64; ++i) manyRows += zeroRow8k;
  const std::string cutShort = deflated(manyRows);  // 64 of the 8192 rows
  const std::vector<Case> cases = {
      {"8192 x 8192 header, no data", pngFile(8192, 8192, 8, 6, 0, ""), Image::kMaxSide, false, "image data missing"},
      {"8192 x 8192 header, no data chunk", pngFile(8192, 8192, 8, 6, 0, "", true), Image::kMaxSide, false, ""},
      {"8192 x 8192 header, one byte of data", pngFile(8192, 8192, 8, 6, 0, "x"), Image::kMaxSide, false, "image data missing"},
      {"8192 x 8192 interlaced, no data", pngFile(8192, 8192, 8, 6, 1, ""), Image::kMaxSide, false, "image data missing"},
      {"8192 x 8192, 1-bit grey, no data", pngFile(8192, 8192, 1, 0, 0, ""), Image::kMaxSide, false, ""},
      {"8192 x 8192, 64 rows of data", pngFile(8192, 8192, 8, 6, 0, cutShort), Image::kMaxSide, false, ""},
      {"8193 wide", pngFile(8193, 1, 8, 6, 0, deflated(std::string(1 + 8193 * 4, '\0'))), Image::kMaxSide, false, "8193 x 1 is past the largest side, 8192"},
      {"zero high", pngFile(4, 0, 8, 6, 0, ""), Image::kMaxSide, false, ""},
      {"a million wide", pngFile(1000000, 1, 8, 6, 0, ""), Image::kMaxSide, false, ""},
      {"wider than the renderer's largest texture", encoded(40, 8, false), 32, false, "40 x 8 is past the largest side, 32"},
      {"higher than the renderer's largest texture", encoded(8, 40, true), 32, false, "8 x 40 is past"},
      {"a side past the engine's bound, whatever the renderer holds", pngFile(9000, 9000, 8, 6, 0, ""), 20000, false,
       "9000 x 9000 is past the largest side, 8192"},
      {"not a PNG", "GIF89a.....", Image::kMaxSide, false, "not a PNG"},
      {"empty", "", Image::kMaxSide, false, "not a PNG"},
      {"at the largest texture", encoded(32, 32, false), 32, true, ""},
      {"interlaced", encoded(33, 17, true), Image::kMaxSide, true, ""},
      // All zero: the smallest file for its size (about 1/1000 of its pixels), still decoded.
      {"2048 x 2048 of zeros", pngFile(2048, 2048, 8, 6, 0, deflated(std::string(size_t(1 + 2048 * 4) * 2048, '\0'))),
       Image::kMaxSide, true, ""},
  };
  const long before = peakKilobytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    Image img;
    std::string why;
    const bool ok = img.initWithPngData(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.maxSide, &why);
    EXPECT_EQ(ok, c.decodes) << why;
    if (!c.decodes) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      EXPECT_EQ(img.width(), 0);
      EXPECT_TRUE(img.pixels().empty());
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    }
    if (std::strcmp(c.what, "2048 x 2048 of zeros") != 0) {
      EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "a refused or small picture costs at most a few megabytes";
    }
  }
}

TEST(PngBounds, InterlacedAndPlainFilesOfOnePictureDecodeAlike) {
  const std::string plain = encoded(37, 21, false), interlaced = encoded(37, 21, true);
  Image a, b;
  ASSERT_TRUE(a.initWithPngData(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
  ASSERT_TRUE(b.initWithPngData(reinterpret_cast<const uint8_t*>(interlaced.data()), interlaced.size()));
  EXPECT_EQ(a.width(), 37);
  EXPECT_EQ(a.height(), 21);
  EXPECT_EQ(a.pixels(), b.pixels());
}

// --- the texture cache -------------------------------------------------------------------------

// Draws nothing, holds textures up to 32 pixels a side.
class SmallRenderer final : public Renderer {
 public:
  bool drawsPixels() const override { return false; }
  void uploadTexture(Texture2D&, const uint8_t*) override { ++uploads; }
  void releaseTexture(Texture2D&) override {}
  void setTextureFilter(Texture2D&, bool) override {}
  void createRenderTarget(Texture2D&) override {}
  int maxTextureSize() const override { return 32; }
  void beginFrame(int, int, Color4F) override {}
  void endFrame() override {}
  void pushTarget(Texture2D&) override {}
  void popTarget() override {}
  void clearTarget(Color4F, bool) override {}
  void drawTriangles(const Texture2D*, const Vertex*, size_t, const uint16_t*, size_t, BlendFunc) override {}
  void flush() override {}
  void setStencil(StencilMode, int, float) override {}
  bool readPixels(int, int, int, int, std::vector<uint8_t>&) override { return false; }
  int uploads = 0;
};

class PictureCache : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = test::freshTestFolder("qb_pictures");
    FileUtils::getInstance()->setAssetRoot(dir_.string());
    TextureCache::getInstance()->removeAllTextures();
  }
  void TearDown() override {
    TextureCache::getInstance()->removeAllTextures();
    FileUtils::getInstance()->setAssetRoot("");
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  int logLines(const std::string& needle) {
    int n = 0;
    for (const std::string& l : test::capturedLog()) n += l.find(needle) != std::string::npos;
    return n;
  }
  TextureCache* cache() { return TextureCache::getInstance(); }
  fs::path dir_;
};

// A broken file is decoded once: its placeholder is served, even after the file is mended, until
// a purge lets the file be read again. A missing file that appears is read at once (no purge).
TEST_F(PictureCache, ABrokenPictureIsReadOnceUntilThePurge) {
  struct Purge {
    const char* what;
    void (TextureCache::*purge)();
  };
  for (const Purge& p : {Purge{"remove unused", &TextureCache::removeUnusedTextures},
                         Purge{"remove all", &TextureCache::removeAllTextures}}) {
    SCOPED_TRACE(p.what);
    write("dot.png", pngFile(8192, 8192, 8, 6, 0, ""));
    Texture2D* first = cache()->addImage("dot.png");
    ASSERT_TRUE(first->isPlaceholder());
    write("dot.png", encoded(3, 5, false));  // mended, but not read until the purge
    for (int i = 0; i < 50; ++i) EXPECT_EQ(cache()->addImage("dot.png"), first);
    EXPECT_EQ(cache()->addImage((dir_ / "dot.png").string()), first) << "its full path is the same picture";
    (cache()->*p.purge)();
    Texture2D* mended = cache()->addImage("dot.png");
    EXPECT_FALSE(mended->isPlaceholder());
    EXPECT_EQ(mended->getContentSize(), Size(3, 5));
    cache()->removeAllTextures();
  }
  EXPECT_EQ(logLines("image 'dot.png' is unreadable (image data missing)"), 1);
}

TEST_F(PictureCache, APictureLargerThanTheRendererHoldsIsAPlaceholder) {
  auto small = std::make_unique<SmallRenderer>();
  SmallRenderer* r = small.get();
  director()->setRenderer(std::move(small));
  write("wide.png", encoded(33, 4, false));
  write("fits.png", encoded(32, 32, false));
  Texture2D* wide = cache()->addImage("wide.png");
  EXPECT_TRUE(wide->isPlaceholder());
  EXPECT_EQ(wide->getContentSize(), Size(64, 64));
  EXPECT_EQ(logLines("image 'wide.png' is unreadable"), 1);
  cache()->finishAllDecodes();  // the placeholder's pixels
  const int uploads = r->uploads;
  Texture2D* fits = cache()->addImage("fits.png");
  EXPECT_FALSE(fits->isPlaceholder());
  EXPECT_EQ(fits->getContentSize(), Size(32, 32));
  cache()->finishAllDecodes();
  EXPECT_EQ(r->uploads, uploads + 1);
  cache()->removeAllTextures();
  director()->setRenderer(makeNullRenderer());
}

}  // namespace
}  // namespace qb
