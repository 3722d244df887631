// hint_hand: a scene's own skeleton hint hand ("Hand_Indicat"), as every room and popup that has
// one drives it. show_hint moves it to a point, plays the named animation looping and shows it after
// a delay; show_one_way_hint plays "Animation_1" and, after a delay, repeats without end: show, move
// to `to` in 1.0 s, wait `pause` (0.1 s unless told), hide, jump back to `from`; hide_hint stops its actions, hides it and
// clears its tracks. A null hand is ignored.
// arrow_at_first_showing points a hint layer's (Hand_Indication's) arrow at the first piece of a
// group that still shows, the way the rooms point at the next stain to clean.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

class Hand_Indication;

namespace hint_hand {

void show_hint(qb::SkeletonAnimation* hand, qb::Vec2 point, const std::string& animation, float delay);
void show_one_way_hint(qb::SkeletonAnimation* hand, qb::Vec2 from, qb::Vec2 to, float delay, float pause = 0.1f);
void hide_hint(qb::SkeletonAnimation* hand);

// The first of pieces[1..count] still showing (opacity above 0); 0 when none is.
int first_showing(qb::Sprite* const* pieces, int count);

// Where and how arrow_at_first_showing points the arrow. Build it by name:
// Arrow().at(points).turned(90).scaled(0.5f).
struct Arrow {
  const qb::Vec2* points = nullptr;  // piece n's point is points[n]; null: the piece's own position
  qb::Vec2 offset;                   // added to that point
  int rotation = 0;
  float scale = 0.4f;
  bool hideFirst = false;            // the arrow is parked before it is shown again (it fades in anew)

  Arrow& at(const qb::Vec2* p) {
    points = p;
    return *this;
  }
  Arrow& shifted(qb::Vec2 by) {
    offset = by;
    return *this;
  }
  Arrow& turned(int degrees) {
    rotation = degrees;
    return *this;
  }
  Arrow& scaled(float s) {
    scale = s;
    return *this;
  }
  Arrow& hidingFirst() {
    hideFirst = true;
    return *this;
  }
};

// Points `hand`'s arrow, at once and without end, at the first of pieces[1..count] still showing;
// returns that piece's number, or 0 when none is (the arrow is left as it was). A null hand shows
// nothing.
int arrow_at_first_showing(Hand_Indication* hand, qb::Sprite* const* pieces, int count, const Arrow& arrow = Arrow());

}  // namespace hint_hand
