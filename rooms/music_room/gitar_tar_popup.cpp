/*
 * Sets out the peg popup from one table and handles the whole game in the touch-down handler. init
 * places pegs, string ends and bolts from kPegTable and starts a pointing hint. Each touch that
 * lands on a peg hides the hint, swaps in the tight string, runs the turn, bolt and note effects
 * and raises tap_count. When that count reaches kTapsToFinish, change_scene is scheduled and the
 * popup returns to the scene that pushed it.
 */
#include "rooms/music_room/gitar_tar_popup.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/hint_hand.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* gitar_tar_hint = nullptr;
setting_panel* gitar_tar_setting = nullptr;

namespace {

// One row per peg: first is the image number shown at rest, frames are the three image numbers a
// tap runs through, and the points are design coordinates that init converts with d.at.
struct Peg {
  int first;
  Vec2 peg, string, bolt;
  int frames[3];
};
// Row 0 is blank so that rows, sprites and image numbers share the index 1 to 5. Peg 1 rests on
// bolt image 1 and turns through 2, 3, 4; peg 3 also rests on image 1 but turns through 2, 3, 2.
const Peg kPegTable[gitar_tar_popup::kPegs + 1] = {{},
                                                   {1, {453, 423}, {486, 280}, {480, 412}, {2, 3, 4}},
                                                   {2, {459, 454}, {498, 294}, {488, 440}, {3, 4, 1}},
                                                   {1, {468, 481}, {506, 309}, {497, 470}, {2, 3, 2}},
                                                   {4, {475, 513}, {514, 324}, {505, 500}, {3, 4, 4}},
                                                   {3, {486, 542}, {523, 337}, {515, 524}, {1, 2, 3}}};

}  // namespace

Scene* gitar_tar_popup::createScene() { return scene_frame::create_scene<gitar_tar_popup>(); }

gitar_tar_popup::~gitar_tar_popup() { scene_frame::release_globals(this, gitar_tar_hint, gitar_tar_setting); }

bool gitar_tar_popup::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_z = 20;
  overlay.overlay_z = 50;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, gitar_tar_setting, gitar_tar_hint);

  add_sprite(this, "back_bg.png", Vec2(512, 384), Placement().windowPoint());
  dimmer = add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  popup_back = add_sprite(this, "QB_Piano_popup.png", Vec2(512, 384));
  for (int k = 1; k <= kPegs; ++k) peg_file[k] = numbered("QB_Gittar_tar_bolt_%d.png", kPegTable[k].first);
  for (int k = 1; k <= kPegs; ++k) {
    peg[k] = add_sprite(this, peg_file[k], Vec2(512, 380));
    peg[k]->setPosition(d.at(kPegTable[k].peg));
  }
  // Added after the pegs and before the strings and bolts, so at equal depth it covers the peg
  // shafts while the strings and bolts lie on top of it.
  gitar_part = add_sprite(this, "QB_gittar_part.png", Vec2(512, 380));
  for (int k = 1; k <= kPegs; ++k) {
    string_break[k] = add_sprite(this, numbered("QB_Gittar_tar_break_%d.png", k), Vec2(512, 380));
    bolt[k] = add_sprite(this, "QB_gitar_bolt.png", Vec2(512, 380));
  }
  for (int k = 1; k <= kPegs; ++k) {
    string_break[k]->setPosition(d.at(kPegTable[k].string));
    bolt[k]->setPosition(d.at(kPegTable[k].bolt));
  }
  hint_skeleton = scene_frame::add_hint_skeleton(this, 0);
  notes = ParticleSystem::create("notes.plist");
  notes->setPosition(d.at(500, 164));
  notes->setScale(d.fx, d.fy);
  addChild(notes, 0);
  notes->setTotalParticles(5);
  notes->setDuration(1.0f);
  // The burst is stopped as soon as it is set up, so nothing plays on opening; each peg tap
  // restarts it with resetSystem.
  notes->stopSystem();

  scene_frame::bind_touches(this);

  scene_frame::start_frame(this);
  show_hint(d.at(531, 507), "Animation_1", 0);
  return true;
}

bool gitar_tar_popup::onTouchesBegan(Touch* touch, Event*) {
  const Design d;
  touch_point = convertTouchToNodeSpace(touch);
  // The index test must come first in the loop: on a miss k reaches 6, one past the last element
  // of peg.
  int k = 1;
  while (k <= kPegs && !peg[k]->getBoundingBox().containsPoint(touch_point)) ++k;
  // A miss leaves the hint on screen and does not count as a tap.
  if (k > kPegs) return true;
  hide_hint();
  play_effect("tap button.ogg");
  play_effect("music_gitar.ogg");
  string_break[k]->setTexture(numbered("QB_Gittar_tar_final_%d.png", k));
  if (gitar_tar_hint) gitar_tar_hint->Particle(peg[k]->getPosition(), 0.1f, false);
  // Widens the bolt to 1.1 and back twice, 4 x 0.1 = 0.4 s. The targets are absolute scales, so
  // quick repeated taps cannot make the bolt grow.
  bolt[k]->runAction(Repeat::create(Sequence::create(EaseBackOut::create(ScaleTo::create(0.1, 1.1f * d.fx, d.fy)),
                                                     EaseBackOut::create(ScaleTo::create(0.1, d.fx, d.fy)), nullptr),
                                    2));
  notes->resetSystem();
  ++tap_count;
  const int* f = kPegTable[k].frames;
  play_animation(f[0], f[1], f[2], peg[k]);
  // Equality, not "at least", keeps a sixth tap from scheduling the pop again.
  if (tap_count == kTapsToFinish) {
    if (gitar_tar_hint) gitar_tar_hint->Particle(d.centre(), 0.5f, false);
    scheduleOnce(&gitar_tar_popup::change_scene, 3.0f);
  }
  return true;
}

// Moving and lifting just record the point: a tap is complete on touch-down, so sliding onto a peg
// does not turn it.
void gitar_tar_popup::onTouchesMoved(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void gitar_tar_popup::onTouchesEnded(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

// Plays three images of 0.2 s each, 0.6 s in all, on the given peg.
void gitar_tar_popup::play_animation(int a, int b, int c, Sprite* node) {
  std::vector<std::string> frames;
  for (int n : {a, b, c}) frames.push_back(numbered("QB_Gittar_tar_bolt_%d.png", n));
  node->runAction(Animate::create(Animation::create(frames, 0.2f)));
}

void gitar_tar_popup::change_scene(float) { Director::getInstance()->popScene(); }

void gitar_tar_popup::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}
void gitar_tar_popup::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}
void gitar_tar_popup::hide_hint() { hint_hand::hide_hint(hint_skeleton); }
void gitar_tar_popup::onKeyReleased(KeyCode, Event*) {}
void gitar_tar_popup::KeyBackOn(float) { setKeypadEnabled(true); }
void gitar_tar_popup::viewScale(float) {}
// This switches the director's shared dispatcher, so it affects every listener and not just this
// layer.
void gitar_tar_popup::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void gitar_tar_popup::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void gitar_tar_popup::Tap_Sound() { play_effect("tap button.ogg"); }
void gitar_tar_popup::appriciation() {}
void gitar_tar_popup::wrong_appriciation() { play_random_wrong_appriciation(); }
void gitar_tar_popup::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
