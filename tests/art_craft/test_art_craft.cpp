// The art and craft room (school room 7): the litter step with its drop area and counter, the five
// tools' rubbing (moves to clear, the towel's wear, the hand-over between tools), the objects and
// their own places, the paintings, a cancelled touch, the four openers with their report-backs (the
// bag's pushed tag), the saved drawing on the board and the level-complete popup. The room is played
// with real touches through the dispatcher (in layer points, through the squeeze); popups are closed
// by popping their scene.
#include <fstream>
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/art_craft/art_craft_cleaning.h"
#include "shell/Level_ComplatePopUp.h"

using namespace qb;

namespace {

using Room = art_craft_cleaning;

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

const Vec2 kDropFinger(557, 217);  // a held piece sits 80 above: inside the drop area

class ArtCraftTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
  }

  void throwAllLitter() {
    advance(1.6);
    for (int k = 1; k <= Room::kTrash; ++k) dragLayer(room->trash_spots[k], kDropFinger, 8);
  }
  // The litter as if thrown (out of reach of every pick).
  void binLitter() {
    room->trash_done = true;
    for (int k = 1; k <= Room::kTrash; ++k) room->litter.piece(k)->setTag(10);
  }
  // Jumps to tool step t: the earlier steps marked done and tool t waiting at its home.
  void startToolStep(int t) {
    binLitter();
    for (int k = 1; k < t; ++k) {
      room->tool_done[k] = true;
      for (int n = 1; n <= Room::pieceCount(k); ++n) room->piece(k, n)->setOpacity(0);
    }
    room->tools[t]->stopAllActions();
    room->tools[t]->setPosition(room->tool_homes[t]);
  }
  // The finger point that puts tool t's contact on piece k.
  Vec2 fingerOn(int t, int k) const {
    static const Vec2 offsets[6] = {{}, {0, 70}, {-90, -270}, {-70, -190}, {-31, 115}, {40, 160}};
    return room->piece(t, k)->getPosition() - offsets[t];
  }
  Vec2 grip(int t) const {
    const Rect box = room->tools[t]->getBoundingBox();
    return Vec2(box.getMidX(), box.getMidY());
  }
  void popPopup() {
    director()->popScene();
    tick();
  }

  Room* room = nullptr;
};

TEST_F(ArtCraftTest, SetUpValuesAndTheToolsWaitOffScreen) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_EQ(room->trash_left, 10);
  EXPECT_EQ(room->litter_counter->getString(), "10");
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_FALSE(room->board_photo->isVisible());
  EXPECT_EQ(textureName(room->places[1]), "art_craft_move_use_1_1.png");
  EXPECT_EQ(textureName(room->places[3]), "art_craft_move_use_3_1.png");
  for (int t = 1; t <= Room::kTools; ++t)
    EXPECT_TRUE(near(room->tools[t]->getPosition(), room->tool_homes[t] + Vec2(1000, 0))) << t;
  EXPECT_NE(hand_art_craft_cleaning, nullptr);
  EXPECT_NE(setting_art_craft_cleaning, nullptr);
}

TEST_F(ArtCraftTest, LitterCountsWhenItsBoxTouchesTheDropAreaAndTheCounterCountsDown) {
  advance(1.6);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(561, 203)));
  dragLayer(room->trash_spots[1], kDropFinger, 8);
  EXPECT_EQ(room->litter_counter->getString(), "9");
  EXPECT_EQ(room->litter.piece(1)->getTag(), 10);
  EXPECT_EQ(room->litter.piece(1)->getParent(), room->dustbin);
  EXPECT_TRUE(played("Trash_Object.ogg"));
  // A miss: home at once, at z 0, nothing counted.
  dragLayer(room->trash_spots[2], Vec2(300, 500), 8);
  EXPECT_TRUE(near(room->litter.piece(2)->getPosition(), room->trash_spots[2]));
  EXPECT_EQ(room->litter.piece(2)->getLocalZOrder(), 0);
  EXPECT_EQ(room->trash_left, 9);
  for (int k = 2; k <= Room::kTrash; ++k) dragLayer(room->trash_spots[k], kDropFinger, 8);
  EXPECT_EQ(room->litter_counter->getString(), "0");
  EXPECT_TRUE(room->trash_done);
  EXPECT_EQ(room->trash_index, 0);
  EXPECT_EQ(room->step_count, 0);
}

TEST_F(ArtCraftTest, TheTowelComesOnlyAfterTheLitterAndCantBeTakenWhileItSlides) {
  throwAllLitter();
  advance(1.2);  // 1.0 s delay, then a 0.4 s slide
  down(room->tool_homes[1]);
  EXPECT_FALSE(room->is_dragging) << "still sliding in";
  up(room->tool_homes[1]);
  advance(0.3);
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1]));
  down(room->tool_homes[1]);
  EXPECT_TRUE(room->is_dragging);
  EXPECT_EQ(room->tool_index, 1);
}

struct RubCase {
  int tool;
  int clearsAt;  // the touching move that clears a fresh piece
  const char* clip;
};

TEST_F(ArtCraftTest, EachToolClearsAFreshPieceOnItsMoveAndStartsItsClipOncePerGuard) {
  for (const RubCase& c : {RubCase{1, 49, "towel RUB.ogg"}, RubCase{2, 49, "Web_Clean.ogg"},
                           RubCase{3, 49, "Web_Clean.ogg"}, RubCase{4, 50, "Web_Clean.ogg"},
                           RubCase{5, 49, "net_dirt.ogg"}}) {
    SCOPED_TRACE(c.tool);
    startToolStep(c.tool);
    clearTrace();
    const int last = Room::pieceCount(c.tool);
    Sprite* target = room->piece(c.tool, last);
    // Every other piece of the step is gone: only the last one is rubbed.
    for (int n = 1; n < last; ++n) room->piece(c.tool, n)->setOpacity(0);
    room->step_count = last - 1;
    down(grip(c.tool));
    ASSERT_TRUE(room->is_dragging);
    for (int i = 1; i < c.clearsAt; ++i) move(fingerOn(c.tool, last) + Vec2(i % 2, 0));
    EXPECT_GT(target->getOpacity(), 0);
    move(fingerOn(c.tool, last));
    EXPECT_EQ(target->getOpacity(), 0);
    EXPECT_TRUE(room->tool_done[c.tool]);
    EXPECT_FALSE(room->is_dragging);
    EXPECT_EQ(room->step_count, 0);
    EXPECT_GE(timesPlayed(c.clip), 1);
    EXPECT_LE(timesPlayed(c.clip), 2) << "once per guard length over about 0.8 s";
    EXPECT_FALSE(inputOn()) << "the tool's exit freezes input";
    up(fingerOn(c.tool, last));
    advance(0.3);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(near(room->tools[c.tool]->getPosition(), room->tool_homes[c.tool] + Vec2(700, 0)));
    if (c.tool < Room::kTools) {
      advance(1.5);
      EXPECT_TRUE(near(room->tools[c.tool + 1]->getPosition(), room->tool_homes[c.tool + 1])) << "the next tool came";
    } else {
      EXPECT_EQ(room->window_dirt->getTag(), Room::kArmed);
    }
  }
}

TEST_F(ArtCraftTest, TheTowelWearsAfterTwoAndThreeStains) {
  startToolStep(1);
  down(grip(1));
  for (int k = 1; k <= 3; ++k) {
    for (int i = 0; i < 49; ++i) move(fingerOn(1, k));
    EXPECT_EQ(room->piece(1, k)->getOpacity(), 0) << k;
    if (k == 2) {
      EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use.png") << "changes on the next touching move";
    }
  }
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_2.png");
  move(fingerOn(1, 4));
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_3.png");
  // Let go: home, no hint until it is picked again.
  up(fingerOn(1, 4));
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1]));
  EXPECT_FALSE(room->is_dragging);
}

TEST_F(ArtCraftTest, ACancelledTouchParksTheProbeAndEndsLikeALift) {
  advance(1.6);
  down(room->trash_spots[3]);
  move(Vec2(400, 500));
  cancel(Vec2(400, 500));
  EXPECT_FALSE(room->is_dragging);
  EXPECT_TRUE(near(room->litter.piece(3)->getPosition(), room->trash_spots[3])) << "a miss goes home at once";
  EXPECT_TRUE(near(room->touch_probe->getPosition(), Room::kParking));
  // The next touch on empty floor carries nothing to the drop area.
  down(Vec2(100, 700));
  move(kDropFinger);
  up(kDropFinger);
  EXPECT_NE(room->litter.piece(3)->getTag(), 10);
}

TEST_F(ArtCraftTest, AnObjectLandsOnlyOnItsOwnPlace) {
  binLitter();
  for (bool& done : room->tool_done) done = true;
  room->objects[1]->setTag(Room::kArmed);
  // Object 1 on place 2 goes home.
  dragLayer(room->object_spots[1], room->place_spots[2] - Vec2(0, 80), 8);
  EXPECT_TRUE(near(room->objects[1]->getPosition(), room->object_spots[1]));
  EXPECT_EQ(textureName(room->objects[1]), "art_craft_move_use_1_1.png");
  EXPECT_EQ(room->places[1]->getOpacity(), 0);
  for (int k = 2; k <= Room::kObjects; ++k) EXPECT_NE(room->objects[k]->getTag(), Room::kArmed);
  // On its own place: placed, and the other six are armed.
  dragLayer(room->object_spots[1], room->place_spots[1] - Vec2(0, 80), 8);
  EXPECT_EQ(room->objects[1]->getTag(), Room::kPlaced);
  EXPECT_FALSE(room->objects[1]->isVisible());
  EXPECT_EQ(room->places[1]->getOpacity(), 255);
  for (int k = 2; k <= Room::kObjects; ++k) EXPECT_EQ(room->objects[k]->getTag(), Room::kArmed);
  for (int k = 2; k <= Room::kObjects; ++k) {
    dragLayer(room->object_spots[k], room->place_spots[k] - Vec2(0, 80), 8);
    EXPECT_EQ(room->objects[k]->getTag(), Room::kPlaced) << k;
  }
  EXPECT_TRUE(room->objects_done);
  for (int k = 1; k <= Room::kPaintings; ++k) EXPECT_EQ(room->paintings[k]->getTag(), Room::kArmed);
}

TEST_F(ArtCraftTest, PaintingsStraightenOnceAndTheFifthArmsThePlane) {
  room->objects_done = true;
  for (int k = 1; k <= Room::kPaintings; ++k) room->paintings[k]->setTag(Room::kArmed);
  // Two overlapping armed paintings under one tap both straighten.
  room->paintings[2]->setPosition(room->painting_spots[1] + Vec2(10, 0));
  tapAt(room->painting_spots[1]);
  EXPECT_EQ(room->paintings[1]->getTag(), Room::kOpened);
  EXPECT_EQ(room->paintings[2]->getTag(), Room::kOpened);
  EXPECT_EQ(room->step_count, 2);
  tapAt(room->painting_spots[1]);
  EXPECT_EQ(room->step_count, 2) << "a straight painting does nothing";
  for (int k = 3; k <= Room::kPaintings; ++k) tapAt(room->painting_spots[k]);
  EXPECT_EQ(room->step_count, 0);
  EXPECT_EQ(room->paper_plane->getTag(), Room::kArmed);
  EXPECT_GT(room->paper_plane->getNumberOfRunningActions(), 0u) << "the plane bobs";
  advance(0.4);
  EXPECT_NEAR(room->paintings[3]->getRotation(), 0, 0.01);
}

TEST_F(ArtCraftTest, WindowOpensItsPopupAndTheReportArmsTheBag) {
  room->window_dirt->setTag(Room::kArmed);
  tapAt(room->window_dirt->getPosition());
  tick();
  EXPECT_EQ(runningClass(), "art_craft_window_clean");
  EXPECT_EQ(room->window_dirt->getTag(), Room::kWindowOpened);
  popPopup();
  advance(0.2);
  EXPECT_FALSE(room->window_dirt->isVisible());
  EXPECT_EQ(room->objects[1]->getTag(), Room::kBagArmed);
}

TEST_F(ArtCraftTest, TheBagIsMarkedAtItsTapSoATapBeforeTheReportOpensNoSecondPopup) {
  room->objects[1]->setTag(Room::kBagArmed);
  tapAt(room->object_spots[1]);
  tick();
  EXPECT_EQ(stackClasses(), "art_craft_cleaning art_craft_beg_Repair");
  EXPECT_EQ(room->objects[1]->getTag(), Room::kBagPushed);
  popPopup();
  // The report runs 0.1 s after the pop: a tap before it opens nothing.
  tapAt(room->object_spots[1]);
  tick();
  EXPECT_EQ(stackClasses(), "art_craft_cleaning");
  advance(0.2);
  EXPECT_EQ(room->objects[1]->getTag(), Room::kArmed);
  EXPECT_EQ(textureName(room->objects[1]), "art_craft_move_use_1_1.png");
}

TEST_F(ArtCraftTest, ThePlaneOpensTheOrigamiChooserAndItsReportArmsTheBoard) {
  room->paper_plane->setTag(Room::kArmed);
  tapAt(room->paper_plane->getPosition());
  tick();
  EXPECT_EQ(runningClass(), "art_craft_oregami_select");
  EXPECT_EQ(room->paper_plane->getTag(), Room::kOpened);
  popPopup();
  advance(0.2);
  EXPECT_EQ(room->drawing_board->getTag(), Room::kArmed);
}

struct PhotoCase {
  const char* name;
  int file;  // 0 none, 1 a PNG, 2 not a picture
  bool shown;
};

TEST_F(ArtCraftTest, TheDrawingPopupsReturnCompletesTheRoomWithOrWithoutASavedPicture) {
  for (const PhotoCase& c : {PhotoCase{"no file", 0, false}, PhotoCase{"a broken file", 2, false},
                             PhotoCase{"a saved picture", 1, true}}) {
    SCOPED_TRACE(c.name);
    const std::string path = writableDir() + "ScreenShot187.png";
    FileUtils::getInstance()->removeFile(path);
    TextureCache::getInstance()->removeTextureForKey(path);
    if (c.file == 2) std::ofstream(path) << "not a picture";
    if (c.file == 1) {
      RenderTexture* picture = RenderTexture::create(1024, 768);
      ASSERT_TRUE(picture->saveToFile("ScreenShot187.png"));
    }
    room = openRoom<Room>(Room::createScene());
    room->drawing_board->setTag(Room::kArmed);
    tapAt(room->drawing_board->getPosition());
    tick();
    EXPECT_EQ(runningClass(), "art_craft_drawing_select");
    popPopup();
    advance(0.1);
    EXPECT_FALSE(Level_ComplatePopUp::isOpen()) << "the report waits 0.2 s";
    advance(0.15);
    EXPECT_EQ(room->board_photo->isVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(room->board_photo->getTexture()->getPixelsWide(), 1024);
    }
    EXPECT_TRUE(Level_ComplatePopUp::isOpen());
  }
}

TEST_F(ArtCraftTest, TheGlobalsGoWithTheRoom) {
  runScene(Scene::create());
  advance(1.5);
  EXPECT_EQ(hand_art_craft_cleaning, nullptr);
  EXPECT_EQ(setting_art_craft_cleaning, nullptr);
}

}  // namespace
