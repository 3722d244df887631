#include "shell/More_Game.h"

#include <new>

#include "common/globals.h"

using namespace qb;

Scene* More_Game::createScene() {
  Scene* scene = Scene::create();
  More_Game* layer = new (std::nothrow) More_Game();
  if (layer && layer->init()) {
    layer->autorelease();
    scene->addChild(layer);
  } else {
    delete layer;
  }
  return scene;
}

More_Game::~More_Game() = default;

bool More_Game::init() {
  if (!Layer::init()) return false;
  isPromotionOpen = false;
  content_ = Layer::create();
  content_->setPosition(0, -1200);
  addChild(content_);
  return true;
}
