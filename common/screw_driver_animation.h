// The screwdriver's turn: a frame animation of two pictures, 0.1 s each, played seven times (1.4 s
// in all), run on the screwdriver sprite while it rides along a bolt. The sprite keeps the second
// picture when the turn ends. Each popup passes its own two picture names.
#pragma once

#include <string>

#include "qb/fwd.h"

namespace screwdriver {

constexpr float kFrameSeconds = 0.1f;
constexpr unsigned kTurns = 7;

// The turn as an action (autoreleased), to run or to put in a sequence.
qb::Animate* turn(const std::string& first, const std::string& second);

// Runs the turn on `driver` beside whatever it already runs; nothing for a null driver.
void run(qb::Sprite* driver, const std::string& first, const std::string& second);

}  // namespace screwdriver
