#include "rooms/classroom/classroom_cleaning.h"

#include "common/globals.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

qb::Scene* classroom_cleaning::createScene() {
  Scene* scene = Scene::create();
  if (classroom_cleaning* layer = create()) scene->addChild(layer);
  return scene;
}

classroom_cleaning* classroom_cleaning::create() { return createAndInit<classroom_cleaning>(); }

bool classroom_cleaning::init() {
  if (!Layer::init()) return false;
  isFullAdShouldShow = true;
  how_open = 1;

  const Size win = Director::getInstance()->getWinSize();
  Sprite* background = Sprite::create("CR_cleaning_bg.png");
  const Size pic = background->getContentSize();
  background->setPosition(win.width / 2, win.height / 2);
  if (pic.width > 0 && pic.height > 0) background->setScale(win.width / pic.width, win.height / pic.height);
  addChild(background);
  return true;
}
