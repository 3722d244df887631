// UI widgets that handle their own touches. A Widget with touch on claims a touch that begins in its
// content box (through every ancestor's transform, and inside every clipping scroll view above it)
// while it is enabled and it and its ancestors are visible and not at scale 0; it swallows the
// touches it claims unless told otherwise. Its touch-event callback hears BEGAN, MOVED, then ENDED
// when the press ends on the widget, else CANCELED; a scroll view above it that starts scrolling
// cancels the press (CANCELED, never ENDED). A Button shows a normal picture and, optionally,
// others while pressed or disabled; it may have children of its own, other buttons included.
#pragma once

#include <functional>
#include <string>

#include "qb/event.h"
#include "qb/node.h"
#include "qb/sprite.h"

namespace qb {
namespace ui {

class Widget : public Node {
 public:
  enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
  // Where a button's pictures come from: always files (or full paths); a frame name is looked up
  // as a file too.
  enum class TextureSource { File, FrameName };
  using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
  using ClickCallback = std::function<void(Ref* sender)>;

  static Widget* create();
  bool init() override;

  void addTouchEventListener(const TouchCallback& cb) { touchCallback_ = cb; }
  // Called after ENDED.
  void addClickEventListener(const ClickCallback& cb) { clickCallback_ = cb; }

  // A disabled widget takes no touches (and a press in progress ends as CANCELED).
  virtual void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }
  virtual void setTouchEnabled(bool on);
  bool isTouchEnabled() const { return listener_ != nullptr; }
  void setSwallowTouches(bool s);
  bool isSwallowTouches() const { return swallow_; }
  // True while a press is held on the widget.
  bool isHighlighted() const { return highlighted_; }

  // True when the world point lies in the content box (edges included).
  virtual bool hitTest(const Vec2& world) const;
  // True when the widget could take a touch at `world` now: enabled, shown and sized through all
  // ancestors, inside its box and inside every clipping scroll view above it.
  bool isHittableAt(const Vec2& world) const;

  Vec2 getTouchBeganPosition() const { return beganPos_; }
  Vec2 getTouchMovePosition() const { return movePos_; }
  Vec2 getTouchEndPosition() const { return endPos_; }

  // Ends a held press without ENDED: CANCELED is reported once. Scroll views call this when a drag
  // on the widget starts to scroll.
  void cancelPress();

  std::string className() const override { return "Widget"; }

 protected:
  Widget() = default;
  ~Widget() override;

  virtual bool onTouchBegan(Touch* t, Event* e);
  virtual void onTouchMoved(Touch* t, Event* e);
  virtual void onTouchEnded(Touch* t, Event* e);
  virtual void onTouchCancelled(Touch* t, Event* e);
  // A touch on a descendant widget, handed up so that a scroll view can take over a drag; by default
  // it is handed further up.
  virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* t);
  Widget* parentWidget() const;
  // False when this widget clips its descendants and `world` falls outside its clip.
  virtual bool clipContains(const Vec2& world) const { return true; }
  void propagateTouchEvent(TouchEventType type, Touch* t);
  virtual void onPressStateChanged() {}
  void fire(TouchEventType type);
  void setHighlighted(bool h);

  EventListenerTouchOneByOne* listener_ = nullptr;  // retained
  TouchCallback touchCallback_;
  ClickCallback clickCallback_;
  bool enabled_ = true;
  bool swallow_ = true;
  bool highlighted_ = false;
  bool pressed_ = false;  // a claimed touch is still a press (not ended, cancelled or scrolled)
  int touchId_ = -1;
  Vec2 beganPos_, movePos_, endPos_;
};

class Button : public Widget {
 public:
  static Button* create();
  static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "",
                        TextureSource type = TextureSource::File);
  bool init() override;
  bool initWithFiles(const std::string& normal, const std::string& pressed, const std::string& disabled,
                     TextureSource type);

  void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                    TextureSource type = TextureSource::File);
  // The content size follows the normal picture.
  void loadTextureNormal(const std::string& file, TextureSource type = TextureSource::File);
  void loadTexturePressed(const std::string& file, TextureSource type = TextureSource::File);
  void loadTextureDisabled(const std::string& file, TextureSource type = TextureSource::File);

  // While pressed (and the pressed action is on), the picture is drawn scaled by 1 + zoom scale
  // about its centre; the node's own scale never changes.
  void setZoomScale(float z) { zoomScale_ = z; }
  float getZoomScale() const { return zoomScale_; }
  void setPressedActionEnabled(bool on) { pressedAction_ = on; }
  bool isPressedActionEnabled() const { return pressedAction_; }

  Sprite* getRendererNormal() const { return normalImg_.get(); }

  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;
  std::string className() const override { return "Button"; }

 protected:
  Button() = default;
  ~Button() override = default;
  static RefPtr<Sprite> load(const std::string& file);

  RefPtr<Sprite> normalImg_, pressedImg_, disabledImg_;  // drawn by the button, not children
  float zoomScale_ = 0.1f;
  bool pressedAction_ = false;
};

}  // namespace ui
}  // namespace qb
