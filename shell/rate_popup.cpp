#include "shell/rate_popup.h"

#include <new>

#include "common/SoundAction.h"
#include "common/globals.h"
#include "qb/actions.h"

using namespace qb;

Scene* rate_popup::createScene() {
  Scene* scene = Scene::create();
  rate_popup* layer = new (std::nothrow) rate_popup();
  if (layer && layer->init()) {
    layer->autorelease();
    scene->addChild(layer);
  } else {
    delete layer;
  }
  return scene;
}

rate_popup::~rate_popup() = default;

bool rate_popup::init() {
  if (!Layer::init()) return false;
  panel_ = Layer::create();
  panel_->setScale(0);
  addChild(panel_, 0);
  panel_->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(1.0, 1.0f)),
                                  SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  return true;
}

void rate_popup::close_popup() {
  panel_->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(0.5, 0.0f)),
                                  SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  is_rate_open = false;
}
