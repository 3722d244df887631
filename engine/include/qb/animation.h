// Frame animation from picture files. An Animation lists frames (file names) with one delay per
// frame and a loop count; Animate plays it on a Sprite as a timed action, retexturing the sprite by
// name as each frame comes due (so its content size follows every picture). Frame k of a pass
// shows from k * delay; the last frame stays when the action ends, unless the animation restores
// the original picture. Animate works once, inside Repeat or RepeatForever, and in sequences.
#pragma once

#include <string>
#include <vector>

#include "qb/action.h"
#include "qb/ref.h"
#include "qb/texture.h"

namespace qb {

class Animation : public Ref {
 public:
  static Animation* create();
  // Frames from files, `delay` seconds each, played `loops` times.
  static Animation* create(const std::vector<std::string>& files, float delay, unsigned loops = 1);

  void addSpriteFrameWithFile(const std::string& file) { frames_.push_back(file); }
  const std::vector<std::string>& getFrames() const { return frames_; }
  void setDelayPerUnit(float d) { delay_ = d > 0 ? d : 0; }
  float getDelayPerUnit() const { return delay_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  unsigned getLoops() const { return loops_; }
  // When set, the sprite gets back the picture it had before the animation when it ends.
  void setRestoreOriginalFrame(bool r) { restore_ = r; }
  bool getRestoreOriginalFrame() const { return restore_; }
  // frames x delay x loops.
  double getDuration() const { return double(frames_.size()) * delay_ * loops_; }

 protected:
  Animation() = default;
  ~Animation() override = default;

  std::vector<std::string> frames_;
  float delay_ = 0;
  unsigned loops_ = 1;
  bool restore_ = false;
};

class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  Animate* clone() const override;
  // The frames in the opposite order.
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  Animation* getAnimation() const { return animation_.get(); }
  // The index (into the animation's frames) shown last, or -1 before the first.
  int getCurrentFrameIndex() const { return current_; }

 protected:
  RefPtr<Animation> animation_;
  int current_ = -1;
  RefPtr<Texture2D> original_;
  Rect originalRect_;
};

}  // namespace qb
