// A node that draws shapes it collects: thick segments with round ends, dots, solid rectangles
// and convex polygons, in its own space, with straight-alpha Color4F colours (faded by the node's
// opacity). Shapes add up until clear(). The content size stays zero unless set.
#pragma once

#include <vector>

#include "qb/node.h"
#include "qb/renderer.h"

namespace qb {

class DrawNode : public Node {
 public:
  // `defaultLineWidth` is the width drawLine uses.
  static DrawNode* create(float defaultLineWidth = 2.0f);
  bool initWithLineWidth(float defaultLineWidth);

  // A band of half-width `radius` from `from` to `to`, with half-disc ends (a dot when they meet).
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
  void drawDot(const Vec2& pos, float radius, const Color4F& color);
  // The axis-aligned rectangle between two opposite corners.
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  // A convex polygon filled with `fill` and, when borderWidth > 0, edged with segments of half that radius.
  void drawPolygon(const Vec2* verts, int count, const Color4F& fill, float borderWidth, const Color4F& border);
  void clear();

  void setLineWidth(float w) { lineWidth_ = w; }
  float getLineWidth() const { return lineWidth_; }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  // The collected triangles, in the node's space (colours straight alpha): three points each.
  struct Triangle {
    Vec2 p[3];
    Color4F color;
  };
  const std::vector<Triangle>& getTriangles() const { return tris_; }

  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;
  std::string className() const override { return "DrawNode"; }

 protected:
  DrawNode() = default;
  ~DrawNode() override = default;
  void addDisc(const Vec2& c, float radius, const Color4F& color, float fromAngle, float sweep);

  std::vector<Triangle> tris_;
  float lineWidth_ = 2;
  BlendFunc blend_ = BlendFunc::PREMULTIPLIED;
};

}  // namespace qb
