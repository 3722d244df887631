// Input: touches, keys and the dispatcher that routes them. One-by-one touch listeners are served in
// scene-graph order (the node drawn on top first; a node's own listener after its children of
// z >= 0 and before those of z < 0); began claims the touch when it returns true, and moved, ended
// and cancelled go to the claimants only; a swallowing claimant stops the walk. All-at-once listeners
// get the touches nobody swallowed.
// A one-by-one listener follows one finger at a time: while a touch it claimed is down, touches that
// begin are not offered to it (it never sees their began, moves or end); other listeners still are.
// A cancelled touch reaches a one-by-one listener's onTouchCancelled, or its onTouchEnded when it has
// none, so that a taken-away finger ends like a lifted one. Key events reach every keyboard listener of the running scene.
// While the dispatcher is disabled (an input freeze) every event is dropped, not queued; a touch
// claimed before the freeze keeps reaching its claimant afterwards, and one that ends during the
// freeze (or while its listener is paused) frees that listener for the next finger. An event whose dispatch has
// begun reaches all its listeners even if one of them freezes input. Listeners of paused or covered
// nodes get nothing; a listener whose node is released is removed with it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "qb/ref.h"
#include "qb/types.h"

namespace qb {

class Node;

class Touch : public Ref {
 public:
  static Touch* create(int id) { Touch* t = new Touch(); t->id_ = id; t->autorelease(); return t; }
  int getID() const { return id_; }
  int getId() const { return id_; }
  // Window (GL) coordinates: lower-left origin, design points.
  Vec2 getLocation() const { return loc_; }
  Vec2 getPreviousLocation() const { return prev_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return loc_ - prev_; }
  // View coordinates: top-left origin.
  Vec2 getLocationInView() const;
  Vec2 getPreviousLocationInView() const;
  Vec2 getStartLocationInView() const;
  // Engine use: records a new location (the old one becomes the previous).
  void setTouchInfo(Vec2 glLocation, bool isStart);

 private:
  Touch() = default;
  int id_ = 0;
  Vec2 loc_, prev_, start_;
};

enum class KeyCode : int {
  KEY_NONE = 0,
  KEY_BACK = 6,  // the Android back key; Escape on a desktop
  KEY_ESCAPE = 6,
  KEY_MENU = 15,
};

class Event {
 public:
  enum class Type { Touch, Keyboard };
  explicit Event(Type t) : type_(t) {}
  Type getType() const { return type_; }
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

 private:
  Type type_;
  bool stopped_ = false;
};

class EventListener : public Ref {
 public:
  enum class Kind { TouchOneByOne, TouchAllAtOnce, Keyboard };
  Kind kind() const { return kind_; }
  Node* getNode() const { return node_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }

 protected:
  explicit EventListener(Kind k) : kind_(k) {}
  friend class EventDispatcher;
  Kind kind_;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool removed_ = false;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  void setSwallowTouches(bool s) { swallow_ = s; }
  bool isSwallowTouches() const { return swallow_; }

 private:
  EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
  friend class EventDispatcher;
  bool swallow_ = false;
  std::vector<int> claimed_;  // touch ids this listener claimed
};

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static EventListenerTouchAllAtOnce* create();
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

 private:
  EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
 public:
  // The listener follows `node`: it is served in the node's scene-graph place, paused with it,
  // and removed when the node is released.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(const Node* node);
  size_t listenerCount() const;
  size_t listenerCountForTarget(const Node* node) const;
  // The nodes that listeners are bound to (stress checks).
  std::vector<const Node*> listenerNodes() const;
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }

  // Dispatches one phase of touches (already carrying their locations) through the running scene.
  void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
  void dispatchKey(KeyCode key, bool pressed);
  void clear();

 private:
  std::vector<EventListener*> ordered(EventListener::Kind kind) const;
  bool live(const EventListener* l) const;
  void forgetClaims(const std::vector<Touch*>& touches);  // every listener lets go of these fingers
  void purgeRemoved();  // drops listeners removed during a dispatch
  std::vector<EventListener*> listeners_;  // retained
  bool enabled_ = true;
  int dispatching_ = 0;
};

}  // namespace qb
