#include "gles2/gles2_renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "qb/log.h"
#include "qb/texture.h"

namespace qb {
namespace {

constexpr int kMaxStencilLevels = 8;
constexpr size_t kMaxBatchVertices = 65535;  // 16-bit indices
// Render targets given back are kept for a new one of the same size: allocating the storage of a
// window-sized target costs milliseconds (the driver zeroes fresh memory), reusing it nothing. The
// newest few are kept; storage kept aside on request (keepTargetStorage) stays until it is taken.
constexpr size_t kMaxSpareTargets = 4;

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform vec4 u_proj;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
  v_color = a_color;
  v_uv = a_uv;
}
)";

const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_uv;
uniform sampler2D u_tex;
void main() { gl_FragColor = texture2D(u_tex, v_uv) * v_color; }
)";

// Pictures drawn untinted at full opacity (every vertex white): the colour is not interpolated nor
// multiplied, which a software rasteriser pays for with every pixel; the pixels are the same.
const char* kPlainFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_uv;
uniform sampler2D u_tex;
void main() { gl_FragColor = texture2D(u_tex, v_uv); }
)";

// The stencil shape: only fragments whose alpha exceeds the threshold mark the stencil.
const char* kStencilFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_uv;
uniform sampler2D u_tex;
uniform float u_threshold;
void main() {
  vec4 c = texture2D(u_tex, v_uv) * v_color;
  if (c.a <= u_threshold) discard;
  gl_FragColor = c;
}
)";

struct Program {
  GLuint id = 0;
  GLint proj = -1, tex = -1, threshold = -1;
};

GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  if (!s) return 0;
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char msg[512] = {};
    glGetShaderInfoLog(s, sizeof msg, nullptr, msg);
    log("GLES2 shader does not compile: %s", msg);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool link(Program& p, const char* fs) {
  GLuint v = compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint f = compile(GL_FRAGMENT_SHADER, fs);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glBindAttribLocation(p.id, 0, "a_pos");
  glBindAttribLocation(p.id, 1, "a_color");
  glBindAttribLocation(p.id, 2, "a_uv");
  glLinkProgram(p.id);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char msg[512] = {};
    glGetProgramInfoLog(p.id, sizeof msg, nullptr, msg);
    log("GLES2 program does not link: %s", msg);
    glDeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  p.proj = glGetUniformLocation(p.id, "u_proj");
  p.tex = glGetUniformLocation(p.id, "u_tex");
  p.threshold = glGetUniformLocation(p.id, "u_threshold");
  glUseProgram(p.id);
  glUniform1i(p.tex, 0);
  return true;
}

bool hasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  const size_t n = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

struct StencilState {
  StencilMode mode = StencilMode::Off;
  int level = 0;
  float threshold = 1.0f;
  bool operator==(const StencilState& o) const {
    return mode == o.mode && level == o.level && threshold == o.threshold;
  }
};

struct Target {
  Texture2D* tex = nullptr;  // null = the screen
  GLuint fbo = 0;
  // The stencil buffer, attached only while a clipping level is in use (see attachStencil); 0 when
  // the framebuffer's own (a window's) stays attached.
  GLuint stencilRb = 0;
  bool packedStencil = false;  // a depth/stencil buffer: attached at both points
  bool stencilAttached = false;
  int pixelW = 0, pixelH = 0;   // viewport
  float spaceW = 0, spaceH = 0; // the coordinate space vertices arrive in
  StencilState stencil;         // saved while another target is on top
};

class Impl final : public GLES2Renderer {
 public:
  bool init(uint32_t screenFbo, int w, int h) {
    if (!link(normal_, kFragmentShader) || !link(plain_, kPlainFragmentShader) ||
        !link(stencilProg_, kStencilFragmentShader))
      return false;
    packedDepthStencil_ = hasExtension("GL_OES_packed_depth_stencil");
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (maxSide > 0) maxTextureSide_ = maxSide;
    bgra_ = hasExtension("GL_EXT_texture_format_BGRA8888") && targetsWork(GL_BGRA_EXT, 0);
    stencilOnly_ = targetsWork(targetFormat(), GL_STENCIL_INDEX8);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    setParams(true);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Nothing tests depth, but the depth half of a packed depth/stencil buffer is cleared with the
    // stencil: a stencil-only clear makes the driver keep the depth, reading and rewriting all of it.
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    setScreenFramebuffer(screenFbo, w, h);
    screen_.spaceW = float(w);
    screen_.spaceH = float(h);
    targets_.push_back(screen_);
    return glGetError() == GL_NO_ERROR;
  }

  ~Impl() override {
    flush();
    // The host's framebuffer gets its stencil buffer back, as it came (a later renderer finds it).
    if (screen_.stencilRb) {
      glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
      screen_.stencilAttached = false;
      attachStencil(screen_, true);
    }
    // Textures outlive the renderer (the cache, nodes): they forget their GL storage.
    for (Texture2D* t : owned_) {
      if (t->backendId) glDeleteTextures(1, &t->backendId);
      if (t->backendFbo) glDeleteFramebuffers(1, &t->backendFbo);
      if (t->backendStencil) glDeleteRenderbuffers(1, &t->backendStencil);
      t->backendId = t->backendFbo = t->backendStencil = 0;
      t->backendOwner = nullptr;
    }
    for (const Spare& sp : spares_) deleteStorage(sp.id, sp.fbo, sp.stencil);
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (normal_.id) glDeleteProgram(normal_.id);
    if (plain_.id) glDeleteProgram(plain_.id);
    if (stencilProg_.id) glDeleteProgram(stencilProg_.id);
  }

  // --- GLES2Renderer -------------------------------------------------------------------------
  void setScreenFramebuffer(uint32_t fbo, int w, int h) override {
    flush();
    if (!targets_.empty() && targets_.front().tex == nullptr) screen_.stencilAttached = targets_.front().stencilAttached;
    if (screen_.stencilRb) {
      glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
      attachStencil(screen_, true);  // the framebuffer is given back as it came, then looked at afresh
    }
    screen_.fbo = fbo;
    screen_.pixelW = w;
    screen_.pixelH = h;
    screen_.stencilRb = 0;
    screen_.stencilAttached = true;
    if (fbo) {
      // A framebuffer object of the host's: its stencil buffer is taken off until clipping needs it.
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      GLint type = GL_NONE, stencil = 0, depth = 0;
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                            GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
      if (type == GL_RENDERBUFFER) {
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencil);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depth);
        screen_.stencilRb = GLuint(stencil);
        screen_.packedStencil = depth == stencil;
        attachStencil(screen_, false);
      }
    }
    if (!targets_.empty() && targets_.front().tex == nullptr) {
      const StencilState saved = targets_.front().stencil;
      targets_.front() = screen_;
      targets_.front().stencil = saved;
    }
    bindTarget(targets_.empty() ? screen_ : targets_.back());
  }
  int drawCallsThisFrame() const override { return drawCalls_; }
  int spareTargets(int w, int h) const override {
    return int(std::count_if(spares_.begin(), spares_.end(), [&](const Spare& sp) { return sp.w == w && sp.h == h; }));
  }
  int unblendedDrawCallsThisFrame() const override { return unblendedDrawCalls_; }
  void setOpaqueShortcut(bool on) override { opaqueShortcut_ = on; }

  // --- Renderer ------------------------------------------------------------------------------
  bool drawsPixels() const override { return true; }
  int maxTextureSize() const override { return maxTextureSide_; }

  void uploadTexture(Texture2D& tex, const uint8_t* rgba) override {
    if (tex.backendOwner && tex.backendOwner != this) tex.backendOwner->releaseTexture(tex);
    if (tex.backendId && usesTexture(tex.backendId)) flush();
    if (!tex.backendId) glGenTextures(1, &tex.backendId);
    glBindTexture(GL_TEXTURE_2D, tex.backendId);
    const int w = tex.getPixelsWide(), h = tex.getPixelsHigh();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    setParams(tex.isLinear());
    tex.backendOwner = this;
    owned_.insert(&tex);
  }

  void releaseTexture(Texture2D& tex) override {
    if (tex.backendOwner != this) return;
    if (usesTexture(tex.backendId)) flush();
    for (Target& t : targets_) {
      if (t.tex == &tex) {
        // Deleted while drawn into: later draws of that target go to the screen's framebuffer
        // object no more; they are simply lost.
        t.tex = nullptr;
        t.fbo = 0;
      }
    }
    if (tex.backendFbo && tex.backendId && tex.backendStencil) {
      const auto given = [](const Spare& sp) { return !sp.asked; };
      if (size_t(std::count_if(spares_.begin(), spares_.end(), given)) >= kMaxSpareTargets) {
        const auto oldest = std::find_if(spares_.begin(), spares_.end(), given);
        deleteStorage(oldest->id, oldest->fbo, oldest->stencil);
        spares_.erase(oldest);
      }
      spares_.push_back({tex.backendId, tex.backendFbo, tex.backendStencil, tex.getPixelsWide(), tex.getPixelsHigh(), false});
    } else {
      deleteStorage(tex.backendId, tex.backendFbo, tex.backendStencil);
    }
    stencilToClear_.erase(tex.backendFbo);
    tex.backendId = tex.backendFbo = tex.backendStencil = 0;
    tex.backendOwner = nullptr;
    owned_.erase(&tex);
  }

  void setTextureFilter(Texture2D& tex, bool linear) override {
    if (tex.backendOwner != this || !tex.backendId) return;
    if (usesTexture(tex.backendId)) flush();
    glBindTexture(GL_TEXTURE_2D, tex.backendId);
    setParams(linear);
  }

  void createRenderTarget(Texture2D& tex) override {
    if (tex.backendOwner && tex.backendOwner != this) tex.backendOwner->releaseTexture(tex);
    flush();
    const int w = tex.getPixelsWide(), h = tex.getPixelsHigh();
    if (!tex.backendId && !tex.backendFbo && !tex.backendStencil) {
      for (auto it = spares_.begin(); it != spares_.end(); ++it) {
        if (it->w != w || it->h != h) continue;
        tex.backendId = it->id;
        tex.backendFbo = it->fbo;
        tex.backendStencil = it->stencil;
        spares_.erase(it);
        glBindTexture(GL_TEXTURE_2D, tex.backendId);
        setParams(tex.isLinear());
        glBindFramebuffer(GL_FRAMEBUFFER, tex.backendFbo);
        tex.backendOwner = this;
        Target t = targetOf(tex);
        t.stencilAttached = true;  // whatever it was given back with, it starts off
        attachStencil(t, false);
        startTarget(tex);
        return;
      }
    }
    makeStorage(w, h, tex.isLinear(), tex.backendId, tex.backendFbo, tex.backendStencil);
    startTarget(tex);
  }

  bool keepTargetStorage(int w, int h, int count) override {
    if (w <= 0 || h <= 0 || w > maxTextureSide_ || h > maxTextureSide_) return false;
    int kept = 0;
    for (Spare& sp : spares_) {
      if (sp.w != w || sp.h != h || kept >= count) continue;
      sp.asked = true;
      ++kept;
    }
    if (kept >= count) return false;
    flush();
    Spare sp{0, 0, 0, w, h, true};
    makeStorage(w, h, true, sp.id, sp.fbo, sp.stencil);
    // Cleared as a new target is, so that its memory is all touched now.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    spares_.push_back(sp);
    bindTarget(targets_.back());
    return true;
  }

  // Storage for a render target of w x h (the names given are filled in where 0): its texture, its
  // framebuffer (left bound) and its stencil buffer, checked complete with the stencil on, which
  // then stays off until clipping needs it.
  void makeStorage(int w, int h, bool linear, GLuint& id, GLuint& fbo, GLuint& stencil) {
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, targetFormat(), w, h, 0, targetFormat(), GL_UNSIGNED_BYTE, nullptr);
    setParams(linear);
    if (!fbo) glGenFramebuffers(1, &fbo);
    if (!stencil) glGenRenderbuffers(1, &stencil);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, targetStencilFormat(), w, h);
    Target t;
    t.fbo = fbo;
    t.stencilRb = stencil;
    t.packedStencil = targetStencilFormat() != GL_STENCIL_INDEX8;
    attachStencil(t, true);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) log("render target %d x %d is incomplete (0x%x)", w, h, status);
    attachStencil(t, false);
  }

  // A new picture (its framebuffer bound, its stencil off) starts transparent with an empty stencil
  // (cleared when the stencil is next attached).
  void startTarget(Texture2D& tex) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    stencilToClear_.insert(tex.backendFbo);
    tex.backendOwner = this;
    owned_.insert(&tex);
    bindTarget(targets_.back());
  }

  Target targetOf(Texture2D& tex) const {
    Target t;
    t.tex = &tex;
    t.fbo = tex.backendOwner == this ? tex.backendFbo : 0;
    t.pixelW = tex.getPixelsWide();
    t.pixelH = tex.getPixelsHigh();
    t.spaceW = float(t.pixelW);
    t.spaceH = float(t.pixelH);
    t.stencilRb = t.fbo ? tex.backendStencil : 0;
    t.packedStencil = targetStencilFormat() != GL_STENCIL_INDEX8;
    t.stencilAttached = false;
    return t;
  }

  // Render targets are BGRA where the driver draws into it: software rasterisers write that without
  // turning every pixel's bytes round. (Pictures from files stay RGBA: no conversion at upload.)
  GLenum targetFormat() const { return bgra_ ? GLenum(GL_BGRA_EXT) : GLenum(GL_RGBA); }

  // Render targets need a stencil and no depth: a stencil-only buffer is a quarter of the memory to
  // allocate and to clear. Not every driver completes a framebuffer with one; then the packed
  // depth/stencil buffer is used.
  GLenum targetStencilFormat() const {
    return stencilOnly_ || !packedDepthStencil_ ? GLenum(GL_STENCIL_INDEX8) : GLenum(GL_DEPTH24_STENCIL8_OES);
  }

  // Whether a framebuffer with this colour format (and this stencil format, 0 for none) is complete.
  static bool targetsWork(GLenum colour, GLenum stencil) {
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint tex = 0, fbo = 0, rb = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(colour), 4, 4, 0, colour, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    if (stencil) {
      glGenRenderbuffers(1, &rb);
      glBindRenderbuffer(GL_RENDERBUFFER, rb);
      glRenderbufferStorage(GL_RENDERBUFFER, stencil, 4, 4);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
    }
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteStorage(tex, fbo, rb);
    while (glGetError() != GL_NO_ERROR) {
    }
    return ok;
  }

  // A stencil buffer attached to a framebuffer makes software rasterisers carry it with every pixel
  // drawn, tested or not; so it is attached only while a clipping level is in use. Its bits are kept
  // while it is off (the buffer is the same), which nested levels rely on; a clear asked for while
  // it is off is done when it is next attached. `t` must be bound.
  void attachStencil(Target& t, bool on) {
    if (!t.stencilRb || !t.fbo || t.stencilAttached == on) return;
    const GLuint rb = on ? t.stencilRb : 0;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
    if (t.packedStencil) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
    t.stencilAttached = on;
    if (on && stencilToClear_.erase(t.fbo)) {
      glStencilMask(0xFF);
      glClearStencil(0);
      glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }

  static void deleteStorage(GLuint id, GLuint fbo, GLuint stencil) {
    if (id) glDeleteTextures(1, &id);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (stencil) glDeleteRenderbuffers(1, &stencil);
  }

  void beginFrame(int width, int height, Color4F clear) override {
    flush();
    drawCalls_ = 0;
    unblendedDrawCalls_ = 0;
    screen_.spaceW = float(width);
    screen_.spaceH = float(height);
    if (screen_.pixelW <= 0 || screen_.pixelH <= 0) {
      screen_.pixelW = width;
      screen_.pixelH = height;
    }
    endTargets();
    stencil_ = StencilState();
    clearTarget(clear, true);
  }

  void endFrame() override {
    flush();
    endTargets();
    stencil_ = StencilState();
  }

  // Back to the screen alone (with its current size), every stencil buffer off.
  void endTargets() {
    while (targets_.size() > 1) {
      attachStencil(targets_.back(), false);
      targets_.pop_back();
      bindTarget(targets_.back());
    }
    if (!targets_.empty()) screen_.stencilAttached = targets_.front().stencilAttached;
    targets_.assign(1, screen_);
    bindTarget(targets_.back());
    attachStencil(targets_.back(), false);
    screen_.stencilAttached = targets_.back().stencilAttached;
  }

  void pushTarget(Texture2D& tex) override {
    flush();
    if (tex.hasPendingDrawing()) tex.finishDecoding(this);  // its picture as far as it was drawn (read back, say)
    if (tex.backendOwner != this || !tex.backendFbo) {
      logOnce("rt-unowned", "a render target without GL storage is drawn into; its drawing is lost");
    }
    targets_.back().stencil = stencil_;
    targets_.push_back(targetOf(tex));
    stencil_ = StencilState();
    bindTarget(targets_.back());
  }

  void popTarget() override {
    flush();
    if (targets_.size() <= 1) return;  // the screen stays
    attachStencil(targets_.back(), false);
    targets_.pop_back();
    stencil_ = targets_.back().stencil;
    bindTarget(targets_.back());
  }

  void clearTarget(Color4F c, bool clearStencil) override {
    flush();
    if (!targetWritable()) return;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (clearStencil && !targets_.back().stencilAttached) {
      stencilToClear_.insert(targets_.back().fbo);
    } else if (clearStencil) {
      glStencilMask(0xFF);
      glClearStencil(0);
      bits |= GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
  }

  void drawTriangles(const Texture2D* tex, const Vertex* verts, size_t vertexCount, const uint16_t* indices,
                     size_t indexCount, BlendFunc blend) override {
    if (!verts || !indices || vertexCount == 0 || indexCount == 0 || vertexCount > kMaxBatchVertices) return;
    GLuint id = white_;
    if (tex) {
      // A picture whose pixels are still decoding, or a render target whose kept drawing waits for
      // its pictures or was done in this frame (RenderTexture::drawNodeLater), is left out of the
      // screen's frame; or else waited for (that one alone) and uploaded (drawn) now.
      const bool ready = tex->readyToDraw();
      if (!ready || tex->isDecoding() || tex->hasPendingDrawing()) {
        if (leavesOutDecoding() && !ready) {
          noteLeftOut();
          return;
        }
        const_cast<Texture2D*>(tex)->finishDecoding(this);
      }
      if (tex->backendOwner != this || !tex->backendId) return;  // never uploaded here: nothing to show
      id = tex->backendId;
    }
    if (opaqueShortcut_ && coversOpaquely(tex, verts, vertexCount, blend)) blend = BlendFunc::REPLACE;
    if (!batchVerts_.empty() &&
        (id != batchTex_ || blend != batchBlend_ || batchVerts_.size() + vertexCount > kMaxBatchVertices)) {
      flush();
    }
    if (batchVerts_.empty()) batchPlain_ = true;
    batchTex_ = id;
    batchBlend_ = blend;
    for (size_t i = 0; i < vertexCount && batchPlain_; ++i) {
      const Color4B& c = verts[i].color;
      batchPlain_ = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    }
    const auto base = uint16_t(batchVerts_.size());
    batchVerts_.insert(batchVerts_.end(), verts, verts + vertexCount);
    for (size_t i = 0; i < indexCount; ++i) {
      if (indices[i] >= vertexCount) continue;  // a bad index would read past the vertices
      batchIdx_.push_back(uint16_t(base + indices[i]));
    }
    // Keep whole triangles only.
    batchIdx_.resize(batchIdx_.size() - batchIdx_.size() % 3);
  }

  void flush() override {
    if (batchVerts_.empty()) return;
    if (batchIdx_.empty() || !targetWritable()) {
      batchVerts_.clear();
      batchIdx_.clear();
      return;
    }
    const Target& t = targets_.back();
    const bool writing = stencil_.mode == StencilMode::Write || stencil_.mode == StencilMode::WriteInverted;
    const Program& p = writing ? stencilProg_ : batchPlain_ ? plain_ : normal_;
    glUseProgram(p.id);
    // Target space -> clip space.
    glUniform4f(p.proj, 2.0f / t.spaceW, 2.0f / t.spaceH, -1.0f, -1.0f);
    if (writing) glUniform1f(p.threshold, stencil_.threshold >= 1.0f ? -1.0f : stencil_.threshold);
    applyStencil();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batchTex_);
    // Source times one plus destination times zero is the source itself: no blending needed.
    const bool blending = batchBlend_ != BlendFunc::REPLACE;
    if (blending != blending_) {
      if (blending) {
        glEnable(GL_BLEND);
      } else {
        glDisable(GL_BLEND);
      }
      blending_ = blending;
    }
    if (blending) glBlendFunc(batchBlend_.src, batchBlend_.dst);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batchVerts_.size() * sizeof(Vertex)), batchVerts_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batchIdx_.size() * sizeof(uint16_t)), batchIdx_.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glDrawElements(GL_TRIANGLES, GLsizei(batchIdx_.size()), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    if (!blending) ++unblendedDrawCalls_;
    batchVerts_.clear();
    batchIdx_.clear();
  }

  void setStencil(StencilMode mode, int level, float alphaThreshold) override {
    flush();
    StencilState s{mode, level, alphaThreshold};
    if (mode != StencilMode::Off && (level < 1 || level > kMaxStencilLevels)) {
      logOnce("stencil-depth", "clipping nested deeper than %d levels draws unclipped", kMaxStencilLevels);
      s = StencilState();
    }
    stencil_ = s;
    if (targetWritable()) attachStencil(targets_.back(), s.mode != StencilMode::Off);
    if ((s.mode == StencilMode::Write || s.mode == StencilMode::WriteInverted) && targetWritable()) {
      // Start this level's bit afresh over the whole target: 0 (the shape sets it) or, inverted,
      // 1 (the shape clears it).
      glStencilMask(GLuint(1u << (s.level - 1)));
      glClearStencil(s.mode == StencilMode::Write ? 0 : 0xFF);
      glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }

  bool readPixels(int x, int y, int w, int h, std::vector<uint8_t>& out) override {
    out.clear();
    flush();
    if (w <= 0 || h <= 0 || !targetWritable()) return false;
    // Read straight into the result and turn it upside down in place (no second picture-sized buffer).
    out.resize(size_t(w) * size_t(h) * 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    if (glGetError() != GL_NO_ERROR) {
      out.clear();
      return false;
    }
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> line(row);
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
      uint8_t* a = out.data() + size_t(top) * row;
      uint8_t* b = out.data() + size_t(bottom) * row;
      std::memcpy(line.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, line.data(), row);
    }
    return true;
  }

 private:
  static void setParams(bool linear) {
    const GLint f = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  // An opaque picture (or plain colour) at full opacity drawn "over" gives the source pixel exactly
  // (the destination is weighted by one minus an alpha of one), so it is drawn without blending.
  static bool coversOpaquely(const Texture2D* tex, const Vertex* verts, size_t n, BlendFunc blend) {
    if (blend != BlendFunc::PREMULTIPLIED && blend != BlendFunc::STRAIGHT) return false;
    if (tex && !tex->isOpaque()) return false;
    for (size_t i = 0; i < n; ++i)
      if (verts[i].color.a != 255) return false;
    return true;
  }

  bool usesTexture(GLuint id) const { return id && !batchVerts_.empty() && batchTex_ == id; }

  // A render target whose texture was deleted takes no more drawing.
  bool targetWritable() const { return targets_.size() == 1 || targets_.back().tex != nullptr; }

  void bindTarget(const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.pixelW, t.pixelH);
  }

  void applyStencil() {
    switch (stencil_.mode) {
      case StencilMode::Off:
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        break;
      case StencilMode::Write:
      case StencilMode::WriteInverted: {
        const GLuint bit = 1u << (stencil_.level - 1);
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilMask(bit);
        // Every fragment fails the test, so nothing reaches the colour; a failing fragment that
        // was not discarded by the alpha threshold writes the reference into this level's bit.
        glStencilFunc(GL_NEVER, stencil_.mode == StencilMode::Write ? GLint(bit) : 0, bit);
        glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
        break;
      }
      case StencilMode::Test: {
        // Inside this level and every enclosing one: all bits up to `level` set.
        const GLuint mask = (1u << stencil_.level) - 1u;
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, GLint(mask), mask);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        break;
      }
    }
  }

  Program normal_, plain_, stencilProg_;
  GLuint vbo_ = 0, ibo_ = 0, white_ = 0;
  bool packedDepthStencil_ = false;
  int maxTextureSide_ = Image::kMaxSide;
  bool stencilOnly_ = false;  // render targets get a stencil-only buffer
  bool bgra_ = false;         // render targets stored as BGRA
  std::unordered_set<GLuint> stencilToClear_;  // framebuffers whose stencil is cleared when attached
  bool blending_ = true;
  struct Spare {
    GLuint id, fbo, stencil;
    int w, h;
    bool asked;  // kept aside on request (keepTargetStorage), not given back
  };
  std::vector<Spare> spares_;  // storage of render targets kept for new ones, oldest first
  Target screen_;
  std::vector<Target> targets_;
  StencilState stencil_;
  std::vector<Vertex> batchVerts_;
  std::vector<uint16_t> batchIdx_;
  GLuint batchTex_ = 0;
  bool batchPlain_ = true;  // every vertex of the batch white: drawn with the plain program
  BlendFunc batchBlend_;
  int drawCalls_ = 0, unblendedDrawCalls_ = 0;
  bool opaqueShortcut_ = true;
  std::unordered_set<Texture2D*> owned_;
};

}  // namespace

GLES2Renderer::~GLES2Renderer() = default;

std::unique_ptr<GLES2Renderer> GLES2Renderer::create(uint32_t screenFbo, int fbWidth, int fbHeight) {
  auto r = std::make_unique<Impl>();
  if (!r->init(screenFbo, fbWidth, fbHeight)) {
    log("the OpenGL ES 2 renderer cannot start (no current context?)");
    return nullptr;
  }
  return r;
}

}  // namespace qb
