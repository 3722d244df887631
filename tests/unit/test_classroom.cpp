// The classroom (school room 1) and the two mechanisms it shares with later rooms: the dustbin
// phase (lift by box against the probe, drag, bin or send home, the counter) and the rubbing rule
// (fade by 5 per touching move, clear at the threshold, the guarded clip). The room is played with
// real touches through the dispatcher; popups are closed by popping their scene, since playing
// them to their end is the play-through script's job.
#include <cmath>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/dustbin_phase.h"
#include "common/globals.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/file_utils.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/classroom/classroom_cleaning.h"

using namespace qb;

namespace {

using Room = classroom_cleaning;

// Null sprites and missing textures come back as an empty string, so the caller's comparison fails
// with a readable message instead of crashing the run.
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// Compares each axis on its own with the tolerance included, so it accepts a square around the
// point and not a circle. Calls on moving nodes pass a wider eps.
bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// --- the rubbing rule ------------------------------------------------------------------------

class RubbingTest : public GameTest {
 protected:
  // The scene has to be running, because the guard's delay is an action and advance() must be able
  // to play it out. The guard is an empty sprite whose one job is to carry that delay, and the
  // piece stands at (200, 200), the centre that the contact square test counts from.
  void SetUp() override {
    GameTest::SetUp();
    audio = installRecordingAudio();
    Scene* scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    guard = Sprite::create();
    piece = Sprite::create("dirt.png");
    layer->addChild(guard);
    layer->addChild(piece);
    piece->setPosition(200, 200);
    runScene(scene);
  }
  int timesPlayed(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  RecordingAudio* audio = nullptr;
  Layer* layer = nullptr;
  Sprite* guard = nullptr;
  Sprite* piece = nullptr;
};

// Pairs a threshold with the number of touching moves that a fully opaque piece needs, the
// clearing move included.
struct ThresholdCase {
  int threshold;
  int movesToClear;  // from opacity 255
};

class RubbingThresholdTest : public RubbingTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(RubbingThresholdTest, APieceFreshAt255ClearsAtItsThreshold) {
  const ThresholdCase c = GetParam();
  const rubbing rule(guard, "towel RUB.ogg", 0.79f, c.threshold);
  unsigned id = 0;
  // A move takes 5 off and clears the piece once the result is at or below the threshold. With a
  // threshold of 10, move 48 leaves 15 and move 49 reaches 10, so the piece goes straight to 0.
  // With 9, the 10 left by move 49 is still too much and move 50 clears it at 5.
  for (int move = 1; move < c.movesToClear; ++move) {
    ASSERT_EQ(rule.rub(piece, id), rubbing::Result::Faded) << "move " << move;
    ASSERT_EQ(piece->getOpacity(), 255 - 5 * move);
  }
  EXPECT_EQ(rule.rub(piece, id), rubbing::Result::Cleared);
  EXPECT_EQ(piece->getOpacity(), 0);
  // A piece at 0 is reported as untouched, so clearing is reported once and a caller that counts
  // Cleared results can't count a piece twice.
  EXPECT_EQ(rule.rub(piece, id), rubbing::Result::Untouched);
  EXPECT_EQ(piece->getOpacity(), 0);
}

// Opacity falls from 255 in steps of 5, so thresholds 9 and 5 both need the value 5 and take the
// same 50 moves, while 10 is met one move earlier.
INSTANTIATE_TEST_SUITE_P(Thresholds, RubbingThresholdTest,
                         ::testing::Values(ThresholdCase{10, 49}, ThresholdCase{9, 50}, ThresholdCase{5, 50}));

TEST_F(RubbingTest, AFaintPieceIsClearedInsteadOfWrappingAround) {
  const rubbing rule(guard, "clip.ogg", 0.5f, 2);
  // Taking 5 from 3 gives -2, which a byte would store as 254 and make the faint piece almost
  // opaque. The result is compared before it is stored, so the piece clears even though the
  // threshold is 2.
  piece->setOpacity(3);
  unsigned id = 0;
  EXPECT_EQ(rule.rub(piece, id), rubbing::Result::Cleared);
  EXPECT_EQ(piece->getOpacity(), 0);
}

TEST_F(RubbingTest, TheClipStartsOnlyWhenTheGuardHasRunOut) {
  const rubbing rule(guard, "towel RUB.ogg", 0.79f);
  // The caller owns the clip id: rub() writes it when it starts a clip and leaves it alone
  // otherwise, which is how the test tells the two apart.
  unsigned id = 0;
  rule.rub(piece, id);
  const unsigned first = id;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 1);
  advance(0.5);
  rule.rub(piece, id);
  EXPECT_EQ(id, first) << "the guard still runs";
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 1);
  // 0.5 + 0.35 = 0.85 s since the first clip, just past the 0.79 s guard. The rub at 0.5 s did not
  // renew the guard, or it would have run until 1.29 s and held this clip back too.
  advance(0.35);
  rule.rub(piece, id);
  EXPECT_NE(id, first);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 2);
  // Any action on the guard node withholds the clip, not only the rule's own delay.
  advance(1.0);
  guard->runAction(DelayTime::create(5));
  rule.rub(piece, id);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 2);
}

TEST_F(RubbingTest, AClearedPiecePlaysNothing) {
  const rubbing rule(guard, "towel RUB.ogg", 0.79f);
  piece->setOpacity(0);
  // The 7 is a marker that no clip handed out here, so any write to the id would be noticed.
  unsigned id = 7;
  EXPECT_EQ(rule.rub(piece, id), rubbing::Result::Untouched);
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 0);
}

TEST_F(RubbingTest, TheContactSquareReachesUpAndRightFromTheBoxCentre) {
  // The 64 x 64 placeholder centred at (200, 200): its square of 30 starts at the centre.
  const Rect sq = rubbing::contactSquare(piece, 30);
  EXPECT_TRUE(near(sq.origin, Vec2(200, 200)));
  EXPECT_FLOAT_EQ(sq.size.width, 30);
  EXPECT_FLOAT_EQ(sq.size.height, 30);
  // Two equal squares meet when the centres are at most 30 apart on each axis.
  EXPECT_TRUE(rubbing::touches(Rect(230, 170, 30, 30), piece, 30));
  EXPECT_FALSE(rubbing::touches(Rect(230.5f, 200, 30, 30), piece, 30));
  // This square ends at 170, inside the 64-point sprite, whose box starts at 168. It still misses,
  // because contact goes by the square from the centre and not by the sprite's box.
  EXPECT_FALSE(rubbing::touches(Rect(150, 150, 20, 20), piece, 30)) << "below and left of the centre";
}

// --- the dustbin phase -----------------------------------------------------------------------

class DustbinPhaseTest : public GameTest {
 protected:
  // Sets up a bin waiting off to the right and three pieces in a room layer. Pieces are numbered
  // from 1 in the order they are added, so pieces[0] is piece 1. Tests that need other rules
  // change config and call setUp() again; the pieces stay registered through that and are not
  // added a second time.
  void SetUp() override {
    GameTest::SetUp();
    Scene* scene = Scene::create();
    room = Layer::create();
    scene->addChild(room);
    bin = Sprite::create("bin.png");
    bin->setPosition(1500, 60);
    room->addChild(bin, 4);
    label = Label::createWithTTF("3", "", 20);
    bin->addChild(label, 30);
    config.binArrival = Vec2(776, 60);
    config.binArrivalSound = "entry_Sound.ogg";
    config.binExit = Vec2(1500, 60);
    config.dropPoint = Vec2(106, 265);
    // A start and a span give whole numbers from the start to start + span - 1, so pieces land at
    // x 40 to 170 and y 180 to 200 in the bin's own coordinates.
    config.landX = 40;
    config.landXSpan = 131;
    config.landY = 180;
    config.landYSpan = 21;
    // The first two homes are 50 apart and the pieces are 64 wide, so their boxes overlap and a
    // probe can meet both. The third stands clear of them.
    for (Vec2 home : {Vec2(200, 300), Vec2(250, 300), Vec2(600, 300)}) {
      Sprite* s = Sprite::create("litter.png");
      s->setPosition(home);
      room->addChild(s);
      pieces.push_back(s);
    }
    phase.setUp(config, bin, label);
    for (size_t i = 0; i < pieces.size(); ++i) phase.addPiece(pieces[i], pieces[i]->getPosition());
    runScene(scene);
  }
  // A 64 x 64 probe box centred at `p`.
  static Rect probeAt(Vec2 p) { return Rect(p.x - 32, p.y - 32, 64, 64); }
  // The bin's run takes about half a second, so 0.6 s leaves it standing at its arrival point.
  void arrive() {
    phase.binIn();
    advance(0.6);
  }

  dustbin_phase::Config config;
  dustbin_phase phase;
  Layer* room = nullptr;
  Sprite* bin = nullptr;
  Label* label = nullptr;
  std::vector<Sprite*> pieces;
};

TEST_F(DustbinPhaseTest, TheLowestNumberedPieceWhoseBoxMeetsTheProbeIsLifted) {
  // Pieces 1 and 2 are 50 apart: a probe over piece 2 also meets piece 1.
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(250, 300))), 1);
  // Touching edges count: piece 3 spans 568..632, a probe box ending at 568 meets it.
  EXPECT_EQ(phase.pieceUnder(Rect(504, 300, 64, 10)), 3);
  EXPECT_EQ(phase.pieceUnder(Rect(503, 300, 65, 10)), 3);
  // 500 + 67.9 = 567.9 stops a tenth short of the piece's left edge at 568, while the two boxes
  // above end exactly on it.
  EXPECT_EQ(phase.pieceUnder(Rect(500, 300, 67.9f, 10)), 0);
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(900, 300))), 0);
  pieces[0]->setOpacity(254);
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(250, 300))), 2) << "only opacity 255 can be lifted";
}

TEST_F(DustbinPhaseTest, ADropOnTheBinCountsThePieceAndSeatsItInTheBin) {
  arrive();
  ASSERT_TRUE(near(bin->getPosition(), Vec2(776, 60)));
  phase.lift(2);
  EXPECT_EQ(pieces[1]->getLocalZOrder(), 1000);
  phase.drag(Vec2(776, 20));
  // A held piece rides 70 above the finger, so the finger at y 20 carries it at y 90, where its
  // box meets the bin.
  EXPECT_TRUE(near(pieces[1]->getPosition(), Vec2(776, 90)));
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(phase.held(), 0);
  EXPECT_EQ(pieces[1]->getParent(), bin);
  EXPECT_EQ(pieces[1]->getLocalZOrder(), -1);
  // The piece is now a child of the bin, so its position is counted in the bin's space: it starts
  // from the drop point and flies to landing() from there.
  EXPECT_TRUE(near(pieces[1]->getPosition(), Vec2(106, 265)));
  EXPECT_EQ(pieces[1]->getTag(), dustbin_phase::kThrownTag);
  EXPECT_EQ(pieces[1]->getOpacity(), dustbin_phase::kThrownOpacity);
  EXPECT_EQ(phase.left(), 2);
  EXPECT_EQ(phase.binned(), 1);
  EXPECT_EQ(label->getString(), "2");
  // Piece 2 is gone but piece 1 still lies on the floor, and the answer is the lowest number not
  // yet binned.
  EXPECT_EQ(phase.firstLoose(), 1);
  const Vec2 spot = phase.landing();
  EXPECT_GE(spot.x, 40);
  EXPECT_LE(spot.x, 170);
  EXPECT_GE(spot.y, 180);
  EXPECT_LE(spot.y, 200);
  advance(0.25);
  EXPECT_TRUE(near(pieces[1]->getPosition(), spot));
  EXPECT_NEAR(pieces[1]->getRotation(), 180, 0.01);
  EXPECT_GT(label->getScaleX(), 1.1f) << "the counter pulses";
  advance(0.2);
  // The counter has to return to its rest scale after the pulse, or it would be left enlarged.
  EXPECT_NEAR(label->getScaleX(), 1.0, 0.01) << "and comes back";
  // In the bin it can never be lifted again, wherever the probe is.
  EXPECT_EQ(phase.pieceUnder(probeAt(bin->convertToWorldSpace(spot))), 0);
}

TEST_F(DustbinPhaseTest, ARoomsDropAreaSnapAndThrownOpacity) {
  // The art room: a drop area of its own instead of the bin's box, a miss snaps home at once, a
  // binned piece keeps opacity 255 and is kept from a second lift by its tag.
  config.dropArea = Rect(522, 222, 70, 150);
  config.missAtOnce = true;
  config.missZ = 0;
  config.thrownOpacity = 255;
  // A changed config takes effect through setUp(). Calling it again keeps the pieces that SetUp()
  // added.
  phase.setUp(config, bin, label);
  arrive();
  phase.lift(1);
  phase.drag(Vec2(776, 20));  // on the bin, off the drop area
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Missed);
  EXPECT_TRUE(near(pieces[0]->getPosition(), Vec2(200, 300))) << "home at once";
  EXPECT_EQ(pieces[0]->getLocalZOrder(), 0);
  phase.lift(1);
  // The area spans 522 to 592 by 222 to 372. A piece centred at (624, 404) has its lower left
  // corner at (592, 372), exactly the area's upper right corner, and that is enough to bin it.
  phase.drag(Vec2(624, 334));  // the piece sits at (624, 404): its box only touches the corner
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(pieces[0]->getOpacity(), 255);
  // Moved back onto the floor beside a probe, the binned piece is still not lifted.
  pieces[0]->retain();
  // Removing the piece drops the parent's reference, which could free it. The retain above holds
  // it until the room has taken it as a child, and the release below gives that extra reference
  // back.
  pieces[0]->removeFromParent();
  room->addChild(pieces[0]);
  pieces[0]->release();
  pieces[0]->setPosition(200, 300);
  // The probe spans 168 to 232 and meets piece 1, and also piece 2, whose box starts at 218. Piece
  // 1 is at opacity 255 and in the way, but its tag rules it out, so the answer is 2.
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(200, 300))), 2);
}

TEST_F(DustbinPhaseTest, AMissFliesHomeAndLiesAtZOne) {
  arrive();
  phase.lift(3);
  phase.drag(Vec2(400, 500));
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Missed);
  EXPECT_EQ(pieces[2]->getParent(), room);
  // drop() reports the miss at once while the flight is still to come. The piece keeps its held z
  // so that it passes over the room, and gets its floor z when it lands.
  EXPECT_EQ(pieces[2]->getLocalZOrder(), 1000) << "still in flight";
  advance(0.25);
  EXPECT_TRUE(near(pieces[2]->getPosition(), Vec2(600, 300)));
  EXPECT_EQ(pieces[2]->getLocalZOrder(), 1);
  EXPECT_EQ(phase.left(), 3);
  EXPECT_EQ(label->getString(), "3");
}

TEST_F(DustbinPhaseTest, BeforeTheBinArrivesEveryDropMisses) {
  phase.lift(1);
  phase.drag(Vec2(776, 20));
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Missed);
  // The miss already let go of the piece, so a second drop has nothing to judge and reports None
  // instead of another miss.
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::None) << "nothing held";
}

TEST_F(DustbinPhaseTest, TheBinComesInAndLeavesByItsTimeline) {
  bin->setRotation(-20);
  phase.binIn();
  // The bin comes from x 1500 towards 776, so a value below 776 means it has run past its end
  // before settling back.
  advance(0.3);
  EXPECT_LT(bin->getPositionX(), 776) << "the back-out ease overshoots before it settles";
  advance(0.25);
  EXPECT_TRUE(near(bin->getPosition(), Vec2(776, 60)));
  EXPECT_FLOAT_EQ(bin->getRotation(), -20) << "it stays tilted while it waits";
  phase.binOut();
  // The way out has two parts. In roughly the first half second the bin turns upright where it
  // stands; then it travels. The tolerance of 30 allows for the first bit of that travel.
  advance(0.52);
  EXPECT_NEAR(bin->getRotation(), 0, 0.01);
  EXPECT_TRUE(near(bin->getPosition(), Vec2(776, 60), 30));
  advance(0.5);
  EXPECT_TRUE(near(bin->getPosition(), Vec2(1500, 60)));
}

TEST_F(DustbinPhaseTest, ARoomCanRefuseLiftsWhileTheBinMoves) {
  config.liftOnlyWhileBinIdle = true;
  phase.setUp(config, bin, label);
  phase.binIn();
  // One frame gets the arrival under way, so the refusal below is tested with the bin actually
  // moving.
  tick();
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(200, 300))), 0);
  advance(0.6);
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(200, 300))), 1);
}

TEST_F(DustbinPhaseTest, ARoomCanBinOnAFixedMouthMissAtOnceAndKeepThePiecesOpacity) {
  // The mouth spans 913 to 1013 by 162 to 242 and replaces the bin's own box in the test for a
  // hit.
  config.dropArea = Rect(913, 162, 100, 80);
  config.missAtOnce = true;
  // This value asks for the z the piece had before the lift instead of a fixed one. Piece 1 is
  // given z 3 below, is raised while held, and must come back to 3.
  config.missZ = dustbin_phase::kZBeforeLift;
  config.thrownOpacity = 255;
  config.landScale = 0.4f;
  phase.setUp(config, bin, label);
  pieces[2]->setLocalZOrder(7);
  // The bin still waits off screen: the mouth alone decides. The piece's box spans 32 either side.
  phase.lift(3);
  phase.drag(Vec2(882, 100));  // box 850..914 x 138..202: meets the mouth's left edge
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(pieces[2]->getOpacity(), 255);
  advance(0.25);
  EXPECT_NEAR(pieces[2]->getScaleX(), 0.4f, 0.01f);
  EXPECT_EQ(phase.pieceUnder(probeAt(bin->convertToWorldSpace(pieces[2]->getPosition()))), 0)
      << "a binned piece at opacity 255 is still never lifted again";
  // A miss: home and back to its own z at once, no flight.
  pieces[0]->setLocalZOrder(3);
  phase.lift(1);
  phase.drag(Vec2(880, 10));  // box 848..912: one short of the mouth
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Missed);
  EXPECT_TRUE(near(pieces[0]->getPosition(), Vec2(200, 300)));
  EXPECT_EQ(pieces[0]->getLocalZOrder(), 3);
  // A miss at once sets the position directly. A leftover action would mean that the piece was
  // still flying home.
  EXPECT_EQ(pieces[0]->getNumberOfRunningActions(), 0u);
}

TEST_F(DustbinPhaseTest, AFixedDropZoneTakesTheBinsPlaceAndAThrowCanShrink) {
  // The zone lies far from the bin: only the zone counts, touching edges included.
  config.dropArea = Rect(100, 500, 60, 80);
  config.landScale = 0.5f;
  phase.setUp(config, bin, label);
  arrive();
  struct Case {
    Vec2 piece;
    bool binned;
  } cases[] = {{{776, 90}, false}, {{68, 540}, true}, {{67, 540}, false}, {{130, 612}, true}, {{130, 613}, false}};
  // The number moves on only after a piece is binned, since a binned piece can't be lifted again.
  // A missed one is used for the next case, so three pieces are enough for five drops.
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece.x);
    phase.lift(n);
    // Taking the drag offset off the wanted centre gives the finger point, so the table can state
    // where the piece itself ends up.
    phase.drag(c.piece - config.dragOffset);
    EXPECT_EQ(phase.drop() == dustbin_phase::Drop::Binned, c.binned);
    if (c.binned) {
      advance(0.25);
      EXPECT_FLOAT_EQ(pieces[size_t(n - 1)]->getScale(), 0.5f);
      ++n;
    } else {
      // A miss flies home by default here, and the flight has to finish before the same piece is
      // lifted for the next case.
      advance(0.25);  // home again
    }
  }
  EXPECT_EQ(phase.binned(), 2);
}

TEST_F(DustbinPhaseTest, ARoomCanTakeLitterOnAFixedAreaAndSendAMissHomeAtOnce) {
  // The area lies far from the bin, which has not come yet: dropping onto it bins the piece.
  config.dropArea = Rect(380, 480, 40, 40);
  config.missAtOnce = true;
  config.missZ = 5;
  phase.setUp(config, bin, label);
  phase.lift(1);
  phase.drag(Vec2(776, -10));
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Missed) << "the bin no longer counts";
  EXPECT_TRUE(near(pieces[0]->getPosition(), Vec2(200, 300))) << "home at once";
  EXPECT_EQ(pieces[0]->getLocalZOrder(), 5);
  phase.lift(1);
  // The piece's box spans 318 to 382 by 438 to 502 and the area starts at (380, 480), so they
  // overlap by 2 points across and 22 up.
  phase.drag(Vec2(350, 400));  // the 64-point piece at (350, 470) just meets the area
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(pieces[0]->getParent(), bin);
  EXPECT_EQ(label->getString(), "2");
}

TEST_F(DustbinPhaseTest, LiftingByTagKeepingThePulseOpacityAndAShrinkInTheBin) {
  // With this rule a piece can be lifted at any opacity as long as it does not carry the thrown
  // tag. It suits pieces whose opacity is being animated and would often not stand at 255.
  config.liftByTag = true;
  // A value of -1 means that binning leaves the opacity as it is, which is why the piece at 120 is
  // still at 120 in the bin.
  config.thrownOpacity = -1;
  config.keepActionsInBin = true;
  config.landScale = 0.5f;
  config.jumpTime = 0.3f;
  phase.setUp(config, bin, label);
  arrive();
  pieces[0]->setOpacity(120);
  pieces[1]->setTag(dustbin_phase::kThrownTag);  // not armed: never lifted
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(200, 300))), 1) << "opacity does not matter";
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(260, 300))), 1);
  // The probe spans 258 to 322, past piece 1, which ends at 232. It does meet piece 2 at 218 to
  // 282, but the tag set above takes that piece out.
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(290, 300))), 0) << "piece 2 is tagged";
  // An endless action stands in for a pulse. If binning stopped the piece's actions, nothing would
  // be left running once the throw is over.
  pieces[0]->runAction(RepeatForever::create(RotateBy::create(1.0f, 10)));
  phase.lift(1);
  phase.drag(Vec2(776, 20));
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(pieces[0]->getOpacity(), 120);
  advance(0.35);
  EXPECT_NEAR(pieces[0]->getScaleX(), 0.5f, 0.01);
  EXPECT_GE(pieces[0]->getNumberOfRunningActions(), 1u) << "its own action went on in the bin";
}

TEST_F(DustbinPhaseTest, TheBinsClipsCanFollowItsMovesItCanLeaveWithoutTurningAndTheCounterPulsesPerAxis) {
  config.binArrivalSoundAfter = true;
  config.binExitTurns = false;
  config.binExitEased = true;
  config.binExitSound = "exit_Sound.ogg";
  // Gives the pulse and the rest scale separate values for x and y, so the counter can settle at
  // an uneven 1.0 by 0.8.
  config.labelPulseScale = 1.2f;
  config.labelPulseScaleY = 1.5f;
  config.labelRestScale = 1.0f;
  config.labelRestScaleY = 0.8f;
  phase.setUp(config, bin, label);
  auto count = [this](const std::string& file) {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  };
  bin->setRotation(-20);
  clearTrace();
  phase.binIn();
  // The move takes about half a second: at 0.4 s it is still under way and silent, at 0.55 s it is
  // over and the clip has been started once.
  advance(0.4);
  EXPECT_EQ(count("entry_Sound.ogg"), 0) << "not while the bin moves";
  advance(0.15);
  EXPECT_TRUE(near(bin->getPosition(), Vec2(776, 60)));
  EXPECT_EQ(count("entry_Sound.ogg"), 1) << "once it has arrived";

  phase.lift(1);
  phase.drag(Vec2(776, 20));
  ASSERT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  advance(0.15);  // half way up: each axis on its own way to its own pulse
  // The label starts at 1.0 on both axes. Half way up, x is at 1 + 0.2 / 2 = 1.1 and y at 1 + 0.5
  // / 2 = 1.25, so the axes move in step but cover different distances.
  EXPECT_NEAR(label->getScaleX(), 1.1f, 0.02f);
  EXPECT_NEAR(label->getScaleY(), 1.25f, 0.04f);
  advance(0.3);
  EXPECT_NEAR(label->getScaleX(), 1.0f, 0.01f);
  EXPECT_NEAR(label->getScaleY(), 0.8f, 0.01f);

  phase.binOut();
  advance(0.4);
  // With no turn first, the bin sets off at once and has already passed 1500 at 0.4 s. The ease
  // then brings it back to its end point by 0.55 s.
  EXPECT_GT(bin->getPositionX(), 1500) << "the exit eases back out past its end";
  EXPECT_FLOAT_EQ(bin->getRotation(), -20) << "no turn on the way out";
  EXPECT_EQ(count("exit_Sound.ogg"), 0) << "not while the bin moves";
  advance(0.15);
  EXPECT_TRUE(near(bin->getPosition(), Vec2(1500, 60)));
  EXPECT_EQ(count("exit_Sound.ogg"), 1) << "once it has left";
  EXPECT_EQ(count("entry_Sound.ogg"), 1);
}

// --- the room ----------------------------------------------------------------------------------

class ClassroomTest : public GameTest {
 protected:
  // The layout globals and the recording audio have to be in place before createScene(), because
  // the room reads the scale and may start sounds while it is being built. The room is the first
  // child of the running scene, and a failed cast ends the setup there.
  void SetUp() override {
    GameTest::SetUp();
    isIphon5 = true;
    i5Width = 130;
    ScaleXY = 0.8f;
    audio = installRecordingAudio();
    runScene(Room::createScene());
    room = dynamic_cast<Room*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(room, nullptr);
  }

  // Where a point of the room's layer shows in the window (the layer is squeezed about x 512).
  Vec2 win(Vec2 p) const { return room->convertToWorldSpace(p); }
  // Test points are in room coordinates, but touches arrive in window coordinates and the layer is
  // squeezed, so each one is converted first. Passing raw points would miss by more the further
  // they lie from x 512.
  void down(Vec2 p) { touchDown(win(p).x, win(p).y); }
  void move(Vec2 p) { touchMove(win(p).x, win(p).y); }
  void up(Vec2 p) { touchUp(win(p).x, win(p).y); }
  void tapAt(Vec2 p) { tap(win(p)); }
  // A drag in room points: down at `from`, `steps` moves to `to`, up there.
  void dragRoom(Vec2 from, Vec2 to, int steps = 6) {
    // Splits the way into equal moves, the last of which lands exactly on `to`, so the object is
    // already in place when the finger lifts. `steps` must be at least 1, or there would be no
    // move at all.
    down(from);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / float(steps)));
    up(to);
  }
  bool played(const std::string& file) const {
    for (const std::string& s : soundsPlayed())
      if (s == file) return true;
    return false;
  }
  int timesPlayed(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  // Praise is one clip out of a set, so a test can ask whether some praise was heard but not
  // which.
  bool praised() const {
    for (const char* clip : {"amzing.ogg", "Excellent.ogg", "GOOD_JOB.ogg", "owsome.ogg", "perfect.ogg",
                             "Vary_Good.ogg", "Well_Done.ogg"})
      if (played(clip)) return true;
    return false;
  }
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }

  // The finger that puts a dragged litter piece (held 70 above it) over the arrived bin.
  static Vec2 binFinger() { return Vec2(776, 20); }
  // Starts at the piece's own home. Neighbours overlap and the lower number wins, so pieces have
  // to be binned in rising order for the touch to lift the one that is meant.
  void binLitter(int n) { dragRoom(room->litter.home(n), binFinger()); }
  void binAllLitter() {
    // The bin sets off after 1.0 s and needs about half a second to arrive. Pieces dropped before
    // that would miss and fly home.
    advance(1.6);  // the bin is in
    for (int n = 1; n <= Room::kLitter; ++n) binLitter(n);
    advance(1.6);  // the towel is in
  }
  // Rubs with the towel, held 60 above the finger: one move over each listed mark's point.
  void towelOver(const std::vector<int>& marks) {
    // Picks the towel up at its home and passes over the listed marks. Each finger point lies 60
    // below the mark, since the towel is carried that far above the finger.
    down(room->tool_homes[1]);
    for (int n : marks) move(room->mark_points[n] - Vec2(0, 60));
    up(room->tool_homes[1]);
  }
  void clearTowelStep() {
    // At opacity 15 a mark is one move from clearing, as 15 - 5 = 10 meets the threshold. This
    // replaces the 48 moves that would bring it down from 255.
    for (int n = 1; n <= Room::kMarks; ++n) room->marks[n]->setOpacity(15);
    std::vector<int> all;
    for (int n = 1; n <= Room::kMarks; ++n) all.push_back(n);
    towelOver(all);
    // Waits out the towel's exit, during which input is off. Touches sent earlier would be lost.
    advance(0.5);
  }
  void placeObject(int n) { dragRoom(room->object_homes[n], room->target_points[n] - Vec2(0, 60)); }
  void placeAllObjects() {
    for (int n = 1; n <= Room::kObjects; ++n) placeObject(n);
    // Covers both things that follow the last object: the mop coming in within 0.5 s and the
    // targets on the benches vanishing just after 1.0 s.
    advance(1.2);
  }
  // The finger that brings the mop's contact area over a dust patch, and the cleaner's.
  static Vec2 mopFinger(Vec2 dust) { return dust + Vec2(85, 280); }
  // The cleaner reaches further from the finger than the mop does, so the finger has to sit higher
  // and further right of the patch than in mopFinger().
  static Vec2 cleanerFinger(Vec2 dust) { return dust + Vec2(105, 360); }
  Vec2 mopGrip() const { return room->tool_homes[2] + Vec2(-25, -30); }
  Vec2 cleanerGrip() const { return room->tool_homes[3] + Vec2(-21, -30); }
  void clearMopStep() {
    for (int n = 1; n <= Room::kMopDust; ++n) room->mop_dust[n]->setOpacity(15);
    down(mopGrip());
    for (int n = 1; n <= Room::kMopDust; ++n) move(mopFinger(room->mop_dust_points[n]));
    up(mopGrip());
    // The mop first leaves with input off, then the cleaner comes in. Both are over after about
    // 0.65 s, so the next step can pick the cleaner up.
    advance(0.7);
  }
  void clearCleanerStep() {
    for (int n = 1; n <= Room::kCleanerDust; ++n) room->cleaner_dust[n]->setOpacity(15);
    down(cleanerGrip());
    for (int n = 1; n <= Room::kCleanerDust; ++n) move(cleanerFinger(room->cleaner_dust_points[n]));
    up(cleanerGrip());
    advance(0.5);
  }
  // The steps have to run in this order, because the end of one brings in or arms what the next
  // one uses. At the end the painting is armed and the other openers are not yet.
  void playToPopups() {
    binAllLitter();
    clearTowelStep();
    placeAllObjects();
    clearMopStep();
    clearCleanerStep();
  }
  // The popup hangs under the settings panel and not under the room, and is found by its class
  // name. Null means that the room has not been completed yet.
  Node* levelCompletePopup() const {
    for (Node* c : classroom_setting->getChildren())
      if (c->className() == "Level_ComplatePopUp") return c;
    return nullptr;
  }

  RecordingAudio* audio = nullptr;
  Room* room = nullptr;
};

TEST_F(ClassroomTest, SetUpWritesTheOverlayValuesAndLaysTheRoomOut) {
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 1);
  ASSERT_NE(classroom_setting, nullptr);
  ASSERT_NE(classroom_hand, nullptr);
  EXPECT_EQ(classroom_setting->getParent(), room);
  EXPECT_EQ(classroom_setting->getLocalZOrder(), 101);
  EXPECT_EQ(classroom_hand->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_TRUE(near(room->getAnchorPoint(), Vec2(0.5f, 1.0f)));
  EXPECT_TRUE(near(win(Vec2(512, 100)), Vec2(512, 100))) << "the squeeze keeps x 512";
  // The layer is scaled by 0.8 about x 512: 512 + (776 - 512) * 0.8 = 723.2. The y value is not
  // squeezed.
  EXPECT_TRUE(near(win(Vec2(776, 60)), Vec2(723.2f, 60)));

  EXPECT_EQ(room->litter.pieces(), Room::kLitter);
  EXPECT_EQ(room->litter.left(), 13);
  EXPECT_EQ(room->count_label->getString(), "13");
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 60)));
  EXPECT_FLOAT_EQ(room->dustbin->getRotation(), -20);
  EXPECT_EQ(room->dustbin_front->getLocalZOrder(), -1);
  EXPECT_EQ(textureName(room->litter.piece(10)), "MR_Dust_Obj_2.png");
  EXPECT_EQ(textureName(room->cleaner_dust[1]), "cleaner_dust_1.png");
  EXPECT_EQ(textureName(room->cleaner_dust[4]), "cleaner_dust_2.png");
  EXPECT_EQ(textureName(room->cleaner_dust[9]), "cleaner_dust_3.png");
  // Tools wait 1000 to the right of their homes and slide in when their step begins.
  for (int n = 1; n <= Room::kTools; ++n)
    EXPECT_TRUE(near(room->tools[n]->getPosition(), room->tool_homes[n] + Vec2(1000, 0))) << "tool " << n;
  // The targets are in place from the start but fully transparent. An object put back shows its
  // target instead of staying there itself.
  for (int n = 1; n <= Room::kObjects; ++n) EXPECT_EQ(room->targets[n]->getOpacity(), 0) << "target " << n;
  EXPECT_FLOAT_EQ(room->targets[1]->getRotation(), 40);
  EXPECT_EQ(textureName(room->targets[4]), "CR_Object_8.png");
  EXPECT_EQ(textureName(room->objects[4]), "CR_Object_4.png");
  EXPECT_FLOAT_EQ(room->painting->getRotation(), -25);
  EXPECT_FALSE(room->hint_skeleton->isVisible());
  EXPECT_EQ(room->probe->getLocalZOrder(), -100);
  EXPECT_EQ(room->dust_cloud->getParent(), room->tools[3]);
  EXPECT_FALSE(room->dust_cloud->isVisible());
}

TEST_F(ClassroomTest, TheBinArrivesAfterOneSecondAndTheLitterPulses) {
  advance(0.9);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 60)));
  clearTrace();
  // At 1.1 s the bin has set off and its entry clip is heard; in this room the clip comes at the
  // start of the move, not after it.
  advance(0.2);
  EXPECT_TRUE(played("entry_Sound.ogg"));
  advance(0.5);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(776, 60)));
  EXPECT_GT(room->litter.piece(5)->getScaleX(), 1.0f);
  // The hint slides from litter 1's home towards the bin.
  advance(0.7);
  EXPECT_EQ(classroom_hand->hand_sprite->getOpacity(), 255);
}

TEST_F(ClassroomTest, LitterDroppedOnTheBinIsCountedAndTheHintMovesOn) {
  advance(1.6);
  clearTrace();
  binLitter(1);
  EXPECT_TRUE(played("tap button.ogg"));
  EXPECT_TRUE(played("Trash_Object.ogg"));
  EXPECT_EQ(room->litter.left(), 12);
  // The label is rewritten at the drop itself, with no time passed since the finger lifted.
  EXPECT_EQ(room->count_label->getString(), "12");
  EXPECT_EQ(room->litter.piece(1)->getParent(), room->dustbin);
  EXPECT_FALSE(room->holding);
  // The hint now starts at the next loose piece's home.
  EXPECT_TRUE(near(classroom_hand->hand_sprite->getPosition(), room->litter.home(2)));
  EXPECT_EQ(classroom_hand->arrow_sprite->getOpacity(), 0);
  advance(0.5);
  EXPECT_TRUE(played("tool_particle.ogg")) << "the sparkle 0.4 s after the drop";
}

TEST_F(ClassroomTest, ATouchOnTwoPiecesLiftsTheLowerNumberedOne) {
  advance(1.6);
  // Litter 2 lies 60 points right of litter 1: a touch on litter 2 lifts litter 1.
  dragRoom(room->litter.home(2), binFinger());
  EXPECT_EQ(room->litter.piece(1)->getParent(), room->dustbin);
  EXPECT_EQ(room->litter.piece(2)->getParent(), room);
}

TEST_F(ClassroomTest, LitterMissingTheBinGoesHomeAndTheBinIsFirstOffScreen) {
  // Before the bin has come, a drop where it will stand misses.
  dragRoom(room->litter.home(4), binFinger());
  EXPECT_EQ(room->litter.left(), 13);
  advance(0.3);
  EXPECT_TRUE(near(room->litter.piece(4)->getPosition(), room->litter.home(4)));
  EXPECT_EQ(room->litter.piece(4)->getLocalZOrder(), 1);
  EXPECT_EQ(classroom_hand->arrow_sprite->getOpacity(), 0);
}

TEST_F(ClassroomTest, ACancelledTouchEndsLikeALiftedFinger) {
  advance(1.6);
  const Vec2 home = room->litter.home(9);
  down(home);
  move(Vec2(500, 500));
  // A cancel takes the place of the lifted finger. If it did not let go of the piece, the next
  // touch would go on dragging it, which the last drag of this test checks.
  touchCancel(win(Vec2(500, 500)).x, win(Vec2(500, 500)).y);
  EXPECT_FALSE(room->holding);
  advance(0.5);
  EXPECT_TRUE(near(room->litter.piece(9)->getPosition(), home)) << "dropped away from the bin, it goes home";
  // A new touch on empty floor drags nothing into the bin.
  dragRoom(Vec2(600, 650), binFinger());
  EXPECT_NE(room->litter.piece(9)->getParent(), room->dustbin);
}

TEST_F(ClassroomTest, TheThirteenthPieceEndsThePhaseAndTheBinLeavesASecondLater) {
  advance(1.6);
  for (int n = 1; n <= Room::kLitter; ++n) binLitter(n);
  EXPECT_TRUE(room->litter_done);
  EXPECT_EQ(room->count_label->getString(), "0");
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(776, 60)));
  advance(1.05);
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1] + Vec2(1000, 0), 900))
      << "the towel is on its way";
  advance(1.1);
  EXPECT_TRUE(near(room->dustbin->getPosition(), Vec2(1500, 60)));
  EXPECT_NEAR(room->dustbin->getRotation(), 0, 0.01);
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1], 5));
}

TEST_F(ClassroomTest, FortyNineTouchingMovesClearATowelMark) {
  // A clip with a length, so that lifting the finger has something to stop.
  writeAsset("towel RUB.ogg");
  audio->lengths["towel RUB.ogg"] = 0.79f;
  binAllLitter();
  clearTrace();
  down(room->tool_homes[1]);
  EXPECT_TRUE(room->holding);
  EXPECT_EQ(room->held_kind, Room::kHeldTowel);
  EXPECT_EQ(room->tools[1]->getLocalZOrder(), 100);
  const Vec2 finger = room->mark_points[3] - Vec2(0, 60);
  // Shifting the finger by one point on alternate moves gives every move a new position while
  // staying on the mark. 48 moves take off 240 and leave 255 - 240 = 15.
  for (int i = 1; i <= 48; ++i) move(finger + Vec2(float(i % 2), 0));
  EXPECT_EQ(room->marks[3]->getOpacity(), 15);
  EXPECT_EQ(room->step_counter, 0);
  move(finger);
  EXPECT_EQ(room->marks[3]->getOpacity(), 0);
  EXPECT_EQ(room->step_counter, 1);
  EXPECT_TRUE(played("towel RUB.ogg"));
  // Lifting the finger stops the clip and puts the towel back.
  const unsigned clip = room->rub_clip_id;
  // An id of 0 would mean that no clip had been started, and the search for its stop line below
  // would say nothing about the room.
  ASSERT_NE(clip, 0u);
  up(finger);
  EXPECT_TRUE(hasTrace("sound stop id=" + std::to_string(clip)));
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1]));
  EXPECT_FALSE(room->holding);
}

TEST_F(ClassroomTest, TheTowelChangesItsPictureAfterTheFifthAndTenthMark) {
  binAllLitter();
  for (int n = 1; n <= Room::kMarks; ++n) room->marks[n]->setOpacity(15);
  towelOver({1, 2, 3, 4, 5});
  EXPECT_EQ(room->step_counter, 5);
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use.png");
  // Mark 6 goes back to full opacity so that rubbing it fades it without clearing it. The count
  // stays at 5, which shows that the picture changes with the rub after the fifth mark and not
  // with the sixth clearing.
  room->marks[6]->setOpacity(255);
  towelOver({6});
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_2.png");
  room->marks[6]->setOpacity(15);
  towelOver({6, 7, 8, 9, 10});
  EXPECT_EQ(room->step_counter, 10);
  // The same holds for the third picture: the count is already 10 before this rub, and the change
  // shows once the towel is used again.
  towelOver({11});
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_3.png");
}

TEST_F(ClassroomTest, TheFifteenthMarkFreezesInputSendsTheTowelOffAndArmsTheObjects) {
  binAllLitter();
  for (int n = 1; n <= Room::kMarks; ++n) room->marks[n]->setOpacity(15);
  std::vector<int> all;
  for (int n = 1; n <= Room::kMarks; ++n) all.push_back(n);
  down(room->tool_homes[1]);
  for (int n : all) move(room->mark_points[n] - Vec2(0, 60));
  // No finger has been lifted yet: the last clearing move ends the step, lets go of the towel and
  // resets the counter for the objects.
  EXPECT_TRUE(room->towel_done);
  EXPECT_EQ(room->step_counter, 0);
  EXPECT_FALSE(room->holding);
  EXPECT_FALSE(inputOn());
  for (int n = 1; n <= Room::kObjects; ++n) EXPECT_EQ(room->objects[n]->getTag(), Room::kArmed);
  advance(0.45);
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1] - Vec2(700, 0)));
  EXPECT_EQ(room->tools[1]->getOpacity(), 0);
  // The used towel can't be lifted again.
  down(room->tools[1]->getPosition());
  EXPECT_FALSE(room->holding);
  up(room->tools[1]->getPosition());
}

TEST_F(ClassroomTest, ObjectsGoBackOnlyOntoTheirOwnTarget) {
  binAllLitter();
  clearTowelStep();
  // Object 4 shows its held picture in hand; on another target it goes home at once.
  down(room->object_homes[4]);
  EXPECT_EQ(textureName(room->objects[4]), "CR_Object_8.png");
  // A target drawn for another object is a miss, even with the object lying right on it. The
  // object must get its lying picture back too, or it would stay in its held look on the floor.
  move(room->target_points[6] - Vec2(0, 60));
  up(room->target_points[6] - Vec2(0, 60));
  EXPECT_TRUE(near(room->objects[4]->getPosition(), room->object_homes[4]));
  EXPECT_EQ(room->objects[4]->getLocalZOrder(), 0);
  EXPECT_EQ(textureName(room->objects[4]), "CR_Object_4.png");
  EXPECT_EQ(room->targets[4]->getOpacity(), 0);
  EXPECT_EQ(room->targets[6]->getOpacity(), 0);
  // Object 3 dropped on target 2 goes home too: only the target numbered like the object counts.
  dragRoom(room->object_homes[3], room->target_points[2] - Vec2(0, 60));
  EXPECT_TRUE(near(room->objects[3]->getPosition(), room->object_homes[3]));
  EXPECT_EQ(room->targets[2]->getOpacity(), 0);
  EXPECT_EQ(room->step_counter, 0);

  clearTrace();
  placeObject(4);
  EXPECT_TRUE(played("Put_Sound.ogg"));
  EXPECT_EQ(room->objects[4]->getTag(), Room::kPlaced);
  // Putting an object back does not seat the object: it is hidden and tagged as placed, and the
  // target with the same number goes from transparent to opaque in its place.
  EXPECT_FALSE(room->objects[4]->isVisible());
  EXPECT_EQ(room->targets[4]->getOpacity(), 255);
  EXPECT_EQ(room->step_counter, 1);
}

TEST_F(ClassroomTest, TheSeventhObjectBringsTheMopAndSendsTheBenchesAway) {
  binAllLitter();
  clearTowelStep();
  for (int n = 1; n <= Room::kObjects; ++n) placeObject(n);
  EXPECT_TRUE(room->objects_done);
  EXPECT_EQ(room->step_counter, 0);
  // The mop comes in first while the benches still stand; they leave later, so the two checks need
  // separate times.
  advance(0.5);
  EXPECT_TRUE(near(room->tools[2]->getPosition(), room->tool_homes[2]));
  EXPECT_TRUE(room->targets[1]->isVisible()) << "the benches leave 1.0 s after the last object";
  advance(0.6);
  // These targets disappear together with the benches and the letters, while 4, 5 and 6 stay in
  // view through the floor cleaning.
  for (int n : {1, 2, 3, 7}) EXPECT_FALSE(room->targets[n]->isVisible()) << "target " << n;
  for (int n : {4, 5, 6}) EXPECT_TRUE(room->targets[n]->isVisible()) << "target " << n;
  for (int n = 1; n <= Room::kLetters; ++n) EXPECT_FALSE(room->letters[n]->isVisible());
  advance(0.5);
  EXPECT_TRUE(near(room->benches[1]->getPosition(), Vec2(526 - 1500, 253)));
  EXPECT_TRUE(near(room->benches[2]->getPosition(), Vec2(516 + 1500, 160)));
}

TEST_F(ClassroomTest, TheMopWipesThroughItsContactAreaFarBelowTheFinger) {
  binAllLitter();
  clearTowelStep();
  placeAllObjects();
  const Vec2 dust = room->mop_dust_points[2];
  down(mopGrip());
  ASSERT_EQ(room->held_kind, Room::kHeldMop);
  move(dust);  // the finger on the dust itself: the contact area is 255 below
  EXPECT_EQ(room->mop_dust[2]->getOpacity(), 255);
  move(mopFinger(dust));
  EXPECT_EQ(room->mop_dust[2]->getOpacity(), 250);
  // The finger is at dust + (85, 280) and the contact area at (-60, -255) from it, so the area
  // lies at dust + (25, 25), just up and right of the patch's centre. That is the side the contact
  // square reaches to.
  EXPECT_TRUE(near(room->contact->getPosition(), mopFinger(dust) + Vec2(-60, -255)));
  up(mopFinger(dust));

  for (int n = 1; n <= Room::kMopDust; ++n) room->mop_dust[n]->setOpacity(15);
  down(mopGrip());
  for (int n = 1; n <= Room::kMopDust; ++n) move(mopFinger(room->mop_dust_points[n]));
  EXPECT_TRUE(room->mop_done);
  // Input stays off while the used mop goes away, and is back on by 0.35 s. The cleaner arrives
  // after that.
  EXPECT_FALSE(inputOn());
  advance(0.35);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(room->tools[2]->getOpacity(), 0);
  advance(0.3);
  EXPECT_TRUE(near(room->tools[3]->getPosition(), room->tool_homes[3]));
  EXPECT_EQ(room->tools[3]->getOpacity(), 255);
}

TEST_F(ClassroomTest, TheCleanerEndsTheFloorBringsTheBenchesBackAndArmsThePainting) {
  binAllLitter();
  clearTowelStep();
  placeAllObjects();
  clearMopStep();
  down(cleanerGrip());
  ASSERT_EQ(room->held_kind, Room::kHeldCleaner);
  move(cleanerFinger(room->cleaner_dust_points[1]));
  // The mop and the cleaner share one contact node, and the cleaner sets it to its own size when
  // it moves.
  EXPECT_FLOAT_EQ(room->contact->getScaleX(), 3.0f);
  EXPECT_TRUE(room->dust_cloud->isVisible());
  up(cleanerGrip());
  // The dust cloud belongs to the working cleaner, so lifting the finger before the step is done
  // has to hide it too.
  EXPECT_FALSE(room->dust_cloud->isVisible());

  clearCleanerStep();
  EXPECT_TRUE(room->cleaner_done);
  EXPECT_EQ(room->tools[3]->getOpacity(), 0);
  // The benches come back with the targets that left with them. The painting is armed in the same
  // step, which opens the run of popups.
  EXPECT_TRUE(near(room->benches[1]->getPosition(), Vec2(526, 253)));
  for (int n : {1, 2, 3, 7}) EXPECT_TRUE(room->targets[n]->isVisible());
  EXPECT_EQ(room->painting->getTag(), Room::kArmed);
}

TEST_F(ClassroomTest, OpenersThatAreNotArmedDoNothing) {
  advance(2);
  // The first three points are the painting, the board and the globe. Tag -1 means not armed, so
  // the taps must neither change a tag nor push a scene.
  for (Vec2 p : {Vec2(196, 675), Vec2(555, 557), Vec2(540, 457), Vec2(398, 238)}) tapAt(p);
  tick(30);
  EXPECT_EQ(stackClasses(), "classroom_cleaning");
  EXPECT_EQ(room->painting->getTag(), -1);
  EXPECT_EQ(room->board_surface->getTag(), -1);
  EXPECT_EQ(room->globe->getTag(), -1);
}

TEST_F(ClassroomTest, EachPopupOpensFromItsArmedObjectAndTheRoomReportsBack) {
  playToPopups();
  ASSERT_EQ(room->painting->getTag(), Room::kArmed);
  advance(2.0);  // the floor's last praise is 2 s old

  // The painting turns upright during the 0.3 s before its popup covers the room.
  clearTrace();
  tapAt(Vec2(196, 675));
  // The tag changes at the tap, before the popup is pushed 0.3 s later. That is what makes the
  // second tap harmless in between.
  EXPECT_EQ(room->painting->getTag(), Room::kOpened);
  tapAt(Vec2(196, 675));  // a second tap does nothing
  advance(0.2);
  EXPECT_EQ(stackClasses(), "classroom_cleaning");
  advance(0.2);
  EXPECT_EQ(stackClasses(), "classroom_cleaning classroom_painting");
  EXPECT_NEAR(room->painting->getRotation(), 0, 0.01);
  EXPECT_EQ(timesPlayed("tool_particle.ogg"), 1) << "the tap sparkle fires as the popup covers the room";
  EXPECT_TRUE(praised());
  // A covered room does not run its actions. Three seconds under the popup must not arm the board,
  // which waits for the return.
  advance(3.0);  // the room and its hand wait while the popup is on top
  EXPECT_EQ(room->board_surface->getTag(), -1);
  director()->popScene();
  tick();
  // The return works with a short delay: by 0.15 s the picture has been swapped and the next
  // opener armed, and the sparkle follows a little later.
  advance(0.15);
  EXPECT_EQ(textureName(room->painting), "CR_Painting_2.png");
  EXPECT_EQ(room->board_surface->getTag(), Room::kArmed);
  advance(0.2);
  EXPECT_EQ(timesPlayed("tool_particle.ogg"), 2) << "the return sparkle";
  EXPECT_EQ(classroom_hand->arrow_sprite->getOpacity(), 255) << "the hint moved to the board";
  EXPECT_TRUE(near(classroom_hand->arrow_sprite->getPosition(), Vec2(539, 580), 6));

  // The chalkboard covers the room at the tap; its saved picture shows on the board afterwards.
  advance(2.1);  // the praise guard runs out
  tapAt(Vec2(555, 557));
  tick();
  EXPECT_EQ(stackClasses(), "classroom_cleaning classroom_board_drawing");
  EXPECT_FALSE(room->board_dust->isVisible());
  Image picture;
  picture.initWithRgba(1024, 768, std::vector<uint8_t>(1024 * 768 * 4, 200), false);
  // The file has to exist before the popup is closed, because the room looks for it when it comes
  // back on top.
  ASSERT_TRUE(picture.saveToPng(writableDir() + "ScreenShot2.png"));
  clearTrace();
  director()->popScene();
  tick();
  advance(0.1);
  // The board is recognised by size here: 1024 x 768 is the size of the picture just written.
  EXPECT_EQ(room->board_surface->getTexture()->getPixelsWide(), 1024);
  EXPECT_EQ(room->board_surface->getContentSize().height, 768);
  EXPECT_EQ(room->globe->getTag(), -1) << "the globe is armed 1.0 s after the return";
  advance(1.0);
  EXPECT_EQ(room->globe->getTag(), Room::kArmed);
  EXPECT_GE(timesPlayed("tool_particle.ogg"), 2) << "the tap sparkle, then the return sparkle";

  // The globe: pushed 0.3 s after the tap; it shows whole and turns 1.0 s after the return.
  advance(2.1);
  tapAt(Vec2(540, 457));
  EXPECT_EQ(room->globe->getTag(), Room::kOpened);
  advance(0.4);
  EXPECT_EQ(stackClasses(), "classroom_cleaning classroom_earth_glob");
  director()->popScene();
  tick();
  advance(1.05);
  // The globe is in the middle of turning, so the frame on show depends on the exact moment and
  // either picture is accepted. The check after a further 0.3 s can name one.
  EXPECT_TRUE(textureName(room->globe) == "Final_glob.png" || textureName(room->globe) == "CR_earth_glob_1.png");
  advance(0.3);
  EXPECT_EQ(textureName(room->globe), "CR_earth_glob_2.png");
  // 1.05 + 0.3 = 1.35 s after the return the letters are still closed. The next wait takes that to
  // 3.25 s, well past the 2.1 s they need.
  EXPECT_EQ(room->letters[1]->getTag(), -1);
  advance(1.9);
  EXPECT_EQ(room->letters[1]->getTag(), Room::kArmed) << "2.1 s after the globe's return";

  // Any of the four letters opens the alphabet at once; the room completes 0.3 s after it closes.
  tapAt(room->letter_points[3]);
  tick();
  // The tag on letter 1 stands for the whole group, which is why a tap on letter 3 is read from
  // there.
  EXPECT_EQ(room->letters[1]->getTag(), Room::kLettersOpened);
  EXPECT_EQ(stackClasses(), "classroom_cleaning classroom_abcd_matching");
  EXPECT_EQ(levelCompletePopup(), nullptr);
  clearTrace();
  director()->popScene();
  tick();
  // The completion popup comes 0.3 s after the return. It was checked as absent while the alphabet
  // was open, so it can only stem from the closing.
  advance(0.35);
  EXPECT_NE(levelCompletePopup(), nullptr);
  EXPECT_EQ(levelCompletePopup()->getLocalZOrder(), 200);
  advance(0.1);
  EXPECT_TRUE(played("ending particle.ogg"));
}

TEST_F(ClassroomTest, WithoutASavedPictureTheBoardKeepsItsOwn) {
  playToPopups();
  tapAt(Vec2(196, 675));
  advance(0.4);
  director()->popScene();
  tick();
  // The board is armed shortly after the painting's return. Without the wait the tap would find it
  // unarmed and the chalkboard would not open.
  advance(0.2);
  tapAt(Vec2(555, 557));
  tick();
  director()->popScene();
  tick();
  advance(1.2);
  EXPECT_EQ(textureName(room->board_surface), "board_green_part.png");
  // The chain goes on without a drawing: a missing file affects the picture on the board and not
  // the arming of the globe.
  EXPECT_EQ(room->globe->getTag(), Room::kArmed);
}

TEST_F(ClassroomTest, TheSoundButtonFollowsASwitchMadeInsideAPopup) {
  playToPopups();
  // Reads the button's picture from the settings panel. If the image is not a sprite the cast
  // gives null and the name is empty, so the comparison fails cleanly.
  auto soundPicture = [] {
    auto* normal = dynamic_cast<Sprite*>(classroom_setting->soundItem->getNormalImage());
    return textureName(normal);
  };
  ASSERT_EQ(soundPicture(), "Btn_sound_on.png");
  tapAt(Vec2(196, 675));
  advance(0.4);
  ASSERT_EQ(stackClasses(), "classroom_cleaning classroom_painting");
  isMusic = 0;  // what the popup's own sound switch leaves
  director()->popScene();
  tick();
  // The switch was made while the room was covered, so its own button is out of date at first. The
  // delayed work after the return reads the setting again, and 0.15 s later the button matches.
  EXPECT_EQ(soundPicture(), "Btn_sound_on.png") << "refreshed only by the return";
  advance(0.15);
  EXPECT_EQ(soundPicture(), "Btn_sound_off.png");
}

}  // namespace
