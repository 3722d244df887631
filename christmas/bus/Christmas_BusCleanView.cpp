#include "christmas/bus/Christmas_BusCleanView.h"

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

qb::Scene* Christmas_BusCleanView::createScene() {
  Scene* scene = Scene::create();
  if (Christmas_BusCleanView* layer = createAndInit<Christmas_BusCleanView>()) scene->addChild(layer);
  return scene;
}

bool Christmas_BusCleanView::init() {
  if (!Layer::init()) return false;
  how_open = 2;  // the interstitial flag stays as the Christmas map left it

  const Size win = Director::getInstance()->getWinSize();
  Sprite* background = Sprite::create("Chrm_BV_Background.png");
  const Size pic = background->getContentSize();
  background->setPosition(win.width / 2, win.height / 2);
  if (pic.width > 0 && pic.height > 0) background->setScale(win.width / pic.width, win.height / pic.height);
  addChild(background);

  // The tutorial hand, and the overlay above it, so the room can be left through Home.
  if ((hand_ = Hand_Indication::create())) addChild(hand_, 100);
  if ((setting_ = setting_panel::create())) addChild(setting_, 101);
  return true;
}
