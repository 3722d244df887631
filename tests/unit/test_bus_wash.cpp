// The bus wash on a bare layer: the 59 spots as they are made, the sponge lighting one hidden bubble
// per move under its guarded clip, the shower rinsing through its stream probe (and where the
// shower sprite stands), the towel's contact squares, its target and art, the overlay's steps, the
// release that keeps the count and the pass ends.
#include <cmath>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/bus_wash.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

using Tool = bus_wash::Tool;
using Step = bus_wash::Step;

// Gives an empty string for a null sprite or one without a texture, so a wrong setup shows up as a
// failed name comparison and not as a crash.
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// The duration of -1 marks an emitter with no end of its own. It therefore stays active until
// something stops it, which lets the tests read isActive() as proof that the wash started or
// stopped it.
const char* const kEndlessPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>-1</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

// Builds a wash with a full set of parts on a bare layer, then lets each test drive it by hand:
// pick() a tool, feed finger points to move(), and either release() or reach the target that ends
// the pass. The helpers turn spot numbers into finger points, so a test can name the spot it wants
// to touch. The sprites are raw pointers to nodes held by the scene tree.
class BusWashTest : public MechanismTest {
 protected:
  void SetUp() override {
    MechanismTest::SetUp();
    audio = installRecordingAudio();
    for (const char* clip : {"sponge.ogg", "towel RUB.ogg", "Shower.ogg"}) writeAsset(clip);
    // Three seconds outlast the 1.59 s sponge guard. A clip is then still playing when a test
    // releases the tool, and a second start after 1.6 s must come from the guard running out, not
    // from the clip ending.
    audio->lengths["sponge.ogg"] = 3.0f;
    audio->lengths["towel RUB.ogg"] = 3.0f;
    writeAsset("bubblesSoap.plist", kEndlessPlist);
    writeAsset("Water_Particle.plist", kEndlessPlist);
    // A 4 x 4 stream dot: turned 55 degrees at 2 x 10 its box is about 37 x 30.
    writeAsset("dummy_dot.png", solidPng(4, 4, Color4B::WHITE));

    // The overlay has to be the first child and the spots must follow at once, because the first
    // test finds the spots by child index. Adding another sprite before addSpots() would shift
    // those indices.
    overlay = add("bus_dirty.png", Vec2(525, 407));
    wash.addSpots(layer);
    guard = add("sky.png", Vec2(512, 454));
    parts.guard = guard;
    parts.overlay = overlay;
    parts.sponge = add("sponge.png", Vec2(1889, 202));  // 64 x 64 placeholders
    parts.shower = add("shower.png", Vec2(1961, 162));
    parts.towel = add("towel.png", Vec2(1888, 210));
    parts.soap = ParticleSystem::create("bubblesSoap.plist");
    // Both emitters start out stopped, so an active one later on can only have been started by the
    // wash.
    parts.soap->stopSystem();
    layer->addChild(parts.soap, 10);
    parts.water = ParticleSystem::create("Water_Particle.plist");
    parts.water->stopSystem();
    parts.shower->addChild(parts.water, -1);
    parts.probe = add("dummy_dot.png", Vec2(797, 667));
    hand = Hand_Indication::create();
    layer->addChild(hand, 100);
    parts.hint = hand;
    // The numbers are wipe counts: the towel takes the second picture at the 20th wipe and the
    // third at the 40th.
    config.towelArt = {{20, "QB_Towel_Use_2.png"}, {40, "QB_Towel_Use_3.png"}};
    wash.setUp(config, parts);
    clearTrace();
  }

  // Fingers that put each tool's contact exactly on spot n.
  static Vec2 spongeOn(int n) { return bus_wash::bubblePoint(n) - Vec2(0, 60); }
  // The towel is carried 60 above the finger, so the finger goes 60 below the drop. For drop 59 at
  // (558, 567) that is a finger at (558, 507).
  static Vec2 towelOn(int n) { return bus_wash::dropPoint(n) - Vec2(0, 60); }
  // The stream's box centred on bubble n's contact square.
  static Vec2 showerOn(int n) { return bus_wash::bubblePoint(n) + Vec2(15, 15) + Vec2(268, 125); }
  // Counts how often a clip was started, including plays that are already over, while playing() is
  // used for what still sounds. Each comparison adds 0 or 1.
  int timesPlayed(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  int showing() const {
    int n = 0;
    for (int k = 1; k <= bus_wash::kSpots; ++k) n += wash.bubble(k)->isVisible();
    return n;
  }
  // Lights every bubble with the sponge and rinses every spot with the shower.
  void lather() {
    // Going up in number matters where contact squares overlap. A move lights the lowest-numbered
    // hidden bubble in reach, and at spot n the lower ones are already lit, so the move lights n
    // itself. The 59th hit ends the pass and lets go of the sponge.
    wash.pick(Tool::Sponge);
    for (int n = 1; n <= bus_wash::kSpots; ++n) wash.move(spongeOn(n));
  }
  // Needs lather() first: the stream acts on showing bubbles, so without them no move would count
  // and the pass would not end.
  void rinse() {
    wash.pick(Tool::Shower);
    for (int n = 1; n <= bus_wash::kSpots; ++n) wash.move(showerOn(n));
  }

  RecordingAudio* audio = nullptr;
  bus_wash wash;
  bus_wash::Config config;
  bus_wash::Parts parts;
  Sprite* overlay = nullptr;
  Sprite* guard = nullptr;
  Hand_Indication* hand = nullptr;
};

TEST_F(BusWashTest, SpotsAreMadeBubbleThenDropWithHiddenBubblesAndClearDrops) {
  // The overlay, then 118 spot sprites in pairs, then the rest of the room.
  const auto& children = layer->getChildren();
  // The loop below reads up to index 2 * 59 = 118, so at least 119 children must exist before it
  // starts.
  ASSERT_GE(children.size(), 1u + 2 * bus_wash::kSpots);
  for (int n = 1; n <= bus_wash::kSpots; ++n) {
    Sprite* bubble = wash.bubble(n);
    Sprite* drop = wash.drop(n);
    // Index 0 is the overlay, so bubble 1 is child 1 and drop 1 is child 2, up to bubble 59 at 117
    // and drop 59 at 118.
    ASSERT_EQ(children[size_t(2 * n - 1)], bubble) << n;
    ASSERT_EQ(children[size_t(2 * n)], drop) << n;
    EXPECT_EQ(bubble->getPosition(), bus_wash::bubblePoint(n));
    EXPECT_EQ(drop->getPosition(), bus_wash::dropPoint(n));
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_TRUE(drop->isVisible());
    // A fresh drop is hidden by its opacity while its visible flag is on. The two are separate
    // states: the shower fades the opacity in, and the towel's wipe turns the flag off.
    EXPECT_EQ(drop->getOpacity(), 0);
    EXPECT_EQ(textureName(bubble), "Soap_bubble.png");
    EXPECT_EQ(textureName(drop), "water_drop.png");
    EXPECT_GE(drop->getScaleX(), 0.8f);
    EXPECT_LE(drop->getScaleX(), 1.0f);
    EXPECT_GE(drop->getScaleY(), 0.8f);
    EXPECT_LE(drop->getScaleY(), 1.0f);
  }
  EXPECT_EQ(bus_wash::bubblePoint(1), Vec2(356, 596));
  EXPECT_EQ(bus_wash::dropPoint(59), Vec2(558, 567));
  // Spot numbers run from 1 to 59, and a number just outside either end gives null instead of a
  // neighbour.
  EXPECT_EQ(wash.bubble(0), nullptr);
  EXPECT_EQ(wash.drop(60), nullptr);
  EXPECT_EQ(wash.move(spongeOn(1)), Step::Nothing) << "no tool held";
}

TEST_F(BusWashTest, TheSpongeLightsOneHiddenBubblePerMoveUnderItsGuardedClip) {
  // The hint is put on screen first, so finding it at the parking point later proves that the hit
  // moved it away.
  hand->show_hint(Vec2(471, 373), "Animation_4", 0.2f, 0);
  tick();
  wash.pick(Tool::Sponge);
  EXPECT_TRUE(wash.held());
  // Bubbles 8 and 59 lie within one contact square: one move lights only the lower-numbered one.
  const Vec2 between = Vec2(630, 590) - Vec2(0, 60);
  EXPECT_EQ(wash.move(between), Step::Hit);
  EXPECT_EQ(parts.sponge->getPosition(), Vec2(630, 590));
  EXPECT_EQ(parts.soap->getPosition(), Vec2(630, 590));
  EXPECT_TRUE(parts.soap->isActive());
  EXPECT_TRUE(wash.bubble(8)->isVisible());
  EXPECT_FALSE(wash.bubble(59)->isVisible());
  EXPECT_EQ(wash.bubble(8)->getNumberOfRunningActions(), 1) << "the pulse";
  EXPECT_EQ(hand->hint_skeleton->getPosition(), Hand_Indication::kParking) << "a hit hides the hint";
  // The finger has not moved, but bubble 8 is showing now, so the next hidden one in reach is 59.
  EXPECT_EQ(wash.move(between), Step::Hit);
  EXPECT_TRUE(wash.bubble(59)->isVisible());
  EXPECT_EQ(wash.count(), 2);
  // A showing bubble is passed over: no count, no new pulse, no clip.
  EXPECT_EQ(wash.move(between), Step::Nothing);
  EXPECT_EQ(wash.count(), 2);
  // A second pulse would have made this 2, so passing over a showing bubble leaves its running
  // action alone.
  EXPECT_EQ(wash.bubble(8)->getNumberOfRunningActions(), 1);
  EXPECT_EQ(timesPlayed("sponge.ogg"), 1) << "the 1.59 s guard held the second clip back";
  advance(1.6);
  // 1.6 s in, the pulse is on its way back from 1.01 u to u.
  EXPECT_GT(wash.bubble(8)->getScaleX(), 1.003f);
  // The two bounds shut out both ends of the pulse, rest at 1.0 and peak at 1.01, so the check
  // passes only while the bubble is between them.
  EXPECT_LT(wash.bubble(8)->getScaleX(), 1.0095f);
  EXPECT_EQ(wash.move(spongeOn(1)), Step::Hit);
  EXPECT_EQ(timesPlayed("sponge.ogg"), 2);
}

TEST_F(BusWashTest, AReleaseKeepsTheCountAndStopsTheClipAndTheTool) {
  wash.pick(Tool::Sponge);
  wash.move(spongeOn(3));
  const unsigned clip = wash.clipId();
  // Without this the later check that the clip is silent would also pass if it had never started.
  ASSERT_TRUE(AudioEngine::getInstance()->isEffectPlaying(clip));
  EXPECT_EQ(wash.release(), Tool::Sponge);
  EXPECT_FALSE(wash.held());
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(clip));
  EXPECT_FALSE(parts.soap->isActive());
  EXPECT_EQ(wash.release(), Tool::None) << "nothing held";
  EXPECT_EQ(wash.move(spongeOn(4)), Step::Nothing);
  EXPECT_EQ(wash.count(), 1);
  wash.pick(Tool::Sponge);
  // Bubble 4 was not lit by the move made with empty hands, so it is still there to be hit. The
  // count going from 1 to 2 shows that pick() does not reset it.
  EXPECT_EQ(wash.move(spongeOn(4)), Step::Hit);
  EXPECT_EQ(wash.count(), 2) << "the pass goes on where it stopped";

  wash.release();
  // The sponge pass is at 2 of 59 here, yet the shower starts: pick() itself does not insist on
  // the order of the tools. Water and loop begin at the pick, before any move.
  wash.pick(Tool::Shower);
  EXPECT_TRUE(parts.water->isVisible());
  EXPECT_TRUE(parts.water->isActive());
  EXPECT_EQ(playing("Shower.ogg"), 1);
  EXPECT_EQ(wash.release(), Tool::Shower);
  EXPECT_EQ(playing("Shower.ogg"), 0);
  EXPECT_FALSE(parts.water->isActive());
  wash.pick(Tool::None);
  EXPECT_FALSE(wash.held());
}

TEST_F(BusWashTest, The59thBubbleEndsTheSpongePass) {
  wash.pick(Tool::Sponge);
  for (int n = 1; n < bus_wash::kSpots; ++n) ASSERT_EQ(wash.move(spongeOn(n)), Step::Hit) << n;
  EXPECT_FALSE(wash.done(Tool::Sponge));
  EXPECT_EQ(wash.move(spongeOn(bus_wash::kSpots)), Step::PassEnded);
  EXPECT_TRUE(wash.done(Tool::Sponge));
  EXPECT_FALSE(wash.allDone());
  EXPECT_FALSE(wash.held());
  // The count goes back to 0 at the pass end because the next tool counts its own pass with it. A
  // plain release keeps it.
  EXPECT_EQ(wash.count(), 0);
  EXPECT_FALSE(parts.soap->isActive());
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(wash.clipId()));
  EXPECT_EQ(showing(), bus_wash::kSpots);
  EXPECT_EQ(overlay->getOpacity(), 255) << "the sponge leaves the overlay alone";
  EXPECT_EQ(wash.move(spongeOn(1)), Step::Nothing) << "the rest of the touch does nothing";
  EXPECT_EQ(wash.release(), Tool::None) << "so its end lets go of nothing";
}

TEST_F(BusWashTest, TheShowerRinsesThroughItsStreamAndSetsTheDropDripping) {
  lather();
  hand->show_hint(Vec2(471, 373), "Animation_4", 0.2f, 0);
  wash.pick(Tool::Shower);
  const unsigned loop = wash.clipId();
  // The stream lies at (-268, -125) from the finger, so a finger on the bubble washes far down and
  // to the left. showerOn() adds (268, 125) to cancel that, and (15, 15) to reach the middle of
  // the 30-point contact square.
  EXPECT_EQ(wash.move(bus_wash::bubblePoint(10)), Step::Nothing) << "the finger itself rinses nothing";
  EXPECT_EQ(parts.probe->getRotation(), 55);
  EXPECT_EQ(parts.probe->getScaleX(), 2);
  // The 4 x 4 dot becomes 8 x 40 and is then turned by 55 degrees, which gives a box of 8 cos 55 +
  // 40 sin 55 = 37.4 by 8 sin 55 + 40 cos 55 = 29.5.
  EXPECT_EQ(parts.probe->getScaleY(), 10);
  EXPECT_EQ(parts.probe->getPosition(), bus_wash::bubblePoint(10) + Vec2(-268, -125));
  EXPECT_EQ(wash.move(showerOn(10)), Step::Hit);
  EXPECT_FALSE(wash.bubble(10)->isVisible());
  EXPECT_EQ(wash.bubble(10)->getNumberOfRunningActions(), 0) << "its pulse stopped";
  EXPECT_EQ(wash.drop(10)->getNumberOfRunningActions(), 2) << "the fade in and the endless drip";
  EXPECT_EQ(hand->hint_skeleton->getPosition(), Hand_Indication::kParking);
  EXPECT_EQ(wash.move(showerOn(10)), Step::Nothing) << "a rinsed bubble is passed over";
  advance(0.2);
  EXPECT_GT(wash.drop(10)->getOpacity(), 200);
  EXPECT_LT(wash.drop(10)->getPositionY(), bus_wash::dropPoint(10).y) << "dripping down";
  EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(loop)) << "the loop plays on";
}

TEST_F(BusWashTest, TheOverlayStepsAsTheShowerAndTheTowelCount) {
  lather();
  wash.pick(Tool::Shower);
  const unsigned loop = wash.clipId();
  for (int n = 1; n <= bus_wash::kSpots; ++n) {
    const Step step = wash.move(showerOn(n));
    ASSERT_EQ(step, n < bus_wash::kSpots ? Step::Hit : Step::PassEnded) << n;
    // The overlay changes at the 30th rinse and again at the 59th, the one that ends the pass. The
    // value stays put between those counts.
    const int expected = n < 30 ? 255 : n < 59 ? 192 : 127;
    ASSERT_EQ(overlay->getOpacity(), expected) << "after rinse " << n;
  }
  EXPECT_TRUE(wash.done(Tool::Shower));
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(loop)) << "the pass end stops the loop";
  EXPECT_EQ(showing(), 0);

  wash.pick(Tool::Towel);
  for (int n = 1; n <= bus_wash::kSpots; ++n) {
    const Step step = wash.move(towelOn(n));
    ASSERT_EQ(step, n < bus_wash::kSpots ? Step::Hit : Step::PassEnded) << n;
    // The towel takes over at the 127 left by the shower, takes off 40 at the 20th and at the 40th
    // wipe, and clears the last 47 when the pass ends.
    const int expected = n < 20 ? 127 : n < 40 ? 87 : n < 59 ? 47 : 0;
    ASSERT_EQ(overlay->getOpacity(), expected) << "after wipe " << n;
    const char* art = n < 20 ? "towel.png" : n < 40 ? "QB_Towel_Use_2.png" : "QB_Towel_Use_3.png";
    ASSERT_EQ(textureName(parts.towel), art) << n;
    ASSERT_FALSE(wash.drop(n)->isVisible());
    ASSERT_EQ(wash.drop(n)->getOpacity(), 0);
    ASSERT_EQ(wash.drop(n)->getNumberOfRunningActions(), 0);
  }
  EXPECT_TRUE(wash.allDone());
  EXPECT_EQ(wash.move(towelOn(1)), Step::Nothing);
}

TEST_F(BusWashTest, TheTowelsContactSquaresMeetWithin30OnEachAxis) {
  lather();
  rinse();
  // The sponge and the towel share one guard node. Without this wait the first wipe would play no
  // clip and the count at the end would be 2.
  advance(1.6);  // past the sponge's guard
  struct Case {
    Vec2 offset;  // of the towel's centre from drop 1's
    bool wipes;
  };
  const Case cases[] = {{{30, 30}, true},  {{-30, -30}, true}, {{30, -30}, true},
                        {{31, 0}, false},  {{0, -31}, false},  {{-31, 0}, false}};
  wash.pick(Tool::Towel);
  for (const Case& c : cases) {
    // Drop 1 (334, 403) lies far from the other drops on these sides.
    const Step step = wash.move(towelOn(1) + c.offset);
    EXPECT_EQ(step == Step::Hit, c.wipes) << c.offset.x << "," << c.offset.y;
    if (step == Step::Hit) {
      // The wipe left the drop at opacity 0 and only the flag is restored here. The next wiping
      // case still hits, so the towel goes by the visible flag and not by the opacity.
      wash.drop(1)->setVisible(true);  // back for the next case
      advance(0.8);                     // past the guard
    }
  }
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 3);
}

TEST_F(BusWashTest, ARoomsOwnValuesPlaceTheShowerAndEndTheTowelEarly) {
  struct Case {
    Vec2 offset;
    float limitX, atLimit;
    Vec2 finger, shower;
  };
  const Case cases[] = {
      {{0, 0}, 205, 205, {300, 400}, {300, 400}},        // the school bus: at the finger
      {{0, 0}, 205, 205, {205, 400}, {205, 400}},        // held at 205
      {{0, 0}, 205, 205, {120, 400}, {205, 400}},
      {{360, -150}, 205, 680, {300, 400}, {660, 250}},   // the Christmas bus: offset from the finger
      {{360, -150}, 205, 680, {205, 400}, {680, 250}},   // at the limit, x 680
  };
  // With the finger right of the limit the shower stands at finger plus offset: (300, 400) + (360,
  // -150) = (660, 250). At or left of the limit x is fixed, so (205, 400) gives 680 and not 565,
  // while y still takes the offset.
  for (const Case& c : cases) {
    bus_wash::Config own;
    own.showerOffset = c.offset;
    own.showerLimitX = c.limitX;
    own.showerXAtLimit = c.atLimit;
    wash.setUp(own, parts);
    wash.pick(Tool::Shower);
    wash.move(c.finger);
    EXPECT_EQ(parts.shower->getPosition(), c.shower) << c.finger.x << " offset " << c.offset.x;
    EXPECT_EQ(parts.probe->getPosition(), c.finger + Vec2(-268, -125)) << "the stream follows the finger";
    wash.release();
  }

  // A towel target of 50 that clears the drops still left, and no art changes; the shower's pick
  // stops the clip kept before.
  bus_wash::Config christmas;
  christmas.towelTarget = 50;
  christmas.clearDropsAtTowelEnd = true;
  christmas.stopClipAtShowerPick = true;
  // A room may have no hint: the hits below run with a null pointer here.
  parts.hint = nullptr;
  wash.setUp(christmas, parts);
  wash.pick(Tool::Shower);
  // The second pick comes without a release, which would have stopped the loop itself. That leaves
  // stopClipAtShowerPick as the thing under test.
  wash.pick(Tool::Shower);
  EXPECT_EQ(playing("Shower.ogg"), 1) << "the first loop was stopped";
  wash.release();
  lather();
  rinse();
  wash.pick(Tool::Towel);
  for (int n = 1; n < 50; ++n) ASSERT_EQ(wash.move(towelOn(n)), Step::Hit) << n;
  EXPECT_TRUE(wash.drop(55)->isVisible());
  EXPECT_EQ(wash.move(towelOn(50)), Step::PassEnded);
  EXPECT_EQ(overlay->getOpacity(), 0);
  // This config lists no towel art, so the wipes past 20 and 40 leave the picture as it was.
  EXPECT_EQ(textureName(parts.towel), "towel.png");
  // Drops 51 to 59 were not touched by the towel. The pass end puts them in the same state as
  // wiped ones: flag off, opacity 0 and the drip stopped.
  for (int n = 51; n <= bus_wash::kSpots; ++n) {
    EXPECT_FALSE(wash.drop(n)->isVisible()) << n;
    EXPECT_EQ(wash.drop(n)->getOpacity(), 0);
    EXPECT_EQ(wash.drop(n)->getNumberOfRunningActions(), 0);
  }
}

}  // namespace
