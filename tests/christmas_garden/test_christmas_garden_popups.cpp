// The Christmas garden's snowman and tree dressing popups and its ball pump, each opened over an empty
// scene. The dressing popups: their layout and files, a whole dressing that writes every hand-over
// global and lights done on the last new category, the bursts each one uses, and done popping the
// popup once. The ball pump: nine held ticks fill the ball however they are split over presses, a
// press within the sound guard is ignored, a press and release between ticks pumps nothing, sliding
// off the handle stops the pumping, a full ball takes no more ticks and the popup pops 2.0 s later,
// and the hint comes back at each release.
#include <string>

#include "christmas/garden/Christmas_BallAirFillView.h"
#include "christmas/garden/Christmas_SnowManDecoreView.h"
#include "christmas/garden/Christmas_TreePopupView.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

// A popup pushed over an empty scene, with the layout the garden leaves and the interstitial flag on.
class PopupTest : public RoomTest {
 protected:
  template <class T>
  T* open() {
    launchSqueeze();
    installRecordingAudio();
    writeAsset("ParticleChristmas.plist", kStandInBurstPlist);
    how_open = 2;
    isFullAdShouldShow = true;
    return openPopup<T>();
  }
  // Taps the category, waits for its items, taps item j and lets its pulse end.
  void choose(decore_item_popup& decore, int c, int j) {
    if (decore.currentCategory() != c || decore.item(c, 1)->getScaleX() == 0) {
      if (decore.closeButton()->getScaleY() > 0) {
        tapAt(Vec2(820, 300));
        advance(2.0);  // the pulse, then button 6 waits 1.5 s and grows in 0.2 s
      }
      tapAt(decore.config().buttonAt[c]);
      advance(1.5);
    }
    tapAt(decore_item_popup::kSlots[j]);
    advance(0.45);
  }
};

// --- the snowman ---------------------------------------------------------------------------------

class SnowmanTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    popup = open<Christmas_SnowManDecoreView>();
    ASSERT_NE(popup, nullptr);
  }
  Christmas_SnowManDecoreView* popup = nullptr;
};

TEST_F(SnowmanTest, OpensOverTheGardenWithItsSnowmanAndSixCategories) {
  using P = Christmas_SnowManDecoreView;
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(stn_Christ_Snowman, nullptr);
  EXPECT_EQ(stn_Christ_Snowman->getLocalZOrder(), 110);
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(popup->getScaleY(), 1.0f);
  for (int k = 0; k < P::kPictures; ++k)
    EXPECT_EQ(popup->snowman[k]->isVisible(), k == P::kBody || k == P::kFace) << k;
  EXPECT_TRUE(near(popup->snowman[P::kHat]->getPosition(), Vec2(520, 551)));
  const decore_item_popup& d = popup->decore;
  EXPECT_EQ(d.part(2), popup->snowman[P::kHat]);
  EXPECT_EQ(d.part(6), popup->snowman[P::kScarf]);
  for (int c = 1; c <= P::kCategories; ++c) {
    EXPECT_EQ(d.button(c)->getTexture()->getName(), "Chrm_SM_MPBtn" + std::to_string(c) + ".png");
    EXPECT_EQ(d.item(c, 5)->getTexture()->getName(), "Chrm_SM_MP" + std::to_string(c) + "_5.png");
  }
  EXPECT_TRUE(near(d.button(6)->getPosition(), Vec2(802, 200)));
  EXPECT_EQ(d.doneButton()->getOpacity(), 150);
  advance(1.05);
  EXPECT_FLOAT_EQ(d.doneButton()->getScaleX(), 1.0f);
  EXPECT_TRUE(played("Panel Entry.mp3")) << "the row starts 1.0 s after creation";
}

TEST_F(SnowmanTest, ADressingWritesEveryGlobalAndTheLitDoneReturnsToTheGarden) {
  advance(2.5);
  int* const globals[7] = {nullptr, &whichSnowManHand, &whichSnowManHat, &whichSnowManEye,
                           &whichSnowManNose, &whichSnowManLips, &whichSnowManWeijin};
  for (int c = 1; c <= 6; ++c) {
    const int j = 6 - (c % 5 + 1);  // 4, 3, 2, 1, 5, 4
    choose(popup->decore, c, j);
    EXPECT_EQ(*globals[c], j) << c;
    EXPECT_EQ(popup->decore.part(c)->getTexture()->getName(),
              "Chrm_SM_Use" + std::to_string(c) + "_" + std::to_string(j) + ".png");
    EXPECT_EQ(popup->decore.doneLit(), c == 6) << c;
  }
  // The last choice of a part is the one that counts.
  choose(popup->decore, 6, 1);
  EXPECT_EQ(whichSnowManWeijin, 1);
  tapAt(Vec2(925, 690));
  advance(0.3);
  EXPECT_EQ(stackClasses(), "Scene Christmas_SnowManDecoreView");
  advance(0.2);
  EXPECT_EQ(stackClasses(), "Scene");
}

TEST_F(SnowmanTest, TheHandsRestartTheTwoFixedBurstsAndEveryOtherPartBringsBurstAOntoItself) {
  advance(2.5);
  choose(popup->decore, 1, 2);
  EXPECT_TRUE(popup->decore.burst(2)->isActive());
  EXPECT_TRUE(popup->decore.burst(3)->isActive());
  EXPECT_FALSE(popup->decore.burst(1)->isActive());
  advance(1.0);
  choose(popup->decore, 4, 3);
  EXPECT_TRUE(popup->decore.burst(1)->isActive());
  EXPECT_TRUE(near(popup->decore.burst(1)->getPosition(), Vec2(539, 474)));
}

TEST_F(SnowmanTest, TwoTapsOnTheLitDonePopOnlyThePopup) {
  // A second popup over the first: a second pop would show.
  Scene* scene = Christmas_SnowManDecoreView::createScene();
  director()->pushScene(scene);
  tick();
  auto* top = dynamic_cast<Christmas_SnowManDecoreView*>(scene->getChildren()[0]);
  ASSERT_NE(top, nullptr);
  advance(2.5);
  for (int c = 1; c <= 6; ++c) choose(top->decore, c, 1);
  ASSERT_TRUE(top->decore.doneLit());
  tapAt(Vec2(925, 690));
  advance(0.2);
  tapAt(Vec2(925, 690));
  advance(1.0);
  EXPECT_EQ(stackClasses(), "Scene Christmas_SnowManDecoreView");
}

// --- the tree ------------------------------------------------------------------------------------

class TreeTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    popup = open<Christmas_TreePopupView>();
    ASSERT_NE(popup, nullptr);
  }
  Christmas_TreePopupView* popup = nullptr;
};

TEST_F(TreeTest, OpensWithItsStarsShownItsDecorationsHiddenAndFourCategories) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(stn_Christ_Trees, nullptr);
  EXPECT_EQ(stn_Christ_Trees->getLocalZOrder(), 110);
  for (int k = 1; k <= Christmas_TreePopupView::kStars; ++k) EXPECT_TRUE(popup->stars[k]->isVisible());
  for (int c = 1; c <= 4; ++c) {
    EXPECT_FALSE(popup->decorations[c]->isVisible());
    EXPECT_EQ(popup->decore.part(c), popup->decorations[c]);
    EXPECT_EQ(popup->decore.button(c)->getTexture()->getName(), "Chrm_TV_PnlItem" + std::to_string(c) + "_1.png");
    EXPECT_EQ(popup->decore.item(c, 3)->getTexture()->getName(), "Chrm_TV_PnlItem" + std::to_string(c) + "_3.png");
  }
  EXPECT_EQ(popup->decore.button(5), nullptr);
  EXPECT_TRUE(near(popup->decore.button(4)->getPosition(), Vec2(749, 199)));
  // The board edge is drawn over the tree and its pictures.
  const auto& kids = popup->getChildren();
  int tree = -1, edge = -1;
  for (size_t i = 0; i < kids.size(); ++i) {
    if (kids[i] == popup->tree) tree = int(i);
    const Sprite* s = dynamic_cast<const Sprite*>(kids[i]);
    if (s && s->getTexture() && s->getTexture()->getName() == "Chrm_BD_BoardRed.png") edge = int(i);
  }
  EXPECT_LT(tree, edge);
}

TEST_F(TreeTest, FourCategoriesLightDoneAndWriteTheTreesGlobalsWithBurstAOnly) {
  advance(2.5);
  int* const globals[5] = {nullptr, &whichTreeDecoRibbon, &whichTreeDecoStar, &whichTreeDecoXtras,
                           &whichTreeDecoBall};
  for (int c = 1; c <= 4; ++c) {
    choose(popup->decore, c, c + 1);
    EXPECT_EQ(*globals[c], c + 1);
    EXPECT_TRUE(popup->decorations[c]->isVisible());
    EXPECT_EQ(popup->decorations[c]->getTexture()->getName(),
              "Chrm_TV_Item" + std::to_string(c) + "_" + std::to_string(c + 1) + ".png");
    EXPECT_TRUE(popup->decore.burst(1)->isActive()) << c;
    EXPECT_TRUE(near(popup->decore.burst(1)->getPosition(), Vec2(548, 444)));
    EXPECT_FALSE(popup->decore.burst(2)->isActive());
    EXPECT_FALSE(popup->decore.burst(3)->isActive());
    EXPECT_EQ(popup->decore.doneLit(), c == 4);
  }
  tapAt(Vec2(925, 690));
  advance(0.5);
  EXPECT_EQ(stackClasses(), "Scene");
}

// --- the ball pump -------------------------------------------------------------------------------

class BallPumpTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    popup = open<Christmas_BallAirFillView>();
    ASSERT_NE(popup, nullptr);
  }
  static Vec2 handle() { return Vec2(323, 320); }
  // Steps frames until `n` more pump ticks have run with the finger down (or 10 s have passed).
  void heldTicks(int n) {
    for (int frames = 0; n > 0 && frames < 600; ++frames) {
      const int before = popup->pump_frame;
      tick();
      if (popup->pump_frame != before) --n;
    }
  }
  Christmas_BallAirFillView* popup = nullptr;
};

TEST_F(BallPumpTest, OpensWithItsFlatBallAndTheHintOnTheHandle) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(stn_Christ_BallAirFillView, nullptr);
  ASSERT_NE(hnd_BallAirView, nullptr);
  EXPECT_EQ(stn_Christ_BallAirFillView->getLocalZOrder(), 110);
  EXPECT_EQ(hnd_BallAirView->getLocalZOrder(), 99);
  EXPECT_EQ(popup->ball_frame, 4);
  EXPECT_EQ(popup->pump_frame, 0);
  EXPECT_EQ(popup->ball->getTexture()->getName(), "Chrm_BA_Item4.png");
  EXPECT_FALSE(popup->handle_area->isVisible());
  EXPECT_TRUE(near(hnd_BallAirView->hand_sprite->getPosition(), Vec2(323, 250)));
}

TEST_F(BallPumpTest, NineHeldTicksFillTheBallAndThePopupPopsTwoSecondsLater) {
  down(handle());
  EXPECT_TRUE(popup->holding);
  EXPECT_EQ(hnd_BallAirView->hand_sprite->getOpacity(), 0);
  const int expectBall[10] = {0, 4, 4, 6, 6, 6, 8, 8, 8, 10};
  const int expectPump[10] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3};
  for (int t = 1; t <= 8; ++t) {
    heldTicks(1);
    EXPECT_EQ(popup->ball_frame, expectBall[t]) << t;
    EXPECT_EQ(popup->pump_frame, expectPump[t]) << t;
  }
  heldTicks(1);
  EXPECT_EQ(popup->ball_frame, 10);
  EXPECT_FALSE(popup->holding);
  advance(0.3);
  EXPECT_EQ(popup->ball->getTexture()->getName(), "Chrm_BA_Item10.png");
  EXPECT_EQ(popup->pump->getTexture()->getName(), "Chrm_BA_Pump3.png");
  EXPECT_TRUE(played("tool_particle.mp3"));
  // The clip restarted every 2.0 s while held: at the first, fifth and ninth tick.
  EXPECT_EQ(timesPlayed("Air Pump.ogg"), 3);
  up(handle());
  advance(1.5);
  EXPECT_EQ(stackClasses(), "Scene Christmas_BallAirFillView");
  advance(0.3);
  EXPECT_EQ(stackClasses(), "Scene");
}

TEST_F(BallPumpTest, TicksCountWhileHeldNotPressesAndAQuickRepressIsIgnored) {
  // A press and release between two ticks pumps nothing.
  heldTicks(0);
  advance(0.05);
  down(handle());
  up(handle());
  advance(0.6);
  EXPECT_EQ(popup->pump_frame, 0);
  // Four held ticks, then a release; a press within the 2.0 s sound guard is ignored.
  down(handle());
  heldTicks(4);
  up(handle());
  EXPECT_TRUE(near(hnd_BallAirView->hand_sprite->getPosition(), Vec2(323, 250))) << "the hint comes back";
  EXPECT_EQ(popup->ball_frame, 6);
  advance(0.2);
  down(handle());
  EXPECT_FALSE(popup->holding) << "within the guard";
  up(handle());
  advance(2.0);
  down(handle());
  EXPECT_TRUE(popup->holding);
  heldTicks(5);
  EXPECT_EQ(popup->ball_frame, 10) << "nine held ticks over two presses";
  up(handle());
  // Once full, a press sets the flag but no tick runs any more.
  advance(2.1);
  EXPECT_EQ(stackClasses(), "Scene");
}

TEST_F(BallPumpTest, SlidingOffTheHandleStopsThePumpingUntilTheNextPress) {
  down(handle());
  move(handle() + Vec2(5, 0));
  EXPECT_TRUE(popup->holding);
  EXPECT_TRUE(near(popup->finger_probe->getPosition(), handle() + Vec2(5, 0)));
  move(Vec2(700, 600));
  EXPECT_FALSE(popup->holding);
  EXPECT_TRUE(near(popup->finger_probe->getPosition(), Christmas_BallAirFillView::kParking));
  move(handle());
  EXPECT_FALSE(popup->holding) << "coming back does not start it again";
  advance(1.0);
  EXPECT_EQ(popup->pump_frame, 0);
  up(handle());
}

TEST_F(BallPumpTest, AFullBallTakesNoMoreTicks) {
  down(handle());
  heldTicks(9);
  up(handle());
  ASSERT_EQ(popup->ball_frame, 10);
  advance(0.1);
  down(handle());  // the sound guard still runs: ignored
  up(handle());
  const int pump = popup->pump_frame;
  popup->holding = true;  // even a held finger pumps no more
  advance(1.0);
  EXPECT_EQ(popup->pump_frame, pump);
}

}  // namespace
