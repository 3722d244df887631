// Start-up and life cycle, the host bridge and the advertising bridge: what the launch leaves
// behind on any frame size, the first-run keys, the map skeleton cache, background and foreground,
// calls into the host and the SDK (found, traced, or skipped silently), the reward callbacks, and
// the desktop host's stand-ins for the Java methods.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "app/AppDelegate.h"
#include "app/BridgeClass.h"
#include "app/Promova.h"
#include "app/java_classes.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "gles2/gles2_renderer.h"
#include "qb/audio.h"
#include "qb/java_call.h"
#include "qb/skeleton.h"
#include "qb/user_default.h"
#include "rooms/ground/ground_cleaning.h"
#include "stand_ins.h"

using namespace qb;

namespace {

const std::string kHost = java_classes::kHostActivity;
const std::string kSdk = java_classes::kPromovaBridge;

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AppTest : public GameTest {
 protected:
  // A test may end with no delegate; deleting null does nothing. The base's clean-up comes after,
  // once the delegate is gone.
  void TearDown() override {
    // The host deletes the delegate at shut-down; the owner must not delete it again.
    delete Application::getInstance();
    GameTest::TearDown();
  }
  AppDelegate* start() {
    quillbrook_main();
    return dynamic_cast<AppDelegate*>(Application::getInstance());
  }
  // A failed ASSERT here leaves launch() alone, not the test that called it. The tick runs one
  // frame before the caller looks at the result.
  void launch() {
    AppDelegate* app = start();
    ASSERT_NE(app, nullptr);
    app->initContextAttributes();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    tick();
  }
  std::string storeFile() const { return writableDir() + "UserDefault.txt"; }
  // Reads the file rather than the UserDefault object, so a key that was set but not flushed is
  // missing from the map.
  std::map<std::string, bool> storedKeys() const {
    std::map<std::string, bool> keys;
    UserDefault::parse(readText(storeFile()), keys);
    return keys;
  }
  void copyEngineData(const std::string& from, const std::string& to) {
    writeAsset(to, readText(std::string(QB_ENGINE_TEST_DATA) + "/" + from));
  }
};

TEST_F(AppTest, NativeEntryReplacesTheDelegate) {
  AppDelegate* first = start();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AppDelegate::instances(), 1);
  AppDelegate* second = start();
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(Application::getInstance(), second);
  EXPECT_EQ(AppDelegate::instances(), 1) << "the first delegate is deleted";

  // A delegate the host deleted is not deleted again by the next start.
  delete second;
  // The delegate's destructor has to clear the application pointer; a stale one would make the
  // next start() delete the same object twice.
  EXPECT_EQ(Application::getInstance(), nullptr);
  EXPECT_EQ(AppDelegate::instances(), 0);
  start();
  EXPECT_EQ(AppDelegate::instances(), 1);
}

// The odd values go in first, each different from the one expected, so a field that
// initContextAttributes left alone would show.
TEST_F(AppTest, ContextAttributes) {
  ContextAttributes odd;
  odd.redBits = odd.greenBits = odd.blueBits = 5;
  odd.alphaBits = 0;
  odd.depthBits = 16;
  odd.stencilBits = 0;
  odd.multisamplingCount = 4;
  Application::setContextAttributes(odd);
  start()->initContextAttributes();
  const ContextAttributes& a = Application::getContextAttributes();
  EXPECT_EQ(a.redBits, 8);
  EXPECT_EQ(a.greenBits, 8);
  EXPECT_EQ(a.blueBits, 8);
  EXPECT_EQ(a.alphaBits, 8);
  EXPECT_EQ(a.depthBits, 24);
  EXPECT_EQ(a.stencilBits, 8);
  EXPECT_EQ(a.multisamplingCount, 0);
}

TEST_F(AppTest, LaunchOnEveryFrameSize) {
  const struct {
    float w, h;
  } frames[] = {{1024, 768}, {2048, 1536}, {2340, 1080}, {768, 1024}};
  for (const auto& f : frames) {
    SCOPED_TRACE(std::to_string(int(f.w)) + "x" + std::to_string(int(f.h)));
    director()->setFrameSize(f.w, f.h);
    // Wrong values for the launch to replace: an interval of 1/30 and, for the three frames other
    // than 1024 x 768, a design size the checks would reject.
    director()->setDesignResolutionSize(f.w, f.h);
    director()->setAnimationInterval(1.0 / 30.0);
    resetShellGlobals();
    launch();
    EXPECT_TRUE(director()->hasView());
    EXPECT_EQ(director()->getWinSize().width, 1024);
    EXPECT_EQ(director()->getWinSize().height, 768);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(isIphon5);
    EXPECT_EQ(i5Width, 130);
    EXPECT_FLOAT_EQ(ScaleXY, 0.8f);
    EXPECT_EQ(runningClass(), "main_screen");
    Director::reset();
  }
}

TEST_F(AppTest, LaunchStepsInOrder) {
  // Registered so that the call leaves a trace line; a method missing from the registry is skipped
  // silently, and the order check below would stall at the banner.
  JavaCall::registerMethod(kSdk, "bannerAdBottom", "()V");
  RecordingAudio* audio = installRecordingAudio();
  writeAsset("MainBGMusic.mp3");
  launch();

  EXPECT_EQ(audio->count("preload", "MainBGMusic.mp3"), 1);
  ASSERT_EQ(audio->count("music", "MainBGMusic.mp3"), 1);
  for (const auto& c : audio->calls)
    if (c.what == "music") {
      EXPECT_TRUE(c.loop) << "the background music loops";
    }
  EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.1f);

  // Music, banner, the first-run keys, then the title screen: the order the trace shows them in.
  const std::vector<std::string> wanted = {"music MainBGMusic.mp3", "volume music 0.1",
                                           "host " + kSdk + " bannerAdBottom ()V", "kv is_Rating false",
                                           "kv is_First true", "scene run main_screen"};
  // `at` is the index of the next wanted line, and other lines may stand between. If is_First were
  // traced before is_Rating, it would pass while `at` is 3; is_Rating then moves it to 4, where it
  // stays, and the message names is_First.
  size_t at = 0;
  for (const std::string& line : traceLines())
    if (at < wanted.size() && line == wanted[at]) ++at;
  EXPECT_EQ(at, wanted.size()) << "missing or out of order: " << (at < wanted.size() ? wanted[at] : "")
                               << "\n" << traceText();
}

class AppPixelsTest : public AppTest {
 protected:
  bool wantsEgl() const override { return true; }
};

// The launch keeps the storage of the ground's erase layer (wider than the window) aside, as the
// warm-up keeps the window-sized one, and the ground's entry takes it rather than allocating it.
TEST_F(AppPixelsTest, TheLaunchKeepsTheGroundsLayerStorageAsideForTheGroundsEntry) {
  GLES2Renderer* gl = glRenderer();
  if (!gl) GTEST_SKIP() << "no headless EGL here";
  const int w = ground_cleaning::kLayerWidth, h = ground_cleaning::kLayerHeight;
  // At 1024 wide the layer could share a size with the window's own spare target, and the counts
  // below would not tell the two apart.
  ASSERT_NE(w, 1024) << "not the window's size";
  EXPECT_EQ(gl->spareTargets(w, h), 0);
  launch();
  EXPECT_EQ(gl->spareTargets(w, h), 1);
  director()->replaceScene(ground_cleaning::createScene());
  tick();
  EXPECT_EQ(runningClass(), "ground_cleaning");
  EXPECT_EQ(gl->spareTargets(w, h), 0) << "taken by the erase layer";
}

TEST_F(AppTest, ExistingViewIsKept) {
  director()->setView(true);
  launch();
  EXPECT_TRUE(director()->hasView());
  // hasView() is true whether the view was kept or replaced, so the missing log line is what tells
  // them apart.
  for (const std::string& line : logLines()) EXPECT_EQ(line.find("creating the GL view"), std::string::npos);
}

TEST_F(AppTest, FirstRunKeysWithTwoFlushesAndNoneOnASecondLaunch) {
  // When "is_First" is set, the first flush must already be on disk, holding "is_Rating" alone.
  std::map<std::string, bool> onDiskAtSecondKey;
  bool sawSecondKey = false;
  // Runs while the line is being traced, inside the launch, so it sees the file as it is at that
  // moment. It holds references to locals of this test and is taken off before the second launch.
  onTrace = [&](const std::string& line) {
    if (line == "kv is_First true") {
      sawSecondKey = true;
      onDiskAtSecondKey = storedKeys();
    }
  };
  launch();
  ASSERT_TRUE(sawSecondKey) << traceText();
  // is_First is absent although it has just been set: its own flush follows the trace line. With
  // one flush for both keys, is_Rating would not be on disk yet either.
  EXPECT_EQ(onDiskAtSecondKey, (std::map<std::string, bool>{{"is_Rating", false}}));
  EXPECT_EQ(storedKeys(), (std::map<std::string, bool>{{"is_First", true}, {"is_Rating", false}}));

  // A second launch (a new process reads the file) writes nothing: with the file taken away after
  // reading, a flush would bring it back.
  onTrace = nullptr;
  Director::reset();
  UserDefault::getInstance()->reload();
  std::filesystem::remove(storeFile());
  clearTrace();
  launch();
  EXPECT_EQ(countTrace("kv "), 0) << traceText();
  EXPECT_FALSE(std::filesystem::exists(storeFile())) << "no flush on a second launch";
}

TEST_F(AppTest, MapSkeletonIsCachedOncePerProcess) {
  // Without assets the cached node is empty: no data for the map to build from, but an entry.
  launch();
  // count() comes before the first use of [], which would itself add a null entry and make the key
  // seem cached.
  ASSERT_EQ(MapSkeleRendererCache.count("MapLevel"), 1u);
  SkeletonAnimation* empty = MapSkeleRendererCache["MapLevel"];
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getSkeletonData(), nullptr);
  EXPECT_EQ(MapSkeleRendererCache.size(), 1u);

  // With the files there, the data is loaded once and the same node stays on a second launch.
  resetShellGlobals();
  Director::reset();
  copyEngineData("skeleton/hero37.json", "Quillbrook_Christmas_Map.json");
  copyEngineData("skeleton/hero.atlas", "Quillbrook_Christmas_Map.atlas");
  copyEngineData("skeleton/hero.png", "hero.png");
  launch();
  SkeletonAnimation* loaded = MapSkeleRendererCache["MapLevel"];
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->getSkeletonData(), nullptr);
  const SkeletonData* data = loaded->getSkeletonData();
  // Taken before the second launch and compared after it: a launch that retained the node again,
  // or released it, would change the number.
  const uint32_t refs = loaded->getReferenceCount();
  Director::reset();
  launch();
  EXPECT_EQ(MapSkeleRendererCache["MapLevel"], loaded);
  EXPECT_EQ(loaded->getSkeletonData(), data);
  EXPECT_EQ(loaded->getReferenceCount(), refs) << "the cache keeps exactly one reference";

  // An entry placed beforehand is kept as it is; an entry holding no node is filled.
  resetShellGlobals();
  Director::reset();
  SkeletonAnimation* mine = SkeletonAnimation::createWithData(nullptr);
  mine->retain();
  MapSkeleRendererCache["MapLevel"] = mine;
  launch();
  EXPECT_EQ(MapSkeleRendererCache["MapLevel"], mine);
  EXPECT_EQ(mine->getReferenceCount(), 1u);

  resetShellGlobals();
  Director::reset();
  // The key exists but holds null, so a launch that looked at the key alone would leave the map
  // without a node.
  MapSkeleRendererCache["MapLevel"] = nullptr;
  launch();
  ASSERT_NE(MapSkeleRendererCache["MapLevel"], nullptr);
  EXPECT_NE(MapSkeleRendererCache["MapLevel"]->getSkeletonData(), nullptr);
}

// The rows are isMusic, the music volume before the pause and the one after the return. With
// isMusic 1 a volume of 0 comes back as 0.1; with 0 it stays 0, and the row with 2 shows that the
// value 1 is what counts, not just a non-zero one.
TEST_F(AppTest, BackgroundAndForeground) {
  launch();
  AppDelegate* app = dynamic_cast<AppDelegate*>(Application::getInstance());
  ASSERT_NE(app, nullptr);
  AudioEngine* audio = AudioEngine::getInstance();
  const struct {
    int isMusic;
    float volumeBefore, volumeAfter;
  } cases[] = {{1, 0.0f, 0.1f}, {0, 0.0f, 0.0f}, {1, 0.1f, 0.1f}, {2, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE("isMusic " + std::to_string(c.isMusic));
    isMusic = c.isMusic;
    audio->setBackgroundMusicVolume(c.volumeBefore);
    audio->setEffectsVolume(0.0f);
    app->applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_TRUE(director()->isPaused());
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_FALSE(director()->isPaused());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.volumeAfter);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f) << "the effects volume is not touched";
  }
}

// --- host bridge and advertising bridge -----------------------------------------------------

struct BridgeCall {
  const char* name;
  std::function<void()> call;
  // The parts are joined with spaces into the expected trace line, but `args` brings its own
  // leading space, so a method without arguments leaves no blank at the end.
  std::string cls, method, signature, args;  // args: " 4" etc.
};

std::vector<BridgeCall> bridgeCalls() {
  return {
      {"RateGame", [] { BridgeClass::RateGame(); }, kHost, "launchMarket", "()V", ""},
      {"exitGame", [] { BridgeClass::exitGame(); }, kHost, "popup1", "()V", ""},
      {"MoreGame(1)", [] { BridgeClass::MoreGame(1); }, kSdk, "moreApps", "()V", ""},
      {"MoreGame(7)", [] { BridgeClass::MoreGame(7); }, kSdk, "moreApps", "()V", ""},
      {"getVersionName", [] { BridgeClass::getVersionName(); }, kHost, "getCurrentVersionName",
       "()Ljava/lang/String;", ""},
      {"getCurrentVersionCode", [] { BridgeClass::getCurrentVersionCode(); }, kHost, "getCurrentVersionCode", "()I",
       ""},
      {"loadadmobFullAd", [] { BridgeClass::loadadmobFullAd(); }, kHost, "loadFullad", "()V", ""},
      {"showBannerAdsBottom", [] { Promova::showBannerAdsBottom(); }, kSdk, "bannerAdBottom", "()V", ""},
      {"hideBannerAds", [] { Promova::hideBannerAds(); }, kSdk, "hideBanner", "()V", ""},
      {"showInterstitialAds", [] { Promova::showInterstitialAds(); }, kSdk, "interstitialAd", "()V", ""},
      {"showRectangleBanner", [] { Promova::showRectangleBanner(Promova::rectangleBannerPostion); }, kSdk,
       "showRectangleBanner", "(I)V", " 4"},
      {"hideRectangleBanner", [] { Promova::hideRectangleBanner(); }, kSdk, "rectangleBannerHide", "()V", ""},
      {"showMoreApps", [] { Promova::showMoreApps(); }, kSdk, "moreApps", "()V", ""},
      {"showBannerAdsTop", [] { Promova::showBannerAdsTop(); }, kSdk, "bannerAdTop", "()V", ""},
      {"showRewardAds", [] { Promova::showRewardAds(); }, kSdk, "RewardVideoAD", "()V", ""},
      {"showAppOpenAD", [] { Promova::showAppOpenAD(); }, kSdk, "AppOpenAD", "()V", ""},
      {"ShowOverlayAD", [] { Promova::ShowOverlayAD(); }, kSdk, "ShowAlertAD", "()V", ""},
      {"isIconADLoaded", [] { Promova::isIconADLoaded(); }, kSdk, "isIconLoaded", "()Ljava/lang/String;", ""},
      {"isInterstitalADLoaded", [] { Promova::isInterstitalADLoaded(); }, kSdk, "isLoadinterstitialAd",
       "()Ljava/lang/String;", ""},
      {"isOverlayADLoaded", [] { Promova::isOverlayADLoaded(); }, kSdk, "isAlertLoaded", "()Ljava/lang/String;", ""},
      {"getBannerHeight", [] { Promova::getBannerHeight(); }, kSdk, "bannerHeight", "()Ljava/lang/String;", ""},
      {"hideIconAd", [] { Promova::hideIconAd(); }, kSdk, "showIconAd", "(IIII)V", " 0 768 0 0"},
  };
}

TEST_F(GameTest, BridgeCallsReachTheirMethod) {
  for (const BridgeCall& c : bridgeCalls()) {
    SCOPED_TRACE(c.name);
    // One method is known at a time, so a call that went to another would trace nothing. The whole
    // list is compared, which also catches a second call.
    JavaCall::clearRegistry();
    clearTrace();
    JavaCall::registerMethod(c.cls, c.method, c.signature);
    c.call();
    EXPECT_EQ(hostCalls(), std::vector<std::string>{c.cls + " " + c.method + " " + c.signature + c.args});
  }
}

TEST_F(GameTest, MissingMethodsAreSkippedSilently) {
  versionName = "old";
  versionCode = 7;
  // Every method exists, but under another class: none of them may be called.
  for (const BridgeCall& c : bridgeCalls()) JavaCall::registerMethod("com/other/Class", c.method, c.signature);
  for (const BridgeCall& c : bridgeCalls()) {
    SCOPED_TRACE(c.name);
    c.call();
  }
  EXPECT_TRUE(hostCalls().empty()) << traceText();
  EXPECT_EQ(versionName, "old");
  EXPECT_EQ(versionCode, 7);
  EXPECT_FALSE(Promova::isIconADLoaded());
  EXPECT_FALSE(Promova::isInterstitalADLoaded());
  EXPECT_FALSE(Promova::isOverlayADLoaded());
  EXPECT_EQ(Promova::getBannerHeight(), 0);
}

TEST_F(GameTest, VersionAnswersReplaceTheGlobals) {
  JavaCall::registerMethod(kHost, "getCurrentVersionName", "()Ljava/lang/String;", [](const std::vector<int>&) {
    JavaValue v;
    v.text = "2.3.1";
    return v;
  });
  JavaCall::registerMethod(kHost, "getCurrentVersionCode", "()I", [](const std::vector<int>&) {
    JavaValue v;
    v.intValue = 42;
    return v;
  });
  BridgeClass::getVersionName();
  BridgeClass::getCurrentVersionCode();
  EXPECT_EQ(versionName, "2.3.1");
  EXPECT_EQ(versionCode, 42);
}

TEST_F(GameTest, SdkAnswers) {
  std::string answer;
  // Captures `answer` by reference, so the methods are registered once and each row changes what
  // all four return.
  auto answering = [&answer](const std::vector<int>&) {
    JavaValue v;
    v.text = answer;
    return v;
  };
  for (const char* m : {"isIconLoaded", "isLoadinterstitialAd", "isAlertLoaded", "bannerHeight"})
    JavaCall::registerMethod(kSdk, m, "()Ljava/lang/String;", answering);

  // One text goes to all four questions. Loaded needs exactly "YES", in capitals and with nothing
  // after it. The height is read from the front: leading blanks are skipped and digits count up to
  // the first other character, so " 50dp" gives 50, "-3" gives -3 and "dp" gives 0.
  const struct {
    const char* text;
    bool loaded;
    int height;
  } cases[] = {{"YES", true, 0},    {"Yes", false, 0},   {"yes", false, 0},   {"YES\n", false, 0},
               {"YES ", false, 0},  {"", false, 0},      {"50", false, 50},   {" 50dp", false, 50},
               {"dp", false, 0},    {"\t7", false, 7},   {"-3", false, -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("answer '") + c.text + "'");
    answer = c.text;
    EXPECT_EQ(Promova::isIconADLoaded(), c.loaded);
    EXPECT_EQ(Promova::isInterstitalADLoaded(), c.loaded);
    EXPECT_EQ(Promova::isOverlayADLoaded(), c.loaded);
    EXPECT_EQ(Promova::getBannerHeight(), c.height);
  }
}

// The y given is the rectangle's bottom, counted upwards, while the host gets the top counted
// downwards, hence 768 - (200 + 60.7). The frame is twice the 1024 x 768 design size. Of the four
// results 1014.6 is the one that tells cutting from rounding, which would give 1015.
TEST_F(GameTest, IconAdRectangleInScreenPixels) {
  JavaCall::registerMethod(kSdk, "showIconAd", "(IIII)V");
  director()->setFrameSize(2048, 1536);
  Promova::showIconAd(100.6f, 200, 50, 60.7f);
  // Left 201.2, top (768 - 260.7) x 2 = 1014.6, width 100, height 121.4: each cut to a whole number.
  EXPECT_EQ(hostCalls(), std::vector<std::string>{kSdk + " showIconAd (IIII)V 201 1014 100 121"});
}

// Seven clips over 700 calls make about 100 each. If the choice is even, the standard deviation is
// about 9.3, so the limits of 60 and 140 lie more than four of them away and a chance failure is
// rare.
TEST_F(GameTest, AppriciationSpeaksEveryClipWithoutGuard) {
  std::map<std::string, int> counts;
  for (int i = 0; i < 700; ++i) BridgeClass::Appriciation();
  for (const std::string& s : soundsPlayed()) ++counts[s];
  EXPECT_EQ(soundsPlayed().size(), 700u) << "every call speaks";
  const std::vector<std::string> clips = {"perfect.ogg",   "Vary_Good.ogg", "Well_Done.ogg", "amzing.ogg",
                                          "Excellent.ogg", "GOOD_JOB.ogg",  "owsome.ogg"};
  // Compared before the loop, because counts[clip] adds a missing name with 0. An eighth name, not
  // in the list, fails here too.
  EXPECT_EQ(counts.size(), clips.size());
  for (const std::string& clip : clips) {
    EXPECT_GT(counts[clip], 60) << clip;
    EXPECT_LT(counts[clip], 140) << clip;
  }
  EXPECT_FLOAT_EQ(BridgeClass::scaleMyView(), 1.0f);
}

// --- reward callbacks -------------------------------------------------------------------------

class CountingListener : public PromovaRewardListener {
 public:
  // The numbers follow the order of callbacks[] in the test below, so calls[i] counts the callback
  // at index i.
  void onRewardADLoaded() override { record(0); }
  void onRewardAdFailedToLoad() override { record(1); }
  void onUserEarnedReward() override { record(2); }
  int calls[3] = {0, 0, 0};
  std::thread::id thread;

 private:
  void record(int i) {
    ++calls[i];
    thread = std::this_thread::get_id();
  }
};

class RewardTest : public GameTest {
 protected:
  // The listener is a local of the test body and is gone by now, so its pointer is taken out
  // before a later report can reach it.
  void TearDown() override {
    Promova::removePromovaRewardListener();
    GameTest::TearDown();
  }
};

TEST_F(RewardTest, CallbacksReachTheListenerOnTheMainThread) {
  using Callback = void (*)(JNIEnv*, jobject);
  const Callback callbacks[] = {Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnRewardADLoaded,
                                Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnRewardAdFailedToLoad,
                                Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnUserEarnedReward};
  // No listener: nothing happens, now or at the next frame.
  for (Callback cb : callbacks) cb(nullptr, nullptr);
  // Comes before a listener is set, so that reports made without one are not still waiting when
  // the listener arrives.
  tick();

  CountingListener listener;
  Promova::setPromovaRewardListener(&listener);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    std::thread sdk([&] { callbacks[i](nullptr, nullptr); });
    // Joined before the check, so the report has certainly been made and a count of 0 means it is
    // waiting for the frame, not that the thread was late.
    sdk.join();
    EXPECT_EQ(listener.calls[i], 0) << "the SDK's thread does not call the listener";
    tick();
    // Each pass adds one callback: after i = 1 the counts are 1, 1, 0. A report sent to the wrong
    // method, or delivered twice, breaks the row.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(listener.calls[j], j <= i ? 1 : 0);
    EXPECT_EQ(listener.thread, std::this_thread::get_id());
  }

  // Removed before the frame that delivers the report: nothing is called.
  callbacks[0](nullptr, nullptr);
  // The report is already waiting, so removal has to take effect on delivery, not just on reports
  // made later. The count of 1 at the end is the one from the first pass.
  Promova::removePromovaRewardListener();
  tick();
  callbacks[0](nullptr, nullptr);
  tick();
  EXPECT_EQ(listener.calls[0], 1);
}

// --- the host program's stand-ins -------------------------------------------------------------

TEST_F(GameTest, HostStandInsAnswerEveryCall) {
  host::registerStandIns(host::StandInMode::Headless);
  for (const BridgeCall& c : bridgeCalls()) {
    SCOPED_TRACE(c.name);
    clearTrace();
    c.call();
    EXPECT_EQ(hostCalls(), std::vector<std::string>{c.cls + " " + c.method + " " + c.signature + c.args});
  }
  BridgeClass::getVersionName();
  BridgeClass::getCurrentVersionCode();
  EXPECT_EQ(versionName, "1.0");
  EXPECT_EQ(versionCode, 1);
  EXPECT_FALSE(Promova::isInterstitalADLoaded());
  EXPECT_FALSE(director()->isEnded()) << "the headless exit dialog only logs";
  for (const std::string& line : logLines()) EXPECT_EQ(line.find("not found"), std::string::npos) << line;
}

}  // namespace
