/*
 * Builds the Christmas map and turns touches into scene changes. init lays out the background,
 * Home, the hot spots, the map skeleton and the particles, then sets the advertising flags and
 * binds input. A touch is tested against Home first and then handed to world_map::tap_spot; a hit
 * there schedules ReplaceScene, so the room opens after a delay and not inside the touch.
 */
#include "shell/Christmas_MapLevel.h"

#include "app/BridgeClass.h"
#include "app/Promova.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "shell/LevelSelection.h"
#include "shell/world_map.h"

using namespace qb;

namespace {

// Slot 0 is a filler so that spots_[n] and kSpotPos[n] share the room number n.
const Vec2 kSpotPos[Christmas_MapLevel::kSpots + 1] = {
    {}, {422, 178}, {178, 324}, {569, 316}, {417, 404}, {729, 432}, {575, 506},
};

}  // namespace

Scene* Christmas_MapLevel::createScene() { return scene_frame::create_scene<Christmas_MapLevel>(); }

Christmas_MapLevel::~Christmas_MapLevel() = default;

bool Christmas_MapLevel::init() {
  if (!Layer::init()) return false;
  // Runs before this map loads its own pictures, so textures that nothing uses any more are
  // dropped first and both sets need not be in memory together.
  TextureCache::getInstance()->removeUnusedTextures();
  const Design d;
  const Size win = Director::getInstance()->getWinSize();

  isChristmasLevel = true;

  background_ = Sprite::create("level_Screen_bg.png");
  const Size bg = background_->getContentSize();
  // Width and height are stretched separately to fill the window, whatever its shape. The size
  // test avoids a division by zero when the picture has no size.
  if (bg.width > 0 && bg.height > 0) background_->setScale(win.width / bg.width, win.height / bg.height);
  background_->setPosition(d.at(Vec2(512, 384)));
  addChild(background_, 0);

  home_ = Sprite::create("Btn_Menu.png");
  home_->setScale(d.fx, d.fy);
  home_->setPosition(d.at(Vec2(56.f - float(i5Width), 701)));
  addChild(home_, 50);

  for (int n = 1; n <= kSpots; ++n) {
    spots_[n] = Sprite::create("LevelOpenDumy.png");
    spots_[n]->setScale(0.8f * d.fx, 0.8f * d.fy);
    spots_[n]->setPosition(d.at(kSpotPos[n]));
    spots_[n]->setVisible(false);  // hit by its box all the same
    addChild(spots_[n], -100);
  }
  // Must follow the loop, which gave every spot 0.8 x 0.8: this one becomes 2.25 times as wide and
  // 1.5 times as high as the others.
  spots_[2]->setScale(1.8f * d.fx, 1.2f * d.fy);  // the garden spreads wider than the other rooms

  addMap();

  burst_ = ParticleSystem::create("toolComplete.plist");
  burst_->setScale(1.0f);
  // Silent until needed; the burst is handed to tap_spot with each touch.
  burst_->stopSystem();
  addChild(burst_, 30);

  snow_ = ParticleSystem::create("partSnowMap.plist");
  snow_->setScale(1.0f);
  snow_->setPosition(win.width / 2, win.height / 2);
  addChild(snow_, 30);
  snow_->resetSystem();

  scene_frame::squeeze(this);

  BridgeClass::showAd();
  isBannerHide = false;
  isFullAdShouldShow = true;  // the room opened from here asks for an interstitial

  scene_frame::start_frame(this, false);

  Promova::hideRectangleBanner();
  // Hides the rectangle banner a second time, so one that comes up within these 2 s goes away too.
  scheduleOnce(&Christmas_MapLevel::Hide_RectangleAd, 2.0f);

  scene_frame::bind_touches(this);
  return true;
}

// The map picture: a new node on the skeleton data cached at launch (shared, not owned). Without
// cached data (the files were missing or broken) the map goes without its picture.
void Christmas_MapLevel::addMap() {
  auto it = MapSkeleRendererCache.find("MapLevel");
  // Covers a missing entry, a null renderer and a renderer without data, each giving null. Using
  // find also avoids adding an empty entry to the cache.
  SkeletonData* data = it != MapSkeleRendererCache.end() && it->second ? it->second->getSkeletonData() : nullptr;
  if (!data) {
    qb::logOnce("Christmas_MapLevel:no-map", "Christmas map: no cached map skeleton, the map shows without it");
    return;
  }
  map_ = SkeletonAnimation::createWithData(data);
  addChild(map_, 10);
  map_->setAnimation(0, "Animation", true);
  map_->setPosition(0, 0);
  // Replaces the x set just above, so the map ends at (-130, 0) in plain units, not scaled by
  // Design.
  map_->setPositionX(-130);
  map_->setScale(1.0f);
  for (const char* slotName : {"Coming_Soon6", "Coming_Soon7"}) {
    // A slot the skeleton does not have is skipped; one that exists is made fully transparent.
    if (skel::Slot* slot = map_->findSlot(slotName)) {
      Color4F c = slot->getColor();
      c.a = 0;
      slot->setColor(c);
    }
  }
}

bool Christmas_MapLevel::onTouchesBegan(Touch* touch, Event*) {
  touchPoint_ = convertTouchToNodeSpace(touch);
  const Vec2 p = touchPoint_;

  if (home_->getBoundingBox().containsPoint(p) && background_->getNumberOfRunningActions() == 0) {
    play_effect("tap button.ogg");
    Jelly_effect(home_, 0, 1);
    // The empty 2 s action is Home's lock: while it runs, the test above fails, and a second tap
    // cannot start another transition during the 1.0 s fade.
    background_->runAction(DelayTime::create(2));
    // Cleared before LevelSelection is created, so its set-up already sees the Christmas world as
    // inactive.
    isChristmasLevel = false;
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, LevelSelection::createScene()));
    return true;
  }

  if (world_map::tap_spot(spots_, kSpots, p, burst_))
    scheduleOnce(&Christmas_MapLevel::ReplaceScene, world_map::kOpenDelay);
  return true;
}

void Christmas_MapLevel::onTouchesMoved(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void Christmas_MapLevel::onTouchesEnded(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void Christmas_MapLevel::ReplaceScene(float) { world_map::open_room(2); }

void Christmas_MapLevel::Hide_RectangleAd(float) { Promova::hideRectangleBanner(); }

// The Christmas world stays marked active here; the world picker's set-up clears it.
void Christmas_MapLevel::onKeyReleased(KeyCode key, Event*) { world_map::back_to_picker(this, key); }

void Christmas_MapLevel::KeyBackOn(float) { setKeypadEnabled(true); }

void Christmas_MapLevel::viewScale(float) {}
