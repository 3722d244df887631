// The scene frame: the scene made with its layer (or empty when init fails), the touch bindings with
// and without a cancel handler and the cancel-then-ended one, the frame start's keypad delay,
// anchor, per-frame viewScale and squeeze, the overlay's layout taken from `how_open` set first and
// the two creation orders, the hidden hint skeleton, and the globals guard. Also the sprite helper's
// placements, numbered() and the popup opening.
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

// A scene class with the frame's members, recording what reaches it.
class Framed : public Layer {
 public:
  // The layer is built inside scene_frame::create_scene, so a test has no instance to configure
  // before init runs. A static flag set beforehand reaches it, but its value also outlives the
  // test, which is why SetUp resets it.
  static bool failInit;
  // The flag is tested first, so a forced failure returns before Layer::init has run at all.
  bool init() override { return !failInit && Layer::init(); }
  bool onTouchesBegan(Touch*, Event*) {
    calls.push_back("began");
    return true;
  }
  void onTouchesMoved(Touch*, Event*) { calls.push_back("moved"); }
  void onTouchesEnded(Touch*, Event*) { calls.push_back("ended"); }
  void onTouchesCanceled(Touch*, Event*) { calls.push_back("cancelled"); }
  // The handler really switches the keypad on, so the frame start test can see through
  // isKeypadEnabled() when the delayed call arrived. The unused float lets the same method serve
  // as a timed callback.
  void KeyBackOn(float = 0) { setKeypadEnabled(true); }
  // Counts calls and leaves the scale alone, so a scale seen after start_frame comes from
  // start_frame itself.
  void viewScale(float = 0) { ++views; }
  std::vector<std::string> calls;
  int views = 0;
};
bool Framed::failInit = false;

class SceneFrameTest : public RoomTest {
 protected:
  // The init failure test ends with the flag still true. Without this reset, a later test in the
  // same process would get a scene with no layer in it.
  void SetUp() override {
    RoomTest::SetUp();
    Framed::failInit = false;
  }
  // Each call builds a new scene and layer, so calls and views start empty. The result can be
  // null, so callers assert it before use.
  Framed* open() {
    Framed* f = openRoom<Framed>(scene_frame::create_scene<Framed>());
    return f;
  }
};

// The count is an ASSERT because getChildren()[0] is read next. With init failing, create_scene
// must still return a scene, only without children: the last line calls a method on its result.
TEST_F(SceneFrameTest, TheSceneHoldsTheLayerOrNothingWhenItsInitFails) {
  Scene* scene = scene_frame::create_scene<Framed>();
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_NE(dynamic_cast<Framed*>(scene->getChildren()[0]), nullptr);
  Framed::failInit = true;
  EXPECT_EQ(scene_frame::create_scene<Framed>()->getChildrenCount(), 0u);
}

// The fixture's popup opener takes a scene made before the frame that runs the scene under it.
TEST_F(SceneFrameTest, APopupSceneMadeBeforeItsOpenerSurvivesIt) {
  // The argument is evaluated before openPopup's body, so the popup scene already exists when the
  // opener starts on the scene below. The stack must then hold two scenes, with the popup's on top
  // and running.
  Framed* popup = openPopup<Framed>(scene_frame::create_scene<Framed>());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  EXPECT_EQ(director()->getRunningScene(), popup->getParent());
}

// Every row sends one touch down and then a cancel, and compares the whole call list, so an extra
// or missing call fails as well as a wrong order. Binding 0 has no row here;
// ABoundLayerDoesNotSwallowTouches uses that form.
TEST_F(SceneFrameTest, TouchBindingsReachTheirHandlers) {
  const struct {
    const char* name;
    int binding;  // 0 no cancel handler, 1 own cancel, 2 cancel as ended, 3 cancel then ended
    std::vector<std::string> afterCancel;
  } cases[] = {
      {"own cancel", 1, {"began", "cancelled"}},
      {"cancel as ended", 2, {"began", "ended"}},
      {"cancel then ended", 3, {"began", "cancelled", "ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Framed* f = open();
    ASSERT_NE(f, nullptr);
    if (c.binding == 1) scene_frame::bind_touches(f, &Framed::onTouchesCanceled);
    if (c.binding == 2) scene_frame::bind_touches(f, &Framed::onTouchesEnded);
    // Only the cancel handler is passed in; the "ended" that must follow it comes from the binding
    // itself.
    if (c.binding == 3) scene_frame::bind_touches_cancel_then_ended(f, &Framed::onTouchesCanceled);
    down(Vec2(100, 100));
    cancel(Vec2(100, 100));
    EXPECT_EQ(f->calls, c.afterCancel);
  }
}

// Two layers, one the child of the other, are bound without a cancel handler and get the same
// touch. Both began handlers return true, and still each layer must see the full sequence.
TEST_F(SceneFrameTest, ABoundLayerDoesNotSwallowTouches) {
  Framed* f = open();
  ASSERT_NE(f, nullptr);
  auto* other = new Framed();
  ASSERT_TRUE(other->init());
  other->autorelease();
  f->addChild(other);
  scene_frame::bind_touches(f);
  scene_frame::bind_touches(other);
  down(Vec2(50, 50));
  move(Vec2(60, 50));
  up(Vec2(60, 50));
  const std::vector<std::string> full = {"began", "moved", "ended"};
  EXPECT_EQ(f->calls, full);
  EXPECT_EQ(other->calls, full);
}

TEST_F(SceneFrameTest, FrameStartKeypadAnchorViewScaleAndSqueeze) {
  for (bool wide : {true, false}) {
    for (bool squeezed : {true, false}) {
      SCOPED_TRACE(std::string(wide ? "wide" : "plain") + (squeezed ? " squeezed" : " unsqueezed"));
      isIphon5 = wide;
      Framed* f = open();
      ASSERT_NE(f, nullptr);
      scene_frame::start_frame(f, squeezed);
      EXPECT_EQ(f->getAnchorPoint().x, 0.5f);
      EXPECT_EQ(f->getAnchorPoint().y, 1.0f);
      EXPECT_FLOAT_EQ(f->getScaleX(), wide && squeezed ? 0.8f : 1.0f);
      EXPECT_FLOAT_EQ(f->getScaleY(), 1.0f);
      // The stops at 1.9 s and 2.1 s bracket the 2 s key delay. A hundred viewScale calls in 1.9 s
      // means more than 52 a second, which a per-frame schedule reaches and a slow timer does not.
      advance(1.9);
      EXPECT_FALSE(f->isKeypadEnabled()) << "the back key waits 2 s";
      EXPECT_GE(f->views, 100);
      advance(0.2);
      EXPECT_TRUE(f->isKeypadEnabled());
    }
  }
}

TEST_F(SceneFrameTest, OverlayTakesTheLayoutSetFirstInEitherOrder) {
  for (bool handFirst : {false, true}) {
    SCOPED_TRACE(handFirst ? "hand first" : "overlay first");
    // Reset in each round, because the first round leaves 2 behind and the second would then find
    // the expected value even if attach_overlay wrote nothing.
    how_open = 0;
    Framed* f = open();
    ASSERT_NE(f, nullptr);
    setting_panel* overlay = nullptr;
    Hand_Indication* hand = nullptr;
    scene_frame::OverlayConfig config;
    config.how_open = 2;
    config.overlay_z = 500;
    config.hand_z = 7;
    config.hand_first = handFirst;
    scene_frame::attach_overlay(f, config, overlay, hand);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(hand, nullptr);
    // The overlay reads how_open while it lays itself out, so the value has to be written before
    // the overlay is made. The different z values, 500 and 7, would show the two nodes being
    // swapped.
    EXPECT_EQ(how_open, 2);
    const Design d;
    EXPECT_TRUE(near(overlay->stop1, Vec2(950 * d.fx + float(i5Width), 718 * d.fy))) << "top-right column";
    EXPECT_EQ(overlay->getParent(), f);
    EXPECT_EQ(overlay->getLocalZOrder(), 500);
    EXPECT_EQ(hand->getParent(), f);
    EXPECT_EQ(hand->getLocalZOrder(), 7);
  }
}

// A default OverlayConfig must leave how_open at the 3 set here, and the overlay is laid out from
// that. The call also omits the hand argument.
TEST_F(SceneFrameTest, OverlayKeepsTheLayoutBeforeWhenAsked) {
  how_open = 3;
  Framed* f = open();
  ASSERT_NE(f, nullptr);
  setting_panel* overlay = nullptr;
  scene_frame::attach_overlay(f, scene_frame::OverlayConfig(), overlay);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(how_open, 3);
  const Design d;
  EXPECT_TRUE(near(overlay->stop1, Vec2(950 * d.fx + float(i5Width), 718 * d.fy)));
}

TEST_F(SceneFrameTest, HintSkeletonStartsHiddenAtAQuarterScale) {
  Framed* f = open();
  ASSERT_NE(f, nullptr);
  SkeletonAnimation* hint = scene_frame::add_hint_skeleton(f, 99);
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->isVisible());
  EXPECT_FLOAT_EQ(hint->getScaleX(), 0.25f);
  EXPECT_FLOAT_EQ(hint->getScaleY(), 0.25f);
  EXPECT_EQ(hint->getParent(), f);
  EXPECT_EQ(hint->getLocalZOrder(), 99);
}

// The variables are passed by reference, and one is cleared when it points at f or at a node
// anywhere below it: a is one level down, b two, and e is f itself. A null entry, d, is accepted
// and stays null.
TEST_F(SceneFrameTest, GuardClearsOnlyTheOwnersGlobals) {
  Framed* f = open();
  ASSERT_NE(f, nullptr);
  Node* child = Node::create();
  f->addChild(child);
  Node* grandchild = Node::create();
  child->addChild(grandchild);
  Node* elsewhere = Node::create();
  // Attached to the running scene and not to f, so this node lies outside the subtree that f may
  // clear.
  director()->getRunningScene()->addChild(elsewhere);
  Node* a = child;
  Node* b = grandchild;
  Node* c = elsewhere;
  Node* d = nullptr;
  Node* e = f;
  scene_frame::release_globals(f, a, b, c, d, e);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(c, elsewhere) << "another scene's node stays";
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(e, nullptr);
}

// --- the sprite, sound and name helpers ----------------------------------------------------------

TEST_F(SceneFrameTest, SpritePlacements) {
  Framed* f = open();
  ASSERT_NE(f, nullptr);
  const Design d;
  // By default the point and scale both go through Design, and scaled() multiplies the design
  // factors, so 0.6 gives 0.6 * fx by 0.6 * fy. ownScale() drops those factors but keeps the
  // design point; windowPoint() drops both.
  const struct {
    const char* name;
    Place place;
    Vec2 at, scale;
    int z;
  } cases[] = {
      {"default", Place(), d.at(100, 200), Vec2(d.fx, d.fy), 0},
      {"z and uniform scale", Place().atZ(4).scaled(0.6f), d.at(100, 200), Vec2(0.6f * d.fx, 0.6f * d.fy), 4},
      {"two scales", Place().scaled(2, 3), d.at(100, 200), Vec2(2 * d.fx, 3 * d.fy), 0},
      {"own scale", Place().ownScale().scaled(0.5f), d.at(100, 200), Vec2(0.5f, 0.5f), 0},
      {"window point", Place().windowPoint().atZ(-100), Vec2(100, 200), Vec2(1, 1), -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite* s = add_sprite(f, "missing.png", Vec2(100, 200), c.place);
    ASSERT_NE(s, nullptr) << "a missing picture is a placeholder";
    EXPECT_TRUE(near(s->getPosition(), c.at));
    EXPECT_FLOAT_EQ(s->getScaleX(), c.scale.x);
    EXPECT_FLOAT_EQ(s->getScaleY(), c.scale.y);
    EXPECT_EQ(s->getLocalZOrder(), c.z);
    EXPECT_EQ(s->getParent(), f);
  }
  // With a null parent the sprite is still made and returned, attached to nothing.
  Sprite* loose = add_sprite(nullptr, "missing.png", Vec2(1, 2));
  EXPECT_EQ(loose->getParent(), nullptr);
}

TEST_F(SceneFrameTest, NumberedNamesOfAnyLength) {
  EXPECT_EQ(numbered("CR_Dirt_%d.png", 3), "CR_Dirt_3.png");
  EXPECT_EQ(numbered("x%02d", 7), "x07");
  // The results are 153 and 155 characters long, so a name cut at a short fixed length would fail.
  const std::string longName(150, 'a');
  EXPECT_EQ(numbered((longName + "_%d").c_str(), 12), longName + "_12");
  EXPECT_EQ(numbered("Item%d_%d.png", 2, 5), "Item2_5.png");
  EXPECT_EQ(numbered((longName + "_%d_%d").c_str(), 3, 14), longName + "_3_14");
}

TEST_F(SceneFrameTest, PlayEffectUsesTheGameDefaults) {
  RecordingAudio* audio = installRecordingAudio();
  writeAsset("click.ogg");
  play_effect("click.ogg");
  // Asserting one start first keeps the loop below from passing with nothing to check.
  ASSERT_EQ(audio->count("start", "click.ogg"), 1);
  for (const auto& call : audio->calls) {
    if (call.what != "start") continue;
    EXPECT_FALSE(call.loop);
    EXPECT_FLOAT_EQ(call.value, 1.0f);
  }
}

// --- the popup opening ---------------------------------------------------------------------------

TEST_F(SceneFrameTest, PopupOpeningGrowsThePanelWithItsSound) {
  Framed* f = open();
  ASSERT_NE(f, nullptr);
  // Clears the sounds recorded so far, so the exact list compared below holds only what the
  // opening plays.
  clearTrace();
  popup_opening::Config config;
  config.background = "room_bg.png";
  config.panelAt = Vec2(0, 70);
  config.growTime = 0.3f;
  const popup_opening::Opened o = popup_opening::open(f, config);
  ASSERT_NE(o.background, nullptr);
  ASSERT_NE(o.dim, nullptr);
  ASSERT_NE(o.panel, nullptr);
  const Design d;
  EXPECT_TRUE(near(o.background->getPosition(), d.at(512, 384)));
  EXPECT_TRUE(near(o.dim->getPosition(), d.at(513, 382)));
  EXPECT_TRUE(near(o.panel->getPosition(), d.at(0, 70)));
  // Child order is checked because siblings with equal z draw in the order they were added:
  // picture, dim, then panel.
  const std::vector<Node*>& kids = f->getChildren();
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0], o.background);
  EXPECT_EQ(kids[1], o.dim);
  EXPECT_EQ(kids[2], o.panel);
  EXPECT_EQ(o.panel->getScaleX(), 0.0f);
  const std::vector<std::string> sounds = soundsPlayed();
  EXPECT_EQ(sounds, std::vector<std::string>{"Panel Entry.ogg"});
  // Growth takes 0.3 s and the sound 0.5 s, side by side in one spawn. At 0.35 s the panel is full
  // size but the spawn still runs; at 0.55 s both are over.
  advance(0.35);
  EXPECT_FLOAT_EQ(o.panel->getScaleX(), 1.0f);
  EXPECT_EQ(o.panel->getNumberOfRunningActions(), 1u) << "the 0.5 s sound still holds the spawn";
  advance(0.2);
  EXPECT_EQ(o.panel->getNumberOfRunningActions(), 0u);

  // Without a background name only the dim and the panel are made, and with design_points off the
  // dim sits at the raw (513, 382).
  popup_opening::Config bare;
  bare.design_points = false;
  Framed* g = open();
  ASSERT_NE(g, nullptr);
  const popup_opening::Opened p = popup_opening::open(g, bare);
  EXPECT_EQ(p.background, nullptr);
  EXPECT_EQ(g->getChildrenCount(), 2u);
  EXPECT_TRUE(near(p.dim->getPosition(), Vec2(513, 382)));
}

}  // namespace
