// A scrolling view: its content size is the visible window and its children live in an inner
// container (addChild puts them there) that a drag moves along the scroll direction. The inner
// container is never smaller than the view; its lower-left corner stays between
// (view - inner) and 0 on each axis, beyond that only while a bouncing drag pulls it (it springs
// back on release). A vertical view starts showing the top, a horizontal one the left. Jumps move
// at once; timed scrolls reach the end exactly at their time, at an even speed unless attenuated
// (then slowing down). A drag that moves past a small threshold along the direction scrolls and
// cancels the press of the child widget it started on, so that widget never reports ENDED. What
// the view draws is clipped to its rectangle through the stencil. Touches that begin on the view
// itself are not swallowed (the scene's own handlers still see them); child buttons swallow theirs.
#pragma once

#include <vector>

#include "qb/ui_button.h"

namespace qb {
class ClippingNode;
namespace ui {

class ScrollView : public Widget {
 public:
  enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
  // Points a drag must travel along the direction before it scrolls.
  static constexpr float kDragThreshold = 8.0f;

  static ScrollView* create();
  bool init() override;

  void setDirection(Direction d);
  Direction getDirection() const { return direction_; }

  // The view's size (the visible window).
  void setContentSize(const Size& s) override;
  void setInnerContainerSize(const Size& s);
  const Size& getInnerContainerSize() const;
  Node* getInnerContainer() const { return inner_; }
  void setInnerContainerPosition(const Vec2& p);
  const Vec2& getInnerContainerPosition() const;

  // Children go into the inner container.
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;

  void setBounceEnabled(bool on) { bounce_ = on; }
  bool isBounceEnabled() const { return bounce_; }
  void setInertiaScrollEnabled(bool on) { inertia_ = on; }
  bool isInertiaScrollEnabled() const { return inertia_; }
  void setClippingEnabled(bool on) { clipping_ = on; }
  bool isClippingEnabled() const { return clipping_; }
  void setScrollBarEnabled(bool on) { barEnabled_ = on; }
  bool isScrollBarEnabled() const { return barEnabled_; }
  // 0 hides the bars; they show while the view scrolls.
  void setScrollBarOpacity(uint8_t o) { barOpacity_ = o; }
  uint8_t getScrollBarOpacity() const { return barOpacity_; }
  void setScrollBarColor(const Color3B& c) { barColor_ = c; }

  void jumpToTop();
  void jumpToBottom();
  void jumpToLeft();
  void jumpToRight();
  void scrollToTop(float time, bool attenuated);
  void scrollToBottom(float time, bool attenuated);
  void scrollToLeft(float time, bool attenuated);
  void scrollToRight(float time, bool attenuated);
  bool isAutoScrolling() const { return auto_.active; }
  void stopAutoScroll() { auto_.active = false; }
  // True while a drag is moving the inner container.
  bool isScrolling() const { return dragging_; }

  void update(float dt) override;
  void visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity = 255,
             Color3B parentColor = Color3B::WHITE) override;
  void onEnter() override;
  std::string className() const override { return "ScrollView"; }

 protected:
  ScrollView() = default;
  ~ScrollView() override = default;

  bool onTouchBegan(Touch* t, Event* e) override;
  void onTouchMoved(Touch* t, Event* e) override;
  void onTouchEnded(Touch* t, Event* e) override;
  void onTouchCancelled(Touch* t, Event* e) override;
  void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* t) override;
  bool clipContains(const Vec2& world) const override;

  void beginDrag(Touch* t, Widget* source);
  void moveDrag(Touch* t, Widget* source);
  void endDrag(Touch* t, Widget* source);
  // The lowest and highest positions of the inner container's lower-left corner.
  Vec2 minPosition() const;
  Vec2 maxPosition() const { return Vec2::ZERO; }
  Vec2 clampPosition(Vec2 p) const;
  void resize(const Size& oldView, const Size& oldInner, const Size& wanted);
  void jumpTo(Vec2 p);
  bool movesX() const { return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH; }
  bool movesY() const { return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH; }
  void startAutoScroll(Vec2 target, float time, bool attenuated);
  void drawBars(Renderer& r, const Affine& t, uint8_t opacity);

  ClippingNode* clipper_ = nullptr;  // child of this view; clips to the view's rectangle
  RefPtr<Node> clipStencil_;         // a solid rectangle of the view's size
  Node* inner_ = nullptr;            // child of the clipper
  Direction direction_ = Direction::VERTICAL;
  bool bounce_ = false;
  bool inertia_ = true;
  bool clipping_ = true;
  bool barEnabled_ = true;
  uint8_t barOpacity_ = 100;
  Color3B barColor_{52, 65, 87};
  float barShowTime_ = 0;  // seconds left before the bars hide

  // The drag in progress: which touch, handed from which widget (this view or a child).
  bool tracking_ = false;
  bool dragging_ = false;
  int dragTouch_ = -1;
  uint64_t dragFrame_ = 0;  // the frame the drag's touch began in
  Widget* dragSource_ = nullptr;
  Vec2 dragStart_;  // world point of the press
  Vec2 velocity_;   // local points per second while coasting
  double lastMoveTime_ = 0;
  struct MoveSample {
    double time;
    Vec2 delta;
  };
  std::vector<MoveSample> samples_;  // the drag's recent moves

  struct AutoScroll {
    bool active = false;
    bool attenuated = false;
    Vec2 from, to;
    double time = 0, elapsed = 0;  // double: frame times add up without falling short of the end
  } auto_;
  bool coasting_ = false;  // moving on by inertia after a release
};

}  // namespace ui
}  // namespace qb
