// The science lab's set-up and tidy-up, played with real touches: the flags, overlay, hands and
// scene it builds (the lens layer and both decoration panels already there, hidden), the bin's
// arrival, the input freeze, the dust into the bin (the arrow on the first pick, the counter, the
// thrown pieces that cannot be picked again, the bin's exit), the misplaced objects and their marks
// (another object's mark is a miss), the stand in any order, a touch on a dust object and an object
// at once, the praise rule across kinds of success, the hint rule's order, and the cobweb brush
// arriving exactly when the last tidy-up task completes.
#include <string>
#include <vector>

#include "qb/actions.h"
#include "qb/clipping_node.h"
#include "qb/label.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/render_texture.h"
#include "science_lab_test.h"

using namespace qb;

namespace {

// The room is opened directly and no time is advanced here, so these are the values the set-up
// itself leaves behind. how_open is zeroed first so that reading 2 afterwards proves the set-up
// wrote it.
TEST_F(ScienceLabTest, SetUpSetsItsFlagsAndBuildsTheRoomWithInputFrozen) {
  how_open = 0;
  room = openRoom<Room>(Room::createScene());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow) << "left as the map set it";
  EXPECT_TRUE(isBannerHide);
  EXPECT_EQ(hostCallsOf("hideBanner"), 1);
  EXPECT_EQ(hostCallsOf("interstitialAd"), 1) << "the overlay asks, as the flag says";
  ASSERT_NE(ChristmasScienceView_Setting, nullptr);
  EXPECT_EQ(ChristmasScienceView_Setting, room->overlay());
  EXPECT_EQ(ChristmasScienceView_Setting->getLocalZOrder(), 1000);
  for (int i = 1; i <= Room::kHands; ++i) {
    ASSERT_NE(hnd_ScienceView[i], nullptr) << i;
    EXPECT_EQ(hnd_ScienceView[i]->getParent(), room);
    EXPECT_EQ(hnd_ScienceView[i]->getLocalZOrder(), 10);
  }
  // Hand slots count from 1 to kHands. Slots above that must be null, so code that walks the whole
  // array has to allow for empty entries.
  for (int i = Room::kHands + 1; i < kScienceHands; ++i) EXPECT_EQ(hnd_ScienceView[i], nullptr) << i;
  EXPECT_EQ(room->hand(), hnd_ScienceView[1]);
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_TRUE(near(room->getAnchorPoint(), Vec2(0.5f, 1.0f)));
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(room->remaining, 8);
  EXPECT_EQ(room->bin_counter->getString(), "8");
  EXPECT_TRUE(room->snow->isActive());

  // Pictures and their layers.
  EXPECT_EQ(picture(room->background), "Chrm_SV_BGUse1.png");
  EXPECT_EQ(room->background->getLocalZOrder(), 1);
  EXPECT_EQ(room->floor_decoration->getLocalZOrder(), 0);
  // The top picture stays hidden until an option of category 1 is chosen, which both shows it and
  // gives it its picture.
  EXPECT_FALSE(room->top_decoration->isVisible());
  EXPECT_EQ(room->top_decoration->getLocalZOrder(), 2);
  EXPECT_FLOAT_EQ(room->dust[1]->getScaleX(), 0.95f);
  EXPECT_FLOAT_EQ(room->dust[5]->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(room->dust[2]->getScaleX(), 1.0f);
  for (int n = 1; n <= Room::kObjects; ++n) EXPECT_EQ(room->place_marks[n]->getOpacity(), 0) << n;
  EXPECT_EQ(room->stand_cover->getLocalZOrder(), 3);
  EXPECT_EQ(room->tool_probe->getLocalZOrder(), -55);
  EXPECT_FALSE(room->tool_probe->isVisible());
  EXPECT_FLOAT_EQ(room->tool_probe->getScaleX(), 1.8f);
  // The two axes differ on purpose here: 1.8 across and 1.8 x 0.8 = 1.44 up, so a single uniform
  // scale would fail.
  EXPECT_FLOAT_EQ(room->tool_probe->getScaleY(), 1.8f * 0.8f);
  // The loop relies on the tool constants from kBrush to kColourSpray being consecutive. All of
  // them wait at x 1500; the brush later slides from there to x 900.
  for (int t = Room::kBrush; t <= Room::kColourSpray; ++t) {
    EXPECT_TRUE(near(room->tools[t]->getPosition(), Vec2(1500, 150))) << t;
    EXPECT_EQ(room->tools[t]->getLocalZOrder(), 10);
  }
  EXPECT_TRUE(near(room->tools[Room::kBrush]->getAnchorPoint(), Vec2(0.2f, 0)));
  EXPECT_EQ(room->tool_particles[Room::kColourSpray]->getPositionType(), ParticleSystem::PositionType::Grouped);
  // The sponge has no particle system, so its slot is null and must be checked before use.
  EXPECT_EQ(room->tool_particles[Room::kSponge], nullptr);
  // The bin's front and counter ride in it.
  EXPECT_EQ(room->bin_front->getParent(), room->dustbin);
  EXPECT_EQ(room->bin_front->getLocalZOrder(), 5);
  EXPECT_EQ(room->bin_counter->getLocalZOrder(), 30);
  EXPECT_TRUE(near(room->bin_counter->getPosition(), Vec2(2, 22)));

  // Made at once, hidden: no touch can find them missing.
  ASSERT_NE(room->lens_layer, nullptr);
  // Scale 0 is how the lens layer is hidden: opening takes it to 1 and closing brings it back to
  // 0, with the node existing throughout.
  EXPECT_FLOAT_EQ(room->lens_layer->getScaleX(), 0);
  EXPECT_EQ(room->lens_layer->getLocalZOrder(), 100);
  EXPECT_EQ(room->lens_clip->getStencil(), room->lens_picture);
  EXPECT_FLOAT_EQ(room->lens_clip->getAlphaThreshold(), 0.2f);
  EXPECT_EQ(room->lens_canvas->getParent(), room->lens_clip);
  EXPECT_EQ(room->lens_dirt->getLocalZOrder(), -1);
  // The probes are indexed from 0, so dot(34) is the last of the 35.
  EXPECT_EQ(room->lens_probes.size(), 35u);
  EXPECT_FALSE(room->lens_probes.dot(0)->isVisible());
  EXPECT_TRUE(near(room->lens_probes.dot(34)->getPosition(), Vec2(582, 277)));
  ASSERT_NE(room->panel.categoryPanel(), nullptr);
  ASSERT_NE(room->panel.optionPanel(), nullptr);
  // At y -200 a panel is down; it counts as up at y 0. The x stays 0 in both states.
  EXPECT_TRUE(near(room->panel.categoryPanel()->getPosition(), Vec2(0, -200)));
  EXPECT_TRUE(near(room->panel.optionPanel()->getPosition(), Vec2(0, -200)));
  EXPECT_EQ(picture(room->panel.optionButton(3)), "Chrm_SV_DVItmBtn1_3.png");
  EXPECT_EQ(picture(room->panel.categoryButton(2)), "Chrm_SV_DVItmBtn2_1.png");

  // A touch at once (a fade's end can switch input on early) tests the lens and the panels.
  director()->getEventDispatcher()->setEnabled(true);
  // The second point is where the sponge is picked up once the lens is open. With the lens closed
  // the same touch must hold nothing, and current() must stay 0, meaning no category is chosen.
  tapAt(Vec2(530, 56));
  tapAt(Vec2(920, 200));
  EXPECT_EQ(room->panel.current(), 0);
  EXPECT_FALSE(room->sponge_held);
}

TEST_F(ScienceLabTest, TheBinSlidesInAndTheFirstHintPointsFromDustOneToIt) {
  room = openRoom<Room>(Room::createScene());
  ASSERT_NE(room, nullptr);
  advance(0.3);
  EXPECT_TRUE(played("entry_Sound.ogg"));
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(512, 80)));
  EXPECT_TRUE(near(handSprite()->getPosition(), Vec2(147, 209)));
  EXPECT_FLOAT_EQ(handSprite()->getRotation(), -30);
  EXPECT_FLOAT_EQ(handSprite()->getScaleX(), 0.5f);
  // 0.3 + 1.8 = 2.1 s since the opening, just past the 2 s freeze.
  advance(1.8);
  EXPECT_TRUE(inputOn()) << "back on 2 s in";
}

TEST_F(ScienceLabTest, DustGoesIntoTheBinOnceAndTheEighthSendsTheBinAway) {
  ASSERT_NE(open(), nullptr);
  // The first pick points the arrow at the bin; a miss flies home.
  down(room->dust_starts[3]);
  EXPECT_EQ(room->held_kind, Room::kHeldDust);
  EXPECT_EQ(room->dust[3]->getLocalZOrder(), 30);
  // The arrow stands 60 above the bin's resting place at (512, 80).
  EXPECT_TRUE(near(arrow()->getPosition(), Vec2(512, 140)));
  EXPECT_FLOAT_EQ(arrow()->getRotation(), 30);
  move(Vec2(300, 500));
  // Held dust rides 60 above the finger: 500 + 60 = 560.
  EXPECT_TRUE(near(room->dust[3]->getPosition(), Vec2(300, 560)));
  up(Vec2(300, 500));
  // The hold ends at the release itself, while the piece still needs time to fly home.
  EXPECT_FALSE(room->is_holding);
  advance(0.3);
  EXPECT_TRUE(near(room->dust[3]->getPosition(), room->dust_starts[3]));
  EXPECT_EQ(room->dust[3]->getLocalZOrder(), 1);

  clearTrace();
  binDust(3);
  // The piece changes parent and the counts change as soon as it is dropped, before the flight
  // into the bin ends. From here on its position is in the bin's coordinates, not the room's.
  EXPECT_EQ(room->dust[3]->getParent(), room->dustbin);
  EXPECT_EQ(room->dust[3]->getOpacity(), Room::kThrownOpacity);
  EXPECT_EQ(room->remaining, 7);
  EXPECT_EQ(room->bin_counter->getString(), "7");
  EXPECT_EQ(room->binned_count, 1);
  advance(0.5);
  const Vec2 landed = room->dust[3]->getPosition();
  // The landing spot is checked as a range, x 45 to 115 and y 68 to 140, measured inside the bin.
  EXPECT_GE(landed.x, 45);
  EXPECT_LE(landed.x, 115);
  EXPECT_GE(landed.y, 68);
  EXPECT_LE(landed.y, 140);
  EXPECT_FLOAT_EQ(room->dust[3]->getRotation(), 720);
  EXPECT_FLOAT_EQ(room->dust[3]->getScaleX(), 0.5f);
  EXPECT_EQ(room->dust[3]->getLocalZOrder(), 1);
  EXPECT_TRUE(played("tool_particle.mp3"));

  // Later picks show no arrow; a thrown piece cannot be picked again.
  down(room->dust_starts[1]);
  EXPECT_EQ(arrow()->getOpacity(), 0);
  up(room->dust_starts[1]);
  advance(0.3);
  // The landed position is in bin space, so it goes through world space into the room's space to
  // put the finger right on the thrown piece.
  down(room->convertToNodeSpace(room->dustbin->convertToWorldSpace(landed)));
  // The touch may pick up something else; what matters is that it does not hold dust 3.
  EXPECT_FALSE(room->is_holding && room->held_dust == 3);
  up(Vec2(0, 0));

  // Piece 3 is already in, so these six make seven. Progress stays 0 because the litter counts as
  // one task, finished only by the eighth piece.
  for (int n : {1, 2, 4, 5, 6, 7}) binDust(n);
  EXPECT_FALSE(room->litter_done);
  EXPECT_EQ(room->progress, 0);
  binDust(8);
  EXPECT_TRUE(room->litter_done);
  EXPECT_EQ(room->dustbin->getTag(), Room::kPlaced);
  EXPECT_EQ(room->progress, 1);
  EXPECT_EQ(room->bin_counter->getString(), "0");
  // 0.9 s falls inside the 1 s wait; the next 0.8 s brings the total to 1.7 s, enough for the wait
  // and the slide out.
  advance(0.9);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(512, 80), 1)) << "it waits 1 s";
  advance(0.8);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 94)));
}

TEST_F(ScienceLabTest, ObjectsGoOnlyOnTheirOwnMarks) {
  ASSERT_NE(open(), nullptr);
  down(room->object_homes[2]);
  EXPECT_EQ(room->held_kind, Room::kHeldObject);
  // A mark's opacity follows its object: 150 while the object is held, 0 again after a miss, 255
  // once it is placed.
  EXPECT_EQ(room->place_marks[2]->getOpacity(), 150);
  EXPECT_EQ(room->objects[2]->getLocalZOrder(), 20);
  // Over object 1's mark: a miss.
  move(room->place_marks[1]->getPosition() - Vec2(0, 60));
  // A held object rides 60 above the finger, so letting go 60 below the mark's centre puts object
  // 2 squarely on mark 1. The refusal therefore comes from the mark's number, not from distance.
  up(room->place_marks[1]->getPosition() - Vec2(0, 60));
  EXPECT_EQ(room->place_marks[2]->getOpacity(), 0);
  EXPECT_NE(room->objects[2]->getTag(), Room::kPlaced);
  advance(0.3);
  EXPECT_TRUE(near(room->objects[2]->getPosition(), room->object_homes[2]));
  EXPECT_EQ(room->objects[2]->getLocalZOrder(), 1);

  placeObject(2);
  EXPECT_EQ(room->objects[2]->getTag(), Room::kPlaced);
  // A placed object is not left on its mark: it is hidden and moved to kParking, and the mark at
  // full opacity is what the player sees in its place.
  EXPECT_FALSE(room->objects[2]->isVisible());
  EXPECT_TRUE(near(room->objects[2]->getPosition(), Room::kParking));
  EXPECT_EQ(room->place_marks[2]->getOpacity(), 255);
  EXPECT_TRUE(room->place_marks[2]->isVisible());
  EXPECT_EQ(room->placed_count, 1);
  for (int n : {1, 3, 4, 5, 6}) placeObject(n);
  EXPECT_TRUE(room->objects_done);
  // All six objects together add 1 to progress.
  EXPECT_EQ(room->progress, 1);
}

TEST_F(ScienceLabTest, AStandPartCountsWhereverItMeetsTheBase) {
  ASSERT_NE(open(), nullptr);
  down(room->stand_homes[3]);
  EXPECT_EQ(room->held_kind, Room::kHeldStandPart3);
  EXPECT_EQ(room->stand_parts[3]->getLocalZOrder(), 10);
  const Vec2 base = room->stand_base->getPosition();
  // The part sits 40 above the finger; its box just reaches the base's corner.
  const Vec2 corner = base + Vec2(60, 60) - Vec2(0, 40);
  move(corner);
  up(corner);
  // With the 40 lift the part's centre is at base + (60, 60) when let go. Touching boxes are
  // enough, and the part then snaps to the base's own position.
  EXPECT_EQ(room->stand_parts[3]->getTag(), Room::kPlaced);
  EXPECT_TRUE(near(room->stand_parts[3]->getPosition(), base));
  EXPECT_EQ(room->stand_parts[3]->getLocalZOrder(), 2);
  EXPECT_EQ(room->progress, 1);

  // A miss flies home in 0.5 s.
  dragLayer(room->stand_homes[1], Vec2(900, 600));
  // The layer drops back to 1 before the flight home has run.
  EXPECT_EQ(room->stand_parts[1]->getLocalZOrder(), 1);
  advance(0.6);
  EXPECT_TRUE(near(room->stand_parts[1]->getPosition(), room->stand_homes[1]));

  clearTrace();
  placeStandPart(1);
  // Part 3 was placed before the trace was cleared, so part 1 is the second one in and earns no
  // praise; part 2 completes the stand.
  EXPECT_EQ(praises(), 0);
  placeStandPart(2);
  EXPECT_EQ(praises(), 1) << "the whole stand is praised";
  // Unlike dust and objects, each stand part adds 1 to progress.
  EXPECT_EQ(room->progress, 3);
}

TEST_F(ScienceLabTest, TidyUpInAnyOrderBringsTheBrushExactlyAtTheLastTask) {
  ASSERT_NE(open(), nullptr);
  assembleStand();
  placeAllObjects();
  // Three stand parts plus the objects task make 4; the litter will make 5, the value at which the
  // brush comes.
  EXPECT_EQ(room->progress, 4);
  for (int n = 1; n < Room::kDust; ++n) binDust(n);
  // This wait is as long as the one after the last piece, in which the brush does arrive, so a
  // brush that started too early would be caught here.
  advance(0.5);
  EXPECT_TRUE(near(room->tools[Room::kBrush]->getPosition(), Vec2(1500, 150)));
  binDust(Room::kDust);
  EXPECT_EQ(room->progress, 5);
  advance(0.5);
  EXPECT_TRUE(near(room->tools[Room::kBrush]->getPosition(), Vec2(900, 150)));
  EXPECT_GT(room->tools[Room::kBrush]->getNumberOfRunningActions(), 1u) << "wiggling and pulsing";
}

TEST_F(ScienceLabTest, ATouchOnADustObjectAndAnObjectHoldsTheObject) {
  ASSERT_NE(open(), nullptr);
  // Object 1 is moved onto dust 2, so one touch lies on both and the order of the checks decides
  // which is held.
  room->objects[1]->setPosition(room->dust_starts[2]);
  down(room->dust_starts[2]);
  EXPECT_EQ(room->held_kind, Room::kHeldObject);
  EXPECT_EQ(room->held_object, 1);
  up(room->dust_starts[2]);
}

TEST_F(ScienceLabTest, EveryThirdSuccessIsPraisedWhateverItsKind) {
  ASSERT_NE(open(), nullptr);
  clearTrace();
  binDust(1);
  binDust(2);
  EXPECT_EQ(praises(), 0);
  binDust(3);
  EXPECT_EQ(praises(), 1);
  // The count restarts at 0 after each praise. Dust and objects share it: two objects bring it to
  // 2, and the next piece of dust is the third success.
  EXPECT_EQ(room->praise_count, 0);
  placeObject(1);
  placeObject(2);
  EXPECT_EQ(praises(), 1);
  binDust(4);
  EXPECT_EQ(praises(), 2);
  EXPECT_EQ(room->praise_count, 0);
}

TEST_F(ScienceLabTest, TwoSecondsAfterAThrowTheHintMovesToTheNextDustObject) {
  ASSERT_NE(open(), nullptr);
  binDust(1);
  // 1.9 s and then 2.1 s after the throw bracket the 2 s delay.
  advance(1.9);
  EXPECT_FALSE(near(handSprite()->getPosition(), room->dust_starts[2], 1));
  advance(0.2);
  EXPECT_TRUE(near(handSprite()->getPosition(), room->dust_starts[2], 1));
}

// One row sets the two done flags and the stand parts to tag as placed; from is where the hint
// hand must then start.
struct HintCase {
  const char* name;
  bool litter, objects;
  std::vector<int> partsPlaced;
  Vec2 from;
};

TEST_F(ScienceLabTest, TheHintRuleTakesLitterThenObjectsThenStandPartsTwoOneThree) {
  ASSERT_NE(open(), nullptr);
  const HintCase cases[] = {
      {"litter first", false, false, {}, {147, 209}},
      {"then the first loose object", true, false, {}, {335, 301}},
      {"then part 2", true, true, {}, {106, 368}},
      {"then part 1", true, true, {2}, {753, 209}},
      {"then part 3", true, true, {2, 1}, {299, 227}},
  };
  // The rows share one room and tags are never taken back, so their order matters: part 2 stays
  // placed from the fourth row on, and a row needing fewer parts could not follow.
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->litter_done = c.litter;
    room->objects_done = c.objects;
    for (int p : c.partsPlaced) room->stand_parts[p]->setTag(Room::kPlaced);
    room->setIndication();
    EXPECT_TRUE(near(handSprite()->getPosition(), c.from));
    EXPECT_FLOAT_EQ(handSprite()->getRotation(), -30);
  }
  // Then the first cobweb still showing, with the arrow turned 120.
  room->stand_parts[3]->setTag(Room::kPlaced);
  room->webs[1]->setOpacity(0);
  room->setIndication();
  EXPECT_TRUE(near(arrow()->getPosition(), room->webs[2]->getPosition()));
  EXPECT_FLOAT_EQ(arrow()->getRotation(), 120);
  // Web 2 is still showing, so it is the flag, not the webs' opacity, that moves the hint on to
  // the first floor stain.
  room->cobwebs_done = true;
  room->setIndication();
  EXPECT_TRUE(near(arrow()->getPosition(), room->floor_stains[1]->getPosition()));
  EXPECT_FLOAT_EQ(arrow()->getRotation(), 30);
}

}  // namespace
