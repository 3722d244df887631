/*
 * Plays a two-step net repair as timed actions set off by touch. drag_mode says what is in hand:
 * onTouchesBegan sets it, onTouchesMoved carries the tool, and onTouchesEnded clears it. When the
 * jaw probe's box meets cut_target, startCut() takes the pliers from the player and runs the cut
 * together with play_animation(). Its last callback slides in the new piece, so the second drag
 * cannot begin before the cut is done. A hit with that piece schedules change_scene().
 */
#include "rooms/ground/ground_jali_repair.h"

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
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* ground_jali_hand = nullptr;
setting_panel* ground_jali_setting = nullptr;

namespace {
constexpr int kEndless = -1;
const Vec2 kPliersRest(646, 210), kPieceWait(910, 191), kPiecePlace(517, 393);
}  // namespace

Scene* ground_jali_repair::createScene() { return scene_frame::create_scene<ground_jali_repair>(); }

ground_jali_repair::~ground_jali_repair() { scene_frame::release_globals(this, ground_jali_hand, ground_jali_setting); }

bool ground_jali_repair::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  overlay.hand_z = 10;
  overlay.overlay_z = 100;
  scene_frame::attach_overlay(this, overlay, ground_jali_setting, ground_jali_hand);

  popup_opening::Config opening;
  opening.background = "ground_cleaning_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  const popup_opening::Opened o = popup_opening::open(this, opening);
  dim = o.dim;
  panel_layer = o.panel;
  board = add_sprite(panel_layer, "ground_jali_popup.png", Vec2(512, 384), Placement().windowPoint());
  net = add_sprite(panel_layer, "ground_net.png", Vec2(512, 390));
  torn_piece = add_sprite(panel_layer, "ground_net_cut_part.png", kPiecePlace);

  pliers = add_sprite(this, "plucker_open.png", Vec2(1500, 210));
  // A 1.0 s wait and a 0.5 s slide; onTouchesBegan refuses the pliers while an action runs on
  // them, so they can be taken from 1.5 s on.
  pliers->runAction(Sequence::create(
      DelayTime::create(1.0f),
      Spawn::create(EaseBackOut::create(MoveTo::create(0.5f, d.at(kPliersRest))),
                    SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
      nullptr));
  cut_target = add_sprite(this, "dummy_dot.png", Vec2(527, 397), Placement().atZ(-1).scaled(4));
  // The probe starts close to cut_target, which sets nothing off, as the boxes are compared only
  // after a move has placed the probe from the finger.
  jaw_probe = add_sprite(this, "dummy_dot.png", Vec2(515, 399), Placement().atZ(-1).scaled(1.5f));
  wood_chips = ParticleSystem::create("PX11_Wood.plist");
  wood_chips->setPosition(8, 88);
  wood_chips->setScale(d.fx, d.fy);
  pliers->addChild(wood_chips);
  wood_chips->stopSystem();
  new_piece = add_sprite(this, "ground_net_use.png", Vec2(1500, 191));

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  if (ground_jali_hand) ground_jali_hand->OneWayMove(d.at(646, 220), cut_target->getPosition(), 0, 2.0f, 0.5f, kEndless);
  scene_frame::squeeze(this);
  return true;
}

void ground_jali_repair::onKeyReleased(KeyCode, Event*) {}
void ground_jali_repair::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_jali_repair::viewScale(float) {}
void ground_jali_repair::wrong_appriciation() { play_random_wrong_appriciation(); }
void ground_jali_repair::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void ground_jali_repair::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void ground_jali_repair::Tap_Sound() { play_effect("tap button.ogg"); }

bool ground_jali_repair::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (pliers->getBoundingBox().containsPoint(touch_point) && pliers->getNumberOfRunningActions() == 0) {
    if (ground_jali_setting) ground_jali_setting->Hide_Panal();
    play_effect("tap button.ogg");
    drag_mode = kPliers;
    if (ground_jali_hand) ground_jali_hand->HideHand();
  } else if (new_piece->getBoundingBox().containsPoint(touch_point) && new_piece->getTag() != kUsed) {
    if (ground_jali_setting) ground_jali_setting->Hide_Panal();
    play_effect("tap button.ogg");
    drag_mode = kNewPiece;
    if (ground_jali_hand) ground_jali_hand->HideHand();
  }
  return true;
}

void ground_jali_repair::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (drag_mode == kNewPiece) {
    new_piece->setPosition(touch_point + Vec2(0, 30));
  } else if (drag_mode == kPliers) {
    pliers->setPosition(touch_point + Vec2(0, 50));
    // The probe sits 40 left of and 29 above the pliers' position. At scale 1 a finger at (567,
    // 318) puts it right on the target (527, 397) and the pliers at (567, 368), close to where
    // startCut() sets them.
    jaw_probe->setPosition(touch_point + Vec2(-40, 79));
    if (jaw_probe->getBoundingBox().intersectsRect(cut_target->getBoundingBox()) && pliers->getTag() != kUsed) startCut();
  }
}

void ground_jali_repair::startCut() {
  const Design d;
  pliers->setTag(kUsed);
  pliers->setPosition(d.at(566, 360));
  // Six moves of 0.5 s make 3.0 s of cutting; the pliers leave in 0.3 s, and after 1.0 s more, at
  // 4.3 s, the new piece sets off and arrives at 4.8 s.
  pliers->runAction(Sequence::create(
      MoveTo::create(0.5f, d.at(498, 424)), MoveTo::create(0.5f, d.at(646, 429)), MoveTo::create(0.5f, d.at(652, 310)),
      MoveTo::create(0.5f, d.at(496, 283)), MoveTo::create(0.5f, d.at(499, 423)), MoveTo::create(0.5f, d.at(644, 310)),
      CallFunc::create([this] {
        wood_chips->stopSystem();
        if (ground_jali_hand) ground_jali_hand->Particle(cut_target->getPosition(), 0, false);
      }),
      MoveTo::create(0.3f, d.at(1500, 210)), DelayTime::create(1.0f), CallFunc::create([this] {
        // startCut() has returned long before this runs, so its local d is gone and the scale is
        // made anew; the lambda may capture only this.
        const Design dd;
        new_piece->runAction(MoveTo::create(0.5f, dd.at(kPieceWait)));
        if (ground_jali_hand)
          ground_jali_hand->OneWayMove(dd.at(kPieceWait), cut_target->getPosition(), 0, 0.5f, 0.5f, kEndless);
      }),
      nullptr));
  play_animation();
  // Lets go of the pliers while the finger is still down; otherwise further moves would drag them
  // off the path and the lift would send them back to rest.
  drag_mode = kNothing;
}

void ground_jali_repair::play_animation() {
  const Design d;
  std::vector<std::string> frames = {"plucker_open.png", "plucker_close.png"};
  // Nothing stops this loop, so the pliers count as busy from here on and onTouchesBegan never
  // takes them again.
  pliers->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.1f))));
  wood_chips->resetSystem();
  runAction(Repeat::create(SoundAction::create("scissors2.ogg", 0.21f), 15));
  // The 3.0 s wait equals the cutting time in startCut(), so change both together. The piece is
  // gone at 3.0 + 0.2 + 0.2 + 0.2 + 0.5 = 4.1 s, just before the new one sets off.
  torn_piece->runAction(Sequence::create(DelayTime::create(3.0f), ScaleTo::create(0.2f, d.fx, 1.1f * d.fy),
                                         ScaleTo::create(0.2f, d.fx, d.fy), JumpBy::create(0.2f, Vec2(0, 100), 50, 2),
                                         MoveTo::create(0.5f, d.at(1500, 388)), nullptr));
}

void ground_jali_repair::onTouchesEnded(Touch* touch, Event*) {
  const Design d;
  touch_point = convertTouchToNodeSpace(touch);
  if (ground_jali_setting) ground_jali_setting->Show_Panal();
  if (drag_mode == kPliers) {
    pliers->setPosition(d.at(kPliersRest));
  } else if (drag_mode == kNewPiece) {
    // Any overlap of the two boxes is enough; the jump below then takes up the remaining offset to
    // kPiecePlace.
    if (new_piece->getBoundingBox().intersectsRect(cut_target->getBoundingBox()) && new_piece->getTag() != kUsed) {
      play_effect("Puzzle Put.ogg");
      new_piece->setTag(kUsed);
      new_piece->runAction(Sequence::create(JumpTo::create(0.2f, d.at(kPiecePlace), 50 * d.fy, 1),
                                            ScaleTo::create(0.2f, d.fx, 1.1f * d.fy), ScaleTo::create(0.2f, d.fx, d.fy),
                                            nullptr));
      if (ground_jali_hand) {
        ground_jali_hand->Particle(d.at(kPiecePlace), 0.7f, false);
        ground_jali_hand->Particle(d.at(512, 384), 1.1f, true);
      }
      // The tag set above lets this be scheduled only once; the landing takes 0.2 + 0.2 + 0.2 =
      // 0.6 s, well inside the 2.2 s.
      scheduleOnce(&ground_jali_repair::change_scene, 2.2f);
    } else {
      new_piece->setPosition(d.at(kPieceWait));
    }
  }
  drag_mode = kNothing;
}

void ground_jali_repair::change_scene(float) { Director::getInstance()->popScene(); }
