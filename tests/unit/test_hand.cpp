// The tutorial hand: its parts start parked, each hint's timeline (positions, opacities, rotations,
// scales, counted and endless repeats), which hints stop the one before, hides that touch only their
// own part, the sparkles with and without the final flag, the praise guard of 2 s and the numbering
// of the praise clips, and the touch listener that records without swallowing.
#include <functional>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "game_test_support.h"
#include "qb/event.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

// Plays each hint of the tutorial hand and samples its part at fixed times. HandTest builds the
// scene, takes the hand as its one child and supplies a small clock: mark sets it to zero and
// until steps frames up to a time. A hint moves a part out of its parking place, runs its timeline
// there, and a counted hint or a hide brings the part back. The sparkle tests read the sound
// trace, where isPraise tells the spoken clips from the burst sounds. This list is in clip number
// order, which the last test relies on.
const char* const kPraiseClips[] = {"amzing.ogg",  "Excellent.ogg", "GOOD_JOB.ogg", "owsome.ogg",
                                    "perfect.ogg", "Vary_Good.ogg", "Well_Done.ogg"};

// Compares whole file names, so a clip counts only under the exact spelling in the list.
bool isPraise(const std::string& file) {
  for (const char* clip : kPraiseClips)
    if (file == clip) return true;
  return false;
}

// The emission lasts 0.5 s. The sparkle tests look for an active system less than 0.2 s after its
// start, well inside that time; a much shorter duration here could make them fail.
const char* const kBurstPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>0.5</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

class HandTest : public GameTest {
 protected:
  // The burst files are written before the scene is made. The checks on the scene stop a test
  // early if the hand is not its single child, as everything below goes through this pointer.
  void SetUp() override {
    GameTest::SetUp();
    writeAsset("toolComplete.plist", kBurstPlist);
    writeAsset("fallingstar.plist", kBurstPlist);
    writeAsset("web_dust_particles.plist", kBurstPlist);
    runScene(Hand_Indication::createScene());
    Scene* scene = director()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    hand = dynamic_cast<Hand_Indication*>(scene->getChildren()[0]);
    ASSERT_NE(hand, nullptr);
  }

  // Starts the clock of a hint: until(t) then steps to t seconds after this call.
  void mark() { frames_ = 0; }
  // The time is counted from mark, not from the last call, so a list of samples adds no rounding
  // from step to step. The small addition keeps a product just under a whole number from losing a
  // frame: 1.1 s must give 66 frames, not 65. A time already passed does nothing.
  void until(double t) {
    while (frames_ < static_cast<int>(t * 60.0 + 1e-6)) {
      tick();
      ++frames_;
    }
  }
  // Both signs are needed: a hint still waiting for its delay is at opacity 0 too, but already
  // stands at its place.
  static bool parked(const Node* n) {
    return n->getOpacity() == 0 && n->getPosition().x == 1e8f && n->getPosition().y == 1e8f;
  }
  // Keeps the order and the repeats, so its size tells how often the hand spoke.
  std::vector<std::string> praises() const {
    std::vector<std::string> out;
    for (const std::string& s : soundsPlayed())
      if (isPraise(s)) out.push_back(s);
    return out;
  }
  int played(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }

  Hand_Indication* hand = nullptr;
  // Counts the frames stepped by until alone. Calls to tick or advance are not included, so a test
  // should not mix them with until without a new mark.
  int frames_ = 0;
};

// The do/while form makes the two checks one statement, so the macro can stand in an if without
// braces. The node expression is evaluated twice.
#define EXPECT_AT(node, X, Y, tol)                 \
  do {                                            \
    EXPECT_NEAR((node)->getPositionX(), X, tol);  \
    EXPECT_NEAR((node)->getPositionY(), Y, tol);  \
  } while (0)

// --- set-up --------------------------------------------------------------------------------

TEST_F(HandTest, SetUpBuildsTheSixPartsInOrderAllParked) {
  // Comparing each child with its member fixes the order of the parts, and with it which one is
  // added over which.
  const std::vector<Node*>& kids = hand->getChildren();
  ASSERT_EQ(kids.size(), 6u);
  EXPECT_EQ(kids[0], hand->praise_guard);
  EXPECT_EQ(kids[1], hand->hint_skeleton);
  EXPECT_EQ(kids[2], hand->hand_sprite);
  EXPECT_EQ(kids[3], hand->ring_1);
  EXPECT_EQ(kids[4], hand->ring_2);
  EXPECT_EQ(kids[5], hand->arrow_sprite);
  // The guard shows nothing. It is there to carry the action that holds praise back, which is why
  // other tests free it with stopAllActions.
  EXPECT_EQ(hand->praise_guard->getTexture(), nullptr);

  struct Part {
    const char* name;
    Node* node;
    float scale;
    Vec2 anchor;
  };
  // Ring 1 is the odd one out: it waits at scale 1, the other parts at 0. The hand's anchor is off
  // centre because its fingertip, not its middle, has to sit on the target point.
  const Part parts[] = {
      {"skeleton", hand->hint_skeleton, 0, Vec2(0, 0)}, {"hand", hand->hand_sprite, 0, Vec2(0.3f, 1.0f)},
      {"ring 1", hand->ring_1, 1, Vec2(0.5f, 0.5f)},    {"ring 2", hand->ring_2, 0, Vec2(0.5f, 0.5f)},
      {"arrow", hand->arrow_sprite, 0, Vec2(0.5f, 0)},
  };
  for (const Part& p : parts) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(parked(p.node));
    EXPECT_FLOAT_EQ(p.node->getScaleX(), p.scale);
    EXPECT_FLOAT_EQ(p.node->getScaleY(), p.scale);
    EXPECT_FLOAT_EQ(p.node->getAnchorPoint().x, p.anchor.x);
    EXPECT_FLOAT_EQ(p.node->getAnchorPoint().y, p.anchor.y);
  }
  // The bursts do not exist until the first sparkle asks for one.
  EXPECT_EQ(hand->step_burst, nullptr);
  EXPECT_EQ(hand->final_burst, nullptr);
  EXPECT_EQ(hand->web_burst, nullptr);
}

TEST_F(HandTest, TouchesAreRecordedWithoutBeingSwallowed) {
  // A layer beneath the hand that counts what reaches it.
  Layer* below = Layer::create();
  director()->getRunningScene()->addChild(below, -1);
  int began = 0, ended = 0;
  auto* l = EventListenerTouchOneByOne::create();
  // Returns true, since the count is at least 1 by then, and so claims the touch; without the
  // claim the end of the touch would not be reported to this listener.
  l->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
  l->onTouchEnded = [&](Touch*, Event*) { ++ended; };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, below);

  touchDown(100, 200);
  EXPECT_FLOAT_EQ(hand->last_touch.x, 100);
  EXPECT_FLOAT_EQ(hand->last_touch.y, 200);
  touchMove(150, 250);
  EXPECT_FLOAT_EQ(hand->last_touch.x, 150);
  EXPECT_FLOAT_EQ(hand->last_touch.y, 250);
  touchUp(300, 50);
  EXPECT_FLOAT_EQ(hand->last_touch.x, 300);
  EXPECT_FLOAT_EQ(hand->last_touch.y, 50);
  EXPECT_EQ(began, 1);
  EXPECT_EQ(ended, 1);
}

// --- the pointing hand -----------------------------------------------------------------------

struct Sample {
  double t;     // seconds after the call
  float x, y;   // expected position
  int opacity;  // expected opacity (within 8)
};

// The samples have to be in rising order of time, because the clock cannot go back: a sample
// earlier than the one before would be checked at the later moment.
void expectSamples(Node* part, const std::vector<Sample>& samples,
                   const std::function<void(double)>& until) {
  for (const Sample& s : samples) {
    until(s.t);
    SCOPED_TRACE("t = " + std::to_string(s.t));
    EXPECT_AT(part, s.x, s.y, 6.0f);
    EXPECT_NEAR(part->getOpacity(), s.opacity, 8);
  }
}

TEST_F(HandTest, OneWayMoveEndlessSlidesFadesAndStartsAgain) {
  mark();
  // A pass is 1.0 s of travel and 0.5 s of fading at the far end. With the delay of 0.6 s the
  // first midpoint is at 1.1 s and the second at 2.6 s. At 100.1 s, 66 passes of 1.5 s have gone
  // by since the first midpoint.
  hand->OneWayMove(Vec2(100, 200), Vec2(400, 300), 30, 0.6f, 0.5f, -1);
  // Set at the call: the start, the turn and the scale; still invisible.
  EXPECT_AT(hand->hand_sprite, 100, 200, 0.01f);
  EXPECT_FLOAT_EQ(hand->hand_sprite->getRotation(), 30);
  EXPECT_FLOAT_EQ(hand->hand_sprite->getScaleX(), 0.5f);
  EXPECT_FLOAT_EQ(hand->hand_sprite->getScaleY(), 0.5f);
  expectSamples(hand->hand_sprite,
                {
                    {0.5, 100, 200, 0},      // waiting
                    {1.1, 250, 250, 255},    // half way, shown
                    {1.6, 400, 300, 255},    // arrived
                    {1.85, 400, 300, 128},   // fading out there
                    {2.6, 250, 250, 255},    // second pass, from the start again
                    {100.1, 250, 250, 255},  // pass 67: it never ends
                },
                [this](double t) { until(t); });
  EXPECT_FLOAT_EQ(hand->hand_sprite->getRotation(), 30);
}

TEST_F(HandTest, CountedHintsEndParkedAfterTheirLastPass) {
  // Each hint with 2 passes and a delay of 0.5 s: still showing just before its end, parked and
  // idle just after. The tap hint is the exception: it stays visible where it is.
  struct Case {
    const char* name;
    std::function<void(Hand_Indication*)> start;
    std::function<Node*(Hand_Indication*)> part;
    double end;  // seconds after the call
    bool staysShown;
  };
  // The end is the delay plus two passes: 1.5 s for the one-way move, 2.0 for the swing, 1.0 for
  // the blink, 0.9 for the tap, 0.5 for the arrow and 0.8 for the rings. The arrow and the rings
  // fade in for 0.1 s before their first pass.
  const Case cases[] = {
      {"OneWayMove", [](Hand_Indication* h) { h->OneWayMove(Vec2(10, 10), Vec2(300, 10), 0, 0.5f, 1, 2); },
       [](Hand_Indication* h) { return h->hand_sprite; }, 0.5 + 2 * 1.5, false},
      {"TowWayMove", [](Hand_Indication* h) { h->TowWayMove(Vec2(10, 10), Vec2(300, 10), 0, 0.5f, 1, 2); },
       [](Hand_Indication* h) { return h->hand_sprite; }, 0.5 + 2 * 2.0, false},
      {"Blink", [](Hand_Indication* h) { h->Blink(Vec2(10, 10), 0, 0.5f, 1, 2); },
       [](Hand_Indication* h) { return h->hand_sprite; }, 0.5 + 2 * 1.0, false},
      {"Tap_Effect", [](Hand_Indication* h) { h->Tap_Effect(Vec2(10, 10), 0, 0.5f, 1, 2, 4, 4); },
       [](Hand_Indication* h) { return h->hand_sprite; }, 0.5 + 2 * 0.9, true},
      {"ArrowHint", [](Hand_Indication* h) { h->ArrowHint(Vec2(10, 10), 0, 0.5f, 1, 2); },
       [](Hand_Indication* h) { return h->arrow_sprite; }, 0.5 + 0.1 + 2 * 0.5, false},
      {"Round1Indi1", [](Hand_Indication* h) { h->Round1Indi1(Vec2(10, 10), 0.5f, 2); },
       [](Hand_Indication* h) { return h->ring_1; }, 0.5 + 0.1 + 2 * 0.8, false},
      {"Round1Indi2", [](Hand_Indication* h) { h->Round1Indi2(Vec2(10, 10), 0.5f, 2); },
       [](Hand_Indication* h) { return h->ring_2; }, 0.5 + 0.1 + 2 * 0.8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* part = c.part(hand);
    mark();
    c.start(hand);
    // Three frames before the end the part must still be busy, and three frames after it idle. The
    // rows that share the hand sprite rely on this, as each starts with the sprite left by the row
    // before.
    until(c.end - 0.05);
    EXPECT_FALSE(parked(part));
    EXPECT_GT(part->getNumberOfRunningActions(), 0u);
    until(c.end + 0.05);
    EXPECT_EQ(part->getNumberOfRunningActions(), 0u);
    if (c.staysShown) {
      EXPECT_EQ(part->getOpacity(), 255);
      // The tap's offset of (4, 4) has been undone, so the hand rests on the point itself.
      EXPECT_AT(part, 10, 10, 0.01f);
    } else {
      EXPECT_TRUE(parked(part));
    }
  }
}

TEST_F(HandTest, TowWayMoveSwingsBetweenTheTwoPoints) {
  mark();
  // One second there and one back, without a fade between, so the hand is still shown at 2.2 s
  // when it turns. The last sample, 40.7 s, is 20 passes of 2 s after the one at 0.7 s.
  hand->TowWayMove(Vec2(100, 100), Vec2(100, 500), -45, 0.2f, 0.8f, -1);
  EXPECT_FLOAT_EQ(hand->hand_sprite->getRotation(), -45);
  EXPECT_FLOAT_EQ(hand->hand_sprite->getScaleX(), 0.8f);
  expectSamples(hand->hand_sprite,
                {
                    {0.1, 100, 100, 0},
                    {0.7, 100, 300, 255},  // going
                    {1.2, 100, 500, 255},
                    {1.7, 100, 300, 255},  // coming back
                    {2.2, 100, 100, 255},
                    {40.7, 100, 300, 255},
                },
                [this](double t) { until(t); });
}

TEST_F(HandTest, BlinkFadesInAndOutInPlace) {
  mark();
  // Half a second in and half a second out after the delay of 0.4 s: the middle of the first fade
  // is at 0.65 s, and 30 passes of 1 s later the value has to be the same.
  hand->Blink(Vec2(200, 300), 15, 0.4f, 0.7f, -1);
  EXPECT_FLOAT_EQ(hand->hand_sprite->getRotation(), 15);
  EXPECT_FLOAT_EQ(hand->hand_sprite->getScaleY(), 0.7f);
  expectSamples(hand->hand_sprite,
                {{0.3, 200, 300, 0}, {0.65, 200, 300, 128}, {0.9, 200, 300, 255}, {1.4, 200, 300, 0},
                 {30.65, 200, 300, 128}},
                [this](double t) { until(t); });
}

TEST_F(HandTest, TapEffectTapsByItsOffsetAndStaysVisible) {
  // A visible hand first: the tap hint starts from opacity 0 whatever was shown.
  hand->Blink(Vec2(0, 0), 0, 0, 1, -1);
  until(0.5);
  mark();
  // Two taps fill the first 0.4 s of a pass, each 0.1 s out by (12, -8) and 0.1 s back, and a
  // pause of 0.5 s completes it. The single pass ends at 0.3 + 0.9 = 1.2 s, so the last sample
  // shows the hand left visible.
  hand->Tap_Effect(Vec2(500, 400), 10, 0.3f, 0.6f, 1, 12, -8);
  EXPECT_EQ(hand->hand_sprite->getOpacity(), 0);
  EXPECT_EQ(hand->hand_sprite->getNumberOfRunningActions(), 1u);  // the blink was stopped
  EXPECT_FLOAT_EQ(hand->hand_sprite->getRotation(), 10);
  EXPECT_FLOAT_EQ(hand->hand_sprite->getScaleX(), 0.6f);
  expectSamples(hand->hand_sprite,
                {{0.2, 500, 400, 0}, {0.4, 512, 392, 255}, {0.5, 500, 400, 255}, {0.6, 512, 392, 255},
                 {0.7, 500, 400, 255}, {1.3, 500, 400, 255}},
                [this](double t) { until(t); });
}

TEST_F(HandTest, BlinkStopsARunningMoveButAMoveRunsBesideABlink) {
  hand->OneWayMove(Vec2(100, 100), Vec2(600, 100), 0, 0, 1, -1);
  until(0.3);
  // Blink stops what runs on the hand before it starts, and its own sequence changes no position,
  // so the hand stays at (50, 50).
  hand->Blink(Vec2(50, 50), 0, 0, 1, -1);
  EXPECT_EQ(hand->hand_sprite->getNumberOfRunningActions(), 1u);
  mark();
  until(0.6);
  EXPECT_AT(hand->hand_sprite, 50, 50, 0.01f);  // nothing moves it any more

  // A move does not clear the hand first. Its sequence and the blink now both act on the same
  // sprite, so a caller that wants the move alone has to hide the hand before it.
  hand->OneWayMove(Vec2(100, 100), Vec2(600, 100), 0, 0, 1, -1);
  EXPECT_EQ(hand->hand_sprite->getNumberOfRunningActions(), 2u);
}

TEST_F(HandTest, WhichHintsStopThePartsRunningHint) {
  // Each hint started twice on its part: the stopping ones leave one sequence, the others two.
  struct Case {
    const char* name;
    std::function<void(Hand_Indication*)> start;
    std::function<Node*(Hand_Indication*)> part;
    size_t running;
  };
  // A 1 marks a hint that clears its part first, a 2 one that adds to what runs there. show_hint
  // has a delay of 5 s, because its sequence ends once the skeleton is shown: the first one must
  // still be waiting when the second is added.
  const Case cases[] = {
      {"OneWayMove", [](Hand_Indication* h) { h->OneWayMove(Vec2(1, 1), Vec2(9, 9), 0, 0, 1, -1); },
       [](Hand_Indication* h) { return h->hand_sprite; }, 2},
      {"TowWayMove", [](Hand_Indication* h) { h->TowWayMove(Vec2(1, 1), Vec2(9, 9), 0, 0, 1, -1); },
       [](Hand_Indication* h) { return h->hand_sprite; }, 2},
      {"Blink", [](Hand_Indication* h) { h->Blink(Vec2(1, 1), 0, 0, 1, -1); },
       [](Hand_Indication* h) { return h->hand_sprite; }, 1},
      {"Tap_Effect", [](Hand_Indication* h) { h->Tap_Effect(Vec2(1, 1), 0, 0, 1, -1, 2, 2); },
       [](Hand_Indication* h) { return h->hand_sprite; }, 1},
      {"ArrowHint", [](Hand_Indication* h) { h->ArrowHint(Vec2(1, 1), 0, 0, 1, -1); },
       [](Hand_Indication* h) { return h->arrow_sprite; }, 1},
      {"Round1Indi1", [](Hand_Indication* h) { h->Round1Indi1(Vec2(1, 1), 0, -1); },
       [](Hand_Indication* h) { return h->ring_1; }, 2},
      {"Round1Indi2", [](Hand_Indication* h) { h->Round1Indi2(Vec2(1, 1), 0, -1); },
       [](Hand_Indication* h) { return h->ring_2; }, 2},
      {"show_hint", [](Hand_Indication* h) { h->show_hint(Vec2(1, 1), "Animation_1", 1, 5); },
       [](Hand_Indication* h) { return h->hint_skeleton; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start(hand);
    tick(10);
    c.start(hand);
    EXPECT_EQ(c.part(hand)->getNumberOfRunningActions(), c.running);
    // The next row may use the same part, and a leftover sequence would raise its count.
    c.part(hand)->stopAllActions();
  }
}

// --- arrow and rings ----------------------------------------------------------------------------

TEST_F(HandTest, ArrowHopsTwicePerPassOnTheSpot) {
  mark();
  hand->ArrowHint(Vec2(300, 200), 90, 0.5f, 0.4f, -1);
  EXPECT_FLOAT_EQ(hand->arrow_sprite->getRotation(), 90);
  EXPECT_FLOAT_EQ(hand->arrow_sprite->getScaleX(), 0.4f);
  // The delay of 0.5 s is followed by a fade-in of 0.1 s, so this is the middle of the fade.
  until(0.55);
  EXPECT_NEAR(hand->arrow_sprite->getOpacity(), 128, 8);
  // Passes start at 0.6 s; each of the two hops of 0.25 s peaks 5 points up half way through.
  struct Hop {
    double t;
    float y;
  };
  // A pass is two hops, 0.5 s in all. The arrow hops straight up the screen although it is turned
  // by 90 degrees. The last sample lies 40 passes after the first, so a small error per hop would
  // have grown visible by then.
  for (const Hop& h : {Hop{0.6 + 0.125, 205}, Hop{0.6 + 0.25, 200}, Hop{0.6 + 0.375, 205}, Hop{1.1, 200},
                       Hop{20.6 + 0.125, 205}}) {
    until(h.t);
    SCOPED_TRACE(h.t);
    EXPECT_AT(hand->arrow_sprite, 300, h.y, 0.3f);
    EXPECT_EQ(hand->arrow_sprite->getOpacity(), 255);
  }
}

// The scales reached are fixed, not relative: ring 2 starts from 0 and still swells to 1.1 and
// shrinks to 0.9, just as ring 1 does from 1.
TEST_F(HandTest, RingsPulseAboutTheirOwnScaleAtTheCallPlaceOnly) {
  struct Case {
    const char* name;
    bool second;
    float startScale;  // left as it was by the call
  };
  for (const Case& c : {Case{"ring 1", false, 1.0f}, Case{"ring 2", true, 0.0f}}) {
    SCOPED_TRACE(c.name);
    Sprite* ring = c.second ? hand->ring_2 : hand->ring_1;
    mark();
    if (c.second) {
      hand->Round1Indi2(Vec2(256, 128), 0.2f, -1);
    } else {
      hand->Round1Indi1(Vec2(256, 128), 0.2f, -1);
    }
    EXPECT_AT(ring, 256, 128, 0.01f);
    EXPECT_FLOAT_EQ(ring->getScaleX(), c.startScale);
    // The delay of 0.2 s and half of the 0.1 s fade-in.
    until(0.25);
    EXPECT_NEAR(ring->getOpacity(), 128, 8);
    // Each pass of 0.8 s swells for 0.4 s and shrinks for 0.4 s. The later look at 0.3 + 8 * 0.8 +
    // 0.4 is the peak of the ninth pass.
    until(0.3 + 0.4);
    EXPECT_NEAR(ring->getScaleX(), 1.1f, 0.01f);
    EXPECT_NEAR(ring->getScaleY(), 1.1f, 0.01f);
    until(0.3 + 0.8);
    EXPECT_NEAR(ring->getScaleX(), 0.9f, 0.01f);
    until(0.3 + 8 * 0.8 + 0.4);
    EXPECT_NEAR(ring->getScaleX(), 1.1f, 0.01f);
    EXPECT_EQ(ring->getOpacity(), 255);
  }
  // Showing the rings has left the hand and the arrow where they were.
  EXPECT_TRUE(parked(hand->hand_sprite));
  EXPECT_TRUE(parked(hand->arrow_sprite));
}

// --- hides ---------------------------------------------------------------------------------------

TEST_F(HandTest, EachHideParksOnlyItsOwnPart) {
  // In the order of the parts below.
  struct Case {
    const char* name;
    std::function<void(Hand_Indication*)> hide;
  };
  const Case cases[] = {
      {"HideHand", [](Hand_Indication* h) { h->HideHand(); }},
      {"HideArrow", [](Hand_Indication* h) { h->HideArrow(); }},
      {"HideRound1", [](Hand_Indication* h) { h->HideRound1(); }},
      {"HideRound2", [](Hand_Indication* h) { h->HideRound2(); }},
      {"hide_hint", [](Hand_Indication* h) { h->hide_hint(); }},
  };
  for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); ++k) {
    SCOPED_TRACE(cases[k].name);
    // All five parts are out before a hide is called, so a hide that reached too far would park
    // one that should still be showing.
    hand->OneWayMove(Vec2(10, 10), Vec2(90, 90), 0, 0, 1, -1);
    hand->ArrowHint(Vec2(20, 20), 0, 0, 1, -1);
    hand->Round1Indi1(Vec2(30, 30), 0, -1);
    hand->Round1Indi2(Vec2(40, 40), 0, -1);
    hand->show_hint(Vec2(50, 50), "Animation_1", 1, 0);
    tick(30);
    // This order has to match the table of hides, as the two are paired by index.
    Node* parts[] = {hand->hand_sprite, hand->arrow_sprite, hand->ring_1, hand->ring_2, hand->hint_skeleton};
    cases[k].hide(hand);
    for (size_t p = 0; p < 5; ++p) {
      SCOPED_TRACE(p);
      if (p == k) {
        EXPECT_TRUE(parked(parts[p]));
        EXPECT_EQ(parts[p]->getNumberOfRunningActions(), 0u);
      } else {
        EXPECT_FALSE(parked(parts[p]));
      }
    }
    // Hiding it again changes nothing.
    cases[k].hide(hand);
    EXPECT_TRUE(parked(parts[k]));
    // The parts are put back by hand and not through the hides under test. Without this the moves
    // and the rings, which do not stop what runs before them, would pile up from row to row.
    for (Node* p : parts) {
      p->stopAllActions();
      p->setOpacity(0);
      p->setPosition(Hand_Indication::kParking);
    }
  }
}

// Gives the hand a real skeleton, for the checks that need an animation track.
class HandSkeletonTest : public HandTest {
 protected:
  void SetUp() override {
    // Calls the base set-up directly and skips HandTest's: the skeleton files have to exist before
    // the scene creates the hand, and HandTest's would build it without them.
    GameTest::SetUp();
    writeHandSkeleton();
    runScene(Hand_Indication::createScene());
    hand = dynamic_cast<Hand_Indication*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(hand, nullptr);
    ASSERT_FALSE(hand->hint_skeleton->isEmpty());
  }
  // A skeleton with two looping animations, as the hand's files would give.
  void writeHandSkeleton() {
    // The least that gives two named animations: one bone, one slot with an 8 x 8 region, and a
    // turn of 1 s in each. The region name has to match the one in the atlas below.
    const std::string json =
        "{\"bones\": [{\"name\": \"root\"}],"
        " \"slots\": [{\"name\": \"hand\", \"bone\": \"root\", \"attachment\": \"region\"}],"
        " \"skins\": {\"default\": {\"hand\": {\"region\": {\"width\": 8, \"height\": 8}}}},"
        " \"animations\": {\"Animation_1\": {\"bones\": {\"root\": {\"rotate\": [{\"time\": 0}, {\"time\": 1, "
        "\"angle\": 10}]}}},"
        "                 \"Tap\": {\"bones\": {\"root\": {\"rotate\": [{\"time\": 0}, {\"time\": 1, \"angle\": 5}]}}}}}";
    writeAsset("Hand_Indicat.json", json);
    writeAsset("Hand_Indicat.atlas", "page.png\nsize: 64, 64\nregion\n  xy: 0, 0\n  size: 8, 8\n");
  }
};

TEST_F(HandSkeletonTest, ShowHintLoopsTheAnimationAfterTheDelayAndHideLeavesItRunning) {
  mark();
  // The place, the scale and the animation are set within the call; the delay of 0.5 s holds back
  // the opacity alone, which then jumps to full without a fade.
  hand->show_hint(Vec2(400, 300), "Tap", 0.25f, 0.5f);
  EXPECT_AT(hand->hint_skeleton, 400, 300, 0.01f);
  EXPECT_FLOAT_EQ(hand->hint_skeleton->getScaleX(), 0.25f);
  EXPECT_EQ(hand->hint_skeleton->getCurrentAnimationName(0), "Tap");
  until(0.45);
  EXPECT_EQ(hand->hint_skeleton->getOpacity(), 0);
  until(0.55);
  EXPECT_EQ(hand->hint_skeleton->getOpacity(), 255);
  // The animation is 1 s long, so at 5 s it would have run out several times over if it did not
  // loop.
  until(5.0);  // it stays until hidden
  EXPECT_EQ(hand->hint_skeleton->getOpacity(), 255);
  ASSERT_NE(hand->hint_skeleton->getCurrent(0), nullptr);
  EXPECT_TRUE(hand->hint_skeleton->getCurrent(0)->getLoop());

  hand->hide_hint();
  // Hiding parks the skeleton but leaves its track in place.
  EXPECT_TRUE(parked(hand->hint_skeleton));
  EXPECT_EQ(hand->hint_skeleton->getCurrentAnimationName(0), "Tap");

  // A new hint clears the old track first.
  hand->show_hint(Vec2(10, 10), "Animation_1", 1, 0);
  EXPECT_EQ(hand->hint_skeleton->getCurrentAnimationName(0), "Animation_1");
}

// --- sparkles and praise ---------------------------------------------------------------------------

TEST_F(HandTest, ParticleWithAndWithoutTheFinalFlag) {
  struct Case {
    bool final;
    const char* plist;
    const char* sound;
    bool praise;
  };
  // The flag picks the file, the sound and the member that holds the burst, and decides whether
  // praise follows: the final stars come without a spoken clip.
  for (const Case& c : {Case{false, "toolComplete.plist", "tool_particle.ogg", true},
                        Case{true, "fallingstar.plist", "ending particle.ogg", false}}) {
    SCOPED_TRACE(c.plist);
    // Frees the guard, so that no praise from an earlier row can silence this one.
    hand->praise_guard->stopAllActions();
    clearTrace();
    const size_t children = hand->getChildrenCount();
    mark();
    hand->Particle(Vec2(320, 240), 0.5f, c.final);
    ParticleSystem* burst = c.final ? hand->final_burst : hand->step_burst;
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getParent(), hand);
    // Each call adds a new system under the hand, even when the member already holds one.
    EXPECT_EQ(hand->getChildrenCount(), children + 1);
    EXPECT_EQ(burst->getPlistName(), c.plist);
    EXPECT_AT(burst, 320, 240, 0.01f);
    EXPECT_FLOAT_EQ(burst->getScale(), 1.0f);
    EXPECT_FALSE(burst->isActive());
    until(0.45);
    EXPECT_FALSE(burst->isActive());
    EXPECT_TRUE(soundsPlayed().empty());
    until(0.55);
    EXPECT_TRUE(burst->isActive());
    EXPECT_EQ(played(c.sound), 1);
    EXPECT_EQ(praises().size(), c.praise ? 1u : 0u);
    ASSERT_FALSE(soundsPlayed().empty());
    // The burst's sound comes first in the trace, before any praise.
    EXPECT_EQ(soundsPlayed()[0], c.sound);
  }
}

TEST_F(HandTest, FinalStarsWithoutDelayShowInTheNextFrame) {
  // A delay of 0 still goes through an action, so the burst starts on the next frame and not
  // inside the call.
  hand->Particle(Vec2(512, 384), 0, true);
  tick();
  EXPECT_TRUE(hand->final_burst->isActive());
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"ending particle.ogg"});
}

TEST_F(HandTest, TwoSparklesInOneDelayRestartOnlyTheLaterBurst) {
  hand->Particle(Vec2(100, 100), 0.5f, false);
  ParticleSystem* first = hand->step_burst;
  // Six frames are 0.1 s, so the callbacks fall at 0.5 s and 0.6 s, and the looks below at about
  // 0.55 s and 0.75 s lie just after each.
  tick(6);
  hand->Particle(Vec2(200, 200), 0.5f, false);
  ParticleSystem* second = hand->step_burst;
  ASSERT_NE(first, second);
  // The first call's callback (at 0.5 s) restarts the burst the member then holds: the second.
  advance(0.45);
  EXPECT_FALSE(first->isActive());
  EXPECT_TRUE(second->isActive());
  EXPECT_EQ(played("tool_particle.ogg"), 1);
  advance(0.2);
  EXPECT_FALSE(first->isActive());
  EXPECT_TRUE(second->isActive());
  EXPECT_EQ(first->getParent(), hand);  // bursts are never removed
  // The sound plays once per call, though both callbacks restarted the same burst. The second came
  // 0.1 s after the first and found the guard still up, so a single praise was spoken.
  EXPECT_EQ(played("tool_particle.ogg"), 2);
  EXPECT_EQ(praises().size(), 1u);
}

TEST_F(HandTest, PraiseAtMostOncePerTwoSeconds) {
  // The times of successive sparkles (delay 0) and whether each one speaks.
  struct Step {
    double wait;  // seconds after the previous sparkle
    bool speaks;
  };
  // The sparkles fall at about 0, 0.5, 1.9, 2.1, 4.05 and 4.15 s, with a frame more for each step.
  // The one at 2.1 s speaks although 1.9 s was refused, so a refused praise does not lengthen the
  // guard. At 4.05 s the praise of 2.1 s is still less than 2 s old.
  const Step steps[] = {{0, true}, {0.5, false}, {1.4, false}, {0.2, true}, {1.95, false}, {0.1, true}};
  int expected = 0;
  for (const Step& s : steps) {
    advance(s.wait);
    clearTrace();
    hand->Particle(Vec2(100, 100), 0, false);
    tick();
    SCOPED_TRACE(s.wait);
    EXPECT_EQ(played("tool_particle.ogg"), 1);
    EXPECT_EQ(praises().size(), s.speaks ? 1u : 0u);
    expected += s.speaks;
  }
  EXPECT_EQ(expected, 3);
}

TEST_F(HandTest, WebParticleSparklesWithAPraise) {
  // The cobweb burst has its own member and file but plays the step sparkle's sound.
  hand->Web_Particle(Vec2(60, 70), 0.2f);
  ASSERT_NE(hand->web_burst, nullptr);
  EXPECT_EQ(hand->web_burst->getPlistName(), "web_dust_particles.plist");
  EXPECT_FALSE(hand->web_burst->isActive());
  advance(0.3);
  EXPECT_TRUE(hand->web_burst->isActive());
  EXPECT_EQ(played("tool_particle.ogg"), 1);
  EXPECT_EQ(praises().size(), 1u);
  // The cobweb shares the step sparkle's guard.
  hand->Particle(Vec2(60, 70), 0, false);
  tick();
  EXPECT_EQ(praises().size(), 1u);
}

TEST_F(HandTest, PraiseClipsAreNumberedOneToSeven) {
  // For each number, a seed whose first draw is that number; the hand must speak its clip.
  for (int want = 1; want <= 7; ++want) {
    uint64_t seed = 0;
    // Tries seeds until one gives the wanted number as its first draw. The same seed is set again
    // before the call, so the hand draws that number, provided it makes no other draw first.
    for (;; ++seed) {
      Random::seed(seed);
      if (Random::randInt(1, 7) == want) break;
    }
    SCOPED_TRACE(want);
    // The clips follow each other with no time passing, so without freeing the guard the first
    // would silence the other six.
    hand->praise_guard->stopAllActions();
    clearTrace();
    Random::seed(seed);
    hand->appriciation();
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{kPraiseClips[want - 1]});
  }
}

}  // namespace
