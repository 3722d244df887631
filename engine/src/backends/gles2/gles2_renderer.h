// The OpenGL ES 2 renderer. It needs a current GLES 2 context (an SDL window's or the headless EGL
// one) and draws the screen into `screenFbo` (0 = the window's own framebuffer). Vertices arrive in
// target space; each target gets an orthographic projection of its own (the design size for the
// screen, the texture's pixels for a render texture). Consecutive draws with the same texture, blend
// function and stencil state go out as one draw call. Render targets are framebuffer objects with a
// colour texture and a stencil buffer, so clipping works inside them too. Clipping levels use one
// stencil bit each (up to 8 nested levels; deeper ones draw unclipped, with a log line). A stencil
// buffer of ours, or of a host's framebuffer object, is attached only while a clipping level is in
// use: a software rasteriser otherwise carries it with every pixel. Depth is never tested; it is
// cleared along with the stencil so the driver need not keep it. Render targets are BGRA where the
// driver draws into it (the same pixels, fewer byte shuffles for a software rasteriser). A fully
// opaque picture (or plain colour) drawn at full opacity with an "over" blend is drawn without
// blending, and a batch whose vertices are all white skips the colour in its shader: the same
// pixels for less work.
#pragma once

#include <cstdint>
#include <memory>

#include "qb/renderer.h"

namespace qb {

class GLES2Renderer : public Renderer {
 public:
  // Null (with a log line) when the shaders cannot be built, e.g. no current context.
  static std::unique_ptr<GLES2Renderer> create(uint32_t screenFbo, int fbWidth, int fbHeight);
  ~GLES2Renderer() override;

  // Where the screen draws and its size in pixels (a window's drawable size after a resize).
  virtual void setScreenFramebuffer(uint32_t fbo, int fbWidth, int fbHeight) = 0;
  // Draw calls issued since the last beginFrame (for benchmarks and batching tests).
  virtual int drawCallsThisFrame() const = 0;
  // Of those, the ones drawn without blending (opaque pictures, see above).
  virtual int unblendedDrawCallsThisFrame() const = 0;
  // The storage of render targets of w x h kept for new ones of that size (given back, or kept
  // aside on request), for tests and benchmarks.
  virtual int spareTargets(int w, int h) const = 0;
  // Tests: blend every draw as asked, to compare the pixels with and without the opaque shortcut.
  virtual void setOpaqueShortcut(bool on) = 0;

 protected:
  GLES2Renderer() = default;
};

}  // namespace qb
