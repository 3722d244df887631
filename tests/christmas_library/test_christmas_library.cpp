// The Christmas library room: its set-up, the dust and the stray items (in either order, the hold
// guard, the pick over two objects, misses), the three rubbing tools (49 moves a piece, several
// pieces a move, a release before the end, the end during a drag, the finished tool that cannot be
// taken back), the idle hint, the openers with their popups' report-backs (each running a second
// after the pop, each opener once), the needle and the clock, and the end: the light, the
// level-complete popup and Next, which comes round to the Christmas bus.
#include <algorithm>
#include <string>

#include "app/BridgeClass.h"
#include "christmas/library/ChristmasLibraryView.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/audio.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;
using Room = ChristmasLibraryView;

namespace {

// A null sprite or one without a texture gives an empty name, so a picture check on it fails as an
// ordinary mismatch and the test program does not crash.
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// Plays the room with finger gestures and checks the room's own fields, the global hint hands and
// settings panel, and the recorded audio. The small helpers make one gesture, the finish helpers
// clear one tool's step, and playToBooks chains the steps up to the first popup. The steps depend
// on each other, so a test that starts late in the room has to play through the earlier ones
// first.
class ChristmasLibraryTest : public RoomTest {
 protected:
  // The recording audio goes in before the room is made, because the bin's entry clip plays while
  // the room comes in and a test looks for it. The level is set to 6 so that the last test can see
  // Next take it round to 1. If the room does not open, the fatal assert here keeps the test body
  // from running on a null pointer.
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    isChristmasLevel = true;
    _whichMap = 2;
    _whichLevel = 6;
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
    advance(0.3);  // the dustbin is in
  }

  Hand_Indication* hand() const { return hndChristLibrary[1]; }
  // A dust object rides 60 above the finger: this finger puts it on the bin's centre.
  static Vec2 binFinger() { return Vec2(549, 89); }
  // The drag starts at the object's home, so it works only while object i still lies there. It
  // does not wait for the flight into the bin: the room lets go on release, and the next throw can
  // follow at once.
  void throwDust(int i) { dragLayer(Room::dustHome(i), binFinger()); }
  void throwAllDust() {
    for (int i = 1; i <= Room::kDust; ++i) throwDust(i);
  }
  // An item rides 60 above the finger as well, so the finger ends 60 below the mark to put the
  // item exactly on it.
  void placeItem(int i) { dragLayer(Room::itemStart(i), Room::itemTarget(i) - Vec2(0, 60)); }
  void placeAllItems() {
    for (int i = 1; i <= Room::kItems; ++i) placeItem(i);
  }
  // Where the finger holds a tool at rest, and where it puts the tool's contact on a piece.
  static Vec2 webGrip() { return Vec2(964, 332); }
  static Vec2 webFinger(Vec2 piece) { return piece - Vec2(19.2f, 32); }  // the brush's box centred on it
  static Vec2 sprayGrip() { return Vec2(945, 330); }
  // Undoes the probe's offset from the finger, which is 30 to the left and 110 up: a finger at
  // (400, 400) has the probe at (370, 510).
  static Vec2 sprayFinger(Vec2 piece) { return piece + Vec2(30, -110); }
  // This point has to lie on the brush at both of its rest points, (920, 400) when it first
  // arrives and (930, 400) after a release, since one test picks it up from each.
  static Vec2 floorGrip() { return Vec2(900, 395); }
  static Vec2 floorFinger(Vec2 piece) { return piece + Vec2(20, 200); }
  // Every piece one move from cleared, then one move onto each.
  void finishTool(Vec2 grip, Sprite* const pieces[], int n, Vec2 (*finger)(Vec2)) {
    // A piece is at 15 after 48 moves from full, so setting 15 here leaves one move to clear it
    // and spares the tests hundreds of moves. The arrays are used from index 1, hence the loop up
    // to and including n.
    for (int i = 1; i <= n; ++i) pieces[i]->setOpacity(15);
    down(grip);
    for (int i = 1; i <= n; ++i) move(finger(pieces[i]->getPosition()));
    // The step has ended on the last move and the room has let go of the tool by itself, so this
    // release only ends the finger's touch.
    up(finger(pieces[n]->getPosition()));
    // Gives the next tool time to reach its rest point. Without this wait the next grip would
    // close on an empty place.
    advance(0.5);
  }
  void finishWebs() { finishTool(webGrip(), room->cobweb, Room::kWebs, webFinger); }
  void finishSprays() { finishTool(sprayGrip(), room->spray_stain, Room::kSprays, sprayFinger); }
  void finishFloors() { finishTool(floorGrip(), room->floor_stain, Room::kFloors, floorFinger); }
  // The order matters: the cobweb brush comes only when dust and items are both done, the spray
  // after the webs, the floor brush after the spray, and the books are armed by the end of the
  // floor. The half second lets the cobweb brush arrive; the finish helpers do their own waiting.
  void playToBooks() {
    throwAllDust();
    placeAllItems();
    advance(0.5);
    finishWebs();
    finishSprays();
    finishFloors();
  }
  // Pops the popup that covers the room and lets the room's 1 s report-back run.
  void popAndReport() {
    director()->popScene();
    tick();
    advance(1.1);
  }
  // The opener must be armed. On an unarmed one the tap opens nothing, and the pop that follows
  // would take the room itself off the stack. The tick gives the popup a frame to come onto the
  // stack first.
  void openAndClose(Sprite* opener) {
    tapAt(opener->getPosition());
    tick();
    popAndReport();
  }
  // Needs the books' popup closed and the needle at rest at (514, 575). The needle is delivered
  // during the drag; the two seconds then cover the clock's run, at the end of which table 3 is
  // armed. That happens between 1.0 and 1.9 s after delivery.
  void deliverNeedle() {
    dragLayer(Vec2(514, 575), room->wall_clock->getPosition() - Vec2(0, 60));
    advance(2.0);
  }
  // Adds up the plays of the whole praise list, so a test can count praises without knowing which
  // clip was chosen. Clips from before the count are left out by calling clearTrace first.
  int praiseClips() const {
    int n = 0;
    for (const char* clip : appriciation_clips) n += timesPlayed(clip);
    return n;
  }
  // Returns a count and not a yes or no, so a loop started twice shows up as 2, where the tests
  // expect exactly 1 while a tool is held and 0 after it.
  int looping(const std::string& file) const {
    int n = 0;
    for (const auto& e : AudioEngine::getInstance()->loopingEffectsPlaying()) n += e.file == file;
    return n;
  }
  // The popup is looked up by class name among the settings panel's children. Null means that
  // either the panel or the popup is not there, which lets a test check that the popup has not
  // come too early.
  Node* levelCompletePopup() const {
    if (!ChristmasLibraryView_Setting) return nullptr;
    for (Node* c : ChristmasLibraryView_Setting->getChildren())
      if (c->className() == "Level_ComplatePopUp") return c;
    return nullptr;
  }

  // Not owned: it points into the scene opened last. A test that opens another room has to assign
  // it again, and it must not be used once its scene has been replaced.
  Room* room = nullptr;
};

TEST_F(ChristmasLibraryTest, SetUpValuesAndStartingState) {
  EXPECT_EQ(how_open, 1);
  EXPECT_NE(ChristmasLibraryView_Setting, nullptr);
  EXPECT_EQ(ChristmasLibraryView_Setting->getLocalZOrder(), 1000);
  for (int k = 1; k <= Room::kHands; ++k) {
    ASSERT_NE(hndChristLibrary[k], nullptr) << k;
    EXPECT_EQ(hndChristLibrary[k]->getLocalZOrder(), 10);
  }
  EXPECT_EQ(hndChristLibrary[15], nullptr);
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(549, 149)));
  EXPECT_TRUE(played("entry_Sound.ogg")) << "the bin comes in with the entry clip";
  EXPECT_EQ(room->bin_counter->getString(), "14");
  EXPECT_EQ(room->bin_front->getLocalZOrder(), 5);
  for (Sprite* tool : {room->web_brush, room->water_spray, room->floor_brush, room->needle})
    EXPECT_TRUE(near(tool->getPosition(), Vec2(1500, 150)));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Room::kParking));
  EXPECT_NEAR(room->tool_probe->getScaleY(), 1.8f * 0.8f, 1e-5f);
  EXPECT_FALSE(room->tool_probe->isVisible());
  // A mark has three levels: 0 at rest, 150 while its item is held, and 255 once the item is
  // placed.
  for (int i = 1; i <= Room::kItems; ++i) EXPECT_EQ(room->place_mark[i]->getOpacity(), 0);
  EXPECT_FALSE(room->spray_particle->isActive());

  // The first hint, 1.5 s after creation: dust object 1 towards the bin.
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Room::kParking));
  // SetUp has already run 0.3 s, so this brings the room to 1.6 s, just past the hint's 1.5 s.
  advance(1.3);
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Room::dustHome(1)));
  EXPECT_FLOAT_EQ(hand()->hand_sprite->getRotation(), -30);
}

TEST_F(ChristmasLibraryTest, TheRoomLeavesTheInterstitialFlagAsItFoundIt) {
  // Both values are tried because a room that forced the flag to one of them would still pass with
  // that one. The book popup, by contrast, does clear this flag.
  for (bool flag : {false, true}) {
    isFullAdShouldShow = flag;
    runScene(Room::createScene());
    EXPECT_EQ(isFullAdShouldShow, flag);
  }
}

TEST_F(ChristmasLibraryTest, AThrownDustObjectGoesIntoTheBinAndCountsDown) {
  down(Room::dustHome(1));
  EXPECT_EQ(room->held_kind, Room::kHeldDust);
  EXPECT_EQ(room->dust[1]->getLocalZOrder(), 30);
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), Vec2(581, 248)))
      << "before the first throw: an arrow at the bin";
  move(binFinger());
  EXPECT_TRUE(near(room->dust[1]->getPosition(), Vec2(549, 149)));
  up(binFinger());

  EXPECT_EQ(room->dust[1]->getParent(), room->dustbin);
  EXPECT_EQ(room->dust[1]->getOpacity(), Room::kThrown);
  EXPECT_EQ(room->remaining, 13);
  EXPECT_EQ(room->bin_counter->getString(), "13");
  EXPECT_GE(room->landing_x, 45);
  EXPECT_LE(room->landing_x, 115);
  EXPECT_GE(room->landing_y, 68);
  EXPECT_LE(room->landing_y, 140);
  // The hold ends on release and not when the flight is over, which is why throwAllDust can throw
  // one object after another without waiting.
  EXPECT_FALSE(room->holding);
  advance(0.5);
  // The object is now a child of the bin, so its position is measured from the bin's own origin
  // and not in the room. The landing spot is not a fixed one: the test bounds it first and then
  // compares the object with the values the room keeps.
  EXPECT_TRUE(near(room->dust[1]->getPosition(), Vec2(float(room->landing_x), float(room->landing_y))));
  EXPECT_EQ(room->dust[1]->getLocalZOrder(), 1) << "behind the bin front";
  // Two full turns on the way into the bin.
  EXPECT_FLOAT_EQ(room->dust[1]->getRotation(), 720);
  EXPECT_FLOAT_EQ(room->dust[1]->getScaleX(), 0.5f);
  EXPECT_TRUE(played("tool_particle.mp3"));

  // A thrown object cannot be picked again (it lies in the bin; its home is empty now).
  down(Room::dustHome(1));
  EXPECT_FALSE(room->holding);
  up(Room::dustHome(1));
}

TEST_F(ChristmasLibraryTest, AMissedDustObjectFliesHomeAndTakesZ1) {
  // With the 60 offset the object is let go at (800, 660), well away from the bin at (549, 149).
  dragLayer(Room::dustHome(3), Vec2(800, 600));
  EXPECT_EQ(room->remaining, 14);
  advance(0.3);
  EXPECT_TRUE(near(room->dust[3]->getPosition(), Room::dustHome(3)));
  EXPECT_EQ(room->dust[3]->getLocalZOrder(), 1);
  EXPECT_EQ(room->dust[3]->getOpacity(), 255);
}

TEST_F(ChristmasLibraryTest, ASecondFingerWhileSomethingIsHeldPicksNothing) {
  down(Room::dustHome(1), 0);
  down(Room::dustHome(2), 1);
  EXPECT_EQ(room->selected_dust, 1);
  // Object 2 still has the resting z of 1. Had the second finger picked it up, it would have been
  // raised to 30.
  EXPECT_EQ(room->dust[2]->getLocalZOrder(), 1);
  up(Room::dustHome(1), 0);
}

TEST_F(ChristmasLibraryTest, ATouchOnDustAndAnUnplacedItemEndsWithTheItemHeld) {
  room->item[2]->setPosition(Room::dustHome(4));
  down(Room::dustHome(4));
  EXPECT_EQ(room->held_kind, Room::kHeldItem);
  EXPECT_EQ(room->selected_item, 2);
  // The dust pick is recorded too and is not cleared when the item wins, so selected_dust alone
  // does not say what is held. Only held_kind does, and the move below shows that it decides which
  // object follows the finger.
  EXPECT_EQ(room->selected_dust, 4);
  EXPECT_EQ(room->place_mark[2]->getOpacity(), 150);
  move(Vec2(300, 300));
  EXPECT_TRUE(near(room->item[2]->getPosition(), Vec2(300, 360)));
  EXPECT_TRUE(near(room->dust[4]->getPosition(), Room::dustHome(4))) << "the dust object stays";
  up(Vec2(300, 300));
}

TEST_F(ChristmasLibraryTest, ItemsGoOntoTheirOwnMarksOnly) {
  // Item 1 onto item 3's mark: a miss; the mark goes dark again and the item flies back.
  dragLayer(Room::itemStart(1), Room::itemTarget(3) - Vec2(0, 60));
  // The mark was lit at 150 when the item was picked up, so a miss has to darken it again.
  EXPECT_EQ(room->place_mark[1]->getOpacity(), 0);
  advance(0.3);
  EXPECT_TRUE(near(room->item[1]->getPosition(), Room::itemStart(1)));
  EXPECT_EQ(room->item[1]->getLocalZOrder(), 1);
  EXPECT_EQ(room->items_placed, 0);

  placeItem(1);
  EXPECT_EQ(room->item[1]->getTag(), Room::kArmed);
  // The item itself is not left on the shelf: it is hidden and parked, and the mark at full
  // opacity stands in for it. For an item the armed tag therefore goes with being placed.
  EXPECT_FALSE(room->item[1]->isVisible());
  EXPECT_TRUE(near(room->item[1]->getPosition(), Room::kParking));
  EXPECT_EQ(room->place_mark[1]->getOpacity(), 255);
  EXPECT_TRUE(room->place_mark[1]->isVisible());
  EXPECT_EQ(room->items_placed, 1);
}

TEST_F(ChristmasLibraryTest, TheCobwebBrushComesWhenDustAndItemsAreBothDoneInEitherOrder) {
  for (bool dustFirst : {true, false}) {
    SCOPED_TRACE(dustFirst ? "dust first" : "items first");
    // Both orders need an untouched room, so the room from SetUp is replaced on the first pass and
    // that one on the second.
    room = openRoom<Room>(Room::createScene());
    advance(0.3);
    if (dustFirst) {
      throwAllDust();
      advance(0.5);
      EXPECT_TRUE(near(room->web_brush->getPosition(), Vec2(1500, 150)));
      placeAllItems();
    } else {
      placeAllItems();
      // One throw with all items placed shows that the brush waits for the whole of the dust and
      // does not come just because the items are done.
      throwDust(1);
      EXPECT_TRUE(room->items_done);
      EXPECT_TRUE(near(room->web_brush->getPosition(), Vec2(1500, 150)));
      for (int i = 2; i <= Room::kDust; ++i) throwDust(i);
    }
    advance(0.3);
    EXPECT_TRUE(near(room->web_brush->getPosition(), Vec2(945, 300)));
    EXPECT_EQ(room->dustbin->getTag(), Room::kArmed);
  }
}

TEST_F(ChristmasLibraryTest, PraiseComesOnEveryThirdSuccessAcrossSteps) {
  clearTrace();
  for (int i = 1; i <= 13; ++i) throwDust(i);
  EXPECT_EQ(praiseClips(), 4);  // the 3rd, 6th, 9th and 12th
  // 13 throws make four praises with one success left over. The two items bring that count to 3,
  // which gives the fifth praise and sets the counter back to 0, where the last throw leaves it.
  EXPECT_EQ(room->praise_counter, 1);
  placeItem(1);
  placeItem(2);
  EXPECT_EQ(praiseClips(), 5) << "the count goes on from the dust";
  throwDust(14);  // not counted, but praised itself
  EXPECT_EQ(room->praise_counter, 0);
  EXPECT_EQ(praiseClips(), 6);
  advance(1.6);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(549, -1409))) << "the bin has left";
}

TEST_F(ChristmasLibraryTest, APieceNeeds49MovesAndOneMoveTreatsEveryPieceUnderTheTool) {
  throwAllDust();
  placeAllItems();
  advance(0.5);
  const Vec2 web1 = room->cobweb[1]->getPosition();
  room->cobweb[2]->setPosition(web1);  // two pieces under the brush
  down(webGrip());
  EXPECT_EQ(room->held_kind, Room::kHeldWebBrush);
  EXPECT_EQ(looping("Web_Clean.mp3"), 1);
  // The finger swings one unit from side to side, little enough to keep both pieces under the
  // brush for all 48 moves.
  for (int m = 1; m <= 48; ++m) move(webFinger(web1) + Vec2(float(m % 2), 0));
  EXPECT_EQ(room->cobweb[1]->getOpacity(), 15);
  EXPECT_EQ(room->cobweb[2]->getOpacity(), 15);
  // The 48th move had no side step (48 % 2 is 0), so this one repeats its point exactly and still
  // clears the pieces. What counts is the number of moves, not the distance rubbed.
  move(webFinger(web1));
  EXPECT_EQ(room->cobweb[1]->getOpacity(), 0);
  EXPECT_EQ(room->cobweb[2]->getOpacity(), 0);
  EXPECT_EQ(room->webs_cleared, 2);
  EXPECT_GT(room->background->getNumberOfRunningActions(), 0u) << "the dust particle's once-a-second timer";
  EXPECT_TRUE(played("Web_Clean.ogg")) << "the brush's guarded clip";

  // Let go before the end: back to the rest point, the progress stays, the loop stops.
  up(webFinger(web1));
  EXPECT_EQ(looping("Web_Clean.mp3"), 0);
  advance(0.3);
  EXPECT_TRUE(near(room->web_brush->getPosition(), Vec2(945, 300)));
  EXPECT_EQ(room->webs_cleared, 2);
  EXPECT_FALSE(room->webs_done);
}

TEST_F(ChristmasLibraryTest, AStepThatEndsDuringADragLetsGoOfTheTool) {
  throwAllDust();
  placeAllItems();
  advance(0.5);
  // Done by hand and not through finishTool, because the checks have to come between the last move
  // and the release.
  for (int i = 1; i <= Room::kWebs; ++i) room->cobweb[i]->setOpacity(15);
  down(webGrip());
  for (int i = 1; i <= Room::kWebs; ++i) move(webFinger(room->cobweb[i]->getPosition()));
  EXPECT_TRUE(room->webs_done);
  EXPECT_FALSE(room->holding);
  move(Vec2(300, 300));  // the rest of the drag and the release do nothing
  up(Vec2(300, 300));
  advance(0.5);
  EXPECT_TRUE(near(room->web_brush->getPosition(), Vec2(1500, 500)));
  EXPECT_EQ(room->web_brush->getOpacity(), 0);
  EXPECT_TRUE(near(room->water_spray->getPosition(), Vec2(945, 300)));
  EXPECT_GT(room->water_spray->getNumberOfRunningActions(), 0u) << "the spray pulses";
}

TEST_F(ChristmasLibraryTest, AFinishedToolIsNotTakenAgainWhileItLeaves) {
  throwAllDust();
  placeAllItems();
  advance(0.5);
  for (int i = 1; i <= Room::kWebs; ++i) room->cobweb[i]->setOpacity(15);
  down(webGrip());
  for (int i = 1; i <= Room::kWebs; ++i) move(webFinger(room->cobweb[i]->getPosition()));
  up(webFinger(room->cobweb[8]->getPosition()));
  tick(3);
  // The brush is still flying out over (950, 150); a touch on it takes nothing.
  down(room->web_brush->getPosition() + Vec2(10, 20));
  EXPECT_FALSE(room->holding);
  up(room->web_brush->getPosition() + Vec2(10, 20));
  advance(0.5);
  // The flight ends where it should, so the touch neither took the brush nor stopped it on its
  // way.
  EXPECT_TRUE(near(room->web_brush->getPosition(), Vec2(1500, 500)));
}

TEST_F(ChristmasLibraryTest, TheSprayAndTheFloorBrushUseTheProbeAndMoveTheTables) {
  throwAllDust();
  placeAllItems();
  advance(0.5);
  finishWebs();

  down(sprayGrip());
  EXPECT_EQ(room->held_kind, Room::kHeldSpray);
  EXPECT_EQ(looping("Mouth Spray.mp3"), 1);
  move(Vec2(400, 400));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Vec2(370, 510)));
  up(Vec2(400, 400));
  // Letting go parks the probe along with ending the hold, so it does not stay lying over a stain.
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Room::kParking));
  advance(0.3);
  EXPECT_TRUE(near(room->water_spray->getPosition(), Vec2(945, 300)));

  finishSprays();
  EXPECT_TRUE(room->spray_done);
  EXPECT_TRUE(near(room->water_spray->getPosition(), Room::kParking));
  EXPECT_TRUE(near(room->floor_brush->getPosition(), Vec2(920, 400)));
  // The tables leave the floor by one width of 1024, tables 1 and 3 to the right and table 2 to
  // the left, where 245 - 1024 puts it at -779. They come back when the floor is done.
  EXPECT_TRUE(near(room->table[1]->getPosition(), Vec2(757 + 1024, 583)));
  EXPECT_TRUE(near(room->table[2]->getPosition(), Vec2(245 - 1024, 425)));
  EXPECT_TRUE(near(room->table[3]->getPosition(), Vec2(830 + 1024, 391)));

  // A floor stain cleared stops every clip; the probe lies 200 below and 20 left of the brush.
  room->floor_stain[1]->setOpacity(15);
  down(floorGrip());
  EXPECT_EQ(looping("living_room_brush_sweep.mp3"), 1);
  move(floorFinger(room->floor_stain[1]->getPosition()));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), room->floor_stain[1]->getPosition()));
  EXPECT_EQ(room->floor_stain[1]->getOpacity(), 0);
  EXPECT_EQ(looping("living_room_brush_sweep.mp3"), 0);
  up(floorFinger(room->floor_stain[1]->getPosition()));
  advance(0.3);
  EXPECT_TRUE(near(room->floor_brush->getPosition(), Vec2(930, 400))) << "a released floor brush rests at (930, 400)";

  finishFloors();
  EXPECT_TRUE(room->floor_done);
  for (int i = 1; i <= 3; ++i)
    EXPECT_FALSE(room->table[i]->getPosition().x > 1024 || room->table[i]->getPosition().x < 0);
  EXPECT_TRUE(near(room->table[2]->getPosition(), Vec2(245, 425)));
  EXPECT_TRUE(near(room->floor_brush->getPosition(), Room::kParking));
  EXPECT_EQ(room->books->getTag(), Room::kArmed);
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->books->getPosition()));
}

TEST_F(ChristmasLibraryTest, TheIdleHintFollowsTheSteps) {
  throwAllDust();
  advance(1.1);  // 1 s after the last throw: the first stray item
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Room::itemStart(1)));
  placeAllItems();
  advance(0.5);
  // The arrow shows once the tool is picked up: at the first cobweb that shows.
  room->cobweb[1]->setOpacity(0);
  down(webGrip());
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), room->cobweb[2]->getPosition()));
  EXPECT_FLOAT_EQ(hand()->arrow_sprite->getRotation(), 120);
  up(webGrip());
}

TEST_F(ChristmasLibraryTest, TheBooksOpenTheirPopupOnceAndTheNeedleComesAfterThePop) {
  playToBooks();
  tapAt(room->books->getPosition());
  tick();
  EXPECT_EQ(stackClasses(), "ChristmasLibraryView Christmas_BookView");
  EXPECT_EQ(room->books->getTag(), Room::kOpened);
  advance(3.0);  // nothing runs under the popup
  EXPECT_EQ(textureName(room->books), "Chrm_LV_Books1.png");
  director()->popScene();
  tick();
  advance(0.9);
  EXPECT_EQ(textureName(room->books), "Chrm_LV_Books1.png") << "the report-back waits a second after the pop";
  advance(0.2);
  EXPECT_EQ(textureName(room->books), "Chrm_LV_Books1_1.png");
  advance(0.5);
  EXPECT_TRUE(near(room->needle->getPosition(), Vec2(514, 575), 3.0f));
  EXPECT_EQ(room->needle->getTag(), Room::kArmed);

  tapAt(room->books->getPosition());
  tick();
  EXPECT_EQ(stackClasses(), "ChristmasLibraryView") << "tag 15 blocks a second opening";
}

TEST_F(ChristmasLibraryTest, TheNeedleShortOfTheClockComesBackAndOnItTheClockRuns) {
  playToBooks();
  openAndClose(room->books);
  advance(0.5);
  dragLayer(Vec2(514, 575), Vec2(700, 300));
  advance(0.6);
  EXPECT_TRUE(near(room->needle->getPosition(), Vec2(514, 575), 3.0f));
  EXPECT_EQ(room->needle->getTag(), Room::kArmed);
  EXPECT_GT(room->needle->getNumberOfRunningActions(), 0u) << "pulsing again";
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Vec2(514, 575), 40.0f)) << "the hint restarts";

  down(Vec2(514, 575));
  move(room->wall_clock->getPosition() - Vec2(0, 60));
  // Delivery happens on the move that reaches the clock, before the finger lifts. The hold ends
  // with it, so the release below must not send the needle back.
  EXPECT_EQ(room->needle->getTag(), Room::kDelivered);
  EXPECT_FALSE(room->holding);
  EXPECT_EQ(looping("ClockTick.ogg"), 1);
  up(room->wall_clock->getPosition() - Vec2(0, 60));
  advance(1.0);
  EXPECT_NE(room->table[3]->getTag(), Room::kArmed);
  EXPECT_EQ(textureName(room->wall_clock), "Chrm_LV_Sticky6.png");
  // The clock goes from picture 6 at 1.0 s to picture 9 at 1.9 s. With picture 9 showing, the
  // ticking has stopped and table 3 is armed, so the next popup cannot be opened while the clock
  // still runs.
  advance(0.9);
  EXPECT_EQ(textureName(room->wall_clock), "Chrm_LV_Sticky9.png");
  EXPECT_EQ(room->table[3]->getTag(), Room::kArmed);
  EXPECT_EQ(looping("ClockTick.ogg"), 0);
  advance(0.3);
  EXPECT_FALSE(room->needle->isVisible());
  EXPECT_TRUE(near(room->needle->getPosition(), Room::kParking));
}

// The openers form a chain: the books bring the needle, the needle on the clock arms table 3, and
// the report-backs of table 3 and table 1 arm table 1 and the picture frame in turn. The frame's
// own report-back starts the light, and the light leads to the level-complete popup.
TEST_F(ChristmasLibraryTest, ThePopupsFollowOneAnotherToTheLevelCompleteAndNextComesRoundToTheBus) {
  playToBooks();
  openAndClose(room->books);
  advance(0.5);
  deliverNeedle();
  ASSERT_EQ(room->table[3]->getTag(), Room::kArmed);

  // Unarmed openers do nothing.
  tapAt(room->table[1]->getPosition());
  tapAt(room->picture_frame->getPosition());
  tick();
  EXPECT_EQ(stackClasses(), "ChristmasLibraryView");

  tapAt(room->table[3]->getPosition());
  tick();
  EXPECT_EQ(stackClasses(), "ChristmasLibraryView Christmas_BVPaintView");
  popAndReport();
  EXPECT_EQ(room->table[1]->getTag(), Room::kArmed);

  tapAt(room->table[1]->getPosition());
  tick();
  EXPECT_EQ(stackClasses(), "ChristmasLibraryView Christmas_TableClean");
  popAndReport();
  EXPECT_EQ(textureName(room->table[1]), "Chrm_LV_Table1_1.png");
  EXPECT_EQ(room->picture_frame->getTag(), Room::kArmed);

  tapAt(room->picture_frame->getPosition());
  tick();
  EXPECT_EQ(stackClasses(), "ChristmasLibraryView Chrm_LVPuzzleView");
  popAndReport();
  EXPECT_EQ(textureName(room->picture_frame), "Chrm_LV_PuzzleFrame2.png");
  EXPECT_GT(room->wall_light->getNumberOfRunningActions(), 0u) << "the light flickers";
  EXPECT_EQ(textureName(room->wall_light), "Chrm_LV_BackLight2.png");
  EXPECT_EQ(levelCompletePopup(), nullptr);
  advance(0.4);
  EXPECT_EQ(textureName(room->wall_light), "Chrm_LV_BackLight1.png");
  // The light came on about 0.1 s before popAndReport returned, its report-back being due at 1.0 s
  // of the 1.1. With 0.4 and 0.6 s more it has been on for about 1.1 s, just past the popup's one
  // second.
  advance(0.6);
  ASSERT_NE(levelCompletePopup(), nullptr) << "1 s after the light";

  advance(2.0);  // the buttons have grown in
  tapAt(Vec2(691, 288));
  // The level has come round from 6 to 1 as soon as Next is tapped, before the wait in which the
  // bus scene takes over.
  EXPECT_EQ(_whichLevel, 1);
  advance(1.2);
  EXPECT_EQ(runningClass(), "Christmas_BusCleanView");
}

TEST_F(ChristmasLibraryTest, LeavingWhileAToolIsHeldStopsItsLoop) {
  throwAllDust();
  placeAllItems();
  advance(0.5);
  down(webGrip());
  ASSERT_EQ(looping("Web_Clean.mp3"), 1);
  // The finger is never lifted, so the release that normally stops the loop does not come. The
  // room has to stop it when it is replaced, or the sound would run on into the next scene.
  runScene(Scene::create());
  tick(2);
  EXPECT_EQ(looping("Web_Clean.mp3"), 0);
}

}  // namespace
