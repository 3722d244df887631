/*
 * Runs a sorting popup in which one reusable item sprite stands for all seven items in turn. init
 * draws the cupboard with its eighteen places and makes seven of them transparent; from then on
 * opacity 0 is what marks a gap. Generate_Items chooses a kind and shows the item, the touch
 * handlers drag it, and a hit in onTouchesMoved fills the gap, hides the item and schedules
 * Generate_Items again, until that call finds everything placed and pops the scene. filled_ and
 * placed_count rise together and steer the choice, so that the item offered has a gap waiting for
 * it.
 */
#include "christmas/classroom/ChristmasKabot.h"

#include "app/BridgeClass.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

// init hands both pointers to attach_overlay and the destructor hands them to release_globals; the
// code here tests the hand for null before using it.
setting_panel* ChristmasKabot_Setting = nullptr;
Hand_Indication* ChristmasKabot_hand = nullptr;

const Vec2 ChristmasKabot::kItemPoint(803, 269);

namespace {

// Row 0 is a blank, so a shelf number from 1 to 3, which is also the item kind, indexes these
// tables directly.
const float kShelfY[ChristmasKabot::kShelves + 1] = {0, 480, 355, 238};
const float kShelfX[ChristmasKabot::kShelves + 1][ChristmasKabot::kPerShelf] = {
    {}, {397, 447, 495, 546, 597, 647}, {397, 447, 495, 546, 597, 647}, {397, 447, 495, 546, 598, 648}};
// Places 3 and 4 are on shelf 1, 10 and 11 on shelf 2, 12 to 14 on shelf 3. The list must agree
// with kItems and with the starting counts 4, 4 and 3 in filled_, or the kinds offered would no
// longer match the gaps.
const int kEmptyAtStart[ChristmasKabot::kItems] = {3, 4, 10, 11, 12, 13, 14};
const Vec2 kLabelPoints[ChristmasKabot::kShelves + 1] = {{}, {316, 480}, {316, 353}, {316, 241}};
// Where the hint points for each kind.
const Vec2 kHintTargets[ChristmasKabot::kShelves + 1] = {{}, {560, 470}, {612, 359}, {450, 221}};
const Vec2 kParking(1e8f, 1e8f);
constexpr int kEndless = -1;

}  // namespace

// Places run left to right, shelf after shelf: k = 10 gives shelf 10 / 6 + 1 = 2 and column 10 % 6
// = 4, so (597, 355). A k outside 0..17 gives the zero point.
Vec2 ChristmasKabot::placePoint(int k) {
  if (k < 0 || k >= kPlaces) return Vec2();
  const int shelf = k / kPerShelf + 1;
  return Vec2(kShelfX[shelf][k % kPerShelf], kShelfY[shelf]);
}

// Once some shelf is full, the lowest-numbered shelf with room is served. Counts (5, 4, 6) give 1,
// (6, 5, 6) give 2 and (6, 6, 4) give 3; the starting (4, 4, 3) gives 0, since a random kind still
// fits anywhere.
int ChristmasKabot::fixedKind(int f1, int f2, int f3) {
  if (f1 >= kPerShelf) return f2 > kPerShelf - 1 ? 3 : 2;
  if (f2 > kPerShelf - 1 || f3 > kPerShelf - 1) return 1;
  return 0;
}

Scene* ChristmasKabot::createScene() { return scene_frame::create_scene<ChristmasKabot>(); }

ChristmasKabot::~ChristmasKabot() { scene_frame::release_globals(this, ChristmasKabot_Setting, ChristmasKabot_hand); }

bool ChristmasKabot::init() {
  if (!Layer::init()) return false;
  holding = false;
  placed_count = 0;
  filled_[1] = 4;
  filled_[2] = 4;
  filled_[3] = 3;
  // The interstitial flag stays as the classroom left it.
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 1000;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, ChristmasKabot_Setting, ChristmasKabot_hand);

  add_sprite(this, "Chrm_CR_FloorItem1.png", Vec2(512, 384));
  add_sprite(this, "Chrm_CR_BGItem1.png", Vec2(512, 565));
  add_sprite(this, "Chrm_BackItems.png", Vec2(512, 384));
  add_sprite(this, "Chrm_RM_Table.png", Vec2(541, 356));
  add_sprite(this, "Chrm_RM_Capbord.png", Vec2(26, 461));
  add_sprite(this, "Chrm_RM_BenchsBack.png", Vec2(512, 185))->setAnchorPoint(Vec2(0.5f, 0));
  add_sprite(this, "Chrm_RM_Benchs.png", Vec2(517, 84))->setAnchorPoint(Vec2(0.5f, 0));
  add_sprite(this, "black_image.png", Vec2(512, 384), Placement().ownScale());
  add_sprite(this, "Chrm_BD_BoardBack.png", Vec2(512, 430), Placement().ownScale());
  add_sprite(this, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), Placement().ownScale());
  add_sprite(this, "Chrm_CR_Kabat.png", Vec2(505, 395), Placement().ownScale());
  for (int k = 0; k < kPlaces; ++k)
    places_[k] = add_sprite(this, numbered("Chrm_CR_KabotUse%d.png", k / kPerShelf + 1), placePoint(k),
                            Placement().ownScale());
  for (int shelf = 1; shelf <= kShelves; ++shelf)
    add_sprite(this, numbered("Chrm_CR_KabotSideThum%d.png", shelf), kLabelPoints[shelf], Placement().ownScale());
  item_ = add_sprite(this, "Chrm_CR_KPnlItem1.png", kItemPoint, Placement().ownScale().scaled(0));
  probe_ = add_sprite(this, "CloseNormal.png", Vec2(), Placement().atZ(-55));
  probe_->setPosition(kParking);
  probe_->setVisible(false);
  sparkle_ = add_step_sparkle(this, 0);
  // Only the opacity changes, so a gap keeps the bounding box that onTouchesMoved tests.
  for (int k : kEmptyAtStart) places_[k]->setOpacity(0);

  scheduleOnce(&ChristmasKabot::Generate_Items, 1.0f);
  // Half a second after the first item, since the hint reads current_kind and the item's position,
  // which Generate_Items sets.
  scheduleOnce(&ChristmasKabot::setIndication, 1.5f);
  scene_frame::squeeze(this);
  scheduleOnce(&ChristmasKabot::KeyBackOn, scene_frame::kKeypadDelay);
  scene_frame::start_view(this);
  scene_frame::bind_touches(this);
  return true;
}

void ChristmasKabot::onKeyReleased(KeyCode, Event*) {}

// --- items --------------------------------------------------------------------------------------

void ChristmasKabot::Generate_Items(float) {
  // Has to come before the choice: with the counts at (6, 6, 6) fixedKind would answer 3, a shelf
  // without a gap.
  if (placed_count > kItems - 1) {
    Director::getInstance()->popScene();
    return;
  }
  int kind = fixedKind(filled_[1], filled_[2], filled_[3]);
  if (kind == 0) kind = Random::randInt(1, kShelves);
  current_kind = kind;
  item_->setTexture(numbered("Chrm_CR_KPnlItem%d.png", kind));
  // The last drag left the item at scale 0 wherever it met the gap, so it goes home before it
  // grows again.
  item_->setPosition(Design().at(kItemPoint));
  item_->runAction(Sequence::create(ScaleTo::create(0.2, 1.0f), JumpBy::create(0.4, Vec2(), 10, 1)));
  play_effect("Panel Entry.ogg");
}

void ChristmasKabot::setIndication(float) {
  if (!ChristmasKabot_hand) return;
  ChristmasKabot_hand->HideHand();
  ChristmasKabot_hand->OneWayMove(item_->getPosition(), Design().at(kHintTargets[current_kind]), 0, 1.0f, 0.8f,
                                  kEndless);
}

// --- touches ----------------------------------------------------------------------------------

bool ChristmasKabot::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
  if (item_->getBoundingBox().containsPoint(touch_point)) {
    holding = true;
    play_effect("general_click.mp3");
    if (ChristmasKabot_hand) ChristmasKabot_hand->HideHand();
    item_->setPosition(touch_point);
    probe_->setPosition(touch_point);
  }
  return true;
}

void ChristmasKabot::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
  if (!holding) return;
  item_->setPosition(touch_point + Vec2(0, 50));
  probe_->setPosition(touch_point + Vec2(0, 50));
  const int shelf = current_kind;
  // Shelf 2 covers k = 6..11. Filled places are passed over by their opacity, and the first gap in
  // index order that the probe meets takes the item.
  for (int k = (shelf - 1) * kPerShelf; k < shelf * kPerShelf; ++k) {
    Sprite* gap = places_[k];
    if (gap->getOpacity() != 0 || !gap->getBoundingBox().intersectsRect(probe_->getBoundingBox())) continue;
    // Ends the drag inside the move: later moves and the release then return early, so one item
    // cannot count twice or be sent back.
    holding = false;
    ++placed_count;
    ++filled_[shelf];
    // With seven items the praise comes at the second, fourth and sixth placement.
    if (++praise_counter == 2) {
      praise_counter = 0;
      BridgeClass::Appriciation();
    }
    gap->setOpacity(255);
    gap->stopAllActions();
    gap->runAction(JumpBy::create(0.3, Vec2(), 30, 1));
    // The gap's own sprite now shows the placed item, and the dragged one stays hidden until
    // Generate_Items reuses it.
    item_->setScale(0);
    burst_step_sparkle(sparkle_, gap->getPosition());
    scheduleOnce(&ChristmasKabot::Generate_Items, 1.0f);
    break;
  }
}

// A placement has already cleared holding, so this acts only on a drag that met no gap.
// current_kind stays as it is, and the same item is offered again.
void ChristmasKabot::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
  if (!holding) return;
  holding = false;
  // The only answer to a drop on the wrong shelf or outside the cupboard; the probe stays.
  play_effect("entry_Sound.ogg");
  item_->runAction(MoveTo::create(0.2, Design().at(kItemPoint)));
}

// --- the common scene members -------------------------------------------------------------------

void ChristmasKabot::KeyBackOn(float) { setKeypadEnabled(true); }

void ChristmasKabot::viewScale(float) {}
