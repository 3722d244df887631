// Director::warmUpRenderer: one small draw in each drawing state the game's scenes use, before the
// first frame. A driver builds code for a state (program, blend, stencil test, texture and target
// format, filter, whether a texture's sides are powers of two) at its first use: llvmpipe takes 1 to
// 8 ms for one it has on disk, 20 to 40 ms for a new one, and a frame that met four new states (the
// first frame, a popup's first clipping or render texture) passed its budget for that alone. The
// list is the states the rooms' play-throughs draw with, no more: llvmpipe looks a state up among a
// program's states one by one at each change, so every state warmed and never used costs a little
// in every frame.
#include <vector>

#include "qb/director.h"
#include "qb/ref.h"
#include "qb/renderer.h"
#include "qb/texture.h"

namespace qb {
namespace {

enum class Clip { Off, Shape, Inside };  // no clipping, the stencil's shape, the clipped content
enum Where { kScreen = 1, kTarget = 2 };  // drawn on the screen, into a render texture

enum Colour { kWhite, kTint, kFaint };  // untinted; tinted (the tinting program); tinted, see-through

struct WarmDraw {
  int where;
  int texture;  // index into the pictures below; -1: plain colour
  Colour colour;
  BlendFunc blend;
  Clip clip;
};

// The pictures: opaque ones (drawn "over" at full opacity they go out unblended) and see-through
// ones, with sides of two's powers or not (a 1024 x 768 background has one of each, a placeholder
// two), render targets' pictures, and pictures drawn with nearest filtering.
enum Picture {
  kOpaque, kOpaqueSquare, kOpaqueWide, kClear, kClearSquare, kClearWide, kRenderTarget, kNearest, kOpaqueNearest
};

// The erase stamps' and the masks' blends (render textures): the destination kept where the stamp
// is clear, and the picture kept where the mask is.
constexpr BlendFunc kErase{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA};
constexpr BlendFunc kMasked{gl::DST_ALPHA, gl::ZERO};
constexpr BlendFunc kOver = BlendFunc::PREMULTIPLIED;

const WarmDraw kDraws[] = {
    // Sprites, untinted: opaque (unblended) and see-through, of every shape; with nearest filtering.
    {kScreen | kTarget, kOpaque, kWhite, kOver, Clip::Off},
    {kScreen, kOpaqueSquare, kWhite, kOver, Clip::Off},
    {kScreen, kOpaqueWide, kWhite, kOver, Clip::Off},
    {kScreen | kTarget, kClear, kWhite, kOver, Clip::Off},
    {kScreen, kClearSquare, kWhite, kOver, Clip::Off},
    {kScreen, kClearWide, kWhite, kOver, Clip::Off},
    {kScreen, kNearest, kWhite, kOver, Clip::Off},
    {kScreen | kTarget, kOpaqueNearest, kWhite, kOver, Clip::Off},
    // Tinted sprites and particles.
    {kScreen | kTarget, kOpaque, kTint, kOver, Clip::Off},
    {kScreen | kTarget, kClear, kTint, kOver, Clip::Off},
    {kScreen, kClear, kTint, BlendFunc::STRAIGHT, Clip::Off},
    {kScreen, kClear, kTint, BlendFunc::ADD, Clip::Off},
    // Render textures' pictures: shown, copied, stamped and masked.
    {kScreen | kTarget, kRenderTarget, kWhite, kOver, Clip::Off},
    {kScreen, kRenderTarget, kWhite, BlendFunc::REPLACE, Clip::Off},
    {kScreen, kRenderTarget, kTint, kOver, Clip::Off},
    {kTarget, kClear, kWhite, kErase, Clip::Off},
    {kTarget, kRenderTarget, kWhite, kMasked, Clip::Off},
    // Plain colours (colour layers, draw nodes, fades).
    {kScreen, -1, kFaint, kOver, Clip::Off},
    {kScreen, -1, kTint, kOver, Clip::Off},
    {kScreen, -1, kWhite, BlendFunc::REPLACE, Clip::Off},
    // Clipping: the stencil's shape (a plain colour, a picture), then what it clips.
    {kScreen, -1, kWhite, BlendFunc::REPLACE, Clip::Shape},
    {kScreen, kOpaque, kWhite, kOver, Clip::Shape},
    {kScreen | kTarget, kClear, kWhite, kOver, Clip::Shape},
    {kScreen, kNearest, kWhite, kOver, Clip::Shape},
    {kScreen, kOpaque, kWhite, kOver, Clip::Inside},
    {kScreen, kClear, kWhite, kOver, Clip::Inside},
    {kScreen, kOpaque, kTint, kOver, Clip::Inside},
    {kScreen | kTarget, kRenderTarget, kWhite, kOver, Clip::Inside},
};

RefPtr<Texture2D> picture(int w, int h, uint8_t alpha, bool nearest) {
  Image img;
  img.initWithRgba(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, alpha), true);
  RefPtr<Texture2D> tex(Texture2D::createWithImage(img));
  if (tex && nearest) tex->setAliasTexParameters();
  return tex;
}

void drawOne(Renderer& r, const Texture2D* tex, const WarmDraw& d) {
  const Color4B colour = d.colour == kWhite ? Color4B(255, 255, 255, 255)
                         : d.colour == kTint ? Color4B(200, 200, 100, 255)
                                             : Color4B(100, 100, 50, 128);
  const Vertex quad[4] = {{0, 0, colour, 0, 1}, {2, 0, colour, 1, 1}, {0, 2, colour, 0, 0}, {2, 2, colour, 1, 0}};
  static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
  r.drawTriangles(tex, quad, 4, kIndices, 6, d.blend);
  r.flush();
}

}  // namespace

void Director::warmUpRenderer() {
  if (!renderer_ || !renderer_->drawsPixels()) return;
  Renderer& r = *renderer_;
  const RefPtr<Texture2D> pictures[] = {
      picture(3, 5, 255, false), picture(4, 4, 255, false), picture(4, 3, 255, false),
      picture(3, 5, 128, false), picture(4, 4, 128, false), picture(4, 3, 128, false),
      RefPtr<Texture2D>(Texture2D::createRenderTarget(3, 5)), picture(3, 5, 128, true), picture(3, 5, 255, true)};
  for (const RefPtr<Texture2D>& p : pictures)
    if (!p) return;
  RefPtr<Texture2D> target(Texture2D::createRenderTarget(5, 3));
  if (!target) return;
  for (const int where : {kScreen, kTarget}) {
    r.beginFrame(int(designSize_.width), int(designSize_.height), Color4F(0, 0, 0, 1));
    if (where == kTarget) r.pushTarget(*target);
    for (const WarmDraw& d : kDraws) {
      if (!(d.where & where)) continue;
      if (d.clip != Clip::Off) r.setStencil(d.clip == Clip::Shape ? StencilMode::Write : StencilMode::Test, 1, 0.5f);
      drawOne(r, d.texture < 0 ? nullptr : pictures[d.texture].get(), d);
      if (d.clip != Clip::Off) r.setStencil(StencilMode::Off, 0, 0.5f);
    }
    if (where == kTarget) r.popTarget();
    r.endFrame();
  }
  // The storage of a render target of the screen's size (allocated and cleared), kept aside: a
  // room's first layer of that size (most of them) is not allocated and cleared in its entry frame.
  r.keepTargetStorage(int(designSize_.width), int(designSize_.height), 1);
  // The screen starts black, as a first frame would leave it before drawing.
  r.beginFrame(int(designSize_.width), int(designSize_.height), Color4F(0, 0, 0, 1));
  r.endFrame();
}

}  // namespace qb
