// The engine tests' renderer that needs no GL: it keeps every draw call (texture, vertices copied,
// indices, blend) and every stencil mode asked for, and accepts everything else. `pixels` makes it
// claim to draw pixels (it still reads none back); with `keep` off it only counts the draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qb/renderer.h"

namespace qb::test {

class RecordingRenderer : public Renderer {
 public:
  struct Draw {
    const Texture2D* tex;
    std::vector<Vertex> verts;
    std::vector<uint16_t> indices;
    BlendFunc blend;
  };
  std::vector<Draw> draws;
  std::vector<StencilMode> stencil;
  bool pixels = false;
  bool keep = true;
  size_t drawCalls = 0, vertexTotal = 0;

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
  void drawTriangles(const Texture2D* tex, const Vertex* v, size_t nv, const uint16_t* idx, size_t ni,
                     BlendFunc blend) override {
    ++drawCalls;
    vertexTotal += nv;
    if (keep) draws.push_back({tex, std::vector<Vertex>(v, v + nv), std::vector<uint16_t>(idx, idx + ni), blend});
  }
  void flush() override {}
  void setStencil(StencilMode mode, int, float) override { stencil.push_back(mode); }
  bool readPixels(int, int, int, int, std::vector<uint8_t>&) override { return false; }
};

}  // namespace qb::test
