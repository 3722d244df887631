// The garden (school room 10): the first state, the 17 pieces of litter and the dustbin, the tool
// panel with its lock tints and the input guard, the towel's six spots, the hammer and the pond tool
// with their popups' pushes and report-backs (the popups are closed here by popping their scene;
// their own tests play them), the sponge on the erase layer (the 42nd of 45 probes, the dirt loaded
// once), the swing, the bench and the level-complete popup.
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/float_drift.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/grid.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/garden/Slide_View.h"
#include "rooms/garden/ground_garden_cleaning.h"
#include "rooms/garden/ground_garden_pond_clean.h"

using namespace qb;

namespace {

using Room = ground_garden_cleaning;

// 80 above this finger is (100, 240), inside the mouth's x 67 to 137 and y 223 to 263.
const Vec2 kBinFinger(100, 160);  // a piece held 80 above it meets the bin's mouth (67, 223, 70, 40)
const Vec2 kHammerFinger(100, 300);  // the hammer's head then lies in the crack zone
// The probe lands on (899, 168).
const Vec2 kPondFinger(967, 253);    // the pond tool's probe (-68, -85) then lies on the pond
const Color3B kGrey(120, 120, 120);

// A sprite without a texture gives an empty string, so a comparison fails with a readable message
// and no null pointer is followed.
std::string picture(const Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : std::string(); }

// Plays the room through touches and then reads its members directly. The helpers build on one
// another in the order the tools unlock: litter, towel, hammer, pond tool, sponge. Each one first
// runs the step before it, so a test names just the last step it needs done. A failed assertion
// inside a helper leaves that helper only, and the caller carries on.
class GardenTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
    // The bin's entry takes 0.5 s, and a throw needs the mouth at its resting place.
    advance(0.6);  // the dustbin is in
  }

  // Where tool t's thumb shows in the room once the panel rests (130 left).
  Vec2 thumb(int t) const { return room->panel->getPosition() + room->slots[t]; }
  void throwPiece(int k) { dragLayer(room->trash_homes[k], kBinFinger); }
  // The throws follow each other with no waiting between them. The panel starts 2.0 s after the
  // last one and rests before 2.45 s, so 2.5 s covers both moves.
  void allLitter() {
    for (int k = 1; k <= Room::kTrash; ++k) throwPiece(k);
    advance(2.5);  // the bin has left and the panel is in
  }
  // `moves` moves that keep the towel on spot s (its square from the centre, 60 above the finger).
  void rubSpot(int s, int moves) {
    const Vec2 finger = room->spots[s]->getPosition() - Vec2(0, 60);
    // The finger steps one unit aside and back, so consecutive moves differ in position while the
    // towel stays on the spot. Each move takes 5 from the spot's opacity.
    for (int i = 0; i < moves; ++i) move(finger + Vec2(float(i % 2), 0));
  }
  // One hold cleans all six spots, and the sixth ends the step while the finger is still down. The
  // lift then closes the touch, and the wait lets the next helper pick a tool.
  void towelDone() {
    allLitter();
    down(thumb(Room::kTowel));
    // 48 moves bring a spot from 255 to 15, and the 49th takes it straight to 0 instead of 10.
    for (int s = 1; s <= Room::kSpots; ++s) rubSpot(s, 49);
    up(Vec2(500, 300));
    advance(1.1);  // the input guard
  }
  // Tool t moved to `finger` opens its popup `wait` seconds later, which is popped at once; then its
  // report-back and the input guard.
  void usePopupTool(int t, Vec2 finger, double wait, const std::string& popup) {
    // The panel must be at rest and the tool unlocked, or this touch picks nothing. The move is
    // what triggers the tool; by the time of the lift the hold is already over.
    down(thumb(t));
    move(finger);
    up(finger);
    advance(wait);
    // Checked before the pop: if the popup had not come, popScene would take the room itself off
    // the stack.
    ASSERT_EQ(runningClass(), popup);
    director()->popScene();
    // The report-back is through within 0.2 s and the guard lasts one second, so 1.2 s leaves the
    // panel ready for the next pick.
    advance(1.2);
  }
  // The hammer hits the crack; the slide popup is pushed about 1.5 s later.
  void hammerDone() {
    towelDone();
    usePopupTool(Room::kHammer, kHammerFinger, 1.6, "Slide_View");
  }
  void pondDone() {
    hammerDone();
    usePopupTool(Room::kPondTool, kPondFinger, 0.5, "ground_garden_pond_clean");
  }
  // Down on the sponge, then one move per probe not yet wiped (in order) that puts the contact on
  // it, until `wiped` probes are wiped or the step ends; the finger stays down.
  void sponge(int wiped) {
    // Needs the pond step done, since the sponge is locked until then.
    down(thumb(Room::kSponge));
    // The step's end sets the room's count back to 0, so the count alone would not stop the loop;
    // `holding` does. The cap of 100 ends it if moves stop wiping. One move can wipe several
    // probes, so the count may pass the number asked for.
    for (int guard = 0; guard < 100 && room->holding && room->wiped < wiped; ++guard) {
      // Opacity is the probe's state: 255 is untouched, 0 is wiped. Probes are numbered from 1.
      int i = 1;
      while (i <= Room::kProbes && room->probe(i)->getOpacity() != 255) ++i;
      if (i > Room::kProbes) break;
      // The contact sits 40 above the finger, so this centres it on the probe.
      move(room->probe(i)->getPosition() - Vec2(0, 40));
    }
  }
  // Asks for all 45 probes, but the hold ends at the 42nd and the loop with it. After the wait the
  // swing can be tapped.
  void spongeDone() {
    pondDone();
    sponge(Room::kProbes);
    up(Vec2(500, 300));
    advance(1.2);
  }
  // Counts from the probes' opacities, which outlast the step, whereas `room->wiped` returns to 0
  // when the step ends.
  int wipedProbes() const {
    int n = 0;
    for (int i = 1; i <= Room::kProbes; ++i) n += room->probe(i)->getOpacity() == 0;
    return n;
  }
  // Opacity decides, not visibility, so a partly faded arrow still counts as shown.
  bool arrowShown() const { return ground_garden_hand->arrow_sprite->getOpacity() > 0; }

  // Set in SetUp. It stays usable while a popup is on top, because the room's scene remains
  // beneath it on the stack.
  Room* room = nullptr;
};

// --- the first state -----------------------------------------------------------------------------

TEST_F(GardenTest, AFreshRoomWaitsWithItsPanelOutOfReachAndOnlyTheTowelUnlocked) {
  // Shared globals: 2 and true in a fresh room, 0 and false once the pond popup is up.
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow);
  ASSERT_NE(ground_garden_hand, nullptr);
  ASSERT_NE(ground_garden_setting, nullptr);
  EXPECT_EQ(ground_garden_hand->getLocalZOrder(), 10);
  EXPECT_EQ(ground_garden_setting->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(layer->getScaleX(), 0.8f);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(95, 164))) << "in 0.5 s";
  EXPECT_EQ(room->trash_label->getString(), "17");
  // The panel has three places: -500 before its entry, -130 at rest, and -1000 while a tool is
  // held or after the last step.
  EXPECT_FLOAT_EQ(room->panel->getPositionX(), -500);
  for (int t = 1; t <= Room::kTools; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(room->locked(t), t != Room::kTowel);
    EXPECT_FALSE(room->use_sprites[t]->isVisible());
    EXPECT_EQ(room->use_sprites[t]->getLocalZOrder(), 100);
    EXPECT_TRUE(near(room->thumbs[t]->getPosition(), room->slots[t]));
  }
  EXPECT_EQ(room->spots[Room::kSpots]->getLocalZOrder(), -500) << "the stand's base, hidden behind it";
  EXPECT_TRUE(room->trash[Room::kTrash]->isFlippedX());
  EXPECT_FLOAT_EQ(room->crack_zone->getRotation(), -30);
  EXPECT_FLOAT_EQ(room->tilted_bench->getRotation(), 30);
  // Fatal, because the lines below index into the list. The grid has 9 columns 40 apart and 5 rows
  // 30 apart, so probe 6 would open the second column at (380, 410).
  ASSERT_EQ(room->probes.size(), 45u);
  EXPECT_TRUE(near(room->probe(1)->getPosition(), Vec2(340, 410)));
  EXPECT_TRUE(near(room->probe(2)->getPosition(), Vec2(340, 440))) << "column by column";
  EXPECT_TRUE(near(room->probe(45)->getPosition(), Vec2(660, 530)));
  for (int i = 1; i <= Room::kProbes; ++i) EXPECT_EQ(room->probe(i)->getLocalZOrder(), -1000);
  EXPECT_EQ(room->tool_probe->getLocalZOrder(), -2000);
  EXPECT_EQ(room->touch_probe->getLocalZOrder(), -100);
  EXPECT_NE(room->water_grid->getNumberOfRunningActions(), 0u) << "the water waves";
  for (int i = 1; i <= Room::kPondDirt; ++i) EXPECT_TRUE(float_drift::drifting(room->pond_dirt[i])) << i;
  EXPECT_LT(room->extra_water->getOpacity(), 255) << "it fades in over 3 s";
  // With the 0.6 s from SetUp this makes 3.1 s, just past the fade.
  advance(2.5);
  EXPECT_EQ(room->extra_water->getOpacity(), 255);
}

// --- the litter ----------------------------------------------------------------------------------

TEST_F(GardenTest, APieceMissingTheBinsMouthGoesStraightHomeAndHidesTheArrow) {
  // Lifting raises the piece to 1000, so the old order is kept here to check that a miss restores
  // it.
  const int z = room->trash[3]->getLocalZOrder();
  down(room->trash_homes[3]);
  EXPECT_EQ(room->trash_index, 3);
  EXPECT_EQ(room->trash[3]->getLocalZOrder(), 1000);
  EXPECT_TRUE(arrowShown()) << "the arrow marks the bin";
  move(Vec2(400, 500));
  // 80 above the finger, far outside the bin's mouth.
  EXPECT_TRUE(near(room->trash[3]->getPosition(), Vec2(400, 580)));
  up(Vec2(400, 500));
  EXPECT_TRUE(near(room->trash[3]->getPosition(), room->trash_homes[3])) << "at once";
  EXPECT_EQ(room->trash[3]->getLocalZOrder(), z);
  EXPECT_FALSE(room->holding);
  // The piece is home at once, but the arrow is given ten ticks to go.
  tick(10);
  EXPECT_FALSE(arrowShown());
  EXPECT_EQ(room->trash_label->getString(), "17");
  EXPECT_FALSE(played("Trash_Object.ogg"));
}

TEST_F(GardenTest, SeventeenThrowsCountDownThenTheBinLeavesAndThePanelComes) {
  throwPiece(1);
  Sprite* first = room->trash[1];
  // The piece is now the bin's child, so the position read below is in the bin's units, not the
  // room's.
  EXPECT_EQ(first->getParent(), room->dustbin);
  EXPECT_EQ(first->getTag(), Room::kDone);
  EXPECT_EQ(first->getLocalZOrder(), -1);
  EXPECT_TRUE(played("Trash_Object.ogg"));
  EXPECT_EQ(room->trash_label->getString(), "16");
  advance(0.35);
  EXPECT_TRUE(played("tool_particle.ogg")) << "the sparkle at the mouth after 0.2 s";
  const Vec2 landed = first->getPosition();
  EXPECT_GE(landed.x, 50);
  EXPECT_LE(landed.x, 160);
  EXPECT_GE(landed.y, 100);
  EXPECT_LE(landed.y, 150);
  // A thrown piece is never lifted again, not even where its box in the bin's units lies.
  down(landed);
  EXPECT_EQ(room->trash_index, 1) << "the last piece thrown, not taken";
  EXPECT_FALSE(room->holding);
  up(landed);
  // The label shows what is left: "15" after the second throw, "0" after the last.
  for (int k = 2; k <= Room::kTrash; ++k) {
    throwPiece(k);
    EXPECT_EQ(room->trash_label->getString(), std::to_string(Room::kTrash - k)) << k;
  }
  EXPECT_TRUE(room->litter_done);
  // Back to 0 after the last throw, whereas after the first it kept that piece's number.
  EXPECT_EQ(room->trash_index, 0);
  // Before the panel is in, its thumbs are out of reach.
  tapAt(Vec2(0, 615));
  EXPECT_EQ(room->selected_tool, 0);
  advance(0.9);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(95, 164)));
  EXPECT_FLOAT_EQ(room->panel->getPositionX(), -500);
  // Cleared so that only an entry sound from the next 1.15 s can pass; that span ends 2.05 s after
  // the last throw.
  clearTrace();
  advance(1.15);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(-500, 164))) << "turned upright, then out";
  EXPECT_TRUE(played("entry_Sound.ogg")) << "the panel comes 2.0 s after the last throw";
  advance(0.4);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-130, 0)));
}

// --- the tool panel ------------------------------------------------------------------------------

TEST_F(GardenTest, AGreyToolShakesOnceWithTheWrongSoundAndAnUnlockedOneWaitsForThePanel) {
  // Thrown here without allLitter, whose wait would run past the slide this test must catch.
  for (int k = 1; k <= Room::kTrash; ++k) throwPiece(k);
  advance(2.1);  // the panel is sliding in
  // thumb() reads the panel's present position, so the tap does land on the towel; it is refused
  // because of the motion, not because it missed.
  tapAt(thumb(Room::kTowel));
  EXPECT_EQ(room->selected_tool, 0) << "the panel still moves";
  advance(0.5);
  clearTrace();
  tapAt(thumb(Room::kHammer));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 1);
  EXPECT_EQ(room->selected_tool, 0);
  // A running action is the shake. It is over within 0.3 s, after which the tool answers with the
  // wrong sound again.
  EXPECT_NE(room->thumbs[Room::kHammer]->getNumberOfRunningActions(), 0u);
  tapAt(thumb(Room::kHammer));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 1) << "a second tap while it shakes does nothing";
  advance(0.3);
  EXPECT_FLOAT_EQ(room->thumbs[Room::kHammer]->getRotation(), 0);
  tapAt(thumb(Room::kHammer));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 2);
}

TEST_F(GardenTest, APickedToolLeavesThePanelAndItsReleaseIgnoresEveryTouchForOneSecond) {
  RecordingAudio* audio = installRecordingAudio();
  writeAsset("towel RUB.ogg");
  // The long length keeps the clip from running out during the test, so the single stop counted
  // below belongs to the lift.
  audio->lengths["towel RUB.ogg"] = 100;
  allLitter();
  down(thumb(Room::kTowel));
  EXPECT_TRUE(room->holding);
  EXPECT_EQ(room->selected_tool, Room::kTowel);
  EXPECT_TRUE(played("tap button.ogg"));
  EXPECT_FALSE(room->thumbs[Room::kTowel]->isVisible());
  EXPECT_TRUE(room->use_sprites[Room::kTowel]->isVisible());
  EXPECT_TRUE(arrowShown()) << "the arrow points at the first spot";
  advance(0.6);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-1000, 0)));
  rubSpot(2, 3);
  // Three moves at 5 each: 255 - 15 = 240. No time passes between them, so they share one start of
  // the rub clip.
  EXPECT_EQ(room->spots[2]->getOpacity(), 240);
  EXPECT_EQ(audio->count("start", "towel RUB.ogg"), 1) << "once per 0.79 s";
  up(Vec2(500, 300));
  EXPECT_EQ(audio->count("stop"), 1) << "the lift stops the rub clip at once";
  EXPECT_FALSE(room->holding);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-130, 0))) << "back at once";
  EXPECT_TRUE(room->thumbs[Room::kTowel]->isVisible());
  EXPECT_TRUE(near(room->thumbs[Room::kTowel]->getPosition(), room->slots[Room::kTowel]));
  EXPECT_FALSE(room->use_sprites[Room::kTowel]->isVisible());
  // 0.8 s is inside the guard; the further 0.3 s brings it to 1.1 s, just outside. The panel is
  // already back, so only the guard can refuse the tap.
  advance(0.8);
  tapAt(thumb(Room::kTowel));
  // The release leaves the selection as it was, so `holding` is what tells whether a tap picked
  // the tool.
  EXPECT_EQ(room->selected_tool, Room::kTowel);
  EXPECT_FALSE(room->holding) << "ignored within the second";
  advance(0.3);
  down(thumb(Room::kTowel));
  EXPECT_TRUE(room->holding);
  rubSpot(2, 1);
  EXPECT_EQ(room->spots[2]->getOpacity(), 235) << "the spot keeps what it lost";
}

// --- the towel -----------------------------------------------------------------------------------

TEST_F(GardenTest, TheTowelCleansEachSpotOnceInFortyNineMovesAndGetsDirtier) {
  RecordingAudio* audio = installRecordingAudio();
  writeAsset("towel RUB.ogg");
  audio->lengths["towel RUB.ogg"] = 100;
  allLitter();
  down(thumb(Room::kTowel));
  // The pictures change after the third and the fifth spot. The thumb starts with a picture of its
  // own and from then on shares the one in the hand.
  const struct {
    int spot;
    const char* towel;  // the towel's pictures, in the hand and in the panel, once this spot is clean
    const char* thumb;
  } cases[] = {{1, "QB_Towel_Use.png", "QB_Towel_Thumb.png"},   {2, "QB_Towel_Use.png", "QB_Towel_Thumb.png"},
               {3, "QB_Towel_Use_2.png", "QB_Towel_Use_2.png"}, {4, "QB_Towel_Use_2.png", "QB_Towel_Use_2.png"},
               {5, "QB_Towel_Use_3.png", "QB_Towel_Use_3.png"}, {6, "QB_Towel_Use_3.png", "QB_Towel_Use_3.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spot);
    rubSpot(c.spot, 48);
    EXPECT_EQ(room->spots[c.spot]->getOpacity(), 15);
    EXPECT_FALSE(arrowShown()) << "rubbing hides the arrow";
    rubSpot(c.spot, 1);
    EXPECT_EQ(room->spots[c.spot]->getOpacity(), 0);
    // Three more moves over a clean spot must not raise the count. After the sixth spot the step
    // is over, so the count reads 0 and these moves find no hold.
    rubSpot(c.spot, 3);
    EXPECT_EQ(room->step_count, c.spot == 6 ? 0 : c.spot) << "a spot counts once";
    EXPECT_EQ(picture(room->use_sprites[Room::kTowel]), c.towel);
    EXPECT_EQ(picture(room->thumbs[Room::kTowel]), c.thumb);
    if (c.spot < 6) {
      EXPECT_TRUE(arrowShown()) << "the arrow moves on to the next spot";
    }
  }
  EXPECT_EQ(picture(room->swing_base), "Stand_Base.png");
  EXPECT_TRUE(room->towel_done);
  EXPECT_FALSE(room->holding);
  EXPECT_TRUE(room->locked(Room::kTowel));
  EXPECT_FALSE(room->locked(Room::kHammer));
  EXPECT_TRUE(room->thumbs[Room::kTowel]->isVisible());
  // This test never lifts the finger, so the stop can only come from the step ending.
  EXPECT_EQ(audio->count("stop"), 1) << "the rub clip stops with the step";
}

TEST_F(GardenTest, TheStandsBaseTurnsCleanAsSoonAsTheHiddenSpotIsGone) {
  allLitter();
  down(thumb(Room::kTowel));
  // The last spot is rubbed first: the spots may be cleaned in any order, and the step stays open
  // for the other five.
  rubSpot(6, 49);
  EXPECT_EQ(picture(room->swing_base), "Stand_Base.png");
  EXPECT_FALSE(room->towel_done);
  EXPECT_TRUE(room->holding);
}

// --- the hammer and the slide popup --------------------------------------------------------------

TEST_F(GardenTest, TheHammerHitsTheCrackOnceAndThePopupFollowsAfterItsTwoKnocks) {
  towelDone();
  down(thumb(Room::kHammer));
  move(kHammerFinger);
  EXPECT_EQ(room->crack->getTag(), Room::kDone);
  EXPECT_FALSE(room->holding);
  // On the hit the hammer leaves the finger for a fixed place, which is why the next move must not
  // shift it.
  EXPECT_TRUE(near(room->use_sprites[Room::kHammer]->getPosition(), Vec2(89, 318)));
  move(kHammerFinger + Vec2(5, 5));
  EXPECT_TRUE(near(room->use_sprites[Room::kHammer]->getPosition(), Vec2(89, 318))) << "the hold has ended";
  up(kHammerFinger);
  EXPECT_FALSE(room->holding) << "the lift does not send the hammer home";
  advance(0.6);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-1000, 0))) << "nothing can be picked meanwhile";
  EXPECT_EQ(timesPlayed("Hammer 1.ogg"), 2);
  // 1.45 s after the hit the room is still on top; at 1.65 s the popup is. The push must fall
  // between the two.
  advance(0.85);
  EXPECT_EQ(runningClass(), "ground_garden_cleaning");
  advance(0.2);
  EXPECT_EQ(runningClass(), "Slide_View");
  EXPECT_EQ(stackClasses(), "ground_garden_cleaning Slide_View");
  // A second push would show up as a third scene on the stack.
  advance(3.0);
  EXPECT_EQ(director()->getSceneStack().size(), 2u) << "one popup";
}

TEST_F(GardenTest, TheHammersReportBackShowsTheRepairAndUnlocksThePondTool) {
  // Played by hand up to the pop, because hammerDone would run past the short-lived first picture.
  towelDone();
  down(thumb(Room::kHammer));
  move(kHammerFinger);
  up(kHammerFinger);
  advance(1.6);
  ASSERT_EQ(runningClass(), "Slide_View");
  // The report-back has to read this flag again, or the room's sound button would still show the
  // old state.
  isMusic = 0;  // switched off inside the popup
  director()->popScene();
  // The repair shows two pictures in turn: the first is read at 0.05 s after the pop, the second
  // at 0.15 s.
  advance(0.05);
  EXPECT_EQ(picture(room->crack), "playarea_Tool_crack_2.png") << "0.1 s after the pop";
  advance(0.1);
  EXPECT_EQ(picture(room->crack), "playarea_Tool_2.png");
  auto* sound = dynamic_cast<Sprite*>(ground_garden_setting->soundItem->getNormalImage());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(picture(sound), "Btn_sound_off.png");
  EXPECT_TRUE(room->hammer_done);
  EXPECT_TRUE(room->locked(Room::kHammer));
  EXPECT_FALSE(room->locked(Room::kPondTool));
  EXPECT_TRUE(room->thumbs[Room::kHammer]->isVisible());
  EXPECT_FALSE(room->use_sprites[Room::kHammer]->isVisible());
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-130, 0)));
}

// --- the pond tool and the pond chain ------------------------------------------------------------

TEST_F(GardenTest, ThePondToolOpensThePondChainAndItsReportBackCleansThePond) {
  hammerDone();
  down(thumb(Room::kPondTool));
  // The probe is now at (999, 268), off the pond, so the tool stays in the hand.
  move(kPondFinger + Vec2(100, 100));
  EXPECT_FLOAT_EQ(room->tool_probe->getScaleX(), 2.0f) << "a plain scale";
  EXPECT_NE(room->pond->getTag(), Room::kDone);
  move(kPondFinger);
  EXPECT_EQ(room->pond->getTag(), Room::kDone);
  EXPECT_FALSE(room->holding);
  // The tool is already on its way out and back, so a range is checked, not a point.
  const float x = room->use_sprites[Room::kPondTool]->getPositionX();
  EXPECT_GE(x, 880);
  EXPECT_LT(x, 989) << "from (880, 220) out to (989, 220) and back";
  up(kPondFinger);
  // The popup must come between 0.3 s and 0.5 s after the lift.
  advance(0.3);
  EXPECT_EQ(runningClass(), "ground_garden_cleaning");
  advance(0.2);
  EXPECT_EQ(runningClass(), "ground_garden_pond_clean");
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  director()->popScene();
  advance(0.2);
  EXPECT_EQ(picture(room->water), "pond_water_clean.png");
  for (int i = 1; i <= Room::kPondDirt; ++i) EXPECT_FALSE(room->pond_dirt[i]->isVisible()) << i;
  EXPECT_EQ(room->extra_water->getOpacity(), 0);
  EXPECT_TRUE(room->pond_done);
  EXPECT_TRUE(room->locked(Room::kPondTool));
  EXPECT_FALSE(room->locked(Room::kSponge));
}

// --- the sponge ----------------------------------------------------------------------------------

TEST_F(GardenTest, TheSpongeStepEndsAtTheFortySecondProbeAndArmsTheSwing) {
  pondDone();
  down(thumb(Room::kSponge));
  // The pick copies the dirt to the erase layer and hides the source picture, which would
  // otherwise show through where the sponge wipes.
  EXPECT_TRUE(room->dirt_loaded);
  EXPECT_FALSE(room->dirt_picture->isVisible());
  // One move 40 below probe 1: the 96-unit contact meets every probe within 80 of it.
  move(room->probe(1)->getPosition() - Vec2(0, 40));
  // The contact's centre is (340, 410). Columns at x 340, 380 and 420 are at most 80 away, and
  // rows at y 410, 440 and 470 at most 60; the next row, at 500, is 90 away.
  EXPECT_EQ(room->wiped, 9) << "columns 1-3, rows 1-3";
  EXPECT_EQ(wipedProbes(), 9);
  EXPECT_TRUE(played("sponge.ogg"));
  move(room->probe(1)->getPosition() - Vec2(0, 40) + Vec2(2, 0));
  EXPECT_EQ(room->wiped, 9) << "a wiped probe never counts again";
  // The first 41 wiped: the last four (column 9, rows 2-5) lie under one contact, but the 42nd ends
  // the step and the pass stops there.
  for (int i = 1; i <= Room::kSpongeDone; ++i) room->probe(i)->setOpacity(0);
  // The count is kept apart from the opacities, so both are set by hand to stand just before the
  // end.
  room->wiped = Room::kSpongeDone;
  EXPECT_TRUE(room->holding) << "41 are not enough";
  // The contact's centre is (660, 485), and the probes at y 440, 470, 500 and 530 are 45 or 15
  // from it. All four are in reach, yet only the first is wiped.
  move(Vec2(660, 485) - Vec2(0, 40));
  EXPECT_EQ(wipedProbes(), Room::kSpongeDone + 1);
  EXPECT_EQ(room->probe(42)->getOpacity(), 0);
  EXPECT_TRUE(room->sponge_done);
  EXPECT_EQ(room->dirt_picture->getTag(), Room::kDone);
  EXPECT_EQ(room->wiped, 0);
  EXPECT_FALSE(room->holding);
  EXPECT_EQ(room->selected_tool, 0);
  EXPECT_TRUE(room->locked(Room::kSponge));
  EXPECT_EQ(room->swing_probe->getTag(), Room::kArmed);
  up(Vec2(500, 300));
  // At 0.9 s the panel is still at rest; by 1.6 s it has left.
  advance(0.9);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-130, 0)));
  advance(0.7);
  EXPECT_TRUE(near(room->panel->getPosition(), Vec2(-1000, 0))) << "out for good";
  EXPECT_TRUE(arrowShown()) << "the arrow at the swing after 1.0 s";
}

TEST_F(GardenTest, TheSwingThenTheBenchCompleteTheRoom) {
  spongeDone();
  // Picking tools plays the same tap sound, so the trace is emptied before taps are counted.
  clearTrace();
  tapAt(room->tilted_bench->getBoundingBox().center());
  EXPECT_FALSE(played("tap button.ogg")) << "the bench before the swing does nothing";
  tapAt(room->swing_probe->getPosition());
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  EXPECT_EQ(picture(room->swing_seat), "Swing_Move.png");
  EXPECT_NE(room->swing_seat->getNumberOfRunningActions(), 0u);
  // The tags keep the order: a target answers only while armed, a tap marks it tapped, and the
  // swing's tap arms the bench.
  EXPECT_EQ(room->swing_probe->getTag(), Room::kTapped);
  EXPECT_EQ(room->tilted_bench->getTag(), Room::kArmed);
  tapAt(room->swing_probe->getPosition());
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1) << "a second tap on the swing does nothing";
  tapAt(room->tilted_bench->getBoundingBox().center());
  EXPECT_EQ(timesPlayed("tap button.ogg"), 2);
  EXPECT_TRUE(played("ending particle.ogg"));
  EXPECT_EQ(room->tilted_bench->getTag(), Room::kTapped);
  advance(0.3);
  EXPECT_FLOAT_EQ(room->tilted_bench->getRotation(), 0);
  EXPECT_NE(room->slide_rotate->getNumberOfRunningActions(), 0u) << "the slide rocks";
  // The level-complete popup is a child of the setting panel, not a pushed scene, so it is looked
  // for among the children.
  bool complete = false;
  for (Node* n : ground_garden_setting->getChildren()) complete |= n->className() == "Level_ComplatePopUp";
  EXPECT_TRUE(complete);
  tapAt(room->tilted_bench->getBoundingBox().center());
  EXPECT_EQ(timesPlayed("tap button.ogg"), 2) << "a second tap on the bench does nothing";
}

// --- the erase texture's pixels ------------------------------------------------------------------

class GardenPixelsTest : public GardenTest {
 protected:
  bool wantsEgl() const override { return true; }
  // Calls GameTest's SetUp directly, passing over GardenTest's, because the dirt picture must be
  // written before the room opens. Without EGL the skip here also keeps the test body from
  // running.
  void SetUp() override {
    GameTest::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    launchSqueeze();
    // One solid colour, so a sampled pixel is either exactly this colour or erased.
    writeAsset("spoung_dirt.png", solidPng(300, 100, Color4B(200, 50, 0, 255)));
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
    advance(0.6);
  }
  // Reads the texture back on each call, so a check sees the strokes made just before it.
  Color4B pixel(int x, int y) { return pixelAt(readBack(room->dirt_texture), x, y); }
};

TEST_F(GardenPixelsTest, TheDirtIsCopiedAtTheFirstPickOnlyAndVanishesAtTheStepsEnd) {
  // Stands in for playing the earlier steps: the flags mark them done, the white tint unlocks the
  // sponge and the panel is put at its resting place.
  room->hammer_done = room->pond_done = room->towel_done = room->litter_done = true;
  room->thumbs[Room::kSponge]->setColor(Color3B::WHITE);
  room->panel->setPosition(-130, 0);
  EXPECT_EQ(pixel(512, 442).a, 0) << "transparent until the sponge is picked";
  down(thumb(Room::kSponge));
  EXPECT_EQ(pixel(512, 442), Color4B(200, 50, 0, 255));
  // A stroke 40 below the dirt's middle erases around 40 above the finger.
  move(Vec2(450, 402));
  // The second move makes a stroke from x 450 to 480, and the pixel checked at 470 lies between
  // its ends.
  move(Vec2(480, 402));
  EXPECT_EQ(pixel(470, 442).a, 0) << "wiped";
  EXPECT_EQ(pixel(640, 442).a, 255) << "beyond the stamps";
  up(Vec2(480, 402));
  advance(1.1);
  down(thumb(Room::kSponge));
  EXPECT_EQ(pixel(470, 442).a, 0) << "a second pick does not load the dirt again";
  // Leaves probe 45 as the only one to wipe. The count is set to 41, not 44, so that this probe is
  // the 42nd and ends the step.
  for (int i = 1; i < Room::kProbes; ++i) room->probe(i)->setOpacity(0);
  room->wiped = Room::kSpongeDone;
  move(room->probe(45)->getPosition() - Vec2(0, 40));
  ASSERT_TRUE(room->sponge_done);
  // The last contact was centred on (660, 530), 88 above this pixel, so the step's end cleared it,
  // not the stroke.
  EXPECT_EQ(pixel(640, 442).a, 0) << "what was left vanishes at once";
}

}  // namespace
