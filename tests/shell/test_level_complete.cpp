// The level-complete popup over a room: its timeline (dim at 1.0 s, panel growing 1.0-1.5 s,
// buttons unhittable at scale 0 until 1.7 s), Next / Previous / Replay over both worlds with both
// wrap-arounds, the 10 s guard, only the release counting, the tree-making flag cleared when a room
// opens, the back key's fresh popup scene, and isOpen() for the overlay.
#include <set>
#include <string>

#include "common/globals.h"
#include "game_test_support.h"
#include "qb/event.h"
#include "qb/menu.h"
#include "qb/sprite.h"
#include "qb/ui_button.h"
#include "shell/Level_ComplatePopUp.h"

using namespace qb;
using TouchType = ui::Widget::TouchEventType;

namespace {

// Where the three buttons sit on the screen (design points; the popup is not squeezed here).
const Vec2 kNext(691, 288), kPrevious(328, 288), kReplay(512, 288);

class LevelCompleteTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A room of its own: a layer that counts the touches that reach it.
    Scene* scene = Scene::create();
    room = Layer::create();
    scene->addChild(room);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) { return ++roomTouches > 0; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, room);
    runScene(scene);
    roomScene = scene;
  }

  // Adds a popup over the room at z 200, as the overlay does.
  Level_ComplatePopUp* open() {
    popup = createAndInit<Level_ComplatePopUp>();
    room->addChild(popup, 200);
    return popup;
  }
  // Opens the popup and waits until its buttons are full size.
  Level_ComplatePopUp* openAndWait() {
    open();
    advance(2.0);
    return popup;
  }
  // The first layer of the running scene.
  Node* top() const {
    Scene* s = qb::Director::getInstance()->getRunningScene();
    return s && s->getChildrenCount() ? s->getChildren()[0] : nullptr;
  }

  Layer* room = nullptr;
  Scene* roomScene = nullptr;
  Level_ComplatePopUp* popup = nullptr;
  int roomTouches = 0;
};

// --- timeline --------------------------------------------------------------------------------------

TEST_F(LevelCompleteTest, SetUpPlacesThePartsAndTags) {
  open();
  struct Part {
    const char* name;
    Node* node;
    Vec2 at;
    float scale;
    int tag;
  };
  const Part parts[] = {
      {"garland", popup->garland, Vec2(512, 634), 1, Node::INVALID_TAG},
      {"panel", popup->panel, Vec2(512, 440), 1, Node::INVALID_TAG},
      {"stars", popup->stars, Vec2(512, 510), 1, Node::INVALID_TAG},
      {"next", popup->nextButton, kNext, 0, 100},
      {"previous", popup->previousButton, kPrevious, 0, 200},
      {"replay", popup->replayButton, kReplay, 0, 300},
  };
  for (size_t k = 0; k < 6; ++k) {
    const Part& p = parts[k];
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.node, nullptr);
    EXPECT_EQ(p.node->getParent(), popup->panelLayer);
    EXPECT_EQ(popup->panelLayer->getChildren()[k], p.node);  // drawn in this order
    EXPECT_FLOAT_EQ(p.node->getPositionX(), p.at.x);
    EXPECT_FLOAT_EQ(p.node->getPositionY(), p.at.y);
    EXPECT_FLOAT_EQ(p.node->getScale(), p.scale);
    EXPECT_EQ(p.node->getTag(), p.tag);
  }
  // The dim lies beneath the panel layer.
  ASSERT_EQ(popup->getChildrenCount(), 2u);
  EXPECT_EQ(popup->getChildren()[0], popup->dimMenu);
  EXPECT_EQ(popup->getChildren()[1], popup->panelLayer);
  EXPECT_EQ(popup->dimItem->getParent(), popup->dimMenu);
  EXPECT_FALSE(popup->dimItem->isVisible());
}

TEST_F(LevelCompleteTest, DimAtOneSecondPanelGrowsToOneAndAHalfButtonsFromOnePointSeven) {
  open();
  struct Sample {
    double t;
    bool dim;
    float panelMin, panelMax;   // panel layer's scale
    float buttonMin, buttonMax; // each button's scale
  };
  const Sample samples[] = {
      {0.5, false, 0, 0, 0, 0},
      {0.98, false, 0, 0, 0, 0},
      {1.02, true, 0.01f, 0.5f, 0, 0},
      {1.3, true, 0.5f, 1.2f, 0, 0},
      {1.52, true, 1, 1, 0, 0},
      {1.68, true, 1, 1, 0, 0},
      {1.8, true, 1, 1, 0.3f, 1.2f},
      {1.92, true, 1, 1, 1, 1},
  };
  double now = 0;
  for (const Sample& s : samples) {
    advance(s.t - now);
    now = s.t;
    SCOPED_TRACE(s.t);
    EXPECT_EQ(popup->dimItem->isVisible(), s.dim);
    EXPECT_GE(popup->panelLayer->getScale(), s.panelMin - 1e-4f);
    EXPECT_LE(popup->panelLayer->getScale(), s.panelMax + 1e-4f);
    for (ui::Button* b : {popup->nextButton, popup->previousButton, popup->replayButton}) {
      EXPECT_GE(b->getScale(), s.buttonMin - 1e-4f);
      EXPECT_LE(b->getScale(), s.buttonMax + 1e-4f);
    }
  }
  // The panel layer grows about the window centre.
  EXPECT_EQ(popup->panelLayer->convertToWorldSpace(Vec2(512, 384)), Vec2(512, 384));
}

TEST_F(LevelCompleteTest, TapsReachTheRoomUntilTheDimShowsAndButtonsOnlyOnceGrown) {
  _whichMap = 1;
  _whichLevel = 4;
  open();
  tap(512, 384);  // the dim's place
  EXPECT_EQ(roomTouches, 1);
  advance(1.0);
  tap(512, 384);
  EXPECT_EQ(roomTouches, 1);  // the dim takes it now
  // Panel full size, buttons still at scale 0: a tap on Next changes nothing.
  advance(0.5);
  ASSERT_FLOAT_EQ(popup->nextButton->getScale(), 0);
  tap(kNext);
  EXPECT_EQ(_whichLevel, 4);
  EXPECT_EQ(director()->getRunningScene(), roomScene);
  advance(0.4);
  tap(kNext);
  EXPECT_EQ(_whichLevel, 5);
}

// --- Next / Previous / Replay ------------------------------------------------------------------------

struct ButtonCase {
  int map;
  int level;
  Vec2 button;
  const char* buttonName;
  int levelAfter;
  const char* scene;
};

const ButtonCase kButtonCases[] = {
    {1, 1, kNext, "Next", 2, "Laboratory_cleaning"},
    {1, 2, kNext, "Next", 3, "Library_cleaning"},
    {1, 3, kNext, "Next", 4, "music_room_clean"},
    {1, 4, kNext, "Next", 5, "locker_cleaning_room"},
    {1, 5, kNext, "Next", 6, "canteen_cleaning"},
    {1, 6, kNext, "Next", 7, "art_craft_cleaning"},
    {1, 7, kNext, "Next", 8, "toilet_cleaning"},
    {1, 8, kNext, "Next", 9, "ground_cleaning"},
    {1, 9, kNext, "Next", 10, "ground_garden_cleaning"},
    {1, 10, kNext, "Next", 11, "bus_cleanview"},
    {1, 11, kNext, "Next", 1, "classroom_cleaning"},  // wraps forwards
    {1, 1, kPrevious, "Previous", 11, "bus_cleanview"},  // wraps backwards
    {1, 6, kPrevious, "Previous", 5, "locker_cleaning_room"},
    {1, 3, kReplay, "Replay", 3, "Library_cleaning"},
    {2, 1, kNext, "Next", 2, "Christmas_GardenView"},
    {2, 2, kNext, "Next", 3, "ChristmasClassRoom"},
    {2, 3, kNext, "Next", 4, "ChristmasScienceView"},
    {2, 4, kNext, "Next", 5, "TreeMakingSelection"},
    {2, 5, kNext, "Next", 6, "ChristmasLibraryView"},
    {2, 6, kNext, "Next", 1, "Christmas_BusCleanView"},  // wraps forwards
    {2, 1, kPrevious, "Previous", 6, "ChristmasLibraryView"},  // wraps backwards
    {2, 4, kPrevious, "Previous", 3, "ChristmasClassRoom"},
    {2, 5, kReplay, "Replay", 5, "TreeMakingSelection"},
    // A level out of its world's range goes to the nearer end.
    {1, 15, kReplay, "Replay", 1, "classroom_cleaning"},
    {2, 0, kReplay, "Replay", 6, "ChristmasLibraryView"},
};

class ButtonTest : public LevelCompleteTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, OpensTheRoomThroughAOneSecondFade) {
  const ButtonCase& c = GetParam();
  _whichMap = c.map;
  _whichLevel = c.level;
  isTreeMakingOpen = true;  // as a paper-tree craft leaves it
  openAndWait();
  tap(c.button);
  EXPECT_EQ(_whichLevel, c.levelAfter);
  EXPECT_EQ(_whichMap, c.map);
  EXPECT_FALSE(isTreeMakingOpen);
  EXPECT_TRUE(director()->isInTransition());
  EXPECT_EQ(runningClass(), c.scene);
  advance(0.9);
  EXPECT_TRUE(director()->isInTransition());
  advance(0.2);
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_EQ(runningClass(), c.scene);
  EXPECT_EQ(stackClasses(), c.scene);  // the room's scene is gone
  // The buttons play no sound. Rooms that are built play their own opening sounds, so the check
  // looks only at the rooms that open silently.
  const std::string scene = c.scene;
  static const std::set<std::string> kOpensWithSound = {"classroom_cleaning", "Laboratory_cleaning",
                                                        "music_room_clean", "locker_cleaning_room",
                                                        "canteen_cleaning", "art_craft_cleaning", "ground_cleaning",
                                                        "bus_cleanview", "ChristmasClassRoom", "ChristmasLibraryView",
                                                        "Christmas_BusCleanView", "Christmas_GardenView",
                                                        "ground_garden_cleaning", "ChristmasScienceView"};
  if (!kOpensWithSound.count(scene)) {
    EXPECT_TRUE(soundsPlayed().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(BothWorlds, ButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& param) {
                           const ButtonCase& c = param.param;
                           return std::string(c.map == 1 ? "School" : "Christmas") + std::to_string(c.level) +
                                  c.buttonName;
                         });

TEST_F(LevelCompleteTest, ReplayOpensTheSameRoomAsANewScene) {
  _whichMap = 1;
  _whichLevel = 1;
  openAndWait();
  tap(kReplay);
  advance(1.1);
  ASSERT_EQ(runningClass(), "classroom_cleaning");
  Scene* first = director()->getRunningScene();
  // The classroom ends in its turn: Replay gives another classroom scene.
  popup = createAndInit<Level_ComplatePopUp>();
  top()->addChild(popup, 200);
  advance(2.0);
  tap(kReplay);
  advance(1.1);
  EXPECT_EQ(stackClasses(), "classroom_cleaning");
  EXPECT_NE(director()->getRunningScene(), first);
  EXPECT_EQ(_whichLevel, 1);
}

TEST_F(LevelCompleteTest, OnlyTheReleaseCounts) {
  _whichMap = 3;  // a world with no rooms: nothing opens, so each counted release shows
  _whichLevel = 4;
  openAndWait();
  for (TouchType t : {TouchType::BEGAN, TouchType::MOVED, TouchType::CANCELED}) {
    popup->onButtonClick(popup->nextButton, t);
    EXPECT_EQ(_whichLevel, 4);
    EXPECT_EQ(popup->panel->getNumberOfRunningActions(), 0u);
  }
  popup->onButtonClick(popup->nextButton, TouchType::ENDED);
  EXPECT_EQ(_whichLevel, 5);
}

TEST_F(LevelCompleteTest, TenSecondGuardAfterARelease) {
  // In a world without rooms the popup stays, so the guard can be seen to run out.
  _whichMap = 3;
  _whichLevel = 4;
  isTreeMakingOpen = true;
  openAndWait();
  tap(kNext);
  EXPECT_EQ(_whichLevel, 5);  // changed, though nothing opens
  EXPECT_TRUE(isTreeMakingOpen);  // no room left the craft
  EXPECT_FALSE(director()->isInTransition());
  struct Step {
    double wait;
    Vec2 button;
    int levelAfter;
  };
  for (const Step& s : {Step{1.0, kNext, 5}, Step{4.0, kPrevious, 5}, Step{4.8, kNext, 5},
                        Step{0.3, kPrevious, 4}, Step{0.5, kPrevious, 4}}) {
    advance(s.wait);
    tap(s.button);
    EXPECT_EQ(_whichLevel, s.levelAfter);
  }
}

TEST_F(LevelCompleteTest, TwoReleasesInOneFrameMoveTheLevelOnce) {
  _whichMap = 1;
  _whichLevel = 2;
  openAndWait();
  popup->onButtonClick(popup->nextButton, TouchType::ENDED);
  popup->onButtonClick(popup->nextButton, TouchType::ENDED);
  EXPECT_EQ(_whichLevel, 3);
  tick();
  advance(1.1);
  EXPECT_EQ(stackClasses(), "Library_cleaning");
}

// --- back key and isOpen ------------------------------------------------------------------------------

TEST_F(LevelCompleteTest, BackKeyGivesASceneWithOnlyAFreshPopupEachTime) {
  _whichMap = 2;
  _whichLevel = 6;
  EXPECT_FALSE(Level_ComplatePopUp::isOpen());
  open();
  EXPECT_TRUE(Level_ComplatePopUp::isOpen());
  backKey();  // live at once: no keypad delay
  EXPECT_TRUE(director()->isInTransition());
  advance(1.1);
  Scene* first = director()->getRunningScene();
  ASSERT_NE(first, roomScene);
  ASSERT_EQ(first->getChildrenCount(), 1u);
  EXPECT_EQ(runningClass(), "Level_ComplatePopUp");
  EXPECT_EQ(stackClasses(), "Level_ComplatePopUp");
  EXPECT_TRUE(Level_ComplatePopUp::isOpen());
  EXPECT_EQ(_whichLevel, 6);

  backKey();
  advance(1.1);
  EXPECT_NE(director()->getRunningScene(), first);
  EXPECT_EQ(stackClasses(), "Level_ComplatePopUp");

  // Its buttons work from the same globals.
  advance(2.0);
  tap(kNext);
  EXPECT_EQ(_whichLevel, 1);
  EXPECT_FALSE(Level_ComplatePopUp::isOpen());  // the popup's scene left the stage with the fade
  advance(1.1);
  EXPECT_EQ(stackClasses(), "Christmas_BusCleanView");
}

TEST_F(LevelCompleteTest, OtherKeysAreIgnored) {
  open();
  director()->queueKey(KeyCode::KEY_MENU, true);
  director()->queueKey(KeyCode::KEY_MENU, false);
  tick();
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_EQ(director()->getRunningScene(), roomScene);
}

TEST_F(LevelCompleteTest, IsOpenHoldsInTheFrameOfTheReleaseThatLeaves) {
  _whichMap = 1;
  _whichLevel = 5;
  openAndWait();
  bool openDuringClick = false;
  // A second listener on the same key, as the overlay's: it sees the popup still open.
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [&](KeyCode, Event*) { openDuringClick = Level_ComplatePopUp::isOpen(); };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, room);
  backKey();
  EXPECT_TRUE(openDuringClick);
}

TEST_F(LevelCompleteTest, ARemovedPopupIsNotOpen) {
  open();
  EXPECT_TRUE(Level_ComplatePopUp::isOpen());
  popup->removeFromParent();
  EXPECT_FALSE(Level_ComplatePopUp::isOpen());
}

TEST_F(LevelCompleteTest, CreateSceneHoldsOnePopupThatIsNotOpenUntilEntered) {
  Scene* s = Level_ComplatePopUp::createScene();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->getChildrenCount(), 1u);
  EXPECT_NE(dynamic_cast<Level_ComplatePopUp*>(s->getChildren()[0]), nullptr);
  EXPECT_FALSE(Level_ComplatePopUp::isOpen());
  director()->replaceScene(s);
  tick();
  EXPECT_TRUE(Level_ComplatePopUp::isOpen());
}

}  // namespace
