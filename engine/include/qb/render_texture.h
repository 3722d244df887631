// A picture that nodes are drawn into. Its content size is its pixel size and its anchor is the
// middle, so one created at 1024 x 768 and placed at (512, 384) shows pixel (x, y) at its parent's
// point (x, y). Drawing is carried out at once, in the frame's draw or outside it (touch handlers,
// callbacks): a node drawn between begin() and end() lands with the position it has at that moment.
// Only drawNode() outside begin()/end() may wait: while a picture it draws is still decoding, the
// drawing (as it is at that moment) is kept and done once the pictures are there, and drawing that
// comes after it is kept behind it; meanwhile the picture lacks it, and the screen's frame leaves this
// node out. Whatever needs the pixels has the kept drawing done first, waiting: begin(), a save, a
// read-back or a draw outside the screen's frame (a screenshot); clear() drops it. drawNodeLater()
// keeps its drawing for a coming frame (a save does that drawing at its read-back). Before a picture
// is drawn into or cleared, drawing kept elsewhere that draws from it is done.
// A node is drawn "at its own place", with its own local transform and its parent taken as the
// texture's origin:
//     rt->begin(); stamp->visit(*Director::getInstance()->getRenderer(), Affine::identity()); rt->end();
// or rt->drawNode(stamp). A new picture is transparent; begin() does not clear.
// Orientation: the picture is stored bottom row first (the GL convention), so a sprite made from
// getTexture() shows it upside down unless it is flipped in y (setFlippedY(true) shows it upright).
// The render texture node itself always shows its picture the right way up.
#pragma once

#include <string>

#include "qb/node.h"
#include "qb/sprite.h"
#include "qb/texture.h"

namespace qb {

enum class ImageFormat { PNG };

class RenderTexture : public Node {
 public:
  // A transparent picture of w x h pixels (fractions are cut off); null when a side is not positive.
  static RenderTexture* create(int w, int h);
  static RenderTexture* create(float w, float h) { return create(int(w), int(h)); }
  bool initWithSize(int w, int h);

  // Makes this picture the renderer's target until end(); without clearing. Pairs nest.
  void begin();
  void beginWithClear(float r, float g, float b, float a);
  // Carries the drawing out at once and gives the target back.
  void end();
  // Clears to the colour (premultiplied, 0..1) at once, inside or outside begin()/end().
  void clear(float r, float g, float b, float a);
  // Draws `node` into the picture at its own place (its local transform), at once or, outside
  // begin()/end() while pictures are still decoding, once they are there (see above).
  void drawNode(Node* node);
  // The same for a picture not needed in this frame (one to be saved), so that a frame that draws
  // several such pictures, each from the one before, does not wait for each one's drawing in turn:
  // outside begin()/end() the drawing (as it is now) is kept, and done at the start of a coming
  // frame in which its pictures are all there and no render texture it draws from has been drawn
  // into yet (the GPU may still be at that one, and a draw from it would wait for it); or sooner,
  // once the picture is needed. The screen's frame leaves this picture out until the frame after
  // the one that draws it. Drawing kept behind it waits with it.
  void drawNodeLater(Node* node);

  Texture2D* getTexture() const { return texture_.get(); }
  // A sprite of the picture, not flipped: it shows the picture upside down (see above). It is the
  // same sprite on every call and is not what draws this node.
  Sprite* getSprite();
  int getPixelsWide() const { return w_; }
  int getPixelsHigh() const { return h_; }

  // Saves the picture as PNG (straight alpha, top row = the picture's top) under the bare file name
  // `name` in the writable folder, as the picture is now. The pixels are read back on a coming frame,
  // or sooner when the picture is needed or this texture is drawn into again (between begin() and
  // end(), at once); the file is encoded and replaced atomically off the frame (PictureSaves), and
  // until it is written the picture is served from memory under that name (the texture cache,
  // FileUtils::isFileExist), so a read by name sees the new picture at once. Records "save NAME WxH"
  // in the trace and returns true once the picture is taken; a bad name logs and returns false. A
  // failed read-back or write keeps the old file and logs (PictureSaves::await tells). Without a
  // renderer that draws pixels (logic runs) a transparent picture of the right size is written at
  // once. With isRGBA false the alpha is written opaque.
  bool saveToFile(const std::string& name, ImageFormat format = ImageFormat::PNG, bool isRGBA = true);
  // Tests: make the next saves fail at an atomic-write step (see FileUtils::writeFileAtomically).
  void setSaveFailureForTesting(int step) { failSaveAtStep_ = step; }

  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;
  std::string className() const override { return "RenderTexture"; }

 protected:
  RenderTexture() = default;
  ~RenderTexture() override;

 private:
  void drawInto(Node* node, bool later);
  RefPtr<Texture2D> texture_;
  RefPtr<Sprite> sprite_;
  int w_ = 0, h_ = 0;
  int began_ = 0;  // open begin() calls
  int failSaveAtStep_ = 0;
  BlendFunc blend_ = BlendFunc::PREMULTIPLIED;
};

}  // namespace qb
