/*
 * Builds a scene whose effects a script can check. createRunnerTestScene resets the tap counter,
 * publishes it as test_taps and hangs a RunnerTestScene layer in a new scene; the layer's touch
 * listener then counts a tap, pushes a second scene holding a RunnerPopup, or does neither.
 */
#include "test_scene.h"

#include <string>

#include "qb/director.h"
#include "qb/inspect.h"
#include "qb/layer.h"
#include "qb/trace.h"

namespace qb::host {
namespace {

// Kept outside the layer so that the value registered with Inspect can still be read after the
// scene is gone.
int g_taps = 0;

class RunnerPopup : public Layer {
 public:
  bool init() override {
    if (!Layer::init()) return false;
    addChild(LayerColor::create(Color4B(40, 40, 160, 200)));
    setKeypadEnabled(true);
    return true;
  }
  void onKeyReleased(KeyCode key, Event*) override {
    if (key == KeyCode::KEY_BACK) Director::getInstance()->popScene();
  }
};

class RunnerTestScene : public Layer {
 public:
  bool init() override {
    if (!Layer::init()) return false;
    addChild(LayerColor::create(Color4B(30, 120, 60, 255)));
    box_ = LayerColor::create(Color4B(230, 200, 40, 255), 200, 200);
    // The box spans x 412 to 612 and y 284 to 484, so a touch at 512, 384 counts.
    box_->setPosition(412, 284);
    addChild(box_);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch* t, Event*) {
      Vec2 p = convertTouchToNodeSpace(t);
      if (box_->getBoundingBox().containsPoint(p)) {
        ++g_taps;
        Trace::record("test tap " + std::to_string(g_taps));
      } else if (p.x < 100 && p.y < 100) {
        Scene* s = Scene::create();
        auto* popup = new RunnerPopup();
        popup->init();
        s->addChild(popup);
        // The scene holds its own reference after addChild, so this gives up the one from new.
        popup->release();
        Director::getInstance()->pushScene(s);
      }
      return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    return true;
  }

 private:
  LayerColor* box_ = nullptr;
};

}  // namespace

Scene* createRunnerTestScene() {
  g_taps = 0;
  Inspect::registerValue("test_taps", [] { return std::to_string(g_taps); });
  Scene* s = Scene::create();
  auto* layer = new RunnerTestScene();
  layer->init();
  s->addChild(layer);
  layer->release();
  return s;
}

}  // namespace qb::host
