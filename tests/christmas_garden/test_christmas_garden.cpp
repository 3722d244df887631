// The Christmas garden (Christmas room 2): its set-up and hint, the 27 throws (the bin's box only
// touched, misses, the counter, the rise and landing, the arrow until the first throw, a praise every
// third throw, the bin leaving), the four openers in turn with their pushes and report-backs (the
// dressing popups' hand-over globals dress the room's snowman and tree; a new visit starts
// undressed), the watering (one plant a tick, the first flagged; A and B in five ticks, C and D in
// three; growing on after the jug is let go; the end under a held jug), and the panel items (only on
// their own shadow, flying home otherwise) that complete the level. The popups are closed here by
// popping their scene; their own tests play them.
#include <string>

#include "christmas/garden/Christmas_GardenView.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "app/java_classes.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/java_call.h"
#include "qb/label.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Room = Christmas_GardenView;

class GardenTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    audio = installRecordingAudio();
    JavaCall::registerMethod(java_classes::kPromovaBridge, "hideBanner", "()V");
    isFullAdShouldShow = true;  // as the Christmas map leaves it
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
  }

  // A finger that holds a dust object (60 above it) over the bin's middle.
  static Vec2 binFinger() { return Vec2(92, 107); }
  void throwObject(int k, Vec2 finger = binFinger()) { dragLayer(room->object_homes[k], finger); }
  void throwAll() {
    advance(0.3);
    for (int k = 1; k <= Room::kDust; ++k) throwObject(k);
    advance(2.0);
  }
  // Pops the popup over the room and lets the 1.0 s report-back run.
  void popPopup() {
    director()->popScene();
    tick();
    advance(1.1);
  }
  void openAndClose(Sprite* opener) {
    tapAt(opener->getPosition());
    popPopup();
  }
  // Through the four popups to the watering.
  void toTheWatering() {
    throwAll();
    for (Sprite* opener : {room->snowman_body, room->bench, room->volleyball, room->tree}) openAndClose(opener);
    advance(1.0);  // the jug is in
  }
  // Holds the jug (grabbed where it waits) with the spout over `spout`.
  void holdJugOver(Vec2 spout) {
    down(Vec2(150, 200));
    move(spout - Vec2(100, 0));
    move(spout - Vec2(99, 0));
  }
  void growAll() {
    for (int p = 1; p <= Room::kPlants; ++p) {
      holdJugOver(room->plants[p]->getPosition());
      advance(p <= 2 ? 2.6 : 1.6);
      up(Vec2(500, 400));
      advance(0.4);  // the jug is back where it waits
    }
  }
  bool levelComplete() const {
    bool popup = false;
    if (Christmas_GardenView_Setting)
      for (Node* n : Christmas_GardenView_Setting->getChildren()) popup |= n->className() == "Level_ComplatePopUp";
    return popup;
  }

  RecordingAudio* audio = nullptr;
  Room* room = nullptr;
};

TEST_F(GardenTest, SetUpValuesPlacesAndTheBinSlidingIn) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow) << "left as the map set it";
  EXPECT_NE(Christmas_GardenView_Setting, nullptr);
  EXPECT_NE(hndGardenView, nullptr);
  EXPECT_EQ(Christmas_GardenView_Setting->getLocalZOrder(), 1000);
  EXPECT_EQ(hndGardenView->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_EQ(room->remaining, 27);
  EXPECT_EQ(room->bin_counter->getString(), "27");
  for (Sprite* part : {room->snowman_hands, room->snowman_scarf, room->snowman_eyes, room->snowman_hat,
                       room->snowman_nose, room->snowman_lips})
    EXPECT_FALSE(part->isVisible());
  EXPECT_TRUE(room->snowman_body->isVisible());
  EXPECT_NEAR(room->snowman_body->getScaleX(), 0.7, 0.001);
  EXPECT_NEAR(room->tree->getScaleX(), 0.6, 0.001);
  for (int k = 1; k <= Room::kStars; ++k) EXPECT_FALSE(room->tree_stars[k]->isVisible());
  for (int c = 1; c <= Room::kTreeDecorations; ++c) EXPECT_FALSE(room->tree_decorations[c]->isVisible());
  EXPECT_FLOAT_EQ(room->panel->getScaleY(), 0);
  for (int k = 1; k <= Room::kPanelItems; ++k) {
    EXPECT_FLOAT_EQ(room->panel_items[k]->getScaleX(), 0);
    EXPECT_EQ(room->shadows[k]->getOpacity(), 0);
  }
  EXPECT_TRUE(near(room->water_jug->getPosition(), Vec2(-492, 200)));
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(-492, 167)));
  advance(0.25);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(92, 167)));
  EXPECT_TRUE(played("entry_Sound.ogg"));
  // The plants are added C, D, A, B: A and B are drawn over C and D.
  const auto& kids = room->getChildren();
  auto index = [&](Node* n) {
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i] == n) return int(i);
    return -1;
  };
  EXPECT_LT(index(room->plants[Room::kPlantD]), index(room->plants[Room::kPlantA]));
  EXPECT_LT(index(room->plants[Room::kPlantC]), index(room->plants[Room::kPlantD]));
  EXPECT_LT(index(room->tree_decorations[4]), index(room->tree_decorations[2])) << "ribbon, balls, star, extras";
}

TEST_F(GardenTest, AVisitWhoseMapLeftNoInterstitialKeepsItOff) {
  isFullAdShouldShow = false;
  openRoom<Room>(Room::createScene());
  EXPECT_FALSE(isFullAdShouldShow);
}

TEST_F(GardenTest, TheHintSlidesFromTheFirstLyingObjectToTheBinAfterTwoSeconds) {
  advance(1.9);
  EXPECT_FALSE(near(hndGardenView->hand_sprite->getPosition(), room->object_homes[1], 1));
  advance(0.2);
  EXPECT_TRUE(near(hndGardenView->hand_sprite->getPosition(), room->object_homes[1], 1));
  EXPECT_FLOAT_EQ(hndGardenView->hand_sprite->getRotation(), -30);
  // After the first throw it starts from object 2, 2 s later.
  throwObject(1);
  advance(2.1);
  EXPECT_TRUE(near(hndGardenView->hand_sprite->getPosition(), room->object_homes[2], 1));
}

TEST_F(GardenTest, AThrowSeatsTheObjectInTheBinCountsItAndLandsItInTheBox) {
  advance(0.3);
  clearTrace();
  down(room->object_homes[5]);
  EXPECT_TRUE(room->dragging);
  EXPECT_EQ(room->dust[5]->getLocalZOrder(), 10);
  EXPECT_TRUE(played("general_click.mp3"));
  tick();
  EXPECT_GT(hndGardenView->arrow_sprite->getOpacity(), 0) << "the arrow at the bin until the first throw";
  move(binFinger());
  EXPECT_TRUE(near(room->dust[5]->getPosition(), binFinger() + Vec2(0, 60)));
  up(binFinger());
  Sprite* thrown = room->dust[5];
  EXPECT_EQ(thrown->getParent(), room->dustbin);
  EXPECT_EQ(thrown->getLocalZOrder(), 3);
  EXPECT_NEAR(thrown->getPositionX(), 73, 0.01) << "it enters at (73, 185) and rises";
  EXPECT_GE(thrown->getPositionY(), 185);
  EXPECT_EQ(thrown->getOpacity(), Room::kThrown);
  EXPECT_EQ(room->remaining, 26);
  EXPECT_EQ(room->bin_counter->getString(), "26");
  EXPECT_EQ(room->thrown_count, 1);
  EXPECT_FALSE(room->dragging);
  advance(0.15);
  EXPECT_GT(thrown->getPositionY(), 230);
  EXPECT_EQ(thrown->getLocalZOrder(), 3);
  advance(0.06);
  EXPECT_EQ(thrown->getLocalZOrder(), 1) << "at the top of its rise";
  advance(0.21);
  const Vec2 landing = room->litter.landing();
  EXPECT_TRUE(landing.x >= 45 && landing.x <= 115 && landing.y >= 68 && landing.y <= 140);
  EXPECT_TRUE(near(thrown->getPosition(), landing));
  EXPECT_NEAR(thrown->getRotation(), 720, 0.01);
  EXPECT_NEAR(thrown->getScaleX(), 0.5, 0.01);
  EXPECT_TRUE(played("tool_particle.mp3")) << "the room's sparkle 0.4 s after the throw";
  // A thrown object is never picked again; the next pick shows no arrow.
  tapAt(room->convertToNodeSpace(room->dustbin->convertToWorldSpace(landing)));
  EXPECT_FALSE(room->dragging);
  advance(1.0);
  down(room->object_homes[6]);
  tick();
  EXPECT_EQ(hndGardenView->arrow_sprite->getOpacity(), 0);
  up(room->object_homes[6]);
}

TEST_F(GardenTest, AnObjectWhoseBoxOnlyTouchesTheBinCountsAndAMissFliesHome) {
  advance(0.3);
  // The bin's box ends at x 124 and the object's box is 64 wide: 156 touches, 157 misses.
  throwObject(7, Vec2(157, 107));
  EXPECT_EQ(room->dust[7]->getParent(), room);
  EXPECT_EQ(room->remaining, 27);
  advance(0.25);
  EXPECT_TRUE(near(room->dust[7]->getPosition(), room->object_homes[7]));
  EXPECT_EQ(room->dust[7]->getLocalZOrder(), 1);
  EXPECT_TRUE(near(hndGardenView->hand_sprite->getPosition(), room->object_homes[1], 1)) << "the hint runs again";
  throwObject(7, Vec2(156, 107));
  EXPECT_EQ(room->dust[7]->getParent(), room->dustbin);
}

TEST_F(GardenTest, TwentySevenThrowsPraiseNineTimesAndSendTheBinAwayAndArmTheSnowman) {
  advance(0.3);
  for (int k = 1; k <= Room::kDust; ++k) {
    throwObject(k);
    if (k < Room::kDust) {
      EXPECT_NE(room->snowman_body->getTag(), Room::kArmed) << k;
    }
  }
  EXPECT_EQ(praisesPlayed(), 9);
  EXPECT_EQ(room->praise_count, 0);
  EXPECT_EQ(room->bin_counter->getString(), "0");
  EXPECT_EQ(room->snowman_body->getTag(), Room::kArmed);
  EXPECT_TRUE(near(hndGardenView->hand_sprite->getPosition(), Vec2(831, 550)));
  advance(0.9);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(92, 167)));
  advance(0.7);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(-1500, 94)));
  // The hint that the last throw scheduled finds no lying object and leaves the blink alone.
  advance(1.0);
  EXPECT_TRUE(near(hndGardenView->hand_sprite->getPosition(), Vec2(831, 550)));
}

TEST_F(GardenTest, TheSnowmanCannotBeOpenedBeforeTheLastThrow) {
  advance(0.3);
  for (int k = 1; k < Room::kDust; ++k) throwObject(k);
  tapAt(room->snowman_body->getPosition());
  EXPECT_EQ(stackClasses(), "Christmas_GardenView");
  throwObject(Room::kDust);
  tapAt(room->bench->getPosition());
  EXPECT_EQ(stackClasses(), "Christmas_GardenView") << "the bench waits for the snowman";
  tapAt(room->snowman_body->getPosition());
  EXPECT_EQ(stackClasses(), "Christmas_GardenView Christmas_SnowManDecoreView");
  EXPECT_EQ(room->snowman_body->getTag(), Room::kTapped);
}

TEST_F(GardenTest, TheOpenersPushTheirPopupsInTurnAndTheReportBacksArmTheNext) {
  throwAll();
  struct Step {
    Sprite* opener;
    const char* popup;
    const char* pictureAfterTap;  // "" keeps its picture
    Sprite* next;
    Vec2 blink;
  };
  const Step steps[] = {
      {room->snowman_body, "Christmas_SnowManDecoreView", "", room->bench, Vec2(526, 545)},
      {room->bench, "Christmas_BenchRepair", "Chrm_GV_BenchDone.png", room->volleyball, Vec2(400, 242)},
      {room->volleyball, "Christmas_BallAirFillView", "Chrm_GV_VollyballDone.png", room->tree, Vec2(278, 596)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.popup);
    clearTrace();
    tapAt(s.opener->getPosition());
    EXPECT_TRUE(played("general_click.mp3"));
    EXPECT_EQ(runningClass(), s.popup);
    EXPECT_EQ(s.opener->getTag(), Room::kTapped);
    if (*s.pictureAfterTap) {
      EXPECT_EQ(s.opener->getTexture()->getName(), s.pictureAfterTap) << "at once, under the popup";
    }
    advance(2.0);  // the room waits while it is covered
    EXPECT_NE(s.next->getTag(), Room::kArmed);
    director()->popScene();
    tick();
    advance(0.9);
    EXPECT_NE(s.next->getTag(), Room::kArmed) << "1.0 s after the pop";
    advance(0.2);
    EXPECT_EQ(s.next->getTag(), Room::kArmed);
    EXPECT_TRUE(near(hndGardenView->hand_sprite->getPosition(), s.blink));
    EXPECT_GE(praisesPlayed(), 1);
    // The opener does not open twice.
    tapAt(s.opener->getPosition());
    EXPECT_EQ(runningClass(), "Christmas_GardenView");
  }
  // The ball bounces in place after its report-back.
  EXPECT_GT(room->volleyball->getNumberOfRunningActions(), 0u);
  advance(0.6);
  EXPECT_TRUE(near(room->volleyball->getPosition(), Vec2(400, 242)));
  tapAt(room->tree->getPosition());
  EXPECT_EQ(runningClass(), "Christmas_TreePopupView");
}

TEST_F(GardenTest, TheDressingPopupsChoicesDressTheSnowmanAndTheTreeAfterTheyHavePopped) {
  throwAll();
  tapAt(room->snowman_body->getPosition());
  whichSnowManHand = 2;
  whichSnowManHat = 3;
  whichSnowManEye = 4;
  whichSnowManNose = 5;
  whichSnowManLips = 1;
  whichSnowManWeijin = 2;
  popPopup();
  const struct {
    Sprite* part;
    const char* picture;
  } snowman[] = {{room->snowman_hands, "Chrm_SM_Use1_2.png"}, {room->snowman_hat, "Chrm_SM_Use2_3.png"},
                 {room->snowman_eyes, "Chrm_SM_Use3_4.png"},  {room->snowman_nose, "Chrm_SM_Use4_5.png"},
                 {room->snowman_lips, "Chrm_SM_Use5_1.png"},  {room->snowman_scarf, "Chrm_SM_Use6_2.png"}};
  for (const auto& s : snowman) {
    EXPECT_TRUE(s.part->isVisible()) << s.picture;
    EXPECT_EQ(s.part->getTexture()->getName(), s.picture);
  }
  openAndClose(room->bench);
  openAndClose(room->volleyball);
  tapAt(room->tree->getPosition());
  whichTreeDecoRibbon = 5;
  whichTreeDecoStar = 4;
  whichTreeDecoXtras = 3;
  whichTreeDecoBall = 2;
  advance(0.5);
  EXPECT_FALSE(room->tree_stars[1]->isVisible()) << "not while the popup is open";
  popPopup();
  const char* const tree[] = {"", "Chrm_TV_Item1_5.png", "Chrm_TV_Item2_4.png", "Chrm_TV_Item3_3.png",
                              "Chrm_TV_Item4_2.png"};
  for (int c = 1; c <= Room::kTreeDecorations; ++c) {
    EXPECT_TRUE(room->tree_decorations[c]->isVisible());
    EXPECT_EQ(room->tree_decorations[c]->getTexture()->getName(), tree[c]);
  }
  for (int k = 1; k <= Room::kStars; ++k) EXPECT_TRUE(room->tree_stars[k]->isVisible());
  // A new visit starts undressed, whatever the globals still hold.
  Room* again = openRoom<Room>(Room::createScene());
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->snowman_hat->isVisible());
  EXPECT_EQ(again->snowman_hat->getTexture()->getName(), "Chrm_SM_Use2_1.png");
  EXPECT_FALSE(again->tree_decorations[1]->isVisible());
  EXPECT_EQ(again->tree_decorations[1]->getTexture()->getName(), "Chrm_TV_Item1_1.png");
}

TEST_F(GardenTest, TheTreesReportBackBringsTheJugWithNoHintAndTheFirstGrabShowsTheArrowASecondLater) {
  throwAll();
  for (Sprite* opener : {room->snowman_body, room->bench, room->volleyball}) openAndClose(opener);
  clearTrace();
  openAndClose(room->tree);
  EXPECT_EQ(praisesPlayed(), 0) << "the tree's report-back does not praise";
  advance(1.0);
  EXPECT_TRUE(near(room->water_jug->getPosition(), Vec2(150, 200)));
  EXPECT_GT(room->water_jug->getNumberOfRunningActions(), 0u) << "its waiting pulse";
  EXPECT_EQ(hndGardenView->hand_sprite->getOpacity(), 0);
  EXPECT_EQ(hndGardenView->arrow_sprite->getOpacity(), 0);
  clearTrace();
  down(Vec2(150, 200));
  EXPECT_TRUE(room->dragging);
  EXPECT_EQ(room->drag_mode, Room::DragMode::WaterJug);
  EXPECT_TRUE(hasTrace("sound effect Shower.ogg id=" + std::to_string(room->shower_id) + " loop"));
  EXPECT_FLOAT_EQ(room->spout_probe->getRotation(), -20);
  advance(0.9);
  EXPECT_EQ(hndGardenView->arrow_sprite->getOpacity(), 0);
  advance(0.3);
  EXPECT_GT(hndGardenView->arrow_sprite->getOpacity(), 0);
  EXPECT_TRUE(near(hndGardenView->arrow_sprite->getPosition(), Vec2(707, 560), 6)) << "over plant A";
  EXPECT_NEAR(room->water_jug->getRotation(), 45, 0.01);
  up(Vec2(150, 200));
}

TEST_F(GardenTest, PlantsGrowOneATickInTheirOwnNumberOfTicks) {
  toTheWatering();
  struct Case {
    int plant;
    int ticks;
    const char* grown;
  };
  const Case cases[] = {{Room::kPlantA, 5, "Chrm_GV_Tree2_5.png"},
                        {Room::kPlantB, 5, "Chrm_GV_Tree3_5.png"},
                        {Room::kPlantC, 3, "Chrm_GV_Tree1_3.png"},
                        {Room::kPlantD, 3, "Chrm_GV_Tree1_3.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant);
    Sprite* plant = room->plants[c.plant];
    holdJugOver(plant->getPosition());
    ASSERT_TRUE(room->overlap[c.plant]);
    for (int frames = 0; room->growth[c.plant] < c.ticks - 1 && frames < 60 * c.ticks; ++frames) tick();
    EXPECT_NE(plant->getTag(), Room::kDone);
    EXPECT_EQ(room->growth[c.plant], c.ticks - 1);
    advance(0.5);
    EXPECT_EQ(plant->getTag(), Room::kDone);
    EXPECT_EQ(room->growth[c.plant], c.ticks);
    EXPECT_FALSE(room->overlap[c.plant]);
    advance(0.3);
    EXPECT_EQ(plant->getTexture()->getName(), c.grown);
    // A grown plant ignores the spout.
    move(plant->getPosition() - Vec2(100, 0));
    EXPECT_FALSE(room->overlap[c.plant]);
    up(Vec2(500, 400));
    advance(0.4);
  }
}

TEST_F(GardenTest, OnlyTheFirstFlaggedPlantGrowsInATickAndAPlantLeftUnderTheSpoutGrowsOn) {
  toTheWatering();
  room->overlap[Room::kPlantB] = room->overlap[Room::kPlantC] = true;
  for (int frames = 0; room->growth[Room::kPlantB] == 0 && frames < 40; ++frames) tick();
  EXPECT_EQ(room->growth[Room::kPlantB], 1);
  EXPECT_EQ(room->growth[Room::kPlantC], 0) << "C waits behind B";
  room->overlap[Room::kPlantB] = false;
  room->overlap[Room::kPlantC] = false;
  // Let go with the spout over plant A: no stream, no sound, and A grows all the same.
  holdJugOver(room->plants[Room::kPlantA]->getPosition());
  const unsigned shower = room->shower_id;
  up(Vec2(600, 540));
  EXPECT_TRUE(hasTrace("sound stop id=" + std::to_string(shower)));
  EXPECT_FALSE(room->dragging);
  advance(0.4);
  EXPECT_TRUE(near(room->water_jug->getPosition(), Vec2(150, 200), 1)) << "the jug goes back";
  EXPECT_TRUE(room->overlap[Room::kPlantA]);
  advance(2.3);
  EXPECT_EQ(room->plants[Room::kPlantA]->getTag(), Room::kDone);
}

TEST_F(GardenTest, TheLastPlantEndsTheWateringUnderAHeldJugAndThePanelEnters) {
  toTheWatering();
  for (int p = 1; p < Room::kPlants; ++p) {
    holdJugOver(room->plants[p]->getPosition());
    advance(p <= 2 ? 2.6 : 1.6);
    up(Vec2(500, 400));
    advance(0.4);
  }
  clearTrace();
  holdJugOver(room->plants[Room::kPlantD]->getPosition());
  advance(1.6);
  EXPECT_EQ(room->water_jug->getTag(), Room::kDone);
  EXPECT_FALSE(room->dragging) << "the watering's end lets go of the jug";
  EXPECT_TRUE(isBannerHide);
  bool hidden = false;
  for (const std::string& call : hostCalls()) hidden |= call.find(" hideBanner ") != std::string::npos;
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(played("Panel Entry.ogg"));
  // The jug fades from under the finger; the moves and the end do nothing more.
  const Vec2 jugAt = room->water_jug->getPosition();
  move(Vec2(300, 300));
  EXPECT_TRUE(near(room->water_jug->getPosition(), jugAt));
  clearTrace();
  up(Vec2(300, 300));
  EXPECT_EQ(countTrace("sound stop"), 0);
  advance(1.1);
  EXPECT_TRUE(near(room->water_jug->getPosition(), Room::kParking));
  EXPECT_TRUE(near(room->spout_probe->getPosition(), Room::kParking));
  advance(1.0);
  EXPECT_FLOAT_EQ(room->panel->getScaleY(), 1);
  for (int k = 1; k <= Room::kPanelItems; ++k) {
    EXPECT_FLOAT_EQ(room->panel_items[k]->getScaleX(), 1);
    EXPECT_EQ(room->shadows[k]->getOpacity(), 255);
  }
  // The finished jug cannot be grabbed again.
  down(Vec2(150, 200));
  EXPECT_FALSE(room->dragging);
  up(Vec2(150, 200));
}

TEST_F(GardenTest, PanelItemsGoOnlyOntoTheirOwnShadowAndTheThirdCompletesTheLevel) {
  // Before the panel has entered its items have no box.
  tapAt(Vec2(215, 89));
  EXPECT_FALSE(room->dragging);
  toTheWatering();
  growAll();
  advance(2.5);
  const Vec2 onShadow[Room::kPanelItems + 1] = {{}, {71, 330}, {469, 300}, {133, 150}};
  // Item 2 onto shadow 1 misses and flies home in 0.3 s.
  dragLayer(room->item_homes[2], onShadow[1]);
  EXPECT_NE(room->shadows[1]->getTag(), Room::kDone);
  EXPECT_TRUE(near(room->item_probe->getPosition(), Room::kParking));
  advance(0.35);
  EXPECT_TRUE(near(room->panel_items[2]->getPosition(), room->item_homes[2]));
  // Let go without a move: the probe never left its parking, so the item flies home.
  tapAt(room->item_homes[1]);
  advance(0.35);
  EXPECT_NE(room->shadows[1]->getTag(), Room::kDone);
  EXPECT_TRUE(near(room->panel_items[1]->getPosition(), room->item_homes[1]));
  clearTrace();
  for (int k = 1; k <= Room::kPanelItems; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(levelComplete());
    dragLayer(room->item_homes[k], onShadow[k]);
    EXPECT_EQ(room->shadows[k]->getTag(), Room::kDone);
    EXPECT_EQ(room->panel_items[k]->getTag(), Room::kUsed);
    EXPECT_FALSE(room->panel_items[k]->isVisible());
    EXPECT_EQ(room->shadows[k]->getTexture()->getName(), "Chrm_GV_BigItem" + std::to_string(k) + ".png");
    advance(0.6);
    EXPECT_FLOAT_EQ(room->shadows[k]->getScaleY(), 1);
  }
  EXPECT_EQ(praisesPlayed(), 3);
  EXPECT_TRUE(levelComplete());
  EXPECT_FLOAT_EQ(room->panel->getScaleY(), 0) << "the panel folds";
  // A used item is never picked again.
  tapAt(onShadow[1]);
  EXPECT_FALSE(room->dragging);
}

}  // namespace
