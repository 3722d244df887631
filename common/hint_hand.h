// hint_hand: a scene's own skeleton hint hand ("Hand_Indicat"), as every room and popup that has
// one drives it. show_hint moves it to a point, plays the named animation looping and shows it after
// a delay; show_one_way_hint plays "Animation_1" and, after a delay, repeats without end: show, move
// to `to` in 1.0 s, wait `pause` (0.1 s unless told), hide, jump back to `from`; hide_hint stops its actions, hides it and
// clears its tracks. A null hand is ignored.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

namespace hint_hand {

void show_hint(qb::SkeletonAnimation* hand, qb::Vec2 point, const std::string& animation, float delay);
void show_one_way_hint(qb::SkeletonAnimation* hand, qb::Vec2 from, qb::Vec2 to, float delay, float pause = 0.1f);
void hide_hint(qb::SkeletonAnimation* hand);

}  // namespace hint_hand
