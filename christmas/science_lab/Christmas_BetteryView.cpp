/*
 * Runs a drag-and-drop puzzle whose progress lives in counters, sprite tags and the done button's
 * opacity. init builds the board and schedules the first EnterPanelItems; from then on the touch
 * handlers drive it: began picks up a part, moved tests it against its place and calls place(),
 * ended sends an unplaced part back. place() counts, brings in further pairs and at last arms the
 * switch, which leads through switchOn and tapDone to go_toMainView. The dragging flag and
 * chosen_part link the three handlers, and place() clears the flag so the rest of that touch is
 * ignored.
 */
#include "christmas/science_lab/Christmas_BetteryView.h"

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

setting_panel* stn_Christ_Bettry = nullptr;
Hand_Indication* hnd_BetteryView = nullptr;

// So far out that a parked part's box can neither contain a touch nor meet a place, which takes it
// out of play without removing the node.
const Vec2 Christmas_BetteryView::kParking(1e8f, 1e8f);

namespace {

constexpr int kEndless = -1;
constexpr int kPraiseEvery = 3;
constexpr int kRestZ = 0, kHeldZ = 10;
constexpr int kGlideTag = 1;  // a part's glide back to its slot

const Vec2 kLeftSlot(371, 238), kRightSlot(666, 238);
// Entry 0 is filler, so the index equals the part's number. Entry 9 has no part of its own.
const Vec2 kPlaceAt[Christmas_BetteryView::kPlaces + 1] = {{},         {583, 493}, {590, 380}, {652, 539}, {497, 479},
                                                          {717, 383}, {510, 493}, {595, 412}, {297, 458}, {295, 460}};

// Scale to `up` in `half` seconds and back to 1.
Sequence* pulseOnce(float up, float half) {
  return Sequence::create(ScaleTo::create(half, up), ScaleTo::create(half, 1.0f), nullptr);
}

}  // namespace

Scene* Christmas_BetteryView::createScene() { return scene_frame::create_scene<Christmas_BetteryView>(); }

Christmas_BetteryView::~Christmas_BetteryView() { scene_frame::release_globals(this, stn_Christ_Bettry, hnd_BetteryView); }

bool Christmas_BetteryView::init() {
  if (!Layer::init()) return false;
  const Design d;
  // Both slots must be set before the loop below, because slotOf reads them.
  left_slot = d.at(kLeftSlot);
  right_slot = d.at(kRightSlot);

  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;  // the layout stays as the lab set it
  overlay.overlay_z = 110;
  overlay.hand_z = 99;
  scene_frame::attach_overlay(this, overlay, stn_Christ_Bettry, hnd_BetteryView);

  add_sprite(this, "Chrm_SVBackBG.png", Vec2(512, 384));
  add_sprite(this, "Chrm_SVBackBG.png", Vec2(512, 384), Placement().windowPoint());
  add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  add_sprite(this, "Chrm_Bety_Popback.png", Vec2(512, 430), Placement().ownScale());
  for (int k = 1; k <= kPlaces; ++k) {
    places[k] = add_sprite(this, numbered("Chrm_Btry_Item%d.png", k), kPlaceAt[k], Placement().ownScale());
    if (k > kParts) continue;
    parts[k] = Sprite::create(numbered("Chrm_Btry_Pnl%d.png", k));
    // At scale 0 the part's box has no area, so it cannot be picked up in practice until
    // EnterPanelItems grows it. All eight already wait in two stacks: 1, 3, 5, 7 on the right and
    // 2, 4, 6, 8 on the left.
    parts[k]->setScale(0);
    parts[k]->setPosition(kParking);
    addChild(parts[k], kRestZ);
    parts[k]->setPosition(slotOf(k));
  }
  add_sprite(this, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), Placement().ownScale());

  // Part 1 is offered in the right slot: the hint starts there.
  if (hnd_BetteryView) hnd_BetteryView->TowWayMove(right_slot, places[1]->getPosition(), 0, 1.0f, 1.0f, kEndless);

  done_button = add_sprite(this, "Chrm_DrawDone.png", Vec2(925, 690), Placement().ownScale().atZ(10));
  done_button->setScale(0);
  done_button->runAction(ScaleTo::create(1.0f, 1.0f));
  // The opacity doubles as the button's state: at 150 it fails the kDoneUsable test in
  // onTouchesBegan, so taps do nothing yet.
  done_button->setOpacity(kDoneWaiting);
  scheduleOnce(&Christmas_BetteryView::EnterPanelItems, 1.5f);

  scene_frame::start_frame(this);
  setScaleY(BridgeClass::scaleMyView());
  scene_frame::bind_touches(this);
  return true;
}

void Christmas_BetteryView::EnterPanelItems(float) {
  for (int i = 0; i < 2; ++i) {
    // The first call takes the counter from 0 to 2 and grows parts 1 and 2, the next grows 3 and
    // 4. The limit keeps the index inside the array.
    if (++parts_offered <= kParts) parts[parts_offered]->runAction(ScaleTo::create(0.5f, 1.0f));
  }
}

// --- touches -------------------------------------------------------------------------------------

bool Christmas_BetteryView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  Sprite* lever = places[kSwitch];
  // The tag test lets taps fall through until place() has armed the switch, and again once
  // switchOn has changed the tag.
  if (lever->getBoundingBox().containsPoint(touch_point) && lever->getTag() == kSwitchArmed) {
    switchOn();
  } else if (done_button->getBoundingBox().containsPoint(touch_point) && done_button->getOpacity() == kDoneUsable) {
    tapDone();
  } else {
    for (int k = 1; k <= kParts; ++k) {
      // The lowest-numbered part under the finger wins, since the loop stops at the first hit.
      // Placed parts are parked and never match.
      if (!parts[k]->getBoundingBox().containsPoint(touch_point)) continue;
      chosen_part = k;
      // A part caught while it glides back stops gliding (it keeps growing if it is being offered).
      parts[k]->stopActionByTag(kGlideTag);
      parts[k]->setPosition(touch_point);
      parts[k]->setLocalZOrder(kHeldZ);
      dragging = true;
      play_effect("tap button.mp3");
      if (hnd_BetteryView) hnd_BetteryView->HideHand();
      break;
    }
  }
  return true;
}

void Christmas_BetteryView::switchOn() {
  play_effect("tap button.mp3");
  if (hnd_BetteryView) hnd_BetteryView->HideHand();
  // Leaving kSwitchArmed is what makes the switch work only once.
  places[kSwitch]->setTag(kSwitchOn);
  places[kSwitch]->setTexture("Chrm_Btry_ItemSet7_1.png");
  places[kBulb]->setTexture("Chrm_Btry_LightOn.png");
  if (stn_Christ_Bettry) stn_Christ_Bettry->Particle1(places[kSwitch]->getPosition(), 1.5f, false, 0);
  done_button->setOpacity(kDoneUsable);
  done_button->runAction(RepeatForever::create(pulseOnce(1.1f, 0.5f)));
  appriciation();
}

void Christmas_BetteryView::tapDone() {
  play_effect("tap button.mp3");
  // One step below 255 looks the same on screen but no longer equals kDoneUsable, so a second tap
  // cannot schedule another pop.
  done_button->setOpacity(kDoneUsed);
  done_button->runAction(pulseOnce(1.1f, 0.2f));
  // The delay outlasts the 0.4 s pulse (0.2 s up, 0.2 s back).
  scheduleOnce(&Christmas_BetteryView::go_toMainView, 0.8f);
}

void Christmas_BetteryView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  Sprite* part = parts[chosen_part];
  // The part rides 50 units above the finger, so the overlap test below uses that raised position
  // and not the touch itself.
  part->setPosition(touch_point + Vec2(0, 50));
  if (part->getBoundingBox().intersectsRect(places[chosen_part]->getBoundingBox())) place(chosen_part);
}

void Christmas_BetteryView::place(int k) {
  // Cleared first, so later moves of this touch return early and its release starts no glide from
  // the parking spot.
  dragging = false;
  ++parts_placed;
  places[k]->setTexture(numbered("Chrm_Btry_ItemSet%d.png", k));
  // Ends a growth still under way, so nothing goes on acting on the part once it is parked.
  parts[k]->stopAllActions();
  parts[k]->setPosition(kParking);
  if (stn_Christ_Bettry) stn_Christ_Bettry->Particle1(places[k]->getPosition(), 0.2f, false, 0);
  // With eight parts this fires at the third and sixth placement; the switch brings its own praise
  // through switchOn.
  if (++praise_count == kPraiseEvery) {
    praise_count = 0;
    BridgeClass::Appriciation();
  }
  // True at the eighth placement only. Before that, counts 2, 4 and 6 each bring in the next pair,
  // while an odd count waits for the other part of the pair.
  if (parts_placed > kParts - 1) {
    places[kSwitch]->setTag(kSwitchArmed);
    if (hnd_BetteryView) {
      hnd_BetteryView->HideHand();
      hnd_BetteryView->Blink(places[kSwitch]->getPosition(), 0, 1.0f, 0.8f, kEndless);
    }
  } else if (parts_placed % 2 == 0) {
    EnterPanelItems();
  }
  if (k == kBulb) {
    places[kPlaces]->setTexture("Chrm_Btry_ItemSet9.png");
    places[kPlaces]->setVisible(true);
  }
}

void Christmas_BetteryView::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  dragging = false;
  // The glide is tagged so onTouchesBegan can stop it alone and leave a growth running; stopping
  // everything there could freeze a part at partial size.
  Action* glide = parts[chosen_part]->runAction(MoveTo::create(0.3f, slotOf(chosen_part)));
  glide->setTag(kGlideTag);
  parts[chosen_part]->setLocalZOrder(kRestZ);
}

// --- the frame -----------------------------------------------------------------------------------

void Christmas_BetteryView::go_toMainView(float) { Director::getInstance()->popScene(); }

void Christmas_BetteryView::appriciation() { BridgeClass::Appriciation(); }
void Christmas_BetteryView::viewScale(float) { setScaleY(BridgeClass::scaleMyView()); }
void Christmas_BetteryView::onKeyReleased(KeyCode, Event*) {}
void Christmas_BetteryView::KeyBackOn(float) { setKeypadEnabled(true); }
// This switches the Director's own dispatcher, so it reaches beyond this layer's touches.
void Christmas_BetteryView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_BetteryView::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_BetteryView::Tap_Sound() { play_effect("tap button.mp3"); }
void Christmas_BetteryView::wrong_appriciation() { play_random_wrong_appriciation_mp3(); }
void Christmas_BetteryView::menuCloseCallback(Ref*) {}
