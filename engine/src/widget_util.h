// Small helpers shared by the drawable widgets (labels, menus, buttons, scroll views, timers, grids):
// premultiplied vertex colours, textured quads through the renderer, and the touch hit test.
#pragma once

#include <cstdint>
#include <new>

#include "qb/node.h"
#include "qb/renderer.h"
#include "qb/texture.h"
#include "qb/types.h"

namespace qb {
namespace widget {

// Runs `init` on a fresh object (allocated by the caller, which may use a protected constructor)
// and autoreleases it; null when allocation or init fails.
template <class T, class Init>
T* make(T* p, Init&& init) {
  if (!p) return nullptr;
  if (!init(p)) {
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

// A tint and opacity as a premultiplied vertex colour.
inline Color4B premultiplied(Color3B c, uint8_t opacity) {
  return Color4B(uint8_t((c.r * opacity + 127) / 255), uint8_t((c.g * opacity + 127) / 255),
                 uint8_t((c.b * opacity + 127) / 255), opacity);
}

// A premultiplied Color4F (0..1, straight alpha) faded by `opacity`.
inline Color4B premultiplied(const Color4F& c, uint8_t opacity) {
  auto clamp01 = [](float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; };
  const float a = clamp01(c.a) * float(opacity) / 255.0f;
  return Color4B(uint8_t(clamp01(c.r) * a * 255.0f + 0.5f), uint8_t(clamp01(c.g) * a * 255.0f + 0.5f),
                 uint8_t(clamp01(c.b) * a * 255.0f + 0.5f), uint8_t(a * 255.0f + 0.5f));
}

// Draws `local` (a rectangle in the node's space) with texture coordinates (u0, v0)-(u1, v1) at its
// bottom-left and top-right corners.
inline void drawQuad(Renderer& r, const Texture2D* tex, const Affine& t, const Rect& local, float u0, float v0,
                     float u1, float v1, Color4B color, BlendFunc blend) {
  const Vec2 bl = t.apply({local.getMinX(), local.getMinY()});
  const Vec2 br = t.apply({local.getMaxX(), local.getMinY()});
  const Vec2 tl = t.apply({local.getMinX(), local.getMaxY()});
  const Vec2 tr = t.apply({local.getMaxX(), local.getMaxY()});
  const Vertex v[4] = {{bl.x, bl.y, color, u0, v0},
                       {br.x, br.y, color, u1, v0},
                       {tl.x, tl.y, color, u0, v1},
                       {tr.x, tr.y, color, u1, v1}};
  static constexpr uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  r.drawTriangles(tex, v, 4, idx, 6, blend);
}

inline bool isSingular(const Affine& t) { return t.a * t.d - t.b * t.c == 0; }

// True when `n` and every ancestor are visible and none is at scale 0 (a collapsed node has an
// empty box, so nothing under it can be hit).
inline bool isShownAndSized(const Node* n) {
  for (const Node* p = n; p; p = p->getParent())
    if (!p->isVisible() || p->getScaleX() == 0 || p->getScaleY() == 0) return false;
  return !isSingular(n->getNodeToWorldTransform());
}

// True when the world point lies in `n`'s content rectangle (edges included), taken through every
// ancestor's transform.
inline bool containsWorldPoint(const Node* n, Vec2 world) {
  const Affine toWorld = n->getNodeToWorldTransform();
  if (isSingular(toWorld)) return false;
  const Vec2 local = toWorld.inverse().apply(world);
  const Size& s = n->getContentSize();
  return Rect(0, 0, s.width, s.height).containsPoint(local);
}

}  // namespace widget
}  // namespace qb
