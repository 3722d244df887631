/*
 * Drives the hint hand by resetting its animation track and running delayed actions on it, and
 * picks the piece an arrow should point at. Neither show function stops actions already running,
 * so hide_hint belongs between two hints; otherwise an earlier loop goes on moving the hand.
 */
#include "common/hint_hand.h"

#include "common/Hand_Indication.h"
#include "qb/actions.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

namespace hint_hand {

namespace {
const Vec2 kParking(1e8f, 1e8f);
constexpr int kEndless = -1;
}

void show_hint(SkeletonAnimation* hand, Vec2 point, const std::string& animation, float delay) {
  if (!hand) return;
  hand->setPosition(point);
  // addAnimation queues behind whatever the track holds, so without the clear the new animation
  // would wait for the old one.
  hand->clearTracks();
  hand->addAnimation(0, animation, true);
  hand->runAction(Sequence::create(DelayTime::create(delay), Show::create(), nullptr));
}

void show_one_way_hint(SkeletonAnimation* hand, Vec2 from, Vec2 to, float delay, float pause) {
  if (!hand) return;
  hand->clearTracks();
  hand->addAnimation(0, "Animation_1", true);
  hand->setPosition(from);
  // The jump back comes after Hide, so the return is not seen. With the default pause one pass
  // takes 1.0 + 0.1 = 1.1 s.
  FiniteTimeAction* pass = Sequence::create(Show::create(), MoveTo::create(1.0, to), DelayTime::create(pause),
                                            Hide::create(), Place::create(from), nullptr);
  // The repeat is endless, so the park after it is never reached; a hide stops the loop.
  hand->runAction(Sequence::create(DelayTime::create(delay), Repeat::create(pass, Repeat::ENDLESS), Hide::create(),
                                   Place::create(kParking), nullptr));
}

void hide_hint(SkeletonAnimation* hand) {
  if (!hand) return;
  hand->stopAllActions();
  hand->setVisible(false);
  hand->clearTracks();
}

int first_showing(Sprite* const* pieces, int count) {
  // Entries are used without a null check, so every piece up to the first showing one must exist.
  for (int n = 1; n <= count; ++n)
    if (pieces[n]->getOpacity() > 0) return n;
  return 0;
}

int arrow_at_first_showing(Hand_Indication* hand, Sprite* const* pieces, int count, const Arrow& arrow) {
  const int n = first_showing(pieces, count);
  if (n == 0 || !hand) return n;
  if (arrow.hideFirst) hand->HideArrow();
  const Vec2 point = arrow.points ? arrow.points[n] : pieces[n]->getPosition();
  hand->ArrowHint(point + arrow.offset, arrow.rotation, 0, arrow.scale, kEndless);
  return n;
}

}  // namespace hint_hand
