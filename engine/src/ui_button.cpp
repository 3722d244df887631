/*
 * Turns raw touches into press, move, click and cancel callbacks on widgets, and draws a button
 * picture to match the press state. Each touch is offered to the nearest ancestor widget before
 * the widget's own callback runs, so an ancestor can cancel the press first. The pressed flag
 * decides whether callbacks are still due, while the touch id decides which touch is followed. The
 * highlight is separate from both and follows whether the finger is over the widget.
 */
#include "qb/ui_button.h"

#include <new>

#include "qb/director.h"
#include "widget_util.h"

namespace qb {
namespace ui {

// --- Widget ---------------------------------------------------------------------------------

Widget* Widget::create() {
  return widget::make(new (std::nothrow) Widget(), [](Widget* w) { return w->init(); });
}

bool Widget::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

Widget::~Widget() {
  if (listener_) listener_->release();
}

void Widget::setEnabled(bool on) {
  enabled_ = on;
  // Disabling in mid-press ends it with CANCELED, so callers that saw BEGAN are not left waiting.
  if (!on && pressed_) cancelPress();
}

void Widget::setTouchEnabled(bool on) {
  EventDispatcher* d = Director::getInstance()->getEventDispatcher();
  if (on && !listener_) {
    listener_ = EventListenerTouchOneByOne::create();
    // This reference is paired with the release in the destructor or in the disabling branch
    // below.
    listener_->retain();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // The handlers capture this widget, which is also the node that gives the listener its scene
    // graph priority.
    d->addEventListenerWithSceneGraphPriority(listener_, this);
  } else if (!on && listener_) {
    if (pressed_) cancelPress();
    d->removeEventListener(listener_);
    listener_->release();
    listener_ = nullptr;
  }
}

void Widget::setSwallowTouches(bool s) {
  swallow_ = s;
  if (listener_) listener_->setSwallowTouches(s);
}

bool Widget::hitTest(const Vec2& world) const { return widget::containsWorldPoint(this, world); }

// The point must lie inside the widget and also pass clipContains() of every ancestor widget, so a
// part clipped away by a container can't be pressed. Ancestors that are plain nodes are skipped.
bool Widget::isHittableAt(const Vec2& world) const {
  if (!enabled_ || !widget::isShownAndSized(this) || !hitTest(world)) return false;
  for (const Node* p = getParent(); p; p = p->getParent()) {
    auto* w = dynamic_cast<const Widget*>(p);
    if (w && !w->clipContains(world)) return false;
  }
  return true;
}

Widget* Widget::parentWidget() const {
  for (Node* p = getParent(); p; p = p->getParent())
    if (auto* w = dynamic_cast<Widget*>(p)) return w;
  return nullptr;
}

// The default only hands the event up, keeping the original sender. An override that doesn't call
// this stops the climb.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* t) {
  if (Widget* p = parentWidget()) p->interceptTouchEvent(type, sender, t);
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* t) {
  if (Widget* p = parentWidget()) p->interceptTouchEvent(type, this, t);
}

void Widget::fire(TouchEventType type) {
  RefPtr<Widget> keep(this);  // a callback may remove the widget
  if (touchCallback_) {
    // Call a copy, because the callback may replace or clear the stored function while it is
    // running.
    TouchCallback cb = touchCallback_;
    cb(this, type);
  }
  // A click is an ENDED event, reported after the touch callback. A release outside arrives here
  // as CANCELED and never clicks.
  if (type == TouchEventType::ENDED && clickCallback_) {
    ClickCallback cb = clickCallback_;
    cb(this);
  }
}

void Widget::setHighlighted(bool h) {
  // Only real changes go on, so repeated moves inside the widget don't trigger
  // onPressStateChanged() again.
  if (h == highlighted_) return;
  highlighted_ = h;
  onPressStateChanged();
}

void Widget::cancelPress() {
  if (!pressed_) return;
  // Cleared before the callback, so a callback that disables the widget can't cause a second
  // CANCELED. The touch id is kept: later moves of that finger still reach the ancestors, though
  // this widget stays silent.
  pressed_ = false;
  setHighlighted(false);
  fire(TouchEventType::CANCELED);
}

bool Widget::onTouchBegan(Touch* t, Event*) {
  if (!isHittableAt(t->getLocation())) return false;
  // Callbacks below may drop the last outside reference, and members are still read after them.
  RefPtr<Widget> keep(this);
  // A press still held here lost its end (an input freeze drops it): the new touch takes over.
  if (pressed_) cancelPress();
  pressed_ = true;
  touchId_ = t->getID();
  beganPos_ = movePos_ = t->getLocation();
  setHighlighted(true);
  propagateTouchEvent(TouchEventType::BEGAN, t);
  // An ancestor, or the highlight change, may already have cancelled the press, and then BEGAN is
  // not reported.
  if (pressed_) fire(TouchEventType::BEGAN);
  return true;
}

void Widget::onTouchMoved(Touch* t, Event*) {
  if (t->getID() != touchId_) return;
  RefPtr<Widget> keep(this);
  movePos_ = t->getLocation();
  propagateTouchEvent(TouchEventType::MOVED, t);  // a scroll view may cancel the press here
  if (!pressed_) return;
  // Sliding off removes the highlight but keeps the press, so sliding back in restores it.
  setHighlighted(isHittableAt(movePos_));
  fire(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* t, Event*) {
  if (t->getID() != touchId_) return;
  RefPtr<Widget> keep(this);
  // Forget the touch first, so further events with this id are ignored.
  touchId_ = -1;
  endPos_ = t->getLocation();
  propagateTouchEvent(TouchEventType::ENDED, t);
  if (!pressed_) return;
  // Cleared before firing, so disabling the widget from its click callback doesn't add a CANCELED
  // after ENDED.
  pressed_ = false;
  setHighlighted(false);
  // The hit test runs again at the release point, after the ancestors have had the event, so a
  // widget they disabled or hid gives CANCELED.
  fire(isHittableAt(endPos_) ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* t, Event*) {
  if (t->getID() != touchId_) return;
  RefPtr<Widget> keep(this);
  touchId_ = -1;
  endPos_ = t->getLocation();
  propagateTouchEvent(TouchEventType::CANCELED, t);
  // Fires nothing if an ancestor has already ended the press.
  cancelPress();
}

// --- Button ---------------------------------------------------------------------------------

Button* Button::create() {
  return widget::make(new (std::nothrow) Button(), [](Button* b) { return b->init(); });
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureSource type) {
  return widget::make(new (std::nothrow) Button(),
                      [&](Button* b) { return b->initWithFiles(normal, pressed, disabled, type); });
}

bool Button::init() {
  if (!Widget::init()) return false;
  setTouchEnabled(true);
  return true;
}

bool Button::initWithFiles(const std::string& normal, const std::string& pressed, const std::string& disabled,
                           TextureSource type) {
  if (!init()) return false;
  loadTextures(normal, pressed, disabled, type);
  return true;
}

// Returns an empty pointer for an empty name or a failed load, which draw() treats as a missing
// picture.
RefPtr<Sprite> Button::load(const std::string& file) {
  if (file.empty()) return RefPtr<Sprite>();
  RefPtr<Sprite> s(Sprite::create(file));
  if (s) s->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return s;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureSource type) {
  loadTextureNormal(normal, type);
  loadTexturePressed(pressed, type);
  loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& file, TextureSource) {
  normalImg_ = load(file);
  // The normal picture alone sets the button's size, and so its touch area. Without it the size
  // becomes zero.
  setContentSize(normalImg_ ? normalImg_->getContentSize() : Size::ZERO);
}

void Button::loadTexturePressed(const std::string& file, TextureSource) { pressedImg_ = load(file); }

void Button::loadTextureDisabled(const std::string& file, TextureSource) { disabledImg_ = load(file); }

void Button::draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) {
  Sprite* img = normalImg_.get();
  float zoom = 1;
  if (!enabled_) {
    // A missing disabled or pressed picture falls back to the normal one.
    if (disabledImg_) img = disabledImg_.get();
  } else if (highlighted_) {
    if (pressedImg_) img = pressedImg_.get();
    // The scale is an addition to full size: 0.1 draws the picture at 1.1 times.
    if (pressedAction_) zoom = 1 + zoomScale_;
  }
  if (!img) return;
  // Every picture is centred on the button's box.
  img->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
  img->setScale(zoom);
  // The sprite is drawn by hand, so its own position and scale are combined with the button's
  // transform here.
  img->draw(r, transform * img->getNodeToParentTransform(), opacity, color);
}

}  // namespace ui
}  // namespace qb
