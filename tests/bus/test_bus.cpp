// The school bus room: the opening, the three wash passes with real touches and their hand-offs,
// the mirror and loose-panel taps, the four popups in their order with their report-backs, the
// painting from the scroll view with its 2.5 s input freeze, and the done button that ends the
// level once. Every picture is a 64 x 64 placeholder; touches are in the room's own points.
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/bus_wash.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_button.h"
#include "qb/ui_scroll_view.h"
#include "rooms/bus/bus_cleanview.h"

using namespace qb;

namespace {

using Room = bus_cleanview;
using Tool = bus_wash::Tool;

// A null sprite or one without a texture gives an empty string, so a wrong picture fails the name
// comparison instead of crashing the test.
std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }
// Menu items hand out their image as a plain Node. If it is no Sprite the cast gives null, and
// textureName() turns that into an empty string.
std::string pictureOf(Node* image) { return textureName(dynamic_cast<Sprite*>(image)); }

// A duration of -1 lets the emitter run until it is stopped, so the particle checks see the room
// switching it on and off and not an effect that ran out by itself.
const char* const kEndlessPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>-1</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

// Opens a new room for each test and plays it forward with touches. The helpers build on one
// another: toPainting() runs toWindow(), which runs wash(), and each expects the room just as
// SetUp() leaves it, so call only one of them, once, at the start of a test.
class BusTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    // The particle files are written before the room is opened, so they are already there when the
    // scene is built.
    for (const char* plist : {"bubblesSoap.plist", "Water_Particle.plist", "color_particle.plist", "spray.plist"})
      writeAsset(plist, kEndlessPlist);
    room = openRoom<Room>(Room::createScene());
    ASSERT_NE(room, nullptr);
  }

  Hand_Indication* hand() const { return bus_clean_hand; }
  Vec2 home(int n) const { return room->tool_homes[n]; }
  // The middle of the shower's box (its anchor is (0.15, 0.9)).
  Vec2 showerGrip() const { return home(Room::kShower) + Vec2(0.35f * 64, -0.4f * 64); }

  // Each pass with real touches: the sponge and the towel sit 60 above the finger (their contact
  // squares on the spot's), the shower's stream lies at the finger + (-268, -125).
  void lather(int from = 1, int to = bus_wash::kSpots) {
    // The touch must start on the resting tool, or nothing is picked and the moves do nothing.
    // Each spot gets one move event. A range that stops short of the last spot leaves the pass
    // unfinished, and a later call can go on from there because the count outlives the touch.
    down(home(Room::kSponge));
    for (int n = from; n <= to; ++n) move(bus_wash::bubblePoint(n) - Vec2(0, 60));
    up(bus_wash::bubblePoint(to) - Vec2(0, 60));
  }
  // The finger goes where the stream, not the shower, meets the spot. For a spot at (400, 300) it
  // moves to (683, 440), which puts the stream at (415, 315), 15 off the spot on each axis.
  void rinse(int from = 1, int to = bus_wash::kSpots) {
    down(showerGrip());
    for (int n = from; n <= to; ++n) move(bus_wash::bubblePoint(n) + Vec2(15 + 268, 15 + 125));
    up(bus_wash::bubblePoint(to) + Vec2(268, 125));
  }
  void dry(int from = 1, int to = bus_wash::kSpots) {
    down(home(Room::kTowel));
    for (int n = from; n <= to; ++n) move(bus_wash::dropPoint(n) - Vec2(0, 60));
    up(bus_wash::dropPoint(to) - Vec2(0, 60));
  }
  // Each wait lets the next tool slide in and come to rest, since a tool still moving can't be
  // picked up. Nothing is waited for after the last pass, so the mirror is not armed yet when this
  // returns.
  void wash() {
    advance(1.1);
    lather();
    advance(1.1);
    rinse();
    advance(1.1);
    dry();
  }
  // The wash, the two taps, and the window armed.
  void toWindow() {
    // The waits follow the chain of arming: 0.6 s after the wash the mirror is armed, 0.4 s covers
    // its turn, which arms the panel, and the last 0.4 s covers the panel's turn, which arms the
    // window. A tap made sooner would be ignored.
    wash();
    advance(0.6);
    tapAt(room->side_mirror->getPosition() + Vec2(-32, 32));
    advance(0.4);
    tapAt(room->loose_panel->getPosition() + Vec2(32, 10));
    advance(0.4);
  }
  // Taps an opener in the middle of its box; its popup is covering the room after the tap.
  void open(Sprite* opener) { tapAt(opener->getPosition()); }
  // The popup closes (as its own pop does); the report-back runs 0.3 s later.
  void popPopup() {
    // The pop is applied on the next frame, so one tick brings the room back before the time for
    // its report-back is counted.
    director()->popScene();
    tick();
    advance(0.4);
  }
  // Taps a colour button where it shows in the window.
  void tapColour(int n) {
    // The button lies in the scroll view's inner container, so its own position is not in room
    // points. Its middle is converted to world space and goes to tap() instead of tapAt().
    ui::Button* b = room->colour_buttons[n];
    const Size s = b->getContentSize();
    tap(b->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
  }
  void toPainting() {
    toWindow();
    // The order can't be changed: an opener is armed only by the report-back of the popup before
    // it. The wait after the loop lets the paint panel slide in.
    for (Sprite* opener : {room->broken_window, room->broken_light, room->broken_tyre, room->bus_body}) {
      open(opener);
      popPopup();
    }
    advance(0.6);
  }
  // A missing overlay counts as hidden. The gear item stands for the whole panel.
  bool panelShown() const { return bus_clean_setting && bus_clean_setting->gearItem->isVisible(); }

  Room* room = nullptr;
};

TEST_F(BusTest, TheSpongeComesInFirstAndIsPickedOnlyAtRest) {
  EXPECT_EQ(how_open, 2);
  EXPECT_TRUE(isFullAdShouldShow);
  for (int n = 1; n <= Room::kTools; ++n) EXPECT_GT(room->tools[n]->getPositionX(), 1800) << "tool " << n;
  EXPECT_EQ(room->dirt_overlay->getOpacity(), 255);
  // At 0.8 s the sponge is still on its way, so a tap on its resting place must neither pick it
  // nor play the pick-up sound. At 1.1 s it has arrived.
  advance(0.8);  // sliding in
  tapAt(home(Room::kSponge));
  EXPECT_FALSE(room->wash.held());
  EXPECT_FALSE(played("tap button.ogg"));
  advance(0.3);
  EXPECT_TRUE(near(room->tools[Room::kSponge]->getPosition(), home(Room::kSponge)));
  down(home(Room::kSponge));
  EXPECT_TRUE(room->wash.held());
  EXPECT_EQ(room->wash.tool(), Tool::Sponge);
  EXPECT_TRUE(played("tap button.ogg"));
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(near(hand()->hint_skeleton->getPosition(), Vec2(471, 373))) << "the wash hint shows";
  // Spot 5 is rubbed first, which shows that the spots need not be taken in order.
  move(bus_wash::bubblePoint(5) - Vec2(0, 60));
  EXPECT_TRUE(near(hand()->hint_skeleton->getPosition(), Hand_Indication::kParking)) << "the first hit hides it";
  up(bus_wash::bubblePoint(5) - Vec2(0, 60));
  EXPECT_TRUE(panelShown());
  EXPECT_TRUE(near(room->tools[Room::kSponge]->getPosition(), home(Room::kSponge))) << "snapped home";
  EXPECT_EQ(room->wash.count(), 1) << "the count stays";
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), Hand_Indication::kParking));
  // A touch on nothing picks nothing; its end only shows the overlay.
  tapAt(Vec2(100, 100));
  EXPECT_FALSE(room->wash.held());
}

TEST_F(BusTest, EachPassHandsOverToTheNextToolAndTheLastArmsTheMirror) {
  advance(1.1);
  // One of the 59 spots is left over, so the next touch can show what the last hit alone sets off.
  // The pass ends on that move, while the finger is still down, and the release must then not pull
  // the leaving sponge back home.
  lather(1, 58);
  EXPECT_EQ(room->wash.count(), 58);
  clearTrace();
  down(home(Room::kSponge));
  move(bus_wash::bubblePoint(59) - Vec2(0, 60));
  EXPECT_TRUE(room->wash.done(Tool::Sponge));
  EXPECT_GT(room->tools[Room::kSponge]->getNumberOfRunningActions(), 0) << "on its way out";
  up(bus_wash::bubblePoint(59) - Vec2(0, 60));
  EXPECT_FALSE(near(room->tools[Room::kSponge]->getPosition(), home(Room::kSponge))) << "not snapped home";
  EXPECT_TRUE(played("entry_Sound.ogg"));
  advance(0.6);
  EXPECT_GT(room->tools[Room::kSponge]->getPositionX(), 1800);
  tapAt(showerGrip());
  EXPECT_FALSE(room->wash.held()) << "the shower is still coming in";
  advance(0.5);
  EXPECT_TRUE(near(room->tools[Room::kShower]->getPosition(), home(Room::kShower)));

  // The shower: at the finger but never left of 205; the stream follows the finger regardless.
  down(showerGrip());
  EXPECT_TRUE(room->water_particle->isVisible());
  EXPECT_TRUE(room->water_particle->isActive());
  EXPECT_EQ(timesPlayed("Shower.ogg"), 1);
  // The finger at x 150 is left of the limit, so the shower stops at 205. The stream is still
  // worked out from the finger: 150 - 268 = -118, where the held-back shower would have given -63.
  move(Vec2(150, 500));
  EXPECT_TRUE(near(room->tools[Room::kShower]->getPosition(), Vec2(205, 500)));
  EXPECT_TRUE(near(room->stream_probe->getPosition(), Vec2(150 - 268, 500 - 125)));
  up(Vec2(150, 500));
  EXPECT_FALSE(room->water_particle->isVisible());
  EXPECT_TRUE(near(room->tools[Room::kShower]->getPosition(), home(Room::kShower)));
  rinse();
  EXPECT_TRUE(room->wash.done(Tool::Shower));
  // The rinse takes the dirt from 255 down to half, and the towel takes away the rest: 87 is left
  // after 25 drops and 0 after the 59th.
  EXPECT_EQ(room->dirt_overlay->getOpacity(), 127);
  EXPECT_FALSE(room->water_particle->isVisible());
  advance(1.1);

  // The towel changes its picture at the 20th and 40th drop; the mirror waits for the last one.
  dry(1, 25);
  EXPECT_EQ(textureName(room->tools[Room::kTowel]), "QB_Towel_Use_2.png");
  EXPECT_EQ(room->dirt_overlay->getOpacity(), 87);
  dry(26, 59);
  EXPECT_TRUE(room->wash.allDone());
  EXPECT_EQ(textureName(room->tools[Room::kTowel]), "QB_Towel_Use_3.png");
  EXPECT_EQ(room->dirt_overlay->getOpacity(), 0);
  EXPECT_NE(room->side_mirror->getTag(), Room::kArmed);
  // The pass is finished but the mirror is armed only after a delay, so this early tap must not
  // use it up. If it did, the check for the armed tag below would fail.
  tapAt(room->side_mirror->getPosition() + Vec2(-32, 32));
  EXPECT_NE(room->side_mirror->getTag(), Room::kDone) << "not armed yet";
  advance(0.6);
  EXPECT_EQ(room->side_mirror->getTag(), Room::kArmed);
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), Vec2(313, 472), 6)) << "it bounces in place";
  // After the wash nothing picks the Spine hint any more.
  down(Vec2(500, 300));
  up(Vec2(500, 300));
  EXPECT_TRUE(near(hand()->hint_skeleton->getPosition(), Hand_Indication::kParking));
}

TEST_F(BusTest, TheMirrorAndThePanelAreTappedStraightInTurn) {
  wash();
  advance(0.6);
  tapAt(room->loose_panel->getPosition() + Vec2(32, 10));
  EXPECT_EQ(room->loose_panel->getTag(), 0) << "the panel waits for the mirror";
  clearTrace();
  tapAt(room->side_mirror->getPosition() + Vec2(-32, 32));
  EXPECT_EQ(room->side_mirror->getTag(), Room::kDone);
  EXPECT_TRUE(played("tap button.ogg"));
  // The mirror's turn has ended by now, and the panel is armed with it. The arrow needs another
  // half second to reach the panel.
  advance(0.35);
  EXPECT_NEAR(room->side_mirror->getRotation(), 0, 0.01);
  EXPECT_EQ(room->loose_panel->getTag(), Room::kArmed);
  advance(0.5);
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), Vec2(364, 171), 6));
  tapAt(room->loose_panel->getPosition() + Vec2(32, 10));
  EXPECT_EQ(room->loose_panel->getTag(), Room::kDone);
  // Checked straight after the tap, with no wait in between: the position is already final while
  // the rotation still has to run down to 0.
  EXPECT_TRUE(near(room->loose_panel->getPosition(), Vec2(227, 228))) << "it jumps at once";
  EXPECT_GT(room->loose_panel->getRotation(), 1) << "only its turn is animated";
  advance(0.35);
  EXPECT_NEAR(room->loose_panel->getRotation(), 0, 0.01);
  EXPECT_EQ(room->broken_window->getTag(), Room::kArmed);
}

TEST_F(BusTest, ThePopupsOpenInTheirOrderAndEachReportBackArmsTheNext) {
  toWindow();
  struct Step {
    Sprite* opener;
    const char* popup;
  };
  const Step steps[] = {{room->broken_window, "bus_break_glass"},
                        {room->broken_light, "bus_inside_wire_popup"},
                        {room->broken_tyre, "bus_tyre_fill_popup"},
                        {room->bus_body, "bus_seat_clean_view"}};
  // Each round first tries the openers still to come, then opens its own, closes it and taps it
  // again. The class checks are fatal because a popup opened out of turn would make the remaining
  // steps meaningless.
  for (size_t i = 0; i < 4; ++i) {
    // Openers not armed yet ignore taps.
    for (size_t j = i + 1; j < 4; ++j) {
      open(steps[j].opener);
      ASSERT_EQ(runningClass(), "bus_cleanview") << steps[j].popup << " opened early";
    }
    open(steps[i].opener);
    ASSERT_EQ(runningClass(), steps[i].popup);
    EXPECT_EQ(steps[i].opener->getTag(), Room::kDone);
    // One second is well over the report-back's delay, so the next opener staying unarmed shows
    // that the room's timers stand still under the popup.
    advance(1.0);
    if (i + 1 < 4) {
      EXPECT_NE(steps[i + 1].opener->getTag(), Room::kArmed) << "nothing reports while covered";
    }
    // The value alternates 0, 1, 0, 1, so from the second round on a sound button that was not
    // refreshed on return would still show the picture of the round before.
    isMusic = int(i % 2);  // the sound switch changed inside the popup
    popPopup();
    EXPECT_EQ(runningClass(), "bus_cleanview");
    EXPECT_EQ(pictureOf(bus_clean_setting->soundItem->getNormalImage()),
              i % 2 ? "Btn_sound_on.png" : "Btn_sound_off.png");
    if (i + 1 < 4) {
      EXPECT_EQ(steps[i + 1].opener->getTag(), Room::kArmed);
    }
    open(steps[i].opener);
    EXPECT_EQ(runningClass(), "bus_cleanview") << "a used opener stays shut";
  }
  EXPECT_EQ(textureName(room->broken_window), "bus_glass_final_use.png");
  EXPECT_EQ(textureName(room->broken_light), "bus_light_use.png");
  EXPECT_TRUE(near(room->broken_light->getPosition(), Vec2(491, 262)));
  EXPECT_EQ(textureName(room->broken_tyre), "bus_tyre_done.png");
  advance(0.5);
  EXPECT_TRUE(near(room->paint_panel->getPosition(), Vec2(-130, 0)));
  EXPECT_GT(room->colour_buttons[1]->getNumberOfRunningActions(), 0) << "colour 1 pulses as the current one";
}

TEST_F(BusTest, EachNewColourIsOneStrokeWithInputOffAndTheCurrentOneIsRefused) {
  toPainting();
  clearTrace();
  // Colour 1 counts as the current colour from the start. The tap still sounds, but no stroke
  // starts and the done button stays unusable.
  tapColour(1);
  EXPECT_EQ(timesPlayed("tap button.ogg"), 1);
  EXPECT_TRUE(inputOn()) << "colour 1 is already on the bus";
  EXPECT_EQ(room->done_button->getOpacity(), Room::kDoneWaiting);
  tapAt(room->done_button->getPosition());
  EXPECT_EQ(room->done_button->getOpacity(), Room::kDoneWaiting) << "no done before the first colour";

  tapColour(3);
  EXPECT_EQ(room->selected_colour, 3);
  EXPECT_FALSE(inputOn());
  EXPECT_TRUE(room->spray_particle->isVisible());
  EXPECT_TRUE(room->colour_particle->isActive());
  EXPECT_TRUE(near(room->tools[Room::kSpray]->getPosition(), Vec2(290, 234), 10)) << "each stroke starts here";
  EXPECT_EQ(room->colour_buttons[1]->getNumberOfRunningActions(), 0);
  EXPECT_GT(room->colour_buttons[3]->getNumberOfRunningActions(), 0);
  EXPECT_EQ(room->done_button->getOpacity(), Room::kDoneUsable) << "usable at once";
  EXPECT_FLOAT_EQ(room->done_button->getScaleX(), 0) << "though still out of sight";
  // The waits add up along one stroke: at 0.9 s the bus still has its old picture, at 1.1 s the
  // new one, at 2.1 s the done button is growing, and at 2.55 s the 2.5 s freeze is over and the
  // spray is home.
  advance(0.9);
  EXPECT_EQ(textureName(room->bus_body), "bus_color_use_1.png");
  EXPECT_TRUE(near(room->tools[Room::kSpray]->getPosition(), Vec2(548, 306), 45)) << "on its second leg";
  advance(0.2);
  EXPECT_EQ(textureName(room->bus_body), "bus_color_use_3.png");
  advance(1.0);
  EXPECT_GT(room->done_button->getScaleX(), 0) << "it grows into view 2 s after the stroke began";
  EXPECT_FALSE(inputOn());
  advance(0.45);
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(near(room->tools[Room::kSpray]->getPosition(), room->tool_homes[Room::kSpray]));
  EXPECT_FALSE(room->spray_particle->isVisible());
  EXPECT_EQ(timesPlayed("cleaningSpray.ogg"), 2);

  tapColour(3);
  EXPECT_TRUE(inputOn()) << "the current colour again does nothing";
  tapColour(1);
  EXPECT_FALSE(inputOn()) << "colour 1 now starts a stroke like the rest";
  // Longer than the freeze, so the stroke has ended and the picture is the final one.
  advance(2.6);
  EXPECT_EQ(textureName(room->bus_body), "bus_color_use_1.png");
}

TEST_F(BusTest, TheColoursStandTopDownInTheScrollView) {
  ui::ScrollView* view = room->colour_scroll;
  EXPECT_EQ(view->getDirection(), ui::ScrollView::Direction::VERTICAL);
  EXPECT_EQ(view->getContentSize(), Size(200, 530));
  EXPECT_TRUE(view->isBounceEnabled());
  EXPECT_EQ(view->getScrollBarOpacity(), 0);
  EXPECT_TRUE(near(view->getPosition(), Vec2(29, 120)));
  // 64-point buttons: the inner container is never lower than the view, so the first sits 32 below
  // its top and each next one 79 lower; all at half the panel picture's width.
  const float ys[] = {0, 498, 419, 340, 261, 182, 103};
  // Entry 0 of ys is only filler, since colours count from 1. The first button stands at 530 - 32
  // = 498 and the sixth at 498 - 5 * 79 = 103. The tag must equal the button's number.
  for (int n = 1; n <= Room::kColours; ++n) {
    ui::Button* b = room->colour_buttons[n];
    EXPECT_EQ(b->getParent(), view->getInnerContainer());
    EXPECT_EQ(b->getTag(), n);
    EXPECT_EQ(b->getLocalZOrder(), 31);
    EXPECT_TRUE(near(b->getPosition(), Vec2(32, ys[n]))) << n;
  }
}

TEST_F(BusTest, TheDoneButtonEndsTheLevelOnce) {
  toPainting();
  tapColour(2);
  // The stroke has to be over first: until then input is off and the done button has not grown
  // into view.
  advance(2.6);
  clearTrace();
  tapAt(room->done_button->getPosition());
  EXPECT_EQ(room->done_button->getOpacity(), Room::kDoneUsed);
  EXPECT_EQ(room->done_button->getNumberOfRunningActions(), 0);
  EXPECT_TRUE(played("tap button.ogg"));
  int popups = 0;
  // The end popup is added to the overlay, so it is counted among the overlay's children. The same
  // count after a second tap must still be 1.
  for (Node* child : bus_clean_setting->getChildren()) popups += child->className() == "Level_ComplatePopUp";
  EXPECT_EQ(popups, 1);
  advance(0.2);
  EXPECT_TRUE(played("ending particle.ogg"));
  tapAt(room->done_button->getPosition());
  popups = 0;
  for (Node* child : bus_clean_setting->getChildren()) popups += child->className() == "Level_ComplatePopUp";
  EXPECT_EQ(popups, 1) << "a second tap does nothing";
  advance(0.5);
  EXPECT_TRUE(near(room->paint_panel->getPosition(), Vec2(-1000, 0)));
  EXPECT_TRUE(near(room->tools[Room::kSpray]->getPosition(), Vec2(1500, 234)));
  EXPECT_GT(room->wipers[1]->getRotation(), 20) << "the wipers swing";
  advance(1.0);
  // The second wiper may not be ahead of the first, apart from a rounding margin of 0.01, and it
  // must still be moving 1.7 s after the tap.
  EXPECT_LT(room->wipers[2]->getRotation(), room->wipers[1]->getRotation() + 0.01f);
  EXPECT_GT(room->wipers[2]->getNumberOfRunningActions(), 0);
}

}  // namespace
