// PNG decoding and encoding (libpng), textures and the texture cache.
//
// libpng reports errors by longjmp. Each setjmp lives in a small function whose own locals are not
// touched after the jump; everything that must survive an error (the pixel buffer, the input
// cursor) belongs to the caller, so no C++ object is left half-built or skipped.
#include "qb/texture.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <new>

#include "drawing_record.h"
#include "picture_decodes.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/picture_saves.h"
#include "qb/renderer.h"
#include "qb/skeleton.h"
#include "qb/text.h"

namespace qb {
namespace {

// --- decoding --------------------------------------------------------------------------------

struct ReadCursor {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

struct PngErrorState {
  char message[200];
};

void pngError(png_structp png, png_const_charp msg) {
  if (auto* st = static_cast<PngErrorState*>(png_get_error_ptr(png))) {
    std::snprintf(st->message, sizeof st->message, "%s", msg ? msg : "unknown error");
  }
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
  if (n > c->size - c->pos) png_error(png, "truncated data");
  std::memcpy(out, c->data + c->pos, n);
  c->pos += n;
}

// Everything the decoder fills in; owned by the caller so that a longjmp loses nothing.
struct DecodeOut {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

// Deflate turns one input byte into at most 1032 output bytes: a picture whose rows need more than
// that from the bytes left cannot be in the file, however it claims to be.
constexpr size_t kMaxInflation = 1032;
constexpr size_t kInflationSlack = 64 * 1024;

// Reads the header and checks it: a size within `maxSide`, and rows the data left can hold. Raises
// a libpng error (longjmp) otherwise. Returns the size of the filtered rows as stored.
size_t readHeader(png_structp png, png_infop info, int maxSide, const ReadCursor* cursor, png_uint_32& w,
                  png_uint_32& h) {
  png_read_info(png, info);
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
  if (w == 0 || h == 0 || w > png_uint_32(maxSide) || h > png_uint_32(maxSide)) {
    char message[96];
    std::snprintf(message, sizeof message, "%u x %u is past the largest side, %d", unsigned(w), unsigned(h), maxSide);
    png_error(png, message);
  }
  // The filtered rows as stored (a filter byte each), before any expansion.
  const size_t stored = (size_t(png_get_rowbytes(png, info)) + 1) * h;
  if (stored / kMaxInflation > cursor->size - cursor->pos + kInflationSlack) png_error(png, "image data missing");
  return stored;
}

// Reads the header, sets the transforms that turn any PNG into RGBA8 and reads the rows. The picture
// grows with the rows read, so a header that promises more than the data holds costs nothing.
// Returns false on any libpng error (reported through longjmp).
bool decodeRows(png_structp png, png_infop info, int maxSide, const ReadCursor* cursor, DecodeOut* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_uint_32 w = 0, h = 0;
  const size_t stored = readHeader(png, info, maxSide, cursor, w, h);
  const int depth = png_get_bit_depth(png, info), colorType = png_get_color_type(png, info);
  // Palette -> RGB, grey below 8 bits -> 8 bits, tRNS -> alpha.
  png_set_expand(png);
  if (depth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Opaque images get an alpha of 255 (a tRNS chunk already became alpha through png_set_expand).
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");
  out->w = int(w);
  out->h = int(h);
  const size_t stride = size_t(w) * 4;
  // Room for all the rows at once spares the copies (and fresh pages) of a picture grown row by row;
  // taken only when the data left can inflate to every stored row (no slack), so a header that
  // promises more than the data holds still costs only the rows it gives.
  if (stored / kMaxInflation <= cursor->size - cursor->pos) out->rgba.reserve(stride * h);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < h; ++y) {
      if (pass == 0) out->rgba.resize(size_t(y + 1) * stride);
      png_read_row(png, out->rgba.data() + size_t(y) * stride, nullptr);
    }
  }
  png_read_end(png, nullptr);
  return true;
}

// Runs decodeRows on a fresh libpng reader; `why` gets libpng's message.
bool readPng(const uint8_t* data, size_t size, int maxSide, DecodeOut& out, std::string* why) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    if (why) *why = "not a PNG";
    return false;
  }
  PngErrorState err{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  ReadCursor cursor{data, size, 0};
  png_set_read_fn(png, &cursor, pngRead);
  bool ok = false;
  try {
    ok = decodeRows(png, info, std::clamp(maxSide, 1, Image::kMaxSide), &cursor, &out);
  } catch (const std::bad_alloc&) {  // the rows' memory (libpng's own failures come as errors)
    std::snprintf(err.message, sizeof err.message, "out of memory");
    out.rgba = std::vector<uint8_t>();
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok && why) *why = err.message[0] ? err.message : "unknown error";
  return ok;
}

// --- encoding --------------------------------------------------------------------------------

void pngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void pngFlush(png_structp) {}

bool encodeRows(png_structp png, png_infop info, int w, int h, png_bytepp rows, int zlibLevel) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (zlibLevel >= 0 && zlibLevel <= 9) png_set_compression_level(png, zlibLevel);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// --- placeholder -----------------------------------------------------------------------------

uint32_t fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// A saturated, mid-bright colour from a hue in [0, 360).
Color4B hueColor(float hue) {
  float h = hue / 60.0f;
  float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
  float r = 0, g = 0, b = 0;
  switch (int(h) % 6) {
    case 0: r = 1; g = x; break;
    case 1: r = x; g = 1; break;
    case 2: g = 1; b = x; break;
    case 3: g = x; b = 1; break;
    case 4: r = x; b = 1; break;
    default: r = 1; b = x; break;
  }
  auto ch = [](float v) { return uint8_t(60 + v * 170); };
  return Color4B(ch(r), ch(g), ch(b), 255);
}

Renderer* currentRenderer() { return Director::getInstance()->getRenderer(); }

std::mutex g_loadTimesMutex;
PictureLoadTimes g_loadTimes;

// Adds the time from its creation to its end to one of the load counters (any thread).
class LoadTimer {
 public:
  LoadTimer(unsigned PictureLoadTimes::*count, double PictureLoadTimes::*ms)
      : count_(count), ms_(ms), start_(std::chrono::steady_clock::now()) {}
  ~LoadTimer() {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    std::lock_guard<std::mutex> lock(g_loadTimesMutex);
    if (count_) ++(g_loadTimes.*count_);
    g_loadTimes.*ms_ += ms;
  }
  LoadTimer(const LoadTimer&) = delete;
  LoadTimer& operator=(const LoadTimer&) = delete;

 private:
  unsigned PictureLoadTimes::*count_;
  double PictureLoadTimes::*ms_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

// Whether `n` RGBA pixels all have alpha 255: their words ANDed together (a loop the compiler
// vectorises), then the alpha byte of the result.
static bool allAlpha255(const uint8_t* px, size_t n) {
  uint32_t all = 0xFFFFFFFFu;
  for (size_t k = 0; k < n; ++k) {
    uint32_t w;
    std::memcpy(&w, px + k * 4, 4);
    all &= w;
  }
  uint8_t bytes[4];
  std::memcpy(bytes, &all, 4);
  return bytes[3] == 255;
}

PictureLoadTimes pictureLoadTimes() {
  std::lock_guard<std::mutex> lock(g_loadTimesMutex);
  return g_loadTimes;
}

// --- Image -----------------------------------------------------------------------------------

bool Image::initWithPngData(const uint8_t* data, size_t size, int maxSide, std::string* why) {
  w_ = h_ = 0;
  rgba_.clear();
  premultiplied_ = false;
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    if (why) *why = "not a PNG";
    return false;
  }
  LoadTimer timer(&PictureLoadTimes::decodes, &PictureLoadTimes::decodeMs);
  DecodeOut out;
  if (!readPng(data, size, maxSide, out, why)) return false;
  w_ = out.w;
  h_ = out.h;
  rgba_ = std::move(out.rgba);
  return true;
}

namespace {
uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The checks libpng makes of the signature and IHDR (length, CRC, size, depth and colour type,
// methods), then readHeader's: the largest side, and rows a file of this length can hold. The bytes
// after the header are at most the file's rest, so nothing that decodes is refused. `stored` gets
// the size of the filtered rows as stored.
bool checkPngHeader(const uint8_t* head, size_t headSize, uint64_t fileSize, int maxSide, uint32_t& width,
                    uint32_t& height, uint64_t& stored, std::string* why) {
  auto fail = [why](const char* message) {
    if (why) *why = message;
    return false;
  };
  if (!head || headSize < 8 || png_sig_cmp(head, 0, 8) != 0) return fail("not a PNG");
  if (headSize < Image::kHeaderBytes || fileSize < Image::kHeaderBytes) return fail("truncated data");
  const uint8_t* ihdr = head + 8;
  if (bigEndian32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return fail("IHDR: missing or of the wrong length");
  if ((crc32(0, ihdr + 4, 17) & 0xFFFFFFFFu) != bigEndian32(ihdr + 21)) return fail("IHDR: CRC error");
  width = bigEndian32(ihdr + 8);
  height = bigEndian32(ihdr + 12);
  const int depth = ihdr[16], colorType = ihdr[17];
  int channels = 0;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: channels = 1; break;
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_PALETTE: channels = 1; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: return fail("IHDR: invalid colour type");
  }
  const bool depthOk = (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16) &&
                       (colorType != PNG_COLOR_TYPE_PALETTE || depth <= 8) &&
                       (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE || depth >= 8);
  if (!depthOk) return fail("IHDR: invalid bit depth");
  if (ihdr[18] != 0 || ihdr[19] != 0 || ihdr[20] > 1) return fail("IHDR: unknown compression, filter or interlace method");
  const int side = std::clamp(maxSide, 1, Image::kMaxSide);
  if (width == 0 || height == 0 || width > uint32_t(side) || height > uint32_t(side)) {
    char message[96];
    std::snprintf(message, sizeof message, "%u x %u is past the largest side, %d", unsigned(width), unsigned(height), side);
    return fail(message);
  }
  stored = ((uint64_t(width) * uint64_t(channels) * uint64_t(depth) + 7) / 8 + 1) * height;
  if (stored / kMaxInflation > fileSize - Image::kHeaderBytes + kInflationSlack) return fail("image data missing");
  return true;
}

// Room in a picture file for the chunks that are not its rows (palette, text, colour profile...).
constexpr uint64_t kOtherChunkBytes = 16ull << 20;

// The most bytes of a PNG file with the header `head` that its decode can need, however long the
// file: the header, its rows as stored and half as much again (deflate's framing, an encoder's fixed
// codes at 9 bits a byte, IDAT chunks down to a hundred bytes), and kOtherChunkBytes. A head that is
// no sound header needs only itself: its decode refuses it from there.
uint64_t pictureBytesAtMost(const uint8_t* head, size_t headSize, uint64_t fileSize) {
  uint32_t width = 0, height = 0;
  uint64_t stored = 0;
  if (!checkPngHeader(head, headSize, fileSize, Image::kMaxSide, width, height, stored, nullptr))
    return Image::kHeaderBytes;
  return Image::kHeaderBytes + stored + stored / 2 + kOtherChunkBytes;
}

// The first bytes of the file open at `fd` (fewer in a shorter file): how many, or -1.
ssize_t readHead(int fd, uint8_t (&head)[Image::kHeaderBytes]) {
  ssize_t n = 0;
  do {
    n = ::pread(fd, head, sizeof head, 0);
  } while (n < 0 && errno == EINTR);
  return n;
}
}  // namespace

bool Image::readPngHeader(const uint8_t* head, size_t headSize, uint64_t fileSize, int& w, int& h, int maxSide,
                          std::string* why) {
  w = h = 0;
  uint32_t width = 0, height = 0;
  uint64_t stored = 0;
  if (!checkPngHeader(head, headSize, fileSize, maxSide, width, height, stored, why)) return false;
  w = int(width);
  h = int(height);
  return true;
}

bool readPictureFile(int fd, std::vector<uint8_t>& bytes, std::string* why) {
  bytes.clear();
  uint8_t head[Image::kHeaderBytes];
  struct stat st {};
  const ssize_t n = readHead(fd, head);
  if (n < 0 || ::fstat(fd, &st) != 0) {
    if (why) *why = "cannot be read";
    return false;
  }
  return FileUtils::readDescriptor(fd, bytes, pictureBytesAtMost(head, size_t(n), uint64_t(st.st_size)), why);
}

bool Image::initWithFile(const std::string& pathOrName, int maxSide, std::string* why) {
  w_ = h_ = 0;
  rgba_.clear();
  premultiplied_ = false;
  std::string reason = "cannot be read";
  const std::string full = FileUtils::getInstance()->fullPathForFilename(pathOrName);
  if (!full.empty()) PictureSaves::await(full);
  struct stat st {};
  const int fd = full.empty() ? -1 : FileUtils::openPlainFile(full, st, &reason);
  std::vector<uint8_t> bytes;
  const bool read = fd >= 0 && readPictureFile(fd, bytes, &reason);
  if (fd >= 0) ::close(fd);
  if (!read) {
    if (why) *why = reason;
    return false;
  }
  return initWithPngData(bytes.data(), bytes.size(), maxSide, why);
}

void Image::initWithRgba(int w, int h, std::vector<uint8_t> rgba, bool premultiplied) {
  if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) {
    w_ = h_ = 0;
    rgba_.clear();
    premultiplied_ = false;
    return;
  }
  w_ = w;
  h_ = h;
  rgba_ = std::move(rgba);
  premultiplied_ = premultiplied;
}

// Each colour becomes (c * a + 127) / 255, rounded to nearest (c * a / 255 is never a half). With
// t = c * a + 128, (t + (t >> 8)) >> 8 is that exactly, for every c and a. Red and blue are done
// together in one 32-bit word (each product fits in its 16 bits), so a pixel costs two products and
// no division or branch (a 720 x 720 picture took 1.5-2 ms channel by channel). Runs of 16 opaque
// pixels, which it leaves as they are, are passed over whole (most of a background is opaque).
void Image::premultiply() {
  if (premultiplied_) return;
  uint8_t* px = rgba_.data();
  const size_t n = rgba_.size() / 4;
  constexpr size_t kRun = 16;
  for (size_t i = 0; i < n; i += kRun) {
    const size_t end = std::min(n, i + kRun);
    if (allAlpha255(px + i * 4, end - i)) continue;
    for (uint8_t* p = px + i * 4; p != px + end * 4; p += 4) {
      const uint32_t a = p[3];
      uint32_t rb = (uint32_t(p[0]) | uint32_t(p[2]) << 16) * a + 0x00800080u;
      rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      uint32_t g = uint32_t(p[1]) * a + 0x80u;
      g = (g + (g >> 8)) >> 8;
      p[0] = uint8_t(rb);
      p[1] = uint8_t(g);
      p[2] = uint8_t(rb >> 16);
    }
  }
  premultiplied_ = true;
}

bool Image::saveToPng(const std::string& fullPath, int zlibLevel) const {
  if (w_ <= 0 || h_ <= 0) return false;
  std::vector<uint8_t> straight = rgba_;
  if (premultiplied_) {
    for (size_t i = 0; i + 3 < straight.size(); i += 4) {
      unsigned a = straight[i + 3];
      if (a == 255) continue;
      for (int c = 0; c < 3; ++c) {
        straight[i + c] = a == 0 ? 0 : uint8_t(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
      }
    }
  }
  std::vector<uint8_t> png;
  if (!encodePng(w_, h_, straight.data(), png, zlibLevel)) {
    log("could not encode %s", fullPath.c_str());
    return false;
  }
  return FileUtils::getInstance()->writeFileAtomically(fullPath, png.data(), png.size());
}

bool encodePng(int w, int h, const uint8_t* rgba, std::vector<uint8_t>& out, int zlibLevel) {
  out.clear();
  if (w <= 0 || h <= 0 || !rgba) return false;
  PngErrorState err{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  png_set_write_fn(png, &out, pngWrite, pngFlush);
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = const_cast<png_bytep>(rgba + size_t(y) * size_t(w) * 4);
  bool ok = encodeRows(png, info, w, h, rows.data(), zlibLevel);
  png_destroy_write_struct(&png, &info);
  if (!ok) out.clear();
  return ok;
}

// --- Texture2D -------------------------------------------------------------------------------

Texture2D* Texture2D::createWithImage(const Image& img, const std::string& name) {
  if (img.width() <= 0 || img.height() <= 0) return nullptr;
  auto* t = new (std::nothrow) Texture2D();
  if (!t) return nullptr;
  t->w_ = img.width();
  t->h_ = img.height();
  t->name_ = name;
  t->opaque_ = allOpaque(img);
  if (Renderer* r = currentRenderer()) {
    LoadTimer timer(&PictureLoadTimes::uploads, &PictureLoadTimes::uploadMs);
    if (img.isPremultiplied()) {
      r->uploadTexture(*t, img.pixels().data());
    } else {
      Image copy = img;
      copy.premultiply();
      r->uploadTexture(*t, copy.pixels().data());
    }
  }
  t->autorelease();
  return t;
}

bool Texture2D::allOpaque(const Image& img) {
  const std::vector<uint8_t>& px = img.pixels();
  const size_t n = px.size() / 4;
  constexpr size_t kRun = 1024;
  for (size_t i = 0; i < n; i += kRun)
    if (!allAlpha255(px.data() + i * 4, std::min(kRun, n - i))) return false;
  return true;
}

Texture2D* Texture2D::createRenderTarget(int w, int h) {
  if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) return nullptr;
  auto* t = new (std::nothrow) Texture2D();
  if (!t) return nullptr;
  t->w_ = w;
  t->h_ = h;
  t->renderTarget_ = true;
  if (Renderer* r = currentRenderer()) r->createRenderTarget(*t);
  t->autorelease();
  return t;
}

Texture2D::~Texture2D() {
  if (decoding_) PictureDecodes::instance().cancel(decoding_);
  dropPendingDrawing();
  if (purged_ || listed_) TextureCache::getInstance()->textureGone(this);
  if (backendOwner) backendOwner->releaseTexture(*this);
}

void Texture2D::finishDecoding(Renderer* r) {
  if (pendingDrawing_) {
    const std::shared_ptr<DrawingRecord> drawing = pendingDrawing_;
    dropPendingDrawing();
    if (r && r->drawsPixels()) {
      noteDrawnInto();
      if (drawing->forAComingFrame()) laterDrawnInFrame_ = drawnInFrame_;
      r->pushTarget(*this);
      r->pushPictureWait();
      drawing->replay(*r);
      r->popPictureWait();
      r->popTarget();
    }
  }
  if (!decoding_) return;
  {
    LoadTimer timer(nullptr, &PictureLoadTimes::waitMs);
    PictureDecodes::instance().await(decoding_);
  }
  takeDecoded(r);
}

bool Texture2D::readyToDraw() const {
  return !decoding_ && (!pendingDrawing_ || pendingDrawing_->ready()) && laterDrawnInFrame_ != frameStamp();
}

bool Texture2D::drawnThisFrame() const { return drawnInFrame_ == frameStamp(); }

void Texture2D::noteDrawnInto() { drawnInFrame_ = frameStamp(); }

void Texture2D::keepDrawing(std::shared_ptr<DrawingRecord> drawing) {
  if (!pendingDrawing_) TextureCache::getInstance()->drawing_.push_back(this);
  pendingDrawing_ = std::move(drawing);
}

void Texture2D::dropPendingDrawing() {
  if (!pendingDrawing_) return;
  const std::shared_ptr<DrawingRecord> gone = std::move(pendingDrawing_);  // let go of after the list
  std::vector<Texture2D*>& listed = TextureCache::getInstance()->drawing_;
  listed.erase(std::find(listed.begin(), listed.end(), this));
}

void Texture2D::takeDecoded(Renderer* r) {
  const std::shared_ptr<PictureDecode> d = std::move(decoding_);
  decoding_.reset();
  if (listed_) TextureCache::getInstance()->unlist(this);
  // A placeholder is painted only where its pixels are drawn (else they are not needed).
  if (d->placeholder && !d->ok) return;
  if (!d->ok) {
    logOnce("image:" + name_, "image '%s' is unreadable (%s); using a placeholder", name_.c_str(),
            d->why.empty() ? "no texture" : d->why.c_str());
    becomePlaceholder(r);
    return;
  }
  opaque_ = d->opaque;
  if (r) {
    LoadTimer timer(&PictureLoadTimes::uploads, &PictureLoadTimes::uploadMs);
    r->uploadTexture(*this, d->picture.pixels().data());
  }
}

void Texture2D::setAntiAliasTexParameters() {
  linear_ = true;
  if (backendOwner) backendOwner->setTextureFilter(*this, true);
}

void Texture2D::setAliasTexParameters() {
  linear_ = false;
  if (backendOwner) backendOwner->setTextureFilter(*this, false);
}

// --- TextureCache ----------------------------------------------------------------------------

TextureCache* TextureCache::getInstance() {
  static TextureCache cache;
  return &cache;
}

TextureCache::~TextureCache() {
  // Textures may outlive the cache at exit: they must not call back into it.
  for (auto& kv : purged_) kv.second->purged_ = false;
  for (Texture2D* tex : decoding_) tex->listed_ = false;
  // Kept drawing holds textures: all of it is taken first, so none that goes looks at the list.
  std::vector<std::shared_ptr<DrawingRecord>> kept;
  for (Texture2D* tex : drawing_) kept.push_back(std::move(tex->pendingDrawing_));
  drawing_.clear();
}

void TextureCache::setDecodeThreads(int n) {
  getInstance()->finishAllDecodes();
  PictureDecodes::instance().setThreads(n);
}

int TextureCache::decodeThreads() { return PictureDecodes::instance().threads(); }

void TextureCache::collectDecoded(double uploadBudgetMs) {
  if (!hasPicturesToCome()) return;
  PictureDecodes& pool = PictureDecodes::instance();
  Renderer* r = currentRenderer();
  const bool uploads = r && r->drawsPixels();
  // Placeholders still to paint are painted here, in the budget, where pixels are drawn; elsewhere
  // they need no pixels.
  std::vector<Texture2D*> done;
  for (Texture2D* tex : decoding_)
    if (tex->placeholder_ || pool.isDone(tex->decoding_)) done.push_back(tex);
  const auto start = std::chrono::steady_clock::now();
  for (Texture2D* tex : done) {
    // Past the budget, pictures that cost an upload are left for a later frame (or a first draw
    // that waits for them).
    const bool costs = tex->placeholder_ || tex->decoding_->ok;
    if (uploads && costs && uploadBudgetMs >= 0 &&
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= uploadBudgetMs)
      continue;
    if (tex->placeholder_ && uploads) pool.await(tex->decoding_);
    tex->takeDecoded(r);
  }
  // Render targets whose kept drawing has all its pictures now.
  if (drawing_.empty()) return;
  const std::vector<Texture2D*> waiting = drawing_;
  for (Texture2D* tex : waiting) {
    auto it = std::find(drawing_.begin(), drawing_.end(), tex);  // (a replay may do another's first)
    if (it != drawing_.end() && tex->readyToDraw()) tex->finishDecoding(r);
  }
}

void TextureCache::finishDrawingFrom(const Texture2D* source) {
  if (drawing_.empty() || !source) return;
  Renderer* r = currentRenderer();
  const std::vector<Texture2D*> waiting = drawing_;
  for (Texture2D* tex : waiting) {
    auto it = std::find(drawing_.begin(), drawing_.end(), tex);  // (a replay may do another's first)
    if (tex != source && it != drawing_.end() && tex->pendingDrawing_->drawsFrom(source)) tex->finishDecoding(r);
  }
}

void TextureCache::finishAllDecodes() {
  PictureDecodes::instance().drain();
  collectDecoded(-1);
  Renderer* r = currentRenderer();
  while (!drawing_.empty()) drawing_.front()->finishDecoding(r);
}

Texture2D::FileStamp Texture2D::FileStamp::of(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileStamp();
  return of(st);
}

Texture2D::FileStamp Texture2D::FileStamp::of(const struct stat& st) {
  FileStamp s;
  s.device = static_cast<unsigned long long>(st.st_dev);
  s.inode = st.st_ino;
  s.size = static_cast<unsigned long long>(st.st_size);
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
  return s;
}

Texture2D* TextureCache::takeBack(const std::string& key, const std::string& full) {
  auto it = purged_.find(key);
  if (it == purged_.end()) return nullptr;
  Texture2D* tex = it->second;
  Renderer* r = currentRenderer();
  const Renderer* owner = r && r->drawsPixels() ? r : nullptr;
  // A picture still decoding goes to whichever renderer draws it first.
  if ((tex->backendOwner != owner && !tex->isDecoding()) || PictureSaves::isPending(full) || !(Texture2D::FileStamp::of(full) == tex->stamp_))
    return nullptr;
  purged_.erase(it);
  tex->purged_ = false;
  tex->retain();
  cache_[key] = tex;
  return tex;
}

void TextureCache::unlist(Texture2D* tex) {
  if (!tex->listed_) return;
  tex->listed_ = false;
  decoding_.erase(std::find(decoding_.begin(), decoding_.end(), tex));
}

void TextureCache::textureGone(Texture2D* tex) {
  unlist(tex);
  if (!tex->purged_) return;
  for (auto it = purged_.begin(); it != purged_.end(); ++it) {
    if (it->second == tex) {
      purged_.erase(it);
      return;
    }
  }
}

Texture2D* TextureCache::addImage(const std::string& nameOrPath) {
  FileUtils* fu = FileUtils::getInstance();
  // A name resolves to its file's full path, so a name and its full path share one texture. A
  // missing (or refused) name keeps its placeholder under the name itself.
  const std::string full = nameOrPath.empty() ? std::string() : fu->fullPathForFilename(nameOrPath);
  const std::string& key = full.empty() ? nameOrPath : full;
  auto it = cache_.find(key);
  // A placeholder is served again while its file is still missing, or while the file that failed to
  // decode has not been given another chance by a purge; a file that appears is read at once.
  if (it != cache_.end() && (!it->second->isPlaceholder() || full.empty() || undecodable_.count(key)))
    return it->second;

  Texture2D* tex = nullptr;
  std::string why;
  if (full.empty()) {
    logOnce("image:" + nameOrPath, "image '%s' is missing; using a placeholder", nameOrPath.c_str());
    tex = makePlaceholder(nameOrPath);
  } else if (Texture2D* again = takeBack(key, full)) {
    return again;
  } else {
    tex = fromFile(nameOrPath, key, full, why);
    if (!tex) {
      logOnce("image:" + nameOrPath, "image '%s' is unreadable (%s); using a placeholder", nameOrPath.c_str(),
              why.empty() ? "no texture" : why.c_str());
      tex = makePlaceholder(nameOrPath);
      undecodable_.insert(key);
    }
  }
  if (!tex) return nullptr;
  tex->retain();
  if (it != cache_.end()) {
    it->second->release();
    it->second = tex;
  } else {
    cache_.emplace(key, tex);
  }
  return tex;
}

namespace {
// The picture file at `path`, opened once (never waited on: FileUtils::openPlainFile), what the file
// system says of it and its first bytes: its descriptor, or -1 with `why`.
int openPicture(const std::string& path, uint8_t (&head)[Image::kHeaderBytes], size_t& got, Texture2D::FileStamp& stamp,
                std::string& why) {
  struct stat st {};
  const int fd = FileUtils::openPlainFile(path, st, &why);
  if (fd < 0) return -1;
  stamp = Texture2D::FileStamp::of(st);
  const ssize_t n = readHead(fd, head);
  if (n < 0) {
    ::close(fd);
    why = "cannot be read";
    return -1;
  }
  got = size_t(n);
  return fd;
}
}  // namespace

// The texture of a file that exists: a picture being saved (or lately saved) from memory, else its
// header read now (the size) and the rest of the file read and decoded on the pool. Null when the
// file cannot be opened, is not a plain file or its header is not a picture's (or larger than the
// renderer can hold), and with no workers when the picture does not decode; `why` says why.
Texture2D* TextureCache::fromFile(const std::string& nameOrPath, const std::string& key, const std::string& full,
                                  std::string& why) {
  Renderer* r = currentRenderer();
  const int maxSide = r ? r->maxTextureSize() : Image::kMaxSide;
  Image img;
  Texture2D* tex = nullptr;
  if (PictureSaves::pendingPicture(full, img)) {
    const Texture2D::FileStamp stamp = Texture2D::FileStamp::of(full);
    img.premultiply();
    tex = Texture2D::createWithImage(img, nameOrPath);
    if (tex && !PictureSaves::isPending(full)) tex->stamp_ = stamp;
    return tex;
  }
  uint8_t head[Image::kHeaderBytes];
  size_t got = 0;
  Texture2D::FileStamp stamp;
  const int fd = openPicture(full, head, got, stamp, why);
  if (fd < 0) return nullptr;
  int w = 0, h = 0;
  if (!Image::readPngHeader(head, got, stamp.size, w, h, maxSide, &why)) {
    ::close(fd);
    return nullptr;
  }
  // The decode reads the rest from this descriptor: the name is not opened again.
  tex = fromDecode(PictureDecodes::instance().submit(full, fd, stamp, w, h, maxSide), nameOrPath, w, h, why);
  if (tex) {
    tex->stamp_ = stamp;
    tex->key_ = key;
  }
  return tex;
}

// The texture of a request: made at once from its picture when it is done already (no workers), else
// w x h with its pixels to come. Null when it is done and failed (`why` says why).
Texture2D* TextureCache::fromDecode(std::shared_ptr<PictureDecode> d, const std::string& name, int w, int h,
                                    std::string& why) {
  if (PictureDecodes::instance().isDone(d)) {
    if (!d->ok) {
      why = d->why;
      return nullptr;
    }
    return Texture2D::createWithImage(d->picture, name);
  }
  auto* tex = new (std::nothrow) Texture2D();
  if (!tex) return nullptr;
  tex->w_ = w;
  tex->h_ = h;
  tex->name_ = name;
  tex->decoding_ = std::move(d);
  tex->listed_ = true;
  decoding_.push_back(tex);
  tex->autorelease();
  return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& nameOrPath) const {
  auto it = cache_.find(nameOrPath);
  if (it != cache_.end()) return it->second;
  const std::string full = nameOrPath.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(nameOrPath);
  if (full.empty()) return nullptr;
  it = cache_.find(full);
  return it == cache_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
  // Skeletons nothing shows hold their page pictures: they go first, so their pictures can go too.
  SkeletonData::forgetUnusedLoadedFiles();
  undecodable_.clear();
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second->getReferenceCount() == 1) {
      it->second->release();
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& nameOrPath) {
  if (nameOrPath.empty()) return;
  const std::string full = FileUtils::getInstance()->fullPathForFilename(nameOrPath);
  forget(nameOrPath);
  if (!full.empty() && full != nameOrPath) forget(full);
}

void TextureCache::forget(const std::string& key) {
  undecodable_.erase(key);  // a picture saved anew under this name is read again
  auto held = purged_.find(key);
  if (held != purged_.end()) {
    held->second->purged_ = false;
    purged_.erase(held);
  }
  auto it = cache_.find(key);
  if (it == cache_.end()) return;
  Texture2D* tex = it->second;
  cache_.erase(it);
  tex->release();
}

void TextureCache::removeAllTextures() {
  SkeletonData::forgetUnusedLoadedFiles();
  // Swap first: releasing a texture may run code that looks at the cache.
  undecodable_.clear();
  std::map<std::string, Texture2D*> old;
  old.swap(cache_);
  for (auto& kv : old) {
    Texture2D* tex = kv.second;
    // Still held by a node: remembered, so a load of the unchanged file takes it back.
    if (tex->getReferenceCount() > 1 && !tex->isPlaceholder() && tex->stamp_.mtimeNs >= 0) {
      auto prev = purged_.find(kv.first);
      if (prev != purged_.end() && prev->second != tex) prev->second->purged_ = false;
      purged_[kv.first] = tex;
      tex->purged_ = true;
    }
    tex->release();
  }
}

// The placeholder's picture (premultiplied): see TextureCache::makePlaceholder.
Image placeholderPicture(const std::string& name) {
  constexpr int kSide = 64;
  const uint32_t h = fnv1a(name);
  const Color4B fill = hueColor(float(h % 360));
  const Color4B edge(uint8_t(fill.r / 2), uint8_t(fill.g / 2), uint8_t(fill.b / 2), 255);
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      bool border = x < 2 || y < 2 || x >= kSide - 2 || y >= kSide - 2;
      const Color4B& c = border ? edge : fill;
      uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
  }
  // The name in white, wrapped to the picture's width and centred; what does not fit is cut off.
  TextStyle style;
  style.color = Color4B::WHITE;
  style.maxLineWidth = kSide - 6;
  style.hAlign = HAlign::CENTER;
  Image text;
  if (!name.empty() && rasterizeText(name, "", 10, style, text) && text.width() > 0 && text.height() > 0) {
    const int ox = (kSide - text.width()) / 2;
    const int oy = std::max(3, (kSide - text.height()) / 2);
    const auto& tp = text.pixels();
    for (int y = 0; y < text.height(); ++y) {
      int dy = oy + y;
      if (dy < 2 || dy >= kSide - 2) continue;
      for (int x = 0; x < text.width(); ++x) {
        int dx = ox + x;
        if (dx < 2 || dx >= kSide - 2) continue;
        const uint8_t* s = &tp[(size_t(y) * text.width() + x) * 4];
        uint8_t* d = &px[(size_t(dy) * kSide + dx) * 4];
        unsigned inv = 255u - s[3];  // premultiplied source over an opaque background
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(s[c] + (d[c] * inv + 127) / 255);
      }
    }
  }
  Image img;
  img.initWithRgba(kSide, kSide, std::move(px), true);
  return img;
}

// Its name's text takes a while to lay out and paint: done when its pixels are first needed, or at a
// frame's start in the upload budget (collectDecoded), as a decoded picture is uploaded.
Texture2D* TextureCache::makePlaceholder(const std::string& name) {
  std::string why;
  Texture2D* tex = getInstance()->fromDecode(PictureDecodes::instance().submitPlaceholder(name), name, 64, 64, why);
  if (tex) tex->placeholder_ = true;
  return tex;
}

// A picture whose header was sound but whose pixels were not: the placeholder, stretched to the size
// its header gave (which every node has used since), no longer served after a purge. Where the
// memory for that stretch cannot be had it gets no pixels, and draws nothing.
void Texture2D::becomePlaceholder(Renderer* r) {
  placeholder_ = true;
  opaque_ = true;
  TextureCache* cache = TextureCache::getInstance();
  auto it = cache->cache_.find(key_);
  if (it != cache->cache_.end() && it->second == this) cache->undecodable_.insert(key_);
  if (!r || !r->drawsPixels()) return;
  const Image small = placeholderPicture(name_);
  const int sw = small.width(), sh = small.height();
  std::vector<uint8_t> px;
  try {
    px.resize(size_t(w_) * size_t(h_) * 4);
  } catch (const std::bad_alloc&) {
    return;  // no memory for its pixels either (a picture too large for it): it shows nothing
  }
  for (int y = 0; y < h_; ++y) {
    const uint8_t* row = small.pixels().data() + size_t(int64_t(y) * sh / h_) * size_t(sw) * 4;
    uint8_t* out = px.data() + size_t(y) * size_t(w_) * 4;
    for (int x = 0; x < w_; ++x) std::memcpy(out + size_t(x) * 4, row + size_t(int64_t(x) * sw / w_) * 4, 4);
  }
  LoadTimer timer(&PictureLoadTimes::uploads, &PictureLoadTimes::uploadMs);
  r->uploadTexture(*this, px.data());
}



}  // namespace qb
