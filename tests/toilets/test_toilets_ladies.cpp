// The toilets' ladies' toilet popup (the germs and their kill clips, the wiping order and the tool's
// picture, the pour with input off, the scrubbing including a pour that stops short of 100 %, placing
// and pumping tool 4, the roll and the closing sequence around the chooser) and the paper-colour
// chooser (ended touches only, the done sprite's states, one pop, `select_color`).
#include <fstream>
#include <sstream>
#include <string>

#include "common/globals.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/progress_timer.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_scroll_view.h"
#include "rooms/toilets/toilet_paper_color.h"
#include "rooms/toilets/toliet_ladies_toilet.h"

using namespace qb;

namespace {

using Ladies = toliet_ladies_toilet;
using Chooser = toilet_paper_color;

// A sprite without a texture gives "", so a picture check on it fails as a plain string mismatch
// instead of dereferencing null.
std::string picture(const Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : ""; }

// The scene comes back with one extra reference. The caller must release it once openPopup has
// pushed the scene, or it would never be freed.
template <class T>
Scene* held() {
  Scene* scene = T::createScene();
  scene->retain();  // the empty scene's first frame drains the release pool before the push
  return scene;
}

// The helpers play the popup through touches and build on each other in the order germsDone,
// wipeAll, pourIt, scrubAll, placeTool4, pumpAll: a tool lies at its home, where the next helper
// presses it, once the step before has ended. Their closing waits (0.6 or 1.1 s) cover the slide
// that brings in what comes next; placeTool4 has no such wait.
class LadiesTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    open();
  }
  // Virtual so that a derived fixture can fill the asset folder before the popup is created. SetUp
  // calls it last, with the audio recorder already installed.
  virtual void open() {
    Scene* scene = held<Ladies>();
    popup = openPopup<Ladies>(scene);
    scene->release();
    ASSERT_NE(popup, nullptr);
  }
  // Taps a germ where it is now, then lets input come back.
  void tapGerm(int g) {
    tapAt(popup->germs[g]->getPosition());
    // Input rests for 1 s after a germ tap, so a shorter wait would lose the next tap.
    advance(1.05);
  }
  // The third tapGerm has already waited 1.05 s, so the extra 0.6 s makes 1.65 s, past the 1.5 s
  // at which tool 1 is home.
  void germsDone() {
    for (int g = 1; g <= Ladies::kGerms; ++g) tapGerm(g);
    advance(0.6);  // tool 1 is home 1.5 s after the third tap
  }
  // Rubs the pieces in index order within one touch. A piece needs 50 moves, so 52 leaves two
  // spare. The finger shifts by one unit in x between moves, so consecutive moves differ. Both
  // loops watch is_dragging because the step drops the tool by itself when it is finished, with
  // the finger still down.
  void wipeAll() {
    down(popup->tool_homes[1]);
    for (int i = 1; i <= Ladies::kWipeItems && popup->is_dragging; ++i)
      for (int m = 0; m < 52 && popup->is_dragging; ++m)
        move(popup->wipe_items[i]->getPosition() - Vec2(0, 30) + Vec2(float(m % 2), 0));
    up(Vec2(500, 400));
    advance(1.1);
  }
  // The move onto the bowl starts the pour and turns input off. The pour takes between 4.0 and 4.4
  // s, so after 4.5 s the lift is received again, and the last wait brings tool 3 home.
  void pourIt() {
    down(popup->tool_homes[2]);
    move(Vec2(608, 396));
    advance(4.5);
    up(Vec2(608, 396));
    advance(1.1);
  }
  // The cap of 54 moves keeps a scrub that never finishes from hanging the test; normally the loop
  // ends when the step clears is_dragging.
  void scrubAll() {
    down(popup->tool_homes[3]);
    for (int m = 0; m < 54 && popup->is_dragging; ++m) move(Vec2(510 + float(m % 2), 552));
    up(Vec2(500, 400));
    advance(1.1);
  }
  void placeTool4() {
    down(popup->tool_homes[4]);
    move(Vec2(527, 605));
    up(Vec2(527, 605));
  }
  // Nothing advances the clock between these 360 moves, so the strokes' time passes with the moves
  // themselves. Moves that come during a stroke are ignored, hence far more moves than the five
  // strokes.
  void pumpAll() {
    down(Vec2(502, 520));
    for (int f = 0; f < 60 * 6; ++f) move(Vec2(502 + float(f % 2), 520));
    up(Vec2(502, 520));
    advance(1.1);
  }
  Ladies* popup = nullptr;
};

// Checks the state before any touch: the tools wait 500 to the right of their homes and the liquid
// is at 0 percent. Colour 3 is checked here because the roll test later picks it and expects the
// same tint.
TEST_F(LadiesTest, SetUpValues) {
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_FLOAT_EQ(popup->liquid->getPercentage(), 0);
  EXPECT_TRUE(near(popup->germs[1]->getPosition(), Vec2(415, 443), 3));
  EXPECT_EQ(popup->germs[2]->getCurrentAnimationName(), "");  // no skeleton in an empty asset folder
  for (int k = 1; k <= Ladies::kTools; ++k)
    EXPECT_TRUE(near(popup->tools[k]->getPosition(), popup->tool_homes[k] + Vec2(500, 0))) << k;
  const Color3B third = popup->paper_colors[3];
  EXPECT_EQ(third, Color3B(40, 255, 182));
}

// In 3 s each germ reaches the next corner of the triangle: germ 1 is at point 2, germ 2 at point
// 3, and germ 3 wraps round to point 1.
TEST_F(LadiesTest, GermsTravelTheTriangleAndAreTappedOnce) {
  advance(3.0);
  EXPECT_TRUE(near(popup->germs[1]->getPosition(), popup->germ_points[2], 3));
  EXPECT_TRUE(near(popup->germs[2]->getPosition(), popup->germ_points[3], 3));
  EXPECT_TRUE(near(popup->germs[3]->getPosition(), popup->germ_points[1], 3));
  clearTrace();
  // The germs are tapped in the order 3, 1, 2 so that clips chosen by tap number (1, 2, 1) can be
  // told from clips chosen by germ number.
  tapGerm(3);
  tapGerm(1);
  // The shrinking germ 1 cannot be tapped again.
  tapAt(popup->germs[1]->getPosition());
  advance(1.05);
  EXPECT_EQ(popup->step_count, 2);
  tapGerm(2);
  // The kill clips follow the taps, not the germs.
  std::vector<std::string> kills;
  for (const std::string& s : soundsPlayed())
    if (s.rfind("germs_kill", 0) == 0) kills.push_back(s);
  EXPECT_EQ(kills, (std::vector<std::string>{"germs_kill_1.ogg", "germs_kill_2.ogg", "germs_kill_1.ogg"}));
  // The third kill sets the count back to 0, ready for the wiping, which counts its cleared pieces
  // in the same field.
  EXPECT_EQ(popup->step_count, 0);
  advance(0.6);
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), popup->tool_homes[1]));
}

// The tap on germ 2 during the rest is dropped, not queued: its tag is unchanged until it is
// tapped again after the second has passed.
TEST_F(LadiesTest, InputRestsASecondAfterAGermTap) {
  tapAt(popup->germs[1]->getPosition());
  EXPECT_EQ(popup->germs[1]->getTag(), Ladies::kTapped);
  EXPECT_FALSE(inputOn());
  tapAt(popup->germs[2]->getPosition());  // lost
  EXPECT_NE(popup->germs[2]->getTag(), Ladies::kTapped);
  advance(1.0);
  EXPECT_TRUE(inputOn());
  tapAt(popup->germs[2]->getPosition());
  EXPECT_EQ(popup->germs[2]->getTag(), Ladies::kTapped);
}

// A move takes 5 off the opacity: 49 moves leave 255 - 245 = 10, and the 50th would leave 5 but
// sets 0 instead. A piece counts as wiped at that moment, which is when step_count goes up.
TEST_F(LadiesTest, WipingRubsOnePieceAMoveAndChangesTheToolAtTheSecond) {
  germsDone();
  down(popup->tool_homes[1]);
  const Vec2 f = popup->wipe_items[1]->getPosition() - Vec2(0, 30);
  for (int m = 0; m < 49; ++m) move(f + Vec2(float(m % 2), 0));
  EXPECT_EQ(popup->wipe_items[1]->getOpacity(), 10);  // still shows at 10
  move(f);
  EXPECT_EQ(popup->wipe_items[1]->getOpacity(), 0);  // the 50th move: 5, cleared
  EXPECT_EQ(popup->step_count, 1);
  EXPECT_EQ(picture(popup->tools[1]), "Toilet_Tool1.png");
  for (int i = 2; i <= Ladies::kWipeItems && popup->is_dragging; ++i)
    for (int m = 0; m < 50 && popup->is_dragging; ++m)
      move(popup->wipe_items[i]->getPosition() - Vec2(0, 30) + Vec2(float(m % 2), 0));
  EXPECT_EQ(picture(popup->tools[1]), "Toilet_Tool1_1.png");
  EXPECT_TRUE(popup->tool1_done);
  // The step lets go of the tool itself, before the finger lifts. The loop above and wipeAll
  // depend on this to stop.
  EXPECT_FALSE(popup->is_dragging);
  up(Vec2(500, 400));
  advance(1.1);
  EXPECT_TRUE(near(popup->tools[2]->getPosition(), popup->tool_homes[2]));
}

// Ten moves take 50 off 255, leaving 205. The tool's position is checked right after the lift,
// with no wait, and the partly wiped piece keeps its progress for the next pick.
TEST_F(LadiesTest, AReleasedToolGoesHomeAndThePiecesKeepTheirOpacity) {
  germsDone();
  down(popup->tool_homes[1]);
  for (int m = 0; m < 10; ++m) move(popup->wipe_items[1]->getPosition() - Vec2(0, 30) + Vec2(float(m % 2), 0));
  up(Vec2(500, 400));
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), popup->tool_homes[1]));
  EXPECT_EQ(popup->wipe_items[1]->getOpacity(), 205);
}

TEST_F(LadiesTest, ThePourRunsWithInputOffThenToolThreeComes) {
  germsDone();
  wipeAll();
  down(popup->tool_homes[2]);
  move(Vec2(608, 396));
  EXPECT_FALSE(inputOn());
  // The tag is set as soon as the tool reaches the bowl, whereas tool2_done follows when the pour
  // has run its course, after 4.0 s and within 4.4 s.
  EXPECT_EQ(popup->tools[2]->getTag(), Ladies::kPoured);
  advance(4.0);
  EXPECT_FALSE(popup->tool2_done);
  advance(0.4);
  EXPECT_TRUE(popup->tool2_done);
  EXPECT_TRUE(inputOn());
  EXPECT_FLOAT_EQ(popup->liquid->getPercentage(), 100);
  EXPECT_EQ(timesPlayed("Air out of ball.ogg"), 4);
  up(Vec2(608, 396));
  advance(1.1);
  EXPECT_TRUE(near(popup->tools[3]->getPosition(), popup->tool_homes[3]));
}

TEST_F(LadiesTest, ScrubbingClearsDirtOneAndTheLiquidEvenShortOf100Percent) {
  germsDone();
  wipeAll();
  pourIt();
  // A pour that ends a hair short of full must not leave the liquid unscrubbable.
  popup->liquid->setPercentage(99.99f);
  // With the liquid at 99.99 a scrub step that compared the percentage with exactly 100 would
  // leave the liquid's opacity above 0 and tool 4 away from its home.
  scrubAll();
  EXPECT_EQ(popup->liquid->getOpacity(), 0);
  EXPECT_EQ(popup->dirt_1->getOpacity(), 0);
  EXPECT_TRUE(popup->tool3_done);
  EXPECT_TRUE(near(popup->tools[4]->getPosition(), popup->tool_homes[4]));
}

TEST_F(LadiesTest, ToolFourIsPlacedThenPumpsOncePerStrokeFiveTimes) {
  germsDone();
  wipeAll();
  pourIt();
  scrubAll();
  placeTool4();
  EXPECT_EQ(popup->tools[4]->getTag(), Ladies::kPlaced);
  EXPECT_TRUE(played("cooking drop.ogg"));
  // The trace is emptied before the first stroke, so the count of 5 further down is that stroke
  // plus four made by the second touch.
  clearTrace();
  down(Vec2(502, 520));
  EXPECT_EQ(popup->held_tool, Ladies::kPumping);
  move(Vec2(502, 520));
  move(Vec2(503, 520));  // during the stroke: nothing
  EXPECT_EQ(popup->step_count, 1);
  up(Vec2(502, 520));
  // Lifting the finger does not stop the pumping: a later touch's moves anywhere go on.
  advance(1.05);
  down(Vec2(200, 700));
  for (int f = 0; f < 60 * 5; ++f) move(Vec2(200 + float(f % 2), 700));
  up(Vec2(200, 700));
  // The 300 moves also run on past the fifth stroke, so a count of 5 shows that the pumping ends
  // there.
  EXPECT_EQ(timesPlayed("cream put in cup cake stand.ogg"), 5);
  EXPECT_TRUE(popup->tool4_done);
  EXPECT_EQ(popup->bowl_water->getTag(), Ladies::kClean);
  EXPECT_EQ(picture(popup->bowl_water), "Clean_water.png");
  EXPECT_EQ(popup->paper_roll->getTag(), Ladies::kArmed);
  advance(1.1);
  EXPECT_TRUE(near(popup->dustbin->getPosition(), Vec2(861, 533)));
}

TEST_F(LadiesTest, TheRollMissesHomeThenPushesTheChooserAndTheTintedRollComesBack) {
  germsDone();
  wipeAll();
  pourIt();
  scrubAll();
  placeTool4();
  pumpAll();
  // A drop away from the bin sends the roll back to its place, still with its dirty picture and
  // free to be dragged again.
  dragLayer(Vec2(110, 512), Vec2(500, 300));
  EXPECT_TRUE(near(popup->paper_roll->getPosition(), Vec2(110, 512)));
  EXPECT_EQ(picture(popup->paper_roll), "Toilate_Paper_diry.png");
  dragLayer(Vec2(110, 512), Vec2(880, 510));
  EXPECT_EQ(popup->paper_roll->getTag(), Ladies::kThrown);
  advance(0.25);
  EXPECT_EQ(runningClass(), "toilet_paper_color");
  advance(1.0);  // the rest of the closing sequence waits under the chooser
  EXPECT_FALSE(popup->paper_roll->isVisible());
  // The test writes the global itself and pops the scene, standing in for a choice in the chooser.
  // The tick lets the director carry out the pop, after which the popup's paused sequence goes on
  // and tints the roll with colour 3.
  select_color = 3;
  director()->popScene();
  tick();
  advance(0.15);
  EXPECT_TRUE(popup->paper_roll->isVisible());
  EXPECT_EQ(picture(popup->paper_roll), "Toilate_Paper.png");
  EXPECT_EQ(popup->paper_roll->getColor(), Color3B(40, 255, 182));
  // The popup then pops itself too, which leaves the empty scene under it running.
  advance(0.5);
  EXPECT_EQ(runningClass(), "Scene");
}

// With the stand-in skeletons the germs' tap boxes come from their "Gums_%d" attachments.
class LadiesWithGermsTest : public LadiesTest {
 protected:
  // Copies the skeleton files into the asset folder before the base class creates the popup, since
  // the germs load them at creation. The read is binary so that the PNG bytes arrive unchanged.
  void open() override {
    for (int g = 1; g <= 3; ++g)
      for (const char* ext : {".json", ".atlas", ".png"}) {
        const std::string name = "Gums_" + std::to_string(g) + ext;
        std::ifstream in(std::string(QB_ENGINE_TEST_DATA) + "/../../../tests/fixtures/toilets/" + name, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        writeAsset(name, content.str());
      }
    LadiesTest::open();
  }
};

// The attachments are 128 wide and the germs are scaled differently: germ 1 gives 128 * 0.25 = 32,
// germ 2 gives 128 * 0.17 = 21.76.
TEST_F(LadiesWithGermsTest, GermBoxesComeFromTheirAttachments) {
  EXPECT_EQ(popup->germs[2]->getCurrentAnimationName(), "Idle_EB");
  EXPECT_NEAR(popup->germs[1]->getBoundingBox().size.width, 128 * 0.25f, 0.5f);
  EXPECT_NEAR(popup->germs[2]->getBoundingBox().size.width, 128 * 0.17f, 0.5f);
  tapGerm(2);
  EXPECT_EQ(popup->germs[2]->getCurrentAnimationName(), "Tap");
  EXPECT_EQ(popup->germs[2]->getTag(), Ladies::kTapped);
}

// --- the paper-colour chooser ------------------------------------------------------------------

class ChooserTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    Scene* scene = held<Chooser>();
    popup = openPopup<Chooser>(scene);
    scene->release();
    ASSERT_NE(popup, nullptr);
    advance(1.3);
  }
  // Where thumb k shows once the strip has slid to its left end (in the panel, which is in the layer).
  Vec2 thumbAt(int k) const {
    // Adds three offsets: the scroll view in the panel, its inner container in the view, and the
    // thumb in the container. It is worked out at call time, so it holds wherever the strip has
    // slid to.
    return popup->thumb_scroll->getPosition() + popup->thumb_scroll->getInnerContainerPosition() +
           popup->thumbs[k]->getPosition();
  }
  Chooser* popup = nullptr;
};

// The wait of 2.2 s is longer than the 2 s between a valid done tap and its pop, so a tap wrongly
// accepted while dim would show here.
TEST_F(ChooserTest, TheDoneSpriteIsDimUntilAThumbIsChosen) {
  EXPECT_EQ(popup->done_sprite->getOpacity(), 150);
  tapAt(popup->done_sprite->getPosition());
  advance(2.2);
  EXPECT_EQ(runningClass(), "toilet_paper_color");
  EXPECT_TRUE(near(popup->thumb_scroll->getInnerContainerPosition(), Vec2(0, 0)));
}

TEST_F(ChooserTest, ThumbsTintThePreviewAndWriteTheChoice) {
  tapAt(thumbAt(8));
  EXPECT_EQ(select_color, 8);
  EXPECT_EQ(popup->preview_roll->getColor(), Color3B(255, 158, 158));
  EXPECT_EQ(popup->done_sprite->getOpacity(), 255);
  tapAt(thumbAt(10));
  EXPECT_EQ(select_color, 10);
  EXPECT_EQ(popup->preview_roll->getColor(), Color3B(102, 196, 255));
  EXPECT_EQ(popup->done_sprite->getOpacity(), 255);
}

TEST_F(ChooserTest, APressDraggedOffOrCancelledDoesNotChoose) {
  // select_color is a global that earlier tests may have changed, so it is set to a known value
  // before the cancelled press.
  select_color = 0;
  down(thumbAt(9));
  cancel(thumbAt(9));
  EXPECT_EQ(select_color, 0);
  EXPECT_EQ(popup->chosen_color, 0);
}

// The first done tap starts a 2 s delay, and 1 s into it a new choice lights the sprite for a
// second tap. The 2.1 s wait covers both delays, so a second pop would appear in the trace. The
// later choice, 8, is the one kept.
TEST_F(ChooserTest, TheDoneTapPopsOnceTwoSecondsLater) {
  tapAt(thumbAt(9));
  tapAt(popup->done_sprite->getPosition());
  EXPECT_EQ(popup->done_sprite->getOpacity(), 150);
  advance(1.0);
  tapAt(thumbAt(8));  // lights it again and changes the choice
  tapAt(popup->done_sprite->getPosition());
  advance(2.1);
  EXPECT_EQ(runningClass(), "Scene");
  EXPECT_EQ(select_color, 8);
  EXPECT_EQ(countTrace("scene pop"), 1);
}

}  // namespace
