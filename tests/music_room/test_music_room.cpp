// The music room: litter, the tool panel (locking, the busy guard), the towel and the wall colour
// (a piece takes hits while at 6 or more, and at 5 or less it is cleared: 50 rubs a piece), the
// needles, the hammer and crack cleaner, the taps on piano, guitar and photo frame with their
// report-backs once the pushed popup has popped, the book (with its release mend) and the
// level-complete popup. Played with real touches in the room's own points through the squeeze.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/label.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/music_room/music_room_clean.h"

using namespace qb;

namespace {

using Room = music_room_clean;

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

class MusicRoomTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
  }
  // Where a thumb of the panel is, in room points.
  Vec2 thumb(int t) const { return room->tool_thumb[t]->getPosition() + room->panel->getPosition(); }
  void throwPiece(int n) {
    dragLayer(room->trash_pos[n], Vec2(907, 134), 6);
    tick();
  }
  void throwAll() {
    for (int n = 1; n <= Room::kTrash; ++n) throwPiece(n);
    advance(1.6);  // the bin leaves and the panel is in
  }
  // Picks tool t and waits out the input rest of the towel and the wall colour.
  void pick(int t) {
    down(thumb(t));
    advance(0.3);
  }
  void letGo() {
    up(Vec2(500, 500));
    advance(0.6);  // the busy guard
  }
  // Both needles turned and the panel back, showing the hammer and the crack cleaner.
  void skipToHammer() {
    for (int k = 1; k <= 2; ++k) room->needle[k]->setTag(Room::kArmed);
    room->four_five_open = true;
    room->tool_thumb[Room::kTurner]->setColor(Room::kLocked);
    room->tool_thumb[Room::kHammer]->setColor(Color3B::WHITE);
    room->panel_in();
  }
  Node* levelCompletePopup() const {
    if (!Music_room_Setting) return nullptr;
    for (Node* c : Music_room_Setting->getChildren())
      if (c->className() == "Level_ComplatePopUp") return c;
    return nullptr;
  }
  Room* room = nullptr;
};

// --- litter ------------------------------------------------------------------------------------

TEST_F(MusicRoomTest, OpensWithItsValuesAndTheFirstHintWaitsASecond) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_EQ(room->trash_left, 9);
  EXPECT_EQ(room->trash_label->getString(), "9");
  advance(0.9);
  EXPECT_FALSE(room->hint_hand->isVisible());
  advance(0.2);
  EXPECT_TRUE(room->hint_hand->isVisible());
  EXPECT_NEAR(room->hint_hand->getPositionX(), room->trash_pos[1].x, 30);  // no -10 on the first hint
}

TEST_F(MusicRoomTest, TheLowerNumberedPieceIsTakenAndAThrownOneNeverAgain) {
  down(Vec2(680, 150));  // over pieces 1 and 6
  EXPECT_EQ(room->trash_no, 1);
  EXPECT_EQ(room->tool_no, Room::kLitter);
  up(Vec2(680, 150));
  advance(0.3);
  throwPiece(3);
  EXPECT_EQ(room->trash[3]->getTag(), 10);
  EXPECT_EQ(room->trash[3]->getOpacity(), 250);
  EXPECT_EQ(room->trash[3]->getParent(), room->dustbin);
  EXPECT_EQ(room->trash_label->getString(), "8");
  down(room->trash_pos[3]);
  EXPECT_FALSE(room->is_holding);
  up(room->trash_pos[3]);
}

TEST_F(MusicRoomTest, APieceMeetingTheDropZoneByAnEdgeIsThrownOneBesideItGoesHome) {
  // The zone's left edge is x 877; a 64-point piece held 80 above the finger reaches 32 either side.
  struct Case {
    float finger_x;
    bool thrown;
  } cases[] = {{845, true}, {843, false}, {969, true}, {971, false}};
  int n = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finger_x);
    dragLayer(room->trash_pos[n], Vec2(c.finger_x, 134), 4);
    tick();
    EXPECT_EQ(room->trash[n]->getTag() == 10, c.thrown);
    if (!c.thrown) {
      advance(0.3);
      EXPECT_TRUE(near(room->trash[n]->getPosition(), room->trash_pos[n]));
      EXPECT_EQ(room->trash[n]->getLocalZOrder(), 1);  // above the pieces still at z 0
    } else {
      ++n;
    }
  }
}

TEST_F(MusicRoomTest, TheLabelCountsDownToZeroAndThePanelComesAfterTheNinth) {
  for (int n = 1; n <= Room::kTrash; ++n) {
    throwPiece(n);
    EXPECT_EQ(room->trash_label->getString(), std::to_string(9 - n));
    EXPECT_GT(room->trash_label->getNumberOfRunningActions(), 0u) << "the label pulses";
  }
  EXPECT_TRUE(room->trash_done);
  advance(0.9);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-1000, 0)));
  advance(0.7);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-130, 0)));
}

// --- the panel ---------------------------------------------------------------------------------

class MusicRoomToolsTest : public MusicRoomTest {
 protected:
  void SetUp() override {
    MusicRoomTest::SetUp();
    throwAll();
  }
};

TEST_F(MusicRoomToolsTest, ALockedToolRefusesAndAReleasedToolStartsTheBusyGuard) {
  advance(1.0);  // the thumbs' first wobble is over
  tapAt(thumb(2));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 1);
  EXPECT_FALSE(room->is_holding);
  advance(0.3);
  pick(1);
  EXPECT_TRUE(room->is_holding);
  EXPECT_FALSE(room->tool_thumb[1]->isVisible());
  EXPECT_TRUE(near(room->piano->getPosition(), Vec2(1500, 300)));  // the furniture is out
  up(Vec2(500, 500));
  tick();
  EXPECT_FALSE(room->is_holding);
  EXPECT_TRUE(near(room->piano->getPosition(), Vec2(787, 300)));
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-130, 0)));
  down(thumb(1));  // within the 0.5 s guard: ignored
  EXPECT_FALSE(room->is_holding);
  up(thumb(1));
  advance(0.6);
  pick(1);
  EXPECT_TRUE(room->is_holding);
}

TEST_F(MusicRoomToolsTest, ASpotTakesFiftyRubsAndOneAtZeroPlaysNothing) {
  pick(1);
  Sprite* spot = room->wall_dirt[24];  // (184, 763): no other spot within reach
  const Vec2 finger = room->wall_dirt_pos[24] - Vec2(0, 30);
  struct Step {
    int moves;
    int opacity;
  } steps[] = {{1, 250}, {48, 10}, {1, 0}};
  for (const Step& s : steps) {
    for (int i = 0; i < s.moves; ++i) move(finger + Vec2(i % 2, 0));
    EXPECT_EQ(spot->getOpacity(), s.opacity);
  }
  EXPECT_EQ(room->wipe_count, 1);
  advance(1.0);  // the clip's guard has run out
  clearTrace();
  move(finger);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 0);
}

TEST_F(MusicRoomToolsTest, TheTowelChangesAtTenAndFifteenAndKeepsItsPictureWhenPickedAgain) {
  for (int n = 1; n <= 9; ++n) room->wall_dirt[n]->setOpacity(0);
  room->wipe_count = 9;
  room->wall_dirt[10]->setOpacity(6);
  pick(1);
  move(room->wall_dirt_pos[10] - Vec2(0, 30));
  EXPECT_EQ(room->wipe_count, 10);
  EXPECT_EQ(room->tool_use[1]->getName(), "QB_Towel_Use_2.png");
  EXPECT_EQ(textureName(room->tool_thumb[1]), "QB_Towel_Use_2.png");
  letGo();
  pick(1);
  EXPECT_EQ(textureName(room->tool_use[1]), "QB_Towel_Use_2.png");
}

TEST_F(MusicRoomToolsTest, TheNineteenthSpotFinishesTheTowelAndTheRestVanish) {
  for (int n = 1; n <= 18; ++n) room->wall_dirt[n]->setOpacity(0);
  room->wipe_count = 18;
  room->wall_dirt[24]->setOpacity(6);
  pick(1);
  move(room->wall_dirt_pos[24] - Vec2(0, 30));
  EXPECT_FALSE(room->is_holding);
  EXPECT_EQ(room->wipe_count, 0);
  for (int n = 1; n <= Room::kWallDirt; ++n) EXPECT_EQ(room->wall_dirt[n]->getOpacity(), 0) << n;
  EXPECT_EQ(room->tool_thumb[1]->getColor(), Room::kLocked);
  EXPECT_EQ(room->tool_thumb[2]->getColor(), Color3B::WHITE);
}

TEST_F(MusicRoomToolsTest, TheWallColourNeedsAllFifteenStainsAndHidesItsBucket) {
  room->tool_thumb[1]->setColor(Room::kLocked);
  room->tool_thumb[2]->setColor(Color3B::WHITE);
  for (int n = 1; n <= 14; ++n) room->color_dirt[n]->setOpacity(0);
  room->wipe_count = 14;
  room->color_dirt[15]->setOpacity(6);
  pick(2);
  EXPECT_TRUE(room->color_backet->isVisible());
  // The tool's box meets the 50 x 50 square reaching up and right from the stain's centre.
  move(room->color_dirt_pos[15] + Vec2(25 + 81, 25 - 30));  // just beyond the square's reach
  EXPECT_EQ(room->color_dirt[15]->getOpacity(), 6);
  move(room->color_dirt_pos[15] + Vec2(25, 25 - 30));
  EXPECT_EQ(room->color_dirt[15]->getOpacity(), 0);
  EXPECT_FALSE(room->is_holding);
  EXPECT_FALSE(room->color_backet->isVisible());
  EXPECT_EQ(room->tool_thumb[3]->getColor(), Color3B::WHITE);
}

TEST_F(MusicRoomToolsTest, TheNeedlesUnlockTheHammerAndTheArrowFindsTheNeedleLeft) {
  room->tool_thumb[1]->setColor(Room::kLocked);
  room->tool_thumb[3]->setColor(Color3B::WHITE);
  const Vec2 atNeedle1(388, 242);
  down(thumb(3));
  move(atNeedle1);
  EXPECT_EQ(room->needle[1]->getTag(), Room::kArmed);
  EXPECT_EQ(room->needle_no, 1);
  EXPECT_FALSE(inputOn());
  advance(1.4);
  EXPECT_TRUE(room->tool_thumb[3]->isVisible());  // the turns end with the tool back
  advance(1.2);
  EXPECT_TRUE(inputOn());
  up(atNeedle1);
  advance(0.6);
  // Picking the turning tool again points at needle 2, the one not yet turned.
  down(thumb(3));
  ASSERT_NE(music_room_hand, nullptr);
  EXPECT_TRUE(near(music_room_hand->arrow_sprite->getPosition(), room->needle[2]->getPosition()));
  move(Vec2(282, 211));
  EXPECT_EQ(room->needle[2]->getTag(), Room::kArmed);
  EXPECT_TRUE(room->four_five_open);
  advance(2.6);
  up(Vec2(282, 211));
  advance(0.6);
  EXPECT_EQ(room->tool_thumb[4]->getColor(), Color3B::WHITE);
  EXPECT_TRUE(room->tool_thumb[4]->isVisible());
  EXPECT_TRUE(near(thumb(4), Vec2(108 - 130, 537)));
  EXPECT_TRUE(near(thumb(5), Vec2(108 - 130, 391)));
  EXPECT_LT(thumb(1).x, -400);  // the first three are off the panel
}

// --- hammer, crack, piano, guitar, frame, book --------------------------------------------------

TEST_F(MusicRoomToolsTest, TheHammerOpensTheDrumAndItsReportBackWaitsForThePop) {
  skipToHammer();
  dragLayer(thumb(4), Vec2(354, 405), 10);
  EXPECT_FALSE(room->is_holding);
  EXPECT_EQ(stackClasses(), "music_room_clean");
  advance(0.8);
  EXPECT_EQ(stackClasses(), "music_room_clean drum_popup");
  advance(3.0);  // covered: the report-back waits
  EXPECT_NE(textureName(room->drum_broke), "drum_final.png");
  director()->popScene();
  tick();
  advance(0.2);
  EXPECT_EQ(textureName(room->drum_broke), "drum_final.png");
  EXPECT_EQ(room->tool_thumb[4]->getColor(), Room::kLocked);
  EXPECT_EQ(room->tool_thumb[5]->getColor(), Color3B::WHITE);
}

TEST_F(MusicRoomToolsTest, TheCrackTakesFortyNineRubsThenThePianoIsArmed) {
  skipToHammer();
  room->tool_thumb[4]->setColor(Room::kLocked);
  room->tool_thumb[5]->setColor(Color3B::WHITE);
  down(thumb(5));
  for (int i = 0; i < 48; ++i) move(Vec2(322 + i % 2, 396));
  EXPECT_EQ(room->drum_crack->getOpacity(), 15);
  move(Vec2(322, 396));
  EXPECT_EQ(room->drum_crack->getOpacity(), 0);
  EXPECT_FALSE(room->is_holding);
  EXPECT_EQ(room->piano->getTag(), Room::kArmed);
  up(Vec2(322, 396));
  advance(0.6);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-1000, 0)));
}

TEST_F(MusicRoomToolsTest, ThePianoGuitarAndFrameAnswerOnlyWhenArmed) {
  tapAt(Vec2(787, 300));  // not armed yet
  advance(0.5);
  EXPECT_EQ(stackClasses(), "music_room_clean");
  room->show_hint_piano();
  tapAt(Vec2(787, 300));
  EXPECT_EQ(room->piano->getTag(), Room::kTapped);
  advance(0.4);
  EXPECT_EQ(stackClasses(), "music_room_clean piano_popup");
  director()->popScene();
  tick();
  advance(0.2);
  EXPECT_EQ(textureName(room->piano), "MR_Final_bg_piano.png");
  EXPECT_EQ(room->gitar->getTag(), Room::kArmed);
  tapAt(Vec2(787, 300));  // tapped already: nothing
  tapAt(Vec2(750, 612));
  advance(0.4);
  EXPECT_EQ(stackClasses(), "music_room_clean gitar_repairing");
  director()->popScene();
  tick();
  advance(0.2);
  EXPECT_EQ(textureName(room->gitar), "MR_bg_gitar_final.png");
  EXPECT_EQ(room->photo_frame->getTag(), Room::kArmed);
  tapAt(Vec2(915, 660));
  EXPECT_EQ(room->photo_frame->getTag(), Room::kTapped);
  EXPECT_NE(room->book->getTag(), Room::kArmed);
  advance(0.5);
  EXPECT_FLOAT_EQ(room->photo_frame->getRotation(), 0);
  EXPECT_EQ(room->book->getTag(), Room::kArmed);
}

TEST_F(MusicRoomToolsTest, ABookLetGoAwayFromItsPlaceLeavesNothingHeld) {
  room->tool_no = Room::kCrackCleaner;  // the last tool the room had in hand
  room->gitar->setTag(Room::kTapped);
  room->show_hint_book();
  dragLayer(Vec2(508, 137), Vec2(600, 300), 6);
  tick();
  EXPECT_FALSE(room->is_holding);
  EXPECT_EQ(room->tool_no, 0);
  EXPECT_EQ(room->book_drag, 0);
  EXPECT_TRUE(near(room->book->getPosition(), Vec2(508, 137)));
  EXPECT_EQ(room->book_place->getOpacity(), 0);
  // The next touch drags nothing and starts no busy guard, so the book can be taken at once.
  const Vec2 cleanerAt = room->tool_use[Room::kCrackCleaner]->getPosition();
  dragLayer(Vec2(700, 400), Vec2(720, 420), 4);
  EXPECT_TRUE(near(room->tool_use[Room::kCrackCleaner]->getPosition(), cleanerAt));
  EXPECT_EQ(room->bg->getNumberOfRunningActions(), 0u);
  down(Vec2(508, 137));
  EXPECT_EQ(room->book_drag, 1);
  up(Vec2(508, 137));
}

TEST_F(MusicRoomToolsTest, TheBookInItsPlaceCompletesTheRoom) {
  room->show_hint_book();
  EXPECT_EQ(levelCompletePopup(), nullptr);
  down(Vec2(508, 137));
  for (int i = 1; i <= 10; ++i) move(Vec2(508 + (77 - 508) * i / 10.f, 137 + (591 - 137) * i / 10.f));
  ASSERT_NE(levelCompletePopup(), nullptr);  // while the finger is still down
  EXPECT_FALSE(room->book->isVisible());
  EXPECT_EQ(room->book_place->getOpacity(), 255);
  up(Vec2(77, 591));
  advance(0.2);
  EXPECT_EQ(timesPlayed("ending particle.ogg"), 1);
}

TEST_F(MusicRoomTest, ACancelledTouchLetsGoOfTheLitter) {
  down(room->trash_pos[3]);
  EXPECT_TRUE(room->is_holding);
  cancel(room->trash_pos[3]);
  EXPECT_FALSE(room->is_holding);
  advance(0.3);
  EXPECT_TRUE(near(room->trash[3]->getPosition(), room->trash_pos[3]));
}

}  // namespace
