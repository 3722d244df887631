/*
 * Builds a reference-counted tree of nodes and drives it: parents own their children, pass
 * life-cycle calls down to them, and draw them in z order. Adding a child under a running parent
 * starts it at once, while a parent that is not running starts its children from its own onEnter.
 * Reordering only marks the parent dirty, and the sort waits until the next visible visit.
 * Transforms, opacity and colour combine from parent to child during visit. Actions, scheduled
 * callbacks and event listeners are held by the Director's services, keyed by node, so cleanup and
 * the destructor must detach the node from them.
 */
#include "qb/node.h"

#include <algorithm>
#include <cmath>

#include "qb/action.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/event.h"
#include "qb/layer.h"
#include "qb/renderer.h"

#include <unordered_set>

namespace qb {
namespace {
// One counter serves all parents, because only the relative order of two siblings matters when
// their z values tie.
unsigned g_arrival = 0;
std::unordered_set<const Node*>& liveNodes() {
  static auto* live = new std::unordered_set<const Node*>();  // outlives every static node
  return *live;
}
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}  // namespace

Node::Node() { liveNodes().insert(this); }

// Looks the address up without dereferencing it, so a pointer to a destroyed node may be passed.
bool Node::isAlive(const Node* n) { return liveNodes().count(n) != 0; }
size_t Node::aliveCount() { return liveNodes().size(); }

Node::~Node() {
  // Unregistering first makes isAlive report false for this node during the rest of the teardown.
  liveNodes().erase(this);
  for (Node* c : children_) {
    // A child held elsewhere outlives this node, so its back pointer is cleared before the
    // reference taken in insertChild is dropped. Neither onExit nor cleanup is called on the
    // children here.
    c->parent_ = nullptr;
    c->release();
  }
  children_.clear();
  Director* d = Director::getInstance();
  // The services know this node by address, so their entries must go before the memory does. The
  // update callback, for one, captures a raw this.
  d->getActionManager()->removeAllActionsFromTarget(this);
  d->getScheduler()->unscheduleAllForTarget(this);
  d->getEventDispatcher()->removeEventListenersForTarget(this);
}

Node* Node::create() { return createAndInit<Node>(); }

bool Node::init() { return true; }

// --- tree ---------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }

void Node::addChild(Node* child, int localZOrder) { insertChild(child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) return;
  // Set before insertion because insertChild may run the child's onEnter, which can then already
  // read its tag.
  child->tag_ = tag;
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!child) return;
  child->name_ = name;
  insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
  if (!child || child == this) return;
  // A node has one parent at most. Moving it means removing it first, and the caller needs its own
  // reference if the old parent held the last one.
  if (child->parent_) {
    qb::log("addChild: node already has a parent; ignored");
    return;
  }
  child->retain();
  child->parent_ = this;
  child->z_ = z;
  child->orderOfArrival_ = ++g_arrival;
  children_.push_back(child);
  childrenDirty_ = true;
  // Runs last, so the child's onEnter sees its parent, z order and place in the list already set.
  if (running_) child->onEnter();
}

// Returns the first match in the current list order, so with duplicate tags the winner can change
// after a sort.
Node* Node::getChildByTag(int tag) const {
  for (Node* c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool doCleanup) {
  if (!child || child->parent_ != this) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  // The child leaves the list before onExit runs but keeps its parent until later. If onExit
  // removes the node again, that nested call finds nothing here and returns, so the reference is
  // released only once.
  if (it == children_.end()) return;
  children_.erase(it);
  if (child->running_) child->onExit();
  // Without cleanup the node keeps its actions and scheduled callbacks, which suits a node that
  // will be added again.
  if (doCleanup) child->cleanup();
  child->parent_ = nullptr;
  // May destroy the child, so nothing may touch it afterwards.
  child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeChildByName(const std::string& name, bool cleanup) { removeChild(getChildByName(name), cleanup); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  std::vector<Node*> old;
  // Emptying the list first means callbacks see a parent without these children, and changes they
  // make to children_ cannot disturb the loop.
  old.swap(children_);
  for (Node* c : old) {
    if (c->running_) c->onExit();
    if (cleanup) c->cleanup();
    c->parent_ = nullptr;
    c->release();
  }
}

void Node::setLocalZOrder(int z) {
  z_ = z;
  // A fresh arrival number puts the node after siblings of equal z, even if z did not change. With
  // A (arrival 1) and B (arrival 2) both at z 0, calling this on A gives it a higher number and
  // the order becomes B, A.
  orderOfArrival_ = ++g_arrival;
  if (parent_) parent_->childrenDirty_ = true;
}

void Node::sortAllChildren() {
  if (!childrenDirty_) return;
  std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    return a->z_ != b->z_ ? a->z_ < b->z_ : a->orderOfArrival_ < b->orderOfArrival_;
  });
  childrenDirty_ = false;
}

// Climbs to the root and returns null when that root is not a Scene, as in a detached subtree.
Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- geometry -----------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) { pos_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setScale(float s) { scaleX_ = scaleY_ = s; }
void Node::setScale(float sx, float sy) {
  setScaleX(sx);
  setScaleY(sy);
}
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setContentSize(const Size& s) { contentSize_ = s; }

// Scales, then rotates, then shifts so that the anchor lands on the position. With size 100 by 50,
// anchor (0.5, 0.5), scale 2, no rotation and position (200, 100), ap is (50, 25), tx is 200 - 100
// = 100 and ty is 100 - 50 = 50, so local (50, 25) maps to (200, 100).
Affine Node::getNodeToParentTransform() const {
  // Positive rotation turns clockwise on screen (y points up).
  float rad = rotation_ * kDegToRad;
  float cs = rotation_ == 0 ? 1.0f : std::cos(rad);
  float sn = rotation_ == 0 ? 0.0f : std::sin(rad);
  Affine t;
  t.a = cs * scaleX_;
  t.b = -sn * scaleX_;
  t.c = sn * scaleY_;
  t.d = cs * scaleY_;
  Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
  // When the anchor is ignored, the position places the unscaled, unrotated lower-left corner, yet
  // scale and rotation still pivot on the anchor.
  Vec2 p = ignoreAnchor_ ? pos_ + ap : pos_;
  t.tx = p.x - (t.a * ap.x + t.c * ap.y);
  t.ty = p.y - (t.b * ap.x + t.d * ap.y);
  return t;
}

Affine Node::getNodeToWorldTransform() const {
  Affine t = getNodeToParentTransform();
  // Each ancestor multiplies from the left, so the node's own transform applies first and the
  // root's last.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

// Measures from the anchor instead of the lower-left corner: with size 100 by 50 and anchor (0.5,
// 0.5), node-space (60, 30) becomes (10, 5).
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
  Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
  return convertToNodeSpace(world) - ap;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
  Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
  return convertToWorldSpace(local + ap);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* t) const { return t ? convertToNodeSpace(t->getLocation()) : Vec2(); }

// The box is in the parent's space, and one zero scale factor is enough to collapse it.
Rect Node::getBoundingBox() const {
  Affine t = getNodeToParentTransform();
  if (scaleX_ == 0 || scaleY_ == 0) {
    // A node at scale 0 has an empty box at its pivot: it contains nothing and meets nothing.
    Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    return Rect(t.apply(ap), Size::ZERO);
  }
  return transformRect(Rect(Vec2::ZERO, contentSize_), t);
}

// --- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* a) {
  if (!a) return nullptr;
  Director::getInstance()->getActionManager()->addAction(a, this);
  return a;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* a) { Director::getInstance()->getActionManager()->removeAction(a); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) {
  Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
  return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
  return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ---------------------------------------------------------------------------

void Node::schedule(const ScheduleCallback& cb, const std::string& key) {
  Director::getInstance()->getScheduler()->schedule(cb, this, 0, Scheduler::REPEAT_FOREVER, 0, key);
}
void Node::schedule(const ScheduleCallback& cb, float interval, const std::string& key) {
  Director::getInstance()->getScheduler()->schedule(cb, this, interval, Scheduler::REPEAT_FOREVER, 0, key);
}
void Node::schedule(const ScheduleCallback& cb, float interval, unsigned repeat, float delay, const std::string& key) {
  Director::getInstance()->getScheduler()->schedule(cb, this, interval, repeat, delay, key);
}
void Node::scheduleOnce(const ScheduleCallback& cb, float delay, const std::string& key) {
  Director::getInstance()->getScheduler()->schedule(cb, this, 0, 0, delay, key);
}
void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const {
  return Director::getInstance()->getScheduler()->isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

// scheduleUpdate and unscheduleUpdate must share this key, and other callbacks on a node should
// not use it.
static const char* const kUpdateKey = "qb.update";
void Node::scheduleUpdate() {
  schedule([this](float dt) { update(dt); }, kUpdateKey);
}
void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

// --- life cycle ---------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the loop, so a child added during a callback is entered by insertChild at once. The
  // running_ test below then keeps a child from being entered twice.
  running_ = true;
  // Copy: a child's onEnter may add or remove siblings.
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  // Cleared first, so a child added while the others exit is not entered.
  running_ = false;
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& c : kids)
    if (c->parent_ == this && c->running_) c->onExit();
}

// Covers the whole subtree and leaves the tree links alone.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
  for (auto& c : kids) c->cleanup();
}

void Node::pause() { pausedSelf_ = true; }
void Node::resume() { pausedSelf_ = false; }

// A pause on any ancestor counts, as does a covered Scene at the root. A node that is not running
// is paused whatever its flags say.
bool Node::isEffectivelyPaused() const {
  if (!running_) return true;
  for (const Node* n = this; n; n = n->parent_) {
    if (n->pausedSelf_) return true;
    if (!n->parent_) {
      const Scene* s = dynamic_cast<const Scene*>(n);
      if (s && s->isCovered()) return true;
    }
  }
  return false;
}

// --- drawing ------------------------------------------------------------------------------

void Node::visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
  // Hiding a node skips its whole subtree, and its pending sort stays pending.
  if (!visible_) return;
  sortAllChildren();
  Affine t = parentTransform * getNodeToParentTransform();
  // Adding 127 rounds to nearest: 128 * 127 / 255 is 63.75, which gives 64 where plain division
  // would give 63.
  uint8_t op = static_cast<uint8_t>((unsigned(opacity_) * parentOpacity + 127) / 255);
  Color3B col(static_cast<uint8_t>((unsigned(color_.r) * parentColor.r + 127) / 255),
              static_cast<uint8_t>((unsigned(color_.g) * parentColor.g + 127) / 255),
              static_cast<uint8_t>((unsigned(color_.b) * parentColor.b + 127) / 255));
  // Without cascading, children start from full opacity, so the fade of higher ancestors stops
  // here too.
  uint8_t childOp = cascadeOpacity_ ? op : 255;
  Color3B childCol = cascadeColor_ ? col : Color3B::WHITE;
  // Holds the node through the loops in case drawing drops its last outside reference.
  retain();
  size_t i = 0;
  // Children below z 0 are drawn behind this node and the rest in front, with i carrying on
  // between the loops. For z values -1, 0 and 2 the order is -1, the node itself, 0, 2. This split
  // relies on the sort above.
  for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(r, t, childOp, childCol);
  draw(r, t, op, col);
  for (; i < children_.size(); ++i) children_[i]->visit(r, t, childOp, childCol);
  release();
}

}  // namespace qb

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace qb {

std::string Node::className() const {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. On failure the
  // mangled name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
  // Keeps what follows the last "::", so "qb::Node" becomes "Node"; a name without a namespace
  // stays whole.
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace qb
