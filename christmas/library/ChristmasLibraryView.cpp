#include "christmas/library/ChristmasLibraryView.h"

#include "common/globals.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

qb::Scene* ChristmasLibraryView::createScene() {
  Scene* scene = Scene::create();
  if (ChristmasLibraryView* layer = create()) scene->addChild(layer);
  return scene;
}

ChristmasLibraryView* ChristmasLibraryView::create() { return createAndInit<ChristmasLibraryView>(); }

bool ChristmasLibraryView::init() {
  if (!Layer::init()) return false;
  how_open = 1;  // the interstitial flag stays as the Christmas map left it

  const Size win = Director::getInstance()->getWinSize();
  Sprite* background = Sprite::create("Chrm_LV_BG.png");
  const Size pic = background->getContentSize();
  background->setPosition(win.width / 2, win.height / 2);
  if (pic.width > 0 && pic.height > 0) background->setScale(win.width / pic.width, win.height / pic.height);
  addChild(background);
  return true;
}
