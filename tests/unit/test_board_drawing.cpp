// The board-drawing steps the chalkboard popups share: the buttons lighting only from dim (Done
// then pulsing), a tool jumping home before it takes its resting picture and z, the chalks' entry
// one after another with the put sound while the duster leaves, and the capture taken unsqueezed
// with the popup's own steps around it and the squeeze back afterwards; a popup that asks keeps the
// save's three render textures, which otherwise go once nothing else holds them.
#include <string>
#include <vector>

#include "common/board_drawing.h"
#include "common/design.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

class BoardDrawingTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    runScene(Scene::create());
    popup = Layer::create();
    director()->getRunningScene()->addChild(popup);
    popup->setScaleX(0.8f);
  }
  Sprite* add(const std::string& file, Vec2 at) {
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    popup->addChild(s);
    return s;
  }
  Layer* popup = nullptr;
};

TEST_F(BoardDrawingTest, ButtonsLightOnlyFromDimAndDonePulsesOnce) {
  Sprite* done = add("done.png", Vec2(800, 665));
  Sprite* del = add("delete.png", Vec2(708, 604));
  done->setOpacity(150);
  del->setOpacity(150);
  board_drawing::light_buttons(done, del);
  EXPECT_EQ(done->getOpacity(), 255);
  EXPECT_EQ(del->getOpacity(), 255);
  EXPECT_EQ(done->getNumberOfRunningActions(), 1u);
  board_drawing::light_buttons(done, del);
  EXPECT_EQ(done->getNumberOfRunningActions(), 1u) << "a lit Done does not start a second pulse";
  advance(0.2);
  const Design d;
  EXPECT_NEAR(done->getScaleX(), 1.1f * d.fx, 1e-3f);
  advance(0.2);
  EXPECT_NEAR(done->getScaleX(), d.fx, 1e-3f);

  Sprite* other = add("delete.png", Vec2(1, 1));
  other->setOpacity(100);  // neither dim nor lit: left alone
  board_drawing::light_buttons(done, other);
  EXPECT_EQ(other->getOpacity(), 100);
}

TEST_F(BoardDrawingTest, AToolJumpsHomeThenTakesItsRestingPictureAndZ) {
  Sprite* duster = add("duster_use.png", Vec2(300, 300));
  duster->setLocalZOrder(100);
  board_drawing::tool_home(duster, Vec2(510, 198), "duster_thumb.png", 1);
  tick();
  EXPECT_TRUE(near(duster->getPosition(), Vec2(510, 198)));
  EXPECT_EQ(duster->getLocalZOrder(), 1);
  EXPECT_EQ(duster->getTexture()->getName(), "duster_thumb.png");
}

TEST_F(BoardDrawingTest, ChalksComeInOneAfterAnotherWhileTheDusterLeaves) {
  writeAsset("Put_Sound.ogg");
  installRecordingAudio();
  board_drawing::Config config;
  config.dusterAway = Vec2(510, -102);
  Sprite* duster = add("duster.png", Vec2(510, 198));
  Sprite* chalks[4] = {};
  const Vec2 homes[4] = {{}, {364, 198}, {423, 198}, {487, 198}};
  for (int k = 1; k <= 3; ++k) {
    chalks[k] = add("chalk.png", homes[k] - Vec2(0, 400));
    chalks[k]->setVisible(false);
  }
  clearTrace();
  board_drawing::chalks_enter(config, duster, chalks, homes, 3);
  advance(0.25);
  EXPECT_TRUE(near(duster->getPosition(), Design().at(config.dusterAway)));
  advance(0.2);  // 0.45 s: the first chalk is on its way (from 0.4 s), the second not yet
  EXPECT_TRUE(chalks[1]->isVisible());
  EXPECT_FALSE(chalks[2]->isVisible());
  advance(2.5);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(near(chalks[k]->getPosition(), Design().at(homes[k]), 0.05f));
    EXPECT_EQ(chalks[k]->getNumberOfRunningActions(), 0u);
  }
  int puts = 0;
  for (const std::string& s : soundsPlayed()) puts += s == "Put_Sound.ogg";
  EXPECT_EQ(puts, 3);
}

TEST_F(BoardDrawingTest, TheCaptureIsTakenUnsqueezedWithThePopupsStepsAround) {
  std::vector<std::string> steps;
  board_drawing::Config config;
  config.captureFile = "capture.png";
  config.maskFile = "mask.png";
  config.beforeCapture = [&] { steps.push_back("before at " + std::to_string(popup->getScaleX())); };
  config.afterCapture = [&] { steps.push_back("after at " + std::to_string(popup->getScaleX())); };
  board_drawing::save_pictures(config, popup);
  EXPECT_EQ(steps, (std::vector<std::string>{"before at 1.000000", "after at 1.000000"}));
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f) << "the squeeze comes back";
  isIphon5 = false;
  board_drawing::save_pictures(config, popup);
  EXPECT_FLOAT_EQ(popup->getScaleX(), 1.0f) << "no squeeze without the wide screen";
}

TEST_F(BoardDrawingTest, APopupThatAsksKeepsTheSavesRenderTextures) {
  board_drawing::Config config;
  config.captureFile = "capture.png";
  config.maskFile = "mask.png";
  board_drawing::Saved kept;
  ASSERT_NE(board_drawing::save_pictures(config, popup, &kept), nullptr);
  ASSERT_NE(kept.capture.get(), nullptr);
  ASSERT_NE(kept.cut.get(), nullptr);
  ASSERT_NE(kept.board.get(), nullptr);
  EXPECT_EQ(kept.cut->getPixelsWide(), 64) << "the mask's size";
  EXPECT_EQ(kept.board->getPixelsWide(), 1024);
  const Node* capture = kept.capture.get();
  tick(2);
  EXPECT_TRUE(Node::isAlive(capture));
  kept = board_drawing::Saved();
  tick(2);
  EXPECT_FALSE(Node::isAlive(capture));

  // Without a Saved nothing outlives the frame.
  const size_t before = Node::aliveCount();
  Sprite* cut = board_drawing::save_pictures(config, popup);
  ASSERT_NE(cut, nullptr);
  tick(2);
  EXPECT_LE(Node::aliveCount(), before);
}

}  // namespace
