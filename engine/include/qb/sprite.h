// A textured rectangle: a picture (or a part of one) drawn at the node's transform, tinted by the
// node's colour and faded by its opacity, with its own blend function (premultiplied alpha by
// default). An empty sprite (create()) has no texture and draws nothing. Retexturing by name or by
// texture makes the content size and the texture rect follow the new picture; setTextureRect keeps
// the texture and shows only that part. A render texture's picture shows upside down unless the
// sprite is flipped in y (the GL convention the game relies on both ways).
#pragma once

#include <string>

#include "qb/node.h"
#include "qb/renderer.h"
#include "qb/texture.h"
#include "qb/types.h"

namespace qb {

class Sprite : public Node {
 public:
  static Sprite* create();  // empty: no texture, zero size
  // An asset name ("room.png") or a full path; a missing or broken file gives the placeholder.
  static Sprite* create(const std::string& fileOrFullPath);
  static Sprite* createWithTexture(Texture2D* tex);  // the whole picture
  // `rect` in texture pixels, origin at the picture's top-left corner (y grows downwards).
  static Sprite* createWithTexture(Texture2D* tex, const Rect& rect);

  bool init() override;
  virtual bool initWithFile(const std::string& fileOrFullPath);
  virtual bool initWithTexture(Texture2D* tex);
  virtual bool initWithTexture(Texture2D* tex, const Rect& rect);

  // Loads `name` through the texture cache; the content size and rect become the new picture's.
  void setTexture(const std::string& name);
  // The content size and rect become the new picture's (null empties the sprite).
  virtual void setTexture(Texture2D* tex);
  Texture2D* getTexture() const { return texture_.get(); }
  // Shows only `rect` of the texture (texture pixels, top-left origin); the content size follows.
  virtual void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return rect_; }

  void setFlippedX(bool f) { flipX_ = f; }
  void setFlippedY(bool f) { flipY_ = f; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }

  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  // The four corners of the sprite in target space (bottom-left, bottom-right, top-left,
  // top-right), with texture coordinates (flips applied) and the premultiplied colour. Widgets that
  // draw a sprite's picture in pieces (bars, radial timers, grids) start from this.
  void buildQuad(const Affine& transform, uint8_t opacity, Color3B color, Vertex out[4]) const;

  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;
  std::string className() const override { return "Sprite"; }

 protected:
  Sprite() = default;
  ~Sprite() override = default;
  // Autoreleases `s` when its init succeeded; deletes it (and returns null) otherwise.
  static Sprite* finishCreate(Sprite* s, bool initialised);

  RefPtr<Texture2D> texture_;
  Rect rect_;
  bool flipX_ = false;
  bool flipY_ = false;
  BlendFunc blend_ = BlendFunc::PREMULTIPLIED;
};

}  // namespace qb
