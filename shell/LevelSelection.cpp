/*
 * Builds the picker's nodes once in init() and then drives them from touches and the back key. A
 * touch is read in two spaces, the layer's for Home and the arrows and the strip's for the cards,
 * and the first branch that matches handles it. A delay action on the background serves as the
 * timer that busy() polls, so there is no flag to reset. Arrows change page_ and the strip's
 * position together, while a card first plays its feedback and reaches redirectLevel() from an
 * action sequence.
 */
#include "shell/LevelSelection.h"

#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "shell/Christmas_MapLevel.h"
#include "shell/level_Screen.h"
#include "shell/main_screen.h"

using namespace qb;

namespace {

// A null node counts as a miss. The bounding box is in the parent's coordinates, so p must be
// given in the space of the node's parent.
bool hits(const Node* node, const Vec2& p) { return node && node->getBoundingBox().containsPoint(p); }

}  // namespace

Scene* LevelSelection::createScene() { return scene_frame::create_scene<LevelSelection>(); }

LevelSelection::~LevelSelection() = default;

bool LevelSelection::init() {
  if (!Layer::init()) return false;
  const Design g;

  isChristmasLevel = false;
  isBannerHide = false;
  page_ = 1;

  strip_ = Layer::create();
  strip_->setPosition(0, 0);
  addChild(strip_, 1);

  background_ = Sprite::create("Chmr_Level_BG.png");
  background_->setPosition(g.win.width / 2, g.win.height / 2);
  addChild(background_, 0);

  snow_ = ParticleSystem::create("SnowBack.plist");
  snow_->setPosition(g.win.width / 2, g.win.height);
  snow_->setScale(g.fx, g.fy);
  snow_->resetSystem();
  addChild(snow_, 0);

  for (int k = 1; k <= kCards; ++k) {
    Sprite* card = Sprite::create(numbered("Chrm_LevelSelect%d.png", k));
    card->setScale(g.u());
    // Card k sits k - 1 window widths to the right. With a width of 1024, card 3 is centred at
    // 2560 and comes to the middle when the strip is at -2048, which is page 3.
    card->setPosition(g.win.width / 2 + float(k - 1) * g.win.width, g.win.height / 2);
    strip_->addChild(card);
    cards_[k - 1] = card;
    if (k >= 3) {
      Sprite* badge = Sprite::create("Chrm_ComingSoon.png");
      badge->setScale(g.u());
      const Size cs = card->getContentSize();
      badge->setPosition(cs.width / 2, cs.height / 2 + 40);
      badge->setOpacity(200);
      card->addChild(badge);
      // Cards 3 and 4 fill slots 0 and 1. The array has two slots, so a larger kCards needs a
      // larger badges_ too.
      badges_[k - 3] = badge;
    }
  }

  arrowRestScale_ = g.u();
  next_ = Sprite::create("Chrm_NextBtn.png");
  next_->setPosition(g.at(961, 402));
  next_->setScale(arrowRestScale_);
  // Opacity is also the enabled flag that onTouchesBegan tests, so an effect that fades an arrow
  // would switch off its taps.
  next_->setOpacity(kEnabled);
  addChild(next_, 2);

  previous_ = Sprite::create("Chrm_PrevBtn.png");
  previous_->setPosition(g.at(60, 402));
  previous_->setScale(arrowRestScale_);
  previous_->setOpacity(kDisabled);
  addChild(previous_, 2);

  home_ = Sprite::create("Home_Btn.png");
  home_->setPosition(g.at(60.0f - float(i5Width), 701));
  home_->setScale(g.u());
  addChild(home_, 2);

  burst_ = ParticleSystem::create("toolComplete.plist");
  burst_->setScale(1.0f);
  burst_->stopSystem();
  addChild(burst_, 5);

  scene_frame::start_frame(this);

  listener_ = scene_frame::bind_touches(this);
  return true;
}

bool LevelSelection::busy() const { return background_->getNumberOfRunningActions() > 0; }

// Guards do not replace one another: each adds its own delay, and busy() holds until the longest
// has run out. Any other action put on the background would block input as well.
void LevelSelection::guard(float seconds) { background_->runAction(DelayTime::create(seconds)); }

void LevelSelection::pressArrow(Sprite* arrow) {
  // The wobble returns to the scale it starts from; starting it from a half-finished wobble would
  // make the arrow creep with every quick press, so it always starts from the rest scale.
  arrow->stopAllActions();
  arrow->setScale(arrowRestScale_);
  Jelly_effect(arrow, 0.1f, 1);
}

void LevelSelection::slide(float dx) {
  strip_->stopAllActions();
  // The move is relative, so stopping it halfway would leave the strip between two cards. The
  // callers start a slide only when the strip is at rest, which keeps it on a multiple of the
  // window width.
  strip_->runAction(MoveBy::create(0.5, Vec2(dx, 0)));
}

void LevelSelection::openWorld(int world, const Vec2& at) {
  play_effect("button_press.mp3");
  guard(3.0f);
  Sprite* card = cards_[world - 1];
  Scale_In_out(card, 0, 1);
  burst_->setPosition(at);
  burst_->resetSystem();
  // The 3 s guard outlasts this 1 s wait, so a second tap cannot queue another scene change before
  // the first one starts.
  card->runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this, world] { redirectLevel(world); }),
                                   nullptr));
}

bool LevelSelection::onTouchesBegan(Touch* touch, Event*) {
  const Vec2 p = convertTouchToNodeSpace(touch);
  // The strip's own space follows its slides. On page 2 with a width of 1024 the strip is at
  // -1024, so a touch at 512 becomes 1536, the centre of card 2.
  const Vec2 s = strip_->convertTouchToNodeSpace(touch);
  touchPoint_ = p;
  if (busy()) return true;
  const Design g;

  if (hits(home_, p) && home_->getNumberOfRunningActions() == 0) {
    play_effect("general_click.mp3");
    Jelly_effect(home_, 0, 2);
    guard(3.0f);
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, main_screen::createScene()));
  } else if (hits(next_, p) && next_->getOpacity() == kEnabled && strip_->getNumberOfRunningActions() == 0) {
    play_effect("general_click.mp3");
    ++page_;
    pressArrow(next_);
    guard(1.0f);
    slide(-g.win.width);
    // From page 3 the step gives 4, the last card, so Next is dimmed.
    if (page_ >= kCards) {
      page_ = kCards;
      next_->setOpacity(kDisabled);
    }
    previous_->setOpacity(kEnabled);
  } else if (hits(previous_, p) && previous_->getOpacity() == kEnabled && strip_->getNumberOfRunningActions() == 0) {
    play_effect("general_click.mp3");
    pressArrow(previous_);
    guard(1.0f);
    --page_;
    slide(g.win.width);
    if (page_ > 1) {
      previous_->setOpacity(kEnabled);
      next_->setOpacity(kEnabled);
    } else {
      page_ = 1;
      next_->setOpacity(kEnabled);
      previous_->setOpacity(kDisabled);
    }
  } else if (hits(cards_[0], s)) {
    openWorld(1, p);
  } else if (hits(cards_[1], s)) {
    openWorld(2, p);
  }
  return true;
}

void LevelSelection::onTouchesMoved(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void LevelSelection::onTouchesEnded(Touch* touch, Event*) { touchPoint_ = convertTouchToNodeSpace(touch); }

void LevelSelection::redirectLevel(int world) {
  // Set before the scene is created, so code that runs while the map is being built already sees
  // the new world.
  _whichMap = world;
  Director* d = Director::getInstance();
  if (world == 2) {
    d->replaceScene(TransitionFade::create(0.8f, Christmas_MapLevel::createScene()));
  } else if (world == 1) {
    d->replaceScene(TransitionFade::create(0.8f, level_Screen::createScene()));
  }
}

void LevelSelection::onKeyReleased(KeyCode key, Event*) {
  if (key != KeyCode::KEY_BACK || busy()) return;
  guard(3.0f);
  Director::getInstance()->replaceScene(TransitionFade::create(1.0f, main_screen::createScene()));
}

void LevelSelection::KeyBackOn(float) { setKeypadEnabled(true); }

void LevelSelection::viewScale(float) {}
