/*
 * Runs a step in which numbered pieces are picked up, carried at the finger and either moved into
 * a bin or sent home. setUp and addPiece come first; a touch then passes the number from
 * pieceUnder or pieceAt to lift, moves go to drag, and drop settles the result. The tag kThrownTag
 * on a sprite is the record that it is binned, and the search, drop and firstLoose read it. Counts
 * and tags change inside drop, while the animations it starts finish later.
 */
#include "common/dustbin_phase.h"

#include <cstdio>
#include <functional>

#include "common/SoundAction.h"
#include "qb/actions.h"
#include "qb/label.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

void dustbin_phase::setUp(const Config& config, Sprite* bin, Label* counter) {
  config_ = config;
  // The spans are divisors in drop, so a span of 0 would divide by zero and a negative one would
  // turn into a huge unsigned value. A span of 1 leaves remainder 0 and fixes that coordinate.
  if (config_.landXSpan < 1) config_.landXSpan = 1;
  if (config_.landYSpan < 1) config_.landYSpan = 1;
  bin_ = bin;
  counter_ = counter;
}

// Both vectors grow together, so index n - 1 is valid in each. The sprite must not be null,
// because the search loops read its tag unchecked.
int dustbin_phase::addPiece(Sprite* piece, Vec2 home) {
  pieces_.push_back(piece);
  homes_.push_back(home);
  ++left_;
  return pieces();
}

// Number 0 gives null, so drag and drop can pass held_ straight in when the hand is empty.
Sprite* dustbin_phase::piece(int n) const { return n >= 1 && n <= pieces() ? pieces_[size_t(n - 1)] : nullptr; }

Vec2 dustbin_phase::home(int n) const { return n >= 1 && n <= pieces() ? homes_[size_t(n - 1)] : Vec2::ZERO; }

void dustbin_phase::binIn() {
  if (!bin_) return;
  ActionInterval* move = MoveTo::create(config_.binArrivalTime, config_.binArrival);
  if (config_.binArrivalEased) move = EaseBackOut::create(move);
  // Either combination is a single action on the bin. With liftOnlyWhileBinIdle set, lifting
  // therefore stays refused until both the move and the SoundAction have ended.
  if (config_.binArrivalSound.empty()) {
    bin_->runAction(move);
  } else if (config_.binArrivalSoundAfter) {
    bin_->runAction(Sequence::create(
        move, SoundAction::create(config_.binArrivalSound, config_.binArrivalSoundTime), nullptr));
  } else {
    bin_->runAction(Spawn::create(move, SoundAction::create(config_.binArrivalSound, config_.binArrivalSoundTime),
                                  nullptr));
  }
}

void dustbin_phase::binOut() {
  if (!bin_) return;
  ActionInterval* move = MoveTo::create(config_.binExitTime, config_.binExit);
  if (config_.binExitEased) move = EaseBackOut::create(move);
  const bool sound = !config_.binExitSound.empty();
  if (config_.binExitTurns) {
    // The turn is first in the sequence, so the bin does not start to move before binTurnTime has
    // passed.
    FiniteTimeAction* turn = RotateTo::create(config_.binTurnTime, 0);
    if (sound) {
      bin_->runAction(Sequence::create(turn, move, SoundAction::create(config_.binExitSound, config_.binExitSoundTime),
                                       nullptr));
    } else {
      bin_->runAction(Sequence::create(turn, move, nullptr));
    }
  } else if (sound) {
    bin_->runAction(
        Sequence::create(move, SoundAction::create(config_.binExitSound, config_.binExitSoundTime), nullptr));
  } else {
    bin_->runAction(move);
  }
}

int dustbin_phase::pieceUnder(const Rect& probeBox) const {
  // The box can be captured by reference because firstLiftable runs the test before it returns and
  // keeps no copy.
  return firstLiftable([&probeBox](const Rect& box) { return box.intersectsRect(probeBox); });
}

int dustbin_phase::pieceAt(Vec2 point) const {
  return firstLiftable([point](const Rect& box) { return box.containsPoint(point); });
}

int dustbin_phase::firstLiftable(const std::function<bool(const Rect&)>& under) const {
  // Any action on the bin counts as busy, not only its moves, so an endless one would block
  // lifting for as long as it runs.
  if (config_.liftOnlyWhileBinIdle && bin_ && bin_->getNumberOfRunningActions() > 0) return 0;
  for (int n = 1; n <= pieces(); ++n) {
    Sprite* p = piece(n);
    // A binned piece is never lifted again, whatever opacity the room gives it.
    const bool liftable = p->getTag() != kThrownTag && (config_.liftByTag || p->getOpacity() == kLiftable);
    if (liftable && under(p->getBoundingBox())) return n;
  }
  return 0;
}

void dustbin_phase::lift(int n) {
  Sprite* p = piece(n);
  if (!p) return;
  // The old z has to be saved before the next line overwrites it; drop needs it for kZBeforeLift.
  heldFromZ_ = p->getLocalZOrder();
  p->setLocalZOrder(config_.heldZ);
  held_ = n;
}

void dustbin_phase::drag(Vec2 finger) {
  // With the default offset (0, 70), a finger at (100, 200) puts the piece at (100, 270).
  if (Sprite* p = piece(held_)) p->setPosition(finger + config_.dragOffset);
}

dustbin_phase::Drop dustbin_phase::drop() {
  // The number is copied and the hand emptied before the first return, so each way out leaves
  // nothing held.
  const int n = held_;
  Sprite* p = piece(n);
  held_ = 0;
  if (!p) return Drop::None;
  // A binned piece lives in the bin's space, so only a piece still on the floor can meet the bin.
  const bool onArea = config_.dropArea.size.width > 0 && config_.dropArea.size.height > 0;
  // The area needs both a width and a height: one of 200 by 0 falls back to the bin's box. Even
  // with an area, a null bin makes the drop a miss, since the piece would have no new parent.
  const Rect target = onArea ? config_.dropArea : (bin_ ? bin_->getBoundingBox() : Rect());
  const bool hit = bin_ && p->getTag() != kThrownTag && p->getParent() != bin_ &&
                   p->getBoundingBox().intersectsRect(target);
  if (!hit) {
    const int missZ = config_.missZ;
    if (config_.missAtOnce) {
      p->setPosition(home(n));
      p->setLocalZOrder(missZ == kZBeforeLift ? heldFromZ_ : missZ);
      return Drop::Missed;
    }
    // The callback runs after drop has returned, so it holds its own copies of the z and the
    // function and does not reach back into this object.
    const std::function<void()> missHome = config_.missHome;
    // The z changes on arrival, so the piece stays at heldZ during its flight. Missed is returned
    // before the flight ends.
    p->runAction(Sequence::create(MoveTo::create(config_.missTime, home(n)),
                                  CallFuncN::create([missZ, missHome](Node* node) {
                                    node->setLocalZOrder(missZ);
                                    if (missHome) missHome();
                                  }),
                                  nullptr));
    return Drop::Missed;
  }

  // This must come before the landing actions start, because the removal inside it may stop
  // everything the piece runs. From here on its positions are in bin units.
  moveIntoBin(n);
  // Separate statements fix the order of the draws; as two arguments of one call, their order
  // would be unspecified.
  const uint32_t r1 = Random::randU32();
  const uint32_t r2 = Random::randU32();
  // With landX 40, landXSpan 30 and r1 = 100, the remainder is 10 and x is 50. Results are whole
  // numbers from landX to landX + landXSpan - 1.
  landing_ = Vec2(float(config_.landX + int(r1 % uint32_t(config_.landXSpan))),
                  float(config_.landY + int(r2 % uint32_t(config_.landYSpan))));

  --left_;
  if (counter_) {
    // One y scale is enough to choose this branch, and the other falls back to its x scale. With
    // labelPulseScaleY 1.4 and the other defaults, the label goes to (1.2, 1.4) and back to (1.0,
    // 1.0).
    if (config_.labelPulseScaleY > 0 || config_.labelRestScaleY > 0) {
      const float pulseY = config_.labelPulseScaleY > 0 ? config_.labelPulseScaleY : config_.labelPulseScale;
      const float restY = config_.labelRestScaleY > 0 ? config_.labelRestScaleY : config_.labelRestScale;
      counter_->runAction(
          Sequence::create(ScaleTo::create(config_.labelPulseUp, config_.labelPulseScale, pulseY),
                           ScaleTo::create(config_.labelPulseBack, config_.labelRestScale, restY), nullptr));
    } else {
      counter_->runAction(Sequence::create(ScaleTo::create(config_.labelPulseUp, config_.labelPulseScale),
                                           ScaleTo::create(config_.labelPulseBack, config_.labelRestScale), nullptr));
    }
    // Sixteen characters hold any 32-bit int with its sign and terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", left_);
    counter_->setString(text);
  }

  p->setTag(kThrownTag);
  // The value is cut to 8 bits, so it must not exceed 255: 256 would become 0.
  if (config_.thrownOpacity >= 0) p->setOpacity(uint8_t(config_.thrownOpacity));
  if (config_.landRises) {
    const int riseZ = config_.landRiseZ;
    FiniteTimeAction* settle = config_.landScale > 0
                                   ? Spawn::create(MoveTo::create(config_.jumpTime, landing_),
                                                   RotateTo::create(config_.jumpTime, config_.spin),
                                                   ScaleTo::create(config_.jumpTime, config_.landScale), nullptr)
                                   : Spawn::create(MoveTo::create(config_.jumpTime, landing_),
                                                   RotateTo::create(config_.jumpTime, config_.spin), nullptr);
    // The piece keeps binZ while it rises and takes the new z between the two moves, before it
    // starts to settle.
    p->runAction(Sequence::create(MoveTo::create(config_.landRiseTime, config_.landRise),
                                  CallFuncN::create([riseZ](Node* node) { node->setLocalZOrder(riseZ); }), settle,
                                  nullptr));
  } else if (config_.landScale > 0) {
    p->runAction(Spawn::create(JumpTo::create(config_.jumpTime, landing_, config_.jumpHeight, 1),
                               RotateBy::create(config_.jumpTime, config_.spin),
                               ScaleTo::create(config_.jumpTime, config_.landScale), nullptr));
  } else {
    p->runAction(Spawn::create(JumpTo::create(config_.jumpTime, landing_, config_.jumpHeight, 1),
                               RotateBy::create(config_.jumpTime, config_.spin), nullptr));
  }
  // Counted at the drop, so allBinned can be true while the last piece is still moving.
  ++binned_;
  return Drop::Binned;
}

// Only reparents and positions the piece: the tag, the counts and the held number are left to
// drop.
void dustbin_phase::moveIntoBin(int n) {
  Sprite* p = piece(n);
  if (!p || !bin_) return;
  // Leaving the old parent gives up that parent's reference, which may be the last one. This extra
  // reference bridges the gap until the bin has taken its own.
  p->retain();
  // Without keepActionsInBin this stops its actions, the floor pulse included.
  p->removeFromParentAndCleanup(!config_.keepActionsInBin);
  bin_->addChild(p, config_.binZ);
  p->release();
  p->setPosition(config_.dropPoint);
}

// Goes by the tag alone, so a piece in the hand or flying home still counts as loose.
int dustbin_phase::firstLoose() const {
  for (int n = 1; n <= pieces(); ++n)
    if (piece(n)->getTag() != kThrownTag) return n;
  return 0;
}
