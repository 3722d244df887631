// The scene-graph node. Children draw in order of local z, then of adding (negative z before the
// parent's own content); z can change at any time and re-sorts. Position, anchor, rotation (degrees,
// clockwise), separate x/y scale (negative mirrors), visibility, opacity (a byte, game state),
// colour tint and content size make its transform and box. The box is the axis-aligned box in the
// parent's space of the transformed content rect; at scale 0 it is empty and contains nothing;
// invisible nodes keep theirs. A node ticks (actions, schedules, listeners) only while it is on the
// stage and neither it, an ancestor nor its covered scene is paused.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "qb/ref.h"
#include "qb/types.h"

namespace qb {

class Action;
class Renderer;
class Scene;
class Touch;

// Schedule callbacks receive the elapsed time since their last call (or the delay).
using ScheduleCallback = std::function<void(float)>;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;
  static Node* create();
  virtual bool init();

  // --- tree -------------------------------------------------------------------------------
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  Node* getParent() const { return parent_; }
  const std::vector<Node*>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // Removal with cleanup stops the node's actions and schedules (recursively); without, they
  // survive a reparent. Safe while the tree is walked, an action ticks or an event is dispatched.
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeAllChildrenWithCleanup(bool cleanup);
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return z_; }
  void reorderChild(Node* child, int z) { if (child) child->setLocalZOrder(z); }
  Scene* getScene() const;  // the scene this node is under, or null

  // --- identity ---------------------------------------------------------------------------
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& n) { name_ = n; }
  const std::string& getName() const { return name_; }

  // --- geometry ---------------------------------------------------------------------------
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return pos_; }
  void setPositionX(float x) { setPosition(Vec2(x, pos_.y)); }
  void setPositionY(float y) { setPosition(Vec2(pos_.x, y)); }
  float getPositionX() const { return pos_.x; }
  float getPositionY() const { return pos_.y; }
  virtual void setAnchorPoint(const Vec2& a);
  const Vec2& getAnchorPoint() const { return anchor_; }
  // When set, the position places the lower-left corner; scale and rotation still pivot on the anchor.
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  virtual void setRotation(float degrees);
  float getRotation() const { return rotation_; }
  virtual void setScale(float s);
  void setScale(float sx, float sy);
  virtual void setScaleX(float sx);
  virtual void setScaleY(float sy);
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  virtual void setContentSize(const Size& s);
  const Size& getContentSize() const { return contentSize_; }
  virtual Rect getBoundingBox() const;

  // Transforms: local -> parent, local -> world (the scene), and their inverses.
  Affine getNodeToParentTransform() const;
  Affine getNodeToWorldTransform() const;
  Affine getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& world) const;
  Vec2 convertToWorldSpace(const Vec2& local) const;
  Vec2 convertToNodeSpaceAR(const Vec2& world) const;  // relative to the anchor point
  Vec2 convertToWorldSpaceAR(const Vec2& local) const;
  Vec2 convertTouchToNodeSpace(const Touch* t) const;

  // --- appearance -------------------------------------------------------------------------
  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(const Color3B& c) { color_ = c; }
  const Color3B& getColor() const { return color_; }
  // When on, this node's children are drawn with its opacity multiplied in (off by default).
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }

  // --- actions ----------------------------------------------------------------------------
  // Runs `a` on this node (several run side by side; the later-added wins a conflict in a tick).
  Action* runAction(Action* a);
  void stopAllActions();  // discards without calling stop()
  void stopAction(Action* a);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  // Actions that have not finished: an action counts until the tick in which it finishes.
  size_t getNumberOfRunningActions() const;

  // --- scheduling -------------------------------------------------------------------------
  // One entry per (node, key): scheduling a pending key again replaces it and restarts its countdown.
  void schedule(const ScheduleCallback& cb, const std::string& key);                   // every frame
  void schedule(const ScheduleCallback& cb, float interval, const std::string& key);   // repeat forever
  void schedule(const ScheduleCallback& cb, float interval, unsigned repeat, float delay, const std::string& key);
  void scheduleOnce(const ScheduleCallback& cb, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();
  // Member-function forms; the key is made from the member pointer.
  template <class T>
  void schedule(void (T::*m)(float)) { schedule(bind(m), memberKey(m)); }
  template <class T>
  void schedule(void (T::*m)(float), float interval) { schedule(bind(m), interval, memberKey(m)); }
  template <class T>
  void schedule(void (T::*m)(float), float interval, unsigned repeat, float delay) {
    schedule(bind(m), interval, repeat, delay, memberKey(m));
  }
  template <class T>
  void scheduleOnce(void (T::*m)(float), float delay) { scheduleOnce(bind(m), delay, memberKey(m)); }
  template <class T>
  void unschedule(void (T::*m)(float)) { unschedule(memberKey(m)); }
  template <class T>
  bool isScheduled(void (T::*m)(float)) const { return isScheduled(memberKey(m)); }
  // Calls update(dt) every frame.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) {}

  // --- life cycle -------------------------------------------------------------------------
  virtual void onEnter();
  virtual void onExit();
  bool isRunning() const { return running_; }
  // Stops actions and schedules of this node and its subtree.
  virtual void cleanup();
  void pause();   // this node's own actions, schedules and listeners
  void resume();
  bool isPausedSelf() const { return pausedSelf_; }
  // True when nothing of this node ticks now: off stage, paused, or under a paused or covered node.
  bool isEffectivelyPaused() const;

  // --- drawing ----------------------------------------------------------------------------
  // Draws this node and its children with `parentTransform` (to target space) and the inherited
  // opacity and colour; invisible nodes draw nothing.
  virtual void visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity = 255,
                     Color3B parentColor = Color3B::WHITE);
  // Draws this node's own content with its full transform.
  virtual void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) {}
  // Sorts children by (z, order of arrival) if needed; called before every walk.
  void sortAllChildren();

  // The class name scripts and traces use: the dynamic type's name without a namespace.
  virtual std::string className() const;

  // Whether `n` is a node that exists now (not yet destroyed), and how many exist: stress runs check
  // that nothing refers to a released node.
  static bool isAlive(const Node* n);
  static size_t aliveCount();

 public:
  Node();
  ~Node() override;

 protected:

  template <class T>
  ScheduleCallback bind(void (T::*m)(float)) {
    T* self = static_cast<T*>(this);
    return [self, m](float dt) { (self->*m)(dt); };
  }
  template <class T>
  static std::string memberKey(void (T::*m)(float)) {
    char bytes[sizeof(m)];
    std::memcpy(bytes, &m, sizeof(m));
    std::string key = typeid(T).name();
    key += '#';
    key.append(bytes, sizeof(m));
    return key;
  }

  void setParent(Node* p) { parent_ = p; }
  void insertChild(Node* child, int z);
  // Opacity and colour a child inherits from this node when it draws.
  uint8_t childOpacity(uint8_t mine) const { return cascadeOpacity_ ? mine : 255; }

  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  bool childrenDirty_ = false;
  int z_ = 0;
  unsigned orderOfArrival_ = 0;
  int tag_ = INVALID_TAG;
  std::string name_;
  Vec2 pos_;
  Vec2 anchor_;
  bool ignoreAnchor_ = false;
  float rotation_ = 0;
  float scaleX_ = 1, scaleY_ = 1;
  Size contentSize_;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_ = Color3B::WHITE;
  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;
  bool running_ = false;
  bool pausedSelf_ = false;
};

}  // namespace qb
