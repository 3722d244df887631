/*
 * Runs a popup in which one loose part is dragged onto a gap in a lamp. init places the movable
 * cut_part and a hidden fitted_part with the same picture, which marks the gap and later takes the
 * part's place. The touch handlers leave the taking, following, fitting and missing to part_fit
 * and keep only dragging and touch_point themselves. A fit starts one sequence on fitted_part that
 * pulses, calls light_on and finally pops the scene.
 */
#include "rooms/canteen/canteen_lamp_repair.h"

#include <string>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/part_fit.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

// Null until attach_overlay has run in init; the handlers test both before each call.
Hand_Indication* hand_lamp_repair = nullptr;
setting_panel* setting_lamp_repair = nullptr;

namespace {

// The tolerance is scaled by d.fx and d.fy when the fit is tested, while kLift is used as it
// stands.
constexpr float kFitSide = 50;
constexpr float kLift = 60;

}  // namespace

Scene* canteen_lamp_repair::createScene() { return scene_frame::create_scene<canteen_lamp_repair>(); }

canteen_lamp_repair::~canteen_lamp_repair() { scene_frame::release_globals(this, hand_lamp_repair, setting_lamp_repair); }

bool canteen_lamp_repair::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 3;
  overlay.hand_first = true;
  overlay.hand_z = 1000;
  overlay.overlay_z = 1001;
  scene_frame::attach_overlay(this, overlay, setting_lamp_repair, hand_lamp_repair);

  // With designScaled false the sprite is placed with ownScale(); only the panel picture uses
  // that, the lamp and its parts take the default placement.
  auto add = [](Node* parent, const char* file, float x, float y, bool designScaled) {
    return add_sprite(parent, file, Vec2(x, y), designScaled ? Placement() : Placement().ownScale());
  };
  popup_opening::Config opening;
  opening.background = "canteen_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.growTime = 0.7f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dim_sprite = opened.dim;
  panel_layer = opened.panel;
  popup_back = add(panel_layer, "bus_tyre_fill_popup.png", 512, 384, false);
  lamp_back = add(panel_layer, "lamp_back.png", 512, 320, true);
  light_effect = add(panel_layer, "lamp_full_light_effect.png", 538, 444, true);
  // Present from the start but fully transparent, so light_on only has to fade it up to 255.
  light_effect->setOpacity(0);
  cut_light = add(panel_layer, "lamp_cut_light.png", 512, 400, true);
  fitted_part = add(this, "lamp_cut_part.png", 520, 418, true);
  // Hidden, yet already in position: fits compares the dragged part with this sprite, so its place
  // decides where the gap is.
  fitted_part->setVisible(false);
  part_home = d.at(666, 279);
  cut_part = add(this, "lamp_cut_part.png", 666, 279, true);
  // Starts 600 design units to the right of part_home and comes to rest there after 0.5 + 0.5 = 1
  // s. part_home is also where a miss returns the part, so both must use the same point.
  cut_part->setPosition(part_home + Vec2(600 * d.fx, 0));
  cut_part->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, part_home), nullptr));

  if (hand_lamp_repair) hand_lamp_repair->OneWayMove(part_home, d.at(530, 455), 0, 1.0f, 0.6f, -1);

  scene_frame::start_frame(this, false);
  scene_frame::squeeze(this);
  scene_frame::bind_touches(this);
  return true;
}

bool canteen_lamp_repair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Leaves before the panel, hint or sound is touched, so a tap that takes nothing changes only
  // touch_point.
  if (!part_fit::can_take(cut_part, touch_point)) return true;
  if (setting_lamp_repair) setting_lamp_repair->Hide_Panal();
  if (hand_lamp_repair) {
    hand_lamp_repair->HideHand();
    // The moving hand has shown the way by now, so it gives way to an arrow at the gap, which
    // stays until the finger lifts.
    hand_lamp_repair->ArrowHint(Design().at(531, 456), 0, 0, 0.4f, -1);
  }
  play_effect("tap button.ogg");
  dragging = true;
  return true;
}

void canteen_lamp_repair::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The part hangs kLift above the finger, so to centre it on the gap at height 418 the finger has
  // to be at about 358 when the scale is 1.
  if (dragging) part_fit::follow(cut_part, touch_point, Vec2(0, kLift));
}

void canteen_lamp_repair::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Runs before the dragging test, so a touch that held nothing brings the settings panel back as
  // well.
  if (setting_lamp_repair) setting_lamp_repair->Show_Panal();
  if (!dragging) return;
  const Design d;
  if (part_fit::fits(cut_part, fitted_part, kFitSide * d.fx, kFitSide * d.fy)) {
    part_fit::fit(cut_part, fitted_part);
    play_effect("lamp_fit.ogg");
    const float u = d.u();
    // Both pulse targets are multiples of d.u(), so the part swells by a tenth and settles at
    // d.u() rather than at 1. The light and the pop hang on this same sequence, so stopping the
    // actions of fitted_part would leave the popup open.
    fitted_part->runAction(Sequence::create(ScaleTo::create(0.3f, 1.1f * u), ScaleTo::create(0.3f, u),
                                            CallFunc::create([this] { light_on(); }), DelayTime::create(2.0f),
                                            CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
    if (hand_lamp_repair) hand_lamp_repair->Particle(fitted_part->getPosition(), 1.0f, false);
  } else {
    part_fit::miss(cut_part, part_home);
  }
  // Reached after a fit and after a miss alike, since the arrow was put up when the part was
  // taken.
  if (hand_lamp_repair) hand_lamp_repair->HideArrow();
  dragging = false;
}

// Swaps in the picture of the whole lamp and fades in the glow over 1 s, well inside the 2 s left
// before the pop.
void canteen_lamp_repair::light_on() {
  cut_light->setTexture("lamp_full_light.png");
  light_effect->runAction(FadeTo::create(1.0f, 255));
  // The whole-lamp picture makes the separate part needless. It is hidden and not removed, because
  // the sequence that still has to pop the scene is running on it.
  fitted_part->setVisible(false);
}

void canteen_lamp_repair::change_scene(float) { Director::getInstance()->popScene(); }
void canteen_lamp_repair::onKeyReleased(KeyCode, Event*) {}
void canteen_lamp_repair::KeyBackOn(float) { setKeypadEnabled(true); }
void canteen_lamp_repair::viewScale(float) {}
void canteen_lamp_repair::appriciation() { play_random_appriciation(); }
void canteen_lamp_repair::wrong_appriciation() { play_random_wrong_appriciation(); }
// Acts on the Director's dispatcher and so on event delivery in general, not just on this layer.
void canteen_lamp_repair::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void canteen_lamp_repair::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void canteen_lamp_repair::Tap_Sound() { play_effect("tap button.ogg"); }
void canteen_lamp_repair::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
