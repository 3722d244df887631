#include "app/AppDelegate.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "app/Promova.h"
#include "common/globals.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/skeleton.h"
#include "qb/user_default.h"
#include "rooms/ground/ground_cleaning.h"
#include "shell/main_screen.h"

using namespace qb;

namespace {

// The single delegate owner. A delegate deleted by someone else (the host at shut-down) takes
// itself out first, so nothing is deleted twice.
AppDelegate* g_delegate = nullptr;

struct DelegateOwner {
  ~DelegateOwner() { delete std::exchange(g_delegate, nullptr); }
} g_owner;

void ownDelegate(AppDelegate* fresh) { delete std::exchange(g_delegate, fresh); }

int g_instances = 0;

constexpr float kMusicVolume = 0.1f;

// The map skeleton cache keeps its nodes for the life of the process; at exit (before the cache
// itself goes) it gives its references back, so nothing is left unreleased.
void releaseMapCache() {
  for (auto& entry : MapSkeleRendererCache)
    if (entry.second) entry.second->release();
  MapSkeleRendererCache.clear();
}

}  // namespace

extern "C" void quillbrook_main() { ownDelegate(new (std::nothrow) AppDelegate()); }

AppDelegate::AppDelegate() { ++g_instances; }

AppDelegate::~AppDelegate() {
  --g_instances;
  if (g_delegate == this) g_delegate = nullptr;
}

int AppDelegate::instances() { return g_instances; }

void AppDelegate::releaseProcessState() {
  resetShellGlobals();
  Promova::removePromovaRewardListener();
}

void AppDelegate::initContextAttributes() {
  ContextAttributes attrs;
  attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  attrs.multisamplingCount = 0;
  setContextAttributes(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
  Director* director = Director::getInstance();
  if (!director->hasView()) {
    log("creating the GL view \"Quillbrook\"");
    director->setView(true);
  }
  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60.0);
  // Exact fit: the design canvas is stretched to the frame on each axis, so every scene reads a
  // 1024 x 768 window whatever the frame.
  director->setDesignResolutionSize(1024, 768);
  // The render textures of another size than the window's that a room makes as it opens: their
  // storage is kept aside from the launch, as the window-sized one is, so that the room's entry
  // frame does not allocate and clear it.
  director->keepRenderTargetsAside(ground_cleaning::kLayerWidth, ground_cleaning::kLayerHeight);

  // The wide-screen squeeze is on for every device, 4:3 tablets included.
  isIphon5 = true;
  i5Width = 130;
  ScaleXY = 0.8f;

  // The Christmas map's skeleton is parsed once per process; each visit of the map builds its own
  // node from this node's data. With the files missing the node is empty (no data) and the map
  // does without the picture.
  auto cached = MapSkeleRendererCache.find("MapLevel");
  if (cached == MapSkeleRendererCache.end() || !cached->second) {
    SkeletonAnimation* map =
        SkeletonAnimation::createWithJsonFile("Quillbrook_Christmas_Map.json", "Quillbrook_Christmas_Map.atlas", 1.0f);
    map->retain();
    static const bool releasedAtExit = std::atexit(releaseMapCache) == 0;
    (void)releasedAtExit;
    SkeletonAnimation*& slot = MapSkeleRendererCache["MapLevel"];
    if (slot) slot->release();
    slot = map;
  }

  AudioEngine* audio = AudioEngine::getInstance();
  audio->preloadBackgroundMusic("MainBGMusic.mp3");
  audio->playBackgroundMusic("MainBGMusic.mp3", true);
  audio->setBackgroundMusicVolume(kMusicVolume);

  Promova::showBannerAdsBottom();

  UserDefault* store = UserDefault::getInstance();
  if (!store->getBoolForKey("is_First")) {
    store->setBoolForKey("is_Rating", false);
    store->flush();
    store->setBoolForKey("is_First", true);
    store->flush();
  }

  director->runWithScene(main_screen::createScene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  Director* director = Director::getInstance();
  director->stopAnimation();
  director->pause();
}

void AppDelegate::applicationWillEnterForeground() {
  Director* director = Director::getInstance();
  director->startAnimation();
  director->resume();
  if (isMusic == 1) AudioEngine::getInstance()->setBackgroundMusicVolume(kMusicVolume);
}
