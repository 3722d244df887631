// The Christmas classroom (Christmas room 3): its set-up and first hint, the dust into the bin (a
// touching box counts, misses go home, a thrown object stays thrown, the counter, the landing over
// the bin's mouth, the bin arrow until the first throw, the idle hint's timing), the toys onto
// their own marks (shadows while held, the wrong mark), the water spray after whichever of the two
// steps ends last, the four tools' steps (pick-up clip and arrow, the rub, the step end with the
// finger still down, a release keeping progress, the guard clip, the benches folding), the openers
// armed only by tag 10 with their report-backs and the saved board picture, and the stage that
// replaces the room once the cupboard popup has popped (the popups are closed here by popping
// their scene; their own tests play them).
#include <algorithm>
#include <string>
#include <vector>

#include "app/java_classes.h"
#include "christmas/classroom/ChristmasClassRoom.h"
#include "christmas/classroom/ChristmasKabot.h"
#include "christmas/classroom/ChristmasNumberView.h"
#include "christmas/classroom/Chrm_BoardDrawing.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/java_call.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Room = ChristmasClassRoom;

const Vec2 kBinFinger(946, 64);  // a dust object held 60 above meets the bin
const Vec2 kSprayGrip(945, 180), kMopGrip(930, 300), kCobwebGrip(960, 180), kFloorGrip(920, 300);

class ChristmasClassRoomTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    JavaCall::registerMethod(java_classes::kPromovaBridge, "hideBanner", "()V");
    isFullAdShouldShow = true;  // as the Christmas map leaves it
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
  }

  Hand_Indication* hint(int i) const { return hndClassRoom[i]; }
  int praises() const {
    int n = 0;
    for (const char* clip : appriciation_clips) n += timesPlayed(clip);
    return n;
  }

  void throwDust(int n) { dragLayer(Room::dustHome(n), kBinFinger); }
  void throwAllDust() {
    for (int n = 1; n <= Room::kDust; ++n) throwDust(n);
  }
  void placeToy(int n) { dragLayer(room->toys[n]->getPosition(), Room::markPoint(n) - Vec2(0, 80)); }
  void placeAllToys() {
    for (int n = 1; n <= Room::kToys; ++n) placeToy(n);
  }
  // Dust and toys done, the spray at its rest.
  void tidy() {
    advance(0.3);
    throwAllDust();
    placeAllToys();
    advance(2.5);
  }
  // Rubs each piece from where the finger puts the contact on it, until the step ends or the
  // piece is gone (`maxMoves` a piece).
  void rubPieces(Sprite* const* pieces, int count, Vec2 fingerFromPiece, int maxMoves = 60) {
    for (int n = 1; n <= count && room->holding; ++n) {
      const Vec2 f = pieces[n]->getPosition() + fingerFromPiece;
      for (int i = 0; i < maxMoves && room->holding && pieces[n]->getOpacity() > 0; ++i)
        move(f + Vec2(float(i % 2), 0));
    }
  }
  void sprayStep() {
    down(kSprayGrip);
    rubPieces(room->wall_stains, Room::kWallStains, Vec2(30, -110));
    up(Vec2(500, 400));
    advance(0.5);
  }
  void mopStep() {
    down(kMopGrip);
    rubPieces(room->puddles, Room::kPuddles, Vec2(-20, 160));
    up(Vec2(500, 400));
    advance(0.5);
  }
  void cobwebStep() {
    down(kCobwebGrip);
    rubPieces(room->cobwebs, Room::kCobwebs, Vec2(-19.2f, -32));
    up(Vec2(500, 400));
    advance(0.5);
  }
  void floorStep() {
    down(kFloorGrip);
    rubPieces(room->floor_stains, Room::kFloorStains, Vec2(20, 200));
    up(Vec2(500, 400));
    advance(0.5);
  }
  void cleanAll() {
    tidy();
    sprayStep();
    mopStep();
    cobwebStep();
    floorStep();
  }
  // Pops the popup over the room and lets the report-back run.
  void popPopup(double after = 1.1) {
    director()->popScene();
    tick();
    advance(after);
  }

  Room* room = nullptr;
};

TEST_F(ChristmasClassRoomTest, SetUpValuesPlacesAndTheFirstHint) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isBannerHide);
  EXPECT_TRUE(isFullAdShouldShow) << "the room leaves the interstitial flag alone";
  bool hidden = false;
  for (const std::string& call : hostCalls()) hidden |= call.find("hideBanner") != std::string::npos;
  EXPECT_TRUE(hidden);
  ASSERT_NE(ChristmasClassRoom_Setting, nullptr);
  EXPECT_EQ(ChristmasClassRoom_Setting->getLocalZOrder(), 1000);
  for (int i = 0; i < Room::kHintLayers; ++i) {
    ASSERT_NE(hint(i), nullptr) << i;
    EXPECT_EQ(hint(i)->getLocalZOrder(), 900);
  }
  EXPECT_EQ(hndClassRoom[12], nullptr);
  EXPECT_EQ(room->bin_counter->getString(), "10");
  EXPECT_EQ(room->remaining, 10);
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_EQ(room->getAnchorPoint(), Vec2(0.5f, 1.0f));
  for (Sprite* tool : {room->spray, room->mop, room->cobweb_brush, room->floor_brush})
    EXPECT_TRUE(near(tool->getPosition(), Vec2(1500, 150)));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Room::kParking));
  EXPECT_FALSE(room->tool_probe->isVisible());
  EXPECT_FLOAT_EQ(room->tool_probe->getScaleX(), 1.8f);
  EXPECT_FLOAT_EQ(room->tool_probe->getScaleY(), 1.8f * 0.8f);
  // The place marks: hidden copies of the toys, four turned and one smaller.
  const float turns[Room::kToys + 1] = {0, 0, -90, 0, -90, 90, 0, 0, 80};
  for (int n = 1; n <= Room::kToys; ++n) {
    EXPECT_EQ(room->marks[n]->getOpacity(), 0) << n;
    EXPECT_FLOAT_EQ(room->marks[n]->getRotation(), turns[n]) << n;
  }
  EXPECT_FLOAT_EQ(room->marks[7]->getScaleX(), 0.6f);
  // The bin counter and front ride in the bin.
  EXPECT_EQ(room->bin_counter->getParent(), room->dustbin);
  EXPECT_EQ(room->bin_counter->getLocalZOrder(), 30);
  EXPECT_EQ(room->dustbin->getLocalZOrder(), 2);

  // The first hint: a hand from dust object 1 to the bin; the bin arrives in 0.2 s.
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Room::dustHome(1)));
  EXPECT_FLOAT_EQ(hint(0)->hand_sprite->getRotation(), -30);
  advance(0.25);
  EXPECT_EQ(timesPlayed("entry_Sound.ogg"), 1) << "beside the bin's arrival";
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(946, 124)));
  EXPECT_FALSE(room->isKeypadEnabled());
  advance(1.8);
  EXPECT_TRUE(room->isKeypadEnabled());
}

TEST_F(ChristmasClassRoomTest, DustIntoTheBinCountsDownAndLandsOverTheMouth) {
  advance(0.3);
  // A miss flies home, goes to z 1 and brings the hint back at once.
  dragLayer(Room::dustHome(2), Vec2(600, 600));
  EXPECT_EQ(room->dust.piece(2)->getLocalZOrder(), 10) << "held at z 10";
  advance(0.25);
  EXPECT_TRUE(near(room->dust.piece(2)->getPosition(), Room::dustHome(2)));
  EXPECT_EQ(room->dust.piece(2)->getLocalZOrder(), 1);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Room::dustHome(1)));
  EXPECT_EQ(room->bin_counter->getString(), "10");

  clearTrace();
  throwDust(1);
  Sprite* thrown = room->dust.piece(1);
  EXPECT_EQ(thrown->getParent(), room->dustbin);
  EXPECT_EQ(thrown->getLocalZOrder(), 3);
  EXPECT_EQ(thrown->getOpacity(), Room::kThrown);
  EXPECT_EQ(room->bin_counter->getString(), "9");
  EXPECT_EQ(room->thrown_count, 1);
  EXPECT_GE(room->landing_x, 45);
  EXPECT_LE(room->landing_x, 115);
  EXPECT_GE(room->landing_y, 68);
  EXPECT_LE(room->landing_y, 140);
  advance(0.1);
  EXPECT_GT(thrown->getPositionY(), 185) << "on its way up to the bin's mouth";
  EXPECT_EQ(thrown->getLocalZOrder(), 3);
  advance(0.35);
  EXPECT_EQ(thrown->getLocalZOrder(), 1) << "behind the bin front";
  EXPECT_TRUE(near(thrown->getPosition(), Vec2(float(room->landing_x), float(room->landing_y))));
  EXPECT_FLOAT_EQ(thrown->getRotation(), 720);
  EXPECT_FLOAT_EQ(thrown->getScaleX(), 0.5f);
  EXPECT_TRUE(played("tool_particle.mp3")) << "the sparkle 0.4 s after the throw";

  // A thrown object cannot be picked again, wherever it lies.
  clearTrace();
  tapAt(room->dustbin->convertToWorldSpace(thrown->getPosition()));
  tapAt(Room::dustHome(1));
  EXPECT_FALSE(played("general_click.mp3"));
}

TEST_F(ChristmasClassRoomTest, ATouchingBoxCountsAsThrown) {
  advance(0.3);
  // The bin's box starts at x 914: a held object's box (64 wide) touches it from x 882.
  dragLayer(Room::dustHome(2), Vec2(881, 64));
  EXPECT_EQ(room->thrown_count, 0);
  advance(0.3);
  dragLayer(Room::dustHome(2), Vec2(882, 64));
  EXPECT_EQ(room->thrown_count, 1);
}

TEST_F(ChristmasClassRoomTest, TheBinArrowShowsWithEveryPickUntilTheFirstThrow) {
  advance(0.3);
  down(Room::dustHome(3));
  EXPECT_TRUE(near(hint(0)->arrow_sprite->getPosition(), Vec2(978, 187)));
  up(Room::dustHome(3));
  EXPECT_TRUE(near(hint(0)->arrow_sprite->getPosition(), Hand_Indication::kParking)) << "every release hides it";
  down(Room::dustHome(3));
  EXPECT_TRUE(near(hint(0)->arrow_sprite->getPosition(), Vec2(978, 187)));
  up(Room::dustHome(3));
  advance(0.3);
  throwDust(3);
  down(Room::dustHome(4));
  EXPECT_TRUE(near(hint(0)->arrow_sprite->getPosition(), Hand_Indication::kParking));
  up(Room::dustHome(4));
}

TEST_F(ChristmasClassRoomTest, IdleHintTimingAndTheTurnToTheToys) {
  advance(0.3);
  throwDust(1);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Hand_Indication::kParking));
  advance(1.9);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Hand_Indication::kParking));
  advance(0.15);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Room::dustHome(2))) << "2 s after a throw";
  // Picking unschedules it.
  throwDust(2);
  advance(1.0);
  down(Room::dustHome(3));
  advance(1.5);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Hand_Indication::kParking)) << "nothing while held";
  up(Room::dustHome(3));
  advance(0.3);
  for (int n = 3; n <= Room::kDust; ++n) throwDust(n);
  EXPECT_EQ(room->dustbin->getTag(), Room::kAllThrown);
  EXPECT_EQ(room->bin_counter->getString(), "0");
  advance(1.05);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), room->toys[1]->getPosition())) << "1 s after the tenth";
  advance(0.6);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 94)));
  EXPECT_FALSE(played("Mouth Spray.mp3"));
}

TEST_F(ChristmasClassRoomTest, ToysGoOnlyOntoTheirOwnMarksWithShadowsWhileHeld) {
  advance(0.3);
  down(Room::toyStart(1));
  for (int n = 1; n <= Room::kToys; ++n) EXPECT_EQ(room->marks[n]->getOpacity(), Room::kShadow) << n;
  EXPECT_EQ(room->toys[1]->getLocalZOrder(), 10);
  // Over toy 2's mark it goes back to its start point.
  move(Room::markPoint(2) - Vec2(0, 80));
  EXPECT_TRUE(near(room->toys[1]->getPosition(), Room::markPoint(2)));
  up(Room::markPoint(2) - Vec2(0, 80));
  for (int n = 1; n <= Room::kToys; ++n) EXPECT_EQ(room->marks[n]->getOpacity(), 0) << n;
  advance(0.25);
  EXPECT_TRUE(near(room->toys[1]->getPosition(), Room::toyStart(1)));
  EXPECT_EQ(room->toys[1]->getLocalZOrder(), 1);
  EXPECT_EQ(room->placed_count, 0);

  // Toy 7 onto its own (smaller) mark; the other shadows go at once.
  placeToy(7);
  EXPECT_EQ(room->toys[7]->getTag(), Room::kPlaced);
  EXPECT_EQ(room->placed_count, 1);
  for (int n = 1; n <= Room::kToys; ++n) {
    if (n == 7) continue;
    EXPECT_EQ(room->marks[n]->getOpacity(), 0) << n;
  }
  advance(0.25);
  EXPECT_EQ(room->toys[7]->getOpacity(), 0);
  EXPECT_EQ(room->marks[7]->getOpacity(), 255);
  advance(0.2);
  EXPECT_FLOAT_EQ(room->marks[7]->getScaleX(), 0.6f);
  // A placed toy is no longer picked.
  clearTrace();
  tapAt(Room::markPoint(7));
  EXPECT_FALSE(played("general_click.mp3"));
  // The idle hint still points at dust while dust lies about.
  advance(1.0);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Room::dustHome(1)));
}

// The spray comes 2 s after "entry_Sound.ogg", once both steps are done, whichever ends last.
class SprayArrival : public ChristmasClassRoomTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SprayArrival, AfterWhicheverStepEndsLast) {
  const bool toysFirst = GetParam();
  advance(0.3);
  if (toysFirst) placeAllToys();
  else throwAllDust();
  advance(3.0);
  EXPECT_TRUE(near(room->spray->getPosition(), Vec2(1500, 150))) << "one step alone brings nothing";
  EXPECT_EQ(timesPlayed("entry_Sound.ogg"), 1) << "the bin's arrival only";
  if (toysFirst) throwAllDust();
  else placeAllToys();
  EXPECT_EQ(timesPlayed("entry_Sound.ogg"), 2);
  advance(1.9);
  EXPECT_TRUE(near(room->spray->getPosition(), Vec2(1500, 150)));
  advance(0.35);
  EXPECT_TRUE(near(room->spray->getPosition(), Vec2(945, 150)));
  EXPECT_EQ(praises(), 6) << "every third of the 18 throws and placements";
  EXPECT_EQ(room->praise_counter, 0);
}

INSTANTIATE_TEST_SUITE_P(Order, SprayArrival, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ToysFirst" : "DustFirst"; });

// Each tool: what its pick-up does, its rub and its step's end.
struct ToolCase {
  const char* name;
  int kind;
  Vec2 grip;
  const char* pickClip;  // looped, "" for none
  int arrowRotation;
  Vec2 rest;             // where a release sends it
  bool pulsesAtRest;
};

class ToolSteps : public ChristmasClassRoomTest, public ::testing::WithParamInterface<ToolCase> {
 protected:
  // Plays the steps before this one.
  void reach(int kind) {
    tidy();
    if (kind > Room::kHeldSpray) sprayStep();
    if (kind > Room::kHeldMop) mopStep();
    if (kind > Room::kHeldCobweb) cobwebStep();
  }
  Sprite* tool(int kind) const {
    return kind == Room::kHeldSpray ? room->spray : kind == Room::kHeldMop ? room->mop
           : kind == Room::kHeldCobweb ? room->cobweb_brush : room->floor_brush;
  }
  Sprite* const* pieces(int kind, int& count) const {
    switch (kind) {
      case Room::kHeldSpray: count = Room::kWallStains; return room->wall_stains;
      case Room::kHeldMop: count = Room::kPuddles; return room->puddles;
      case Room::kHeldCobweb: count = Room::kCobwebs; return room->cobwebs;
      default: count = Room::kFloorStains; return room->floor_stains;
    }
  }
  static Vec2 fingerFromPiece(int kind) {
    switch (kind) {
      case Room::kHeldSpray: return Vec2(30, -110);
      case Room::kHeldMop: return Vec2(-20, 160);
      case Room::kHeldCobweb: return Vec2(-19.2f, -32);
      default: return Vec2(20, 200);
    }
  }
};

TEST_P(ToolSteps, PickRubReleaseAndTheStepEnd) {
  const ToolCase& c = GetParam();
  reach(c.kind);
  Sprite* t = tool(c.kind);
  int count = 0;
  Sprite* const* group = pieces(c.kind, count);
  clearTrace();
  down(c.grip);
  EXPECT_EQ(room->held_kind, c.kind);
  EXPECT_TRUE(room->holding);
  EXPECT_TRUE(played("general_click.mp3"));
  if (*c.pickClip) {
    bool looping = false;
    for (const auto& e : AudioEngine::getInstance()->loopingEffectsPlaying()) looping |= e.file == c.pickClip;
    EXPECT_TRUE(looping) << c.pickClip;
  }
  EXPECT_TRUE(near(hint(1)->arrow_sprite->getPosition(), group[1]->getPosition()));
  EXPECT_FLOAT_EQ(hint(1)->arrow_sprite->getRotation(), float(c.arrowRotation));

  // 49 moves clear a piece (255 down by 5 to 10).
  const Vec2 f = group[1]->getPosition() + fingerFromPiece(c.kind);
  for (int i = 0; i < 48; ++i) move(f + Vec2(float(i % 2), 0));
  EXPECT_EQ(group[1]->getOpacity(), 15);
  move(f);
  EXPECT_EQ(group[1]->getOpacity(), 0);
  EXPECT_TRUE(near(hint(1)->arrow_sprite->getPosition(), group[2]->getPosition())) << "the arrow moves on";
  advance(0.05);
  // The sparkle at the last piece cleared by that move (the probe can reach two floor stains).
  bool atCleared = false;
  for (int n = 1; n <= count; ++n)
    atCleared |= group[n]->getOpacity() == 0 && near(room->sparkle->getPosition(), group[n]->getPosition());
  EXPECT_TRUE(atCleared);
  EXPECT_TRUE(played("tool_particle.mp3"));

  // A release keeps the progress and sends the tool to its rest; every release stops every sound.
  clearTrace();
  up(f);
  EXPECT_TRUE(AudioEngine::getInstance()->loopingEffectsPlaying().empty());
  EXPECT_TRUE(near(hint(1)->arrow_sprite->getPosition(), Hand_Indication::kParking));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Room::kParking));
  advance(0.25);
  EXPECT_TRUE(near(t->getPosition(), c.rest));
  EXPECT_EQ(t->getNumberOfRunningActions() > (c.kind >= Room::kHeldCobweb ? 1u : 0u), c.pulsesAtRest);

  // The rest of the step with the finger still down: it ends at the last piece.
  down(c.kind == Room::kHeldMop ? Vec2(910, 300) : c.grip);
  ASSERT_TRUE(room->holding);
  rubPieces(group, count, fingerFromPiece(c.kind));
  EXPECT_FALSE(room->holding) << "the step's end lets go";
  for (int n = 1; n <= count; ++n) EXPECT_EQ(group[n]->getOpacity(), 0) << n;
  clearTrace();
  up(Vec2(500, 400));
  EXPECT_FALSE(played("general_click.mp3"));
  advance(0.5);
  EXPECT_TRUE(near(t->getPosition(), Room::kParking) || near(t->getPosition(), Vec2(1500, 500))) << "the tool left";
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolSteps,
    ::testing::Values(ToolCase{"Spray", Room::kHeldSpray, kSprayGrip, "Mouth Spray.mp3", 30, Vec2(945, 150), true},
                      ToolCase{"Mop", Room::kHeldMop, kMopGrip, "", 30, Vec2(900, 300), true},
                      ToolCase{"Cobweb", Room::kHeldCobweb, kCobwebGrip, "Web_Clean.mp3", 120, Vec2(945, 150), false},
                      ToolCase{"Floor", Room::kHeldFloor, kFloorGrip, "living_room_brush_sweep.mp3", 30,
                               Vec2(930, 300), false}),
    [](const ::testing::TestParamInfo<ToolCase>& i) { return i.param.name; });

TEST_F(ChristmasClassRoomTest, EachStepEndBringsTheNextToolAndTheBenchesFoldAndComeBack) {
  tidy();
  sprayStep();
  EXPECT_TRUE(near(room->mop->getPosition(), Vec2(920, 300)));
  EXPECT_GT(room->mop->getNumberOfRunningActions(), 0u) << "the mop pulses at its arrival";
  EXPECT_EQ(room->spray->getOpacity(), 0);
  mopStep();
  EXPECT_TRUE(near(room->mop->getPosition(), Room::kParking));
  EXPECT_TRUE(near(room->cobweb_brush->getPosition(), Vec2(945, 150)));
  cobwebStep();
  EXPECT_TRUE(near(room->cobweb_brush->getPosition(), Vec2(1500, 500)));
  EXPECT_FLOAT_EQ(room->benches->getScaleY(), 0);
  EXPECT_FLOAT_EQ(room->bench_backs->getScaleY(), 0);
  for (int n : {1, 2, 4, 6}) EXPECT_EQ(room->bench_objects[n]->getOpacity(), 0) << n;
  for (int n : {3, 5}) EXPECT_EQ(room->bench_objects[n]->getOpacity(), 255) << n;
  EXPECT_TRUE(near(room->floor_brush->getPosition(), Vec2(930, 300)));
  EXPECT_NE(room->board->getTag(), Room::kArmed);
  floorStep();
  EXPECT_FLOAT_EQ(room->benches->getScaleY(), 1);
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(room->bench_objects[n]->getOpacity(), 255) << n;
  EXPECT_EQ(room->floor_brush->getOpacity(), 180);
  EXPECT_TRUE(near(room->floor_brush->getPosition(), Room::kParking));
  EXPECT_EQ(room->board->getTag(), Room::kArmed);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Vec2(608, 566))) << "the blink on the board";
  EXPECT_EQ(room->wall_cleared + room->puddles_cleared + room->cobwebs_cleared + room->floor_cleared, 24);
}

TEST_F(ChristmasClassRoomTest, TheGuardClipNeverOverlapsItselfAndTheSweepEndsAtTheFirstStain) {
  tidy();
  clearTrace();
  down(kSprayGrip);
  const Vec2 f = room->wall_stains[1]->getPosition() + Vec2(30, -110);
  for (int i = 0; i < 10; ++i) move(f + Vec2(float(i % 2), 0));
  EXPECT_EQ(timesPlayed("Cleaning Sponge.mp3"), 1);
  advance(0.95);
  move(f);
  EXPECT_EQ(timesPlayed("Cleaning Sponge.mp3"), 2) << "again once 0.9 s have passed";
  up(f);
  advance(0.5);
  sprayStep();
  mopStep();
  cobwebStep();
  down(kFloorGrip);
  const Vec2 g = room->floor_stains[1]->getPosition() + Vec2(20, 200);
  for (int i = 0; i < 48; ++i) move(g + Vec2(float(i % 2), 0));
  ASSERT_FALSE(AudioEngine::getInstance()->loopingEffectsPlaying().empty());
  move(g);
  EXPECT_TRUE(AudioEngine::getInstance()->loopingEffectsPlaying().empty()) << "a cleared floor stain stops all";
  up(g);
}

TEST_F(ChristmasClassRoomTest, ACancelledTouchLetsGoLikeALift) {
  tidy();
  down(kSprayGrip);
  ASSERT_TRUE(room->holding);
  cancel(Vec2(400, 400));
  EXPECT_FALSE(room->holding);
  EXPECT_TRUE(AudioEngine::getInstance()->loopingEffectsPlaying().empty());
  advance(0.25);
  EXPECT_TRUE(near(room->spray->getPosition(), Vec2(945, 150)));
}

TEST_F(ChristmasClassRoomTest, OpenersAnswerOnlyWithTagTenAndReportBack) {
  // Before the cleaning, no opener answers.
  tapAt(Vec2(608, 566));
  tapAt(Vec2(284, 650));
  tapAt(Vec2(26, 461));
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
  cleanAll();

  tapAt(Vec2(608, 566));
  ASSERT_EQ(director()->getSceneStack().size(), 2u);
  EXPECT_EQ(runningClass(), "Chrm_BoardDrawing");
  EXPECT_FALSE(room->board->isVisible());
  EXPECT_EQ(room->board->getTag(), Room::kBoardOpened);
  // The popup saves its picture; the room shows it from the first frame after the pop.
  const std::string picture = writableDir() + "ScreenShot2.png";
  const std::string png = solidPng(32, 16, Color4B(10, 200, 10, 255));
  ASSERT_TRUE(FileUtils::getInstance()->writeFileAtomically(picture, png.data(), png.size()));
  director()->popScene();
  tick();
  tick();
  EXPECT_EQ(room->board_picture->getTexture()->getPixelsWide(), 32);
  EXPECT_FLOAT_EQ(room->board_picture->getScaleX(), 0.7f);
  // In the second after the pop the number board is not armed yet.
  tapAt(Vec2(284, 650));
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
  advance(1.0);
  EXPECT_EQ(room->number_board->getTag(), Room::kArmed);
  EXPECT_TRUE(near(room->board_picture->getPosition(), Vec2(608, 576)));
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Vec2(284, 650)));
  // The board does nothing any more.
  tapAt(Vec2(608, 566));
  EXPECT_EQ(director()->getSceneStack().size(), 1u);

  tapAt(Vec2(284, 650));
  ASSERT_EQ(director()->getSceneStack().size(), 2u);
  EXPECT_EQ(runningClass(), "ChristmasNumberView");
  EXPECT_EQ(room->number_board->getTag(), Room::kOpened);
  EXPECT_EQ(room->number_board->getTexture()->getName(), "Chrm_CR_BoardAfter.png");
  popPopup();
  EXPECT_EQ(room->number_board->getTag(), Room::kFinished);
  EXPECT_EQ(room->cupboard->getTag(), Room::kArmed);
  EXPECT_TRUE(near(hint(0)->hand_sprite->getPosition(), Vec2(26, 461)));

  tapAt(Vec2(26, 461));
  ASSERT_EQ(director()->getSceneStack().size(), 2u);
  EXPECT_EQ(runningClass(), "ChristmasKabot");
  EXPECT_EQ(room->cupboard->getTexture()->getName(), "Chrm_CR_DoneKabat.png");
  director()->popScene();
  tick();
  advance(0.9);
  EXPECT_EQ(runningClass(), "ChristmasClassRoom");
  advance(0.2);
  EXPECT_EQ(stackClasses(), "Christmas_BedroomCleanDecoreView") << "replaced at once, without a transition";
  EXPECT_EQ(ChristmasClassRoom_Setting, nullptr);
  EXPECT_EQ(hndClassRoom[0], nullptr);
}

TEST_F(ChristmasClassRoomTest, WithoutASavedPictureTheBoardKeepsItsOwn) {
  cleanAll();
  tapAt(Vec2(608, 566));
  ASSERT_EQ(director()->getSceneStack().size(), 2u);
  popPopup();
  EXPECT_EQ(room->board_picture->getTexture()->getName(), "Chrm_RM_BoardDust.png");
  EXPECT_FLOAT_EQ(room->board_picture->getScaleX(), 1.0f);
  EXPECT_EQ(room->number_board->getTag(), Room::kArmed);
}

}  // namespace
