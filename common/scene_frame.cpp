/*
 * Holds the parts of the scene frame that need no template: the squeeze, the overlay and hand, the
 * hint skeleton and the ancestor test behind release_globals. The overlay and hand are written
 * straight into the caller's pointers, and the layout passes through the global how_open.
 */
#include "common/scene_frame.h"

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/setting_panel.h"
#include "qb/skeleton.h"

using namespace qb;

namespace scene_frame {

void squeeze(Node* layer) {
  // Sets the x scale outright instead of multiplying it, so a second call changes nothing but an x
  // scale set earlier is lost.
  if (isIphon5) layer->setScaleX(kSqueeze);
}

namespace {

void attachHand(Node* layer, const OverlayConfig& config, Hand_Indication*& hand) {
  hand = Hand_Indication::create();
  if (hand) layer->addChild(hand, config.hand_z);
}

void attachPanel(Node* layer, const OverlayConfig& config, setting_panel*& overlay) {
  // how_open is global, so kKeepLayout leaves whatever value was last written to it, perhaps by
  // another scene.
  if (config.how_open != OverlayConfig::kKeepLayout) how_open = config.how_open;
  overlay = setting_panel::create();
  if (overlay) layer->addChild(overlay, config.overlay_z);
}

}  // namespace

void attach_overlay(Node* layer, const OverlayConfig& config, setting_panel*& overlay, Hand_Indication*& hand) {
  if (config.hand_first) {
    attachHand(layer, config, hand);
    attachPanel(layer, config, overlay);
  } else {
    attachPanel(layer, config, overlay);
    attachHand(layer, config, hand);
  }
}

void attach_overlay(Node* layer, const OverlayConfig& config, setting_panel*& overlay) {
  attachPanel(layer, config, overlay);
}

SkeletonAnimation* add_hint_skeleton(Node* layer, int z) {
  const Design d;
  SkeletonAnimation* hint = SkeletonAnimation::createWithJsonFile("Hand_Indicat.json", "Hand_Indicat.atlas", 1.0f);
  hint->setScale(0.25f * d.fx, 0.25f * d.fy);
  hint->setVisible(false);
  layer->addChild(hint, z);
  return hint;
}

bool belongs_to(const Node* node, const Node* owner) {
  if (!node || !owner) return false;
  // Climbs from the node through its parents and starts with the node itself, so an owner belongs
  // to itself. Each step reads the node, so a global tested this way must still point at a live
  // one.
  for (const Node* n = node; n; n = n->getParent())
    if (n == owner) return true;
  return false;
}

}  // namespace scene_frame
