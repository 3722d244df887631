/*
 * Runs a five-piece jigsaw on shared helpers: fixed_jigsaw does the picking, dragging and fitting,
 * hint_hand the guiding hand, and this class keeps the state between touches. A touch stores
 * picked_piece, pick_point and saved_z, moves follow while is_holding is set, and the lift either
 * places the piece or sends it back with those saved values. Each piece has one slot sprite of the
 * same index, the only one it is tested against. The fifth placement leads to finish(), which
 * shows the whole bottle and schedules the close.
 */
#include "rooms/laboratory/Laboratory_bottle_jigsaw.h"

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/fixed_jigsaw.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/music_room/gitar_crack_popup.h"

using namespace qb;

Hand_Indication* Laboratory_bottle_hand = nullptr;
setting_panel* Laboratory_bottle_setting = nullptr;

namespace {

const Vec2 kParking(1e8f, 1e8f);
constexpr int N = Laboratory_bottle_jigsaw::kPieces;
const Vec2 kSlots[N + 1] = {{}, {513, 489}, {508, 441}, {504, 333}, {509, 291}, {526, 403}};
// Start places by the coin: pieces 1 and 3, and 2 and 4, trade places.
const Vec2 kHomesHeads[N + 1] = {{}, {365, 500}, {659, 217}, {364, 274}, {639, 530}, {661, 380}};
// Piece 5 starts at (661, 380) in both tables; with tails piece 1 starts at (364, 274) instead of
// (365, 500).
const Vec2 kHomesTails[N + 1] = {{}, {364, 274}, {639, 530}, {365, 500}, {659, 217}, {661, 380}};

}  // namespace

Scene* Laboratory_bottle_jigsaw::createScene() { return scene_frame::create_scene<Laboratory_bottle_jigsaw>(); }

// The globals name this popup's overlay and hand only while it lives.
Laboratory_bottle_jigsaw::~Laboratory_bottle_jigsaw() {
  scene_frame::release_globals(this, Laboratory_bottle_hand, Laboratory_bottle_setting);
}

bool Laboratory_bottle_jigsaw::init() {
  if (!Layer::init()) return false;
  const Design d;

  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  overlay.hand_z = 10;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, Laboratory_bottle_setting, Laboratory_bottle_hand);

  popup_opening::Config opening;
  opening.background = "Laboratory_bg.png";
  opening.design_points = false;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim = opened.dim;
  panel_layer = opened.panel;
  panel = add_sprite(panel_layer, "Laboratory_panal.png", Vec2(513, 382), Placement().windowPoint());

  bottle_shadow = Sprite::create("Laboratory_back_shadow.png");
  bottle_shadow->setPosition(d.at(512, 384));
  bottle_shadow->setScale(0);
  addChild(bottle_shadow, 0);
  // Shadow and outline grow together for 1.0 s, so both are done before piece 1 starts to grow at
  // 1.2 s.
  bottle_shadow->runAction(EaseBackOut::create(ScaleTo::create(1.0, 1.0f)));
  bottle_line = Sprite::create("Laboratory_Line.png");
  bottle_line->setPosition(d.at(512, 384));
  bottle_line->setScale(0);
  addChild(bottle_line, 0);
  bottle_line->runAction(EaseBackOut::create(ScaleTo::create(1.0, 1.0f)));

  // The coin is thrown once and the chosen table kept, as the stored points and the sprites below
  // must come from the same one.
  const Vec2* homes = fixed_jigsaw::coin() ? kHomesHeads : kHomesTails;
  for (int i = 1; i <= N; ++i) {
    slot_points[i] = d.at(kSlots[i]);
    home_points[i] = d.at(homes[i]);
  }

  for (int i = 1; i <= N; ++i) {
    slot_pieces[i] = add_sprite(this, numbered("Laboratory_bottle_use_%d.png", i), kSlots[i]);
    // Hidden, yet needed from the start: a drop is tested against this sprite, and its position is
    // where the sparkle goes.
    slot_pieces[i]->setVisible(false);

    pieces[i] = add_sprite(this, numbered("Laboratory_bottle_thumb_%d.png", i), homes[i]);
    pieces[i]->setScale(0);
    // They pop in one after another: piece i grows from 1.0 + 0.2 i s, for 0.2 s.
    pieces[i]->runAction(Sequence::create(DelayTime::create(1.0), DelayTime::create(0.2 * i),
                                          ScaleTo::create(0.2, d.fx, d.fy), nullptr));
  }

  hint_skeleton = scene_frame::add_hint_skeleton(this, 99);
  show_one_way_hint(home_points[1], slot_points[1], 2.0f);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

bool Laboratory_bottle_jigsaw::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // A result of 0 means no piece was hit, which works because index 0 of the arrays is unused.
  const int i = fixed_jigsaw::pick(pieces, N, touch_point, fixed_jigsaw::PickOrder::Lowest);
  if (i == 0) return true;
  if (Laboratory_bottle_setting) Laboratory_bottle_setting->Hide_Panal();
  play_effect("tap button.ogg");
  picked_piece = i;
  is_holding = true;
  hide_hint();
  fixed_jigsaw::grab(pieces[i], pick_point, saved_z, kHeldZ);
  return true;
}

void Laboratory_bottle_jigsaw::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (is_holding) fixed_jigsaw::drag(pieces[picked_piece], touch_point, Vec2(0, kLift));
}

void Laboratory_bottle_jigsaw::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (Laboratory_bottle_setting) Laboratory_bottle_setting->Show_Panal();
  if (!is_holding) return;
  const Design d;
  Sprite* piece = pieces[picked_piece];
  Sprite* slot = slot_pieces[picked_piece];
  if (fixed_jigsaw::fits(piece, slot, kDropSide * d.fx, kDropSide * d.fy)) {
    piece->setTag(kPlacedTag);
    fixed_jigsaw::place(piece, slot, 0.2f, d.fx, d.fy);
    if (Laboratory_bottle_hand) Laboratory_bottle_hand->Particle(slot->getPosition(), 0, false);
    play_effect("Puzzle Put.ogg");
    is_holding = false;
    // step_count grows only with a placement, so the fifth one, with N = 5, calls finish().
    if (++step_count == N) finish();
  } else {
    fixed_jigsaw::snap_back(piece, pick_point, saved_z);
    // The hint shows piece 1's route, so it returns only while piece 1 is unplaced: once that is
    // in, a miss with piece 3 shows none. The wait is 0.1 s, not the 2.0 s of init(), since the
    // pieces are already out.
    if (pieces[1]->getTag() != kPlacedTag) show_one_way_hint(home_points[1], slot_points[1], 0.1f);
    is_holding = false;
  }
}

void Laboratory_bottle_jigsaw::finish() {
  const Design d;
  // N + 2 entries with entry 0 unused: 1 to 5 are the slot pieces and 6 the outline, hence the
  // count N + 1 = 6 passed below.
  Node* hide[N + 2] = {nullptr};
  for (int i = 1; i <= N; ++i) hide[i] = slot_pieces[i];
  hide[N + 1] = bottle_line;
  // The shadow node itself becomes the finished picture, so it must stay out of the hide list.
  bottle_shadow->setTexture("Laboratory_Final_bottle.png");
  fixed_jigsaw::finish(hide, N + 1, bottle_shadow, d.fx, d.fy);
  // The close is the guitar crack popup's: a static pop that reads no object.
  scheduleOnce(gitar_crack_popup::ChangeScene, 2.0f, "ChangeScene");
}

void Laboratory_bottle_jigsaw::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}

void Laboratory_bottle_jigsaw::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}

void Laboratory_bottle_jigsaw::hide_hint() { hint_hand::hide_hint(hint_skeleton); }

void Laboratory_bottle_jigsaw::onKeyReleased(KeyCode, Event*) {}
void Laboratory_bottle_jigsaw::KeyBackOn(float) { setKeypadEnabled(true); }
void Laboratory_bottle_jigsaw::viewScale(float) {}
void Laboratory_bottle_jigsaw::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// Switches off the dispatcher for the whole program, not this popup alone, so Touch_Enable() must
// follow or no touch gets through.
void Laboratory_bottle_jigsaw::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Laboratory_bottle_jigsaw::Tap_Sound() { play_effect("tap button.ogg"); }
void Laboratory_bottle_jigsaw::appriciation() {}

void Laboratory_bottle_jigsaw::wrong_appriciation() { play_random_wrong_appriciation(); }

// Ends the whole program, unlike the scheduled close, which pops one scene.
void Laboratory_bottle_jigsaw::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
