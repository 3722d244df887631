/*
 * Runs a drag puzzle in which index i ties the arrays together: thumbs[i] travels from
 * thumb_homes[i] to reveal the hidden patches[i] at patch_spots[i]. init fills these arrays before
 * it binds touches, because the handlers use the sprites without null checks. A touch start
 * records the picked thumb in is_dragging and drag_index, moves carry it, and the touch end
 * reveals the patch or sends the thumb home. placed_count decides when the scene is popped.
 */
#include "rooms/art_craft/art_craft_beg_Repair.h"

#include <cstdio>
#include <string>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* hand_art_craft_beg = nullptr;
setting_panel* setting_art_craft_beg = nullptr;

namespace {

// Slot 0 is an empty filler, so the index matches the 1-based numbers in the image names.
const Vec2 kThumbHomes[art_craft_beg_Repair::kPatches + 1] = {{}, {413, 191}, {522, 231}, {639, 203}};
const Vec2 kPatchSpots[art_craft_beg_Repair::kPatches + 1] = {{}, {509, 484}, {436, 406}, {621, 431}};
// Two squares of this side meet while their centres are at most about 40 apart on both axes, so a
// drop 30 off in x and y still lands.
constexpr float kLandingSide = 40;

}  // namespace

Scene* art_craft_beg_Repair::createScene() { return scene_frame::create_scene<art_craft_beg_Repair>(); }

art_craft_beg_Repair::~art_craft_beg_Repair() {
  scene_frame::release_globals(this, hand_art_craft_beg, setting_art_craft_beg);
}

bool art_craft_beg_Repair::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, setting_art_craft_beg, hand_art_craft_beg);

  popup_opening::Config opening;
  opening.background = "art_craft_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim_sheet = opened.dim;
  panel_layer = opened.panel;
  // The board uses plain coordinates in panel_layer, whereas thumbs and patches are children of
  // this layer and take their places through Design.
  board = Sprite::create("beg_popup.png");
  board->setPosition(512, 384);
  panel_layer->addChild(board);

  for (int i = 1; i <= kPatches; ++i) {
    thumb_homes[i] = d.at(kThumbHomes[i]);
    patch_spots[i] = d.at(kPatchSpots[i]);
  }
  for (int i = 1; i <= kPatches; ++i) {
    thumbs[i] = Sprite::create(numbered("art_craft_bag_thumb_%d.png", i));
    thumbs[i]->setPosition(thumb_homes[i] - Vec2(0, 500));
    addChild(thumbs[i], 0);
    // The start is staggered by index: thumb 1 waits 0.4 s and arrives at 0.6 s, thumb 3 waits 0.8
    // s and arrives at 1.0 s. The waits are part of the sequence, so the running-action test in
    // onTouchesBegan refuses a thumb during them too.
    thumbs[i]->runAction(Sequence::create(DelayTime::create(0.2f), DelayTime::create(0.2f * float(i)),
                                          Spawn::create(MoveTo::create(0.2f, thumb_homes[i]),
                                                        SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
                                          nullptr));
    patches[i] = Sprite::create(numbered("art_craft_bag_use_%d.png", i));
    patches[i]->setPosition(patch_spots[i]);
    // Visibility doubles as the record of what is placed; onTouchesEnded tests it before landing a
    // thumb.
    patches[i]->setVisible(false);
    addChild(patches[i], 0);
  }

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);

  if (hand_art_craft_beg) hand_art_craft_beg->OneWayMove(thumb_homes[1], patch_spots[1], 0, 2.0f, 0.4f, -1);
  scene_frame::squeeze(this);
  return true;
}

bool art_craft_beg_Repair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  for (int i = 1; i <= kPatches; ++i) {
    Sprite* thumb = thumbs[i];
    // A placed thumb is hidden where it was dropped: it takes no pick.
    if (!thumb->isVisible() || thumb->getNumberOfRunningActions() > 0 ||
        !thumb->getBoundingBox().containsPoint(touch_point))
      continue;
    if (setting_art_craft_beg) setting_art_craft_beg->Hide_Panal();
    if (hand_art_craft_beg) hand_art_craft_beg->HideHand();
    play_effect("tap button.ogg");
    is_dragging = true;
    drag_index = i;
    thumb->setLocalZOrder(100);
  }
  return true;
}

void art_craft_beg_Repair::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The offset keeps the picture clear of the finger: a touch at (500, 400) centres the thumb at
  // (500, 480), and the landing test uses that raised position.
  if (is_dragging && drag_index >= 1 && drag_index <= kPatches) thumbs[drag_index]->setPosition(touch_point + Vec2(0, 80));
}

void art_craft_beg_Repair::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Comes before the early return, so the settings panel is shown again even when the touch held
  // no thumb.
  if (setting_art_craft_beg) setting_art_craft_beg->Show_Panal();
  if (!is_dragging || drag_index < 1 || drag_index > kPatches) return;
  Sprite* thumb = thumbs[drag_index];
  Sprite* patch = patches[drag_index];
  // Cleared before the landing test so that both outcomes end the drag; drag_index keeps its value
  // because the lines below still need it.
  is_dragging = false;
  if (rubbing::touches(rubbing::contactSquare(thumb, kLandingSide), patch, kLandingSide) && !patch->isVisible()) {
    play_effect("Puzzle Put.ogg");
    patch->setVisible(true);
    thumb->setVisible(false);
    if (hand_art_craft_beg) hand_art_craft_beg->Particle(patch_spots[drag_index], 0.1f, false);
    // A placed thumb is hidden and can't be picked again, so the count reaches kPatches once and
    // the pop is scheduled once.
    if (++placed_count == kPatches) scheduleOnce(&art_craft_beg_Repair::change_Scene, 2.0f);
    return;
  }
  // The thumb jumps home without an action, so it can be picked again at once.
  thumb->setPosition(thumb_homes[drag_index]);
  thumb->setLocalZOrder(1);
}

void art_craft_beg_Repair::change_Scene(float) { Director::getInstance()->popScene(); }

void art_craft_beg_Repair::onKeyReleased(KeyCode, Event*) {}
void art_craft_beg_Repair::KeyBackOn(float) { setKeypadEnabled(true); }
void art_craft_beg_Repair::viewScale(float) {}
// Acts on the director's dispatcher, not just on this layer, so a Touch_Disable needs a matching
// Touch_Enable.
void art_craft_beg_Repair::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void art_craft_beg_Repair::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void art_craft_beg_Repair::Tap_Sound() { play_effect("tap button.ogg"); }
void art_craft_beg_Repair::appriciation() { play_random_appriciation(); }
void art_craft_beg_Repair::wrong_appriciation() { play_random_wrong_appriciation(); }
