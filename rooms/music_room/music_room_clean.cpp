#include "rooms/music_room/music_room_clean.h"

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

qb::Scene* music_room_clean::createScene() {
  Scene* scene = Scene::create();
  if (music_room_clean* layer = create()) scene->addChild(layer);
  return scene;
}

music_room_clean* music_room_clean::create() { return createAndInit<music_room_clean>(); }

bool music_room_clean::init() {
  if (!Layer::init()) return false;
  how_open = 2;
  isFullAdShouldShow = true;

  const Size win = Director::getInstance()->getWinSize();
  Sprite* background = Sprite::create("MR_bg.png");
  const Size pic = background->getContentSize();
  background->setPosition(win.width / 2, win.height / 2);
  if (pic.width > 0 && pic.height > 0) background->setScale(win.width / pic.width, win.height / pic.height);
  addChild(background);

  // The tutorial hand, and the overlay above it, so the room can be left through Home.
  if ((hand_ = Hand_Indication::create())) addChild(hand_, 100);
  if ((setting_ = setting_panel::create())) addChild(setting_, 101);
  return true;
}
