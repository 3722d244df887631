/*
 * Implements the concrete actions: moves, jumps, scales, turns, fades, blinks, composites,
 * instants and easing curves. Simple intervals record the node's state in startWithTarget() and
 * compute each frame from that state and a fraction t, so frames don't accumulate error.
 * Composites retain their children and pass start, update and stop on to them, turning their own t
 * into each child's fraction. Easing wraps one interval and bends t before forwarding it. Start
 * must come before update, and flags for running children keep stop() from reaching a child that
 * has already ended.
 */
#include "qb/actions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qb/node.h"

namespace qb {
namespace {

// Linear interpolation that lands exactly on `to` at t = 1 (eased t outside 0..1 extrapolates).
float lerp(float from, float to, double t) {
  if (t == 1.0) return to;
  // Widening to double before subtracting keeps the difference from being rounded to float first.
  return static_cast<float>(from + (static_cast<double>(to) - from) * t);
}

// Rounds to the nearest byte and saturates, since an overshooting ease can push a channel out of
// range: -3 gives 0 and 254.6 gives 255.
uint8_t clampByte(double v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 255) return 255;
  return static_cast<uint8_t>(std::lround(v));
}

// Going from 0 to 255 at t = 0.5 gives 127.5, which rounds to 128.
uint8_t lerpByte(uint8_t from, uint8_t to, double t) {
  if (t == 1.0) return to;
  return clampByte(from + (static_cast<double>(to) - from) * t);
}

// The overload for whole numbers given by callers, such as 300, which becomes 255.
uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Copies of a child for clone() and reverse(); a user action whose copy is not finite is dropped.
FiniteTimeAction* cloneOf(const FiniteTimeAction* a) { return dynamic_cast<FiniteTimeAction*>(a->clone()); }
FiniteTimeAction* reverseOf(const FiniteTimeAction* a) {
  return dynamic_cast<FiniteTimeAction*>(a->reverse());
}
// These two overloads serve the easing wrappers, whose inner action must be an interval; a copy of
// another type becomes null.
ActionInterval* cloneOf(const ActionInterval* a) { return dynamic_cast<ActionInterval*>(a->clone()); }
ActionInterval* reverseOf(const ActionInterval* a) { return dynamic_cast<ActionInterval*>(a->reverse()); }

// Negative lengths count as 0, so the running totals in Sequence can't go backwards.
double durationOf(const FiniteTimeAction* a) { return std::max(0.0, a->getDuration()); }

}  // namespace

// --- MoveBy / MoveTo ------------------------------------------------------------------------

MoveBy* MoveBy::create(double duration, const Vec2& delta) { return createAndInit<MoveBy>(duration, delta); }

bool MoveBy::init(double duration, const Vec2& delta) {
  delta_ = delta;
  return initWithDuration(duration);
}

// The copy is built from the parameters alone, so it carries no start position or elapsed time.
MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The origin is read when the action starts, not when it is created, so a move inside a Sequence
  // sets off from where the previous step left the node.
  if (target) start_ = target->getPosition();
}

// The position is absolute: from x = 10 with a delta of 20, t = 0.25 gives 15. Whatever else moves
// the node during the action is overwritten at the next update.
void MoveBy::update(double t) {
  if (!target_) return;
  if (t == 1.0) {
    target_->setPosition(start_ + delta_);
    return;
  }
  target_->setPosition(Vec2(static_cast<float>(start_.x + delta_.x * t), static_cast<float>(start_.y + delta_.y * t)));
}

MoveTo* MoveTo::create(double duration, const Vec2& position) { return createAndInit<MoveTo>(duration, position); }

bool MoveTo::init(double duration, const Vec2& position) {
  end_ = position;
  return initWithDuration(duration);
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Must follow the base call, which records start_.
  delta_ = end_ - start_;
}

void MoveTo::update(double t) {
  if (!target_) return;
  // Sets the stored end directly, because start_ plus the float difference could miss it by a
  // rounding error.
  if (t == 1.0) {
    target_->setPosition(end_);
    return;
  }
  MoveBy::update(t);
}

// --- JumpBy / JumpTo ------------------------------------------------------------------------

JumpBy* JumpBy::create(double duration, const Vec2& delta, double height, int jumps) {
  return createAndInit<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(double duration, const Vec2& delta, double height, int jumps) {
  delta_ = delta;
  height_ = height;
  jumps_ = jumps;
  return initWithDuration(duration);
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
// Only the travel is negated; the height keeps its sign, so the hops still rise the same way.
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getPosition();
}

void JumpBy::update(double t) {
  if (!target_) return;
  // Landing is handled apart so that the last position is the plain sum, without the hop
  // arithmetic.
  if (t == 1.0) {
    target_->setPosition(start_ + delta_);
    return;
  }
  // Each hop is the parabola 4h f (1 - f) over its fraction f of the way.
  const double f = jumps_ > 0 ? std::fmod(t * jumps_, 1.0) : 0.0;
  // The arc is added to the straight travel. With height 40 and 2 jumps, t = 0.25 gives f = 0.5
  // and the full 40, while t = 0.5 gives f = 0, back on the line between the hops.
  const double y = height_ * 4.0 * f * (1.0 - f) + delta_.y * t;
  const double x = delta_.x * t;
  target_->setPosition(Vec2(static_cast<float>(start_.x + x), static_cast<float>(start_.y + y)));
}

JumpTo* JumpTo::create(double duration, const Vec2& position, double height, int jumps) {
  return createAndInit<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(double duration, const Vec2& position, double height, int jumps) {
  end_ = position;
  // The delta is unknown until there is a start position, so zero stands in until
  // startWithTarget() computes it.
  return JumpBy::init(duration, Vec2::ZERO, height, jumps);
}

JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  delta_ = end_ - start_;
}

void JumpTo::update(double t) {
  if (!target_) return;
  if (t == 1.0) {
    target_->setPosition(end_);
    return;
  }
  JumpBy::update(t);
}

// --- ScaleTo / ScaleBy ----------------------------------------------------------------------

ScaleTo* ScaleTo::create(double duration, float scale) { return createAndInit<ScaleTo>(duration, scale, scale); }
ScaleTo* ScaleTo::create(double duration, float scaleX, float scaleY) {
  return createAndInit<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(double duration, float scaleX, float scaleY) {
  endX_ = scaleX;
  endY_ = scaleY;
  return initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  // The axes are recorded separately, so a node that is scaled unevenly moves smoothly from its
  // own shape.
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(double t) {
  if (!target_) return;
  target_->setScaleX(lerp(startX_, endX_, t));
  target_->setScaleY(lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(double duration, float factor) { return createAndInit<ScaleBy>(duration, factor, factor); }
ScaleBy* ScaleBy::create(double duration, float factorX, float factorY) {
  return createAndInit<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(double duration, float factorX, float factorY) {
  byX_ = factorX;
  byY_ = factorY;
  return initWithDuration(duration);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, byX_, byY_); }

ScaleBy* ScaleBy::reverse() const {
  // The inverse of a factor 2 is 0.5. A factor of 0 has no inverse and yields 0 rather than
  // dividing by zero.
  return create(duration_, byX_ != 0 ? 1.0f / byX_ : 0.0f, byY_ != 0 ? 1.0f / byY_ : 0.0f);
}

// Turns the factors into absolute ends once the start is known, and ScaleTo's update() does the
// rest: a start of 3 with factor 2 ends at 6. Running the action again multiplies again.
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

// --- RotateTo / RotateBy --------------------------------------------------------------------

RotateTo* RotateTo::create(double duration, float degrees) { return createAndInit<RotateTo>(duration, degrees); }

bool RotateTo::init(double duration, float degrees) {
  end_ = degrees;
  return initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return create(duration_, end_); }

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getRotation();
}

// Interpolates the plain numbers and doesn't look for the shorter way round: from 350 to 10
// degrees the halfway value is 180.
void RotateTo::update(double t) {
  if (target_) target_->setRotation(lerp(start_, end_, t));
}

RotateBy* RotateBy::create(double duration, float degrees) { return createAndInit<RotateBy>(duration, degrees); }

bool RotateBy::init(double duration, float degrees) {
  delta_ = degrees;
  return initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }
RotateBy* RotateBy::reverse() const { return create(duration_, -delta_); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getRotation();
}

// The sum isn't wrapped here: a start of 300 plus 90 ends by setting 390.
void RotateBy::update(double t) {
  if (!target_) return;
  target_->setRotation(t == 1.0 ? start_ + delta_ : static_cast<float>(start_ + delta_ * t));
}

// --- FadeTo / FadeIn / FadeOut / TintTo ------------------------------------------------------

FadeTo* FadeTo::create(double duration, int opacity) { return createAndInit<FadeTo>(duration, opacity); }

bool FadeTo::init(double duration, int opacity) {
  // Out-of-range targets are clamped once here, so update() can end on the stored byte exactly.
  end_ = clampByte(opacity);
  return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return create(duration_, end_); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getOpacity();
}

void FadeTo::update(double t) {
  if (target_) target_->setOpacity(lerpByte(start_, end_, t));
}

// Only the end is fixed at 255: the fade begins at the opacity the node has when the action
// starts, which need not be 0.
FadeIn* FadeIn::create(double duration) { return createAndInit<FadeIn>(duration, 255); }
FadeIn* FadeIn::clone() const { return create(duration_); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(double duration) { return createAndInit<FadeOut>(duration, 0); }
FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(double duration, const Color3B& color) { return createAndInit<TintTo>(duration, color); }
TintTo* TintTo::create(double duration, int r, int g, int b) {
  // Clamping each channel first keeps a value such as 256 from wrapping to 0 in the byte.
  return create(duration, Color3B(clampByte(r), clampByte(g), clampByte(b)));
}

bool TintTo::init(double duration, const Color3B& color) {
  end_ = color;
  return initWithDuration(duration);
}

TintTo* TintTo::clone() const { return create(duration_, end_); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getColor();
}

// Each channel is interpolated and rounded on its own, from the color recorded at the start.
void TintTo::update(double t) {
  if (!target_) return;
  target_->setColor(Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)));
}

// --- Blink / DelayTime ----------------------------------------------------------------------

Blink* Blink::create(double duration, int times) { return createAndInit<Blink>(duration, times); }

bool Blink::init(double duration, int times) {
  times_ = times;
  return initWithDuration(duration);
}

Blink* Blink::clone() const { return create(duration_, times_); }

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) wasVisible_ = target->isVisible();
}

void Blink::update(double t) {
  // A count of zero or less leaves the node alone and keeps the division below from failing.
  if (!target_ || times_ <= 0) return;
  const double slice = 1.0 / times_;
  // Each slice is hidden in its first half and shown in its second. With 2 blinks a slice is 0.5:
  // t = 0.1 hides and t = 0.3 shows. At t = 1 the remainder is 0, which hides the node, so the
  // final state depends on stop().
  target_->setVisible(std::fmod(t, slice) > slice / 2);
}

// Puts back the visibility found at the start, both after a full run and when a parent action is
// stopped early. It comes before the base call because it needs target_.
void Blink::stop() {
  if (target_) target_->setVisible(wasVisible_);
  ActionInterval::stop();
}

DelayTime* DelayTime::create(double duration) { return createAndInit<DelayTime>(duration); }
// Sets a length and nothing else. Spawn::reverse() uses this action as filler before a shorter
// child.
bool DelayTime::init(double duration) { return initWithDuration(duration); }
DelayTime* DelayTime::clone() const { return create(duration_); }

// --- Sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> steps) {
  return create(std::vector<FiniteTimeAction*>(steps));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& steps) { return createAndInit<Sequence>(steps); }

// ends_ holds the running total after each step: lengths 1, 0 and 2 give 1, 1 and 3. Null steps
// are skipped in both vectors, so their indexes stay matched, and the last total is the sequence's
// duration.
bool Sequence::init(const std::vector<FiniteTimeAction*>& steps) {
  double total = 0;
  for (FiniteTimeAction* a : steps) {
    if (!a) continue;
    // Held until the destructor, which releases each step once.
    a->retain();
    steps_.push_back(a);
    total += durationOf(a);
    ends_.push_back(total);
  }
  return initWithDuration(total);
}

Sequence::~Sequence() {
  for (FiniteTimeAction* a : steps_) a->release();
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(steps_.size());
  // A failed copy enters the list as null and init() skips it, so the remaining steps are kept and
  // the duration shrinks accordingly.
  for (const FiniteTimeAction* a : steps_) copies.push_back(cloneOf(a));
  return create(copies);
}

Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(steps_.size());
  // Both the order and each step are reversed, as playing backwards requires.
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) copies.push_back(reverseOf(*it));
  return create(copies);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Rewinding here lets the same sequence run many times, for instance inside a Repeat.
  current_ = 0;
  currentStarted_ = false;
  // The first step is reached as the sequence starts.
  if (!steps_.empty()) {
    steps_[0]->startWithTarget(target);
    currentStarted_ = true;
  }
}

// One call may finish several steps, so a long frame skips none. With ends 1, 1 and 3 and now = 2,
// the first two steps each get their final update and stop, then the third is started and gets (2
// - 1) / (3 - 1) = 0.5.
void Sequence::update(double t) {
  if (!target_) return;
  // At t = 1 the remaining steps all finish, whatever rounding does to now.
  const bool finishing = t >= 1.0;
  const double now = t * duration_;
  while (current_ < steps_.size()) {
    FiniteTimeAction* a = steps_[current_];
    if (!currentStarted_) {
      a->startWithTarget(target_);
      currentStarted_ = true;
    }
    const double end = ends_[current_];
    if (!finishing && now < end) {
      // Still inside this step (it has a length, or `now` could not have reached its end).
      const double from = current_ > 0 ? ends_[current_ - 1] : 0.0;
      a->update(end > from ? (now - from) / (end - from) : 0.0);
      return;
    }
    a->update(1.0);
    a->stop();
    currentStarted_ = false;
    // Progress only goes forward: if an easing curve makes t fall again, finished steps are not
    // reopened.
    ++current_;
  }
}

void Sequence::stop() {
  // After a complete run current_ is past the end and the flag is clear, so the last step isn't
  // stopped twice.
  if (currentStarted_ && current_ < steps_.size()) steps_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

// --- Spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> children) {
  return create(std::vector<FiniteTimeAction*>(children));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& children) { return createAndInit<Spawn>(children); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& children) {
  double longest = 0;
  for (FiniteTimeAction* a : children) {
    if (!a) continue;
    a->retain();
    children_.push_back(a);
    // The group lasts as long as its longest child; shorter ones end earlier, on their own.
    longest = std::max(longest, durationOf(a));
  }
  // One flag per child, set from its start until its final update.
  running_.assign(children_.size(), 0);
  return initWithDuration(longest);
}

Spawn::~Spawn() {
  for (FiniteTimeAction* a : children_) a->release();
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(children_.size());
  for (const FiniteTimeAction* a : children_) copies.push_back(cloneOf(a));
  return create(copies);
}

Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(children_.size());
  for (const FiniteTimeAction* a : children_) {
    FiniteTimeAction* r = reverseOf(a);
    // A child of length 1 in a group of 3 ends at 1 when played forwards, so backwards it must
    // begin at 2. The gap of 2 becomes a delay placed before it.
    const double gap = duration_ - durationOf(a);
    if (r && gap > 0) r = Sequence::create({DelayTime::create(gap), r});
    copies.push_back(r);
  }
  return create(copies);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  for (size_t i = 0; i < children_.size(); ++i) {
    children_[i]->startWithTarget(target);
    running_[i] = 1;
  }
}

// Each child gets its fraction of its own length: in a group of 3, t = 0.2 gives now = 0.6, so a
// child of length 1 gets 0.6.
void Spawn::update(double t) {
  if (!target_) return;
  const bool finishing = t >= 1.0;
  const double now = t * duration_;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!running_[i]) continue;
    FiniteTimeAction* a = children_[i];
    const double d = durationOf(a);
    if (finishing || now >= d) {
      // Cleared before the child's final calls, so a stop() of the group raised from inside them
      // doesn't stop this child a second time.
      running_[i] = 0;
      a->update(1.0);
      a->stop();
    } else {
      a->update(now / d);
    }
  }
}

void Spawn::stop() {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!running_[i]) continue;
    running_[i] = 0;
    children_[i]->stop();
  }
  ActionInterval::stop();
}

// --- Repeat ---------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned times) { return createAndInit<Repeat>(inner, times); }

bool Repeat::init(FiniteTimeAction* inner, unsigned times) {
  // Without an inner action there is nothing to repeat, so init fails and inner_ is left as it
  // was; the destructor tests it for that reason.
  if (!inner) return false;
  inner->retain();
  inner_ = inner;
  times_ = times;
  // In double, 4,294,967,295 passes of any length keep their exact total.
  return initWithDuration(durationOf(inner) * static_cast<double>(times));
}

Repeat::~Repeat() {
  if (inner_) inner_->release();
}

Repeat* Repeat::clone() const {
  FiniteTimeAction* c = cloneOf(inner_);
  // If the inner action can't be copied the result is null, not a repeat without content.
  return c ? create(c, times_) : nullptr;
}

Repeat* Repeat::reverse() const {
  FiniteTimeAction* r = reverseOf(inner_);
  return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  passes_ = 0;
  innerRunning_ = false;
  // With zero passes the inner action is never started, and update() and stop() leave it alone
  // too.
  if (times_ > 0) {
    inner_->startWithTarget(target);
    innerRunning_ = true;
  }
}

bool Repeat::isDone() const {
  // An endless repeat of a zero-length action has a total duration of 0 and would otherwise count
  // as done after its first tick.
  if (times_ == ENDLESS && durationOf(inner_) <= 0) return false;
  return ActionInterval::isDone();
}

// Ends the current pass (starting it first when the pass was reached and passed in one tick).
void Repeat::finishPass() {
  if (!innerRunning_) inner_->startWithTarget(target_);
  innerRunning_ = false;
  inner_->update(1.0);
  inner_->stop();
  ++passes_;
}

// passes_ counts finished passes and whole is how many should be finished by now. For 3 passes of
// length 2, t = 0.75 gives now = 4.5 and whole = 2; those passes are completed and the third gets
// (4.5 - 4) / 2 = 0.25.
void Repeat::update(double t) {
  if (!target_ || times_ == 0) return;
  const double d = durationOf(inner_);
  if (d <= 0) {
    if (times_ == ENDLESS) {
      finishPass();  // one pass per tick, never done
      return;
    }
    while (passes_ < times_ && target_) finishPass();
    return;
  }
  const double now = t * duration_;
  // Starting from times_ means that t = 1 completes every pass, even if the division would round
  // to one fewer.
  uint64_t whole = times_;
  if (t < 1.0) {
    const double k = std::floor(now / d);
    // k is bounded before the conversion, because casting a negative or too large double to an
    // integer is undefined. An easing curve that dips below 0 thus counts as no passes.
    whole = k <= 0 ? 0 : k >= static_cast<double>(times_) ? times_ : static_cast<uint64_t>(k);
  }
  while (passes_ < whole && target_) finishPass();
  // Skipped once all passes are done, so no extra pass is begun at the end.
  if (passes_ < times_ && target_) {
    if (!innerRunning_) {
      inner_->startWithTarget(target_);
      innerRunning_ = true;
    }
    inner_->update((now - static_cast<double>(passes_) * d) / d);
  }
}

void Repeat::stop() {
  // Between passes the flag is clear, and the inner action has already had its stop().
  if (innerRunning_) inner_->stop();
  innerRunning_ = false;
  ActionInterval::stop();
}

// --- RepeatForever --------------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* inner) { return createAndInit<RepeatForever>(inner); }

// No duration is set: this action works from dt in step() and keeps its own clock for the current
// pass.
bool RepeatForever::init(FiniteTimeAction* inner) {
  if (!inner) return false;
  inner->retain();
  inner_ = inner;
  return true;
}

RepeatForever::~RepeatForever() {
  if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const {
  FiniteTimeAction* c = cloneOf(inner_);
  return c ? create(c) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
  FiniteTimeAction* r = reverseOf(inner_);
  return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  passElapsed_ = 0;
  inner_->startWithTarget(target);
  innerRunning_ = true;
}

void RepeatForever::step(double dt) {
  if (!target_) return;
  // After a zero-length pass the inner action is stopped, so it is started again here before it is
  // used.
  if (!innerRunning_) {
    inner_->startWithTarget(target_);
    innerRunning_ = true;
  }
  const double d = durationOf(inner_);
  if (d <= 0) {
    // One pass per tick; the next starts in the next tick.
    innerRunning_ = false;
    inner_->update(1.0);
    inner_->stop();
    return;
  }
  passElapsed_ += dt;
  // A long frame may complete several passes. With length 1, 0.75 elapsed and dt = 0.5, the pass
  // ends at 1.25, the next one starts and gets the remaining 0.25.
  while (passElapsed_ >= d && target_) {
    inner_->update(1.0);
    inner_->stop();
    // Subtracting the length instead of resetting to 0 carries the surplus over, so the rhythm
    // doesn't drift with the frame rate.
    passElapsed_ -= d;
    inner_->startWithTarget(target_);
  }
  inner_->update(passElapsed_ / d);
}

void RepeatForever::stop() {
  if (innerRunning_) inner_->stop();
  innerRunning_ = false;
  Action::stop();
}

// --- instants -------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) { return createAndInit<CallFunc>(std::move(fn)); }

bool CallFunc::init(std::function<void()> fn) {
  fn_ = std::move(fn);
  return true;
}

// The copy gets its own copy of the function object; what a lambda captured by reference or
// pointer is still shared.
CallFunc* CallFunc::clone() const { return create(fn_); }

void CallFunc::update(double) {
  if (!fn_) return;
  RefPtr<CallFunc> keep(this);  // the function may drop the last other reference to this action
  fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return createAndInit<CallFuncN>(std::move(fn)); }

bool CallFuncN::init(std::function<void(Node*)> fn) {
  fn_ = std::move(fn);
  return true;
}

CallFuncN* CallFuncN::clone() const { return create(fn_); }

void CallFuncN::update(double) {
  if (!fn_) return;
  RefPtr<CallFuncN> keep(this);
  // Passes the node the action was started on.
  fn_(target_);
}

Show* Show::create() { return createAndInit<Show>(); }
bool Show::init() { return true; }
Show* Show::clone() const { return create(); }
// Show and Hide are each other's reverse. Neither remembers the earlier visibility, so reversing
// does not restore it.
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(double) {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return createAndInit<Hide>(); }
bool Hide::init() { return true; }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(double) {
  if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& position) { return createAndInit<Place>(position); }

bool Place::init(const Vec2& position) {
  pos_ = position;
  return true;
}

Place* Place::clone() const { return create(pos_); }
void Place::update(double) {
  // Jumps to the position in a single update, without recording where the node was.
  if (target_) target_->setPosition(pos_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAndInit<RemoveSelf>(cleanup); }

bool RemoveSelf::init(bool cleanup) {
  cleanup_ = cleanup;
  return true;
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

void RemoveSelf::update(double) {
  // A node without a parent has nothing to be removed from, so a second removal does nothing.
  if (!target_ || !target_->getParent()) return;
  RefPtr<Node> keep(target_);  // the removal may drop the parent's reference while we still use it
  target_->removeFromParentAndCleanup(cleanup_);
}

// --- easing ---------------------------------------------------------------------------------

bool ActionEase::init(ActionInterval* inner) {
  if (!inner) return false;
  inner->retain();
  inner_ = inner;
  // The wrapper has the inner action's length and keeps the time itself. The inner action is
  // driven by update() only; its step() is not called.
  return initWithDuration(inner->getDuration());
}

ActionEase::~ActionEase() {
  if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The inner action records its start state here, which its update() depends on.
  inner_->startWithTarget(target);
}

void ActionEase::update(double t) {
  // The ends are exact whatever the curve's arithmetic gives there.
  inner_->update(t <= 0.0 ? 0.0 : t >= 1.0 ? 1.0 : ease(t));
}

void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}

namespace {
constexpr double kBackOvershoot = 1.70158;

// Four parabolas with the same curvature, since 7.5625 is 2.75 squared. Each shift centres one on
// its low point and the added constant lifts it so that neighbours meet at 1: at t = 2 / 2.75 the
// second gives 0.25 + 0.75, and at t = 1 the last gives 0.015625 + 0.984375.
double bounceOut(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

template <class E>
E* makeEase(ActionInterval* inner) {
  return createAndInit<E>(inner);
}

template <class E>
E* easeOf(const ActionInterval* inner, bool reversed) {
  // The wrapper is built around a new inner action, so the original and the copy don't share
  // progress. A null copy gives a null result.
  ActionInterval* a = reversed ? reverseOf(inner) : cloneOf(inner);
  return a ? makeEase<E>(a) : nullptr;
}
}  // namespace

EaseBackIn* EaseBackIn::create(ActionInterval* inner) { return makeEase<EaseBackIn>(inner); }
EaseBackIn* EaseBackIn::clone() const { return easeOf<EaseBackIn>(inner_, false); }
// Played backwards, a curve e(t) becomes 1 - e(1 - t), which turns the In form into the Out form.
// So the reverse swaps the wrapper as well as reversing the inner action.
ActionEase* EaseBackIn::reverse() const { return easeOf<EaseBackOut>(inner_, true); }
// Dips below 0 before rising: t = 0.5 gives about -0.088, and the lowest value is about -0.1 near
// t = 0.42. Inner actions therefore receive a negative t and move a little the wrong way first.
double EaseBackIn::ease(double t) const { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }

EaseBackOut* EaseBackOut::create(ActionInterval* inner) { return makeEase<EaseBackOut>(inner); }
EaseBackOut* EaseBackOut::clone() const { return easeOf<EaseBackOut>(inner_, false); }
ActionEase* EaseBackOut::reverse() const { return easeOf<EaseBackIn>(inner_, true); }
// EaseBackIn turned half round: t = 0.5 gives about 1.088, so the inner action overshoots its end
// and then settles back to it.
double EaseBackOut::ease(double t) const {
  const double u = t - 1;
  return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
}

EaseBounceIn* EaseBounceIn::create(ActionInterval* inner) { return makeEase<EaseBounceIn>(inner); }
EaseBounceIn* EaseBounceIn::clone() const { return easeOf<EaseBounceIn>(inner_, false); }
ActionEase* EaseBounceIn::reverse() const { return easeOf<EaseBounceOut>(inner_, true); }
// The Out curve mirrored in time and value: at t = 0.5 bounceOut gives 0.765625, so this gives
// 0.234375.
double EaseBounceIn::ease(double t) const { return 1 - bounceOut(1 - t); }

EaseBounceOut* EaseBounceOut::create(ActionInterval* inner) { return makeEase<EaseBounceOut>(inner); }
EaseBounceOut* EaseBounceOut::clone() const { return easeOf<EaseBounceOut>(inner_, false); }
ActionEase* EaseBounceOut::reverse() const { return easeOf<EaseBounceIn>(inner_, true); }
double EaseBounceOut::ease(double t) const { return bounceOut(t); }

}  // namespace qb
