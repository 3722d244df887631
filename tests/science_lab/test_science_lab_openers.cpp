// The science lab's openers, lens and decoration, played with real touches (each popup is popped
// by the test; playing them is their own tests' job): the board, light and telescope taps and
// their popups, each report-back 1 s after the pop arming the next opener, the lens layer's
// opening, its sponge held and let go, the strokes' stamps and contact dot, the probes counted to
// 30 of 35, the lens closing and the telescope armed again, the lens's dirt on the render texture
// (wiped where the stamps fall, cleared at the end), nothing else heard while the lens is open, the
// panels coming up only from the star popup's report-back, the decoration pictures, the guard, the
// completion once with its stars, clip and level-complete popup, and Next into the tree making.
#include <string>
#include <vector>

#include "christmas/tree_making/TreeMakingSelection.h"
#include "qb/actions.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/render_texture.h"
#include "science_lab_test.h"

using namespace qb;

namespace {

class ScienceOpenersTest : public ScienceLabTest {
 protected:
  void SetUp() override {
    ScienceLabTest::SetUp();
    ASSERT_NE(open(), nullptr);
  }
  // Skips the cleaning: the tap items are done and the board is armed as the third tap leaves it.
  void armBoard() {
    room->progress = 11;
    for (int n = 1; n <= Room::kTapItems; ++n) room->tap_items[n]->setTag(n < 3 ? Room::kTapDone : Room::kTapArmed);
    tapAt(room->tap_items[3]->getPosition());
    ASSERT_EQ(room->board->getTag(), Room::kOpenerArmed);
  }
  void armTelescope() {
    room->telescope->setTag(Room::kTelescopeArmed);
  }
};

TEST_F(ScienceOpenersTest, EachPopupsReturnArmsTheNextOpenerOneSecondAfterThePop) {
  armBoard();
  EXPECT_EQ(room->light->getTag(), -1);
  tapAt(room->light->getPosition());
  EXPECT_EQ(runningClass(), "ChristmasScienceView") << "the light is not armed yet";

  tapAt(room->board->getPosition());
  tick();
  EXPECT_EQ(runningClass(), "Christmas_BoardNumber");
  EXPECT_EQ(room->board->getTag(), Room::kOpenerOpened);
  advance(3);  // covered: the report-back waits
  director()->popScene();
  tick();
  advance(0.9);
  EXPECT_NE(room->light->getTag(), Room::kOpenerArmed);
  advance(0.2);
  EXPECT_EQ(picture(room->board), "Chrm_SV_BoardDone.png");
  EXPECT_EQ(room->light->getTag(), Room::kOpenerArmed);
  EXPECT_TRUE(near(handSprite()->getPosition(), room->light->getPosition()));

  openAndReturn(room->light, "Christmas_BetteryView");
  EXPECT_EQ(room->light->getTag(), Room::kOpenerOpened);
  EXPECT_EQ(picture(room->light), "Chrm_SV_LightOn.png");
  EXPECT_EQ(room->telescope->getTag(), Room::kTelescopeArmed);
  EXPECT_TRUE(near(handSprite()->getPosition(), room->telescope->getPosition()));
  tapAt(room->board->getPosition());
  tick();
  EXPECT_EQ(runningClass(), "ChristmasScienceView") << "the board opens once";
}

TEST_F(ScienceOpenersTest, TheTelescopeShakesThenOpensTheLensWithItsHint) {
  armTelescope();
  const Vec2 at = room->telescope->getPosition();
  tapAt(at);
  EXPECT_EQ(room->telescope->getTag(), Room::kLensOpen);
  EXPECT_FALSE(room->lens_open);
  advance(0.3);
  EXPECT_TRUE(near(room->telescope->getPosition(), at + Vec2(20, 10), 3));
  advance(0.4);
  EXPECT_TRUE(near(room->telescope->getPosition(), at));
  EXPECT_TRUE(room->lens_open);
  EXPECT_TRUE(near(handSprite()->getPosition(), Vec2(412, 384)));
  advance(0.5);
  EXPECT_FLOAT_EQ(room->lens_layer->getScaleX(), 1);
  EXPECT_EQ(runningClass(), "ChristmasScienceView") << "the first tap pushes nothing";
}

TEST_F(ScienceOpenersTest, WhileTheLensIsOpenOnlyItsSpongeHearsTouches) {
  armBoard();
  room->telescope->setTag(Room::kTelescopeArmed);
  openLens();
  ASSERT_TRUE(room->lens_open);
  tapAt(room->board->getPosition());
  tick();
  EXPECT_EQ(runningClass(), "ChristmasScienceView");
  EXPECT_EQ(room->board->getTag(), Room::kOpenerArmed);
  tapAt(room->panel.categoryButton(1)->getPosition());
  EXPECT_EQ(room->panel.current(), 0);

  // The sponge: held, dragged 40 below itself, let go back to (900, 150).
  down(Vec2(920, 200));
  EXPECT_TRUE(room->sponge_held);
  EXPECT_TRUE(played("general_click.mp3"));
  move(Vec2(700, 300));
  EXPECT_TRUE(near(room->lens_sponge->getPosition(), Vec2(700, 340)));
  up(Vec2(700, 300));
  EXPECT_FALSE(room->sponge_held);
  advance(0.4);
  EXPECT_TRUE(near(room->lens_sponge->getPosition(), Vec2(900, 150)));
  // Picked again where it rests.
  down(Vec2(900, 150));
  EXPECT_TRUE(room->sponge_held);
  up(Vec2(900, 150));
}

TEST_F(ScienceOpenersTest, AStrokeStampsFromTheFingerBackTowardsThePreviousTouchAndCountsProbes) {
  armTelescope();
  openLens();
  down(Vec2(920, 200));
  move(Vec2(900, 200));
  const int counted = room->erase_count;
  // The contact dot ends on the last stamp: 19 of the 20 units back towards (920, 200), 40 up.
  EXPECT_TRUE(near(room->contact_dot->getPosition(), Vec2(919, 240), 0.05f));
  // A move of one unit or less stamps nothing and leaves the dot.
  move(Vec2(899.5f, 200));
  EXPECT_TRUE(near(room->contact_dot->getPosition(), Vec2(919, 240), 0.05f));
  EXPECT_EQ(room->erase_count, counted);
  // Over probe 1 (317, 505): counted once, with the lens's clip and its guard on the background.
  clearTrace();
  move(Vec2(317, 465));
  move(Vec2(318, 465));
  move(Vec2(320, 465));
  EXPECT_EQ(room->lens_probes.dot(0)->getOpacity(), 0);
  EXPECT_GT(room->erase_count, counted);
  EXPECT_EQ(timesPlayed("sponge.ogg"), 1);
  EXPECT_GT(room->background->getNumberOfRunningActions(), 0u);
  up(Vec2(320, 465));
}

TEST_F(ScienceOpenersTest, ThirtyProbesFinishTheLensWhichClosesAndArmsTheTelescopeAgain) {
  armTelescope();
  openLens();
  room->erase_count = Room::kLensProbesToClear - 1;
  down(Vec2(920, 200));
  move(Vec2(700, 200));
  move(Vec2(317, 465));
  move(Vec2(318, 465));
  EXPECT_FALSE(room->sponge_held);
  EXPECT_EQ(room->erase_count, 0);
  EXPECT_EQ(room->telescope->getTag(), Room::kTelescopeArmedAgain);
  EXPECT_GE(room->lens_probes.remaining(), 1) << "the last probes need not be reached";
  move(Vec2(500, 465));  // the rest of this touch does nothing
  EXPECT_FALSE(room->sponge_held);
  up(Vec2(500, 465));
  advance(0.6);
  EXPECT_TRUE(near(room->lens_sponge->getPosition(), Vec2(1500, 512)));
  EXPECT_TRUE(room->lens_open);
  advance(0.5);
  EXPECT_FALSE(room->lens_open);
  EXPECT_TRUE(near(handSprite()->getPosition(), room->telescope->getPosition()));
  advance(0.6);
  EXPECT_FLOAT_EQ(room->lens_layer->getScaleX(), 0);

  // The second tap pushes the star popup; its report-back brings the category panel up.
  tapAt(room->telescope->getPosition());
  tick();
  EXPECT_EQ(runningClass(), "Christmas_DurbinStar");
  EXPECT_EQ(room->telescope->getTag(), Room::kTelescopeOpened);
  EXPECT_TRUE(near(room->panel.categoryPanel()->getPosition(), Vec2(0, -200)));
  director()->popScene();
  tick();
  advance(1.1);
  EXPECT_TRUE(played("entry_Sound.mp3") || room->panel.categoryPanel()->getNumberOfRunningActions() > 0);
  advance(0.7);
  EXPECT_TRUE(near(room->panel.categoryPanel()->getPosition(), Vec2(0, 0)));
  EXPECT_TRUE(near(room->panel.optionPanel()->getPosition(), Vec2(0, -200)));
}

TEST_F(ScienceOpenersTest, TheDecorationDressesTheRoomAndItsThirdFirstChoiceEndsTheLevel) {
  room->Main_panel_entry(0);
  advance(0.7);
  // Category 2, option 3: the floor shows picture 4.
  tapCategory(2);
  EXPECT_EQ(room->panel.current(), 2);
  EXPECT_TRUE(near(room->panel.optionPanel()->getPosition(), Vec2(0, 0)));
  EXPECT_EQ(picture(room->panel.optionButton(3)), "Chrm_SV_DVItmBtn2_3.png");
  tapOption(3);
  EXPECT_EQ(picture(room->floor_decoration), "Chrm_SV_FlorUse4.png");
  EXPECT_FALSE(room->panel.complete());
  tapClose();
  // Category 1, option 3: the top picture shows and takes picture 3.
  tapCategory(1);
  EXPECT_EQ(room->panel.optionButton(3)->getNumberOfRunningActions(), 0u) << "no choice yet, no pulse";
  tapOption(3);
  EXPECT_TRUE(room->top_decoration->isVisible());
  EXPECT_EQ(picture(room->top_decoration), "Chrm_SV_Use1_3.png");
  tapClose();
  // Re-opening category 2 shows its choice pulsing.
  tapCategory(2);
  EXPECT_GT(room->panel.optionButton(3)->getNumberOfRunningActions(), 0u);
  tapClose();
  EXPECT_EQ(levelComplete(), nullptr);

  clearTrace();
  tapCategory(3);
  tapOption(5);
  EXPECT_EQ(picture(room->background), "Chrm_SV_BGUse6.png");
  EXPECT_TRUE(room->panel.complete());
  ASSERT_NE(room->panel.starsBurst(), nullptr);
  EXPECT_EQ(room->panel.starsBurst()->getParent(), room);
  EXPECT_TRUE(near(room->panel.starsBurst()->getPosition(), Vec2(512, 512)));
  EXPECT_EQ(room->panel.starsBurst()->getLocalZOrder(), 3);
  EXPECT_TRUE(played("ending particle.mp3"));
  EXPECT_NE(levelComplete(), nullptr);

  // Later choices still dress the room but complete nothing again.
  tapOption(2);
  EXPECT_EQ(picture(room->background), "Chrm_SV_BGUse3.png");
  int popups = 0;
  for (Node* c : room->overlay()->getChildren()) popups += dynamic_cast<Level_ComplatePopUp*>(c) != nullptr;
  EXPECT_EQ(popups, 1);
}

TEST_F(ScienceOpenersTest, TheGuardOnTheBackgroundHoldsCategoryAndCloseTaps) {
  room->Main_panel_entry(0);
  advance(0.7);
  tapAt(room->panel.categoryButton(1)->getPosition());
  EXPECT_EQ(room->panel.current(), 1);
  EXPECT_GT(room->background->getNumberOfRunningActions(), 0u);
  advance(0.2);
  tapAt(room->panel.categoryButton(2)->getPosition());  // the panel is still up: the guard refuses
  EXPECT_EQ(room->panel.current(), 1);
  advance(1.2);  // the options are up, the guard has run out
  EXPECT_TRUE(near(room->panel.optionPanel()->getPosition(), Vec2(0, 0)));
  room->background->runAction(DelayTime::create(1.0f));  // any delay on the background guards
  tapAt(room->panel.closeButton()->getPosition());
  advance(1.4);
  EXPECT_TRUE(near(room->panel.optionPanel()->getPosition(), Vec2(0, 0))) << "the close tap was refused";
  tapClose();
  EXPECT_TRUE(near(room->panel.categoryPanel()->getPosition(), Vec2(0, 0)));
  EXPECT_TRUE(near(room->panel.optionPanel()->getPosition(), Vec2(0, -200)));
}

TEST_F(ScienceOpenersTest, NextOnTheLevelCompletePopupOpensTheTreeMaking) {
  room->Main_panel_entry(0);
  advance(0.7);
  for (int c = 1; c <= 3; ++c) {
    tapCategory(c);
    tapOption(1);
    if (c < 3) tapClose();
  }
  ASSERT_NE(levelComplete(), nullptr);
  advance(2.0);
  tapButton(levelComplete()->nextButton);
  advance(1.2);
  EXPECT_EQ(runningClass(), "TreeMakingSelection");
  EXPECT_EQ(_whichLevel, 5);
}

TEST_F(ScienceOpenersTest, TheWholeRoomPlaysThroughToTheDecorationWithRealTouches) {
  playToDecoration();
  EXPECT_TRUE(room->litter_done && room->objects_done);
  EXPECT_TRUE(room->cobwebs_done && room->floor_done && room->walls_done && room->colour_done);
  EXPECT_EQ(room->progress, 12);
  EXPECT_EQ(room->telescope->getTag(), Room::kTelescopeOpened);
  EXPECT_FALSE(room->lens_open);
  EXPECT_TRUE(near(room->panel.categoryPanel()->getPosition(), Vec2(0, 0)));
  EXPECT_EQ(runningClass(), "ChristmasScienceView");
}

// With a headless GL renderer the lens's dirt is a 64 x 64 placeholder square at (512, 430) in
// the canvas: wiped where the stamps (192 x 256, 40 above the finger's path) fall.
class ScienceLensPixelsTest : public ScienceOpenersTest {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    ScienceOpenersTest::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
  }
  uint8_t dirtAlpha(int x, int y) { return pixelAt(readBack(room->lens_canvas), x, y).a; }
};

TEST_F(ScienceLensPixelsTest, TheSpongeWipesTheDirtUnderItsStampsAndTheEndClearsTheRest) {
  EXPECT_EQ(dirtAlpha(512, 430), 255) << "drawn once at the set-up";
  EXPECT_EQ(dirtAlpha(512, 500), 0) << "outside the dirt";
  armTelescope();
  openLens();
  down(Vec2(920, 200));
  // Stamps run from the finger back towards the previous touch at y 430, each 96 either side:
  // a stroke ending at x 620 reaches into the square (x 480..543) from 524 on.
  move(Vec2(800, 390));
  move(Vec2(700, 390));
  EXPECT_EQ(dirtAlpha(540, 430), 255);
  move(Vec2(620, 390));
  EXPECT_EQ(dirtAlpha(540, 430), 0);
  EXPECT_EQ(dirtAlpha(526, 430), 0);
  EXPECT_EQ(dirtAlpha(500, 430), 255);
  up(Vec2(620, 390));
  advance(0.4);  // the sponge is back at its rest

  room->erase_count = Room::kLensProbesToClear - 1;
  down(Vec2(900, 150));
  move(Vec2(700, 200));
  move(Vec2(317, 465));
  move(Vec2(318, 465));
  ASSERT_EQ(room->telescope->getTag(), Room::kTelescopeArmedAgain);
  EXPECT_EQ(dirtAlpha(500, 430), 0) << "the rest went with the clear";
  up(Vec2(318, 465));
}

}  // namespace
