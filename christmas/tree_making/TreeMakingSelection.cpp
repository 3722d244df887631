/*
 * Builds a scene of four tappable tables and swaps it for one of two craft scenes. A repeating
 * timer draws attention to the tables in random order, while a touch is matched against their
 * boxes and, on a hit, locks the choice and starts the fade. Tables and caps are kept in arrays
 * that share one index, so a table's number leads to its cap, its places and its craft. The
 * overlay is reached through a global pointer that may be null.
 */
#include "christmas/tree_making/TreeMakingSelection.h"

#include "christmas/tree_making/Tree_Making.h"
#include "christmas/tree_making/Tree_Making_2.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

// Handed to attach_overlay in init and to release_globals in the destructor; code that uses it in
// between tests it for null.
setting_panel* TreeMakingSelection_Setting = nullptr;

namespace {

// Entry 0 is a filler in these tables, so that a table's number 1 to 4 is its index.
const Vec2 kTableAt[TreeMakingSelection::kTables + 1] = {{}, {154, 236}, {477, 169}, {758, 277}, {849, 166}};
// Each cap in its own table's space, and whether it is mirrored.
const Vec2 kCapAt[TreeMakingSelection::kTables + 1] = {{}, {285, 204}, {240, 240}, {62, 186}, {284, 222}};
const bool kCapMirrored[TreeMakingSelection::kTables + 1] = {false, true, false, true, true};

const char* const kPraiseClips[7] = {"amzing.mp3",  "Excellent.mp3", "GOOD_JOB.mp3", "owsome.mp3",
                                     "perfect.mp3", "Vary_Good.mp3", "Well_Done.mp3"};
const char* const kWrongClips[4] = {"No.mp3", "ohono.mp3", "wrong_ans123.mp3", "girl-oops-try-again.mp3"};

// Two passes of 0.9 and back, 0.3 s each way.
ActionInterval* pulse() {
  return Repeat::create(Sequence::create(ScaleTo::create(0.3, 0.9f), ScaleTo::create(0.3, 1.0f), nullptr), 2);
}

}  // namespace

Scene* TreeMakingSelection::createScene() { return scene_frame::create_scene<TreeMakingSelection>(); }

TreeMakingSelection::~TreeMakingSelection() { scene_frame::release_globals(this, TreeMakingSelection_Setting); }

bool TreeMakingSelection::init() {
  if (!Layer::init()) return false;
  const Design d;
  // A craft sets it again; leaving a craft through its exit popup lands here with it cleared.
  isTreeMakingOpen = false;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.overlay_z = 1000;
  scene_frame::attach_overlay(this, overlay, TreeMakingSelection_Setting);

  background = add_sprite(this, "Chrm_TMSelectBG.png", d.centre(), Placement().windowPoint());
  for (int k = 1; k <= kTables; ++k) {
    tables[k] = add_sprite(this, numbered("Chrm_TMTable%d.png", k), Vec2(), Placement().windowPoint());
    caps[k] = add_sprite(tables[k], "Chrm_TMSelectCAP.png", Vec2(), Placement().windowPoint());
    caps[k]->setFlippedX(kCapMirrored[k]);
  }
  // The caps are children of their tables, so they need no window mapping of their own: their
  // places are plain offsets that follow the table.
  for (int k = 1; k <= kTables; ++k) tables[k]->setPosition(d.at(kTableAt[k]));
  for (int k = 1; k <= kTables; ++k) caps[k]->setPosition(kCapAt[k]);

  scene_frame::start_frame(this);
  schedule(&TreeMakingSelection::randomEffect, kPulseEvery);
  scene_frame::bind_touches(this);
  return true;
}

void TreeMakingSelection::randomEffect(float) {
  const int k = Random::randInt(1, kTables);
  // The pulse scales to fixed values, 0.9 and 1.0, so one cut short here leaves no lasting change:
  // the next run still ends at full size.
  tables[k]->stopAllActions();
  caps[k]->stopAllActions();
  tables[k]->runAction(pulse());
  // The cap shrinks with its table and by itself as well, down to 0.9 * 0.9 = 0.81 of its full
  // size.
  caps[k]->runAction(pulse());
}

bool TreeMakingSelection::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The lock is a running action rather than a flag, so it opens by itself when the delay set
  // below runs out.
  if (background->getNumberOfRunningActions() > 0) return true;
  int chosen = 0;
  for (int k = 1; k <= kTables && !chosen; ++k)
    if (tables[k]->getBoundingBox().containsPoint(touch_point)) chosen = k;
  if (!chosen) return true;
  // The guard outlasts the fade, so a second tap meanwhile makes no second craft.
  background->runAction(DelayTime::create(kGuard));
  if (TreeMakingSelection_Setting) TreeMakingSelection_Setting->Particle1(tables[chosen]->getPosition(), 0, false, 0);
  Scene* craft = chosen <= 2 ? Tree_Making::createScene() : Tree_Making_2::createScene();
  Director::getInstance()->replaceScene(TransitionFade::create(1.0f, craft));
  return true;
}

void TreeMakingSelection::onTouchesMoved(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void TreeMakingSelection::onTouchesEnded(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void TreeMakingSelection::onKeyReleased(KeyCode, Event*) {}
void TreeMakingSelection::KeyBackOn(float) { setKeypadEnabled(true); }
void TreeMakingSelection::viewScale(float) {}
// The dispatcher belongs to the director, not to this scene: switching it off silences touches
// everywhere until something switches it on again.
void TreeMakingSelection::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void TreeMakingSelection::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void TreeMakingSelection::Tap_Sound() { play_effect("New_general_click.mp3"); }
// The draw runs from 1 to 7 and the clips from 0 to 6, hence the minus 1; the count must be
// changed together with the array.
void TreeMakingSelection::appriciation() { play_effect(kPraiseClips[Random::randInt(1, 7) - 1]); }
void TreeMakingSelection::wrong_appriciation() { play_effect(kWrongClips[Random::randInt(1, 4) - 1]); }
void TreeMakingSelection::menuCloseCallback(Ref*) {}
