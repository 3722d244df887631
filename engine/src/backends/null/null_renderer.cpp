// The renderer that draws nothing: logic runs and unit tests that need no pixels. Textures keep
// their sizes (the core sets them), so hit boxes behave exactly as with a real renderer.
#include "qb/renderer.h"

namespace qb {
namespace {

class NullRenderer final : public Renderer {
 public:
  bool drawsPixels() const override { return false; }
  void uploadTexture(Texture2D&, const uint8_t*) override {}
  void releaseTexture(Texture2D&) override {}
  void setTextureFilter(Texture2D&, bool) override {}
  void createRenderTarget(Texture2D&) override {}
  void beginFrame(int, int, Color4F) override {}
  void endFrame() override {}
  void pushTarget(Texture2D&) override {}
  void popTarget() override {}
  void clearTarget(Color4F, bool) override {}
  void drawTriangles(const Texture2D*, const Vertex*, size_t, const uint16_t*, size_t, BlendFunc) override {}
  void flush() override {}
  void setStencil(StencilMode, int, float) override {}
  bool readPixels(int, int, int, int, std::vector<uint8_t>& out) override {
    out.clear();
    return false;
  }
};

}  // namespace

std::unique_ptr<Renderer> makeNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace qb
