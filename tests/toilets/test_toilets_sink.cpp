// The toilets' sink repair popup (the spray's 21 hits to opacity 150, drops raised once each, the
// towel's 30 hits and seventeen drops in either order, its pictures, the glue path and its clip, the
// pipe spot, the report-back after the jigsaw and the popup's own pop) and the pipe jigsaw (the
// shuffle, the queue, hits, misses on another or a filled place, the busy panel, the single pop).
#include <algorithm>
#include <string>

#include "common/globals.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/toilets/toilet_pipe_jigsaw.h"
#include "rooms/toilets/toilet_sink_repairing.h"

using namespace qb;

namespace {

using Sink = toilet_sink_repairing;
using Pipe = toilet_pipe_jigsaw;

std::string picture(const Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : ""; }

// The popup's scene is made before the empty scene under it is run, whose frame drains the release
// pool: it is held until the push has taken it.
template <class T>
Scene* held() {
  Scene* scene = T::createScene();
  scene->retain();
  return scene;
}

class SinkTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    audio = installRecordingAudio();
    writeAsset("cleaningSpray.ogg");
    Scene* scene = held<Sink>();
    popup = openPopup<Sink>(scene);
    scene->release();
    ASSERT_NE(popup, nullptr);
    advance(1.1);  // the spray is home
  }
  static Vec2 sprayFinger() { return Vec2(630, 474); }  // the probe on the dirt's contact square
  void spray(int hits) {
    down(Vec2(865, 443));
    for (int i = 0; i < hits; ++i) move(sprayFinger() + Vec2(float(i % 2), 0));
    up(sprayFinger());
  }
  static Vec2 towelFingerFor(Vec2 node) { return node + Vec2(15, 15 - 60); }
  void finishSpray() {
    spray(21);
    advance(1.1);
  }
  void wipeDirt(int hits) {
    for (int i = 0; i < hits; ++i) move(Vec2(550, 560) + Vec2(float(i % 2), 0));
  }
  void wipeDrops() {
    for (int i = 1; i <= Sink::kDrops; ++i)
      for (int j = 0; j < 3 && popup->is_holding; ++j)
        move(towelFingerFor(popup->drops[i]->getPosition()) + Vec2(float(j % 2), 0));
  }
  void finishTowel() {
    down(Vec2(858, 383));
    wipeDirt(30);
    wipeDrops();
    up(Vec2(500, 400));
    advance(1.1);
  }
  void glue() {
    down(Vec2(868, 379));
    move(Vec2(504, 492));
    up(Vec2(504, 492));
  }
  // Whether the looping spray clip started last was stopped afterwards.
  bool sprayLoopStopped() const {
    unsigned id = 0;
    bool stopped = false;
    for (const RecordingAudio::Call& c : audio->calls) {
      if (c.what == "start" && c.file == "cleaningSpray.ogg" && c.loop) {
        id = c.id;
        stopped = false;
      }
      if (c.what == "stop" && id != 0 && c.id == id) stopped = true;
    }
    return id != 0 && stopped;
  }
  Sink* popup = nullptr;
  RecordingAudio* audio = nullptr;
};

TEST_F(SinkTest, SetUpValues) {
  EXPECT_EQ(how_open, 1);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_TRUE(near(popup->sink->getPosition(), Vec2(512, 414)));
  EXPECT_TRUE(near(popup->tools[Sink::kSpray]->getPosition(), popup->tool_home[Sink::kSpray]));
  for (int i = 1; i <= Sink::kDrops; ++i) {
    EXPECT_EQ(popup->drops[i]->getOpacity(), 0);
    EXPECT_GE(popup->drops[i]->getScaleX(), 0.8f);
    EXPECT_LT(popup->drops[i]->getScaleX(), 1.0f);
  }
}

TEST_F(SinkTest, TheSprayStopsTheDirtAtExactly150In21HitsAndItsLoopStopsOnRelease) {
  down(Vec2(865, 443));
  move(sprayFinger());
  EXPECT_FALSE(sprayLoopStopped());
  up(sprayFinger());
  EXPECT_TRUE(sprayLoopStopped());
  spray(9);
  EXPECT_EQ(popup->dirt->getOpacity(), 205);
  EXPECT_FALSE(popup->is_holding);
  EXPECT_TRUE(near(popup->tools[Sink::kSpray]->getPosition(), popup->tool_home[Sink::kSpray]));
  down(Vec2(865, 443));
  for (int i = 0; i < 11; ++i) move(sprayFinger() + Vec2(float(i % 2), 0));
  EXPECT_EQ(popup->dirt->getOpacity(), 150);
  EXPECT_TRUE(popup->spray_done);
  EXPECT_TRUE(sprayLoopStopped());  // the step's end stops it with the finger still down
  up(sprayFinger());
  // Drops never sprayed still come out through the drip.
  for (int i = 1; i <= Sink::kDrops; ++i) EXPECT_EQ(popup->drops[i]->getNumberOfRunningActions(), 1u) << i;
  advance(1.1);
  EXPECT_TRUE(near(popup->tools[Sink::kTowel]->getPosition(), popup->tool_home[Sink::kTowel]));
}

TEST_F(SinkTest, ADropFadingThroughZeroIsNotRaisedAgain) {
  // Bring out the drops near the spray, then wait until one of them fades to 0 in its drip.
  down(Vec2(865, 443));
  move(sprayFinger());
  int raised = 0;
  for (int i = 1; i <= Sink::kDrops; ++i)
    if (popup->drops[i]->getOpacity() == 255) raised = i;
  ASSERT_GT(raised, 0);
  Sprite* drop = popup->drops[raised];
  for (int f = 0; f < 200 && drop->getOpacity() != 0; ++f) tick();
  ASSERT_EQ(drop->getOpacity(), 0);
  // Spraying over it again (the probe is off the dirt: no further dirt hits are needed) leaves one
  // drip on it.
  const Vec2 over = drop->getPosition() + Vec2(15, 15) - Vec2(-70, 154);
  move(over);
  move(over + Vec2(1, 0));
  EXPECT_EQ(drop->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(drop->getOpacity(), 0);
}

TEST_F(SinkTest, TheTowelWipesOneDropPerMoveChangesPictureAndEndsOnlyWithBoth) {
  finishSpray();
  down(Vec2(858, 383));
  wipeDrops();
  EXPECT_TRUE(popup->drops_wiped);
  EXPECT_FALSE(popup->dirt_wiped);
  EXPECT_TRUE(popup->is_holding);
  EXPECT_EQ(picture(popup->tools[Sink::kTowel]), "QB_Towel_Use_3.png");
  // Some moves over the drops also rubbed the dirt; each further hit takes 5 off it.
  while (popup->dirt->getOpacity() > 5) {
    const int before = popup->dirt->getOpacity();
    wipeDirt(1);
    ASSERT_EQ(popup->dirt->getOpacity(), before - 5);
    EXPECT_TRUE(popup->is_holding);
  }
  wipeDirt(1);
  EXPECT_TRUE(popup->dirt_wiped);
  EXPECT_FALSE(popup->is_holding);
  up(Vec2(500, 400));
  advance(1.1);
  EXPECT_TRUE(near(popup->tools[Sink::kGlue]->getPosition(), popup->tool_home[Sink::kGlue]));
}

TEST_F(SinkTest, TheTowelPictureChangesAtTheFifthAndTenthDrop) {
  finishSpray();
  down(Vec2(858, 383));
  int seen5 = -1, seen10 = -1;
  for (int i = 1; i <= Sink::kDrops; ++i) {
    const int before = popup->wipe_count;
    for (int j = 0; j < 3 && popup->wipe_count == before; ++j)
      move(towelFingerFor(popup->drops[i]->getPosition()) + Vec2(float(j % 2), 0));
    EXPECT_LE(popup->wipe_count, before + 1);  // one drop a move at most
    const std::string pic = picture(popup->tools[Sink::kTowel]);
    if (seen5 < 0 && pic == "QB_Towel_Use_2.png") seen5 = popup->wipe_count;
    if (seen10 < 0 && pic == "QB_Towel_Use_3.png") seen10 = popup->wipe_count;
  }
  EXPECT_EQ(seen5, 5);
  EXPECT_EQ(seen10, 10);
}

TEST_F(SinkTest, GluePathThePipeSpotAndTheReportBack) {
  finishSpray();
  finishTowel();
  tapAt(popup->pipe_spot->getPosition());  // not armed yet
  EXPECT_EQ(stackClasses(), "Scene toilet_sink_repairing");
  clearTrace();
  glue();
  EXPECT_EQ(popup->glued_crack->getTag(), Sink::kArmed);
  EXPECT_FALSE(popup->is_holding);
  advance(3.35);
  EXPECT_EQ(timesPlayed("cooking drop.ogg"), 4);  // at 0, 1, 2 and 3 s of the 3.3 s path
  EXPECT_EQ(popup->pipe_spot->getTag(), Sink::kArmed);
  tapAt(popup->pipe_spot->getPosition());
  EXPECT_EQ(popup->pipe_spot->getTag(), Sink::kOpened);
  EXPECT_EQ(runningClass(), "toilet_pipe_jigsaw");
  advance(1.0);  // the popup's sequence waits under the jigsaw
  EXPECT_EQ(picture(popup->sink), "Toilet_sink_break.png");
  director()->popScene();
  tick();
  advance(0.25);
  EXPECT_EQ(picture(popup->sink), "Toilet_sink_done.png");
  EXPECT_EQ(popup->glued_crack->getOpacity(), 0);
  advance(2.0);
  EXPECT_EQ(runningClass(), "Scene");
}

// --- the pipe jigsaw ---------------------------------------------------------------------------

class PipeTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    Scene* scene = held<Pipe>();
    popup = openPopup<Pipe>(scene);
    scene->release();
    ASSERT_NE(popup, nullptr);
  }
  // Puts the queue in a known order (as if the shuffle had drawn it).
  void setOrder(const int (&order)[Pipe::kPieces]) {
    for (int k = 1; k <= Pipe::kPieces; ++k) {
      popup->piece_order[k - 1] = order[k - 1];
      popup->thumb[k]->setName("Jigsaw_" + std::to_string(order[k - 1]));
    }
  }
  Vec2 fingerOn(int piece) const { return popup->piece_pos[piece] - Vec2(0, Pipe::kLift); }
  void dropSlotOn(int slot, int piece) {
    dragLayer(popup->slot_pos[slot], fingerOn(piece), 12);
    advance(0.6);
  }
  int thumbIn(int slot) const {
    for (int k = 1; k <= Pipe::kPieces; ++k)
      if (popup->thumb[k]->getTag() == slot && popup->thumb[k]->getOpacity() == 255) return k;
    return 0;
  }
  Pipe* popup = nullptr;
};

TEST_F(PipeTest, TheShuffleIsAPermutationAndTheThumbsShowIt) {
  int sorted[Pipe::kPieces];
  std::copy(popup->piece_order, popup->piece_order + Pipe::kPieces, sorted);
  std::sort(sorted, sorted + Pipe::kPieces);
  for (int i = 0; i < Pipe::kPieces; ++i) EXPECT_EQ(sorted[i], i + 1);
  for (int k = 1; k <= Pipe::kPieces; ++k) {
    EXPECT_EQ(popup->thumb[k]->getName(), "Jigsaw_" + std::to_string(popup->piece_order[k - 1]));
    EXPECT_EQ(popup->thumb[k]->getTag(), k);
  }
  EXPECT_TRUE(near(popup->thumb[4]->getPosition(), Vec2(1e8f, 1e8f)));
}

TEST_F(PipeTest, NothingIsPickedWhileThePanelMoves) {
  advance(1.2);
  dragLayer(popup->slot_pos[1], fingerOn(popup->piece_order[0]), 6);
  EXPECT_EQ(popup->placed_count, 0);
  EXPECT_FALSE(played("tap button.ogg"));
}

TEST_F(PipeTest, TheQueueMovesUpAfterAHit) {
  setOrder({3, 1, 5, 2, 4});
  advance(2.8);
  dropSlotOn(2, 1);  // the thumb of piece 1 sits in slot 2
  EXPECT_EQ(popup->placed_count, 1);
  EXPECT_TRUE(played("Puzzle Put.ogg"));
  EXPECT_TRUE(popup->piece[1]->isVisible());
  EXPECT_EQ(popup->piece[1]->getTag(), Pipe::kPlaced);
  EXPECT_EQ(thumbIn(1), 1);  // piece 3's thumb
  EXPECT_EQ(thumbIn(2), 3);  // piece 5's thumb moved up
  EXPECT_EQ(thumbIn(3), 4);  // piece 2's thumb shown
  EXPECT_TRUE(near(popup->thumb[3]->getPosition(), popup->slot_pos[2]));
  EXPECT_TRUE(near(popup->thumb[4]->getPosition(), popup->slot_pos[3]));
  EXPECT_TRUE(near(popup->thumb[5]->getPosition(), Vec2(1e8f, 1e8f)));
}

TEST_F(PipeTest, MissesOnAnotherOrAFilledPlaceFlyBackAndBlockPicking) {
  setOrder({3, 1, 5, 2, 4});
  advance(2.8);
  dragLayer(popup->slot_pos[1], fingerOn(2), 12);  // piece 3's thumb on piece 2's place
  EXPECT_TRUE(played("sfx_wrong.ogg"));
  EXPECT_EQ(picture(popup->thumb[1]), "toilet_pipe_thumb_3.png");
  clearTrace();
  dragLayer(popup->slot_pos[2], fingerOn(1), 12);  // within 0.5 s: nothing is picked
  EXPECT_EQ(popup->placed_count, 0);
  advance(0.6);
  EXPECT_TRUE(near(popup->thumb[1]->getPosition(), popup->slot_pos[1]));
  EXPECT_EQ(popup->thumb[1]->getLocalZOrder(), 1);
  dropSlotOn(2, 1);
  EXPECT_EQ(popup->placed_count, 1);
  clearTrace();
  dropSlotOn(1, 1);  // piece 3's thumb on the filled place
  EXPECT_EQ(popup->placed_count, 1);
  EXPECT_TRUE(played("sfx_wrong.ogg"));
}

TEST_F(PipeTest, TheFifthPiecePopsTheSceneOnce) {
  advance(2.8);
  for (int n = 0; n < Pipe::kPieces; ++n) {
    const int k = thumbIn(1);
    ASSERT_GT(k, 0);
    dropSlotOn(1, popup->piece_order[k - 1]);
  }
  EXPECT_EQ(popup->placed_count, 5);
  EXPECT_EQ(thumbIn(1), 0);
  advance(1.2);
  EXPECT_EQ(runningClass(), "toilet_pipe_jigsaw");
  advance(1.0);
  EXPECT_EQ(runningClass(), "Scene");
  advance(2.0);
  EXPECT_EQ(countTrace("scene pop"), 1);
}

}  // namespace
