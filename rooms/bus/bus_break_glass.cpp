/*
 * Runs a one-piece repair puzzle in which a loose glass pane is dragged onto a broken window.
 * init() places a hidden copy of the pane at the target and slides the loose one up from below. A
 * touch on the resting pane sets `held`, moves carry the pane along, and the lift compares it with
 * the hidden copy. A fit starts the sequence that swaps the window picture and pops the scene; a
 * miss is handed on with pane_home.
 */
#include "rooms/bus/bus_break_glass.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/part_fit.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

// Both are tested for null before use, so the puzzle itself doesn't depend on the panel or the
// hint.
setting_panel* bus_break_setting = nullptr;
Hand_Indication* bus_break_hand = nullptr;

namespace {

// Scaled by the design factors at the time of the test, unlike kLift.
constexpr float kFitSide = 50;
const Vec2 kLift(0, 20);  // node-space units, not scaled

}  // namespace

Scene* bus_break_glass::createScene() { return scene_frame::create_scene<bus_break_glass>(); }

bus_break_glass::~bus_break_glass() { scene_frame::release_globals(this, bus_break_setting, bus_break_hand); }

bool bus_break_glass::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, bus_break_setting, bus_break_hand);

  background = add_sprite(this, "bus_break_Glass_bg.png", Vec2(512, 384));
  window = add_sprite(this, "bus_glass_brock.png", Vec2(410, 394));
  fitted_pane = add_sprite(this, "bus_thumb.png", Vec2(191, 429));
  // The copy is hidden, but its position already serves as the end of the hint and as the target
  // of the fit test.
  fitted_pane->setVisible(false);
  pane_home = d.at(826, 165);
  pane = add_sprite(this, "bus_thumb.png", Vec2(826, 165));
  // The pane starts 500 units under its home: at a design scale of 1 that is y = -335, below the
  // screen. It can be taken after 1.0 s, once its actions have ended.
  pane->setPosition(pane_home - Vec2(0, 500));
  pane->runAction(Sequence::create(
      DelayTime::create(0.5f),
      Spawn::create(MoveTo::create(0.5f, pane_home), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr), nullptr));

  if (bus_break_hand) bus_break_hand->OneWayMove(pane_home, fitted_pane->getPosition(), 0, 1.0f, 0.6f, -1);

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  scene_frame::squeeze(this);
  return true;
}

bool bus_break_glass::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Visible or not: the hidden pane can be taken again between the fit and the pop.
  if (!pane->getBoundingBox().containsPoint(touch_point) || pane->getNumberOfRunningActions() > 0) return true;
  if (bus_break_setting) bus_break_setting->Hide_Panal();
  if (bus_break_hand) {
    bus_break_hand->HideHand();
    bus_break_hand->ArrowHint(Design().at(166, 428), 0, 0, 0.4f, -1);
  }
  play_effect("tap button.ogg");
  // Set only here, so after a touch beside the pane the moves do nothing and the lift only brings
  // the panel back.
  held = true;
  return true;
}

void bus_break_glass::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (held) part_fit::follow(pane, touch_point, kLift);
}

void bus_break_glass::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // This stands before the test of `held`, so the panel is shown again after every lift.
  if (bus_break_setting) bus_break_setting->Show_Panal();
  if (!held) return;
  const Design d;
  if (part_fit::fits(pane, fitted_pane, kFitSide * d.fx, kFitSide * d.fy)) {
    play_effect("Puzzle Put.ogg");
    part_fit::fit(pane, fitted_pane);
    const float u = d.u();
    // The copy grows from half size to full at 0.3 s, to 1.1 at 0.6 s and back to full at 0.9 s.
    // The single factor u keeps its proportions on screens of another shape.
    fitted_pane->setScale(0.5f * u);
    fitted_pane->runAction(Sequence::create(
        ScaleTo::create(0.3f, u), ScaleTo::create(0.3f, 1.1f * u), ScaleTo::create(0.3f, u), DelayTime::create(0.2f),
        CallFunc::create([this] {
          // Runs 1.1 s after the fit. The picture is swapped and the copy hidden in one callback,
          // so no frame falls between the two; the scene is popped 0.5 s later.
          window->setTexture("bus_glass_full.png");
          fitted_pane->setVisible(false);
        }),
        DelayTime::create(0.5f), CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
    if (bus_break_hand) bus_break_hand->Particle(fitted_pane->getPosition(), 0.5f, false);
  } else {
    part_fit::miss(pane, pane_home);
  }
  if (bus_break_hand) bus_break_hand->HideArrow();
  // Cleared after a fit and a miss alike, so the pane must be touched again before it follows the
  // finger.
  held = false;
}

void bus_break_glass::onKeyReleased(KeyCode, Event*) {}
void bus_break_glass::KeyBackOn(float) { setKeypadEnabled(true); }
void bus_break_glass::viewScale(float) {}
