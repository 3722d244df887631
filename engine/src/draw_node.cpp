/*
 * Turns lines, dots, rectangles and polygons into coloured triangles and hands them to a renderer.
 * Shape calls append triangles in the node's own coordinates to tris_, which keeps them until
 * clear(), so a shape is added once and can be drawn many times. Transform, tint and opacity come
 * in only in draw(), so changing them needs no rebuilding.
 */
#include "qb/draw_node.h"

#include <algorithm>
#include <cmath>

#include "widget_util.h"

namespace qb {

namespace {
constexpr float kPi = 3.14159265358979f;

// Enough fan steps that a disc's rim stays within a quarter point of the true circle.
int arcSteps(float radius, float sweep) {
  // The floor of 0.5 keeps the acos argument between 0.5 and 1, and the floor on step avoids
  // dividing by almost zero at huge radii. Radius 8 with a full turn gives a step of about 0.50,
  // so 12.5 steps, rounded up to 13.
  const float r = std::max(radius, 0.5f);
  const float step = 2 * std::acos(std::max(0.0f, 1 - 0.25f / r));
  return std::clamp(int(std::ceil(sweep / std::max(step, 0.05f))), 4, 64);
}
}  // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
  return widget::make(new (std::nothrow) DrawNode(),
                      [&](DrawNode* d) { return d->initWithLineWidth(defaultLineWidth); });
}

bool DrawNode::initWithLineWidth(float defaultLineWidth) {
  if (!Node::init()) return false;
  lineWidth_ = defaultLineWidth;
  return true;
}

void DrawNode::addDisc(const Vec2& c, float radius, const Color4F& color, float fromAngle, float sweep) {
  const int n = arcSteps(radius, sweep);
  Vec2 prev = c + Vec2(std::cos(fromAngle), std::sin(fromAngle)) * radius;
  for (int i = 1; i <= n; ++i) {
    const float a = fromAngle + sweep * float(i) / float(n);
    const Vec2 next = c + Vec2(std::cos(a), std::sin(a)) * radius;
    tris_.push_back({{c, prev, next}, color});
    prev = next;
  }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0)) return;
  const Vec2 d = to - from;
  const float len = d.length();
  // Too short to have a direction, and the division by len below would blow up.
  if (len < 1e-6f) {
    drawDot(from, radius, color);
    return;
  }
  // From (0,0) to (10,0) with radius 2, n is (0,2): the band spans y -2 to 2, one cap bulges
  // through (-2,0) and the other through (12,0).
  const Vec2 n = Vec2(-d.y, d.x) * (radius / len);  // left normal of the segment, `radius` long
  const Vec2 a = from + n, b = from - n, c = to - n, e = to + n;
  tris_.push_back({{a, b, c}, color});
  tris_.push_back({{a, c, e}, color});
  // Half discs round both ends, facing away from the band.
  const float angle = std::atan2(n.y, n.x);
  addDisc(from, radius, color, angle, kPi);
  addDisc(to, radius, color, angle + kPi, kPi);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
  drawSegment(from, to, lineWidth_ * 0.5f, color);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
  if (!(radius > 0)) return;
  addDisc(pos, radius, color, 0, 2 * kPi);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  const Vec2 p[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
  drawPolygon(p, 4, color, 0, color);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
  if (!verts || count < 3) return;
  // A fan from verts[0], which matches the outline of a convex shape; five corners give three
  // triangles.
  if (fill.a > 0)
    for (int i = 1; i + 1 < count; ++i) tris_.push_back({{verts[0], verts[i], verts[i + 1]}, fill});
  // The border is centred on the edges, so half its width falls outside the shape.
  if (borderWidth > 0)
    for (int i = 0; i < count; ++i) drawSegment(verts[i], verts[(i + 1) % count], borderWidth * 0.5f, border);
}

void DrawNode::clear() { tris_.clear(); }

void DrawNode::draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) {
  if (tris_.empty() || opacity == 0) return;
  // 16-bit indices: draw in batches of whole triangles.
  constexpr size_t kTrisPerBatch = 65535 / 3;
  std::vector<Vertex> verts;
  std::vector<uint16_t> idx;
  // Vertices are not shared, so a full batch of 21845 triangles has 65535 of them and its highest
  // index is 65534.
  for (size_t start = 0; start < tris_.size(); start += kTrisPerBatch) {
    const size_t end = std::min(tris_.size(), start + kTrisPerBatch);
    verts.clear();
    idx.clear();
    for (size_t i = start; i < end; ++i) {
      const Triangle& t = tris_[i];
      const Color4F tinted(t.color.r * color.r / 255.0f, t.color.g * color.g / 255.0f, t.color.b * color.b / 255.0f,
                           t.color.a);
      const Color4B c = widget::premultiplied(tinted, opacity);
      for (const Vec2& p : t.p) {
        const Vec2 q = transform.apply(p);
        idx.push_back(uint16_t(verts.size()));
        verts.push_back({q.x, q.y, c, 0, 0});
      }
    }
    r.drawTriangles(nullptr, verts.data(), verts.size(), idx.data(), idx.size(), blend_);
  }
}

}  // namespace qb
