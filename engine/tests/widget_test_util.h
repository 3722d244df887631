// Helpers for the widget and text tests: the recording renderer (recording_renderer.h) and a
// throw-away asset folder filled with plain PNG pictures of chosen sizes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qb/renderer.h"
#include "qb/texture.h"
#include "recording_renderer.h"

namespace qb::test {

// A temporary folder of pictures; removed when the object goes.
class PictureFolder {
 public:
  PictureFolder() {
    char tmpl[] = "/tmp/qb_widgets_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made) dir_ = made;
  }
  ~PictureFolder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  // A w x h picture, the upper half `top` and the lower half `bottom` (straight alpha).
  void add(const std::string& name, int w, int h, Color4B top = Color4B::WHITE, Color4B bottom = Color4B::WHITE) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Color4B c = y < h / 2 ? top : bottom;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
      }
    Image img;
    img.initWithRgba(w, h, std::move(px), false);
    ASSERT_TRUE(img.saveToPng(dir_ + "/" + name)) << name;
  }

 private:
  std::string dir_;
};

}  // namespace qb::test
