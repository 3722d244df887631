/*
 * Builds an animated title picture and turns taps on it into a scene change, a sound switch or a
 * call to the host app. init() adds the scenery, skeletons and buttons, then binds touches and
 * schedules the timed calls; after that, repeating actions keep the picture moving by themselves.
 * Taps are handled on touch-down, and opacity values record which items may react. The globals
 * is_rate_open and isPromotionOpen block taps and decide what the back key does, while isMusic
 * holds the sound state.
 */
#include "shell/main_screen.h"

#include <cstdint>
#include <string>

#include "app/BridgeClass.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "shell/LevelSelection.h"
#include "shell/More_Game.h"
#include "shell/rate_popup.h"

using namespace qb;

// A plain pointer, not an owner: the panel lives as a child of the title screen.
More_Game* MoreApp_Call = nullptr;

namespace {

// Acts on the director's dispatcher, not just this screen's listener, so each freeze needs a
// matching release. The callback at the end of a button's pulse gives it; stopping that action
// early would leave input off.
void freezeInput(bool frozen) { Director::getInstance()->getEventDispatcher()->setEnabled(!frozen); }

// The bounding box is in the parent's coordinates, so `p` must be in this layer's space and `node`
// a direct child of it. A null node counts as not hit.
bool hits(const Node* node, const Vec2& p) { return node && node->getBoundingBox().containsPoint(p); }

// Pops a button in from scale 0 after `delay`.
Action* popIn(float delay) {
  // The easing overshoots 1.0 before it settles; with a delay of 3.0 the button is at rest after
  // 3.5 s.
  return Sequence::create(DelayTime::create(delay), EaseBackOut::create(ScaleTo::create(0.5, 1.0f)), nullptr);
}

// The endless wobble of the small buttons; its pause is drawn once per button.
Action* wobbleLoop() {
  // RotateTo takes absolute angles, so each round ends upright and no error builds up. With a
  // pause of 2 s a round lasts 2.8 s.
  return RepeatForever::create(Sequence::create(DelayTime::create(Random::randInt(1, 2)), RotateTo::create(0.2, -7),
                                                RotateTo::create(0.2, 0), RotateTo::create(0.2, 7),
                                                RotateTo::create(0.2, 0), nullptr));
}

// A press: to 1.1 and back to 1.0 (times the design factors) over 0.6 s, then `then` (may be null).
Action* pulse(const Design& g, FiniteTimeAction* then) {
  // `then` stands right before the terminating nullptr, so a null one just ends the list early and
  // leaves the two scalings.
  return Sequence::create(ScaleTo::create(0.3, 1.1f * g.fx, 1.1f * g.fy), ScaleTo::create(0.3, g.fx, g.fy), then,
                          nullptr);
}

}  // namespace

Scene* main_screen::createScene() { return scene_frame::create_scene<main_screen>(); }

main_screen::~main_screen() {
  // The globals point at this screen's children; don't leave them dangling.
  scene_frame::release_globals(this, r1, MoreApp_Call);
}

bool main_screen::init() {
  if (!Layer::init()) return false;

  // Neither is ever shown from here: the panel waits below the screen, the popup is parked at scale 0.
  moreGames_ = createAndInit<More_Game>();
  // If creation failed, the member and the global both stay null.
  if (moreGames_) addChild(moreGames_, 1000);
  MoreApp_Call = moreGames_;

  ratePopup_ = createAndInit<rate_popup>();
  if (ratePopup_) {
    // The popup's own init() enables its buttons, so the far-off position keeps them out of reach
    // of touches here.
    ratePopup_->setPosition(1e8f, 1e8f);
    ratePopup_->setScale(0);
    addChild(ratePopup_, 100);
  }
  // onKeyReleased() closes the popup through this global.
  r1 = ratePopup_;

  // Children of equal z are drawn in the order they are added, so the scenery goes in first and
  // the buttons last.
  addBackdrop();
  addSkeletons();
  addButtons();

  scene_frame::squeeze(this);

  listener_ = scene_frame::bind_touches(this, &main_screen::onTouchBegan, &main_screen::onTouchesMoved, &main_screen::onTouchesEnded);

  scheduleOnce(&main_screen::Title_Sound, 1.5f);
  scheduleOnce(&main_screen::KeyBackOn, 2.0f);
  // Drawn once: the girl acts every 3 s or every 4 s for as long as the screen lives. The 15.66 s
  // below delay the first call, which would otherwise cut off the opening animations queued in
  // addSkeletons().
  const float girlInterval = float(Random::randInt(3, 4));
  schedule(&main_screen::girl_RandomAnimation, girlInterval, Scheduler::REPEAT_FOREVER, 15.66f);
  return true;
}

// Adds the scenery from back to front. Coordinates are written in design units and go through
// Design, so anything added here needs the same conversion.
void main_screen::addBackdrop() {
  const Design g;

  sky_ = add_sprite(this, "ground_garden_sky.png", Vec2(512, 454));

  // Clouds drift right and jump back to the left edge, for ever.
  const Vec2 cloudStarts[kClouds] = {{-136, 730}, {-336, 700}, {-636, 680}};
  // The smaller the cloud, the longer its crossing, which makes it look farther away.
  const float cloudScales[kClouds] = {0.8f, 0.7f, 0.6f};
  const Vec2 cloudEnds[kClouds] = {{1500, 730}, {1500, 700}, {1500, 680}};
  const float cloudTimes[kClouds] = {20, 25, 30};
  // Later passes begin here, not at the first start point, while the duration stays the same. The
  // third cloud covers 2136 units in its first 30 s (about 71 a second) and 1550 in each later
  // pass (about 52).
  const Vec2 cloudReturns[kClouds] = {{-100, 730}, {-150, 700}, {-50, 680}};
  for (int i = 0; i < kClouds; ++i) {
    cloudStarts_[i] = g.at(cloudStarts[i].x, cloudStarts[i].y);
    clouds_[i] = add_sprite(this, "ballon_view_cloud.png", cloudStarts_[i], Placement().windowPoint());
    clouds_[i]->setScale(cloudScales[i] * g.fx, cloudScales[i] * g.fy);
    clouds_[i]->runAction(RepeatForever::create(
        Sequence::create(MoveTo::create(cloudTimes[i], g.at(cloudEnds[i].x, cloudEnds[i].y)),
                         qb::Place::create(g.at(cloudReturns[i].x, cloudReturns[i].y)), nullptr)));
  }

  // Birds fly left across the sky and come back at a start point; every draw is made once here.
  const Vec2 birdStarts[kBirds] = {{1174, 610}, {1224, 645}, {1274, 680}};
  const char* birdAnimations[kBirds] = {"Fly", "Fly_EB", "Fly"};
  // All start points are filled before a bird is built, because the first bird may draw restart 3
  // and read birdStarts_[2].
  for (int i = 0; i < kBirds; ++i) birdStarts_[i] = g.at(birdStarts[i].x, birdStarts[i].y);
  for (int i = 0; i < kBirds; ++i) {
    SkeletonAnimation* bird = SkeletonAnimation::createWithJsonFile("Birds.json", "Birds.atlas", 1.0f);
    bird->setToSetupPose();
    bird->clearTracks();
    // The quotient runs from 0 to 1, so the scale lies between 0.05 and 0.10; a draw in the middle
    // gives 0.075.
    const float s = 0.05f + 0.05f * float(double(Random::randU32()) / 4294967295.0);
    bird->setScale(s * g.fx, s * g.fy);
    bird->setPosition(birdStarts_[i]);
    addChild(bird, 0);
    const int wait = Random::randInt(0, 2);
    // Negative means leftwards. Even the shortest flight from the farthest start ends out of view:
    // 1274 - 1350 = -76.
    const int distance = Random::randInt(-1500, -1350);
    const int seconds = Random::randInt(8, 14);
    const int restart = Random::randInt(1, 3);
    // MoveBy is relative, so without the Place at the end each round would carry the bird farther
    // left.
    bird->runAction(RepeatForever::create(Sequence::create(DelayTime::create(wait),
                                                           MoveBy::create(seconds, Vec2(distance * g.fx, 0)),
                                                           qb::Place::create(birdStarts_[restart - 1]), nullptr)));
    bird->setAnimation(0, birdAnimations[i], true);
    birds_[i] = bird;
  }

  basketballHouse_ = add_sprite(this, "basketball_house.png", Vec2(-95, 641), Placement().scaled(-1.0f, 1.0f));

  backGrass_ = add_sprite(this, "ground_graden_Grass_Back.png", Vec2(648, 490));

  // Trees sway by their own drawn angles, from a base at their foot.
  const Vec2 treeSpots[kTrees] = {{-80, 420}, {132, 449}, {342, 435}, {643, 422}, {936, 411},
                                  {1002, 508}, {257, 402}, {83, 406},  {977, 442}, {875, 392}};
  for (int i = 0; i < kTrees; ++i) {
    treePositions_[i] = g.at(treeSpots[i].x, treeSpots[i].y);
    Sprite* tree = add_sprite(this, "ground_grass_Tree.png", treePositions_[i], Placement().windowPoint());
    tree->setAnchorPoint(Vec2(0.5f, 0.0f));
    if (i == 1) {
      tree->setScale(0.5f * g.u());
    } else {
      tree->setScale(0.6f * g.fx, 0.6f * g.fy);
    }
    const int wait = Random::randInt(2, 3);
    const int a = Random::randInt(3, 5);
    const int b = Random::randInt(3, 5);
    // The two swings need not cancel out: a = 5 and b = 3 leave the tree at -2 degrees. The
    // closing RotateTo brings it back to 0, so the lean can't grow from round to round.
    tree->runAction(RepeatForever::create(Sequence::create(DelayTime::create(wait), RotateBy::create(2, float(-a)),
                                                           RotateBy::create(2, float(b)), RotateTo::create(2, 0),
                                                           nullptr)));
    trees_[i] = tree;
  }

  railing_ = add_sprite(this, "main_screen_reling.png", Vec2(512, 465));
  frontGrass_ = add_sprite(this, "grass_final.png", Vec2(512, 186));
  dirt_ = add_sprite(this, "grass_dirt.png", Vec2(898.48f, 315.6f));
}

// Adds the three animated figures. setAnimation() starts a track at once and addAnimation() queues
// behind it, so the order of the calls is the order of play.
void main_screen::addSkeletons() {
  const Design g;

  // The title can be tapped once it reaches opacity 255, 3.5 s in.
  title_ = SkeletonAnimation::createWithJsonFile("Tital.json", "Tital.atlas", 1.0f);
  title_->setPosition(g.at(383.27f, 243.6f));
  title_->setScale(g.fx, g.fy);
  addChild(title_, 0);
  title_->setAnimation(0, "Animation_1", false);
  title_->addAnimation(0, "Animation_2", true);
  // 254 looks the same as 255 to the eye, which lets opacity carry the "not ready" state without a
  // visible change.
  title_->setOpacity(254);
  // The callback belongs to an action on the title itself, so the captured pointer can't outlive
  // the node.
  SkeletonAnimation* title = title_;
  title_->runAction(Sequence::create(DelayTime::create(3.5), CallFunc::create([title] { title->setOpacity(255); }),
                                     nullptr));

  bus_ = SkeletonAnimation::createWithJsonFile("Bus_anim.json", "Bus_anim.atlas", 1.0f);
  bus_->setPosition(g.at(622.56f, 54));
  bus_->setScale(g.fx, g.fy);
  addChild(bus_, 0);
  // The first four parts play once each and the fifth loops. The time scale of 0.6 stretches them
  // all: 3 s of animation take 5 s.
  bus_->setAnimation(0, "Animation_1", false);
  bus_->addAnimation(0, "Animation_2", false);
  bus_->addAnimation(0, "Animation_3", false);
  bus_->addAnimation(0, "Animation_4", false);
  bus_->addAnimation(0, "Animation_5", true);
  bus_->setTimeScale(0.6f);

  girl_ = SkeletonAnimation::createWithJsonFile("Girl_animation.json", "Girl_animation.atlas", 1.0f);
  girl_->setPosition(g.at(-95.87f, 84));
  girl_->setScale(0.45f * g.fx, 0.45f * g.fy);
  addChild(girl_, 0);
  // None of these loops and nothing is queued behind them; the next change comes from
  // girl_RandomAnimation().
  girl_->setAnimation(0, "Animation_0", false);
  girl_->addAnimation(0, "Animation_1", false);
  girl_->addAnimation(0, "Animation_2", false);
  girl_->addAnimation(0, "Animation_3", false);
}

// Each button runs two actions side by side: an idle loop on its position or rotation and a pop-in
// on its scale. They touch different properties, so neither disturbs the other.
void main_screen::addButtons() {
  const Design g;

  // Play hops in place for ever and pops in at 3.0 s.
  const Vec2 playAt = g.at(448, 210) + Vec2(0, 100);
  playButton_ = add_sprite(this, "MainScreen_PlayBack.png", playAt, Placement().windowPoint());
  playButton_->setScale(0);
  const Size playSize = playButton_->getContentSize();
  // A child of the button, so it hops and scales along with it. The position counts from the
  // button's lower-left corner: in a 200 x 100 button it is (110, 55).
  playLabel_ = add_sprite(playButton_, "MainScreen_PlayBtn.png", Vec2(playSize.width / 2 + 10, playSize.height / 2 + 5), Placement().windowPoint());
  // Three hops up, three dips down, then a MoveTo back to the exact rest position, so rounding
  // can't shift the button over many rounds.
  playButton_->runAction(RepeatForever::create(
      Sequence::create(DelayTime::create(Random::randInt(1, 2)), JumpBy::create(3, Vec2::ZERO, 20, 3),
                       JumpBy::create(3, Vec2::ZERO, -20, 3), MoveTo::create(0.2, playAt), nullptr)));
  playButton_->runAction(popIn(3.0f));

  // The picture follows the current isMusic, so a rebuilt screen shows the state chosen earlier.
  soundButton_ = add_sprite(this, isMusic != 0 ? "Main_Sound.png" : "Main_Mute.png", g.at(578, 124) + Vec2(0, 80), Placement().windowPoint());
  soundButton_->setScale(0);
  soundButton_->runAction(wobbleLoop());
  soundButton_->runAction(popIn(3.5f));

  rateButton_ = add_sprite(this, "rate_game.png", g.at(311, 124) + Vec2(0, 80), Placement().windowPoint());
  rateButton_->setScale(0);
  rateButton_->runAction(wobbleLoop());
  rateButton_->runAction(popIn(4.0f));

  moreGamesButton_ = add_sprite(this, "MS_more_game.png", g.at(950, 716) + Vec2(float(i5Width), 0), Placement().windowPoint());
  moreGamesButton_->setScale(0);
  moreGamesButton_->runAction(wobbleLoop());
  moreGamesButton_->runAction(popIn(4.0f));

  burst_ = ParticleSystem::create("toolComplete.plist");
  burst_->setPosition(g.at(448, 310));
  burst_->setScale(g.fx, g.fy);
  // Kept silent until a tap on Play calls resetSystem().
  burst_->stopSystem();
  addChild(burst_, 0);
}

// Finds the first item under the finger in a fixed order, so where boxes overlap the earlier test
// wins. Every path returns true, which claims the touch.
bool main_screen::onTouchBegan(Touch* touch, Event*) {
  const Vec2 p = convertTouchToNodeSpace(touch);
  // While a request or promotion is open, taps are swallowed here and reach no button.
  if (isPromotionOpen || is_rate_open) return true;
  const Design g;

  if (hits(playButton_, p) && playButton_->getOpacity() == 255) {
    playButton_->setOpacity(254);  // pressed: later taps pass it by
    play_effect("tool_particle.ogg");
    burst_->resetSystem();
    // The scene changes only after the label's 0.6 s pulse. Nothing here raises Play's opacity
    // again, so it works once per screen.
    playLabel_->runAction(Sequence::create(ScaleTo::create(0.3, 0.95f * g.fx, 0.95f * g.fy),
                                           ScaleTo::create(0.3, g.fx, g.fy),
                                           CallFunc::create([this] { ReplaceScene(0); }), nullptr));
  } else if (hits(soundButton_, p)) {
    play_effect("tap button.mp3");
    soundButton_->runAction(pulse(g, nullptr));
    AudioEngine* audio = AudioEngine::getInstance();
    // Only 1 and 0 are switched; any other value gets the click and the pulse but no change of
    // sound.
    if (isMusic == 1) {
      isMusic = 0;
      soundButton_->setTexture("Main_Mute.png");
      audio->setEffectsVolume(0);
      // The music is turned down, not stopped, so switching sound on again needs only a volume.
      audio->setBackgroundMusicVolume(0);
    } else if (isMusic == 0) {
      isMusic = 1;
      soundButton_->setTexture("Main_Sound.png");
      audio->setEffectsVolume(1.0f);
      audio->setBackgroundMusicVolume(0.1f);
    }
  } else if (hits(rateButton_, p) && !is_rate_open) {
    // The flag and the freeze cover just the 0.6 s pulse. The callback undoes both before it calls
    // the host, so the screen takes input again afterwards.
    freezeInput(true);
    play_effect("tap button.mp3");
    is_rate_open = true;
    rateButton_->runAction(pulse(g, CallFunc::create([] {
      freezeInput(false);
      is_rate_open = false;
      BridgeClass::RateGame();
    })));
  } else if (hits(moreGamesButton_, p) && !isPromotionOpen) {
    // isPromotionOpen is tested but not set here; the freeze alone keeps a second tap out during
    // the pulse.
    freezeInput(true);
    play_effect("tap button.mp3");
    moreGamesButton_->runAction(pulse(g, CallFunc::create([] {
      freezeInput(false);
      BridgeClass::MoreGame(1);
    })));
  } else if (hits(title_, p) && title_->getOpacity() == 255) {
    title_->setOpacity(250);  // wobbling: taps wait for the end
    play_effect("title_sound.ogg");
    SkeletonAnimation* title = title_;
    // Stretches wide, then tall, then returns to exactly the design scale, 1.5 s in all, so
    // repeated taps don't change the title's size.
    title_->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.5, 1.1f * g.fx, 1.0f * g.fy)),
                                       ScaleTo::create(0.5, 1.0f * g.fx, 1.1f * g.fy),
                                       ScaleTo::create(0.5, 1.0f * g.fx, 1.0f * g.fy),
                                       CallFunc::create([title] { title->setOpacity(255); }), nullptr));
  }
  return true;
}

void main_screen::onTouchesMoved(Touch* touch, Event*) { convertTouchToNodeSpace(touch); }

void main_screen::onTouchesEnded(Touch* touch, Event*) { convertTouchToNodeSpace(touch); }

// One press does one thing: the rating request comes first, then the promotion, and the exit
// dialog only when neither is open.
void main_screen::onKeyReleased(KeyCode key, Event*) {
  if (key != KeyCode::KEY_BACK) return;
  if (is_rate_open) {
    is_rate_open = false;
    // r1 is null when no popup could be made.
    if (r1) r1->close_popup();
  } else if (isPromotionOpen) {
    isPromotionOpen = false;
  } else {
    BridgeClass::exitGame();
  }
}

void main_screen::girl_RandomAnimation(float) {
  static const char* const kAnimations[8] = {"Dowan", "Happy", "Left", "Right", "Tap_1", "Tap_2", "Tap_3", "Up"};
  const int draw = Random::randInt(1, 8);
  // Drops the running Idle loop; the new animation starts at once. A draw of 3 picks index 2,
  // "Left".
  girl_->clearTracks();
  girl_->setAnimation(0, kAnimations[draw - 1], false);
  girl_->addAnimation(0, "Idle", true, 0);
}

void main_screen::Title_Sound(float) { play_effect("title_sound.ogg"); }

void main_screen::KeyBackOn(float) { setKeypadEnabled(true); }

// The picker is built in full before the fade begins, and both scenes exist until the fade is
// over.
void main_screen::ReplaceScene(float) {
  Director::getInstance()->replaceScene(TransitionFade::create(1.0f, LevelSelection::createScene()));
}
