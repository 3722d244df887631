// The locker room's two popups, each pushed over a plain scene so that its own pop can be seen: the
// door popup (the hammer's opening, a release short of the door, the stroke with its input freeze
// and sounds, the new door's slide-in, its placing on contact and the pop 2 s later; the door cannot
// be taken before the stroke) and the bench crack popup (the filler locked until the third dab, a
// cotton ball released short, three dabs, the fill's frames and the pop after it).
#include <cmath>
#include <string>

#include "common/globals.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/locker_room/locker_room_door_minigame.h"
#include "rooms/locker_room/locker_room_needle_view.h"

using namespace qb;

namespace {

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

template <class Popup>
class LockerPopupTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    isIphon5 = true;
    i5Width = 130;
    ScaleXY = 0.8f;
    audio = installRecordingAudio();
    runScene(Scene::create());
    director()->pushScene(Popup::createScene());
    tick();
    popup = dynamic_cast<Popup*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(popup, nullptr);
  }
  // The popup is squeezed about x 512: touches go where its points show.
  Vec2 win(Vec2 p) const { return popup->convertToWorldSpace(p); }
  void down(Vec2 p) { touchDown(win(p).x, win(p).y); }
  void move(Vec2 p) { touchMove(win(p).x, win(p).y); }
  void up(Vec2 p) { touchUp(win(p).x, win(p).y); }
  void dragPopup(Vec2 from, Vec2 to, int steps = 6) {
    down(from);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / float(steps)));
    up(to);
  }
  int timesPlayed(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }
  int depth() { return int(director()->getSceneStack().size()); }

  RecordingAudio* audio = nullptr;
  Popup* popup = nullptr;
};

// --- the door popup ------------------------------------------------------------------------------

using DoorPopupTest = LockerPopupTest<locker_room_door_minigame>;

// A grip on the hammer (its corner at the home, turned 30 degrees) and the finger that puts its
// head mark (72 right, 190 up) on the crooked door.
const Vec2 kHammerGrip(133, 237);
const Vec2 kStrikeFinger(488, 10);
const Vec2 kDoorGrip(100, 186);
const Vec2 kDoorDrop(480, 167);

TEST_F(DoorPopupTest, TheHammerSlidesInAndAReleaseShortOfTheDoorPutsItBackSilently) {
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 0);
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f);
  advance(1.6);
  EXPECT_TRUE(near(popup->hammer->getPosition(), popup->hammer_home));
  advance(0.5);  // its entry sound follows the slide: idle from 2.0 s
  // The door cannot be taken before the stroke.
  dragPopup(Vec2(570, 190), kDoorDrop);
  EXPECT_NE(popup->front_door->getTag(), locker_room_door_minigame::kPlaced);
  clearTrace();
  dragPopup(kHammerGrip, Vec2(300, 500));
  EXPECT_TRUE(near(popup->hammer->getPosition(), popup->hammer_home));
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"tap button.ogg"});
  EXPECT_FALSE(popup->dragging);
}

TEST_F(DoorPopupTest, TheStrikeFreezesInputDropsTheDoorAndBringsAStraightOne) {
  advance(2.1);
  clearTrace();
  dragPopup(kHammerGrip, kStrikeFinger);
  EXPECT_EQ(popup->hammer->getTag(), locker_room_door_minigame::kStruck);
  EXPECT_FALSE(inputOn());
  advance(1.0);
  EXPECT_EQ(timesPlayed("Hammer 1.ogg"), 2);
  advance(0.2);
  EXPECT_LT(popup->front_door->getPositionY(), 167) << "dropping away";
  advance(0.95);
  EXPECT_TRUE(inputOn());
  EXPECT_FLOAT_EQ(popup->front_door->getRotation(), 0);
  advance(0.6);
  EXPECT_TRUE(near(popup->front_door->getPosition(), Vec2(100, 154)));
  // The hammer is done: it can strike no more, and the door is placed while dragged.
  dragPopup(kDoorGrip, kDoorDrop);
  EXPECT_EQ(popup->front_door->getTag(), locker_room_door_minigame::kPlaced);
  EXPECT_EQ(timesPlayed("Put_Sound.ogg"), 1);
  advance(0.3);
  EXPECT_TRUE(near(popup->front_door->getPosition(), Vec2(508, 167)));
  EXPECT_EQ(depth(), 2);
  advance(1.8);
  EXPECT_EQ(depth(), 1) << "the popup popped itself 2 s after the door was placed";
}

TEST_F(DoorPopupTest, ADoorReleasedShortOfTheFrameGoesBackToWait) {
  advance(2.1);
  dragPopup(kHammerGrip, kStrikeFinger);
  advance(2.7);
  dragPopup(kDoorGrip, Vec2(250, 400));
  EXPECT_TRUE(near(popup->front_door->getPosition(), Vec2(100, 154)));
  EXPECT_NE(popup->front_door->getTag(), locker_room_door_minigame::kPlaced);
  advance(2.5);
  EXPECT_EQ(depth(), 2);
}

// --- the bench crack popup -----------------------------------------------------------------------

using NeedlePopupTest = LockerPopupTest<locker_room_needle_view>;

const Vec2 kCottonBox(430, 195), kFillerBox(629, 195);
const Vec2 kDabFinger(590, 300);    // the ball, 60 above, touches the crack's mark
const Vec2 kFillFinger(629, 510);   // the nozzle mark, (-30, -130) from it, on the crack's mark

TEST_F(NeedlePopupTest, TheFillerIsLockedUntilTheThirdDabAndAShortCottonComesBack) {
  EXPECT_FALSE(isFullAdShouldShow);
  advance(1.4);
  EXPECT_EQ(popup->tool_box[2]->getOpacity(), 150);
  dragPopup(kFillerBox, kFillFinger);
  EXPECT_NE(popup->tool_use[2]->getTag(), locker_room_needle_view::kDone);
  // A cotton ball let go short of the crack flies back, and the same ball shows again.
  dragPopup(kCottonBox, Vec2(300, 500));
  EXPECT_EQ(popup->cotton_count, 1);
  EXPECT_FALSE(popup->cotton[1]->isVisible());
  advance(0.55);
  EXPECT_TRUE(popup->cotton[1]->isVisible());
  EXPECT_FALSE(popup->tool_use[1]->isVisible());
  for (int dab = 1; dab <= 3; ++dab) {
    SCOPED_TRACE(dab);
    dragPopup(kCottonBox, kDabFinger);
    EXPECT_EQ(popup->cotton_count, dab + 1);
    EXPECT_FALSE(popup->cotton[dab]->isVisible());
    advance(0.35);
  }
  EXPECT_EQ(popup->tool_box[1]->getOpacity(), 150);
  EXPECT_EQ(popup->tool_box[2]->getOpacity(), 255);
  EXPECT_EQ(timesPlayed("cotton rub.ogg"), 3);
  // The cotton box is spent.
  clearTrace();
  dragPopup(kCottonBox, kDabFinger);
  EXPECT_EQ(popup->cotton_count, 4);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 0);
}

TEST_F(NeedlePopupTest, TheFillRocksPlaysTheCrackFramesAndPopsAfterIt) {
  advance(1.4);
  for (int dab = 1; dab <= 3; ++dab) {
    dragPopup(kCottonBox, kDabFinger);
    advance(0.35);
  }
  clearTrace();
  down(kFillerBox);
  EXPECT_EQ(popup->tool_box[2]->getTexture()->getName(), "locker_room_panel_tool_2_2.png");
  move(kFillFinger);
  up(kFillFinger);
  EXPECT_EQ(popup->tool_use[2]->getTag(), locker_room_needle_view::kDone);
  advance(1.5);
  EXPECT_EQ(popup->crack->getTexture()->getName(), "bench_crack_9.png");
  EXPECT_EQ(timesPlayed("ClockTick.ogg"), 8);
  EXPECT_EQ(depth(), 2);
  advance(2.7);
  EXPECT_EQ(depth(), 1);
}

}  // namespace
