// canteen_bin_towel: what the fridge and oven popups share: their bin and items are set up alike,
// and once the items are in the bin a towel wipes spots away. Each popup passes its hand (none: no
// hints, no particles), places and counts; the steps read and write the popup's own state by the
// names both use (step_count, trash_done, dragging, the bin, the towel...). The spots are cleared by
// the towel rubbing rule ("towel RUB.ogg", threshold 9); a spot at opacity 0 is never rubbed again.
#pragma once

#include <string>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/dustbin_phase.h"
#include "common/rubbing.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/label.h"
#include "qb/sprite.h"

namespace canteen_bin_towel {

constexpr int kEndless = -1;
constexpr int kTowelThreshold = 9;

// The bin (at `binAt`, design units, z `binZ`, off screen until it comes in) with its front and its
// counter starting at the popup's item count, and the items set up on it: an item goes in when it
// meets `dropArea` (design units), is lifted by its tag (only while the bin stands still when
// `liftOnlyWhileBinIdle`), shrinks to half as it lands and keeps its pulse; a miss goes home at once
// at z `missZ`.
template <class Popup>
void set_up_bin(Popup* p, qb::Vec2 binAt, int binZ, const qb::Rect& dropArea, bool liftOnlyWhileBinIdle, int missZ) {
  using namespace qb;
  const Design d;
  p->dustbin = add_sprite(p, "JX_bin.png", binAt, Placement().atZ(binZ));
  p->dustbin->setScale(0.85f * d.fx, 0.85f * d.fy);
  p->dustbin_front = Sprite::create("JX_binFront.png");
  p->dustbin_front->setPosition(63, 134);
  p->dustbin->addChild(p->dustbin_front, -1);
  p->dustbin_label = Label::createWithTTF(std::to_string(Popup::kTrash), "cars.ttf", 40);
  p->dustbin_label->setTextColor(Color4B::BLACK);
  const Size binSize = p->dustbin->getContentSize();
  p->dustbin_label->setPosition(binSize.width / 2, binSize.height / 2 - 20);
  p->dustbin->addChild(p->dustbin_label, 30);

  dustbin_phase::Config config;
  config.dropArea = Rect(d.at(dropArea.origin), Size(dropArea.size.width * d.fx, dropArea.size.height * d.fy));
  config.liftByTag = true;
  config.liftOnlyWhileBinIdle = liftOnlyWhileBinIdle;
  config.dragOffset = Vec2(0, 80);
  config.heldZ = 1000;
  config.dropPoint = Vec2(63, 134);
  config.binZ = -1;
  config.landX = 50;
  config.landXSpan = 11;
  config.landY = 90;
  config.landYSpan = 11;
  config.jumpTime = 0.3f;
  config.jumpHeight = 20;
  config.spin = 180;
  config.landScale = 0.5f;
  config.thrownOpacity = -1;
  config.keepActionsInBin = true;
  config.labelPulseScale = 1.2f * d.fx;
  config.labelPulseUp = 0.3f;
  config.labelPulseBack = 0.1f;
  config.labelRestScale = d.fx;
  config.missAtOnce = true;
  config.missZ = missZ;
  p->bin_items.setUp(config, p->dustbin, p->dustbin_label);
  for (int n = 1; n <= Popup::kTrash; ++n) p->bin_items.addPiece(p->trash[n], p->trash_home[n]);
}

// An item has gone into the bin: the bin's count and landing spot are kept, the arrow gives way to a
// particle at `binTop`, and the next hint shows. After the last item the bin leaves 1 s later (the
// popup's dustbin_out) and the hand hides.
template <class Popup>
void throw_item(Popup* p, Hand_Indication* hand, qb::Vec2 binTop) {
  play_effect("Trash_Object.ogg");
  p->trash_left = p->bin_items.left();
  p->jump_target[0] = int(p->bin_items.landing().x);
  p->jump_target[1] = int(p->bin_items.landing().y);
  if (hand) {
    hand->HideArrow();
    hand->Particle(binTop, 0.2f, false);
  }
  p->dragging = false;
  ++p->step_count;
  p->checkIndication();
  if (p->step_count >= Popup::kTrash) {
    p->trash_done = true;
    p->scheduleOnce(&Popup::dustbin_out, 1.0f);
    if (hand) hand->HideHand();
    p->step_count = 0;
    p->drag_index = 0;
  }
}

// The hint for what is left: while items are, a move from the first unbinned one's home to `binAt`
// (rotation, delay and scale as given); once they are all in and until `wiped`, an arrow over the
// first spot still showing.
struct Hint {
  qb::Vec2 binAt;
  int rotation = 0;
  float delay = 0, scale = 0.4f;
};

template <class Popup>
void hint_next(Popup* p, Hand_Indication* hand, const Hint& h, qb::Sprite* const spots[], const qb::Vec2 places[],
               int spotCount, bool wiped) {
  if (!hand) return;
  if (!p->trash_done) {
    for (int n = 1; n <= Popup::kTrash; ++n) {
      if (p->trash[n]->getTag() != Popup::kIdle) {
        hand->OneWayMove(p->trash_home[n], h.binAt, h.rotation, h.delay, h.scale, kEndless);
        return;
      }
    }
  } else if (!wiped) {
    for (int n = 1; n <= spotCount; ++n) {
      if (spots[n]->getOpacity() != 0) {
        hand->ArrowHint(places[n], 0, 0, 0.4f, kEndless);
        return;
      }
    }
  }
}

// The bin leaves for `binAway` and the towel comes in to `towelRest`, the hand showing the way from
// there to the first spot.
template <class Popup>
void bin_out_towel_in(Popup* p, Hand_Indication* hand, qb::Vec2 binAway, qb::Vec2 towelRest, qb::Vec2 firstSpot) {
  using namespace qb;
  p->dustbin->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, binAway)),
                                         SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  p->towel->runAction(Sequence::create(
      DelayTime::create(0.5f),
      Spawn::create(MoveTo::create(0.5f, towelRest), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr), nullptr));
  if (hand) hand->OneWayMove(towelRest, firstSpot, 0, 1.0f, 0.4f, kEndless);
}

// The towel's spots and when it changes its look (after the given number of cleared spots).
struct Wipe {
  qb::Sprite* const* spots = nullptr;
  const qb::Vec2* places = nullptr;
  int count = 0;
  qb::Vec2 lift;  // the towel sits at the finger plus this
  int secondLookAt = 0, thirdLookAt = 0;
};

// One move of the held towel: every showing spot under it is rubbed (the arrow hides; a cleared one
// gets a particle, is counted and the hint moves on). Returns true once the last spot is cleared,
// with the clip stopped and the arrow hidden; the popup then sends the towel off.
template <class Popup>
bool wipe(Popup* p, Hand_Indication* hand, const Wipe& w) {
  p->towel->setPosition(p->touch_point + w.lift);
  const rubbing rule(p->background, "towel RUB.ogg", 0.79f, kTowelThreshold);
  for (int n = 1; n <= w.count; ++n) {
    qb::Sprite* spot = w.spots[n];
    if (spot->getOpacity() == 0 || !spot->getBoundingBox().intersectsRect(p->towel->getBoundingBox())) continue;
    if (hand) hand->HideArrow();
    if (rule.rub(spot, p->rub_sound_id) == rubbing::Result::Cleared) {
      if (hand) hand->Particle(w.places[n], 0, false);
      ++p->step_count;
      p->checkIndication();
    }
    if (p->step_count == w.secondLookAt) {
      p->towel->setTexture("QB_Towel_Use_2.png");
    } else if (p->step_count == w.thirdLookAt) {
      p->towel->setTexture("QB_Towel_Use_3.png");
    } else if (p->step_count == w.count) {
      qb::AudioEngine::getInstance()->stopEffect(p->rub_sound_id);
      if (hand) hand->HideArrow();
      return true;
    }
  }
  return false;
}

}  // namespace canteen_bin_towel
