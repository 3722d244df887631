// The laboratory's bottle jigsaw and fan wire repair popups, and the three mechanisms they bring to
// the game's common code: the fixed jigsaw rules, the wire-joining rules and the screwdriver's
// turn. The popups are pushed over a plain scene standing in for the room and played with real
// touches through the dispatcher, to their own pop.
#include <cmath>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/fixed_jigsaw.h"
#include "common/globals.h"
#include "common/screw_driver_animation.h"
#include "common/setting_panel.h"
#include "common/wire_join.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_button.h"
#include "rooms/laboratory/Laboratory_bottle_jigsaw.h"
#include "rooms/laboratory/Laboratory_fan_wire_repair.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// --- popups over a stand-in room ---------------------------------------------------------------

class LabPopupTest : public GameTest {
 protected:
  template <class P>
  P* open() {
    Scene* room = Scene::create();
    room->addChild(Layer::create());
    runScene(room);
    director()->pushScene(P::createScene());
    tick();
    Scene* top = director()->getRunningScene();
    P* popup = top && !top->getChildren().empty() ? dynamic_cast<P*>(top->getChildren()[0]) : nullptr;
    EXPECT_NE(popup, nullptr);
    return popup;
  }
  size_t depth() { return director()->getSceneStack().size(); }
  int times(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  int looping(const std::string& file) const {
    int n = 0;
    for (const auto& e : AudioEngine::getInstance()->loopingEffectsPlaying()) n += e.file == file;
    return n;
  }
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }
};

// --- the bottle jigsaw -----------------------------------------------------------------------

class BottleJigsawTest : public LabPopupTest {
 protected:
  using Popup = Laboratory_bottle_jigsaw;
  void SetUp() override {
    LabPopupTest::SetUp();
    popup = open<Popup>();
    ASSERT_NE(popup, nullptr);
  }
  // All pieces have popped in by 2.0 s.
  void settle() { advance(2.1); }
  Vec2 home(int i) const { return popup->home_points[i]; }
  Vec2 slot(int i) const { return popup->slot_points[i]; }
  // Picks piece i where it lies and lets it go with its centre at `centre`.
  void dropPiece(int i, Vec2 centre) {
    const Vec2 at = popup->pieces[i]->getPosition();
    touchDown(at.x, at.y);
    const Vec2 finger = centre - Vec2(0, Popup::kLift);
    touchMove(finger.x, finger.y);
    touchUp(finger.x, finger.y);
  }
  Popup* popup = nullptr;
};

TEST_F(BottleJigsawTest, SetUpValuesAndTheStartLayout) {
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 0);
  EXPECT_EQ(Laboratory_bottle_hand->getParent(), popup);
  EXPECT_EQ(Laboratory_bottle_hand->getLocalZOrder(), 10);
  EXPECT_EQ(Laboratory_bottle_setting->getLocalZOrder(), 100);
  EXPECT_EQ(popup->hint_skeleton->getLocalZOrder(), 99);
  const Vec2 slots[] = {{}, {513, 489}, {508, 441}, {504, 333}, {509, 291}, {526, 403}};
  for (int i = 1; i <= Popup::kPieces; ++i) {
    EXPECT_TRUE(near(slot(i), slots[i])) << i;
    EXPECT_TRUE(near(popup->slot_pieces[i]->getPosition(), slots[i])) << i;
    EXPECT_FALSE(popup->slot_pieces[i]->isVisible()) << i;
    EXPECT_EQ(popup->pieces[i]->getScale(), 0) << i;
    EXPECT_EQ(textureName(popup->pieces[i]), "Laboratory_bottle_thumb_" + std::to_string(i) + ".png");
  }
  // One of the two layouts; they differ in pieces 1 and 3 and in 2 and 4 trading places.
  const bool heads = near(home(1), Vec2(365, 500));
  const Vec2 expected[2][6] = {{{}, {364, 274}, {639, 530}, {365, 500}, {659, 217}, {661, 380}},
                               {{}, {365, 500}, {659, 217}, {364, 274}, {639, 530}, {661, 380}}};
  for (int i = 1; i <= Popup::kPieces; ++i) EXPECT_TRUE(near(home(i), expected[heads][i])) << i;
}

TEST_F(BottleJigsawTest, BothLayoutsComeUp) {
  bool seen[2] = {false, false};
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Random::seed(seed);
    Scene* scene = Popup::createScene();
    auto* p = dynamic_cast<Popup*>(scene->getChildren()[0]);
    ASSERT_NE(p, nullptr);
    seen[near(p->home_points[1], Vec2(365, 500))] = true;
    EXPECT_TRUE(near(p->home_points[5], Vec2(661, 380)));
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(BottleJigsawTest, PiecesPopInOneAfterAnotherAndArePickableOnceTheyHaveSize) {
  advance(1.1);
  for (int i : {1, 5}) {
    tap(home(i));
    EXPECT_FALSE(popup->is_holding) << i;
  }
  advance(0.1);  // about 1.27 s: piece 1 is growing, piece 2 not yet (from 1.4 s)
  EXPECT_GT(popup->pieces[1]->getScale(), 0);
  EXPECT_EQ(popup->pieces[2]->getScale(), 0);
  touchDown(home(2).x, home(2).y);
  EXPECT_FALSE(popup->is_holding);
  touchUp(home(2).x, home(2).y);
  touchDown(home(1).x, home(1).y);
  EXPECT_TRUE(popup->is_holding);
  EXPECT_EQ(popup->picked_piece, 1);
  EXPECT_EQ(popup->pieces[1]->getLocalZOrder(), Popup::kHeldZ);
  touchUp(home(1).x, home(1).y);
  advance(1.0);
  for (int i = 1; i <= Popup::kPieces; ++i) EXPECT_FLOAT_EQ(popup->pieces[i]->getScale(), 1) << i;
}

TEST_F(BottleJigsawTest, TheHintShowsPieceOneFromItsHomeToItsSlot) {
  advance(1.9);
  EXPECT_FALSE(popup->hint_skeleton->isVisible());
  advance(0.2);
  EXPECT_TRUE(popup->hint_skeleton->isVisible());
  advance(0.5);  // on its way, between piece 1's home and its slot
  const Vec2 p = popup->hint_skeleton->getPosition(), a = home(1), b = slot(1);
  const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  const float along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / ((b - a).x * (b - a).x + (b - a).y * (b - a).y);
  EXPECT_NEAR(cross, 0, 1.0f);
  EXPECT_GT(along, 0.4f);
  EXPECT_LT(along, 0.9f);
  // A pick hides it; a miss while piece 1 is loose brings it back after 0.1 s.
  dropPiece(2, slot(2) + Vec2(100, 0));
  EXPECT_FALSE(popup->hint_skeleton->isVisible());
  EXPECT_TRUE(near(popup->hint_skeleton->getPosition(), home(1)));
  advance(0.15);
  EXPECT_TRUE(popup->hint_skeleton->isVisible());
  // Once piece 1 is in, neither a hit nor a miss shows it again.
  dropPiece(1, slot(1));
  dropPiece(3, slot(3) + Vec2(0, 100));
  dropPiece(4, slot(4));
  advance(1.5);
  EXPECT_FALSE(popup->hint_skeleton->isVisible());
}

// The drop reaches 40 units each way from the slot's centre, edges included (design factors 1).
class BottleDropTest : public BottleJigsawTest, public ::testing::WithParamInterface<std::pair<Vec2, bool>> {};

TEST_P(BottleDropTest, ThePieceFitsOnlyCloseToItsOwnSlot) {
  settle();
  const auto [offset, fits] = GetParam();
  clearTrace();
  dropPiece(2, slot(2) + offset);
  EXPECT_FALSE(popup->is_holding);
  if (fits) {
    EXPECT_EQ(popup->pieces[2]->getScale(), 0);
    EXPECT_EQ(popup->pieces[2]->getTag(), Popup::kPlacedTag);
    EXPECT_TRUE(popup->slot_pieces[2]->isVisible());
    EXPECT_EQ(popup->step_count, 1);
    EXPECT_EQ(times("Puzzle Put.ogg"), 1);
    advance(0.25);
    EXPECT_FLOAT_EQ(popup->slot_pieces[2]->getScaleX(), 1);  // grown in over 0.2 s
    EXPECT_EQ(times("tool_particle.ogg"), 1);                // the sparkle at the slot, at once
    EXPECT_TRUE(near(Laboratory_bottle_hand->step_burst->getPosition(), slot(2)));
  } else {
    EXPECT_TRUE(near(popup->pieces[2]->getPosition(), home(2)));  // back at once, silently
    EXPECT_EQ(popup->pieces[2]->getLocalZOrder(), 0);
    EXPECT_EQ(popup->step_count, 0);
    EXPECT_EQ(times("Puzzle Put.ogg"), 0);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"tap button.ogg"});
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, BottleDropTest,
                         ::testing::Values(std::make_pair(Vec2(0, 0), true), std::make_pair(Vec2(39, 39), true),
                                           std::make_pair(Vec2(-40, 40), true), std::make_pair(Vec2(41, 0), false),
                                           std::make_pair(Vec2(39, 41), false), std::make_pair(Vec2(0, -41), false)));

TEST_F(BottleJigsawTest, AMissGoesBackToWhereThePieceWasPickedAndOtherSlotsNeverCount) {
  settle();
  // Another piece's slot.
  dropPiece(3, slot(1));
  EXPECT_TRUE(near(popup->pieces[3]->getPosition(), home(3)));
  EXPECT_EQ(popup->pieces[3]->getTag(), -1);
  // A cancelled touch ends like a lifted finger: piece 2, dragged away from any slot, goes back
  // where it was picked, and the next touch on piece 4 moves only piece 4.
  const Vec2 away(300, 150);
  touchDown(home(2).x, home(2).y);
  touchMove(away.x, away.y - Popup::kLift);
  touchCancel(away.x, away.y - Popup::kLift);
  EXPECT_FALSE(popup->is_holding);
  dropPiece(4, slot(4));
  EXPECT_EQ(popup->pieces[4]->getTag(), Popup::kPlacedTag);
  EXPECT_TRUE(near(popup->pieces[2]->getPosition(), home(2)));
  dropPiece(2, slot(3));
  EXPECT_TRUE(near(popup->pieces[2]->getPosition(), home(2)));
  EXPECT_EQ(popup->step_count, 1);
}

TEST_F(BottleJigsawTest, ACancelledTouchLetsGoOfThePiece) {
  settle();
  touchDown(home(5).x, home(5).y);
  touchMove(200, 200);
  touchCancel(200, 200);
  EXPECT_FALSE(popup->is_holding);
  EXPECT_TRUE(near(popup->pieces[5]->getPosition(), home(5)));
  // The next touch lands on no piece: its moves and end leave piece 5 where it is.
  const Vec2 finger = slot(5) - Vec2(0, Popup::kLift);
  touchDown(900, 700);
  touchMove(finger.x, finger.y);
  touchUp(finger.x, finger.y);
  EXPECT_TRUE(near(popup->pieces[5]->getPosition(), home(5)));
  EXPECT_NE(popup->pieces[5]->getTag(), Popup::kPlacedTag);
}

TEST_F(BottleJigsawTest, CompletesAndClosesThroughTheGuitarCrackClose) {
  settle();
  for (int i : {5, 3, 1, 4}) dropPiece(i, slot(i));
  EXPECT_EQ(popup->step_count, 4);
  EXPECT_FALSE(popup->isScheduled("ChangeScene"));
  clearTrace();
  dropPiece(2, slot(2) + Vec2(-20, 30));
  EXPECT_EQ(popup->step_count, 5);
  EXPECT_TRUE(popup->isScheduled("ChangeScene"));
  EXPECT_EQ(textureName(popup->bottle_shadow), "Laboratory_Final_bottle.png");
  EXPECT_TRUE(popup->bottle_line->isVisible());
  // Frames from the fifth piece's drop.
  tick(8);
  EXPECT_FALSE(popup->bottle_line->isVisible());
  for (int i = 1; i <= Popup::kPieces; ++i) EXPECT_FALSE(popup->slot_pieces[i]->isVisible()) << i;
  tick(10);  // 0.3 s: at the top of the first pulse
  EXPECT_NEAR(popup->bottle_shadow->getScaleX(), 1.1f, 0.02f);
  EXPECT_NEAR(popup->bottle_shadow->getScaleY(), 1.01f, 0.01f);
  tick(38);  // the pulses end at 0.9 s
  EXPECT_FLOAT_EQ(popup->bottle_shadow->getScaleX(), 1);
  // Touches meanwhile change nothing about the close.
  tap(512, 384);
  tap(home(1));
  tick(58);  // 118 frames
  EXPECT_EQ(depth(), 2u);
  tick(4);  // past 2.0 s after the fifth piece
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(runningClass(), "Layer");
  EXPECT_EQ(countTrace("scene pop"), 1);
  for (const std::string& line : traceLines()) EXPECT_EQ(line.find("gitar_crack_popup"), std::string::npos) << line;
  advance(3.0);  // nothing more pops
  EXPECT_EQ(depth(), 1u);
}

// Run as the only scene (the runner's direct start), the close has nothing to pop and the popup
// stays, finished and harmless.
TEST_F(LabPopupTest, BottleJigsawAloneOnTheStackStaysAfterItsClose) {
  runScene(Laboratory_bottle_jigsaw::createScene());
  auto* popup = dynamic_cast<Laboratory_bottle_jigsaw*>(director()->getRunningScene()->getChildren()[0]);
  ASSERT_NE(popup, nullptr);
  advance(2.1);
  for (int i = 1; i <= 5; ++i) {
    const Vec2 at = popup->home_points[i];
    const Vec2 finger = popup->slot_points[i] - Vec2(0, 80);
    touchDown(at.x, at.y);
    touchMove(finger.x, finger.y);
    touchUp(finger.x, finger.y);
  }
  EXPECT_EQ(popup->step_count, 5);
  advance(2.5);
  EXPECT_EQ(runningClass(), "Laboratory_bottle_jigsaw");
  tap(512, 384);
  EXPECT_EQ(popup->step_count, 5);
}

// On a wide screen the popup is squeezed to 0.8 across about x 512: a design point (x, y) shows at
// (512 + (x - 512) * 0.8, y), which is where the play-through touches.
TEST_F(LabPopupTest, BottleJigsawSqueezedTakesTouchesWhereThePiecesShow) {
  isIphon5 = true;
  auto* popup = open<Laboratory_bottle_jigsaw>();
  ASSERT_NE(popup, nullptr);
  EXPECT_FLOAT_EQ(popup->getScaleX(), 0.8f);
  advance(2.1);
  auto shown = [](Vec2 p) { return Vec2(512 + (p.x - 512) * 0.8f, p.y); };
  const Vec2 at = shown(popup->home_points[1]);
  const Vec2 finger = shown(popup->slot_points[1] - Vec2(0, 80));
  touchDown(at.x, at.y);
  EXPECT_EQ(popup->picked_piece, 1);
  touchMove(finger.x, finger.y);
  touchUp(finger.x, finger.y);
  EXPECT_EQ(popup->pieces[1]->getTag(), 100);
}

// --- the fan wire repair -----------------------------------------------------------------------

class FanWireTest : public LabPopupTest {
 protected:
  using Popup = Laboratory_fan_wire_repair;
  // Where the cover and the fan show: the panel's centre, 70 above the window's.
  static constexpr Vec2 kShown{512, 454};
  void SetUp() override {
    LabPopupTest::SetUp();
    popup = open<Popup>();
    ASSERT_NE(popup, nullptr);
    hand = Laboratory_fan_wire;
    ASSERT_NE(hand, nullptr);
  }
  Vec2 driverGrip() const { return popup->screw_driver->getBoundingBox().center(); }
  // Where the finger puts the screwdriver so that its tip sits on bolt i.
  Vec2 contact(int i) const { return popup->boltBox(i).center() - Vec2(128, -111); }
  // One pick of the screwdriver and one move onto bolt i; the finger stays down.
  void driveOnto(int i) {
    const Vec2 grip = driverGrip();
    touchDown(grip.x, grip.y);
    const Vec2 c = contact(i);
    touchMove(c.x, c.y);
  }
  void screwOnce(int i) {
    driveOnto(i);
    const Vec2 c = contact(i);
    touchUp(c.x, c.y);
    advance(1.3);  // the screwdriver is home again
  }
  // Stage 1 from the popup's start: the screwdriver is home at 1.6 s.
  void unscrewAll(std::vector<int> order = {1, 2, 3, 4}) {
    advance(1.7);
    for (int i : order) screwOnce(i);
  }
  // Stages 2 and 3: the cover armed 2.0 s after the fourth bolt, the fan 1.6 s after the cover.
  void openUp() {
    advance(1.0);
    tap(kShown);
    advance(1.7);
    tap(kShown);
    advance(1.3);
  }
  void joinWire(int k) {
    const Vec2 a = popup->end_a_points[k], b = popup->end_b_points[k];
    touchDown(a.x, a.y);
    touchMove(b.x, b.y);
    touchUp(b.x, b.y);
  }
  Popup* popup = nullptr;
  Hand_Indication* hand = nullptr;
};

TEST_F(FanWireTest, SetUpValues) {
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 0);
  EXPECT_EQ(hand->getLocalZOrder(), 10);
  EXPECT_EQ(setting_Laboratory_fan_wire->getLocalZOrder(), 101);
  EXPECT_TRUE(near(popup->panel_layer->getPosition(), Vec2(0, 70)));
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), Vec2(-240, 395)));
  advance(1.7);
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), Vec2(60, 395)));
  EXPECT_TRUE(near(popup->driver_points[3], Vec2(223, 410)));
  // The contact boxes are in the popup's space, 70 above the bolts' panel places.
  EXPECT_TRUE(near(popup->boltBox(2).center(), Vec2(673, 626)));
  EXPECT_FLOAT_EQ(popup->boltBox(2).size.width, 64);
  for (int k = 1; k <= Popup::kWires; ++k) {
    EXPECT_EQ(popup->wire_parts[k]->getOpacity(), 255) << k;
    EXPECT_EQ(popup->wire_ends_a[k]->getLocalZOrder(), -1) << k;
    EXPECT_EQ(popup->wire_ends_a[k]->getTag(), 0) << k;
  }
  EXPECT_TRUE(near(popup->wire_parts[2]->getPosition(), Vec2(502, 431)));
  EXPECT_TRUE(near(popup->tray_screws[3]->getPosition(), Vec2(271, 195)));
  for (int i = 1; i <= Popup::kBolts; ++i) EXPECT_FALSE(popup->tray_screws[i]->isVisible()) << i;
  // The hand slides from the screwdriver towards bolt 1 from 2.0 s.
  advance(0.4);
  EXPECT_GT(hand->hand_sprite->getOpacity(), 0);
}

TEST_F(FanWireTest, TheArrowPointsAtTheLowestBoltStillToDoAndEachPickMakesOneContact) {
  advance(1.7);
  const Vec2 grip = driverGrip();
  touchDown(grip.x, grip.y);
  EXPECT_TRUE(popup->is_dragging);
  EXPECT_EQ(popup->driver_mode, 1);
  EXPECT_TRUE(near(hand->arrow_sprite->getPosition(), popup->hint_points[1], 6));
  // Released before any contact: home at once; the next touch picks it again.
  touchMove(400, 300);
  touchUp(400, 300);
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), popup->screw_driver_home));
  EXPECT_FALSE(popup->is_dragging);

  driveOnto(3);
  EXPECT_EQ(popup->bolts[3]->getTag(), Popup::kArmedTag);
  EXPECT_FALSE(popup->is_dragging);
  // The screwdriver has left the finger: further moves leave it to its own way home.
  const Vec2 placed = popup->screw_driver->getPosition();
  EXPECT_TRUE(near(placed, popup->driver_points[3], 1));
  touchMove(800, 200);
  EXPECT_FALSE(near(popup->screw_driver->getPosition(), Vec2(800, 200), 50));
  touchUp(800, 200);
  advance(1.3);
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), popup->screw_driver_home));

  touchDown(driverGrip().x, driverGrip().y);
  EXPECT_TRUE(near(hand->arrow_sprite->getPosition(), popup->hint_points[1], 6));
  touchUp(driverGrip().x, driverGrip().y);
  screwOnce(1);
  touchDown(driverGrip().x, driverGrip().y);
  EXPECT_TRUE(near(hand->arrow_sprite->getPosition(), popup->hint_points[2], 6));
  // Bolt 3 is already out: touching it again is ignored and the screwdriver keeps following.
  const Vec2 c3 = contact(3);
  touchMove(c3.x, c3.y);
  EXPECT_TRUE(popup->is_dragging);
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), c3));
  touchUp(c3.x, c3.y);
  EXPECT_EQ(popup->step_count, 2);
}

TEST_F(FanWireTest, UnscrewingABoltTurnsTheScrewdriverAndSendsTheBoltToTheTray) {
  advance(1.7);
  clearTrace();
  driveOnto(2);
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"tap button.ogg", "Pluck.ogg"}));
  EXPECT_EQ(textureName(popup->screw_driver), "screw_driver_1.png");
  tick(8);
  EXPECT_EQ(textureName(popup->screw_driver), "screw_driver_2.png");
  advance(0.45);
  EXPECT_EQ(times("Screw.ogg"), 1);
  advance(0.5);  // 1.05 s: the bolt has risen 20 and turned 180
  EXPECT_NEAR(popup->bolts[2]->getRotation(), 180, 0.5f);
  EXPECT_EQ(times("tool_particle.ogg"), 1);
  EXPECT_EQ(textureName(popup->bolts[2]), "Laboratory_Plate_Screw.png");
  EXPECT_TRUE(near(popup->tray->getPosition(), Vec2(146, 161)));
  advance(0.5);
  EXPECT_FALSE(popup->bolts[2]->isVisible());
  EXPECT_TRUE(near(popup->bolts[2]->getPosition(), popup->tray_screws[2]->getPosition()));
  EXPECT_TRUE(popup->tray_screws[2]->isVisible());
  EXPECT_FALSE(popup->bolt_downs[2]->isVisible());
  EXPECT_EQ(popup->step_count, 1);
}

TEST_F(FanWireTest, StageTapsBeforeTheyAreArmedDoNothing) {
  advance(1.7);
  tap(kShown);  // the cover and the fan, during stage 1
  EXPECT_NE(popup->up_part_1->getTag(), Popup::kDoneTag);
  EXPECT_NE(popup->fan->getTag(), Popup::kDoneTag);
  unscrewAll({4, 2, 3, 1});
  EXPECT_TRUE(popup->driver_locked);
  EXPECT_EQ(popup->driver_mode, 0);
  tap(driverGrip());  // locked: not picked
  EXPECT_FALSE(popup->is_dragging);
  advance(0.7);
  EXPECT_EQ(popup->up_part_1->getTag(), Popup::kArmedTag);
  EXPECT_TRUE(popup->hint_skeleton->isVisible());
  EXPECT_TRUE(near(popup->hint_skeleton->getPosition(), Vec2(512, 384)));
  tap(512, 384);  // the cover's place in the panel, not where it shows
  EXPECT_EQ(popup->up_part_1->getTag(), Popup::kArmedTag);
  tap(kShown);
  EXPECT_EQ(popup->up_part_1->getTag(), Popup::kDoneTag);
  EXPECT_FALSE(popup->hint_skeleton->isVisible());
  EXPECT_NE(popup->fan->getTag(), Popup::kArmedTag);
  tap(kShown);  // the fan, not armed yet
  EXPECT_NE(popup->fan->getTag(), Popup::kDoneTag);
  EXPECT_TRUE(inputOn());
  advance(0.4);
  EXPECT_FLOAT_EQ(popup->wire_parts[1]->getScale(), 1.0f);
  EXPECT_FLOAT_EQ(popup->fan->getScale(), 1.3f);
  for (int i = 1; i <= Popup::kBolts; ++i) EXPECT_FALSE(popup->bolts[i]->isVisible()) << i;
  advance(1.3);
  EXPECT_EQ(popup->fan->getTag(), Popup::kArmedTag);
}

// The mend: the fan tap lands inside wire 1's end box, but picks no wire, so nothing loops while
// input rests for 1.2 s; the next touch picks a wire as usual.
TEST_F(FanWireTest, TheFanTapPicksNoWireInTheSameTouch) {
  unscrewAll();
  advance(1.0);
  tap(kShown);
  advance(1.7);
  ASSERT_EQ(popup->fan->getTag(), Popup::kArmedTag);
  ASSERT_TRUE(popup->wire_ends_b[1]->getBoundingBox().containsPoint(kShown));
  clearTrace();
  touchDown(kShown.x, kShown.y);
  EXPECT_EQ(popup->fan->getTag(), Popup::kDoneTag);
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(popup->held_wire, 0);
  EXPECT_FALSE(popup->is_dragging);
  EXPECT_EQ(looping("wire_broken.ogg"), 0);
  EXPECT_EQ(popup->wire_ends_a[1]->getTag(), 0);
  touchUp(kShown.x, kShown.y);  // dropped by the freeze
  advance(1.0);
  EXPECT_FALSE(inputOn());
  advance(0.25);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(looping("wire_broken.ogg"), 0);
  // The hand shows wire 1's way from 1.0 s after the tap.
  EXPECT_GT(hand->hand_sprite->getOpacity(), 0);
  touchDown(kShown.x, kShown.y);
  EXPECT_EQ(popup->held_wire, 1);
  EXPECT_EQ(looping("wire_broken.ogg"), 1);
  EXPECT_EQ(hand->hand_sprite->getOpacity(), 0);
  touchUp(kShown.x, kShown.y);
  EXPECT_EQ(looping("wire_broken.ogg"), 0);
  EXPECT_EQ(popup->held_wire, 0);
}

// One finger at a time: while wire 1 is held, a second finger on wire 2's end picks nothing and
// starts no second loop; a cancelled touch lets the wire go and stops its loop.
TEST_F(FanWireTest, ASecondFingerStartsNoSecondLoopAndACancelStopsTheLoop) {
  unscrewAll();
  openUp();
  ASSERT_TRUE(inputOn());
  const Vec2 b1 = popup->end_b_points[1] + Vec2(50, -50);
  const Vec2 b2 = popup->end_b_points[2] + Vec2(63, 45);  // in wire 2's end B box only
  ASSERT_TRUE(popup->wire_ends_b[2]->getBoundingBox().containsPoint(b2));
  for (const Node* other : {popup->wire_ends_a[1], popup->wire_ends_b[1], popup->wire_ends_a[3], popup->wire_ends_b[3]})
    ASSERT_FALSE(other->getBoundingBox().containsPoint(b2));
  touchDown(b1.x, b1.y, 0);
  ASSERT_EQ(popup->held_wire, 1);
  touchDown(b2.x, b2.y, 1);
  touchMove(b2.x + 10, b2.y, 1);
  EXPECT_EQ(popup->held_wire, 1);
  EXPECT_EQ(looping("wire_broken.ogg"), 1);
  touchUp(b2.x + 10, b2.y, 1);
  EXPECT_EQ(popup->held_wire, 1) << "the other finger's end does not drop the held wire";
  EXPECT_EQ(looping("wire_broken.ogg"), 1);
  touchCancel(b1.x, b1.y, 0);
  EXPECT_EQ(popup->held_wire, 0);
  EXPECT_EQ(looping("wire_broken.ogg"), 0);
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(popup->sound_id));
  // The popup takes the next finger as usual.
  touchDown(b2.x, b2.y, 2);
  EXPECT_EQ(popup->held_wire, 2);
  touchUp(b2.x, b2.y, 2);
  EXPECT_EQ(looping("wire_broken.ogg"), 0);
}

TEST_F(FanWireTest, EachWireJoinsFromEitherEndWithTheLoopWhileHeld) {
  unscrewAll();
  openUp();
  ASSERT_TRUE(inputOn());
  // Wire 1 from end B, where end A's box does not reach: end A is the target. Held, the loop
  // plays; a release stops it.
  const Vec2 b1 = popup->end_b_points[1] + Vec2(50, -50);
  ASSERT_TRUE(popup->wire_ends_b[1]->getBoundingBox().containsPoint(b1));
  ASSERT_FALSE(popup->wire_ends_a[1]->getBoundingBox().containsPoint(b1));
  touchDown(b1.x, b1.y);
  EXPECT_EQ(popup->held_wire, 1);
  EXPECT_EQ(popup->wire_ends_a[1]->getTag(), 1);
  EXPECT_EQ(looping("wire_broken.ogg"), 1);
  EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(popup->sound_id));
  touchMove(b1.x + 60, b1.y - 60);  // in no box of end A
  EXPECT_EQ(popup->wire_parts[1]->getOpacity(), 255);
  touchUp(b1.x + 60, b1.y - 60);
  EXPECT_EQ(looping("wire_broken.ogg"), 0);
  EXPECT_EQ(popup->wire_ends_a[1]->getTag(), 0);
  EXPECT_TRUE(near(popup->tip_probe->getPosition(), Vec2(1e8f, 1e8f)));
  EXPECT_EQ(popup->wire_parts[1]->getOpacity(), 255);
  // Again, onto end A: joined during the move.
  clearTrace();
  const Vec2 a1 = popup->end_a_points[1];
  touchDown(b1.x, b1.y);
  touchMove(a1.x, a1.y);
  EXPECT_EQ(popup->wire_parts[1]->getOpacity(), 254);
  EXPECT_EQ(textureName(popup->wire_parts[1]), "Laboratory_wire_full_Part_1.png");
  EXPECT_EQ(looping("wire_broken.ogg"), 0);
  EXPECT_EQ(popup->held_wire, 0);
  EXPECT_EQ(popup->step_count, 1);
  const unsigned joinClip = popup->sound_id;
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"tap button.ogg", "wire_broken.ogg", "Join_wire.ogg"}));
  touchUp(a1.x, a1.y);
  EXPECT_NE(joinClip, 0u);
  // A joined wire's end picks nothing, and wire 2 from end A.
  touchDown(a1.x, a1.y + 60);  // in wire 1's end A box only
  EXPECT_EQ(popup->held_wire, 0);
  touchUp(a1.x, a1.y + 60);
  joinWire(2);
  EXPECT_EQ(popup->wire_parts[2]->getOpacity(), 254);
  EXPECT_EQ(popup->step_count, 2);
  EXPECT_EQ(popup->wire_parts[3]->getOpacity(), 255);
}

TEST_F(FanWireTest, TheLoopStartedByAPickIsStoppedByEveryWayOut) {
  // A recording backend, so the join clip lasts and the stop of each clip can be seen.
  RecordingAudio* audio = installRecordingAudio();
  writeAsset("Join_wire.ogg");
  writeAsset("wire_broken.ogg");
  audio->lengths["Join_wire.ogg"] = 1.0f;
  audio->lengths["wire_broken.ogg"] = 0.5f;
  auto stopped = [audio](unsigned id) {
    for (const auto& c : audio->calls)
      if (c.what == "stop" && c.id == id) return true;
    return false;
  };
  unscrewAll();
  openUp();
  const Vec2 a = popup->end_a_points[1], b = popup->end_b_points[1];
  touchDown(a.x, a.y);
  const unsigned loop = popup->sound_id;
  touchMove(b.x, b.y);
  const unsigned join1 = popup->sound_id;
  EXPECT_TRUE(stopped(loop));  // at the join
  EXPECT_FALSE(stopped(join1));
  EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(join1));
  touchUp(b.x, b.y);
  EXPECT_TRUE(stopped(join1));  // cut short by the touch end
  joinWire(2);
  // The third join's clip is cut by the completion at once, before the finger lifts.
  const Vec2 a3 = popup->end_a_points[3], b3 = popup->end_b_points[3];
  touchDown(a3.x, a3.y);
  touchMove(b3.x, b3.y);
  EXPECT_NE(popup->sound_id, 0u);
  EXPECT_TRUE(stopped(popup->sound_id));
  EXPECT_EQ(popup->step_count, 0);
  touchUp(b3.x, b3.y);
  EXPECT_TRUE(AudioEngine::getInstance()->loopingEffectsPlaying().empty());
}

// The back key opens the exit popup while one finger holds a wire; Yes, with another finger,
// leaves for the map. The crackle must not follow the child there.
TEST_F(FanWireTest, LeavingWithAWireHeldStopsItsLoop) {
  unscrewAll();
  openUp();
  advance(1.0);  // the overlay serves the back key from 5 s on
  const Vec2 a = popup->end_a_points[1];
  touchDown(a.x, a.y, 0);
  ASSERT_EQ(looping("wire_broken.ogg"), 1);
  backKey();
  advance(0.5);
  ui::Button* yes = setting_Laboratory_fan_wire->yesButton;
  const Vec2 onScreen = yes->getParent()->convertToWorldSpace(yes->getBoundingBox().center());
  touchDown(onScreen.x, onScreen.y, 1);
  touchUp(onScreen.x, onScreen.y, 1);
  advance(2.0);
  EXPECT_EQ(stackClasses(), "level_Screen");
  EXPECT_EQ(looping("wire_broken.ogg"), 0);
}

TEST_F(FanWireTest, PlaysThroughToItsPopWithTheBoltsScrewedBack) {
  unscrewAll({2, 1, 4, 3});
  openUp();
  for (int k = 1; k <= 3; ++k) joinWire(k);
  EXPECT_TRUE(near(popup->tray->getPosition(), Vec2(-500, 161)));
  advance(1.1);  // the zoom goes back and the tray comes in
  EXPECT_TRUE(near(popup->tray->getPosition(), Vec2(146, 161)));
  EXPECT_TRUE(popup->tray_screws[1]->isVisible());
  EXPECT_FALSE(popup->screw_back_phase);
  advance(1.0);  // apply_blot has begun: bolt 1 flies back from 0.2 s, arriving at 0.7 s
  advance(0.75);
  EXPECT_TRUE(popup->screw_back_phase);
  EXPECT_FALSE(popup->driver_locked);
  EXPECT_EQ(textureName(popup->bolts[1]), "Laboratory_wire_bolt.png");
  EXPECT_TRUE(near(popup->bolts[1]->getPosition(), popup->screw_points[1] + Vec2(0, 20)));
  EXPECT_FLOAT_EQ(popup->bolts[1]->getRotation(), -90);
  EXPECT_FALSE(popup->tray_screws[1]->isVisible());
  advance(2.4);  // 3.15 s into apply_blot: the screwdriver is home and the tray has left
  EXPECT_TRUE(near(popup->screw_driver->getPosition(), popup->screw_driver_home));
  EXPECT_TRUE(near(popup->tray->getPosition(), Vec2(-500, 161)));
  EXPECT_TRUE(popup->up_part_2->isVisible());

  // Stage 5: the arrow points 20 above the lowest bolt still out.
  touchDown(driverGrip().x, driverGrip().y);
  EXPECT_TRUE(near(hand->arrow_sprite->getPosition(), popup->hint_points[1] + Vec2(0, 20), 6));
  touchUp(driverGrip().x, driverGrip().y);
  for (int i : {3, 4, 1}) {
    screwOnce(i);
    EXPECT_EQ(popup->bolts[i]->getTag(), Popup::kScrewedTag) << i;
  }
  // A bolt already back is not turned again.
  driveOnto(3);
  EXPECT_TRUE(popup->is_dragging);
  touchUp(contact(3).x, contact(3).y);
  EXPECT_EQ(popup->step_count, 3);

  clearTrace();
  driveOnto(2);
  const Vec2 c2 = contact(2);
  touchUp(c2.x, c2.y);
  EXPECT_TRUE(popup->driver_locked);
  EXPECT_EQ(popup->step_count, 0);
  advance(1.05);
  EXPECT_GT(popup->fan->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(times("ending particle.ogg"), 0);
  advance(1.1);  // 2.1 s after the last contact: the final sparkle
  EXPECT_EQ(times("ending particle.ogg"), 1);
  EXPECT_EQ(depth(), 2u);
  advance(0.8);
  EXPECT_EQ(depth(), 2u);
  advance(0.1);  // 3.0 s
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(runningClass(), "Layer");
  EXPECT_TRUE(AudioEngine::getInstance()->loopingEffectsPlaying().empty());
}

}  // namespace
