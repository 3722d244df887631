// Fuzzes PNG bytes -> Image -> texture: libpng decoding with our transforms and size bound, the
// premultiply pass, texture creation (no renderer, so nothing is uploaded) and re-encoding. The
// header check the texture cache makes of a file's first bytes before a decode must pass every
// picture that decodes, with its size (else a good picture would be refused, or sized wrong until
// its pixels came).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qb/log.h"
#include "qb/ref.h"
#include "qb/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    qb::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;

  int headerW = 0, headerH = 0;
  const bool header = qb::Image::readPngHeader(data, std::min(size, qb::Image::kHeaderBytes), size, headerW, headerH);
  qb::Image img;
  if (!img.initWithPngData(data, size)) {
    if (img.width() != 0 || img.height() != 0 || !img.pixels().empty()) std::abort();
    return 0;
  }
  if (img.width() <= 0 || img.height() <= 0 || img.width() > qb::Image::kMaxSide ||
      img.height() > qb::Image::kMaxSide ||
      img.pixels().size() != size_t(img.width()) * size_t(img.height()) * 4) {
    std::abort();
  }
  if (!header || headerW != img.width() || headerH != img.height()) std::abort();
  img.premultiply();
  qb::Texture2D* tex = qb::Texture2D::createWithImage(img, "fuzz");
  if (!tex || tex->getPixelsWide() != img.width() || tex->getPixelsHigh() != img.height()) std::abort();
  // Small pictures also go back out through the encoder and must decode to the same size.
  if (size_t(img.width()) * size_t(img.height()) <= 4096) {
    std::vector<uint8_t> png;
    if (!qb::encodePng(img.width(), img.height(), img.pixels().data(), png)) std::abort();
    qb::Image again;
    if (!again.initWithPngData(png.data(), png.size()) || again.width() != img.width()) std::abort();
  }
  qb::AutoreleasePool::instance().drain();
  return 0;
}
