/*
 * Runs actions on nodes over time. The manager's update() steps the live actions of unpaused
 * targets; an interval's step() turns elapsed time into a fraction and hands it to update(), and
 * an action that reports done is stopped and released. Entries sit in order_ for a stable tick
 * order and in byTarget_ for lookup. Callbacks may add or remove actions in mid-tick, so removals
 * then leave null slots or dead entries that compact() clears afterwards.
 */
#include "qb/action.h"

#include <algorithm>

#include "qb/node.h"

namespace qb {

// --- ActionInterval -----------------------------------------------------------------------

bool ActionInterval::initWithDuration(double d) {
  duration_ = d < 0 ? 0 : d;
  elapsed_ = 0;
  firstTick_ = true;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

void ActionInterval::step(double dt) {
  // The first step already counts its frame: an action run during a frame's input is as far along
  // after n ticks as a schedule made at the same moment.
  firstTick_ = false;
  elapsed_ += dt;
  // A 2 s action after 0.5 s gets 0.25. A zero duration goes straight to 1, which also avoids the
  // division.
  double t = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
  update(t);
}

// firstTick_ keeps a zero-length action from counting as done before its first step.
bool ActionInterval::isDone() const { return !firstTick_ && elapsed_ >= duration_; }

// --- ActionInstant ------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(double) {
  update(1.0);
  done_ = true;
}

// --- ActionManager ------------------------------------------------------------------------

ActionManager::Entry* ActionManager::find(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  Entry* e = find(target);
  if (!e) {
    e = new Entry{target, {}, false};
    order_.push_back(e);
    byTarget_[target] = e;
  }
  action->retain();
  e->actions.push_back(action);
  action->startWithTarget(target);
}

// Unlinking the entry first lets an action added for this target meanwhile get a fresh entry.
// Removal releases the actions without calling stop().
void ActionManager::removeAllActionsFromTarget(Node* target) {
  Entry* e = find(target);
  if (!e) return;
  byTarget_.erase(target);
  e->dead = true;
  std::vector<Action*> actions;
  actions.swap(e->actions);  // the dead entry is dropped at the end of the next tick
  for (Action* a : actions)
    if (a) a->release();
}

void ActionManager::removeAction(Action* action) {
  if (!action || !action->getTarget()) return;
  Entry* e = find(action->getTarget());
  if (!e) return;
  auto it = std::find(e->actions.begin(), e->actions.end(), action);
  if (it == e->actions.end()) return;
  *it = nullptr;
  // During a tick the slot stays null, because update() walks the vector by index.
  if (!ticking_) e->actions.erase(it);
  action->release();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  while (Action* a = getActionByTag(tag, target)) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  const Entry* e = find(target);
  if (!e) return nullptr;
  for (Action* a : e->actions)
    if (a && a->getTag() == tag) return a;
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  const Entry* e = find(target);
  if (!e) return 0;
  size_t n = 0;
  for (Action* a : e->actions)
    if (a) ++n;
  return n;
}

size_t ActionManager::totalActions() const {
  size_t n = 0;
  for (const auto& kv : byTarget_) n += getNumberOfRunningActionsInTarget(kv.first);
  return n;
}

void ActionManager::update(double dt) {
  ticking_ = true;
  // Actions and targets added during this tick wait for the next one.
  const size_t targets = order_.size();
  for (size_t i = 0; i < targets; ++i) {
    Entry* e = order_[i];
    if (e->dead || e->target->isEffectivelyPaused()) continue;
    Node* target = e->target;
    // The target and the running action are both held, as a step may drop the last other reference
    // to either.
    target->retain();
    const size_t count = e->actions.size();
    for (size_t j = 0; j < count && !e->dead; ++j) {
      Action* a = e->actions[j];
      if (!a) continue;
      a->retain();
      a->step(dt);
      // The dead flag is tested first because a dead entry's vector has been emptied. The slot
      // comparison then shows whether the step removed its own action, so it isn't released twice.
      if (!e->dead && e->actions[j] == a && a->isDone()) {
        e->actions[j] = nullptr;
        a->stop();
        a->release();  // the manager's reference
      }
      a->release();
    }
    target->release();
  }
  ticking_ = false;
  compact();
}

void ActionManager::compact() {
  // w is the write position: live entries slide down in order, so A, dead, C becomes A, C.
  size_t w = 0;
  for (Entry* e : order_) {
    if (!e->dead) {
      e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
      if (e->actions.empty()) {
        byTarget_.erase(e->target);
        e->dead = true;
      }
    }
    if (e->dead) {
      delete e;
    } else {
      order_[w++] = e;
    }
  }
  order_.resize(w);
}

void ActionManager::clear() {
  std::vector<Entry*> old;
  // The lists are emptied before any release, so code run by a destructor finds no old entries.
  old.swap(order_);
  byTarget_.clear();
  for (Entry* e : old) {
    for (Action* a : e->actions)
      if (a) a->release();
    delete e;
  }
}

}  // namespace qb
