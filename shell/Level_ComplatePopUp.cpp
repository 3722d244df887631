#include "shell/Level_ComplatePopUp.h"

#include <algorithm>
#include <vector>

#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/log.h"
#include "qb/menu.h"
#include "qb/sprite.h"
#include "shell/room_numbers.h"

using namespace qb;

namespace {


// Every popup alive, so that the overlay can ask whether one is on the stage. Never destroyed, so a
// popup released while the process exits still finds it.
std::vector<const Level_ComplatePopUp*>& livePopups() {
  static auto* popups = new std::vector<const Level_ComplatePopUp*>();
  return *popups;
}

}  // namespace

Level_ComplatePopUp::Level_ComplatePopUp() { livePopups().push_back(this); }

Level_ComplatePopUp::~Level_ComplatePopUp() {
  auto& popups = livePopups();
  popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
}

bool Level_ComplatePopUp::isOpen() {
  const auto& popups = livePopups();
  return std::any_of(popups.begin(), popups.end(), [](const Level_ComplatePopUp* p) { return p->isRunning(); });
}

Scene* Level_ComplatePopUp::createScene() { return scene_frame::create_scene<Level_ComplatePopUp>(); }

bool Level_ComplatePopUp::init() {
  if (!Layer::init()) return false;
  const Design d;
  const float u = d.u();

  // The dim shows after 1 s; from then on it takes the touches that land on it, so nothing beneath
  // the popup can be tapped.
  dimItem = MenuItemImage::create("Tv_PopupBG.png", "Tv_PopupBG.png");
  dimItem->setScale(d.fx, d.fy);
  dimItem->setVisible(false);
  dimMenu = Menu::create(dimItem, nullptr);
  dimMenu->setPosition(d.at(512, 384));
  addChild(dimMenu, 0);
  dimItem->runAction(Sequence::create(DelayTime::create(1.0), Show::create(), nullptr));

  // The panel grows about the window centre from 1.0 s to 1.5 s.
  panelLayer = Layer::create();
  panelLayer->setScale(0);
  addChild(panelLayer, 0);
  panelLayer->runAction(
      Sequence::create(DelayTime::create(1.0), EaseBackOut::create(ScaleTo::create(0.5, 1.0f)), nullptr));

  garland = Sprite::create("MP_LC_toran.png");
  garland->setPosition(d.at(512, 634));
  garland->setScale(u);
  panelLayer->addChild(garland, 0);

  panel = Sprite::create("MP_LC_PopupBG.png");
  panel->setPosition(d.at(512, 440));
  panel->setScale(u);
  panelLayer->addChild(panel, 0);

  stars = Sprite::create("MP_LC_Stars.png");
  stars->setPosition(d.at(512, 510));
  stars->setScale(u);
  panelLayer->addChild(stars, 0);

  auto makeButton = [&](const char* file, float x, float y, int tag) {
    ui::Button* button = ui::Button::create(file);
    button->setPosition(d.at(x, y));
    button->setScale(0);
    button->setTag(tag);
    button->addTouchEventListener(
        [this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); });
    panelLayer->addChild(button, 0);
    return button;
  };
  nextButton = makeButton("MP_LC_Next.png", 691, 288, kNextTag);
  previousButton = makeButton("MP_LC_Previous.png", 328, 288, kPreviousTag);
  replayButton = makeButton("MP_LC_Replay.png", 512, 288, kReplayTag);
  // At scale 0 until 1.7 s, so they cannot be hit before; full size at 1.9 s.
  for (ui::Button* button : {nextButton, previousButton, replayButton}) {
    button->runAction(
        Sequence::create(DelayTime::create(1.7), EaseBackOut::create(ScaleTo::create(0.2, u)), nullptr));
  }

  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  scene_frame::bind_touches(this, &Level_ComplatePopUp::OnTouchBegan, &Level_ComplatePopUp::OnTouchMove,
                            &Level_ComplatePopUp::OnTouchEnd);

  // Live at once: no keypad delay.
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [this](KeyCode key, Event* e) { onKeyRealeased(key, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
  return true;
}

// --- buttons -----------------------------------------------------------------------------

void Level_ComplatePopUp::onButtonClick(Ref* sender, ui::Widget::TouchEventType type) {
  if (type != ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<Node*>(sender);
  if (!node) return;
  const int tag = node->getTag();
  // The panel's running delay is the busy guard: one room change per 10 s.
  if (panel->getNumberOfRunningActions() > 0) return;
  if (tag == kNextTag) {
    _whichLevel += 1;
  } else if (tag == kPreviousTag) {
    _whichLevel -= 1;
  }
  panel->runAction(DelayTime::create(10.0));
  Replace_PlayArea();
}

void Level_ComplatePopUp::Replace_PlayArea() {
  const int count = roomCount(_whichMap);  // 11 school rooms, 6 Christmas rooms
  if (count == 0) return;
  if (_whichLevel < 1) _whichLevel = count;
  if (_whichLevel > count) _whichLevel = 1;
  // None of these rooms is a paper-tree craft, so the craft is left behind: the overlay's Home in
  // the next room must not lead back to the tree-making chooser.
  isTreeMakingOpen = false;
  Director::getInstance()->replaceScene(TransitionFade::create(1.0f, createRoomScene(_whichMap, _whichLevel)));
}

// --- touches and keys --------------------------------------------------------------------

bool Level_ComplatePopUp::OnTouchBegan(Touch* touch, Event*) {
  touchPoint = convertToNodeSpace(touch->getLocation());
  qb::log("touch Began");
  qb::log("X=%0.2f,Y=%0.2f", touchPoint.x, touchPoint.y);
  return true;
}

void Level_ComplatePopUp::OnTouchMove(Touch* touch, Event*) {
  touchPoint = convertToNodeSpace(touch->getLocation());
  qb::log("touch moved");
  qb::log("X=%0.2f,Y=%0.2f", touchPoint.x, touchPoint.y);
}

void Level_ComplatePopUp::OnTouchEnd(Touch* touch, Event*) {
  touchPoint = convertToNodeSpace(touch->getLocation());
  qb::log("touch ended");
  qb::log("X=%0.2f,Y=%0.2f", touchPoint.x, touchPoint.y);
}

void Level_ComplatePopUp::onKeyRealeased(KeyCode key, Event*) {
  if (key != KeyCode::KEY_BACK) return;
  // A scene holding only a fresh popup: no room and no overlay behind it.
  Director::getInstance()->replaceScene(TransitionFade::create(1.0f, createScene()));
}
