/*
 * Runs a two-level chooser on two sliding layers, one with category buttons and one with option
 * thumbs, of which one comes in as the other leaves. A category tap sets current_, re-dresses the
 * shared thumbs and swaps the layers; an option tap then records its choice under current_; the
 * close button swaps back. Once every category has had an option tapped, finish can celebrate,
 * once per setUp. setUp has to run before the other calls, and the room passes in its touches as
 * world points.
 */
#include "common/decoration_panel.h"

#include "common/effects.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

constexpr int kEndless = -1;

// A sprite of the panel at its design point, moved by `shift`, at scale 1.
Sprite* addPanelSprite(Node* panel, const std::string& file, Vec2 at, Vec2 shift) {
  Sprite* s = add_sprite(panel, file, at, Placement().ownScale());
  // The shift is added after the design point has been mapped, so it is in the panel's own points
  // and is not scaled.
  s->setPosition(s->getPosition() + shift);
  return s;
}

// A missing node counts as not idle, so the tap checks skip it. A button still pulsing is not idle
// either and ignores further taps.
bool idle(const Node* node) { return node && node->getNumberOfRunningActions() == 0; }

// A bounding box is in the parent's space, so the world point is taken there first; this also
// keeps the test right while the panel is sliding.
bool holds(const Node* node, Vec2 world) {
  return node && node->getParent() &&
         node->getBoundingBox().containsPoint(node->getParent()->convertToNodeSpace(world));
}

}  // namespace

void decoration_panel::setUp(const Config& config, Node* room, Node* guard) {
  config_ = config;
  // Negative counts become 0 before the vectors are sized; with -1 they would be empty and the
  // write to chosen_[0] would fall outside.
  if (config_.categories < 0) config_.categories = 0;
  if (config_.options < 0) config_.options = 0;
  room_ = room;
  guard_ = guard;
  current_ = 0;
  complete_ = false;
  // Entry 0 stands for no category, hence the extra place. A firstChoice marks a thumb in advance
  // but leaves done_ false, so the child still has to tap an option in each category.
  chosen_.assign(size_t(config_.categories + 1), config_.firstChoice);
  chosen_[0] = 0;
  done_.assign(size_t(config_.categories + 1), false);
  categoryButtons_.clear();
  optionButtons_.clear();

  categoryPanel_ = Layer::create();
  if (room_) room_->addChild(categoryPanel_, config_.panelZ);
  categoryPanel_->setPosition(config_.away);
  categoryBack_ = addPanelSprite(categoryPanel_, config_.categoryBack, config_.categoryBackAt, config_.shift);
  for (int c = 1; c <= config_.categories; ++c) {
    const Vec2 at = size_t(c) <= config_.categoryAt.size() ? config_.categoryAt[size_t(c - 1)] : Vec2();
    categoryButtons_.push_back(
        addPanelSprite(categoryPanel_, numbered(config_.categoryPicture.c_str(), c), at, config_.shift));
  }

  optionPanel_ = Layer::create();
  if (room_) room_->addChild(optionPanel_, config_.panelZ);
  optionPanel_->setPosition(config_.away);
  optionBack_ = addPanelSprite(optionPanel_, config_.optionBack, config_.optionBackAt, config_.shift);
  optionBack_->setScaleX(config_.optionBackScaleX);
  for (int n = 1; n <= config_.options; ++n) {
    const Vec2 at = size_t(n) <= config_.optionAt.size() ? config_.optionAt[size_t(n - 1)] : Vec2();
    optionButtons_.push_back(
        addPanelSprite(optionPanel_, optionFile(config_.firstOptionsCategory, n), at, config_.shift));
  }
  close_ = addPanelSprite(optionPanel_, config_.closePicture, config_.closeAt, config_.shift);
}

void decoration_panel::bringIn(Node* panel, float delay) {
  if (!panel) return;
  // The name is copied into the callback, which therefore does not depend on this object when the
  // delay is over.
  const std::string sound = config_.entrySound;
  panel->runAction(Sequence::create(DelayTime::create(delay),
                                    Spawn::create(EaseBackOut::create(MoveTo::create(config_.moveTime, Vec2::ZERO)),
                                                  CallFunc::create([sound] { play_effect(sound); }), nullptr),
                                    nullptr));
}

void decoration_panel::sendAway(Node* panel, float delay) {
  if (!panel) return;
  panel->runAction(Sequence::create(DelayTime::create(delay),
                                    EaseBackIn::create(MoveTo::create(config_.moveTime, config_.away)), nullptr));
}

// The incoming panel waits until the other is gone. With a delay of 0.2 and a moveTime of 0.5, one
// leaves from 0.2 to 0.7 s and the other arrives from 0.7 to 1.2 s.
void decoration_panel::bringCategories(float delay) {
  sendAway(optionPanel_, delay);
  bringIn(categoryPanel_, delay + config_.moveTime);
}

void decoration_panel::bringOptions(float delay) {
  sendAway(categoryPanel_, delay);
  bringIn(optionPanel_, delay + config_.moveTime);
}

void decoration_panel::pulse(Node* node, int times) { Jelly_effect(node, 0, times, config_.pulseHalf); }

bool decoration_panel::guardBusy() const { return guard_ && guard_->getNumberOfRunningActions() > 0; }

void decoration_panel::startGuard() {
  if (guard_) guard_->runAction(DelayTime::create(config_.guardSeconds));
}

// Stopping a pulse can leave a thumb at an in-between size, so the scale is put back to 1. It also
// makes the marked thumb idle, and so tappable, again.
void decoration_panel::resetThumbs() {
  for (Sprite* thumb : optionButtons_) {
    thumb->stopAllActions();
    thumb->setScale(1.0f);
  }
}

int decoration_panel::tapCategory(Vec2 world) {
  if (guardBusy()) return 0;
  for (int c = 1; c <= config_.categories; ++c) {
    Sprite* button = categoryButton(c);
    if (!idle(button) || !holds(button, world)) continue;
    play_effect(config_.clickSound);
    startGuard();
    current_ = c;
    resetThumbs();
    // With no choice yet, chosen gives 0 and optionButton(0) is null, so nothing is marked.
    if (Sprite* mark = optionButton(chosen(c))) pulse(mark, kEndless);
    pulse(button, 1);
    bringOptions(config_.swapDelay);
    // One set of thumbs serves all categories; only their pictures are exchanged, before the
    // option panel starts to come in.
    for (int n = 1; n <= config_.options; ++n) optionButton(n)->setTexture(optionFile(c, n));
    return c;
  }
  return 0;
}

// The thumb already chosen is pulsing and so not idle: tapping it again returns 0 and keeps the
// choice. Before any category tap current_ is 0, and the choice goes to the unused entry without
// marking anything done.
int decoration_panel::tapOption(Vec2 world) {
  for (int n = 1; n <= config_.options; ++n) {
    Sprite* thumb = optionButton(n);
    if (!idle(thumb) || !holds(thumb, world)) continue;
    play_effect(config_.clickSound);
    resetThumbs();
    chosen_[size_t(current_)] = n;
    if (current_ > 0) done_[size_t(current_)] = true;
    pulse(thumb, kEndless);
    return n;
  }
  return 0;
}

bool decoration_panel::tapClose(Vec2 world) {
  if (!idle(close_) || !holds(close_, world)) return false;
  // Tested after the hit, and only on request; otherwise just the button's own pulse holds off a
  // second tap.
  if (config_.closeUsesGuard && guardBusy()) return false;
  play_effect(config_.clickSound);
  if (config_.closeUsesGuard) startGuard();
  pulse(close_, 1);
  bringCategories(config_.swapDelay);
  return true;
}

bool decoration_panel::finish() {
  // complete_ lets this succeed only once, so the caller may try it after every tap.
  if (complete_ || !allDone()) return false;
  complete_ = true;
  if (room_) {
    starsBurst_ = ParticleSystem::create(config_.stars);
    starsBurst_->setPosition(config_.starsAt);
    room_->addChild(starsBurst_, config_.starsZ);
  }
  play_effect(config_.endSound);
  return true;
}

int decoration_panel::chosen(int category) const {
  return category >= 1 && category <= config_.categories ? chosen_[size_t(category)] : 0;
}

bool decoration_panel::done(int category) const {
  return category >= 1 && category <= config_.categories && done_[size_t(category)];
}

bool decoration_panel::allDone() const {
  for (int c = 1; c <= config_.categories; ++c)
    if (!done_[size_t(c)]) return false;
  // Without categories the loop finds nothing undone; this keeps an empty panel from counting as
  // complete.
  return config_.categories > 0;
}

Sprite* decoration_panel::categoryButton(int c) const {
  return c >= 1 && size_t(c) <= categoryButtons_.size() ? categoryButtons_[size_t(c - 1)] : nullptr;
}

Sprite* decoration_panel::optionButton(int n) const {
  return n >= 1 && size_t(n) <= optionButtons_.size() ? optionButtons_[size_t(n - 1)] : nullptr;
}

std::string decoration_panel::optionFile(int category, int option) const {
  return numbered(config_.optionPicture.c_str(), category, option);
}
