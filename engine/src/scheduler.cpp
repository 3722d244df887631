/*
 * Runs timed callbacks, each identified by a target node and a key, as update() advances them.
 * Cancelling only marks an entry dead; update() deletes dead entries after its loop, so a callback
 * can cancel entries, its own included, without upsetting the iteration.
 */
#include "qb/scheduler.h"

#include <algorithm>

#include "qb/node.h"

namespace qb {

Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key) {
  for (Entry* e : entries_)
    if (!e->dead && e->target == target && e->key == key) return e;
  return nullptr;
}

void Scheduler::schedule(const Callback& cb, Node* target, float interval, unsigned repeat, float delay,
                         const std::string& key) {
  if (!cb || !target) return;
  Entry* e = find(target, key);
  if (!e) {
    e = new Entry();
    e->target = target;
    e->key = key;
    entries_.push_back(e);
  }
  // Scheduling a pending key again replaces it: new callback, new timing, countdown from zero.
  e->cb = cb;
  e->interval = interval < 0 ? 0 : interval;
  // Counts the runs after the first: 2 makes the callback fire three times.
  e->repeat = repeat;
  e->delay = delay < 0 ? 0 : delay;
  e->elapsed = 0;
  e->first = true;
  e->dead = false;
  e->serial = nextSerial_++;
}

void Scheduler::unschedule(const std::string& key, const Node* target) {
  if (Entry* e = find(target, key)) e->dead = true;
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
  for (Entry* e : entries_)
    if (e->target == target) e->dead = true;
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
  for (const Entry* e : entries_)
    if (!e->dead && e->target == target && e->key == key) return true;
  return false;
}

size_t Scheduler::count() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry* e) { return !e->dead; }));
}

void Scheduler::update(float dt) {
  ticking_ = true;
  // Entries scheduled during this tick wait for the next one.
  const size_t n = entries_.size();
  // Goes by index because a callback that schedules may make entries_ reallocate.
  for (size_t i = 0; i < n; ++i) {
    Entry* e = entries_[i];
    if (e->dead || e->target->isEffectivelyPaused()) continue;
    e->elapsed += dt;
    // A positive delay replaces the interval for the first run only: delay 2 and interval 0.5 fire
    // at 2, then 0.5 later.
    const float due = e->first ? (e->delay > 0 ? e->delay : e->interval) : e->interval;
    // The tolerance lets a sum that rounding left just short count as due.
    if (e->elapsed + 1e-7 < due) continue;
    const float passed = static_cast<float>(e->elapsed);
    // Overshoot is handed to the callback, not carried over: 1.2 passed on an interval of 1 still
    // starts the next wait from zero.
    e->elapsed = 0;
    e->first = false;
    const uint64_t serial = e->serial;
    const bool last = e->repeat == 0;
    if (!last && e->repeat != REPEAT_FOREVER) --e->repeat;
    // Marked before the call, so a callback that schedules the same key again gets a fresh entry
    // that survives the clean-up.
    if (last) e->dead = true;
    Callback cb = e->cb;  // the callback may reschedule or unschedule its own entry
    Node* target = e->target;
    // Keeps the target alive until the callback returns, even if the callback drops the last other
    // reference.
    target->retain();
    cb(passed);
    target->release();
    (void)serial;
  }
  ticking_ = false;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](Entry* e) {
                                  if (!e->dead) return false;
                                  delete e;
                                  return true;
                                }),
                 entries_.end());
}

void Scheduler::clear() {
  for (Entry* e : entries_) delete e;
  entries_.clear();
}

}  // namespace qb
