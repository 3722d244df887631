// The laboratory's wall repair popup, played with real touches over a stand-in room, under the
// wide-screen squeeze the start-up sets on every device (popup point (x, y) shows at window point
// (512 + (x - 512) * 0.8, y)):
// - the opening timeline and the brick copy drawn into the canvas when the drill has come in;
// - the drill: one break per pick, the contact box up and to the right of a break's centre, the
//   drill back home 1.0 s after a contact, the hand-over to the plaster tool;
// - the plaster: strokes erase the canvas (with pixels), the 42 probe points counted where the
//   probe is left (on the stamp nearest the previous touch), the rubbing sound's guard, the end;
// - the bricks: the shuffled thumbs, a miss going home, a neighbour's hole, the slot shift, the pop
//   2.0 s after the fifth brick;
// - a tool cannot be picked in the moment between two stages;
// - the window points that play the popup through (the room's play-through uses them).
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/jigsaw.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/render_texture.h"
#include "qb/renderer.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/laboratory/Laboratory_wall_repair.h"

using namespace qb;

namespace {

using Popup = Laboratory_wall_repair;
constexpr int N = Popup::kBreaks;

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

const Vec2 kBreaks[N + 1] = {{}, {510, 531}, {394, 484}, {375, 439}, {629, 483}, {576, 458}};
const Vec2 kSlots[3] = {{}, {420, 231}, {600, 231}};
const Vec2 kDrillHome(577, 222), kPlasterHome(569, 183);
const Vec2 kDrillGrip(545, 228);    // inside the drill's box at home (anchor (1, 0.4))
const Vec2 kPlasterGrip(540, 215);  // inside the plaster tool's box at home (anchor (1, 0))
const Vec2 kParked(1e8f, 1e8f);

// --- the popup -------------------------------------------------------------------------------------

class WallRepairTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (!prepare()) GTEST_SKIP() << "no headless EGL here";
    isIphon5 = true;  // as the start-up sets it on every device
    how_open = 3;     // the layout the room left: the popup keeps it
    if (smallDot()) writeAsset("dummy_dot.png", dotPng());
    runScene(Scene::create());
    director()->pushScene(Popup::createScene());
    tick();
    Scene* top = director()->getRunningScene();
    ASSERT_TRUE(top && !top->getChildren().empty());
    popup = dynamic_cast<Popup*>(top->getChildren()[0]);
    ASSERT_NE(popup, nullptr);
  }
  virtual bool smallDot() const { return false; }
  // Runs before the popup opens; false skips the test.
  virtual bool prepare() { return true; }
  static std::string dotPng() {
    std::vector<uint8_t> rgba(4 * 4 * 4, 255);
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodePng(4, 4, rgba.data(), out));
    return std::string(out.begin(), out.end());
  }

  // Touches at popup points.
  Vec2 window(Vec2 p) const { return popup->convertToWorldSpace(p); }
  void down(Vec2 p) { const Vec2 w = window(p); touchDown(w.x, w.y); }
  void move(Vec2 p) { const Vec2 w = window(p); touchMove(w.x, w.y); }
  void up(Vec2 p) { const Vec2 w = window(p); touchUp(w.x, w.y); }

  size_t depth() { return director()->getSceneStack().size(); }
  int times(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  bool panelShown() const { return Laboratory_wall_setting->gearItem->isVisible(); }

  // The finger that puts the drill's contact (its probe's centre) at `contact`.
  static Vec2 drillFinger(Vec2 contact) { return contact - Popup::kDrillReach; }
  // Picks the drill at home and jumps it so its contact lies at `contact`, then lets go.
  void drillAt(Vec2 contact) {
    down(kDrillGrip);
    move(drillFinger(contact));
    up(drillFinger(contact));
  }
  // Drills the five breaks in order, each through the middle of its contact box, waiting for the
  // drill to come home in between; ends 1.05 s after the fifth contact.
  void drillAll() {
    advance(1.6);  // the drill is in at 1.5 s
    for (int k = 1; k <= N; ++k) {
      drillAt(kBreaks[k] + Vec2(25, 25));
      ASSERT_EQ(popup->breaks[k]->getTag(), Popup::kDrilledTag) << k;
      advance(1.05);
    }
  }
  void toPlaster() {
    drillAll();
    advance(0.75);  // the plaster tool is home 1.7 s after the fifth contact
    ASSERT_TRUE(near(popup->tools[2]->getPosition(), kPlasterHome));
    ASSERT_EQ(popup->tools[2]->getNumberOfRunningActions(), 0u);
  }
  // Four moves that leave the probe (scale 2, 64 x 64 dot) at three places that meet all 42
  // points: the first stroke rests near (400, 484), the second near (700, 484), the third near
  // (550, 484). Each move's probe lies on the stamp nearest the finger's previous place.
  void plasterAll() {
    down(kPlasterGrip);
    move(Vec2(490, 408));
    move(Vec2(790, 408));
    move(Vec2(640, 408));
    move(Vec2(640, 300));
    up(Vec2(640, 300));
  }
  void toBricks() {
    toPlaster();
    plasterAll();
    ASSERT_EQ(popup->held_tool, 0);
    advance(1.8);  // thumbs 1 and 2 are in 1.69 s after the 42nd point
  }
  // The thumb (1..5) in queue place `slot`.
  int thumbInSlot(int slot) const {
    for (int i = 1; i <= N; ++i)
      if (popup->thumbs[i]->getTag() == slot && popup->thumbs[i]->getOpacity() == 255) return i;
    return 0;
  }
  // The brick (1..5) a thumb belongs to, by its name.
  int brickOf(int thumb) const {
    for (int k = 1; k <= N; ++k)
      if (popup->bricks[k]->getName() == popup->thumbs[thumb]->getName()) return k;
    return 0;
  }
  // Picks thumb i where it lies and lets it go with its centre at `centre`.
  void dropThumb(int i, Vec2 centre) {
    const Vec2 at = popup->thumbs[i]->getPosition();
    down(at);
    move(centre - Vec2(0, Popup::kLift));
    up(centre - Vec2(0, Popup::kLift));
  }

  Popup* popup = nullptr;
};

TEST_F(WallRepairTest, SetUpValuesAndTheStartLayout) {
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 3);
  ASSERT_NE(Laboratory_wall_hand, nullptr);
  ASSERT_NE(Laboratory_wall_setting, nullptr);
  EXPECT_EQ(Laboratory_wall_hand->getParent(), popup);
  EXPECT_EQ(Laboratory_wall_hand->getLocalZOrder(), 10);
  EXPECT_EQ(Laboratory_wall_setting->getParent(), popup);
  EXPECT_EQ(Laboratory_wall_setting->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f);
  EXPECT_TRUE(near(popup->getAnchorPoint(), Vec2(0.5f, 1.0f)));

  EXPECT_EQ(textureName(popup->wall_frame), "Laboratory_wall_panal.png");
  EXPECT_EQ(popup->wall_frame->getParent(), popup->panel_layer);
  EXPECT_EQ(popup->wall_bricks->getParent(), popup->panel_layer);
  EXPECT_TRUE(near(popup->wall_bricks->getPosition(), Vec2(512, 507)));
  EXPECT_FLOAT_EQ(popup->panel_layer->getScaleX(), 0);
  EXPECT_TRUE(near(popup->plaster->getPosition(), Vec2(505, 484)));
  EXPECT_TRUE(near(popup->wall_texture->getPosition(), Vec2(512, 384)));
  EXPECT_EQ(popup->wall_texture->getPixelsWide(), 1024);
  EXPECT_EQ(popup->wall_texture->getPixelsHigh(), 768);
  EXPECT_TRUE(near(popup->brick_panel->getPosition(), Vec2(512, -500)));

  const Vec2 starts[3] = {{}, {-500, 222}, {-500, 183}};
  const Vec2 anchors[3] = {{}, {1.0f, 0.4f}, {1.0f, 0.0f}};
  for (int t = 1; t <= 2; ++t) {
    EXPECT_TRUE(near(popup->tools[t]->getPosition(), starts[t])) << t;
    EXPECT_TRUE(near(popup->tools[t]->getAnchorPoint(), anchors[t])) << t;
  }
  EXPECT_TRUE(near(popup->tool_homes[1], kDrillHome));
  EXPECT_TRUE(near(popup->tool_homes[2], kPlasterHome));
  EXPECT_FALSE(popup->tool_probe->isVisible());
  EXPECT_FLOAT_EQ(popup->tool_probe->getScaleX(), 1);
  EXPECT_FLOAT_EQ(popup->tool_probe->getRotation(), 45);
  EXPECT_EQ(popup->tool_probe->getLocalZOrder(), 100);
  EXPECT_TRUE(near(popup->touch_probe->getPosition(), Vec2(913, 561)));
  EXPECT_EQ(popup->touch_probe->getLocalZOrder(), -100);
  EXPECT_FALSE(popup->hint_skeleton->isVisible());
  EXPECT_FLOAT_EQ(popup->hint_skeleton->getScaleX(), 0.25f);

  ASSERT_EQ(popup->probe_dots.size(), size_t(Popup::kProbePoints));
  EXPECT_TRUE(near(popup->probe_dots.dot(0)->getPosition(), Vec2(337, 439)));
  EXPECT_TRUE(near(popup->probe_dots.dot(41)->getPosition(), Vec2(621, 436)));
  EXPECT_EQ(popup->probe_dots.dot(0)->getLocalZOrder(), -100);
  EXPECT_EQ(popup->probe_dots.remaining(), Popup::kProbePoints);

  // The thumbs carry the shuffled brick numbers; each brick sits hidden on its break.
  std::set<int> order(popup->thumb_order, popup->thumb_order + N);
  EXPECT_EQ(order, (std::set<int>{1, 2, 3, 4, 5}));
  for (int k = 1; k <= N; ++k) {
    EXPECT_TRUE(near(popup->break_points[k], kBreaks[k])) << k;
    EXPECT_TRUE(near(popup->breaks[k]->getPosition(), kBreaks[k])) << k;
    EXPECT_FLOAT_EQ(popup->breaks[k]->getScaleX(), 0) << k;
    EXPECT_TRUE(near(popup->bricks[k]->getPosition(), kBreaks[k])) << k;
    EXPECT_FALSE(popup->bricks[k]->isVisible()) << k;
    EXPECT_EQ(popup->bricks[k]->getName(), "wall_part_" + std::to_string(k));
    EXPECT_EQ(textureName(popup->bricks[k]), "Laboratory_wall_use_" + std::to_string(k) + ".png");
    const Sprite* thumb = popup->thumbs[k];
    const std::string n = std::to_string(popup->thumb_order[k - 1]);
    EXPECT_EQ(thumb->getName(), "wall_part_" + n) << k;
    EXPECT_EQ(textureName(thumb), "Laboratory_wall_thumb_" + n + ".png") << k;
    EXPECT_EQ(thumb->getTag(), k);
    EXPECT_EQ(thumb->getLocalZOrder(), 1);
    EXPECT_FALSE(thumb->isVisible());
    if (k <= 2) {
      EXPECT_TRUE(near(thumb->getPosition(), kSlots[k])) << k;
      EXPECT_FLOAT_EQ(thumb->getScaleX(), 0) << k;
    } else {
      EXPECT_TRUE(near(thumb->getPosition(), kParked)) << k;
    }
  }
}

TEST_F(WallRepairTest, OpeningTimeline) {
  clearTrace();
  advance(0.95);
  EXPECT_FLOAT_EQ(popup->breaks[1]->getScaleX(), 0);
  advance(0.3);
  EXPECT_FLOAT_EQ(popup->panel_layer->getScaleX(), 1) << "the panel has grown by 1.0 s";
  for (int k = 1; k <= N; ++k) EXPECT_FLOAT_EQ(popup->breaks[k]->getScaleX(), 1) << k;
  EXPECT_EQ(times("Panel Entry.ogg"), 1) << "the drill's, at 1.0 s";
  EXPECT_NE(popup->tools[1]->getNumberOfRunningActions(), 0u);
  advance(0.3);  // 1.55 s
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), kDrillHome));
  EXPECT_EQ(popup->tools[1]->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f) << "the squeeze is back after the canvas copy";
  EXPECT_FLOAT_EQ(popup->plaster->getScaleX(), 0);
  EXPECT_FALSE(popup->isKeypadEnabled());
  advance(0.5);  // 2.05 s
  EXPECT_FLOAT_EQ(popup->plaster->getScaleX(), 1);
  EXPECT_TRUE(popup->isKeypadEnabled());
  EXPECT_TRUE(popup->hint_skeleton->isVisible());
  EXPECT_TRUE(popup->tools[2]->getPosition().x < 0) << "the plaster tool waits off the wall";
}

// --- stage 1: drilling -------------------------------------------------------------------------

TEST_F(WallRepairTest, APickHidesTheOverlayUntilTheFirstMoveAndDrillsOneBreak) {
  advance(2.2);
  clearTrace();
  down(kDrillGrip);
  EXPECT_EQ(popup->held_tool, 1);
  EXPECT_TRUE(popup->is_dragging);
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(popup->hint_skeleton->isVisible());
  EXPECT_EQ(times("tap button.ogg"), 1);
  advance(0.5);
  EXPECT_FALSE(panelShown()) << "no move yet";

  // Break 1's contact meets break 2's box too at this finger: only the first is drilled.
  const Vec2 finger = drillFinger(Vec2(466, 556));
  move(finger);
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(popup->breaks[1]->getTag(), Popup::kDrilledTag);
  EXPECT_NE(popup->breaks[2]->getTag(), Popup::kDrilledTag);
  EXPECT_EQ(popup->step_count, 1);
  EXPECT_FALSE(popup->is_dragging);
  EXPECT_EQ(times("Drill small.ogg"), 1);
  // The drill stays where it drilled, shaking up and down by 5.
  EXPECT_NEAR(popup->tools[1]->getPositionX(), finger.x, 0.02f);
  EXPECT_NEAR(popup->tools[1]->getPositionY(), finger.y, 5.01f);

  // Further moves of the same touch drill nothing; the drill stays and shakes.
  move(drillFinger(kBreaks[2] + Vec2(25, 25)));
  EXPECT_NE(popup->breaks[2]->getTag(), Popup::kDrilledTag);
  up(finger);
  EXPECT_NE(popup->tools[1]->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(near(popup->tools[1]->getPosition(), kDrillHome));

  // While it shakes it cannot be picked, even where it lies.
  down(finger);
  EXPECT_FALSE(popup->is_dragging);
  up(finger);

  // 1.0 s after the contact it is home and still; the break has crumbled to nothing.
  advance(1.0);
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), kDrillHome));
  EXPECT_EQ(popup->tools[1]->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(popup->breaks[1]->getScaleX(), 0);
  EXPECT_FALSE(popup->hint_skeleton->isVisible()) << "the hint stays away after the first pick";
}

// The contact box reaches up and to the right from the break's centre: 50 x 50. The drill's probe
// (the 64 x 64 dot turned by 45 degrees) reaches 45.25 either way. Break 4 is used because its
// only neighbours are break 1 (up left, tested before it: the left edge is probed lower down) and
// break 5 (down left, tested after it).
struct ContactCase {
  Vec2 offset;  // of the probe's centre from break 4's centre
  int drilled;  // the break drilled, 0 none
};

class DrillContactTest : public WallRepairTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(DrillContactTest, TheContactBoxLiesAboveAndRightOfTheBreakCentre) {
  advance(1.6);
  drillAt(kBreaks[4] + GetParam().offset);
  int drilled = 0;
  for (int k = 1; k <= N; ++k)
    if (popup->breaks[k]->getTag() == Popup::kDrilledTag) drilled = k;
  EXPECT_EQ(drilled, GetParam().drilled);
  EXPECT_EQ(popup->step_count, drilled ? 1 : 0);
  if (!drilled) {
    EXPECT_TRUE(near(popup->tools[1]->getPosition(), kDrillHome)) << "a release without contact puts it home";
    EXPECT_FALSE(popup->is_dragging);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, DrillContactTest,
                         ::testing::Values(ContactCase{{25, 25}, 4}, ContactCase{{95, 25}, 4}, ContactCase{{96, 25}, 0},
                                           ContactCase{{25, 95}, 4}, ContactCase{{25, 96}, 0},
                                           ContactCase{{-45, -10}, 4}, ContactCase{{-46, -10}, 5},
                                           ContactCase{{25, -45}, 4}, ContactCase{{25, -46}, 5}));

TEST_F(WallRepairTest, ADrilledBreakIsPassedOverAndTheDrillKeepsFollowing) {
  advance(1.6);
  drillAt(kBreaks[4] + Vec2(25, 25));
  advance(1.05);
  down(kDrillGrip);
  const Vec2 over4 = drillFinger(kBreaks[4] + Vec2(80, 80));  // meets break 4's box only
  move(over4);
  EXPECT_TRUE(popup->is_dragging);
  EXPECT_EQ(popup->step_count, 1);
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), over4, 0.02f));
  move(over4 + Vec2(5, 0));
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), over4 + Vec2(5, 0), 0.02f));
  up(over4);
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), kDrillHome));
}

TEST_F(WallRepairTest, TheFifthBreakHandsOverToThePlasterTool) {
  advance(1.6);
  for (int k = 1; k <= 4; ++k) {
    drillAt(kBreaks[k] + Vec2(25, 25));
    advance(1.05);
  }
  drillAt(kBreaks[5] + Vec2(25, 25));
  EXPECT_EQ(popup->step_count, 0) << "reset at the stage's end";
  advance(1.1);
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), kDrillHome));
  EXPECT_TRUE(popup->tools[2]->getPosition().x < 0);
  advance(0.45);  // 1.55 s: both tools on their way
  EXPECT_NE(popup->tools[1]->getNumberOfRunningActions(), 0u);
  advance(0.2);  // 1.75 s
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), Vec2(-500, 222)));
  EXPECT_TRUE(near(popup->tools[2]->getPosition(), kPlasterHome));
  EXPECT_TRUE(popup->hint_skeleton->isVisible()) << "the hint 0.2 s after the tools set off";
}

// --- stage 2: plastering --------------------------------------------------------------------------

TEST_F(WallRepairTest, AStrokeClearsOnlyThePointsMetWhereTheProbeIsLeft) {
  toPlaster();
  down(kPlasterGrip);
  EXPECT_EQ(popup->held_tool, 2);
  EXPECT_FLOAT_EQ(popup->tool_probe->getScaleX(), 2);
  // The first move rests the probe by the pick point, below every point.
  move(Vec2(490, 408));
  EXPECT_EQ(popup->probe_dots.remaining(), Popup::kProbePoints);
  EXPECT_TRUE(near(popup->tools[2]->getPosition(), Vec2(490, 408), 0.02f));
  // A jump of 300 to the right: the stamps run back from (700, 484) and the probe is left 1 unit
  // short of (400, 484), so it clears the points within 122.5 of x 401 and none at the far end.
  move(Vec2(790, 408));
  EXPECT_TRUE(near(popup->tool_probe->getPosition(), Vec2(401, 484), 1.5f));
  int cleared = 0;
  for (int i = 0; i < Popup::kProbePoints; ++i) {
    const Sprite* dot = popup->probe_dots.dot(size_t(i));
    const bool gone = dot->getOpacity() == 0;
    cleared += gone;
    EXPECT_EQ(gone, dot->getPositionX() <= 523.5f) << "point " << i + 1;
  }
  EXPECT_EQ(cleared, 19);
  EXPECT_EQ(popup->step_count, 19);
  up(Vec2(790, 408));
  EXPECT_TRUE(near(popup->tools[2]->getPosition(), kPlasterHome));
  EXPECT_EQ(popup->held_tool, 2) << "a release keeps the tool's number";
}

TEST_F(WallRepairTest, TheRubbingSoundStopsAtTouchEndButItsGuardRunsOn) {
  RecordingAudio* audio = installRecordingAudio();
  audio->lengths["sponge.ogg"] = 1.59f;
  writeAsset("sponge.ogg");
  toPlaster();
  clearTrace();
  down(kPlasterGrip);
  move(Vec2(490, 408));
  EXPECT_EQ(times("sponge.ogg"), 0) << "no point met, no sound";
  move(Vec2(790, 408));
  EXPECT_EQ(times("sponge.ogg"), 1) << "once for the whole pass";
  const unsigned id = popup->sponge_sound_id;
  ASSERT_NE(id, 0u);
  up(Vec2(790, 408));
  EXPECT_TRUE(hasTrace("sound stop id=" + std::to_string(id)));
  // A new stroke within the 1.59 s guard clears points silently.
  clearTrace();
  down(kPlasterGrip);
  move(Vec2(790, 408));
  move(Vec2(640, 408));
  EXPECT_GT(popup->step_count, 19);
  EXPECT_EQ(times("sponge.ogg"), 0);
  up(Vec2(640, 408));
  advance(1.6);
  down(kPlasterGrip);
  move(Vec2(640, 408));
  move(Vec2(640, 300));
  EXPECT_EQ(times("sponge.ogg"), 1) << "after the guard the next counted point sounds";
}

TEST_F(WallRepairTest, TheFortySecondPointEndsTheStageAndTheBricksComeIn) {
  toPlaster();
  down(kPlasterGrip);
  move(Vec2(490, 408));
  move(Vec2(790, 408));
  move(Vec2(640, 408));
  EXPECT_GT(popup->probe_dots.remaining(), 0);
  clearTrace();
  move(Vec2(640, 300));
  EXPECT_EQ(popup->probe_dots.remaining(), 0);
  EXPECT_EQ(popup->step_count, 0);
  EXPECT_FALSE(popup->is_dragging);
  EXPECT_EQ(popup->held_tool, 0);
  tick();
  EXPECT_EQ(times("tool_particle.ogg"), 1) << "the sparkle at the window centre";
  ASSERT_NE(Laboratory_wall_hand->step_burst, nullptr);
  EXPECT_TRUE(near(Laboratory_wall_hand->step_burst->getPosition(), Vec2(512, 384)));
  EXPECT_TRUE(near(popup->tools[2]->getPosition(), kPlasterHome));
  move(Vec2(600, 300));
  EXPECT_TRUE(near(popup->tools[2]->getPosition(), kPlasterHome)) << "the finger no longer drags it";
  up(Vec2(600, 300));
  advance(0.6);
  EXPECT_NE(popup->tools[2]->getNumberOfRunningActions(), 0u);
  advance(0.2);
  EXPECT_TRUE(near(popup->tools[2]->getPosition(), Vec2(-500, 222)));
  EXPECT_FALSE(popup->thumbs[1]->isVisible());
  clearTrace();
  advance(0.5);  // stage 3 began at 1.0 s; the tray is up 0.3 s later
  EXPECT_TRUE(near(popup->brick_panel->getPosition(), Vec2(512, 232)));
  advance(0.5);
  EXPECT_TRUE(popup->thumbs[1]->isVisible());
  EXPECT_TRUE(popup->thumbs[2]->isVisible());
  EXPECT_FLOAT_EQ(popup->thumbs[1]->getScaleX(), 1);
  EXPECT_FLOAT_EQ(popup->thumbs[2]->getScaleX(), 1);
  EXPECT_EQ(times("Put_Sound.ogg"), 2);
  for (int i = 3; i <= N; ++i) EXPECT_FALSE(popup->thumbs[i]->isVisible()) << i;
}

// A tool grabbed in the moment between its stage's end and its leaving would stay on the wall and
// keep the drag (`held_tool`) for good, so no brick could be dragged. Neither tool answers then.
TEST_F(WallRepairTest, AToolCannotBePickedBetweenTwoStages) {
  toPlaster();
  plasterAll();
  advance(0.2);  // the plaster tool is home and still until 0.5 s after the 42nd point
  ASSERT_TRUE(near(popup->tools[2]->getPosition(), kPlasterHome));
  ASSERT_EQ(popup->tools[2]->getNumberOfRunningActions(), 0u);
  down(kPlasterGrip);
  EXPECT_FALSE(popup->is_dragging);
  EXPECT_EQ(popup->held_tool, 0);
  up(kPlasterGrip);
  advance(1.8);
  // The bricks still drag.
  const int i = thumbInSlot(1);
  ASSERT_GT(i, 0);
  dropThumb(i, kBreaks[brickOf(i)]);
  EXPECT_TRUE(popup->bricks[brickOf(i)]->isVisible());
}

TEST_F(WallRepairTest, TheDrillCannotBePickedAfterTheFifthBreak) {
  drillAll();  // ends 1.05 s after the fifth contact: the drill is home and still
  ASSERT_TRUE(near(popup->tools[1]->getPosition(), kDrillHome));
  ASSERT_EQ(popup->tools[1]->getNumberOfRunningActions(), 0u);
  down(kDrillGrip);
  EXPECT_FALSE(popup->is_dragging);
  EXPECT_EQ(popup->held_tool, 1) << "left from the last drill pick";
  up(kDrillGrip);
  advance(0.7);
  EXPECT_TRUE(near(popup->tools[1]->getPosition(), Vec2(-500, 222)));
}

// --- the canvas, with pixels -----------------------------------------------------------------------

class WallRepairPixels : public WallRepairTest {
 protected:
  bool wantsEgl() const override { return true; }
  bool smallDot() const override { return true; }  // a 4 x 4 stamp, probe and points
  // The bricks' picture: 300 x 120, opaque red.
  bool prepare() override {
    if (!hasEgl()) return false;
    std::vector<uint8_t> red(300 * 120 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodePng(300, 120, red.data(), out));
    writeAsset("Laboratory_wall_bricks.png", std::string(out.begin(), out.end()));
    return true;
  }
  // The canvas's pixel at popup point (x, y) (the canvas is centred, window-sized).
  Color4B pixel(int x, int y) {
    RenderTexture* rt = popup->wall_texture;
    Renderer* r = director()->getRenderer();
    std::vector<uint8_t> px;
    r->pushTarget(*rt->getTexture());
    EXPECT_TRUE(r->readPixels(x, y, 1, 1, px));
    r->popTarget();
    return px.size() >= 4 ? Color4B(px[0], px[1], px[2], px[3]) : Color4B(0, 0, 0, 0);
  }
};

TEST_F(WallRepairPixels, TheBricksAreCopiedWhenTheDrillIsInAndPlasterStrokesEraseThem) {
  advance(1.4);
  EXPECT_EQ(pixel(512, 507).a, 0) << "empty until the drill is in";
  advance(0.2);
  EXPECT_EQ(pixel(512, 507), Color4B(255, 0, 0, 255));
  EXPECT_EQ(pixel(380, 460), Color4B(255, 0, 0, 255));
  EXPECT_EQ(pixel(300, 507).a, 0) << "outside the bricks' picture";

  toPlaster();
  // One stroke from (500, 430) to (700, 430): 8 x 8 stamps at y 506 from x 610 back to x 411.
  down(kPlasterGrip);
  move(Vec2(500, 430));
  move(Vec2(700, 430));
  up(Vec2(700, 430));
  EXPECT_EQ(pixel(500, 506).a, 0) << "under the stamps the bricks are gone";
  EXPECT_EQ(pixel(600, 509).a, 0);
  EXPECT_EQ(pixel(500, 520), Color4B(255, 0, 0, 255)) << "above them they stay";
  EXPECT_EQ(pixel(380, 506), Color4B(255, 0, 0, 255)) << "before the previous point they stay";

  // Every point met once by a short stroke ending on it: the stage ends and the canvas is clear.
  for (int i = 0; i < Popup::kProbePoints && popup->probe_dots.remaining() > 0; ++i) {
    const Vec2 p = popup->probe_dots.dot(size_t(i))->getPosition() - Popup::kPlasterReach;
    down(kPlasterGrip);
    move(p);
    move(p + Vec2(0, 3));
    up(p + Vec2(0, 3));
  }
  EXPECT_EQ(popup->probe_dots.remaining(), 0);
  EXPECT_EQ(popup->held_tool, 0);
  EXPECT_EQ(pixel(512, 540).a, 0);
  EXPECT_EQ(pixel(380, 460).a, 0);
}

// --- stage 3: bricks -----------------------------------------------------------------------------

TEST_F(WallRepairTest, AMissFliesHomeWithTheWrongSoundAndAPickWaitsForIt) {
  toBricks();
  const int i = thumbInSlot(1);
  ASSERT_GT(i, 0);
  const int wrong = brickOf(i) == 1 ? 4 : 1;  // break 1 and break 4 lie far apart
  clearTrace();
  down(kSlots[1]);
  EXPECT_EQ(popup->picked_thumb, i);
  EXPECT_EQ(popup->thumbs[i]->getLocalZOrder(), 100);
  EXPECT_EQ(times("tap button.ogg"), 1);
  move(kBreaks[wrong] - Vec2(0, Popup::kLift));
  EXPECT_TRUE(near(popup->thumbs[i]->getPosition(), kBreaks[wrong], 0.02f));
  up(kBreaks[wrong] - Vec2(0, Popup::kLift));
  EXPECT_FALSE(popup->bricks[wrong]->isVisible());
  EXPECT_EQ(times("sfx_wrong.ogg"), 1);
  EXPECT_FALSE(popup->is_dragging);
  // On its way home it cannot be picked.
  advance(0.1);
  down(popup->thumbs[i]->getPosition());
  EXPECT_FALSE(popup->is_dragging);
  up(popup->thumbs[i]->getPosition());
  advance(0.4);
  EXPECT_TRUE(near(popup->thumbs[i]->getPosition(), kSlots[1]));
  EXPECT_EQ(popup->thumbs[i]->getLocalZOrder(), 1);
  // Picked and let go in place: home again with the same sound.
  clearTrace();
  down(kSlots[1]);
  up(kSlots[1]);
  EXPECT_EQ(times("sfx_wrong.ogg"), 1);
  EXPECT_EQ(popup->step_count, 0);
}

TEST_F(WallRepairTest, TheRightHoleTakesTheBrickEvenWhereANeighboursBoxIsMet) {
  toBricks();
  // (385, 462) lies within 40 of both break 2 (394, 484) and break 3 (375, 439).
  const Vec2 between(385, 462);
  // Find a shown thumb of brick 2 or 3; place the others where they belong until one shows.
  int i = 0;
  for (int guard = 0; guard < N && !i; ++guard) {
    for (int slot = 1; slot <= 2 && !i; ++slot) {
      const int t = thumbInSlot(slot);
      if (t && (brickOf(t) == 2 || brickOf(t) == 3)) i = t;
    }
    if (!i) {
      const int t = thumbInSlot(1);
      ASSERT_GT(t, 0);
      dropThumb(t, kBreaks[brickOf(t)]);
    }
  }
  ASSERT_GT(i, 0);
  const int mine = brickOf(i), other = mine == 2 ? 3 : 2;
  clearTrace();
  dropThumb(i, between);
  EXPECT_TRUE(popup->bricks[mine]->isVisible());
  EXPECT_FALSE(popup->bricks[other]->isVisible());
  EXPECT_EQ(popup->thumbs[i]->getOpacity(), 0);
  tick();
  EXPECT_EQ(times("Puzzle Put.ogg"), 1);
  EXPECT_EQ(times("sfx_wrong.ogg"), 0);
  EXPECT_EQ(times("tool_particle.ogg"), 1);
  advance(0.2);
  EXPECT_NEAR(popup->bricks[mine]->getScaleX(), 1.1f, 0.02f);
  advance(0.25);
  EXPECT_FLOAT_EQ(popup->bricks[mine]->getScaleX(), 1.0f);
}

TEST_F(WallRepairTest, PlacementsShiftTheQueueAndTheFifthBrickPopsTheScene) {
  toBricks();
  const int first = thumbInSlot(1), second = thumbInSlot(2);
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  // Slot 1's thumb placed: slot 2's thumb jumps to slot 1 and thumb 3 shows in slot 2.
  dropThumb(first, kBreaks[brickOf(first)]);
  EXPECT_EQ(popup->step_count, 1);
  EXPECT_EQ(popup->thumbs[2]->getTag(), 1);
  EXPECT_TRUE(near(popup->thumbs[2]->getPosition(), kSlots[1]));
  EXPECT_EQ(popup->thumbs[3]->getTag(), 2);
  EXPECT_TRUE(popup->thumbs[3]->isVisible());
  EXPECT_TRUE(near(popup->thumbs[3]->getPosition(), kSlots[2]));
  EXPECT_FALSE(popup->thumbs[4]->isVisible());
  EXPECT_EQ(popup->thumbs[2]->getNumberOfRunningActions(), 0u) << "no movement, a jump";
  // Slot 2's thumb placed: slot 1 keeps its thumb, slot 2 takes the next.
  dropThumb(3, kBreaks[brickOf(3)]);
  EXPECT_EQ(popup->thumbs[2]->getTag(), 1);
  EXPECT_TRUE(near(popup->thumbs[2]->getPosition(), kSlots[1]));
  EXPECT_EQ(popup->thumbs[4]->getTag(), 2);
  EXPECT_TRUE(near(popup->thumbs[4]->getPosition(), kSlots[2]));
  EXPECT_TRUE(popup->thumbs[4]->isVisible());
  dropThumb(2, kBreaks[brickOf(2)]);
  EXPECT_EQ(thumbInSlot(1), 4);
  EXPECT_EQ(thumbInSlot(2), 5);
  // With one thumb left the second slot stays empty.
  dropThumb(4, kBreaks[brickOf(4)]);
  EXPECT_EQ(thumbInSlot(1), 5);
  EXPECT_TRUE(near(popup->thumbs[5]->getPosition(), kSlots[1]));
  EXPECT_EQ(thumbInSlot(2), 0);
  EXPECT_EQ(depth(), 2u);
  dropThumb(5, kBreaks[brickOf(5)]);
  for (int k = 1; k <= N; ++k) EXPECT_TRUE(popup->bricks[k]->isVisible()) << k;
  EXPECT_EQ(popup->step_count, 5);
  // Touches meanwhile change nothing; the pop comes 2.0 s after the fifth brick.
  down(kSlots[1]);
  up(kSlots[1]);
  advance(1.85);
  EXPECT_EQ(depth(), 2u);
  advance(0.2);
  EXPECT_EQ(depth(), 1u);
  tick(2);
  EXPECT_EQ(Laboratory_wall_hand, nullptr) << "the popup's globals go with it";
  EXPECT_EQ(Laboratory_wall_setting, nullptr);
}

// --- the window points of the controls ----------------------------------------------------------

// The points the flow scripts and the room's play-through use, in window points (the popup is
// squeezed to 0.8 about x 512). Drill: grip at (538.4, 228); the finger for break k lies at
// (512 + (x + 183 - 512) * 0.8, y - 28) for the break at (x, y). Plaster: grip at (534.4, 215), then
// moves to (494.4, 408), (734.4, 408), (614.4, 408), (614.4, 300). Bricks: slot 1 at (438.4, 231),
// slot 2 at (582.4, 231); brick k's hole is reached with the finger at (512 + (x - 512) * 0.8, y - 90).
struct WindowPoints {
  static constexpr float kDrillGrip[2] = {538.4f, 228};
  static constexpr float kDrillFinger[N + 1][2] = {{0, 0}, {656.8f, 503}, {564, 456}, {548.8f, 411}, {752, 455}, {709.6f, 430}};
  static constexpr float kPlasterPath[5][2] = {{534.4f, 215}, {494.4f, 408}, {734.4f, 408}, {614.4f, 408}, {614.4f, 300}};
  static constexpr float kSlot[3][2] = {{0, 0}, {438.4f, 231}, {582.4f, 231}};
  static constexpr float kHole[N + 1][2] = {{0, 0}, {510.4f, 441}, {417.6f, 394}, {402.4f, 349}, {605.6f, 393}, {563.2f, 368}};
};

TEST_F(WallRepairTest, TheWindowPointsOfTheControlsPlayThePopupThrough) {
  using P = WindowPoints;
  // The tables agree with the popup's own places.
  EXPECT_TRUE(near(window(kDrillGrip), Vec2(P::kDrillGrip[0], P::kDrillGrip[1]), 0.01f));
  for (int k = 1; k <= N; ++k) {
    EXPECT_TRUE(near(window(drillFinger(kBreaks[k] + Vec2(25, 25))), Vec2(P::kDrillFinger[k][0], P::kDrillFinger[k][1]), 0.01f)) << k;
    EXPECT_TRUE(near(window(kBreaks[k] - Vec2(0, Popup::kLift)), Vec2(P::kHole[k][0], P::kHole[k][1]), 0.01f)) << k;
  }
  for (int s = 1; s <= 2; ++s) EXPECT_TRUE(near(window(kSlots[s]), Vec2(P::kSlot[s][0], P::kSlot[s][1]), 0.01f)) << s;

  advance(1.6);
  for (int k = 1; k <= N; ++k) {
    touchDown(P::kDrillGrip[0], P::kDrillGrip[1]);
    touchMove(P::kDrillFinger[k][0], P::kDrillFinger[k][1]);
    touchUp(P::kDrillFinger[k][0], P::kDrillFinger[k][1]);
    EXPECT_EQ(popup->breaks[k]->getTag(), Popup::kDrilledTag) << k;
    advance(1.05);
  }
  advance(0.75);
  touchDown(P::kPlasterPath[0][0], P::kPlasterPath[0][1]);
  for (int m = 1; m < 5; ++m) touchMove(P::kPlasterPath[m][0], P::kPlasterPath[m][1]);
  touchUp(P::kPlasterPath[4][0], P::kPlasterPath[4][1]);
  EXPECT_EQ(popup->probe_dots.remaining(), 0);
  advance(1.8);
  // Each brick from slot 1, the next one moving up after each placement.
  for (int placed = 0; placed < N; ++placed) {
    const int i = thumbInSlot(1);
    ASSERT_GT(i, 0);
    const int k = brickOf(i);
    touchDown(P::kSlot[1][0], P::kSlot[1][1]);
    touchMove(P::kHole[k][0], P::kHole[k][1]);
    touchUp(P::kHole[k][0], P::kHole[k][1]);
    EXPECT_TRUE(popup->bricks[k]->isVisible()) << k;
  }
  advance(2.05);
  EXPECT_EQ(depth(), 1u);
}

}  // namespace
