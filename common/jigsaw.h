// The picture-jigsaw rules that every jigsaw popup of the game shares. A popup keeps its own pieces,
// counts, places and files; these functions only apply the rules to them:
// - the shuffled queue: generate_random puts the piece numbers 1..n in a random order, seeded from
//   the clock in whole seconds, so two runs started in the same second (or a seeded run) replay it;
// - the queue itself lives in the thumbs' node tags: 1..V are the visible slots, V+1 and above wait
//   parked out of sight; change_position closes the gap a placed thumb leaves;
// - pick: the first thumb (in index order) whose box holds the touch, that runs no action and whose
//   opacity passes the popup's rule; drag: the thumb rides `lift` units above the finger;
// - drop: a thumb fits a target piece when the two s x s boxes that reach up and to the right from
//   their box centres meet (touching counts) and both carry the same node name;
// - tool_end: a missed thumb flies home in 0.2 s with the popup's miss sound and then gets its z back.
// Thumbs and target pieces are passed as arrays indexed 1..n (entry 0 unused); null entries are
// skipped. Slots are indexed 1..V.
#pragma once

#include <functional>
#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

namespace jigsaw {

// Where a waiting thumb is kept.
constexpr float kParked = 1e8f;

// Which thumbs may be picked by their opacity: only fully opaque ones, or any not fully transparent.
enum class PickOpacity { Full, NonZero };

// Seeds the standard generator with the time in seconds, shuffles 0..n-1 (each position j takes a
// draw k = j + rand() / (2147483647 / (n - j) + 1)) and writes the piece numbers 1..n into
// order[0..n-1]; `pool` is the scratch array. Prints "i,,,order[i]" per entry to standard output.
// An n above `capacity` (the arrays' size) is cut to it with one log line; n below 1 does nothing.
void generate_random(int n, int* order, int* pool, int capacity);

// The index (1..n) of the thumb the touch picks, or 0 when none qualifies.
int pick(qb::Sprite* const thumbs[], int n, const qb::Vec2& point, PickOpacity rule);

// The same pick for popups that hit thumbs with a probe box instead of the touch point: the first
// thumb whose box meets `probe` (touching edges count; an empty box, as of a thumb at scale 0,
// meets nothing).
int pickByBox(qb::Sprite* const thumbs[], int n, const qb::Rect& probe, PickOpacity rule);

// Puts the held thumb `lift` units above the touch point (both in the thumb's parent space).
void drag(qb::Node* thumb, const qb::Vec2& point, float lift);

// Whether the w x h boxes whose lower-left corners are the centres of the two nodes' boxes meet:
// the centres lie no more than w apart across and h apart up or down.
bool boxesMeet(const qb::Node* a, const qb::Node* b, float w, float h);

// The first target piece (1..n) whose box meets the thumb's and whose name is the thumb's name, or
// 0. With `onlyHidden` a piece already shown (placed) is passed over.
int match(const qb::Node* thumb, qb::Sprite* const targets[], int n, float w, float h, bool onlyHidden);

// After thumb `picked` is placed: every later thumb moves up one queue place (tag - 1), jumping at
// once to its new slot; then the thumbs whose tag is a slot (1..visible) are shown and the others
// hidden and parked. Placed thumbs take part too; they stay unseen at opacity 0.
void change_position(qb::Sprite* const thumbs[], int n, int picked, const qb::Vec2 slots[], int visible);

// Sends a missed thumb back: a 0.2 s move to `home` together with the miss sound (`sound`, for
// `seconds`), then `arrived` (which gives the thumb its z-order back).
void tool_end(qb::Node* thumb, const qb::Vec2& home, const std::string& sound, float seconds,
              std::function<void()> arrived);

}  // namespace jigsaw
