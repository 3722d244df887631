/*
 * A sorting game: toys, dust and books lie about the table and are dragged one at a time into the
 * container for their kind. A touch records kind and the matching chosen index; dragged and
 * draggedHome read these back, and they stay set after the release, which goHome and putAway
 * depend on. kind is also the index of the right container, so the container tables run in the
 * order toys, dust, books. putAway counts what has been stored and sends a full container away,
 * and once the containers are all marked done check_Complete has the scene popped.
 */
#include "christmas/library/Christmas_TableClean.h"

#include "app/BridgeClass.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/effects.h"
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

setting_panel* Christmas_TableClean_setting = nullptr;
Hand_Indication* hnd_TableClean = nullptr;

namespace {

using Table = Christmas_TableClean;
constexpr int kEndless = -1;

const Vec2 kToyHomes[Table::kToys + 1] = {{},         {877, 331}, {282, 593}, {111, 356},
                                          {500, 340}, {515, 454}, {157, 612}, {860, 637}};
const Vec2 kBookHomes[Table::kBooks + 1] = {{}, {560, 628}, {706, 612}, {286, 332}, {877, 500}, {84, 475}};
const Vec2 kDustHomes[Table::kDusts + 1] = {{}, {723, 350}, {750, 494}, {973, 420}, {275, 469}, {424, 568}};
// The containers are anchored at their bottom centre, so these negative heights leave the lower
// part of each below the screen's edge.
const Vec2 kContainerPoints[Table::kContainers + 1] = {{}, {118, -65}, {452, -125}, {786, -45}};
// A nonzero tag means the container still has to be filled; putAway sets it to 0.
const int kContainerTags[Table::kContainers + 1] = {0, 10, 20, 30};
const int kNeeded[Table::kContainers + 1] = {0, Table::kToys, Table::kDusts, Table::kBooks};
const Vec2 kSparkles[Table::kContainers + 1] = {{}, {148, 169}, {485, 151}, {827, 155}};

// In the container's space.
const Vec2 kEntry(250, 300), kMouth(206, 240);

const char* const kTap = "tap button.ogg";

}  // namespace

Vec2 Christmas_TableClean::toyHome(int k) { return k >= 1 && k <= kToys ? kToyHomes[k] : Vec2::ZERO; }
Vec2 Christmas_TableClean::bookHome(int k) { return k >= 1 && k <= kBooks ? kBookHomes[k] : Vec2::ZERO; }
Vec2 Christmas_TableClean::dustHome(int k) { return k >= 1 && k <= kDusts ? kDustHomes[k] : Vec2::ZERO; }
Vec2 Christmas_TableClean::containerPoint(int k) {
  return k >= 1 && k <= kContainers ? kContainerPoints[k] : Vec2::ZERO;
}

Scene* Christmas_TableClean::createScene() { return scene_frame::create_scene<Christmas_TableClean>(); }

Christmas_TableClean::~Christmas_TableClean() {
  scene_frame::release_globals(this, Christmas_TableClean_setting, hnd_TableClean);
}

bool Christmas_TableClean::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  overlay.hand_z = 50;
  scene_frame::attach_overlay(this, overlay, Christmas_TableClean_setting, hnd_TableClean);

  table = add_sprite(this, "Chrm_TCV_TableUse.png", Vec2(512, 384));
  // One loop builds everything, so kToys must be the largest of the counts. Dust is built under
  // the kBooks test, which needs kDusts to equal kBooks.
  for (int k = 1; k <= kToys; ++k) {
    toy[k] = add_sprite(this, numbered("Chrm_TCV_ToyUse%d.png", k), kToyHomes[k], Placement().ownScale());
    if (k <= kBooks) {
      book[k] = add_sprite(this, numbered("Chrm_TCV_Book%d.png", k), kBookHomes[k], Placement().ownScale());
      dust[k] = add_sprite(this, numbered("Chrm_TCV_DustUse%d.png", k), kDustHomes[k], Placement().ownScale());
    }
    if (k <= kContainers) {
      Sprite* c = add_sprite(this, numbered("Chrm_TCV_Dust%d.png", k), kContainerPoints[k]);
      // With the anchor at the base, scaling the height from 0 makes the container grow upwards
      // from where it stands.
      c->setAnchorPoint(Vec2(0.5f, 0));
      container[k] = c;
      container_front[k] = Sprite::create(numbered("Chrm_TCV_Dust%d_1.png", k));
      container_front[k]->setPosition(c->getContentSize().width / 2, c->getContentSize().height / 2);
      // z 5 is above the z 3 that stored things get, so they pass behind the front and seem to be
      // inside.
      c->addChild(container_front[k], 5);
      // The three rise one after another.
      c->setScale(1.0f, 0.0f);
      // They start at 0.5, 1.0 and 1.5 s and take 0.5 s each, so the last one stands at 2.0 s.
      c->runAction(Sequence::create(DelayTime::create(0.5 * k), EaseBounceOut::create(ScaleTo::create(0.5, 1.0f, 1.0f)),
                                    nullptr));
    }
  }
  for (int k = 1; k <= kContainers; ++k) container[k]->setTag(kContainerTags[k]);

  // The hint runs from the home of book 1 to the books' container; the numbers are copied from the
  // tables and must follow them.
  if (hnd_TableClean) hnd_TableClean->OneWayMove(d.at(560, 628), d.at(786, -45), 0, 2.0f, 0.7f, kEndless);
  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

// Does not look at dragging, so it still finds the thing after onTouchesEnded has cleared that
// flag. Null means nothing of this kind was chosen.
Sprite* Christmas_TableClean::dragged() const {
  switch (kind) {
    case kToy:
      return chosen_toy >= 1 ? toy[chosen_toy] : nullptr;
    case kDust:
      return chosen_dust >= 1 ? dust[chosen_dust] : nullptr;
    case kBook:
      return chosen_book >= 1 ? book[chosen_book] : nullptr;
    default:
      return nullptr;
  }
}

// Needs a chosen index of at least 1; goHome gets here after dragged has returned a thing.
Vec2 Christmas_TableClean::draggedHome() const {
  const Design d;
  switch (kind) {
    case kToy:
      return d.at(kToyHomes[chosen_toy]);
    case kDust:
      return d.at(kDustHomes[chosen_dust]);
    default:
      return d.at(kBookHomes[chosen_book]);
  }
}

// --- touches ---------------------------------------------------------------------------------------

bool Christmas_TableClean::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The second test keeps another finger from replacing the thing already being dragged.
  if (table->getNumberOfRunningActions() > 0 || dragging) return true;
  auto takes = [this](Sprite* thing) {
    // Full opacity marks a thing still on the table. Stored things have another opacity and their
    // boxes are in a container's space, so they must not be tested here.
    return thing && thing->getOpacity() == 255 && thing->getBoundingBox().containsPoint(touch_point);
  };
  Sprite* picked = nullptr;
  // Where boxes overlap, the lower number wins, and within a number the order is toy, book, dust:
  // book 1 comes before toy 2.
  for (int k = 1; k <= kToys && !picked; ++k) {
    if (takes(toy[k])) {
      kind = kToy;
      chosen_toy = k;
      picked = toy[k];
    } else if (k <= kBooks && takes(book[k])) {
      kind = kBook;
      chosen_book = k;
      picked = book[k];
    } else if (k <= kDusts && takes(dust[k])) {
      kind = kDust;
      chosen_dust = k;
      picked = dust[k];
    }
  }
  if (!picked) return true;
  picked->setPosition(touch_point);
  play_effect(kTap);
  dragging = true;
  picked->setLocalZOrder(10);
  if (hnd_TableClean) hnd_TableClean->HideHand();
  if (Christmas_TableClean_setting) Christmas_TableClean_setting->Hide_Panal();
  return true;
}

void Christmas_TableClean::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  // Carried 60 above the finger so that the hand does not cover it.
  if (Sprite* thing = dragged()) thing->setPosition(touch_point + Vec2(0, 60));
}

void Christmas_TableClean::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!dragging) return;
  dragging = false;
  AudioEngine::getInstance()->stopAllEffects();
  if (Christmas_TableClean_setting) Christmas_TableClean_setting->Show_Panal();
  if (hnd_TableClean) hnd_TableClean->HideHand();
  // The wait outlasts the 0.2 s trip in goHome, so a thing cannot be caught on its way back.
  table->runAction(DelayTime::create(0.5));  // picks wait 0.5 s

  Sprite* thing = dragged();
  if (!thing) return;
  // Taken before putAway changes the parent, while the thing and the containers still share the
  // layer's space.
  const Rect box = thing->getBoundingBox();
  // The right container is tested first, so a thing that overlaps it and a neighbour counts as
  // right.
  if (box.intersectsRect(container[kind]->getBoundingBox())) {
    putAway(thing);
    return;
  }
  // Touching another container is a mistake and gets the wrong-answer voice; a drop on the bare
  // table just goes home in silence.
  for (int k = 1; k <= kContainers; ++k) {
    if (k != kind && box.intersectsRect(container[k]->getBoundingBox())) {
      goHome(thing, true);
      return;
    }
  }
  goHome(thing, false);
}

void Christmas_TableClean::goHome(Sprite* thing, bool wrong) {
  if (wrong) wrong_appriciation();
  // The home point is worked out now, so a later pick cannot change the target. The z order drops
  // after arrival, which keeps the thing in front on its way.
  thing->runAction(Sequence::create(MoveTo::create(0.2, draggedHome()),
                                    CallFunc::create([thing] { thing->setLocalZOrder(1); }),
                                    CallFunc::create([this] { setIndication(); }), nullptr));
}

void Christmas_TableClean::Change_ObjParant() {
  Sprite* thing = dragged();
  if (!thing) return;
  RefPtr<Sprite> keep(thing);  // alive between the two parents
  thing->removeFromParent();
  container[kind]->addChild(thing, 3);
}

void Christmas_TableClean::putAway(Sprite* thing) {
  const Design d;
  Sprite* c = container[kind];
  Change_ObjParant();
  // The position must be set again after the change of parent, because its old numbers would now
  // be read in the container's space.
  thing->setPosition(kEntry);
  // The remainders give x from 130 to 280 and y from 60 to 100, so things pile up unevenly within
  // the container.
  landing_x = 130 + int(Random::randU32() % 151);
  landing_y = 60 + int(Random::randU32() % 41);
  if (hnd_TableClean) hnd_TableClean->HideHand();
  // The counter is shared by the three kinds, so two toys and a book also earn the praise.
  if (++praise_counter == 3) {
    praise_counter = 0;
    BridgeClass::Appriciation();
  }
  // A quick second drop can arrive while the container still wobbles or rises; stopping that and
  // restoring the scale gives the new wobble a full-size start.
  c->stopAllActions();
  c->setScale(d.u());
  Jelly_effect(c, 0, 1);

  thing->setOpacity(kPutAway);
  const Vec2 landing{float(landing_x), float(landing_y)};
  // The thing takes 0.2 s to reach the mouth, then 0.2 s to fall, turning twice and shrinking to
  // half size.
  thing->runAction(Sequence::create(
      MoveTo::create(0.2, kMouth), CallFunc::create([thing] { thing->setLocalZOrder(1); }),
      Spawn::create(MoveTo::create(0.2, landing), RotateTo::create(0.2, 720), ScaleTo::create(0.2, 0.5f), nullptr),
      nullptr));
  if (Christmas_TableClean_setting) Christmas_TableClean_setting->Particle1(d.at(kSparkles[kind]), 0.4f, false, 0);

  // A reference to the counter for this kind, so the increment below changes the member itself.
  int& count = kind == kToy ? toys_in : kind == kDust ? dusts_in : books_in;
  if (++count != kNeeded[kind]) return;
  c->setTag(0);
  const Vec2 exit = kind == kToy ? Vec2(c->getPositionX(), -1409 * d.fy) : Vec2(c->getPositionX(), -1500);
  // The 1.0 s pause lets the last thing finish its 0.4 s drop before the container sinks straight
  // down. The check comes at 1.5 s and the scene pops 1.5 s later, 3.0 s after the last drop.
  c->runAction(Sequence::create(DelayTime::create(1.0), EaseBackIn::create(MoveTo::create(0.5, exit)),
                                CallFunc::create([this] { check_Complete(); }), nullptr));
  if (kind == kToy) scheduleOnce(&Christmas_TableClean::setIndication, 1.0f);
}

// Called at the end of each container's exit; one tag that is not 0 means there is still something
// to sort.
void Christmas_TableClean::check_Complete() {
  for (int k = 1; k <= kContainers; ++k)
    if (container[k]->getTag() != 0) return;
  scheduleOnce(&Christmas_TableClean::change_scene, 1.5f);
}

void Christmas_TableClean::change_scene(float) { Director::getInstance()->popScene(); }

void Christmas_TableClean::setIndication(float) {}

void Christmas_TableClean::wrong_appriciation() { play_random_wrong_appriciation(); }
void Christmas_TableClean::appriciation() { play_random_appriciation(); }
void Christmas_TableClean::onKeyReleased(KeyCode, Event*) {}
void Christmas_TableClean::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_TableClean::viewScale(float) {}
// Like its partner below, this works on the director's dispatcher and so reaches beyond this
// layer.
void Christmas_TableClean::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_TableClean::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_TableClean::Tap_Sound() { play_effect(kTap); }
void Christmas_TableClean::menuCloseCallback(Ref*) {}
