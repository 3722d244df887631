// What the scene graph asks of a renderer. The core draws through this interface only; the OpenGL ES 2
// renderer implements it, and the null renderer (runs with no graphics) accepts every call and draws
// nothing. Vertices arrive already transformed into the current target's pixel space (the window's
// design space for the screen, texture pixels for a render texture), colours premultiplied.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qb/texture.h"
#include "qb/types.h"

namespace qb {

struct Vertex {
  float x, y;        // position in target space
  Color4B color;     // premultiplied tint and opacity
  float u, v;        // texture coordinates (0..1, v = 0 at the first row of the image)
};

// Stencil use of a clipping node: write the stencil's shape (pixels whose alpha exceeds the
// threshold) at `level`, then draw the content only where the stencil is at least `level`.
// WriteInverted marks everything except the shape (an inverted clipping node).
enum class StencilMode { Off, Write, Test, WriteInverted };

class Renderer {
 public:
  virtual ~Renderer() = default;

  // False for the null renderer: nothing is drawn and no pixels can be read back.
  virtual bool drawsPixels() const = 0;

  // Texture storage. Pixels are RGBA8, premultiplied, first row = top of the image.
  virtual void uploadTexture(Texture2D& tex, const uint8_t* rgba) = 0;
  virtual void releaseTexture(Texture2D& tex) = 0;
  virtual void setTextureFilter(Texture2D& tex, bool linear) = 0;
  // An empty RGBA8 texture that can be drawn into (a render texture's picture), with a stencil.
  virtual void createRenderTarget(Texture2D& tex) = 0;
  // Sees that the storage of `count` render targets of w x h is kept aside for new targets of that
  // size: storage of that size kept already counts, and at most one more is made (allocated and
  // cleared) per call, so that a caller can spread the making over frames. True when it made one;
  // false when there are enough, or the size is not one a target can have, or it keeps no storage.
  virtual bool keepTargetStorage(int w, int h, int count) { return false; }
  // The largest texture side it can hold (the engine's own bound when it holds no pictures).
  virtual int maxTextureSize() const { return Image::kMaxSide; }

  // Frame and target control. The screen is the default target (the design size in points).
  virtual void beginFrame(int width, int height, Color4F clear) = 0;
  virtual void endFrame() = 0;
  // Makes `tex` (created by createRenderTarget) the target until the matching popTarget.
  virtual void pushTarget(Texture2D& tex) = 0;
  virtual void popTarget() = 0;
  virtual void clearTarget(Color4F color, bool clearStencil) = 0;

  // Draws indexed triangles; tex may be null (plain colour). Consecutive draws with the same texture,
  // blend function and stencil state may be batched; `flush()` carries them out at once.
  virtual void drawTriangles(const Texture2D* tex, const Vertex* verts, size_t vertexCount,
                             const uint16_t* indices, size_t indexCount, BlendFunc blend) = 0;
  virtual void flush() = 0;

  virtual void setStencil(StencilMode mode, int level, float alphaThreshold) = 0;

  // Reads the current target's pixels (RGBA8, first row = top); false when nothing is drawn.
  virtual bool readPixels(int x, int y, int w, int h, std::vector<uint8_t>& rgbaTopDown) = 0;

  // A draw of a picture still decoding (Texture2D::isDecoding) waits for its pixels
  // (Texture2D::finishDecoding), unless it may leave the picture out: the screen's frame may
  // (Director::drawFrame), so such a picture is missing from that frame and drawn from the frame its
  // pixels are uploaded in; a backend counts each draw it leaves out (noteLeftOut), so that a node
  // can leave out what goes with it (a clipping node's content, when its shape is not all there).
  // Drawing whose pixels are kept (a render texture) waits even then, between pushPictureWait() and
  // popPictureWait() (they nest).
  bool leavesOutDecoding() const { return leaveOut_ && waits_ == 0; }
  void setLeavesOutDecoding(bool on) { leaveOut_ = on; }
  void pushPictureWait() { ++waits_; }
  void popPictureWait() {
    if (waits_ > 0) --waits_;
  }
  unsigned leftOutDraws() const { return leftOut_; }
  void noteLeftOut() { ++leftOut_; }

 private:
  bool leaveOut_ = false;
  int waits_ = 0;
  unsigned leftOut_ = 0;
};

// The renderer that draws nothing: for logic runs and unit tests without a GL context.
std::unique_ptr<Renderer> makeNullRenderer();

}  // namespace qb
