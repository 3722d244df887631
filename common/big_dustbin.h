// big_dustbin: the large bin ("CR_dustbin.png") some rooms take litter into. `dress` gives a bin its
// front ("CR_dustbinFront.png", behind it) and its black 80-point counter showing `count`; `landing`
// writes the bin's own drop geometry into a dustbin_phase::Config (where a piece enters, the box it
// lands in, its jump and turn). Everything else in the Config stays the room's own.
#pragma once

#include <string>

#include "common/dustbin_phase.h"

namespace big_dustbin {

// The front and the counter become children of `bin`.
struct Dressed {
  qb::Sprite* front = nullptr;
  qb::Label* counter = nullptr;
};
Dressed dress(qb::Sprite* bin, const std::string& count);

void landing(dustbin_phase::Config& config);

}  // namespace big_dustbin
