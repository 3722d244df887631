// The toilets (school room 8): its set-up, the litter into the bin's drop zone (misses, the counter, a
// binned piece), the three tool steps (49 moves a stain, the end of a step with the finger still down,
// the freeze, the next tool), the openers armed by their tags, the door that always hides the arrow,
// the two popups' pushes and the room's report-backs (the popups are closed here by popping their
// scene; their own tests play them), and the door's second tap that completes the room.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/toilets/toilet_cleaning.h"

using namespace qb;

namespace {

using Room = toilet_cleaning;

class ToiletsTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
  }

  static Vec2 binFinger() { return Vec2(956, 130); }  // a piece held 80 above meets the drop zone
  void binLitter() {
    advance(1.1);
    for (int i = 1; i <= Room::kTrash; ++i) dragLayer(room->trash_pos[i], binFinger());
    advance(2.2);  // the bin leaves, tool 1 is home
  }
  Sprite** dirt(int tool, int& count) {
    count = tool == 3 ? Room::kWebs : Room::kStains;
    return tool == 1 ? room->spoungh_dirt : tool == 2 ? room->potu_dirt : room->web_dirt;
  }
  static Vec2 probeOffset(int tool) {
    const Vec2 offsets[4] = {{}, {-20, 150}, {-90, -270}, {40, 160}};
    return offsets[tool];
  }
  static Vec2 grip(int tool) {
    const Vec2 grips[4] = {{}, {925, 190}, {890, 440}, {920, 225}};
    return grips[tool];
  }
  // Picks the tool and rubs its pieces until the step ends (or `moves` moves a piece).
  void rubStep(int tool, int moves = 49, bool lift = true) {
    int count = 0;
    Sprite** pieces = dirt(tool, count);
    down(grip(tool));
    for (int j = 1; j <= count && room->is_holding; ++j) {
      const Vec2 f = pieces[j]->getPosition() - probeOffset(tool);
      for (int i = 0; i < moves && room->is_holding; ++i) move(f + Vec2(float(i % 2), 0));
    }
    advance(0.3);
    if (lift) up(Vec2(500, 400));
    advance(1.0);
  }
  void cleanAll() {
    binLitter();
    for (int tool = 1; tool <= 3; ++tool) rubStep(tool);
  }
  // Pops the popup over the room and lets the report-back run.
  void popPopup() {
    director()->popScene();
    tick();
    advance(0.2);
  }

  Room* room = nullptr;
};

TEST_F(ToiletsTest, SetUpValuesAndPlaces) {
  EXPECT_EQ(how_open, 0);
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_NE(toilet_cleaning_hand, nullptr);
  EXPECT_NE(setting_cleaning_hand, nullptr);
  EXPECT_EQ(room->trash_left, 10);
  EXPECT_EQ(room->bin_label->getString(), "10");
  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(1500, 171)));
  for (int k = 1; k <= Room::kTools; ++k)
    EXPECT_TRUE(near(room->tools[k]->getPosition(), room->tool_home[k] + Vec2(1000, 0))) << k;
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  // The door is drawn over the floor stains and under the wall stains.
  const auto& kids = room->getChildren();
  auto index = [&](Node* n) {
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i] == n) return int(i);
    return -1;
  };
  EXPECT_LT(index(room->potu_dirt[16]), index(room->door));
  EXPECT_LT(index(room->door), index(room->spoungh_dirt[1]));
  EXPECT_LT(index(room->spoungh_dirt[1]), index(room->web_dirt[1]));
  EXPECT_LT(index(room->web_dirt[2]), index(room->spoungh_dirt[3]));
}

TEST_F(ToiletsTest, LitterIntoTheDropZoneCountsDownAndMissesGoHome) {
  advance(1.6);
  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(957, 161)));
  // A miss goes back home and to its z-order.
  dragLayer(room->trash_pos[2], Vec2(600, 500));
  EXPECT_TRUE(near(room->trash[2]->getPosition(), room->trash_pos[2]));
  EXPECT_EQ(room->trash[2]->getLocalZOrder(), 0);
  EXPECT_FALSE(room->is_holding);
  EXPECT_FALSE(played("Trash_Object.ogg"));
  for (int i = 1; i <= Room::kTrash; ++i) {
    dragLayer(room->trash_pos[i], binFinger());
    EXPECT_EQ(room->trash[i]->getParent(), room->bin) << i;
    EXPECT_EQ(room->trash[i]->getTag(), Room::kBinned);
    EXPECT_EQ(room->bin_label->getString(), std::to_string(10 - i));
    const Vec2 spot = room->bin_spot;
    EXPECT_TRUE(spot.x >= 60 && spot.x <= 80 && spot.y >= 80 && spot.y <= 100);
  }
  EXPECT_EQ(timesPlayed("Trash_Object.ogg"), 10);
  EXPECT_TRUE(room->trash_done);
  EXPECT_EQ(room->step_count, 0);
  advance(1.1);
  EXPECT_EQ(room->selected_trash, 0);
  advance(1.1);
  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(1500, 161)));
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_home[1]));
}

TEST_F(ToiletsTest, ABinnedPieceIsNotPickedAgain) {
  advance(1.1);
  dragLayer(room->trash_pos[1], binFinger());
  clearTrace();
  // A touch where piece 1 lay picks nothing (piece 6 lies apart).
  tapAt(room->trash_pos[1]);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 0);
  EXPECT_FALSE(room->is_holding);
}

TEST_F(ToiletsTest, ACancelledTouchParksTheProbeAndEndsLikeALift) {
  advance(1.1);
  down(room->trash_pos[3]);
  move(Vec2(700, 500));
  cancel(Vec2(700, 500));
  EXPECT_FALSE(room->is_holding);
  EXPECT_TRUE(near(room->touch_probe->getPosition(), Room::kParking));
  // The next touch on empty floor carries nothing into the bin.
  down(Vec2(700, 500));
  move(binFinger());
  up(binFinger());
  EXPECT_NE(room->trash[3]->getTag(), Room::kBinned);
}

TEST_F(ToiletsTest, AStainClearsOnThe49thRubAndTheStepEndsWithTheFingerDown) {
  binLitter();
  down(grip(1));
  ASSERT_TRUE(room->is_holding);
  const Vec2 f = room->spoungh_dirt[1]->getPosition() - probeOffset(1);
  for (int i = 0; i < 48; ++i) move(f + Vec2(float(i % 2), 0));
  EXPECT_EQ(room->spoungh_dirt[1]->getOpacity(), 15);
  move(f);
  EXPECT_EQ(room->spoungh_dirt[1]->getOpacity(), 0);
  EXPECT_TRUE(played("sponge.ogg"));
  // Carry on to the end of the step without lifting.
  for (int j = 2; j <= Room::kStains && room->is_holding; ++j) {
    const Vec2 g = room->spoungh_dirt[j]->getPosition() - probeOffset(1);
    for (int i = 0; i < 49 && room->is_holding; ++i) move(g + Vec2(float(i % 2), 0));
  }
  EXPECT_TRUE(room->spoungh_done);
  EXPECT_FALSE(room->is_holding);
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(room->step_count, 0);
  advance(0.25);
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_home[1] + Vec2(700, 0)));
  EXPECT_EQ(room->tools[1]->getOpacity(), 0);
  up(Vec2(500, 400));  // lifting now does not send the tool home
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_home[1] + Vec2(700, 0)));
  advance(1.0);
  EXPECT_TRUE(near(room->tools[2]->getPosition(), room->tool_home[2]));
}

TEST_F(ToiletsTest, OneMoveRubsEveryStainItsProbeMeetsAndTheClipKeepsItsGuard) {
  writeAsset("sponge.ogg");
  binLitter();
  down(grip(1));
  // Stains 1 (417, 677) and 5 (341, 695) both lie under the probe put midway between them.
  const Vec2 mid = (room->spoungh_dirt[1]->getPosition() + room->spoungh_dirt[5]->getPosition()) * 0.5f;
  move(mid - probeOffset(1));
  EXPECT_EQ(room->spoungh_dirt[1]->getOpacity(), 250);
  EXPECT_EQ(room->spoungh_dirt[5]->getOpacity(), 250);
  move(mid - probeOffset(1) + Vec2(1, 0));
  EXPECT_EQ(timesPlayed("sponge.ogg"), 1);  // within its 1.59 s guard
  up(Vec2(500, 400));
  advance(1.6);
  down(grip(1));
  move(mid - probeOffset(1));
  EXPECT_EQ(timesPlayed("sponge.ogg"), 2);
}

TEST_F(ToiletsTest, AReleasedToolGoesHomeAndKeepsTheOpacities) {
  binLitter();
  rubStep(1, 10);
  EXPECT_FALSE(room->spoungh_done);
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_home[1]));
  const int before = room->spoungh_dirt[1]->getOpacity();
  EXPECT_LT(before, 255);
  down(grip(1));
  move(room->spoungh_dirt[1]->getPosition() - probeOffset(1));
  EXPECT_EQ(room->spoungh_dirt[1]->getOpacity(), before - 5);
  up(Vec2(500, 400));
  rubStep(1);
  EXPECT_TRUE(room->spoungh_done);
}

TEST_F(ToiletsTest, ThreeToolStepsArmTheWashbasin) {
  cleanAll();
  EXPECT_TRUE(room->potu_done);
  EXPECT_TRUE(room->web_done);
  EXPECT_TRUE(played("Web_Clean.ogg"));
  EXPECT_TRUE(played("net_dirt.ogg"));
  EXPECT_EQ(room->gendi->getTag(), Room::kArmed);
  EXPECT_TRUE(inputOn());
}

TEST_F(ToiletsTest, OpenersBeforeTheyAreArmedDoNothingAndTheDoorAlwaysHidesTheArrow) {
  advance(1.1);
  tapAt(room->gendi->getPosition());
  tapAt(room->ladies_toilet->getPosition());
  EXPECT_EQ(stackClasses(), "toilet_cleaning");
  EXPECT_NE(room->gendi->getTag(), Room::kOpened);
  toilet_cleaning_hand->ArrowHint(Vec2(300, 300), 0, 0, 0.4f, -1);
  advance(0.3);
  tapAt(room->door->getPosition());
  EXPECT_EQ(toilet_cleaning_hand->arrow_sprite->getOpacity(), 0);
  EXPECT_NE(room->door->getTag(), Room::kDoorOpen);
}

TEST_F(ToiletsTest, TheSinkAndTheLadiesPopupsReportBackAndTheDoorCompletesTheRoom) {
  cleanAll();
  tapAt(room->gendi->getPosition());
  EXPECT_EQ(room->gendi->getTag(), Room::kOpened);
  EXPECT_EQ(runningClass(), "toilet_sink_repairing");
  tapAt(room->gendi->getPosition());  // the popup covers the room
  popPopup();
  EXPECT_EQ(room->door->getTag(), Room::kArmed);
  EXPECT_EQ(room->gendi->getTexture()->getName(), "gendi_done.png");
  // The door opens; the ladies' toilet is armed 0.1 s later.
  tapAt(room->door->getPosition());
  EXPECT_EQ(room->door->getTag(), Room::kDoorOpen);
  EXPECT_TRUE(played("tap button.ogg"));
  tapAt(room->door->getPosition());  // open: nothing but the arrow
  EXPECT_EQ(room->door->getTag(), Room::kDoorOpen);
  advance(0.2);
  EXPECT_EQ(room->ladies_toilet->getTag(), Room::kArmed);
  tapAt(room->ladies_toilet->getPosition());
  EXPECT_EQ(room->ladies_toilet->getTag(), Room::kOpened);
  EXPECT_EQ(runningClass(), "toliet_ladies_toilet");
  popPopup();
  EXPECT_EQ(room->door->getTag(), Room::kOpened);
  EXPECT_EQ(countTrace("level complete"), 0);
  clearTrace();
  tapAt(room->door->getPosition());
  EXPECT_EQ(room->door->getTag(), Room::kDoorShut);
  advance(0.3);
  EXPECT_TRUE(played("ending particle.ogg"));
  bool popup = false;
  for (Node* n : setting_cleaning_hand->getChildren()) popup |= n->className() == "Level_ComplatePopUp";
  EXPECT_TRUE(popup);
  // After the end no touch changes the room.
  tapAt(room->door->getPosition());
  EXPECT_EQ(room->door->getTag(), Room::kDoorShut);
}

}  // namespace
