/*
 * Sets up OpenGL ES 2 without a window and draws into an offscreen framebuffer that can be read
 * back. init() works in a fixed order: display, configuration, context, a pbuffer if the platform
 * needs one, then the framebuffer, which requires the context to be current. Each EGL handle is
 * stored in its member as soon as it exists, so the destructor can release a half-finished setup.
 * The later operations make the context current themselves and leave it so.
 */
#include "egl/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>

#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/texture.h"

namespace qb {
namespace {

// Matches whole names in the space-separated list. A plain substring search would also accept a
// longer name that merely starts or ends with the one asked for.
bool clientHasExtension(const char* name) {
  // Asking without a display returns the client extensions, or null where EGL does not support
  // such a query.
  const char* all = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!all) return false;
  const size_t n = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

// Returns an initialised display, or EGL_NO_DISPLAY. If any step of the surfaceless path fails,
// the default display is tried; `surfaceless` tells the caller whether a pbuffer is needed.
EGLDisplay openDisplay(bool& surfaceless) {
  surfaceless = false;
  if (clientHasExtension("EGL_MESA_platform_surfaceless") && clientHasExtension("EGL_EXT_platform_base")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
        surfaceless = true;
        return d;
      }
    }
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
  return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::create(int width, int height) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // LeakSanitizer's check stops and scans every thread of the process, and the program runs it once
  // its own threads have ended; ThreadSanitizer cannot see the driver's own locks. Sanitizer builds
  // draw on the calling thread only (llvmpipe without worker threads, no shader-cache writer)
  // unless told otherwise.
  setenv("LP_NUM_THREADS", "0", 0);
  // The final 0 keeps a value already present in the environment. Both variables are set before
  // init() makes its first EGL call.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
#endif
  std::unique_ptr<EglContext> c(new EglContext());
  // On failure the unique_ptr destroys the object, which frees whatever init() had created so far.
  if (!c->init(width, height)) return nullptr;
  return c;
}

bool EglContext::init(int w, int h) {
  w_ = w;
  h_ = h;
  bool surfaceless = false;
  EGLDisplay dpy = openDisplay(surfaceless);
  if (dpy == EGL_NO_DISPLAY) {
    log("headless GL: no EGL display is available");
    return false;
  }
  display_ = dpy;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    log("headless GL: EGL has no OpenGL ES");
    return false;
  }
  // The colour, depth and stencil sizes are minimums. A surface type of 0 asks for no kind of
  // surface, since the surfaceless platform has no pbuffer to demand.
  const EGLint attrs[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                          EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_SAMPLES, 0,
                          EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                          EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(dpy, attrs, &config, 1, &count) || count < 1) {
    log("headless GL: no RGBA8 / depth 24 / stencil 8 configuration");
    return false;
  }
  const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttrs);
  if (ctx == EGL_NO_CONTEXT) {
    log("headless GL: cannot create an OpenGL ES 2 context (0x%x)", eglGetError());
    return false;
  }
  context_ = ctx;
  if (!surfaceless) {
    // One pixel is enough: the surface only lets the context become current, and drawing goes to
    // the framebuffer object.
    const EGLint pb[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(dpy, config, pb);
    if (s == EGL_NO_SURFACE) {
      log("headless GL: cannot create a pbuffer (0x%x)", eglGetError());
      return false;
    }
    surface_ = s;
  }
  if (!makeCurrent()) {
    log("headless GL: cannot make the context current (0x%x)", eglGetError());
    return false;
  }

  // The screen: a colour texture (BGRA where the driver renders to it, as the renderer stores its
  // pictures) with a stencil buffer (stencil-only where it completes the frame), the design size.
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const bool bgra = ext && std::strstr(ext, "GL_EXT_texture_format_BGRA8888");
  const bool packed = ext && std::strstr(ext, "GL_OES_packed_depth_stencil");
  glGenTextures(1, &colour_);
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &depthStencil_);
  bool complete = false;
  // With both extensions the attempts are BGRA with stencil only, BGRA with packed depth/stencil,
  // RGBA with stencil only, RGBA with packed. Without BGRA the first two use RGBA as well; without
  // the packed format each attempt is stencil only. The same three GL objects are given new
  // storage each time.
  for (int attempt = 0; attempt < 4 && !complete; ++attempt) {
    const bool useBgra = bgra && attempt < 2;
    const bool stencilOnly = attempt % 2 == 0 || !packed;
    const GLenum format = useBgra ? GLenum(GL_BGRA_EXT) : GLenum(GL_RGBA);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, stencilOnly ? GLenum(GL_STENCIL_INDEX8) : GLenum(GL_DEPTH24_STENCIL8_OES), w, h);
    // Passing 0 matters on the third attempt: it takes off the depth attachment that a packed
    // second attempt left behind.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencilOnly ? 0 : depthStencil_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Errors from a rejected format are drained here, or a later glGetError() check would report
    // them as its own.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  if (!complete) {
    log("headless GL: the offscreen frame is incomplete");
    return false;
  }
  glClearColor(0, 0, 0, 1);
  glClearStencil(0);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

EglContext::~EglContext() {
  auto dpy = static_cast<EGLDisplay>(display_);
  if (!dpy) return;
  // GL objects can be deleted only while their context is current, so this comes before the
  // context is unbound and destroyed.
  if (context_ && makeCurrent()) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
  }
  // EGL puts off destroying a context or surface that is still current, so both are released
  // first.
  eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface_) eglDestroySurface(dpy, static_cast<EGLSurface>(surface_));
  if (context_) eglDestroyContext(dpy, static_cast<EGLContext>(context_));
  // The display is left initialised: it is one per process (a later context reuses it), and
  // terminating it makes Mesa unload its driver with a few allocations still held.
  eglReleaseThread();
}

bool EglContext::makeCurrent() {
  // Without a pbuffer the context is bound with no surface at all.
  auto s = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), s, s, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

std::unique_ptr<GLES2Renderer> EglContext::makeRenderer() {
  if (!makeCurrent()) return nullptr;
  return GLES2Renderer::create(fbo_, w_, h_);
}

void EglContext::finish() {
  if (makeCurrent()) glFinish();
}

bool EglContext::readFrame(std::vector<uint8_t>& out) {
  out.clear();
  if (!makeCurrent()) return false;
  GLint previous = 0;
  // The caller may be drawing into another framebuffer, so its binding is saved and put back after
  // the read.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  std::vector<uint8_t> bottomUp(size_t(w_) * size_t(h_) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  if (glGetError() != GL_NO_ERROR) return false;
  out.resize(bottomUp.size());
  const size_t row = size_t(w_) * 4;
  // GL returns the bottom row first. With a height of 768, output row 0 is copied from row 767 and
  // output row 767 from row 0.
  for (int r = 0; r < h_; ++r) std::memcpy(&out[size_t(r) * row], &bottomUp[size_t(h_ - 1 - r) * row], row);
  return true;
}

bool EglContext::saveFrame(const std::string& fullPath) {
  std::vector<uint8_t> px;
  if (!readFrame(px)) {
    log("cannot read the frame back for %s", fullPath.c_str());
    return false;
  }
  Image img;
  img.initWithRgba(w_, h_, std::move(px), true);
  // Fast compression: a shot's size matters less than the time it takes.
  if (!img.saveToPng(fullPath, 1)) {
    log("cannot save the frame as %s", fullPath.c_str());
    return false;
  }
  return true;
}

}  // namespace qb
