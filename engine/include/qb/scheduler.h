// Timed callbacks. One entry per (target, key): scheduling a key that is pending again replaces the
// entry and restarts its countdown, never adding a second call. An entry ticks only while its target
// is not effectively paused (so schedules made during set-up count from the moment the scene enters
// the stage, and stop while the scene is covered). A callback may schedule, unschedule or remove
// anything, itself included.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb {

class Node;

class Scheduler {
 public:
  static constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFFu;
  using Callback = std::function<void(float)>;

  // interval 0 = every frame; repeat = extra calls after the first (REPEAT_FOREVER = endless).
  void schedule(const Callback& cb, Node* target, float interval, unsigned repeat, float delay,
                const std::string& key);
  void unschedule(const std::string& key, const Node* target);
  void unscheduleAllForTarget(const Node* target);
  bool isScheduled(const std::string& key, const Node* target) const;
  size_t count() const;
  void update(float dt);
  void clear();

 private:
  struct Entry {
    Node* target;
    std::string key;
    Callback cb;
    float interval;
    unsigned repeat;  // calls left after the next one; REPEAT_FOREVER = endless
    float delay;      // time before the first call
    double elapsed;   // double: long waits made of many frames keep their precision
    bool first;       // the first call is still to come
    bool dead;
    uint64_t serial;  // order of scheduling
  };
  Entry* find(const Node* target, const std::string& key);
  std::vector<Entry*> entries_;
  uint64_t nextSerial_ = 0;
  bool ticking_ = false;
};

}  // namespace qb
