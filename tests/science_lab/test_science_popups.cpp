// The science lab's number board and battery popups, each pushed over an empty scene and played
// with real touches in its own squeezed points (64 x 64 placeholders): their set-up and flags, the
// hint (on the number board it reaches the eighth piece too; on the battery it starts at the right
// slot, where part 1 is offered), a piece or part only ever taken by its own slot or place, the
// glide home and what may be caught during it, the pairs offered two by two, the praise after the
// third and sixth placements, the switch, the done button and the pop that hands the lab back.
#include <string>
#include <vector>

#include "christmas/science_lab/Christmas_BetteryView.h"
#include "christmas/science_lab/Christmas_BoardNumber.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "science_lab_test.h"

using namespace qb;

namespace {

// --- the number board ----------------------------------------------------------------------------

class BoardNumberTest : public ScienceLabTest {
 protected:
  using Popup = Christmas_BoardNumber;
  // The base set-up runs first because openPopup needs its stage. how_open gets its value before
  // the popup exists, so the later check that it is still 2 covers the popup's own set-up as well.
  void SetUp() override {
    ScienceLabTest::SetUp();
    how_open = 2;  // as the lab leaves it
    board = openPopup<Popup>(Popup::createScene());
    ASSERT_NE(board, nullptr);
  }
  Vec2 slot(int n) const { return board->slots[n]->getPosition(); }
  // A piece sits 50 above the finger.
  void place(int n) { dragLayer(board->home_places[n], slot(n) - Vec2(0, 50)); }
  // Goes through the global at every call, so a test gets null instead of a stale sprite when no
  // hint exists.
  Sprite* hand() const { return hnd_BoardView ? hnd_BoardView->hand_sprite : nullptr; }
  Popup* board = nullptr;
};

TEST_F(BoardNumberTest, SetsItsFlagsAndLaysTheEightPiecesBelowTheirFaintSlots) {
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 2);
  ASSERT_NE(stn_Christ_BoardNmber, nullptr);
  ASSERT_NE(hnd_BoardView, nullptr);
  EXPECT_EQ(stn_Christ_BoardNmber->getLocalZOrder(), 110);
  EXPECT_EQ(hnd_BoardView->getLocalZOrder(), 99);
  EXPECT_FLOAT_EQ(board->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(board->getScaleY(), 1.0f);
  // With the anchor at half the width, the 0.8 squeeze in x closes in evenly from both sides. The
  // y scale stays 1, so heights are unchanged.
  EXPECT_TRUE(near(board->getAnchorPoint(), Vec2(0.5f, 1.0f)));
  // Entry 0 is a filler, so that homes[n] belongs to piece n; pieces, slots and home_places are
  // likewise counted from 1.
  const Vec2 homes[] = {{}, {426, 215}, {604, 220}, {425, 355}, {591, 352},
                        {292, 234}, {291, 368}, {773, 220}, {766, 359}};
  for (int n = 1; n <= Popup::kPieces; ++n) {
    EXPECT_TRUE(near(board->pieces[n]->getPosition(), homes[n])) << n;
    EXPECT_EQ(board->slots[n]->getOpacity(), 120) << n;
    EXPECT_EQ(board->pieces[n]->getLocalZOrder(), 0) << n;
    EXPECT_EQ(picture(board->pieces[n]), "Chrm_SV_NPItem" + std::to_string(n) + ".png");
  }
  EXPECT_TRUE(near(slot(8), Vec2(789, 505)));
  advance(1.6);
  EXPECT_TRUE(near(hand()->getPosition(), homes[1])) << "the hint starts at piece 1";
}

// Follows one piece through its three z-orders: 2 in the hand, 0 at home or gliding there, 1 once
// placed. A held piece is therefore drawn above placed ones, and those above the waiting ones.
TEST_F(BoardNumberTest, APieceOverAnotherSlotGlidesHomeAndCannotBeCaughtOnItsWay) {
  down(board->home_places[2]);
  EXPECT_TRUE(board->dragging);
  EXPECT_EQ(board->pieces[2]->getLocalZOrder(), 2);
  EXPECT_TRUE(played("tap button.mp3"));
  // The finger is 50 below slot 1, which puts piece 2 exactly on it. Distance cannot be the reason
  // for the refusal, just the number.
  move(slot(1) - Vec2(0, 50));  // piece 2 over slot 1
  EXPECT_NE(board->pieces[2]->getTag(), Popup::kPlaced);
  up(slot(1) - Vec2(0, 50));
  EXPECT_FALSE(board->dragging);
  EXPECT_EQ(board->pieces[2]->getLocalZOrder(), 0);
  advance(0.1);
  // The position is read in mid-glide and pressed at once, so the press lands on the piece itself.
  // A refusal then comes from the glide and not from a miss.
  const Vec2 gliding = board->pieces[2]->getPosition();
  down(gliding);
  EXPECT_FALSE(board->dragging) << "still gliding";
  up(gliding);
  // With the 0.1 s above this makes at least 0.5 s, enough for the glide to end. Arriving home
  // also shows that the refused press did not stop it.
  advance(0.4);
  EXPECT_TRUE(near(board->pieces[2]->getPosition(), board->home_places[2]));

  place(2);
  EXPECT_EQ(board->pieces[2]->getTag(), Popup::kPlaced);
  EXPECT_TRUE(near(board->pieces[2]->getPosition(), slot(2)));
  EXPECT_EQ(board->pieces[2]->getLocalZOrder(), 1);
  // A second is longer than the glide allowed for above, so a piece still in motion cannot explain
  // the refused press.
  advance(1.0);
  down(slot(2));
  EXPECT_FALSE(board->dragging) << "a placed piece stays";
  up(slot(2));
}

// Placing 1 to 7 leaves piece 8 as the sole target. The running action shows that the hand is
// animated there and not just parked.
TEST_F(BoardNumberTest, TheHintReachesTheLastPieceToo) {
  for (int n = 1; n <= 7; ++n) place(n);
  advance(1.6);
  EXPECT_TRUE(near(hand()->getPosition(), board->home_places[8]));
  EXPECT_GT(hand()->getNumberOfRunningActions(), 0u);
}

TEST_F(BoardNumberTest, ThirdAndSixthArePraisedAndThePopupPops1_5sAfterTheEighth) {
  std::vector<int> praisedAfter;
  for (int n = 1; n <= Popup::kPieces; ++n) {
    // Clearing the trace before each placement makes praises() count that placement alone, so
    // praisedAfter holds the exact piece numbers.
    clearTrace();
    place(n);
    if (praises() > 0) praisedAfter.push_back(n);
  }
  EXPECT_EQ(praisedAfter, (std::vector<int>{3, 6}));
  // The count is back at 0 after eight placements, so it cannot be read as a running total here.
  EXPECT_EQ(board->placed_count, 0);
  // The two waits bracket the pop: still running at about 1.3 s, gone by about 1.6 s.
  advance(1.3);
  EXPECT_EQ(runningClass(), "Christmas_BoardNumber");
  advance(0.3);
  EXPECT_NE(runningClass(), "Christmas_BoardNumber");
}

// --- the battery ---------------------------------------------------------------------------------

class BatteryTest : public ScienceLabTest {
 protected:
  using Popup = Christmas_BetteryView;
  void SetUp() override {
    ScienceLabTest::SetUp();
    battery = openPopup<Popup>(Popup::createScene());
    ASSERT_NE(battery, nullptr);
  }
  Vec2 place(int k) const { return battery->places[k]->getPosition(); }
  // A part sits 50 above the finger.
  void fit(int k) { dragLayer(battery->slotOf(k), place(k) - Vec2(0, 50)); }
  // 2.1 s covers the 1.5 s before the pair appears and its growth to full size. Tests that drag a
  // part call this first, since parts start at scale 0.
  void offerFirstPair() { advance(2.1); }
  Sprite* hand() const { return hnd_BetteryView ? hnd_BetteryView->hand_sprite : nullptr; }
  Popup* battery = nullptr;
};

TEST_F(BatteryTest, OffersTheFirstPairAfterOneAndAHalfSecondsWithTheHintFromTheRightSlot) {
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(stn_Christ_Bettry, nullptr);
  EXPECT_EQ(stn_Christ_Bettry->getLocalZOrder(), 110);
  EXPECT_EQ(hnd_BetteryView->getLocalZOrder(), 99);
  EXPECT_FLOAT_EQ(battery->getScaleX(), 0.8f);
  for (int k = 1; k <= Popup::kParts; ++k) {
    EXPECT_FLOAT_EQ(battery->parts[k]->getScaleX(), 0) << k;
    // Odd parts share the right slot and even parts the left: part 1 is at x 666, part 2 at 371,
    // part 3 at 666 again. Sharing two slots is why later parts must stay at scale 0 until their
    // turn.
    EXPECT_TRUE(near(battery->parts[k]->getPosition(), k % 2 ? Vec2(666, 238) : Vec2(371, 238))) << k;
  }
  EXPECT_EQ(battery->done_button->getOpacity(), Popup::kDoneWaiting);
  EXPECT_EQ(battery->done_button->getLocalZOrder(), 10);
  // Part 1 waits in the right slot, and that is where the hint starts.
  EXPECT_TRUE(near(hand()->getPosition(), Vec2(666, 238)));
  advance(1.1);
  EXPECT_FLOAT_EQ(battery->done_button->getScaleX(), 1);
  // Now 1.4 s in, just short of the offer; the next wait brings it to 2.1 s, when parts 1 and 2
  // are full size and part 3 is still hidden.
  advance(0.3);
  EXPECT_FLOAT_EQ(battery->parts[1]->getScaleX(), 0);
  advance(0.7);
  EXPECT_FLOAT_EQ(battery->parts[1]->getScaleX(), 1);
  EXPECT_FLOAT_EQ(battery->parts[2]->getScaleX(), 1);
  EXPECT_FLOAT_EQ(battery->parts[3]->getScaleX(), 0);
  EXPECT_EQ(battery->parts_offered, 2);
}

TEST_F(BatteryTest, OnlyItsOwnPlaceTakesAPartAndTheNextPairWaitsForBoth) {
  offerFirstPair();
  // Part 1 over part 8's place: glides back to the right slot.
  dragLayer(battery->slotOf(1), place(8) - Vec2(0, 50));
  EXPECT_EQ(battery->parts_placed, 0);
  advance(0.4);
  EXPECT_TRUE(near(battery->parts[1]->getPosition(), Vec2(666, 238)));
  EXPECT_EQ(battery->parts[1]->getLocalZOrder(), 0);

  fit(1);
  EXPECT_EQ(battery->parts_placed, 1);
  // A fitted part is shown by its place, which takes on the part's picture, while the dragged
  // sprite itself moves off to kParking.
  EXPECT_EQ(picture(battery->places[1]), "Chrm_Btry_ItemSet1.png");
  EXPECT_TRUE(near(battery->parts[1]->getPosition(), Popup::kParking));
  // Longer than the 0.6 s in which a new pair grows below, so scale 0 means that part 3 has not
  // been offered, not that it is late.
  advance(1.0);
  EXPECT_FLOAT_EQ(battery->parts[3]->getScaleX(), 0) << "part 2 is still in its slot";
  EXPECT_FLOAT_EQ(battery->parts[2]->getScaleX(), 1);
  fit(2);
  advance(0.6);
  EXPECT_FLOAT_EQ(battery->parts[3]->getScaleX(), 1);
  EXPECT_FLOAT_EQ(battery->parts[4]->getScaleX(), 1);
}

// Unlike a number piece, a battery part may be caught in mid-glide. Placing it must then cancel
// the glide, or the parked sprite would be carried back to its slot.
TEST_F(BatteryTest, APartCaughtOnItsWayBackStaysWhereItIsPlaced) {
  offerFirstPair();
  dragLayer(battery->slotOf(1), Vec2(800, 600));
  advance(0.1);  // gliding back
  const Vec2 gliding = battery->parts[1]->getPosition();
  down(gliding);
  ASSERT_TRUE(battery->dragging);
  move(place(1) - Vec2(0, 50));
  up(place(1) - Vec2(0, 50));
  EXPECT_EQ(battery->parts_placed, 1);
  // Outlasts the 0.4 s a glide is given above, so a leftover one would have shown itself by now.
  advance(0.5);
  EXPECT_TRUE(near(battery->parts[1]->getPosition(), Popup::kParking)) << "the glide does not bring it back";
  // Part 2 is not placed yet, so part 3 has not been offered and the right slot is empty: the
  // press finds nothing to pick up.
  down(battery->slotOf(1));
  EXPECT_FALSE(battery->dragging);
  up(battery->slotOf(1));
  EXPECT_EQ(battery->parts_placed, 1);
}

TEST_F(BatteryTest, EightPartsArmTheSwitchWhichLightsTheBulbAndTheDoneButtonPopsOnce) {
  offerFirstPair();
  // Both early taps must leave their state alone: the switch needs all the parts placed, and the
  // done button needs the switch.
  tapAt(place(Popup::kSwitch));
  EXPECT_NE(battery->places[Popup::kSwitch]->getTag(), Popup::kSwitchOn) << "not armed yet";
  tapAt(battery->done_button->getPosition());
  EXPECT_EQ(battery->done_button->getOpacity(), Popup::kDoneWaiting);

  std::vector<int> praisedAfter;
  for (int k = 1; k <= Popup::kParts; ++k) {
    clearTrace();
    fit(k);
    if (praises() > 0) praisedAfter.push_back(k);
    // Without this wait the next odd part would still be at scale 0 when its drag begins.
    if (k % 2 == 0) advance(0.6);  // the next pair grows in
  }
  EXPECT_EQ(praisedAfter, (std::vector<int>{3, 6}));
  EXPECT_EQ(picture(battery->places[8]), "Chrm_Btry_ItemSet8.png");
  // The loop drags nothing to place 9, so its picture has to come as a result of the other
  // placements.
  EXPECT_EQ(picture(battery->places[9]), "Chrm_Btry_ItemSet9.png");
  EXPECT_TRUE(battery->places[9]->isVisible());
  EXPECT_EQ(battery->places[Popup::kSwitch]->getTag(), Popup::kSwitchArmed);
  EXPECT_TRUE(near(hand()->getPosition(), place(Popup::kSwitch)));

  // Drops the sounds of the placements, so the single praise counted below belongs to the switch.
  clearTrace();
  tapAt(place(Popup::kSwitch));
  EXPECT_EQ(battery->places[Popup::kSwitch]->getTag(), Popup::kSwitchOn);
  EXPECT_EQ(picture(battery->places[Popup::kSwitch]), "Chrm_Btry_ItemSet7_1.png");
  EXPECT_EQ(picture(battery->places[Popup::kBulb]), "Chrm_Btry_LightOn.png");
  // The button's opacity doubles as its state: kDoneWaiting until the switch is on, then
  // kDoneUsable, and kDoneUsed after its tap.
  EXPECT_EQ(battery->done_button->getOpacity(), Popup::kDoneUsable);
  EXPECT_EQ(praises(), 1);
  advance(0.6);
  EXPECT_GT(battery->done_button->getNumberOfRunningActions(), 0u) << "pulsing";

  tapAt(battery->done_button->getPosition());
  EXPECT_EQ(battery->done_button->getOpacity(), Popup::kDoneUsed);
  tapAt(battery->done_button->getPosition());  // nothing more
  // The popup is still running after 0.7 s and gone after 0.9 s, so the pop comes after a delay
  // and not with the tap.
  advance(0.7);
  EXPECT_EQ(runningClass(), "Christmas_BetteryView");
  advance(0.2);
  EXPECT_NE(runningClass(), "Christmas_BetteryView");
}

}  // namespace
