// The wire-joining rules: the pick takes the lowest cut wire with an end under the finger, the
// other end is the target and only it joins, and a join swaps the picture and the clip while a
// release resets the markers; the popup helpers around them build the markers, take, reach, let go
// and close once.
#include <cmath>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/setting_panel.h"
#include "common/wire_join.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/layer.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

// Drives the wire-joining rules and their popup helpers on one board of two wires, without a real
// touch. The state lives in the sprites: a part's opacity says cut or joined, and an end marker's
// tag names the wire it is the target for, 0 meaning none. A touch runs in a fixed order: grab or
// take starts the loop clip and tags the far end, follow or reach moves the probe to the finger
// and tests it against that end, join swaps picture and clip, and release or let_go resets the
// markers. The sound id returned by one step is passed on to the next, which stops that clip.
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// The tolerance holds for each axis by itself, so the accepted area is a square and not a circle.
bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// Two wires far apart, each with its ends 200 apart, markers and probe 64 x 64.
class WireJoinTest : public MechanismTest {
 protected:
  void SetUp() override {
    MechanismTest::SetUp();
    // Wires count from 1, since pick answers 0 for "none"; slot 0 of the arrays stays null. Wire 1
    // has its ends at (300, 200) and (500, 200), wire 2 at (300, 400) and (500, 400).
    for (int k = 1; k <= 2; ++k) {
      const float y = 200.f * k;
      parts[k] = add("cut.png", Vec2(400, y));
      homesA[k] = Vec2(300, y);
      homesB[k] = Vec2(500, y);
      endsA[k] = add("dummy_dot.png", homesA[k]);
      endsB[k] = add("dummy_dot.png", homesB[k]);
      endsA[k]->setTag(0);
      endsB[k]->setTag(0);
    }
    probe = add("dummy_dot.png", Vec2());
    sparks = ParticleSystem::create("Wire_Particle.plist");
    layer->addChild(sparks);
    board.parts = parts;
    board.endsA = endsA;
    board.endsB = endsB;
    board.homesA = homesA;
    board.homesB = homesB;
    // The number of wires, not the array size, which is one more because of the empty slot 0.
    board.count = 2;
    board.probe = probe;
    board.sparks = sparks;
    board.loopClip = "wire_broken.ogg";
    board.joinClip = "Join_wire.ogg";
  }
  Sprite* parts[3] = {};
  Sprite* endsA[3] = {};
  Sprite* endsB[3] = {};
  Vec2 homesA[3], homesB[3];
  Sprite* probe = nullptr;
  ParticleSystem* sparks = nullptr;
  wire_join::Board board;
};

TEST_F(WireJoinTest, PickTakesTheLowestCutWireWithAnEndUnderTheFinger) {
  EXPECT_EQ(wire_join::pick(board, Vec2(300, 200)), 1);
  // End B of wire 2 is centred on (500, 400) and reaches 32 to each side, so (532, 432) is its
  // very corner.
  EXPECT_EQ(wire_join::pick(board, Vec2(532, 432)), 2);  // the corner of end B's box counts
  EXPECT_EQ(wire_join::pick(board, Vec2(400, 400)), 0);  // the picture itself is no end
  endsB[1]->setPosition(homesB[2]);                      // both wires' ends under one finger
  EXPECT_EQ(wire_join::pick(board, homesB[2]), 1);
  // Joined wires are passed over: with wire 1 joined the same point gives wire 2, and with both
  // joined it gives 0.
  parts[1]->setOpacity(wire_join::kJoined);
  EXPECT_EQ(wire_join::pick(board, homesB[2]), 2);
  parts[2]->setOpacity(wire_join::kJoined);
  EXPECT_EQ(wire_join::pick(board, homesB[2]), 0);
}

TEST_F(WireJoinTest, TheOtherEndIsTheTargetAndOnlyItJoins) {
  struct Case {
    Vec2 touched, other;
    Sprite* target;
    Sprite* touchedEnd;
  } cases[] = {{homesA[1], homesB[1], endsB[1], endsA[1]}, {homesB[1], homesA[1], endsA[1], endsB[1]}};
  for (const Case& c : cases) {
    const unsigned loop = wire_join::grab(board, 1, c.touched);
    EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(loop));
    EXPECT_EQ(playing("wire_broken.ogg"), 1);
    // The tag is the wire's number, which lets follow tell the held wire's target from other ends.
    EXPECT_EQ(c.target->getTag(), 1);
    EXPECT_EQ(c.touchedEnd->getTag(), 0);
    EXPECT_TRUE(near(sparks->getPosition(), c.touched));
    EXPECT_FALSE(wire_join::follow(board, 1, c.touched));  // back on the touched end
    EXPECT_FALSE(wire_join::follow(board, 1, homesA[2]));  // another wire's end
    // The finger is on the target, but that end is tagged 1 and not 2. The probe has moved there
    // all the same, as the next check shows.
    EXPECT_FALSE(wire_join::follow(board, 2, c.other));    // not the held wire
    EXPECT_TRUE(near(probe->getPosition(), c.other));
    // Two boxes 64 wide meet while their centres are less than 64 apart: 63 overlaps by 1, and the
    // 65 tried after the loop leaves a gap of 1.
    EXPECT_TRUE(wire_join::follow(board, 1, c.other + Vec2(63, 0)));  // boxes just meeting
    EXPECT_TRUE(near(sparks->getPosition(), c.other + Vec2(63, 0)));
    wire_join::release(board, loop);
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(loop));
    EXPECT_EQ(c.target->getTag(), 0);
    EXPECT_TRUE(near(probe->getPosition(), wire_join::kParked));
    EXPECT_EQ(parts[1]->getOpacity(), wire_join::kCut);  // a release joins nothing
  }
  const unsigned loop = wire_join::grab(board, 1, homesA[1]);
  EXPECT_FALSE(wire_join::follow(board, 1, homesB[1] + Vec2(65, 0)));  // boxes just apart
  wire_join::release(board, loop);
}

TEST_F(WireJoinTest, JoinSwapsThePictureAndTheClipAndReleaseResetsTheMarkers) {
  const unsigned loop = wire_join::grab(board, 2, homesA[2]);
  endsB[2]->setPosition(Vec2(700, 700));  // a marker that strayed goes home on release
  // Reaching is judged by where the marker stands now, not by its home at (500, 400).
  ASSERT_TRUE(wire_join::follow(board, 2, Vec2(700, 700)));
  // The loop's id goes in and the join clip's id comes out; the caller must keep the new one for
  // the release.
  const unsigned joinClip = wire_join::join(board, 2, "joined_2.png", loop);
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(loop));
  EXPECT_NE(joinClip, loop);
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"wire_broken.ogg", "Join_wire.ogg"}));
  EXPECT_EQ(parts[2]->getOpacity(), wire_join::kJoined);
  EXPECT_EQ(textureName(parts[2]), "joined_2.png");
  EXPECT_FALSE(wire_join::follow(board, 2, Vec2(700, 700)));  // joined: nothing more to reach
  EXPECT_FALSE(wire_join::allJoined(board));
  wire_join::release(board, joinClip);
  EXPECT_TRUE(near(endsB[2]->getPosition(), homesB[2]));
  EXPECT_EQ(endsB[2]->getTag(), 0);
  // Setting the opacity alone is enough, because allJoined goes by it and not by the picture.
  parts[1]->setOpacity(wire_join::kJoined);
  EXPECT_TRUE(wire_join::allJoined(board));
  // Wire 3 lies beyond the count of 2. The answer is id 0, and the next check confirms that no
  // loop clip was left running.
  EXPECT_EQ(wire_join::grab(board, 3, Vec2()), 0u);  // no such wire: nothing starts
  EXPECT_EQ(playing("wire_broken.ogg"), 0);
}

TEST_F(WireJoinTest, ThePopupPartsAreTheUsualMarkersProbeAndStoppedSparks) {
  // A fresh board already names both clips, so a popup sets them only to differ.
  wire_join::Board defaults;
  EXPECT_EQ(defaults.loopClip, "wire_broken.ogg");
  EXPECT_EQ(defaults.joinClip, "Join_wire.ogg");
  for (int z : {-100, -1}) {
    Sprite* end = wire_join::add_end(layer, Vec2(120, 340), z);
    EXPECT_EQ(end->getParent(), layer);
    EXPECT_EQ(end->getLocalZOrder(), z);
    EXPECT_EQ(textureName(end), "dummy_dot.png");
    EXPECT_TRUE(near(end->getPosition(), Vec2(120, 340)));
    EXPECT_FLOAT_EQ(end->getScaleX(), 2);
    EXPECT_FLOAT_EQ(end->getScaleY(), 2);
    EXPECT_EQ(end->getTag(), 0);
  }
  Sprite* probe = wire_join::add_probe(layer);
  EXPECT_EQ(probe->getParent(), layer);
  EXPECT_EQ(probe->getLocalZOrder(), -1);
  EXPECT_EQ(textureName(probe), "dummy_dot.png");
  ParticleSystem* sparks = wire_join::add_sparks(layer);
  EXPECT_EQ(sparks->getParent(), layer);
  EXPECT_EQ(sparks->getLocalZOrder(), 0);
  // The sparks are attached but do not emit yet.
  EXPECT_FALSE(sparks->isActive());
}

// From the touch to the lift, with the hint hand and the overlay and without them.
TEST_F(WireJoinTest, TakeReachAndLetGoDriveAHeldWireAroundTheRules) {
  for (bool withOverlay : {true, false}) {
    SCOPED_TRACE(withOverlay ? "hand and overlay" : "neither");
    Hand_Indication* hand = withOverlay ? Hand_Indication::create() : nullptr;
    setting_panel* panel = withOverlay ? setting_panel::create() : nullptr;
    if (hand) layer->addChild(hand, 100);
    if (panel) layer->addChild(panel, 101);
    // The first round leaves wire 2 joined, so both wires are cut again before the second.
    for (int k = 1; k <= 2; ++k) {
      parts[k]->setOpacity(wire_join::kCut);
      parts[k]->setTexture("cut.png");
    }
    clearTrace();

    int held = 0;
    unsigned sound = 0;
    const Vec2 before = probe->getPosition();
    // With held at 0, reach returns before it touches the probe.
    EXPECT_FALSE(wire_join::reach(board, held, homesA[1], "full_%d.png", sound, hand));  // nothing held
    EXPECT_TRUE(near(probe->getPosition(), before)) << "nothing held: the probe stays";

    if (hand) {
      hand->OneWayMove(homesA[1], homesB[1], 0, 0, 0.4f, -1);
      // The hint has to be visible first, or its zero opacity after take would prove nothing.
      advance(0.3);
      ASSERT_GT(hand->hand_sprite->getOpacity(), 0);
    }
    clearTrace();
    // The caller keeps held itself; take is given the wire's number separately.
    held = 2;
    sound = wire_join::take(board, 2, homesB[2], hand, panel);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"tap button.ogg", "wire_broken.ogg"}));
    EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(sound));
    // End B was touched, so end A becomes the target and carries the wire's number.
    EXPECT_EQ(endsA[2]->getTag(), 2);
    if (hand) {
      EXPECT_EQ(hand->hand_sprite->getOpacity(), 0) << "the hint hides";
    }
    if (panel) {
      EXPECT_FALSE(panel->gearItem->isVisible()) << "the buttons hide";
    }

    EXPECT_FALSE(wire_join::reach(board, held, homesA[1], "full_%d.png", sound, hand));  // another wire's end
    EXPECT_EQ(held, 2);
    // reach overwrites sound when it joins, so the loop's id is saved to check that the loop was
    // stopped.
    const unsigned loop = sound;
    // On contact reach fills the wire's number into the pattern, giving "full_2.png", clears held
    // so that the wire cannot join twice, and leaves the join clip's id in sound.
    ASSERT_TRUE(wire_join::reach(board, held, homesA[2], "full_%d.png", sound, hand));
    EXPECT_EQ(held, 0);
    EXPECT_NE(sound, loop);
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(loop));
    EXPECT_EQ(textureName(parts[2]), "full_2.png");
    EXPECT_EQ(parts[2]->getOpacity(), wire_join::kJoined);
    if (hand) {
      advance(0.2);
      ASSERT_NE(hand->step_burst, nullptr) << "the step sparkle shows";
      EXPECT_TRUE(near(hand->step_burst->getPosition(), parts[2]->getPosition()));
    }

    // Held is set again by hand, since reach has already cleared it, to show that let_go clears it
    // too.
    held = 1;
    wire_join::let_go(board, held, sound, panel);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(endsA[2]->getTag(), 0);
    EXPECT_TRUE(near(probe->getPosition(), wire_join::kParked));
    EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(sound));
    if (panel) {
      EXPECT_TRUE(panel->gearItem->isVisible()) << "the buttons show again";
    }
    // Taken off the layer so that the round without them starts with neither on screen.
    if (hand) hand->removeFromParent();
    if (panel) panel->removeFromParent();
  }
}

TEST_F(WireJoinTest, CloseOnceJoinedPopsOneSceneOnceAfterItsDelay) {
  Scene* popupScene = Scene::create();
  Layer* popup = Layer::create();
  popupScene->addChild(popup);
  director()->pushScene(popupScene);
  // The pushed scene is running only once a frame has passed.
  tick();
  ASSERT_EQ(director()->getRunningScene(), popupScene);
  // The caller's flag is the latch: it stays false while a wire is cut, turns true with the first
  // accepted close and refuses later ones.
  bool closing = false;
  parts[1]->setOpacity(wire_join::kJoined);
  EXPECT_FALSE(wire_join::close_once_joined(popup, board, closing, 0.5f)) << "one wire still cut";
  EXPECT_FALSE(closing);
  parts[2]->setOpacity(wire_join::kJoined);
  EXPECT_TRUE(wire_join::close_once_joined(popup, board, closing, 0.5f));
  EXPECT_TRUE(closing);
  EXPECT_FALSE(wire_join::close_once_joined(popup, board, closing, 0.5f)) << "a second touch end closes nothing";
  // 0.4 s is short of the 0.5 s delay and 0.6 s is past it, so the pop must fall between the two
  // checks.
  advance(0.4);
  EXPECT_EQ(director()->getRunningScene(), popupScene);
  advance(0.2);
  EXPECT_EQ(director()->getRunningScene(), layer->getParent()) << "one scene popped, the one beneath runs";
  // A further second gives a second pop time to show; it would take away the scene beneath.
  advance(1.0);
  EXPECT_EQ(director()->getRunningScene(), layer->getParent());
}

}  // namespace
