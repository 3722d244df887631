// The classroom (school room 1): the litter into the bin, the towel, the objects, the mop and the
// cleaner, the popups' openers and report-backs (its dustbin phase and rubbing rule have their own
// files). The room is played with real touches through the dispatcher; popups are closed by popping
// their scene, since playing them to their end is the play-through script's job.
#include <cmath>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/dustbin_phase.h"
#include "common/globals.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/classroom/classroom_cleaning.h"

using namespace qb;

namespace {

using Room = classroom_cleaning;

// A null sprite or one without a texture gives an empty name, so a wrong picture shows up as a
// failed comparison instead of a crash in the test.
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// --- the room ----------------------------------------------------------------------------------

class ClassroomTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    // The squeeze and the recorder are set up before the scene is built, because the room reads
    // its scale and may play sounds from its first moment on.
    launchSqueeze();
    audio = installRecordingAudio();
    runScene(Room::createScene());
    room = dynamic_cast<Room*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(room, nullptr);
    layer = room;  // touches in room points, through the squeeze
  }

  // True when at least one of the seven praise clips was played since the last clearTrace. Callers
  // ask for some praise, not for a particular clip.
  bool praised() const {
    for (const char* clip : {"amzing.ogg", "Excellent.ogg", "GOOD_JOB.ogg", "owsome.ogg", "perfect.ogg",
                             "Vary_Good.ogg", "Well_Done.ogg"})
      if (played(clip)) return true;
    return false;
  }

  // The finger that puts a dragged litter piece (held 70 above it) over the arrived bin.
  static Vec2 binFinger() { return Vec2(776, 20); }
  // Grips piece n at its home, so it works only while the piece still lies there. The release puts
  // the piece at (776, 90), 30 above the bin's resting point (776, 60).
  void binLitter(int n) { dragLayer(room->litter.home(n), binFinger()); }
  void binAllLitter() {
    // The bin sets off at 1.0 s and stands in place by 1.6 s. Dropping sooner would miss it, and
    // the piece would go home.
    advance(1.6);  // the bin is in
    // The rising order matters: a touch where pieces overlap lifts the lower number, so piece 2
    // can be gripped at its home only after piece 1 has gone.
    for (int n = 1; n <= Room::kLitter; ++n) binLitter(n);
    advance(1.6);  // the towel is in
  }
  // Rubs with the towel, held 60 above the finger: one move over each listed mark's point.
  void towelOver(const std::vector<int>& marks) {
    // The towel must have arrived and be at its home, since that is where it is gripped. With the
    // finger 60 below a mark, the towel's own centre lands on the mark.
    down(room->tool_homes[1]);
    for (int n : marks) move(room->mark_points[n] - Vec2(0, 60));
    up(room->tool_homes[1]);
  }
  // One wiping move takes 5 off a mark's opacity, and a move at 15 clears it outright. Presetting
  // 15 therefore replaces 48 moves (255 - 48 * 5 = 15), and one pass over the marks finishes the
  // step.
  void clearTowelStep() {
    for (int n = 1; n <= Room::kMarks; ++n) room->marks[n]->setOpacity(15);
    std::vector<int> all;
    for (int n = 1; n <= Room::kMarks; ++n) all.push_back(n);
    towelOver(all);
    // The last mark freezes input for just under half a second. Without this wait the next step's
    // touches would be lost.
    advance(0.5);
  }
  // A held object rides 60 above the finger, so the finger stops 60 below the target. Objects are
  // armed by the last towel mark, so clearTowelStep has to come first.
  void placeObject(int n) { dragLayer(room->object_homes[n], room->target_points[n] - Vec2(0, 60)); }
  void placeAllObjects() {
    for (int n = 1; n <= Room::kObjects; ++n) placeObject(n);
    // The mop is in place after 0.5 s and the benches start to leave at 1.0 s. Waiting 1.2 s puts
    // both behind the caller.
    advance(1.2);
  }
  // The finger that brings the mop's contact area over a dust patch, and the cleaner's.
  static Vec2 mopFinger(Vec2 dust) { return dust + Vec2(85, 280); }
  // The cleaner needs its own offset, larger than the mop's, because its contact area is placed
  // differently. For a patch at (400, 100) the finger goes to (505, 460).
  static Vec2 cleanerFinger(Vec2 dust) { return dust + Vec2(105, 360); }
  // The mop is gripped off its centre, 25 left and 30 down. The point is derived from the home, so
  // it holds only when the mop has arrived or been put back.
  Vec2 mopGrip() const { return room->tool_homes[2] + Vec2(-25, -30); }
  Vec2 cleanerGrip() const { return room->tool_homes[3] + Vec2(-21, -30); }
  // Uses the same shortcut as the towel step: at opacity 15, one touching move clears a patch. The
  // mop has to be in place already, which placeAllObjects ensures.
  void clearMopStep() {
    for (int n = 1; n <= Room::kMopDust; ++n) room->mop_dust[n]->setOpacity(15);
    down(mopGrip());
    for (int n = 1; n <= Room::kMopDust; ++n) move(mopFinger(room->mop_dust_points[n]));
    up(mopGrip());
    // The cleaner slides in after the mop has faded and is home about 0.65 s after the last patch,
    // so 0.7 s leaves it ready to be gripped.
    advance(0.7);
  }
  // Expects the cleaner at its home, as clearMopStep leaves it. The closing half second covers the
  // cleaner's fade and the benches' return, after which the painting is armed.
  void clearCleanerStep() {
    for (int n = 1; n <= Room::kCleanerDust; ++n) room->cleaner_dust[n]->setOpacity(15);
    down(cleanerGrip());
    for (int n = 1; n <= Room::kCleanerDust; ++n) move(cleanerFinger(room->cleaner_dust_points[n]));
    up(cleanerGrip());
    advance(0.5);
  }
  // The order is fixed by the room: finishing one step brings in or arms what the next one needs.
  // Afterwards the painting is armed, while the board, the globe and the letters still wait for
  // their turn.
  void playToPopups() {
    binAllLitter();
    clearTowelStep();
    placeAllObjects();
    clearMopStep();
    clearCleanerStep();
  }
  // The popup hangs under the settings overlay, not under the room, so the search goes through the
  // overlay's direct children by class name. Null means the room has not completed.
  Node* levelCompletePopup() const {
    for (Node* c : classroom_setting->getChildren())
      if (c->className() == "Level_ComplatePopUp") return c;
    return nullptr;
  }

  // Set again by SetUp for each test. Tests reach through it to give a clip a length, without
  // which there would be no running sound to stop.
  RecordingAudio* audio = nullptr;
  // Points into the scene at the bottom of the stack. It stays usable while a popup lies on top
  // and after that popup is popped.
  Room* room = nullptr;
};

// Checks the state before any time has passed, so the positions are the waiting ones: the bin at x
// 1500 and the tools 1000 to the right of their homes.
TEST_F(ClassroomTest, SetUpWritesTheOverlayValuesAndLaysTheRoomOut) {
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 1);
  ASSERT_NE(classroom_setting, nullptr);
  ASSERT_NE(classroom_hand, nullptr);
  EXPECT_EQ(classroom_setting->getParent(), room);
  EXPECT_EQ(classroom_setting->getLocalZOrder(), 101);
  EXPECT_EQ(classroom_hand->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_TRUE(near(room->getAnchorPoint(), Vec2(0.5f, 1.0f)));
  EXPECT_TRUE(near(win(Vec2(512, 100)), Vec2(512, 100))) << "the squeeze keeps x 512";
  // The squeeze scales x about 512: 512 + (776 - 512) * 0.8 = 723.2. The y value is unchanged.
  EXPECT_TRUE(near(win(Vec2(776, 60)), Vec2(723.2f, 60)));

  EXPECT_EQ(room->litter.pieces(), Room::kLitter);
  EXPECT_EQ(room->litter.left(), 13);
  EXPECT_EQ(room->count_label->getString(), "13");
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 60)));
  EXPECT_FLOAT_EQ(room->dustbin->getRotation(), -20);
  EXPECT_EQ(room->dustbin_front->getLocalZOrder(), -1);
  EXPECT_EQ(textureName(room->litter.piece(10)), "MR_Dust_Obj_2.png");
  EXPECT_EQ(textureName(room->cleaner_dust[1]), "cleaner_dust_1.png");
  EXPECT_EQ(textureName(room->cleaner_dust[4]), "cleaner_dust_2.png");
  EXPECT_EQ(textureName(room->cleaner_dust[9]), "cleaner_dust_3.png");
  for (int n = 1; n <= Room::kTools; ++n)
    EXPECT_TRUE(near(room->tools[n]->getPosition(), room->tool_homes[n] + Vec2(1000, 0))) << "tool " << n;
  // A target is present from the start but fully transparent. Placing its object raises the
  // opacity to 255, so opacity, not visibility, tells whether it is filled.
  for (int n = 1; n <= Room::kObjects; ++n) EXPECT_EQ(room->targets[n]->getOpacity(), 0) << "target " << n;
  EXPECT_FLOAT_EQ(room->targets[1]->getRotation(), 40);
  // Object 4 has two pictures: number 4 while it lies in the room and number 8 on its target. The
  // same swap happens when it is picked up.
  EXPECT_EQ(textureName(room->targets[4]), "CR_Object_8.png");
  EXPECT_EQ(textureName(room->objects[4]), "CR_Object_4.png");
  EXPECT_FLOAT_EQ(room->painting->getRotation(), -25);
  EXPECT_FALSE(room->hint_skeleton->isVisible());
  EXPECT_EQ(room->probe->getLocalZOrder(), -100);
  // As a child of the cleaner, the cloud moves along with it and needs no positioning of its own.
  EXPECT_EQ(room->dust_cloud->getParent(), room->tools[3]);
  EXPECT_FALSE(room->dust_cloud->isVisible());
}

TEST_F(ClassroomTest, TheBinArrivesAfterOneSecondAndTheLitterPulses) {
  advance(0.9);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 60)));
  // Emptying the trace at 0.9 s proves that the entry sound belongs to the bin's start at 1.0 s
  // and not to the room's opening.
  clearTrace();
  advance(0.2);
  EXPECT_TRUE(played("entry_Sound.ogg"));
  advance(0.5);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(776, 60)));
  EXPECT_GT(room->litter.piece(5)->getScaleX(), 1.0f);
  // The hint slides from litter 1's home towards the bin.
  advance(0.7);
  EXPECT_EQ(classroom_hand->hand_sprite->getOpacity(), 255);
}

TEST_F(ClassroomTest, LitterDroppedOnTheBinIsCountedAndTheHintMovesOn) {
  advance(1.6);
  clearTrace();
  binLitter(1);
  EXPECT_TRUE(played("tap button.ogg"));
  EXPECT_TRUE(played("Trash_Object.ogg"));
  EXPECT_EQ(room->litter.left(), 12);
  EXPECT_EQ(room->count_label->getString(), "12");
  // The binned piece becomes a child of the bin, so it travels off the screen with it later.
  EXPECT_EQ(room->litter.piece(1)->getParent(), room->dustbin);
  EXPECT_FALSE(room->holding);
  // The hint now starts at the next loose piece's home.
  EXPECT_TRUE(near(classroom_hand->hand_sprite->getPosition(), room->litter.home(2)));
  EXPECT_EQ(classroom_hand->arrow_sprite->getOpacity(), 0);
  advance(0.5);
  EXPECT_TRUE(played("tool_particle.ogg")) << "the sparkle 0.4 s after the drop";
}

// The piece number decides who is lifted, not the nearest centre. Piece 2 keeps the room as its
// parent, which shows that one touch takes a single piece.
TEST_F(ClassroomTest, ATouchOnTwoPiecesLiftsTheLowerNumberedOne) {
  advance(1.6);
  // Litter 2 lies 60 points right of litter 1: a touch on litter 2 lifts litter 1.
  dragLayer(room->litter.home(2), binFinger());
  EXPECT_EQ(room->litter.piece(1)->getParent(), room->dustbin);
  EXPECT_EQ(room->litter.piece(2)->getParent(), room);
}

TEST_F(ClassroomTest, LitterMissingTheBinGoesHomeAndTheBinIsFirstOffScreen) {
  // Before the bin has come, a drop where it will stand misses.
  dragLayer(room->litter.home(4), binFinger());
  // The count is unchanged at the release itself. The bin still stands at (1500, 60), so the drop
  // at x 776 has nothing to land on.
  EXPECT_EQ(room->litter.left(), 13);
  advance(0.3);
  EXPECT_TRUE(near(room->litter.piece(4)->getPosition(), room->litter.home(4)));
  // While held the piece is drawn higher. Getting order 1 back shows that the flight home has
  // finished and not just passed the spot.
  EXPECT_EQ(room->litter.piece(4)->getLocalZOrder(), 1);
  EXPECT_EQ(classroom_hand->arrow_sprite->getOpacity(), 0);
}

TEST_F(ClassroomTest, ACancelledTouchEndsLikeALiftedFinger) {
  advance(1.6);
  const Vec2 home = room->litter.home(9);
  down(home);
  move(Vec2(500, 500));
  // Unlike down and move, touchCancel takes window points, so the room point goes through win: x
  // 500 becomes 512 - 12 * 0.8 = 502.4.
  touchCancel(win(Vec2(500, 500)).x, win(Vec2(500, 500)).y);
  EXPECT_FALSE(room->holding);
  advance(0.5);
  EXPECT_TRUE(near(room->litter.piece(9)->getPosition(), home)) << "dropped away from the bin, it goes home";
  // A new touch on empty floor drags nothing into the bin.
  dragLayer(Vec2(600, 650), binFinger());
  // A piece still held after the cancel would follow this second drag into the bin, so its parent
  // tells whether the hold was really dropped.
  EXPECT_NE(room->litter.piece(9)->getParent(), room->dustbin);
}

TEST_F(ClassroomTest, TheThirteenthPieceEndsThePhaseAndTheBinLeavesASecondLater) {
  advance(1.6);
  for (int n = 1; n <= Room::kLitter; ++n) binLitter(n);
  EXPECT_TRUE(room->litter_done);
  EXPECT_EQ(room->count_label->getString(), "0");
  // No time has passed since the last drop, so the bin must still be standing where the pieces
  // were released.
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(776, 60)));
  advance(1.05);
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1] + Vec2(1000, 0), 900))
      << "the towel is on its way";
  advance(1.1);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 60)));
  // The bin waited with a tilt of -20 at the start but leaves upright. Position alone would not
  // tell the two states apart.
  EXPECT_NEAR(room->dustbin->getRotation(), 0, 0.01);
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1], 5));
}

TEST_F(ClassroomTest, FortyNineTouchingMovesClearATowelMark) {
  // A clip with a length, so that lifting the finger has something to stop.
  writeAsset("towel RUB.ogg");
  audio->lengths["towel RUB.ogg"] = 0.79f;
  binAllLitter();
  clearTrace();
  down(room->tool_homes[1]);
  EXPECT_TRUE(room->holding);
  EXPECT_EQ(room->held_kind, Room::kHeldTowel);
  EXPECT_EQ(room->tools[1]->getLocalZOrder(), 100);
  const Vec2 finger = room->mark_points[3] - Vec2(0, 60);
  // The wiggle stays within one point of the mark. Moves are counted, not distance: the 49th move
  // below repeats the 48th position and still wipes.
  for (int i = 1; i <= 48; ++i) move(finger + Vec2(float(i % 2), 0));
  // 255 - 48 * 5 = 15. The mark is still there and the counter has not moved, so only a cleared
  // mark counts.
  EXPECT_EQ(room->marks[3]->getOpacity(), 15);
  EXPECT_EQ(room->step_counter, 0);
  move(finger);
  EXPECT_EQ(room->marks[3]->getOpacity(), 0);
  EXPECT_EQ(room->step_counter, 1);
  EXPECT_TRUE(played("towel RUB.ogg"));
  // Lifting the finger stops the clip and puts the towel back.
  const unsigned clip = room->rub_clip_id;
  // Zero would mean that no clip is running, and the check for a stop entry below would then look
  // for an id that means nothing.
  ASSERT_NE(clip, 0u);
  up(finger);
  EXPECT_TRUE(hasTrace("sound stop id=" + std::to_string(clip)));
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1]));
  EXPECT_FALSE(room->holding);
}

TEST_F(ClassroomTest, TheTowelChangesItsPictureAfterTheFifthAndTenthMark) {
  binAllLitter();
  for (int n = 1; n <= Room::kMarks; ++n) room->marks[n]->setOpacity(15);
  towelOver({1, 2, 3, 4, 5});
  EXPECT_EQ(room->step_counter, 5);
  // Clearing the fifth mark does not change the picture yet. The change comes with the next
  // touching move, which finds the counter at 5.
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use.png");
  // At full opacity one move takes mark 6 to 250 without clearing it. The counter stays at 5 and
  // the picture change is seen on its own.
  room->marks[6]->setOpacity(255);
  towelOver({6});
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_2.png");
  room->marks[6]->setOpacity(15);
  towelOver({6, 7, 8, 9, 10});
  EXPECT_EQ(room->step_counter, 10);
  towelOver({11});
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_3.png");
}

TEST_F(ClassroomTest, TheFifteenthMarkFreezesInputSendsTheTowelOffAndArmsTheObjects) {
  binAllLitter();
  for (int n = 1; n <= Room::kMarks; ++n) room->marks[n]->setOpacity(15);
  std::vector<int> all;
  for (int n = 1; n <= Room::kMarks; ++n) all.push_back(n);
  // The finger is left down after the last mark, so the end of the hold must come from the room
  // finishing the step, not from a release.
  down(room->tool_homes[1]);
  for (int n : all) move(room->mark_points[n] - Vec2(0, 60));
  EXPECT_TRUE(room->towel_done);
  // The counter is shared by the cleaning steps, so it has to start the next one at zero.
  // Otherwise the objects would be counted on top of fifteen marks.
  EXPECT_EQ(room->step_counter, 0);
  EXPECT_FALSE(room->holding);
  EXPECT_FALSE(inputOn());
  for (int n = 1; n <= Room::kObjects; ++n) EXPECT_EQ(room->objects[n]->getTag(), Room::kArmed);
  advance(0.45);
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1] - Vec2(700, 0)));
  EXPECT_EQ(room->tools[1]->getOpacity(), 0);
  // The used towel can't be lifted again.
  down(room->tools[1]->getPosition());
  EXPECT_FALSE(room->holding);
  up(room->tools[1]->getPosition());
}

TEST_F(ClassroomTest, ObjectsGoBackOnlyOntoTheirOwnTarget) {
  binAllLitter();
  clearTowelStep();
  // Object 4 shows its held picture in hand; on another target it goes home at once.
  down(room->object_homes[4]);
  EXPECT_EQ(textureName(room->objects[4]), "CR_Object_8.png");
  move(room->target_points[6] - Vec2(0, 60));
  up(room->target_points[6] - Vec2(0, 60));
  // There is no flight here, unlike the litter: position, drawing order and picture are back right
  // after the release, without any time passing.
  EXPECT_TRUE(near(room->objects[4]->getPosition(), room->object_homes[4]));
  EXPECT_EQ(room->objects[4]->getLocalZOrder(), 0);
  EXPECT_EQ(textureName(room->objects[4]), "CR_Object_4.png");
  EXPECT_EQ(room->targets[4]->getOpacity(), 0);
  EXPECT_EQ(room->targets[6]->getOpacity(), 0);
  // Object 3 dropped on target 2 goes home too: only the target numbered like the object counts.
  dragLayer(room->object_homes[3], room->target_points[2] - Vec2(0, 60));
  EXPECT_TRUE(near(room->objects[3]->getPosition(), room->object_homes[3]));
  EXPECT_EQ(room->targets[2]->getOpacity(), 0);
  EXPECT_EQ(room->step_counter, 0);

  clearTrace();
  placeObject(4);
  EXPECT_TRUE(played("Put_Sound.ogg"));
  EXPECT_EQ(room->objects[4]->getTag(), Room::kPlaced);
  // A placed object is not moved onto its target. It is hidden and the target sprite, already
  // lying there, becomes opaque in its stead.
  EXPECT_FALSE(room->objects[4]->isVisible());
  EXPECT_EQ(room->targets[4]->getOpacity(), 255);
  EXPECT_EQ(room->step_counter, 1);
}

TEST_F(ClassroomTest, TheSeventhObjectBringsTheMopAndSendsTheBenchesAway) {
  binAllLitter();
  clearTowelStep();
  for (int n = 1; n <= Room::kObjects; ++n) placeObject(n);
  EXPECT_TRUE(room->objects_done);
  EXPECT_EQ(room->step_counter, 0);
  advance(0.5);
  EXPECT_TRUE(near(room->tools[2]->getPosition(), room->tool_homes[2]));
  EXPECT_TRUE(room->targets[1]->isVisible()) << "the benches leave 1.0 s after the last object";
  advance(0.6);
  // Targets 1, 2, 3 and 7 go with the benches and the letters, to clear the floor for the mop.
  // Targets 4, 5 and 6 stay where they are.
  for (int n : {1, 2, 3, 7}) EXPECT_FALSE(room->targets[n]->isVisible()) << "target " << n;
  for (int n : {4, 5, 6}) EXPECT_TRUE(room->targets[n]->isVisible()) << "target " << n;
  for (int n = 1; n <= Room::kLetters; ++n) EXPECT_FALSE(room->letters[n]->isVisible());
  advance(0.5);
  // Sampled 1.6 s after the last object: the benches have parted, bench 1 by 1500 to the left and
  // bench 2 by 1500 to the right.
  EXPECT_TRUE(near(room->benches[1]->getPosition(), Vec2(526 - 1500, 253)));
  EXPECT_TRUE(near(room->benches[2]->getPosition(), Vec2(516 + 1500, 160)));
}

TEST_F(ClassroomTest, TheMopWipesThroughItsContactAreaFarBelowTheFinger) {
  binAllLitter();
  clearTowelStep();
  placeAllObjects();
  const Vec2 dust = room->mop_dust_points[2];
  down(mopGrip());
  ASSERT_EQ(room->held_kind, Room::kHeldMop);
  move(dust);  // the finger on the dust itself: the contact area is 255 below
  EXPECT_EQ(room->mop_dust[2]->getOpacity(), 255);
  move(mopFinger(dust));
  EXPECT_EQ(room->mop_dust[2]->getOpacity(), 250);
  // The contact area sits 60 left of the finger and 255 below it. With the finger at dust + (85,
  // 280) its centre is at dust + (25, 25), near enough to wipe.
  EXPECT_TRUE(near(room->contact->getPosition(), mopFinger(dust) + Vec2(-60, -255)));
  // Letting go sends the mop home, which is why it can be gripped at mopGrip again below.
  up(mopFinger(dust));

  for (int n = 1; n <= Room::kMopDust; ++n) room->mop_dust[n]->setOpacity(15);
  down(mopGrip());
  for (int n = 1; n <= Room::kMopDust; ++n) move(mopFinger(room->mop_dust_points[n]));
  EXPECT_TRUE(room->mop_done);
  EXPECT_FALSE(inputOn());
  advance(0.35);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(room->tools[2]->getOpacity(), 0);
  advance(0.3);
  EXPECT_TRUE(near(room->tools[3]->getPosition(), room->tool_homes[3]));
  EXPECT_EQ(room->tools[3]->getOpacity(), 255);
}

TEST_F(ClassroomTest, TheCleanerEndsTheFloorBringsTheBenchesBackAndArmsThePainting) {
  binAllLitter();
  clearTowelStep();
  placeAllObjects();
  clearMopStep();
  down(cleanerGrip());
  ASSERT_EQ(room->held_kind, Room::kHeldCleaner);
  move(cleanerFinger(room->cleaner_dust_points[1]));
  // The contact sprite serves more than one tool and is stretched to 3 for the cleaner, which
  // therefore reaches a wider strip of floor.
  EXPECT_FLOAT_EQ(room->contact->getScaleX(), 3.0f);
  EXPECT_TRUE(room->dust_cloud->isVisible());
  up(cleanerGrip());
  EXPECT_FALSE(room->dust_cloud->isVisible());

  clearCleanerStep();
  EXPECT_TRUE(room->cleaner_done);
  EXPECT_EQ(room->tools[3]->getOpacity(), 0);
  EXPECT_TRUE(near(room->benches[1]->getPosition(), Vec2(526, 253)));
  for (int n : {1, 2, 3, 7}) EXPECT_TRUE(room->targets[n]->isVisible());
  EXPECT_EQ(room->painting->getTag(), Room::kArmed);
}

TEST_F(ClassroomTest, OpenersThatAreNotArmedDoNothing) {
  advance(2);
  for (Vec2 p : {Vec2(196, 675), Vec2(555, 557), Vec2(540, 457), Vec2(398, 238)}) tapAt(p);
  // Thirty frames are half a second, longer than the 0.3 s some openers wait before pushing. A
  // popup that was wrongly started would be on the stack by now.
  tick(30);
  EXPECT_EQ(stackClasses(), "classroom_cleaning");
  EXPECT_EQ(room->painting->getTag(), -1);
  EXPECT_EQ(room->board_surface->getTag(), -1);
  EXPECT_EQ(room->globe->getTag(), -1);
}

// One long run, since an opener is armed by the return from the popup before it: painting, board,
// globe, letters. Sounds are counted from the latest clearTrace, so moving one changes the
// expected counts.
TEST_F(ClassroomTest, EachPopupOpensFromItsArmedObjectAndTheRoomReportsBack) {
  playToPopups();
  ASSERT_EQ(room->painting->getTag(), Room::kArmed);
  advance(2.0);  // the floor's last praise is 2 s old

  // The painting turns upright during the 0.3 s before its popup covers the room.
  clearTrace();
  tapAt(Vec2(196, 675));
  EXPECT_EQ(room->painting->getTag(), Room::kOpened);
  tapAt(Vec2(196, 675));  // a second tap does nothing
  advance(0.2);
  EXPECT_EQ(stackClasses(), "classroom_cleaning");
  advance(0.2);
  EXPECT_EQ(stackClasses(), "classroom_cleaning classroom_painting");
  EXPECT_NEAR(room->painting->getRotation(), 0, 0.01);
  EXPECT_EQ(timesPlayed("tool_particle.ogg"), 1) << "the tap sparkle fires as the popup covers the room";
  EXPECT_TRUE(praised());
  advance(3.0);  // the room and its hand wait while the popup is on top
  EXPECT_EQ(room->board_surface->getTag(), -1);
  director()->popScene();
  // The pop takes effect at the next frame, so a tick is needed before the room's own delays start
  // to run.
  tick();
  advance(0.15);
  EXPECT_EQ(textureName(room->painting), "CR_Painting_2.png");
  EXPECT_EQ(room->board_surface->getTag(), Room::kArmed);
  advance(0.2);
  EXPECT_EQ(timesPlayed("tool_particle.ogg"), 2) << "the return sparkle";
  EXPECT_EQ(classroom_hand->arrow_sprite->getOpacity(), 255) << "the hint moved to the board";
  EXPECT_TRUE(near(classroom_hand->arrow_sprite->getPosition(), Vec2(539, 580), 6));

  // The chalkboard covers the room at the tap; its saved picture shows on the board afterwards.
  advance(2.1);  // the praise guard runs out
  tapAt(Vec2(555, 557));
  tick();
  EXPECT_EQ(stackClasses(), "classroom_cleaning classroom_board_drawing");
  EXPECT_FALSE(room->board_dust->isVisible());
  Image picture;
  // A full-size picture stands in for what the drawing popup saves. Its width of 1024 then tells
  // it from the board's own texture.
  picture.initWithRgba(1024, 768, std::vector<uint8_t>(1024 * 768 * 4, 200), false);
  ASSERT_TRUE(picture.saveToPng(writableDir() + "ScreenShot2.png"));
  clearTrace();
  director()->popScene();
  tick();
  advance(0.1);
  EXPECT_EQ(room->board_surface->getTexture()->getPixelsWide(), 1024);
  EXPECT_EQ(room->board_surface->getContentSize().height, 768);
  EXPECT_EQ(room->globe->getTag(), -1) << "the globe is armed 1.0 s after the return";
  advance(1.0);
  EXPECT_EQ(room->globe->getTag(), Room::kArmed);
  EXPECT_GE(timesPlayed("tool_particle.ogg"), 2) << "the tap sparkle, then the return sparkle";

  // The globe: pushed 0.3 s after the tap; it shows whole and turns 1.0 s after the return.
  advance(2.1);
  tapAt(Vec2(540, 457));
  EXPECT_EQ(room->globe->getTag(), Room::kOpened);
  advance(0.4);
  EXPECT_EQ(stackClasses(), "classroom_cleaning classroom_earth_glob");
  director()->popScene();
  tick();
  advance(1.05);
  // The whole globe and the first spin frame follow each other within moments here, so either
  // picture is accepted.
  EXPECT_TRUE(textureName(room->globe) == "Final_glob.png" || textureName(room->globe) == "CR_earth_glob_1.png");
  advance(0.3);
  EXPECT_EQ(textureName(room->globe), "CR_earth_glob_2.png");
  EXPECT_EQ(room->letters[1]->getTag(), -1);
  advance(1.9);
  EXPECT_EQ(room->letters[1]->getTag(), Room::kArmed) << "2.1 s after the globe's return";

  // Any of the four letters opens the alphabet at once; the room completes 0.3 s after it closes.
  tapAt(room->letter_points[3]);
  tick();
  // Letter 1 carries the state for the four letters, so its tag changes even though letter 3 was
  // tapped.
  EXPECT_EQ(room->letters[1]->getTag(), Room::kLettersOpened);
  EXPECT_EQ(stackClasses(), "classroom_cleaning classroom_abcd_matching");
  EXPECT_EQ(levelCompletePopup(), nullptr);
  clearTrace();
  director()->popScene();
  tick();
  advance(0.35);
  EXPECT_NE(levelCompletePopup(), nullptr);
  EXPECT_EQ(levelCompletePopup()->getLocalZOrder(), 200);
  advance(0.1);
  EXPECT_TRUE(played("ending particle.ogg"));
}

TEST_F(ClassroomTest, WithoutASavedPictureTheBoardKeepsItsOwn) {
  playToPopups();
  tapAt(Vec2(196, 675));
  advance(0.4);
  director()->popScene();
  tick();
  advance(0.2);
  tapAt(Vec2(555, 557));
  tick();
  director()->popScene();
  tick();
  // Past the 1.0 s after which the globe is armed, so this also shows that a missing picture does
  // not hold up the next opener.
  advance(1.2);
  EXPECT_EQ(textureName(room->board_surface), "board_green_part.png");
  EXPECT_EQ(room->globe->getTag(), Room::kArmed);
}

TEST_F(ClassroomTest, TheSoundButtonFollowsASwitchMadeInsideAPopup) {
  playToPopups();
  auto soundPicture = [] {
    // If the button shows something other than a sprite, the cast gives null and textureName an
    // empty string, so the comparison fails without a crash.
    auto* normal = dynamic_cast<Sprite*>(classroom_setting->soundItem->getNormalImage());
    return textureName(normal);
  };
  ASSERT_EQ(soundPicture(), "Btn_sound_on.png");
  tapAt(Vec2(196, 675));
  advance(0.4);
  ASSERT_EQ(stackClasses(), "classroom_cleaning classroom_painting");
  isMusic = 0;  // what the popup's own sound switch leaves
  director()->popScene();
  tick();
  EXPECT_EQ(soundPicture(), "Btn_sound_on.png") << "refreshed only by the return";
  advance(0.15);
  EXPECT_EQ(soundPicture(), "Btn_sound_off.png");
}

}  // namespace
