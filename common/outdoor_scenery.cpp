/*
 * Each cloud, bird or tree gets one action sequence wrapped in RepeatForever, so no code here
 * moves a node frame by frame. Clouds and birds take their points from tables that Design maps to
 * the window, and are handed back through the caller's arrays.
 */
#include "common/outdoor_scenery.h"

#include "common/design.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

namespace outdoor_scenery {

const Vec2 kCloudStarts[kClouds + 1] = {{}, {-136, 730}, {-336, 700}, {-636, 680}};
const Vec2 kBirdStarts[kBirds + 1] = {{}, {1174, 610}, {1224, 645}, {1274, 680}};

namespace {

const Vec2 kCloudRestarts[kClouds + 1] = {{}, {-100, 730}, {-150, 700}, {-50, 680}};
const float kCloudSeconds[kClouds + 1] = {0, 20, 25, 30};
const float kCloudScales[kClouds + 1] = {0, 0.8f, 0.7f, 0.6f};

}  // namespace

void add_clouds(Node* parent, Sprite* clouds[kClouds + 1]) {
  const Design d;
  for (int c = 1; c <= kClouds; ++c)
    clouds[c] = add_sprite(parent, "ballon_view_cloud.png", kCloudStarts[c], Placement().scaled(kCloudScales[c]));
  for (int c = 1; c <= kClouds; ++c) {
    // The first pass is faster than the later ones, as its time is the same: cloud 3 covers 2136
    // units from -636 to 1500 in 30 s, then 1550 units from -50.
    clouds[c]->runAction(RepeatForever::create(Sequence::create(
        MoveTo::create(kCloudSeconds[c], d.at(1500, kCloudStarts[c].y)), MoveTo::create(0, d.at(kCloudRestarts[c])),
        nullptr)));
  }
}

void add_birds(Node* parent, SkeletonAnimation* birds[kBirds + 1]) {
  const Design d;
  for (int b = 1; b <= kBirds; ++b) {
    // A draw of 0 gives 0.05 and the largest, 4294967295, gives 0.1. The division is done in
    // double because a float cannot hold every 32-bit value.
    const float w = 0.05f + 0.05f * float(double(Random::randU32()) / 4294967295.0);
    SkeletonAnimation* bird = SkeletonAnimation::createWithJsonFile("Birds.json", "Birds.atlas", 1.0f);
    birds[b] = bird;
    bird->setPosition(d.at(kBirdStarts[b]));
    bird->setToSetupPose();
    bird->clearTracks();
    bird->setScale(d.fx * w, d.fy * w);
    parent->addChild(bird, 0);
    // Drawn once: every pass repeats the same flight, and may restart from another bird's start.
    const int wait = Random::randInt(0, 2);
    // The flight is relative, yet ends left of x 0 from each start: the shortest one from the
    // farthest start gives 1274 - 1350 = -76.
    const int distance = Random::randInt(-1500, -1350);
    const int seconds = Random::randInt(8, 14);
    const int restart = Random::randInt(0, 2);
    bird->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(float(wait)), MoveBy::create(float(seconds), Vec2(float(distance) * d.fx, 0)),
        MoveTo::create(0, d.at(kBirdStarts[restart + 1])), nullptr)));
  }
  for (int b = 1; b <= kBirds; ++b) birds[b]->setAnimation(0, b == 2 ? "Fly_EB" : "Fly", true);
}

void sway(Node* tree) {
  const int wait = Random::randInt(2, 3);
  const int left = Random::randInt(3, 5);
  const int right = Random::randInt(3, 5);
  // The two leans are drawn apart: 5 left and 3 right would leave the tree 2 degrees over. The
  // closing RotateTo 0 keeps that from adding up pass after pass.
  tree->runAction(RepeatForever::create(Sequence::create(DelayTime::create(float(wait)), RotateBy::create(2, float(-left)),
                                                         RotateBy::create(2, float(right)), RotateTo::create(2, 0),
                                                         nullptr)));
}

}  // namespace outdoor_scenery
