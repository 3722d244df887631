/*
 * Builds a scene from a hand and a settings panel over an otherwise empty layer, and lets the
 * first touch complete the level; the registered factory makes a new scene at each call.
 */
#include "overlay_test_scene.h"

#include "common/Hand_Indication.h"
#include "common/setting_panel.h"
#include "qb/director.h"
#include "qb/inspect.h"
#include "qb/layer.h"

namespace qb::host {
namespace {

class OverlayTestScene : public Layer {
 public:
  bool init() override {
    if (!Layer::init()) return false;
    if ((hand_ = Hand_Indication::create())) addChild(hand_, 100);
    if ((setting_ = setting_panel::create())) addChild(setting_, 101);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
      // ended_ is set before the call, so later touches, or one arriving during it, cannot
      // complete the level twice. A panel that was not created leaves touches without effect.
      if (!ended_ && setting_) {
        ended_ = true;
        setting_->levelComplete_Setting();
      }
      return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    return true;
  }

 private:
  Hand_Indication* hand_ = nullptr;
  setting_panel* setting_ = nullptr;
  bool ended_ = false;
};

}  // namespace

void registerOverlayTestScene() {
  Inspect::registerScene("OverlayTestScene", [] {
    Scene* scene = Scene::create();
    // If the layer cannot be made, the scene is returned empty.
    if (auto* layer = createAndInit<OverlayTestScene>()) scene->addChild(layer);
    return scene;
  });
}

}  // namespace qb::host
