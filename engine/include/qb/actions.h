// The concrete actions: moves, scales, rotations, fades, tints, jumps, blink, delay, the composites
// (Sequence, Spawn, Repeat, RepeatForever), the instants (CallFunc, Show, Hide, Place, RemoveSelf)
// and the easings. Every `create` returns an autoreleased action (null only when given no inner
// action); clone() and reverse() return new autoreleased actions.
//
// Rules they keep:
// - Each tick an action applies an absolute value through the node's setters, so several actions on
//   one node run side by side and the later-added one wins a conflict. "By" actions act relative to
//   the values captured when the step starts (start + delta * t, never accumulated deltas).
// - "To" actions (and a jump's end) land exactly on their target at t = 1; eased overshoot (t
//   outside 0..1) is applied as is, bytes (opacity, colour) are rounded and clamped to 0..255.
// - RotateTo turns linearly from the current angle, without normalising to the shortest turn.
// - Composites start a child when it is reached (a sequence's first step and a spawn's children
//   when the composite starts), and stop() each child when it ends: a sequence before starting the
//   next step, a spawn at each child's own end, a repeat at the end of every pass before restarting
//   the inner action. Steps of 0 s finish in the tick that reaches them, in order.
// - Repeat's count is unsigned: -1 is 4,294,967,295 passes, its duration is kept as a double. A
//   zero-length inner action repeats all its passes in one tick, except with that endless count,
//   where it runs one pass per tick and never finishes (as RepeatForever does with it).
// - Composites drive their children through update(t), never step(); an easing must wrap a plain
//   interval action (a sequence under an overshooting easing would finish early).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

#include "qb/action.h"
#include "qb/types.h"

namespace qb {

// --- moves ----------------------------------------------------------------------------------

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(double duration, const Vec2& delta);
  bool init(double duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  Vec2 delta_;
  Vec2 start_;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(double duration, const Vec2& position);
  bool init(double duration, const Vec2& position);
  MoveTo* clone() const override;
  MoveTo* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  Vec2 end_;
};

// A parabolic hop: `jumps` arcs of `height` (negative hops downwards, 0 slides) while moving by
// `delta`. Fewer than one jump means no arc.
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(double duration, const Vec2& delta, double height, int jumps);
  bool init(double duration, const Vec2& delta, double height, int jumps);
  JumpBy* clone() const override;
  JumpBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  Vec2 delta_;
  double height_ = 0;
  int jumps_ = 0;
  Vec2 start_;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(double duration, const Vec2& position, double height, int jumps);
  bool init(double duration, const Vec2& position, double height, int jumps);
  JumpTo* clone() const override;
  JumpTo* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  Vec2 end_;
};

// --- scale and rotation --------------------------------------------------------------------

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(double duration, float scale);
  static ScaleTo* create(double duration, float scaleX, float scaleY);
  bool init(double duration, float scaleX, float scaleY);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  float endX_ = 1, endY_ = 1;
  float startX_ = 1, startY_ = 1;
};

// Multiplies the scale at its start by the factors. Its reverse divides (a zero factor reverses
// to itself).
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(double duration, float factor);
  static ScaleBy* create(double duration, float factorX, float factorY);
  bool init(double duration, float factorX, float factorY);
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;

 protected:
  float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(double duration, float degrees);
  bool init(double duration, float degrees);
  RotateTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  float end_ = 0;
  float start_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(double duration, float degrees);
  bool init(double duration, float degrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  float delta_ = 0;
  float start_ = 0;
};

// --- opacity and colour --------------------------------------------------------------------

// Opacity values are clamped to 0..255.
class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(double duration, int opacity);
  bool init(double duration, int opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;
  uint8_t getTargetOpacity() const { return end_; }

 protected:
  uint8_t end_ = 255;
  uint8_t start_ = 255;
};

class FadeIn : public FadeTo {  // to 255; reverses to FadeOut
 public:
  static FadeIn* create(double duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {  // to 0; reverses to FadeIn
 public:
  static FadeOut* create(double duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
};

// Colour values are clamped to 0..255.
class TintTo : public ActionInterval {
 public:
  static TintTo* create(double duration, const Color3B& color);
  static TintTo* create(double duration, int r, int g, int b);
  bool init(double duration, const Color3B& color);
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;

 protected:
  Color3B end_;
  Color3B start_;
};

// Toggles visibility `times` times over its duration (each blink: hidden the first half, shown the
// second) and restores the visibility it started with when it stops normally.
class Blink : public ActionInterval {
 public:
  static Blink* create(double duration, int times);
  bool init(double duration, int times);
  Blink* clone() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;

 protected:
  int times_ = 0;
  bool wasVisible_ = true;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(double duration);
  bool init(double duration);
  DelayTime* clone() const override;
  void update(double) override {}
};

// --- composites -----------------------------------------------------------------------------

// Runs its steps one after another; null steps are skipped. Its duration is the sum of theirs.
class Sequence : public ActionInterval {
 public:
  // Sequence::create(a, b, c, nullptr): the list ends at the first null.
  template <class... More>
  static Sequence* create(FiniteTimeAction* first, More... more) {
    FiniteTimeAction* list[] = {first, more...};
    std::vector<FiniteTimeAction*> steps;
    for (FiniteTimeAction* a : list) {
      if (!a) break;
      steps.push_back(a);
    }
    return create(steps);
  }
  static Sequence* create(std::initializer_list<FiniteTimeAction*> steps);
  static Sequence* create(const std::vector<FiniteTimeAction*>& steps);
  bool init(const std::vector<FiniteTimeAction*>& steps);
  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  const std::vector<FiniteTimeAction*>& getSteps() const { return steps_; }

  ~Sequence() override;

 protected:
  std::vector<FiniteTimeAction*> steps_;  // retained
  std::vector<double> ends_;              // each step's end time from the sequence's start
  size_t current_ = 0;
  bool currentStarted_ = false;
};

// Runs its children together; it lasts as long as the longest, and each shorter child stops at its
// own end. Null children are skipped.
class Spawn : public ActionInterval {
 public:
  // Spawn::create(a, b, nullptr): the list ends at the first null.
  template <class... More>
  static Spawn* create(FiniteTimeAction* first, More... more) {
    FiniteTimeAction* list[] = {first, more...};
    std::vector<FiniteTimeAction*> children;
    for (FiniteTimeAction* a : list) {
      if (!a) break;
      children.push_back(a);
    }
    return create(children);
  }
  static Spawn* create(std::initializer_list<FiniteTimeAction*> children);
  static Spawn* create(const std::vector<FiniteTimeAction*>& children);
  bool init(const std::vector<FiniteTimeAction*>& children);
  Spawn* clone() const override;
  // Each child reversed, the shorter ones delayed so that they end together.
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  const std::vector<FiniteTimeAction*>& getChildren() const { return children_; }

  ~Spawn() override;

 protected:
  std::vector<FiniteTimeAction*> children_;  // retained
  std::vector<char> running_;                // started and not yet stopped
};

// Runs its inner action `times` times, restarting it (start ... stop) on every pass.
class Repeat : public ActionInterval {
 public:
  static constexpr unsigned ENDLESS = std::numeric_limits<unsigned>::max();
  // Null when `inner` is null.
  static Repeat* create(FiniteTimeAction* inner, unsigned times);
  bool init(FiniteTimeAction* inner, unsigned times);
  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  bool isDone() const override;
  FiniteTimeAction* getInnerAction() const { return inner_; }
  unsigned getTimes() const { return times_; }
  uint64_t getPassesDone() const { return passes_; }

  ~Repeat() override;

 protected:
  void finishPass();
  FiniteTimeAction* inner_ = nullptr;  // retained
  unsigned times_ = 0;
  uint64_t passes_ = 0;  // passes finished since the start
  bool innerRunning_ = false;
};

// Runs its inner action again and again, restarting it on every pass; it never finishes, so it has
// no duration and cannot be a step of a sequence or spawn. A zero-length inner action runs one pass
// per tick.
class RepeatForever : public Action {
 public:
  // Null when `inner` is null.
  static RepeatForever* create(FiniteTimeAction* inner);
  bool init(FiniteTimeAction* inner);
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  void stop() override;
  bool isDone() const override { return false; }
  FiniteTimeAction* getInnerAction() const { return inner_; }

  ~RepeatForever() override;

 protected:
  FiniteTimeAction* inner_ = nullptr;  // retained
  double passElapsed_ = 0;
  bool innerRunning_ = false;
};

// --- instants -------------------------------------------------------------------------------

// Calls a function when reached. The function may remove the node or stop its actions.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  bool init(std::function<void()> fn);
  CallFunc* clone() const override;
  void update(double) override;

 protected:
  std::function<void()> fn_;
};

// Calls a function with the node it runs on.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  bool init(std::function<void(Node*)> fn);
  CallFuncN* clone() const override;
  void update(double) override;

 protected:
  std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  bool init();
  Show* clone() const override;
  ActionInstant* reverse() const override;  // a Hide
  void update(double) override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  bool init();
  Hide* clone() const override;
  ActionInstant* reverse() const override;  // a Show
  void update(double) override;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  bool init(const Vec2& position);
  Place* clone() const override;
  void update(double) override;

 protected:
  Vec2 pos_;
};

// Removes the node from its parent (with cleanup by default, which discards its actions).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  bool init(bool cleanup);
  RemoveSelf* clone() const override;
  void update(double) override;

 protected:
  bool cleanup_ = true;
};

// --- easing ---------------------------------------------------------------------------------

// Wraps an interval action and feeds it eased progress. Every easing maps 0 to 0 and 1 to 1
// exactly; back easings overshoot in between.
class ActionEase : public ActionInterval {
 public:
  bool init(ActionInterval* inner);
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;
  ActionInterval* getInnerAction() const { return inner_; }
  // The eased progress for t in 0..1.
  virtual double ease(double t) const = 0;

  ~ActionEase() override;

 protected:
  ActionInterval* inner_ = nullptr;  // retained
};

class EaseBackIn : public ActionEase {
 public:
  static EaseBackIn* create(ActionInterval* inner);  // null when `inner` is null
  EaseBackIn* clone() const override;
  ActionEase* reverse() const override;  // EaseBackOut of the inner reverse
  double ease(double t) const override;
};

class EaseBackOut : public ActionEase {
 public:
  static EaseBackOut* create(ActionInterval* inner);
  EaseBackOut* clone() const override;
  ActionEase* reverse() const override;  // EaseBackIn of the inner reverse
  double ease(double t) const override;
};

class EaseBounceIn : public ActionEase {
 public:
  static EaseBounceIn* create(ActionInterval* inner);
  EaseBounceIn* clone() const override;
  ActionEase* reverse() const override;  // EaseBounceOut of the inner reverse
  double ease(double t) const override;
};

class EaseBounceOut : public ActionEase {
 public:
  static EaseBounceOut* create(ActionInterval* inner);
  EaseBounceOut* clone() const override;
  ActionEase* reverse() const override;  // EaseBounceIn of the inner reverse
  double ease(double t) const override;
};

}  // namespace qb
