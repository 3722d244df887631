// The first paper-tree craft, played with real touches: its set-up, the cut-point outlines, the tool
// picks (a tinted button, the pick hint, the glide home that blocks touches), the cut along the cut
// points (one point a move inside the scissors' box, the lift that moves them on and blocks them,
// the closing points never visited, the rings, each paper's end), the folds, the joining of the pairs
// (the partner caught mid-move, the dab that must fill first), the glue curves and the laying out,
// the glue lines and the stacking taps on the hint hand, the triangle and its glue, the decorations
// in any order, the end of the level with Next into the Christmas library, and the back key.
#include <cmath>
#include <string>

#include "christmas/tree_making/Tree_Making.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/progress_timer.h"
#include "tree_making_test.h"

using namespace qb;

namespace {

// A minimal particle file, so that the scissors' sparks exist in the otherwise empty asset folder.
// A duration of -1 means the emitter runs until it is stopped, so isActive() follows the press and
// the lift.
const char* const kSparksPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>-1</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

// The playTo... helpers form a chain, each replaying the one before it with real touches:
// playToPairs, playToLines, playToTriangle, playToDecorations. A change to the timing or touch
// rules of an early step therefore shows in the later tests as well.
class CraftOneTest : public TreeMakingTest {
 protected:
  void SetUp() override {
    TreeMakingTest::SetUp();
    writeAsset("Scretch_Particle.plist", kSparksPlist);
  }
  // Kept out of SetUp so that a test can set globals before the craft is created. Until it is
  // called, craft is null and the other helpers must not be used.
  Tree_Making* open() {
    craft = openRoom<Tree_Making>(Tree_Making::createScene());
    return craft;
  }

  // Taps go to the centre of the hand's picture, while handAt() gives its node position, which is
  // the value that hints are compared with.
  Vec2 handCentre() const { return centre(TM_Hand->hand_sprite); }
  Vec2 handAt() const { return TM_Hand->hand_sprite->getPosition(); }

  // Picks tool k and, in one move, puts the carried item's centre on `target`; then lifts.
  void carryOnto(int k, Vec2 target) {
    // The item is held 50 above the finger, so the finger goes 50 below the target: for a target
    // at (512, 450) it moves to (512, 400). The button must be visible and untinted, and no glide
    // may be running, or nothing is picked up.
    down(centre(craft->tool_buttons[k]));
    move(target - Vec2(0, 50));
    up(target - Vec2(0, 50));
  }
  // The scissors carried onto the placed scissors.
  void placeScissors() { carryOnto(1, centre(craft->placed_scissors)); }
  // Presses the placed scissors and pushes them along until a stretch ends (or `limit` moves).
  int cutStretch(int limit = 1000) {
    // The scissors step on with each move, so their centre is read afresh every time. The craft
    // clears carrying at the end of a stretch, which ends the loop; the limit stops it if that
    // never happens. The returned count is 52 for the first circle.
    down(centre(craft->placed_scissors));
    int moves = 0;
    while (craft->carrying && moves < limit) {
      move(centre(craft->placed_scissors));
      ++moves;
    }
    up(centre(craft->placed_scissors));
    advance(0.55);  // the scissors' block after a stretch
    return moves;
  }
  // The scissors are put down once per paper but pressed once per circle, because the end of a
  // circle drops them where the next one starts.
  void cutPaper() {
    placeScissors();
    for (int circle = 0; circle < 4; ++circle) cutStretch();
  }
  void tapAwayPaper(int k) {
    tapAt(centre(craft->papers[k]));
    advance(0.55);
  }
  // Takes the paper's first circle, 1 or 5, and folds four in turn. A circle ignores taps for 0.5
  // s after a fold, so without the 0.55 s waits the second tap would be lost.
  void fold(int first) {
    for (int k = first; k < first + 4; ++k) {
      tapAt(centre(craft->circles[k]));
      advance(0.55);
      tapAt(centre(craft->circles[k]));
      advance(0.55);
    }
  }
  // The default wait of 0.25 s lets a circle's move finish before it is touched again; callers
  // pass less where no move has to be waited for.
  void tapCircle(int k, double wait = 0.25) {
    tapAt(centre(craft->circles[k]));
    advance(wait);
  }
  void playToPairs() {
    cutPaper();
    tapAwayPaper(1);
    fold(1);
    cutPaper();
    tapAwayPaper(2);
    fold(5);
  }
  // Joins circle k with its partner k + 4. The first three taps lay k aside, open k + 4 and then
  // open k. After the glue dab, a tap on k + 4 closes the pair and a tap on k parks it. The order
  // is fixed, as a circle answers only at its own stage.
  void joinPair(int k) {
    tapCircle(k);
    tapCircle(k + 4);
    tapCircle(k);
    carryOnto(2, centre(craft->glue_dabs[k]));
    advance(0.55);
    tapCircle(k + 4);
    tapCircle(k);
  }
  // The counter names the curve that is armed and runs downwards from 6, so it must be read again
  // for each curve.
  void glueCurve() {
    carryOnto(2, centre(craft->glue_curves[craft->glue_curve_counter]));
    advance(0.55);
  }
  void layPair() {
    glueCurve();
    glueCurve();
    // Read after the second curve, when the circle is armed, and kept in a local so that both taps
    // go to the same one.
    const int c = craft->layer_circle;
    tapCircle(c);
    tapCircle(c, 0.05);
  }
  // Four pairs are joined but three are laid out, because the fourth has already parked at the top
  // of the tree.
  void playToLines() {
    playToPairs();
    for (int k = 1; k <= 4; ++k) joinPair(k);
    for (int i = 0; i < 3; ++i) layPair();
  }
  void glueLine() {
    carryOnto(2, centre(craft->glue_lines[craft->glue_line_counter]));
    advance(0.55);
  }
  // Stacking is driven by tapping the hint hand, which stands on the circle that is due, so the
  // helper needs no circle number.
  void tapHand(double wait = 0.05) {
    tapAt(handCentre());
    advance(wait);
  }
  // Two lines and two taps for each of four pairs use up the eight glue lines and put the eight
  // circles on the tree. The final wait lets the tree and the cutting panel finish rising.
  void stackAll() {
    for (int pair = 0; pair < 4; ++pair) {
      glueLine();
      glueLine();
      tapHand();
      tapHand();
    }
    advance(0.25);
  }
  void playToTriangle() {
    playToLines();
    stackAll();
  }
  void cutTriangle() {
    placeScissors();
    cutStretch();
  }
  // Cuts the triangle, sends the panel away, glues the piece and fixes it, then taps the tree. The
  // panel has to go first, because the triangle's glue line refuses glue until then.
  void playToDecorations() {
    playToTriangle();
    cutTriangle();
    tapAt(centre(craft->cutting_panel));
    advance(0.55);
    carryOnto(2, centre(craft->triangle_glue_line));
    advance(0.55);
    tapAt(centre(craft->triangle_piece));
    advance(0.3);
    tapAt(Vec2(556, 460));  // the tree
    advance(1.4);           // the last thumb has grown
  }
  // Drags decoration k's thumb so that the carried item lands on outline `on`.
  void hang(int k, int on) {
    down(centre(craft->thumbs[k]));
    move(centre(craft->outlines[on]) - Vec2(0, 50));
    up(centre(craft->outlines[on]) - Vec2(0, 50));
  }
  Tree_Making* craft = nullptr;
};

// --- set-up ------------------------------------------------------------------------------------

TEST_F(CraftOneTest, SetsItsFlagsAndBuildsTheStage) {
  // The globals get values the craft must deal with: isFullAdShouldShow is set to true and has to
  // be still true after the stage checks.
  isFullAdShouldShow = true;  // whatever the chooser left, the craft keeps it
  isTreeMakingOpen = false;
  how_open = 3;
  ASSERT_NE(open(), nullptr);
  expectCraftStage(craft, Tree_Making_setting, TM_Hand);
  EXPECT_TRUE(isFullAdShouldShow);

  // Circles 1 to 4 belong to paper 1 and lie at z 0, circles 5 to 8 to paper 2 at z 1. Ring 1
  // alone starts full, since the first circle is the one to cut. The -1 scale mirrors the rings,
  // and the even glue lines are mirrored as well.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(craft->circles[k]->getTag(), -1) << k;
    EXPECT_EQ(craft->circles[k]->getLocalZOrder(), k <= 4 ? 0 : 1) << k;
    EXPECT_FLOAT_EQ(craft->rings[k]->getPercentage(), k == 1 ? 100 : 0) << k;
    EXPECT_FLOAT_EQ(craft->rings[k]->getScaleX(), -1) << k;
    EXPECT_FLOAT_EQ(craft->glue_lines[k]->getScaleX(), k % 2 ? 1 : -1) << k;
  }
  // The dabs shrink by 0.15 a pair, giving scales of 1, 0.85, 0.7 and 0.55.
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(craft->glue_dabs[k]->getScaleX(), 1 - 0.15 * (k - 1), 1e-6) << k;
  EXPECT_EQ(craft->tool_buttons[1]->getColor(), Color3B::WHITE);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B(100, 100, 100));
  // The panel starts 500 below its raised place, at y = -399.4, and comes up when the eighth
  // circle is stacked.
  EXPECT_TRUE(near(craft->cutting_panel->getPosition(), Vec2(489.74f, 100.6f - 500)));
  EXPECT_EQ(craft->triangle_outline->getParent(), craft->cutting_panel);
  EXPECT_FLOAT_EQ(craft->triangle_outline->getPercentage(), 100);
  EXPECT_FALSE(craft->placed_scissors->isVisible());
  EXPECT_TRUE(near(craft->placed_scissors->getPosition(), craft->cutPoint(1)));
  EXPECT_TRUE(near(craft->placed_scissors->getAnchorPoint(), Vec2(0.13f, 0.95f)));
  EXPECT_FALSE(craft->cut_sparks->isActive());
  int markers = 0;
  // Not every index has a marker. The outlines cover 1 to 160 and 211 to 241, which makes 160 + 31
  // = 191; the entries between are null and are skipped.
  for (int n = 1; n <= Tree_Making::kCutPoints; ++n) {
    if (!craft->cut_markers[n]) continue;
    ++markers;
    EXPECT_FALSE(craft->cut_markers[n]->isVisible()) << n;
  }
  EXPECT_EQ(markers, 191);
  EXPECT_TRUE(near(handAt(), craft->tool_buttons[1]->getPosition())) << "the hand taps the scissors button";
  EXPECT_FLOAT_EQ(TM_Hand->hand_sprite->getRotation(), 90);
}

// Guards the table of cut points. A cut moves the scissors one point at a time, so a step that is
// too long would carry them out from under the finger, and a wrong direction or a repeated point
// would spoil the path.
TEST_F(CraftOneTest, EveryCutOutlineIsClosedClockwiseWithShortSteps) {
  ASSERT_NE(open(), nullptr);
  struct Run {
    int first, last;
  };
  // The index ranges are inclusive: the four circles of a paper, then the triangle. Each outline
  // ends on a closing point of its own, a short step away from its start.
  for (const Run& r : {Run{1, 53}, Run{54, 95}, Run{96, 129}, Run{130, 160}, Run{211, 241}}) {
    double area = 0;  // twice the signed area: negative when clockwise with y up
    for (int n = r.first; n < r.last; ++n) {
      const Vec2 a = craft->cutPoint(n), b = craft->cutPoint(n + 1);
      const float step = std::hypot(b.x - a.x, b.y - a.y);
      EXPECT_GE(step, 6) << n;
      EXPECT_LE(step, 17) << n;
      // Shoelace sum over the edges. For the clockwise square (0,0), (0,1), (1,1), (1,0) the terms
      // are 0, -1, -1 and 0, so the sum is -2: twice the area of 1, and negative.
      area += double(a.x) * b.y - double(b.x) * a.y;
    }
    const Vec2 close = craft->cutPoint(r.last), start = craft->cutPoint(r.first);
    // The edge from the last point back to the first is not covered by the loop, and without it
    // the sum would not be the area of a closed outline.
    area += double(close.x) * start.y - double(start.x) * close.y;
    const float gap = std::hypot(start.x - close.x, start.y - close.y);
    EXPECT_GE(gap, 6) << r.first;
    EXPECT_LE(gap, 14) << r.first;
    EXPECT_LT(area, 0) << r.first;
    for (int n = r.first + 1; n <= r.last; ++n) EXPECT_LE(craft->cutPoint(n).y, start.y + 3) << "starts at the top";
  }
  EXPECT_TRUE(near(craft->cutPoint(220), Vec2(548.08f, 55.6f)));
  EXPECT_TRUE(near(craft->cutPoint(232), Vec2(432.94f, 52.53f)));
  EXPECT_TRUE(near(craft->cutPoint(170), Hand_Indication::kParking)) << "161..210 do not exist";
}

// --- tool picks ---------------------------------------------------------------------------------

TEST_F(CraftOneTest, ATintedButtonIgnoresATapAndLeavesTheHint) {
  ASSERT_NE(open(), nullptr);
  // The hand bobs while it taps, so later comparisons with a resting hint allow 10.5 instead of
  // the default tolerance.
  const Vec2 hint = handAt();
  clearTrace();
  tapAt(centre(craft->tool_buttons[2]));
  EXPECT_FALSE(craft->carrying);
  EXPECT_TRUE(craft->tool_buttons[2]->isVisible());
  EXPECT_TRUE(soundsPlayed().empty());
  EXPECT_TRUE(near(handAt(), hint, 10.5f)) << "the hand taps on where it was";
}

// Follows one pick from press to return: the button hides while its tool is carried, the hint
// moves to the target, and a lift elsewhere starts a glide that blocks touches. The button and the
// tool hint come back when the glide ends.
TEST_F(CraftOneTest, AToolLetGoElsewhereGlidesHomeAndTouchesMeanwhileAreIgnored) {
  ASSERT_NE(open(), nullptr);
  const Vec2 button = craft->tool_buttons[1]->getPosition();
  down(centre(craft->tool_buttons[1]));
  EXPECT_TRUE(played("tap_button.mp3"));
  EXPECT_TRUE(craft->carrying);
  EXPECT_EQ(craft->carried_tool, 1);
  EXPECT_FALSE(craft->tool_buttons[1]->isVisible());
  EXPECT_EQ(picture(craft->carried_item), "TM_Tool_1.png");
  EXPECT_TRUE(near(handAt(), craft->cutPoint(1))) << "the pick hint at the first cut point";
  EXPECT_FLOAT_EQ(TM_Hand->hand_sprite->getRotation(), 0);
  move(Vec2(200, 200));
  EXPECT_TRUE(near(craft->carried_item->getPosition(), Vec2(200, 250))) << "held 50 above the finger";
  up(Vec2(200, 200));
  EXPECT_FALSE(craft->carrying);
  EXPECT_GT(craft->carried_item->getNumberOfRunningActions(), 0u);
  // The glide has just started and the button is still hidden, so this tap must not begin a second
  // pick while the item is on its way back.
  tapAt(centre(craft->tool_buttons[1]));  // during the glide
  EXPECT_FALSE(craft->carrying);
  advance(0.2);
  EXPECT_FALSE(craft->carried_item->isVisible());
  EXPECT_TRUE(craft->tool_buttons[1]->isVisible());
  EXPECT_TRUE(near(craft->carried_item->getPosition(), button));
  EXPECT_TRUE(near(handAt(), button, 10.5f)) << "the tool hint returns";
  EXPECT_FLOAT_EQ(TM_Hand->hand_sprite->getRotation(), 90);
  down(centre(craft->tool_buttons[1]));
  EXPECT_TRUE(craft->carrying) << "picked again after the glide";
}

TEST_F(CraftOneTest, TheScissorsArePutDownOnTheirCutPointAndWaitToBePressed) {
  ASSERT_NE(open(), nullptr);
  // Emptied so that the entry sound checked below can come only from putting the scissors down.
  clearTrace();
  placeScissors();
  EXPECT_TRUE(craft->placed_scissors->isVisible());
  EXPECT_FALSE(craft->tool_buttons[1]->isVisible()) << "the button stays hidden";
  EXPECT_FALSE(craft->carrying);
  EXPECT_TRUE(near(craft->carried_item->getPosition(), Hand_Indication::kParking));
  EXPECT_TRUE(played("entry_Sound.mp3"));
  EXPECT_TRUE(near(handAt(), craft->cutPoint(1), 10.5f));
  // Putting the scissors down ends the carrying, so cutting needs a new press on them. That press
  // sets the tag, starts the sparks, turns carrying on again and parks the hand.
  down(centre(craft->placed_scissors));
  EXPECT_EQ(craft->placed_scissors->getTag(), Tree_Making::kScissorsPressed);
  EXPECT_TRUE(craft->cut_sparks->isActive());
  EXPECT_TRUE(craft->carrying);
  EXPECT_TRUE(near(handAt(), Hand_Indication::kParking));
}

// --- cutting ------------------------------------------------------------------------------------

TEST_F(CraftOneTest, ScissorsStillCarriedCutNothingWhereThePlacedOnesWait) {
  ASSERT_NE(open(), nullptr);
  // The hidden scissors already stand at the first cut point, so their box exists before they are
  // shown. A cut decided by the finger and that box alone would wrongly start here.
  const Rect box = craft->placed_scissors->getBoundingBox();
  // The finger inside the hidden scissors' box, the carried pair held above it.
  const Vec2 finger(box.getMidX(), box.getMaxY() - 10);
  down(centre(craft->tool_buttons[1]));
  // The finger is 10 below the top of the box and the carried pair 50 above the finger, so the
  // finger is inside while the pair is not; the assertion below confirms it before the counters
  // are checked.
  for (int i = 0; i < 3; ++i) move(finger + Vec2(float(i), 0));
  ASSERT_FALSE(craft->carried_item->getBoundingBox().intersectsRect(box));
  EXPECT_FALSE(craft->placed_scissors->isVisible());
  EXPECT_EQ(craft->circle_cut_counter, 1);
  EXPECT_FLOAT_EQ(craft->rings[1]->getPercentage(), 100);
  EXPECT_FALSE(played("P10_drag.mp3"));
  move(centre(craft->placed_scissors) - Vec2(0, 50));
  EXPECT_TRUE(craft->placed_scissors->isVisible()) << "put down once the pair meets them";
  // Placing the scissors uses up no cut point: the counter is still 1 after the move that put them
  // down.
  EXPECT_EQ(craft->circle_cut_counter, 1);
}

// The ring loses 1.35 a move while it is at 90 or more: seven moves leave 90.55, so the eighth
// still takes 1.35 and gives 89.2. The ninth takes 3 and gives 86.2.
TEST_F(CraftOneTest, EachMoveInsideTheScissorsMovesThemOneCutPointAndLowersTheRing) {
  ASSERT_NE(open(), nullptr);
  placeScissors();
  down(centre(craft->placed_scissors));
  struct Step {
    int moves;  // moves so far
    float ring;
  };
  // Circle 1's ring: 1.35 a step from 100 while at 90 or more, then 3 a step.
  const Step steps[] = {{1, 98.65f}, {8, 89.2f}, {9, 86.2f}};
  int moves = 0;
  for (const Step& s : steps) {
    while (moves < s.moves) {
      move(centre(craft->placed_scissors));
      ++moves;
    }
    EXPECT_NEAR(craft->rings[1]->getPercentage(), s.ring, 1e-3) << s.moves;
    // The counter names the next point to visit. The first move goes to point 1, where the
    // scissors already stand, so after m moves they are on point m and the counter is m + 1.
    EXPECT_EQ(craft->circle_cut_counter, moves + 1);
    EXPECT_TRUE(near(craft->placed_scissors->getPosition(), craft->cutPoint(moves)));
  }
  EXPECT_TRUE(played("P10_drag.mp3"));
  // Outside the box nothing moves; back inside the cut goes on.
  const Vec2 at = craft->placed_scissors->getPosition();
  move(at + Vec2(200, 200));
  move(at + Vec2(-150, 0));
  EXPECT_EQ(craft->circle_cut_counter, moves + 1);
  EXPECT_TRUE(near(craft->placed_scissors->getPosition(), at));
  move(centre(craft->placed_scissors));
  EXPECT_EQ(craft->circle_cut_counter, moves + 2);
}

TEST_F(CraftOneTest, ASwipeLeavesTheScissorsBehind) {
  ASSERT_NE(open(), nullptr);
  placeScissors();
  down(centre(craft->placed_scissors));
  // A fast swipe along the outline: the finger is soon out of the scissors' box.
  for (int n = 2; n <= 40; n += 4) move(craft->cutPoint(n) + Vec2(20, -30));
  EXPECT_LT(craft->circle_cut_counter, 6);
}

// After five moves the scissors are on point 5 with the counter at 6. The lift puts them on point
// 6 without raising the counter, so the next move after a new press visits point 6 and takes the
// counter to 7.
TEST_F(CraftOneTest, ALiftMovesTheScissorsOnAndBlocksThemForHalfASecond) {
  ASSERT_NE(open(), nullptr);
  placeScissors();
  down(centre(craft->placed_scissors));
  for (int i = 0; i < 5; ++i) move(centre(craft->placed_scissors));
  ASSERT_EQ(craft->circle_cut_counter, 6);
  up(centre(craft->placed_scissors));
  EXPECT_FALSE(craft->carrying);
  EXPECT_TRUE(near(craft->placed_scissors->getPosition(), craft->cutPoint(6))) << "on the point after the last";
  EXPECT_FALSE(craft->cut_sparks->isActive());
  EXPECT_TRUE(near(handAt(), craft->cutPoint(6), 10.5f));
  clearTrace();
  // This press falls inside the half second of the block. It is ignored as a whole: the move that
  // follows it does not cut either.
  down(centre(craft->placed_scissors));
  EXPECT_FALSE(craft->carrying) << "pressed again too soon";
  move(centre(craft->placed_scissors));
  up(centre(craft->placed_scissors));
  EXPECT_EQ(craft->circle_cut_counter, 6);
  advance(0.5);
  down(centre(craft->placed_scissors));
  EXPECT_TRUE(craft->carrying);
  move(centre(craft->placed_scissors));
  EXPECT_EQ(craft->circle_cut_counter, 7);
}

TEST_F(CraftOneTest, TheCutSkipsEachClosingPointAndEndsThePaper) {
  ASSERT_NE(open(), nullptr);
  placeScissors();
  struct Circle {
    int moves, counterAfter;
  };
  // Circle 1 over points 1..52, 2 over 54..94, 3 over 96..128, 4 over 130..159.
  const Circle circles[] = {{52, 54}, {41, 96}, {33, 130}, {30, 160}};
  for (int k = 1; k <= 4; ++k) {
    const int before = craft->circle_cut_counter;
    EXPECT_EQ(cutStretch(), circles[k - 1].moves) << k;
    EXPECT_EQ(craft->circle_cut_counter, circles[k - 1].counterAfter) << k;
    EXPECT_FLOAT_EQ(craft->rings[k]->getPercentage(), 0) << k;
    if (k < 4) {
      EXPECT_FLOAT_EQ(craft->rings[k + 1]->getPercentage(), 100) << k;
      EXPECT_EQ(craft->circle_in_cut, k + 1);
      EXPECT_TRUE(near(craft->placed_scissors->getPosition(), craft->cutPoint(circles[k - 1].counterAfter)));
    }
    (void)before;
  }
  // The paper is cut: the scissors go, the button shows tinted, the paper waits for a tap.
  EXPECT_FALSE(craft->placed_scissors->isVisible());
  // The finished scissors keep a tag of their own, and the button returns tinted, so they cannot
  // be picked again until paper 2 is ready.
  EXPECT_EQ(craft->placed_scissors->getTag(), Tree_Making::kScissorsPaperDone);
  EXPECT_TRUE(craft->tool_buttons[1]->isVisible());
  EXPECT_EQ(craft->tool_buttons[1]->getColor(), Color3B(100, 100, 100));
  EXPECT_EQ(craft->circle_in_cut, 5);
  EXPECT_EQ(craft->papers[1]->getTag(), Tree_Making::kPaperCut);
  EXPECT_EQ(picture(craft->papers[1]), "TM_Green_Paper_With_Circle.png");
  EXPECT_TRUE(near(handAt(), craft->papers[1]->getPosition(), 10.5f));
  tapAt(centre(craft->tool_buttons[1]));
  EXPECT_FALSE(craft->carrying) << "the tinted scissors button";
}

// --- folding ------------------------------------------------------------------------------------

TEST_F(CraftOneTest, TwoTapsFoldACircleAndTheFourthEndsPaperOne) {
  ASSERT_NE(open(), nullptr);
  cutPaper();
  // Circle 5 lies on paper 2, whose turn has not come, so the tap must leave the tap counter
  // alone.
  tapAt(centre(craft->circles[5]));
  EXPECT_EQ(craft->tap_counter, 0) << "paper 2's circles are not cut yet";
  tapAwayPaper(1);
  EXPECT_EQ(craft->papers[1]->getTag(), Tree_Making::kPaperAway);
  EXPECT_NEAR(craft->papers[1]->getPositionX(), 522.75f - 1000, 0.01f);
  EXPECT_EQ(craft->circles[1]->getTag(), Tree_Making::kFoldArmed);

  tapAt(centre(craft->circles[1]));
  EXPECT_EQ(picture(craft->circles[1]), "TM_Green_Circle_1_1.png");
  // The circle is still blocked from the first fold. If this tap counted, the circle would be
  // fully folded and the counter would not read 1.
  tapAt(centre(craft->circles[1]));  // within its 0.5 s
  EXPECT_EQ(craft->tap_counter, 1);
  advance(0.5);
  tapAt(centre(craft->circles[1]));
  EXPECT_EQ(picture(craft->circles[1]), "TM_Green_Circle_1_2.png");
  EXPECT_EQ(craft->circles[1]->getTag(), Tree_Making::kFolded);
  // The opacity marks a circle's stage as well as the tag does: 254 once folded, 253 when it is
  // armed for pairing and 252 once laid out. The steps are too small to see, but the tests read
  // the exact values.
  EXPECT_EQ(craft->circles[1]->getOpacity(), 254);
  EXPECT_EQ(craft->circles[2]->getTag(), Tree_Making::kFoldArmed);
  EXPECT_TRUE(near(handAt(), craft->circles[2]->getPosition(), 10.5f));
  advance(0.55);
  tapAt(centre(craft->circles[1]));
  EXPECT_EQ(craft->tap_counter, 0) << "a third tap does nothing";

  // Taken before paper 1 ends, because the last fold moves points 1 to 160 down by 339 to fit
  // paper 2. Point 160 goes from 569.34 to 230.34 in y, while the triangle's points from 211 on
  // stay where they are.
  const Vec2 firstPoint = craft->cutPoint(1);
  for (int k = 2; k <= 4; ++k) {
    for (int t = 0; t < 2; ++t) {
      tapAt(centre(craft->circles[k]));
      advance(0.55);
    }
  }
  EXPECT_TRUE(near(craft->cutPoint(1), firstPoint + Vec2(0, -339)));
  EXPECT_TRUE(near(craft->cutPoint(160), Vec2(766.85f, 569.34f - 339)));
  EXPECT_TRUE(near(craft->cutPoint(211), Vec2(488.97f, 145.71f))) << "the triangle stays";
  EXPECT_FALSE(craft->placed_scissors->isVisible());
  // The tag goes back to -1 and the counter to 1, so the same scissors and the same points serve
  // the second paper from its start.
  EXPECT_EQ(craft->placed_scissors->getTag(), -1);
  EXPECT_TRUE(near(craft->placed_scissors->getPosition(), craft->cutPoint(1)));
  EXPECT_EQ(craft->tool_buttons[1]->getColor(), Color3B::WHITE);
  EXPECT_FLOAT_EQ(craft->rings[5]->getPercentage(), 100);
  EXPECT_EQ(craft->paper_in_use, 2);
  EXPECT_EQ(craft->circle_cut_counter, 1);
  EXPECT_TRUE(near(handAt(), craft->tool_buttons[1]->getPosition(), 10.5f));
}

// After the last fold circle 1 differs from the other folded circles just by its opacity, 253
// against 254, and next_pair is 1. That marks it as the one circle that starts the pairing.
TEST_F(CraftOneTest, TheSecondPaperEndsWithCircleOneArmedForPairing) {
  ASSERT_NE(open(), nullptr);
  playToPairs();
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(craft->circles[k]->getTag(), Tree_Making::kFolded) << k;
    EXPECT_EQ(craft->circles[k]->getOpacity(), k == 1 ? 253 : 254) << k;
  }
  EXPECT_EQ(craft->next_pair, 1);
  EXPECT_EQ(craft->papers[2]->getTag(), Tree_Making::kPaperAway);
  EXPECT_TRUE(near(handAt(), craft->circles[1]->getPosition(), 10.5f));
}

// --- pairs ----------------------------------------------------------------------------------------

TEST_F(CraftOneTest, APairIsLaidOutGluedClosedAndParked) {
  ASSERT_NE(open(), nullptr);
  playToPairs();
  // A pair is circle k and circle k + 4; the first is laid to the left and the second to its
  // right.
  Sprite* top = craft->circles[1];
  Sprite* bottom = craft->circles[5];
  const Vec2 start = top->getPosition();
  tapAt(centre(top));
  EXPECT_EQ(top->getTag(), Tree_Making::kAside);
  EXPECT_EQ(bottom->getOpacity(), 253);
  // The bottom circle tapped before its partner has arrived lies beside the partner's place then:
  // higher up than the partner ends.
  ASSERT_GT(top->getNumberOfRunningActions(), 0u);
  tapAt(centre(bottom));
  advance(0.25);
  EXPECT_TRUE(near(top->getPosition(), start + Vec2(-20, -150)));
  EXPECT_FLOAT_EQ(top->getRotation(), -50);
  EXPECT_EQ(bottom->getTag(), Tree_Making::kOpened);
  // The bottom circle takes its place from where its partner was at the tap. It therefore ends
  // about 250 to the right, with 20 of slack for the part of the move already made, and more than
  // 10 above the partner's final height.
  EXPECT_NEAR(bottom->getPositionX() - top->getPositionX(), 250, 20);
  EXPECT_GT(bottom->getPositionY(), top->getPositionY() + 10);
  EXPECT_FLOAT_EQ(bottom->getRotation(), 50);
  EXPECT_EQ(top->getOpacity(), 252);

  tapCircle(1);
  EXPECT_EQ(top->getTag(), Tree_Making::kOpened);
  // Opening shows the half-folded picture again, the one seen after the first fold, so the dab has
  // a surface to go on.
  EXPECT_EQ(picture(top), "TM_Green_Circle_1_1.png");
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B::WHITE);
  down(centre(craft->tool_buttons[2]));
  EXPECT_TRUE(near(handAt(), top->getPosition() + Vec2(25, 25))) << "the glue pick hint";
  move(centre(craft->glue_dabs[1]) - Vec2(0, 50));
  up(centre(craft->glue_dabs[1]) - Vec2(0, 50));
  // The glue is taken when the carried item reaches the dab, so both tags change at once. The wait
  // that follows covers the glide home and the filling of the dab.
  EXPECT_EQ(top->getTag(), Tree_Making::kGluedTop);
  EXPECT_EQ(bottom->getTag(), Tree_Making::kGluedBottom);
  EXPECT_FALSE(craft->carrying);
  advance(0.55);
  EXPECT_FLOAT_EQ(craft->glue_dabs[1]->getPercentage(), 100);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B(100, 100, 100));
  EXPECT_TRUE(craft->tool_buttons[2]->isVisible());

  tapCircle(5);
  EXPECT_EQ(top->getTag(), Tree_Making::kClosed);
  EXPECT_TRUE(near(bottom->getPosition(), top->getPosition() + Vec2(130, 0)));
  clearTrace();
  tapCircle(1);
  EXPECT_EQ(top->getTag(), Tree_Making::kParked);
  EXPECT_EQ(bottom->getTag(), Tree_Making::kParked);
  // The parked circles keep the 130 between them that closing gave them: x goes from 280 to 410 at
  // the same height.
  EXPECT_TRUE(near(top->getPosition(), Vec2(280, 570)));
  EXPECT_TRUE(near(bottom->getPosition(), Vec2(410, 570)));
  EXPECT_EQ(craft->glue_dabs[1]->getOpacity(), 0);
  EXPECT_EQ(craft->next_pair, 2);
  EXPECT_EQ(craft->circles[2]->getOpacity(), 253);
  EXPECT_TRUE(near(handAt(), craft->circles[2]->getPosition(), 10.5f));
  EXPECT_TRUE(played("entry_Sound.mp3"));
}

TEST_F(CraftOneTest, AClosedPairWaitsForItsGlueDabToFill) {
  ASSERT_NE(open(), nullptr);
  playToPairs();
  tapCircle(1);
  tapCircle(5);
  tapCircle(1);
  carryOnto(2, centre(craft->glue_dabs[1]));
  tapAt(centre(craft->circles[5]));  // during the glue's glide: ignored
  EXPECT_EQ(craft->circles[5]->getTag(), Tree_Making::kGluedBottom);
  advance(0.55);
  // Glue put on afresh: the dab is still filling when the pair is closed and tapped.
  craft->glue_dabs[1]->setPercentage(0);
  // Closing the pair does not look at the dab, so this tap works with the dab at 0. Parking does
  // look at it, and that is the rule tested next.
  tapAt(centre(craft->circles[5]));
  // A fill of 0.3 s is started by hand. The tap after 0.25 s finds it incomplete and leaves the
  // pair closed; 0.1 s later it is full and the same tap parks the pair.
  craft->glue_dabs[1]->runAction(ProgressTo::create(0.3, 100));
  advance(0.25);
  tapAt(centre(craft->circles[1]));
  EXPECT_EQ(craft->circles[1]->getTag(), Tree_Making::kClosed);
  advance(0.1);
  tapAt(centre(craft->circles[1]));
  EXPECT_EQ(craft->circles[1]->getTag(), Tree_Making::kParked);
}

TEST_F(CraftOneTest, TheLastPairParksOnTheTreesTopAndArmsTheFirstGlueCurve) {
  ASSERT_NE(open(), nullptr);
  playToPairs();
  for (int k = 1; k <= 4; ++k) joinPair(k);
  // The last pair parks 75 apart instead of 130 and goes straight onto the tree, where the other
  // pairs are laid beneath it.
  EXPECT_TRUE(near(craft->circles[4]->getPosition(), Vec2(512, 450)));
  EXPECT_TRUE(near(craft->circles[8]->getPosition(), Vec2(587, 450)));
  EXPECT_EQ(picture(craft->circles[8]), "TM_Green_Circle_4_1.png");
  // A curve's tag is -1 before its turn, 0 while armed and 1 once glued.
  EXPECT_EQ(craft->glue_curves[6]->getTag(), 0);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B::WHITE);
  down(centre(craft->tool_buttons[2]));
  EXPECT_TRUE(near(handAt(), craft->glue_curves[6]->getPosition())) << "the pick hint on the armed curve";
  EXPECT_FLOAT_EQ(TM_Hand->hand_sprite->getRotation(), 180);
}

// --- glue curves and the laying out --------------------------------------------------------------

TEST_F(CraftOneTest, TwoGlueCurvesThenTwoTapsLayEachPairUnderTheTop) {
  // The pairs are laid out downwards from circles 7 and 3 to 5 and 1, two glue curves ahead of
  // each. The curves are also used downwards, 6 and 5 first.
  ASSERT_NE(open(), nullptr);
  playToPairs();
  for (int k = 1; k <= 4; ++k) joinPair(k);
  glueCurve();
  EXPECT_EQ(craft->glue_curves[6]->getTag(), 1);
  EXPECT_FLOAT_EQ(craft->glue_curves[6]->getPercentage(), 100);
  EXPECT_EQ(craft->glue_curves[5]->getTag(), 0) << "the second curve of the pair";
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B::WHITE);
  glueCurve();
  EXPECT_EQ(craft->glue_curve_counter, 4);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B(100, 100, 100));
  EXPECT_EQ(craft->circles[7]->getTag(), Tree_Making::kLayerArmed);
  EXPECT_TRUE(near(handAt(), craft->circles[7]->getPosition(), 10.5f));

  struct Laid {
    int bottom, z, curveZ;  // the pair's z and that of the curves armed next
  };
  // The z of the pairs rises by 3 each time (2, 5, 8), with the newly armed curves one above the
  // pair just laid. The last pair arms no further curves, hence -1.
  const Laid pairs[] = {{7, 2, 3}, {6, 5, 6}, {5, 8, -1}};
  for (const Laid& p : pairs) {
    // The curves for the first pair were glued above, before the loop.
    if (p.bottom != 7) {
      glueCurve();
      glueCurve();
    }
    // The counter names the next curve, so the two just filled are one and two above it. With the
    // counter at 4, curves 6 and 5 hide while 4 and 3 are armed.
    const int curves = craft->glue_curve_counter;
    tapCircle(p.bottom);
    EXPECT_EQ(craft->circles[p.bottom]->getLocalZOrder(), p.z) << p.bottom;
    EXPECT_EQ(craft->circles[p.bottom - 4]->getLocalZOrder(), p.z) << p.bottom;
    if (p.curveZ > 0) {
      EXPECT_EQ(craft->glue_curves[curves]->getLocalZOrder(), p.curveZ);
      EXPECT_EQ(craft->glue_curves[curves - 1]->getLocalZOrder(), p.curveZ);
    }
    EXPECT_TRUE(near(craft->circles[p.bottom]->getPosition(), craft->layer_positions[p.bottom]));
    EXPECT_TRUE(near(craft->circles[p.bottom - 4]->getPosition(), craft->layer_positions[p.bottom - 4]));
    EXPECT_FALSE(craft->glue_curves[curves + 1]->isVisible()) << "the filled curves hide";
    EXPECT_FALSE(craft->glue_curves[curves + 2]->isVisible());
    EXPECT_EQ(craft->circles[p.bottom]->getTag(), Tree_Making::kLaidOut);
    EXPECT_TRUE(near(handAt(), craft->layer_positions[p.bottom], 10.5f));
    // The second tap confirms the pair. For the last pair, circles 5 and 1, it also moves all
    // eight circles on to the glue-line stage, which is why a different tag is expected.
    tapCircle(p.bottom, 0.05);
    EXPECT_EQ(craft->circles[p.bottom]->getTag(),
              p.bottom == 5 ? Tree_Making::kReadyForLine : Tree_Making::kLaidConfirmed);
    EXPECT_EQ(picture(craft->circles[p.bottom]), "TM_Green_Circle_" + std::to_string(p.bottom - 4) + "_1.png");
    EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B::WHITE);
  }
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(craft->circles[k]->getTag(), Tree_Making::kReadyForLine) << k;
  EXPECT_EQ(craft->tool_buttons[2]->getTag(), Tree_Making::kGlueLinesDue);
  EXPECT_LT(craft->circles[3]->getLocalZOrder(), craft->circles[1]->getLocalZOrder());
}

TEST_F(CraftOneTest, GlueDroppedOnNoArmedTargetGlidesHome) {
  ASSERT_NE(open(), nullptr);
  playToPairs();
  for (int k = 1; k <= 4; ++k) joinPair(k);
  // Curve 6 is the armed one, so glue over curve 4 must count as a miss: its tag stays -1, the
  // counter stays 6 and the glue goes back to its button.
  carryOnto(2, centre(craft->glue_curves[4]));  // not armed yet
  EXPECT_EQ(craft->glue_curves[4]->getTag(), -1);
  advance(0.25);
  EXPECT_TRUE(craft->tool_buttons[2]->isVisible());
  EXPECT_EQ(craft->glue_curve_counter, 6);
  EXPECT_TRUE(near(handAt(), craft->tool_buttons[2]->getPosition(), 10.5f));
}

// --- glue lines and stacking -------------------------------------------------------------------

TEST_F(CraftOneTest, TwoGlueLinesThenTwoTapsOnTheHandPutAPairOnTheTree) {
  ASSERT_NE(open(), nullptr);
  playToLines();
  // A press and a lift on the button itself show the pick hint without gluing anything. The wait
  // lets the glue glide home, or the next pick would be ignored.
  down(centre(craft->tool_buttons[2]));
  EXPECT_TRUE(near(handAt(), craft->glue_lines[8]->getPosition())) << "the pick hint on glue line 8";
  up(centre(craft->tool_buttons[2]));
  advance(0.25);
  glueLine();
  EXPECT_EQ(craft->circles[5]->getTag(), Tree_Making::kLineFilled);
  EXPECT_FLOAT_EQ(craft->glue_lines[8]->getPercentage(), 100);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B::WHITE);
  glueLine();
  EXPECT_EQ(craft->circles[1]->getTag(), Tree_Making::kLineFilled);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B(100, 100, 100));
  EXPECT_TRUE(near(handAt(), craft->circles[5]->getPosition(), 10.5f)) << "circles 8 down to 1";

  clearTrace();
  tapHand();
  EXPECT_EQ(craft->stacked_circles, 1);
  EXPECT_EQ(craft->circles[5]->getTag(), Tree_Making::kOnTree);
  EXPECT_TRUE(craft->circles[5]->isFlippedX());
  EXPECT_FLOAT_EQ(craft->circles[5]->getRotation(), 0);
  EXPECT_EQ(picture(craft->circles[5]), "TM_Green_Circle_1_3.png");
  EXPECT_TRUE(near(craft->circles[5]->getPosition(), Vec2(600, 215.04f)));
  EXPECT_FALSE(craft->glue_lines[7]->isVisible());
  EXPECT_TRUE(near(handAt(), craft->circles[1]->getPosition(), 10.5f));
  // This wait gives a sparkle wrongly started by the first tap time to show in the trace.
  advance(0.3);
  EXPECT_FALSE(played("tool_particle.ogg")) << "no sparkle with the first of the two";
  tapHand();
  advance(0.05);
  EXPECT_EQ(craft->stacked_circles, 2);
  EXPECT_FALSE(craft->circles[1]->isFlippedX());
  EXPECT_EQ(picture(craft->circles[1]), "TM_Green_Circle_1_3.png");
  EXPECT_FALSE(craft->glue_lines[8]->isVisible());
  EXPECT_TRUE(played("tool_particle.ogg"));
  EXPECT_EQ(craft->tap_counter, 0);
  EXPECT_EQ(craft->stack_counter, 6);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B::WHITE);
}

TEST_F(CraftOneTest, TheEighthCircleRaisesTheTreeAndTheCuttingPanel) {
  ASSERT_NE(open(), nullptr);
  playToTriangle();
  EXPECT_EQ(craft->stacked_circles, 8);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(craft->circles[k]->getTag(), Tree_Making::kOnTree) << k;
    EXPECT_EQ(craft->circles[k]->getLocalZOrder(), 10) << k;
    // The finished tree is lifted by 150 from the stacking positions to make room for the panel,
    // which rises by 500 to its place at y = 100.6.
    EXPECT_TRUE(near(craft->circles[k]->getPosition(), craft->stack_positions[k] + Vec2(0, 150))) << k;
  }
  EXPECT_EQ(craft->cutting_panel->getTag(), Tree_Making::kPanelRaised);
  EXPECT_TRUE(near(craft->cutting_panel->getPosition(), Vec2(489.74f, 100.6f)));
  // The same scissors are used for the triangle, now waiting at point 211, where that outline
  // starts.
  EXPECT_TRUE(near(craft->placed_scissors->getPosition(), craft->cutPoint(211)));
  EXPECT_EQ(craft->tool_buttons[1]->getColor(), Color3B::WHITE);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B(100, 100, 100));
  down(centre(craft->tool_buttons[1]));
  EXPECT_TRUE(near(handAt(), craft->cutPoint(211)));
}

// --- the triangle -------------------------------------------------------------------------------

TEST_F(CraftOneTest, TheTriangleIsCutOverThirtyPointsAndItsGlueWaitsForThePanelToGo) {
  ASSERT_NE(open(), nullptr);
  playToTriangle();
  placeScissors();
  down(centre(craft->placed_scissors));
  move(centre(craft->placed_scissors));
  EXPECT_FLOAT_EQ(craft->triangle_outline->getPercentage(), 96);
  // The triangle has its own counter. The paper counter must stay at 160, where the last circle
  // left it.
  EXPECT_EQ(craft->circle_cut_counter, 160) << "the paper counter stays";
  int moves = 1;
  while (craft->carrying && moves < 100) {
    move(centre(craft->placed_scissors));
    ++moves;
  }
  up(centre(craft->placed_scissors));
  // Points 211 to 240 are visited and the closing point 241 is skipped, as with the circles. That
  // makes 30 moves and leaves the triangle counter at 31.
  EXPECT_EQ(moves, 30) << "cut points 211..240";
  EXPECT_EQ(craft->triangle_cut_counter, 31);
  EXPECT_FLOAT_EQ(craft->triangle_outline->getPercentage(), 0);
  EXPECT_FALSE(craft->placed_scissors->isVisible());
  EXPECT_EQ(craft->placed_scissors->getTag(), Tree_Making::kScissorsTriangleDone);
  EXPECT_TRUE(craft->triangle_piece->isVisible());
  EXPECT_EQ(craft->cutting_panel->getTag(), Tree_Making::kPanelCut);
  EXPECT_TRUE(near(handAt(), Vec2(550, 150), 10.5f));

  // Glue over the triangle glue line before the panel has gone: it glides home.
  craft->tool_buttons[2]->setColor(Color3B::WHITE);
  carryOnto(2, centre(craft->triangle_glue_line));
  EXPECT_EQ(craft->triangle_glue_line->getTag(), -1);
  advance(0.25);
  craft->tool_buttons[2]->setColor(Color3B(100, 100, 100));

  tapAt(centre(craft->cutting_panel));
  EXPECT_EQ(craft->cutting_panel->getTag(), Tree_Making::kPanelAway);
  EXPECT_EQ(craft->tool_buttons[2]->getColor(), Color3B::WHITE);
  advance(0.55);
  down(centre(craft->tool_buttons[2]));
  EXPECT_TRUE(near(handAt(), craft->triangle_piece->getPosition() + Vec2(0, 50)));
  up(centre(craft->tool_buttons[2]));
  advance(0.25);
  carryOnto(2, centre(craft->triangle_glue_line));
  EXPECT_EQ(craft->triangle_glue_line->getTag(), 1);
  advance(0.55);
  EXPECT_EQ(craft->triangle_piece->getTag(), Tree_Making::kPieceArmed);
  EXPECT_TRUE(near(handAt(), craft->triangle_piece->getPosition(), 10.5f));

  // The tree is tapped twice too early or off target in this test: here before the triangle is
  // fixed, and later beside the tree. Neither may move the stage on.
  tapAt(Vec2(556, 460));
  EXPECT_EQ(craft->triangle_piece->getTag(), Tree_Making::kPieceArmed) << "the tree waits for the triangle";
  tapAt(centre(craft->triangle_piece));
  advance(0.3);
  EXPECT_EQ(craft->triangle_piece->getTag(), Tree_Making::kPieceFixed);
  EXPECT_TRUE(near(craft->triangle_piece->getPosition(), Vec2(550.38f, 285)));
  EXPECT_FALSE(craft->triangle_glue_line->isVisible());
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(craft->circles[k]->getTag(), Tree_Making::kTreeDone) << k;
  EXPECT_TRUE(near(handAt(), Vec2(544.24f, 567.3f), 10.5f));
  tapAt(Vec2(300, 300));
  EXPECT_EQ(craft->triangle_piece->getTag(), Tree_Making::kPieceFixed) << "beside the tree";
  tapAt(Vec2(556, 460));
  EXPECT_EQ(craft->triangle_piece->getTag(), Tree_Making::kPieceDecorating);
  // From here a carried item is a decoration, which the craft treats as tool 3.
  EXPECT_EQ(craft->carried_tool, 3);
  // The thumbs grow one after another, so the wait is sized for the last one. The outlines are at
  // full scale too, but stay hidden until their decoration is picked.
  advance(1.4);
  for (int k = 1; k <= 7; ++k) {
    EXPECT_FLOAT_EQ(craft->thumbs[k]->getScaleX(), 1) << k;
    EXPECT_FLOAT_EQ(craft->outlines[k]->getScaleX(), 1) << k;
    EXPECT_FALSE(craft->outlines[k]->isVisible()) << k;
  }
  // The whole tree shifts by (-100, -150) to make room for the decorations, and the triangle piece
  // goes with it from (550.38, 285).
  EXPECT_TRUE(near(craft->triangle_piece->getPosition(), Vec2(450.38f, 135)));
  EXPECT_TRUE(near(handAt(), craft->thumbs[1]->getPosition(), 10.5f));
}

// --- decorations and the end ---------------------------------------------------------------------

TEST_F(CraftOneTest, DecorationsHangInAnyOrderOnlyOnTheirOwnOutline) {
  ASSERT_NE(open(), nullptr);
  playToDecorations();
  // Decoration 2 over outline 1: not taken; released, it goes back to its thumb.
  down(centre(craft->thumbs[2]));
  EXPECT_TRUE(craft->carrying);
  EXPECT_FALSE(craft->thumbs[2]->isVisible());
  EXPECT_EQ(picture(craft->carried_item), "TM_Decoration_Thumb_2.png");
  EXPECT_GT(craft->outlines[2]->getNumberOfRunningActions(), 0u) << "its outline blinks";
  // Outline 1 lies under the carried item, but decoration 2 fits outline 2 alone, so nothing is
  // placed. The lift then stops the blinking, hides outline 2 again and sends the item back to its
  // thumb.
  move(centre(craft->outlines[1]) - Vec2(0, 50));
  EXPECT_EQ(craft->outlines[1]->getTag(), -1);
  up(centre(craft->outlines[1]) - Vec2(0, 50));
  EXPECT_FALSE(craft->outlines[2]->isVisible());
  EXPECT_EQ(craft->outlines[2]->getNumberOfRunningActions(), 0u);
  advance(0.25);
  EXPECT_TRUE(craft->thumbs[2]->isVisible());

  // A mixed order that leaves out 5, so the hint hand has a single thumb left to point at.
  // Decoration 3 is the one that shows a separate picture on the tree; the others reuse their
  // thumb's.
  const int order[] = {3, 7, 1, 2, 6, 4};
  for (int k : order) {
    hang(k, k);
    EXPECT_EQ(craft->outlines[k]->getTag(), 1) << k;
    EXPECT_TRUE(craft->outlines[k]->isVisible()) << k;
    EXPECT_EQ(craft->outlines[k]->getNumberOfRunningActions(), 0u) << k;
    EXPECT_EQ(picture(craft->outlines[k]), k == 3 ? std::string("TM_Decoration_On_tree_3.png")
                                                  : "TM_Decoration_Thumb_" + std::to_string(k) + ".png");
  }
  EXPECT_EQ(craft->decorations_placed, 6);
  EXPECT_TRUE(near(handAt(), craft->thumbs[5]->getPosition(), 10.5f)) << "the one left";
  EXPECT_FALSE(Level_ComplatePopUp::isOpen());
}

TEST_F(CraftOneTest, TheSeventhDecorationEndsTheLevelOneSecondLaterAndNextOpensTheLibrary) {
  ASSERT_NE(open(), nullptr);
  playToDecorations();
  for (int k = 1; k <= 7; ++k) hang(k, k);
  // Six decorations give a count of 6, yet the seventh takes it to 8, so the count does not equal
  // the number of decorations hung once the level has ended.
  EXPECT_EQ(craft->decorations_placed, 8);
  clearTrace();
  // The end follows one second after the last decoration: nothing at 0.9 s, and both the burst and
  // the popup by 1.05 s.
  advance(0.9);
  EXPECT_FALSE(Level_ComplatePopUp::isOpen());
  EXPECT_FALSE(played("ending particle.ogg"));
  advance(0.15);
  EXPECT_TRUE(played("ending particle.ogg"));
  EXPECT_TRUE(Level_ComplatePopUp::isOpen());
  ASSERT_NE(TM_Hand->final_burst, nullptr);
  EXPECT_TRUE(near(TM_Hand->final_burst->getPosition(), Vec2(512, 384)));
  // Nothing more responds: the thumbs are spent.
  for (int k = 1; k <= 7; ++k) {
    tapAt(craft->thumbs[k]->getPosition());
    EXPECT_FALSE(craft->carrying) << k;
  }
  tapNextOnLevelComplete(Tree_Making_setting);
  // Next leaves the craft, and after the transition the library is the sole scene on the stack,
  // with _whichLevel set to 6.
  EXPECT_FALSE(isTreeMakingOpen) << "the level-complete popup leaves the craft behind";
  advance(1.1);
  EXPECT_EQ(stackClasses(), "ChristmasLibraryView");
  EXPECT_EQ(_whichLevel, 6);
}

// --- keys ---------------------------------------------------------------------------------------

TEST_F(CraftOneTest, ItsOwnBackKeyDoesNothingAndTheExitPopupsYesReturnsToTheChooser) {
  ASSERT_NE(open(), nullptr);
  // Pressed right after opening, before the overlay takes the key, so the press reaches the craft
  // alone and must neither leave it nor show the exit popup.
  backKey();
  EXPECT_EQ(stackClasses(), "Tree_Making");
  EXPECT_FALSE(isExitPopupVisible);
  advance(5.1);  // the overlay serves the key from 5 s on
  leaveWithYes(Tree_Making_setting);
  advance(1.1);
  EXPECT_EQ(stackClasses(), "TreeMakingSelection");
  EXPECT_FALSE(isTreeMakingOpen);
}

}  // namespace
