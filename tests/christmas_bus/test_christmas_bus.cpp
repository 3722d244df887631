// The Christmas bus room: the first state, the litter into the dustbin (the arrow before the first
// throw, the praise on the 3rd, 6th and 8th drop, a miss flying home), the wash with the room's own
// values (the shower's place, the towel's target of 50 and the drops left then), the sound guard and
// the repair's wait as input locks, the loose parts in either order, the scratches (20 a move,
// cleared at 40 or less), the bonnet with its 3 s repair, the lamp board, the tyre popup and the
// hand-off to the decoration stage without a transition. The popup is closed here by popping its
// scene; its own tests play it. Mended: a tool whose work is done cannot be taken again while it
// leaves.
#include <string>
#include <vector>

#include "christmas/bus/Christmas_BusCleanView.h"
#include "christmas/bus/Chrm_BusDecoration.h"
#include "christmas/bus/Chrm_BusTyreRepair.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/layer.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Room = Christmas_BusCleanView;

const Vec2 kBinFinger(390, 100);  // a piece held 60 above it meets the dustbin at (390, 160)
const Vec2 kToolHome(889, 202);   // the sponge's, towel's and repair tool's home
const Vec2 kShowerHome(1381, 162);

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

class ChristmasBusTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
    advance(0.3);  // the dustbin is in
  }

  Hand_Indication* hand(int k = 1) const { return hnd_BusCleanView[k]; }
  int praises() const {
    int n = 0;
    for (const std::string& s : soundsPlayed())
      for (const char* clip : appriciation_clips) n += s == clip;
    return n;
  }
  int loops(const std::string& file) const {
    int n = 0;
    for (const auto& e : AudioEngine::getInstance()->loopingEffectsPlaying()) n += e.file == file;
    return n;
  }

  void litterIn(int n) { dragLayer(room->litter[n]->getPosition(), kBinFinger); }
  void allLitter() {
    for (int n = 1; n <= Room::kLitter; ++n) litterIn(n);
    advance(1.6);  // the bin has gone, the sponge is home
  }
  int lowest(bool (*pick)(const Sprite*), Sprite* const* spots) const {
    for (int n = 1; n <= Room::kSpots; ++n)
      if (pick(spots[n])) return n;
    return 0;
  }
  // Each move aims the tool's contact at the lowest spot it can still work.
  void spongePass(int moves = Room::kSpots) {
    down(kToolHome);
    for (int m = 0; m < moves && room->held; ++m) {
      const int n = lowest([](const Sprite* s) { return !s->isVisible(); }, room->bubbles);
      move(room->bubbles[n]->getPosition() - Vec2(0, 60));
    }
  }
  void showerPass(int moves = Room::kSpots) {
    down(kShowerHome);
    for (int m = 0; m < moves && room->held; ++m) {
      const int n = lowest([](const Sprite* s) { return s->isVisible(); }, room->bubbles);
      move(room->bubbles[n]->getPosition() + Vec2(268, 125));
    }
  }
  void towelPass(int moves = Room::kTowelTarget) {
    down(kToolHome);
    for (int m = 0; m < moves && room->held; ++m) {
      const int n = lowest([](const Sprite* s) { return s->isVisible(); }, room->drops);
      move(room->drops[n]->getPosition() - Vec2(0, 60));
    }
  }
  void washed() {
    allLitter();
    spongePass();
    up(Vec2(500, 300));
    advance(1.2);  // the shower is in
    showerPass();
    up(Vec2(500, 300));
    advance(1.2);  // the towel is in
    towelPass();
    up(Vec2(500, 300));
    advance(1.0);
  }
  void partsFixed() {
    washed();
    tapAt(room->loose_part_1->getPosition());
    tapAt(room->loose_part_2->getPosition());
    advance(0.4);  // the spray can is home
  }
  // The contact probe stands at the finger + (-190, 40).
  static Vec2 sprayFinger(Vec2 scratch) { return scratch + Vec2(190, -40); }
  void scratchesCleared() {
    partsFixed();
    down(kShowerHome);
    for (int k = 1; k <= Room::kScratches; ++k) {
      const Vec2 at = room->scratches[k]->getPosition();
      for (int m = 0; m < 11; ++m) move(sprayFinger(at) + Vec2(float(m % 2), 0));
    }
    up(Vec2(600, 300));
    advance(0.6);
  }
  void engineRepaired() {
    scratchesCleared();
    tapAt(room->bonnet->getPosition());
    advance(0.4);  // the repair tool is home
    dragLayer(kToolHome, room->engine->getPosition() - Vec2(0, 40), 6);
    advance(3.1);
  }
  void bonnetClosed() {
    engineRepaired();
    tapAt(room->bonnet->getPosition());
  }
  void lampFixed() {
    bonnetClosed();
    tapAt(room->headlamp->getPosition());
    advance(0.6);
    dragLayer(Vec2(778, 401), Vec2(560, 460), 6);
  }

  Room* room = nullptr;
};

// --- the first state -----------------------------------------------------------------------------

TEST_F(ChristmasBusTest, AFreshRoomHasItsOverlayNineHandsAndItsToolsOffTheWindow) {
  EXPECT_EQ(how_open, 2);
  ASSERT_NE(Christmas_BusCleanView_Setting, nullptr);
  EXPECT_EQ(Christmas_BusCleanView_Setting->getParent(), room);
  EXPECT_EQ(Christmas_BusCleanView_Setting->getLocalZOrder(), 1000);
  for (int k = 1; k <= Room::kHands; ++k) {
    ASSERT_NE(hand(k), nullptr) << k;
    EXPECT_EQ(hand(k)->getLocalZOrder(), 50);
  }
  EXPECT_EQ(hnd_BusCleanView[10], nullptr);
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(390, 160)));
  EXPECT_TRUE(played("entry_Sound.ogg"));
  EXPECT_EQ(room->bin_label->getString(), "8");
  EXPECT_EQ(room->litter_left, 8);
  EXPECT_FLOAT_EQ(room->litter[1]->getScaleX(), 0.85f);
  EXPECT_FLOAT_EQ(room->litter[8]->getScaleX(), 0.8f);
  EXPECT_EQ(room->litter[3]->getLocalZOrder(), 1);
  EXPECT_TRUE(near(room->sponge->getPosition(), Vec2(1913, 202)));
  EXPECT_TRUE(near(room->shower->getPosition(), Vec2(3429, 162)));
  EXPECT_FLOAT_EQ(room->loose_part_2->getRotation(), -10);
  EXPECT_FALSE(room->smoke->isVisible());
  EXPECT_FALSE(room->contact_probe->isVisible());
  EXPECT_NEAR(room->contact_probe->getScaleY(), 1.8f * 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(room->lamp_board->getScale(), 0);
  EXPECT_EQ(room->dim->getOpacity(), 0);
  for (int n = 1; n <= Room::kSpots; ++n) {
    EXPECT_FALSE(room->bubbles[n]->isVisible());
    EXPECT_EQ(room->drops[n]->getOpacity(), 0);
    EXPECT_TRUE(room->drops[n]->isVisible());
  }
  // The first hint comes 3 s after creation: from the first piece to the bin.
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Hand_Indication::kParking));
  advance(2.8);
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->litter[1]->getPosition()));
  EXPECT_FLOAT_EQ(hand()->hand_sprite->getRotation(), -30);
}

// --- the litter ----------------------------------------------------------------------------------

TEST_F(ChristmasBusTest, APieceGoesIntoTheBinRisesAboveItsMouthAndSettles) {
  clearTrace();
  down(room->litter[2]->getPosition());
  EXPECT_TRUE(played("general_click.mp3"));
  EXPECT_EQ(room->litter[2]->getLocalZOrder(), 30);
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), Vec2(441, 259))) << "the arrow before the first throw";
  move(kBinFinger);
  EXPECT_TRUE(near(room->litter[2]->getPosition(), kBinFinger + Vec2(0, 60)));
  up(kBinFinger);
  Sprite* piece = room->litter[2];
  EXPECT_EQ(piece->getParent(), room->dustbin);
  EXPECT_EQ(piece->getLocalZOrder(), 3);
  EXPECT_EQ(piece->getOpacity(), 250);
  EXPECT_EQ(room->bin_label->getString(), "7");
  EXPECT_EQ(room->litter_left, 7);
  EXPECT_EQ(room->litter_thrown, 1);
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), Hand_Indication::kParking)) << "the release hides it";
  advance(0.25);
  EXPECT_EQ(piece->getLocalZOrder(), 1) << "behind the bin's front once risen";
  advance(0.3);
  EXPECT_TRUE(near(piece->getPosition(), Vec2(float(room->landing_point[0]), float(room->landing_point[1]))));
  EXPECT_GE(room->landing_point[0], 45);
  EXPECT_LE(room->landing_point[0], 115);
  EXPECT_GE(room->landing_point[1], 60);
  EXPECT_LE(room->landing_point[1], 140);
  EXPECT_NEAR(piece->getRotation(), 720, 0.01);
  EXPECT_NEAR(piece->getScaleX(), 0.3f, 1e-4f);
  EXPECT_TRUE(played("tool_particle.mp3"));

  // From the second piece on, picking shows no arrow.
  down(room->litter[1]->getPosition());
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), Hand_Indication::kParking));
  up(room->litter[1]->getPosition());
}

TEST_F(ChristmasBusTest, AMissFliesHomeAndTheHintPointsFromTheFirstFreePiece) {
  litterIn(1);
  const Vec2 home = room->litter[3]->getPosition();
  dragLayer(home, Vec2(700, 500));
  EXPECT_EQ(room->litter[3]->getLocalZOrder(), 30);
  advance(0.25);
  EXPECT_TRUE(near(room->litter[3]->getPosition(), home));
  EXPECT_EQ(room->litter[3]->getLocalZOrder(), 1);
  EXPECT_EQ(room->litter_left, 7);
  // Right after the flight the hint points from the first free piece (piece 2) to the bin.
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->litter[2]->getPosition()));
}

TEST_F(ChristmasBusTest, TheThirdSixthAndEighthDropsSpeakAndTheLastBringsTheSponge) {
  std::vector<int> spoken;
  for (int n = 1; n <= Room::kLitter; ++n) {
    clearTrace();
    litterIn(n);
    spoken.push_back(praises());
  }
  EXPECT_EQ(spoken, (std::vector<int>{0, 0, 1, 0, 0, 1, 0, 1}));
  EXPECT_EQ(room->dustbin->getTag(), Room::kArmed);
  advance(0.9);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(390, 160), 1)) << "waits 1 s";
  EXPECT_TRUE(near(room->sponge->getPosition(), kToolHome));
  EXPECT_GT(room->sponge->getNumberOfRunningActions(), 0u) << "pulsing";
  advance(0.7);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(-1500, 160)));
  EXPECT_GT(room->sponge->getScaleX(), 1.0f - 1e-4f);
  EXPECT_LT(room->sponge->getScaleX(), 1.1f + 1e-4f);
}

// --- the wash ------------------------------------------------------------------------------------

TEST_F(ChristmasBusTest, TheSpongeLathersOneBubbleAMoveUnderItsSoundGuard) {
  allLitter();
  clearTrace();
  spongePass(3);
  EXPECT_EQ(room->wash_count, 3);
  EXPECT_EQ(room->sponge->getNumberOfRunningActions(), 0u) << "the pick ends the pulse";
  EXPECT_EQ(timesPlayed("sponge.ogg"), 1) << "the guard holds the clip back";
  EXPECT_GT(room->background->getNumberOfRunningActions(), 0u);
  // The stroke in progress goes on lathering under the guard.
  move(room->bubbles[4]->getPosition() - Vec2(0, 60));
  EXPECT_EQ(room->wash_count, 4);
  // Lifted mid-pass: home in 0.3 s, the count stays.
  up(Vec2(500, 300));
  advance(0.35);
  EXPECT_TRUE(near(room->sponge->getPosition(), kToolHome));
  EXPECT_EQ(room->wash_count, 4);
  // The guard is also the input lock: a new touch on the sponge does nothing at all.
  ASSERT_GT(room->background->getNumberOfRunningActions(), 0u);
  clearTrace();
  down(kToolHome);
  EXPECT_FALSE(played("general_click.mp3"));
  EXPECT_FALSE(room->held);
  up(kToolHome);
  // 1.0 s after the lift the hand points from the sponge's home to the bus again.
  advance(0.6);
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), kToolHome));
  advance(1.0);
  EXPECT_EQ(room->background->getNumberOfRunningActions(), 0u) << "the guard is over";
  spongePass();
  EXPECT_FALSE(room->held);
  EXPECT_TRUE(room->sponge_done);
  EXPECT_EQ(room->wash_count, 0);
}

TEST_F(ChristmasBusTest, TheShowerStandsBesideTheFingerAndTheProbeFollowsTheStream) {
  allLitter();
  spongePass();
  EXPECT_TRUE(room->sponge_done);
  advance(0.3);
  // The sponge could be taken again on its way out; its work is done, so it is not.
  clearTrace();
  down(room->sponge->getPosition());
  EXPECT_FALSE(played("general_click.mp3"));
  EXPECT_FALSE(room->held);
  up(room->sponge->getPosition());
  advance(1.0);
  EXPECT_TRUE(near(room->shower->getPosition(), kShowerHome));
  EXPECT_TRUE(near(room->sponge->getPosition(), Vec2(1500, 384)));
  clearTrace();
  down(kShowerHome);
  EXPECT_EQ(loops("Shower.ogg"), 1);
  struct Case {
    Vec2 finger, shower;
  } cases[] = {{Vec2(300, 400), Vec2(660, 250)}, {Vec2(205, 400), Vec2(680, 250)}, {Vec2(100, 300), Vec2(680, 150)}};
  for (const Case& c : cases) {
    move(c.finger);
    EXPECT_TRUE(near(room->shower->getPosition(), c.shower)) << c.finger.x;
    EXPECT_TRUE(near(room->stream_probe->getPosition(), c.finger + Vec2(-268, -125)));
  }
  up(Vec2(100, 300));
  EXPECT_EQ(loops("Shower.ogg"), 0);
  advance(1.2);
  showerPass();
  EXPECT_TRUE(room->shower_done);
  EXPECT_EQ(room->dirt_overlay->getOpacity(), 127);
  EXPECT_TRUE(near(room->stream_probe->getPosition(), Room::kParking));
  for (int n = 1; n <= Room::kSpots; ++n) EXPECT_FALSE(room->bubbles[n]->isVisible());
  for (int n = 1; n <= Room::kSpots; ++n) EXPECT_GT(room->drops[n]->getNumberOfRunningActions(), 0u) << "dripping";
  advance(1.1);
  EXPECT_TRUE(near(room->towel->getPosition(), kToolHome));
}

TEST_F(ChristmasBusTest, TheTowelEndsAtTheFiftiethWipeAndTheDropsLeftVanish) {
  allLitter();
  spongePass();
  up(Vec2(500, 300));
  advance(1.2);
  showerPass();
  up(Vec2(500, 300));
  advance(1.2);
  towelPass(Room::kTowelTarget - 1);
  EXPECT_TRUE(room->held);
  EXPECT_EQ(room->dirt_overlay->getOpacity(), 47);
  int left = 0;
  for (int n = 1; n <= Room::kSpots; ++n) left += room->drops[n]->isVisible();
  EXPECT_EQ(left, Room::kSpots - Room::kTowelTarget + 1);
  towelPass(1);
  EXPECT_TRUE(room->towel_done);
  EXPECT_FALSE(room->held);
  EXPECT_EQ(room->dirt_overlay->getOpacity(), 0);
  for (int n = 1; n <= Room::kSpots; ++n) {
    EXPECT_FALSE(room->drops[n]->isVisible()) << n;
    EXPECT_EQ(room->drops[n]->getOpacity(), 0);
    EXPECT_EQ(room->drops[n]->getNumberOfRunningActions(), 0u);
  }
  EXPECT_EQ(room->loose_part_1->getTag(), Room::kArmed);
  EXPECT_EQ(room->loose_part_2->getTag(), Room::kArmed);
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->loose_part_1->getPosition()));
  up(Vec2(500, 300));
  advance(0.6);
  EXPECT_TRUE(near(room->towel->getPosition(), Vec2(1500, 384)));
  // The wash is over: the idle hint shows nothing any more.
  hand()->HideHand();
  room->setIndication();
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Hand_Indication::kParking));
}

// --- the loose parts and the scratches -------------------------------------------------------------

TEST_F(ChristmasBusTest, TheLoosePartsSnapBackInEitherOrderAndThenTheSprayCanComes) {
  for (int first : {1, 2}) {
    SCOPED_TRACE(first);
    if (first == 2) {
      room = openRoom<Room>(Room::createScene());
      advance(0.3);
    }
    washed();
    Sprite* a = first == 1 ? room->loose_part_1 : room->loose_part_2;
    Sprite* b = first == 1 ? room->loose_part_2 : room->loose_part_1;
    clearTrace();
    tapAt(a->getPosition());
    EXPECT_EQ(a->getTag(), Room::kFixed);
    EXPECT_EQ(praises(), 1);
    EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), b->getPosition())) << "the hand blinks on the other";
    advance(0.4);
    EXPECT_FALSE(near(room->spray_can->getPosition(), kShowerHome)) << "not before both";
    tapAt(b->getPosition());
    EXPECT_EQ(b->getTag(), Room::kFixed);
    advance(0.35);
    EXPECT_TRUE(near(room->spray_can->getPosition(), kShowerHome));
    EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Vec2(938, 233)));
    EXPECT_TRUE(near(room->loose_part_1->getPosition(), Vec2(226, 287)));
    EXPECT_FLOAT_EQ(room->loose_part_1->getRotation(), -10);
    EXPECT_FLOAT_EQ(room->loose_part_2->getRotation(), 0);
  }
}

TEST_F(ChristmasBusTest, EachTouchingMoveFadesAScratchBy20UntilItIsClearedAt40) {
  partsFixed();
  clearTrace();
  down(kShowerHome);
  EXPECT_EQ(loops("Mouth Spray.mp3"), 1);
  for (int k = 1; k <= Room::kScratches; ++k)
    EXPECT_TRUE(near(hand(k)->arrow_sprite->getPosition(), room->scratches[k]->getPosition())) << k;
  Sprite* s1 = room->scratches[1];
  const Vec2 at = s1->getPosition();
  std::vector<int> opacities;
  for (int m = 0; m < 11; ++m) {
    move(sprayFinger(at) + Vec2(float(m % 2), 0));
    opacities.push_back(s1->getOpacity());
  }
  EXPECT_EQ(opacities, (std::vector<int>{235, 215, 195, 175, 155, 135, 115, 95, 75, 55, 0}));
  EXPECT_TRUE(near(s1->getPosition(), Room::kParking));
  EXPECT_EQ(room->wash_count, 1);
  EXPECT_TRUE(near(hand(1)->arrow_sprite->getPosition(), Hand_Indication::kParking));
  // The can stands at x 800 while the finger is at 410 or less; the probe follows the finger.
  move(Vec2(400, 600));
  EXPECT_TRUE(near(room->spray_can->getPosition(), Vec2(800, 500)));
  EXPECT_TRUE(near(room->contact_probe->getPosition(), Vec2(210, 640)));
  // Two scratches under the probe fade in the same move.
  room->scratches[3]->setPosition(room->scratches[4]->getPosition());
  move(sprayFinger(room->scratches[4]->getPosition()));
  EXPECT_EQ(room->scratches[3]->getOpacity(), 235);
  EXPECT_EQ(room->scratches[4]->getOpacity(), 235);
  // Lifted mid-way: home in 0.3 s, arrows hidden; taken again, arrows only on what is left.
  up(Vec2(600, 300));
  EXPECT_EQ(loops("Mouth Spray.mp3"), 0);
  for (int k = 1; k <= Room::kScratches; ++k)
    EXPECT_TRUE(near(hand(k)->arrow_sprite->getPosition(), Hand_Indication::kParking)) << k;
  advance(0.35);
  EXPECT_TRUE(near(room->spray_can->getPosition(), kShowerHome));
  down(kShowerHome);
  EXPECT_TRUE(near(hand(1)->arrow_sprite->getPosition(), Hand_Indication::kParking));
  EXPECT_TRUE(near(hand(2)->arrow_sprite->getPosition(), room->scratches[2]->getPosition()));
  EXPECT_EQ(room->scratches[3]->getOpacity(), 235);
  for (int k = 2; k <= Room::kScratches; ++k) {
    while (room->scratches[k]->getOpacity() != 0 && room->held) move(sprayFinger(room->scratches[k]->getPosition()));
  }
  EXPECT_FALSE(room->held);
  EXPECT_EQ(room->wash_count, 0);
  EXPECT_EQ(room->bonnet->getTag(), Room::kArmed);
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->bonnet->getPosition()));
  up(Vec2(600, 300));
  // Its work done, the can cannot be taken again on its way out.
  const Vec2 leaving = room->convertToNodeSpace(room->spray_can->convertToWorldSpace(Vec2(32, 32)));
  clearTrace();
  down(leaving);
  EXPECT_FALSE(room->held);
  EXPECT_FALSE(played("general_click.mp3"));
  up(leaving);
  advance(0.6);
  EXPECT_TRUE(near(room->spray_can->getPosition(), Vec2(2500, 384)));
}

// --- the bonnet and the engine -----------------------------------------------------------------

TEST_F(ChristmasBusTest, TheBonnetOpensTheRepairTakes3sAndOnlyThenTheBonnetCloses) {
  scratchesCleared();
  clearTrace();
  tapAt(room->bonnet->getPosition());
  EXPECT_EQ(room->bonnet->getTag(), Room::kOpened);
  EXPECT_EQ(textureName(room->bonnet), "chrm_BV_BonetOpen.png");
  EXPECT_TRUE(room->smoke->isVisible());
  EXPECT_GT(room->smoke->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(room->repair_tool->getTag(), Room::kArmed);
  // A second tap on the open bonnet does nothing.
  clearTrace();
  tapAt(room->bonnet->getPosition());
  EXPECT_FALSE(played("general_click.mp3"));
  EXPECT_EQ(room->bonnet->getTag(), Room::kOpened);
  advance(0.4);
  // Released short of the engine, the tool goes home and the hint starts again.
  dragLayer(kToolHome, Vec2(800, 600), 3);
  advance(0.35);
  EXPECT_TRUE(near(room->repair_tool->getPosition(), kToolHome));
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Vec2(897, 190)));
  clearTrace();
  down(kToolHome);
  move(room->engine->getPosition() - Vec2(0, 40));
  EXPECT_FALSE(room->held);
  EXPECT_EQ(room->repair_tool->getTag(), Room::kOpened);
  EXPECT_FALSE(room->repair_tool->isVisible());
  EXPECT_EQ(loops("sfxToolRepair.mp3"), 1);
  EXPECT_TRUE(near(room->repair_skeleton->getPosition(), room->engine->getPosition() - Vec2(20, 100)));
  up(room->engine->getPosition());
  advance(2.9);
  EXPECT_EQ(room->bonnet->getTag(), Room::kOpened);
  advance(0.2);
  EXPECT_EQ(room->bonnet->getTag(), Room::kRepaired);
  EXPECT_EQ(loops("sfxToolRepair.mp3"), 0);
  EXPECT_FALSE(room->smoke->isVisible());
  EXPECT_TRUE(near(room->repair_skeleton->getPosition(), Room::kParking));
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->engine->getPosition()));
  tapAt(room->bonnet->getPosition());
  EXPECT_EQ(room->bonnet->getTag(), Room::kClosed);
  EXPECT_EQ(textureName(room->bonnet), "chrm_BV_BonetClose.png");
  EXPECT_EQ(room->headlamp->getTag(), Room::kArmed);
}

TEST_F(ChristmasBusTest, WhileTheBackgroundRunsAnActionEveryNewTouchIsIgnored) {
  // During the repair's 3 s wait an armed part under the finger is not taken.
  scratchesCleared();
  tapAt(room->bonnet->getPosition());
  advance(0.4);
  dragLayer(kToolHome, room->engine->getPosition() - Vec2(0, 40), 2);
  ASSERT_GT(room->background->getNumberOfRunningActions(), 0u);
  room->loose_part_2->setTag(Room::kArmed);
  clearTrace();
  tapAt(room->loose_part_2->getPosition());
  EXPECT_EQ(room->loose_part_2->getTag(), Room::kArmed);
  EXPECT_FALSE(played("general_click.mp3"));
  advance(3.1);
  tapAt(room->loose_part_2->getPosition());
  EXPECT_EQ(room->loose_part_2->getTag(), Room::kFixed);
}

// --- the lamp board, the tyre and the hand-off ------------------------------------------------------

TEST_F(ChristmasBusTest, TheLampPartCanBeTakenWhileTheBoardGrowsAndGoesBackWhenMissed) {
  bonnetClosed();
  tapAt(Vec2(500, 600));  // nothing armed there
  EXPECT_FLOAT_EQ(room->lamp_board->getScale(), 0);
  tapAt(room->headlamp->getPosition());
  EXPECT_EQ(room->headlamp->getTag(), Room::kOpened);
  EXPECT_TRUE(room->lamp_board_shown);
  advance(0.2);
  ASSERT_LT(room->lamp_board->getScale(), 1.0f);
  // Where the part shows now, in the room's points.
  const Vec2 shown = room->convertToNodeSpace(room->lamp_board->convertToWorldSpace(room->lamp_part->getPosition()));
  down(shown);
  EXPECT_TRUE(room->held);
  EXPECT_EQ(room->selected_tool, Room::kLampPart);
  up(shown);
  advance(0.5);
  EXPECT_FLOAT_EQ(room->lamp_board->getScale(), 1.0f);
  // Short of the 50 x 50 square at the lamp back's centre: back to (778, 401) in 0.3 s.
  dragLayer(Vec2(778, 401), Vec2(500, 400), 4);
  advance(0.35);
  EXPECT_TRUE(near(room->lamp_part->getPosition(), Vec2(778, 401)));
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Vec2(778, 401)));
  EXPECT_EQ(room->flat_tyre->getTag(), 0);
}

TEST_F(ChristmasBusTest, TheLampIsFixedTheHeadlampBlinksAndTheBoardShrinksAway) {
  lampFixed();
  EXPECT_FALSE(room->held);
  EXPECT_FALSE(room->lamp_part->isVisible());
  EXPECT_TRUE(room->lit_lamp->isVisible());
  EXPECT_EQ(textureName(room->broken_lamp), "Chrm_BV_LampDone.png");
  EXPECT_EQ(textureName(room->headlamp), "Chrm_BV_LightON.png");
  EXPECT_TRUE(near(room->headlamp->getPosition(), Vec2(362, 288)));
  EXPECT_EQ(room->flat_tyre->getTag(), Room::kArmed);
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->flat_tyre->getPosition()));
  advance(0.9);
  EXPECT_FLOAT_EQ(room->lamp_board->getScale(), 1.0f) << "the board stays 1 s";
  advance(0.7);
  EXPECT_FLOAT_EQ(room->lamp_board->getScale(), 0);
  EXPECT_FALSE(room->lamp_board_shown);
  EXPECT_EQ(room->dim->getOpacity(), 0);
  EXPECT_TRUE(room->headlamp->isVisible());
  advance(1.5);  // 2 s wait, then three blinks in 1 s, then hidden
  EXPECT_FALSE(room->headlamp->isVisible());
}

TEST_F(ChristmasBusTest, TheTyrePopupReturnsAndTheStageReplacesTheRoomWithoutAFade) {
  lampFixed();
  advance(1.6);
  clearTrace();
  tapAt(room->flat_tyre->getPosition());
  EXPECT_EQ(room->flat_tyre->getTag(), Room::kOpened);
  EXPECT_EQ(runningClass(), "Chrm_BusTyreRepair");
  EXPECT_EQ(stackClasses(), "Christmas_BusCleanView Chrm_BusTyreRepair");
  advance(5);  // the room waits under the popup
  EXPECT_EQ(textureName(room->flat_tyre), "Chrm_BV_TypePuncher.png");
  director()->popScene();
  tick();
  // A second tap does nothing (tag 20).
  clearTrace();
  tapAt(room->flat_tyre->getPosition());
  EXPECT_EQ(runningClass(), "Christmas_BusCleanView");
  EXPECT_FALSE(played("general_click.mp3"));
  advance(0.85);
  EXPECT_EQ(textureName(room->flat_tyre), "Chrm_BV_TypePuncher.png");
  advance(0.15);
  EXPECT_EQ(textureName(room->flat_tyre), "Chrm_BV_TypeDone.png") << "1 s after the pop";
  advance(0.9);
  EXPECT_EQ(runningClass(), "Christmas_BusCleanView");
  advance(0.15);
  EXPECT_EQ(stackClasses(), "Chrm_BusDecoration") << "the stage replaced the room at once";
  EXPECT_EQ(Christmas_BusCleanView_Setting, nullptr);
  EXPECT_EQ(hnd_BusCleanView[1], nullptr);
}

}  // namespace
