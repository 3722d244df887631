// The two world maps: every hot spot opens its room with the room numbers set, taps while a room
// is opening or outside the hit boxes do nothing, a room number without a room opens nothing, Home
// and the back key lead to the world picker with their own fades, the walkers and cars, and the
// Christmas map with and without the cached map skeleton. Also the stand-in rooms' set-up values and the two twin close functions.
#include <functional>
#include <string>

#include "app/java_classes.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/java_call.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/garden/ground_water_pipe_puzzle.h"
#include "rooms/music_room/gitar_crack_popup.h"
#include "shell/Christmas_MapLevel.h"
#include "shell/level_Screen.h"

using namespace qb;

namespace {

enum class World { School = 1, Christmas = 2 };

const char* worldName(World w) { return w == World::School ? "School" : "Christmas"; }

class MapTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();  // what every launch leaves
    JavaCall::registerMethod(java_classes::kPromovaBridge, "rectangleBannerHide", "()V");
    JavaCall::registerMethod(java_classes::kPromovaBridge, "hideBanner", "()V");
  }

  // Runs the map of `w` as the first scene and returns its layer.
  Layer* openMap(World w) {
    runScene(w == World::School ? level_Screen::createScene() : Christmas_MapLevel::createScene());
    Scene* s = director()->getRunningScene();
    return s && s->getChildrenCount() ? dynamic_cast<Layer*>(s->getChildren()[0]) : nullptr;
  }
  level_Screen* school() { return dynamic_cast<level_Screen*>(mapLayer()); }
  Christmas_MapLevel* christmas() { return dynamic_cast<Christmas_MapLevel*>(mapLayer()); }
  Node* mapLayer() {
    Scene* s = director()->getRunningScene();
    return s && s->getChildrenCount() ? s->getChildren()[0] : nullptr;
  }
  // Room n's hit box on the map of `w`.
  Sprite* spot(World w, int n) {
    return w == World::School ? school()->hitArea(n) : christmas()->hotSpot(n);
  }
  Sprite* home(World w) { return w == World::School ? school()->home() : christmas()->home(); }
  // Where a point of the map layer shows on the screen (the layer is squeezed about its centre).
  Vec2 onScreen(Node* node, Vec2 offset = Vec2::ZERO) {
    return node->getParent()->convertToWorldSpace(node->getPosition() + offset);
  }
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }
  int hostCallsOf(const std::string& method) {
    int n = 0;
    for (const std::string& c : hostCalls())
      if (c.find(std::string(" ") + method + " ") != std::string::npos) ++n;
    return n;
  }
  bool played(const std::string& file) {
    for (const std::string& s : soundsPlayed())
      if (s == file) return true;
    return false;
  }
};

// --- every hot spot ------------------------------------------------------------------------

struct RoomCase {
  World world;
  int room;
  const char* scene;
  int howOpen;         // the layout the room sets for its overlay
  bool interstitial;   // isFullAdShouldShow once the room is built
  bool bannerHidden;   // isBannerHide once the room is built
};

const RoomCase kRooms[] = {
    {World::School, 1, "classroom_cleaning", 1, true, false},
    {World::School, 2, "Laboratory_cleaning", 1, true, false},
    {World::School, 3, "Library_cleaning", 2, true, false},
    {World::School, 4, "music_room_clean", 2, true, false},
    {World::School, 5, "locker_cleaning_room", 2, true, false},
    {World::School, 6, "canteen_cleaning", 3, true, false},
    {World::School, 7, "art_craft_cleaning", 2, true, false},
    {World::School, 8, "toilet_cleaning", 0, true, false},
    {World::School, 9, "ground_cleaning", 0, true, false},
    {World::School, 10, "ground_garden_cleaning", 2, true, false},
    {World::School, 11, "bus_cleanview", 2, true, false},
    // The Christmas map asks for the interstitial; only the tree-making chooser takes it back.
    {World::Christmas, 1, "Christmas_BusCleanView", 2, true, false},
    {World::Christmas, 2, "Christmas_GardenView", 2, true, false},
    {World::Christmas, 3, "ChristmasClassRoom", 2, true, true},
    {World::Christmas, 4, "ChristmasScienceView", 2, true, true},
    {World::Christmas, 5, "TreeMakingSelection", 1, false, false},
    {World::Christmas, 6, "ChristmasLibraryView", 1, true, false},
};

const char* const kBurstPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>0.5</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

class HotSpotTest : public MapTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(HotSpotTest, TapOpensItsRoomOneSecondLaterWithTheRoomNumbers) {
  const RoomCase& c = GetParam();
  const bool xmas = c.world == World::Christmas;
  // Values no map or room would leave, so every write shows.
  isBannerHide = true;
  isTreeMakingOpen = true;
  _whichLevel = 0;
  how_open = 99;
  isFullAdShouldShow = false;
  writeAsset("toolComplete.plist", kBurstPlist);  // a burst that can be seen to start
  ASSERT_NE(openMap(c.world), nullptr);
  if (!xmas) isBannerHide = false;  // the school map leaves it alone; no school room writes it
  const std::string map = xmas ? "Christmas_MapLevel" : "level_Screen";
  advance(0.5);

  Sprite* hot = spot(c.world, c.room);
  ParticleSystem* burst = xmas ? christmas()->burst() : school()->burst();
  ASSERT_FALSE(burst->isInert());
  EXPECT_FALSE(burst->isActive()) << "the burst waits, stopped";
  clearTrace();
  tap(onScreen(hot));
  EXPECT_EQ(whichLevel, c.room);
  EXPECT_EQ(_whichLevel, 0) << "copied only when the room opens";
  EXPECT_EQ(hot->getTag(), 10);
  EXPECT_EQ(burst->getPosition(), hot->getPosition());
  EXPECT_TRUE(burst->isActive());
  EXPECT_TRUE(played("tool_particle.ogg"));
  EXPECT_FALSE(inputOn()) << "a room tap freezes input";

  advance(0.9);  // 0.95 s after the tap
  EXPECT_EQ(runningClass(), map);
  advance(0.1);
  EXPECT_EQ(runningClass(), c.scene);
  EXPECT_EQ(_whichLevel, c.room);
  EXPECT_TRUE(director()->isInTransition());
  EXPECT_EQ(how_open, c.howOpen);
  EXPECT_EQ(isFullAdShouldShow, c.interstitial);
  EXPECT_EQ(isBannerHide, c.bannerHidden);
  EXPECT_EQ(isChristmasLevel, xmas);
  EXPECT_EQ(isTreeMakingOpen, !(xmas && c.room == 5)) << "only the tree-making chooser clears it";
  EXPECT_EQ(hostCallsOf("hideBanner"), c.bannerHidden ? 1 : 0);

  advance(1.0);  // the 1.0 s fade is over and gives input back
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(stackClasses(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(AllRooms, HotSpotTest, ::testing::ValuesIn(kRooms),
                         [](const ::testing::TestParamInfo<RoomCase>& p) {
                           return std::string(worldName(p.param.world)) + "_" + p.param.scene;
                         });

// --- taps that open nothing ------------------------------------------------------------------

struct WorldCase {
  World world;
  int first, second;      // two rooms tapped within the same second
  const char* firstRoom;  // the scene of `first`
};

const WorldCase kWorlds[] = {
    {World::School, 5, 1, "locker_cleaning_room"},
    {World::Christmas, 5, 3, "TreeMakingSelection"},
};

class MapWorldTest : public MapTest, public ::testing::WithParamInterface<WorldCase> {};

TEST_P(MapWorldTest, SecondTapWhileARoomOpensIsIgnored) {
  const WorldCase& c = GetParam();
  openMap(c.world);
  Sprite* first = spot(c.world, c.first);
  Sprite* second = spot(c.world, c.second);
  const Vec2 secondAt = onScreen(second);
  tap(onScreen(first));
  advance(0.3);
  tap(secondAt);
  EXPECT_EQ(whichLevel, c.first);
  EXPECT_NE(second->getTag(), 10);
  advance(0.7);
  EXPECT_EQ(runningClass(), c.firstRoom);
  EXPECT_EQ(_whichLevel, c.first);
}

// A room number the world has no room for opens nothing but gives input back; the spot tapped stays
// dead, the others still open their rooms.
TEST_P(MapWorldTest, ANumberWithoutARoomOpensNothingAndTheTappedSpotStaysDead) {
  const WorldCase& c = GetParam();
  const std::string map = c.world == World::School ? "level_Screen" : "Christmas_MapLevel";
  openMap(c.world);
  const Vec2 firstAt = onScreen(spot(c.world, c.first));
  tap(firstAt);
  whichLevel = 99;  // what no tap sets
  advance(1.0);
  EXPECT_EQ(runningClass(), map);
  EXPECT_EQ(_whichLevel, 99);
  EXPECT_TRUE(inputOn());
  tap(firstAt);
  EXPECT_EQ(whichLevel, 99) << "a tapped spot does not open again";
  EXPECT_TRUE(inputOn());
  tap(onScreen(spot(c.world, c.second)));
  advance(1.0);
  EXPECT_EQ(_whichLevel, c.second);
  EXPECT_NE(runningClass(), map);
}

TEST_P(MapWorldTest, BackKeyIsDeadForTwoSecondsThenFadesToThePickerInHalfASecond) {
  const WorldCase& c = GetParam();
  const std::string map = c.world == World::School ? "level_Screen" : "Christmas_MapLevel";
  openMap(c.world);
  advance(1.8);
  backKey();
  EXPECT_EQ(runningClass(), map);

  advance(0.3);
  installRecordingAudio();
  const unsigned loop = AudioEngine::getInstance()->playEffect("loop.ogg", true);
  clearTrace();
  backKey();
  EXPECT_EQ(runningClass(), "LevelSelection");
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(loop)) << "the back key stops all effects";
  EXPECT_FALSE(inputOn());
  advance(0.4);
  EXPECT_TRUE(director()->isInTransition());
  EXPECT_FALSE(inputOn());
  advance(0.1);
  EXPECT_FALSE(director()->isInTransition()) << "a 0.5 s fade, not 1.0 s";
  EXPECT_TRUE(inputOn()) << "the fade's end gives input back";
}

TEST_P(MapWorldTest, HomeFadesToThePickerInOneSecond) {
  const WorldCase& c = GetParam();
  openMap(c.world);
  advance(0.5);
  const Vec2 at = onScreen(home(c.world));
  // Home sits 130 points left of its design place; the squeeze brings it back on screen.
  EXPECT_NEAR(at.x, 512 + (56 - 130 - 512) * 0.8f, 0.01f);
  EXPECT_FLOAT_EQ(at.y, 701);
  clearTrace();
  tap(at);
  EXPECT_EQ(runningClass(), "LevelSelection");
  EXPECT_TRUE(played("tap button.ogg"));
  EXPECT_EQ(whichLevel, 0);
  advance(0.9);
  EXPECT_TRUE(director()->isInTransition());
  advance(0.1);
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_EQ(stackClasses(), "LevelSelection");
}

TEST_P(MapWorldTest, HidesTheRectangleBannerAtOnceAndAgainAfterTwoSeconds) {
  openMap(GetParam().world);
  EXPECT_EQ(hostCallsOf("rectangleBannerHide"), 1);
  advance(1.9);
  EXPECT_EQ(hostCallsOf("rectangleBannerHide"), 1);
  advance(0.2);
  EXPECT_EQ(hostCallsOf("rectangleBannerHide"), 2);
}

INSTANTIATE_TEST_SUITE_P(BothMaps, MapWorldTest, ::testing::ValuesIn(kWorlds),
                         [](const ::testing::TestParamInfo<WorldCase>& p) {
                           return std::string(worldName(p.param.world));
                         });

TEST_F(MapTest, SchoolTapOnARoomPictureOutsideItsHitAreaDoesNothing) {
  openMap(World::School);
  // The bus picture lies right of its hit area; the music room's picture reaches above its own.
  const Vec2 misses[] = {onScreen(school()->roomPicture(11), Vec2(28, 0)),
                         onScreen(school()->roomPicture(4), Vec2(0, 28))};
  for (const Vec2& p : misses) {
    clearTrace();
    tap(p);
    EXPECT_EQ(whichLevel, 0);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(soundsPlayed().empty());
  }
  advance(2);
  EXPECT_EQ(runningClass(), "level_Screen");
}

TEST_F(MapTest, SchoolHitAreasAreBelowTheBackgroundAndRoomsNineAndTenUseTheirPicture) {
  openMap(World::School);
  for (int i = 1; i <= level_Screen::kRooms; ++i) EXPECT_EQ(school()->hitArea(i)->getLocalZOrder(), -100) << i;
  for (int i : {9, 10}) EXPECT_EQ(school()->hitArea(i)->getPosition(), school()->roomPicture(i)->getPosition());
  EXPECT_EQ(school()->hitArea(5)->getPosition(), Vec2(535, 568));
  EXPECT_EQ(school()->home()->getLocalZOrder(), 10);
  EXPECT_FLOAT_EQ(school()->getScaleX(), 0.8f);
  EXPECT_EQ(school()->getAnchorPoint(), Vec2(0.5f, 1.0f));
}

TEST_F(MapTest, ChristmasHotSpotBoxesAreSmallerThanThePictureExceptTheWideGarden) {
  openMap(World::Christmas);
  // 0.8 of the 64-point picture is a half-width of 25.6; the garden is 1.8 x 1.2 of it.
  tap(onScreen(christmas()->hotSpot(1), Vec2(28, 0)));
  EXPECT_EQ(whichLevel, 0);
  EXPECT_TRUE(inputOn());
  tap(onScreen(christmas()->hotSpot(2), Vec2(55, 36)));
  EXPECT_EQ(whichLevel, 2);
  for (int n = 1; n <= Christmas_MapLevel::kSpots; ++n) EXPECT_FALSE(christmas()->hotSpot(n)->isVisible()) << n;
}

// --- the school map's passers-by -------------------------------------------------------------

TEST_F(MapTest, SchoolWalkTakesFifteenSecondsAndLeavesTheWalkerSmall) {
  openMap(World::School);
  school()->unschedule(&level_Screen::action_start);  // no other walk may start meanwhile
  SkeletonAnimation* boy = school()->boy();
  boy->stopAllActions();
  school()->boy_action();
  advance(5.05);
  EXPECT_NEAR(boy->getScaleX(), 0.6f, 1e-4f);
  advance(9.9);  // 14.95 s
  EXPECT_EQ(boy->getOpacity(), 255);
  EXPECT_GT(boy->getPositionX(), 713.0f);
  advance(0.15);  // 15.1 s: fading
  EXPECT_LT(boy->getOpacity(), 255);
  advance(0.2);   // 15.3 s: back off the right edge
  EXPECT_EQ(boy->getPosition(), Vec2(1300, 80));
  EXPECT_EQ(boy->getOpacity(), 255);
  EXPECT_NEAR(boy->getScaleX(), 0.6f, 1e-4f) << "the scale is not reset";
}

TEST_F(MapTest, SchoolCarShowsAtItsStartAndHidesFiveSecondsLater) {
  openMap(World::School);
  level_Screen* map = school();
  for (int i = 0; i < 50 && map->nextInterval() != 5; ++i) map->action_start();
  ASSERT_EQ(map->nextInterval(), 5) << "no drive drawn in 50 draws";
  map->unschedule(&level_Screen::action_start);  // no other drive may start meanwhile
  Sprite* car = nullptr;
  for (int k = 1; k <= level_Screen::kCars; ++k)
    if (map->car(k)->getNumberOfRunningActions() > 0) car = map->car(k);
  ASSERT_NE(car, nullptr);
  EXPECT_FLOAT_EQ(car->getRotation(), -10);
  advance(2.5);
  EXPECT_TRUE(car->isVisible());
  advance(2.6);
  EXPECT_FALSE(car->isVisible());
  EXPECT_EQ(car->getNumberOfRunningActions(), 0u);
}

TEST_F(MapTest, SchoolPassersByKeepComingForTheLifeOfTheMap) {
  openMap(World::School);
  level_Screen* map = school();
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(map->nextInterval() == 5 || map->nextInterval() == 15) << map->nextInterval();
    EXPECT_TRUE(map->isScheduled(&level_Screen::action_start));
    advance(10);
  }
}

// --- the Christmas map's picture ------------------------------------------------------------

// A skeleton with the map's two coming-soon slots, one other slot and its looping animation.
SkeletonData* mapSkeletonData() {
  const std::string region = "{\"width\": 8, \"height\": 8}";
  const std::string json =
      "{\"bones\": [{\"name\": \"root\"}],"
      " \"slots\": [{\"name\": \"Coming_Soon6\", \"bone\": \"root\", \"attachment\": \"region\"},"
      "             {\"name\": \"Coming_Soon7\", \"bone\": \"root\", \"attachment\": \"region\"},"
      "             {\"name\": \"Houses\", \"bone\": \"root\", \"attachment\": \"region\"}],"
      " \"skins\": {\"default\": {\"Coming_Soon6\": {\"region\": " + region + "},"
      "                          \"Coming_Soon7\": {\"region\": " + region + "},"
      "                          \"Houses\": {\"region\": " + region + "}}},"
      " \"animations\": {\"Animation\": {\"bones\": {\"root\": {\"rotate\": [{\"time\": 0}, {\"time\": 1, \"angle\": 10}]}}}}}";
  const std::string atlas = "page.png\nsize: 64, 64\nregion\n  xy: 0, 0\n  size: 8, 8\n";
  std::string error;
  SkeletonData* data = SkeletonData::createFromText(json, atlas, 1, "", false, &error);
  EXPECT_NE(data, nullptr) << error;
  return data;
}

void cacheMap(SkeletonAnimation* node) {
  node->retain();  // the cache holds one reference; the fixture releases it
  MapSkeleRendererCache["MapLevel"] = node;
}

TEST_F(MapTest, ChristmasMapSharesTheCachedSkeletonDataOnEveryVisit) {
  SkeletonData* data = mapSkeletonData();
  ASSERT_NE(data, nullptr);
  SkeletonAnimation* cached = SkeletonAnimation::createWithData(data);
  cacheMap(cached);
  for (int visit = 1; visit <= 2; ++visit) {
    openMap(World::Christmas);
    SkeletonAnimation* map = christmas()->map();
    ASSERT_NE(map, nullptr) << "visit " << visit;
    EXPECT_NE(map, cached);
    EXPECT_EQ(map->getSkeletonData(), cached->getSkeletonData());
    EXPECT_EQ(map->getParent(), christmas());
    EXPECT_EQ(map->getLocalZOrder(), 10);
    EXPECT_EQ(map->getPosition(), Vec2(-130, 0));
    EXPECT_EQ(map->getCurrentAnimationName(), "Animation");
    EXPECT_TRUE(map->getCurrent(0)->getLoop());
    EXPECT_FLOAT_EQ(map->findSlot("Coming_Soon6")->getColor().a, 0);
    EXPECT_FLOAT_EQ(map->findSlot("Coming_Soon7")->getColor().a, 0);
    EXPECT_FLOAT_EQ(map->findSlot("Houses")->getColor().a, 1);
    EXPECT_FLOAT_EQ(cached->findSlot("Coming_Soon6")->getColor().a, 1) << "the cached node is left alone";
    advance(0.5);
  }
  EXPECT_EQ(cached->getSkeletonData(), data) << "leaving the map keeps the cached data";
}

struct MissingSkeletonCase {
  const char* name;
  std::function<void()> fillCache;
};

class ChristmasWithoutSkeletonTest : public MapTest, public ::testing::WithParamInterface<MissingSkeletonCase> {};

TEST_P(ChristmasWithoutSkeletonTest, MapWorksWithoutItsPicture) {
  GetParam().fillCache();
  isFullAdShouldShow = false;
  isBannerHide = true;
  ASSERT_NE(openMap(World::Christmas), nullptr);
  EXPECT_EQ(christmas()->map(), nullptr);
  EXPECT_TRUE(isChristmasLevel);
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_FALSE(isBannerHide);
  EXPECT_TRUE(christmas()->snow()->getParent() == christmas());
  tap(onScreen(christmas()->hotSpot(3)));
  advance(1.0);
  EXPECT_EQ(runningClass(), "ChristmasClassRoom");
  EXPECT_EQ(_whichLevel, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cache, ChristmasWithoutSkeletonTest,
    ::testing::Values(MissingSkeletonCase{"NoEntry", [] {}},
                      MissingSkeletonCase{"NullEntry", [] { MapSkeleRendererCache["MapLevel"] = nullptr; }},
                      MissingSkeletonCase{"FilesMissingAtLaunch",
                                          [] {
                                            if (SkeletonAnimation* empty = SkeletonAnimation::createWithJsonFile(
                                                    "Quillbrook_Christmas_Map.json", "Quillbrook_Christmas_Map.atlas", 1))
                                              cacheMap(empty);
                                          }}),
    [](const ::testing::TestParamInfo<MissingSkeletonCase>& p) { return std::string(p.param.name); });

// --- the twin close functions ----------------------------------------------------------------

struct CloseCase {
  const char* name;
  void (*close)(float);
};

class TwinCloseTest : public GameTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TwinCloseTest, ScheduledOnAnotherLayerItPopsThatLayersScene) {
  runScene(Scene::create());
  Scene* popup = Scene::create();
  Layer* layer = Layer::create();
  popup->addChild(layer);
  director()->pushScene(popup);
  tick();
  ASSERT_EQ(director()->getSceneStack().size(), 2u);
  layer->scheduleOnce(GetParam().close, 2.0f, "ChangeScene");
  advance(1.9);
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(0.2);
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
  GetParam().close(0);  // with one scene left the pop is refused
  tick();
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Both, TwinCloseTest,
                         ::testing::Values(CloseCase{"gitar_crack_popup", &gitar_crack_popup::ChangeScene},
                                           CloseCase{"ground_water_pipe_puzzle",
                                                     &ground_water_pipe_puzzle::ChangeScene}),
                         [](const ::testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

}  // namespace
