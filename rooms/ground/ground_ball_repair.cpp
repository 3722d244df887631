/*
 * Turns up and down drags on a pump handle into stages of an inflating ball. onTouchesBegan notes
 * the starting height, onTouchesMoved flips the handle between its two heights when the finger has
 * gone far enough, and check_done counts the flips. Because the handle starts down and only
 * changes of side count, odd counts are upward and even counts downward; an even one inflates the
 * ball, and the last one starts the timed exit.
 */
#include "rooms/ground/ground_ball_repair.h"

#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* ground_ball_hand = nullptr;
setting_panel* ground_ball_setting = nullptr;

namespace {
constexpr int kEndless = -1;
const Vec2 kGrab(605, 462);
// The two resting heights of the touch area, multiplied by the design's y scale when used. The
// handle's own heights are in the base's space and are not scaled.
constexpr float kGrabUp = 483, kGrabDown = 442;
}  // namespace

Scene* ground_ball_repair::createScene() { return scene_frame::create_scene<ground_ball_repair>(); }

ground_ball_repair::~ground_ball_repair() { scene_frame::release_globals(this, ground_ball_hand, ground_ball_setting); }

bool ground_ball_repair::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 10;
  overlay.overlay_z = 100;
  scene_frame::attach_overlay(this, overlay, ground_ball_setting, ground_ball_hand);

  popup_opening::Config opening;
  opening.background = "ground_cleaning_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  const popup_opening::Opened o = popup_opening::open(this, opening);
  dim = o.dim;
  panel_layer = o.panel;
  board = add_sprite(panel_layer, "QB_Piano_popup.png", Vec2(512, 384), Placement().windowPoint());

  ball = add_sprite(this, "minigame_basketball.png", Vec2(-300, 312));
  ball->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, d.at(400, 312)), nullptr));
  pump_base = add_sprite(this, "machine_down_part.png", Vec2(1500, 307));
  pump_base->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, d.at(612, 307)), nullptr));
  // A child of the base, so it slides in and out with it. It has to start at kHandleDown,
  // otherwise the first counted movement would be a downward one and the parity in check_done
  // would turn round.
  handle = add_sprite(pump_base, "machine_up_part.png", Vec2(97, kHandleDown), Placement().atZ(-1).windowPoint());
  hose_wire = add_sprite(pump_base, "basketball_minigame_wire_5.png", Vec2(-6, 63), Placement().ownScale());
  grab_area = add_sprite(this, "dummy_dot.png", kGrab, Placement().atZ(-5).scaled(7, 5));

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  scene_frame::squeeze(this);
  if (ground_ball_hand) ground_ball_hand->TowWayMove(d.at(605, 418), d.at(605, 492), 45, 2.0f, 1.0f, kEndless);
  return true;
}

void ground_ball_repair::onKeyReleased(KeyCode, Event*) {}
void ground_ball_repair::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_ball_repair::viewScale(float) {}
void ground_ball_repair::wrong_appriciation() { play_random_wrong_appriciation(); }
void ground_ball_repair::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void ground_ball_repair::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void ground_ball_repair::Tap_Sound() { play_effect("tap button.ogg"); }

bool ground_ball_repair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (grab_area->getBoundingBox().containsPoint(touch_point) && stroke_count <= kStrokes) {
    if (ground_ball_setting) ground_ball_setting->Hide_Panal();
    if (ground_ball_hand) ground_ball_hand->HideHand();
    // Renewed only by a touch that begins inside the area and left alone during the drag, so one
    // long touch can make all the strokes around the same middle.
    start_y = touch_point.y;
    play_effect("tap button.ogg");
  }
  return true;
}

void ground_ball_repair::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // After the sixth counted movement the pump is dead, so nothing can be counted while the exit
  // runs.
  if (!grab_area->getBoundingBox().containsPoint(touch_point) || stroke_count > kStrokes - 1) return;
  const Design d;
  grab_area->setPositionY(touch_point.y);
  stroke_dy = touch_point.y - start_y;
  // From a start at 450, a finger at 471 gives 21 and lifts the handle; at exactly 470 nothing
  // happens yet. Going on upwards counts no more, and coming down to 429 gives -21 and completes
  // the stroke.
  if (stroke_dy > 20) {
    grab_area->setPositionY(kGrabUp * d.fy);
    // Comparing floats for equality works here because the moves set the handle to one of these
    // two constants and nothing in between.
    if (handle->getPositionY() != kHandleUp) {
      handle->setPositionY(kHandleUp);
      check_done();
    }
  }
  if (stroke_dy < -20) {
    grab_area->setPositionY(kGrabDown * d.fy);
    if (handle->getPositionY() != kHandleDown) {
      handle->setPositionY(kHandleDown);
      check_done();
    }
  }
}

void ground_ball_repair::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (ground_ball_setting) ground_ball_setting->Show_Panal();
}

void ground_ball_repair::check_done() {
  ++stroke_count;
  // Counts 2, 4 and 6 give pump_count 1, 2 and 3, which is also the number of the ball's picture.
  if (stroke_count % 2 == 0) {
    ++pump_count;
    play_air_animation();
    ball->setTexture(numbered("minigame_basketball_%d.png", pump_count));
    play_effect("Air Pump.ogg");
    if (ground_ball_hand) ground_ball_hand->Particle(ball->getPosition(), 0, false);
  }
  // Tested for equality, and the count stops at this value, so the exit is queued once. The ball's
  // show runs from 2.0 s to 4.0 s, leaving a second before the scene is popped at 5.0 s.
  if (stroke_count == kStrokes) {
    runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] {
                                 const Design d;
                                 pump_base->runAction(MoveTo::create(0.5f, d.at(1500, 307)));
                                 ball->runAction(Spawn::create(JumpBy::create(2.0f, Vec2(50, 0), 20, 3),
                                                               ScaleTo::create(2.0f, 1.3f * d.fx, 1.3f * d.fy), nullptr));
                               }),
                               DelayTime::create(3.0f), CallFunc::create([] { Director::getInstance()->popScene(); }),
                               nullptr));
  }
}

void ground_ball_repair::play_air_animation() {
  std::vector<std::string> frames;
  // The run ends on picture 5, the one the hose was created with, so it looks the same at rest
  // before and after a stroke.
  for (int i = 2; i <= 5; ++i) frames.push_back(numbered("basketball_minigame_wire_%d.png", i));
  hose_wire->runAction(Animate::create(Animation::create(frames, 0.4f, 1)));
}

void ground_ball_repair::change_scene() { Director::getInstance()->popScene(); }
