/*
 * Builds a popup in which dragging a hammer onto a torn drum skin plays one scripted repair and
 * then pops the scene. init() lays out the sprites and starts the slide-in; after that the touch
 * handlers share two pieces of state, the dragging flag and the tag on drum_part[2]. A touch on
 * the hammer sets the flag, moves carry the hammer together with its hidden probe, and the first
 * overlap sets the tag, clears the flag and hands over to timed actions.
 */
#include "rooms/music_room/drum_popup.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/hint_hand.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

// Both globals go to attach_overlay() in init() and to release_globals() in the destructor; the
// touch handlers test them for null before use.
Hand_Indication* drum_popup_hand = nullptr;
setting_panel* drum_popup_Setting = nullptr;

namespace {

constexpr int kEndless = -1;
// Design coordinates indexed from 1 like drum_part; entry 0 is only a filler.
const Vec2 kPartPos[4] = {{}, {508, 275}, {504, 422}, {504, 452}};

}  // namespace

Scene* drum_popup::createScene() { return scene_frame::create_scene<drum_popup>(); }

drum_popup::~drum_popup() { scene_frame::release_globals(this, drum_popup_hand, drum_popup_Setting); }

// Derived from hammer_home, so init() has to set that first. The height is kept, which makes the
// slide level.
Vec2 drum_popup::offScreen() const { return Vec2(hammer_home.x * Design().fx - 500, hammer_home.y); }

bool drum_popup::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  // The layout stays as the scene beneath left it.
  scene_frame::OverlayConfig overlay;
  overlay.hand_z = 10;
  overlay.overlay_z = 11;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, drum_popup_Setting, drum_popup_hand);

  popup_opening::Config opening;
  opening.background = "back_bg.png";
  opening.dimAt = Vec2(512, 384);
  opening.design_points = false;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dimmer = opened.dim;
  panel_layer = opened.panel;

  popup_back = Sprite::create("QB_Piano_popup.png");
  popup_back->setPosition(d.at(512, 384));
  popup_back->setScale(d.fx, d.fy);
  panel_layer->addChild(popup_back, 0);
  for (int k = 1; k <= 3; ++k) {
    drum_part[k] = Sprite::create(numbered("QB_drum_part_%d.png", k));
    drum_part[k]->setPosition(d.at(512, 384));
    drum_part[k]->setScale(d.fx, d.fy);
    panel_layer->addChild(drum_part[k], 0);
    drum_part[k]->setPosition(d.at(kPartPos[k]));
  }
  hammer_home = d.at(31, 307);

  hammer_head = Sprite::create("dummy_dot.png");
  // The probe is never shown, but its bounding box serves the hit test in onTouchesMoved(), so
  // this scale sets the size of the hammer's striking area.
  hammer_head->setScale(4 * d.fx, 3 * d.fy);
  hammer_head->setVisible(false);
  addChild(hammer_head, 0);
  hammer = Sprite::create("QB_hammer_use.png");
  hammer->setScale(d.fx, d.fy);
  hammer->setPosition(offScreen());
  addChild(hammer, 0);
  // The hammer waits 1.0 s and slides for 0.5 s, so it arrives at 1.5 s, ahead of the 2.0 s delay
  // given to the hint below.
  hammer->runAction(Sequence::create(DelayTime::create(1.0), EaseBackOut::create(MoveTo::create(0.5, hammer_home)),
                                     SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  // With the anchor in the lower-left corner, hammer_home, the finger position and the fixed
  // strike point all name that corner. Another anchor would shift the drawn hammer away from its
  // probe.
  hammer->setAnchorPoint(Vec2(0, 0));

  hint_skeleton = scene_frame::add_hint_skeleton(this, 0);

  scene_frame::bind_touches(this);

  show_one_way_hint(hammer_home, drum_part[2]->getPosition(), 2.0f);
  scene_frame::start_frame(this);
  return true;
}

bool drum_popup::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The tag is set at the hit and not when the whole skin appears, so a touch during the closing
  // sequence cannot pick the hammer up again.
  if (!hammer->getBoundingBox().containsPoint(touch_point) || drum_part[2]->getTag() == kMended) return true;
  if (drum_popup_Setting) drum_popup_Setting->Hide_Panal();
  hide_hint();
  play_effect("tap button.ogg");
  dragging = true;
  hammer->setTexture("QB_hammer_use.png");
  if (drum_popup_hand) drum_popup_hand->ArrowHint(Design().at(501, 463), 0, 0, 0.3f, kEndless);
  return true;
}

void drum_popup::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  hammer->setPosition(touch_point);
  // The probe has to follow before the overlap is tested, or the test would use the previous
  // move's place. With the finger at (300, 250) it stands at (450, 380).
  hammer_head->setPosition(hammer->getPosition() + Vec2(150, 130));
  Sprite* skin = drum_part[2];
  if (!hammer_head->getBoundingBox().intersectsRect(rubbing::contactSquare(skin, 40)) || skin->getTag() == kMended)
    return;
  skin->setTag(kMended);
  if (drum_popup_hand) drum_popup_hand->HideArrow();
  // Clearing the flag here keeps the later release from sending the hammer home in the middle of
  // its knocks.
  dragging = false;
  skin->runAction(Repeat::create(Sequence::create(RotateBy::create(0.09, 3), RotateBy::create(0.09, -3), nullptr), 3));
  // The knocks start from one fixed spot, wherever the probe happened to meet the skin.
  hammer->setPosition(Design().at(310, 362));
  hammer->runAction(
      Repeat::create(Sequence::create(RotateBy::create(0.2, 20), RotateBy::create(0.2, -20), nullptr), 2));
  // Each knock takes 0.2 s plus the 0.17 s given to SoundAction, so two last 0.74 s. After the 0.3
  // s pause the skin changes at 1.04 s, and the scene pops at 1.54 s, just when the hammer's 0.5 s
  // exit ends.
  runAction(Sequence::create(
      Repeat::create(Sequence::create(DelayTime::create(0.2), SoundAction::create("Hammer 1.ogg", 0.17f), nullptr), 2),
      DelayTime::create(0.3), CallFunc::create([this] {
        drum_part[2]->setTexture("QB_drum_part_4.png");
        if (drum_popup_hand) drum_popup_hand->Particle(drum_part[3]->getPosition(), 0.1f, false);
        hammer->runAction(MoveTo::create(0.5, offScreen()));
      }),
      DelayTime::create(0.5), CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
}

void drum_popup::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Comes before the dragging test because a hit has already cleared that flag while the overlay
  // is still hidden.
  if (drum_popup_Setting) drum_popup_Setting->Show_Panal();
  if (!dragging) return;
  if (drum_popup_hand) drum_popup_hand->HideArrow();
  hammer->setPosition(hammer_home);
  dragging = false;
}

void drum_popup::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}
void drum_popup::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}
void drum_popup::hide_hint() { hint_hand::hide_hint(hint_skeleton); }
void drum_popup::onKeyReleased(KeyCode, Event*) {}
void drum_popup::KeyBackOn(float) { setKeypadEnabled(true); }
void drum_popup::viewScale(float) {}
void drum_popup::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// This switches off the director's shared event dispatcher, not just this layer, so it has to be
// paired with Touch_Enable().
void drum_popup::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void drum_popup::Tap_Sound() { play_effect("tap button.ogg"); }
void drum_popup::appriciation() {}
void drum_popup::wrong_appriciation() { play_random_wrong_appriciation(); }
void drum_popup::popup_close(float) { Director::getInstance()->popScene(); }
void drum_popup::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
