/*
 * Supplies the steps of a paper-craft stage: building progress bars, moving a carried sprite
 * between its source, its target and home, and aiming the hint hand. Apart from open_stage(),
 * which sets shared flags, the functions work on the nodes passed in, through the colours, tags,
 * visibility and running actions that the stage tests.
 */
#include "christmas/tree_making/paper_craft.h"

#include "app/Promova.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/sprite.h"

using namespace qb;

namespace paper_craft {

ProgressTimer* timer(Node* parent, const std::string& file, ProgressTimer::Type type, Vec2 at, int z) {
  ProgressTimer* t = ProgressTimer::create(Sprite::create(file));
  t->setType(type);
  t->setPosition(at);
  if (parent) parent->addChild(t, z);
  return t;
}

// Starts empty; the midpoint's y of 1 makes the top the end that stays put.
ProgressTimer* bar(Node* parent, const std::string& file, Vec2 at, int z, Vec2 rate) {
  ProgressTimer* t = timer(parent, file, ProgressTimer::Type::BAR, at, z);
  t->setMidpoint(Vec2(0, 1));
  t->setBarChangeRate(rate);
  t->setPercentage(0);
  return t;
}

// Node 1 is done after 0.25 + 0.15 = 0.4 s and node 7 after 1.3 s, so they finish one by one.
void grow_in(Node* node, int k) {
  node->runAction(Sequence::create(DelayTime::create(0.25), ScaleTo::create(0.15 * k, 1.0f), nullptr));
}

// One sequence holds all three steps, so the callback runs only once the item is home and hidden.
void glide_home(Node* item, Vec2 home, const std::function<void()>& then) {
  item->runAction(Sequence::create(MoveTo::create(kGlide, home), Hide::create(), CallFunc::create(then), nullptr));
}

bool is_white(const Node* node) { return node->getColor() == Color3B::WHITE; }

void open_stage(Node* layer, setting_panel*& overlay) {
  isTreeMakingOpen = true;
  scene_frame::OverlayConfig config;
  config.how_open = 1;
  config.overlay_z = 1000;
  scene_frame::attach_overlay(layer, config, overlay);
  Promova::hideBannerAds();
  isBannerHide = true;
}

void take(Sprite* item, Node* source, Vec2 at, const std::string& picture) {
  source->setVisible(false);
  item->setPosition(at);
  item->setVisible(true);
  item->setTexture(picture);
}

void hang(Sprite* item, Sprite* outline, Hand_Indication* hand, const std::string& picture) {
  item->setPosition(Hand_Indication::kParking);
  outline->setTag(1);
  // A blink stopped midway can leave the outline hidden, hence the setVisible(true) that follows.
  outline->stopAllActions();
  outline->setVisible(true);
  if (hand) hand->Particle(outline->getPosition(), 0, false);
  outline->setTexture(picture);
}

void tool_hint(Hand_Indication* hand, Node* scissors_button, Node* glue_button) {
  if (!hand) return;
  for (Node* button : {scissors_button, glue_button})
    if (is_white(button)) hand->Tap_Effect(button->getPosition(), 90, 0.2f, 0.7f, -1, 10, 0);
}

void decoration_hint(Hand_Indication* hand, Sprite* const outlines[], Sprite* const thumbs[], int count) {
  if (!hand) return;
  for (int k = 1; k <= count; ++k) {
    // Tag -1 means not yet hung; the lowest such number gets the hint.
    if (outlines[k]->getTag() != -1) continue;
    hand->Tap_Effect(thumbs[k]->getPosition(), 90, 0.2f, 0.5f, -1, 10, 0);
    return;
  }
}

void send_back(Node* item, Node* outline, Node* thumb, const std::function<void()>& then) {
  outline->stopAllActions();
  outline->setVisible(false);
  glide_home(item, thumb->getPosition(), [thumb, then] {
    thumb->setVisible(true);
    then();
  });
}

}  // namespace paper_craft
