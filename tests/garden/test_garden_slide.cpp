// The slide repair popup: its first state, the tools free after their opening wobbles, taking a tool
// (its picture, its clip, its z), the cobweb, the two scratches and the three spray patches with
// their rates and orders, a released tool keeping its progress, the hammer's hit and its fix, the
// mend (a tool taken during the hammer's rocking keeps its clip and particles and comes home), the
// end after the fourth grey tool with one pop, and slide part 4, which has no place.
#include <string>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/garden/Slide_View.h"

using namespace qb;

namespace {

using Popup = Slide_View;

std::string picture(const Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : std::string(); }

class SlideTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    popup = openPopup<Popup>(Popup::createScene());
    ASSERT_NE(popup, nullptr);
  }
  // Where tool n shows in the popup (the panel rests 130 left); the hammer's box reaches up and right
  // from its corner.
  Vec2 tool(int n) const {
    const Rect box = popup->tools[n]->getBoundingBox();
    return popup->panel_layer->getPosition() + box.center();
  }
  // The finger for one hit of tool 1, 3 or 4 on patch p (1 the cobweb; 2, 3 the scratches; 4-6 spray).
  Vec2 finger(int p) const {
    switch (p) {
      case 1: return Vec2(680, 400);
      case 2: return Vec2(649, 462);
      case 3: return Vec2(716, 340);
      default: return popup->patches[p]->getBoundingBox().center() - Vec2(50, 100);
    }
  }
  void rub(int p, int moves) {
    for (int i = 0; i < moves; ++i) move(finger(p) + Vec2(float(i % 2), 0));
  }
  // Every tool free (after 4.2 s) and the job of tool n done with one touch.
  void finish(int n) {
    down(tool(n));
    if (n == Popup::kHammer) {
      move(Vec2(515, 328));
    } else if (n == Popup::kCobweb) {
      rub(1, 51);
    } else if (n == Popup::kScratch) {
      rub(2, 51);
      rub(3, 51);
    } else {
      for (int p = 4; p <= 6; ++p) rub(p, 17);
    }
    up(Vec2(500, 100));
    advance(n == Popup::kHammer ? 1.2 : 0.4);
  }
  bool looping(const std::string& file) const {
    for (const auto& e : AudioEngine::getInstance()->loopingEffectsPlaying())
      if (e.file == file) return true;
    return false;
  }

  Popup* popup = nullptr;
};

TEST_F(SlideTest, AFreshPopupShowsItsPanelAndNoHint) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(Slide_Hint, nullptr);
  ASSERT_NE(Slide_setting, nullptr);
  EXPECT_EQ(Slide_Hint->getLocalZOrder(), 100);
  EXPECT_EQ(Slide_setting->getLocalZOrder(), 102);
  EXPECT_FLOAT_EQ(layer->getScaleX(), 0.8f);
  EXPECT_EQ(popup->z_counter, 5);
  advance(0.45);
  EXPECT_TRUE(near(popup->panel_layer->getPosition(), Vec2(-130, 0)));
  EXPECT_TRUE(played("entry_Sound.ogg"));
  EXPECT_EQ(Slide_Hint->hand_sprite->getOpacity(), 0);
  EXPECT_EQ(Slide_Hint->arrow_sprite->getOpacity(), 0);
  EXPECT_TRUE(near(popup->parts[4]->getPosition(), Vec2(0, 0))) << "part 4 has no place";
  EXPECT_TRUE(near(popup->parts[4]->getAnchorPoint(), Vec2(1, 1)));
  for (ParticleSystem* p : {popup->cobweb_dust, popup->scratch_dust, popup->spray_mist}) {
    EXPECT_FALSE(p->isVisible());
    EXPECT_FLOAT_EQ(p->getDuration(), -1);
    EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Grouped);
  }
  EXPECT_FLOAT_EQ(popup->scratch_dust->getStartColor().r, 0.4756f);
  EXPECT_FLOAT_EQ(popup->scratch_dust->getEndColor().g, 0.5741f);
  for (int p = 1; p <= Popup::kPatches; ++p) EXPECT_EQ(popup->patches[p]->getOpacity(), 255);
}

TEST_F(SlideTest, EachToolIsFreeOnlyOnceItsOpeningWobbleHasEnded) {
  double now = 1.0 / 60;  // the frame of the push
  for (int n = 1; n <= Popup::kTools; ++n) {
    SCOPED_TRACE(n);
    const double free = 0.8 * n + 1.0;
    advance(free - 0.05 - now);
    down(tool(n));
    EXPECT_EQ(popup->current_tool, 0) << "still wobbling";
    up(tool(n));
    advance(0.1);
    down(tool(n));
    EXPECT_EQ(popup->current_tool, n);
    up(tool(n));
    now = free + 0.05 + 4.0 / 60;
  }
}

TEST_F(SlideTest, TakingAToolGivesItsInUsePictureItsClipAndTheNewestZ) {
  advance(4.3);
  const struct {
    int n;
    const char* inUse;
    const char* loop;  // "" for none
  } cases[] = {{1, "Panel_Tool_Plaground_Use_2.png", ""},
               {2, "Panel_Tool_Plaground_Use_1.png", ""},
               {3, "ZW_Panel_Tool_3.png", "Scratch Remove.ogg"},
               {4, "Zw_Spray_Use.png", "cleaningSpray.ogg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    clearTrace();
    const int z = popup->z_counter;
    down(tool(c.n));
    EXPECT_TRUE(played("tap button.ogg"));
    EXPECT_EQ(popup->current_tool, c.n);
    EXPECT_EQ(popup->last_tool, c.n);
    EXPECT_EQ(popup->tools[c.n]->getLocalZOrder(), z);
    EXPECT_EQ(picture(popup->tools[c.n]), c.inUse);
    EXPECT_FALSE(Slide_setting->gearItem->isVisible()) << "the overlay's buttons hide";
    if (*c.loop) {
      EXPECT_TRUE(looping(c.loop));
    }
    EXPECT_EQ(popup->spray_mist->isVisible(), c.n == 4);
    up(Vec2(500, 100));
    EXPECT_EQ(popup->z_counter, z + 1);
    EXPECT_FALSE(looping("Scratch Remove.ogg"));
    EXPECT_FALSE(looping("cleaningSpray.ogg"));
    EXPECT_FALSE(popup->spray_mist->isVisible());
    EXPECT_EQ(picture(popup->tools[c.n]), "ZW_Panel_Tool_" + std::to_string(c.n) + ".png");
    advance(1.1);  // home again and done wobbling
    EXPECT_TRUE(near(popup->tools[c.n]->getPosition(), popup->tool_homes[c.n]));
  }
}

TEST_F(SlideTest, EachToolsHintShowsItsNextJob) {
  advance(4.3);
  const struct {
    int n;
    Vec2 from;  // where the hand starts its swing
  } cases[] = {{1, Vec2(666, 422) - Vec2(50, 0)}, {3, Vec2(656, 469) - Vec2(25, 0)}, {4, Vec2(442, 424) - Vec2(0, 10)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    down(tool(c.n));
    EXPECT_TRUE(near(Slide_Hint->hand_sprite->getPosition(), c.from));
    up(Vec2(500, 100));
    advance(1.1);
  }
  down(tool(Popup::kScratch));
  rub(2, 51);
  EXPECT_TRUE(near(Slide_Hint->hand_sprite->getPosition(), Vec2(723, 347) - Vec2(25, 0))) << "on to scratch 3";
}

TEST_F(SlideTest, TheCobwebFadesByFiveAMoveAndItsCleanerTurnsGreyAndGoesHome) {
  advance(1.9);
  down(tool(Popup::kCobweb));
  move(Vec2(300, 200));
  EXPECT_FALSE(popup->cobweb_dust->isVisible()) << "a miss";
  EXPECT_EQ(popup->patches[1]->getOpacity(), 255);
  rub(1, 10);
  EXPECT_TRUE(popup->cobweb_dust->isVisible());
  EXPECT_EQ(popup->patches[1]->getOpacity(), 205);
  EXPECT_EQ(timesPlayed("Web_Clean.ogg"), 1) << "the guard waits 0.42 s";
  advance(0.45);
  rub(1, 41);
  EXPECT_EQ(popup->patches[1]->getOpacity(), 0);
  EXPECT_EQ(timesPlayed("Web_Clean.ogg"), 3) << "0.68 s of moves: two more";
  EXPECT_TRUE(popup->isDone(Popup::kCobweb));
  EXPECT_EQ(popup->current_tool, 0) << "the popup ended the touch itself";
  EXPECT_FALSE(popup->cobweb_dust->isVisible());
  advance(0.25);
  EXPECT_TRUE(near(popup->tools[Popup::kCobweb]->getPosition(), popup->tool_homes[Popup::kCobweb]));
  up(Vec2(500, 100));
  clearTrace();
  tapAt(tool(Popup::kCobweb));
  EXPECT_TRUE(played("wrong_item.ogg")) << "a grey tool shakes";
  EXPECT_EQ(popup->current_tool, 0);
}

TEST_F(SlideTest, TheScratchRemoverWorksScratchTwoFirstAndTheSprayItsThreePatchesInOrder) {
  advance(4.3);
  down(tool(Popup::kScratch));
  rub(3, 5);
  EXPECT_EQ(popup->patches[3]->getOpacity(), 230) << "scratch 3 on a move that misses scratch 2";
  EXPECT_TRUE(popup->scratch_dust->isVisible());
  rub(2, 51);
  EXPECT_EQ(popup->patches[2]->getOpacity(), 0);
  EXPECT_FALSE(popup->isDone(Popup::kScratch));
  rub(3, 46);
  EXPECT_EQ(popup->patches[3]->getOpacity(), 0);
  EXPECT_TRUE(popup->isDone(Popup::kScratch));
  EXPECT_FALSE(looping("Scratch Remove.ogg"));
  EXPECT_EQ(popup->current_tool, 0);
  up(Vec2(500, 100));
  advance(0.3);
  down(tool(Popup::kSpray));
  const struct {
    int patch;
    int moves;
    uint8_t after;
  } spray[] = {{4, 1, 240}, {4, 16, 0}, {5, 17, 0}, {6, 16, 15}};
  for (const auto& c : spray) {
    rub(c.patch, c.moves);
    EXPECT_EQ(popup->patches[c.patch]->getOpacity(), c.after) << c.patch;
  }
  EXPECT_FALSE(popup->isDone(Popup::kSpray));
  rub(6, 1);
  EXPECT_TRUE(popup->isDone(Popup::kSpray));
  EXPECT_FALSE(looping("cleaningSpray.ogg"));
}

TEST_F(SlideTest, AReleasedToolGoesHomeAndTakenAgainGoesOnWhereItStopped) {
  advance(1.9);
  down(tool(Popup::kCobweb));
  rub(1, 10);
  up(Vec2(500, 100));
  EXPECT_EQ(popup->current_tool, 0);
  EXPECT_FALSE(popup->isDone(Popup::kCobweb));
  EXPECT_FLOAT_EQ(popup->tools[Popup::kCobweb]->getRotation(), 0);
  advance(1.1);
  EXPECT_TRUE(near(popup->tools[Popup::kCobweb]->getPosition(), popup->tool_homes[Popup::kCobweb]));
  EXPECT_EQ(popup->patches[1]->getOpacity(), 205);
  down(tool(Popup::kCobweb));
  rub(1, 41);
  EXPECT_TRUE(popup->isDone(Popup::kCobweb));
}

TEST_F(SlideTest, TheHammersHitEndsItsHoldAndItsFixComesAfterTheRocking) {
  advance(2.7);
  down(tool(Popup::kHammer));
  EXPECT_TRUE(Slide_Hint->arrow_sprite->getPosition() == popup->parts[3]->getPosition() + Vec2(0, 10));
  move(Vec2(515, 328));
  EXPECT_EQ(popup->current_tool, 0);
  EXPECT_TRUE(Slide_setting->gearItem->isVisible()) << "the overlay's buttons show at the hit";
  const Vec2 rest = popup->tools[Popup::kHammer]->getPosition();
  EXPECT_TRUE(near(rest, Vec2(501, 267)));
  move(Vec2(300, 200));
  EXPECT_TRUE(near(popup->tools[Popup::kHammer]->getPosition(), rest)) << "later moves do nothing";
  up(Vec2(300, 200));
  EXPECT_EQ(popup->parts[3]->getOpacity(), Popup::kLoose);
  advance(0.6);
  EXPECT_EQ(timesPlayed("Hammer 1.ogg"), 2);
  EXPECT_TRUE(played("tool_particle.ogg")) << "the sparkle on part 3 after 0.5 s";
  advance(0.25);
  EXPECT_EQ(popup->parts[3]->getOpacity(), Popup::kFixed);
  EXPECT_TRUE(near(popup->parts[3]->getPosition(), Vec2(499, 377)));
  EXPECT_EQ(picture(popup->parts[3]), "ZW_Slide_Part_Move_3.png");
  EXPECT_TRUE(popup->isDone(Popup::kHammer));
  advance(0.25);
  EXPECT_TRUE(near(popup->tools[Popup::kHammer]->getPosition(), popup->tool_homes[Popup::kHammer]));
  EXPECT_EQ(picture(popup->tools[Popup::kHammer]), "ZW_Panel_Tool_2.png");
}

// Mend: the fix called the shared return on "the last tool", so a tool taken during the rocking lost
// its clip and particles, went home in the hammer's place, and the hammer stayed where it hit.
TEST_F(SlideTest, AToolTakenDuringTheHammersRockingKeepsItsClipAndTheHammerComesHome) {
  advance(4.3);
  down(tool(Popup::kHammer));
  move(Vec2(515, 328));
  up(Vec2(515, 328));
  down(tool(Popup::kSpray));
  ASSERT_EQ(popup->current_tool, Popup::kSpray);
  const unsigned spray = popup->loop_sound;
  rub(4, 3);
  advance(1.1);  // the fix, and the hammer's return
  EXPECT_TRUE(popup->isDone(Popup::kHammer));
  EXPECT_TRUE(near(popup->tools[Popup::kHammer]->getPosition(), popup->tool_homes[Popup::kHammer]));
  EXPECT_EQ(popup->current_tool, Popup::kSpray);
  EXPECT_EQ(popup->last_tool, Popup::kSpray);
  EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(spray)) << "the spray's loop goes on";
  EXPECT_TRUE(popup->spray_mist->isVisible());
  rub(4, 3);
  EXPECT_EQ(popup->patches[4]->getOpacity(), 165);
  up(Vec2(500, 100));
  EXPECT_FALSE(AudioEngine::getInstance()->isEffectPlaying(spray));
  advance(0.3);
  EXPECT_TRUE(near(popup->tools[Popup::kSpray]->getPosition(), popup->tool_homes[Popup::kSpray])) << "not stranded";
}

TEST_F(SlideTest, TheFourthGreyToolEndsThePopupWithOneBurstAndOnePop) {
  // A room scene under a second popup, over the first one: a second pop would show.
  Scene* room = Scene::create();
  room->retain();
  director()->pushScene(room);
  tick();
  Scene* top = Popup::createScene();
  top->retain();
  director()->pushScene(top);
  tick();
  top->release();
  room->release();
  popup = dynamic_cast<Popup*>(director()->getRunningScene()->getChildren()[0]);
  layer = popup;
  ASSERT_NE(popup, nullptr);
  advance(4.3);
  for (int n : {Popup::kHammer, Popup::kCobweb, Popup::kScratch}) finish(n);
  EXPECT_EQ(director()->getSceneStack().size(), 4u);
  clearTrace();
  down(tool(Popup::kSpray));
  for (int p = 4; p <= 6; ++p) rub(p, 17);
  // Two more calls at once, before the spray's own return calls it again: still one end.
  popup->View_Complete();
  popup->View_Complete();
  advance(0.27);
  EXPECT_EQ(timesPlayed("cheer sound.ogg"), 1);
  advance(0.6);
  EXPECT_EQ(director()->getSceneStack().size(), 3u) << "popped once";
  EXPECT_EQ(director()->getRunningScene(), room);
}

// Built as written: part 4 has no place (below the window's lower-left corner). A hammer moved there
// fixes it instead of part 3, and as the hammer is grey after its first fix, part 3 stays loose; the
// popup still ends, as it asks only for four grey tools.
TEST_F(SlideTest, SlidePartFourCanBeHitAtTheCornerAndPartThreeThenStaysLoose) {
  advance(4.3);
  down(tool(Popup::kHammer));
  move(Vec2(-20, -20));
  EXPECT_EQ(popup->current_tool, 0);
  advance(0.9);
  EXPECT_EQ(popup->parts[4]->getOpacity(), Popup::kFixed);
  EXPECT_EQ(picture(popup->parts[4]), "ZW_Slide_Part_Move_4.png");
  EXPECT_EQ(popup->parts[3]->getOpacity(), Popup::kLoose);
  EXPECT_TRUE(popup->isDone(Popup::kHammer));
  up(Vec2(-20, -20));
  advance(0.3);
  for (int n : {Popup::kCobweb, Popup::kScratch, Popup::kSpray}) finish(n);
  EXPECT_TRUE(popup->ending);
}

}  // namespace
