// christmas_dustbin: the bin the Christmas rooms take their litter into ("Chrm_CR_Dustbenn.png").
// `add` puts the bin in a room with its front ("Chrm_CR_DustbennFront.png", in the bin's middle) and
// its black 40-point counter showing `count`; `rules` gives the dustbin_phase::Config values every
// Christmas room's bin shares: a piece is held 60 design units above the finger, enters the bin at
// (73, 185), rises to (73, 254), drops behind the front and settles on a random spot from (45, 68)
// spanning 71 x 73, turned to 720 degrees and shrunk to 0.5; the counter pulses to 1.2 times the
// design factors. A room sets in its copy of the Config what its own bin does differently, and
// everything the rules leave alone (arrival, exit, the miss call-back) stays the room's own.
#pragma once

#include <string>

#include "common/dustbin_phase.h"

namespace christmas_dustbin {

struct Bin {
  qb::Sprite* bin = nullptr;
  qb::Sprite* front = nullptr;
  qb::Label* counter = nullptr;
};

// How a room dresses its bin where the rooms differ.
struct Look {
  int frontZ = 5;               // the front's z inside the bin (the counter is at 30)
  bool tintedCounter = false;   // black by the label's tint rather than by its text colour
};

// The bin at design point `at` (z 2, design-scaled) in `room`, its front and its counter inside it.
Bin add(qb::Node* room, qb::Vec2 at, const std::string& count, const Look& look = Look());

dustbin_phase::Config rules();

}  // namespace christmas_dustbin
