// The dustbin phase: the lowest-numbered piece whose box meets the probe is lifted, a drop on the
// bin counts the piece and seats it in the bin, a miss flies home to z 1, every drop misses before
// the bin arrives, the bin's timelines, and a room that refuses lifts while the bin moves; a lift by
// the touch point, a binned piece that rises before it lands, and a room told when a miss is home.
#include <cmath>
#include <string>
#include <vector>

#include "common/dustbin_phase.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/label.h"
#include "qb/layer.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

class DustbinPhaseTest : public GameTest {
 protected:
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
    config.landX = 40;
    config.landXSpan = 131;
    config.landY = 180;
    config.landYSpan = 21;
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
  EXPECT_TRUE(near(pieces[1]->getPosition(), Vec2(776, 90)));
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(phase.held(), 0);
  EXPECT_EQ(pieces[1]->getParent(), bin);
  EXPECT_EQ(pieces[1]->getLocalZOrder(), -1);
  EXPECT_TRUE(near(pieces[1]->getPosition(), Vec2(106, 265)));
  EXPECT_EQ(pieces[1]->getTag(), dustbin_phase::kThrownTag);
  EXPECT_EQ(pieces[1]->getOpacity(), dustbin_phase::kThrownOpacity);
  EXPECT_EQ(phase.left(), 2);
  EXPECT_EQ(phase.binned(), 1);
  EXPECT_EQ(label->getString(), "2");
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
  EXPECT_NEAR(label->getScaleX(), 1.0, 0.01) << "and comes back";
  // In the bin it can never be lifted again, wherever the probe is.
  EXPECT_EQ(phase.pieceUnder(probeAt(bin->convertToWorldSpace(spot))), 0);
}

TEST_F(DustbinPhaseTest, AMissFliesHomeAndLiesAtZOne) {
  arrive();
  phase.lift(3);
  phase.drag(Vec2(400, 500));
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Missed);
  EXPECT_EQ(pieces[2]->getParent(), room);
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
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::None) << "nothing held";
}

TEST_F(DustbinPhaseTest, TheBinComesInAndLeavesByItsTimeline) {
  bin->setRotation(-20);
  phase.binIn();
  advance(0.3);
  EXPECT_LT(bin->getPositionX(), 776) << "the back-out ease overshoots before it settles";
  advance(0.25);
  EXPECT_TRUE(near(bin->getPosition(), Vec2(776, 60)));
  EXPECT_FLOAT_EQ(bin->getRotation(), -20) << "it stays tilted while it waits";
  phase.binOut();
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
  tick();
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(200, 300))), 0);
  advance(0.6);
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(200, 300))), 1);
}

TEST_F(DustbinPhaseTest, ARoomsDropAreaSnapAndThrownOpacity) {
  // The art room: a drop area of its own instead of the bin's box, a miss snaps home at once, a
  // binned piece keeps opacity 255 and is kept from a second lift by its tag.
  config.dropArea = Rect(522, 222, 70, 150);
  config.missAtOnce = true;
  config.missZ = 0;
  config.thrownOpacity = 255;
  phase.setUp(config, bin, label);
  arrive();
  phase.lift(1);
  phase.drag(Vec2(776, 20));  // on the bin, off the drop area
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Missed);
  EXPECT_TRUE(near(pieces[0]->getPosition(), Vec2(200, 300))) << "home at once";
  EXPECT_EQ(pieces[0]->getLocalZOrder(), 0);
  phase.lift(1);
  phase.drag(Vec2(624, 334));  // the piece sits at (624, 404): its box only touches the corner
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(pieces[0]->getOpacity(), 255);
  // Moved back onto the floor beside a probe, the binned piece is still not lifted.
  pieces[0]->retain();
  pieces[0]->removeFromParent();
  room->addChild(pieces[0]);
  pieces[0]->release();
  pieces[0]->setPosition(200, 300);
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(200, 300))), 2);
}

TEST_F(DustbinPhaseTest, ARoomCanBinOnAFixedMouthMissAtOnceAndKeepThePiecesOpacity) {
  config.dropArea = Rect(913, 162, 100, 80);
  config.missAtOnce = true;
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
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece.x);
    phase.lift(n);
    phase.drag(c.piece - config.dragOffset);
    EXPECT_EQ(phase.drop() == dustbin_phase::Drop::Binned, c.binned);
    if (c.binned) {
      advance(0.25);
      EXPECT_FLOAT_EQ(pieces[size_t(n - 1)]->getScale(), 0.5f);
      ++n;
    } else {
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
  phase.drag(Vec2(350, 400));  // the 64-point piece at (350, 470) just meets the area
  EXPECT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(pieces[0]->getParent(), bin);
  EXPECT_EQ(label->getString(), "2");
}

TEST_F(DustbinPhaseTest, LiftingByTagKeepingThePulseOpacityAndAShrinkInTheBin) {
  config.liftByTag = true;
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
  EXPECT_EQ(phase.pieceUnder(probeAt(Vec2(290, 300))), 0) << "piece 2 is tagged";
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
  advance(0.4);
  EXPECT_EQ(count("entry_Sound.ogg"), 0) << "not while the bin moves";
  advance(0.15);
  EXPECT_TRUE(near(bin->getPosition(), Vec2(776, 60)));
  EXPECT_EQ(count("entry_Sound.ogg"), 1) << "once it has arrived";

  phase.lift(1);
  phase.drag(Vec2(776, 20));
  ASSERT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  advance(0.15);  // half way up: each axis on its own way to its own pulse
  EXPECT_NEAR(label->getScaleX(), 1.1f, 0.02f);
  EXPECT_NEAR(label->getScaleY(), 1.25f, 0.04f);
  advance(0.3);
  EXPECT_NEAR(label->getScaleX(), 1.0f, 0.01f);
  EXPECT_NEAR(label->getScaleY(), 0.8f, 0.01f);

  phase.binOut();
  advance(0.4);
  EXPECT_GT(bin->getPositionX(), 1500) << "the exit eases back out past its end";
  EXPECT_FLOAT_EQ(bin->getRotation(), -20) << "no turn on the way out";
  EXPECT_EQ(count("exit_Sound.ogg"), 0) << "not while the bin moves";
  advance(0.15);
  EXPECT_TRUE(near(bin->getPosition(), Vec2(1500, 60)));
  EXPECT_EQ(count("exit_Sound.ogg"), 1) << "once it has left";
  EXPECT_EQ(count("entry_Sound.ogg"), 1);
}

TEST_F(DustbinPhaseTest, ThePieceUnderTheFingerItselfCanBeLifted) {
  // Pieces 1 and 2 overlap from 218 to 232: the lower number wins; edges count.
  struct Case {
    Vec2 finger;
    int piece;
  } cases[] = {{Vec2(225, 300), 1}, {Vec2(233, 300), 2},    {Vec2(168, 268), 1},
               {Vec2(632, 332), 3}, {Vec2(632.1f, 300), 0}, {Vec2(400, 300), 0}};
  for (const Case& c : cases) EXPECT_EQ(phase.pieceAt(c.finger), c.piece) << c.finger.x << " " << c.finger.y;
  pieces[0]->setOpacity(254);
  EXPECT_EQ(phase.pieceAt(Vec2(225, 300)), 2) << "only opacity 255 can be lifted";
  pieces[2]->setScale(0);
  EXPECT_EQ(phase.pieceAt(Vec2(600, 300)), 0) << "a piece at scale 0 has no box";
}

TEST_F(DustbinPhaseTest, ABinnedPieceCanRiseAboveTheMouthBeforeItSettles) {
  config.landRises = true;
  config.landRise = Vec2(73, 254);
  config.landRiseZ = 1;
  config.binZ = 3;
  config.spin = 720;
  config.landScale = 0.3f;
  phase.setUp(config, bin, label);
  arrive();
  phase.lift(1);
  phase.drag(Vec2(776, 20));
  ASSERT_EQ(phase.drop(), dustbin_phase::Drop::Binned);
  EXPECT_EQ(pieces[0]->getLocalZOrder(), 3);
  advance(0.1);
  EXPECT_EQ(pieces[0]->getLocalZOrder(), 3) << "rising";
  EXPECT_FLOAT_EQ(pieces[0]->getRotation(), 0);
  advance(0.12);
  EXPECT_EQ(pieces[0]->getLocalZOrder(), 1) << "behind the front once risen";
  advance(0.25);
  EXPECT_TRUE(near(pieces[0]->getPosition(), phase.landing()));
  EXPECT_NEAR(pieces[0]->getRotation(), 720, 0.01) << "turned to, not by";
  EXPECT_NEAR(pieces[0]->getScaleX(), 0.3f, 0.001f);
  EXPECT_EQ(pieces[0]->getNumberOfRunningActions(), 0u);
}

TEST_F(DustbinPhaseTest, ARoomCanHearWhenAPieceThatFlewHomeIsThere) {
  // Only a miss that flies home calls back, once, when it is there with its z-order; a throw and a
  // miss sent home at once never do.
  struct Case {
    bool missAtOnce;
    Vec2 dropAt;
    int callsInFlight, callsAfter;
  } cases[] = {{false, Vec2(400, 500), 0, 1}, {true, Vec2(400, 500), 0, 0}, {false, Vec2(776, 20), 0, 0}};
  for (const Case& c : cases) {
    int calls = 0;
    dustbin_phase::Config told = config;
    told.missTime = 0.2f;
    told.missAtOnce = c.missAtOnce;
    told.missHome = [&calls, this] {
      ++calls;
      EXPECT_EQ(pieces[1]->getLocalZOrder(), 1) << "the z-order comes first";
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i]->stopAllActions();
      pieces[i]->setLocalZOrder(0);
    }
    dustbin_phase other;
    other.setUp(told, bin, label);
    for (Sprite* s : pieces) other.addPiece(s, s->getPosition());
    other.binIn();
    advance(0.6);
    other.lift(2);
    other.drag(c.dropAt);
    other.drop();
    advance(0.1);
    EXPECT_EQ(calls, c.callsInFlight) << c.missAtOnce << " " << c.dropAt.x;
    advance(0.15);
    EXPECT_EQ(calls, c.callsAfter) << c.missAtOnce << " " << c.dropAt.x;
  }
}

}  // namespace
