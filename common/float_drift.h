// float_drift: the endless bob of a thing floating on water. One cycle moves it by (+a, 0), (0, +b),
// (-c, 0) and (0, -d), each in its own t1..t4 seconds, then back to its home in 0.5 s. The eight
// numbers are drawn once from the engine's shared generator when the drift starts (durations 1..2 s
// first, then distances 5..10 design units, mapped across and up by the design factors), so every
// cycle repeats them. The moves are relative to where each one begins, so a drifting node that is
// also moved by hand would be pulled along its drift: stop() ends the drift alone (the node's other
// actions go on), and start() again from the home sets it off anew. A null node is ignored.
#pragma once

#include "qb/fwd.h"
#include "qb/types.h"

namespace float_drift {

// The drift's action tag.
constexpr int kTag = 7301;

// Starts the endless drift about `home` (the node's parent space); returns the action.
qb::Action* start(qb::Node* node, qb::Vec2 home);
// Ends the node's drift where it stands.
void stop(qb::Node* node);
// Whether the node drifts now.
bool drifting(const qb::Node* node);

}  // namespace float_drift
