// Timed actions and the manager that ticks them. Times are doubles so that long repeats (a count
// of -1 is 4,294,967,295 passes) keep their precision. An action starts (captures its start values)
// when it is reached, steps every tick, and has stop() called when it finishes normally; actions
// discarded wholesale (stopAllActions, a removed node, a released scene) are not stopped.
// A zero-length action finishes in the tick that reaches it.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "qb/ref.h"

namespace qb {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;
  virtual Action* clone() const = 0;
  // The reverse action; actions that have none return a clone.
  virtual Action* reverse() const { return clone(); }
  virtual void startWithTarget(Node* target) { target_ = target; }
  virtual void stop() { target_ = nullptr; }
  virtual bool isDone() const { return true; }
  // Advances by dt seconds.
  virtual void step(double dt) {}
  // Applies progress t in 0..1.
  virtual void update(double t) {}
  Node* getTarget() const { return target_; }
  void setTarget(Node* t) { target_ = t; }
  int getTag() const { return tag_; }
  void setTag(int t) { tag_ = t; }

 protected:
  Node* target_ = nullptr;
  int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
 public:
  double getDuration() const { return duration_; }
  void setDuration(double d) { duration_ = d; }

 protected:
  double duration_ = 0;
};

// An action over a duration: step() turns the elapsed time into update(t) with t in 0..1.
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(double d);
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  bool isDone() const override;
  double getElapsed() const { return elapsed_; }

 protected:
  double elapsed_ = 0;
  bool firstTick_ = true;
};

// An action that happens at once: it finishes in the tick that reaches it.
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  bool isDone() const override { return done_; }

 protected:
  bool done_ = false;
};

// Ticks every running action, target by target in the order they first ran something, each
// target's actions in the order they were added (so the later-added wins a conflict).
class ActionManager {
 public:
  void addAction(Action* action, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t totalActions() const;
  void update(double dt);
  void clear();  // drops every action (engine shut-down)

 private:
  struct Entry {
    Node* target;
    std::vector<Action*> actions;  // each retained; null = removed during a tick
    bool dead = false;
  };
  Entry* find(const Node* target) const;
  void compact();
  std::vector<Entry*> order_;                         // targets in the order they first ran something
  std::unordered_map<const Node*, Entry*> byTarget_;
  bool ticking_ = false;
};

}  // namespace qb
