// The art room's bag and window popups: the patches' fly-in, drop rule, return home and the placed
// (hidden) patch that takes no pick, the pop 2 s after the third; the spray's floor of 170, the end
// of the spray on layers 1 and 2, a raised drop raised only once, the towel's one drop and one layer
// a move, its wear, and the pop 1.5 s after both conditions.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/art_craft/art_craft_beg_Repair.h"
#include "rooms/art_craft/art_craft_window_clean.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// Pushes T's scene over an empty one. The scene is made after the empty one runs: a scene made
// before would be released by that frame's autorelease drain before the push is applied.
class PopupTest : public RoomTest {
 protected:
  template <class T>
  T* pushPopup() {
    runScene(Scene::create());
    director()->pushScene(T::createScene());
    tick();
    layer = director()->getRunningScene()->getChildren().empty() ? nullptr
                                                                  : director()->getRunningScene()->getChildren()[0];
    return dynamic_cast<T*>(layer);
  }
};

// --- the bag -------------------------------------------------------------------------------------

class BagTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    bag = pushPopup<art_craft_beg_Repair>();
    ASSERT_NE(bag, nullptr);
  }
  void land(int i) { dragLayer(bag->thumb_homes[i], bag->patch_spots[i] - Vec2(0, 80), 8); }
  art_craft_beg_Repair* bag = nullptr;
};

TEST_F(BagTest, SetUpValues) {
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_FLOAT_EQ(bag->getScaleX(), 0.8f);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(near(bag->thumbs[i]->getPosition(), bag->thumb_homes[i] - Vec2(0, 500))) << i;
    EXPECT_FALSE(bag->patches[i]->isVisible()) << i;
  }
}

TEST_F(BagTest, APatchStillFlyingInCantBeTaken) {
  advance(0.5);  // thumb 1 flies from 0.4 s to 0.6 s
  ASSERT_GT(bag->thumbs[1]->getNumberOfRunningActions(), 0u);
  down(bag->thumbs[1]->getPosition());
  EXPECT_FALSE(bag->is_dragging);
  up(bag->thumbs[1]->getPosition());
  advance(0.6);
  down(bag->thumb_homes[1]);
  EXPECT_TRUE(bag->is_dragging);
  EXPECT_EQ(bag->thumbs[1]->getLocalZOrder(), 100);
}

TEST_F(BagTest, OnlyItsOwnSpotCountsAndAMissSitsAboveTheOthers) {
  advance(1.1);
  dragLayer(bag->thumb_homes[2], bag->patch_spots[1] - Vec2(0, 80), 8);
  EXPECT_TRUE(near(bag->thumbs[2]->getPosition(), bag->thumb_homes[2]));
  EXPECT_EQ(bag->thumbs[2]->getLocalZOrder(), 1);
  EXPECT_FALSE(bag->patches[1]->isVisible());
  EXPECT_FALSE(bag->patches[2]->isVisible());
  EXPECT_EQ(bag->placed_count, 0);
  EXPECT_FALSE(played("Puzzle Put.ogg"));
}

TEST_F(BagTest, APlacedPatchIsHiddenAndTakesNoPick) {
  advance(1.1);
  land(1);
  EXPECT_TRUE(bag->patches[1]->isVisible());
  EXPECT_FALSE(bag->thumbs[1]->isVisible());
  EXPECT_TRUE(played("Puzzle Put.ogg"));
  const Vec2 left = bag->thumbs[1]->getPosition();
  clearTrace();
  down(left);
  EXPECT_FALSE(bag->is_dragging);
  EXPECT_FALSE(played("tap button.ogg"));
  up(left);
  EXPECT_EQ(bag->placed_count, 1);
}

TEST_F(BagTest, TheThirdPatchPopsThePopupTwoSecondsLater) {
  advance(1.1);
  for (int i = 1; i <= 3; ++i) land(i);
  EXPECT_EQ(bag->placed_count, 3);
  advance(1.8);
  tapAt(Vec2(300, 300));  // touching on changes nothing
  EXPECT_EQ(runningClass(), "art_craft_beg_Repair");
  advance(0.3);
  EXPECT_NE(runningClass(), "art_craft_beg_Repair");
}

// --- the window ----------------------------------------------------------------------------------

class WindowTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    how_open = 2;
    window = pushPopup<art_craft_window_clean>();
    ASSERT_NE(window, nullptr);
    advance(1.1);
  }
  // The finger that puts the spray's probe on layer i's square (and on no other layer's).
  static Vec2 sprayOn(int i) { return i == 1 ? Vec2(509, 315) : Vec2(694, 314); }
  void sprayBoth() {
    down(window->spray_home);
    for (int i = 0; i < 17; ++i) move(sprayOn(1));
    for (int i = 0; i < 17; ++i) move(sprayOn(2));
    up(sprayOn(2));
  }
  // The finger that puts the towel's centre on a point.
  static Vec2 towelOn(Vec2 p) { return p - Vec2(0, 70); }
  art_craft_window_clean* window = nullptr;
};

TEST_F(WindowTest, KeepsTheRoomsLayoutAndFreezesNothing) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_TRUE(near(window->spray->getPosition(), window->spray_home));
}

TEST_F(WindowTest, TheSprayWetsALayerTo170In17MovesAndThenLeavesItAlone) {
  down(window->spray_home);
  EXPECT_TRUE(played("cleaningSpray.ogg"));
  for (int i = 0; i < 16; ++i) move(sprayOn(1));
  EXPECT_EQ(window->dirt[1]->getOpacity(), 175);
  move(sprayOn(1));
  EXPECT_EQ(window->dirt[1]->getOpacity(), 170);
  for (int i = 0; i < 5; ++i) move(sprayOn(1));
  EXPECT_EQ(window->dirt[1]->getOpacity(), 170);
  EXPECT_EQ(window->dirt[2]->getOpacity(), 255);
  EXPECT_FALSE(window->spray_done);
}

TEST_F(WindowTest, TheSprayEndsOnLayersOneAndTwoWhateverLayerThree) {
  sprayBoth();
  EXPECT_TRUE(window->spray_done);
  EXPECT_EQ(window->dirt[3]->getOpacity(), 255);
  EXPECT_FALSE(window->holding);
  for (int i = 1; i <= art_craft_window_clean::kDrops; ++i)
    EXPECT_GT(window->drops[i]->getNumberOfRunningActions(), 0u) << "every drop flickers " << i;
  advance(1.1);
  EXPECT_TRUE(near(window->towel->getPosition(), window->towel_home));
}

TEST_F(WindowTest, ARaisedDropFadingThroughZeroIsNotRaisedAgain) {
  down(window->spray_home);
  move(sprayOn(1));
  int raised = 0;
  for (int i = 1; i <= art_craft_window_clean::kDrops; ++i)
    if (window->drops[i]->getTag() == art_craft_window_clean::kRaisedTag) raised = i;
  ASSERT_NE(raised, 0);
  Sprite* drop = window->drops[raised];
  EXPECT_EQ(drop->getNumberOfRunningActions(), 1u);
  drop->setOpacity(0);  // its flicker fades it out
  for (int i = 0; i < 3; ++i) move(sprayOn(1));
  EXPECT_EQ(drop->getNumberOfRunningActions(), 1u) << "one flicker, not two";
}

TEST_F(WindowTest, TheTowelWipesOneVisibleDropAMoveWearsAndClosesAfterTheLayers) {
  sprayBoth();
  advance(1.1);
  const Vec2 home = window->towel_home;
  down(home);
  ASSERT_TRUE(window->holding);
  window->drops[1]->setOpacity(0);  // faded out by its flicker, still there
  int wiped = 0;
  auto step = [&](Vec2 at) {
    move(at);
    if (window->wiped_drops == wiped) return;
    wiped = window->wiped_drops;
    if (wiped == 10) {
      EXPECT_EQ(textureName(window->towel), "QB_Towel_Use_2.png");
    } else if (wiped == 15) {
      EXPECT_EQ(textureName(window->towel), "QB_Towel_Use_3.png");
    }
  };
  // One layer a move: 170 to 0 in 33 moves for layers 1 and 2, 255 to 0 in 50 for layer 3.
  const int moves[4] = {0, 33, 33, 50};
  for (int i = 1; i <= 3; ++i) {
    const Vec2 at = towelOn(window->dirt[i]->getPosition());
    for (int k = 1; k < moves[i]; ++k) step(at);
    EXPECT_GT(window->dirt[i]->getOpacity(), 0) << i;
    step(at);
    EXPECT_EQ(window->dirt[i]->getOpacity(), 0) << i;
  }
  EXPECT_TRUE(window->dirt_done);
  EXPECT_TRUE(window->holding) << "the drops are not done yet";
  for (int i = 1; i <= art_craft_window_clean::kDrops; ++i) {
    Sprite* drop = window->drops[i];
    if (!drop->isVisible()) continue;
    const int before = wiped;
    step(towelOn(drop->getPosition() + Vec2(15, 15)));
    EXPECT_FALSE(drop->isVisible()) << i;
    EXPECT_LE(window->drops_done ? 0 : wiped - before, 1) << "one drop a move";
  }
  EXPECT_TRUE(window->drops_done);
  EXPECT_EQ(window->wiped_drops, 0);
  EXPECT_TRUE(window->dirt_done);
  EXPECT_FALSE(window->holding);
  advance(1.4);
  EXPECT_EQ(runningClass(), "art_craft_window_clean");
  advance(0.2);
  EXPECT_NE(runningClass(), "art_craft_window_clean");
}

}  // namespace
