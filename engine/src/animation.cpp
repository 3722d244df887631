/*
 * Plays a list of picture files on a sprite over an interval. update() turns progress from 0 to 1
 * into a frame index and changes the sprite's texture only when that index changes.
 * startWithTarget() has to come first: it records the texture and rectangle that stop() puts back
 * when the animation asks for it.
 */
#include "qb/animation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "qb/log.h"
#include "qb/sprite.h"

namespace qb {

Animation* Animation::create() {
  auto* a = new (std::nothrow) Animation();
  if (a) a->autorelease();
  return a;
}

Animation* Animation::create(const std::vector<std::string>& files, float delay, unsigned loops) {
  Animation* a = create();
  if (!a) return nullptr;
  a->frames_ = files;
  a->setDelayPerUnit(delay);
  a->setLoops(loops);
  return a;
}

Animate* Animate::create(Animation* animation) {
  if (!animation) return nullptr;
  auto* a = new (std::nothrow) Animate();
  if (!a) return nullptr;
  a->animation_.reset(animation);
  a->initWithDuration(animation->getDuration());
  a->autorelease();
  return a;
}

Animate* Animate::clone() const {
  // The clone shares the frame list: an Animation is not changed while it plays.
  return create(animation_.get());
}

Animate* Animate::reverse() const {
  // The frames are copied in reverse order into a new Animation, so the one being reversed keeps
  // its own order.
  std::vector<std::string> frames(animation_->getFrames().rbegin(), animation_->getFrames().rend());
  Animation* back = Animation::create(frames, animation_->getDelayPerUnit(), animation_->getLoops());
  if (!back) return nullptr;
  back->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
  return create(back);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No frame has index -1, so the first update() sets a texture even when a run starts again on
  // the same frame.
  current_ = -1;
  auto* sprite = dynamic_cast<Sprite*>(target);
  if (!sprite) {
    logOnce("animate-target", "Animate runs on a node that is no sprite; it shows nothing");
    original_.reset();
    return;
  }
  original_.reset(sprite->getTexture());
  originalRect_ = sprite->getTextureRect();
  // The first frame shows at once.
  update(0);
}

void Animate::update(double t) {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  const auto& frames = animation_->getFrames();
  if (!sprite || frames.empty()) return;
  const size_t n = frames.size();
  // A loop count of 0 plays once, like 1.
  const double total = double(n) * std::max(1u, animation_->getLoops());
  // Frame k of the whole run shows from k / total; the end shows the last frame.
  const double k = std::floor(std::clamp(t, 0.0, 1.0) * total);
  // At t = 1 the floor gives total itself, one past the end. With 3 frames and 2 loops total is 6:
  // t = 0.5 gives step 3, frame 0 of the second loop; t = 1 gives 6, held to 5, frame 2.
  const size_t step = std::min(size_t(k), size_t(total) - 1);
  const int index = int(step % n);
  if (index == current_) return;
  current_ = index;
  sprite->setTexture(frames[size_t(index)]);
}

void Animate::stop() {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  if (sprite && animation_->getRestoreOriginalFrame()) {
    sprite->setTexture(original_.get());
    if (original_) sprite->setTextureRect(originalRect_);
  }
  ActionInterval::stop();
}

}  // namespace qb
