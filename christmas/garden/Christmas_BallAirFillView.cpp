/*
 * Pumps up a ball while a finger holds an invisible handle area. The touch handlers set or clear
 * `holding`, and the scheduled setBlowAir does the work: it moves pump_frame and ball_frame on and
 * swaps both pictures. backdrop doubles as a clock, since a running action on it keeps setBlowAir
 * from restarting the air clip and makes onTouchesBegan turn presses away. Once the ball is full
 * the tick unschedules itself and go_toMainView pops the popup.
 */
#include "christmas/garden/Christmas_BallAirFillView.h"

#include <string>

#include "app/BridgeClass.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* stn_Christ_BallAirFillView = nullptr;
Hand_Indication* hnd_BallAirView = nullptr;

// Far outside every box on the screen, so a probe parked here overlaps nothing.
const Vec2 Christmas_BallAirFillView::kParking(1e8f, 1e8f);

namespace {

constexpr int kEndless = -1;
constexpr float kTick = 0.5f, kSoundGuard = 2.0f;

// The picture as a one-frame animation of 0.2 s.
void showFrame(Sprite* sprite, const std::string& file) {
  // The 0.2 s is shorter than the 0.5 s tick, so one picture's action is over before the next one
  // starts.
  sprite->runAction(Animate::create(Animation::create({file}, 0.2f)));
}

}  // namespace

Scene* Christmas_BallAirFillView::createScene() { return scene_frame::create_scene<Christmas_BallAirFillView>(); }

Christmas_BallAirFillView::~Christmas_BallAirFillView() {
  scene_frame::release_globals(this, stn_Christ_BallAirFillView, hnd_BallAirView);
}

bool Christmas_BallAirFillView::init() {
  if (!Layer::init()) return false;
  const Design d;
  // Matches the ball's first picture, Chrm_BA_Item4.png. The pump's count starts at 0 so that the
  // first held tick shows frame 1.
  ball_frame = 4;
  pump_frame = 0;
  isFullAdShouldShow = false;

  scene_frame::OverlayConfig overlay;  // the layout the garden left
  overlay.overlay_z = 110;
  overlay.hand_z = 99;
  scene_frame::attach_overlay(this, overlay, stn_Christ_BallAirFillView, hnd_BallAirView);

  const Placement own = Placement().ownScale();
  // The copy added next covers this one, which is kept for its action count. Any other action run
  // on it would silence the clip and block presses for as long as it lasts.
  backdrop = add_sprite(this, "Chrm_GVBackground.png", Vec2(512, 384));
  add_sprite(this, "Chrm_GVBackground.png", Vec2(512, 384), own);
  ParticleSystem* snow = ParticleSystem::create("partSlowSnow.plist");
  snow->setPosition(d.win.width / 2, d.win.height);
  snow->setScale(d.fx, d.fy);
  addChild(snow, 0);
  snow->resetSystem();
  add_sprite(this, "black_image.png", Vec2(512, 384), own);
  board_back = add_sprite(this, "Chrm_BD_BoardBack.png", Vec2(512, 430), own);
  ball = add_sprite(this, "Chrm_BA_Item4.png", Vec2(647, 398), own);
  pump = add_sprite(this, "Chrm_BA_Pump2.png", Vec2(457, 314), own);
  // Hidden, yet its bounding box is what presses and moves are tested against.
  handle_area = add_sprite(this, "Chrm_BA_PumpDummy.png", Vec2(323, 320), own);
  handle_area->setVisible(false);
  add_sprite(this, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), own);
  finger_probe = add_sprite(this, "CloseNormal.png", kParking, Placement().windowPoint().atZ(-55));
  finger_probe->setScale(0.8f * d.fx, 0.8f * d.fy);
  finger_probe->setVisible(false);

  showHint();
  // The tick runs whether or not a finger is down, so the first pump comes up to 0.5 s after a
  // press, and a quick tap between two ticks pumps nothing.
  schedule(&Christmas_BallAirFillView::setBlowAir, kTick);
  scene_frame::start_frame(this);
  setScaleY(BridgeClass::scaleMyView());
  scene_frame::bind_touches(this);
  return true;
}

void Christmas_BallAirFillView::showHint() {
  const Design d;
  if (hnd_BallAirView) hnd_BallAirView->TowWayMove(d.at(323, 250), d.at(323, 420), 0, 1.0f, 1.0f, kEndless);
}

void Christmas_BallAirFillView::onKeyReleased(KeyCode, Event*) {}
void Christmas_BallAirFillView::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_BallAirFillView::viewScale(float) { setScaleY(BridgeClass::scaleMyView()); }
void Christmas_BallAirFillView::appriciation() { play_random_appriciation_mp3(); }
void Christmas_BallAirFillView::wrong_appriciation() { play_random_wrong_appriciation_mp3(); }
void Christmas_BallAirFillView::Tap_Sound() { play_effect("tap button.mp3"); }
void Christmas_BallAirFillView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// Switches off the director's whole event dispatcher, not just this popup's touches, until
// Touch_Enable is called.
void Christmas_BallAirFillView::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_BallAirFillView::menuCloseCallback() {}
void Christmas_BallAirFillView::go_toMainView(float) { Director::getInstance()->popScene(); }

// --- the pump tick -----------------------------------------------------------------------------

void Christmas_BallAirFillView::setBlowAir(float) {
  if (!holding) return;
  if (backdrop->getNumberOfRunningActions() == 0) {
    backdrop->runAction(DelayTime::create(kSoundGuard));
    AudioEngine::getInstance()->stopEffect(pump_sound_id);
    pump_sound_id = play_effect("Air Pump.ogg");
  }
  // The frames run 1, 2 .. 6, then 1 again, and the ball grows at frames 3 and 6. From 4 it
  // reaches 6 on the third held tick, 8 on the sixth and 10 on the ninth, which is about 4.5 s of
  // holding.
  pump_frame = pump_frame > 5 ? 1 : pump_frame + 1;
  if (pump_frame % 3 == 0) ball_frame += 2;
  showFrame(pump, numbered("Chrm_BA_Pump%d.png", pump_frame));
  // Dropping `holding` and the tick first means a later press cannot grow the ball during the 2 s
  // before the pop. The last ball picture is still shown below.
  if (ball_frame >= kFullBall) {
    holding = false;
    ball_frame = kFullBall;
    if (stn_Christ_BallAirFillView) stn_Christ_BallAirFillView->Particle1(Design().centre(), 0.2f, false, 0);
    unschedule(&Christmas_BallAirFillView::setBlowAir);
    scheduleOnce(&Christmas_BallAirFillView::go_toMainView, 2.0f);
  }
  showFrame(ball, numbered("Chrm_BA_Item%d.png", ball_frame));
}

// --- touches -----------------------------------------------------------------------------------

bool Christmas_BallAirFillView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (backdrop->getNumberOfRunningActions() > 0) return true;
  if (handle_area->getBoundingBox().containsPoint(touch_point)) {
    holding = true;
    if (hnd_BallAirView) hnd_BallAirView->HideHand();
  }
  return true;
}

void Christmas_BallAirFillView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!holding) return;
  finger_probe->setPosition(touch_point);
  // The probe's box only has to touch the handle's box, so a held finger may stray further than
  // the point test in onTouchesBegan allows. Leaving clears `holding` but keeps both frame counts,
  // and the next press carries on from them.
  if (finger_probe->getBoundingBox().intersectsRect(handle_area->getBoundingBox())) return;
  holding = false;
  finger_probe->setPosition(kParking);
}

void Christmas_BallAirFillView::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!holding) return;
  holding = false;
  if (hnd_BallAirView) hnd_BallAirView->HideHand();
  showHint();
}
