// rubbing: the rule by which a held tool wipes dirt pieces away. Every move event in which the
// tool's contact area meets a piece that still shows lowers the piece's opacity by 5; once it is at
// the threshold or below (10 in most rooms, 9 or 5 in a few) it is set to 0 and counts as cleared.
// The rubbing clip is started only while its guard has run out: the guard is a delay action of the
// clip's length on a fixed node of the room, so the clip never restarts while that node runs any
// action. A piece's contact square has its lower-left corner at the centre of the piece's box.
// Opacity never wraps below 0: a piece fainter than one step is simply cleared. A few tools take a
// bigger step than 5 (the book's eraser: 10 a move, cleared at 40). A rule may also stop the clip
// it started before each time the guard lets it start again.
#pragma once

#include <cstdint>
#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

// Plays `clip` once when `guard` runs no action, then runs a delay of `seconds` on `guard`.
// Returns the clip's id, or 0 when the guard withheld it (or there is no guard node).
unsigned guarded_clip(qb::Node* guard, const std::string& clip, float seconds);

class rubbing {
 public:
  static constexpr int kFade = 5;

  enum class Result {
    Untouched,  // the piece was already cleared: nothing happened
    Faded,      // one step fainter
    Cleared,    // reached the threshold: opacity 0
  };

  rubbing() = default;
  // `guard` is the node that carries the sound guard; `threshold` the opacity at or below which a
  // piece is cleared; `fade` the step a touching move takes off.
  rubbing(qb::Node* guard, std::string clip, float guardSeconds, int threshold = 10, int fade = kFade);
  // Each new start of the clip first stops the one whose id is in `clipId`.
  rubbing& restartingClip() {
    restartClip_ = true;
    return *this;
  }

  // The square of `side` (times the design factors) whose lower-left corner is the centre of the
  // node's box, in the node's parent space.
  static qb::Rect contactSquare(const qb::Node* node, float side);
  // Whether `contact` meets the piece's contact square of `side` (touching edges count).
  static bool touches(const qb::Rect& contact, const qb::Node* piece, float side);

  // One touching move on `piece` (the caller has tested the contact): the guarded clip, whose id
  // goes to `clipId` when it starts, then the fade and the threshold. Untouched when the piece's
  // opacity is already 0 (no clip either).
  Result rub(qb::Node* piece, unsigned& clipId) const;

  int threshold() const { return threshold_; }
  int fade() const { return fade_; }
  const std::string& clip() const { return clip_; }
  float guardSeconds() const { return guardSeconds_; }
  qb::Node* guard() const { return guard_; }

 private:
  qb::Node* guard_ = nullptr;
  std::string clip_;
  float guardSeconds_ = 0;
  int threshold_ = 10;
  int fade_ = kFade;
  bool restartClip_ = false;
};
