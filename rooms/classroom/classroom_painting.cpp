/*
 * Sets up a nine-piece jigsaw and leaves the dragging to the shared jigsaw code. init() shuffles
 * the order, builds a hidden target sprite and a thumbnail for each piece, and fills queue_ with
 * the popup's sprites, state and callbacks. The touch handlers then pass each touch on through
 * queue_, and its completed callback leads to complete(), which clears the pieces away, pulses the
 * painting and pops the scene a second later.
 */
#include "rooms/classroom/classroom_painting.h"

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
#include "qb/log.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* classroom_painting_setting = nullptr;
Hand_Indication* classroom_painting_hand = nullptr;

namespace {

// A point far outside the view, where thumbnails wait until they are given a slot.
const Vec2 kParking(1e8f, 1e8f);
// Indexed by picture number, three to a row from the top left: piece 5 belongs in the middle at
// (508, 387).
const Vec2 kTargetTable[classroom_painting::kPieces + 1] = {
    {}, {363, 518}, {510, 542}, {660, 518}, {384, 386}, {508, 387}, {635, 386}, {363, 252}, {508, 230}, {658, 254}};
const Vec2 kSlotTable[classroom_painting::kSlots + 1] = {{}, {93, 545}, {99, 369}, {100, 204}};
constexpr float kDropSide = 50;
constexpr float kLift = 80;
const char* const kMissSound = "Put_Sound.ogg";
constexpr float kMissSeconds = 0.29f;

}  // namespace

Scene* classroom_painting::createScene() { return scene_frame::create_scene<classroom_painting>(); }

// The globals name this popup's overlay and hand only while it lives.
classroom_painting::~classroom_painting() {
  scene_frame::release_globals(this, classroom_painting_setting, classroom_painting_hand);
}

bool classroom_painting::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 101;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, classroom_painting_setting, classroom_painting_hand);

  popup_opening::Config opening;
  opening.background = "classroom_back_bg.png";
  opening.design_points = false;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  backdrop = opened.dim;
  popup_layer = opened.panel;

  board = add_sprite(popup_layer, "CR_paintaing_panal.png", Vec2(512, 384));

  thumb_panel = Sprite::create("CR_Panel.png");
  thumb_panel->setScale(d.fx, d.fy);
  thumb_panel->setPosition(d.at(-400, 380));
  addChild(thumb_panel, 0);
  // The panel waits off the left edge and slides in to x 98, beneath the slots at x 93 to 100.
  // Thumbnails have z 1 and so draw above it.
  thumb_panel->runAction(Sequence::create(
      DelayTime::create(1.0),
      Spawn::create(MoveTo::create(0.5, d.at(98, 380)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr), nullptr));

  painting = add_sprite(popup_layer, "CR_paintaing.png", Vec2(513, 381));
  shadow = add_sprite(popup_layer, "CR_paintaing_shadow.png", Vec2(513, 381));

  // Must run before the loop below, which reads thumb_order to choose each thumbnail's picture and
  // name.
  generate_random(kPieces);
  for (int k = 1; k <= kPieces; ++k) target_positions[k] = d.at(kTargetTable[k].x, kTargetTable[k].y);
  for (int s = 1; s <= kSlots; ++s) slot_positions[s] = d.at(kSlotTable[s].x, kSlotTable[s].y);

  for (int i = 1; i <= kPieces; ++i) {
    target_pieces[i] = add_sprite(this, numbered("classroom_painting_part_use_%d.png", i), kTargetTable[i]);
    target_pieces[i]->setVisible(false);
    target_pieces[i]->setName(numbered("Jigsaw_%d", i));
    log("SetPart name %s", target_pieces[i]->getName().c_str());

    // i is the place in the queue, while thumb_order[i - 1] is the picture. If thumb_order[0] is
    // 7, thumbs[1] shows picture 7, has tag 1 and is named "Jigsaw_7", the same name as
    // target_pieces[7].
    Sprite* thumb = Sprite::create(numbered("classroom_painting_part_thumb_%d.png", thumb_order[i - 1]));
    thumbs[i] = thumb;
    thumb->setVisible(false);
    thumb->setTag(i);
    thumb->setPosition(kParking);
    addChild(thumb, 1);
    // Only the first kSlots thumbnails enter now; the others stay hidden at the parking point and
    // just get their scale.
    if (i <= kSlots) {
      jigsaw::enter(thumb, slot_positions[i], i);
    } else {
      thumb->setScale(d.fx, d.fy);
    }
    thumb->setName(numbered("Jigsaw_%d", thumb_order[i - 1]));
    log("ThumbPart name %s", thumb->getName().c_str());
    log("%d", thumb->getTag());
  }

  hint_skeleton = scene_frame::add_hint_skeleton(this, 100);
  // The jigsaw code gets the addresses of this popup's own flags and counters, and the callbacks
  // capture this, so queue_ must not be used after the popup is gone.
  queue_.thumbs = thumbs;
  queue_.pieces = target_pieces;
  queue_.count = kPieces;
  queue_.slots = slot_positions;
  queue_.shown = kSlots;
  queue_.dragging = &is_dragging;
  queue_.picked = &picked_thumb;
  queue_.placed = &placed_count;
  queue_.home = &drag_home;
  queue_.overlay = &classroom_painting_setting;
  queue_.hand = &classroom_painting_hand;
  queue_.dropSide = kDropSide;
  queue_.lift = kLift;
  queue_.missSound = kMissSound;
  queue_.missSeconds = kMissSeconds;
  // i is a queue place, not a picture number. Taking a thumbnail also ends the opening hint.
  queue_.taken = [this](int i) {
    log("Tag is %d", thumbs[i]->getTag());
    log("Name is %s", thumbs[i]->getName().c_str());
    hide_hint();
  };
  queue_.completed = [this] { complete(); };

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  // Points from the first slot to the target of the picture lying there. With picture 7 first and
  // scale factors of 1, the hint ends at (388, 230). The offset is added after scaling, so it does
  // not grow with the screen.
  show_one_way_hint(slot_positions[1], target_positions[thumb_order[0]] + Vec2(25, -22), 3.0f);
  return true;
}

void classroom_painting::generate_random(int n) { jigsaw::generate_random(n, thumb_order, shuffle_pool, kQueueCapacity); }

bool classroom_painting::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::began(queue_, touch_point);
  return true;
}

void classroom_painting::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::moved(queue_, touch_point);
}

// No point is passed on: the drop is judged from the state that the earlier calls left in queue_.
void classroom_painting::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::ended(queue_);
}

// Hiding the pieces and the shadow leaves the whole painting, which lies in the popup layer, to be
// seen alone. Each piece gets its own sequence because an action can run on only one node. The
// panel's 0.5 s slide ends before the pop at 1.0 s.
void classroom_painting::complete() {
  const Design d;
  for (int k = 1; k <= kPieces; ++k) target_pieces[k]->runAction(Sequence::create(DelayTime::create(0.1), Hide::create(), nullptr));
  thumb_panel->runAction(
      Spawn::create(MoveTo::create(0.5, d.at(-400, 380)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  shadow->runAction(Sequence::create(DelayTime::create(0.1), Hide::create(), nullptr));
  Finished_Pulse(painting, d.fx, d.fy);
  scheduleOnce(&classroom_painting::ChangeScene, 1.0f);
}

void classroom_painting::change_position() { jigsaw::change_position(queue_); }

void classroom_painting::tool_end() { jigsaw::fly_home(queue_); }

// Relies on the popup having been pushed on top of another scene, which then resumes.
void classroom_painting::ChangeScene(float) { Director::getInstance()->popScene(); }

void classroom_painting::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}

void classroom_painting::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}

void classroom_painting::hide_hint() { hint_hand::hide_hint(hint_skeleton); }

void classroom_painting::onKeyReleased(KeyCode, Event*) {}
void classroom_painting::KeyBackOn(float) { setKeypadEnabled(true); }
void classroom_painting::viewScale(float) {}
// Like its counterpart below, it acts on the director's dispatcher and so reaches beyond this
// popup.
void classroom_painting::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void classroom_painting::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void classroom_painting::Tap_Sound() { play_effect("tap button.ogg"); }

void classroom_painting::appriciation() { play_random_appriciation(); }

void classroom_painting::wrong_appriciation() { play_random_wrong_appriciation(); }

// Ends the whole application, not just the popup.
void classroom_painting::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
