// world_map: the flow both world maps share; each map keeps its own hot spots (1..count, boxes hit
// whether seen or not) and its world's number. A tap in an untapped hot spot marks it tapped (tag 10),
// sets `whichLevel`, starts the burst on it with its sound and freezes input; the map then opens the
// room a second later with open_room, which gives input back. The back key fades to the world picker.
#pragma once

#include "qb/event.h"
#include "qb/fwd.h"
#include "qb/types.h"

namespace world_map {

constexpr int kTappedTag = 10;
constexpr float kOpenDelay = 1.0f;  // from the tap to open_room

// A tap at `p` (map layer points): the first of spots[1..count] not yet tapped whose box holds `p`
// starts its room's opening, and its number comes back; 0 (nothing changes) when `p` hits none.
int tap_spot(qb::Sprite* const spots[], int count, qb::Vec2 p, qb::ParticleSystem* burst);

// Gives input back, stops every effect, copies `whichLevel` to `_whichLevel` and opens that room of
// world `world` with a 1 s fade; a number the world has no room for opens nothing.
void open_room(int world);

// The back key (any other key does nothing): stops every effect, switches input and `map`'s keypad
// off (the fade's end gives input back) and fades to the world picker in 0.5 s.
void back_to_picker(qb::Layer* map, qb::KeyCode key);

}  // namespace world_map
