// small_dustbin: the small bin ("JX_bin.png") several school rooms take litter into. `dress` gives a
// room's bin its front ("JX_binFront.png" at (63, 134), behind the bin) and its black 40-point
// counter showing `count`, in the middle of the bin and 20 below it. The bin itself (where it
// waits, its scale and turn) and its litter rules stay the room's own.
#pragma once

#include <string>

#include "qb/fwd.h"

namespace small_dustbin {

// The front and the counter become children of `bin`.
struct Dressed {
  qb::Sprite* front = nullptr;
  qb::Label* counter = nullptr;
};
// `tintedCounter`: the counter is black by the label's tint rather than by its text colour.
Dressed dress(qb::Sprite* bin, const std::string& count, bool tintedCounter = false);

}  // namespace small_dustbin
