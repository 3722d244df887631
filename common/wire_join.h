// The wire-joining rules: a board of cut wires, each with a picture and two invisible end markers;
// the child touches one end of a cut wire and drags a spark to its other end. A popup keeps its own
// wires, markers, places, probe, sparks and files, and hands them in through a Board (a view of its
// arrays, indexed 1..count with entry 0 unused; nothing is owned or retained).
// - state lives in the nodes: a wire picture at opacity 255 is cut, 254 joined (never back); an end
//   marker's tag is the held wire's number on the end the spark must reach, otherwise 0;
// - pick: the lowest-numbered cut wire with an end marker whose box holds the touch;
// - grab: the sparks restart at the finger, the loop clip starts, and the other end becomes the
//   target (touching end A targets end B; anything else targets end A);
// - follow: the probe and the sparks move to the finger; the wire is reached when the probe's box
//   meets its target end's box (touching counts) while its picture is still cut. The touched end
//   itself and other wires' ends never count;
// - join: the picture turns joined, the sparks stop, the loop stops and the join clip starts;
// - release: every marker's tag back to 0 (and the markers back home, when homes are given), the
//   given clip stopped, the probe parked at (1e8, 1e8), the sparks stopped.
// Clip ids are the caller's: each call that starts or stops a clip takes or returns the id.
// A popup builds its board with add_end, add_probe and add_sparks and drives it with take, reach
// and let_go (and close_once_joined); they do what every wire popup does around the rules above.
#pragma once

#include <cstdint>
#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

namespace wire_join {

constexpr uint8_t kCut = 255;
constexpr uint8_t kJoined = 254;
// Where the probe waits between drags.
const qb::Vec2 kParked(1e8f, 1e8f);
// The clips every wire popup plays (a board's defaults).
const char* const kLoopClip = "wire_broken.ogg";
const char* const kJoinClip = "Join_wire.ogg";

struct Board {
  qb::Sprite* const* parts = nullptr;  // the wire pictures
  qb::Sprite* const* endsA = nullptr;
  qb::Sprite* const* endsB = nullptr;
  const qb::Vec2* homesA = nullptr;    // optional: where release puts the markers back
  const qb::Vec2* homesB = nullptr;
  int count = 0;
  qb::Node* probe = nullptr;           // its box is the spark's contact
  qb::ParticleSystem* sparks = nullptr;
  std::string loopClip = kLoopClip;    // plays looping while a wire is held
  std::string joinClip = kJoinClip;    // plays once at a join
};

// The wire (1..count) a touch at `point` picks, or 0.
int pick(const Board& board, const qb::Vec2& point);

// Takes hold of wire `k` touched at `point`; returns the loop clip's id (0 for a bad k).
unsigned grab(const Board& board, int k, const qb::Vec2& point);

// Moves the probe and the sparks to `point`; true when held wire `k` has reached its target end.
bool follow(const Board& board, int k, const qb::Vec2& point);

// Joins wire `k`: `joinedPicture` on its picture at opacity 254, the sparks and clip `soundId`
// stopped, the join clip started. Returns the join clip's id (0 for a bad k).
unsigned join(const Board& board, int k, const std::string& joinedPicture, unsigned soundId);

// Lets go of whatever is held (see the header comment); stops clip `soundId`.
void release(const Board& board, unsigned soundId);

// Whether every wire picture is joined.
bool allJoined(const Board& board);

// --- what every wire popup does around the rules --------------------------------------------

// An end marker: "dummy_dot.png" at window point `home`, scale 2, tag 0, added to `parent` at z.
qb::Sprite* add_end(qb::Node* parent, qb::Vec2 home, int z);
// The touch probe: "dummy_dot.png" added to `parent` at z -1.
qb::Sprite* add_probe(qb::Node* parent);
// The sparks: "Wire_Particle.plist" added to `parent` at z 0, stopped.
qb::ParticleSystem* add_sparks(qb::Node* parent);

// A touch takes wire `k` (picked by the caller) at `point`: the hand's hint hides, the tap clip
// plays, the overlay's buttons hide, then grab. Returns the loop clip's id. A null hand or panel
// is passed over.
unsigned take(const Board& board, int k, const qb::Vec2& point, Hand_Indication* hand, setting_panel* panel);

// The held wire (`held`, 0 for none: nothing moves) follows the finger; when it reaches its end it
// is joined with the picture `joinedFormat` numbered with its number, `soundId` becomes the join
// clip's id, the hand's step sparkle shows at the wire's picture after 0.1 s (no hand: none) and
// nothing is held any more. Returns whether it joined.
bool reach(const Board& board, int& held, const qb::Vec2& point, const char* joinedFormat, unsigned& soundId,
           Hand_Indication* hand);

// A touch end: the overlay's buttons show (a null panel is passed over), then release with clip
// `soundId`, and nothing is held any more.
void let_go(const Board& board, int& held, unsigned soundId, setting_panel* panel);

// The first call that finds every wire joined while `closing` is still false sets it and pops the
// running scene `delay` s later (the action runs on `popup`); returns whether this call did.
bool close_once_joined(qb::Node* popup, const Board& board, bool& closing, float delay);

}  // namespace wire_join
