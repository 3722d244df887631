/*
 * Runs a matching popup in which each number piece is dragged to the outline with the same index.
 * init creates all ten pieces at scale 0, and setAction grows five of them at a time onto the
 * panel. A touch notes one piece in picked, onTouchesMoved compares an invisible probe with that
 * piece's outline, and place settles the piece, counts it and starts the second batch or the end
 * of the popup. holding guards this path: moves and the release act only while it is set, and
 * place clears it.
 */
#include "christmas/classroom/ChristmasNumberView.h"

#include "app/BridgeClass.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* ChristmasNumberView_Setting = nullptr;
Hand_Indication* ChristmasNumberView_hand = nullptr;

namespace {

const Vec2 kOutlines[ChristmasNumberView::kNumbers] = {{334, 529}, {425, 532}, {519, 535}, {625, 533}, {726, 533},
                                                       {336, 397}, {433, 400}, {542, 401}, {638, 400}, {734, 404}};
// The five panel places serve both batches.
const Vec2 kPanel[ChristmasNumberView::kBatch] = {{272, 199}, {391, 200}, {515, 203}, {649, 200}, {773, 202}};
// Far outside the scene. The probe starts here and returns after a missed drop, which keeps its
// box away from the outlines.
const Vec2 kParking(1e8f, 1e8f);
constexpr int kEndless = -1;

}  // namespace

Vec2 ChristmasNumberView::outlinePlace(int n) { return n >= 0 && n < kNumbers ? kOutlines[n] : Vec2(); }
// The remainder folds both batches onto the same places: numbers 2 and 7 both give (515, 203).
Vec2 ChristmasNumberView::panelPlace(int n) { return n >= 0 && n < kNumbers ? kPanel[n % kBatch] : Vec2(); }

Scene* ChristmasNumberView::createScene() { return scene_frame::create_scene<ChristmasNumberView>(); }

ChristmasNumberView::~ChristmasNumberView() {
  scene_frame::release_globals(this, ChristmasNumberView_Setting, ChristmasNumberView_hand);
}

bool ChristmasNumberView::init() {
  if (!Layer::init()) return false;
  const Design d;
  holding = false;
  placed_count = 0;
  picked = -1;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 1000;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, ChristmasNumberView_Setting, ChristmasNumberView_hand);

  add_sprite(this, "classroom_back_bg.png", Vec2(512, 384));
  add_sprite(this, "black_image.png", Vec2(512, 384));
  add_sprite(this, "Chrm_BD_BoardBack.png", Vec2(512, 430), Placement().ownScale());
  add_sprite(this, "Chrm_BD_BoardRed.png", Vec2(512, 430), Placement().ownScale());
  add_sprite(this, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), Placement().ownScale());
  add_sprite(this, "Chrm_NumberBack.png", Vec2(530, 463), Placement().ownScale());
  for (int n = 0; n < kNumbers; ++n) {
    outlines_[n] = add_sprite(this, numbered("Chrm_NumberPnl%d.png", n), kOutlines[n], Placement().ownScale());
    pieces_[n] = add_sprite(this, numbered("Chrm_NumberUse%d.png", n), panelPlace(n), Placement().ownScale().scaled(0));
  }
  probe_ = add_sprite(this, "CloseNormal.png", Vec2(), Placement().atZ(-55));
  probe_->setPosition(kParking);
  probe_->setVisible(false);
  sparkle_ = add_step_sparkle(this, 0);

  // The hint starts at once with number 1 as its example; the piece itself begins to grow about
  // 1.2 s after init, 1.0 s until setAction plus its own delay of 0.2 s.
  if (ChristmasNumberView_hand)
    ChristmasNumberView_hand->OneWayMove(d.at(kPanel[1]), d.at(kOutlines[1]), 0, 1.0f, 0.5f, kEndless);

  scene_frame::squeeze(this);
  scheduleOnce(&ChristmasNumberView::setAction, 1.0f);
  scheduleOnce(&ChristmasNumberView::KeyBackOn, scene_frame::kKeypadDelay);
  scene_frame::start_view(this);
  scene_frame::bind_touches(this);
  return true;
}

void ChristmasNumberView::onKeyReleased(KeyCode, Event*) {}

// --- batches ------------------------------------------------------------------------------------

void ChristmasNumberView::setAction(float) {
  // Nothing placed means the opening call from init. The other call comes from place at the fifth
  // placement, when the first batch has left the panel places free.
  const int first = placed_count == 0 ? 0 : kBatch;
  for (int n = first; n < first + kBatch; ++n) {
    // The delay counts from the number itself, not from its position in the batch: the first batch
    // starts after 0 to 0.8 s, the second after 1.0 to 1.8 s. The sound follows each piece once it
    // has reached full size.
    pieces_[n]->runAction(Sequence::create(DelayTime::create(0.2 * n), ScaleTo::create(0.3, 1.0f),
                                           CallFunc::create([] { play_effect("Panel Entry.ogg"); })));
  }
}

// --- touches ----------------------------------------------------------------------------------

bool ChristmasNumberView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
  for (int n = 0; n < kNumbers; ++n) {
    Sprite* p = pieces_[n];
    // The first hit in number order wins and the loop then stops, so one touch holds one piece
    // even where boxes overlap.
    if (p->getTag() == kPlacedTag || !p->getBoundingBox().containsPoint(touch_point)) continue;
    holding = true;
    play_effect("general_click.mp3");
    p->setPosition(touch_point);
    // Raised above its siblings while dragged; place and onTouchesEnded both put it back to 0.
    p->setLocalZOrder(10);
    picked = n;
    probe_->setPosition(touch_point);
    if (ChristmasNumberView_hand) ChristmasNumberView_hand->HideHand();
    break;
  }
  return true;
}

void ChristmasNumberView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
  if (!holding || picked < 0) return;
  pieces_[picked]->setPosition(touch_point + Vec2(0, 50));
  probe_->setPosition(touch_point);
  // Only the outline of the picked number is tested, so crossing the others does nothing.
  if (probe_->getBoundingBox().intersectsRect(outlines_[picked]->getBoundingBox())) place(picked);
}

// Called from a move, with the finger still down. Clearing holding makes the rest of that touch do
// nothing, so onTouchesEnded cannot send the piece back to the panel. picked keeps the old number,
// which has no effect while holding is false.
void ChristmasNumberView::place(int n) {
  Sprite* p = pieces_[n];
  holding = false;
  ++placed_count;
  p->setLocalZOrder(0);
  p->setPosition(outlines_[n]->getPosition());
  p->setTag(kPlacedTag);
  burst_step_sparkle(sparkle_, outlines_[n]->getPosition());
  p->runAction(Sequence::create(ScaleTo::create(0.3, 1.1f), ScaleTo::create(0.3, 1.0f)));
  // Ten placements praise at the third, sixth and ninth.
  if (++praise_counter == 3) {
    praise_counter = 0;
    BridgeClass::Appriciation();
  }
  // Tests for exactly five, so that the second batch enters once; a repeated call would run the
  // entry again on pieces already in use.
  if (placed_count == kBatch) setAction();
  if (placed_count >= kNumbers) scheduleOnce(&ChristmasNumberView::Level_Finish, 0.5f);
}

void ChristmasNumberView::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
  if (!holding) return;
  holding = false;
  if (picked < 0) return;
  Sprite* p = pieces_[picked];
  p->stopAllActions();
  // The target is the panel place of the number, not the point where the drag began.
  p->runAction(MoveTo::create(0.2, Design().at(panelPlace(picked))));
  probe_->setPosition(kParking);
  p->setLocalZOrder(0);
}

void ChristmasNumberView::Level_Finish(float) { Director::getInstance()->popScene(); }

// --- the common scene members -------------------------------------------------------------------

void ChristmasNumberView::KeyBackOn(float) { setKeypadEnabled(true); }

void ChristmasNumberView::viewScale(float) {}
