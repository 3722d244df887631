// The dustbin phase: the lowest-numbered piece whose box meets the probe is lifted, a drop on the
// bin counts the piece and seats it in the bin, a miss flies home to z 1, every drop misses before
// the bin arrives, the bin's timelines, and a room that refuses lifts while the bin moves.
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

}  // namespace
