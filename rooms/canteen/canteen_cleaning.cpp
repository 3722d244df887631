#include "rooms/canteen/canteen_cleaning.h"

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

qb::Scene* canteen_cleaning::createScene() {
  Scene* scene = Scene::create();
  if (canteen_cleaning* layer = createAndInit<canteen_cleaning>()) scene->addChild(layer);
  return scene;
}

bool canteen_cleaning::init() {
  if (!Layer::init()) return false;
  how_open = 3;
  isFullAdShouldShow = true;

  const Size win = Director::getInstance()->getWinSize();
  Sprite* background = Sprite::create("canteen_bg.png");
  const Size pic = background->getContentSize();
  background->setPosition(win.width / 2, win.height / 2);
  if (pic.width > 0 && pic.height > 0) background->setScale(win.width / pic.width, win.height / pic.height);
  addChild(background);

  // The tutorial hand, and the overlay above it, so the room can be left through Home.
  if ((hand_ = Hand_Indication::create())) addChild(hand_, 100);
  if ((setting_ = setting_panel::create())) addChild(setting_, 101);
  return true;
}
