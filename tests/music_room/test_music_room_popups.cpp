// The music room's popups, each pushed over a plain scene standing in for the room and played with
// real touches to its own pop: the drum, the piano, the guitar repair scene (its four steps, the
// report-backs that wait for each pushed popup to pop, and its own pop), the string popup, the crack
// jigsaw (both start layouts, and its static close that the laboratory also uses) and the peg popup.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "qb/random.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/music_room/drum_popup.h"
#include "rooms/music_room/gitar_crack_popup.h"
#include "rooms/music_room/gitar_dori_popup.h"
#include "rooms/music_room/gitar_repairing.h"
#include "rooms/music_room/gitar_tar_popup.h"
#include "rooms/music_room/piano_popup.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

class MusicPopupTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
  }
  // Runs a plain scene standing in for the room and pushes T's scene over it (made only then, so
  // nothing frees it in between).
  template <class T>
  T* open() {
    runScene(Scene::create());
    director()->pushScene(T::createScene());
    tick();
    Scene* top = director()->getRunningScene();
    layer = top && !top->getChildren().empty() ? top->getChildren()[0] : nullptr;
    return dynamic_cast<T*>(layer);
  }
  int depth() const {
    const std::string s = stackClasses();
    int n = s.empty() ? 0 : 1;
    for (char c : s) n += c == ' ';
    return n;
  }
};

// --- drum ----------------------------------------------------------------------------------------

TEST_F(MusicPopupTest, TheDrumsHitMendsTheSkinAndPopsAfterItsSequence) {
  auto* drum = open<drum_popup>();
  ASSERT_NE(drum, nullptr);
  advance(1.6);  // the hammer is home
  // Let go before the head meets the skin: home again, no hint back.
  dragLayer(Vec2(60, 340), Vec2(100, 340), 3);
  EXPECT_TRUE(near(drum->hammer->getPosition(), drum->hammer_home));
  EXPECT_FALSE(drum->dragging);
  down(Vec2(60, 340));
  move(Vec2(200, 330));
  move(Vec2(300, 330));
  EXPECT_EQ(drum->drum_part[2]->getTag(), drum_popup::kMended);
  EXPECT_FALSE(drum->dragging);
  move(Vec2(320, 330));  // a second meeting starts nothing
  up(Vec2(320, 330));
  advance(0.25);
  EXPECT_EQ(timesPlayed("Hammer 1.ogg"), 1);
  advance(0.4);
  EXPECT_EQ(timesPlayed("Hammer 1.ogg"), 2);
  advance(0.45);  // 1.1 s after the hit
  EXPECT_EQ(textureName(drum->drum_part[2]), "QB_drum_part_4.png");
  EXPECT_EQ(depth(), 2);
  advance(0.5);
  EXPECT_EQ(depth(), 1);
}

// --- piano ---------------------------------------------------------------------------------------

TEST_F(MusicPopupTest, ThePianoGoesSwitchTowelNewSwitchAndPops) {
  auto* piano = open<piano_popup>();
  ASSERT_NE(piano, nullptr);
  EXPECT_EQ(how_open, 1);
  EXPECT_FALSE(isFullAdShouldShow);
  advance(1.2);
  tapAt(Vec2(518, 358));
  EXPECT_EQ(piano->switch_damage->getTag(), piano_popup::kDone);
  EXPECT_TRUE(piano->chip_dirt->isVisible());
  advance(1.2);  // the towel still slides in
  tapAt(piano->tool_home);
  EXPECT_FALSE(piano->dragging);
  advance(0.9);
  down(piano->tool_home);
  EXPECT_TRUE(piano->dragging);
  const Vec2 onChip(512, 288);
  struct Step {
    int rubs;
    int opacity;
    const char* picture;
  } steps[] = {{11, 200, "QB_Towel_Use_2.png"}, {10, 150, "QB_Towel_Use_3.png"}, {27, 15, "QB_Towel_Use_3.png"}};
  for (const Step& s : steps) {
    for (int i = 0; i < s.rubs; ++i) move(onChip + Vec2(i % 2, 0));
    EXPECT_EQ(piano->chip_dirt->getOpacity(), s.opacity);
    EXPECT_EQ(piano->towel->getName(), s.picture);
  }
  up(onChip);  // let go early: home, keeping its working picture
  EXPECT_TRUE(near(piano->towel->getPosition(), piano->tool_home));
  EXPECT_EQ(textureName(piano->towel), "QB_Towel_Use_3.png");
  down(piano->tool_home);
  move(onChip);
  EXPECT_EQ(piano->chip_dirt->getOpacity(), 0);  // the 49th rub
  up(onChip);
  advance(1.4);  // the new switch is home
  dragLayer(piano->tool_home, Vec2(700, 500), 4);  // away from the chip: home again
  EXPECT_TRUE(near(piano->switch_thumb->getPosition(), piano->tool_home));
  dragLayer(piano->tool_home, onChip, 4);
  EXPECT_EQ(piano->switch_thumb->getTag(), piano_popup::kDone);
  EXPECT_FALSE(piano->chip_use->isVisible());
  advance(1.9);
  EXPECT_EQ(depth(), 2);
  advance(0.2);
  EXPECT_EQ(depth(), 1);
}

// --- string popup --------------------------------------------------------------------------------

TEST_F(MusicPopupTest, StringsJoinFromEitherEndAndTheFinishWaitsForTheLift) {
  auto* dori = open<gitar_dori_popup>();
  ASSERT_NE(dori, nullptr);
  EXPECT_EQ(how_open, 0);
  // Touched at end B, string 1 has end A as its goal; back at end B itself it never joins.
  down(dori->wire_end_b_pos[1]);
  EXPECT_EQ(dori->held_wire, 1);
  EXPECT_EQ(dori->wire_end_a[1]->getTag(), 1);
  move(dori->wire_end_b_pos[1] + Vec2(60, 0));
  EXPECT_EQ(dori->wire_part[1]->getOpacity(), 255);
  move(dori->wire_end_a_pos[1]);
  EXPECT_EQ(dori->wire_part[1]->getOpacity(), 254);
  up(dori->wire_end_a_pos[1]);
  EXPECT_EQ(dori->wire_end_a[1]->getTag(), 0);
  // A joined string is not picked again: the next touch there takes string 2.
  down(dori->wire_end_a_pos[1]);
  EXPECT_EQ(dori->held_wire, 2);
  up(dori->wire_end_a_pos[1]);
  for (int k = 2; k <= 4; ++k) {
    down(dori->wire_end_a_pos[k]);
    move(dori->wire_end_b_pos[k]);
    EXPECT_EQ(dori->wire_part[k]->getOpacity(), 254) << k;
    if (k < 4) {
      up(dori->wire_end_b_pos[k]);
      EXPECT_EQ(dori->wire_part[1]->getOpacity(), 254);  // nothing finishes with three
    }
  }
  EXPECT_EQ(dori->wire_part[4]->getOpacity(), 254);  // joined, the finger still down
  up(dori->wire_end_b_pos[4]);
  EXPECT_EQ(dori->wire_part[1]->getOpacity(), gitar_dori_popup::kFinished);
  advance(2.9);
  EXPECT_EQ(depth(), 2);
  advance(0.2);
  EXPECT_EQ(depth(), 1);
}

// --- crack jigsaw --------------------------------------------------------------------------------

TEST_F(MusicPopupTest, CrackPiecesFitOnlyTheirOwnSlotInEitherLayout) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Random::seed(seed);
    const bool bit = (Random::randU32() & 1u) != 0;
    Random::seed(seed);
    auto* crack = open<gitar_crack_popup>();
    ASSERT_NE(crack, nullptr);
    EXPECT_EQ(crack->layout_b, !bit);
    const Vec2 start1 = crack->layout_b ? Vec2(365, 500) : Vec2(364, 274);
    EXPECT_TRUE(near(crack->piece_start[1], start1));
    EXPECT_TRUE(near(crack->piece_start[5], Vec2(661, 380)));
    down(crack->piece_start[5]);  // not popped up yet: scale 0
    EXPECT_FALSE(crack->dragging);
    up(crack->piece_start[5]);
    advance(2.3);
    // Piece 1 on piece 2's slot jumps back; on its own slot it fits.
    dragLayer(crack->piece_start[1], crack->slot_pos[2] - Vec2(0, 80), 4);
    EXPECT_TRUE(near(crack->piece[1]->getPosition(), crack->piece_start[1]));
    for (int k = 1; k <= 5; ++k) dragLayer(crack->piece_start[k], crack->slot_pos[k] - Vec2(0, 80), 4);
    EXPECT_EQ(crack->placed_count, 5);
    advance(0.2);
    EXPECT_FALSE(crack->part_shadow->isVisible());
    EXPECT_TRUE(crack->mended_part->isVisible());
    advance(1.7);
    EXPECT_EQ(depth(), 2);
    advance(0.2);
    EXPECT_EQ(depth(), 1);
  }
}

TEST_F(MusicPopupTest, TheCrackPopupsCloseOnlyPopsAndReadsNothing) {
  runScene(Scene::create());
  director()->pushScene(Scene::create());
  tick();
  gitar_crack_popup::ChangeScene();
  tick();
  EXPECT_EQ(depth(), 1);
  gitar_crack_popup::ChangeScene();  // one scene left: refused
  tick();
  EXPECT_EQ(depth(), 1);
}

// --- peg popup -----------------------------------------------------------------------------------

TEST_F(MusicPopupTest, FiveTapsOnOnePegEndThePegPopup) {
  auto* tar = open<gitar_tar_popup>();
  ASSERT_NE(tar, nullptr);
  tapAt(Vec2(470, 495));  // inside pegs 3 and 4: the lower-numbered takes it
  advance(0.7);
  EXPECT_EQ(textureName(tar->peg[3]), "QB_Gittar_tar_bolt_2.png");  // frames 2, 3, 2
  EXPECT_EQ(textureName(tar->string_break[3]), "QB_Gittar_tar_final_3.png");
  for (int i = 0; i < 4; ++i) tapAt(Vec2(453, 410));
  EXPECT_EQ(tar->tap_count, 5);
  EXPECT_EQ(textureName(tar->string_break[2]), "QB_Gittar_tar_break_2.png");  // still loose
  for (int i = 0; i < 3; ++i) tapAt(Vec2(453, 410));  // more taps: no second close
  advance(2.8);
  EXPECT_EQ(depth(), 2);
  advance(0.3);
  EXPECT_EQ(depth(), 1);
  EXPECT_GE(timesPlayed("music_gitar.ogg"), 8);
}

// --- the guitar repair scene ---------------------------------------------------------------------

class GitarRepairTest : public MusicPopupTest {
 protected:
  void SetUp() override {
    MusicPopupTest::SetUp();
    gitar = open<gitar_repairing>();
    ASSERT_NE(gitar, nullptr);
    advance(0.5);  // the panel is in
  }
  Vec2 thumb(int k) const { return gitar->tool_thumb[k]->getPosition() + gitar->panel->getPosition(); }
  // Pops whatever popup is on top (as its own close would) and lets the report-back run.
  void popPopup() {
    director()->popScene();
    tick();
  }
  gitar_repairing* gitar = nullptr;
};

TEST_F(GitarRepairTest, AGreyToolShakesAtMostOnceASecond) {
  tapAt(thumb(2));
  tapAt(thumb(2));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 1);
  advance(1.1);
  tapAt(thumb(2));
  EXPECT_EQ(timesPlayed("wrong_item.ogg"), 2);
  tapAt(Vec2(700, 200));  // on no tool; moves then do nothing
  EXPECT_FALSE(gitar->is_holding);
}

TEST_F(GitarRepairTest, TheFourStepsPushTheirPopupsReportBackAndThenTheScenePopsItself) {
  // Key: pushed about half a second after the hit, once.
  dragLayer(thumb(1), Vec2(490, 540), 10);
  EXPECT_EQ(gitar->tool_use[1]->getTag(), gitar_repairing::kApplied);
  advance(0.4);
  EXPECT_EQ(depth(), 2);
  advance(0.2);
  EXPECT_EQ(depth(), 3);
  EXPECT_EQ(stackClasses().substr(stackClasses().rfind(' ') + 1), "gitar_dori_popup");
  advance(5.0);  // covered: report-back 1 waits
  EXPECT_NE(textureName(gitar->gitar_dori), "ZW_Gitar_Dori_2.png");
  EXPECT_TRUE(gitar->tool_use[1]->isVisible());  // the key still on the guitar
  popPopup();
  advance(0.15);
  EXPECT_EQ(textureName(gitar->gitar_dori), "ZW_Gitar_Dori_2.png");
  EXPECT_FALSE(gitar->tool_use[1]->isVisible());
  EXPECT_EQ(gitar->tool_thumb[2]->getColor(), Color3B::WHITE);
  EXPECT_EQ(gitar->step_count, 0);
  advance(2.0);
  EXPECT_EQ(gitar->step_count, 1);

  // Glue: the crack popup 1.2 s after the hit; a second drag on the target starts nothing.
  dragLayer(thumb(2), Vec2(560, 400), 10);
  advance(0.5);
  dragLayer(thumb(2), Vec2(560, 400), 10);
  advance(0.6);
  EXPECT_EQ(depth(), 3);
  EXPECT_EQ(timesPlayed("Drop.ogg"), 1);
  popPopup();
  advance(0.15);
  EXPECT_FLOAT_EQ(gitar->gitar_wood->getRotation(), -20);
  EXPECT_EQ(gitar->tool_thumb[3]->getColor(), Color3B::WHITE);
  advance(2.0);
  EXPECT_EQ(gitar->step_count, 2);

  // Brush: both cracks within one move each time; 49 moves clean them.
  down(thumb(3));
  for (int i = 0; i < 48; ++i) move(Vec2(395 + i % 2, 193.5f));
  EXPECT_EQ(gitar->gitar_crack[1]->getOpacity(), 15);
  EXPECT_EQ(gitar->gitar_crack[2]->getOpacity(), 15);
  move(Vec2(395, 193.5f));
  EXPECT_EQ(gitar->gitar_crack[1]->getOpacity(), 0);
  EXPECT_EQ(gitar->gitar_crack[2]->getOpacity(), 0);
  EXPECT_FALSE(gitar->is_holding);
  up(Vec2(395, 193.5f));
  EXPECT_EQ(gitar->step_count, 3);
  advance(2.1);  // check_complete leaves the scene open
  EXPECT_EQ(depth(), 2);

  // Strings: the peg popup 0.8 s after the hit; the scene pops itself 2.1 s after it has gone.
  dragLayer(thumb(4), Vec2(680, 450), 10);
  advance(0.7);
  EXPECT_EQ(depth(), 2);
  advance(0.2);
  EXPECT_EQ(depth(), 3);
  popPopup();
  advance(0.15);
  EXPECT_TRUE(gitar->gitar_taar->isVisible());
  EXPECT_FALSE(gitar->gitar_parts->isVisible());
  EXPECT_EQ(gitar->tool_thumb[4]->getColor(), gitar_repairing::kGrey);
  advance(1.8);
  EXPECT_EQ(depth(), 2);
  advance(0.3);
  EXPECT_EQ(depth(), 1);
}

}  // namespace
