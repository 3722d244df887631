// Drawing kept to be done later: what a node's visit asked of a renderer (draws with their vertices
// copied and their textures held, stencil changes, targets, clears, flushes), replayed in the same
// order into a renderer, which then sees exactly the calls the visit would have made. Resources a
// visit asks for (uploads, render-target storage, filters) go to the real renderer at once. A render
// texture drawn into while pictures are still decoding keeps its drawing so (RenderTexture::drawNode)
// until they are all there; drawing kept for a coming frame (RenderTexture::drawNodeLater) also
// until a frame after the one it was kept (or added to) in, in which no render target it draws from
// was drawn into.
#pragma once

#include <cstdint>
#include <vector>

#include "qb/ref.h"
#include "qb/renderer.h"

namespace qb {

// The director's frame now, counted from one, as a stamp of the frame something was drawn or kept
// in (0: never).
uint64_t frameStamp();

class DrawingRecord final : public Renderer {
 public:
  explicit DrawingRecord(Renderer& real, bool forAComingFrame = false) : real_(real) {
    if (forAComingFrame) keepForAComingFrame();
  }

  bool drawsPixels() const override { return true; }
  void uploadTexture(Texture2D& tex, const uint8_t* rgba) override { real_.uploadTexture(tex, rgba); }
  void releaseTexture(Texture2D& tex) override { real_.releaseTexture(tex); }
  void setTextureFilter(Texture2D& tex, bool linear) override { real_.setTextureFilter(tex, linear); }
  void createRenderTarget(Texture2D& tex) override { real_.createRenderTarget(tex); }
  int maxTextureSize() const override { return real_.maxTextureSize(); }
  void beginFrame(int, int, Color4F) override {}
  void endFrame() override {}
  void pushTarget(Texture2D& tex) override;
  void popTarget() override;
  void clearTarget(Color4F color, bool clearStencil) override;
  void drawTriangles(const Texture2D* tex, const Vertex* verts, size_t vertexCount, const uint16_t* indices,
                     size_t indexCount, BlendFunc blend) override;
  void flush() override;
  void setStencil(StencilMode mode, int level, float alphaThreshold) override;
  bool readPixels(int, int, int, int, std::vector<uint8_t>& out) override {
    out.clear();
    return false;
  }

  bool empty() const { return ops_.empty(); }
  // Every picture it draws is decoded and uploaded, and every render target it draws from is
  // complete (and, kept for a coming frame, this is such a frame: see above): a replay waits for
  // nothing.
  bool ready() const;
  // Kept (or added to) in this frame for a coming one.
  void keepForAComingFrame();
  bool forAComingFrame() const { return keptInFrame_ != 0; }
  // One of its draws is of `tex`'s picture.
  bool drawsFrom(const Texture2D* tex) const;
  // Makes the same calls on `r`, in order.
  void replay(Renderer& r) const;

 private:
  struct Op {
    enum class Kind { Draw, Flush, Stencil, Push, Pop, Clear };
    explicit Op(Kind k) : kind(k) {}
    Kind kind;
    RefPtr<Texture2D> tex;  // drawn, or the target pushed
    std::vector<Vertex> verts;
    std::vector<uint16_t> indices;
    BlendFunc blend;
    StencilMode mode = StencilMode::Off;
    int level = 0;
    float threshold = 0;
    Color4F colour;
    bool clearStencil = false;
  };
  Renderer& real_;
  uint64_t keptInFrame_ = 0;  // for a coming frame: the frameStamp() it was last kept in
  std::vector<Op> ops_;
};

}  // namespace qb
