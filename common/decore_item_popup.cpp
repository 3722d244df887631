/*
 * Creates a popup's nodes and runs its touch flow, which alternates between a row of categories
 * and the items of one category. setUp fixes the category count, the build methods fill arrays
 * indexed from 1, and only then may StartingEffect or touchBegan run, because they use the nodes
 * without null tests. touchBegan records the current category and item; MainItemSelectAction,
 * CloseButtonAction and changeTextureItem act on those two numbers. Hidden buttons and items stay
 * in the tree at scale 0.
 */
#include "common/decore_item_popup.h"

#include "app/BridgeClass.h"
#include "common/design.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

const Vec2 decore_item_popup::kSlots[kItems + 1] = {{}, {265, 200}, {395, 200}, {523, 200}, {656, 200}, {793, 200}};

namespace {

// Used as it stands, not mapped to the window: it only has to be far outside the view until a
// choice moves burst A onto a part.
const Vec2 kParking(1e8f, 1e8f);
const Vec2 kBoardAt(512, 430);
const Vec2 kCloseAt(820, 276), kDoneAt(925, 690);
const Vec2 kBurstB(385, 455), kBurstC(665, 460);
constexpr int kDimmedDone = 150;

}  // namespace

void decore_item_popup::setUp(const Config& config) {
  config_ = config;
  // Clamping keeps the loops over 1..categories inside arrays of kMaxCategories + 1 entries: 0
  // becomes 1 and 9 becomes 6. Call this before the build methods, since a count raised afterwards
  // would lead resetAllItem to null nodes.
  if (config_.categories < 1) config_.categories = 1;
  if (config_.categories > kMaxCategories) config_.categories = kMaxCategories;
}

Sprite* decore_item_popup::button(int c) const { return c >= 1 && c <= categories() ? buttons_[c] : nullptr; }

Sprite* decore_item_popup::item(int c, int j) const {
  return c >= 1 && c <= categories() && j >= 1 && j <= kItems ? items_[c][j] : nullptr;
}

Sprite* decore_item_popup::part(int c) const { return c >= 1 && c <= categories() ? parts_[c] : nullptr; }

ParticleSystem* decore_item_popup::burst(int k) const { return k >= 1 && k <= 3 ? bursts_[k] : nullptr; }

void decore_item_popup::setPart(int c, Sprite* picture) {
  if (c >= 1 && c <= categories()) parts_[c] = picture;
}

// --- building ------------------------------------------------------------------------------------

void decore_item_popup::addBackdrop(Node* popup) {
  const Design d;
  // Only this first background is kept, because busy() counts its running actions. Any other
  // action run on it would block touches as well.
  background_ = add_sprite(popup, "Chrm_GVBackground.png", Vec2(512, 384));
  add_sprite(popup, "Chrm_GVBackground.png", Vec2(512, 384), Placement().ownScale());
  ParticleSystem* snow = ParticleSystem::create("partSlowSnow.plist");
  snow->setPosition(d.at(512, 768));
  snow->setScale(d.fx, d.fy);
  popup->addChild(snow, 0);
  snow->resetSystem();
  add_sprite(popup, "black_image.png", Vec2(512, 384), Placement().ownScale());
  add_sprite(popup, "Chrm_BD_BoardBack.png", kBoardAt, Placement().ownScale());
  add_sprite(popup, config_.popupBack, kBoardAt, Placement().ownScale());
}

void decore_item_popup::addBoardFrame(Node* popup) {
  add_sprite(popup, "Chrm_BD_BoaedFrame.png", kBoardAt, Placement().ownScale());
}

void decore_item_popup::createMainPanel(Node* popup) {
  for (int c = 1; c <= categories(); ++c)
    buttons_[c] = add_sprite(popup, numbered(config_.buttonPattern.c_str(), c), config_.buttonAt[c], Placement().scaled(0));
}

void decore_item_popup::createItemPanel(Node* popup) {
  close_ = add_sprite(popup, "Christmas_CV_Down_btn.png", kCloseAt, Placement().scaled(0));
  // With the anchor on the bottom edge, the vertical scale to 0 in CloseButtonAction folds the
  // button down onto that edge instead of into its middle.
  close_->setAnchorPoint(Vec2(0.5f, 0));
  for (int c = 1; c <= categories(); ++c)
    for (int j = 1; j <= kItems; ++j)
      items_[c][j] = add_sprite(popup, numbered(config_.itemPattern.c_str(), c, j), kSlots[j], Placement().scaled(0));
}

void decore_item_popup::addBursts(Node* popup) {
  const Design d;
  const Vec2 places[4] = {{}, kParking, d.at(kBurstB), d.at(kBurstC)};
  for (int k = 1; k <= 3; ++k) {
    bursts_[k] = ParticleSystem::create("ParticleChristmas.plist");
    bursts_[k]->setPosition(places[k]);
    bursts_[k]->setScale(d.fx, d.fy);
    popup->addChild(bursts_[k], 15);
    // A particle system emits from its creation, so it is stopped here and stays silent until
    // changeTextureItem resets it.
    bursts_[k]->stopSystem();
  }
}

void decore_item_popup::addDoneButton(Node* popup) {
  done_ = add_sprite(popup, "Chrm_DrawDone.png", kDoneAt, Placement().atZ(10).scaled(0));
  done_->setOpacity(kDimmedDone);
  done_->runAction(ScaleTo::create(1.0f, 1.0f));
}

// --- the play ------------------------------------------------------------------------------------

bool decore_item_popup::busy() const { return background_ && background_->getNumberOfRunningActions() > 0; }

// The delays grow with c, so the buttons appear one after another: button 1 is full size at 0.2 +
// 0.3 = 0.5 s, button 4 at 1.1 s.
void decore_item_popup::StartingEffect() {
  const Design d;
  play_effect("Panel Entry.mp3");
  for (int c = 1; c <= categories(); ++c)
    buttons_[c]->runAction(
        Sequence::create(DelayTime::create(0.2f * float(c)), ScaleTo::create(0.3f, d.fx, d.fy), nullptr));
}

// Reads current_category_, so the caller sets that first. Item j starts growing at 0.25 * j s:
// item 3 is complete at 0.95 s, just inside the 1 s guard, while item 5 finishes at 1.45 s, after
// touches are accepted again.
void decore_item_popup::MainItemSelectAction() {
  const Design d;
  resetAllItem();
  close_->stopAllActions();
  close_->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.5f, 1.5f)));
  for (int j = 1; j <= kItems; ++j) {
    if (Sprite* it = item(current_category_, j))
      it->runAction(Sequence::create(DelayTime::create(0.25f * float(j)), ScaleTo::create(0.2f, d.fx, d.fy), nullptr));
  }
}

void decore_item_popup::resetAllItem() {
  for (int c = 1; c <= categories(); ++c) {
    for (int j = 1; j <= kItems; ++j) {
      // Stopping comes before scaling: a ScaleTo still running, or waiting behind its delay, would
      // otherwise bring the hidden node back.
      items_[c][j]->stopAllActions();
      items_[c][j]->setScale(0);
    }
    buttons_[c]->stopAllActions();
    buttons_[c]->setScale(0);
  }
}

void decore_item_popup::CloseButtonAction() {
  const Design d;
  play_effect("Panel Exit.mp3");
  resetAllItem();
  // Clearing the item lets touchBegan accept the same number again. current_category_ keeps its
  // value, but its items now have scale 0.
  current_item_ = 0;
  close_->stopAllActions();
  close_->runAction(EaseBackIn::create(ScaleTo::create(0.5f, 1.5f, 0.0f)));
  for (int c = 1; c <= categories(); ++c) {
    buttons_[c]->stopAllActions();
    buttons_[c]->setScale(0);
    buttons_[c]->runAction(
        Sequence::create(DelayTime::create(0.25f * float(c)), ScaleTo::create(0.2f, d.fx, d.fy), nullptr));
  }
}

void decore_item_popup::changeTextureItem(setting_panel* overlay) {
  const int c = current_category_;
  const int j = current_item_;
  Sprite* dressed = part(c);
  // Nothing is dressed when no picture was given through setPart or when no item is current (j is
  // 0).
  if (!dressed || j < 1 || j > kItems) return;
  dressed->setVisible(true);
  dressed->setTexture(numbered(config_.partPattern.c_str(), c, j));
  // A fixedBurstsCategory of 0 never matches, since part(c) has already ruled out c below 1.
  if (c == config_.fixedBurstsCategory) {
    bursts_[2]->resetSystem();
    bursts_[3]->resetSystem();
  } else {
    // The part's position is used directly for a child of the popup, so the part must share the
    // popup's coordinate space.
    bursts_[1]->setPosition(dressed->getPosition());
    bursts_[1]->resetSystem();
  }
  if (overlay) overlay->Particle1(dressed->getPosition(), 0.0f, false, 0);
  if (config_.chosenGlobal[c]) *config_.chosenGlobal[c] = j;
}

void decore_item_popup::touchBegan(Vec2 point, setting_panel* overlay) {
  if (busy()) return;
  const Design d;
  for (int c = 1; c <= categories(); ++c) {
    if (!buttons_[c]->getBoundingBox().containsPoint(point)) continue;
    play_effect("tap button.mp3");
    // Set before MainItemSelectAction, which picks the items to grow from this number.
    current_category_ = c;
    play_effect("Panel Exit.mp3");
    background_->runAction(DelayTime::create(kGuardSeconds));
    MainItemSelectAction();
    // Leaves only the loop, so the tests below still run for this touch; the items have just been
    // put at scale 0.
    break;
  }
  if (close_->getBoundingBox().containsPoint(point)) {
    play_effect("tap button.mp3");
    // The swap waits for the 0.4 s press to end. The callback holds this, so the object must
    // outlive the sequence.
    close_->runAction(Sequence::create(ScaleTo::create(0.2f, 1.4f * d.fx, 1.4f * d.fy),
                                       ScaleTo::create(0.2f, 1.5f * d.fx, 1.5f * d.fy),
                                       CallFunc::create([this] { CloseButtonAction(); }), nullptr));
    return;
  }
  // Opacity is the enabled flag here: at kDimmedDone a tap on the button does nothing.
  if (done_->getBoundingBox().containsPoint(point) && done_->getOpacity() == 255) {
    play_effect("tap button.mp3");
    done_->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f * d.fx, 0.9f * d.fy), ScaleTo::create(0.2f, d.fx, d.fy),
                                      CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
  }
  for (int j = 1; j <= kItems; ++j) {
    Sprite* it = item(current_category_, j);
    if (!it || j == current_item_ || !it->getBoundingBox().containsPoint(point)) continue;
    play_effect("tap button.mp3");
    current_item_ = j;
    chosen_[current_category_] = true;
    // chosen_ counts categories, not taps: with three categories, choices in 1, 1 and 2 leave Done
    // dim, and the first choice in 3 lights it.
    bool all = true;
    for (int c = 1; c <= categories(); ++c) all = all && chosen_[c];
    if (all && !done_lit_) {
      done_lit_ = true;
      done_->setOpacity(255);
    }
    // Runs after current_item_ is set, as the picture and the value handed over both come from it.
    changeTextureItem(overlay);
    it->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f * d.fx, 0.9f * d.fy), ScaleTo::create(0.2f, d.fx, d.fy),
                                   nullptr));
    // Returning to 0 at 4 makes choices 4, 8 and 12 speak.
    if (++praise_count_ == 4) {
      praise_count_ = 0;
      BridgeClass::Appriciation();
    }
    break;
  }
}
