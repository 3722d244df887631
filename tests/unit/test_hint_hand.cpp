// The scene's own skeleton hint hand: the one-way hint's pause at the end of each pass (0.1 s unless
// a scene asks for another), and a null hand left alone.
#include "common/hint_hand.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "qb/skeleton.h"

using namespace qb;

namespace {

class HintHandTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    hand = SkeletonAnimation::createWithJsonFile("Hand_Indicat.json", "Hand_Indicat.atlas", 1.0f);
    hand->setVisible(false);
    layer->addChild(hand);
    runScene(scene);
  }
  SkeletonAnimation* hand = nullptr;
};

TEST_F(HintHandTest, TheOneWayPassWaitsItsPauseAtTheEndBeforeItHides) {
  struct Case {
    float pause;
    bool useDefault;
  } cases[] = {{0.1f, true}, {0.2f, false}, {0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause);
    if (c.useDefault)
      hint_hand::show_one_way_hint(hand, Vec2(100, 100), Vec2(300, 100), 0.5f);
    else
      hint_hand::show_one_way_hint(hand, Vec2(100, 100), Vec2(300, 100), 0.5f, c.pause);
    advance(0.4);
    EXPECT_FALSE(hand->isVisible());
    advance(1.1 + c.pause - 0.05);  // at the target, still pausing
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->getPositionX(), 300, 0.01);
    advance(0.1);  // the pass is over: back at the start, the next pass under way
    EXPECT_LT(hand->getPositionX(), 130);
    hint_hand::hide_hint(hand);
  }
  hint_hand::show_one_way_hint(nullptr, Vec2(), Vec2(), 0, 0.2f);  // no hand: nothing happens
}

}  // namespace
