/*
 * Feeds touches, keys and input freezes to the event dispatcher and compares what the listeners
 * heard, in order, with an expected log. EventTest supplies nodes and logging listeners; tests
 * that need more swap single handlers on the listener they get back. Raw touches are queued and
 * delivered by a tick, so where the tick stands decides whether an event meets a frozen dispatcher
 * or a covered scene. FingerRuleTest plays short scripts on the same fixture, one frame per step.
 */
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

  // Adds a listener to n that logs "name:what" for each callback. The value of claim is what began
  // returns, and so decides whether the moves and the end of that touch follow. The listener is
  // returned already registered, and handlers replaced on it afterwards are the ones called.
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
  // Drawing goes behind, room, hand, overlay, and touches are offered in reverse. No one swallows,
  // so all four hear both halves.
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
  // Highest at z 100, the menu is asked first. Its swallow ends the walk there, so idle is not
  // even asked and room, which would have claimed, hears nothing.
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
  // 49 moves fall into one frame and must not be merged. Move i reports i - 1 as its previous x:
  // the first reports 0, where the finger went down, and the last reports 48.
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
  // This tick must come before input is switched on again, so that the frame due to deliver the
  // three events passes while input is off. The claim on finger 0 outlives it, which is why the
  // move to (4, 4) arrives without a new began.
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
  // A listener still tied to the lost touch would count as busy. The second began in the log shows
  // that it was free again, and there is no ended for the first touch.
  tap(Vec2(2, 2));
  EXPECT_EQ(log, (V{"room:began", "room:began", "room:ended"}));
}

TEST_F(EventTest, KeysReachEveryKeyboardListenerOfTheRunningSceneOnly) {
  int a = 0, b = 0, covered = 0;
  auto addKey = [&](Node* n, int& counter) {
    auto* k = EventListenerKeyboard::create();
    // The counter is a reference parameter, so the capture refers to the caller's int and stays
    // valid after addKey returns.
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
  // The push has to take effect before the key is sent, or the key would still go to the lower
  // scene. Keys are neither claimed nor swallowed, so both popup listeners count it.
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
  // Requested in the same frame as the touch. Touches are delivered before the switch at the
  // frame's end, so room claims the finger and is then covered; after that it gets neither an
  // ended nor a cancelled.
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
  // b is next in the walk when it is removed, so the dispatcher has to skip a listener it had
  // already lined up. Don't use b after the tap.
  la->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("a:began");
    b->removeFromParent();  // b is released while the walk is under way
    return true;
  };
  listen(b, "b");
  EXPECT_EQ(d->listenerCount(), 2u);
  tap(Vec2(0, 0));
  EXPECT_EQ(log, (V{"a:began", "a:ended"}));
  // b's listener is gone without an explicit removal, since it was tied to the node.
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
  // The view counts y from the top: 768 - 700 = 68.
  EXPECT_EQ(view, Vec2(100, 68));
}

TEST_F(EventTest, LayerSingleTouchCallbacksAndKeypad) {
  struct Title : Layer {
    int began = 0, keys = 0;
    // Counts the touch and claims it in one step, as the count is above 0 after the increment.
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
  // Overriding the handlers is not enough: a layer hears nothing until touch and keypad are
  // enabled.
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

// The one-finger rule and cancelled touches, as short scripts. Steps: "dN"/"mN"/"uN"/"cN" put finger N
// down, move it, lift it or cancel it; "freeze"/"thaw" switch input off and on; "push"/"pop" cover
// and uncover the scene. Listener "a" claims every touch; "b" (when present) claims only finger 1;
// "all" (when present) is an all-at-once listener; "plain" (when present) has no cancelled handler.
struct FingerCase {
  const char* name;
  std::vector<std::string> listeners;
  std::vector<std::string> steps;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const FingerCase& c, std::ostream* os) { *os << c.name; }

class FingerRuleTest : public EventTest, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(FingerRuleTest, Plays) {
  const FingerCase& c = GetParam();
  auto* d = director()->getEventDispatcher();
  Node* room = child(scene(), 0);
  for (const std::string& name : c.listeners) {
    // b lies above the others and is therefore offered a finger first, which shows that declining
    // passes it on.
    Node* n = child(room, name == "b" ? 10 : 0);
    if (name == "all") {
      auto* l = EventListenerTouchAllAtOnce::create();
      // Builds a handler for each phase. Only the pointer is captured, so pass string literals,
      // which outlive the listener.
      auto record = [this](const char* what) {
        return [this, what](const std::vector<Touch*>& ts, Event*) {
          for (Touch* t : ts) log.push_back("all:" + std::string(what) + std::to_string(t->getID()));
        };
      };
      l->onTouchesBegan = record("began");
      l->onTouchesEnded = record("ended");
      d->addEventListenerWithSceneGraphPriority(l, n);
      continue;
    }
    auto* l = listen(n, name);
    // Replaces the handlers from listen with ones that add the finger's number: "a:began0".
    l->onTouchBegan = [this, name](Touch* t, Event*) {
      log.push_back(name + ":began" + std::to_string(t->getID()));
      return name != "b" || t->getID() == 1;
    };
    l->onTouchMoved = [this, name](Touch* t, Event*) { log.push_back(name + ":moved" + std::to_string(t->getID())); };
    l->onTouchEnded = [this, name](Touch* t, Event*) { log.push_back(name + ":ended" + std::to_string(t->getID())); };
    if (name == "plain") {
      // With no cancelled handler the dispatcher reports a cancel through onTouchEnded, so "c0"
      // logs "plain:ended0".
      l->onTouchCancelled = nullptr;
    } else {
      l->onTouchCancelled = [this, name](Touch* t, Event*) {
        log.push_back(name + ":cancelled" + std::to_string(t->getID()));
      };
    }
  }
  tick();
  for (const std::string& step : c.steps) {
    if (step == "freeze" || step == "thaw") {
      d->setEnabled(step == "thaw");
    } else if (step == "push") {
      director()->pushScene(Scene::create());
    } else if (step == "pop") {
      director()->popScene();
    } else {
      // One digit, so fingers 0 to 9. "m1" moves finger 1 to (10, 5); each finger keeps to its own
      // place.
      const int id = step[1] - '0';
      const Vec2 p(float(10 * id), 5);
      switch (step[0]) {
        case 'd': touchDown(id, p); break;
        case 'm': touchMove(id, p); break;
        case 'u': touchUp(id, p); break;
        default: touchCancel(id, p); break;
      }
    }
    // One frame per step: a freeze or a push is in force before the next touch is delivered.
    tick();
  }
  EXPECT_EQ(log, c.expected) << c.name;
}

// In the case with two listeners, d0 goes to b first, which declines it, and then to a, which
// claims it. At d1 a is busy and is passed over, while b claims finger 1; from there each hears
// only its own finger. In the cases where the up or cancel is lost to a freeze or a popup, nothing
// is logged for it, and the began for finger 1 proves that the listener was freed. Tests are named
// by index because the case names contain spaces and punctuation, which GoogleTest does not accept
// in a test name.
INSTANTIATE_TEST_SUITE_P(
    Dispatcher, FingerRuleTest,
    ::testing::Values(
        FingerCase{"second finger while the first is held is never offered",
                   {"a"},
                   {"d0", "d1", "m1", "m0", "u1", "u0"},
                   {"a:began0", "a:moved0", "a:ended0"}},
        FingerCase{"after the first lifts the next finger is offered",
                   {"a"},
                   {"d0", "u0", "d1", "m1", "u1"},
                   {"a:began0", "a:ended0", "a:began1", "a:moved1", "a:ended1"}},
        FingerCase{"a finger it declined leaves it free",
                   {"b"},
                   {"d0", "d1", "u1", "u0"},
                   {"b:began0", "b:began1", "b:ended1"}},
        FingerCase{"two listeners: each follows its own finger",
                   {"a", "b"},
                   {"d0", "d1", "m1", "u1", "u0"},
                   {"b:began0", "a:began0", "b:began1", "b:moved1", "b:ended1", "a:ended0"}},
        FingerCase{"all-at-once beside one-by-one gets every finger",
                   {"a", "all"},
                   {"d0", "d1", "u1", "u0"},
                   {"a:began0", "all:began0", "all:began1", "all:ended1", "a:ended0", "all:ended0"}},
        FingerCase{"cancel with a handler goes there", {"a"}, {"d0", "c0"}, {"a:began0", "a:cancelled0"}},
        FingerCase{"cancel without a handler ends like a lift",
                   {"plain"},
                   {"d0", "c0", "d1", "u1"},
                   {"plain:began0", "plain:ended0", "plain:began1", "plain:ended1"}},
        FingerCase{"a claimed touch still reaches its claimant after a freeze",
                   {"a"},
                   {"d0", "freeze", "m0", "d1", "thaw", "m0", "u0"},
                   {"a:began0", "a:moved0", "a:ended0"}},
        FingerCase{"cancel during a freeze is dropped and frees the listener",
                   {"a"},
                   {"d0", "freeze", "c0", "thaw", "d1", "u1"},
                   {"a:began0", "a:began1", "a:ended1"}},
        FingerCase{"a finger lifted under a popup frees the covered listener",
                   {"a"},
                   {"d0", "push", "u0", "pop", "d1", "u1"},
                   {"a:began0", "a:began1", "a:ended1"}}),
    [](const ::testing::TestParamInfo<FingerCase>& p) { return "Case" + std::to_string(p.index); });
