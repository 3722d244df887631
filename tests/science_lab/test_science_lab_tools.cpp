// The science lab's four tools and three tap items, with real touches: a fresh piece needs 49
// rubs, one move rubs overlapping cobwebs together, each tool's contact area (the brush's own box,
// the probe on the sponge and 30 left and 130 or 110 above each spray), the rubbing clips' guards,
// the spray's loop stopped at the release and started again at the next pick, each step's end and
// the next tool's arrival, the drops back to the rests, and the tap items in any order with the
// hint on the lowest untapped one and the board armed after the third.
#include <string>
#include <vector>

#include "qb/audio.h"
#include "qb/particles.h"
#include "science_lab_test.h"

using namespace qb;

namespace {

class ScienceToolsTest : public ScienceLabTest {
 protected:
  void SetUp() override {
    ScienceLabTest::SetUp();
    audio->lengths["Cleaning Sponge.mp3"] = 3.0f;
    audio->lengths["sponge rub.mp3"] = 3.0f;
    ASSERT_NE(open(), nullptr);
    tidyUp();
  }
};

TEST_F(ScienceToolsTest, AFreshCobwebNeedsFortyNineRubs) {
  ASSERT_TRUE(near(room->tools[Room::kBrush]->getPosition(), Vec2(900, 150)));
  Sprite* web = room->webs[1];
  const Vec2 finger = fingerOver(Room::kBrush, web->getPosition());
  down(grip(Room::kBrush));
  EXPECT_EQ(room->held_kind, Room::kHeldBrush);
  EXPECT_TRUE(played("general_click.mp3"));
  // The arrow points at the first cobweb, turned 120.
  EXPECT_TRUE(near(arrow()->getPosition(), web->getPosition()));
  for (int i = 1; i <= 48; ++i) move(finger + Vec2(float(i % 2), 0));
  EXPECT_EQ(web->getOpacity(), 255 - 48 * 5);
  EXPECT_EQ(room->cleared[Room::kBrush], 0);
  move(finger);
  EXPECT_EQ(web->getOpacity(), 0);
  EXPECT_EQ(room->cleared[Room::kBrush], 1);
  EXPECT_TRUE(played("tool_particle.mp3"));
  // The hint moves on to cobweb 2.
  EXPECT_TRUE(near(arrow()->getPosition(), room->webs[2]->getPosition()));
  up(finger);
  EXPECT_FALSE(room->is_holding);
  advance(0.3);
  EXPECT_TRUE(near(room->tools[Room::kBrush]->getPosition(), Vec2(945, 150)));
}

TEST_F(ScienceToolsTest, OneMoveRubsOverlappingCobwebsTogether) {
  Sprite* a = room->webs[3];  // (124, 582) and (176, 588)
  Sprite* b = room->webs[4];
  down(grip(Room::kBrush));
  move(Vec2(140, 570));
  EXPECT_EQ(a->getOpacity(), 250);
  EXPECT_EQ(b->getOpacity(), 250);
  EXPECT_EQ(room->webs[1]->getOpacity(), 255);
  up(Vec2(140, 570));
}

TEST_F(ScienceToolsTest, TheRubbingClipsWaitForTheirGuards) {
  struct Case {
    int tool;
    const char* clip;
    float guard;
  };
  const Case cases[] = {{Room::kBrush, "Cleaning Sponge.mp3", 0.9f}, {Room::kSponge, "sponge rub.mp3", 1.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    if (c.tool == Room::kSponge) {
      wipe(Room::kBrush);
      ASSERT_TRUE(room->cobwebs_done);
    }
    clearTrace();
    down(grip(c.tool));
    move(Vec2(500, 700));
    EXPECT_EQ(timesPlayed(c.clip), 1);
    for (int i = 0; i < int(c.guard * 60) - 3; ++i) move(Vec2(500 + float(i % 2), 700));
    EXPECT_EQ(timesPlayed(c.clip), 1) << "not within the guard";
    advance(0.1);
    move(Vec2(520, 700));
    EXPECT_EQ(timesPlayed(c.clip), 2);
    up(Vec2(520, 700));
    advance(0.5);
  }
}

TEST_F(ScienceToolsTest, TheSpongeRubsUnderItselfAndEachSprayAboveAndLeftOfItsNozzle) {
  wipe(Room::kBrush);
  ASSERT_TRUE(near(room->tools[Room::kSponge]->getPosition(), Vec2(930, 300)));
  down(grip(Room::kSponge));
  move(Vec2(400, 400));
  EXPECT_TRUE(near(room->tools[Room::kSponge]->getPosition(), Vec2(400, 420)));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Vec2(400, 420)));
  up(Vec2(400, 400));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Room::kParking));
  advance(0.3);
  EXPECT_TRUE(near(room->tools[Room::kSponge]->getPosition(), Vec2(930, 300)));

  wipe(Room::kSponge);
  ASSERT_TRUE(room->floor_done);
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Room::kParking));
  down(grip(Room::kWaterSpray));
  move(Vec2(400, 300));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Vec2(370, 430)));
  up(Vec2(400, 300));
  advance(0.3);

  wipe(Room::kWaterSpray);
  ASSERT_TRUE(room->walls_done);
  down(grip(Room::kColourSpray));
  move(Vec2(400, 300));
  EXPECT_TRUE(near(room->tool_probe->getPosition(), Vec2(370, 410)));
  up(Vec2(400, 300));
}

TEST_F(ScienceToolsTest, ASprayLoopsItsClipOnlyWhileHeldAndPulsesAgainAtItsRest) {
  wipe(Room::kBrush);
  wipe(Room::kSponge);
  Sprite* spray = room->tools[Room::kWaterSpray];
  ParticleSystem* fountain = room->tool_particles[Room::kWaterSpray];
  down(grip(Room::kWaterSpray));
  EXPECT_EQ(loopsOf("Mouth Spray.mp3"), 1);
  EXPECT_TRUE(fountain->isActive());
  EXPECT_EQ(spray->getNumberOfRunningActions(), 0u) << "its pulse stops in the hand";
  up(grip(Room::kWaterSpray));
  EXPECT_EQ(loopsOf("Mouth Spray.mp3"), 0);
  EXPECT_FALSE(fountain->isActive());
  advance(0.3);
  EXPECT_TRUE(near(spray->getPosition(), Vec2(945, 150)));
  EXPECT_GT(spray->getNumberOfRunningActions(), 0u) << "pulsing again";
  down(Vec2(945, 180));
  EXPECT_EQ(room->held_kind, Room::kHeldWaterSpray);
  EXPECT_EQ(loopsOf("Mouth Spray.mp3"), 1);
  up(Vec2(945, 180));
  EXPECT_EQ(loopsOf("Mouth Spray.mp3"), 0);
}

TEST_F(ScienceToolsTest, EachStepEndsItsToolAndBringsTheNext) {
  struct Step {
    int tool;
    bool Room::*done;
    Vec2 next;  // where the next tool comes to rest; (0, 0) for none
  };
  const Step steps[] = {{Room::kBrush, &Room::cobwebs_done, {930, 300}},
                        {Room::kSponge, &Room::floor_done, {930, 300}},
                        {Room::kWaterSpray, &Room::walls_done, {920, 300}},
                        {Room::kColourSpray, &Room::colour_done, {}}};
  int progress = room->progress;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tool);
    // The praise counter runs on from the tidy-up: every third piece but the last, and the step.
    int counter = room->praise_count, expected = 1;
    for (size_t piece = 1; piece < group(s.tool).size(); ++piece) {
      if (++counter == 3) {
        counter = 0;
        ++expected;
      }
    }
    clearTrace();
    wipe(s.tool);
    EXPECT_TRUE(room->*(s.done));
    EXPECT_FALSE(room->is_holding);
    EXPECT_EQ(room->progress, ++progress);
    EXPECT_EQ(praises(), expected);
    EXPECT_EQ(room->praise_count, counter);
    const Vec2 gone = room->tools[s.tool]->getPosition();
    EXPECT_TRUE(gone.x >= 1500 || near(gone, Room::kParking)) << gone.x << "," << gone.y;
    if (s.tool < Room::kColourSpray) {
      EXPECT_TRUE(near(room->tools[s.tool + 1]->getPosition(), s.next));
    }
  }
  EXPECT_TRUE(near(room->tools[Room::kBrush]->getPosition(), Vec2(1500, 500)));
  EXPECT_EQ(room->tools[Room::kBrush]->getOpacity(), 0);
  EXPECT_EQ(room->tools[Room::kSponge]->getOpacity(), 180);
  EXPECT_FALSE(room->tool_particles[Room::kColourSpray]->isActive());
  for (int n = 1; n <= Room::kTapItems; ++n) EXPECT_EQ(room->tap_items[n]->getTag(), Room::kTapArmed);
  EXPECT_TRUE(near(handSprite()->getPosition(), room->tap_items[1]->getPosition()));
  // A finished tool is never picked again.
  down(Vec2(945, 180));
  EXPECT_FALSE(room->is_holding);
  up(Vec2(945, 180));
}

TEST_F(ScienceToolsTest, TapItemsWaitForTheColourStepThenGoInAnyOrder) {
  tapAt(room->tap_items[2]->getPosition());
  EXPECT_EQ(room->tap_items[2]->getTag(), 0) << "not armed yet";
  cleanAll();
  const int before = room->progress;
  ASSERT_EQ(before, 9);
  tapAt(room->tap_items[2]->getPosition());
  EXPECT_EQ(room->tap_items[2]->getTag(), Room::kTapDone);
  EXPECT_EQ(picture(room->tap_items[2]), "Chrm_SV_TapItemAft2.png");
  EXPECT_TRUE(near(handSprite()->getPosition(), room->tap_items[1]->getPosition())) << "the lowest untapped";
  tapAt(room->tap_items[1]->getPosition());
  EXPECT_TRUE(near(handSprite()->getPosition(), room->tap_items[3]->getPosition()));
  EXPECT_NE(room->board->getTag(), Room::kOpenerArmed);
  tapAt(room->tap_items[2]->getPosition());  // tapped already: nothing
  EXPECT_EQ(room->progress, 11);
  tapAt(room->tap_items[3]->getPosition());
  EXPECT_EQ(room->progress, 12);
  EXPECT_EQ(room->board->getTag(), Room::kOpenerArmed);
  EXPECT_TRUE(near(handSprite()->getPosition(), room->board->getPosition())) << "the board blinks";
  EXPECT_FLOAT_EQ(handSprite()->getScaleX(), 0.7f);
}

}  // namespace
