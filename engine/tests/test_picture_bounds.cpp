// Pictures bounded by their input: PNG headers that promise more than their bytes hold, sides past
// the renderer's largest texture, the texture cache reading a broken file once until a purge, files
// replaced after their header was read, tails past what a picture can take, and memory running out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "picture_decodes.h"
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

// Draws nothing, holds textures up to `maxSide` pixels a side, and counts the pictures uploaded to it
// (whose pixels it asks for only when it says it draws them).
class StubRenderer final : public Renderer {
 public:
  StubRenderer(int maxSide, bool pixels) : maxSide_(maxSide), pixels_(pixels) {}
  bool drawsPixels() const override { return pixels_; }
  void uploadTexture(Texture2D&, const uint8_t*) override { ++uploads; }
  void releaseTexture(Texture2D&) override {}
  void setTextureFilter(Texture2D&, bool) override {}
  void createRenderTarget(Texture2D&) override {}
  int maxTextureSize() const override { return maxSide_; }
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

 private:
  int maxSide_;
  bool pixels_;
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
    PictureDecodes::instance().holdForTesting(false);
    TextureCache::setDecodeThreads(-1);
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
  auto small = std::make_unique<StubRenderer>(32, false);
  StubRenderer* r = small.get();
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

// A picture whose file is replaced after its header was read, by a FIFO that nobody writes to or by
// another picture, is never waited on: the request holds the file its header came from, and its
// decode reads that. A request past the pool's share of descriptors holds none: its decode opens the
// name again without waiting and takes only that same file. Pictures asked for past the share
// cost no descriptor while they wait.
TEST_F(PictureCache, APictureReplacedAfterItsHeaderWasReadIsNeverWaitedOn) {
  enum class By { Fifo, Picture };
  struct Case {
    const char* what;
    int threads;
    bool pastTheShare;  // every descriptor the requests may hold is taken first
    By by;
    const char* why;  // the placeholder's reason, or none: the picture asked for decodes
  } cases[] = {
      {"a FIFO, one worker", 1, false, By::Fifo, nullptr},
      {"a FIFO, four workers", 4, false, By::Fifo, nullptr},
      {"another picture, one worker", 1, false, By::Picture, nullptr},
      {"a FIFO, past the share", 1, true, By::Fifo, "is not a plain file"},
      {"another picture, past the share", 1, true, By::Picture, "changed since it was asked for"},
  };
  write("other.png", encoded(3, 3, false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "asked_" + std::to_string(&c - cases) + ".png";
    const fs::path path = dir_ / name;
    write(name, encoded(7, 5, false));
    TextureCache::setDecodeThreads(c.threads);
    PictureDecodes::instance().holdForTesting(true);
    if (c.pastTheShare) {
      const int share = PictureDecodes::maxHeldFiles();
      for (int i = 0; i < share + 50; ++i) {
        const std::string other = "other_" + std::to_string(&c - cases) + "_" + std::to_string(i) + ".png";
        fs::create_symlink(dir_ / "other.png", dir_ / other);
        ASSERT_EQ(cache()->addImage(other)->getContentSize(), Size(3, 3));
      }
      EXPECT_EQ(PictureDecodes::heldFiles(), share) << "pictures past the share hold no descriptor";
    }
    Texture2D* tex = cache()->addImage(name);
    ASSERT_EQ(tex->getContentSize(), Size(7, 5));
    fs::remove(path);
    if (c.by == By::Fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else {
      write(name, encoded(9, 4, false));
    }
    // Should a decode wait in the FIFO's open, a writer opening it after 5 s lets it go on (to an
    // empty file): the test fails rather than hangs.
    std::atomic<bool> done{false}, waitedOn{false};
    std::thread watchdog([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (c.by != By::Fifo || std::chrono::steady_clock::now() < deadline) continue;
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          waitedOn = true;
          ::close(fd);
        }
      }
    });
    PictureDecodes::instance().holdForTesting(false);
    cache()->finishAllDecodes();
    done = true;
    watchdog.join();
    EXPECT_FALSE(waitedOn) << "a decode waited on the FIFO";
    EXPECT_EQ(tex->isPlaceholder(), c.why != nullptr);
    EXPECT_EQ(tex->getContentSize(), Size(7, 5));
    EXPECT_EQ(logLines("image '" + name + "' is unreadable"), c.why ? 1 : 0);
    if (c.why) {
      EXPECT_EQ(logLines("image '" + name + "' is unreadable (" + c.why + ")"), 1);
    }
    EXPECT_EQ(PictureDecodes::heldFiles(), 0) << "every descriptor closed once its bytes are read";
    cache()->removeAllTextures();
  }
}

// --- tails and memory ----------------------------------------------------------------------------

// A sound picture followed by a tail this long (a sparse file: nothing of it is on disk).
void withTail(const fs::path& path, const std::string& picture, uint64_t fileSize) {
  std::ofstream(path, std::ios::binary) << picture;
  fs::resize_file(path, fileSize);
}

// Bytes this process has read so far (every thread's, ended ones too).
uint64_t bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// A picture's file is read no further than a picture of its header's size can take (with room for
// its other chunks): a tail of half a gigabyte after a sound picture is not read, and the picture
// decodes.
TEST_F(PictureCache, ATailPastWhatThePictureCanTakeIsNotRead) {
  if (bytesRead() == 0) GTEST_SKIP() << "no /proc/self/io here to count the bytes read";
  withTail(dir_ / "tail.png", encoded(16, 16, false), 512ull << 20);
  for (int threads : {0, 1}) {
    SCOPED_TRACE(threads);
    TextureCache::setDecodeThreads(threads);
    const uint64_t before = bytesRead();
    Texture2D* tex = cache()->addImage("tail.png");
    cache()->finishAllDecodes();
    EXPECT_LT(bytesRead() - before, 32ull << 20);
    EXPECT_FALSE(tex->isPlaceholder());
    EXPECT_EQ(tex->getContentSize(), Size(16, 16));
    cache()->removeAllTextures();
  }
}

// An address-space limit shows a failed allocation only where the allocator lets it fail:
// AddressSanitizer's shadow memory alone is past any limit, and ThreadSanitizer's allocator ends the
// process on a failed allocation instead of failing it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QB_ADDRESS_LIMIT_SHOWS_FAILED_ALLOCATIONS 0
#else
#define QB_ADDRESS_LIMIT_SHOWS_FAILED_ALLOCATIONS 1
#endif

#if QB_ADDRESS_LIMIT_SHOWS_FAILED_ALLOCATIONS
// Runs `body` in a child process whose address space may grow `headroom` bytes past what it uses
// now; gives its exit status: body's, 98 when an exception left it (the game would end there), 99
// when the limit cannot be set, 128 + the signal that ended it.
int inLimitedChild(uint64_t headroom, const std::function<int()>& body) {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  const rlim_t limit = rlim_t(pages * uint64_t(::sysconf(_SC_PAGESIZE)) + headroom);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 99;
    try {
      const rlimit lim{limit, limit};
      if (::setrlimit(RLIMIT_AS, &lim) == 0) rc = body();
    } catch (...) {
      rc = 98;
    }
    ::_exit(rc);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}
#endif

// A picture with an 8 GiB tail under an address-space limit of 1 GiB to spare decodes (the tail is
// never read, so never held); one whose pixels need more memory than is left becomes its
// placeholder with one line, on a worker or on the asking thread alike, and where pixels are drawn
// (its placeholder stretched to its size needs as much) it gets none. Neither ends the game.
TEST_F(PictureCache, UnderAnAddressSpaceLimitAHugeTailOrPictureEndsNothing) {
#if !QB_ADDRESS_LIMIT_SHOWS_FAILED_ALLOCATIONS
  GTEST_SKIP() << "a sanitizer's allocator does not fail an allocation under an address-space limit";
#else
  withTail(dir_ / "tail.png", encoded(16, 16, false), 8ull << 30);
  // 4096 x 4096 of nothing but zeros: 64 MiB of pixels from 65 KB of file.
  const std::string rows(size_t(4096) * (4096 * 4 + 1), '\0');
  write("huge.png", pngFile(4096, 4096, 8, 6, 0, deflated(rows)));
  struct Case {
    const char* what;
    const char* file;
    int threads;
    bool pixels;  // a renderer that draws them
    uint64_t headroom;
    const char* why;  // the placeholder's reason, or none: it decodes
  } cases[] = {
      {"an 8 GiB tail, on the asking thread", "tail.png", 0, false, 1ull << 30, nullptr},
      {"an 8 GiB tail, on a worker", "tail.png", 1, true, 1ull << 30, nullptr},
      {"64 MiB of pixels, 32 MiB left, on the asking thread", "huge.png", 0, false, 32ull << 20, "out of memory"},
      {"64 MiB of pixels, 32 MiB left, on a worker", "huge.png", 1, false, 32ull << 20, "out of memory"},
      {"64 MiB of pixels, 32 MiB left, drawn", "huge.png", 1, true, 32ull << 20, "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextureCache::setDecodeThreads(c.threads);  // no worker running across the fork
    const int status = inLimitedChild(c.headroom, [&] {
      director()->setRenderer(std::make_unique<StubRenderer>(Image::kMaxSide, c.pixels));
      Texture2D* tex = cache()->addImage(c.file);
      cache()->finishAllDecodes();
      const std::string line = "image '" + std::string(c.file) + "' is unreadable";
      if (c.why) return tex->isPlaceholder() && logLines(line) == 1 && logLines(line + " (" + c.why + ")") == 1 ? 0 : 1;
      return !tex->isPlaceholder() && tex->getContentSize() == Size(16, 16) && logLines(line) == 0 ? 0 : 1;
    });
    const char* ended = status > 128 ? "ended by a signal" : "not as expected";
    EXPECT_EQ(status, 0) << (status == 98 ? "an exception left the decode" : ended);
  }
#endif
}

}  // namespace
}  // namespace qb
