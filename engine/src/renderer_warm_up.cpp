// Director::warmUpRenderer: one small draw in each drawing state the engine's nodes use, before the
// first frame. A driver builds code for a state (program, blend, stencil test, texture and target
// format, filter, whether a texture's sides are powers of two) at its first use: llvmpipe takes 1 to
// 8 ms for one it has on disk, 20 to 40 ms for a new one, and a frame that met four new states (the
// first frame, a popup's first clipping or render texture) passed its budget for that alone.
#include <vector>

#include "qb/director.h"
#include "qb/ref.h"
#include "qb/renderer.h"
#include "qb/texture.h"

namespace qb {
namespace {

enum class Clip { Off, Shape, Inside };  // no clipping, the stencil's shape, the clipped content

struct WarmDraw {
  int texture;  // index into the pictures below; -1: plain colour
  bool tinted;  // a colour other than white: the tinting program
  BlendFunc blend;
  Clip clip;
};

// The pictures: opaque ones (drawn "over" at full opacity they go out unblended) and see-through
// ones, each with sides of two's powers or not (a 1024 x 768 background has one of each), render
// targets' pictures, and a picture drawn with nearest filtering.
enum Picture { kOpaque, kOpaqueSquare, kOpaqueWide, kClear, kClearSquare, kClearWide, kTarget, kTargetWide, kNearest };

// The erase stamps' and the masks' blends (render textures): the destination kept where the stamp
// is clear, and the picture kept where the mask is.
constexpr BlendFunc kErase{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA};
constexpr BlendFunc kMasked{gl::DST_ALPHA, gl::ZERO};

const WarmDraw kDraws[] = {
    // Pictures as sprites draw them: untinted (opaque, see-through, every shape), tinted, and with
    // the other blends (particles, erase stamps, masks, explicit copies).
    {kOpaque, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kOpaqueSquare, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kOpaqueWide, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kClear, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kClearSquare, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kClearWide, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kNearest, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kNearest, false, BlendFunc::REPLACE, Clip::Off},
    {kOpaque, true, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kClear, true, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kClear, true, BlendFunc::STRAIGHT, Clip::Off},
    {kClear, true, BlendFunc::ADD, Clip::Off},
    {kClear, false, kErase, Clip::Off},
    {kTarget, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kTargetWide, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kTarget, false, BlendFunc::REPLACE, Clip::Off},
    {kTarget, true, BlendFunc::PREMULTIPLIED, Clip::Off},
    {kTarget, false, kMasked, Clip::Off},
    // Plain colours (colour layers, draw nodes, fades).
    {-1, true, BlendFunc::PREMULTIPLIED, Clip::Off},
    {-1, false, BlendFunc::PREMULTIPLIED, Clip::Off},
    {-1, true, BlendFunc::REPLACE, Clip::Off},
    // Clipping: the stencil's shape (a plain colour, a picture), then what it clips.
    {-1, false, BlendFunc::PREMULTIPLIED, Clip::Shape},
    {kOpaque, false, BlendFunc::PREMULTIPLIED, Clip::Shape},
    {kClear, false, BlendFunc::PREMULTIPLIED, Clip::Shape},
    {kNearest, false, BlendFunc::PREMULTIPLIED, Clip::Shape},
    {kOpaque, false, BlendFunc::PREMULTIPLIED, Clip::Inside},
    {kClear, false, BlendFunc::PREMULTIPLIED, Clip::Inside},
    {kOpaque, true, BlendFunc::PREMULTIPLIED, Clip::Inside},
    {kTarget, false, BlendFunc::PREMULTIPLIED, Clip::Inside},
};

RefPtr<Texture2D> picture(int w, int h, uint8_t alpha, bool nearest) {
  Image img;
  img.initWithRgba(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, alpha), true);
  RefPtr<Texture2D> tex(Texture2D::createWithImage(img));
  if (tex && nearest) tex->setAliasTexParameters();
  return tex;
}

void drawOne(Renderer& r, const Texture2D* tex, const WarmDraw& d) {
  const uint8_t c = d.tinted ? 200 : 255;
  const Color4B colour(c, c, d.tinted ? 100 : 255, 255);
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
      RefPtr<Texture2D>(Texture2D::createRenderTarget(3, 5)), RefPtr<Texture2D>(Texture2D::createRenderTarget(4, 3)),
      picture(3, 5, 128, true)};
  for (const RefPtr<Texture2D>& p : pictures)
    if (!p) return;
  RefPtr<Texture2D> target(Texture2D::createRenderTarget(5, 3));
  if (!target) return;
  // On the screen, then in a render target.
  for (int pass = 0; pass < 2; ++pass) {
    r.beginFrame(int(designSize_.width), int(designSize_.height), Color4F(0, 0, 0, 1));
    if (pass == 1) r.pushTarget(*target);
    for (const WarmDraw& d : kDraws) {
      if (d.clip != Clip::Off) r.setStencil(d.clip == Clip::Shape ? StencilMode::Write : StencilMode::Test, 1, 0.5f);
      drawOne(r, d.texture < 0 ? nullptr : pictures[d.texture].get(), d);
      if (d.clip != Clip::Off) r.setStencil(StencilMode::Off, 0, 0.5f);
    }
    if (pass == 1) r.popTarget();
    r.endFrame();
  }
  // The screen starts black, as a first frame would leave it before drawing.
  r.beginFrame(int(designSize_.width), int(designSize_.height), Color4F(0, 0, 0, 1));
  r.endFrame();
}

}  // namespace qb
