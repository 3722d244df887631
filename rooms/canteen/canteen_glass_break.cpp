/*
 * Runs a drag-and-fit popup for three numbered pieces. init builds the panel and gives each piece
 * two sprites: a small one that waits in the tray and is dragged, and a hidden one already lying
 * at its final place. A touch start picks a tray piece and records it in drag_index and dragging,
 * moves carry it, and the touch end either swaps it for its hidden twin or sends it back.
 * placed_count grows with each fit and, on reaching kParts, starts the closing animation and the
 * timed pop.
 */
#include "rooms/canteen/canteen_glass_break.h"

#include <string>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/fixed_jigsaw.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

// Both pointers start null and are handed to attach_overlay in init and to release_globals in the
// destructor. The calls through them here are guarded by a null test, and a new use needs the same
// guard.
Hand_Indication* hand_glass_break = nullptr;
setting_panel* setting_glass_break = nullptr;

namespace {

// Slot 0 is a placeholder, so one number n from 1 to kParts serves the arrays, the tags and the
// image file names alike. The values are design coordinates, which init converts with d.at.
const Vec2 kPartPlaces[canteen_glass_break::kParts + 1] = {{}, {551, 485}, {478, 487}, {504, 379}};
const Vec2 kTraySlots[canteen_glass_break::kParts + 1] = {{}, {390, 220}, {515, 217}, {637, 221}};
// Multiplied by d.fx and d.fy at the fit test, so the tolerance follows the layout on each axis
// separately.
constexpr float kFitSide = 30;

}  // namespace

Scene* canteen_glass_break::createScene() { return scene_frame::create_scene<canteen_glass_break>(); }

canteen_glass_break::~canteen_glass_break() { scene_frame::release_globals(this, hand_glass_break, setting_glass_break); }

bool canteen_glass_break::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 3;
  overlay.hand_first = true;
  overlay.hand_z = 1000;
  overlay.overlay_z = 1001;
  scene_frame::attach_overlay(this, overlay, setting_glass_break, hand_glass_break);

  popup_opening::Config opening;
  opening.background = "canteen_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.growTime = 0.7f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim_sprite = opened.dim;
  panel_layer = opened.panel;
  popup_back = Sprite::create("Canteen_panal.png");
  popup_back->setPosition(d.at(512, 384));
  panel_layer->addChild(popup_back, 0);
  // The 0.7 s wait equals opening.growTime above; change the two together, or the glass no longer
  // starts to grow as that time ends. The growth takes 0.5 s more, so it is done 1.2 s after the
  // start.
  auto growIn = [](Sprite* s) {
    s->setScale(0);
    s->runAction(Sequence::create(DelayTime::create(0.7f), EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)), nullptr));
  };
  glass_full = Sprite::create("glass_full.png");
  glass_full->setPosition(d.at(499, 426));
  panel_layer->addChild(glass_full, 0);
  growIn(glass_full);
  glass_shadow = Sprite::create("glass_shadow.png");
  glass_shadow->setPosition(d.at(506, 442));
  panel_layer->addChild(glass_shadow, 0);
  growIn(glass_shadow);
  glass_tray = Sprite::create("Toilet_down_panal.png");
  glass_tray->setPosition(d.at(515, -500));
  panel_layer->addChild(glass_tray, 0);
  // Arrives at 0.7 + 0.5 = 1.2 s, just when the first piece sets off for its slot.
  glass_tray->runAction(Sequence::create(DelayTime::create(0.7f), MoveTo::create(0.5f, d.at(515, 224)), nullptr));

  for (int n = 1; n <= kParts; ++n) {
    part_place[n] = d.at(kPartPlaces[n]);
    tray_slot[n] = d.at(kTraySlots[n]);
    part_use[n] = Sprite::create(numbered("canteen_glass_use_%d.png", n));
    part_use[n]->setPosition(part_place[n]);
    part_use[n]->setScale(d.fx, d.fy);
    // Visibility doubles as the record of a fit: onTouchesEnded accepts a piece only while its
    // part_use sprite is still hidden.
    part_use[n]->setVisible(false);
    // The pieces are children of this layer, not of panel_layer, so their bounding boxes share the
    // coordinate space of touch_point.
    addChild(part_use[n], 0);
    part_thumb[n] = Sprite::create(numbered("canteen_glass_thumb_%d.png", n));
    part_thumb[n]->setPosition(tray_slot[n] - Vec2(0, 600 * d.fy));
    part_thumb[n]->setScale(d.fx, d.fy);
    part_thumb[n]->setTag(n);
    addChild(part_thumb[n], 1);
    // The second delay staggers the pieces: n = 1 starts rising at 1.2 s, n = 2 at 1.4 s and n = 3
    // at 1.6 s. The whole sequence counts as one running action, so a piece cannot be grabbed
    // before its bounce and final rescale are over.
    part_thumb[n]->runAction(Sequence::create(
        DelayTime::create(1.0f), DelayTime::create(0.2f * n),
        Spawn::create(EaseBounceIn::create(MoveTo::create(0.3f, tray_slot[n])), SoundAction::create("Put_Sound.ogg", 0.29f),
                      nullptr),
        DelayTime::create(0.1f),
        Spawn::create(EaseBounceIn::create(ScaleTo::create(0.5f, 1.1f * d.fx, 1.1f * d.fy)),
                      JumpTo::create(0.3f, tray_slot[n], 40, 1), nullptr),
        ScaleTo::create(0.5f, d.fx, d.fy), nullptr));
  }

  if (hand_glass_break) hand_glass_break->OneWayMove(tray_slot[1], part_place[1], 0, 2.0f, 0.4f, -1);

  scene_frame::start_frame(this, false);
  scene_frame::squeeze(this);
  scene_frame::bind_touches(this);
  return true;
}

// Takes the first piece, in number order, that lies under the finger, is at rest and is still
// visible; fitted pieces are hidden and so are skipped. The loop stops at that piece, so one touch
// cannot take two overlapping ones.
bool canteen_glass_break::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  for (int n = 1; n <= kParts; ++n) {
    Sprite* thumb = part_thumb[n];
    if (!thumb->getBoundingBox().containsPoint(touch_point) || thumb->getNumberOfRunningActions() > 0 ||
        !thumb->isVisible())
      continue;
    play_effect("tap button.ogg");
    if (setting_glass_break) setting_glass_break->Hide_Panal();
    drag_index = n;
    dragging = true;
    if (hand_glass_break) hand_glass_break->HideHand();
    // Lifts the piece above its neighbours and swaps the tray picture for the one used on the
    // glass; the miss branch of onTouchesEnded has to undo both.
    thumb->setLocalZOrder(100);
    thumb->setTexture(numbered("canteen_glass_use_%d.png", n));
    break;
  }
  return true;
}

void canteen_glass_break::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The piece rides 80 above the finger, and the fit is judged by the piece, not the finger. With
  // a scale of 1, piece 1 sits exactly on its place (551, 485) when the finger is at (551, 405).
  if (dragging && drag_index >= 1) part_thumb[drag_index]->setPosition(touch_point + Vec2(0, 80));
}

void canteen_glass_break::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (setting_glass_break) setting_glass_break->Show_Panal();
  if (!dragging || drag_index < 1) return;
  const Design d;
  const int n = drag_index;
  Sprite* thumb = part_thumb[n];
  Sprite* use = part_use[n];
  // The visibility test comes first, so a piece already fitted cannot raise placed_count again;
  // the count therefore meets kParts once and the closing is started once.
  if (!use->isVisible() && fixed_jigsaw::fits(thumb, use, kFitSide * d.fx, kFitSide * d.fy)) {
    play_effect("Puzzle Put.ogg");
    thumb->setVisible(false);
    use->setVisible(true);
    use->setScale(0);
    use->runAction(EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)));
    if (hand_glass_break) hand_glass_break->Particle(use->getPosition(), 0.3f, false);
    ++placed_count;
    if (placed_count == kParts) {
      // Waits 0.3 s, the length of the last piece's grow animation, before the pieces are scaled
      // away and the whole glass takes over.
      runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
                                   for (int k = 1; k <= kParts; ++k) part_use[k]->setScale(0);
                                   glass_shadow->setScale(0);
                                   glass_full->runAction(Sequence::create(
                                       EaseBackOut::create(ScaleTo::create(0.5f, 1.1f)),
                                       EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)), nullptr));
                                 }),
                                 nullptr));
      // Counted from the last fit: the glass pulse runs from 0.3 s to 1.3 s, which leaves 0.7 s of
      // rest before the pop. Longer animations need a longer time here.
      scheduleOnce(&canteen_glass_break::change_scene, 2.0f);
    }
  } else {
    // Restores the z-order, picture and place that init gave the piece, so that it can be taken
    // again.
    thumb->setLocalZOrder(1);
    thumb->setTexture(numbered("canteen_glass_thumb_%d.png", n));
    thumb->setPosition(tray_slot[n]);
    dragging = false;
  }
}

void canteen_glass_break::change_scene(float) { Director::getInstance()->popScene(); }
void canteen_glass_break::onKeyReleased(KeyCode, Event*) {}
void canteen_glass_break::KeyBackOn(float) { setKeypadEnabled(true); }
void canteen_glass_break::viewScale(float) {}
void canteen_glass_break::appriciation() { play_random_appriciation(); }
void canteen_glass_break::wrong_appriciation() { play_random_wrong_appriciation(); }
// Switches the Director's own dispatcher, so the effect reaches beyond this layer. After
// Touch_Disable no touches are delivered until something enables the dispatcher again.
void canteen_glass_break::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void canteen_glass_break::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void canteen_glass_break::Tap_Sound() { play_effect("tap button.ogg"); }
void canteen_glass_break::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
