#include "qb/render_texture.h"

#include <new>

#include "drawing_record.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/picture_saves.h"
#include "qb/renderer.h"
#include "qb/trace.h"

namespace qb {
namespace {

Renderer* renderer() { return Director::getInstance()->getRenderer(); }

}  // namespace

RenderTexture* RenderTexture::create(int w, int h) {
  auto* rt = new (std::nothrow) RenderTexture();
  if (!rt) return nullptr;
  if (!rt->initWithSize(w, h)) {
    delete rt;
    return nullptr;
  }
  rt->autorelease();
  return rt;
}

bool RenderTexture::initWithSize(int w, int h) {
  if (!Node::init() || w <= 0 || h <= 0) return false;
  texture_.reset(Texture2D::createRenderTarget(w, h));
  if (!texture_) return false;
  w_ = w;
  h_ = h;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setContentSize(Size(float(w), float(h)));
  return true;
}

RenderTexture::~RenderTexture() {
  // A render texture dropped between begin() and end() gives the target back.
  if (Renderer* r = renderer()) {
    for (; began_ > 0; --began_) {
      r->popTarget();
      r->popPictureWait();
    }
  }
}

void RenderTexture::begin() {
  Renderer* r = renderer();
  if (!r) return;
  PictureSaves::readBackFrom(texture_.get());  // a save of the picture as it was goes first
  TextureCache::getInstance()->finishDrawingFrom(texture_.get());  // and drawing kept from it
  texture_->finishDecoding(r);  // drawing kept for pictures still decoding goes before what comes now
  texture_->noteDrawnInto();
  r->pushTarget(*texture_);
  r->pushPictureWait();  // what is drawn into it stays: pictures still decoding are waited for
  ++began_;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  clear(r, g, b, a);
}

void RenderTexture::end() {
  Renderer* r = renderer();
  if (!r || began_ == 0) return;
  r->flush();
  r->popTarget();
  r->popPictureWait();
  --began_;
}

void RenderTexture::clear(float r, float g, float b, float a) {
  Renderer* rd = renderer();
  if (!rd) return;
  PictureSaves::readBackFrom(texture_.get());
  TextureCache::getInstance()->finishDrawingFrom(texture_.get());
  texture_->dropPendingDrawing();  // cleared over: what was kept would not show
  texture_->noteDrawnInto();
  const bool inside = began_ > 0;
  if (!inside) rd->pushTarget(*texture_);
  rd->clearTarget(Color4F(r, g, b, a), true);
  if (!inside) rd->popTarget();
}

void RenderTexture::drawNode(Node* node) { drawInto(node, false); }

void RenderTexture::drawNodeLater(Node* node) { drawInto(node, true); }

void RenderTexture::drawInto(Node* node, bool later) {
  Renderer* r = renderer();
  if (!r || !node) return;
  // While pictures are still to come (or for a coming frame), the drawing is recorded (as it is
  // now) and kept if it needs one of them, or if drawing is kept already; it is done once they are
  // all there. Not inside an open begin(), whose caller may draw into the picture itself in between.
  if (began_ == 0 && r->drawsPixels() && (later || TextureCache::getInstance()->hasPicturesToCome())) {
    PictureSaves::readBackFrom(texture_.get());
    TextureCache::getInstance()->finishDrawingFrom(texture_.get());
    if (texture_->hasPendingDrawing()) {
      if (later) texture_->pendingDrawing_->keepForAComingFrame();
      node->visit(*texture_->pendingDrawing_, Affine::identity());
      return;
    }
    auto now = std::make_shared<DrawingRecord>(*r, later);
    node->visit(*now, Affine::identity());
    if (now->ready()) {
      begin();
      now->replay(*r);
      end();
    } else {
      texture_->keepDrawing(std::move(now));
    }
    return;
  }
  begin();
  node->visit(*r, Affine::identity());
  end();
}

Sprite* RenderTexture::getSprite() {
  if (!sprite_) sprite_.reset(Sprite::createWithTexture(texture_.get()));
  return sprite_.get();
}

bool RenderTexture::saveToFile(const std::string& name, ImageFormat, bool isRGBA) {
  FileUtils* fu = FileUtils::getInstance();
  if (name.empty() || name.find('/') != std::string::npos || !fu->isAcceptedName(name)) {
    log("render texture: '%s' is not a bare file name; nothing saved", name.c_str());
    return false;
  }
  const std::string path = fu->getWritablePath() + name;
  PictureSaves::await(path);  // an earlier write of the same file goes first
  // The picture as it is asked for, all its drawing: drawing kept for pictures still decoding is
  // done now; drawing kept for a coming frame (drawNodeLater) is done before the read-back.
  const bool later = texture_->hasPendingDrawing() && texture_->pendingDrawing_->forAComingFrame();
  if (Renderer* r = renderer(); r && !later) texture_->finishDecoding(r);
  PictureSaves::Job job;
  job.path = path;
  job.w = w_;
  job.h = h_;
  job.keepAlpha = isRGBA;
  job.failAtStep = failSaveAtStep_;
  Renderer* r = renderer();
  if (r && r->drawsPixels()) {
    RefPtr<Texture2D> picture(texture_.get());
    const int w = w_, h = h_;
    job.readBack = [picture, w, h, name](std::vector<uint8_t>& px) {
      Renderer* now = renderer();
      bool ok = now && now->drawsPixels();
      if (ok) {
        picture->finishDecoding(now);  // the picture as it was asked for: all the drawing kept for it
        now->pushTarget(*picture);
        ok = now->readPixels(0, 0, w, h, px);
        now->popTarget();
      }
      if (!ok) log("render texture: cannot read the picture back for %s; the old file stays", name.c_str());
      return ok;
    };
    if (began_ == 0) {
      // Read back later (the picture's drawing may still be under way): when the picture is first
      // needed, before this texture is drawn into again, or on a coming frame once it is drawn.
      job.source = texture_.get();
      job.readyToRead = [picture] { return !picture->hasPendingDrawing(); };
    } else {
      // Drawing may go on before end(): the picture is taken as it is now.
      std::vector<uint8_t> px;
      if (!job.readBack(px)) return false;
      job.readBack = nullptr;
      job.pixels = std::make_shared<const std::vector<uint8_t>>(std::move(px));
    }
  } else {
    logOnce("rt-save-blank", "render texture: no renderer draws pixels; saving transparent pictures");
    job.pixels = std::make_shared<const std::vector<uint8_t>>(size_t(w_) * size_t(h_) * 4, uint8_t(0));
  }
  // The target holds premultiplied colour; the worker writes the file's straight alpha. The old
  // picture under this name goes from the texture cache: the pending one is served instead.
  TextureCache::getInstance()->forget(path);
  PictureSaves::save(std::move(job));
  Trace::record("save " + name + " " + std::to_string(w_) + "x" + std::to_string(h_));
  return true;
}

void RenderTexture::draw(Renderer& r, const Affine& t, uint8_t opacity, Color3B color) {
  if (!texture_) return;
  // The picture's first stored row is its bottom: shown upright, the bottom edge samples v = 0.
  const float w = float(w_), h = float(h_);
  const unsigned a = opacity;
  const Color4B c(uint8_t((color.r * a + 127) / 255), uint8_t((color.g * a + 127) / 255),
                  uint8_t((color.b * a + 127) / 255), opacity);
  const Vec2 p0 = t.apply(Vec2(0, 0)), p1 = t.apply(Vec2(w, 0)), p2 = t.apply(Vec2(0, h)), p3 = t.apply(Vec2(w, h));
  const Vertex quad[4] = {{p0.x, p0.y, c, 0, 0}, {p1.x, p1.y, c, 1, 0}, {p2.x, p2.y, c, 0, 1}, {p3.x, p3.y, c, 1, 1}};
  static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
  r.drawTriangles(texture_.get(), quad, 4, kIndices, 6, blend_);
}

}  // namespace qb
