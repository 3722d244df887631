// The library room: its set-up, the trash phase (counts, misses, the drop rectangle's edge), the
// three tool phases and their hand-overs, the objects, the popups' report-backs (pushed first, the
// tail running after the pop), the end of the room and the hidden placed chair that lets touches by.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/audio.h"
#include "qb/label.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/library/Library_cleaning.h"

using namespace qb;
using Room = Library_cleaning;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

class LibraryTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    audio = installRecordingAudio();
    audio->lengths["towel RUB.ogg"] = 2.0f;
    writeAsset("towel RUB.ogg");
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
    advance(1.6);  // the dustbin is in
  }

  // A piece rides 80 above the finger; this finger puts its centre in the middle of the drop area.
  static Vec2 binFinger() { return Vec2(439, 199); }
  void throwTrash(int i) { dragLayer(room->trash_home[i], binFinger()); }
  void throwAll() {
    for (int i = 1; i <= Room::kTrash; ++i) throwTrash(i);
    advance(1.6);  // the towel has slid in
  }
  // Each piece of the set one hit from finished, then one pass of the tool over all of them.
  void finishTool(int k, Sprite* const pieces[], const Vec2 homes[], int n, Vec2 offset) {
    for (int i = 1; i <= n; ++i) pieces[i]->setOpacity(15);
    down(room->tool_home[k]);
    for (int i = 1; i <= n; ++i) move(homes[i] + offset);
    up(homes[n] + offset);
  }
  void finishTowel() {
    finishTool(Room::kTowel, room->nepkin_dust, room->nepkin_home, Room::kDust, Vec2(0, -80));
    advance(1.6);
  }
  void finishMop() {
    finishTool(Room::kMop, room->floor_dust, room->floor_home, Room::kDust, Vec2(70, 190));
    advance(1.0);
  }
  void finishCobweb() {
    finishTool(Room::kCobweb, room->net_dirt, room->net_home, Room::kNets, Vec2(-40, -160));
    advance(0.5);
  }
  void playToObjects() {
    throwAll();
    finishTowel();
    finishMop();
    finishCobweb();
  }
  void standChairAndPlaceBook() {
    tapAt(Vec2(508, 521));
    advance(0.5);
    dragLayer(Vec2(633, 454), Vec2(750, 516));  // the book rides 80 above the finger
    advance(0.5);
  }
  // The chair popup keeps input off for its first 2 s: a popup never closes sooner.
  void popPopup() {
    advance(2.1);
    director()->popScene();
    tick();
    advance(0.3);
  }
  void repairAndPlaceChair() {
    tapAt(Vec2(515, 364));
    tick();
    popPopup();
    dragLayer(Vec2(515, 364), Vec2(800, 347));
    advance(0.5);
  }
  Node* levelCompletePopup() const {
    if (!Library_cleaning_setting) return nullptr;
    for (Node* c : Library_cleaning_setting->getChildren())
      if (c->className() == "Level_ComplatePopUp") return c;
    return nullptr;
  }

  RecordingAudio* audio = nullptr;
  Room* room = nullptr;
};

TEST_F(LibraryTest, SetUpValuesAndStartingState) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_EQ(room->trash_left, 16);
  EXPECT_FLOAT_EQ(room->yellow_chair->getRotation(), 90);
  EXPECT_EQ(room->chair_place->getOpacity(), 0);
  EXPECT_EQ(room->book_place->getOpacity(), 0);
  EXPECT_EQ(textureName(room->broken_chair), "chir_broke.png");
  EXPECT_EQ(textureName(room->floor_dust[11]), "Library_floor_dust_1.png");
  EXPECT_EQ(textureName(room->trash[10]), "Library_dust_10.png");
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(441, 233)));
  for (int k = 1; k <= Room::kTools; ++k) 
    EXPECT_TRUE(near(room->tool[k]->getPosition(), room->tool_home[k] + Vec2(1000, 0)));
  EXPECT_NE(Library_cleaning_setting, nullptr);
  EXPECT_NE(Library_cleaning_hand, nullptr);
}

TEST_F(LibraryTest, TrashThrowCountsDownAndLeavesThePieceInTheBin) {
  throwTrash(1);
  EXPECT_EQ(room->trash_left, 15);
  EXPECT_EQ(room->trash_label->getString(), "15");
  EXPECT_EQ(room->trash[1]->getParent(), room->dustbin);
  EXPECT_EQ(room->trash[1]->getTag(), Room::kThrown);
  EXPECT_TRUE(played("Trash_Object.ogg"));
  EXPECT_GE(room->landing_x, 50);
  EXPECT_LE(room->landing_x, 60);
  EXPECT_GE(room->landing_y, 90);
  EXPECT_LE(room->landing_y, 100);
  EXPECT_FALSE(room->holding);
}

TEST_F(LibraryTest, TwoPiecesUnderTheFingerTheLowerIndexIsPicked) {
  // Pieces 9 (416, 525) and 15 (428, 472) both meet the probe at 15's home.
  down(room->trash_home[15]);
  EXPECT_EQ(room->picked_trash, 9);
  up(room->trash_home[15]);
}

TEST_F(LibraryTest, MissedThrowGoesHomeAtOnceWithNoNewHint) {
  dragLayer(room->trash_home[2], Vec2(800, 150));
  EXPECT_TRUE(near(room->trash[2]->getPosition(), room->trash_home[2]));
  EXPECT_EQ(room->trash[2]->getLocalZOrder(), 0);
  EXPECT_EQ(room->trash_left, 16);
  EXPECT_FALSE(room->holding);
  EXPECT_EQ(Library_cleaning_hand->hand_sprite->getOpacity(), 0);
}

TEST_F(LibraryTest, DropRectangleEdgeCountsAndOnePointBeyondMisses) {
  // Piece 1 keeps a 64 x 64 box (scale 1): its right edge on x 404 touches the area's left edge.
  struct Case {
    float centreX;
    bool thrown;
  } cases[] = {{404 - 32, true}, {404 - 33, false}};
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.centreX);
    room->trash[n]->stopAllActions();
    room->trash[n]->setScale(1);
    down(room->trash_home[n]);
    move(Vec2(c.centreX, 280 - 80));
    up(Vec2(c.centreX, 280 - 80));
    EXPECT_EQ(room->trash[n]->getTag() == Room::kThrown, c.thrown);
    ++n;
  }
}

TEST_F(LibraryTest, AThrownPieceCannotBePickedAgain) {
  throwTrash(1);
  advance(0.5);
  const Vec2 inBin = room->trash[1]->getParent()->convertToWorldSpace(room->trash[1]->getPosition());
  down(room->convertToNodeSpace(inBin));
  EXPECT_FALSE(room->holding);
  up(room->convertToNodeSpace(inBin));
}

TEST_F(LibraryTest, SixteenthThrowEndsThePhaseAndBringsTheTowel) {
  for (int i = 1; i < Room::kTrash; ++i) throwTrash(i);
  EXPECT_FALSE(room->trash_done);
  EXPECT_TRUE(near(Library_cleaning_hand->hand_sprite->getPosition(), room->trash_home[16]));  // the hint moved on
  throwTrash(16);
  EXPECT_TRUE(room->trash_done);
  EXPECT_EQ(room->trash_label->getString(), "0");
  EXPECT_EQ(room->picked_trash, 0);
  EXPECT_EQ(room->cleaned, 0);
  advance(0.45);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(441, 233)));  // still there
  advance(0.4);
  EXPECT_GT(room->dustbin->getPosition().x, 441);  // leaving
  EXPECT_TRUE(near(room->tool[1]->getPosition(), room->tool_home[1] + Vec2(1000, 0)));
  advance(0.7);
  EXPECT_TRUE(near(room->tool[1]->getPosition(), room->tool_home[1]));
}

TEST_F(LibraryTest, StartOnNothingStillShowsTheButtonsAndParksTheProbe) {
  Library_cleaning_setting->Hide_Panal();
  tapAt(Vec2(600, 100));
  EXPECT_TRUE(near(room->touch_probe->getPosition(), Room::kParking));
  EXPECT_EQ(room->trash_left, 16);
  EXPECT_FALSE(room->holding);
}

TEST_F(LibraryTest, ToolStillSlidingInTakesNoTouch) {
  for (int i = 1; i <= Room::kTrash; ++i) throwTrash(i);
  advance(1.2);  // the towel is on its way
  ASSERT_GT(room->tool[1]->getNumberOfRunningActions(), 0u);
  down(room->tool[1]->getPosition());
  EXPECT_FALSE(room->holding);
  up(room->tool[1]->getPosition());
}

TEST_F(LibraryTest, TowelRubsFadeByFiveTwoPiecesAtOnceAndTheImageChanges) {
  throwAll();
  down(room->tool_home[1]);
  EXPECT_EQ(room->selected, Room::kTowel);
  EXPECT_EQ(room->tool[1]->getLocalZOrder(), 100);
  // Pieces 7 (821, 309) and 10 (857, 321) lie within 50 of each other: one move rubs both.
  move(Vec2(839, 315 - 80));
  EXPECT_EQ(room->nepkin_dust[7]->getOpacity(), 250);
  EXPECT_EQ(room->nepkin_dust[10]->getOpacity(), 250);
  const int startedOnce = timesPlayed("towel RUB.ogg");
  move(Vec2(840, 315 - 80));
  EXPECT_EQ(room->nepkin_dust[7]->getOpacity(), 245);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), startedOnce);  // the guard holds it
  // A fresh piece needs 49 hits: 47 more here.
  for (int h = 0; h < 47; ++h) move(Vec2(839 + float(h % 2), 315 - 80));
  EXPECT_EQ(room->nepkin_dust[7]->getOpacity(), 0);
  EXPECT_EQ(room->cleaned, 2);
  up(Vec2(839, 235));
  EXPECT_TRUE(near(room->tool[1]->getPosition(), room->tool_home[1]));
  EXPECT_EQ(room->tool[1]->getLocalZOrder(), 0);
  ASSERT_NE(room->rub_sound_id, 0u);
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(room->rub_sound_id));  // stopped at the touch end

  // The image: first hit after the 4th finished piece, then after the 8th.
  room->cleaned = 4;
  down(room->tool_home[1]);
  move(room->nepkin_home[1] - Vec2(0, 80));
  EXPECT_EQ(textureName(room->tool[1]), "QB_Towel_Use_2.png");
  room->cleaned = 8;
  move(room->nepkin_home[1] - Vec2(0, 79));
  EXPECT_EQ(textureName(room->tool[1]), "QB_Towel_Use_3.png");
  up(room->nepkin_home[1]);
}

TEST_F(LibraryTest, PieceAtFifteenFinishesWithOneHit) {
  throwAll();
  room->nepkin_dust[3]->setOpacity(15);
  down(room->tool_home[1]);
  move(room->nepkin_home[3] - Vec2(0, 80));
  EXPECT_EQ(room->nepkin_dust[3]->getOpacity(), 0);
  EXPECT_EQ(room->cleaned, 1);
  up(room->nepkin_home[3]);
}

TEST_F(LibraryTest, EachToolHandsOverToTheNextAndTheCobwebArmsTheYellowChair) {
  throwAll();
  finishTool(Room::kTowel, room->nepkin_dust, room->nepkin_home, Room::kDust, Vec2(0, -80));
  EXPECT_TRUE(room->towel_done);
  EXPECT_FALSE(inputOn());  // frozen for the towel's exit
  advance(0.25);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(room->tool[1]->getOpacity(), 0);
  advance(1.4);
  EXPECT_TRUE(near(room->tool[2]->getPosition(), room->tool_home[2]));

  finishMop();
  EXPECT_TRUE(room->mop_done);
  EXPECT_TRUE(near(room->tool[3]->getPosition(), room->tool_home[3]));

  // The cobweb's hits leave the arrow where it is.
  down(room->tool_home[3]);
  const Vec2 arrowAt = Library_cleaning_hand->arrow_sprite->getPosition();
  move(room->net_home[1] - Vec2(40, 160));
  EXPECT_TRUE(near(Library_cleaning_hand->arrow_sprite->getPosition(), arrowAt));
  EXPECT_EQ(room->net_dirt[1]->getOpacity(), 250);
  up(room->net_home[1]);
  EXPECT_EQ(room->tool[3]->getNumberOfRunningActions(), 0u);  // the wobble stops on release

  finishCobweb();
  EXPECT_TRUE(room->net_done);
  EXPECT_EQ(room->yellow_chair->getTag(), Room::kArmed);
  // Every tool is off screen now: touching where one was does nothing.
  for (int k = 1; k <= Room::kTools; ++k) {
    down(room->tool_home[k]);
    EXPECT_FALSE(room->holding) << k;
    up(room->tool_home[k]);
  }
}

TEST_F(LibraryTest, ObjectsInOrderWithTheirTagsAndMisses) {
  playToObjects();
  // The broken chair is not armed yet.
  tapAt(Vec2(515, 364));
  EXPECT_EQ(runningClass(), "Library_cleaning");

  tapAt(Vec2(508, 521));
  EXPECT_EQ(room->yellow_chair->getTag(), Room::kOpened);
  EXPECT_TRUE(played("chair_put.ogg"));
  advance(0.4);
  EXPECT_FLOAT_EQ(room->yellow_chair->getRotation(), 0);
  EXPECT_EQ(room->floor_book->getTag(), Room::kArmed);

  // A missed book is back on the floor at once and its place invisible again.
  down(Vec2(633, 454));
  EXPECT_EQ(room->selected, Room::kBook);
  move(Vec2(300, 200));
  EXPECT_TRUE(near(room->floor_book->getPosition(), Vec2(300, 280)));  // 80 above the finger
  up(Vec2(300, 200));
  EXPECT_TRUE(near(room->floor_book->getPosition(), Vec2(633, 454)));
  EXPECT_EQ(room->book_place->getOpacity(), 0);
  EXPECT_EQ(room->book_place->getNumberOfRunningActions(), 0u);

  dragLayer(Vec2(633, 454), Vec2(750, 516));
  EXPECT_FALSE(room->floor_book->isVisible());
  EXPECT_EQ(room->book_place->getOpacity(), 255);
  EXPECT_EQ(room->broken_chair->getTag(), Room::kArmed);
  EXPECT_TRUE(played("Put_Sound.ogg"));
}

TEST_F(LibraryTest, ChairPopupReportBackRunsAfterThePop) {
  playToObjects();
  standChairAndPlaceBook();
  tapAt(Vec2(515, 364));
  tick();
  EXPECT_EQ(room->broken_chair->getTag(), Room::kOpened);
  EXPECT_EQ(stackClasses(), "Library_cleaning Library_chair_repair");
  advance(2.5);  // the room waits under the popup
  EXPECT_EQ(textureName(room->broken_chair), "chir_broke.png");
  popPopup();
  EXPECT_EQ(textureName(room->broken_chair), "chir_final_use.png");

  // Repaired but not placed: a tap starts the drag, not a popup; the chair follows the finger.
  down(Vec2(515, 364));
  EXPECT_EQ(room->selected, Room::kRepairedChair);
  EXPECT_EQ(runningClass(), "Library_cleaning");
  move(Vec2(300, 300));
  EXPECT_TRUE(near(room->broken_chair->getPosition(), Vec2(300, 300)));
  up(Vec2(300, 300));
  EXPECT_TRUE(near(room->broken_chair->getPosition(), Vec2(515, 364)));
  EXPECT_EQ(room->chair_place->getOpacity(), 0);

  dragLayer(Vec2(515, 364), Vec2(800, 347));
  EXPECT_EQ(room->broken_chair->getTag(), Room::kChairPlaced);
  EXPECT_FALSE(room->broken_chair->isVisible());
  EXPECT_EQ(room->painting->getTag(), Room::kArmed);
}

TEST_F(LibraryTest, ArmedChairBoxKeepsTouchesFromThePaintingAndTheBoard) {
  playToObjects();
  standChairAndPlaceBook();
  room->painting->setTag(Room::kArmed);
  room->painting->setPosition(Vec2(515, 364));  // under the armed chair
  tapAt(Vec2(515, 364));
  tick();
  EXPECT_EQ(stackClasses(), "Library_cleaning Library_chair_repair");
}

TEST_F(LibraryTest, HiddenPlacedChairLetsThePaintingTapThrough) {
  playToObjects();
  standChairAndPlaceBook();
  repairAndPlaceChair();
  ASSERT_EQ(room->broken_chair->getTag(), Room::kChairPlaced);
  // The hidden chair keeps its box; put the painting under it.
  room->painting->setPosition(room->broken_chair->getPosition());
  tapAt(room->broken_chair->getPosition());
  tick();
  EXPECT_EQ(stackClasses(), "Library_cleaning Library_jigsaw");
}

TEST_F(LibraryTest, PaintingAndBoardReportBacksAndTheLevelComplete) {
  playToObjects();
  standChairAndPlaceBook();
  repairAndPlaceChair();
  tapAt(Vec2(287, 695));
  tick();
  EXPECT_EQ(stackClasses(), "Library_cleaning Library_jigsaw");
  EXPECT_EQ(room->painting->getTag(), Room::kOpened);
  popPopup();
  EXPECT_EQ(textureName(room->painting), "Library_painting.png");
  EXPECT_EQ(room->board->getTag(), Room::kArmed);

  tapAt(Vec2(665, 708));
  tick();
  EXPECT_EQ(stackClasses(), "Library_cleaning Library_board_clean");
  advance(3.0);
  EXPECT_TRUE(room->board->isVisible());  // nothing runs under the popup
  director()->popScene();
  tick();
  advance(0.2);
  EXPECT_FALSE(room->board->isVisible());
  EXPECT_EQ(levelCompletePopup(), nullptr);
  advance(1.8);
  EXPECT_EQ(levelCompletePopup(), nullptr);
  advance(0.3);
  EXPECT_NE(levelCompletePopup(), nullptr);
}

}  // namespace
