// A headless OpenGL ES 2 context: EGL on Mesa's surfaceless platform (no display needed), or the
// default display with a small pbuffer where that platform is missing. RGBA 8-8-8-8, depth 24,
// stencil 8, no multisampling. The screen is an offscreen framebuffer of the design size, so a frame
// can be read back and saved (`shot NAME`). create() returns null with a log line when no EGL or
// GLES 2 is available, so tests can skip.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gles2/gles2_renderer.h"

namespace qb {

class EglContext {
 public:
  static std::unique_ptr<EglContext> create(int width = 1024, int height = 768);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool makeCurrent();
  int width() const { return w_; }
  int height() const { return h_; }
  // A renderer whose screen is this context's offscreen frame. Destroy it before the context.
  std::unique_ptr<GLES2Renderer> makeRenderer();
  // Waits until everything drawn so far is finished (for timings).
  void finish();
  // The offscreen frame's pixels (RGBA8, top row first), as last drawn.
  bool readFrame(std::vector<uint8_t>& rgbaTopDown);
  // Writes the frame as a PNG (atomically, un-premultiplied); false with a log line on failure.
  bool saveFrame(const std::string& fullPath);

 private:
  EglContext() = default;
  bool init(int w, int h);

  void* display_ = nullptr;  // EGLDisplay
  void* context_ = nullptr;  // EGLContext
  void* surface_ = nullptr;  // EGLSurface (the pbuffer fallback only)
  uint32_t fbo_ = 0, colour_ = 0, depthStencil_ = 0;
  int w_ = 0, h_ = 0;
};

}  // namespace qb
