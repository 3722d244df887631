/*
 * Runs a popup in which four cut strings are joined by dragging from one end to the other, with
 * the wire_join helpers doing the picking, dragging and joining. init() creates the sprites, and
 * board() bundles them into the view that each touch handler passes to those helpers. Between
 * handlers the state is held_wire, where 0 means no string, and wire_sound_id, the sound that
 * take() returned. The release lets the string go and only then asks whether all are joined, which
 * leads to finish().
 */
#include "rooms/music_room/gitar_dori_popup.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/effects.h"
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
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* gitar_dori_hint = nullptr;
setting_panel* gitar_dori_setting = nullptr;

namespace {

// One string in design coordinates: where its picture is placed and where its two touchable ends
// lie.
struct StringRow {
  Vec2 part, endA, endB;
};
// Entry 0 is a filler, so that a string number can index the table directly and 0 stays free to
// mean no string.
const StringRow kStringRows[gitar_dori_popup::kStrings + 1] = {{},
                                                               {{520, 389}, {486, 449}, {551, 422}},
                                                               {{519, 383}, {485, 413}, {546, 328}},
                                                               {{513, 391}, {492, 380}, {546, 382}},
                                                               {{516, 383}, {490, 341}, {547, 457}}};

}  // namespace

Scene* gitar_dori_popup::createScene() { return scene_frame::create_scene<gitar_dori_popup>(); }

gitar_dori_popup::~gitar_dori_popup() { scene_frame::release_globals(this, gitar_dori_hint, gitar_dori_setting); }

bool gitar_dori_popup::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_z = 20;
  overlay.overlay_z = 50;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, gitar_dori_setting, gitar_dori_hint);

  add_sprite(this, "back_bg.png", Vec2(512, 384), Placement().windowPoint());
  dimmer = add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  popup_back = Sprite::create("QB_Piano_popup.png");
  popup_back->setPosition(d.at(512, 384));
  popup_back->setScale(d.fx, d.fy);
  addChild(popup_back, 0);
  string_board = Sprite::create("QB_popup_back_1.png");
  string_board->setPosition(d.centre());
  addChild(string_board, 0);
  for (int k = 1; k <= kStrings; ++k) {
    wire_part[k] = Sprite::create(numbered("QB_Gittar_Cut_Part_%d.png", k));
    wire_part[k]->setPosition(d.centre());
    addChild(wire_part[k], 0);
    wire_part[k]->setPosition(d.at(kStringRows[k].part));
  }
  for (int k = 1; k <= kStrings; ++k) {
    // The scaled end positions are kept beside the end sprites because board() hands them on as
    // the homes of those ends.
    wire_end_a_pos[k] = d.at(kStringRows[k].endA);
    wire_end_b_pos[k] = d.at(kStringRows[k].endB);
    wire_end_a[k] = wire_join::add_end(this, wire_end_a_pos[k], -1);
    wire_end_b[k] = wire_join::add_end(this, wire_end_b_pos[k], -1);
  }
  touch_probe = wire_join::add_probe(this);
  sparks = wire_join::add_sparks(this);
  hint_skeleton = scene_frame::add_hint_skeleton(this, 0);

  scene_frame::bind_touches(this);

  // The hint is drawn between two fixed points of its own, which are not taken from kStringRows.
  show_one_way_hint(d.at(528, 412), d.at(589, 387), 1.0f);
  scene_frame::start_frame(this);
  return true;
}

// Gathers the layer's sprites for the wire_join helpers. The board refers to this object's arrays
// and owns nothing, so it must not outlive the layer. The count is 4 although the arrays have 5
// entries, since entry 0 is unused.
wire_join::Board gitar_dori_popup::board() const {
  wire_join::Board b;
  b.parts = wire_part;
  b.endsA = wire_end_a;
  b.endsB = wire_end_b;
  // The homes have to be in the same order as the ends: entry k of each array belongs to string k.
  b.homesA = wire_end_a_pos;
  b.homesB = wire_end_b_pos;
  b.count = kStrings;
  b.probe = touch_probe;
  b.sparks = sparks;
  return b;
}

bool gitar_dori_popup::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  const wire_join::Board b = board();
  const int k = wire_join::pick(b, touch_point);
  // Strings count from 1, so 0 says that no end was touched. The hint then stays and held_wire is
  // left as it was.
  if (k == 0) return true;
  hide_hint();
  held_wire = k;
  // The hint hand and the overlay's buttons stay as they are on the touch.
  wire_sound_id = wire_join::take(b, k, touch_point, nullptr, nullptr);
  return true;
}

void gitar_dori_popup::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (held_wire == 0) return;
  // The overlay gives way once the string is really being dragged; a touch without movement does
  // not hide it.
  if (gitar_dori_setting) gitar_dori_setting->Hide_Panal();
  // A true result brings the overlay back at once, although the finger may still be down. The null
  // test on the overlay stands second so that reach() runs either way.
  if (wire_join::reach(board(), held_wire, touch_point, "QB_Gittar_Full_Part_%d.png", wire_sound_id, gitar_dori_hint) &&
      gitar_dori_setting)
    gitar_dori_setting->Show_Panal();
}

void gitar_dori_popup::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  const wire_join::Board b = board();
  // Called even when no string was picked, with held_wire passed as it is. It comes before the
  // test for all strings joined, so the last string has been let go when finish() starts.
  wire_join::let_go(b, held_wire, wire_sound_id, gitar_dori_setting);
  if (wire_join::allJoined(b)) finish();
}

// Clears the joined strings off the board, plays the closing picture and leaves the popup. It
// expects all four strings to be joined, which onTouchesEnded() checks before calling.
void gitar_dori_popup::finish() {
  const Design d;
  for (int k = 1; k <= kStrings; ++k) {
    // The strings are moved away so that the frames of string_board can be seen without them.
    wire_part[k]->setPosition(wire_join::kParked);
    wire_part[k]->setOpacity(kFinished);
  }
  std::vector<std::string> frames;
  // Pictures 2 to 4 follow the first one set in init(). At 0.5 s each they take 1.5 s, half of the
  // 3.0 s before the scene pops.
  for (int n = 2; n <= 4; ++n) frames.push_back(numbered("QB_popup_back_%d.png", n));
  string_board->runAction(Animate::create(Animation::create(frames, 0.5f)));
  Particle_Use(this, "wire_done.plist", 0.1f, d.centre(), 10, 2);
  runAction(Sequence::create(DelayTime::create(3.0), CallFunc::create([] { Director::getInstance()->popScene(); }),
                             nullptr));
}

void gitar_dori_popup::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}
void gitar_dori_popup::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}
void gitar_dori_popup::hide_hint() { hint_hand::hide_hint(hint_skeleton); }
void gitar_dori_popup::onKeyReleased(KeyCode, Event*) {}
void gitar_dori_popup::KeyBackOn(float) { setKeypadEnabled(true); }
void gitar_dori_popup::viewScale(float) {}
void gitar_dori_popup::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// Turns off the dispatcher shared by the whole director; Touch_Enable() has to follow or no scene
// gets touches.
void gitar_dori_popup::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void gitar_dori_popup::Tap_Sound() { play_effect("tap button.ogg"); }
void gitar_dori_popup::appriciation() {}
void gitar_dori_popup::wrong_appriciation() { play_random_wrong_appriciation(); }
// Ends the director itself, not just this popup.
void gitar_dori_popup::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
