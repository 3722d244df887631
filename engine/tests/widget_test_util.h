// Helpers for the widget and text tests: a renderer that records what nodes ask it to draw, and
// a throw-away asset folder filled with plain PNG pictures of chosen sizes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qb/renderer.h"
#include "qb/texture.h"

namespace qb::test {

class RecordingRenderer : public Renderer {
 public:
  struct Draw {
    const Texture2D* tex;
    std::vector<Vertex> verts;
    std::vector<uint16_t> idx;
    BlendFunc blend;
  };
  std::vector<Draw> draws;
  std::vector<StencilMode> stencil;
  bool pixels = false;

  bool drawsPixels() const override { return pixels; }
  void uploadTexture(Texture2D&, const uint8_t*) override {}
  void releaseTexture(Texture2D&) override {}
  void setTextureFilter(Texture2D&, bool) override {}
  void createRenderTarget(Texture2D&) override {}
  void beginFrame(int, int, Color4F) override {}
  void endFrame() override {}
  void pushTarget(Texture2D&) override {}
  void popTarget() override {}
  void clearTarget(Color4F, bool) override {}
  void drawTriangles(const Texture2D* tex, const Vertex* v, size_t n, const uint16_t* idx, size_t ni,
                     BlendFunc blend) override {
    draws.push_back({tex, std::vector<Vertex>(v, v + n), std::vector<uint16_t>(idx, idx + ni), blend});
  }
  void flush() override {}
  void setStencil(StencilMode mode, int, float) override { stencil.push_back(mode); }
  bool readPixels(int, int, int, int, std::vector<uint8_t>&) override { return false; }
};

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
