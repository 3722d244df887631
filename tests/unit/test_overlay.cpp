// The overlay over a squeezed room: the gear's corner and fan-out for each layout, its busy times,
// the sound switch on both volumes, Show/Hide, the sparkle burst, the exit popup (Home, No, Yes to
// the right map with only that map left on the stack, also from a popup over a room), the back key
// from 5 s on with its other cases, the interstitial request, the level-complete hook, and the
// overlay's behaviour while a level-complete popup is open or when its popup scene closes itself
// with the exit popup still open.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/java_classes.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/audio.h"
#include "qb/java_call.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "rooms/music_room/gitar_crack_popup.h"
#include "shell/Level_ComplatePopUp.h"
#include "shell/level_Screen.h"
#include "shell/rate_popup.h"

using namespace qb;
using TouchType = ui::Widget::TouchEventType;

namespace {

const std::string kSdk = java_classes::kPromovaBridge;
const std::string kHideBanner = kSdk + " hideBanner ()V";
const std::string kShowBottom = kSdk + " bannerAdBottom ()V";
const std::string kShowRect = kSdk + " showRectangleBanner (I)V 4";
const std::string kHideRect = kSdk + " rectangleBannerHide ()V";
const std::string kInterstitial = kSdk + " interstitialAd ()V";

using Calls = std::vector<std::string>;

// A burst that emits for 5 s once started (the placeholder of a missing plist never starts).
const char* const kBurstPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>5</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

std::string pictureOf(Node* image) {
  auto* s = dynamic_cast<Sprite*>(image);
  return s && s->getTexture() ? s->getTexture()->getName() : "";
}

class OverlayTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();  // what the launch leaves on every device
    for (const char* m : {"bannerAdBottom", "hideBanner", "interstitialAd", "rectangleBannerHide"})
      JavaCall::registerMethod(kSdk, m, "()V");
    JavaCall::registerMethod(kSdk, "showRectangleBanner", "(I)V");
    audio = installRecordingAudio();
    writeAsset("toolComplete.plist", kBurstPlist);
    writeAsset("Fall_Particle.plist", kBurstPlist);
  }

  // A room squeezed as rooms are (anchor (0.5, 1), 0.8 across) that counts the touches reaching it,
  // with its overlay above it at z 101.
  struct Room {
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    setting_panel* overlay = nullptr;
  };
  Room makeRoom() {
    Room r;
    r.scene = Scene::create();
    r.layer = Layer::create();
    r.layer->setAnchorPoint(Vec2(0.5f, 1.0f));
    r.layer->setScaleX(0.8f);
    r.scene->addChild(r.layer);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) { return ++roomTouches > 0; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, r.layer);
    r.overlay = setting_panel::create();
    if (r.overlay) r.layer->addChild(r.overlay, 101);
    return r;
  }
  // Runs a room as the first scene.
  setting_panel* openRoom() {
    room = makeRoom();
    runScene(room.scene);
    return room.overlay;
  }
  // Pushes a popup scene with its own overlay over the running scene.
  Room pushPopup() {
    Room p = makeRoom();
    director()->pushScene(p.scene);
    tick();
    return p;
  }

  // Where a node's centre shows on the screen.
  static Vec2 onScreen(Node* n) {
    const Rect box = n->getBoundingBox();
    return n->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
  }
  static Vec2 onScreenAt(Node* parent, Vec2 p) { return parent->convertToWorldSpace(p); }

  void fanOut(setting_panel* o) {
    tap(onScreen(o->gearItem));
    advance(0.7);
  }
  void tapHome(setting_panel* o) { tap(onScreen(o->homeItem)); }
  // Fans out, taps Home and waits until the exit popup has grown.
  void openExitWithHome(setting_panel* o) {
    fanOut(o);
    tapHome(o);
    advance(0.5);
  }
  // Index of the first trace line starting with `prefix` (the trace's size when there is none).
  size_t firstTrace(const std::string& prefix) const {
    const auto& lines = traceLines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return i;
    return lines.size();
  }
  int clicks() const {
    const auto s = soundsPlayed();
    return int(std::count(s.begin(), s.end(), "tap button.ogg"));
  }

  RecordingAudio* audio = nullptr;
  Room room;
  int roomTouches = 0;
};

// --- layout and gear ------------------------------------------------------------------------

struct LayoutCase {
  int how;
  Vec2 stop1, stop2, stop3;  // in the room's space
};

const LayoutCase kLayouts[] = {
    {0, Vec2(-70, 698), Vec2(34, 698), Vec2(138, 698)},
    {1, Vec2(-70, 710), Vec2(-70, 605), Vec2(-70, 500)},
    {2, Vec2(1080, 718), Vec2(1080, 618), Vec2(1080, 518)},
    {3, Vec2(1080, 718), Vec2(983, 718), Vec2(886, 718)},
    {4, Vec2::ZERO, Vec2::ZERO, Vec2::ZERO},
    {-1, Vec2::ZERO, Vec2::ZERO, Vec2::ZERO},
};

class LayoutTest : public OverlayTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, GearRestsAtItsCornerAndFansHomeAndSoundOut) {
  const LayoutCase& c = GetParam();
  how_open = c.how;
  setting_panel* o = openRoom();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->stop1, c.stop1);
  EXPECT_EQ(o->stop2, c.stop2);
  EXPECT_EQ(o->stop3, c.stop3);
  EXPECT_EQ(o->stop4, Vec2::ZERO);
  // Folded, the gear covers Home and sound, which rest beneath it.
  for (Menu* m : {o->gearMenu, o->homeMenu, o->soundMenu}) EXPECT_EQ(m->getPosition(), c.stop1);
  EXPECT_GT(o->gearMenu->getLocalZOrder(), o->homeMenu->getLocalZOrder());
  EXPECT_GT(o->homeMenu->getLocalZOrder(), o->soundMenu->getLocalZOrder());
  // The room's squeeze brings the corners inside the window.
  const Vec2 gear = onScreen(o->gearItem);
  EXPECT_GE(gear.x, 0);
  EXPECT_LE(gear.x, 1024);

  tap(gear);
  EXPECT_EQ(clicks(), 1);
  EXPECT_TRUE(o->open);
  advance(0.45);
  EXPECT_FALSE(o->homeMenu->isEnabled());  // not before 0.6 s
  advance(0.2);
  EXPECT_EQ(o->homeMenu->getPosition(), c.stop2);
  EXPECT_EQ(o->soundMenu->getPosition(), c.stop3);
  EXPECT_EQ(o->shareMenu->getPosition(), Vec2::ZERO);
  for (Menu* m : {o->gearMenu, o->homeMenu, o->soundMenu, o->shareMenu}) EXPECT_TRUE(m->isEnabled());

  // Fold back: all three come home and stay disabled.
  tap(gear);
  advance(0.8);
  EXPECT_FALSE(o->open);
  for (Menu* m : {o->homeMenu, o->soundMenu}) {
    EXPECT_EQ(m->getPosition(), c.stop1);
    EXPECT_FALSE(m->isEnabled());
  }
  EXPECT_TRUE(o->gearMenu->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(HowOpen, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) {
                           return p.param.how < 0 ? std::string("Minus1") : "Layout" + std::to_string(p.param.how);
                         });

TEST_F(OverlayTest, GearIgnoresTapsWhileBusy) {
  how_open = 1;
  setting_panel* o = openRoom();
  const Vec2 gear = onScreen(o->gearItem);
  struct Step {
    double wait;   // before the tap
    bool opensAfter;
    int clicksAfter;
  };
  const Step steps[] = {
      {0, true, 1},     // fan out
      {0.1, true, 1},   // pulse running, gear menu off
      {0.7, false, 2},  // fold
      {0.6, false, 2},  // gear menu back on at 0.6 s, but the 0.7 s wait still runs
      {0.1, true, 3},   // free again
  };
  for (const Step& s : steps) {
    advance(s.wait);
    tap(gear);
    SCOPED_TRACE(s.wait);
    EXPECT_EQ(o->open, s.opensAfter);
    EXPECT_EQ(clicks(), s.clicksAfter);
  }
}

TEST_F(OverlayTest, ButtonsAreLiveAtSetUpWhileFolded) {
  setting_panel* o = openRoom();
  for (Menu* m : {o->gearMenu, o->homeMenu, o->soundMenu, o->shareMenu}) EXPECT_TRUE(m->isEnabled());
  EXPECT_FALSE(o->open);
  EXPECT_FALSE(isExitPopupVisible);
}

TEST_F(OverlayTest, HideAndShowPanalTouchOnlyTheItems) {
  how_open = 0;
  setting_panel* o = openRoom();
  fanOut(o);
  o->Hide_Panal();
  for (MenuItem* i : {static_cast<MenuItem*>(o->gearItem), static_cast<MenuItem*>(o->homeItem),
                      static_cast<MenuItem*>(o->soundItem), static_cast<MenuItem*>(o->shareItem)})
    EXPECT_FALSE(i->isVisible());
  clearTrace();
  tap(onScreen(o->gearItem));
  tapHome(o);
  EXPECT_EQ(clicks(), 0);
  EXPECT_TRUE(o->open);
  o->Show_Panal();
  EXPECT_EQ(o->homeMenu->getPosition(), o->stop2);
  EXPECT_TRUE(o->homeMenu->isEnabled());
  tapHome(o);
  EXPECT_EQ(clicks(), 1);
}

// --- sound switch ------------------------------------------------------------------------

TEST_F(OverlayTest, NewOverlayAppliesIsMusicToBothVolumes) {
  struct Case {
    int music;
    const char* picture;
    float effects, musicVolume;
  };
  for (const Case& c : {Case{1, "Btn_sound_on.png", 1.0f, 0.1f}, Case{0, "Btn_sound_off.png", 0, 0}}) {
    SCOPED_TRACE(c.music);
    isMusic = c.music;
    AudioEngine::getInstance()->setEffectsVolume(0.5f);
    AudioEngine::getInstance()->setBackgroundMusicVolume(0.5f);
    setting_panel* o = setting_panel::create();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(pictureOf(o->soundItem->getNormalImage()), c.picture);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), c.effects);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), c.musicVolume);
  }
}

TEST_F(OverlayTest, SoundSwitchTogglesBothVolumesAfterTheClick) {
  how_open = 3;
  setting_panel* o = openRoom();
  fanOut(o);
  struct Step {
    int musicAfter;
    const char* picture;
    float effects, musicVolume;
  };
  for (const Step& s : {Step{0, "Btn_sound_off.png", 0, 0}, Step{1, "Btn_sound_on.png", 1.0f, 0.1f},
                        Step{0, "Btn_sound_off.png", 0, 0}}) {
    clearTrace();
    tap(onScreen(o->soundItem));
    SCOPED_TRACE(s.musicAfter);
    EXPECT_EQ(isMusic, s.musicAfter);
    EXPECT_EQ(pictureOf(o->soundItem->getNormalImage()), s.picture);
    EXPECT_EQ(pictureOf(o->soundItem->getSelectedImage()), "Btn_sound_on.png");  // as at set-up
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), s.effects);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), s.musicVolume);
    // The click starts before the volumes change.
    const auto click = firstTrace("sound effect tap button.ogg");
    EXPECT_LT(click, firstTrace("volume effects"));
    EXPECT_LT(click, firstTrace("volume music"));
    advance(0.3);  // the pulse ends at the design scale
    EXPECT_FLOAT_EQ(o->soundItem->getScaleX(), 1.0f);
  }
  // An overlay made now starts silent with the off picture.
  AudioEngine::getInstance()->setEffectsVolume(1.0f);
  setting_panel* next = setting_panel::create();
  EXPECT_EQ(pictureOf(next->soundItem->getNormalImage()), "Btn_sound_off.png");
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0);
}

TEST_F(OverlayTest, OtherIsMusicValuesOnlyPulse) {
  setting_panel* o = openRoom();
  isMusic = 7;
  audio->calls.clear();
  o->soundAction();
  EXPECT_EQ(isMusic, 7);
  EXPECT_EQ(audio->count("volume effects") + audio->count("volume music"), 0);
  EXPECT_EQ(pictureOf(o->soundItem->getNormalImage()), "Btn_sound_on.png");
  o->change_sound_bnt();
  EXPECT_EQ(pictureOf(o->soundItem->getNormalImage()), "Btn_sound_on.png");
}

TEST_F(OverlayTest, ChangeSoundBntFollowsIsMusicWithoutTouchingVolumes) {
  setting_panel* o = openRoom();
  // A popup's own overlay turned the sound off meanwhile.
  isMusic = 0;
  AudioEngine::getInstance()->setEffectsVolume(0.25f);
  audio->calls.clear();
  o->change_sound_bnt();
  EXPECT_EQ(pictureOf(o->soundItem->getNormalImage()), "Btn_sound_off.png");
  EXPECT_EQ(pictureOf(o->soundItem->getSelectedImage()), "Btn_sound_on.png");
  EXPECT_TRUE(audio->calls.empty());
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.25f);
  isMusic = 1;
  o->change_sound_bnt();
  EXPECT_EQ(pictureOf(o->soundItem->getNormalImage()), "Btn_sound_on.png");
}

// --- sparkle burst -------------------------------------------------------------------------

TEST_F(OverlayTest, Particle1BurstsAfterItsDelayUnlessSkipped) {
  setting_panel* o = openRoom();
  const size_t children = o->getChildrenCount();
  o->Particle1(Vec2(300, 200), 0.5f, true, 0);
  advance(1.0);
  EXPECT_EQ(o->getChildrenCount(), children);
  EXPECT_TRUE(soundsPlayed().empty());

  o->Particle1(Vec2(300, 200), 0.5f, false, 3);
  ParticleSystem* burst = o->lastBurst;
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->getParent(), o);
  EXPECT_EQ(burst->getLocalZOrder(), 1);
  EXPECT_EQ(burst->getPosition(), Vec2(300, 200));
  EXPECT_FLOAT_EQ(burst->getScale(), 1.0f);
  EXPECT_FALSE(burst->isActive());
  advance(0.45);
  EXPECT_FALSE(burst->isActive());
  EXPECT_TRUE(soundsPlayed().empty());
  advance(0.1);
  EXPECT_TRUE(burst->isActive());
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"tool_particle.mp3"});
}

TEST_F(OverlayTest, SecondParticle1WithinTheDelayTakesBothCallbacks) {
  setting_panel* o = openRoom();
  o->Particle1(Vec2(100, 100), 0.5f, false, 0);
  ParticleSystem* first = o->lastBurst;
  advance(0.2);
  o->Particle1(Vec2(200, 100), 0.5f, false, 0);
  ParticleSystem* second = o->lastBurst;
  advance(0.35);  // the first callback restarts the second burst
  EXPECT_FALSE(first->isActive());
  EXPECT_TRUE(second->isActive());
  advance(0.3);
  EXPECT_FALSE(first->isActive());
  const auto s = soundsPlayed();
  EXPECT_EQ(std::count(s.begin(), s.end(), "tool_particle.mp3"), 2);
  EXPECT_EQ(first->getParent(), o);  // the bursts stay
}

TEST_F(OverlayTest, Particle1WithNoDelayStartsOnTheNextFrame) {
  setting_panel* o = openRoom();
  o->Particle1(Vec2(10, 10), 0, false, 0);
  EXPECT_FALSE(o->lastBurst->isActive());
  tick();
  EXPECT_TRUE(o->lastBurst->isActive());
}

// --- interstitial --------------------------------------------------------------------------

TEST_F(OverlayTest, InterstitialIsAskedForWhenTheFlagIsSetAndTheFlagStays) {
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    clearTrace();
    isFullAdShouldShow = flag;
    setting_panel* o = setting_panel::create();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(hostCalls(), (flag ? Calls{kInterstitial} : Calls{}));
    EXPECT_EQ(isFullAdShouldShow, flag);
  }
}

// --- exit popup: Home, No, Yes --------------------------------------------------------------

TEST_F(OverlayTest, HomeOpensTheExitPopupWhichShieldsTheRoom) {
  how_open = 2;
  setting_panel* o = openRoom();
  tap(512, 384);
  EXPECT_EQ(roomTouches, 1);
  fanOut(o);
  clearTrace();
  tapHome(o);
  EXPECT_EQ(clicks(), 1);
  EXPECT_FALSE(o->homeMenu->isEnabled());
  EXPECT_FALSE(o->soundMenu->isEnabled());
  EXPECT_FALSE(o->isScheduled(&setting_panel::KeyBackOn));
  EXPECT_FALSE(isExitPopupVisible);  // after the Home pulse
  advance(0.2);
  EXPECT_TRUE(isExitPopupVisible);
  EXPECT_EQ(hostCalls(), (Calls{kHideBanner, kShowRect}));
  EXPECT_TRUE(o->isKeypadEnabled());
  advance(0.25);
  EXPECT_FLOAT_EQ(o->exitLayer->getScale(), 1.0f);
  // The popup grows about the window centre.
  EXPECT_EQ(onScreenAt(o->exitLayer, Vec2(512, 384)), onScreenAt(o, Vec2(512, 384)));
  const int before = roomTouches;
  tap(onScreen(o->exitBackground));
  EXPECT_EQ(roomTouches, before);
}

TEST_F(OverlayTest, HomeStopsEffectsFirst) {
  setting_panel* o = openRoom();
  fanOut(o);
  const unsigned loop = AudioEngine::getInstance()->playEffect("Shower.ogg", true);
  clearTrace();
  tapHome(o);
  const size_t stop = firstTrace("sound stop id=" + std::to_string(loop));
  ASSERT_LT(stop, traceLines().size()) << traceText();
  EXPECT_LT(stop, firstTrace("sound effect tap button.ogg"));
}

// Cases run with isBannerHide false and true.
class BannerTest : public OverlayTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(IsBannerHide, BannerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("BannerHidden") : std::string("BannerShown");
                         });

TEST_P(BannerTest, NoClosesTheExitPopupAndRestoresTheBanners) {
  const bool bannerHide = GetParam();
  isBannerHide = bannerHide;
  setting_panel* o = openRoom();
  openExitWithHome(o);
  clearTrace();
  tap(onScreen(o->noButton));
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(o->lastTag, setting_panel::kNoTag);
  EXPECT_FALSE(isExitPopupVisible);
  EXPECT_EQ(hostCalls(), (bannerHide ? Calls{kHideRect} : Calls{kHideRect, kShowBottom}));
  for (Menu* m : {o->homeMenu, o->soundMenu, o->shareMenu}) EXPECT_TRUE(m->isEnabled());
  advance(0.25);
  EXPECT_FLOAT_EQ(o->exitLayer->getScale(), 0);
  // The gear ignores taps for 2.5 s.
  const bool wasOpen = o->open;
  advance(2.1);
  tap(onScreen(o->gearItem));
  EXPECT_EQ(o->open, wasOpen);
  advance(0.2);
  tap(onScreen(o->gearItem));
  EXPECT_NE(o->open, wasOpen);
}

TEST_F(OverlayTest, OnlyTheReleaseOfAnExitButtonCounts) {
  setting_panel* o = openRoom();
  openExitWithHome(o);
  clearTrace();
  for (TouchType t : {TouchType::BEGAN, TouchType::MOVED, TouchType::CANCELED}) o->onButtonClick(o->noButton, t);
  EXPECT_TRUE(isExitPopupVisible);
  EXPECT_TRUE(hostCalls().empty());
  for (ui::Button* b : {o->exitBackground, o->moreGamesButton}) {
    o->onButtonClick(b, TouchType::ENDED);
    EXPECT_EQ(o->lastTag, b->getTag());
  }
  EXPECT_TRUE(isExitPopupVisible);
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_EQ(clicks(), 0);
}

struct YesCase {
  bool christmas, treeMaking, bannerHide;
  const char* scene;
  bool flagAfter;  // the maps have no overlay; the chooser's own overlay clears the flag
};

const YesCase kYesCases[] = {
    {false, false, false, "level_Screen", true},
    {false, true, true, "level_Screen", true},
    {true, true, false, "TreeMakingSelection", false},
    {true, false, false, "Christmas_MapLevel", true},
    {true, false, true, "Christmas_MapLevel", true},
};

void PrintTo(const YesCase& c, std::ostream* os) {
  *os << "christmas=" << c.christmas << " treeMaking=" << c.treeMaking << " bannerHide=" << c.bannerHide << " -> "
      << c.scene;
}
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "how_open=" << c.how; }

class YesTest : public OverlayTest, public ::testing::WithParamInterface<YesCase> {};

TEST_P(YesTest, LeavesForTheMapOfTheWorldWithOnlyThatSceneLeft) {
  const YesCase& c = GetParam();
  isChristmasLevel = c.christmas;
  isTreeMakingOpen = c.treeMaking;
  isBannerHide = c.bannerHide;
  setting_panel* o = openRoom();
  openExitWithHome(o);
  clearTrace();
  tap(onScreen(o->yesButton));
  EXPECT_EQ(clicks(), 1);
  // The banners first, the bottom one whatever isBannerHide says; then the map's own set-up.
  const Calls calls = hostCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], kHideRect);
  EXPECT_EQ(calls[1], kShowBottom);
  EXPECT_TRUE(director()->isInTransition());
  EXPECT_EQ(runningClass(), c.scene);
  clearTrace();
  advance(1.1);
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_EQ(stackClasses(), c.scene);
  // The popup stayed open while the room faded out; only a next overlay clears the flag.
  EXPECT_EQ(isExitPopupVisible, c.flagAfter);
  for (const std::string& call : hostCalls()) EXPECT_EQ(call.find("bannerAdBottom"), std::string::npos) << call;
}

INSTANTIATE_TEST_SUITE_P(Worlds, YesTest, ::testing::ValuesIn(kYesCases),
                         [](const ::testing::TestParamInfo<YesCase>& p) {
                           return std::string(p.param.christmas ? "Christmas" : "School") +
                                  (p.param.treeMaking ? "TreeMaking" : "") + (p.param.bannerHide ? "BannerHidden" : "");
                         });

class YesInPopupTest : public OverlayTest, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Depth, YesInPopupTest, ::testing::Values(1, 2));

TEST_P(YesInPopupTest, LeavesOnlyTheMapOnTheStack) {
  const int popups = GetParam();
  openRoom();
  Room top;
  for (int i = 0; i < popups; ++i) top = pushPopup();
  EXPECT_EQ(director()->getSceneStack().size(), size_t(popups + 1));
  openExitWithHome(top.overlay);
  Layer* roomLayer = room.layer;
  Layer* popupLayer = top.layer;
  tap(onScreen(top.overlay->yesButton));
  advance(1.1);
  EXPECT_EQ(stackClasses(), "level_Screen");
  tick(2);
  // The room and its popups are released, not kept beneath the map.
  EXPECT_FALSE(Node::isAlive(roomLayer));
  EXPECT_FALSE(Node::isAlive(popupLayer));
}

// --- back key ------------------------------------------------------------------------------

TEST_P(BannerTest, BackKeyServesFromFiveSecondsOnAndToggles) {
  const bool bannerHide = GetParam();
  isBannerHide = bannerHide;
  setting_panel* o = openRoom();
  clearTrace();
  advance(4.9);
  backKey();
  EXPECT_FALSE(isExitPopupVisible);
  EXPECT_TRUE(hostCalls().empty());
  advance(0.2);
  EXPECT_TRUE(o->isKeypadEnabled());
  struct Press {
    bool visibleAfter;
    Calls calls;
  };
  const Press presses[] = {
      {true, {kHideBanner, kShowRect}},
      {false, bannerHide ? Calls{kHideRect} : Calls{kHideRect, kShowBottom}},
      {true, {kHideBanner, kShowRect}},
  };
  for (const Press& p : presses) {
    clearTrace();
    backKey();
    EXPECT_EQ(isExitPopupVisible, p.visibleAfter);
    EXPECT_EQ(hostCalls(), p.calls);
    advance(0.25);
    EXPECT_FLOAT_EQ(o->exitLayer->getScale(), p.visibleAfter ? 1.0f : 0.0f);
  }
  // The back key skips Home's steps: no click, menus as they were.
  EXPECT_EQ(clicks(), 0);
  EXPECT_TRUE(o->homeMenu->isEnabled());
}

TEST_F(OverlayTest, OtherKeysAreIgnored) {
  setting_panel* o = openRoom();
  advance(5.1);
  o->onKeyReleased(KeyCode::KEY_MENU, nullptr);
  EXPECT_FALSE(isExitPopupVisible);
}

TEST_F(OverlayTest, HomeBeforeFiveSecondsCancelsKeyBackOnButTheKeypadComesOn) {
  setting_panel* o = openRoom();
  advance(0.5);
  fanOut(o);
  tapHome(o);
  advance(0.3);
  EXPECT_TRUE(isExitPopupVisible);
  backKey();  // at about 1.6 s
  EXPECT_FALSE(isExitPopupVisible);
  advance(5.0);
  backKey();
  EXPECT_TRUE(isExitPopupVisible);
}

TEST_F(OverlayTest, BackKeyClosesARatingPopupOrPromotionFirst) {
  setting_panel* o = openRoom();
  advance(5.1);
  o->rate_open();
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->getParent(), o);
  EXPECT_EQ(r2->getLocalZOrder(), 100);
  EXPECT_TRUE(is_rate_open);
  clearTrace();
  backKey();
  EXPECT_FALSE(is_rate_open);
  EXPECT_EQ(r2, nullptr);  // removed, so it let go of the pointer
  EXPECT_FALSE(isExitPopupVisible);

  // A flag without a popup only clears.
  is_rate_open = true;
  backKey();
  EXPECT_FALSE(is_rate_open);
  EXPECT_FALSE(isExitPopupVisible);

  isPromotionOpen = true;
  o->promotionDim->setPosition(512, 384);
  o->promotionImage->setPosition(512, 384);
  backKey();
  EXPECT_FALSE(isPromotionOpen);
  EXPECT_EQ(o->promotionDim->getPosition(), setting_panel::kParking);
  EXPECT_EQ(o->promotionImage->getPosition(), setting_panel::kParking);
  EXPECT_FALSE(isExitPopupVisible);
  EXPECT_TRUE(hostCalls().empty());  // the banners stay as they are
  backKey();
  EXPECT_TRUE(isExitPopupVisible);
}

TEST_P(BannerTest, PromotionCloseParksThePanelAndBringsTheBannerBack) {
  const bool bannerHide = GetParam();
  isBannerHide = bannerHide;
  setting_panel* o = openRoom();
  isPromotionOpen = true;
  clearTrace();
  o->onButtonClick(o->promotionClose, TouchType::ENDED);
  EXPECT_FALSE(isPromotionOpen);
  EXPECT_EQ(o->promotionDim->getPosition(), setting_panel::kParking);
  EXPECT_EQ(hostCalls(), (bannerHide ? Calls{} : Calls{kHideRect, kShowBottom}));
  EXPECT_EQ(clicks(), 1);
  // The dim's 0.5 s delay guards a second press.
  isPromotionOpen = true;
  o->onButtonClick(o->promotionClose, TouchType::ENDED);
  EXPECT_TRUE(isPromotionOpen);
}

// --- level complete ------------------------------------------------------------------------

TEST_F(OverlayTest, LevelCompleteRestartsConfettiAndAddsAPopupEachCall) {
  setting_panel* o = openRoom();
  EXPECT_FALSE(o->confetti->isActive());
  o->levelComplete_Setting();
  EXPECT_TRUE(o->confetti->isActive());
  o->levelComplete_Setting();
  std::vector<Node*> popups;
  for (Node* c : o->getChildren())
    if (dynamic_cast<Level_ComplatePopUp*>(c)) popups.push_back(c);
  ASSERT_EQ(popups.size(), 2u);
  for (Node* p : popups) EXPECT_EQ(p->getLocalZOrder(), 200);
  // Above the gear, beneath the confetti and the exit popup.
  EXPECT_GT(200, o->gearMenu->getLocalZOrder());
  EXPECT_LT(200, o->confetti->getLocalZOrder());
  EXPECT_LT(200, o->exitLayer->getLocalZOrder());
}

TEST_F(OverlayTest, LevelCompleteNextOpensTheFollowingRoom) {
  _whichMap = 1;
  _whichLevel = 3;
  setting_panel* o = openRoom();
  o->levelComplete_Setting();
  advance(2.0);
  // The popup is inside the squeezed room, so its Next shows squeezed too.
  tap(onScreenAt(o, Vec2(691, 288)));
  advance(1.1);
  EXPECT_EQ(stackClasses(), "music_room_clean");
}

// While the level-complete popup is open, the back key is the popup's: the overlay does not open
// its exit popup on the outgoing scene.
TEST_F(OverlayTest, BackKeyIsLeftToAnOpenLevelCompletePopup) {
  _whichMap = 2;
  _whichLevel = 4;
  setting_panel* o = openRoom();
  advance(5.1);
  o->levelComplete_Setting();
  clearTrace();
  backKey();
  EXPECT_FALSE(isExitPopupVisible);
  EXPECT_TRUE(hostCalls().empty()) << traceText();
  EXPECT_FLOAT_EQ(o->exitLayer->getScale(), 0);
  advance(1.1);
  EXPECT_EQ(stackClasses(), "Level_ComplatePopUp");
}

// A popup that closes itself on a timer while its exit popup is open gives the room beneath the
// banners and flag of a closed exit popup, so the room's next back key opens its own.
TEST_P(BannerTest, PopupClosingItselfWithItsExitPopupOpenRestoresBannersAndFlag) {
  const bool bannerHide = GetParam();
  isBannerHide = bannerHide;
  setting_panel* roomOverlay = openRoom();
  advance(5.1);
  Room popup = pushPopup();
  popup.layer->scheduleOnce(gitar_crack_popup::ChangeScene, 6.0f, "ChangeScene");
  advance(5.1);
  backKey();
  ASSERT_TRUE(isExitPopupVisible);
  clearTrace();
  advance(1.0);  // the popup pops itself
  ASSERT_EQ(director()->getSceneStack().size(), 1u);
  EXPECT_FALSE(isExitPopupVisible);
  EXPECT_EQ(hostCalls(), (bannerHide ? Calls{kHideRect} : Calls{kHideRect, kShowBottom}));
  clearTrace();
  backKey();
  EXPECT_TRUE(isExitPopupVisible);
  EXPECT_EQ(hostCalls(), (Calls{kHideBanner, kShowRect}));
  advance(0.25);
  EXPECT_FLOAT_EQ(roomOverlay->exitLayer->getScale(), 1.0f);
}

TEST_F(OverlayTest, ClosedExitPopupLeavesNothingToRestoreWhenTheSceneGoes) {
  openRoom();
  pushPopup();
  advance(5.1);
  backKey();
  backKey();
  clearTrace();
  director()->popScene();
  tick();
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_FALSE(isExitPopupVisible);
}

// --- the whole way out from a room opened on the map ------------------------------------------

TEST_F(OverlayTest, FromTheMapIntoARoomAndBackThroughTheExitPopup) {
  JavaCall::registerMethod(kSdk, "rectangleBannerHide", "()V");
  runScene(level_Screen::createScene());
  auto* map = dynamic_cast<level_Screen*>(director()->getRunningScene()->getChildren()[0]);
  ASSERT_NE(map, nullptr);
  Sprite* spot = map->hitArea(3);
  tap(onScreenAt(spot->getParent(), spot->getPosition()));
  advance(2.5);
  ASSERT_EQ(stackClasses(), "Library_cleaning");
  // The room's own overlay, or one added as a room does at its set-up.
  auto* roomLayer = dynamic_cast<Layer*>(director()->getRunningScene()->getChildren()[0]);
  ASSERT_NE(roomLayer, nullptr);
  setting_panel* o = nullptr;
  for (Node* c : roomLayer->getChildren())
    if (!o) o = dynamic_cast<setting_panel*>(c);
  if (!o) {
    o = setting_panel::create();
    roomLayer->addChild(o, 101);
  }
  fanOut(o);
  tapHome(o);
  advance(0.5);
  ASSERT_TRUE(isExitPopupVisible);
  tap(onScreen(o->noButton));
  advance(2.6);
  tapHome(o);  // the menus are live again after No
  advance(0.5);
  ASSERT_TRUE(isExitPopupVisible);
  tap(onScreen(o->yesButton));
  advance(1.1);
  EXPECT_EQ(stackClasses(), "level_Screen");
}

}  // namespace
