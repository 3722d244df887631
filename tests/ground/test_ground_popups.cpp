// The sports ground's popups, each opened over an empty scene: the ball pump (strokes measured from
// where the touch began, a push down first counting nothing, three inflations and the pop 5 s after
// the last), the sticker board (shapes only onto their own shadows, the last sticker wins, the done
// button once) and the net repair (the pliers only after they arrive, the cut once, the new piece
// tested on release, the pop 2.2 s after the drop).
#include <string>

#include "common/globals.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/ground/ground_ball_repair.h"
#include "rooms/ground/ground_gall_popup.h"
#include "rooms/ground/ground_jali_repair.h"

using namespace qb;

namespace {

// A popup opened over an empty scene; its scene is held across the empty scene's first frame.
class PopupTest : public RoomTest {
 protected:
  template <class T>
  T* open() {
    Scene* scene = T::createScene();
    scene->retain();
    T* popup = openPopup<T>(scene);
    scene->release();
    return popup;
  }
};

// --- the ball pump -------------------------------------------------------------------------------

class BallPumpTest : public PopupTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    popup = open<ground_ball_repair>();
    ASSERT_NE(popup, nullptr);
    advance(1.6);  // the pump is in
  }
  void stroke(float upBy, float downBy) {
    const Vec2 grab(605, 462);
    down(grab);
    move(grab + Vec2(0, upBy));
    move(grab - Vec2(0, downBy));
    up(grab - Vec2(0, downBy));
  }
  ground_ball_repair* popup = nullptr;
};

TEST_F(BallPumpTest, OpensWithItsLayoutAndItsFlatBall) {
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_TRUE(near(popup->pump_base->getPosition(), Vec2(612, 307)));
  EXPECT_TRUE(near(popup->ball->getPosition(), Vec2(400, 312)));
  EXPECT_FLOAT_EQ(popup->handle->getPositionY(), ground_ball_repair::kHandleDown);
}

TEST_F(BallPumpTest, StrokesCountFromWhereTheTouchBegan) {
  struct Case {
    float upBy, downBy;
    int strokes, pumps;
  };
  // Down first counts nothing; 21 up and 21 down is a full stroke; 20 is not beyond the mark.
  const Case cases[] = {{-30, 30, 0, 0}, {20, 20, 0, 0}, {21, 21, 2, 1}};
  for (const Case& c : cases) {
    popup->stroke_count = popup->pump_count = 0;
    popup->handle->setPositionY(ground_ball_repair::kHandleDown);
    if (c.upBy < 0) {
      const Vec2 grab(605, 462);
      down(grab);
      move(grab - Vec2(0, c.downBy));
      up(grab - Vec2(0, c.downBy));
    } else {
      stroke(c.upBy, c.downBy);
    }
    EXPECT_EQ(popup->stroke_count, c.strokes) << c.upBy;
    EXPECT_EQ(popup->pump_count, c.pumps) << c.upBy;
  }
  EXPECT_EQ(popup->ball->getTexture()->getName(), "minigame_basketball_1.png");
  EXPECT_TRUE(played("Air Pump.ogg"));
}

TEST_F(BallPumpTest, ThreeStrokesInflateTheBallAndThePopupPopsFiveSecondsLater) {
  for (int i = 0; i < 3; ++i) stroke(30, 30);
  EXPECT_EQ(popup->pump_count, 3);
  EXPECT_EQ(popup->ball->getTexture()->getName(), "minigame_basketball_3.png");
  stroke(30, 30);
  EXPECT_EQ(popup->stroke_count, 6) << "further strokes do nothing";
  advance(4.6);
  EXPECT_EQ(stackClasses(), "Scene ground_ball_repair");
  advance(0.5);
  EXPECT_EQ(stackClasses(), "Scene");
}

// --- the sticker board ---------------------------------------------------------------------------

class StickerTest : public PopupTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    which_Sticker = 0;
    popup = open<ground_gall_popup>();
    ASSERT_NE(popup, nullptr);
    advance(2.7);  // the shapes are in
  }
  void place(int k, int on) { dragLayer(popup->shape_spots[k], popup->shadow_spots[on] - Vec2(0, 80)); }
  void placeAll() {
    for (int k = 1; k <= 3; ++k) place(k, k);
    advance(1.0);  // the stickers pop in
  }
  ground_gall_popup* popup = nullptr;
};

TEST_F(StickerTest, OnlyShapeTwoStartsInAFixedPlaceAndShapesOneAndThreeSwap) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(near(popup->shape_spots[2], Vec2(659, 292)));
  const bool plain = near(popup->shape_spots[1], Vec2(396, 218)) && near(popup->shape_spots[3], Vec2(394, 368));
  const bool swapped = near(popup->shape_spots[1], Vec2(394, 368)) && near(popup->shape_spots[3], Vec2(396, 218));
  EXPECT_TRUE(plain || swapped);
}

TEST_F(StickerTest, AShapeOnAnotherShadowGoesHomeAndOnItsOwnStays) {
  place(2, 1);
  EXPECT_TRUE(near(popup->shapes[2]->getPosition(), popup->shape_spots[2]));
  EXPECT_EQ(popup->placed_count, 0);
  place(2, 2);
  EXPECT_EQ(popup->placed_count, 1);
  EXPECT_EQ(popup->shadows[2]->getTag(), ground_gall_popup::kPlaced);
  EXPECT_EQ(popup->shadows[2]->getTexture()->getName(), "ground_use_2.png");
  EXPECT_FLOAT_EQ(popup->shapes[2]->getScaleX(), 0);
  EXPECT_TRUE(played("Puzzle Put.ogg"));
}

TEST_F(StickerTest, TheLastStickerWinsAndTheDoneButtonPopsTheSceneOnce) {
  tapAt(Vec2(797, 667));
  EXPECT_EQ(popup->done_button->getOpacity(), 150) << "not before a sticker";
  placeAll();
  tapAt(popup->sticker_spots[2]);
  EXPECT_EQ(which_Sticker, 2);
  EXPECT_EQ(popup->done_button->getOpacity(), 255);
  tapAt(popup->sticker_spots[2]);
  EXPECT_EQ(which_Sticker, 2) << "a pulsing sticker does not react";
  advance(0.5);
  tapAt(popup->sticker_spots[5]);
  EXPECT_EQ(which_Sticker, 5);
  EXPECT_EQ(popup->board_sticker->getTexture()->getName(), "ground_sticker_use_5.png");
  tapAt(Vec2(797, 667));
  EXPECT_EQ(popup->done_button->getOpacity(), 150);
  advance(0.5);
  tapAt(popup->sticker_spots[4]);  // lights the button again before the pop
  tapAt(Vec2(797, 667));
  EXPECT_EQ(which_Sticker, 4);
  advance(1.6);
  EXPECT_EQ(stackClasses(), "Scene");
}

// --- the net repair ------------------------------------------------------------------------------

class NetTest : public PopupTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    popup = open<ground_jali_repair>();
    ASSERT_NE(popup, nullptr);
  }
  ground_jali_repair* popup = nullptr;
};

TEST_F(NetTest, ThePliersCutOnceWhileDraggedAndGoBackWhenLetGoShort) {
  tapAt(Vec2(646, 210));
  EXPECT_EQ(popup->drag_mode, 0) << "not before they arrive";
  advance(1.6);
  dragLayer(Vec2(646, 210), Vec2(800, 150), 1);  // the jaws stay clear of the torn spot
  EXPECT_TRUE(near(popup->pliers->getPosition(), Vec2(646, 210)));
  EXPECT_NE(popup->pliers->getTag(), ground_jali_repair::kUsed);
  dragLayer(Vec2(646, 210), Vec2(600, 300), 3);
  EXPECT_EQ(popup->pliers->getTag(), ground_jali_repair::kUsed);
  EXPECT_TRUE(played("scissors2.ogg"));
  advance(4.9);
  EXPECT_TRUE(near(popup->new_piece->getPosition(), Vec2(910, 191)));
  EXPECT_FLOAT_EQ(popup->pliers->getPositionX(), 1500);
}

TEST_F(NetTest, TheNewPieceIsTestedOnReleaseAndPopsTheSceneAfterTheDrop) {
  advance(1.6);
  dragLayer(Vec2(646, 210), Vec2(600, 300), 3);
  advance(4.9);
  dragLayer(Vec2(910, 191), Vec2(300, 600));
  EXPECT_TRUE(near(popup->new_piece->getPosition(), Vec2(910, 191)));
  dragLayer(Vec2(910, 191), Vec2(527, 367));
  EXPECT_EQ(popup->new_piece->getTag(), ground_jali_repair::kUsed);
  EXPECT_TRUE(played("Puzzle Put.ogg"));
  advance(0.7);
  tapAt(popup->new_piece->getPosition());
  EXPECT_EQ(popup->drag_mode, 0) << "a placed piece cannot be taken again";
  advance(1.4);
  EXPECT_EQ(stackClasses(), "Scene ground_jali_repair");
  advance(0.2);
  EXPECT_EQ(stackClasses(), "Scene");
}

}  // namespace
