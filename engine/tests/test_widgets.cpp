// The touchable and animated drawables: menus (who takes and swallows a touch), UI buttons (the
// order of their touch events, hit rules, nesting), scroll views (jumps, even-speed scrolls,
// drags that cancel a child's press, bounce, clipping), progress timers (clamp, shapes, actions),
// the draw node's geometry, frame animation, and the grid's wave effect. With a headless GL
// context, a few pixel checks confirm clipping, grid orientation and bar drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "egl/egl_context.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/draw_node.h"
#include "qb/file_utils.h"
#include "qb/grid.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/progress_timer.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_button.h"
#include "qb/ui_scroll_view.h"
#include "test_support.h"
#include "widget_test_util.h"

namespace qb {
namespace {

using test::RecordingRenderer;
using ui::Button;
using ui::ScrollView;
using ui::Widget;
using Type = Widget::TouchEventType;

// A window-sized layer under everything that claims every touch, to see which ones get through.
class Spy : public Layer {
 public:
  // autorelease() gives the new layer's first reference to the pool, so the caller never deletes
  // it; SetUp keeps it alive by adding it to the scene.
  static Spy* create() {
    auto* s = new Spy();
    s->init();
    s->setTouchEnabled(true);
    s->autorelease();
    return s;
  }
  // Counts a touch when it begins, and only if nothing in front swallowed it first. A count of 0
  // therefore means "taken above", and 1 means "went through to the scene". Moves and ends are not
  // counted.
  bool onTouchBegan(Touch*, Event*) override {
    ++began;
    return true;
  }
  int began = 0;
};

// Base of the widget tests: a folder of plain pictures of known sizes as the asset root, an empty
// texture cache, and the spy at z-order 0. The tests that touch a widget put it, or its parent, at
// z-order 10 so that it is asked before the spy.
class WidgetTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    pictures_ = std::make_unique<test::PictureFolder>();
    // The expected boxes and widths below are worked out from these sizes, so a change here
    // changes the tests' numbers. The f1, f2 and f3 pictures are told apart by their widths of 10,
    // 20 and 30.
    pictures_->add("btn.png", 100, 50);
    pictures_->add("chip.png", 20, 20);
    pictures_->add("thumb.png", 80, 60);
    pictures_->add("bar.png", 200, 20);
    pictures_->add("f1.png", 10, 10);
    pictures_->add("f2.png", 20, 20);
    pictures_->add("f3.png", 30, 30);
    FileUtils::getInstance()->setAssetRoot(pictures_->dir());
    // The cache is shared by the whole process. Clearing it makes this test load its own files
    // instead of finding an earlier test's textures under the same names.
    TextureCache::getInstance()->removeAllTextures();
    spy_ = Spy::create();
    scene()->addChild(spy_, 0);
  }
  // Takes things down from the user to the used: first the scene, then the textures, then the
  // asset root, and last the pictures, when nothing names their folder any more.
  void TearDown() override {
    EngineTest::TearDown();
    TextureCache::getInstance()->removeAllTextures();
    FileUtils::getInstance()->setAssetRoot("");
    pictures_.reset();
  }
  // down, move and up send one event of touch 0 and then run a tick, so a press, a drag and a
  // release fall into separate frames.
  void down(Vec2 p) {
    touchDown(0, p);
    tick();
  }
  void move(Vec2 p) {
    touchMove(0, p);
    tick();
  }
  void up(Vec2 p) {
    touchUp(0, p);
    tick();
  }
  // Records a widget's touch events in order.
  std::vector<Type>* record(Widget* w) {
    // The list is owned jointly by the listener and by recorded_, so the raw pointer returned here
    // stays valid for the whole test even if the widget is removed and destroyed earlier.
    auto events = std::make_shared<std::vector<Type>>();
    recorded_.push_back(events);
    w->addTouchEventListener([events](Ref*, Type t) { events->push_back(t); });
    return events.get();
  }

  std::unique_ptr<test::PictureFolder> pictures_;
  std::vector<std::shared_ptr<std::vector<Type>>> recorded_;
  Spy* spy_ = nullptr;
};

using Events = std::vector<Type>;

// --- menus ------------------------------------------------------------------------------------

class MenuTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    holder_ = Node::create();
    scene()->addChild(holder_, 10);
    // The lambda captures this and reads item_ when it runs, not when it is made. That is why it
    // may name item_ although the assignment happens after create() returns.
    item_ = MenuItemImage::create("btn.png", "btn.png", [this](Ref* sender) {
      ++activations_;
      EXPECT_EQ(sender, item_);
    });
    menu_ = Menu::create(item_, nullptr);
    // With the menu at the origin, and the holder left where it was created, the item's position
    // can be read directly as a screen position.
    menu_->setPosition(Vec2::ZERO);
    item_->setPosition(Vec2(200, 200));  // box (150, 175)-(250, 225)
    holder_->addChild(menu_);
  }
  Node* holder_ = nullptr;
  Menu* menu_ = nullptr;
  MenuItemImage* item_ = nullptr;
  int activations_ = 0;
};

struct MenuHitCase {
  // Becomes the last part of the test's name, so gtest needs it unique within the suite and made
  // of letters, digits or underscores.
  const char* name;
  // A plain function pointer: the setups cannot capture anything and get the nodes they change as
  // arguments. They run after SetUp and before the tap.
  void (*setup)(Node* holder, Menu* menu, MenuItemImage* item);
  bool takesTouch;  // claimed and swallowed by the menu
  bool activates;
};

class MenuHit : public MenuTest, public ::testing::WithParamInterface<MenuHitCase> {};

TEST_P(MenuHit, TakesTheTouchOnlyWhenAnEnabledVisibleItemIsHit) {
  GetParam().setup(holder_, menu_, item_);
  // 10 points inside the right edge and 5 inside the top edge of the item's box. The point is off
  // the item's centre, so an item shrunk to scale 0 at (200, 200) does not lie under it.
  tap(Vec2(240, 220));
  EXPECT_EQ(spy_->began, GetParam().takesTouch ? 0 : 1);
  EXPECT_EQ(activations_, GetParam().activates ? 1 : 0);
}

// Taking and activating differ in one case: an item without a callback still swallows the touch. A
// scale of 0 flattens the box to a point or a line and leaves a transform with no inverse, so
// those cases make sure such a box never counts as hit, whichever node on the path carries the
// scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuHit,
    ::testing::Values(
        MenuHitCase{"Plain", [](Node*, Menu*, MenuItemImage*) {}, true, true},
        MenuHitCase{"ItemInvisible", [](Node*, Menu*, MenuItemImage* i) { i->setVisible(false); }, false, false},
        MenuHitCase{"MenuInvisible", [](Node*, Menu* m, MenuItemImage*) { m->setVisible(false); }, false, false},
        MenuHitCase{"ItemAtScaleZero", [](Node*, Menu*, MenuItemImage* i) { i->setScale(0); }, false, false},
        MenuHitCase{"ItemFlatInY", [](Node*, Menu*, MenuItemImage* i) { i->setScaleY(0); }, false, false},
        MenuHitCase{"MenuAtScaleZero", [](Node*, Menu* m, MenuItemImage*) { m->setScale(0); }, false, false},
        MenuHitCase{"GrandparentAtScaleZero", [](Node* h, Menu*, MenuItemImage*) { h->setScale(0); }, false, false},
        MenuHitCase{"GrandparentInvisible", [](Node* h, Menu*, MenuItemImage*) { h->setVisible(false); }, false, false},
        MenuHitCase{"MenuDisabled", [](Node*, Menu* m, MenuItemImage*) { m->setEnabled(false); }, false, false},
        MenuHitCase{"ItemDisabled", [](Node*, Menu*, MenuItemImage* i) { i->setEnabled(false); }, false, false},
        MenuHitCase{"NoCallbackStillTakesTheTouch", [](Node*, Menu*, MenuItemImage* i) { i->setCallback(nullptr); },
                    true, false},
        MenuHitCase{"MovedAway", [](Node*, Menu*, MenuItemImage* i) { i->setPosition(Vec2(600, 600)); }, false, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(MenuTest, HitBoxFollowsEveryAncestorsTransform) {
  holder_->setScale(2);  // the item's box becomes (300, 350)-(500, 450) on screen
  tap(Vec2(495, 445));
  EXPECT_EQ(activations_, 1);
  tap(Vec2(240, 220));  // inside the unscaled box only
  EXPECT_EQ(activations_, 1);
  // The one touch that got through is the second tap; the first was swallowed by the enlarged
  // item.
  EXPECT_EQ(spy_->began, 1);
}

// Two mirrored touches: one begins on the item and ends off it, the other begins off it and ends
// on it. Neither may activate, so both the begin and the end must be on the item. Ownership is
// settled at the begin, which the spy's count shows: 0 after the first, 1 after the second.
TEST_F(MenuTest, ActivatesOnlyWhenTheTouchEndsOnTheItem) {
  down(Vec2(200, 200));
  EXPECT_TRUE(item_->isSelected());
  move(Vec2(600, 600));
  EXPECT_FALSE(item_->isSelected());
  up(Vec2(600, 600));
  EXPECT_EQ(activations_, 0);
  EXPECT_EQ(spy_->began, 0);  // still the menu's touch
  down(Vec2(600, 600));       // begins off the item: not the menu's
  move(Vec2(200, 200));
  up(Vec2(200, 200));
  EXPECT_EQ(activations_, 0);
  EXPECT_EQ(spy_->began, 1);
}

TEST_F(MenuTest, SelectedImageShowsWhilePressedAndTheNormalImageCanBeReplaced) {
  auto* item = MenuItemImage::create("btn.png", "chip.png");
  item->setPosition(Vec2(500, 500));
  menu_->addChild(item);
  // The item's size comes from the normal image, 100 x 50, and not from the 20 x 20 selected one.
  EXPECT_EQ(item->getContentSize(), Size(100, 50));
  down(Vec2(500, 500));
  EXPECT_TRUE(item->getSelectedImage()->isVisible());
  EXPECT_FALSE(item->getNormalImage()->isVisible());
  up(Vec2(500, 500));
  EXPECT_FALSE(item->getSelectedImage()->isVisible());
  EXPECT_TRUE(item->getNormalImage()->isVisible());
  // A part of another picture as the normal image: the item takes its size; selected stays.
  Node* selected = item->getSelectedImage();
  item->setNormalImageFile("thumb.png", Rect(0, 0, 40, 30));
  EXPECT_EQ(item->getContentSize(), Size(40, 30));
  EXPECT_EQ(item->getSelectedImage(), selected);
  // The texture is that of the whole file; the 40 x 30 part shows only in the item's size. The
  // cast relies on the normal image being a Sprite, as it is when made from a file.
  EXPECT_EQ(static_cast<Sprite*>(item->getNormalImage())->getTexture()->getName(), "thumb.png");
}

TEST_F(MenuTest, ATouchWhoseEndAFreezeDroppedDoesNotBlockTheNextOne) {
  down(Vec2(200, 200));
  // While the dispatcher is off the release is lost, so the menu still holds a touch that has no
  // end. The following tap reuses touch id 0 and must be accepted as a new touch, with one
  // activation in total: the lost release must not be made up for.
  director()->getEventDispatcher()->setEnabled(false);
  up(Vec2(200, 200));  // dropped
  director()->getEventDispatcher()->setEnabled(true);
  EXPECT_EQ(activations_, 0);
  tap(Vec2(200, 200));
  EXPECT_EQ(activations_, 1);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
  // The menu is removed while it is still handling the touch that ended on its item. Afterwards
  // the test looks at holder_ alone, because the menu and the item may already be destroyed.
  item_->setCallback([this](Ref*) { menu_->removeFromParent(); });
  tap(Vec2(200, 200));
  tick();
  EXPECT_EQ(holder_->getChildrenCount(), 0u);
}

// --- buttons ----------------------------------------------------------------------------------

class ButtonTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    parent_ = Node::create();
    scene()->addChild(parent_, 10);
    button_ = Button::create("btn.png");
    button_->setPosition(Vec2(300, 300));  // box (250, 275)-(350, 325)
    parent_->addChild(button_);
    events_ = record(button_);
  }
  Node* parent_ = nullptr;
  Button* button_ = nullptr;
  std::vector<Type>* events_ = nullptr;
};

struct PressCase {
  const char* name;
  std::vector<std::pair<TouchPhase, Vec2>> touch;
  Events want;
};

class ButtonPress : public ButtonTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPress, EndedOnlyWhenThePressEndsOnTheButton) {
  for (const auto& [phase, p] : GetParam().touch) {
    // The phase is queued directly because down, move and up have no way to send Cancelled. The
    // tick after each event keeps the events in separate frames.
    director()->queueTouch(phase, 0, p);
    tick();
  }
  EXPECT_EQ(*events_, GetParam().want);
  EXPECT_EQ(spy_->began, 0);  // swallowed
}

// kOnEdge is the top-right corner of the button's box (250, 275)-(350, 325), so the hit test has
// to include its upper limits. kOff is 150 to the right of the box.
const Vec2 kOn(300, 300), kOnEdge(350, 325), kOff(500, 300);
// A press that began closes with exactly one ENDED or CANCELED. Moves are reported even while the
// finger is off the button, and leaving it does not settle the outcome: DraggedOffAndBack ends
// with ENDED because only the place of the release decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonPress,
    ::testing::Values(
        PressCase{"Tap", {{TouchPhase::Began, kOn}, {TouchPhase::Ended, kOn}}, {Type::BEGAN, Type::ENDED}},
        PressCase{
            "TapOnTheEdge", {{TouchPhase::Began, kOnEdge}, {TouchPhase::Ended, kOnEdge}}, {Type::BEGAN, Type::ENDED}},
        PressCase{"DraggedOff",
                  {{TouchPhase::Began, kOn}, {TouchPhase::Moved, kOff}, {TouchPhase::Ended, kOff}},
                  {Type::BEGAN, Type::MOVED, Type::CANCELED}},
        PressCase{
            "DraggedOffAndBack",
            {{TouchPhase::Began, kOn}, {TouchPhase::Moved, kOff}, {TouchPhase::Moved, kOn}, {TouchPhase::Ended, kOn}},
            {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}},
        PressCase{
            "Cancelled", {{TouchPhase::Began, kOn}, {TouchPhase::Cancelled, kOn}}, {Type::BEGAN, Type::CANCELED}}),
    [](const auto& tp) { return std::string(tp.param.name); });

struct ButtonHitCase {
  const char* name;
  void (*setup)(Node* parent, Button* button);
  bool hit;
};

class ButtonHit : public ButtonTest, public ::testing::WithParamInterface<ButtonHitCase> {};

TEST_P(ButtonHit, HittableOnlyWhenEnabledShownAndSized) {
  GetParam().setup(parent_, button_);
  // The centre of the untouched box, so a miss can come only from what the setup changed.
  tap(kOn);
  EXPECT_EQ(*events_, GetParam().hit ? (Events{Type::BEGAN, Type::ENDED}) : Events{});
  EXPECT_EQ(spy_->began, GetParam().hit ? 0 : 1);  // a touch it does not take goes on
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonHit,
    ::testing::Values(ButtonHitCase{"Plain", [](Node*, Button*) {}, true},
                      ButtonHitCase{"Disabled", [](Node*, Button* b) { b->setEnabled(false); }, false},
                      ButtonHitCase{"TouchOff", [](Node*, Button* b) { b->setTouchEnabled(false); }, false},
                      ButtonHitCase{"Invisible", [](Node*, Button* b) { b->setVisible(false); }, false},
                      ButtonHitCase{"AtScaleZero", [](Node*, Button* b) { b->setScale(0); }, false},
                      ButtonHitCase{"ParentInvisible", [](Node* p, Button*) { p->setVisible(false); }, false},
                      ButtonHitCase{"ParentAtScaleZero", [](Node* p, Button*) { p->setScale(0); }, false},
                      ButtonHitCase{"ParentScaledDown",
                                    [](Node* p, Button*) {
                                      p->setScale(0.5f);  // the box shrinks to (125, 137.5)-(175, 162.5)
                                    },
                                    false}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ButtonTest, ChildButtonTakesItsOwnTapsAndTheParentTheRest) {
  Button* chip = Button::create("chip.png");
  chip->setPosition(Vec2(50, 25));  // the centre of the parent button: (300, 300) on screen
  button_->addChild(chip);
  Events* chipEvents = record(chip);
  tap(Vec2(300, 300));
  EXPECT_EQ(*chipEvents, (Events{Type::BEGAN, Type::ENDED}));
  EXPECT_TRUE(events_->empty());
  // The chip covers (290, 290)-(310, 310), so this point lies on the parent button alone. The
  // chip's list must still hold just the two events of the first tap.
  tap(Vec2(260, 300));
  EXPECT_EQ(*chipEvents, (Events{Type::BEGAN, Type::ENDED}));
  EXPECT_EQ(*events_, (Events{Type::BEGAN, Type::ENDED}));
  EXPECT_EQ(spy_->began, 0);
}

TEST_F(ButtonTest, DisablingDuringAPressCancelsIt) {
  down(kOn);
  button_->setEnabled(false);
  up(kOn);
  // The list is read after the release, so the test does not care whether CANCELED comes with
  // setEnabled or with the release. It does care that there is one CANCELED and no ENDED.
  EXPECT_EQ(*events_, (Events{Type::BEGAN, Type::CANCELED}));
}

TEST_F(ButtonTest, APressWhoseEndAFreezeDroppedDoesNotBlockTheNextOne) {
  down(kOn);
  director()->getEventDispatcher()->setEnabled(false);
  up(kOn);  // dropped
  director()->getEventDispatcher()->setEnabled(true);
  tap(kOn);
  // The press whose end was lost is closed with CANCELED before the new BEGAN, so a listener that
  // pairs begins with ends stays balanced.
  EXPECT_EQ(*events_, (Events{Type::BEGAN, Type::CANCELED, Type::BEGAN, Type::ENDED}));
}

TEST_F(ButtonTest, AChildThatDoesNotSwallowStillHasItsPressCancelledByAScroll) {
  ScrollView* s = ScrollView::create();
  s->setDirection(ScrollView::Direction::HORIZONTAL);
  s->setContentSize(Size(400, 100));
  s->setInnerContainerSize(Size(1000, 100));
  s->setPosition(Vec2(100, 100));
  // Without inertia the strip stays where the finger left it, which the exact -50 below depends
  // on.
  s->setInertiaScrollEnabled(false);
  scene()->addChild(s, 10);
  Button* b = Button::create("btn.png");
  b->setSwallowTouches(false);
  b->setPosition(Vec2(150, 50));  // (250, 150) on screen
  s->addChild(b);
  Events* ev = record(b);
  down(Vec2(250, 150));
  move(Vec2(200, 150));
  up(Vec2(200, 150));
  EXPECT_EQ(*ev, (Events{Type::BEGAN, Type::CANCELED}));
  EXPECT_NEAR(s->getInnerContainerPosition().x, -50, 1e-3);
  // Neither the button nor the view swallows, so the touch also reaches the spy. With a swallowing
  // button the count is 0, as in DragThatScrollsCancelsTheChildButtonsPress.
  EXPECT_EQ(spy_->began, 1);
}

TEST_F(ButtonTest, TheEndedCallbackMayRemoveTheButton) {
  int clicks = 0;
  // BEGAN also comes through here, so other types return early and the removal happens once,
  // inside the dispatch of ENDED. After that the button may be gone, and the checks use clicks and
  // parent_ only.
  button_->addTouchEventListener([&](Ref* sender, Type t) {
    if (t != Type::ENDED) return;
    ++clicks;
    static_cast<Node*>(sender)->removeFromParent();
  });
  tap(kOn);
  tick();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(parent_->getChildrenCount(), 0u);
}

TEST_F(ButtonTest, PressedZoomScalesThePictureNotTheNode) {
  button_->setPressedActionEnabled(true);
  button_->setZoomScale(0.1f);
  // Measures what is really drawn: it visits the button into a recorder and takes the spread of
  // the x coordinates of its vertices. The node's own scale is checked apart from this, so a zoom
  // applied to the node instead of the picture would be noticed.
  auto drawnWidth = [&] {
    RecordingRenderer rec;
    button_->visit(rec, parent_->getNodeToWorldTransform());
    EXPECT_EQ(rec.draws.size(), 1u);
    float lo = 1e9f, hi = -1e9f;
    for (const Vertex& v : rec.draws.at(0).verts) {
      lo = std::min(lo, v.x);
      hi = std::max(hi, v.x);
    }
    return hi - lo;
  };
  EXPECT_FLOAT_EQ(drawnWidth(), 100);
  down(kOn);
  EXPECT_TRUE(button_->isHighlighted());
  // A zoom scale of 0.1 is added to 1: 100 * 1.1 = 110.
  EXPECT_FLOAT_EQ(drawnWidth(), 110);
  EXPECT_FLOAT_EQ(button_->getScale(), 1);
  up(kOn);
  EXPECT_FLOAT_EQ(drawnWidth(), 100);
}

// --- scroll views -----------------------------------------------------------------------------

class ScrollTest : public WidgetTest {
 protected:
  // A horizontal strip 400 x 100 at (100, 100), ten items of 100 wide.
  ScrollView* strip(ScrollView::Direction d = ScrollView::Direction::HORIZONTAL) {
    ScrollView* s = ScrollView::create();
    s->setDirection(d);
    s->setContentSize(Size(400, 100));
    // The inner container is longer than the view along the scroll direction only. Its position
    // therefore runs from 400 - 1000 = -600 to 0 in x, or from 100 - 1000 = -900 to 0 in y; the
    // expected positions below follow from these ranges.
    s->setInnerContainerSize(d == ScrollView::Direction::HORIZONTAL ? Size(1000, 100) : Size(400, 1000));
    s->setPosition(Vec2(100, 100));
    s->setScrollBarOpacity(0);
    scene()->addChild(s, 10);
    return s;
  }
};

struct JumpCase {
  const char* name;
  ScrollView::Direction dir;
  void (ScrollView::*jump)();
  Vec2 want;
};

class ScrollJump : public ScrollTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(ScrollJump, JumpsToAnEndAtOnce) {
  ScrollView* s = strip(GetParam().dir);
  (s->*GetParam().jump)();
  EXPECT_EQ(s->getInnerContainerPosition(), GetParam().want);
  tick(30);  // and stays there
  EXPECT_EQ(s->getInnerContainerPosition(), GetParam().want);
}

using D = ScrollView::Direction;
// The far right is x = -600, since the container moves left to show its right end. With y pointing
// up the signs look reversed for a vertical view: the bottom is at 0, and the top shows when the
// container is pushed down to -900.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollJump,
                         ::testing::Values(JumpCase{"Right", D::HORIZONTAL, &ScrollView::jumpToRight, Vec2(-600, 0)},
                                           JumpCase{"Left", D::HORIZONTAL, &ScrollView::jumpToLeft, Vec2(0, 0)},
                                           JumpCase{"Bottom", D::VERTICAL, &ScrollView::jumpToBottom, Vec2(0, 0)},
                                           JumpCase{"Top", D::VERTICAL, &ScrollView::jumpToTop, Vec2(0, -900)}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ScrollTest, StartsAtTheTopOrTheLeftAndKeepsTheTopOnResize) {
  ScrollView* v = strip(D::VERTICAL);
  EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -900));
  v->setInnerContainerSize(Size(400, 2000));
  // 100 - 2000 = -1900. Keeping the bottom edge in place instead would have left y at -900 and
  // shown the middle of the longer content.
  EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -1900));
  v->setInnerContainerSize(Size(50, 50));  // never smaller than the view
  EXPECT_EQ(v->getInnerContainerSize(), Size(400, 100));
  EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
  EXPECT_EQ(strip()->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollTest, TimedScrollMovesAtEvenSpeedAndEndsExactly) {
  ScrollView* s = strip();
  s->jumpToRight();
  s->scrollToLeft(1.0f, false);
  std::vector<float> xs;
  // 60 ticks of 1/60 s are the whole second, so the 600 points are covered in steps of 10, and
  // xs[29], after 30 ticks, is -300.
  for (int i = 0; i < 60; ++i) {
    tick();
    xs.push_back(s->getInnerContainerPosition().x);
  }
  EXPECT_NEAR(xs[29], -300, 0.01);  // half the way at half the time
  // The last step is left out because it lands on the end itself; the next line checks that
  // exactly, while the steps before it may carry rounding.
  for (size_t i = 1; i + 1 < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 10, 0.01) << i;
  EXPECT_EQ(xs.back(), 0);
  EXPECT_FALSE(s->isAutoScrolling());
}

TEST_F(ScrollTest, AttenuatedScrollSlowsDownButEndsOnTime) {
  ScrollView* s = strip();
  s->jumpToRight();
  s->scrollToLeft(1.0f, true);
  tick(30);
  // At even speed x would be -300 here. Being above -200 means that more than 400 of the 600
  // points are done in half the time.
  EXPECT_GT(s->getInnerContainerPosition().x, -300 + 100);  // well past half way
  tick(30);
  EXPECT_EQ(s->getInnerContainerPosition().x, 0);
}

TEST_F(ScrollTest, DragThatScrollsCancelsTheChildButtonsPress) {
  ScrollView* s = strip();
  Button* b = Button::create("btn.png");
  b->setPosition(Vec2(150, 50));  // (250, 150) on screen
  s->addChild(b);
  // addChild on the view puts the child into the inner container, so a child's position is
  // relative to the content and moves with it.
  EXPECT_EQ(b->getParent(), s->getInnerContainer());
  Events* ev = record(b);
  s->setInertiaScrollEnabled(false);
  down(Vec2(250, 150));
  // A move of 20 is already past the threshold: the button gets CANCELED and no MOVED. The
  // distance covered before the threshold is not lost, as the strip ends at 150 - 250 = -100.
  move(Vec2(230, 150));
  move(Vec2(150, 150));
  up(Vec2(150, 150));
  EXPECT_EQ(*ev, (Events{Type::BEGAN, Type::CANCELED}));
  EXPECT_NEAR(s->getInnerContainerPosition().x, -100, 1e-3);
  EXPECT_EQ(spy_->began, 0);

  // A tap, or a jitter below the threshold, still clicks.
  ev->clear();
  // The strip has moved by -100, so the button's centre is now at (150, 150) on screen. Asking the
  // button for the point keeps the test right whatever the scroll position is.
  const Vec2 at = b->convertToWorldSpace(Vec2(50, 25));
  tap(at);
  down(at);
  move(at + Vec2(3, 2));
  up(at + Vec2(3, 2));
  EXPECT_EQ(*ev, (Events{Type::BEGAN, Type::ENDED, Type::BEGAN, Type::MOVED, Type::ENDED}));
}

TEST_F(ScrollTest, DragAcrossTheDirectionDoesNotScroll) {
  ScrollView* s = strip();
  Button* b = Button::create("btn.png");
  b->setPosition(Vec2(150, 50));
  s->addChild(b);
  Events* ev = record(b);
  down(Vec2(250, 150));
  // 20 points would start a scroll along x, but this strip scrolls horizontally. The finger is
  // still inside the button's box (200, 125)-(300, 175), hence ENDED.
  move(Vec2(250, 170));
  up(Vec2(250, 170));
  EXPECT_EQ(*ev, (Events{Type::BEGAN, Type::MOVED, Type::ENDED}));
  EXPECT_EQ(s->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollTest, DragOnTheViewScrollsWithoutSwallowing) {
  ScrollView* s = strip();
  s->setInertiaScrollEnabled(false);
  down(Vec2(450, 150));
  move(Vec2(400, 150));
  move(Vec2(300, 150));
  up(Vec2(300, 150));
  EXPECT_NEAR(s->getInnerContainerPosition().x, -150, 1e-3);
  EXPECT_EQ(spy_->began, 1);  // the scene's own handlers still see it
  // Without bounce it stops at the end.
  down(Vec2(110, 150));
  // 380 to the right from -150 would put the strip at 230; without bounce it is held at 0.
  move(Vec2(490, 150));
  up(Vec2(490, 150));
  EXPECT_EQ(s->getInnerContainerPosition().x, 0);
  // Touch off: the view ignores drags.
  s->setTouchEnabled(false);
  // The same leftward drag would move the strip to -150 if it were taken, so a position of 0 shows
  // that it was ignored.
  down(Vec2(450, 150));
  move(Vec2(300, 150));
  up(Vec2(300, 150));
  EXPECT_EQ(s->getInnerContainerPosition().x, 0);
}

TEST_F(ScrollTest, ADragWhoseEndAFreezeDroppedDoesNotBlockTheNextOne) {
  ScrollView* s = strip();
  s->setInertiaScrollEnabled(false);
  down(Vec2(450, 150));
  move(Vec2(400, 150));
  director()->getEventDispatcher()->setEnabled(false);
  up(Vec2(400, 150));  // dropped
  director()->getEventDispatcher()->setEnabled(true);
  down(Vec2(450, 150));
  move(Vec2(350, 150));
  up(Vec2(350, 150));
  // -50 from the drag that lost its end plus -100 from the new one. The second drag is measured
  // from its own begin, not from where the first finger was last seen.
  EXPECT_NEAR(s->getInnerContainerPosition().x, -150, 1e-3);
}

TEST_F(ScrollTest, BouncePullsAtHalfSpeedAndSpringsBack) {
  ScrollView* s = strip();
  s->setBounceEnabled(true);
  down(Vec2(200, 150));
  move(Vec2(220, 150));  // past the threshold: the drag starts here with 20
  move(Vec2(300, 150));
  EXPECT_NEAR(s->getInnerContainerPosition().x, 50, 1e-3);  // 100 beyond the end, pulled at half
  up(Vec2(300, 150));
  // The way back must be over within 0.4 s and land on 0 exactly, not just near it.
  advance(0.4);
  EXPECT_EQ(s->getInnerContainerPosition().x, 0);
}

TEST_F(ScrollTest, FlickCoastsOnWithinTheEnds) {
  ScrollView* s = strip();
  down(Vec2(450, 150));
  // Five moves of 20, one per tick, so the finger is still moving fast when it lets go. This speed
  // is what the strip coasts on with.
  for (int i = 1; i <= 5; ++i) move(Vec2(450 - 20.0f * i, 150));
  up(Vec2(350, 150));
  const float released = s->getInnerContainerPosition().x;
  advance(1.0);
  const float later = s->getInnerContainerPosition().x;
  EXPECT_LT(later, released - 20);  // kept moving left
  EXPECT_GE(later, -600);
  advance(3.0);
  const float settled = s->getInnerContainerPosition().x;
  advance(0.5);
  // Two readings half a second apart are compared for equality, so a coast that only creeps
  // towards its end would fail.
  EXPECT_EQ(s->getInnerContainerPosition().x, settled);  // it comes to rest
  // The same flick with inertia off: the strip must not move at all after the release, wherever
  // the first flick left it.
  s->setInertiaScrollEnabled(false);
  down(Vec2(450, 150));
  for (int i = 1; i <= 5; ++i) move(Vec2(450 - 20.0f * i, 150));
  up(Vec2(350, 150));
  const float released2 = s->getInnerContainerPosition().x;
  advance(0.5);
  EXPECT_EQ(s->getInnerContainerPosition().x, released2);
}

TEST_F(ScrollTest, ChildrenOutsideTheViewCannotBeHit) {
  ScrollView* s = strip();
  Button* b = Button::create("btn.png");
  b->setPosition(Vec2(650, 50));  // (750, 150) on screen: right of the view
  s->addChild(b);
  Events* ev = record(b);
  tap(Vec2(750, 150));
  EXPECT_TRUE(ev->empty());
  // 750 - 400 = 350, which is within the view's 100 to 500. The button itself is unchanged, so the
  // first tap can have missed only because the view limits its children's hits.
  s->setInnerContainerPosition(Vec2(-400, 0));  // now at (350, 150)
  tap(Vec2(350, 150));
  EXPECT_EQ(*ev, (Events{Type::BEGAN, Type::ENDED}));
}

TEST_F(ScrollTest, DrawsItsChildrenInsideAClip) {
  ScrollView* s = strip();
  s->addChild(Sprite::create("btn.png"));
  RecordingRenderer rec;
  s->visit(rec, Affine::identity());
  // The recorder lists the changes of stencil mode in order: the mask is written, the children are
  // tested against it, then the test is turned off. Without the last step whatever is drawn after
  // the view would be clipped as well.
  EXPECT_EQ(rec.stencil, (std::vector<StencilMode>{StencilMode::Write, StencilMode::Test, StencilMode::Off}));
  s->setClippingEnabled(false);
  rec.stencil.clear();
  s->visit(rec, Affine::identity());
  EXPECT_TRUE(rec.stencil.empty());
}

// --- progress timers --------------------------------------------------------------------------

float shapeArea(const std::vector<Vec2>& fan) {
  // A fan: centre first, then the rim in order.
  float a = 0;
  // Adds up the triangles between the centre and two neighbouring rim points, each half a cross
  // product. The absolute value makes it work for either direction of the rim. Writing i + 1 <
  // size() instead of i < size() - 1 keeps an empty fan from wrapping the unsigned size; it gives
  // 0.
  for (size_t i = 1; i + 1 < fan.size(); ++i) {
    const Vec2 u = fan[i] - fan[0], v = fan[i + 1] - fan[0];
    a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
  }
  return a;
}

TEST_F(WidgetTest, ProgressPercentageIsClamped) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));
  // NaN needs care of its own: it compares false with both limits, so a bare clamp would let it
  // through. The test wants 0 for it, while the infinities go to the nearer limit.
  const std::pair<float, float> cases[] = {
      {-5, 0}, {0, 0}, {42.5f, 42.5f}, {100, 100}, {150, 100}, {std::nanf(""), 0}, {INFINITY, 100}, {-INFINITY, 0}};
  for (const auto& [in, want] : cases) {
    p->setPercentage(in);
    EXPECT_EQ(p->getPercentage(), want) << in;
  }
  EXPECT_EQ(p->getContentSize(), Size(200, 20));
}

TEST_F(WidgetTest, ProgressToLandsExactlyOnItsTarget) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));
  scene()->addChild(p);
  p->runAction(ProgressTo::create(4.0, 100));
  advance(2.0);
  EXPECT_NEAR(p->getPercentage(), 50, 0.5);
  advance(2.0);
  EXPECT_EQ(p->getPercentage(), 100.0f);
  EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
  // Over no time at all, in the next tick; a target beyond 100 lands on 100.
  p->setPercentage(10);
  p->runAction(ProgressTo::create(0, 250));
  tick();
  EXPECT_EQ(p->getPercentage(), 100.0f);
  // From-to, repeated, ends on its target each pass.
  p->runAction(Repeat::create(ProgressFromTo::create(0.3, 20, 70), 2));
  // Half of the first 0.3 s pass gives 20 + 50 / 2 = 45. Another 0.3 s reaches the middle of the
  // second pass, near 45 again, where an action that had not started over would stand at 70.
  advance(0.15);
  EXPECT_NEAR(p->getPercentage(), 45, 1);
  advance(0.3);
  EXPECT_LT(p->getPercentage(), 50.0f);  // the second pass started over from 20
  advance(0.15);
  // One tick to spare, since added-up frame times need not reach the full 0.6 s exactly.
  tick();
  EXPECT_EQ(p->getPercentage(), 70.0f);
}

struct BarCase {
  const char* name;
  // The midpoint is the place the bar grows from, and the rate says which axes grow: 1 follows the
  // percentage, 0 keeps the axis full, and then the midpoint has no effect on it. For example
  // midpoint y 1, rate y 1 and 40 percent leave a strip 0.4 high hanging from the top, so it
  // starts at y = 0.6.
  Vec2 midpoint, rate;
  float percent;
  Rect want;  // unit square
};

class ProgressBar : public WidgetTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ProgressBar, ShowsThePartGrowingFromTheMidpoint) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));
  p->setType(ProgressTimer::Type::BAR);
  p->setMidpoint(GetParam().midpoint);
  p->setBarChangeRate(GetParam().rate);
  p->setPercentage(GetParam().percent);
  const std::vector<Vec2> s = p->visibleShape();
  ASSERT_EQ(s.size(), 4u);
  const Rect& w = GetParam().want;
  // For a bar, point 0 is the lower-left corner and point 3 the upper-right one; these two
  // opposite corners fix the rectangle.
  EXPECT_NEAR(s[0].x, w.getMinX(), 1e-6);
  EXPECT_NEAR(s[0].y, w.getMinY(), 1e-6);
  EXPECT_NEAR(s[3].x, w.getMaxX(), 1e-6);
  EXPECT_NEAR(s[3].y, w.getMaxY(), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressBar,
                         ::testing::Values(BarCase{"FromTheLeft", {0, 0}, {1, 0}, 25, Rect(0, 0, 0.25f, 1)},
                                           BarCase{"FromTheRight", {1, 0}, {1, 0}, 25, Rect(0.75f, 0, 0.25f, 1)},
                                           BarCase{"UpFromTheBottom", {0.5f, 0}, {0, 1}, 50, Rect(0, 0, 1, 0.5f)},
                                           BarCase{"DownFromTheTop", {0, 1}, {0, 1}, 40, Rect(0, 0.6f, 1, 0.4f)},
                                           BarCase{
                                               "OutFromTheCentre", {0.5f, 0.5f}, {1, 0}, 50, Rect(0.25f, 0, 0.5f, 1)},
                                           BarCase{"Full", {0, 0}, {1, 0}, 100, Rect(0, 0, 1, 1)}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(WidgetTest, RadialSweepsClockwiseFromTwelve) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("thumb.png"));
  p->setType(ProgressTimer::Type::RADIAL);
  p->setPercentage(0);
  EXPECT_TRUE(p->visibleShape().empty());
  // Steps of 12.5 percent, because at those the hand points at a corner or at the middle of a side
  // and the unit square falls into eight equal triangles of 0.125. Between them the area is not
  // proportional to the angle, so a value such as 20 would not fit this check.
  for (float pc : {12.5f, 25.0f, 37.5f, 50.0f, 62.5f, 75.0f, 100.0f}) {
    p->setPercentage(pc);
    EXPECT_NEAR(shapeArea(p->visibleShape()), pc / 100, 1e-5) << pc;
  }
  p->setPercentage(25);
  std::vector<Vec2> s = p->visibleShape();
  ASSERT_EQ(s.size(), 4u);  // centre, twelve o'clock, top-right corner, three o'clock
  EXPECT_EQ(s[1], Vec2(0.5f, 1));
  EXPECT_EQ(s[2], Vec2(1, 1));
  EXPECT_NEAR(s[3].x, 1, 1e-6);
  EXPECT_NEAR(s[3].y, 0.5f, 1e-6);
  p->setReverseDirection(true);  // counter-clockwise: the top-left quarter
  s = p->visibleShape();
  EXPECT_EQ(s[2], Vec2(0, 1));
  EXPECT_NEAR(s[3].x, 0, 1e-6);
}

TEST_F(WidgetTest, ProgressTimerDrawsWithItsOpacityOverItsBox) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));
  p->setType(ProgressTimer::Type::BAR);
  p->setMidpoint(Vec2(0, 0));
  p->setBarChangeRate(Vec2(1, 0));
  p->setPercentage(50);
  p->setPosition(Vec2(300, 100));  // box (200, 90)-(400, 110)
  p->setOpacity(100);
  EXPECT_EQ(p->getBoundingBox(), Rect(200, 90, 200, 20));
  RecordingRenderer rec;
  p->visit(rec, Affine::identity());
  ASSERT_EQ(rec.draws.size(), 1u);
  float lo = 1e9f, hi = -1e9f;
  for (const Vertex& v : rec.draws[0].verts) {
    lo = std::min(lo, v.x);
    hi = std::max(hi, v.x);
    EXPECT_EQ(v.color.a, 100);
    // The picture is cut, not squeezed: at x = 300 u is 0.5, where a squeezed picture would have
    // reached 1.
    EXPECT_NEAR(v.u, (v.x - 200) / 200, 1e-5);  // the left half of the picture
  }
  EXPECT_FLOAT_EQ(lo, 200);
  EXPECT_FLOAT_EQ(hi, 300);
}

// --- draw node --------------------------------------------------------------------------------

bool inTriangle(Vec2 p, const Vec2 t[3]) {
  // The sign of a cross product tells on which side of an edge p lies. Only a mix of signs puts p
  // outside, so the corners may run in either direction. The tolerance counts a point on an edge
  // as inside and hides no gap between triangles that share one.
  auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  const float d1 = cross(t[0], t[1], p), d2 = cross(t[1], t[2], p), d3 = cross(t[2], t[0], p);
  const bool neg = d1 < -1e-4f || d2 < -1e-4f || d3<-1e-4f, pos = d1> 1e-4f || d2 > 1e-4f || d3 > 1e-4f;
  return !(neg && pos);
}

bool covered(const DrawNode* d, Vec2 p) {
  for (const auto& t : d->getTriangles())
    if (inTriangle(p, t.p)) return true;
  return false;
}

// Projects p onto the line through a and b, with t = 0 at a and 1 at b. Clamping t makes the
// distance beyond an end that to the end itself, which gives the round capsule. The two ends must
// differ, as their squared distance is a divisor.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / ab.lengthSquared(), 0.0f, 1.0f);
  return (p - (a + ab * t)).length();
}

TEST_F(WidgetTest, SegmentIsABandWithRoundEnds) {
  DrawNode* d = DrawNode::create();
  const Vec2 a(100, 100), b(160, 180);  // 100 long
  const float r = 5;
  d->drawSegment(a, b, r, Color4F(1, 1, 1, 1));
  // Nothing drawn beyond the radius.
  for (const auto& t : d->getTriangles())
    for (const Vec2& p : t.p) EXPECT_LE(distanceToSegment(p, a, b), r + 1e-3f);
  // Every point well inside the capsule is covered, every point outside is not.
  const Vec2 dir = (b - a) / 100.0f, n(-dir.y, dir.x);
  // The points keep some distance from the radius of 5: 4.9 beside the straight part, but 4.7 at
  // the ends, where triangles can only approach a circle. The last one, 3.2 along both axes, is
  // about 4.5 from b.
  const Vec2 inside[] = {a,
                         b,
                         (a + b) * 0.5f,
                         (a + b) * 0.5f + n * 4.9f,
                         (a + b) * 0.5f - n * 4.9f,
                         a - dir * 4.7f,
                         b + dir * 4.7f,
                         b + (dir + n) * 3.2f};
  for (const Vec2& p : inside) EXPECT_TRUE(covered(d, p)) << p.x << ", " << p.y;
  // The last point is 3.8 along both axes and so about 5.4 from b. A square end would cover it, a
  // round one does not.
  const Vec2 outside[] = {(a + b) * 0.5f + n * 5.3f, a - dir * 5.3f, b + dir * 5.3f, b + (dir + n) * 3.8f};
  for (const Vec2& p : outside) EXPECT_FALSE(covered(d, p)) << p.x << ", " << p.y;
}

TEST_F(WidgetTest, DrawNodeDrawsPremultipliedAndClears) {
  DrawNode* d = DrawNode::create();
  // Both ends are the same point, so there is no direction to build the band from; it must still
  // give a full dot of radius 5.
  d->drawSegment(Vec2(0, 0), Vec2(0, 0), 5, Color4F(1, 1, 1, 1));  // a dot
  d->drawSolidRect(Vec2(10, 10), Vec2(20, 20), Color4F(1, 0, 0, 0.5f));
  d->setPosition(Vec2(100, 0));
  d->setOpacity(255);
  RecordingRenderer rec;
  d->visit(rec, Affine::identity());
  ASSERT_EQ(rec.draws.size(), 1u);
  const auto& verts = rec.draws[0].verts;
  ASSERT_GE(verts.size(), 6u);
  // Half-transparent red: 0.5 * 255 rounds to 128, and the red channel is multiplied by the alpha
  // too. The rect was added last, so its vertices are last; the single draw keeps the order of the
  // calls.
  EXPECT_EQ(verts.back().color, Color4B(128, 0, 0, 128));  // the rect, premultiplied
  EXPECT_EQ(verts.front().color, Color4B(255, 255, 255, 255));
  // The dot reaches 5 to the left of the node, now at x = 100, so the smallest x is 95. covered()
  // below still uses (15, 15), since the stored triangles are in the node's own coordinates.
  EXPECT_TRUE(std::all_of(verts.begin(), verts.end(), [](const Vertex& v) { return v.x >= 95 - 1e-3f; }));
  EXPECT_TRUE(covered(d, Vec2(15, 15)));
  d->clear();
  EXPECT_TRUE(d->getTriangles().empty());
  rec.draws.clear();
  d->visit(rec, Affine::identity());
  EXPECT_TRUE(rec.draws.empty());
}

// --- frame animation --------------------------------------------------------------------------

class AnimateTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    sprite_ = Sprite::create("btn.png");
    scene()->addChild(sprite_);
  }
  Animation* frames(std::vector<std::string> files, float delay) {
    Animation* a = Animation::create();
    for (const auto& f : files) a->addSpriteFrameWithFile(f);
    a->setDelayPerUnit(delay);
    // Turned off so that the tests can see the last frame stay; the restore test turns it on again
    // for its second run.
    a->setRestoreOriginalFrame(false);
    return a;
  }
  // The content widths the sprite shows over `frames` ticks, one entry per change.
  std::vector<float> widthsOver(int frames) {
    // Starts with the width shown before the first tick, so the first frame, set by runAction
    // itself, is the first entry. A picture of the same width as the one before would not show up
    // as a change.
    std::vector<float> seen{sprite_->getContentSize().width};
    for (int i = 0; i < frames; ++i) {
      tick();
      if (sprite_->getContentSize().width != seen.back()) seen.push_back(sprite_->getContentSize().width);
    }
    return seen;
  }
  Sprite* sprite_ = nullptr;
};

TEST_F(AnimateTest, ShowsFramesInOrderAndKeepsTheLast) {
  Animate* anim = Animate::create(frames({"f1.png", "f2.png", "f3.png"}, 0.2f));
  // The delay is a float: 0.2f is slightly more than 0.2, and three times that, worked out in
  // double, gives this value and not 0.6.
  EXPECT_DOUBLE_EQ(anim->getDuration(), 0.6000000089406967);
  sprite_->runAction(anim);
  EXPECT_EQ(sprite_->getContentSize(), Size(10, 10));  // the first frame at once
  // Pairs of tick and expected width. The frames change after 12 and 24 ticks and the action ends
  // after 36; the samples keep clear of those ticks, and the last two come after the end.
  const std::pair<int, float> timeline[] = {{6, 10}, {15, 20}, {27, 30}, {40, 30}, {120, 30}};
  int at = 0;
  for (const auto& [frame, width] : timeline) {
    tick(frame - at);
    at = frame;
    EXPECT_EQ(sprite_->getContentSize().width, width) << "frame " << frame;
  }
  EXPECT_EQ(sprite_->getTexture()->getName(), "f3.png");
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, CountedRepeatsLoopsAndForever) {
  sprite_->runAction(Repeat::create(Animate::create(frames({"f1.png", "f2.png"}, 0.2f)), 3));
  // Three runs of 0.4 s take 72 ticks, so 90 also cover the time after the end, in which no
  // further change may happen.
  EXPECT_EQ(widthsOver(90), (std::vector<float>{10, 20, 10, 20, 10, 20}));
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);

  Animation* looped = frames({"f1.png", "f2.png", "f3.png"}, 0.1f);
  looped->setLoops(2);
  sprite_->runAction(Animate::create(looped));
  EXPECT_EQ(widthsOver(45), (std::vector<float>{10, 20, 30, 10, 20, 30}));

  sprite_->runAction(RepeatForever::create(Animate::create(frames({"f1.png", "f2.png"}, 0.1f))));
  const std::vector<float> forever = widthsOver(147);  // a change every 0.1 s, for 2.45 s
  // 24 changes plus the starting width make 25 entries. One more or one fewer is allowed, because
  // a change that falls on a frame boundary may come a tick early or late.
  EXPECT_GE(forever.size(), 24u);
  EXPECT_LE(forever.size(), 26u);
  for (size_t i = 0; i < forever.size(); ++i) EXPECT_EQ(forever[i], i % 2 ? 20 : 10);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
}

TEST_F(AnimateTest, OneFrameAnimationIsBusyForItsDelayAndCanRestore) {
  RefPtr<Animation> a(frames({"f2.png"}, 0.2f));  // kept for a second run
  sprite_->runAction(Animate::create(a.get()));
  // 0.2 s are 12 ticks: after 6 the action is still busy, and after 6 + 7 = 13 it is done. One
  // frame has nothing to change to, so without its delay the action would end at once and a
  // sequence around it would rush on.
  tick(6);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
  tick(7);
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(sprite_->getContentSize(), Size(20, 20));
  // Restoring gives back the picture from before the animation.
  sprite_->setTexture("btn.png");
  a->setRestoreOriginalFrame(true);
  sprite_->runAction(Animate::create(a.get()));
  EXPECT_EQ(sprite_->getContentSize(), Size(20, 20));
  tick(13);
  EXPECT_EQ(sprite_->getContentSize(), Size(100, 50));
}

// --- grid and waves ---------------------------------------------------------------------------

struct WaveCase {
  const char* name;
  bool horizontal, vertical;
};

class WavesTest : public WidgetTest, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(WavesTest, MovesTheGridWithinItsAmplitudeAndFinishesOnTime) {
  NodeGrid* grid = NodeGrid::create(Rect(-100, -10, 1250, 1300));
  scene()->addChild(grid);
  grid->addChild(Sprite::create("btn.png"));
  grid->runAction(Waves::create(1.0, Size(10, 1), 5, 3, GetParam().horizontal, GetParam().vertical));
  tick(17);
  ASSERT_TRUE(grid->isGridActive());
  EXPECT_EQ(grid->getGridCols(), 10);
  EXPECT_EQ(grid->getGridRows(), 1);
  float maxDx = 0, maxDy = 0;
  // A grid of 10 x 1 cells has 11 x 2 corner points, hence the inclusive limits.
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 10; ++i) {
      const Vec2 d = grid->getVertex(i, j) - grid->getOriginalVertex(i, j);
      maxDx = std::max(maxDx, std::fabs(d.x));
      maxDy = std::max(maxDy, std::fabs(d.y));
    }
  EXPECT_LE(maxDx, 3.0f);
  EXPECT_LE(maxDy, 3.0f);
  // The axes are crossed: the vertical waves move points in x and the horizontal ones in y. With
  // one flag off, its axis must stay below 0.5.
  EXPECT_EQ(maxDx > 0.5f, GetParam().vertical);
  EXPECT_EQ(maxDy > 0.5f, GetParam().horizontal);
  EXPECT_EQ(grid->getNumberOfRunningActions(), 1u);
  // The remaining 43 of the 60 ticks. When the action ends it also switches the grid off, so the
  // children are drawn directly again.
  advance(1.0 - 17 / 60.0);
  EXPECT_EQ(grid->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(grid->isGridActive());
}

INSTANTIATE_TEST_SUITE_P(Cases, WavesTest,
                         ::testing::Values(WaveCase{"Both", true, true}, WaveCase{"Horizontal", true, false},
                                           WaveCase{"Vertical", false, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(WidgetTest, GridForeverKeepsWavingAndWithoutPixelsDrawsItsChildren) {
  NodeGrid* grid = NodeGrid::create();
  scene()->addChild(grid);
  Sprite* s = Sprite::create("btn.png");
  s->setPosition(Vec2(300, 300));
  grid->addChild(s);
  grid->runAction(RepeatForever::create(Waves::create(0.5, Size(10, 1), 5, 2, true, true)));
  // 1.3 s is past two full passes of 0.5 s and within the third, so the grid has to survive the
  // restarts.
  advance(1.3);
  EXPECT_TRUE(grid->isGridActive());
  EXPECT_EQ(grid->getNumberOfRunningActions(), 1u);
  RecordingRenderer rec;  // draws no pixels
  grid->visit(rec, Affine::identity());
  ASSERT_EQ(rec.draws.size(), 1u);
  // The draw uses the sprite's own texture and starts at 300 - 50 = 250, so the child is drawn
  // directly and unmoved, not through a captured picture of the grid.
  EXPECT_EQ(rec.draws[0].tex, s->getTexture());
  float lo = 1e9f;
  for (const Vertex& v : rec.draws[0].verts) lo = std::min(lo, v.x);
  EXPECT_FLOAT_EQ(lo, 250);
}

// --- pixels (headless GL) ---------------------------------------------------------------------

EglContext* glContext() {
  // Made on the first call and kept for the whole process, so the pixel tests share one context.
  // If it cannot be made the pointer stays null, and later calls do not try again.
  static std::unique_ptr<EglContext> ctx = EglContext::create(1024, 768);
  return ctx.get();
}

class WidgetPixels : public WidgetTest {
 protected:
  void SetUp() override {
    // Skipping here leaves before WidgetTest::SetUp. gtest still calls TearDown after a skipped
    // SetUp, which is why TearDown tests for the context too and returns before undoing what was
    // never set up.
    if (!glContext()) GTEST_SKIP() << "no headless EGL / GLES 2 here";
    WidgetTest::SetUp();
    director()->setRenderer(glContext()->makeRenderer());
    TextureCache::getInstance()->removeAllTextures();  // upload into this renderer
    pictures_->add("twotone.png", 100, 100, Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
  }
  void TearDown() override {
    if (!glContext()) return;
    director()->setRenderer(nullptr);
    WidgetTest::TearDown();
  }
  // Draws a frame and keeps its pixels.
  // A frame, then the screen drawn whole as a screenshot draws it (pictures still decoding waited for).
  void frame() {
    tick();
    director()->drawScene();
    ASSERT_TRUE(glContext()->readFrame(px_));
  }
  // The last frame's pixel at (x, y) in design points (lower-left origin).
  Color4B at(int x, int y) const {
    // The rows are stored from the top down and y counts from the bottom, so y = 0 is row 767;
    // each pixel takes 4 bytes. For (512, 420): row 347, index (347 * 1024 + 512) * 4 = 1423360. x
    // must be within 0 to 1023 and y within 0 to 767, and frame() must have run first.
    const size_t i = (size_t(767 - y) * 1024 + size_t(x)) * 4;
    return Color4B(px_[i], px_[i + 1], px_[i + 2], px_[i + 3]);
  }
  std::vector<uint8_t> px_;
};

TEST_F(WidgetPixels, GridShowsItsChildrenTheRightWayUp) {
  NodeGrid* grid = NodeGrid::create();
  scene()->addChild(grid);
  Sprite* s = Sprite::create("twotone.png");
  s->setPosition(Vec2(512, 384));  // red (462..562, 384..434) over blue (.., 334..384)
  grid->addChild(s);
  // An amplitude of 0 keeps the grid active, so the picture takes the way through it, but moves no
  // point; the colours can then be compared exactly. A flipped grid would swap red and blue.
  grid->runAction(RepeatForever::create(Waves::create(1.0, Size(10, 10), 1, 0, true, true)));
  tick();
  frame();
  ASSERT_TRUE(grid->isGridActive());
  EXPECT_EQ(at(512, 420), Color4B(255, 0, 0, 255));
  EXPECT_EQ(at(512, 350), Color4B(0, 0, 255, 255));
  EXPECT_EQ(at(512, 450).r, 0);  // nothing above the picture
}

TEST_F(WidgetPixels, ScrollViewClipsItsChildren) {
  ScrollView* s = ScrollView::create();
  s->setContentSize(Size(200, 100));
  s->setInnerContainerSize(Size(200, 400));
  s->setPosition(Vec2(100, 100));
  // Far larger than the view, so green anywhere outside (100, 100)-(300, 200) means a missing
  // clip. The points below lie inside, to the right, above, and below to the left.
  s->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 1024, 768));
  scene()->addChild(s);
  frame();
  EXPECT_EQ(at(150, 150), Color4B(0, 255, 0, 255));
  EXPECT_EQ(at(400, 150).g, 0);
  EXPECT_EQ(at(150, 250).g, 0);
  EXPECT_EQ(at(50, 50).g, 0);
}

TEST_F(WidgetPixels, BarTimerAndLabelDrawInk) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("twotone.png"));
  p->setType(ProgressTimer::Type::BAR);
  p->setMidpoint(Vec2(0, 0));
  p->setBarChangeRate(Vec2(1, 0));
  p->setPercentage(50);
  p->setPosition(Vec2(300, 300));  // (250..350, 250..350); only x < 300 shows
  scene()->addChild(p);
  // No font of this name is among the fixture's files; the label has to draw its digits all the
  // same.
  Label* l = Label::createWithTTF("88", "missing-font.ttf", 60);
  l->setPosition(Vec2(700, 300));
  scene()->addChild(l);
  frame();
  EXPECT_EQ(at(270, 330), Color4B(255, 0, 0, 255));
  EXPECT_EQ(at(270, 270), Color4B(0, 0, 255, 255));
  EXPECT_EQ(at(330, 330).r, 0);
  int ink = 0;
  const Rect box = l->getBoundingBox();
  // Looks at every second pixel in both directions. Counting red above 128 leaves out the dark
  // background and the faint edges of the digits.
  for (int y = int(box.getMinY()); y < int(box.getMaxY()); y += 2)
    for (int x = int(box.getMinX()); x < int(box.getMaxX()); x += 2) ink += at(x, y).r > 128;
  EXPECT_GT(ink, 20);
}

}  // namespace
}  // namespace qb
