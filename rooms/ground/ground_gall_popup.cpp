/*
 * Runs a popup of two stages on one layer: dragging three shapes to their shadows, then choosing a
 * sticker. init() builds the nodes of both stages at once and keeps the later ones out of play by
 * scale 0, a place off to the left or a hidden state. onTouchesBegan fills drag_index,
 * home_position and is_dragging, and onTouchesEnded settles the drop. The third placement calls
 * panel_in(); sticker taps then arm the done button, whose tap schedules ChangeScene(). The
 * button's opacity (150 idle, 255 armed) and the shadows' tags carry state, not just looks.
 */
#include "rooms/ground/ground_gall_popup.h"

#include <cmath>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* ground_gall_hand = nullptr;
setting_panel* ground_gall_setting = nullptr;

namespace {
constexpr int kEndless = -1;
// Design points, with index 0 unused so that k also numbers the picture files. Spots 1 and 3 lie
// only 1 and 14 points apart, so a drop there is judged by which shape is held, not by the nearer
// shadow.
const Vec2 kShadowSpots[ground_gall_popup::kShapes + 1] = {{}, {522, 507}, {518, 316}, {521, 493}};
const Vec2 kStickerSpots[ground_gall_popup::kStickers + 1] = {{}, {131, 595}, {130, 498}, {130, 394}, {128, 268},
                                                              {132, 147}};
constexpr float kMeet = 40;

FiniteTimeAction* pulse(const Design& d) { return pop_scaling(d.fx, d.fy); }
}  // namespace

Scene* ground_gall_popup::createScene() { return scene_frame::create_scene<ground_gall_popup>(); }

ground_gall_popup::~ground_gall_popup() { scene_frame::release_globals(this, ground_gall_hand, ground_gall_setting); }

bool ground_gall_popup::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.hand_first = true;
  overlay.hand_z = 10;
  overlay.overlay_z = 100;
  scene_frame::attach_overlay(this, overlay, ground_gall_setting, ground_gall_hand);

  popup_opening::Config opening;
  opening.background = "ground_cleaning_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  const popup_opening::Opened o = popup_opening::open(this, opening);
  dim = o.dim;
  panel_layer = o.panel;
  board = add_sprite(panel_layer, "CR_Earth_panal.png", Vec2(512, 384), Placement().windowPoint());

  // Shape 2 always starts in the same place; shapes 1 and 3 swap at random.
  shape_spots[2] = Vec2(659, 292);
  // The lowest random bit is the coin: 1 gives shape 1 the spot (394, 368) and shape 3 the spot
  // (396, 218), 0 the reverse.
  const bool swapped = (Random::randU32() & 1u) != 0;
  shape_spots[1] = swapped ? Vec2(394, 368) : Vec2(396, 218);
  shape_spots[3] = swapped ? Vec2(396, 218) : Vec2(394, 368);
  for (int k = 1; k <= kShapes; ++k) {
    shadow_spots[k] = kShadowSpots[k];
    shadows[k] = add_sprite(this, numbered("ground_shadow_%d.png", k), shadow_spots[k], Placement().atZ(k));
    shadows[k]->setScale(0);
    // Staggered by index: shadow k starts to grow at 1.0 + 0.2 k s, so shadow 3 is full at 1.8 s,
    // before shape 1 starts at 2.2 s.
    shadows[k]->runAction(Sequence::create(DelayTime::create(1.0f), DelayTime::create(0.2f * float(k)),
                                           ScaleTo::create(0.2f, d.fx, d.fy), nullptr));
    shapes[k] = add_sprite(this, numbered("ground_thumb_%d.png", k), shape_spots[k]);
    shapes[k]->setScale(0);
    shapes[k]->runAction(Sequence::create(DelayTime::create(2.0f), DelayTime::create(0.2f * float(k)),
                                          ScaleTo::create(0.2f, d.fx, d.fy), nullptr));
  }
  sticker_panel = add_sprite(this, "Comman_Panel.png", Vec2(-300, 383), Placement().scaled(0.8f, 1));
  board_sticker = add_sprite(this, "ground_sticker_use_1.png", Vec2(522, 525), Placement().atZ(1));
  board_sticker->setVisible(false);
  for (int k = 1; k <= kStickers; ++k) {
    sticker_spots[k] = kStickerSpots[k];
    stickers[k] = add_sprite(this, numbered("ground_sticker_thumb_%d.png", k), sticker_spots[k]);
    stickers[k]->setScale(0);
  }
  done_button = add_sprite(this, "setting_done.png", Vec2(797, 667), Placement().atZ(10));
  done_button->setScale(0);
  done_button->setOpacity(150);
  done_button->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.2f, d.fx, d.fy), nullptr));

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  if (ground_gall_hand)
    ground_gall_hand->OneWayMove(d.at(shape_spots[2]), d.at(shadow_spots[2]), 45, 3.0f, 1.0f, kEndless);
  return true;
}

void ground_gall_popup::onKeyReleased(KeyCode, Event*) {}
void ground_gall_popup::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_gall_popup::viewScale(float) {}
void ground_gall_popup::wrong_appriciation() { play_random_wrong_appriciation(); }
void ground_gall_popup::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void ground_gall_popup::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void ground_gall_popup::Tap_Sound() { play_effect("tap button.ogg"); }

bool ground_gall_popup::onTouchesBegan(Touch* touch, Event*) {
  const Design d;
  touch_point = convertTouchToNodeSpace(touch);
  for (int k = 1; k <= kShapes; ++k) {
    if (shapes[k]->getOpacity() == 255 && shapes[k]->getBoundingBox().containsPoint(touch_point)) {
      if (ground_gall_setting) ground_gall_setting->Hide_Panal();
      if (ground_gall_hand) ground_gall_hand->HideHand();
      play_effect("tap button.ogg");
      drag_index = k;
      home_position = shapes[k]->getPosition();
      shapes[k]->setLocalZOrder(100);
      is_dragging = true;
    }
  }
  int sticker = 0;
  // Ends at the first hit. A sticker with a running action is skipped, which covers both the wait
  // and growth set by panel_in() and the pulse of an earlier tap.
  for (int k = 1; k <= kStickers && !sticker; ++k)
    if (stickers[k]->getNumberOfRunningActions() == 0 && stickers[k]->getBoundingBox().containsPoint(touch_point))
      sticker = k;
  if (sticker) {
    // Only the step from 150 to 255 starts the endless pulse; without this test each further
    // sticker tap would stack another one on the button.
    if (done_button->getOpacity() == 150) {
      done_button->setOpacity(255);
      done_button->runAction(RepeatForever::create(pulse(d)));
    }
    // The choice leaves through this global, which outlives the popup: tapping 4 and then 2 leaves
    // 2.
    which_Sticker = sticker;
    play_effect("tap button.ogg");
    stickers[sticker]->runAction(pulse(d));
    board_sticker->setVisible(true);
    board_sticker->setLocalZOrder(1);
    board_sticker->setTexture(numbered("ground_sticker_use_%d.png", sticker));
    board_sticker->runAction(pulse(d));
    if (ground_gall_hand) ground_gall_hand->Particle(board_sticker->getPosition(), 0.1f, false);
  } else if (done_button->getOpacity() == 255 && done_button->getBoundingBox().containsPoint(touch_point)) {
    play_effect("tap button.ogg");
    done_button->stopAllActions();
    done_button->setOpacity(150);
    if (ground_gall_hand) ground_gall_hand->Particle(d.centre(), 0.1f, true);
    // A done tap after a later sticker lit the button again must not pop a second time.
    if (!isScheduled(&ground_gall_popup::ChangeScene)) scheduleOnce(&ground_gall_popup::ChangeScene, 2.0f);
  }
  return true;
}

void ground_gall_popup::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The shape rides 80 above the finger, so at scale 1 the finger must end at (518, 236) to centre
  // shape 2 on its shadow at (518, 316).
  if (is_dragging) shapes[drag_index]->setPosition(touch_point + Vec2(0, 80));
}

void ground_gall_popup::onTouchesEnded(Touch* touch, Event*) {
  const Design d;
  touch_point = convertTouchToNodeSpace(touch);
  if (ground_gall_setting) ground_gall_setting->Show_Panal();
  if (!is_dragging) return;
  Sprite* shape = shapes[drag_index];
  Sprite* shadow = shadows[drag_index];
  const Rect a = shape->getBoundingBox(), b = shadow->getBoundingBox();
  const Vec2 ca(a.getMidX(), a.getMidY()), cb(b.getMidX(), b.getMidY());
  // Both axes must pass, with the limit scaled to the window. At scale 1, shape 2 dropped with its
  // centre at (550, 290) is 32 and 26 from (518, 316) and counts; at (560, 316) it is 42 off in x
  // and misses.
  const bool meet = std::abs(ca.x - cb.x) <= kMeet * d.fx && std::abs(ca.y - cb.y) <= kMeet * d.fy;
  if (meet && shadow->getTag() != kPlaced) {
    shadow->setTexture(numbered("ground_use_%d.png", drag_index));
    shadow->runAction(pulse(d));
    // The shadow now shows the placed picture; scale 0 hides the dragged shape and shrinks its
    // box, so it cannot be picked again.
    shape->setScale(0);
    shadow->setTag(kPlaced);
    if (ground_gall_hand) ground_gall_hand->Particle(shadow->getPosition(), 0, false);
    play_effect("Puzzle Put.ogg");
    is_dragging = false;
    // Each shadow is tagged once, so the count reaches 3 a single time and panel_in() runs once.
    if (++placed_count == kShapes) panel_in();
    return;
  }
  shape->setLocalZOrder(0);
  shape->setPosition(home_position);
  is_dragging = false;
}

void ground_gall_popup::panel_in() {
  const Design d;
  sticker_panel->runAction(
      Spawn::create(MoveTo::create(0.5f, d.at(130, 383)), SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  // The 0.5 s wait matches the panel's slide from x -300 to 130, so the stickers appear once it is
  // in place.
  for (int k = 1; k <= kStickers; ++k)
    stickers[k]->runAction(Sequence::create(DelayTime::create(0.5f),
                                            EaseBackOut::create(ScaleTo::create(0.2f, d.fx, d.fy)), nullptr));
}

void ground_gall_popup::ChangeScene(float) { Director::getInstance()->popScene(); }
