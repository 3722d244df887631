// The second paper-tree craft, played with real touches aimed at the hint hand: its set-up, the
// opening tap, the tool picks and drops (the first drop's frame, the glide home), the twelve cuts
// (their layouts and lengths, the sound guard), the presses on the placed tools, the glue on both
// edges (its drift steps, exactly 100 %), the twenty-four turns (the taps guarded for 0.5 s, the
// praise every third, the glue lines' ends), the decorations (thumb 7 last, outline 7 unseen until
// placed), the end of the level with Next into the Christmas library, and the back key.
#include <cmath>
#include <set>
#include <string>

#include "christmas/tree_making/Tree_Making_2.h"
#include "common/praise.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/progress_timer.h"
#include "tree_making_test.h"

using namespace qb;

namespace {

// The cut lines of cuts 1..12: x, the line's foot and its percentage.
struct Cut {
  float x, y, percent;
};
// Entry 0 is left empty so that the number of a cut, 1 to 12, indexes its own row. The percentages
// also fix the work: a line of 80.5 needs 81 finger moves.
const Cut kCuts[] = {{},
                     {783.74f, 322.56f, 100},
                     {743.82f, 268.56f, 92},
                     {703.9f, 217.56f, 80.5f},
                     {664.76f, 182.56f, 74},
                     {624.84f, 147.56f, 67.5f},
                     {584.92f, 112.56f, 61},
                     {545.01f, 77.56f, 54.5f},
                     {504.32f, 42.56f, 48},
                     {463.64f, 7.56f, 41.5f},
                     {423.72f, -27.44f, 35},
                     {384.58f, -62.44f, 28.5f},
                     {343.12f, -97.44f, 22}};

// Each helper plays one stage through touches alone, and a stage opens only after the one before
// it: the opening tap, the cuts, the glue, the turns, then the decorations. A test that calls them
// in another order presses buttons that are still grey.
class CraftTwoTest : public TreeMakingTest {
 protected:
  // Has to run before any other helper, because they all use the stored pointer without a check.
  // The pointer is returned as well, so a test can assert on it at once.
  Tree_Making_2* open() {
    craft = openRoom<Tree_Making_2>(Tree_Making_2::createScene());
    return craft;
  }

  // Taps aim at the centre of the sprite, while the hint checks compare the sprite's own position
  // through handAt(). The two are kept apart because they need not be the same point.
  Vec2 handCentre() const { return centre(TM2_Hand->hand_sprite); }
  Vec2 handAt() const { return TM2_Hand->hand_sprite->getPosition(); }
  // Adds up the plays of every praise clip, so the result does not depend on which clip was
  // picked. Clear the trace first to count a single turn.
  int praises() const {
    int n = 0;
    for (const char* clip : appriciation_clips) n += timesPlayed(clip);
    return n;
  }

  void openingTap() { tapAt(handCentre()); }
  // Picks the tool and drops it on the hand with one move.
  void carryOntoHand(Sprite* button) {
    down(centre(button));
    // Read only after the press, because picking a tool sends the hand to the spot where that tool
    // is to be placed. A target taken before the press would still point at the button.
    const Vec2 to = handCentre() - Vec2(0, 50);
    move(to);
    up(to);
  }
  // Rubs a placed tool with the finger until it hides or `limit` moves.
  int rub(Sprite* placed, int limit = 1000) {
    // Every move goes to the tool's present centre, so the finger follows the tool as it steps
    // along. The limit ends the loop if the tool never hides, and a tool that is hidden from the
    // start gives 0 moves.
    down(centre(placed));
    int moves = 0;
    while (placed->isVisible() && moves < limit) {
      move(centre(placed));
      ++moves;
    }
    up(Vec2(100, 700));
    return moves;
  }
  // One whole cut, from the button to the hidden scissors, returning the number of moves the rub
  // took. The scissors button must be active, so the opening tap or the previous cut has to be
  // finished.
  int cut() {
    carryOntoHand(craft->scissors_button);
    return rub(craft->placed_scissors);
  }
  // Makes the opening tap itself, so a test must not make it first. It leaves the sheet on frame
  // 15 and the glue button active.
  void cutAll() {
    openingTap();
    for (int c = 1; c <= Tree_Making_2::kCuts; ++c) cut();
  }
  // Needs all twelve cuts done. If the bottle is already hidden when the second rub starts, that
  // rub makes no moves.
  void glueBoth() {
    carryOntoHand(craft->glue_button);
    rub(craft->placed_glue);  // right edge, then the bottle jumps to the left one
    rub(craft->placed_glue);
  }
  // The first tap shows the turn marker and the second completes the turn. Each wait of 0.55 s
  // outlasts the 0.5 s guard; without them the following tap would be ignored.
  void turn() {
    tapAt(handCentre());
    advance(0.55);
    tapAt(handCentre());
    advance(0.55);
  }
  void playToDecorations() {
    cutAll();
    glueBoth();
    for (int t = 1; t <= Tree_Making_2::kTurns; ++t) turn();
    advance(1.3);  // every thumb has grown
  }
  // The thumb and the outline are separate arguments, though the calls here pass the same number
  // for both. The finger stops 50 below the outline's centre, the same offset that carryOntoHand()
  // uses.
  void hang(int i, int on) {
    down(centre(craft->thumbs[i]));
    move(centre(craft->outlines[on]) - Vec2(0, 50));
    up(centre(craft->outlines[on]) - Vec2(0, 50));
  }

  // Null until open() runs. Once a test has left the level it looks only at the scene stack and
  // the global flags, not through this pointer.
  Tree_Making_2* craft = nullptr;
};

// --- set-up ------------------------------------------------------------------------------------

TEST_F(CraftTwoTest, SetsItsFlagsAndBuildsTheSheetSqueezedWhateverTheWideScreenFlag) {
  isIphon5 = false;
  // Raised beforehand so that the check after open() shows the craft lowering it, with no
  // interstitial requested from the host.
  isFullAdShouldShow = true;
  how_open = 3;
  ASSERT_NE(open(), nullptr);
  expectCraftStage(craft, Tree_Making_2_setting, TM2_Hand);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(hostCallsOf("interstitialAd"), 0);

  EXPECT_EQ(picture(craft->sheet), "TM2_Paper_1.png");
  // This tag follows the early stages: -1 before the opening tap, 0 after it, and 1 once the
  // scissors have first been dropped.
  EXPECT_EQ(craft->background->getTag(), -1);
  EXPECT_EQ(craft->turn_marker->getTag(), -1);
  EXPECT_FALSE(craft->turn_marker->isVisible());
  EXPECT_TRUE(near(craft->turn_marker->getPosition(), Vec2(624.07f, 146.43f)));
  EXPECT_EQ(craft->scissors_button->getColor(), Color3B(100, 100, 100));
  EXPECT_EQ(craft->glue_button->getColor(), Color3B(100, 100, 100));
  // The cut line starts full and shrinks as the scissors move, whereas the glue lines start at 0
  // and grow.
  EXPECT_FLOAT_EQ(craft->cut_line->getPercentage(), 100);
  EXPECT_FALSE(craft->cut_line->isVisible());
  EXPECT_TRUE(near(craft->cut_line->getPosition(), Vec2(783.74f, 322.56f)));
  EXPECT_FLOAT_EQ(craft->glue_lines[1]->getPercentage(), 0);
  EXPECT_FLOAT_EQ(craft->glue_lines[2]->getScaleX(), -1);
  // The scissors wait 270 below the line's foot, at y 52.56. Only the first cut starts there; the
  // later ones start at y 50.
  EXPECT_TRUE(near(craft->placed_scissors->getPosition(), Vec2(783.74f, 322.56f - 270)));
  EXPECT_TRUE(near(craft->placed_glue->getPosition(), Vec2(620, 610)));
  EXPECT_FALSE(craft->placed_scissors->isVisible());
  EXPECT_FALSE(craft->placed_glue->isVisible());
  for (int i = 1; i <= 7; ++i) {
    EXPECT_FLOAT_EQ(craft->thumbs[i]->getScaleX(), 0) << i;
    EXPECT_FALSE(craft->outlines[i]->isVisible()) << i;
    // Outline 7 has no opacity on top of being hidden, so it remains unseen even when picking its
    // thumb makes it blink.
    EXPECT_EQ(craft->outlines[i]->getOpacity(), i == 7 ? 0 : 255) << i;
  }
  EXPECT_TRUE(near(handAt(), Vec2(250, 609), 10.5f)) << "the opening hint";
  EXPECT_FLOAT_EQ(TM2_Hand->hand_sprite->getRotation(), -45);
  EXPECT_FLOAT_EQ(TM2_Hand->hand_sprite->getScaleX(), 1.0f);
}

TEST_F(CraftTwoTest, TheOpeningTapCountsOnlyOnTheHand) {
  ASSERT_NE(open(), nullptr);
  // None of these points is on the hand, so the sheet has to stay on its first frame.
  for (Vec2 p : {Vec2(524, 349), Vec2(700, 300), Vec2(938, 539)}) tapAt(p);
  EXPECT_EQ(craft->sheet_frame, 1);
  EXPECT_EQ(craft->background->getTag(), -1);
  clearTrace();
  openingTap();
  EXPECT_EQ(craft->sheet_frame, 2);
  EXPECT_EQ(picture(craft->sheet), "TM2_Paper_2.png");
  EXPECT_EQ(craft->background->getTag(), 0);
  EXPECT_TRUE(played("tap_button.mp3"));
  EXPECT_TRUE(played("P10_drag.mp3"));
  EXPECT_EQ(craft->scissors_button->getColor(), Color3B::WHITE);
  EXPECT_TRUE(near(handAt(), craft->scissors_button->getPosition(), 10.5f));
  EXPECT_FLOAT_EQ(TM2_Hand->hand_sprite->getRotation(), 90);
  // The hand has moved to the scissors button by now, so this tap lands there, and the frame must
  // not advance a second time.
  openingTap();
  EXPECT_EQ(craft->sheet_frame, 2) << "once";
}

// --- tools --------------------------------------------------------------------------------------

TEST_F(CraftTwoTest, APickedToolReleasedWithoutAMoveGlidesHome) {
  ASSERT_NE(open(), nullptr);
  openingTap();
  // A button tinted 100, 100, 100 is locked and cannot be picked; white marks the one in use.
  tapAt(centre(craft->glue_button));
  EXPECT_FALSE(craft->carrying) << "the grey glue button";
  down(centre(craft->scissors_button));
  EXPECT_TRUE(craft->carrying);
  EXPECT_EQ(craft->carried_tool, 1);
  EXPECT_FALSE(craft->scissors_button->isVisible());
  EXPECT_EQ(picture(craft->carried_item), "TM2_Tool_1.png");
  EXPECT_TRUE(craft->cut_line->isVisible());
  EXPECT_TRUE(near(handAt(), craft->placed_scissors->getPosition(), 5.5f));
  EXPECT_FLOAT_EQ(TM2_Hand->hand_sprite->getRotation(), -45);
  up(centre(craft->scissors_button));
  EXPECT_GT(craft->carried_item->getNumberOfRunningActions(), 0u);
  openingTap();  // ignored while the scissors glide home
  // A new press on the button is refused as well until the glide has ended, so a test must let
  // that time pass before picking again.
  down(centre(craft->scissors_button));
  EXPECT_FALSE(craft->carrying);
  up(centre(craft->scissors_button));
  advance(0.2);
  EXPECT_TRUE(craft->scissors_button->isVisible());
  EXPECT_FALSE(craft->carried_item->isVisible());
  // A tool that went home unused leaves the sheet as the opening tap left it.
  EXPECT_EQ(craft->sheet_frame, 2);
  EXPECT_TRUE(near(handAt(), craft->scissors_button->getPosition(), 10.5f));
}

TEST_F(CraftTwoTest, OnlyTheFirstScissorsDropAdvancesTheSheet) {
  ASSERT_NE(open(), nullptr);
  openingTap();
  carryOntoHand(craft->scissors_button);
  EXPECT_TRUE(craft->placed_scissors->isVisible());
  EXPECT_FALSE(craft->carrying);
  // The frames run 2 after the opening tap, 3 after this first drop and 4 after the first cut.
  // From then on only finished cuts add a frame.
  EXPECT_EQ(craft->sheet_frame, 3);
  EXPECT_EQ(craft->background->getTag(), 1);
  EXPECT_EQ(craft->scissors_button->getColor(), Color3B(100, 100, 100));
  EXPECT_FALSE(craft->scissors_button->isVisible());
  // A tool that was dropped well is parked at once instead of gliding back to its button.
  EXPECT_TRUE(near(craft->carried_item->getPosition(), Hand_Indication::kParking));
  EXPECT_TRUE(near(handAt(), craft->placed_scissors->getPosition(), 5.5f));
  rub(craft->placed_scissors);
  EXPECT_EQ(craft->sheet_frame, 4);
  carryOntoHand(craft->scissors_button);
  EXPECT_EQ(craft->sheet_frame, 4) << "later drops leave the frame";
}

TEST_F(CraftTwoTest, APressedToolIsReleasedWithTheFinger) {
  ASSERT_NE(open(), nullptr);
  openingTap();
  carryOntoHand(craft->scissors_button);
  down(centre(craft->placed_scissors));
  // The tag is 1 while the finger holds the tool and goes back to -1 when it lifts.
  EXPECT_EQ(craft->placed_scissors->getTag(), 1);
  EXPECT_TRUE(played("tap_button.mp3"));
  up(centre(craft->placed_scissors));
  EXPECT_EQ(craft->placed_scissors->getTag(), -1);
  EXPECT_TRUE(near(handAt(), craft->placed_scissors->getPosition(), 5.5f));
}

// --- cutting ------------------------------------------------------------------------------------

TEST_F(CraftTwoTest, EachCutTakesAsManyMovesAsItsPercentageRoundedUp) {
  ASSERT_NE(open(), nullptr);
  openingTap();
  for (int c = 1; c <= Tree_Making_2::kCuts; ++c) {
    // The line is already laid out for cut c before its scissors are picked: the end of the
    // previous cut sets the place and the length.
    EXPECT_NEAR(craft->cut_line->getPositionX(), kCuts[c].x, 0.01f) << c;
    EXPECT_NEAR(craft->cut_line->getPositionY(), kCuts[c].y, 0.01f) << c;
    EXPECT_NEAR(craft->cut_line->getPercentage(), kCuts[c].percent, 1e-4) << c;
    const float start = c == 1 ? 322.56f - 270 : 50;
    EXPECT_TRUE(near(craft->placed_scissors->getPosition(), Vec2(kCuts[c].x, start))) << c;
    clearTrace();
    const int moves = cut();
    // Each move takes 1 % off the line, and a remaining half still costs a whole move: 67.5 %
    // takes 68 moves.
    EXPECT_EQ(moves, int(std::ceil(kCuts[c].percent))) << c;
    ASSERT_NE(TM2_Hand->step_burst, nullptr);
    // Each move also lifts the scissors by 5, so cut 3 with its 81 moves ends at 50 + 405 = 455.
    EXPECT_NEAR(TM2_Hand->step_burst->getPositionY(), start + 5 * moves, 0.01f) << "the sparkle where they ended";
    EXPECT_EQ(craft->placed_scissors->getTag(), -1);
    EXPECT_TRUE(played("tool_particle.ogg")) << c;
    // One moves a frame: the clip and its 0.36 s guard allow one play per 22 moves at most.
    EXPECT_LE(timesPlayed("scissor.mp3"), moves / 21 + 1) << c;
    // The upper bound gives 5 plays for the 100 moves of cut 1 and 2 for the 22 moves of cut 12,
    // while even the shortest cut must be heard once.
    EXPECT_GE(timesPlayed("scissor.mp3"), 1) << c;
    // Cut 1 ends on frame 4 and cut 12 on frame 15; the extra 3 are the starting frame, the
    // opening tap and the first drop.
    EXPECT_EQ(craft->sheet_frame, c + 3) << c;
  }
  EXPECT_EQ(picture(craft->sheet), "TM2_Paper_15.png");
  EXPECT_TRUE(craft->scissors_button->isVisible());
  EXPECT_EQ(craft->scissors_button->getColor(), Color3B(100, 100, 100)) << "no thirteenth cut";
  EXPECT_EQ(craft->glue_button->getColor(), Color3B::WHITE);
  EXPECT_TRUE(near(handAt(), craft->glue_button->getPosition(), 10.5f));
}

TEST_F(CraftTwoTest, AMoveBesideTheScissorsDoesNotCut) {
  ASSERT_NE(open(), nullptr);
  openingTap();
  carryOntoHand(craft->scissors_button);
  const Vec2 at = craft->placed_scissors->getPosition();
  down(at + Vec2(200, 200));
  // 200 to the side and then 120 above are both too far from the scissors to count.
  move(at + Vec2(200, 0));
  move(at + Vec2(0, 120));
  EXPECT_TRUE(near(craft->placed_scissors->getPosition(), at));
  EXPECT_FLOAT_EQ(craft->cut_line->getPercentage(), 100);
  // The press began away from the scissors, yet a move that comes close enough still cuts. One
  // step is 5 up and 1 % off the line.
  move(at + Vec2(30, 30));
  EXPECT_TRUE(near(craft->placed_scissors->getPosition(), at + Vec2(0, 5)));
  EXPECT_FLOAT_EQ(craft->cut_line->getPercentage(), 99);
}

// --- glue ---------------------------------------------------------------------------------------

TEST_F(CraftTwoTest, TheGlueBottleDriftsByTheStepOfWhereItsLineStands) {
  ASSERT_NE(open(), nullptr);
  cutAll();
  carryOntoHand(craft->glue_button);
  ASSERT_TRUE(craft->placed_glue->isVisible());
  EXPECT_EQ(craft->glue_button->getColor(), Color3B(100, 100, 100));
  struct Step {
    float percent;  // the line before the move
    Vec2 drift;
  };
  // The rows sit on both sides of each change of step. The percentage before the move decides: at
  // 29.5 the bottle still drifts by 1, at 30 by 1.33, and at 60 by 1.33 before 60.5 gives 1.35.
  const Step right[] = {{0, {1, -1}},          {29.5f, {1, -1}},         {30, {1.33f, -1.33f}},
                        {60, {1.33f, -1.33f}}, {60.5f, {1.35f, -1.35f}}, {99.5f, {1.35f, -1.35f}}};
  down(centre(craft->placed_glue));
  int moves = 0;
  for (const Step& s : right) {
    // Brings the line up to the row's percentage with unmeasured moves, so that the next move is
    // the one to measure. The line grows by 0.5, which a float holds exactly, so the comparison
    // cannot overshoot.
    while (craft->glue_lines[1]->getPercentage() < s.percent) {
      move(centre(craft->placed_glue));
      ++moves;
    }
    const Vec2 before = craft->placed_glue->getPosition();
    move(centre(craft->placed_glue));
    ++moves;
    // The move from 99.5 completes the edge and sends the bottle across to the left one, so its
    // change of position is no drift and is not compared.
    if (s.percent < 99.5f) {
      EXPECT_TRUE(near(craft->placed_glue->getPosition() - before, s.drift, 1e-3f)) << s.percent;
    }
  }
  up(Vec2(100, 700));
  // 100 % at 0.5 % a move makes 200 moves, the measured ones included.
  EXPECT_EQ(moves, 200);
  EXPECT_FLOAT_EQ(craft->glue_lines[1]->getPercentage(), 100);
  EXPECT_EQ(craft->glue_side, 2);
  EXPECT_FLOAT_EQ(craft->placed_glue->getScaleX(), -1);
  EXPECT_TRUE(near(craft->placed_glue->getPosition(), Vec2(440, 610)));
  EXPECT_FLOAT_EQ(craft->glue_lines[2]->getPercentage(), 0);
  EXPECT_TRUE(played("Glue_Drop.mp3"));

  down(centre(craft->placed_glue));
  const Vec2 before = craft->placed_glue->getPosition();
  move(centre(craft->placed_glue));
  EXPECT_TRUE(near(craft->placed_glue->getPosition() - before, Vec2(-1.15f, -1.15f), 1e-3f));
  // Counts the measured move just made, so that the total for the left edge is 200 as well.
  moves = 1;
  while (craft->placed_glue->isVisible() && moves < 1000) {
    move(centre(craft->placed_glue));
    ++moves;
  }
  EXPECT_EQ(moves, 200);
  EXPECT_FLOAT_EQ(craft->glue_lines[2]->getPercentage(), 100);
  // From here the marker's tag holds the stage: turning, then decorating, then finished.
  EXPECT_EQ(craft->turn_marker->getTag(), Tree_Making_2::kTurning);
  EXPECT_TRUE(craft->glue_button->isVisible());
  EXPECT_EQ(craft->glue_button->getColor(), Color3B(100, 100, 100));
  EXPECT_TRUE(near(handAt(), Vec2(790, 320), 10.5f)) << "the first turn hint";
  EXPECT_FLOAT_EQ(TM2_Hand->hand_sprite->getRotation(), -150);
}

// --- turns --------------------------------------------------------------------------------------

TEST_F(CraftTwoTest, TwentyFourTurnsOfTwoTapsEachWithPraiseEveryThird) {
  ASSERT_NE(open(), nullptr);
  cutAll();
  glueBoth();
  for (int t = 1; t <= Tree_Making_2::kTurns; ++t) {
    // The first twelve turns are made from the right side and the other twelve from the left, each
    // side with its own row of hint points.
    const bool right = t <= 12;
    // The first tap's hint goes from (790, 320) at turn 1 to (570, 540) at turn 12, then from
    // (460, 570) at turn 13 to (240, 350) at turn 24.
    EXPECT_TRUE(
        near(handAt(), right ? Vec2(810 - 20.0f * t, 300 + 20.0f * t) : Vec2(720 - 20.0f * t, 830 - 20.0f * t), 10.5f))
        << t;
    tapAt(handCentre());
    EXPECT_TRUE(craft->turn_marker->isVisible()) << t;
    // The first tap of a turn already changes the sheet, so turn 1 shows frame 16 and turn 24
    // shows frame 39.
    EXPECT_EQ(craft->sheet_frame, 15 + t) << t;
    tapAt(handCentre());
    EXPECT_TRUE(craft->turn_marker->isVisible()) << "a tap within 0.5 s does nothing";
    advance(0.55);
    // The second tap's hint keeps its x on each side: y climbs from 260 to 700 on the right, then
    // falls from 650 to 210 on the left.
    EXPECT_TRUE(near(handAt(), right ? Vec2(720, 220 + 40.0f * t) : Vec2(330, 1170 - 40.0f * t), 10.5f)) << t;
    clearTrace();
    tapAt(handCentre());
    EXPECT_FALSE(craft->turn_marker->isVisible()) << t;
    // Turn 24 is checked after the loop, because it leads on to the decorations: it sparkles, and
    // the marker has no next point to go to.
    if (t < Tree_Making_2::kTurns) {
      EXPECT_EQ(praises(), t % 3 == 0 ? 1 : 0) << t;
      EXPECT_FALSE(played("tool_particle.ogg")) << t;
      EXPECT_TRUE(near(craft->turn_marker->getPosition(), craft->turn_points[t + 1])) << t;
      // The marker is already mirrored when turn 12 ends, ready for turn 13 on the left.
      EXPECT_FLOAT_EQ(craft->turn_marker->getScaleX(), t >= 12 ? -1 : 1) << t;
    }
    advance(0.55);
  }
  EXPECT_TRUE(played("tool_particle.ogg")) << "the last turn sparkles";
  // The counter holds the number of the next turn, so it ends one past the twenty-four.
  EXPECT_EQ(craft->turn_count, 25);
  EXPECT_EQ(craft->sheet_frame, 39);
  EXPECT_EQ(picture(craft->sheet), "TM2_Paper_39.png");
  // The turns have drawn both glue lines back from 100 %, but not equally: the right one stops at
  // 1 % and the left one at 0.
  EXPECT_NEAR(craft->glue_lines[1]->getPercentage(), 1, 1e-3);
  EXPECT_FLOAT_EQ(craft->glue_lines[2]->getPercentage(), 0);
  EXPECT_TRUE(near(craft->glue_lines[2]->getMidpoint(), Vec2(1, 0)));
  EXPECT_EQ(craft->turn_marker->getTag(), Tree_Making_2::kDecorating);
  EXPECT_TRUE(near(craft->turn_marker->getPosition(), craft->turn_points[24])) << "it stays hidden where it was";
  advance(1.3);
  for (int i = 1; i <= 7; ++i) EXPECT_FLOAT_EQ(craft->thumbs[i]->getScaleX(), 1) << i;
  EXPECT_TRUE(near(handAt(), craft->thumbs[1]->getPosition(), 10.5f));
}

// --- decorations and the end ---------------------------------------------------------------------

TEST_F(CraftTwoTest, DecorationsHangOnTheirOutlinesAndTheSeventhOnlyLast) {
  ASSERT_NE(open(), nullptr);
  playToDecorations();
  down(centre(craft->thumbs[7]));
  EXPECT_FALSE(craft->carrying) << "thumb 7 waits for the other six";
  up(centre(craft->thumbs[7]));
  // A decoration let go beside its outline goes back to its thumb.
  down(centre(craft->thumbs[2]));
  // Picking a thumb sets its outline blinking; letting go elsewhere hides the outline again.
  EXPECT_TRUE(craft->outlines[2]->getNumberOfRunningActions() > 0);
  move(Vec2(100, 700));
  up(Vec2(100, 700));
  EXPECT_FALSE(craft->outlines[2]->isVisible());
  advance(0.25);
  EXPECT_TRUE(craft->thumbs[2]->isVisible());
  EXPECT_FALSE(craft->carried_item->isVisible());
  // The hint goes back to thumb 1, although thumb 2 was the one tried.
  EXPECT_TRUE(near(handAt(), craft->thumbs[1]->getPosition(), 10.5f));

  for (int i = 1; i <= 6; ++i) {
    hang(i, i);
    EXPECT_EQ(craft->outlines[i]->getTag(), 1) << i;
    EXPECT_TRUE(craft->outlines[i]->isVisible()) << i;
    // Decorations 2 and 4 hang with a picture of their own, such as TM2_Thumb_2_1.png, while the
    // others use the plain name, such as TM2_Thumb_3.png.
    EXPECT_EQ(picture(craft->outlines[i]), "TM2_Thumb_" + std::to_string(i) + (i == 2 || i == 4 ? "_1" : "") + ".png");
  }
  down(centre(craft->thumbs[7]));
  EXPECT_TRUE(craft->carrying);
  EXPECT_EQ(craft->outlines[7]->getOpacity(), 0) << "it blinks unseen";
  EXPECT_TRUE(near(handAt(), craft->outlines[7]->getPosition(), 10.5f)) << "the hand shows where";
  up(centre(craft->thumbs[7]));
  // Lets the returned decoration finish its glide, so that hang() can pick it again.
  advance(0.25);
  clearTrace();
  hang(7, 7);
  EXPECT_EQ(craft->outlines[7]->getOpacity(), 255);
  // Higher orders are drawn on top, so decoration 7 at 13 ends up behind the sheet at 14, and
  // decoration 1 at 15 in front of it.
  EXPECT_EQ(craft->outlines[7]->getLocalZOrder(), 13);
  EXPECT_EQ(craft->sheet->getLocalZOrder(), 14);
  EXPECT_EQ(craft->outlines[1]->getLocalZOrder(), 15);
  EXPECT_EQ(craft->turn_marker->getTag(), Tree_Making_2::kFinished);
  // Like the turn counter, this one stands one past the last, at 8 for seven decorations.
  EXPECT_EQ(craft->decorations_placed, 8);
  // The popup must still be closed after 0.9 s and open after 0.15 s more, which holds the ending
  // to about one second after the last drop.
  advance(0.9);
  EXPECT_FALSE(Level_ComplatePopUp::isOpen());
  advance(0.15);
  EXPECT_TRUE(played("ending particle.ogg"));
  EXPECT_TRUE(Level_ComplatePopUp::isOpen());
  tapNextOnLevelComplete(Tree_Making_2_setting);
  EXPECT_FALSE(isTreeMakingOpen);
  advance(1.1);
  EXPECT_EQ(stackClasses(), "ChristmasLibraryView");
}

// --- keys ---------------------------------------------------------------------------------------

TEST_F(CraftTwoTest, ItsOwnBackKeyDoesNothingAndTheExitPopupsYesReturnsToTheChooser) {
  ASSERT_NE(open(), nullptr);
  backKey();
  EXPECT_EQ(stackClasses(), "Tree_Making_2");
  EXPECT_FALSE(isExitPopupVisible);
  advance(5.1);
  // Leaving through the popup leads to the chooser, whereas Next on the completed level leads to
  // the library.
  leaveWithYes(Tree_Making_2_setting);
  advance(1.1);
  EXPECT_EQ(stackClasses(), "TreeMakingSelection");
}

}  // namespace
