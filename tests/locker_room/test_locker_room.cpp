// The locker room (school room 5): the litter into the bin (its fixed mouth, misses, the counter),
// the three objects, the tool panel and each rubbing tool's 49 moves per piece, grey thumbs, the
// hammer and crack tool with their popups' pushes and the room's report-backs (the popups are closed
// by popping their scene here; their own tests play them), shutting the lockers, the spray (colour 1
// as the first choice, stamps, sides, the done button), the bake (its size, its file, the base
// picture taken from the bake even when the file cannot be written, its pixels) and the level end.
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/picture_saves.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/render_texture.h"
#include "qb/renderer.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/locker_room/locker_cleaning_room.h"

using namespace qb;

namespace {

using Room = locker_cleaning_room;

// Rebuilds a locker picture's name from its colour number: 3 gives kobot_draw_3.png. It is
// compared with the name of the texture on the coloured locker.
std::string numberedLocker(int k) { return "kobot_draw_" + std::to_string(k) + ".png"; }

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

class LockerRoomTest : public GameTest {
 protected:
  // The order matters: the screen globals, the recording audio and the clip files must be in place
  // before the scene is created, because the room builds itself from them. The fatal assert at the
  // end keeps a test body from running with a null room.
  void SetUp() override {
    GameTest::SetUp();
    isIphon5 = true;
    i5Width = 130;
    ScaleXY = 0.8f;
    audio = installRecordingAudio();
    for (const char* clip : {"towel RUB.ogg", "Web_Clean.ogg", "WaterClean.ogg", "cleaningSpray.ogg"}) {
      audio->lengths[clip] = 5.0f;
      writeAsset(clip);
    }
    runScene(Room::createScene());
    // The room is taken as the scene's first child. The cast gives null if something else stands
    // there, and the assert below catches that.
    room = dynamic_cast<Room*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(room, nullptr);
  }

  // The room is not squeezed: its points are window points.
  void down(Vec2 p) { touchDown(p.x, p.y); }
  void move(Vec2 p) { touchMove(p.x, p.y); }
  void up(Vec2 p) { touchUp(p.x, p.y); }
  // Presses at the start, makes evenly spaced moves and lifts at the end point. The casts to float
  // matter: with whole numbers each fraction but the last would be 0. With six steps the moves
  // stand at 1/6, 2/6 and so on, the last one exactly on the target.
  void dragRoom(Vec2 from, Vec2 to, int steps = 6) {
    down(from);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / float(steps)));
    up(to);
  }
  // Counts exact file names by adding each comparison as 0 or 1. A test that wants the count from
  // a certain point on calls clearTrace first.
  int timesPlayed(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }
  // The thumbs are children of a panel that is scaled and slides, so the window point is worked
  // out afresh at each call. Call it only once the panel is in; while the panel is parked at x
  // -1000 the answer lies off the screen.
  Vec2 thumbAt(int k) const { return room->tool_panel->convertToWorldSpace(room->tool_thumb[k]->getPosition()); }
  Vec2 colourAt(int k) const { return room->color_panel->convertToWorldSpace(room->color_thumb[k]->getPosition()); }
  // Grey means that the tool cannot be used now: either its turn has not come yet or its work is
  // already done.
  bool grey(int k) const { return room->tool_thumb[k]->getColor() == Room::kGrey; }

  // A piece held 80 above this finger lies in the bin's mouth (913, 162, 100, 80).
  static Vec2 binFinger() { return Vec2(960, 120); }
  // Drags each piece from its home to the bin. A piece that is already binned is not picked again,
  // so this also works after a test has binned one itself. The arrays are used from index 1.
  void binLitter() {
    advance(1.1);
    for (int k = 1; k <= Room::kTrash; ++k) dragRoom(room->trash_pos[k], binFinger());
    advance(1.1);  // the bin leaves, the objects are armed
  }
  // Needs the litter binned first, since the objects cannot be picked before that. Without the tap
  // on the bag, its drag in the loop would only stand it up and the object step would stay open.
  void placeObjects() {
    down(room->move_obj_pos[1]);  // the bag stands up first
    up(room->move_obj_pos[1]);
    advance(0.3);
    // An object is held 80 above the finger, so the finger ends 80 below the place to put the
    // object right on it.
    for (int k = 1; k <= Room::kObjects; ++k)
      dragRoom(room->move_obj_pos[k], room->move_place_pos[k] - Vec2(0, 80));
    // The panel starts 1.0 s after the last object lands and slides for up to half a second more.
    advance(1.5);  // the panel is in
  }
  // Gives the room's own array of dirt for a rubbing tool, with its size in count. The pieces run
  // from index 1 to count inclusive, and the sprites are the live ones, so moving or reading them
  // acts on the room.
  Sprite* const* group(int tool, int& count) const {
    switch (tool) {
      case Room::kTowel: count = Room::kTowelDirt; return room->towel_dirt;
      case Room::kJadu: count = Room::kGreenDust; return room->green_dust;
      case Room::kWallColour: count = Room::kColorDirt; return room->color_dirt;
      case Room::kPotu: count = Room::kMopDust; return room->mop_dust;
      // Takes the mop, and also whatever other number is passed, so callers must keep to the five
      // rubbing tools.
      default: count = Room::kCleanerDust; return room->cleaner_dust;
    }
  }
  // Where the finger puts the tool's contact box on `p`.
  static Vec2 fingerFor(int tool, Vec2 p) {
    // Indexed by tool number, 1 to 5, with entry 0 unused. Each entry is how far the contact box
    // lies from the finger, hence the subtraction: the towel's box is 30 above, so a piece at
    // (400, 300) needs the finger at (400, 270).
    const Vec2 offsets[6] = {{}, {0, 30}, {-61, 275}, {-31, 115}, {-70, -325}, {-70, -210}};
    return p - offsets[tool];
  }
  // Picks the tool and rubs each piece of its group with `moves` moves (alternating by a point).
  void rubGroup(int tool, int moves = 49, bool lift = true) {
    // The tool must be lit and the panel in, or the press picks nothing and the loops do not run.
    // When the group is finished the room takes the tool back, which clears is_holding and ends
    // both loops early.
    int count = 0;
    Sprite* const* pieces = group(tool, count);
    down(thumbAt(tool));
    for (int j = 1; j <= count && room->is_holding; ++j) {
      const Vec2 f = fingerFor(tool, pieces[j]->getPosition());
      // Going back and forth by one point makes each move differ from the one before it. A piece
      // that is already clear gets no moves, so the helper can finish a group that a test has
      // started.
      for (int i = 0; i < moves && room->is_holding && pieces[j]->getOpacity() > 0; ++i)
        move(f + Vec2(float(i % 2), 0));
    }
    // Ends the touch even when the tool has already gone back by itself. With lift set to false
    // the caller has to end it.
    if (lift) up(Vec2(500, 400));
    advance(1.1);  // the next thumb's wobble from its own pick is long over; the panel is back
  }
  // The tools must be used in rising order, because finishing one group is what lights the next
  // thumb.
  void rubAllFive() {
    for (int tool = Room::kTowel; tool <= Room::kMop; ++tool) rubGroup(tool);
  }
  // The contact point then lies at (780, 500).
  Vec2 hammerFinger() const { return Vec2(630, 370); }  // its contact (+150, +130) on the crooked door
  Vec2 crackFinger() const { return room->bench_crack->getPosition() + Vec2(30, 130); }
  // Returns as soon as the finger lifts. The two blows and the popup still lie ahead, so the
  // caller must advance the time.
  void strikeDoor() {
    down(thumbAt(Room::kHammer));
    move(hammerFinger());
    up(hammerFinger());
  }
  // The popup opens between 1.5 s and 1.6 s after the strike. Popping its scene stands for
  // finishing it: the room comes back, takes the report and straightens the door within the last
  // 0.7 s.
  void mendDoor() {
    strikeDoor();
    advance(1.6);
    // A failed assert leaves only this helper; the calling test goes on and will usually fail
    // further down as well.
    ASSERT_EQ(runningClass(), "locker_room_door_minigame");
    director()->popScene();
    tick();
    advance(0.7);
  }
  // Works like the door's helper, but the popup opens sooner, between 0.75 s and 0.85 s after the
  // lift. It needs the door mended, since that is what lights the crack tool.
  void mendCrack() {
    down(thumbAt(Room::kCrackTool));
    move(crackFinger());
    up(crackFinger());
    advance(0.9);
    ASSERT_EQ(runningClass(), "locker_room_needle_view");
    director()->popScene();
    tick();
    advance(0.7);
  }
  // Takes the middle of the door's bounding box, which follows the door's current place and tilt.
  Vec2 doorTap(int k) const { return room->up_door[k]->getBoundingBox().center(); }
  // The doors answer only once they are armed, which the mended crack does. The tool panel comes
  // back after the second one, and the wait lets it slide in.
  void shutDoors() {
    tap(doorTap(1));
    tap(doorTap(2));
    advance(0.5);
  }
  // Each phase unlocks the next, so this order is the only one that works. It ends with the
  // spray's thumb lit and the tool panel in.
  void playToSpray() {
    binLitter();
    placeObjects();
    rubAllFive();
    mendDoor();
    mendCrack();
    shutDoors();
  }
  // The wait covers the swap of the panels: the tool panel leaves and the colour panel comes to x
  // -65, where its thumbs can be tapped.
  void armSpray() {
    tap(thumbAt(Room::kSpray));
    advance(0.6);
  }
  // A choice freezes input for 2 s. Without the longer wait the next touch of the test would be
  // lost. Tests that look at the bake while it happens tap the colour directly instead.
  void chooseColour(int k) {
    tap(colourAt(k));
    advance(2.1);  // input back, the layers refreshed
  }
  // Sprays one stroke of whole moves from `from` to `to` in the room.
  void sprayStroke(Vec2 from, Vec2 to, int steps = 10) {
    // The can is picked up where it stands, so a colour must have been chosen before, which is
    // what brings it there. The first move then jumps from the can's place to the path.
    down(Room::kCanPlace);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / float(steps)));
    up(to);
    advance(0.3);  // the colour panel is back
  }
  // The spray's own tests start at the shut lockers: the earlier phases are played elsewhere.
  void skipToSpray() {
    for (bool& done : room->step_done) done = true;
    // Hidden and armed is the state in which a binned piece is left, so no litter can be picked
    // later on.
    for (int k = 1; k <= Room::kTrash; ++k) room->trash_obj[k]->setVisible(false), room->trash_obj[k]->setTag(Room::kArmed);
    for (int k = 1; k <= Room::kObjects; ++k) room->move_obj[k]->setTag(Room::kPlaced);
    // Armed doors are what the mended crack would have left behind, and shutDoors needs them.
    for (int k = 1; k <= 2; ++k) room->up_door[k]->setTag(Room::kArmed);
    advance(8);  // every thumb's first wobble is over
    shutDoors();
  }
  // Looks only at the direct children of the overlay. Null means either that there is no overlay
  // or that the popup is not on it, so a test for null does not tell the two apart.
  Node* levelCompletePopup() const {
    if (!locker_Setting) return nullptr;
    for (Node* c : locker_Setting->getChildren())
      if (c->className() == "Level_ComplatePopUp") return c;
    return nullptr;
  }

  RecordingAudio* audio = nullptr;
  // Belongs to the running scene, not to the fixture. It must not be used once that scene has been
  // replaced.
  Room* room = nullptr;
};

// --- set-up --------------------------------------------------------------------------------------

TEST_F(LockerRoomTest, SetUpSqueezesTheOverlayAndPanelsNotTheRoom) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_FLOAT_EQ(room->getScaleX(), 1.0f);
  ASSERT_NE(locker_Setting, nullptr);
  EXPECT_FLOAT_EQ(locker_Setting->getPositionX(), -13);
  EXPECT_FLOAT_EQ(locker_Setting->getScaleX(), 0.8f);
  for (Layer* panel : {room->tool_panel, room->color_panel}) {
    EXPECT_FLOAT_EQ(panel->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(panel->getPositionX(), -1000);
  }
  EXPECT_FLOAT_EQ(room->trash_obj[1]->getScaleX(), 0.8f) << "litter is wide";
  EXPECT_EQ(room->trash_label->getString(), "13");
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 161)));
  EXPECT_TRUE(near(room->done_btn->getPosition(), Vec2(873, 725)));
  EXPECT_EQ(room->done_btn->getOpacity(), 150);
  EXPECT_TRUE(near(room->tool_use[Room::kSpray]->getPosition(), Vec2(1400, 185)));
  EXPECT_FALSE(grey(1));
  // Only the towel is lit at the start. The strip shows the first row of four thumbs, and those
  // from 5 on stay hidden until their row comes in.
  for (int k = 2; k <= Room::kTools; ++k) EXPECT_TRUE(grey(k)) << k;
  for (int k = 5; k <= Room::kTools; ++k) EXPECT_FALSE(room->tool_thumb[k]->isVisible()) << k;
  EXPECT_FLOAT_EQ(room->up_door[2]->getRotation(), -5);
  EXPECT_FLOAT_EQ(room->move_obj[1]->getRotation(), 150);
}

// --- litter --------------------------------------------------------------------------------------

TEST_F(LockerRoomTest, LitterLandsOnTheMouthEvenBeforeTheBinArrivesAndMissesJumpBack) {
  advance(0.6);  // the bin is on its way in
  // Makes sure that the bin is really still on its way. If it had arrived, the drag below would
  // prove nothing about the mouth being fixed.
  ASSERT_GT(room->dustbin->getPositionX(), 960);
  dragRoom(room->trash_pos[1], binFinger());
  // A landed piece becomes a child of the bin, so it travels out with it.
  EXPECT_EQ(room->trash_obj[1]->getParent(), room->dustbin);
  EXPECT_EQ(room->trash_obj[1]->getTag(), Room::kArmed);
  EXPECT_EQ(room->trash_label->getString(), "12");
  EXPECT_EQ(room->trash_left, 12);
  EXPECT_EQ(timesPlayed("Trash_Object.ogg"), 1);
  // A miss: home at once and back to z 0.
  dragRoom(room->trash_pos[2], Vec2(700, 500));
  EXPECT_TRUE(near(room->trash_obj[2]->getPosition(), room->trash_pos[2]));
  EXPECT_EQ(room->trash_obj[2]->getLocalZOrder(), 0);
  EXPECT_EQ(room->trash_obj[2]->getParent(), room);
  // A binned piece is never picked again: a touch at its old home picks nothing.
  clearTrace();
  down(room->trash_pos[1] + Vec2(0, -60));
  EXPECT_EQ(timesPlayed("tap button.ogg"), 0);
  up(room->trash_pos[1] + Vec2(0, -60));
}

TEST_F(LockerRoomTest, TheThirteenthPieceSendsTheBinAwayASecondLaterAndArmsTheObjects) {
  advance(1.1);
  // Objects cannot be picked during the litter phase.
  dragRoom(room->move_obj_pos[2], room->move_place_pos[2] - Vec2(0, 80));
  EXPECT_TRUE(room->move_obj[2]->isVisible());
  EXPECT_NE(room->move_obj[2]->getTag(), Room::kArmed);
  for (int k = 1; k <= Room::kTrash; ++k) dragRoom(room->trash_pos[k], binFinger());
  EXPECT_EQ(room->trash_label->getString(), "0");
  EXPECT_TRUE(room->step_done[Room::kLitterStep]);
  // The waits of 0.9 s and 0.2 s lie on either side of the one-second delay: nothing is armed at
  // 0.9 s, everything is at 1.1 s.
  advance(0.9);
  EXPECT_NE(room->move_obj[1]->getTag(), Room::kArmed);
  advance(0.2);
  for (int k = 1; k <= Room::kObjects; ++k) EXPECT_EQ(room->move_obj[k]->getTag(), Room::kArmed);
  EXPECT_EQ(room->trash_no, 0);
  advance(0.6);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 161)));
}

// --- objects -------------------------------------------------------------------------------------

TEST_F(LockerRoomTest, TheBagStandsUpFirstObjectsLandOnlyOnTheirOwnPlaceAndThePanelFollows) {
  binLitter();
  // The first tap on the bag only stands it up.
  dragRoom(room->move_obj_pos[1], room->move_place_pos[1] - Vec2(0, 80));
  EXPECT_TRUE(room->move_obj[1]->isVisible());
  // An opacity of 254 looks the same as 255 on the screen but tells that the bag has been stood
  // up.
  EXPECT_EQ(room->move_obj[1]->getOpacity(), 254);
  advance(0.3);
  EXPECT_NEAR(room->move_obj[1]->getRotation(), 0, 0.01);
  // Shoes onto the bag's place: back home.
  dragRoom(room->move_obj_pos[2], room->move_place_pos[1] - Vec2(0, 80));
  EXPECT_TRUE(near(room->move_obj[2]->getPosition(), room->move_obj_pos[2]));
  EXPECT_EQ(room->move_place[1]->getOpacity(), 0);
  // The bag is upright by now, so the same drag that failed above lands it this time.
  for (int k = 1; k <= Room::kObjects; ++k) {
    dragRoom(room->move_obj_pos[k], room->move_place_pos[k] - Vec2(0, 80));
    EXPECT_EQ(room->move_obj[k]->getTag(), Room::kPlaced) << k;
    EXPECT_FALSE(room->move_obj[k]->isVisible());
    EXPECT_EQ(room->move_place[k]->getOpacity(), 255);
  }
  EXPECT_TRUE(room->step_done[Room::kObjectStep]);
  advance(0.9);
  EXPECT_FLOAT_EQ(room->tool_panel->getPositionX(), -1000) << "not before 1.0 s";
  advance(0.6);
  EXPECT_FLOAT_EQ(room->tool_panel->getPositionX(), -65);
}

// --- rubbing tools -------------------------------------------------------------------------------

TEST_F(LockerRoomTest, EachRubbingToolNeedsFortyNineMovesPerPieceAndLightsTheNext) {
  binLitter();
  placeObjects();
  struct Case {
    int tool;
    const char* clip;
  };
  // The jadu, the wall colour and the mop share one clip, so the trace has to be cleared for each
  // case before the plays are counted.
  const Case cases[] = {{Room::kTowel, "towel RUB.ogg"},
                        {Room::kJadu, "Web_Clean.ogg"},
                        {Room::kWallColour, "Web_Clean.ogg"},
                        {Room::kPotu, "WaterClean.ogg"},
                        {Room::kMop, "Web_Clean.ogg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    int count = 0;
    Sprite* const* pieces = group(c.tool, count);
    ASSERT_FALSE(grey(c.tool));
    clearTrace();
    down(thumbAt(c.tool));
    ASSERT_TRUE(room->is_holding);
    EXPECT_EQ(room->which_tool, c.tool);
    EXPECT_LT(room->tool_panel->getPositionX(), -65) << "the panel leaves over 0.5 s";
    EXPECT_GT(room->tool_panel->getPositionX(), -1000);
    // 48 moves leave the first piece at 15; the 49th clears it.
    const Vec2 f = fingerFor(c.tool, pieces[1]->getPosition());
    // The clip is asked for during the moves, but no time passes between them, so after 20 moves
    // it has still been played only once.
    for (int i = 0; i < 20; ++i) move(f + Vec2(float(i % 2), 0));
    EXPECT_EQ(timesPlayed(c.clip), 1) << "the guard (at least 0.42 s) holds the clip back";
    // Goes on counting from 20, so the piece has had 48 moves in all. The fall from 255 to 15 is
    // 240, or 5 a move; the 49th move takes the last 15 at once.
    for (int i = 20; i < 48; ++i) move(f + Vec2(float(i % 2), 0));
    EXPECT_EQ(pieces[1]->getOpacity(), 15);
    move(f);
    EXPECT_EQ(pieces[1]->getOpacity(), 0);
    up(f);
    EXPECT_FALSE(room->is_holding);
    EXPECT_FLOAT_EQ(room->tool_panel->getPositionX(), -65) << "the tool went back at once";
    EXPECT_TRUE(room->tool_thumb[c.tool]->isVisible());
    // The thumb wobbles from its pick and cannot be picked again until that is over.
    advance(1.1);
    // The first piece is already clear, so this rubs the others and closes the step.
    rubGroup(c.tool);
    // The steps lie in the same order as the tools, starting from the towel's: tool 1 gives
    // kTowelStep itself, tool 5 the step four further on.
    EXPECT_TRUE(room->step_done[Room::kTowelStep + c.tool - 1]);
    EXPECT_TRUE(grey(c.tool));
    // For the mop this is the hammer's thumb, so the last case also checks the passage to the
    // tools that do not rub.
    EXPECT_FALSE(grey(c.tool + 1));
    EXPECT_EQ(room->which_tool, 0);
    for (int j = 1; j <= count; ++j) EXPECT_EQ(pieces[j]->getOpacity(), 0) << j;
  }
  // After the potu the first row left the strip: the mop, hammer, crack tool and spray stand there.
  EXPECT_TRUE(near(room->tool_thumb[1]->getPosition(), Vec2(-300, 594)));
  EXPECT_TRUE(near(room->tool_thumb[8]->getPosition(), Vec2(104, 176)));
  EXPECT_TRUE(room->tool_thumb[6]->isVisible());
}

TEST_F(LockerRoomTest, TheTowelStopsAtThirtyTwoAndClearsTheRestAndReachesOnlyItsOwnDirt) {
  binLitter();
  placeObjects();
  // Rub the jadu's dust with the towel: nothing of it fades.
  down(thumbAt(Room::kTowel));
  // Sixty moves are more than the 49 that clear a piece, so dust the towel could reach would be
  // gone by now.
  for (int i = 0; i < 60; ++i) move(room->green_dust[2]->getPosition() - Vec2(0, 30) + Vec2(float(i % 2), 0));
  up(Vec2(500, 400));
  EXPECT_EQ(room->green_dust[2]->getOpacity(), 255);
  advance(1.1);
  // The last two pieces go far out of reach, so no rub on a neighbour can fade them. If they
  // vanish all the same, the room cleared them on reaching 32. The helper does not chase them,
  // because the tool is taken back first.
  for (int j = 33; j <= Room::kTowelDirt; ++j) room->towel_dirt[j]->setPosition(Vec2(-5000, -5000));
  rubGroup(Room::kTowel);
  EXPECT_TRUE(room->step_done[Room::kTowelStep]);
  EXPECT_EQ(room->towel_dirt[33]->getOpacity(), 0) << "the two left go at once";
  EXPECT_EQ(room->towel_dirt[34]->getOpacity(), 0);
}

TEST_F(LockerRoomTest, AGreyThumbWobblesWithAWrongSoundAtMostOncePerSecond) {
  binLitter();
  placeObjects();
  clearTrace();
  tap(thumbAt(Room::kJadu));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 1);
  // The thumb carries 254 while it wobbles and 255 again afterwards. In between, a tap brings
  // neither a sound nor a new wobble.
  EXPECT_EQ(room->tool_thumb[Room::kJadu]->getOpacity(), 254);
  EXPECT_FALSE(room->is_holding);
  tap(thumbAt(Room::kJadu));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 1);
  advance(1.1);
  EXPECT_EQ(room->tool_thumb[Room::kJadu]->getOpacity(), 255);
  tap(thumbAt(Room::kJadu));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 2);
}

TEST_F(LockerRoomTest, LiftingTheFingerStopsTheRubbingClip) {
  binLitter();
  placeObjects();
  down(thumbAt(Room::kTowel));
  move(fingerFor(Room::kTowel, room->towel_dirt[1]->getPosition()));
  ASSERT_NE(room->sound_id, 0u);
  // The number is kept before the lift so that the stop can be matched with this very clip. The
  // count alone would also accept the stop of some other sound.
  const unsigned id = room->sound_id;
  up(Vec2(500, 400));
  EXPECT_GE(audio->count("stop"), 1);
  bool stopped = false;
  for (const auto& c : audio->calls) stopped = stopped || (c.what == "stop" && c.id == id);
  EXPECT_TRUE(stopped);
}

TEST_F(LockerRoomTest, ACancelledTouchParksTheProbeAndEndsLikeALift) {
  advance(1.1);
  down(room->trash_pos[1]);
  move(binFinger());
  touchCancel(binFinger().x, binFinger().y);
  EXPECT_FALSE(room->is_holding);
  EXPECT_EQ(room->trash_obj[1]->getParent(), room->dustbin) << "the piece over the mouth landed";
  EXPECT_TRUE(near(room->touch_probe->getPosition(), Room::kParking));
  // Piece 1 is already in the bin, so its drag picks nothing and the other twelve bring the
  // counter to 0.
  binLitter();
  placeObjects();
  down(thumbAt(Room::kTowel));
  move(Vec2(400, 300));
  touchCancel(400, 300);
  EXPECT_FALSE(room->is_holding);
  EXPECT_FALSE(room->tool_use[Room::kTowel]->isVisible()) << "the towel went back into the panel";
  EXPECT_TRUE(room->tool_thumb[Room::kTowel]->isVisible());
}

// --- popups, doors -------------------------------------------------------------------------------

TEST_F(LockerRoomTest, TheHammerOpensTheDoorPopupAndItsReportBackStraightensTheDoor) {
  binLitter();
  placeObjects();
  rubAllFive();
  ASSERT_FALSE(grey(Room::kHammer));
  strikeDoor();
  EXPECT_EQ(room->tool_use[Room::kHammer]->getTag(), Room::kArmed);
  EXPECT_FALSE(room->is_holding);
  // The two waits enclose the moment of the push: the room still runs at 1.5 s, the popup at 1.6
  // s.
  advance(1.5);
  EXPECT_EQ(runningClass(), "locker_cleaning_room") << "two blows first";
  advance(0.1);
  EXPECT_EQ(runningClass(), "locker_room_door_minigame");
  EXPECT_EQ(timesPlayed("Hammer 1.ogg"), 2);
  director()->popScene();
  tick();
  advance(0.7);
  EXPECT_TRUE(room->step_done[Room::kDoorStep]);
  EXPECT_NEAR(room->up_door[2]->getRotation(), 0, 0.01);
  EXPECT_TRUE(grey(Room::kHammer));
  EXPECT_FALSE(grey(Room::kCrackTool));
  EXPECT_FLOAT_EQ(room->tool_panel->getPositionX(), -65);
  EXPECT_FALSE(room->tool_use[Room::kHammer]->isVisible());
}

TEST_F(LockerRoomTest, TheCrackToolOpensTheBenchPopupThenOnlyTheDoorsAnswerAndBothBringTheSpray) {
  binLitter();
  placeObjects();
  rubAllFive();
  mendDoor();
  // Doors cannot be shut before the crack is mended.
  tap(doorTap(1));
  EXPECT_TRUE(room->up_door[1]->isVisible());
  down(thumbAt(Room::kCrackTool));
  move(crackFinger());
  up(crackFinger());
  EXPECT_EQ(room->bench_crack->getTag(), Room::kArmed);
  advance(0.75);
  EXPECT_EQ(runningClass(), "locker_cleaning_room");
  advance(0.1);
  EXPECT_EQ(runningClass(), "locker_room_needle_view");
  director()->popScene();
  tick();
  advance(0.7);
  EXPECT_TRUE(room->step_done[Room::kCrackStep]);
  EXPECT_FALSE(room->bench_crack->isVisible());
  // The panel stays out after this popup, unlike after the door's, because the player now has to
  // shut the doors.
  EXPECT_FLOAT_EQ(room->tool_panel->getPositionX(), -1000);
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(room->up_door[k]->getTag(), Room::kArmed);
  // Door 2 first: the arrow stays on door 1; then door 1 and the panel returns with the spray lit.
  tap(doorTap(2));
  EXPECT_EQ(room->up_door[2]->getTag(), Room::kShut);
  EXPECT_FALSE(room->move_place[2]->isVisible()) << "the shoes are behind door 2";
  EXPECT_TRUE(near(locker_cleaning_hand->arrow_sprite->getPosition(), room->up_door[1]->getPosition()));
  EXPECT_FLOAT_EQ(room->tool_panel->getPositionX(), -1000);
  tap(doorTap(1));
  EXPECT_FALSE(room->move_place[3]->isVisible());
  advance(0.5);
  EXPECT_FLOAT_EQ(room->tool_panel->getPositionX(), -65);
  EXPECT_FALSE(grey(Room::kSpray));
  EXPECT_TRUE(room->tool_thumb[Room::kSpray]->isVisible());
}

TEST_F(LockerRoomTest, ShuttingDoorOneFirstMovesTheArrowToDoorTwo) {
  // Setting the flags and arming the doors by hand is enough here, since this test looks only at
  // the doors and the arrow.
  for (bool& done : room->step_done) done = true;
  for (int k = 1; k <= 2; ++k) room->up_door[k]->setTag(Room::kArmed);
  tap(doorTap(1));
  EXPECT_EQ(room->door_no, 1);
  EXPECT_TRUE(near(locker_cleaning_hand->arrow_sprite->getPosition(), Vec2(799, 602)));
  EXPECT_FALSE(room->back_door[1]->isVisible());
  tap(doorTap(1));
  EXPECT_EQ(room->door_no, 1) << "a shut door answers no more";
}

TEST_F(LockerRoomTest, APickedToolShowsTheArrowOnItsFirstDirtAndItsThumbWaitsOutItsWobble) {
  binLitter();
  placeObjects();
  down(thumbAt(Room::kTowel));
  EXPECT_TRUE(near(locker_cleaning_hand->arrow_sprite->getPosition(), room->towel_dirt[1]->getPosition()));
  // Lifting over the panel puts the towel back at once, but no time has passed, so the wobble from
  // the pick is still running.
  up(thumbAt(Room::kTowel));
  ASSERT_FALSE(room->is_holding);
  // Put back at once, the thumb still wobbles from its pick: it cannot be picked for 1.0 s.
  down(thumbAt(Room::kTowel));
  EXPECT_FALSE(room->is_holding);
  up(thumbAt(Room::kTowel));
  advance(1.0);
  down(thumbAt(Room::kTowel));
  EXPECT_TRUE(room->is_holding);
  up(thumbAt(Room::kTowel));
}

// --- spray ---------------------------------------------------------------------------------------

TEST_F(LockerRoomTest, ColourOneCanBeTheFirstChoiceAndTheCanFliesInOnce) {
  playToSpray();
  armSpray();
  EXPECT_FLOAT_EQ(room->color_panel->getPositionX(), -65);
  EXPECT_FLOAT_EQ(room->tool_panel->getPositionX(), -1000);
  // Colour 1 pulses before anything has been chosen, and the tap below must still count. Once it
  // has been chosen, the same pulse means that it is the current colour and taps on it are
  // ignored.
  EXPECT_GT(room->color_thumb[1]->getNumberOfRunningActions(), 0u) << "colour 1 pulses from set-up";
  tap(colourAt(1));
  EXPECT_EQ(room->spray_color, 1);
  EXPECT_TRUE(room->color_started);
  EXPECT_FALSE(inputOn()) << "a colour choice freezes input for 2 s";
  advance(2.1);
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(near(room->tool_use[Room::kSpray]->getPosition(), Room::kCanPlace));
  // The pulsing current colour now ignores taps.
  clearTrace();
  tap(colourAt(1));
  EXPECT_EQ(timesPlayed("tap button.ogg"), 0);
  EXPECT_TRUE(inputOn());
  // Another colour without spraying bakes nothing.
  chooseColour(3);
  EXPECT_EQ(room->spray_color, 3);
  EXPECT_EQ(room->last_color, 1);
  // Nothing was sprayed between the two choices, so there is neither a file nor a target in
  // memory.
  EXPECT_FALSE(FileUtils::getInstance()->isFileExist(writableDir() + "ScreenShot4.png"));
  EXPECT_FALSE(room->photo_layer);
  EXPECT_EQ(room->kobot_color->getTexture()->getName(), "kobot_draw_3.png");
}

TEST_F(LockerRoomTest, SprayingStampsOnePerUnitPointsBySideAndLightsTheDone) {
  skipToSpray();
  armSpray();
  chooseColour(2);
  // A move of one unit or less paints nothing.
  down(Room::kCanPlace);
  EXPECT_TRUE(room->is_holding);
  EXPECT_EQ(room->which_tool, Room::kSpray);
  EXPECT_TRUE(room->spray_dust->isVisible());
  EXPECT_TRUE(room->spray_dust->getStartColor() == (Color4F{0, 0.976805f, 0, 1}));
  // Exactly one unit from the start of the stroke, so the limit itself still paints nothing.
  move(Room::kCanPlace + Vec2(1, 0));
  EXPECT_FALSE(room->is_painted);
  EXPECT_EQ(room->done_btn->getOpacity(), 150);
  // At x >= 700 the spray points right and paints (42, 127) from the path.
  move(Vec2(750, 300));
  move(Vec2(760.6f, 300));
  EXPECT_TRUE(room->is_painted);
  EXPECT_EQ(room->spray_side, 0);
  // The dot ends at the exact finger point plus the offset, (802.6, 427), not at the last whole
  // unit of the path.
  EXPECT_TRUE(near(room->contact_dot->getPosition(), Vec2(760.6f + 42, 300 + 127), 0.01f));
  EXPECT_EQ(room->done_btn->getOpacity(), 255);
  // At x <= 300 it points left; between, it keeps its side.
  move(Vec2(250, 300));
  EXPECT_EQ(room->spray_side, 1);
  // Pointing left, the offset is -32 instead of +42, so the dot lies at (218, 427).
  EXPECT_TRUE(near(room->contact_dot->getPosition(), Vec2(250 - 32, 300 + 127), 0.01f));
  move(Vec2(500, 300));
  EXPECT_EQ(room->spray_side, 1);
  up(Vec2(500, 300));
  EXPECT_FALSE(room->is_holding);
  EXPECT_TRUE(near(room->tool_use[Room::kSpray]->getPosition(), Room::kCanPlace));
  EXPECT_FALSE(room->spray_dust->isVisible());
  // The changes of side happened within one stroke and did not start the clip again.
  EXPECT_EQ(timesPlayed("cleaningSpray.ogg"), 1);
}

TEST_F(LockerRoomTest, EachColourShowsItsLockerAndSpraysItsOwnParticles) {
  skipToSpray();
  armSpray();
  struct Case {
    int colour;
    Color4F start, end;
  };
  // Colours 1 to 4 start and end alike. Colour 5 differs in its alpha, which begins at 57/256,
  // about 0.22, and ends at 1, so start and end must be checked separately.
  const Case cases[] = {{1, {0.016804f, 0.198351f, 1, 1}, {0.016804f, 0.198351f, 1, 1}},
                        {2, {0, 0.976805f, 0, 1}, {0, 0.976805f, 0, 1}},
                        {3, {0.999424f, 0.985554f, 0, 1}, {0.999424f, 0.985554f, 0, 1}},
                        {4, {1, 0.252792f, 1, 1}, {1, 0.252792f, 1, 1}},
                        {5, {0.724096f, 0.206880f, 0.180121f, 57.f / 256.f}, {0.724096f, 0.206880f, 0.180121f, 1}}};
  int bakes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    // Read before the choice, because a change of colour clears the flag. The first round finds it
    // unset, and the other four follow a stroke.
    const bool painted = room->is_painted;
    chooseColour(c.colour);
    if (painted) ++bakes;
    EXPECT_EQ(room->spray_color, c.colour);
    EXPECT_EQ(room->kobot_color->getTexture()->getName(), numberedLocker(c.colour));
    down(Room::kCanPlace);
    EXPECT_TRUE(room->spray_dust->getStartColor() == c.start);
    EXPECT_TRUE(room->spray_dust->getEndColor() == c.end);
    move(Vec2(500, 300));
    up(Vec2(500, 300));
    advance(0.3);
    EXPECT_TRUE(room->is_painted);
  }
  EXPECT_EQ(bakes, 4) << "every change after the first choice followed a stroke";
  EXPECT_TRUE(FileUtils::getInstance()->isFileExist(writableDir() + "ScreenShot4.png"));
}

TEST_F(LockerRoomTest, AChangeOfColourAfterSprayingBakesAndTheBakeBecomesTheBase) {
  skipToSpray();
  armSpray();
  chooseColour(1);
  sprayStroke(Vec2(450, 300), Vec2(550, 300));
  ASSERT_TRUE(room->is_painted);
  // A plain tap instead of chooseColour, whose 2.1 s would pass the moment when the base changes.
  tap(colourAt(2));
  EXPECT_FALSE(room->is_painted);
  ASSERT_TRUE(room->photo_layer);
  EXPECT_EQ(room->photo_layer->getPixelsWide(), 1024);
  EXPECT_EQ(room->photo_layer->getPixelsHigh(), 768);
  const std::string file = writableDir() + "ScreenShot4.png";
  ASSERT_TRUE(FileUtils::getInstance()->isFileExist(file));
  Image img;
  ASSERT_TRUE(img.initWithFile(file));
  EXPECT_EQ(img.width(), 1024);
  EXPECT_EQ(img.height(), 768);
  EXPECT_EQ(room->photo_path, file);
  // The bake is there at once, but the base takes it only after 1.0 s; the checks at 0.9 s and 1.1
  // s enclose that moment.
  advance(0.9);
  EXPECT_NE(room->kobot_base->getTexture(), room->photo_layer->getTexture()) << "not before 1.0 s";
  advance(0.2);
  EXPECT_EQ(room->kobot_base->getTexture(), room->photo_layer->getTexture());
  // A render texture holds its rows bottom first, so the base sprite is flipped to show the bake
  // upright. Its place (512, 384) is the middle of the 1024 x 768 picture.
  EXPECT_TRUE(room->kobot_base->isFlippedY());
  EXPECT_TRUE(near(room->kobot_base->getPosition(), Vec2(512, 384)));
}

TEST_F(LockerRoomTest, AnUnwritableFolderStillGivesTheBaseTheFreshBake) {
  skipToSpray();
  armSpray();
  chooseColour(1);
  // The writable folder becomes a path through a plain file: nothing can be written there.
  {
    // The inner block closes the file, so it really exists on the disk before its name is used as
    // a folder.
    std::ofstream blocker(writableDir() + "not_a_folder");
    blocker << "x";
  }
  FileUtils::getInstance()->setWritablePath(writableDir() + "not_a_folder/");
  sprayStroke(Vec2(450, 300), Vec2(550, 300));
  tap(colourAt(2));
  ASSERT_TRUE(room->photo_layer);
  const std::string file = writableDir() + "not_a_folder/ScreenShot4.png";
  // Waits until the write has ended, so that the check for a missing file below does not merely
  // run ahead of it.
  EXPECT_FALSE(PictureSaves::await(file)) << "the write fails";
  EXPECT_FALSE(FileUtils::getInstance()->isFileExist(file));
  advance(1.1);
  EXPECT_EQ(room->kobot_base->getTexture(), room->photo_layer->getTexture());
  // With the 1.1 s above this makes 2.1 s: the freeze ends on time even though the write failed.
  advance(1.0);
  EXPECT_TRUE(inputOn());
}

TEST_F(LockerRoomTest, EachBakeReplacesTheLastTargetAndTheRoomReleasesItsOwnWhenItGoes) {
  skipToSpray();
  armSpray();
  chooseColour(1);
  sprayStroke(Vec2(450, 300), Vec2(550, 300));
  chooseColour(2);
  // Holding a reference keeps the target alive after the room has dropped it, so its count can
  // still be read. A count of 1 then means that only this test holds it.
  RefPtr<RenderTexture> first = room->photo_layer;
  ASSERT_TRUE(first);
  sprayStroke(Vec2(450, 350), Vec2(550, 350));
  chooseColour(3);
  RefPtr<RenderTexture> second = room->photo_layer;
  ASSERT_TRUE(second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->getReferenceCount(), 1u) << "the first bake's target was let go";
  director()->replaceScene(Scene::create());
  advance(0.2);
  // References waiting in the autorelease pool would still be counted, so the pool is emptied
  // before the check.
  AutoreleasePool::instance().drain();
  EXPECT_EQ(second->getReferenceCount(), 1u) << "the room let its last target go";
}

TEST_F(LockerRoomTest, TheDoneButtonEndsTheRoomWithTheLevelCompletePopup) {
  skipToSpray();
  armSpray();
  // The button is still dim here, and a tap on it must do nothing.
  tap(room->done_btn->getPosition());
  EXPECT_EQ(levelCompletePopup(), nullptr) << "not lit before the first stamp";
  chooseColour(4);
  sprayStroke(Vec2(450, 300), Vec2(550, 300));
  ASSERT_EQ(room->done_btn->getOpacity(), 255);
  tap(room->done_btn->getPosition());
  EXPECT_NE(levelCompletePopup(), nullptr);
  EXPECT_EQ(room->done_btn->getOpacity(), 150);
  EXPECT_TRUE(near(room->tool_use[Room::kSpray]->getPosition(), Room::kParking));
  advance(0.6);
  EXPECT_FLOAT_EQ(room->color_panel->getPositionX(), -500);
}

// --- the baked picture's pixels ------------------------------------------------------------------

// Solid stand-in lockers: colour 1 red, colour 2 green, both 64 x 64 at (512, 452).
class LockerRoomPixelsTest : public LockerRoomTest {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    // Calls the base set-up directly: the one of LockerRoomTest would create the room before the
    // coloured pictures are written. Skipping in the set-up also keeps the test body from running.
    GameTest::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    isIphon5 = true;
    i5Width = 130;
    ScaleXY = 0.8f;
    audio = installRecordingAudio();
    solid("kobot_draw_1.png", 255, 0, 0);
    solid("kobot_draw_2.png", 0, 255, 0);
    solid("kobot_draw_3.png", 0, 0, 255);
    runScene(Room::createScene());
    room = dynamic_cast<Room*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(room, nullptr);
  }
  // Writes an opaque picture of 64 x 64 pixels, 16384 bytes, into the asset folder under the name
  // the room loads.
  void solid(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px;
    for (int i = 0; i < 64 * 64; ++i) px.insert(px.end(), {r, g, b, 255});
    Image img;
    img.initWithRgba(64, 64, std::move(px), false);
    ASSERT_TRUE(img.saveToPng(assetDir() + name));
  }
  static Color4B at(const Image& img, int x, int y) {
    // Takes y upwards from the bottom, as in the room, while the picture's rows run from the top.
    // For y 440 in a height of 768 the row is 327; four bytes a pixel give the final index.
    const size_t i = (size_t(img.height() - 1 - y) * size_t(img.width()) + size_t(x)) * 4;
    const auto& p = img.pixels();
    return Color4B(p[i], p[i + 1], p[i + 2], p[i + 3]);
  }
};

TEST_F(LockerRoomPixelsTest, TheBakeHoldsTheLockerAsSeenAndTheFileMatchesIt) {
  skipToSpray();
  armSpray();
  chooseColour(1);
  // Colour 2's layer refresh draws the red base into the paint layer; a stroke then opens a hole
  // in it across the square's lower part (stamps 42 right of and 127 above the path, each 211 x 54:
  // rows up to 457 of the square's 420..483 are opened, the rows above stay).
  chooseColour(2);
  sprayStroke(Vec2(440, 303), Vec2(480, 303), 8);
  // The bake happens within the tap, so the picture can be read without advancing the time.
  tap(colourAt(3));  // bakes: the green colour-2 locker under the holed red layer
  ASSERT_TRUE(room->photo_layer);
  Image img;
  ASSERT_TRUE(img.initWithFile(writableDir() + "ScreenShot4.png"));
  ASSERT_EQ(img.width(), 1024);
  ASSERT_EQ(img.height(), 768);
  // The stamps are centred at y 303 + 127 = 430 and reach 27 each way, from 403 to 457. So 440
  // lies in the hole, while 475 lies above it but still inside the square.
  EXPECT_EQ(at(img, 512, 440), Color4B(0, 255, 0, 255)) << "the sprayed hole shows colour 2";
  EXPECT_EQ(at(img, 512, 475), Color4B(255, 0, 0, 255)) << "unsprayed: the red base";
  EXPECT_EQ(at(img, 100, 100).a, 0) << "outside the locker: transparent";
}

}  // namespace
