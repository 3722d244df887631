// Scenes and layers. A Scene is an empty container the director runs. A Layer is window sized
// (1024 x 768); its position places its lower-left corner whatever its anchor, while scale and
// rotation pivot on the anchor (so anchor (0.5, 1) and x-scale 0.8 keep x 512 fixed). A layer can
// take touches through its own single-touch callbacks and keys through its keypad switch.
// LayerColor is a layer filled with one colour.
#pragma once

#include "qb/event.h"
#include "qb/node.h"

namespace qb {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  // True while another scene is pushed over this one: nothing in it ticks or hears input.
  bool isCovered() const { return covered_; }
  void setCovered(bool c) { covered_ = c; }
  std::string className() const override;  // the class of its first child, else "Scene"

 protected:
  bool covered_ = false;
};

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

  // Single-touch callbacks of the layer itself (off until setTouchEnabled(true)).
  void setTouchEnabled(bool on);
  bool isTouchEnabled() const { return touchListener_ != nullptr; }
  void setSwallowsTouches(bool s);
  virtual bool onTouchBegan(Touch* t, Event* e) { return false; }
  virtual void onTouchMoved(Touch* t, Event* e) {}
  virtual void onTouchEnded(Touch* t, Event* e) {}
  virtual void onTouchCancelled(Touch* t, Event* e) {}

  // The keypad: while on, key releases reach onKeyReleased (the back key is KeyCode::KEY_BACK).
  void setKeypadEnabled(bool on);
  void setKeyboardEnabled(bool on) { setKeypadEnabled(on); }
  bool isKeypadEnabled() const { return keyListener_ != nullptr; }
  virtual void onKeyPressed(KeyCode key, Event* e) {}
  virtual void onKeyReleased(KeyCode key, Event* e) {}


 public:
  ~Layer() override;

 protected:
  EventListenerTouchOneByOne* touchListener_ = nullptr;
  EventListenerKeyboard* keyListener_ = nullptr;
};

class LayerColor : public Layer {
 public:
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float w, float h);
  bool initWithColor(const Color4B& color, float w, float h);
  void setBlendFunc(BlendFunc b) { blend_ = b; }
  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;

 private:
  BlendFunc blend_ = BlendFunc::STRAIGHT;
};

}  // namespace qb
