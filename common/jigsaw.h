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
// - Queue: the touch steps of a queue jigsaw popup (see the struct).
// Thumbs and target pieces are passed as arrays indexed 1..n (entry 0 unused); null entries are
// skipped. Slots are indexed 1..V.
#pragma once

#include <functional>
#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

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

// A thumb of the first slots comes into its slot as the popup opens: at scale 0 there, shown after
// 1.5 + 0.2 k seconds and growing to the design scale in 0.29 s with "Put_Sound.ogg".
void enter(qb::Sprite* thumb, const qb::Vec2& slot, int k);

// A thumb let go over its own hidden piece fills it: the thumb goes to opacity 0 (it keeps its queue
// place, unseen), the piece shows popping in at the design scale with the hand's sparkle on it after
// `sparkleDelay` (no hand: no sparkle) and "Puzzle Put.ogg".
void fill(qb::Sprite* thumb, qb::Sprite* piece, Hand_Indication* hand, float sparkleDelay);

// A queue jigsaw popup as its touch steps see it: a view of its thumbs, target pieces and slots
// and of its own drag state, which it keeps under its own names (nothing is owned). Points are in
// the popup's own space.
// - began: the thumb pick() finds (opacity 255) is taken: the overlay's panel hides, the tap
//   plays, it becomes the held thumb, the popup's `taken` step runs (its hint goes), the thumb rises
//   to heldZ and its place is kept as the home it flies back to. Returns it (0: nothing changes).
// - moved: the held thumb rides `lift` above the finger.
// - ended: the panel shows; a held thumb whose dropSide square meets its own hidden piece (match)
//   is placed; any other flies home.
// - place: fill, one more placed, the queue closed up (change_position) and, at the last piece,
//   the popup's `completed` step.
// - fly_home: tool_end to the home with the miss sound; the thumb let go now gets queueZ back when
//   it lands, even when another one has been picked meanwhile.
// Every step but began acts only while a thumb is held.
struct Queue {
  qb::Sprite* const* thumbs = nullptr;
  qb::Sprite* const* pieces = nullptr;
  int count = 0;
  const qb::Vec2* slots = nullptr;  // 1..shown
  int shown = 0;
  bool* dragging = nullptr;
  int* picked = nullptr;  // the held thumb (1..count); 0 before the first pick
  int* placed = nullptr;
  qb::Vec2* home = nullptr;
  setting_panel* const* overlay = nullptr;  // the popup's globals, read at each use (may hold null)
  Hand_Indication* const* hand = nullptr;
  float dropSide = 50;  // design units
  float lift = 80;
  int heldZ = 100, queueZ = 1;
  std::string missSound = "Put_Sound.ogg";
  float missSeconds = 0.29f;
  std::function<void(int)> taken;  // may be empty
  std::function<void()> completed;
};

int began(const Queue& queue, const qb::Vec2& point);
void moved(const Queue& queue, const qb::Vec2& point);
void ended(const Queue& queue);
void place(const Queue& queue, int piece);
void change_position(const Queue& queue);
void fly_home(const Queue& queue);

}  // namespace jigsaw
