/*
 * Runs a chalk board in a popup and turns the drawing into pictures. Board takes the touches:
 * began() picks a tool or a button, moved() strokes the shared canvas and counts the cells the
 * probe reaches, ended() puts the tool back. Wiping enough cells calls wipeEnd(), which clears the
 * canvas and brings in the chalks; enough chalk cells then light the two buttons. setUp() must
 * come before the first touch. save_pictures() works apart from Board: it captures the popup and
 * hands the capture to cut_to_mask().
 */
#include "common/board_drawing.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/hint_hand.h"
#include "common/masked_picture.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/event.h"
#include "qb/layer.h"
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace board_drawing {

namespace {
// The opacity is also the button's state: a touch counts only at exactly kLit, and light_buttons()
// acts only at exactly kDim.
constexpr uint8_t kDim = 150, kLit = 255;
constexpr int kHeldZ = 100, kRestingZ = 1;
const Vec2 kRubHint(500, 426);
const Vec2 kDusterLift(0, 60);

// The box is in the parent's space and `p` in the popup's, so the test fits direct children of the
// popup.
bool holds(const Node* node, Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }
void playTap() { play_effect("tap button.ogg"); }
}  // namespace

erase_layer::Brush duster_brush() {
  return erase_layer::Brush("dummy_dot.png", Vec2(3, 4), Vec2(0, 40), erase_layer::kErase);
}

erase_layer::Brush chalk_brush(Vec2 offset) {
  return erase_layer::Brush("dummy_dot.png", Vec2(1.2f, 1.2f), offset, erase_layer::kPaint);
}

void light_buttons(Sprite* done, Sprite* del) {
  const Design d;
  if (del->getOpacity() == kDim) del->setOpacity(kLit);
  // Called again during later strokes, this finds kLit and does not start a second endless pop.
  if (done->getOpacity() == kDim) {
    done->setOpacity(kLit);
    done->runAction(RepeatForever::create(pop_scaling(d.fx, d.fy)));
  }
}

void tool_home(Sprite* tool, Vec2 home, const std::string& picture, int z) {
  // The move is an action even at 0 s, so until it has run the duster counts as busy and began()
  // will not take it. The picture name is captured by value because the callback runs after this
  // call has returned.
  tool->runAction(Sequence::create(MoveTo::create(0, home), CallFunc::create([tool, picture, z] {
                                     tool->setTexture(picture);
                                     tool->setLocalZOrder(z);
                                   })));
}

void chalks_enter(const Config& config, Sprite* duster, Sprite* const chalks[], const Vec2 homes[], int n) {
  const Design d;
  duster->runAction(MoveTo::create(0.2, d.at(config.dusterAway)));
  // Slot 0 is not used. Chalk k appears after 0.2 + 0.2 * k s, and began() refuses it until its
  // whole sequence is over: with a put sound of at most 0.3 s, chalk 1 is usable after 0.4 + 0.3 +
  // 0.1 + 0.5 + 0.5 = 1.8 s.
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
  // Read before the cut gets the mask, so the result stands where the mask stood.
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
  // Has no parent yet; the caller adds it to a node.
  return result;
}

// Null when the capture or the cut fails; the afterCapture hook and the popup's squeeze are still
// carried out, as both come before the check.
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
  // Reset in full, so after a failed cut `kept` holds the capture alone.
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

// --- the touches ------------------------------------------------------------------------------

void Board::setUp(const Config& config, const Parts& parts) {
  config_ = config;
  // The overlay and the hand are kept as addresses of pointers, read anew at each use, so either
  // may be null or change after set-up.
  parts_ = parts;
  dusterBrush_ = duster_brush();
  chalkBrush_ = chalk_brush(config.chalkOffset);
}

void Board::began(Touch* touch) {
  point_ = parts_.popup->convertToNodeSpace(touch->getLocation());
  setting_panel* overlay = parts_.overlay ? *parts_.overlay : nullptr;
  Sprite* done = parts_.done;
  Sprite* del = parts_.del;
  Sprite* duster = parts_.duster;

  if (holds(done, point_) && done->getOpacity() == kLit) {
    playTap();
    done->stopAllActions();
    done->setOpacity(kDim);
    if (config_.done) config_.done();
    // With chalkUnderDone set, the same touch may also pick up a chalk under the button.
    if (!config_.chalkUnderDone) return;
  } else if (holds(del, point_) && del->getOpacity() == kLit) {
    count_ = 0;
    playTap();
    done->stopAllActions();
    done->setOpacity(kDim);
    del->setOpacity(kDim);
    parts_.canvas->clear(0, 0, 0, 0);
    TextureCache::getInstance()->removeUnusedTextures();
    // The drawing is gone, so every cell counts again towards lighting the buttons.
    cells_.restoreAll();
  } else if (holds(duster, point_) && duster->getNumberOfRunningActions() == 0) {
    if (overlay) overlay->Hide_Panal();
    playTap();
    tool_ = kDuster;
    holding_ = true;
    duster->setLocalZOrder(kHeldZ);
    duster->setTexture(config_.heldDusterPicture);
    hint_hand::hide_hint(parts_.hint);
    hint_hand::show_hint(parts_.hint, Design().at(kRubHint), "Animation_4", 0.1f);
  }

  for (int k = 1; k <= parts_.chalkCount; ++k) {
    Sprite* chalk = parts_.chalks[k];
    if (!holds(chalk, point_) || chalk->getNumberOfRunningActions() != 0) continue;
    if (overlay) overlay->Hide_Panal();
    holding_ = true;
    playTap();
    tool_ = kChalk;
    chalk_ = k;
    const std::string& held = config_.heldChalkPicture;
    // A name with %d means one picture per chalk, filled in with the chalk's number; without it
    // all chalks share one.
    chalk->setTexture(held.find("%d") != std::string::npos ? numbered(held.c_str(), k) : held);
    if (config_.tintTakenChalk) chalk->setColor(parts_.chalkColours[k]);
    chalk->setLocalZOrder(kHeldZ);
    break;
  }
}

// The sound guard's running delay withholds the clip; the id of the last clip started is kept.
void Board::rubSound(const char* clip, float guard) {
  if (const unsigned id = guarded_clip(parts_.soundGuard, clip, guard)) clip_ = id;
}

void Board::moved(Touch* touch) {
  point_ = parts_.popup->convertToNodeSpace(touch->getLocation());
  now_ = touch->getLocation();
  before_ = touch->getPreviousLocation();
  if (!holding_) return;

  if (tool_ == kDuster) {
    hint_hand::hide_hint(parts_.hint);
    parts_.duster->setPosition(point_ + kDusterLift);
    eraseStroke();
    cells_.count(parts_.probe->getBoundingBox(), [this] {
      rubSound("sponge.ogg", 1.59f);
      ++count_;
      // The test is `>`: with wipeCells 20 the 21st cell ends the wiping, whereas lightCells 20 is
      // met by the 20th.
      if (count_ > config_.wipeCells) {
        wipeEnd();
        return false;  // the rest of this move belongs to neither stage
      }
      return true;
    });
  } else if (tool_ == kChalk && chalkAt(chalk_)) {
    hint_hand::hide_hint(parts_.hint);
    parts_.chalks[chalk_]->setPosition(point_);
    parts_.probe->setScale(0.3f);
    // The stroke tests count_ before this move's cells are added, so the move that reaches
    // lightCells does not yet light the buttons; the next one does.
    chalkStroke();
    rubSound("pencil_color.ogg", 1.36f);
    cells_.count(parts_.probe->getBoundingBox(), [this] {
      ++count_;
      return true;
    });
  }
}

void Board::ended(Touch* touch) {
  point_ = parts_.popup->convertToNodeSpace(touch->getLocation());
  AudioEngine::getInstance()->stopEffect(clip_);
  if (setting_panel* overlay = parts_.overlay ? *parts_.overlay : nullptr) overlay->Show_Panal();
  // The clip and the overlay are dealt with before this check because wipeEnd() can drop the tool
  // in mid-touch; the duster is then already on its way home.
  if (!holding_) return;
  const Design d;
  if (tool_ == kDuster) {
    hint_hand::hide_hint(parts_.hint);
    tool_home(parts_.duster, d.at(parts_.dusterHome), config_.dusterPicture, kRestingZ);
  } else if (tool_ == kChalk && chalkAt(chalk_)) {
    hint_hand::hide_hint(parts_.hint);
    Sprite* chalk = parts_.chalks[chalk_];
    if (!config_.restingChalkPicture.empty()) chalk->setTexture(config_.restingChalkPicture);
    chalk->setPosition(d.at(parts_.chalkHomes[chalk_]));
    chalk->setLocalZOrder(kRestingZ);
  }
  holding_ = false;
}

void Board::eraseStroke() {
  Node* popup = parts_.popup;
  dusterBrush_.stroke(parts_.canvas, popup->convertToNodeSpace(now_), popup->convertToNodeSpace(before_), parts_.probe);
}

void Board::chalkStroke() {
  Node* popup = parts_.popup;
  // One brush serves all chalks, so the colour is set before every stroke.
  chalkBrush_.setTint(parts_.chalkColours[chalk_]);
  chalkBrush_.stroke(parts_.canvas, popup->convertToNodeSpace(now_), popup->convertToNodeSpace(before_), parts_.probe,
                     [this] {
                       if (count_ >= config_.lightCells) light_buttons(parts_.done, parts_.del);
                     });
}

// Called from within cells_.count(), whose callback then returns false, so the count stops once
// the cells are restored. Zeroing count_ keeps wiped cells from counting towards lightCells, and
// clearing holding_ makes later moves of this touch do nothing.
void Board::wipeEnd() {
  chalksEnter();
  count_ = 0;
  holding_ = false;
  if (Hand_Indication* hand = parts_.hand ? *parts_.hand : nullptr) hand->Particle(parts_.sparkleAt, 0, false);
  tool_home(parts_.duster, Design().at(parts_.dusterHome), config_.dusterPicture, kRestingZ);
  parts_.canvas->clear(0, 0, 0, 0);
  cells_.restoreAll();
}

void Board::chalksEnter() { chalks_enter(config_, parts_.duster, parts_.chalks, parts_.chalkHomes, parts_.chalkCount); }

}  // namespace board_drawing
