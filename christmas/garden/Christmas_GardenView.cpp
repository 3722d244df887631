#include "christmas/garden/Christmas_GardenView.h"

#include "common/globals.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

qb::Scene* Christmas_GardenView::createScene() {
  Scene* scene = Scene::create();
  if (Christmas_GardenView* layer = createAndInit<Christmas_GardenView>()) scene->addChild(layer);
  return scene;
}

bool Christmas_GardenView::init() {
  if (!Layer::init()) return false;
  how_open = 2;  // the interstitial flag stays as the Christmas map left it

  const Size win = Director::getInstance()->getWinSize();
  Sprite* background = Sprite::create("Chrm_GVBackground.png");
  const Size pic = background->getContentSize();
  background->setPosition(win.width / 2, win.height / 2);
  if (pic.width > 0 && pic.height > 0) background->setScale(win.width / pic.width, win.height / pic.height);
  addChild(background);
  return true;
}
