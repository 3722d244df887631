// The school bus's popups, each pushed over plain scenes and played with real touches (layer points,
// squeezed): the window pane's fit, the three wires and the single close, the seat's litter,
// stains and windows, and the tyre's nails, pump ticks, fall-back, burst and its spent done button.
// Every picture is a 64 x 64 placeholder.
#include <set>
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "common/wire_join.h"
#include "game_test_support.h"
#include "qb/audio.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/bus/bus_break_glass.h"
#include "rooms/bus/bus_inside_wire_popup.h"
#include "rooms/bus/bus_seat_clean_view.h"
#include "rooms/bus/bus_tyre_fill_popup.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

const char* const kEndlessPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>-1</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

class BusPopupTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
  }
  // Two plain scenes, then a new T over them: a close that popped twice would leave one scene.
  template <class T>
  T* push() {
    runScene(Scene::create());
    director()->pushScene(Scene::create());
    tick();
    director()->pushScene(T::createScene());
    tick();
    Scene* top = director()->getRunningScene();
    layer = top && !top->getChildren().empty() ? top->getChildren()[0] : nullptr;
    return dynamic_cast<T*>(layer);
  }
  size_t scenes() { return director()->getSceneStack().size(); }
  int playing(const std::string& file) const {
    int n = 0;
    for (const auto& e : AudioEngine::getInstance()->loopingEffectsPlaying()) n += e.file == file;
    return n;
  }
  // Move events about `finger` with one unit of wobble.
  void wobble(Vec2 finger, int moves) {
    for (int i = 0; i < moves; ++i) move(finger + Vec2(float(i % 2), 0));
  }
  static bool panelShown(setting_panel* overlay) { return overlay && overlay->gearItem->isVisible(); }
};

// --- the broken window ---------------------------------------------------------------------------

class GlassTest : public BusPopupTest {
 protected:
  void SetUp() override {
    BusPopupTest::SetUp();
    glass = push<bus_break_glass>();
    ASSERT_NE(glass, nullptr);
  }
  // The finger that puts the pane's centre at the target's centre plus `off` (the pane rides 20 up).
  Vec2 onTarget(Vec2 off = Vec2()) const { return glass->fitted_pane->getPosition() + off - Vec2(0, 20); }
  bus_break_glass* glass = nullptr;
};

TEST_F(GlassTest, ThePaneRestsAfterOneSecondAndAMissGoesHomeSilently) {
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  advance(0.7);
  down(glass->pane_home);
  EXPECT_FALSE(glass->held) << "still sliding in";
  up(glass->pane_home);
  advance(0.4);
  EXPECT_TRUE(near(glass->pane->getPosition(), glass->pane_home));
  down(glass->pane_home);
  EXPECT_TRUE(glass->held);
  EXPECT_FALSE(panelShown(bus_break_setting));
  EXPECT_TRUE(near(bus_break_hand->arrow_sprite->getPosition(), Vec2(166, 428), 6));
  move(Vec2(600, 300));
  EXPECT_TRUE(near(glass->pane->getPosition(), Vec2(600, 320))) << "20 above the finger";
  clearTrace();
  up(Vec2(600, 300));
  EXPECT_TRUE(near(glass->pane->getPosition(), glass->pane_home)) << "home at once";
  EXPECT_TRUE(soundsPlayed().empty());
  EXPECT_TRUE(panelShown(bus_break_setting));
  EXPECT_TRUE(near(bus_break_hand->arrow_sprite->getPosition(), Hand_Indication::kParking));
  EXPECT_TRUE(near(bus_break_hand->hand_sprite->getPosition(), Hand_Indication::kParking)) << "no hand again";
}

TEST_F(GlassTest, TheDropFitsWithin50OnEachAxis) {
  advance(1.1);
  struct Case {
    Vec2 off;
    bool fits;
  };
  const Case cases[] = {{{51, 0}, false}, {{0, -51}, false}, {{-51, 51}, false}, {{50, -50}, true}};
  for (const Case& c : cases) {
    dragLayer(glass->pane_home, onTarget(c.off));
    EXPECT_EQ(glass->fitted_pane->getTag() == 10, c.fits) << c.off.x << "," << c.off.y;
  }
}

TEST_F(GlassTest, AFitTurnsTheWindowWholeAndPopsOnceAfterOneAndAHalfSeconds) {
  advance(1.1);
  dragLayer(glass->pane_home, onTarget(Vec2(-50, 50)));
  EXPECT_TRUE(played("Puzzle Put.ogg"));
  EXPECT_FALSE(glass->pane->isVisible());
  EXPECT_TRUE(glass->fitted_pane->isVisible());
  EXPECT_EQ(textureName(glass->window), "bus_glass_brock.png");
  // The hidden pane can be taken where it was dropped; its release only puts it home.
  const Vec2 dropped = glass->pane->getPosition();
  clearTrace();
  down(dropped);
  EXPECT_TRUE(glass->held);
  EXPECT_TRUE(played("tap button.ogg"));
  up(onTarget());
  EXPECT_TRUE(near(glass->pane->getPosition(), glass->pane_home));
  EXPECT_FALSE(played("Puzzle Put.ogg")) << "the fit never happens twice";
  advance(1.1);
  EXPECT_EQ(textureName(glass->window), "bus_glass_full.png");
  EXPECT_FALSE(glass->fitted_pane->isVisible());
  EXPECT_EQ(runningClass(), "bus_break_glass");
  advance(0.5);
  EXPECT_EQ(scenes(), 2u);
  EXPECT_NE(runningClass(), "bus_break_glass");
}

// --- the wiring ----------------------------------------------------------------------------------

class WireTest : public BusPopupTest {
 protected:
  void SetUp() override {
    BusPopupTest::SetUp();
    audio = installRecordingAudio();
    writeAsset("Join_wire.ogg");
    audio->lengths["Join_wire.ogg"] = 2.0f;
    wires = push<bus_inside_wire_popup>();
    ASSERT_NE(wires, nullptr);
  }
  Vec2 left(int k) const { return wires->left_homes[k]; }
  Vec2 right(int k) const { return wires->right_homes[k]; }
  RecordingAudio* audio = nullptr;
  bus_inside_wire_popup* wires = nullptr;
};

TEST_F(WireTest, OnlyTheOppositeEndOfTheTouchedCutWireJoinsIt) {
  EXPECT_EQ(how_open, 0);
  EXPECT_EQ(wires->board_layer->getScale(), 0) << "the board grows in";
  // The ends are 128-point boxes that overlap: a touch on wire 3's left end takes wire 1.
  down(left(3));
  EXPECT_EQ(wires->active_wire, 1);
  EXPECT_EQ(wires->right_ends[1]->getTag(), 1);
  EXPECT_EQ(wires->left_ends[1]->getTag(), 0);
  EXPECT_EQ(playing("wire_broken.ogg"), 1);
  move(left(1));  // back on its own end
  move(Vec2(700, 330));  // wire 3's right end only
  EXPECT_EQ(wires->parts[1]->getOpacity(), wire_join::kCut);
  up(Vec2(700, 330));
  EXPECT_EQ(playing("wire_broken.ogg"), 0) << "the touch end stops the loop";
  EXPECT_EQ(wires->right_ends[1]->getTag(), 0);
  EXPECT_TRUE(near(wires->touch_probe->getPosition(), wire_join::kParked));

  // From the right end to the left: joined, and the rest of that drag does nothing.
  down(right(1));
  move(left(1));
  EXPECT_EQ(wires->parts[1]->getOpacity(), wire_join::kJoined);
  EXPECT_EQ(textureName(wires->parts[1]), "Bus_Final_Part_1.png");
  EXPECT_EQ(wires->active_wire, 0);
  const unsigned joinClip = wires->sound_id;
  EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(joinClip));
  move(right(2));
  move(left(2));
  EXPECT_EQ(wires->parts[2]->getOpacity(), wire_join::kCut);
  up(left(2));
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(joinClip)) << "the lift cuts the join clip short";
  // A joined wire is passed over: the same touch now takes wire 2.
  down(left(1));
  EXPECT_EQ(wires->active_wire, 2);
  up(left(1));
}

TEST_F(WireTest, ThePopupClosesOnceASecondAfterTheLastJoinsFingerIsLifted) {
  for (int k = 1; k <= 3; ++k) {
    down(left(k));
    move(right(k));
    if (k < 3) up(right(k));
  }
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(wires->parts[k]->getOpacity(), wire_join::kJoined) << k;
  advance(1.5);
  EXPECT_EQ(runningClass(), "bus_inside_wire_popup") << "the third join alone does not close";
  up(right(3));
  EXPECT_TRUE(panelShown(setting_bus_wire));
  advance(0.5);
  tapAt(Vec2(100, 100));  // more touch ends on the way
  tapAt(Vec2(900, 600));
  EXPECT_EQ(runningClass(), "bus_inside_wire_popup");
  EXPECT_EQ(wires->getNumberOfRunningActions(), 1) << "one close on its way";
  advance(0.6);
  EXPECT_EQ(scenes(), 2u) << "one pop only";
}

// --- the seats -----------------------------------------------------------------------------------

class SeatTest : public BusPopupTest {
 protected:
  void SetUp() override {
    BusPopupTest::SetUp();
    writeAsset("bubblesSoap.plist", kEndlessPlist);
    seat = push<bus_seat_clean_view>();
    ASSERT_NE(seat, nullptr);
  }
  // The finger that puts a held piece (80 above it) on the bin's mouth, itself below the mouth.
  static Vec2 binFinger() { return Vec2(943, 110); }
  void binAll() {
    for (int n = 1; n <= bus_seat_clean_view::kLitter; ++n) dragLayer(seat->litter_points[n], binFinger());
  }
  // Rubs every stain of a set away with the tool held 60 above the finger; `moves` per stain.
  void rubAll(int tool, Sprite* const stains[], const Vec2 points[], int count) {
    for (int n = 1; n <= count; ++n) {
      down(seat->tool_homes[tool]);
      wobble(points[n] - Vec2(0, 60), 49);
      up(points[n] - Vec2(0, 60));
      ASSERT_EQ(stains[n]->getOpacity(), 0) << n;
    }
  }
  bus_seat_clean_view* seat = nullptr;
};

TEST_F(SeatTest, LitterGoesInByItsOwnBoxAndIsNeverTakenAgain) {
  EXPECT_EQ(how_open, 0);
  EXPECT_EQ(seat->counter_label->getString(), "10");
  advance(0.6);
  // A miss: back on its point at once, at its old z-order.
  dragLayer(seat->litter_points[1], Vec2(200, 600));
  EXPECT_TRUE(near(seat->litter[1]->getPosition(), seat->litter_points[1]));
  EXPECT_EQ(seat->litter[1]->getLocalZOrder(), 0);
  EXPECT_FALSE(played("Trash_Object.ogg"));
  // The finger stays below the mouth; the piece, 80 above it, meets it.
  dragLayer(seat->litter_points[1], binFinger());
  EXPECT_TRUE(played("Trash_Object.ogg"));
  EXPECT_EQ(seat->litter[1]->getParent(), seat->bin_front);
  EXPECT_EQ(seat->litter[1]->getTag(), bus_seat_clean_view::kBinned);
  EXPECT_EQ(seat->counter_label->getString(), "9");
  EXPECT_GT(seat->jump_target[0], 29);
  EXPECT_LT(seat->jump_target[0], 81);
  EXPECT_GT(seat->jump_target[1], 9);
  EXPECT_LT(seat->jump_target[1], 21);
  advance(0.2);
  EXPECT_GT(seat->counter_label->getScaleX(), 1.05f) << "the counter pulses";
  // Where piece 1 lay, the touch now takes the next piece its box meets (piece 2), not piece 1.
  down(seat->litter_points[1]);
  EXPECT_EQ(seat->dragged_litter, 2);
  up(seat->litter_points[1]);
  for (int n = 2; n <= bus_seat_clean_view::kLitter; ++n) dragLayer(seat->litter_points[n], binFinger());
  EXPECT_TRUE(seat->litter_done);
  EXPECT_EQ(seat->counter_label->getString(), "0");
  advance(2.1);
  EXPECT_TRUE(near(seat->tools[bus_seat_clean_view::kTowel]->getPosition(),
                   seat->tool_homes[bus_seat_clean_view::kTowel]));
}

TEST_F(SeatTest, TheTowelThenTheSpongeRubTheirStainsAndThePopupPopsEvenWithTheFingerDown) {
  binAll();
  advance(2.1);
  using V = bus_seat_clean_view;
  // The towel's picture changes on the first rub after the 10th and after the 16th cleared stain.
  const auto rubStain = [this](int n) {
    down(seat->tool_homes[V::kTowel]);
    wobble(seat->stain_points[n] - Vec2(0, 60), 49);
    up(seat->stain_points[n] - Vec2(0, 60));
  };
  for (int n = 1; n <= 10; ++n) rubStain(n);
  EXPECT_EQ(textureName(seat->tools[V::kTowel]), "QB_Towel_Use.png");
  down(seat->tool_homes[V::kTowel]);
  move(seat->stain_points[11] - Vec2(0, 60));
  EXPECT_EQ(textureName(seat->tools[V::kTowel]), "QB_Towel_Use_2.png");
  EXPECT_EQ(seat->towel_stains[11]->getOpacity(), 250);
  up(seat->stain_points[11] - Vec2(0, 60));
  EXPECT_TRUE(near(seat->tools[V::kTowel]->getPosition(), seat->tool_homes[V::kTowel])) << "home at once";
  for (int n = 11; n <= 16; ++n) rubStain(n);
  down(seat->tool_homes[V::kTowel]);
  move(seat->stain_points[17] - Vec2(0, 60));
  EXPECT_EQ(textureName(seat->tools[V::kTowel]), "QB_Towel_Use_3.png");
  up(seat->stain_points[17] - Vec2(0, 60));
  for (int n = 17; n <= V::kStains; ++n) rubStain(n);
  EXPECT_TRUE(seat->towel_done);
  advance(1.1);
  EXPECT_TRUE(near(seat->tools[V::kSponge]->getPosition(), seat->tool_homes[V::kSponge]));

  rubAll(V::kSponge, seat->window_stains, seat->window_points, V::kWindows - 1);
  down(seat->tool_homes[V::kSponge]);
  wobble(seat->window_points[6] - Vec2(0, 60), 49);
  EXPECT_TRUE(seat->all_done);
  EXPECT_TRUE(played("sponge.ogg"));
  advance(1.9);
  EXPECT_EQ(runningClass(), "bus_seat_clean_view");
  advance(0.2);
  EXPECT_EQ(scenes(), 2u) << "popped with the finger still down";
}

TEST_F(SeatTest, ACancelledTouchKeepsWhatIsHeldForTheNextTouchsMoves) {
  advance(0.6);
  down(seat->litter_points[4]);
  move(Vec2(300, 500));
  cancel(Vec2(300, 500));
  EXPECT_TRUE(seat->holding);
  EXPECT_TRUE(near(seat->touch_probe->getPosition(), Vec2(1e8f, 1e8f)));
  down(Vec2(100, 700));  // on nothing
  move(Vec2(120, 650));
  EXPECT_TRUE(near(seat->litter[4]->getPosition(), Vec2(120, 730))) << "dragged again, 80 above the finger";
  up(binFinger());
  EXPECT_EQ(seat->litter[4]->getPosition(), seat->litter_points[4]) << "let go where that touch ended: a miss";
}

// --- the tyre ------------------------------------------------------------------------------------

class TyreTest : public BusPopupTest {
 protected:
  using P = bus_tyre_fill_popup;
  void SetUp() override {
    BusPopupTest::SetUp();
    tyre = push<P>();
    ASSERT_NE(tyre, nullptr);
  }
  static Vec2 rest() { return Vec2(646, 210); }
  // The finger that puts the jaw (at the finger + (-40, 119)) on nail n's centre plus `off`.
  Vec2 jawOn(int n, Vec2 off = Vec2()) const { return tyre->nails[n]->getPosition() + off + Vec2(40, -119); }
  void pluckAll() {
    advance(1.6);
    for (int n = 1; n <= P::kNails; ++n) {
      down(rest());
      move(jawOn(n));
      up(jawOn(n));
      advance(1.2);
    }
    advance(1.0);  // the pump and the gauge are in 2.1 s after the third nail
  }
  // The finger that holds the nozzle (at the finger + (-140, 53)) on the valve.
  Vec2 onValve() const { return tyre->valve_probe->getPosition() + Vec2(140, -53); }
  Vec2 pumpGrip() const { return Vec2(876, 200); }
  // Holds the nozzle on the valve (the finger keeps still after one move) until `ticks` more
  // ticks have counted.
  void pump(int ticks) {
    down(pumpGrip());
    move(onValve());
    keepPumping(ticks);
  }
  void keepPumping(int ticks) {
    const int until = tyre->pump_count + ticks;
    for (int frames = 0; tyre->pump_count < until && frames < 60 * 60; ++frames) tick();
    ASSERT_EQ(tyre->pump_count, until);
  }
  P* tyre = nullptr;
};

TEST_F(TyreTest, TheNailsComeOutInAnyOrderOnePerPickUp) {
  EXPECT_EQ(how_open, 1);
  advance(1.2);
  tapAt(rest());
  EXPECT_EQ(tyre->held_tool, P::kNothing) << "still sliding in";
  advance(0.4);
  // Nail 3 first: a jaw that meets only nail 3.
  down(rest());
  EXPECT_EQ(tyre->held_tool, P::kPlucker);
  move(jawOn(3, Vec2(30, -50)));
  EXPECT_EQ(tyre->nails[3]->getTag(), P::kPlucked);
  EXPECT_TRUE(near(tyre->plucker->getPosition(), tyre->grip_points[3]));
  EXPECT_EQ(tyre->held_tool, P::kNothing);
  move(jawOn(1));
  EXPECT_NE(tyre->nails[1]->getTag(), P::kPlucked) << "the same drag plucks nothing more";
  up(jawOn(1));
  advance(0.5);
  EXPECT_GE(timesPlayed("scissors2.ogg"), 3);
  // The plucker cannot be taken while it goes home.
  advance(0.2);
  down(tyre->plucker->getPosition());
  EXPECT_EQ(tyre->held_tool, P::kNothing);
  up(tyre->plucker->getPosition());
  advance(0.5);
  // The jaw over nails 1 and 2 takes nail 1.
  down(rest());
  move(tyre->nails[2]->getPosition() + Vec2(20, 40) + Vec2(40, -119));
  EXPECT_EQ(tyre->nails[1]->getTag(), P::kPlucked);
  EXPECT_NE(tyre->nails[2]->getTag(), P::kPlucked);
  up(rest());
  advance(1.2);
  down(rest());
  move(jawOn(2));
  EXPECT_TRUE(tyre->nails_done);
  up(jawOn(2));
  advance(2.2);
  EXPECT_TRUE(near(tyre->pump->getPosition(), Vec2(858, 195)));
  EXPECT_TRUE(near(tyre->gauge->getPosition(), Vec2(652, 528)));
  EXPECT_GT(tyre->plucker->getPositionX(), 1400);
  EXPECT_LT(tyre->nails[1]->getPositionY(), 0) << "the nails fall away";
}

TEST_F(TyreTest, PumpTicksInflateStepTheGaugeAndFallBackToTheLastStep) {
  pluckAll();
  struct Case {
    int ticks, after;
    const char* gauge;
    bool flat;
  };
  const Case cases[] = {{12, 0, "bus_air_step_1.png", true},
                        {35, 31, "bus_air_step_2.png", false},
                        {14, 41, "bus_air_step_3.png", false}};  // on from 31: 45 ticks
  for (const Case& c : cases) {
    pump(c.ticks);
    EXPECT_TRUE(tyre->count_label->isVisible());
    EXPECT_TRUE(near(tyre->pump->getPosition(), Vec2(654, 273))) << "on the valve";
    up(onValve());
    EXPECT_EQ(tyre->pump_count, c.after) << c.ticks;
    EXPECT_EQ(tyre->count_label->getString(), std::to_string(c.after));
    EXPECT_EQ(textureName(tyre->gauge), c.gauge);
    EXPECT_TRUE(near(tyre->pump->getPosition(), Vec2(858, 195))) << "back on its rest";
    advance(0.2);
    if (c.flat) {
      EXPECT_NEAR(tyre->whole_tyre->getScaleY(), 0.8f, 0.001f) << "let down";
    } else {
      EXPECT_GT(tyre->whole_tyre->getScaleY(), 0.9f) << "keeps its height";
    }
  }
  EXPECT_EQ(tyre->damaged_tyre->getOpacity(), 0) << "gone from 31 ticks";
  // From the left: the pump stays at 622 while the nozzle follows the finger 88 to its left.
  down(pumpGrip());
  move(Vec2(600, 400));
  EXPECT_FLOAT_EQ(tyre->pump->getPositionX(), 622);
  EXPECT_FLOAT_EQ(tyre->tool_probe->getPositionX(), 512);
  up(Vec2(600, 400));
}

TEST_F(TyreTest, TheDoneButtonLightsAt30StaysLitAfterAFallBackAndDimsAtABurst) {
  pluckAll();
  pump(29);
  EXPECT_EQ(tyre->done_button->getOpacity(), P::kDoneWaiting);
  keepPumping(1);
  EXPECT_EQ(tyre->done_button->getOpacity(), P::kDoneUsable);
  up(onValve());
  EXPECT_EQ(tyre->pump_count, 0) << "30 ticks fall back to 0";
  EXPECT_EQ(tyre->done_button->getOpacity(), P::kDoneUsable) << "the level may end with a flat tyre";
  // On to the burst: the count goes from 50 straight to 0.
  std::set<std::string> shown;
  down(pumpGrip());
  move(onValve());
  for (int frames = 0; !played("Air out of ball.ogg") && frames < 60 * 60; ++frames) {
    tick();
    shown.insert(tyre->count_label->getString());
  }
  EXPECT_TRUE(shown.count("50"));
  EXPECT_FALSE(shown.count("51"));
  EXPECT_EQ(tyre->count_label->getString(), "0");
  EXPECT_EQ(tyre->pump_count, 0);
  EXPECT_EQ(tyre->done_button->getOpacity(), P::kDoneWaiting);
  EXPECT_EQ(tyre->damaged_tyre->getOpacity(), 255);
  EXPECT_FALSE(tyre->pumped_past_30);
  EXPECT_EQ(textureName(tyre->gauge), "bus_air_step_1.png");
  EXPECT_EQ(tyre->held_tool, P::kNothing) << "the finger holds nothing any more";
  EXPECT_TRUE(tyre->nails_done) << "the nails stay out";
  up(onValve());
}

TEST_F(TyreTest, ASpentDoneButtonNeverLightsAgainAndThePopupClosesOnce) {
  pluckAll();
  pump(31);
  up(onValve());
  EXPECT_EQ(tyre->pump_count, 31);
  tapAt(tyre->done_button->getPosition());
  EXPECT_EQ(tyre->done_button->getOpacity(), P::kDoneUsed);
  // Ticks in the lighting range (32..35) that still come do not light it again ...
  for (int i = 0; i < 3; ++i) tyre->fill_Air();
  EXPECT_EQ(tyre->pump_count, 34);
  EXPECT_EQ(tyre->done_button->getOpacity(), P::kDoneUsed);
  EXPECT_EQ(tyre->done_button->getNumberOfRunningActions(), 0);
  tapAt(tyre->done_button->getPosition());
  // ... nor does a burst.
  tyre->pump_count = 50;
  tyre->fill_Air();
  EXPECT_EQ(tyre->pump_count, 0);
  EXPECT_EQ(tyre->done_button->getOpacity(), P::kDoneUsed);
  EXPECT_GT(tyre->pump->getNumberOfRunningActions(), 0) << "the pump still leaves";
  advance(2.1);
  EXPECT_EQ(scenes(), 2u) << "one close";
}

}  // namespace
