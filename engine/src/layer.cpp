/*
 * Provides the window-sized containers of the scene graph and a plain coloured rectangle. Scene
 * and Layer take the window's size when initialised; Layer also makes touch and key listeners on
 * demand, which forward to its own handlers. LayerColor keeps its colour and alpha as node colour
 * and opacity, which come back to its draw as arguments.
 */
#include "qb/layer.h"

#include "qb/director.h"
#include "qb/renderer.h"

namespace qb {

Scene* Scene::create() { return createAndInit<Scene>(); }

bool Scene::init() {
  setContentSize(Director::getInstance()->getWinSize());
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setIgnoreAnchorPointForPosition(true);
  return true;
}

std::string Scene::className() const {
  // The first child names the scene; "Scene" is the answer only while it has no children.
  if (!children_.empty()) return children_.front()->className();
  return "Scene";
}

Layer* Layer::create() { return createAndInit<Layer>(); }

bool Layer::init() {
  setContentSize(Director::getInstance()->getWinSize());
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setIgnoreAnchorPointForPosition(true);
  return true;
}

Layer::~Layer() {
  // The node's destructor removes the listeners; drop our references to them first.
  if (touchListener_) touchListener_->release();
  if (keyListener_) keyListener_->release();
}

void Layer::setTouchEnabled(bool on) {
  EventDispatcher* d = Director::getInstance()->getEventDispatcher();
  // Acts only on a change, so repeated calls with the same value neither add a second listener nor
  // release one twice.
  if (on && !touchListener_) {
    touchListener_ = EventListenerTouchOneByOne::create();
    // The layer's own reference, given back when touch is turned off or in the destructor.
    touchListener_->retain();
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    d->addEventListenerWithSceneGraphPriority(touchListener_, this);
  } else if (!on && touchListener_) {
    // Removed while our reference still holds it, since the pointer is passed on here.
    d->removeEventListener(touchListener_);
    touchListener_->release();
    touchListener_ = nullptr;
  }
}

void Layer::setSwallowsTouches(bool s) {
  // Has no effect before setTouchEnabled(true), and a listener made later does not inherit the
  // setting.
  if (touchListener_) touchListener_->setSwallowTouches(s);
}

void Layer::setKeypadEnabled(bool on) {
  EventDispatcher* d = Director::getInstance()->getEventDispatcher();
  if (on && !keyListener_) {
    keyListener_ = EventListenerKeyboard::create();
    keyListener_->retain();
    keyListener_->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
    keyListener_->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    d->addEventListenerWithSceneGraphPriority(keyListener_, this);
  } else if (!on && keyListener_) {
    d->removeEventListener(keyListener_);
    keyListener_->release();
    keyListener_ = nullptr;
  }
}

LayerColor* LayerColor::create(const Color4B& color) {
  Size win = Director::getInstance()->getWinSize();
  return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float w, float h) {
  auto* l = new (std::nothrow) LayerColor();
  if (l && l->initWithColor(color, w, h)) {
    l->autorelease();
    return l;
  }
  delete l;
  return nullptr;
}

bool LayerColor::initWithColor(const Color4B& color, float w, float h) {
  if (!Layer::init()) return false;
  // Must follow Layer::init, which sets the window's size.
  setContentSize(Size(w, h));
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  return true;
}

void LayerColor::draw(Renderer& r, const Affine& t, uint8_t opacity, Color3B color) {
  // At zero opacity straight blending would change nothing, but another blend function may still
  // alter what lies below, so that case is drawn.
  if (opacity == 0 && blend_ == BlendFunc::STRAIGHT) return;
  const float w = contentSize_.width, h = contentSize_.height;
  // Premultiplied colour, as every vertex colour is.
  Color4B c(static_cast<uint8_t>(color.r * opacity / 255), static_cast<uint8_t>(color.g * opacity / 255),
            static_cast<uint8_t>(color.b * opacity / 255), opacity);
  // Lower left, lower right, upper left, upper right in the layer's own space; the two triangles
  // share the diagonal from 1 to 2.
  Vec2 p[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({0, h}), t.apply({w, h})};
  Vertex v[4] = {{p[0].x, p[0].y, c, 0, 1}, {p[1].x, p[1].y, c, 1, 1}, {p[2].x, p[2].y, c, 0, 0}, {p[3].x, p[3].y, c, 1, 0}};
  static const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  // The colour is already multiplied by opacity. Straight blending would do it again: 255 at
  // opacity 128 is 128 here and would end near 64.
  BlendFunc b = blend_ == BlendFunc::STRAIGHT ? BlendFunc::PREMULTIPLIED : blend_;
  r.drawTriangles(nullptr, v, 4, idx, 6, b);
}

}  // namespace qb
