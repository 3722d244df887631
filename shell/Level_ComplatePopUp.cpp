#include "shell/Level_ComplatePopUp.h"

#include <algorithm>
#include <vector>

#include "christmas/bus/Christmas_BusCleanView.h"
#include "christmas/classroom/ChristmasClassRoom.h"
#include "christmas/garden/Christmas_GardenView.h"
#include "christmas/library/ChristmasLibraryView.h"
#include "christmas/science_lab/ChristmasScienceView.h"
#include "christmas/tree_making/TreeMakingSelection.h"
#include "common/design.h"
#include "common/globals.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/log.h"
#include "qb/menu.h"
#include "qb/sprite.h"
#include "rooms/art_craft/art_craft_cleaning.h"
#include "rooms/bus/bus_cleanview.h"
#include "rooms/canteen/canteen_cleaning.h"
#include "rooms/classroom/classroom_cleaning.h"
#include "rooms/garden/ground_garden_cleaning.h"
#include "rooms/ground/ground_cleaning.h"
#include "rooms/laboratory/Laboratory_cleaning.h"
#include "rooms/library/Library_cleaning.h"
#include "rooms/locker_room/locker_cleaning_room.h"
#include "rooms/music_room/music_room_clean.h"
#include "rooms/toilets/toilet_cleaning.h"

using namespace qb;

namespace {

// Room scenes by number, as the maps number them (entry 0 unused).
using SceneMaker = Scene* (*)();
const SceneMaker kSchoolRooms[] = {
    nullptr,
    classroom_cleaning::createScene,
    Laboratory_cleaning::createScene,
    Library_cleaning::createScene,
    music_room_clean::createScene,
    locker_cleaning_room::createScene,
    canteen_cleaning::createScene,
    art_craft_cleaning::createScene,
    toilet_cleaning::createScene,
    ground_cleaning::createScene,
    ground_garden_cleaning::createScene,
    bus_cleanview::createScene,
};
const SceneMaker kChristmasRooms[] = {
    nullptr,
    Christmas_BusCleanView::createScene,
    Christmas_GardenView::createScene,
    ChristmasClassRoom::createScene,
    ChristmasScienceView::createScene,
    TreeMakingSelection::createScene,
    ChristmasLibraryView::createScene,
};
constexpr int kSchoolCount = int(sizeof(kSchoolRooms) / sizeof(kSchoolRooms[0])) - 1;        // 11
constexpr int kChristmasCount = int(sizeof(kChristmasRooms) / sizeof(kChristmasRooms[0])) - 1;  // 6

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

Scene* Level_ComplatePopUp::createScene() {
  Scene* scene = Scene::create();
  if (auto* layer = createAndInit<Level_ComplatePopUp>()) scene->addChild(layer);
  return scene;
}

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
  auto* touches = EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(false);
  touches->onTouchBegan = [this](Touch* t, Event* e) { return OnTouchBegan(t, e); };
  touches->onTouchMoved = [this](Touch* t, Event* e) { OnTouchMove(t, e); };
  touches->onTouchEnded = [this](Touch* t, Event* e) { OnTouchEnd(t, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(touches, this);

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
  SceneMaker make = nullptr;
  if (_whichMap == 1) {
    if (_whichLevel < 1) _whichLevel = kSchoolCount;
    if (_whichLevel > kSchoolCount) _whichLevel = 1;
    make = kSchoolRooms[_whichLevel];
  } else if (_whichMap == 2) {
    if (_whichLevel < 1) _whichLevel = kChristmasCount;
    if (_whichLevel > kChristmasCount) _whichLevel = 1;
    make = kChristmasRooms[_whichLevel];
  }
  if (!make) return;
  // None of these rooms is a paper-tree craft, so the craft is left behind: the overlay's Home in
  // the next room must not lead back to the tree-making chooser.
  isTreeMakingOpen = false;
  Director::getInstance()->replaceScene(TransitionFade::create(1.0f, make()));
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
