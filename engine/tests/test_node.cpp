/*
 * Checks the node tree by building small trees and reading back their boxes, coordinates, child
 * order, lookups and running state. Nodes from create() belong to the autorelease pool until a
 * parent holds them, so a test that keeps one outside the tree across a tick or a removal retains
 * it first and releases it at the end. Time moves through tick, which drives the scheduled
 * callbacks by whole frames. The layer numbers rest on a 1024 x 768 window, whose centre is (512,
 * 384).
 */
#include <gtest/gtest.h>

#include "qb/layer.h"
#include "qb/node.h"
#include "test_support.h"

using namespace qb;
using qb::test::EngineTest;

namespace {

Node* makeBox(float w, float h) {
  Node* n = Node::create();
  n->setContentSize(Size(w, h));
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  return n;
}

// Compares within a thousandth, since rotated boxes come from sines and cosines and do not land on
// whole numbers.
void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.getMinX(), x, 1e-3);
  EXPECT_NEAR(r.getMinY(), y, 1e-3);
  EXPECT_NEAR(r.size.width, w, 1e-3);
  EXPECT_NEAR(r.size.height, h, 1e-3);
}

}  // namespace

class NodeTest : public EngineTest {};

// The box is 20 x 40 at (100, 200). A centre anchor puts its corner at (100 - 10, 200 - 20) = (90,
// 180); a quarter turn makes it 40 x 20, so the corner moves to (100 - 20, 200 - 10) = (80, 190).
TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
  struct Case {
    const char* what;
    Vec2 anchor;
    float sx, sy, rot;
    Rect expected;
  };
  const Case cases[] = {
      {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, Rect(90, 180, 20, 40)},
      {"lower-left anchor", {0, 0}, 1, 1, 0, Rect(100, 200, 20, 40)},
      {"scaled 2x", {0.5f, 0.5f}, 2, 2, 0, Rect(80, 160, 40, 80)},
      {"mirrored x keeps its box", {0.5f, 0.5f}, -1, 1, 0, Rect(90, 180, 20, 40)},
      {"quarter turn swaps sides", {0.5f, 0.5f}, 1, 1, 90, Rect(80, 190, 40, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* n = makeBox(20, 40);
    n->setAnchorPoint(c.anchor);
    n->setPosition(100, 200);
    n->setScale(c.sx, c.sy);
    n->setRotation(c.rot);
    expectRect(n->getBoundingBox(), c.expected.getMinX(), c.expected.getMinY(), c.expected.size.width,
               c.expected.size.height);
  }
}

TEST_F(NodeTest, RotationEnlargesTheBox) {
  Node* n = makeBox(10, 10);
  n->setPosition(0, 0);
  n->setRotation(45);
  Rect r = n->getBoundingBox();
  // A square of side 10 turned by 45 degrees spans its diagonal, 10 x 1.41421 = 14.142.
  EXPECT_NEAR(r.size.width, 14.142f, 1e-3);
  EXPECT_NEAR(r.size.height, 14.142f, 1e-3);
}

TEST_F(NodeTest, ScaleZeroBoxContainsNothingEvenRotated) {
  Node* n = makeBox(50, 50);
  n->setPosition(100, 100);
  n->setRotation(45);
  n->setScale(0);
  Rect r = n->getBoundingBox();
  // Edges count as inside, so a box shrunk to the point (100, 100) would still contain that point.
  // An empty rectangle has to be refused on its own account, or a node scaled to zero could still
  // be hit.
  EXPECT_FALSE(r.containsPoint(Vec2(100, 100)));
  EXPECT_FALSE(r.intersectsRect(Rect(0, 0, 500, 500)));
  n->setScale(0, 1);  // one axis at zero is enough
  EXPECT_TRUE(n->getBoundingBox().isEmpty());
}

TEST_F(NodeTest, RectEdgesAreInclusive) {
  Rect r(10, 10, 10, 10);
  EXPECT_TRUE(r.containsPoint(Vec2(10, 10)));
  EXPECT_TRUE(r.containsPoint(Vec2(20, 20)));
  EXPECT_FALSE(r.containsPoint(Vec2(20.01f, 20)));
  EXPECT_TRUE(r.intersectsRect(Rect(20, 20, 5, 5)));  // touching corners meet
  EXPECT_FALSE(r.intersectsRect(Rect(20.5f, 10, 5, 5)));
}

TEST_F(NodeTest, InvisibleNodesKeepTheirBoxes) {
  Node* n = makeBox(10, 10);
  n->setPosition(50, 50);
  n->setVisible(false);
  EXPECT_TRUE(n->getBoundingBox().containsPoint(Vec2(50, 50)));
}

TEST_F(NodeTest, SqueezedLayerKeepsItsTopCentreAndConvertsBothWays) {
  // A room layer: anchor (0.5, 1), x-scale 0.8, position (0, 0) places its lower-left corner.
  Layer* room = Layer::create();
  room->setAnchorPoint(Vec2(0.5f, 1.0f));
  room->setScaleX(0.8f);
  scene()->addChild(room);
  // The x-scale works about the anchor at x = 512: world x = 512 + 0.8 * (x - 512). So 512 stays
  // put and 0 lands on 102.4; y is not scaled.
  EXPECT_NEAR(room->convertToWorldSpace(Vec2(512, 384)).x, 512, 1e-3);
  EXPECT_NEAR(room->convertToWorldSpace(Vec2(0, 0)).x, 512 - 0.8f * 512, 1e-3);
  Vec2 local = room->convertToNodeSpace(Vec2(112, 300));
  // The inverse divides by the scale: (112 - 512) / 0.8 = -500, so local x is 12.
  EXPECT_NEAR(local.x, 512 + (112 - 512) / 0.8f, 1e-3);
  EXPECT_NEAR(local.y, 300, 1e-3);

  // A panel layer inside it, half grown about the window centre.
  Layer* panel = Layer::create();
  panel->setScale(0.5f);
  room->addChild(panel);
  Vec2 world = panel->convertToWorldSpace(Vec2(612, 484));
  // Two steps: the panel halves the offset of 100 from the centre to 50, giving (562, 434) in the
  // room, and then the room squeezes x alone to 512 + 0.8 * 50 = 552.
  EXPECT_NEAR(world.x, 512 + 0.8f * 50, 1e-3);
  EXPECT_NEAR(world.y, 384 + 50, 1e-3);
  Vec2 back = panel->convertToNodeSpace(world);
  EXPECT_NEAR(back.x, 612, 1e-3);
  EXPECT_NEAR(back.y, 484, 1e-3);
}

TEST_F(NodeTest, ChildrenSortByZThenArrivalAndResortOnChange) {
  Node* parent = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  parent->addChild(a, 1);
  parent->addChild(b, -1);
  parent->addChild(c, 1);
  parent->sortAllChildren();
  EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, a, c}));
  a->setLocalZOrder(1);  // re-set: goes on top of its equals
  parent->sortAllChildren();
  EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, c, a}));
  b->setLocalZOrder(100);
  parent->sortAllChildren();
  EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{c, a, b}));
}

TEST_F(NodeTest, TagsNamesAndLookups) {
  Node* parent = Node::create();
  Node* a = Node::create();
  EXPECT_EQ(a->getTag(), -1);
  parent->addChild(a, 0, 15);
  Node* b = Node::create();
  parent->addChild(b, 0, std::string("Jigsaw_3"));
  EXPECT_EQ(parent->getChildByTag(15), a);
  EXPECT_EQ(parent->getChildByName("Jigsaw_3"), b);
  // Names match whole, so a prefix of an existing name finds nothing.
  EXPECT_EQ(parent->getChildByName("Jigsaw_"), nullptr);
}

TEST_F(NodeTest, ReparentWithoutCleanupKeepsSchedulesAndRetainKeepsNodeAlive) {
  Node* a = Node::create();
  Node* b = Node::create();
  scene()->addChild(a);
  scene()->addChild(b);
  Node* item = Node::create();
  a->addChild(item);
  int calls = 0;
  item->schedule([&](float) { ++calls; }, "count");
  tick(2);  // the pool has dropped the creation reference: only the parent holds it
  // The parent holds the last reference at this point, so removal without this retain would
  // destroy the item before b can take it.
  item->retain();
  item->removeFromParentAndCleanup(false);
  b->addChild(item, -1);
  item->release();
  tick(3);
  // Two ticks under a and three under b: the move between parents loses no call and adds none.
  EXPECT_EQ(calls, 5);
  item->retain();
  item->removeFromParent();  // with cleanup: the schedule ends
  EXPECT_FALSE(item->isScheduled("count"));
  item->release();
}

TEST_F(NodeTest, OffStageNodesDoNotTickAndResumeWhenAdded) {
  Node* n = Node::create();
  // The node is on no stage yet, and the pool would drop it during the first tick without this
  // reference.
  n->retain();
  int calls = 0;
  n->schedule([&](float) { ++calls; }, "count");
  tick(3);
  EXPECT_EQ(calls, 0);  // set-up schedules count from the moment the node is on stage
  scene()->addChild(n);
  tick(3);
  EXPECT_EQ(calls, 3);
  n->pause();
  tick(2);
  EXPECT_EQ(calls, 3);
  n->resume();
  tick(1);
  EXPECT_EQ(calls, 4);
  n->release();
}

TEST_F(NodeTest, RemovingSiblingsDuringEnterIsSafe) {
  struct Remover : Node {
    Node* victim = nullptr;
    void onEnter() override {
      Node::onEnter();
      // The victim is a later sibling, so the holder's child list shrinks while the holder is
      // still passing the enter event to its children.
      if (victim) victim->removeFromParent();
    }
  };
  Node* holder = Node::create();
  auto* r = new Remover();
  r->autorelease();
  Node* v = Node::create();
  r->victim = v;
  holder->addChild(r);
  holder->addChild(v);
  scene()->addChild(holder);
  EXPECT_EQ(holder->getChildrenCount(), 1u);
  EXPECT_TRUE(r->isRunning());
}

TEST_F(NodeTest, OpacityAndColourAreExactBytes) {
  Node* n = Node::create();
  // Each value has to come back as the same byte, with no drift from a conversion to a fraction
  // and back.
  for (int o : {255, 254, 250, 150, 10, 5, 0}) {
    n->setOpacity(static_cast<uint8_t>(o));
    EXPECT_EQ(n->getOpacity(), o);
  }
  n->setColor(Color3B(120, 120, 120));
  EXPECT_EQ(n->getColor(), Color3B(120, 120, 120));
  EXPECT_NE(n->getColor(), Color3B::WHITE);
}

TEST_F(NodeTest, ClassNameIsTheDynamicType) {
  struct classroom_cleaning : Layer {};
  auto* l = new classroom_cleaning();
  l->init();
  Scene* s = Scene::create();
  s->addChild(l);
  // Gives up the reference from new; the scene's own reference keeps the layer alive.
  l->release();
  // A scene answers with the type of the layer put into it, and with its own name when it is
  // empty.
  EXPECT_EQ(s->className(), "classroom_cleaning");
  EXPECT_EQ(Scene::create()->className(), "Scene");
}
