// outdoor_scenery: the sky life of the rooms that stand outdoors. Three clouds ("ballon_view_cloud.png"
// at 0.8, 0.7 and 0.6 of the design scale) drift right to x 1500 over 20, 25 and 30 s, jump back
// to their restart points and drift again; three Spine birds ("Birds.json") at 0.05..0.1 of the
// design scale each wait 0..2 s, fly 1350..1500 design units to the left over 8..14 s and jump to
// one of the three bird starts, for ever ("Fly", "Fly_EB", "Fly"); a swaying tree waits 2 or 3 s,
// leans 3..5 degrees left over 2 s, 3..5 right over 2 s and back upright over 2 s, for ever. Every
// random value of a repeated motion is drawn once, when the motion is built, so each pass repeats
// it. Points are on the design grid; everything is added at z 0.
#pragma once

#include "qb/fwd.h"
#include "qb/types.h"

namespace outdoor_scenery {

constexpr int kClouds = 3, kBirds = 3;
// Indexed from 1 (entry 0 unused).
extern const qb::Vec2 kCloudStarts[kClouds + 1];
extern const qb::Vec2 kBirdStarts[kBirds + 1];

// Adds clouds 1..3 to `parent` at their starts, drifting; `clouds` receives them (entry 0 untouched).
void add_clouds(qb::Node* parent, qb::Sprite* clouds[kClouds + 1]);
// Adds birds 1..3 to `parent` at their starts, flying; `birds` receives them (entry 0 untouched).
void add_birds(qb::Node* parent, qb::SkeletonAnimation* birds[kBirds + 1]);
// Starts the sway on a tree (anchored at its foot by the caller).
void sway(qb::Node* tree);

}  // namespace outdoor_scenery
