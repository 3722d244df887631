#include "christmas/science_lab/ChristmasScienceView.h"

#include "app/Promova.h"
#include "common/globals.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

qb::Scene* ChristmasScienceView::createScene() {
  Scene* scene = Scene::create();
  if (ChristmasScienceView* layer = create()) scene->addChild(layer);
  return scene;
}

ChristmasScienceView* ChristmasScienceView::create() { return createAndInit<ChristmasScienceView>(); }

bool ChristmasScienceView::init() {
  if (!Layer::init()) return false;
  how_open = 2;
  Promova::hideBannerAds();
  isBannerHide = true;  // the interstitial flag stays as the Christmas map left it

  const Size win = Director::getInstance()->getWinSize();
  Sprite* background = Sprite::create("Chrm_SVBackBG.png");
  const Size pic = background->getContentSize();
  background->setPosition(win.width / 2, win.height / 2);
  if (pic.width > 0 && pic.height > 0) background->setScale(win.width / pic.width, win.height / pic.height);
  addChild(background);
  return true;
}
