// The decoration panel: both panels start away and swap in turn with the entry clip, taps are
// tested in each panel's own space, the guard holds back category taps (and the close button where
// the room asks), the current choice pulses and cannot be taken again, a room whose categories
// start chosen shows that pulse without counting it, and completion comes once.
#include <cmath>
#include <string>
#include <vector>

#include "common/decoration_panel.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// A side panel that slides in from the right (three categories) and a bottom panel that rises
// (four categories, each starting at option 1, the close button behind the guard).
decoration_panel::Config sidePanel() {
  decoration_panel::Config c;
  c.categories = 3;
  c.away = Vec2(1024, 0);
  c.shift = Vec2(130, 0);
  c.categoryBack = "Side_Panel.png";
  c.categoryBackAt = Vec2(800, 384);
  c.categoryPicture = "Side_Item%d_1.png";
  c.categoryAt = {Vec2(800, 590), Vec2(800, 400), Vec2(800, 200)};
  c.optionBack = "Side_Panel.png";
  c.optionBackAt = Vec2(790, 384);
  c.optionPicture = "Side_Item%d_%d.png";
  c.firstOptionsCategory = 3;
  c.optionAt = {Vec2(790, 140), Vec2(790, 280), Vec2(790, 420), Vec2(790, 560), Vec2(790, 700)};
  c.closeAt = Vec2(700, 727);
  c.guardSeconds = 3;
  c.closeUsesGuard = false;
  c.pulseHalf = 0.5f;
  return c;
}

decoration_panel::Config bottomPanel() {
  decoration_panel::Config c;
  c.categories = 4;
  c.panelZ = 0;
  c.away = Vec2(0, -200);
  c.categoryBack = "Bottom_Panel.png";
  c.categoryBackAt = Vec2(512, 60);
  c.categoryPicture = "Bottom_Item%d_1.png";
  c.categoryAt = {Vec2(170, 56), Vec2(370, 56), Vec2(570, 56), Vec2(770, 56)};
  c.optionBack = "Bottom_Main.png";
  c.optionBackAt = Vec2(480, 63);
  c.optionBackScaleX = 0.8f;
  c.optionPicture = "Bottom_Item%d_%d.png";
  c.optionAt = {Vec2(160, 55), Vec2(320, 55), Vec2(480, 55), Vec2(640, 55), Vec2(800, 55)};
  c.closeAt = Vec2(895, 128);
  c.clickSound = "tap button.mp3";
  c.guardSeconds = 2;
  c.firstChoice = 1;
  return c;
}

class DecorationPanelTest : public MechanismTest {
 protected:
  void build(const decoration_panel::Config& config) {
    guard = add("guard.png", Vec2(512, 384));
    panel.setUp(config, layer, guard);
  }
  // Where a panel sprite shows in the window once its panel is home.
  static Vec2 shown(const Sprite* s) { return s->getPosition(); }
  // Taps through all three tests, as a room's began handler runs them.
  struct Taps {
    int category, option;
    bool close;
  };
  Taps touch(Vec2 world) { return {panel.tapCategory(world), panel.tapOption(world), panel.tapClose(world)}; }
  int clicks(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  // Category c tapped and the options on screen.
  void open(int c) {
    ASSERT_EQ(panel.tapCategory(shown(panel.categoryButton(c))), c);
    advance(1.4);
  }

  decoration_panel panel;
  Sprite* guard = nullptr;
};

TEST_F(DecorationPanelTest, PanelsAreBuiltAwayWithTheirPicturesAndPlaces) {
  build(sidePanel());
  EXPECT_TRUE(near(panel.categoryPanel()->getPosition(), Vec2(1024, 0)));
  EXPECT_TRUE(near(panel.optionPanel()->getPosition(), Vec2(1024, 0)));
  EXPECT_EQ(panel.categoryPanel()->getParent(), layer);
  EXPECT_EQ(panel.categoryPanel()->getLocalZOrder(), 20);
  // The shift moves every panel sprite across; the sprites keep scale 1.
  EXPECT_TRUE(near(panel.categoryBack()->getPosition(), Vec2(930, 384)));
  EXPECT_TRUE(near(panel.categoryButton(2)->getPosition(), Vec2(930, 400)));
  EXPECT_TRUE(near(panel.optionButton(5)->getPosition(), Vec2(920, 700)));
  EXPECT_TRUE(near(panel.closeButton()->getPosition(), Vec2(830, 727)));
  EXPECT_FLOAT_EQ(panel.categoryButton(1)->getScaleX(), 1.0f);
  for (int c = 1; c <= 3; ++c)
    EXPECT_EQ(textureName(panel.categoryButton(c)), "Side_Item" + std::to_string(c) + "_1.png");
  // Before any category tap the thumbs show the first options category.
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(textureName(panel.optionButton(n)), "Side_Item3_" + std::to_string(n) + ".png");
  EXPECT_EQ(textureName(panel.closeButton()), "Christmas_SDV_Close.png");
  EXPECT_EQ(panel.categoryButton(0), nullptr);
  EXPECT_EQ(panel.optionButton(6), nullptr);
  EXPECT_EQ(panel.current(), 0);
  EXPECT_EQ(panel.chosen(1), 0);

  decoration_panel bottom;
  bottom.setUp(bottomPanel(), layer, nullptr);
  EXPECT_TRUE(near(bottom.optionPanel()->getPosition(), Vec2(0, -200)));
  EXPECT_FLOAT_EQ(bottom.optionBack()->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(bottom.optionBack()->getScaleY(), 1.0f);
  EXPECT_EQ(bottom.chosen(4), 1);
  EXPECT_FALSE(bottom.done(4));
}

TEST_F(DecorationPanelTest, SwapsMovePanelsInTurnWithTheEntryClip) {
  for (const decoration_panel::Config& config : {sidePanel(), bottomPanel()}) {
    SCOPED_TRACE(config.categoryBack);
    decoration_panel p;
    p.setUp(config, layer, nullptr);
    clearTrace();
    p.bringCategories(0);
    advance(0.25);  // the category panel waits out the option panel's move
    EXPECT_TRUE(near(p.categoryPanel()->getPosition(), config.away));
    EXPECT_EQ(clicks("entry_Sound.mp3"), 0);
    advance(0.1);
    EXPECT_EQ(clicks("entry_Sound.mp3"), 1);  // as the move starts
    advance(0.3);
    EXPECT_TRUE(near(p.categoryPanel()->getPosition(), Vec2::ZERO));
    EXPECT_TRUE(near(p.optionPanel()->getPosition(), config.away));

    p.bringOptions(0.7f);
    advance(0.65);
    EXPECT_TRUE(near(p.categoryPanel()->getPosition(), Vec2::ZERO));
    advance(0.4);
    EXPECT_TRUE(near(p.categoryPanel()->getPosition(), config.away));
    EXPECT_EQ(clicks("entry_Sound.mp3"), 2);
    advance(0.3);
    EXPECT_TRUE(near(p.optionPanel()->getPosition(), Vec2::ZERO));
    EXPECT_EQ(clicks("entry_Sound.mp3"), 2);
  }
}

TEST_F(DecorationPanelTest, ACategoryTapOpensItsOptionsAndTheGuardHoldsTheNextBack) {
  build(sidePanel());
  panel.bringCategories(0);
  // While the panel is away its buttons are hit where they are drawn, off the window.
  EXPECT_EQ(panel.tapCategory(shown(panel.categoryButton(1))), 0);
  advance(0.7);
  clearTrace();
  EXPECT_EQ(panel.tapCategory(shown(panel.categoryButton(2))), 2);
  EXPECT_EQ(panel.current(), 2);
  EXPECT_EQ(clicks("general_click.mp3"), 1);
  EXPECT_GT(guard->getNumberOfRunningActions(), 0u);
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(textureName(panel.optionButton(n)), "Side_Item2_" + std::to_string(n) + ".png");
  EXPECT_GT(panel.categoryButton(2)->getNumberOfRunningActions(), 0u);  // one pulse
  // No chosen option yet: no thumb pulses.
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(panel.optionButton(n)->getNumberOfRunningActions(), 0u);
  advance(1.4);
  EXPECT_EQ(panel.categoryButton(2)->getNumberOfRunningActions(), 0u);  // pulsed once (1.0 s)
  EXPECT_TRUE(near(panel.categoryPanel()->getPosition(), Vec2(1024, 0)));
  EXPECT_TRUE(near(panel.optionPanel()->getPosition(), Vec2::ZERO, 1));

  // The guard still runs: even with the categories brought back, a category tap is refused.
  EXPECT_TRUE(panel.tapClose(shown(panel.closeButton())));  // this room's close ignores the guard
  advance(1.4);
  clearTrace();
  EXPECT_EQ(panel.tapCategory(shown(panel.categoryButton(1))), 0);
  EXPECT_EQ(clicks("general_click.mp3"), 0);
  advance(0.3);  // 3 s since the accepted tap
  EXPECT_EQ(panel.tapCategory(shown(panel.categoryButton(1))), 1);
}

TEST_F(DecorationPanelTest, TheCurrentChoicePulsesAndCannotBeTakenTwice) {
  build(sidePanel());
  panel.bringCategories(0);
  advance(0.7);
  open(1);
  clearTrace();
  EXPECT_EQ(panel.tapOption(shown(panel.optionButton(4))), 4);
  EXPECT_EQ(clicks("general_click.mp3"), 1);
  EXPECT_EQ(panel.chosen(1), 4);
  EXPECT_TRUE(panel.done(1));
  EXPECT_FALSE(panel.done(2));
  advance(5);
  EXPECT_GT(panel.optionButton(4)->getNumberOfRunningActions(), 0u);  // without end
  EXPECT_EQ(panel.tapOption(shown(panel.optionButton(4))), 0);
  EXPECT_EQ(clicks("general_click.mp3"), 1);
  // Another option replaces the choice; the old thumb stops at scale 1.
  EXPECT_EQ(panel.tapOption(shown(panel.optionButton(2))), 2);
  EXPECT_EQ(panel.chosen(1), 2);
  EXPECT_EQ(panel.optionButton(4)->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(panel.optionButton(4)->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(panel.optionButton(4)->getScaleY(), 1.0f);

  // Back to the categories, another category (no choice: nothing pulses), then category 1 again.
  EXPECT_TRUE(panel.tapClose(shown(panel.closeButton())));
  advance(1.4);
  open(2);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(panel.optionButton(n)->getNumberOfRunningActions(), 0u) << n;
  EXPECT_TRUE(panel.tapClose(shown(panel.closeButton())));
  advance(3);
  open(1);
  EXPECT_GT(panel.optionButton(2)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(panel.optionButton(1)->getNumberOfRunningActions(), 0u);
}

TEST_F(DecorationPanelTest, CategoriesThatStartChosenPulseTheirFirstOptionWithoutCounting) {
  build(bottomPanel());
  panel.bringCategories(0);
  advance(0.7);
  clearTrace();
  open(3);
  EXPECT_EQ(clicks("tap button.mp3"), 1);
  EXPECT_GT(panel.optionButton(1)->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(panel.done(3));
  EXPECT_EQ(panel.tapOption(shown(panel.optionButton(1))), 0);  // pulsing: not taken
  EXPECT_FALSE(panel.done(3));
  EXPECT_EQ(panel.tapOption(shown(panel.optionButton(5))), 5);
  EXPECT_TRUE(panel.done(3));
}

TEST_F(DecorationPanelTest, TheCloseButtonWaitsForTheGuardWhereTheRoomSaysSo) {
  struct Case {
    bool usesGuard;
    bool takenWhileGuarded;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usesGuard);
    decoration_panel::Config config = sidePanel();
    config.closeUsesGuard = c.usesGuard;
    Sprite* g = add("guard.png", Vec2(512, 384));
    decoration_panel p;
    p.setUp(config, layer, g);
    p.bringCategories(0);
    advance(0.7);
    ASSERT_EQ(p.tapCategory(shown(p.categoryButton(1))), 1);
    advance(1.4);
    EXPECT_EQ(p.tapClose(shown(p.closeButton())), c.takenWhileGuarded);
    advance(1.7);  // the guard (3 s) is over
    const bool taken = c.takenWhileGuarded ? false : p.tapClose(shown(p.closeButton()));
    if (!c.takenWhileGuarded) {
      EXPECT_TRUE(taken);
      EXPECT_GT(g->getNumberOfRunningActions(), 0u);  // the close button starts the guard too
    } else {
      EXPECT_EQ(g->getNumberOfRunningActions(), 0u);
    }
    advance(1.4);
    EXPECT_TRUE(near(p.categoryPanel()->getPosition(), Vec2::ZERO, 1));
  }
}

TEST_F(DecorationPanelTest, CompletionComesOnceAfterEveryCategoryIsChosen) {
  build(sidePanel());
  panel.bringCategories(0);
  advance(0.7);
  // An option tapped before any category counts for none (the panel is forced home here).
  panel.optionPanel()->setPosition(Vec2::ZERO);
  EXPECT_EQ(panel.tapOption(shown(panel.optionButton(3))), 3);
  EXPECT_FALSE(panel.finish());
  panel.optionPanel()->setPosition(Vec2(1024, 0));
  panel.optionButton(3)->stopAllActions();
  for (int c = 1; c <= 3; ++c) {
    open(c);
    clearTrace();
    EXPECT_EQ(panel.tapOption(shown(panel.optionButton(c))), c);
    const bool last = c == 3;
    EXPECT_EQ(panel.finish(), last);
    EXPECT_EQ(clicks("ending particle.mp3"), last ? 1 : 0);
    EXPECT_TRUE(panel.tapClose(shown(panel.closeButton())));
    advance(3.1);
  }
  ASSERT_NE(panel.starsBurst(), nullptr);
  EXPECT_EQ(panel.starsBurst()->getParent(), layer);
  EXPECT_EQ(panel.starsBurst()->getLocalZOrder(), 3);
  EXPECT_TRUE(near(panel.starsBurst()->getPosition(), Vec2(512, 512)));
  EXPECT_TRUE(panel.complete());
  // Later choices still count as choices but complete nothing again.
  open(2);
  clearTrace();
  EXPECT_EQ(panel.tapOption(shown(panel.optionButton(5))), 5);
  EXPECT_EQ(panel.chosen(2), 5);
  EXPECT_FALSE(panel.finish());
  EXPECT_EQ(clicks("ending particle.mp3"), 0);
}

TEST_F(DecorationPanelTest, OneTouchRunsAllThreeTestsInTurn) {
  // A close button laid over an option thumb: one touch takes both.
  decoration_panel::Config config = sidePanel();
  config.closeAt = config.optionAt[0];
  build(config);
  panel.bringOptions(0);
  advance(0.7);
  const Taps taps = touch(shown(panel.optionButton(1)));
  EXPECT_EQ(taps.category, 0);
  EXPECT_EQ(taps.option, 1);
  EXPECT_TRUE(taps.close);
}

}  // namespace
