#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qb/director.h"
#include "qb/event.h"
#include "test_support.h"

using namespace qb;
using qb::test::EngineTest;

class EventTest : public EngineTest {
 protected:
  std::vector<std::string> log;

  EventListenerTouchOneByOne* listen(Node* n, const std::string& name, bool claim = true, bool swallow = false) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      log.push_back(name + ":began");
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
    l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    return l;
  }
  Node* child(Node* parent, int z) {
    Node* n = Node::create();
    parent->addChild(n, z);
    return n;
  }
  using V = std::vector<std::string>;
};

TEST_F(EventTest, TopmostNodeFirstAndParentAfterNonNegativeChildren) {
  Node* room = child(scene(), 0);
  Node* behind = child(room, -1);
  Node* overlay = child(room, 100);
  Node* hand = child(room, 10);
  listen(room, "room");
  listen(behind, "behind");
  listen(overlay, "overlay");
  listen(hand, "hand");
  tap(Vec2(1, 1));
  EXPECT_EQ(log, (V{"overlay:began", "hand:began", "room:began", "behind:began", "overlay:ended", "hand:ended",
                    "room:ended", "behind:ended"}));
}

TEST_F(EventTest, OnlyClaimantsGetTheRestAndSwallowingStopsTheWalk) {
  Node* room = child(scene(), 0);
  Node* menu = child(room, 100);
  Node* idle = child(room, 50);
  listen(room, "room");
  listen(idle, "idle", /*claim=*/false);
  listen(menu, "menu", true, /*swallow=*/true);
  touchDown(0, Vec2(5, 5));
  touchMove(0, Vec2(6, 6));
  touchUp(0, Vec2(6, 6));
  tick();
  EXPECT_EQ(log, (V{"menu:began", "menu:moved", "menu:ended"}));
}

TEST_F(EventTest, EveryMoveIsDeliveredWithItsPreviousLocation) {
  Node* room = child(scene(), 0);
  std::vector<Vec2> prev;
  auto* l = listen(room, "room");
  l->onTouchMoved = [&](Touch* t, Event*) { prev.push_back(t->getPreviousLocation()); };
  touchDown(0, Vec2(0, 0));
  for (int i = 1; i <= 49; ++i) touchMove(0, Vec2(float(i), 0));
  tick();
  ASSERT_EQ(prev.size(), 49u);
  EXPECT_EQ(prev[0], Vec2(0, 0));
  EXPECT_EQ(prev[48], Vec2(48, 0));
}

TEST_F(EventTest, FreezeDropsEventsAndAClaimedTouchResumesAfterwards) {
  Node* room = child(scene(), 0);
  listen(room, "room");
  touchDown(0, Vec2(1, 1));
  tick();
  director()->getEventDispatcher()->setEnabled(false);
  touchMove(0, Vec2(2, 2));
  touchDown(1, Vec2(3, 3));
  backKey();
  tick();
  director()->getEventDispatcher()->setEnabled(true);
  touchMove(0, Vec2(4, 4));
  tick();
  EXPECT_EQ(log, (V{"room:began", "room:moved"}));
}

TEST_F(EventTest, AnEndLostInAFreezeLeavesNoStaleClaimOnTheNextTouch) {
  Node* room = child(scene(), 0);
  listen(room, "room");
  touchDown(0, Vec2(1, 1));
  tick();
  director()->getEventDispatcher()->setEnabled(false);
  touchUp(0, Vec2(1, 1));
  tick();
  director()->getEventDispatcher()->setEnabled(true);
  tap(Vec2(2, 2));
  EXPECT_EQ(log, (V{"room:began", "room:began", "room:ended"}));
}

TEST_F(EventTest, KeysReachEveryKeyboardListenerOfTheRunningSceneOnly) {
  int a = 0, b = 0, covered = 0;
  auto addKey = [&](Node* n, int& counter) {
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&counter](KeyCode key, Event*) {
      if (key == KeyCode::KEY_BACK) ++counter;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, n);
  };
  Node* lower = child(scene(), 0);
  addKey(lower, covered);
  Scene* popup = Scene::create();
  Node* overlay = Node::create();
  Node* complete = Node::create();
  popup->addChild(overlay);
  popup->addChild(complete);
  addKey(overlay, a);
  addKey(complete, b);
  director()->pushScene(popup);
  tick();
  backKey();
  tick();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(covered, 0);
}

TEST_F(EventTest, CoveredSceneGetsNoTouchesAndAClaimAcrossAPushIsDropped) {
  Node* room = child(scene(), 0);
  listen(room, "room");
  touchDown(0, Vec2(1, 1));
  director()->pushScene(Scene::create());
  tick();
  touchUp(0, Vec2(1, 1));
  tap(Vec2(1, 1));
  EXPECT_EQ(log, (V{"room:began"}));
}

TEST_F(EventTest, ListenersGoWithTheirNodeAndMayBeRemovedMidDispatch) {
  auto* d = director()->getEventDispatcher();
  Node* a = child(scene(), 1);
  Node* b = child(scene(), 0);
  auto* la = listen(a, "a");
  la->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("a:began");
    b->removeFromParent();  // b is released while the walk is under way
    return true;
  };
  listen(b, "b");
  EXPECT_EQ(d->listenerCount(), 2u);
  tap(Vec2(0, 0));
  EXPECT_EQ(log, (V{"a:began", "a:ended"}));
  EXPECT_EQ(d->listenerCount(), 1u);
  a->removeFromParent();
  tick();
  EXPECT_EQ(d->listenerCount(), 0u);
}

TEST_F(EventTest, TouchLocationsInViewAreTopLeft) {
  Node* room = child(scene(), 0);
  Vec2 view;
  auto* l = listen(room, "room");
  l->onTouchBegan = [&](Touch* t, Event*) {
    view = t->getLocationInView();
    return true;
  };
  tap(Vec2(100, 700));
  EXPECT_EQ(view, Vec2(100, 68));
}

TEST_F(EventTest, LayerSingleTouchCallbacksAndKeypad) {
  struct Title : Layer {
    int began = 0, keys = 0;
    bool onTouchBegan(Touch*, Event*) override { return ++began > 0; }
    void onKeyReleased(KeyCode k, Event*) override { keys += k == KeyCode::KEY_BACK; }
  };
  auto* t = new Title();
  t->init();
  scene()->addChild(t);
  t->release();
  tap(Vec2(1, 1));
  backKey();
  tick();
  EXPECT_EQ(t->began, 0);
  EXPECT_EQ(t->keys, 0);
  t->setTouchEnabled(true);
  t->setKeypadEnabled(true);
  tap(Vec2(1, 1));
  backKey();
  tick();
  EXPECT_EQ(t->began, 1);
  EXPECT_EQ(t->keys, 1);
}
