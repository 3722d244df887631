// The scene's own skeleton hint hand: the one-way hint's pause at the end of each pass (0.1 s unless
// a scene asks for another), and a null hand left alone. The arrow at the first piece of a group
// still showing: which piece, where, how, and what is left when none shows.
#include <cmath>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/hint_hand.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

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

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

using HintArrowTest = MechanismTest;

TEST_F(HintArrowTest, TheArrowGoesToTheFirstPieceStillShowing) {
  Hand_Indication* hand = Hand_Indication::create();
  layer->addChild(hand, 100);
  Sprite* pieces[4] = {};
  for (int n = 1; n <= 3; ++n) pieces[n] = add("stain.png", Vec2(100.f * n, 300));
  const Vec2 points[4] = {{}, {110, 50}, {220, 60}, {330, 70}};
  const Vec2 before(700, 700);
  using hint_hand::Arrow;
  struct Case {
    const char* name;
    std::vector<int> opacities;  // pieces 1..3
    Arrow arrow;
    int first;
    Vec2 at;
    int rotation;
    float scale;
  } cases[] = {
      {"all showing: the first, on its own position", {255, 255, 255}, Arrow(), 1, Vec2(100, 300), 0, 0.4f},
      {"faint still shows", {0, 1, 255}, Arrow(), 2, Vec2(200, 300), 0, 0.4f},
      {"on the room's points", {0, 0, 255}, Arrow().at(points), 3, Vec2(330, 70), 0, 0.4f},
      {"shifted, turned, scaled", {0, 255, 0}, Arrow().shifted(Vec2(-20, 30)).turned(-90).scaled(0.5f), 2,
       Vec2(180, 330), -90, 0.5f},
      {"none showing: the arrow stays", {0, 0, 0}, Arrow().at(points), 0, before, 45, 0.4f},
  };
  const Design d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hand->ArrowHint(before, 45, 0, 0.4f, -1);
    for (int n = 1; n <= 3; ++n) pieces[n]->setOpacity(uint8_t(c.opacities[size_t(n - 1)]));
    EXPECT_EQ(hint_hand::first_showing(pieces, 3), c.first);
    EXPECT_EQ(hint_hand::arrow_at_first_showing(hand, pieces, 3, c.arrow), c.first);
    EXPECT_TRUE(near(hand->arrow_sprite->getPosition(), c.at));
    EXPECT_FLOAT_EQ(hand->arrow_sprite->getRotation(), float(c.rotation));
    EXPECT_FLOAT_EQ(hand->arrow_sprite->getScaleX(), d.u() * c.scale);
    advance(3.0);
    EXPECT_TRUE(near(hand->arrow_sprite->getPosition(), c.at, 5.01f)) << "the arrow hops on the spot without end";
    EXPECT_EQ(hand->arrow_sprite->getOpacity(), 255);
  }
  EXPECT_EQ(hint_hand::first_showing(pieces, 0), 0);
  pieces[2]->setOpacity(255);
  EXPECT_EQ(hint_hand::arrow_at_first_showing(nullptr, pieces, 3), 2) << "no hand: only the number";
}

// An arrow already up fades in anew only when the room hides it first.
TEST_F(HintArrowTest, HidingFirstMakesTheArrowFadeInAnew) {
  Hand_Indication* hand = Hand_Indication::create();
  layer->addChild(hand, 100);
  Sprite* pieces[2] = {nullptr, add("stain.png", Vec2(100, 300))};
  for (bool hideFirst : {false, true}) {
    SCOPED_TRACE(hideFirst ? "hiding first" : "as it is");
    hand->ArrowHint(Vec2(500, 500), 0, 0, 0.4f, -1);
    advance(0.5);
    ASSERT_EQ(hand->arrow_sprite->getOpacity(), 255);
    hint_hand::Arrow arrow;
    if (hideFirst) arrow.hidingFirst();
    hint_hand::arrow_at_first_showing(hand, pieces, 1, arrow);
    EXPECT_EQ(hand->arrow_sprite->getOpacity(), hideFirst ? 0 : 255);
    advance(0.05);
    EXPECT_EQ(hand->arrow_sprite->getOpacity() < 255, hideFirst) << "fading in from nothing";
  }
}

}  // namespace
