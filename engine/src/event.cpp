/*
 * Keeps the list of input listeners and passes touches and keys to those whose nodes are in the
 * running scene, front to back. A dispatch takes a retained snapshot from ordered() and checks
 * live() again before each call, because a handler may remove, disable or pause other listeners.
 * While dispatching_ is above zero, removal only marks a listener; purgeRemoved() drops the marked
 * ones when the outermost dispatch ends. A touch goes to one-by-one listeners first, and what they
 * do not swallow goes on to the all-at-once listeners.
 */
#include "qb/event.h"

#include <algorithm>
#include <unordered_map>

#include "qb/director.h"
#include "qb/node.h"

namespace qb {

Vec2 Touch::getLocationInView() const { return Director::getInstance()->convertToUI(loc_); }
Vec2 Touch::getPreviousLocationInView() const { return Director::getInstance()->convertToUI(prev_); }
Vec2 Touch::getStartLocationInView() const { return Director::getInstance()->convertToUI(start_); }

// A start sets all three points, so the first movement is measured from the touch-down point.
// Starting at (10,10) and then moving to (15,10) leaves start_ and prev_ at (10,10).
void Touch::setTouchInfo(Vec2 glLocation, bool isStart) {
  if (isStart) {
    start_ = prev_ = loc_ = glLocation;
  } else {
    prev_ = loc_;
    loc_ = glLocation;
  }
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* l = new EventListenerTouchOneByOne();
  l->autorelease();
  return l;
}
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  auto* l = new EventListenerTouchAllAtOnce();
  l->autorelease();
  return l;
}
EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* l = new EventListenerKeyboard();
  l->autorelease();
  return l;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  // A listener that still has a node is refused, so it cannot be attached to two nodes at once.
  if (!listener || !node || listener->node_) return;
  // The list holds its own reference, given back in removeEventListener(), purgeRemoved() or
  // clear().
  listener->retain();
  listener->node_ = node;
  listener->removed_ = false;
  listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  // The listener is dereferenced only once it has been found in the list, so a null or
  // unregistered pointer does nothing here.
  if (it == listeners_.end() || listener->removed_) return;
  listener->removed_ = true;
  if (dispatching_ == 0) {
    listeners_.erase(it);
    listener->node_ = nullptr;
    listener->release();
  }
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
  // Collected first because removeEventListener() may erase from listeners_, which would break a
  // loop over it.
  std::vector<EventListener*> mine;
  for (EventListener* l : listeners_)
    if (l->node_ == node && !l->removed_) mine.push_back(l);
  for (EventListener* l : mine) {
    removeEventListener(l);
    // Reading l is fine here: during a dispatch the listener was only marked, so the list still
    // holds its reference. Outside one it may already be destroyed.
    if (dispatching_ > 0) l->node_ = nullptr;  // the node is going away; never call into it
  }
}

size_t EventDispatcher::listenerCount() const {
  return static_cast<size_t>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const EventListener* l) { return !l->removed_; }));
}

size_t EventDispatcher::listenerCountForTarget(const Node* node) const {
  return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(), [node](const EventListener* l) {
    return !l->removed_ && l->node_ == node;
  }));
}

std::vector<const Node*> EventDispatcher::listenerNodes() const {
  // A node with two listeners appears twice.
  std::vector<const Node*> out;
  for (const EventListener* l : listeners_)
    if (!l->removed_ && l->node_) out.push_back(l->node_);
  return out;
}

bool EventDispatcher::live(const EventListener* l) const {
  return !l->removed_ && l->enabled_ && l->node_ && !l->node_->isEffectivelyPaused();
}

namespace {

// Nodes in the order touches reach them: the reverse of drawing order.
void hitOrder(Node* n, std::vector<Node*>& out) {
  n->sortAllChildren();
  const auto& kids = n->getChildren();
  // Children with a negative z are drawn behind their parent, so they come after it here. With
  // children A (z -1), B (z 0) and C (z 2) the order is C, B, parent, A. This relies on the
  // children being sorted by rising z.
  size_t firstNonNegative = 0;
  while (firstNonNegative < kids.size() && kids[firstNonNegative]->getLocalZOrder() < 0) ++firstNonNegative;
  for (size_t i = kids.size(); i > firstNonNegative; --i) hitOrder(kids[i - 1], out);
  out.push_back(n);
  for (size_t i = firstNonNegative; i > 0; --i) hitOrder(kids[i - 1], out);
}

}  // namespace

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Kind kind) const {
  std::vector<EventListener*> result;
  Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) return result;
  std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
  // Listeners of one node keep the order in which they were added.
  for (EventListener* l : listeners_)
    if (l->kind_ == kind && live(l)) byNode[l->node_].push_back(l);
  if (byNode.empty()) return result;
  std::vector<Node*> nodes;
  hitOrder(scene, nodes);
  for (Node* n : nodes) {
    auto it = byNode.find(n);
    if (it != byNode.end()) result.insert(result.end(), it->second.begin(), it->second.end());
  }
  // The caller must release each of these. The extra reference keeps a listener alive even if a
  // handler calls clear(), which drops the list's references at once.
  for (EventListener* l : result) l->retain();
  return result;
}

void EventDispatcher::forgetClaims(const std::vector<Touch*>& touches) {
  // Goes through the whole list, not ordered(), so that paused and disabled listeners are reached
  // as well.
  for (EventListener* base : listeners_) {
    if (base->kind_ != EventListener::Kind::TouchOneByOne) continue;
    auto& claimed = static_cast<EventListenerTouchOneByOne*>(base)->claimed_;
    for (const Touch* t : touches) claimed.erase(std::remove(claimed.begin(), claimed.end(), t->getID()), claimed.end());
  }
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
  if (touches.empty()) return;
  const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  if (!enabled_) {
    // The event is dropped, but a finger that is gone must not keep its listener busy.
    if (ending) forgetClaims(touches);
    return;
  }
  ++dispatching_;
  // Touches left for the all-at-once listeners. If fingers 1 and 2 land together and a swallowing
  // listener claims 1, it is busy when 2 comes round, so 2 is offered to the listeners behind it
  // and stays in this list if none of them swallows it.
  std::vector<Touch*> remaining = touches;
  Event event(Event::Type::Touch);
  auto oneByOne = ordered(EventListener::Kind::TouchOneByOne);
  for (Touch* t : touches) {
    const int id = t->getID();
    bool swallowed = false;
    for (EventListener* base : oneByOne) {
      if (swallowed) break;
      auto* l = static_cast<EventListenerTouchOneByOne*>(base);
      if (!live(l)) continue;
      auto claim = std::find(l->claimed_.begin(), l->claimed_.end(), id);
      if (phase == TouchPhase::Began) {
        if (claim != l->claimed_.end()) l->claimed_.erase(claim);  // a stale claim from a lost end
        if (!l->claimed_.empty()) continue;                         // it follows one finger at a time
        if (l->onTouchBegan && l->onTouchBegan(t, &event)) {
          l->claimed_.push_back(id);
          swallowed = l->swallow_;
        }
        continue;
      }
      // Later phases reach only the listener that accepted this finger when it began.
      if (claim == l->claimed_.end()) continue;
      // Dropped before the handler runs, so the listener is already free for another finger by
      // then.
      if (phase != TouchPhase::Moved) l->claimed_.erase(claim);
      const auto& handler = phase == TouchPhase::Moved   ? l->onTouchMoved
                            : phase == TouchPhase::Ended ? l->onTouchEnded
                            : l->onTouchCancelled        ? l->onTouchCancelled
                                                         : l->onTouchEnded;  // cancelled, no handler of its own
      if (handler && !l->removed_) handler(t, &event);
      // A claim swallows in each phase, whether or not there was a handler to call.
      swallowed = l->swallow_;
    }
    if (swallowed) remaining.erase(std::remove(remaining.begin(), remaining.end(), t), remaining.end());
  }
  // Listeners that did not hear the end (paused under a popup, disabled) let go of the finger too.
  if (ending) forgetClaims(touches);
  for (EventListener* l : oneByOne) l->release();

  if (!remaining.empty()) {
    // Ordered only now, so that changes the one-by-one handlers made to the scene or to the
    // listeners count.
    auto allAtOnce = ordered(EventListener::Kind::TouchAllAtOnce);
    for (EventListener* base : allAtOnce) {
      auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
      if (!live(l)) continue;
      const auto& handler = phase == TouchPhase::Began   ? l->onTouchesBegan
                            : phase == TouchPhase::Moved ? l->onTouchesMoved
                            : phase == TouchPhase::Ended ? l->onTouchesEnded
                                                         : l->onTouchesCancelled;
      if (handler) handler(remaining, &event);
    }
    for (EventListener* l : allAtOnce) l->release();
  }
  --dispatching_;
  purgeRemoved();
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
  if (!enabled_) return;
  ++dispatching_;
  Event event(Event::Type::Keyboard);
  auto keyboard = ordered(EventListener::Kind::Keyboard);
  // Keys are not claimed or swallowed: each live listener with a matching handler hears them.
  for (EventListener* base : keyboard) {
    auto* l = static_cast<EventListenerKeyboard*>(base);
    if (!live(l)) continue;
    const auto& handler = pressed ? l->onKeyPressed : l->onKeyReleased;
    if (handler) handler(key, &event);
  }
  for (EventListener* l : keyboard) l->release();
  --dispatching_;
  purgeRemoved();
}

void EventDispatcher::purgeRemoved() {
  // A handler may start a dispatch of its own. Erasing has to wait for the outermost one, since an
  // outer call may still be using marked listeners.
  if (dispatching_ > 0) return;
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    if ((*it)->removed_) {
      (*it)->node_ = nullptr;
      (*it)->release();
      it = listeners_.erase(it);
    } else {
      ++it;
    }
  }
}

void EventDispatcher::clear() {
  for (EventListener* l : listeners_) {
    // Someone else may still hold the listener; without a node it fails live() and can be added
    // again.
    l->node_ = nullptr;
    l->release();
  }
  listeners_.clear();
}

}  // namespace qb
