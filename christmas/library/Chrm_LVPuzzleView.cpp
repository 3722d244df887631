/*
 * Builds the jigsaw popup and leaves the play itself to the shared jigsaw steps. init lays out the
 * room, the board, the hidden pieces and the shuffled thumbs, then fills queue_ with pointers to
 * this layer's own fields. The touch handlers turn the touch into layer coordinates and pass it on
 * with queue_, so the drag state is stored here but worked on through that queue. When the queue
 * reports the last placement through its completed call-back, complete() uncovers the full picture
 * and schedules ChangeScene, which pops the scene.
 */
#include "christmas/library/Chrm_LVPuzzleView.h"

#include "common/Hand_Indication.h"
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

setting_panel* Chrm_LVPuzzleView_setting = nullptr;
Hand_Indication* Chrm_LVPuzzleView_hand = nullptr;

namespace {

using Puzzle = Chrm_LVPuzzleView;

// Entry 0 is a filler, so piece k stands at kPlaces[k]. These are design points and must go
// through Design::at before they are mixed with node positions.
const Vec2 kPlaces[Puzzle::kPieces + 1] = {{},         {355, 606}, {555, 631}, {725, 612}, {359, 511},
                                           {520, 502}, {687, 511}, {325, 413}, {521, 389}, {723, 420}};
const Vec2 kSlotPoints[Puzzle::kSlots + 1] = {{}, {235, 175}, {468, 192}, {669, 180}, {868, 194}};
const Vec2 kBoardAt(512, 528);
const Vec2 kHintEnd(25, -22);
constexpr float kDropSide = 50;
constexpr float kLift = 80;
const char* const kPutSound = "Put_Sound.ogg";
constexpr float kPutSeconds = 0.29f;

}  // namespace

// Entry 0 and numbers outside the table give Vec2::ZERO, so a wrong k never reads past the array.
Vec2 Chrm_LVPuzzleView::piecePlace(int k) { return k >= 1 && k <= kPieces ? kPlaces[k] : Vec2::ZERO; }
Vec2 Chrm_LVPuzzleView::slotPoint(int s) { return s >= 1 && s <= kSlots ? kSlotPoints[s] : Vec2::ZERO; }

Scene* Chrm_LVPuzzleView::createScene() { return scene_frame::create_scene<Chrm_LVPuzzleView>(); }

Chrm_LVPuzzleView::~Chrm_LVPuzzleView() {
  scene_frame::release_globals(this, Chrm_LVPuzzleView_setting, Chrm_LVPuzzleView_hand);
}

bool Chrm_LVPuzzleView::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 101;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, Chrm_LVPuzzleView_setting, Chrm_LVPuzzleView_hand);

  add_sprite(this, "Chrm_LV_BG.png", Vec2(512, 384));
  add_sprite(this, "Chrm_LV_BackLight1.png", Vec2(512, 683));
  add_sprite(this, "Chrm_LV_BackITem.png", Vec2(520, 643));
  popup_opening::Config opening;
  opening.background = "";  // the room's pictures above stand behind the dim
  opening.dimAt = Vec2(513, 382);
  opening.growTime = 1.0f;
  board = popup_opening::open(this, opening).panel;
  board_frame = add_sprite(board, "Chrm_LVPuzzleFrame.png", kBoardAt);
  full_picture = add_sprite(board, "Chrm_LVPuzzleFull.png", kBoardAt);
  line_drawing = add_sprite(board, "Chrm_LVPuzzleDraw.png", kBoardAt);

  // The shuffle has to come before the loops below: order[k] chooses the picture and the name of
  // thumb k, and the opening hint reads order[1].
  generate_random(kPieces);
  for (int s = 1; s <= kSlots; ++s) slots_[s] = d.at(kSlotPoints[s]);
  for (int k = 1; k <= kPieces; ++k) {
    piece[k] = add_sprite(this, numbered("Chrm_LV_PuzzleItem%d.png", k), kPlaces[k]);
    piece[k]->setVisible(false);
    piece[k]->setName(numbered("Jigsaw_%d", k));

    Sprite* t = add_sprite(this, numbered("Chrm_LV_Puzzlthm%d.png", order[k]), kPlaces[k], Placement().atZ(kQueueZ));
    thumb[k] = t;
    t->setVisible(false);
    t->setTag(k);
    // A thumb carries the name of the piece it shows, while its tag is its queue place. With
    // order[1] = 5, thumb 1 has tag 1, shows picture 5 and is named Jigsaw_5, the same as
    // piece[5].
    t->setName(numbered("Jigsaw_%d", order[k]));
    // Parking replaces the position given at creation. Thumbs 1 to 4 then enter their slots, and
    // thumbs 5 to 9 stay parked until the queue moves up.
    t->setPosition(jigsaw::kParked, jigsaw::kParked);
    if (k <= kSlots) jigsaw::enter(t, slots_[k], k);
  }

  hint_skeleton = scene_frame::add_hint_skeleton(this, 100);
  // queue_ holds addresses of members of this layer, so it must not outlive the layer, and it has
  // to be complete before bind_touches lets the first touch in.
  queue_.thumbs = thumb;
  queue_.pieces = piece;
  queue_.count = kPieces;
  queue_.slots = slots_;
  queue_.shown = kShown;
  queue_.dragging = &dragging;
  queue_.picked = &chosen;
  queue_.placed = &placed;
  queue_.home = &drag_home;
  queue_.overlay = &Chrm_LVPuzzleView_setting;
  queue_.hand = &Chrm_LVPuzzleView_hand;
  queue_.dropSide = kDropSide;
  queue_.lift = kLift;
  queue_.heldZ = kHeldZ;
  queue_.queueZ = kQueueZ;
  queue_.missSound = kPutSound;
  queue_.missSeconds = kPutSeconds;
  queue_.taken = [this](int) { hide_hint(); };  // the hint is not shown again
  queue_.completed = [this] { complete(); };
  scene_frame::start_frame(this, false);  // squeezed at the end of the set-up
  scene_frame::bind_touches(this);
  // The hint ends at the place of the piece thumb 1 shows: with order[1] = 5 that is (520, 502)
  // scaled by the design, and (25, -22) is then added unscaled.
  show_one_way_hint(slots_[1], d.at(kPlaces[order[1]]) + kHintEnd, 3.0f);
  scene_frame::squeeze(this);
  return true;
}

// order + 1 makes the numbers land in order[1] onwards and leaves entry 0 alone. work_ has kPieces
// entries, so count must not be larger than that.
void Chrm_LVPuzzleView::generate_random(int count) { jigsaw::generate_random(count, order + 1, work_, kPieces); }

// --- touches ---------------------------------------------------------------------------------------

bool Chrm_LVPuzzleView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::began(queue_, touch_point);
  return true;
}

void Chrm_LVPuzzleView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::moved(queue_, touch_point);
}

void Chrm_LVPuzzleView::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  jigsaw::ended(queue_);
}

void Chrm_LVPuzzleView::complete() {
  const Design d;
  // The pieces and the line drawing hide together after 0.1 s, which uncovers the full picture; it
  // was added to the board before the line drawing and so lies beneath it.
  for (int k = 1; k <= kPieces; ++k)
    piece[k]->runAction(Sequence::create(DelayTime::create(0.1), Hide::create(), nullptr));
  line_drawing->runAction(Sequence::create(DelayTime::create(0.1), Hide::create(), nullptr));
  Finished_Pulse(full_picture, d.fx, d.fy);
  scheduleOnce(&Chrm_LVPuzzleView::ChangeScene, 1.0f);
}

void Chrm_LVPuzzleView::change_position() { jigsaw::change_position(queue_); }

// The thumb that flies back is the one let go now, so a thumb picked during the flight keeps its
// raised z-order and the returning one gets its own back.
void Chrm_LVPuzzleView::tool_end() { jigsaw::fly_home(queue_); }

void Chrm_LVPuzzleView::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}
void Chrm_LVPuzzleView::show_hint(Vec2 position, const std::string& name, float delay) {
  hint_hand::show_hint(hint_skeleton, position, name, delay);
}
void Chrm_LVPuzzleView::hide_hint() { hint_hand::hide_hint(hint_skeleton); }
void Chrm_LVPuzzleView::ChangeScene(float) { Director::getInstance()->popScene(); }

void Chrm_LVPuzzleView::onKeyReleased(KeyCode, Event*) {}
void Chrm_LVPuzzleView::KeyBackOn(float) { setKeypadEnabled(true); }
void Chrm_LVPuzzleView::viewScale(float) {}
void Chrm_LVPuzzleView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// This switches the dispatcher of the whole director, not just this layer, so other scenes get no
// touches either until it is enabled again.
void Chrm_LVPuzzleView::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Chrm_LVPuzzleView::Tap_Sound() { play_effect("tap button.ogg"); }
void Chrm_LVPuzzleView::appriciation() { play_random_appriciation(); }
void Chrm_LVPuzzleView::wrong_appriciation() { play_random_wrong_appriciation(); }
void Chrm_LVPuzzleView::menuCloseCallback(Ref*) {}
