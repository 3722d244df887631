/*
 * Runs a five-piece jigsaw whose handling of pieces lives in the fixed_jigsaw helpers, while this
 * class keeps the positions, the held piece and the count. init() picks a start layout, creates a
 * hidden slot sprite and a piece for each position and staggers the entries. A touch records
 * drag_index, drag_home and saved_z, on which the moves and the release depend. The release either
 * sends the piece back or places it and raises placed_count, and the last placement starts the
 * closing effect.
 */
#include "rooms/music_room/gitar_crack_popup.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/fixed_jigsaw.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/hint_hand.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* gitar_crack_hint = nullptr;
setting_panel* gitar_Crack_setting = nullptr;

namespace {

constexpr int N = gitar_crack_popup::kPieces;
// The slots and both start tables are indexed from 1, with entry 0 as a filler, to match piece and
// piece_slot.
const Vec2 kSlots[N + 1] = {{}, {507, 531}, {514, 416}, {518, 316}, {488, 316}, {510, 209}};
const Vec2 kStartA[N + 1] = {{}, {364, 274}, {639, 530}, {365, 500}, {659, 217}, {661, 380}};
// Layout B uses the same five places as A but swaps pieces 1 and 3 and pieces 2 and 4; piece 5
// starts at (661, 380) in both.
const Vec2 kStartB[N + 1] = {{}, {365, 500}, {659, 217}, {364, 274}, {639, 530}, {661, 380}};

}  // namespace

void gitar_crack_popup::ChangeScene(float) { Director::getInstance()->popScene(); }

Scene* gitar_crack_popup::createScene() { return scene_frame::create_scene<gitar_crack_popup>(); }

gitar_crack_popup::~gitar_crack_popup() { scene_frame::release_globals(this, gitar_crack_hint, gitar_Crack_setting); }

bool gitar_crack_popup::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_z = 20;
  overlay.overlay_z = 50;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, gitar_Crack_setting, gitar_crack_hint);

  add_sprite(this, "back_bg.png", Vec2(512, 384), Placement().windowPoint());
  dimmer = add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  popup_back = add_sprite(this, "QB_Piano_popup.png", Vec2(512, 384));
  mended_part = add_sprite(this, "QB_Gittar_part_use.png", Vec2(512, 384));
  part_shadow = add_sprite(this, "QB_Gittar_part_shadow.png", Vec2(512, 384));

  // A true coin gives layout A. The flag is kept so that the draw can be read back later.
  layout_b = !fixed_jigsaw::coin();
  const Vec2* starts = layout_b ? kStartB : kStartA;
  for (int k = 1; k <= N; ++k) {
    slot_pos[k] = d.at(kSlots[k]);
    piece_start[k] = d.at(starts[k]);
  }
  for (int k = 1; k <= N; ++k) {
    piece_slot[k] = add_sprite(this, numbered("QB_Gittar_crack_use_%d.png", k), kSlots[k]);
    // The slot stays hidden, yet it has to exist from the start: the release tests a piece against
    // it and takes the sparkle's position from it.
    piece_slot[k]->setVisible(false);
    piece[k] = Sprite::create(numbered("QB_Gittar_crack_%d.png", k));
    piece[k]->setPosition(piece_start[k]);
    // Scale 0 keeps the piece unseen until its turn. The wait is 0.4 s times k, so piece 1 starts
    // to grow at 0.4 s and piece 5 at 2.0 s.
    piece[k]->setScale(0);
    addChild(piece[k], 0);
    piece[k]->runAction(Sequence::create(
        DelayTime::create(0.4 * k),
        Spawn::create(ScaleTo::create(0.2, d.fx, d.fy), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
        nullptr));
  }
  hint_skeleton = scene_frame::add_hint_skeleton(this, 0);

  scheduleOnce(&gitar_crack_popup::KeyBackOn, 2.0f);
  scene_frame::bind_touches(this);

  // The hint starts from piece_start, not from a table, so it points at piece 1 in whichever
  // layout was drawn.
  show_one_way_hint(piece_start[1], slot_pos[1], 2.0f);
  scene_frame::squeeze(this);
  return true;
}

bool gitar_crack_popup::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Every piece under the finger is taken in turn, so the highest-numbered one ends up held.
  for (int k = 1; k <= N; ++k) {
    Sprite* p = piece[k];
    // Only a piece at full opacity can be taken; any other value makes the loop pass it by.
    if (p->getOpacity() != 255 || !p->getBoundingBox().containsPoint(touch_point)) continue;
    play_effect("tap button.ogg");
    drag_index = k;
    dragging = true;
    hide_hint();
    fixed_jigsaw::grab(p, drag_home, saved_z, kHeldZ);
  }
  return true;
}

void gitar_crack_popup::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  // The overlay hides on a move and not on the touch, so a tap without movement leaves it alone.
  if (gitar_Crack_setting) gitar_Crack_setting->Hide_Panal();
  fixed_jigsaw::drag(piece[drag_index], touch_point, Vec2(0, kLift));
}

void gitar_crack_popup::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (gitar_Crack_setting) gitar_Crack_setting->Show_Panal();
  if (!dragging) return;
  const Design d;
  // drag_index still names the last piece taken, which is why the dragging test has to come first.
  const int k = drag_index;
  // The side is scaled for each axis, so the tolerance keeps its proportion to the artwork: at an
  // fx of 2 the 40 units become 80.
  if (!fixed_jigsaw::fits(piece[k], piece_slot[k], kDropSide * d.fx, kDropSide * d.fy)) {
    fixed_jigsaw::snap_back(piece[k], drag_home, saved_z);
    dragging = false;
    return;
  }
  fixed_jigsaw::place(piece[k], piece_slot[k], 0, d.fx, d.fy);
  if (gitar_crack_hint) gitar_crack_hint->Particle(piece_slot[k]->getPosition(), 0, false);
  play_effect("Puzzle Put.ogg");
  dragging = false;
  // The count is raised before the comparison, so the fifth placement compares 5 with 5. A miss
  // has returned above and never counts.
  if (++placed_count == N) {
    // This array is also used from index 1: with five pieces it has seven entries, the slots in 1
    // to 5 and the shadow in 6, and the count passed on is 6.
    Node* hide[N + 2] = {nullptr};
    for (int i = 1; i <= N; ++i) hide[i] = piece_slot[i];
    hide[N + 1] = part_shadow;
    fixed_jigsaw::finish(hide, N + 1, mended_part, d.fx, d.fy);
    scheduleOnce(gitar_crack_popup::ChangeScene, 2.0f, "ChangeScene");
  }
}

void gitar_crack_popup::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}
void gitar_crack_popup::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}
void gitar_crack_popup::hide_hint() { hint_hand::hide_hint(hint_skeleton); }
void gitar_crack_popup::onKeyReleased(KeyCode, Event*) {}
void gitar_crack_popup::KeyBackOn(float) { setKeypadEnabled(true); }
void gitar_crack_popup::viewScale(float) {}
void gitar_crack_popup::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// Acts on the director's shared dispatcher, so touches stay off beyond this layer until something
// enables it again.
void gitar_crack_popup::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void gitar_crack_popup::Tap_Sound() { play_effect("tap button.ogg"); }
void gitar_crack_popup::appriciation() {}
void gitar_crack_popup::wrong_appriciation() { play_random_wrong_appriciation(); }
// Ends the director and with it the whole game, unlike ChangeScene(), which only returns to the
// scene beneath.
void gitar_crack_popup::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
