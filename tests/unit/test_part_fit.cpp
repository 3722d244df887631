// The part-fit rules on bare sprites: when a part can be taken, where it follows the finger, the
// drop test at the squares' edges and against an already fitted gap, the fit and the miss.
#include "common/part_fit.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

class PartFitTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Scene* scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    runScene(scene);
    part = add(Vec2(300, 300));
    gap = add(Vec2(500, 500));
    gap->setVisible(false);
  }
  Sprite* add(Vec2 at) {
    Sprite* s = Sprite::create("part.png");  // a 64 x 64 placeholder
    s->setPosition(at);
    layer->addChild(s);
    return s;
  }
  Layer* layer = nullptr;
  Sprite* part = nullptr;
  Sprite* gap = nullptr;
};

TEST_F(PartFitTest, APartIsTakenOnlyWhileItShowsRestsAndHoldsTheTouch) {
  EXPECT_TRUE(part_fit::can_take(part, Vec2(300, 300)));
  EXPECT_TRUE(part_fit::can_take(part, Vec2(332, 268)));  // on the box's edge
  EXPECT_FALSE(part_fit::can_take(part, Vec2(333, 300)));
  part->runAction(MoveTo::create(1.0f, Vec2(300, 300)));
  EXPECT_FALSE(part_fit::can_take(part, Vec2(300, 300)));
  part->stopAllActions();
  part->setVisible(false);
  EXPECT_FALSE(part_fit::can_take(part, Vec2(300, 300)));
  EXPECT_FALSE(part_fit::can_take(nullptr, Vec2(300, 300)));
}

TEST_F(PartFitTest, TheDropMeetsWithinTheSquareSideOnEachAxisAndNeverOnAFittedGap) {
  struct Case {
    Vec2 at;
    bool fits;
  };
  const Case cases[] = {
      {{500, 500}, true}, {{550, 550}, true}, {{450, 450}, true},  // touching edges count
      {{551, 500}, false}, {{500, 449}, false}, {{449, 551}, false},
  };
  for (const Case& c : cases) {
    part_fit::follow(part, c.at - Vec2(0, 60), Vec2(0, 60));
    EXPECT_EQ(part_fit::fits(part, gap, 50, 50), c.fits) << c.at.x << "," << c.at.y;
  }
  part->setPosition(500, 500);
  gap->setTag(part_fit::kFittedTag);
  EXPECT_FALSE(part_fit::fits(part, gap, 50, 50));
}

TEST_F(PartFitTest, AFitSwapsThePartForTheGapAndAMissGoesHome) {
  part->setPosition(700, 100);
  part_fit::miss(part, Vec2(300, 300));
  EXPECT_EQ(part->getPosition(), Vec2(300, 300));
  part_fit::fit(part, gap);
  EXPECT_FALSE(part->isVisible());
  EXPECT_TRUE(gap->isVisible());
  EXPECT_EQ(gap->getTag(), part_fit::kFittedTag);
  EXPECT_FALSE(part_fit::can_take(part, Vec2(300, 300)));
}

}  // namespace
