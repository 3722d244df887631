/*
 * Draws nodes into render textures, either whole, with an optional file, or cut to the shape of a
 * mask.
 */
#include "common/masked_picture.h"

#include "qb/director.h"
#include "qb/node.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"

using namespace qb;

namespace masked_picture {

RenderTexture* canvas(int w, int h) {
  RenderTexture* rt = RenderTexture::create(w, h);
  if (rt) rt->setPosition(float(w) / 2, float(h) / 2);
  return rt;
}

RenderTexture* capture_into(RenderTexture* canvas, Node* node, const std::string& file) {
  if (!canvas || !node) return nullptr;
  canvas->drawNodeLater(node);
  // The save is asked for after the draw, so that the file gets the node's picture.
  if (!file.empty()) canvas->saveToFile(file);
  return canvas;
}

RenderTexture* capture(Node* node, const std::string& file, int w, int h) {
  if (!node) return nullptr;
  return capture_into(canvas(w, h), node, file);
}

RenderTexture* cut(Sprite* picture, Sprite* mask, float dx, float dy) {
  if (!picture || !mask) return nullptr;
  const Size ms = mask->getContentSize();
  const Size ps = picture->getContentSize();
  const Vec2 pictureHome = picture->getPosition();
  const Vec2 maskHome = mask->getPosition();

  RenderTexture* rt = RenderTexture::create(ms.width, ms.height);
  if (!rt) return nullptr;

  mask->setPosition(ms.width / 2, ms.height / 2);
  // Shifts the picture so that the point under the mask's centre lands on the canvas centre. For a
  // picture 400 wide, a mask 60 wide at x = 100 and dx = 0, x is 200 - 100 + 30 = 130.
  picture->setPosition(ps.width / 2 - maskHome.x + ms.width / 2 - dx, ps.height / 2 - maskHome.y + ms.height / 2 + dy);
  mask->setBlendFunc({gl::ONE, gl::ZERO});
  if (Texture2D* t = mask->getTexture()) t->setAliasTexParameters();
  picture->setBlendFunc({gl::DST_ALPHA, gl::ZERO});

  // The mask goes first: it overwrites the canvas, alpha included, and the picture is then
  // multiplied by the alpha found there.
  rt->drawNodeLater(mask);
  rt->drawNodeLater(picture);

  // Only the positions are put back; both sprites keep the blend functions set above.
  picture->setPosition(pictureHome);
  mask->setPosition(maskHome);
  return rt;
}

void keep_storage_aside(Size mask, int w, int h) {
  Director* d = Director::getInstance();
  d->keepRenderTargetsAside(w, h, 3);
  d->keepRenderTargetsAside(int(mask.width), int(mask.height), 2);
}

}  // namespace masked_picture
