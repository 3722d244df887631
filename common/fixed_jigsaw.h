// The fixed jigsaw rules: a handful of loose pieces, each dragged onto its own slot, with no queue
// and no shuffle. A popup keeps its own pieces, slots, start places, sizes and files; these
// functions only apply the rules to them. Arrays are indexed 1..n (entry 0 unused); null entries
// are skipped.
// - pick: a piece whose box holds the touch and whose opacity is 255. A piece at scale 0 (not
//   popped in yet, or already placed) has an empty box and is never picked; a piece still growing
//   in can be. With several under the finger the popup chooses the lowest or highest number.
// - drop: the piece fits when the w x h boxes reaching up and to the right from the centres of its
//   box and of its own slot's box meet (touching edges count); no other slot counts.
// - a miss puts the piece back where it was picked, at once and without sound, with its z-order.
// - place: the piece goes to scale 0 and its slot picture shows (growing in when asked).
// - finish: the outline and slot pictures hide after 0.1 s and the mended picture pulses twice.
#pragma once

#include "qb/fwd.h"
#include "qb/types.h"

namespace fixed_jigsaw {

enum class PickOrder { Lowest, Highest };

// The number (1..n) of the piece the touch picks, or 0.
int pick(qb::Sprite* const pieces[], int n, const qb::Vec2& point, PickOrder order);

// Takes hold of `piece`: its position goes to `pickPoint`, its z-order to `savedZ`, and it is
// raised to `heldZ`.
void grab(qb::Node* piece, qb::Vec2& pickPoint, int& savedZ, int heldZ);

// The held piece follows the finger, `lift` away from it (both in the piece's parent space).
void drag(qb::Node* piece, const qb::Vec2& point, const qb::Vec2& lift);

// Whether the piece fits its slot (see the header comment).
bool fits(const qb::Node* piece, const qb::Node* slot, float w, float h);

// A missed piece back at `pickPoint` with z-order `savedZ`, at once.
void snap_back(qb::Node* piece, const qb::Vec2& pickPoint, int savedZ);

// A fitted piece: scale 0; its slot shown, growing from 0 to (sx, sy) over `growSeconds` when that
// is above 0, else shown as it is.
void place(qb::Node* piece, qb::Node* slot, float growSeconds, float sx, float sy);

// The start layout: the lowest bit of one uniform 32-bit draw of the engine's random source.
bool coin();

// The end: each of hide[1..n] hides 0.1 s from now; `mended` (may be null) waits 0.1 s, then goes
// to (1.1 sx, 1.01 sy), (sx, sy), (1.1 sx, 1.01 sy), (sx, sy), 0.2 s each.
void finish(qb::Node* const hide[], int n, qb::Node* mended, float sx, float sy);

}  // namespace fixed_jigsaw
