/*
 * Shows a map of eleven rooms that open by touch, and keeps it moving with looping actions and
 * random passers-by. init() places pictures and separate hit boxes, adds cars and decorations, and
 * finally starts action_start(), which from then on schedules its own next run. A touch is tested
 * against the hit boxes by world_map::tap_spot(), and a hit schedules ReplaceScene(), which opens
 * the room through world_map. The pictures themselves take no part in hit testing, so a room that
 * moves needs both position tables changed.
 */
#include "shell/level_Screen.h"

#include <vector>

#include "app/Promova.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "shell/LevelSelection.h"
#include "shell/world_map.h"

using namespace qb;

namespace {

// Room pictures and hit areas, indexed by room number (entry 0 unused).
const Vec2 kPicturePos[level_Screen::kRooms + 1] = {
    {},         {534, 360}, {378, 260}, {379, 474}, {246, 402}, {536, 556},
    {687, 641}, {649, 487}, {770, 552}, {123, 564}, {301, 674}, {201, 131},
};
// Kept apart from the pictures so that a box can cover just part of one or sit off its centre.
// Room 11 is drawn at (201, 131) but hit around (156, 151).
const Vec2 kHitAreaPos[level_Screen::kRooms + 1] = {
    {},         {529, 371}, {394, 270}, {389, 463}, {258, 371}, {535, 568},
    {679, 669}, {670, 469}, {803, 564}, {123, 564}, {301, 674}, {156, 151},
};

// These are the feet of the trees, so a negative y plants a tree below the lower edge with just
// its upper part in view.
const Vec2 kSwayTrees[] = {{544, -30}, {643, 45}, {714, 106}, {954, 312},
                           {825, -34}, {875, 13}, {933, 69},  {1006, 358}};
const Vec2 kAnimatedTrees[] = {{925, 464}, {813, 376}, {636, 237}, {529, 165}, {429, 73},  {304, 80},
                               {230, 36},  {131, 15},  {1, 437},   {49, 246},  {1, 230},   {32, 631},
                               {114, 665}, {896, 676}, {928, 631}, {1, 589},   {93, 644}};
// Beyond the right edge of the design area, whose centre is (512, 384), so the walkers wait out of
// sight.
const Vec2 kWalkerHome(1300, 80);

// A random fraction in [0, 1): a 32-bit random value divided by 2^32.
float fraction32() { return float(double(Random::randU32()) / 4294967296.0); }

// Jumps twice in place over 3 s after `wait`, for ever.
Action* hopForever(double wait, double height) {
  // The jump has no net movement, so repeats do not drift. With a wait of 1 s, one round takes 4
  // s.
  return RepeatForever::create(Sequence::create(DelayTime::create(wait), JumpBy::create(3, Vec2::ZERO, height, 2), nullptr));
}

}  // namespace

Scene* level_Screen::createScene() { return scene_frame::create_scene<level_Screen>(); }

level_Screen* level_Screen::create() { return createAndInit<level_Screen>(); }

level_Screen::~level_Screen() = default;

bool level_Screen::init() {
  if (!Layer::init()) return false;
  // Done before this screen loads its pictures, so textures that nothing uses any more are
  // released first.
  TextureCache::getInstance()->removeUnusedTextures();
  const Design d;
  const Size win = Director::getInstance()->getWinSize();

  background_ = Sprite::create("level_Screen_bg.png");
  const Size bg = background_->getContentSize();
  // Each axis gets its own factor, so the picture fills the window exactly: 1024 x 768 in a window
  // of 1280 x 720 gives 1.25 and 0.9375. The test avoids dividing by zero when the picture has no
  // size.
  if (bg.width > 0 && bg.height > 0) background_->setScale(win.width / bg.width, win.height / bg.height);
  background_->setPosition(d.at(Vec2(512, 384)));
  addChild(background_);

  home_ = add_sprite(nullptr, "Btn_Menu.png", Vec2(56.f - float(i5Width), 701));
  // add_sprite() is given no parent, so the sprite is attached here, where its z order can be
  // chosen.
  addChild(home_, 10);

  for (int i = 1; i <= kRooms; ++i) {
    hitAreas_[i] = add_sprite(nullptr, "LevelOpenDumy.png", kHitAreaPos[i]);
    addChild(hitAreas_[i], -100);  // below the background: only a hit box
    pictures_[i] = add_sprite(nullptr, numbered("level_use_item_%d.png", i), kPicturePos[i]);
    addChild(pictures_[i]);
  }
  // Rooms 9 and 10 are hit on their own picture's box, the bus on a box of its own.
  hitAreas_[9]->setTexture("level_use_item_9.png");
  hitAreas_[10]->setTexture("level_use_item_10.png");
  hitAreas_[11]->setTexture("DumyOpen11.png");

  // Cars 1 and 2 drive from the lower edge out past the right one; cars 3 and 4 come in from the
  // right and leave at the bottom. Entry 0 is a filler, so that cars count from 1.
  const Vec2 starts[kCars + 1] = {{}, {638, 1}, {640, 2}, {1151, 383}, {1151, 380}};
  const Vec2 ends[kCars + 1] = {{}, {1151, 458}, {1151, 460}, {768, 1}, {762, 1}};
  for (int k = 1; k <= kCars; ++k) {
    carStart_[k] = d.at(starts[k]);
    carEnd_[k] = d.at(ends[k]);
    cars_[k] = Sprite::create(numbered("car_use_%d.png", k));
    cars_[k]->setScale(d.fx, d.fy);
    // Hidden until action_start() picks the car, since it would otherwise stand at its default
    // position.
    cars_[k]->setVisible(false);
    cars_[k]->setRotation(-10);
    addChild(cars_[k]);
  }

  // Must follow the room loop, because it animates pictures_[11], and come before action_start(),
  // which needs both walkers.
  addDecorations();

  scene_frame::start_frame(this);

  Promova::hideRectangleBanner();
  // The second call also hides a banner that appears during the first two seconds.
  scheduleOnce(&level_Screen::Hide_RectangleAd, 2.0f);

  scene_frame::bind_touches(this);

  action_start(0);
  return true;
}

void level_Screen::addDecorations() {
  const Design d;

  for (const Vec2& p : kSwayTrees) {
    Sprite* tree = Sprite::create("Level_Tree.png");
    tree->setScale(1.0f);
    // The anchor at the middle of the foot makes the tree swing about its base and not about its
    // centre.
    tree->setAnchorPoint(Vec2(0.5f, 0.0f));
    tree->setPosition(d.at(p));
    addChild(tree, 2);
    // Drawn once per tree, so each keeps a rhythm of its own and they do not sway in step. Four
    // legs of 1 to 2 s and a rest of 1 or 2 s make a round of 5 to 10 s.
    const float r1 = fraction32(), r2 = fraction32(), r3 = fraction32(), r4 = fraction32();
    const int rest = Random::randInt(1, 2);
    tree->runAction(RepeatForever::create(Sequence::create(
        RotateTo::create(1 + r1, -2), RotateTo::create(1 + r2, 0), RotateTo::create(1 + r3, 2),
        RotateTo::create(1 + r4, 0), DelayTime::create(rest), nullptr)));
  }

  // The seventeen animated trees share one load of the tree skeleton.
  SkeletonData* treeData = SkeletonData::createFromFiles("Tree.json", "Tree.atlas", 1.0f);
  for (const Vec2& p : kAnimatedTrees) {
    SkeletonAnimation* tree = SkeletonAnimation::createWithData(treeData);
    tree->setPosition(d.at(p));
    addChild(tree, 4);
    tree->setAnimation(0, "Animation", true);
    // A speed between 0.3 and 0.5 keeps trees that share the same animation from moving in unison.
    tree->setTimeScale(0.3f + 0.2f * Random::randFloat());
  }

  // The same picture as room 11, but without a hit box of its own.
  secondBus_ = add_sprite(nullptr, "level_use_item_11.png", Vec2(125, 189));
  addChild(secondBus_);

  boy_ = SkeletonAnimation::createWithJsonFile("Level_Boy.json", "Level_Boy.atlas", 1.0f);
  girl_ = SkeletonAnimation::createWithJsonFile("Level_Girl.json", "Level_Girl.atlas", 1.0f);
  for (SkeletonAnimation* walker : {boy_, girl_}) {
    addChild(walker, 4);
    walker->setAnimation(0, "Walk", true);
    walker->setPosition(d.at(kWalkerHome));
  }

  for (Sprite* bus : {secondBus_, pictures_[11]}) {
    // Both scales are absolute, so the pulse does not creep however often it repeats. One round
    // takes 0.4 s.
    bus->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.2, 1.02f), ScaleTo::create(0.2, 1.0f), nullptr)));
  }

  Sprite* object1 = add_sprite(nullptr, "level_L1_obj1.png", Vec2(516, 388));
  addChild(object1);
  object1->runAction(hopForever(1, 5));
  Sprite* object2 = add_sprite(nullptr, "level_L1_obj2.png", Vec2(473, 370));
  addChild(object2);
  object2->runAction(hopForever(2, 5));
  for (const Vec2& p : {Vec2(445, 364), Vec2(501, 532)}) {
    Sprite* ball = add_sprite(nullptr, "level_L1_Ball.png", p);
    addChild(ball);
    ball->runAction(hopForever(0.3 + 0.1 * double(Random::randFloat()), 20));
  }
  Sprite* brush = add_sprite(nullptr, "Level_PaintBrush.png", Vec2(678, 534));
  addChild(brush);
  // The third target is the starting point, so the 3 s loop closes without a jump.
  brush->runAction(RepeatForever::create(Sequence::create(MoveTo::create(1, d.at(Vec2(669, 535))),
                                                          MoveTo::create(1, d.at(Vec2(676, 521))),
                                                          MoveTo::create(1, d.at(Vec2(678, 534))), nullptr)));

  const Vec2 playground[3] = {{330, 702}, {290, 656}, {392, 690}};
  for (int i = 0; i < 3; ++i) {
    addChild(add_sprite(nullptr, numbered("level_PlayGround_Obj%d.png", i + 1), playground[i]), 2);
  }

  // Two balls thrown to and fro; the second starts each pass 4 s later.
  struct Throw {
    Vec2 from, high, low;
    double firstWait;
  };
  const Throw throws[2] = {{{79, 533}, {46, 581}, {46, 561}, 0}, {{169, 589}, {134, 636}, {134, 616}, 4}};
  for (const Throw& t : throws) {
    Sprite* ball = Sprite::create("level_L1_Ball.png");
    ball->setScale(0.7f * d.fx, 0.7f * d.fy);
    ball->setPosition(d.at(t.from));
    addChild(ball, 2);
    const int rest = Random::randInt(4, 5);
    // A list, because the number of steps depends on whether there is a first wait. That wait is
    // part of the repeated sequence, so it returns in every pass.
    std::vector<FiniteTimeAction*> pass;
    if (t.firstWait > 0) pass.push_back(DelayTime::create(t.firstWait));
    // The spawn lasts as long as its longer part, 0.6 s. With the other steps a throw takes 3.4 s,
    // so with its rest the first ball needs 7.4 or 8.4 s a pass and the second, with its wait,
    // 11.4 or 12.4 s.
    pass.push_back(Spawn::create(MoveTo::create(0.5, d.at(t.high)), ScaleTo::create(0.6, 0.4f), nullptr));
    pass.push_back(MoveTo::create(0.7, d.at(t.low)));
    pass.push_back(JumpBy::create(1, Vec2::ZERO, 3, 2));
    pass.push_back(MoveTo::create(0.5, d.at(t.from)));
    pass.push_back(ScaleTo::create(0.6, 0.7f));
    pass.push_back(DelayTime::create(rest));
    ball->runAction(RepeatForever::create(Sequence::create(pass)));
  }

  fountain_ = ParticleSystem::create("Fountain_New.plist");
  fountain_->setScale(1.0f);
  fountain_->setPosition(d.at(Vec2(398, 683)));
  addChild(fountain_, 30);
  music_ = ParticleSystem::create("LevelMusic.plist");
  music_->setScale(1.0f);
  music_->setPosition(d.at(Vec2(191, 386)));
  addChild(music_, 30);
  burst_ = ParticleSystem::create("toolComplete.plist");
  burst_->setScale(1.0f);
  // Kept silent here; it is handed to tap_spot() with each touch.
  burst_->stopSystem();
  addChild(burst_, 30);
}

void level_Screen::action_start(float) {
  // Boy, girl and car are equally likely. A draw of 1 falls to the default branch, where a second
  // draw picks the car, so a given car comes up once in twelve draws on average.
  switch (Random::randInt(1, 3)) {
    case 3:
      nextInterval_ = 15;
      boy_action();
      break;
    case 2:
      nextInterval_ = 15;
      girl_action();
      break;
    default: {
      nextInterval_ = 5;
      const int k = Random::randInt(1, kCars);
      Sprite* car = cars_[k];
      car->setRotation(-10);
      // The last drive left the car at the far end of its route, so it goes back to the start
      // before it is shown.
      car->setPosition(carStart_[k]);
      car->runAction(Sequence::create(Show::create(), MoveTo::create(5, carEnd_[k]), Hide::create(), nullptr));
      break;
    }
  }
  // A one-shot timer, because the interval changes with the draw: 5 s after a car, 15 s after a
  // walker. Without this call the passers-by would stop after one event.
  scheduleOnce(&level_Screen::action_start, float(nextInterval_));
}

void level_Screen::boy_action() { walk(boy_); }

void level_Screen::girl_action() { walk(girl_); }

// One walk up the road: 15 s to the crossing while shrinking to 0.6 in the first 5 s, a 0.2 s fade,
// then back off the right edge at full opacity. The scale stays at 0.6 for later walks.
void level_Screen::walk(SkeletonAnimation* walker) {
  const Design d;
  // The spawn lasts the full 15 s although the shrinking ends after 5. The jump home comes between
  // the two fades, while the walker is transparent, so it is not seen.
  walker->runAction(Sequence::create(
      Spawn::create(MoveTo::create(15, d.at(Vec2(713, 355))), ScaleTo::create(5, 0.6f), nullptr),
      FadeTo::create(0.2, 0), qb::Place::create(d.at(kWalkerHome)), FadeTo::create(0, 255), nullptr));
}

bool level_Screen::onTouchesBegan(Touch* touch, Event*) {
  touchPoint_ = convertTouchToNodeSpace(touch);
  // In the layer's space, which fits the boxes tested below because home_ and the hit areas are
  // direct children of this layer.
  const Vec2 p = touchPoint_;

  if (home_->getBoundingBox().containsPoint(p)) {
    play_effect("tap button.ogg");
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, LevelSelection::createScene()));
  }

  if (world_map::tap_spot(hitAreas_, kRooms, p, burst_))
    scheduleOnce(&level_Screen::ReplaceScene, world_map::kOpenDelay);
  return true;
}

void level_Screen::onTouchesMoved(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void level_Screen::onTouchesEnded(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

// The timer passes just the elapsed time, so the tapped room is not handed over here.
void level_Screen::ReplaceScene(float) { world_map::open_room(1); }

void level_Screen::Hide_RectangleAd(float) { Promova::hideRectangleBanner(); }

void level_Screen::onKeyReleased(KeyCode key, Event*) { world_map::back_to_picker(this, key); }

void level_Screen::KeyBackOn(float) { setKeypadEnabled(true); }

void level_Screen::viewScale(float) {}
