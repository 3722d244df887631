// The dressing-popup design on a bare layer with three categories: nothing answers before the row
// has grown in, a category tap swaps the row for its items and blocks touches for 1 s, a choice
// dresses the part, writes its global, sparkles and pulses, the current item cannot be chosen twice
// in a row while reopening the category clears it, done lights only once every category has had a
// choice (repeats do not count twice), every fourth choice praises, the fixed-bursts category
// restarts bursts B and C while the others bring burst A onto their part, and a category outside the
// range dresses nothing.
#include <string>

#include "common/decore_item_popup.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

int g_chosen[4];

class DecoreItemPopupTest : public RoomTest {
 protected:
  static constexpr int kCategories = 3;
  void SetUp() override {
    RoomTest::SetUp();
    installRecordingAudio();
    writeAsset("ParticleChristmas.plist", kStandInBurstPlist);
    for (int& g : g_chosen) g = 1;
    Scene* scene = Scene::create();
    root = Layer::create();
    scene->addChild(root);
    runScene(scene);
    layer = root;
    decore_item_popup::Config config;
    config.categories = kCategories;
    config.popupBack = "back.png";
    config.buttonPattern = "Btn%d.png";
    config.buttonAt[1] = Vec2(246, 200);
    config.buttonAt[2] = Vec2(353, 200);
    config.buttonAt[3] = Vec2(464, 200);
    config.itemPattern = "Item%d_%d.png";
    config.partPattern = "Part%d_%d.png";
    config.fixedBurstsCategory = 1;
    for (int c = 1; c <= kCategories; ++c) config.chosenGlobal[c] = &g_chosen[c];
    decore.setUp(config);
    overlay = setting_panel::create();
    root->addChild(overlay, 110);
    decore.addBackdrop(root);
    for (int c = 1; c <= kCategories; ++c) {
      parts[c] = Sprite::create(partFile(c));
      parts[c]->setPosition(500 + 10 * c, 450);
      parts[c]->setVisible(false);
      root->addChild(parts[c]);
      decore.setPart(c, parts[c]);
    }
    decore.addBoardFrame(root);
    decore.createMainPanel(root);
    decore.createItemPanel(root);
    decore.addBursts(root);
    decore.addDoneButton(root);
  }
  static std::string partFile(int c) { return "Part" + std::to_string(c) + "_1.png"; }
  void touch(Vec2 p) { decore.touchBegan(p, overlay); }
  // The row grows in; then category c is opened and its items have grown in.
  void rowIn() {
    decore.StartingEffect();
    advance(1.0);
  }
  void open(int c) {
    touch(decore.config().buttonAt[c]);
    advance(1.5);
  }
  void choose(int j) {
    touch(decore_item_popup::kSlots[j]);
    advance(0.45);
  }

  Layer* root = nullptr;
  setting_panel* overlay = nullptr;
  decore_item_popup decore;
  Sprite* parts[kCategories + 1] = {};
};

TEST_F(DecoreItemPopupTest, NothingAnswersBeforeTheRowHasGrownIn) {
  for (int c = 1; c <= kCategories; ++c) EXPECT_FLOAT_EQ(decore.button(c)->getScaleX(), 0);
  EXPECT_EQ(decore.doneButton()->getOpacity(), 150);
  touch(decore.config().buttonAt[2]);
  EXPECT_EQ(decore.currentCategory(), 1);
  EXPECT_FALSE(played("tap button.mp3"));
  decore.StartingEffect();
  EXPECT_TRUE(played("Panel Entry.mp3"));
  advance(0.39);
  EXPECT_GT(decore.button(1)->getScaleX(), 0);
  EXPECT_FLOAT_EQ(decore.button(3)->getScaleX(), 0) << "button c waits c x 0.2 s";
  advance(0.6);
  for (int c = 1; c <= kCategories; ++c) EXPECT_FLOAT_EQ(decore.button(c)->getScaleX(), 1);
}

TEST_F(DecoreItemPopupTest, ACategoryTapSwapsTheRowForItsItemsAndBlocksTouchesForASecond) {
  rowIn();
  touch(decore.config().buttonAt[2]);
  EXPECT_EQ(decore.currentCategory(), 2);
  EXPECT_TRUE(played("Panel Exit.mp3"));
  for (int c = 1; c <= kCategories; ++c) EXPECT_FLOAT_EQ(decore.button(c)->getScaleX(), 0) << "the row vanishes";
  advance(0.3);
  EXPECT_GT(decore.item(2, 1)->getScaleX(), 0);
  EXPECT_FLOAT_EQ(decore.item(2, 2)->getScaleX(), 0) << "item j waits j x 0.25 s";
  advance(0.5);
  // Within the guard even a grown item is ignored.
  clearTrace();
  touch(decore_item_popup::kSlots[1]);
  EXPECT_EQ(decore.currentItem(), 0);
  EXPECT_FALSE(played("tap button.mp3"));
  advance(0.7);
  EXPECT_FLOAT_EQ(decore.item(2, 5)->getScaleX(), 1);
  EXPECT_FLOAT_EQ(decore.item(1, 5)->getScaleX(), 0) << "other categories' items stay away";
  EXPECT_NEAR(decore.closeButton()->getScaleX(), 1.5, 0.01);
  touch(decore_item_popup::kSlots[1]);
  EXPECT_EQ(decore.currentItem(), 1);
}

TEST_F(DecoreItemPopupTest, AChoiceDressesThePartWritesItsGlobalSparklesAndPulses) {
  rowIn();
  open(3);
  clearTrace();
  touch(decore_item_popup::kSlots[4]);
  EXPECT_TRUE(parts[3]->isVisible());
  EXPECT_EQ(parts[3]->getTexture()->getName(), "Part3_4.png");
  EXPECT_EQ(g_chosen[3], 4);
  EXPECT_TRUE(decore.chosen(3));
  tick(6);
  EXPECT_LT(decore.item(3, 4)->getScaleX(), 1) << "the item pulses";
  advance(0.35);
  EXPECT_FLOAT_EQ(decore.item(3, 4)->getScaleX(), 1);
  EXPECT_TRUE(played("tool_particle.mp3")) << "the overlay's sparkle, at once";
  // The current item again does nothing; another item of the category dresses the part.
  clearTrace();
  touch(decore_item_popup::kSlots[4]);
  EXPECT_FALSE(played("tap button.mp3"));
  choose(2);
  EXPECT_EQ(parts[3]->getTexture()->getName(), "Part3_2.png");
  EXPECT_EQ(g_chosen[3], 2);
}

TEST_F(DecoreItemPopupTest, CloseBringsTheRowBackAndReopeningDressesWithTheSameItemAgain) {
  rowIn();
  open(2);
  choose(5);
  touch(Vec2(820, 300));  // the close button, grown to 1.5 from its foot at (820, 276)
  advance(0.2);
  EXPECT_NEAR(decore.closeButton()->getScaleX(), 1.4, 0.01);
  advance(0.25);
  EXPECT_TRUE(played("Panel Exit.mp3"));
  EXPECT_EQ(decore.currentItem(), 0);
  EXPECT_FLOAT_EQ(decore.item(2, 5)->getScaleX(), 0);
  advance(1.0);
  EXPECT_FLOAT_EQ(decore.closeButton()->getScaleY(), 0) << "folded";
  for (int c = 1; c <= kCategories; ++c) EXPECT_FLOAT_EQ(decore.button(c)->getScaleX(), 1);
  open(2);
  g_chosen[2] = 1;
  clearTrace();
  choose(5);
  EXPECT_TRUE(played("tap button.mp3"));
  EXPECT_EQ(g_chosen[2], 5);
}

TEST_F(DecoreItemPopupTest, DoneLightsOnlyOnceEveryCategoryHasHadAChoice) {
  rowIn();
  auto closeRow = [this] {
    touch(Vec2(820, 300));
    advance(1.5);
  };
  open(1);
  choose(1);
  choose(2);
  choose(3);
  closeRow();
  open(2);
  choose(1);
  closeRow();
  EXPECT_FALSE(decore.doneLit()) << "three choices in one category count once";
  EXPECT_EQ(decore.doneButton()->getOpacity(), 150);
  touch(Vec2(925, 690));
  EXPECT_EQ(decore.doneButton()->getNumberOfRunningActions(), 0u) << "the unlit done does nothing";
  open(3);
  choose(4);
  EXPECT_TRUE(decore.doneLit());
  EXPECT_EQ(decore.doneButton()->getOpacity(), 255);
}

TEST_F(DecoreItemPopupTest, EveryFourthChoiceOverAllCategoriesPraises) {
  rowIn();
  open(1);
  for (int j : {1, 2, 3}) choose(j);
  EXPECT_EQ(praisesPlayed(), 0);
  touch(Vec2(820, 300));
  advance(1.5);
  open(2);
  choose(1);
  EXPECT_EQ(praisesPlayed(), 1);
  EXPECT_EQ(decore.praiseCount(), 0);
  for (int j : {2, 3, 4}) choose(j);
  EXPECT_EQ(praisesPlayed(), 1);
  choose(5);
  EXPECT_EQ(praisesPlayed(), 2);
}

TEST_F(DecoreItemPopupTest, TheFixedBurstsCategoryRestartsBAndCTheOthersBringAOntoTheirPart) {
  rowIn();
  open(1);
  choose(3);
  EXPECT_FALSE(decore.burst(1)->isActive());
  EXPECT_TRUE(decore.burst(2)->isActive());
  EXPECT_TRUE(decore.burst(3)->isActive());
  EXPECT_TRUE(near(decore.burst(2)->getPosition(), Vec2(385, 455)));
  EXPECT_TRUE(near(decore.burst(3)->getPosition(), Vec2(665, 460)));
  advance(1.0);
  touch(Vec2(820, 300));
  advance(1.5);
  open(3);
  choose(2);
  EXPECT_TRUE(decore.burst(1)->isActive());
  EXPECT_TRUE(near(decore.burst(1)->getPosition(), parts[3]->getPosition()));
  EXPECT_FALSE(decore.burst(2)->isActive());
}

TEST_F(DecoreItemPopupTest, NoChoiceOrACategoryOutsideTheRangeDressesNothing) {
  decore.changeTextureItem(overlay);  // no item chosen yet
  EXPECT_FALSE(parts[1]->isVisible());
  EXPECT_EQ(g_chosen[1], 1);
  EXPECT_EQ(decore.button(0), nullptr);
  EXPECT_EQ(decore.button(kCategories + 1), nullptr);
  EXPECT_EQ(decore.item(1, 6), nullptr);
  // Too many categories are cut to the design's six; none is at least one.
  decore_item_popup wide;
  decore_item_popup::Config config;
  config.categories = 9;
  wide.setUp(config);
  EXPECT_EQ(wide.config().categories, decore_item_popup::kMaxCategories);
  config.categories = 0;
  wide.setUp(config);
  EXPECT_EQ(wide.config().categories, 1);
}

}  // namespace
