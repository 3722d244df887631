// The origami chooser and folding board: the pick and the board over the chooser; each model's
// folds played to the end through its spots (with model 4's hand-over between spot A and spot B),
// the folds queued on the skeleton, the lock against a second tap, taps that do nothing, the
// completion delay, the done button and the pop, and an unknown model.
#include <string>

#include "common/globals.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/art_craft/art_craft_oregami_select.h"
#include "rooms/art_craft/art_craft_oregami_view.h"

using namespace qb;

namespace {

using Board = art_craft_oregami_view;

// A skeleton whose "Step_first".."Step_last" each last `seconds`.
std::string skeletonJson(int first, int last, float seconds) {
  std::string anims;
  for (int n = first; n <= last; ++n) {
    if (!anims.empty()) anims += ",";
    anims += "\"Step_" + std::to_string(n) + "\":{\"bones\":{\"root\":{\"rotate\":[{\"time\":0,\"angle\":0},{\"time\":" +
             std::to_string(seconds) + ",\"angle\":5}]}}}";
  }
  return "{\"skeleton\":{\"spine\":\"3.7.94\"},\"bones\":[{\"name\":\"root\"}],\"slots\":[],\"skins\":{\"default\":{}},"
         "\"animations\":{" +
         anims + "}}";
}

class OrigamiTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
  }
  Board* openBoard(int model) {
    which_oregami = model;
    runScene(Scene::create());
    director()->pushScene(Board::createScene());
    tick();
    layer = director()->getRunningScene()->getChildren()[0];
    return dynamic_cast<Board*>(layer);
  }
  // Taps a point on the screen inside the spot and, where they overlap (model 4 at the placeholder
  // size), outside the other spot.
  void tapSpot(Board* b, int spot) {
    const Rect box = b->spots[spot]->getBoundingBox();
    const Rect other = b->spots[1 - spot]->getBoundingBox();
    const bool otherLive = which_oregami == 4;
    for (float fx = 0.5f; fx > 0.0f; fx -= 0.05f) {
      for (float x : {box.getMinX() + box.size.width * fx, box.getMaxX() - box.size.width * fx}) {
        const Vec2 p(x, box.getMidY());
        if (x < 10 || x > 1014 || (otherLive && other.containsPoint(p))) continue;
        tapAt(p);
        return;
      }
    }
    ADD_FAILURE() << "no point of spot " << spot << " to tap";
  }
};

TEST_F(OrigamiTest, TheChooserPicksOnceAndOpensTheBoardOverItself) {
  runScene(Scene::create());
  director()->pushScene(art_craft_oregami_select::createScene());
  tick();
  auto* chooser = dynamic_cast<art_craft_oregami_select*>(director()->getRunningScene()->getChildren()[0]);
  ASSERT_NE(chooser, nullptr);
  advance(0.5);  // while the panel grows
  tap(chooser->panel_layer->convertToWorldSpace(chooser->frames[4]->getPosition()));
  EXPECT_EQ(which_oregami, 4);
  tap(chooser->panel_layer->convertToWorldSpace(chooser->frames[2]->getPosition()));
  EXPECT_EQ(which_oregami, 4);
  advance(0.45);
  EXPECT_EQ(chooser->dim->getTag(), art_craft_oregami_select::kBoardOpenTag);
  Board* board = nullptr;
  for (Node* child : chooser->getChildren())
    if ((board = dynamic_cast<Board*>(child))) break;
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->getLocalZOrder(), 1000);
  EXPECT_EQ(board->spots[1]->getTag(), Node::INVALID_TAG) << "spot B waits for spot A's sixth fold";
}

struct ModelCase {
  int model;
  int folds;
  float complete;
  const char* order;  // the spot of each fold
};

TEST_F(OrigamiTest, EveryModelFoldsToItsEndThroughItsSpotsAndCompletes) {
  for (const ModelCase& c : {ModelCase{1, 4, 8.0f, "AAAA"}, ModelCase{2, 14, 2.1f, "AAAAAAAAAAAAAA"},
                             ModelCase{3, 6, 2.66f, "AAAAAA"}, ModelCase{4, 14, 2.7f, "AAAAAABBBBBBAB"},
                             ModelCase{5, 8, 2.7f, "AAAAAAAA"}}) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(Board::foldCount(c.model), c.folds);
    EXPECT_FLOAT_EQ(Board::completionDelay(c.model), c.complete);
    Board* b = openBoard(c.model);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->spots[0]->getTag(), 1);
    clearTrace();
    for (int i = 0; i < c.folds; ++i) {
      tapSpot(b, c.order[i] == 'A' ? 0 : 1);
      EXPECT_EQ(b->folds, i + 1) << "fold " << i + 1;
      advance(2.05);
    }
    EXPECT_EQ(timesPlayed("paper_fold.ogg"), c.folds);
    // The completion counts from the last tap, 2.05 s ago.
    if (c.complete > 2.1f) {
      advance(c.complete - 2.05f - 0.05f);
      EXPECT_EQ(b->done_button->getOpacity(), Board::kDoneUnlit);
    }
    advance(0.1);
    EXPECT_EQ(b->done_button->getOpacity(), Board::kDoneLit);
    advance(1.1);
    EXPECT_TRUE(played("ending particle.ogg"));
    tapAt(b->done_button->getPosition());
    EXPECT_EQ(b->done_button->getOpacity(), Board::kDoneUnlit);
    advance(0.9);
    EXPECT_EQ(runningClass(), "art_craft_oregami_view");
    advance(0.2);
    EXPECT_NE(runningClass(), "art_craft_oregami_view");
  }
}

TEST_F(OrigamiTest, ModelOneMovesItsSpotAtTheFirstFoldAndModelFourAtSpotBsSixth) {
  Board* b = openBoard(1);
  ASSERT_NE(b, nullptr);
  tapSpot(b, 0);
  EXPECT_TRUE(near(b->spots[0]->getPosition(), Vec2(505, 330)));
  EXPECT_FLOAT_EQ(b->spots[0]->getScaleY(), 11);
  b = openBoard(4);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 6; ++i) {
    tapSpot(b, 0);
    advance(2.05);
  }
  EXPECT_EQ(b->spots[0]->getTag(), 500);
  EXPECT_EQ(b->spots[1]->getTag(), 1);
  for (int i = 0; i < 6; ++i) {
    tapSpot(b, 1);
    advance(1.05);
  }
  EXPECT_EQ(b->spots[1]->getTag(), 500);
  EXPECT_EQ(b->spots[0]->getTag(), 7);
  EXPECT_TRUE(near(b->spots[0]->getPosition(), Vec2(205, 581)));
}

TEST_F(OrigamiTest, TheLockRefusesASecondTapAndTapsElsewhereDoNothing) {
  Board* b = openBoard(2);  // spot A: "oragami_thumb_2.png" at (522, 441), scale (4, 5)
  ASSERT_NE(b, nullptr);
  clearTrace();
  tapAt(Vec2(60, 60));
  EXPECT_EQ(b->background->getNumberOfRunningActions(), 0u) << "no lock";
  EXPECT_TRUE(soundsPlayed().empty());
  tapSpot(b, 0);
  EXPECT_EQ(b->folds, 1);
  advance(1.9);
  tapSpot(b, 0);
  EXPECT_EQ(b->folds, 1) << "within the 2 s lock";
  advance(0.2);
  tapSpot(b, 0);
  EXPECT_EQ(b->folds, 2);
  // Model 4: a tap on spot B before spot A's sixth fold only locks for 1 s.
  b = openBoard(4);
  ASSERT_NE(b, nullptr);
  tapSpot(b, 1);
  EXPECT_EQ(b->folds, 0);
  EXPECT_EQ(b->background->getNumberOfRunningActions(), 1u);
  advance(0.95);
  tapSpot(b, 0);
  EXPECT_EQ(b->folds, 0);
  advance(0.1);
  tapSpot(b, 0);
  EXPECT_EQ(b->folds, 1);
}

TEST_F(OrigamiTest, TheFoldsQueueBehindWhatPlaysAtOneAndAHalfTimesTheSpeed) {
  writeAsset("oregami_anim_1.json", skeletonJson(0, 14, 0.3f));
  writeAsset("oregami_anim_1.atlas",
             "\npaper.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\npaper\n  rotate: false\n"
             "  xy: 0, 0\n  size: 64, 64\n  orig: 64, 64\n  offset: 0, 0\n  index: -1\n");
  Board* b = openBoard(1);
  ASSERT_NE(b, nullptr);
  ASSERT_FALSE(b->skeleton->isEmpty()) << [this] {
    std::string all;
    for (const std::string& l : logLines()) all += l + "\n";
    return all;
  }();
  EXPECT_FLOAT_EQ(b->skeleton->getTimeScale(), 1.5f);
  EXPECT_EQ(b->skeleton->getCurrentAnimationName(), "Step_0");
  advance(0.5);  // 0.2 s a step: Step_2 loops
  EXPECT_EQ(b->skeleton->getCurrentAnimationName(), "Step_2");
  tapSpot(b, 0);
  advance(1.0);
  EXPECT_EQ(b->skeleton->getCurrentAnimationName(), "Step_5");
}

TEST_F(OrigamiTest, AnUnknownModelFindsNoFoldAndNeverCompletes) {
  Board* b = openBoard(0);
  ASSERT_NE(b, nullptr);
  tapAt(Vec2(512, 384));
  EXPECT_EQ(b->folds, 0);
  advance(10);
  EXPECT_EQ(b->done_button->getOpacity(), Board::kDoneUnlit);
}

}  // namespace
