#include "common/board_drawing.h"

#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/masked_picture.h"
#include "common/scene_frame.h"
#include "qb/actions.h"
#include "qb/layer.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace board_drawing {

namespace {
constexpr uint8_t kDim = 150, kLit = 255;
}

erase_layer::Brush duster_brush() {
  return erase_layer::Brush("dummy_dot.png", Vec2(3, 4), Vec2(0, 40), erase_layer::kErase);
}

erase_layer::Brush chalk_brush(Vec2 offset) {
  return erase_layer::Brush("dummy_dot.png", Vec2(1.2f, 1.2f), offset, erase_layer::kPaint);
}

void light_buttons(Sprite* done, Sprite* del) {
  const Design d;
  if (del->getOpacity() == kDim) del->setOpacity(kLit);
  if (done->getOpacity() == kDim) {
    done->setOpacity(kLit);
    done->runAction(RepeatForever::create(pop_scaling(d.fx, d.fy)));
  }
}

void tool_home(Sprite* tool, Vec2 home, const std::string& picture, int z) {
  tool->runAction(Sequence::create(MoveTo::create(0, home), CallFunc::create([tool, picture, z] {
                                     tool->setTexture(picture);
                                     tool->setLocalZOrder(z);
                                   })));
}

void chalks_enter(const Config& config, Sprite* duster, Sprite* const chalks[], const Vec2 homes[], int n) {
  const Design d;
  duster->runAction(MoveTo::create(0.2, d.at(config.dusterAway)));
  for (int k = 1; k <= n; ++k) {
    const Vec2 home = d.at(homes[k]);
    chalks[k]->runAction(
        Sequence::create({DelayTime::create(0.2), DelayTime::create(0.2 * k), Show::create(),
                          Spawn::create(EaseBounceIn::create(MoveTo::create(0.3, home)),
                                        SoundAction::create(config.putSound, config.putSoundTime)),
                          DelayTime::create(0.1),
                          Spawn::create(EaseBounceIn::create(ScaleTo::create(0.5, 1.1f * d.fx, 1.1f * d.fy)),
                                        JumpTo::create(0.3, home, 40, 1)),
                          ScaleTo::create(0.5, d.fx, d.fy)}));
  }
}

Sprite* cut_to_mask(const Config& config, Sprite* picture, Sprite* mask, float dx, float dy, RenderTexture* board,
                    Saved* kept) {
  if (!picture || !mask) return nullptr;
  const Vec2 maskHome = mask->getPosition();
  RenderTexture* cut = masked_picture::cut(picture, mask, dx, dy);
  if (!cut) return nullptr;

  Sprite* result = Sprite::createWithTexture(cut->getTexture());
  result->setFlippedY(true);
  result->setPosition(maskHome);

  cut->saveToFile(config.cutFile);
  // Shown unflipped the cut turns the right way up again, centred on a window-sized canvas.
  Sprite* upright = Sprite::createWithTexture(cut->getTexture());
  upright->setPosition(512, 384);
  RenderTexture* shown = masked_picture::capture_into(board ? board : masked_picture::canvas(), upright, config.boardFile);
  if (kept) {
    kept->cut = cut;
    kept->board = shown;
  }
  return result;
}

Sprite* save_pictures(const Config& config, Layer* popup, Saved* kept) {
  // Every later load of a saved picture (the room's board) reads the new file.
  TextureCache::getInstance()->removeAllTextures();

  // The capture is unsqueezed.
  popup->setScaleX(1);
  if (config.beforeCapture) config.beforeCapture();
  RenderTexture* capture = masked_picture::capture(popup, config.captureFile);
  // The board's canvas is made while the capture is still being drawn.
  RenderTexture* board = capture ? masked_picture::canvas() : nullptr;
  if (config.afterCapture) config.afterCapture();
  scene_frame::squeeze(popup);
  if (kept) *kept = Saved{capture, nullptr, nullptr};
  if (!capture) return nullptr;

  Sprite* mask = Sprite::create(config.maskFile);
  mask->setPosition(config.maskAt);
  mask->setScale(1);
  // Not flipped: the capture shows upside down, as the cut expects.
  Sprite* picture = Sprite::createWithTexture(capture->getTexture());
  picture->setPosition(512, 384);
  return cut_to_mask(config, picture, mask, config.cutDx, config.cutDy, board, kept);
}

}  // namespace board_drawing
