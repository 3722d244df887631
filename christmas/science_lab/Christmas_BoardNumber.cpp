/*
 * Runs a matching puzzle in which a piece's tag and its running actions decide whether it can be
 * picked up. Touch began selects held_piece, moved tests it against the slot of the same number
 * and calls place(), and ended starts the glide home if place() has not already closed the drag.
 * Both ways out of a drag hide the arrow, show the panel again and schedule setIndication. The
 * count kept by place() schedules go_toMainView after the last piece.
 */
#include "christmas/science_lab/Christmas_BoardNumber.h"

#include "app/BridgeClass.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* stn_Christ_BoardNmber = nullptr;
Hand_Indication* hnd_BoardView = nullptr;

namespace {

constexpr int kEndless = -1;
constexpr float kHintDelay = 1.5f;
constexpr float kCloseDelay = 1.5f;
constexpr int kPraiseEvery = 3;
// A held piece is drawn over placed ones, and placed ones over those at home.
constexpr int kHomeZ = 0, kPlacedZ = 1, kHeldZ = 2;

// Entry 0 is filler in both tables, so piece n, its home and its slot share one index.
const Vec2 kHomes[Christmas_BoardNumber::kPieces + 1] = {{},         {426, 215}, {604, 220}, {425, 355}, {591, 352},
                                                         {292, 234}, {291, 368}, {773, 220}, {766, 359}};
const Vec2 kSlots[Christmas_BoardNumber::kPieces + 1] = {{},         {270, 505}, {345, 505}, {416, 505}, {488, 505},
                                                         {565, 505}, {635, 505}, {713, 505}, {789, 505}};

}  // namespace

Scene* Christmas_BoardNumber::createScene() { return scene_frame::create_scene<Christmas_BoardNumber>(); }

Christmas_BoardNumber::~Christmas_BoardNumber() {
  scene_frame::release_globals(this, stn_Christ_BoardNmber, hnd_BoardView);
}

bool Christmas_BoardNumber::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;  // the layout stays as the lab set it
  overlay.overlay_z = 110;
  overlay.hand_z = 99;
  scene_frame::attach_overlay(this, overlay, stn_Christ_BoardNmber, hnd_BoardView);

  add_sprite(this, "Chrm_SVBackBG.png", Vec2(512, 384));
  add_sprite(this, "Chrm_SVBackBG.png", Vec2(512, 384), Placement().windowPoint());
  add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  add_sprite(this, "Chrm_BD_BoardBack.png", Vec2(512, 430), Placement().ownScale());
  add_sprite(this, "Chrm_SV_BoardUse.png", Vec2(531, 503), Placement().ownScale());
  for (int n = 1; n <= kPieces; ++n) {
    // The converted home point is kept because the glide in onTouchesEnded and the hint need a
    // node position, while add_sprite is given the design point itself.
    home_places[n] = d.at(kHomes[n]);
    slots[n] = add_sprite(this, numbered("Chrm_SV_NPItemSet%d.png", n), kSlots[n], Placement().ownScale());
    // Dimmed to 120 of 255, so an empty slot reads as an outline of the piece that belongs there.
    slots[n]->setOpacity(120);
    pieces[n] = add_sprite(this, numbered("Chrm_SV_NPItem%d.png", n), kHomes[n], Placement().ownScale().atZ(kHomeZ));
  }
  add_sprite(this, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), Placement().ownScale());

  scheduleOnce(&Christmas_BoardNumber::setIndication, kHintDelay);
  scene_frame::start_frame(this);
  setScaleY(BridgeClass::scaleMyView());
  scene_frame::bind_touches(this);
  return true;
}

// --- the hint ------------------------------------------------------------------------------------

void Christmas_BoardNumber::setIndication(float) {
  // Every piece still loose counts, the last one as well.
  for (int n = 1; n <= kPieces; ++n) {
    // The lowest-numbered piece without the placed tag gets the hint. If pieces 1 and 3 are
    // placed, the hand shows piece 2; with all eight placed the loop ends and no hint starts.
    if (pieces[n]->getTag() == kPlaced) continue;
    if (hnd_BoardView) {
      hnd_BoardView->HideHand();
      hnd_BoardView->OneWayMove(home_places[n], slots[n]->getPosition(), 0, 1.0f, 0.5f, kEndless);
    }
    return;
  }
}

// --- touches -------------------------------------------------------------------------------------

bool Christmas_BoardNumber::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  for (int n = 1; n <= kPieces; ++n) {
    Sprite* piece = pieces[n];
    // A piece still gliding home cannot be caught.
    if (piece->getTag() == kPlaced || piece->getNumberOfRunningActions() > 0 ||
        !piece->getBoundingBox().containsPoint(touch_point))
      continue;
    dragging = true;
    // Remembered for the moved and ended handlers, which read it only while dragging is true.
    held_piece = n;
    if (hnd_BoardView) hnd_BoardView->HideHand();
    piece->setPosition(touch_point);
    piece->setLocalZOrder(kHeldZ);
    play_effect("tap button.mp3");
    // The panel stays hidden for the length of the drag; place() or onTouchesEnded shows it again.
    if (stn_Christ_BoardNmber) stn_Christ_BoardNmber->Hide_Panal();
    if (hnd_BoardView) {
      hnd_BoardView->HideArrow();
      // The arrow marks the slot with the held piece's own number, the only one onTouchesMoved
      // tests.
      hnd_BoardView->ArrowHint(slots[n]->getPosition(), 0, 0.1f, 0.5f, kEndless);
    }
    break;
  }
  return true;
}

void Christmas_BoardNumber::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  Sprite* piece = pieces[held_piece];
  // Lifted 50 units above the finger, so the piece stays visible; the slot test uses this raised
  // box.
  piece->setPosition(touch_point + Vec2(0, 50));
  if (piece->getBoundingBox().intersectsRect(slots[held_piece]->getBoundingBox())) place(held_piece);
}

void Christmas_BoardNumber::place(int n) {
  Sprite* piece = pieces[n];
  ++placed_count;
  // Closes the drag, so the finger's release does not send the placed piece home.
  dragging = false;
  if (hnd_BoardView) hnd_BoardView->HideArrow();
  piece->setLocalZOrder(kPlacedZ);
  // Clears the piece before it snaps to the exact slot position and starts its pulse.
  piece->stopAllActions();
  piece->setPosition(slots[n]->getPosition());
  // Takes 0.8 s in all, so even the last piece finishes its pulse before the popup closes at 1.5
  // s.
  piece->runAction(Sequence::create(ScaleTo::create(0.4f, 1.2f), ScaleTo::create(0.4f, 1.0f), nullptr));
  if (stn_Christ_BoardNmber) stn_Christ_BoardNmber->Particle1(piece->getPosition(), 0.1f, false, 0);
  // From here on both onTouchesBegan and setIndication skip this piece.
  piece->setTag(kPlaced);
  // After the eighth piece this still runs, but it finds nothing loose and shows no hand.
  scheduleOnce(&Christmas_BoardNumber::setIndication, kHintDelay);
  if (stn_Christ_BoardNmber) stn_Christ_BoardNmber->Show_Panal();
  // Reached at placements 3 and 6; the last two pieces leave the counter at 2.
  if (++praise_count == kPraiseEvery) {
    praise_count = 0;
    BridgeClass::Appriciation();
  }
  if (placed_count == kPieces) {
    // By now every piece carries the placed tag, so no further drag can start and the restarted
    // count cannot reach eight again.
    placed_count = 0;
    scheduleOnce(&Christmas_BoardNumber::go_toMainView, kCloseDelay);
  }
}

void Christmas_BoardNumber::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // A touch that caught nothing, or whose piece was already placed, ends here.
  if (!dragging) return;
  dragging = false;
  Sprite* piece = pieces[held_piece];
  if (hnd_BoardView) hnd_BoardView->HideArrow();
  if (stn_Christ_BoardNmber) stn_Christ_BoardNmber->Show_Panal();
  piece->stopAllActions();
  // While this runs the piece has a running action, which is what onTouchesBegan checks to refuse
  // it.
  piece->runAction(MoveTo::create(0.4f, home_places[held_piece]));
  piece->setLocalZOrder(kHomeZ);
  scheduleOnce(&Christmas_BoardNumber::setIndication, kHintDelay);
}

// --- the frame -----------------------------------------------------------------------------------

void Christmas_BoardNumber::go_toMainView(float) { Director::getInstance()->popScene(); }

void Christmas_BoardNumber::onKeyReleased(KeyCode, Event*) {}
void Christmas_BoardNumber::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_BoardNumber::viewScale(float) { setScaleY(BridgeClass::scaleMyView()); }
void Christmas_BoardNumber::menuCloseCallback(Ref*) {}
void Christmas_BoardNumber::Tap_Sound() { play_effect("tap button.mp3"); }
// Acts on the Director's dispatcher, not on this layer's listener alone.
void Christmas_BoardNumber::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_BoardNumber::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_BoardNumber::appriciation() { BridgeClass::Appriciation(); }
void Christmas_BoardNumber::wrong_appriciation() { play_random_wrong_appriciation_mp3(); }
