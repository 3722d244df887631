// Plain value types of the engine: points, sizes, rectangles, colours, 2D affine transforms and
// blend functions. Rectangles are inclusive at their edges; an empty rectangle (a side of zero or
// less) contains no point and meets no other rectangle.
#pragma once

#include <cmath>
#include <cstdint>

namespace qb {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(Vec2 o) const { return !(*this == o); }
  float length() const { return std::sqrt(x * x + y * y); }
  float lengthSquared() const { return x * x + y * y; }
  float distance(Vec2 o) const { return (*this - o).length(); }
  float getDistance(Vec2 o) const { return distance(o); }
  static const Vec2 ZERO;
  static const Vec2 ANCHOR_MIDDLE;
};
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
using Point = Vec2;

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(Size o) const { return !(*this == o); }
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMidX() const { return origin.x + size.width * 0.5f; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }
  float getMidY() const { return origin.y + size.height * 0.5f; }
  Vec2 center() const { return {getMidX(), getMidY()}; }
  bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }
  // Edges count: a point on the border is inside. An empty rectangle holds nothing.
  bool containsPoint(Vec2 p) const {
    return !isEmpty() && p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Touching edges count as meeting. An empty rectangle meets nothing.
  bool intersectsRect(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() ||
                                             getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
  }
  bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
  bool operator==(const Rect& r) const { return equals(r); }
  static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(Color3B o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool operator!=(Color3B o) const { return !(*this == o); }
  static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(Color4B o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(Color4B o) const { return !(*this == o); }
  static const Color4B WHITE, BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

struct Color4F {
  float r = 0, g = 0, b = 0, a = 0;
  constexpr Color4F() = default;
  constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  explicit constexpr Color4F(Color4B c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
  constexpr bool operator==(Color4F o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A 2D affine transform: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static constexpr Affine identity() { return {}; }
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this ∘ o: first o, then this.
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // The inverse; a singular transform (a zero scale) inverts to all zeros, so nothing maps into it.
  Affine inverse() const {
    float det = a * d - b * c;
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    float id = 1.0f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
  }
  bool operator==(const Affine& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
};

// The axis-aligned box of a rectangle after a transform.
Rect transformRect(const Rect& r, const Affine& t);

// OpenGL's blend factor values, so that blend functions read as they do in GL code.
namespace gl {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace gl

struct BlendFunc {
  uint32_t src = gl::ONE;
  uint32_t dst = gl::ONE_MINUS_SRC_ALPHA;
  constexpr bool operator==(BlendFunc o) const { return src == o.src && dst == o.dst; }
  constexpr bool operator!=(BlendFunc o) const { return !(*this == o); }
  static const BlendFunc PREMULTIPLIED, STRAIGHT, ADD, REPLACE;
};
inline constexpr BlendFunc BlendFunc::PREMULTIPLIED{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::STRAIGHT{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADD{gl::SRC_ALPHA, gl::ONE};
inline constexpr BlendFunc BlendFunc::REPLACE{gl::ONE, gl::ZERO};

}  // namespace qb
