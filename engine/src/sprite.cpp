/*
 * Builds sprites and hands each to the renderer as a quad of two triangles. The create functions
 * run one init variant and let finishCreate turn the outcome into an autoreleased sprite or null.
 * Setting a texture sets its rectangle, and that sets the content size, so buildQuad takes corner
 * positions from contentSize_ and texture coordinates from rect_.
 */
#include "qb/sprite.h"

#include <new>

namespace qb {
// s is null when the allocation failed; initialised is then false, and deleting null does nothing.
Sprite* Sprite::finishCreate(Sprite* s, bool initialised) {
  if (!initialised) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

Sprite* Sprite::create() {
  auto* s = new (std::nothrow) Sprite();
  return finishCreate(s, s && s->init());
}

Sprite* Sprite::create(const std::string& fileOrFullPath) {
  auto* s = new (std::nothrow) Sprite();
  return finishCreate(s, s && s->initWithFile(fileOrFullPath));
}

Sprite* Sprite::createWithTexture(Texture2D* tex) {
  auto* s = new (std::nothrow) Sprite();
  return finishCreate(s, s && s->initWithTexture(tex));
}

Sprite* Sprite::createWithTexture(Texture2D* tex, const Rect& rect) {
  auto* s = new (std::nothrow) Sprite();
  return finishCreate(s, s && s->initWithTexture(tex, rect));
}

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Sprite::initWithFile(const std::string& fileOrFullPath) {
  if (!init()) return false;
  // The cache never fails: a missing or broken file gives its placeholder.
  setTexture(TextureCache::getInstance()->addImage(fileOrFullPath));
  return true;
}

bool Sprite::initWithTexture(Texture2D* tex) {
  if (!init()) return false;
  setTexture(tex);
  return true;
}

bool Sprite::initWithTexture(Texture2D* tex, const Rect& rect) {
  if (!init()) return false;
  // Set directly because setTexture would also select the whole texture; here the caller's rect
  // decides the content size.
  texture_.reset(tex);
  setTextureRect(rect);
  return true;
}

void Sprite::setTexture(const std::string& name) { setTexture(TextureCache::getInstance()->addImage(name)); }

void Sprite::setTexture(Texture2D* tex) {
  texture_.reset(tex);
  // A null texture gives a zero size, which draw skips.
  setTextureRect(tex ? Rect(0, 0, tex->getContentSize().width, tex->getContentSize().height) : Rect::ZERO);
}

void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  setContentSize(rect.size);
}

// Texture rows run downwards, so vBottom goes with the corners at y = 0. A rect from x = 32 to 96
// in a texture 128 wide gives u0 = 0.25 and u1 = 0.75.
void Sprite::buildQuad(const Affine& t, uint8_t opacity, Color3B color, Vertex out[4]) const {
  const float w = contentSize_.width, h = contentSize_.height;
  float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
  if (Texture2D* tex = texture_.get()) {
    const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    if (tw > 0 && th > 0) {
      u0 = rect_.getMinX() / tw;
      u1 = rect_.getMaxX() / tw;
      vTop = rect_.getMinY() / th;
      vBottom = rect_.getMaxY() / th;
    }
  }
  // Flips swap texture coordinates only, so the corners and their winding stay as they are.
  if (flipX_) std::swap(u0, u1);
  if (flipY_) std::swap(vTop, vBottom);
  const unsigned a = opacity;
  // Premultiplies with rounding: a channel of 200 at opacity 128 becomes (25600 + 127) / 255 =
  // 100.
  const Color4B c(uint8_t((color.r * a + 127) / 255), uint8_t((color.g * a + 127) / 255),
                  uint8_t((color.b * a + 127) / 255), opacity);
  const Vec2 p0 = t.apply(Vec2(0, 0)), p1 = t.apply(Vec2(w, 0)), p2 = t.apply(Vec2(0, h)), p3 = t.apply(Vec2(w, h));
  out[0] = Vertex{p0.x, p0.y, c, u0, vBottom};
  out[1] = Vertex{p1.x, p1.y, c, u1, vBottom};
  out[2] = Vertex{p2.x, p2.y, c, u0, vTop};
  out[3] = Vertex{p3.x, p3.y, c, u1, vTop};
}

void Sprite::draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) {
  if (!texture_ || contentSize_.width <= 0 || contentSize_.height <= 0) return;
  // A fully transparent sprite changes nothing under blends that add a multiple of its
  // (premultiplied, hence zero) colour to what is there; it is skipped. Other blends (a copy, a
  // multiply by the target's alpha) still draw it.
  const bool additiveSrc = blend_.src == gl::ONE || blend_.src == gl::SRC_ALPHA || blend_.src == gl::ZERO;
  const bool keepsDst = blend_.dst == gl::ONE_MINUS_SRC_ALPHA || blend_.dst == gl::ONE;
  if (opacity == 0 && additiveSrc && keepsDst) return;
  Vertex quad[4];
  buildQuad(transform, opacity, color, quad);
  // The triangles share the edge 1-2 and wind the same way.
  static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
  r.drawTriangles(texture_.get(), quad, 4, kIndices, 6, blend_);
}

}  // namespace qb
