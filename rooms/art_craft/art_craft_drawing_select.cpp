/*
 * Builds the chooser from shared helpers: scene_frame supplies the overlay and the touch binding,
 * popup_opening the background, dim and panel layer, and art_craft_chooser the frames and
 * pictures. A touch runs from onTouchesBegan to the shared pick, which returns the frame number at
 * once and gets change_scene as a callback for later. That callback marks the dim and adds the
 * board as a child layer, and the mark is what stops later touches before they reach pick.
 */
#include "rooms/art_craft/art_craft_drawing_select.h"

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
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/sprite.h"
#include "rooms/art_craft/art_craft_chooser.h"
#include "rooms/art_craft/art_craft_drawing_view.h"

using namespace qb;

Hand_Indication* hand_art_craft_drawing = nullptr;
setting_panel* setting_art_craft_drawing = nullptr;

Scene* art_craft_drawing_select::createScene() { return scene_frame::create_scene<art_craft_drawing_select>(); }

art_craft_drawing_select::~art_craft_drawing_select() {
  scene_frame::release_globals(this, hand_art_craft_drawing, setting_art_craft_drawing);
}

bool art_craft_drawing_select::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, setting_art_craft_drawing, hand_art_craft_drawing);

  popup_opening::Config opening;
  opening.background = "art_craft_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = true;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  background = opened.background;
  dim = opened.dim;
  panel_layer = opened.panel;
  panel = art_craft_chooser::build(panel_layer, d.at(512, 384), frames, pictures, "art_craft_panal_picture_%d.png");

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

bool art_craft_drawing_select::onTouchesBegan(Touch* touch, Event*) {
  // The frames were built into panel_layer, so the hit test needs the touch in that layer's space.
  // touch_point is kept in this layer's own space instead.
  const Vec2 inPanel = panel_layer->convertTouchToNodeSpace(touch);
  touch_point = convertTouchToNodeSpace(touch);
  if (dim->getTag() == kBoardOpenTag) return true;
  // A result of 0 means that this touch picked no frame, and which_paint then keeps its value.
  if (const int n = art_craft_chooser::pick(frames, inPanel, picked, hand_art_craft_drawing, [this] { change_scene(); }))
    which_paint = n;
  return true;
}

void art_craft_drawing_select::onTouchesMoved(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void art_craft_drawing_select::onTouchesEnded(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void art_craft_drawing_select::change_scene() {
  // The tag is set before the board is built, so touches are ignored from here on even if
  // createAndInit gives null and no board is added.
  dim->setTag(kBoardOpenTag);
  if (auto* board = createAndInit<art_craft_drawing_view>()) addChild(board, 1000);
}

void art_craft_drawing_select::onKeyReleased(KeyCode, Event*) {}
void art_craft_drawing_select::KeyBackOn(float) { setKeypadEnabled(true); }
void art_craft_drawing_select::viewScale(float) {}
void art_craft_drawing_select::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void art_craft_drawing_select::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void art_craft_drawing_select::Tap_Sound() { play_effect("tap button.ogg"); }
void art_craft_drawing_select::appriciation() { play_random_appriciation(); }
void art_craft_drawing_select::wrong_appriciation() { play_random_wrong_appriciation(); }
