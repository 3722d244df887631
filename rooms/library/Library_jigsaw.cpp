/*
 * Builds the popup, then hands its drag state to the shared jigsaw steps by pointer, so the touch
 * handlers here only convert the touch to node space and pass it on. init() fills the places,
 * slots, pieces and thumbs, wires queue_ to them, and only then binds the touches. From there the
 * steps work on dragging, drag_index, placed_count and drag_home in this object, and come back
 * through two callbacks: taken hides the hint, completed runs complete(). That plays the closing
 * actions and schedules ChangeScene(), which pops the scene.
 */
#include "rooms/library/Library_jigsaw.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/jigsaw.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* Library_jigsaw_setting = nullptr;
Hand_Indication* Library_jigsaw_hand = nullptr;

namespace {

// Design points, three rows of three from the top; entry 0 is a filler so that a piece number
// indexes its own place. Piece 5, for example, belongs in the middle at (585, 380).
const Vec2 kPlaces[Library_jigsaw::kPieces + 1] = {{},         {404, 535}, {586, 564}, {769, 535}, {437, 378},
                                                   {585, 380}, {741, 378}, {408, 221}, {587, 190}, {770, 220}};
const Vec2 kSlotPoints[Library_jigsaw::kSlots + 1] = {{}, {130, 545}, {130, 369}, {130, 204}};
const Vec2 kPanelOut(-400, 380), kPanelIn(131, 377);
constexpr float kDropSide = 60;
constexpr float kLift = 80;
constexpr int kHeldZ = 100, kQueueZ = 1;
const char* const kMissSound = "Put_Sound.ogg";
constexpr float kMissSeconds = 0.29f;

}  // namespace

Scene* Library_jigsaw::createScene() { return scene_frame::create_scene<Library_jigsaw>(); }

Library_jigsaw::~Library_jigsaw() { scene_frame::release_globals(this, Library_jigsaw_setting, Library_jigsaw_hand); }

bool Library_jigsaw::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 101;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, Library_jigsaw_setting, Library_jigsaw_hand);

  popup_opening::Config opening;
  opening.background = "Library_cleaning_bg.png";
  opening.dimAt = Vec2(512, 382);
  opening.design_points = false;
  opening.growTime = 1.0f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  dimmer = opened.dim;
  panel_layer = opened.panel;

  jigsaw_panal = add_sprite(panel_layer, "Library_jigsaw_panal.png", Vec2(586, 382));
  thumb_panel = add_sprite(this, "CR_Panel.png", kPanelOut);
  // The 1.0 s wait equals opening.growTime above, so the panel starts to slide in when the popup
  // has finished growing. Change the two together.
  thumb_panel->runAction(Sequence::create(
      DelayTime::create(1.0f),
      Spawn::create(MoveTo::create(0.5f, d.at(kPanelIn)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
      nullptr));
  painting = add_sprite(panel_layer, "Library_paintaing.png", Vec2(590, 380));
  painting_shadow = add_sprite(panel_layer, "Library_shadow.png", Vec2(590, 380));

  // The order must be drawn before the loop below, which takes each thumb's picture and name from
  // it.
  generate_random(kPieces);
  for (int k = 1; k <= kPieces; ++k) part_place[k] = d.at(kPlaces[k]);
  for (int s = 1; s <= kSlots; ++s) panel_slot[s] = d.at(kSlotPoints[s]);
  for (int k = 1; k <= kPieces; ++k) {
    part_use[k] = add_sprite(this, numbered("Library_jigsaw_part_use_%d.png", k), kPlaces[k]);
    part_use[k]->setVisible(false);
    part_use[k]->setName(numbered("Jigsaw_%d", k));

    // k is the place in the queue, random_order[k - 1] the piece shown there (that array starts at
    // 0, the others at 1). If random_order[0] is 7, part_thumb[1] carries tag 1, picture 7 and the
    // name Jigsaw_7, the same name as part_use[7]. The name is therefore the link between a thumb
    // and its piece; the tag is not.
    Sprite* thumb = add_sprite(this, numbered("Library_jigsaw_part_thumb_%d.png", random_order[k - 1]), kPlaces[k],
                               ::Place().atZ(kQueueZ));
    part_thumb[k] = thumb;
    thumb->setVisible(false);
    thumb->setTag(k);
    thumb->setName(numbered("Jigsaw_%d", random_order[k - 1]));
    // This replaces the position given to add_sprite just above. All nine thumbs are parked, and
    // the first three are then brought into the panel's slots.
    thumb->setPosition(Vec2(jigsaw::kParked, jigsaw::kParked));
    if (k <= kSlots) jigsaw::enter(thumb, panel_slot[k], k);
  }
  hint_skeleton = scene_frame::add_hint_skeleton(this, 99);
  // The queue gets addresses, not copies: the arrays and counters stay members of this object, and
  // the overlay and hand are passed as pointers to the globals. Both callbacks capture this, which
  // is sound because queue_ is itself a member and goes with the object.
  queue_.thumbs = part_thumb;
  queue_.pieces = part_use;
  queue_.count = kPieces;
  queue_.slots = panel_slot;
  queue_.shown = kSlots;
  queue_.dragging = &dragging;
  queue_.picked = &drag_index;
  queue_.placed = &placed_count;
  queue_.home = &drag_home;
  queue_.overlay = &Library_jigsaw_setting;
  queue_.hand = &Library_jigsaw_hand;
  queue_.dropSide = kDropSide;
  queue_.lift = kLift;
  queue_.heldZ = kHeldZ;
  queue_.queueZ = kQueueZ;
  queue_.missSound = kMissSound;
  queue_.missSeconds = kMissSeconds;
  queue_.taken = [this](int) { hide_hint(); };  // the hint does not come back in this popup
  queue_.completed = [this] { complete(); };

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  // The hint runs from the top slot to the place of whichever piece the shuffle put there: with
  // random_order[0] = 5 it ends at part_place[5], moved by (25, -22). It needs both the shuffle
  // and the filled places.
  show_one_way_hint(panel_slot[1], part_place[random_order[0]] + Vec2(25, -22), 3.0f);
  scene_frame::squeeze(this);
  return true;
}

void Library_jigsaw::generate_random(int n) { jigsaw::generate_random(n, random_order, shuffle_work, kPieces); }

bool Library_jigsaw::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::began(queue_, touch_point);
  return true;
}

void Library_jigsaw::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::moved(queue_, touch_point);
}

void Library_jigsaw::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::ended(queue_);
}

// The loose pieces and the shadow disappear together after 0.1 s, which leaves the whole painting
// to pulse alone. The panel slides back to where it started, and the pop waits 2.0 s so that these
// actions can be seen.
void Library_jigsaw::complete() {
  const Design d;
  for (int k = 1; k <= kPieces; ++k)
    part_use[k]->runAction(Sequence::create(DelayTime::create(0.1f), Hide::create(), nullptr));
  thumb_panel->runAction(
      Spawn::create(MoveTo::create(0.5f, d.at(kPanelOut)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  painting_shadow->runAction(Sequence::create(DelayTime::create(0.1f), Hide::create(), nullptr));
  Finished_Pulse(painting, d.fx, d.fy);
  scheduleOnce(&Library_jigsaw::ChangeScene, 2.0f);
}

void Library_jigsaw::change_position() { jigsaw::change_position(queue_); }

// The thumb that flies back is the one let go now: it is taken here, not when it lands, so a thumb
// picked during the flight keeps its raised z-order and the returning one gets its own back.
void Library_jigsaw::tool_end() { jigsaw::fly_home(queue_); }

void Library_jigsaw::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}
void Library_jigsaw::show_hint(Vec2 position, const std::string& name, float delay) {
  hint_hand::show_hint(hint_skeleton, position, name, delay);
}
void Library_jigsaw::hide_hint() { hint_hand::hide_hint(hint_skeleton); }
void Library_jigsaw::ChangeScene(float) { Director::getInstance()->popScene(); }

// The empty body means that a released key does not close the popup, even after KeyBackOn() has
// enabled the keypad.
void Library_jigsaw::onKeyReleased(KeyCode, Event*) {}
void Library_jigsaw::KeyBackOn(float) { setKeypadEnabled(true); }
void Library_jigsaw::viewScale(float) {}
void Library_jigsaw::appriciation() { play_random_appriciation(); }
void Library_jigsaw::wrong_appriciation() { play_random_wrong_appriciation(); }
void Library_jigsaw::Tap_Sound() { play_effect("tap button.ogg"); }
void Library_jigsaw::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// The dispatcher belongs to the director, so this stops input for everything on screen, not just
// for this popup, until Touch_Enable() runs.
void Library_jigsaw::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Library_jigsaw::menuCloseCallback(Ref*) {}
