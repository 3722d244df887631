// The Christmas bus's tyre repair: the nineteen steps across the jack board and the tube board with
// real touches, the busy guards (the handle's 1.0 s, the wrench's 1.7 s, the tube's 1.0 s, the
// tube board's 1.5 s arrival and each press's 0.8 s), the pump ticks (12 for the tube, 6 for the
// tyre, paused by sliding off or lifting), the tyre's 5 units a move, the tray nuts in any order and
// a nut dropped short, the hands that never show, and the popup popping 2 s after the jack is down.
// Mended: the fourth nut off reads no fifth wrench spot.
#include <string>
#include <vector>

#include "christmas/bus/Chrm_BusTyreRepair.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Popup = Chrm_BusTyreRepair;

// Layer points shared by the tests. Some are where a sprite rests, others where a finger presses
// or lets go, so moving a sprite in the popup can mean changing both the point here and the
// positions the tests expect.
const Vec2 kJackHome(772, 199), kJackPlaced(670, 285), kWrenchAtNut(540, 460);
const Vec2 kRim(512, 430), kAside(825, 284), kPumpArea(679, 361), kTubInTub(521, 445), kBubbles(501, 294);
const Vec2 kPatch(415, 394), kTubeSide(425, 417), kNutDrop(551, 377);
// Index 0 is an empty filler, so kTray[i] pairs with tray_nuts[i], which is numbered from 1.
const Vec2 kTray[Popup::kNuts + 1] = {{}, {825, 203}, {829, 242}, {772, 234}, {770, 193}};

// Gives "" for a null sprite or one without a texture, so a missing picture shows up as a failed
// comparison and not as a crash.
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// Drives one open popup through real touches. play() holds the normal course of each step; a test
// that needs to look inside a step replaces that play() call with its own touches and must then
// leave the same waits.
class TyreRepairTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    popup = openPopup<Popup>(Popup::createScene());
    ASSERT_NE(popup, nullptr);
  }

  // Hands are numbered from 1. Number 1 is the one that points at things to touch, so it is the
  // default.
  Hand_Indication* hand(int k = 1) const { return hnd_BusTyreRepair[k]; }
  // The wrench moves from nut to nut and is turned (-70 degrees when tightening), so its touch
  // point is taken from the bounding box as it is now and not from a fixed point.
  Vec2 boxCentre(const Sprite* s) const {
    const Rect b = s->getBoundingBox();
    return Vec2(b.getMidX(), b.getMidY());
  }
  // The 1.05 s wait outlasts the handle's 1.0 s guard; with less, the next pull would be ignored
  // and the count of three would fall short.
  void pull() {
    tapAt(kJackPlaced);
    advance(1.05);
  }
  // Waits 1.75 s, just past the wrench's 1.7 s guard, so that turns made in a row all count.
  void turnWrench(Vec2 at) {
    tapAt(at);
    advance(1.75);
  }
  // Moves until the drag in progress ends (or `most` moves).
  int slide(Vec2 at, int most = 60) {
    // The finger can stay on one point because the tyre advances by the number of moves, not by
    // the distance. The limit ends the loop if the drag never finishes, and the result is 0 when
    // the press starts no drag.
    down(at);
    int moves = 0;
    while (popup->jack_drag && moves < most) {
      move(at);
      ++moves;
    }
    up(at);
    return moves;
  }
  // As with pull(), 1.05 s clears the tube's 1.0 s guard after each tap.
  void tapTube(Vec2 at, int times) {
    for (int i = 0; i < times; ++i) {
      tapAt(at);
      advance(1.05);
    }
  }
  // Takes one nut from its tray place to tight: the drag puts it on, and three turns finish it.
  // The wrench's box is read anew for each turn.
  void nutOn(int i) {
    dragLayer(kTray[i], kNutDrop, 6);
    for (int t = 0; t < 3; ++t) turnWrench(boxCentre(popup->wrench));
  }

  // Plays steps 1..last with real touches, each one as the child would.
  void playTo(int last) {
    // Each step starts from the state the one before it left, so the steps run in order from 1 and
    // none can be skipped.
    for (int step = 1; step <= last; ++step) play(step);
  }
  // Each case ends with the waits its animations and guards need, so that the following step can
  // begin at once.
  void play(int step) {
    switch (step) {
      case 1:
        dragLayer(kJackHome, Vec2(619, 326), 3);
        break;
      case 2:
        for (int i = 0; i < 3; ++i) pull();
        advance(0.5);  // the wrench comes in
        break;
      case 3:
        dragLayer(Vec2(850, 300), Vec2(554, 383), 4);
        break;
      case 4:
        // Four nuts at three turns each make 12. The same touch point serves all four, although
        // the wrench shifts a little between nuts.
        for (int t = 0; t < 12; ++t) turnWrench(kWrenchAtNut);
        break;
      case 5:
        slide(popup->tyre->getPosition());
        // The board takes 1.0 s to arrive and its guard lasts 1.5 s, so 2.6 s leaves 0.1 s to
        // spare.
        advance(2.6);  // the tube board is in and its 1.5 s guard is over
        break;
      case 6:
        dragLayer(kRim, kAside - Vec2(0, 50), 6);
        break;
      case 7:
        tapTube(kRim, 4);
        advance(1.5);  // the pump comes in
        break;
      case 8:
        down(kPumpArea);
        // One unbroken hold, long enough for the tube's twelve ticks; lifting earlier would only
        // pause the count.
        advance(5.3);
        up(kPumpArea);
        advance(4.1);  // the tube moves into the tub
        break;
      case 9:
        down(kTubInTub);
        // The point swings one unit left and right while the tube turns: 101 moves leave it at a
        // rotation of -101, so the number of moves matters and the path does not.
        for (int m = 0; m < 101; ++m) move(kTubInTub + Vec2(float(m % 2), 0));
        up(kTubInTub);
        break;
      case 10:
        tapAt(kBubbles);
        advance(1.6);  // the patch pack comes in
        break;
      case 11:
        dragLayer(kAside, kPatch, 6);
        break;
      case 12:
        // This first tap only makes the patch ready to press and starts no guard. The three
        // presses in the loop follow it, each with 0.85 s to outlast the 0.8 s hold on touches.
        tapAt(kPatch);
        for (int i = 0; i < 3; ++i) {
          tapAt(kPatch);
          advance(0.85);
        }
        advance(0.3);  // the tube fades in
        break;
      case 13:
        // The first fold is tapped beside the rim and the other three on it. Together they take
        // tube_count from 5 down to 1.
        tapTube(kTubeSide, 1);
        tapTube(kRim, 3);
        advance(0.5);  // the rim comes back
        break;
      case 14:
        dragLayer(kAside, kRim - Vec2(0, 50), 6);
        advance(1.6);  // the pump comes back
        break;
      case 15:
        down(kPumpArea);
        // The tyre needs 6 ticks where the tube needed 12, hence the shorter hold.
        advance(2.9);
        up(kPumpArea);
        advance(1.6);  // the jack board is back
        break;
      case 16:
        slide(popup->tyre->getPosition());
        break;
      case 17:  // each nut dragged on (17) and tightened (18), four times
        for (int i = 1; i <= Popup::kNuts; ++i) nutOn(i);
        break;
      // Nothing is left to do, since case 17 tightens each nut as it goes on. The empty case keeps
      // the numbering whole, but playTo(17) already ends with step 18 done.
      case 18:
        break;
      case 19:
        for (int i = 0; i < 3; ++i) pull();
        break;
      default:
        break;
    }
  }
  // Starts at 2 because hand 1 is in use. All three sprites of a hand are checked, as one left
  // behind would still be seen.
  void expectSpareHandsHidden() {
    for (int k = 2; k <= Popup::kHands; ++k) {
      EXPECT_TRUE(near(hand(k)->hand_sprite->getPosition(), Hand_Indication::kParking)) << k;
      EXPECT_TRUE(near(hand(k)->arrow_sprite->getPosition(), Hand_Indication::kParking)) << k;
      EXPECT_TRUE(near(hand(k)->ring_1->getPosition(), Hand_Indication::kParking)) << k;
    }
  }

  Popup* popup = nullptr;
};

TEST_F(TyreRepairTest, AFreshPopupShowsTheJackBoardWithTheTubeBoardAway) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(Chrm_BusTyreRepair_Setting, nullptr);
  EXPECT_EQ(Chrm_BusTyreRepair_Setting->getLocalZOrder(), 1000);
  for (int k = 1; k <= Popup::kHands; ++k) {
    ASSERT_NE(hand(k), nullptr);
    EXPECT_EQ(hand(k)->getLocalZOrder(), 500);
  }
  // The slot after the last hand stays null, so no more hands are made than kHands.
  EXPECT_EQ(hnd_BusTyreRepair[6], nullptr);
  EXPECT_EQ(popup->nut_index, 1);
  EXPECT_EQ(popup->air_count, 1);
  EXPECT_EQ(popup->jack->getTag(), Popup::kStart);
  EXPECT_EQ(popup->wrench->getTag(), Popup::kStart);
  EXPECT_EQ(popup->tyre->getTag(), 0);
  EXPECT_TRUE(near(popup->wrench->getPosition(), Vec2(1512, 430)));
  EXPECT_TRUE(near(popup->jack_board->getPosition(), Vec2::ZERO));
  EXPECT_EQ(popup->jack_board->getLocalZOrder(), 200);
  EXPECT_TRUE(near(popup->tube_board->getPosition(), Vec2(2048, 0)));
  // The expected scale is a product of two factors (1.44), so it is compared with a small
  // tolerance.
  EXPECT_NEAR(popup->jack_target->getScaleY(), 1.8f * 0.8f, 1e-5f);
  EXPECT_EQ(popup->drag_image->getLocalZOrder(), 15);
  EXPECT_FALSE(popup->drag_image->isVisible());
  for (int i = 1; i <= Popup::kNuts; ++i) EXPECT_TRUE(near(popup->tray_nuts[i]->getPosition(), kTray[i]));
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), kJackHome));
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f);
}

// One popup is carried through the whole repair with checks between the steps, so an early failure
// usually brings later ones with it; read the first one first.
TEST_F(TyreRepairTest, TheNineteenStepsPlayAcrossBothBoardsAndThePopupPops) {
  play(1);
  EXPECT_EQ(popup->jack->getTag(), Popup::kJackPulls);
  EXPECT_TRUE(popup->placed_jack->isVisible());
  EXPECT_FALSE(popup->jack->isVisible());
  EXPECT_TRUE(near(popup->drag_image->getPosition(), Popup::kParking));
  play(2);
  EXPECT_EQ(popup->jack->getTag(), Popup::kJackUp);
  EXPECT_TRUE(near(popup->lift_piece->getPosition(), Vec2(70, 150)));
  EXPECT_TRUE(near(popup->wrench->getPosition(), Vec2(865, 284)));
  EXPECT_TRUE(popup->arrow->isFlippedX());
  play(3);
  EXPECT_EQ(popup->wrench->getTag(), Popup::kWrenchTurns);
  EXPECT_TRUE(near(popup->wrench->getPosition(), Vec2(549, 452)));
  EXPECT_TRUE(popup->loose_nut->isVisible());
  play(4);
  // One past the last nut: loosening counts from 1 and moves on after each freed nut. Tightening
  // later counts from 0 up to 4.
  EXPECT_EQ(popup->nut_index, 5);
  EXPECT_EQ(popup->tyre->getTag(), Popup::kTyreOff);
  for (int i = 1; i <= Popup::kNuts; ++i) EXPECT_TRUE(popup->tray_nuts[i]->isVisible());
  // Saved before the slide because the slide changes it. 31 moves of 5 units carry the tyre 155 to
  // the right.
  const Vec2 tyreBefore = popup->tyre->getPosition();
  const int moves = slide(tyreBefore);
  EXPECT_EQ(moves, 31) << "5 units a move until the tyre meets the drop area";
  EXPECT_TRUE(near(popup->tyre->getPosition(), tyreBefore + Vec2(5.f * float(moves), 0)));
  EXPECT_EQ(popup->tyre->getLocalZOrder(), 2);
  // Step 5 is played by hand here, its 2.6 s split into 1.6 and 1.0, to look at the boards after
  // the swap and before touches are taken again.
  advance(1.6);
  EXPECT_TRUE(popup->tube_board_shown);
  EXPECT_TRUE(near(popup->jack_board->getPosition(), Vec2(2048, 0)));
  EXPECT_TRUE(near(popup->tube_board->getPosition(), Vec2::ZERO));
  for (int i = 1; i <= Popup::kNuts; ++i) EXPECT_FALSE(popup->tray_nuts[i]->isVisible());
  advance(1.0);
  play(6);
  EXPECT_EQ(popup->wheel_rim->getTag(), Popup::kRimOff);
  EXPECT_EQ(popup->tube->getTag(), Popup::kTubeOut);
  play(7);
  EXPECT_EQ(popup->tube->getTag(), Popup::kTubeAside);
  EXPECT_EQ(popup->pump->getTag(), Popup::kPumpReady);
  play(8);
  EXPECT_EQ(popup->air_count, 5);
  EXPECT_EQ(popup->pump_frame, 6);
  EXPECT_EQ(popup->tube->getTag(), Popup::kTubeTurns);
  EXPECT_GT(popup->turn_arrow->getNumberOfRunningActions(), 0u) << "the turn arrow blinks";
  play(9);
  EXPECT_EQ(popup->tube->getTag(), Popup::kTubeBubbles);
  EXPECT_FLOAT_EQ(popup->tube->getRotation(), -101);
  play(10);
  EXPECT_EQ(popup->tube->getTag(), Popup::kTubeFound);
  EXPECT_TRUE(near(popup->tap_area->getPosition(), Popup::kParking));
  play(11);
  EXPECT_EQ(popup->patch_pack->getTag(), Popup::kPackPlaced);
  EXPECT_EQ(popup->patch->getTag(), Popup::kPatchTap);
  play(12);
  EXPECT_EQ(popup->patch->getTag(), Popup::kPatchDone);
  EXPECT_EQ(textureName(popup->patch_spot), "Chrm_BV_SetPnchr2.png");
  EXPECT_EQ(popup->tube->getTag(), Popup::kTubeFolds);
  EXPECT_EQ(popup->tube_count, 5);
  play(13);
  EXPECT_EQ(popup->tube->getTag(), Popup::kTubeIn);
  EXPECT_EQ(popup->tube_count, 1);
  EXPECT_EQ(popup->wheel_rim->getTag(), Popup::kRimBack);
  play(14);
  EXPECT_EQ(popup->wheel_rim->getTag(), Popup::kRimOn);
  EXPECT_EQ(popup->air_count, 1);
  play(15);
  EXPECT_EQ(textureName(popup->punctured_tyre), "Chrm_BV_tyrePDone.png");
  EXPECT_EQ(popup->tyre->getTag(), Popup::kTyreOn);
  EXPECT_EQ(textureName(popup->tyre), "Chrm_BV_Tyre.png");
  EXPECT_FALSE(popup->tube_board_shown);
  EXPECT_TRUE(near(popup->jack_board->getPosition(), Vec2::ZERO));
  EXPECT_EQ(popup->nut_index, 0);
  play(16);
  EXPECT_EQ(popup->tyre->getTag(), Popup::kTyreBack);
  EXPECT_TRUE(near(popup->tyre->getPosition(), Vec2(474, 415)));
  EXPECT_TRUE(popup->nuts_ready);
  play(17);  // with 18: each nut dragged on and tightened
  EXPECT_EQ(popup->nut_index, 4);
  EXPECT_EQ(popup->tyre->getTag(), Popup::kNutsTight);
  EXPECT_EQ(popup->jack->getTag(), Popup::kJackLowering);
  EXPECT_TRUE(near(popup->wrench->getPosition(), Popup::kAside));
  EXPECT_FALSE(popup->arrow->isFlippedX());
  EXPECT_FALSE(popup->arrow->isFlippedY());
  expectSpareHandsHidden();
  // Only two of the three pulls use the helper. The last is a bare tap, because pull() would use
  // up 1.05 s of the 2 s that are timed below.
  pull();
  pull();
  tapAt(kJackPlaced);
  // The tag is the same one the jack carried after being raised in step 2, although it is now
  // down.
  EXPECT_EQ(popup->jack->getTag(), Popup::kJackUp);
  EXPECT_TRUE(popup->jack->isVisible());
  EXPECT_FALSE(popup->placed_jack->isVisible());
  EXPECT_EQ(runningClass(), "Chrm_BusTyreRepair");
  // 1.9 s is just short of the pop and the further 0.2 s just past it, which pins the delay
  // between the two.
  advance(1.9);
  EXPECT_EQ(runningClass(), "Chrm_BusTyreRepair");
  advance(0.2);
  EXPECT_EQ(stackClasses(), "Scene") << "the popup popped 2 s after the jack was down";
}

// Each guard is tried on both sides of its limit: a tap just before it must change nothing, and
// one after it must count.
TEST_F(TyreRepairTest, AJackOrWrenchStillMovingRefusesTheNextTap) {
  play(1);
  tapAt(kJackPlaced);
  EXPECT_EQ(popup->handle_count, 1);
  EXPECT_EQ(textureName(popup->handle), "Chrm_BV_Pmachin4.png");
  advance(0.9);
  tapAt(kJackPlaced);
  EXPECT_EQ(popup->handle_count, 1) << "the handle's 1.0 s";
  // Brings the wait to the full 1.0 s, when the handle's resting picture is back and the next pull
  // is taken.
  advance(0.1);
  EXPECT_EQ(textureName(popup->handle), "Chrm_BV_Pmachin3.png");
  tapAt(kJackPlaced);
  EXPECT_EQ(popup->handle_count, 2);
  advance(1.05);
  pull();
  advance(0.5);
  play(3);
  tapAt(kWrenchAtNut);
  advance(1.6);
  tapAt(kWrenchAtNut);
  // By now 1.75 s have passed since the first turn, so a second accepted turn would have had time
  // to begin; the count of 1 shows the early tap was dropped and not queued.
  advance(0.15);
  EXPECT_EQ(popup->turn_count, 1) << "the wrench's 1.7 s";
  tapAt(kWrenchAtNut);
  advance(1.75);
  EXPECT_EQ(popup->turn_count, 2);
  turnWrench(kWrenchAtNut);
  EXPECT_EQ(popup->turn_count, 0);
  EXPECT_EQ(popup->nut_index, 2) << "three turns free a nut";
  EXPECT_TRUE(popup->tray_nuts[1]->isVisible());
  EXPECT_TRUE(near(popup->wrench->getPosition(), Vec2(557, 452)));
  EXPECT_TRUE(near(popup->loose_nut->getPosition(), Vec2(540, 440)));
}

TEST_F(TyreRepairTest, TheFourthNutOffSendsWrenchAndNutAsideWithoutAFifthSpot) {
  playTo(3);
  // Nine turns free three nuts and two more work on the fourth, so the next turn is the one that
  // frees it.
  for (int t = 0; t < 11; ++t) turnWrench(kWrenchAtNut);
  EXPECT_EQ(popup->nut_index, 4);
  EXPECT_TRUE(near(popup->wrench->getPosition(), Vec2(554 + 10, 418)));
  turnWrench(kWrenchAtNut);
  EXPECT_EQ(popup->nut_index, 5);
  EXPECT_TRUE(near(popup->wrench->getPosition(), Popup::kAside));
  EXPECT_TRUE(near(popup->loose_nut->getPosition(), Popup::kAside));
  EXPECT_EQ(popup->tyre->getTag(), Popup::kTyreOff);
  EXPECT_FALSE(popup->arrow->isVisible());
  EXPECT_TRUE(near(popup->jack_target->getPosition(), Vec2(716, 396)));
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Vec2(492, 424)));
}

// Covers both directions: off in step 5, then back on in step 16, where the tyre moves left.
TEST_F(TyreRepairTest, TheTyreSlidesFiveAMoveAndBackOnItSnapsAt474) {
  playTo(4);
  // The finger's way does not matter: each move is 5 units to the right.
  down(popup->tyre->getPosition());
  // One move far to the left and one far to the right both add 5, taking the tyre from 474 to 484.
  move(Vec2(100, 100));
  move(Vec2(900, 700));
  EXPECT_TRUE(near(popup->tyre->getPosition(), Vec2(484, 415)));
  up(Vec2(900, 700));
  EXPECT_TRUE(near(popup->tyre->getPosition(), Vec2(484, 415))) << "it stays where it is";
  slide(popup->tyre->getPosition());
  advance(2.6);
  // Resumes at 6, since the slide and the wait above stand in for step 5.
  for (int step = 6; step <= 15; ++step) play(step);
  ASSERT_EQ(popup->tyre->getTag(), Popup::kTyreOn);
  const Vec2 start = popup->tyre->getPosition();
  // Released short of the goal: it stays, with no hint; pressed again it goes on.
  down(start);
  // Ten moves of 5 units bring the tyre 50 to the left, still short of its place.
  for (int m = 0; m < 10; ++m) move(start);
  up(start);
  EXPECT_TRUE(near(popup->tyre->getPosition(), start - Vec2(50, 0)));
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Hand_Indication::kParking));
  const int moves = slide(popup->tyre->getPosition());
  EXPECT_TRUE(near(popup->tyre->getPosition(), Vec2(474, 415)));
  // Whole moves only: a gap of 107 would give 21, with the last 2 units covered by the snap to
  // 474.
  EXPECT_EQ(moves, int((start.x - 50 - 474) / 5));
}

TEST_F(TyreRepairTest, TrayNutsGoToTheirOwnSpotsInAnyOrderAndAShortDropGoesBack) {
  playTo(16);
  // Short of the drop area: the nut waits parked and its tray place shows it again.
  dragLayer(kTray[3], Vec2(700, 500), 4);
  EXPECT_TRUE(popup->tray_nuts[3]->isVisible());
  EXPECT_TRUE(near(popup->loose_nut->getPosition(), Popup::kParking));
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Vec2(811, 216)));
  // A mixed order shows that the spots follow the nut's own number and not the order in which nuts
  // are taken.
  for (int i : {3, 1, 4, 2}) {
    SCOPED_TRACE(i);
    dragLayer(kTray[i], kNutDrop, 6);
    EXPECT_FALSE(popup->tray_nuts[i]->isVisible());
    EXPECT_TRUE(near(popup->wrench->getPosition(), popup->wrench_spots[i]));
    EXPECT_FLOAT_EQ(popup->wrench->getRotation(), -70);
    EXPECT_TRUE(near(popup->loose_nut->getPosition(), popup->nut_spots[i] + Vec2(10, 0)));
    EXPECT_TRUE(popup->arrow->isFlippedY());
    EXPECT_FALSE(popup->nuts_ready);
    // No other tray nut can be taken until this one is tight.
    const int other = i == 2 ? 3 : 2;
    // For nuts 3, 1 and 4 the other nut is 2, still in the tray. For the last, nut 2, it is 3,
    // which is already on, so there is nothing to try.
    if (popup->tray_nuts[other]->isVisible()) {
      dragLayer(kTray[other], kNutDrop, 2);
      EXPECT_TRUE(popup->tray_nuts[other]->isVisible());
    }
    // The turns are made here and not through nutOn(), which would leave no room for the checks
    // between the drag and the tightening.
    for (int t = 0; t < 3; ++t) turnWrench(boxCentre(popup->wrench));
    EXPECT_TRUE(popup->nuts_ready);
  }
  EXPECT_EQ(popup->tyre->getTag(), Popup::kNutsTight);
  EXPECT_EQ(popup->handle_count, 0);
}

TEST_F(TyreRepairTest, TheTubeBoardHoldsTouchesBackOnArrivalAndTubeTapsASecondApart) {
  playTo(4);
  slide(popup->tyre->getPosition());
  // Both a tap and a drag are tried inside the guard, since beginnings and moves are each held
  // back. The 0.4 s below then takes the time since arrival to 1.6 s.
  advance(1.0 + 1.2);  // the board arrived 1.2 s ago: its 1.5 s guard still runs
  tapAt(kRim);
  dragLayer(kRim, kAside - Vec2(0, 50), 6);
  EXPECT_EQ(popup->wheel_rim->getTag(), Popup::kStart) << "no touch begins or moves";
  advance(0.4);
  play(6);
  ASSERT_EQ(popup->tube->getTag(), Popup::kTubeOut);
  tapAt(kRim);
  advance(0.9);
  tapAt(kRim);
  EXPECT_EQ(popup->tube_count, 1) << "taps closer than 1.0 s are ignored";
  EXPECT_EQ(textureName(popup->tube), "Chrm_BV_tyreTube1.png");
  // 0.9 and 0.15 make 1.05 s since the tap that counted; the ignored tap did not start the second
  // again.
  advance(0.15);
  tapAt(kRim);
  EXPECT_EQ(popup->tube_count, 2);
  EXPECT_EQ(textureName(popup->tube), "Chrm_BV_tyreTube2.png");
}

TEST_F(TyreRepairTest, PumpingTicksOnlyWhileTheFingerStaysOnThePump) {
  playTo(7);
  // Twelve ticks of holding fill the tube; sliding off or lifting pauses, counts kept.
  down(kPumpArea);
  advance(2.0);
  const int air = popup->air_count;
  const int frame = popup->pump_frame;
  EXPECT_GT(air, 1);
  move(kPumpArea + Vec2(2, 2));  // still on the pump area
  EXPECT_TRUE(popup->pumping());
  move(Vec2(300, 650));  // off it
  EXPECT_FALSE(popup->pumping());
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Vec2(679, 564)));
  // As long as the first hold, which did raise the count, so unchanged numbers mean the pump
  // really is paused.
  advance(2.0);
  EXPECT_EQ(popup->air_count, air);
  EXPECT_EQ(popup->pump_frame, frame);
  up(Vec2(300, 650));
  // A press while a pump frame plays is refused; once it has played the count goes on.
  down(kPumpArea);
  EXPECT_TRUE(popup->pumping());
  // Steps frame by frame until a pump frame is caught playing, at most 30 times so that a pump
  // that never starts fails the check below and does not hang the test.
  for (int f = 0; f < 30 && popup->pump->getNumberOfRunningActions() == 0; ++f) tick();
  ASSERT_GT(popup->pump->getNumberOfRunningActions(), 0u);
  // Lifting stops the ticks but not the frame already playing, and that is what refuses the next
  // press.
  up(kPumpArea);
  down(kPumpArea);
  EXPECT_FALSE(popup->pumping()) << "a frame still plays";
  up(kPumpArea);
  advance(0.25);
  down(kPumpArea);
  advance(5.0);
  // The finger is still down here, so it is the full count that ended the pumping and parked both
  // areas.
  EXPECT_EQ(popup->air_count, 5);
  EXPECT_FALSE(popup->pumping());
  EXPECT_TRUE(near(popup->pump_area->getPosition(), Popup::kParking));
  EXPECT_TRUE(near(popup->tube_target->getPosition(), Popup::kParking));
  up(kPumpArea);
}

TEST_F(TyreRepairTest, APressHoldsTouchesBackFor08sButAnEndingTouchIsStillHandled) {
  playTo(11);
  tapAt(kPatch);
  ASSERT_EQ(popup->patch->getTag(), Popup::kPatchPress);
  // The first real press: it starts the 0.8 s guard that the taps below are measured against.
  tapAt(kPatch);
  EXPECT_EQ(popup->tube_count, 1);
  EXPECT_TRUE(popup->sponge_sound);
  advance(0.7);
  tapAt(kPatch);
  EXPECT_EQ(popup->tube_count, 1) << "0.8 s after a press no touch begins";
  advance(0.15);
  EXPECT_FALSE(popup->sponge_sound);
  tapAt(kPatch);
  EXPECT_EQ(popup->tube_count, 2);
  advance(0.85);
  tapAt(kPatch);
  EXPECT_EQ(popup->patch->getTag(), Popup::kPatchDone) << "three presses";

  // A touch that ends while the guard runs is still handled: the pump held in step 15, then the
  // guard run over it, then the finger lifted.
  Popup* p = popup;
  // Covers what step 12 would have waited after its last press, 0.85 s and 0.3 s, so that step 13
  // finds the tube faded in.
  advance(1.2);
  for (int step = 13; step <= 14; ++step) play(step);
  down(kPumpArea);
  ASSERT_TRUE(p->pumping());
  // A running action on dim is what holds touches back, so the guard can be started by hand in the
  // middle of a hold.
  p->dim->runAction(DelayTime::create(1.0f));
  move(Vec2(300, 650));
  EXPECT_TRUE(p->pumping()) << "moves wait for the guard";
  // If the guard also swallowed the lift, the pump would go on with no finger on it.
  up(Vec2(300, 650));
  EXPECT_FALSE(p->pumping());
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Vec2(679, 564)));
}

}  // namespace
