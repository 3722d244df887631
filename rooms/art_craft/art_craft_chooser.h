// art_craft_chooser: what the art room's two choosers (the drawings and the origami models) share.
// `build` lays the panel and five blue frames, each holding its picture at its centre; `pick` takes
// the first tap on an idle frame (only until one is picked for good): the tap sound, the frame turns
// pink with a particle on the hand (none without one) and pulses, and `then` runs when the pulse ends.
#pragma once

#include <functional>

#include "qb/types.h"

class Hand_Indication;

namespace qb {
class Layer;
class Sprite;
}  // namespace qb

namespace art_craft_chooser {

constexpr int kFrames = 5;

// The panel ("paint_popup_panal.png" at `panelAt`, as given) and frames 1..kFrames (at their design
// places), picture n named by `pictureFile` with n. Returns the panel.
qb::Sprite* build(qb::Layer* panel_layer, qb::Vec2 panelAt, qb::Sprite* frames[], qb::Sprite* pictures[],
                  const char* pictureFile);

// The frame under `inPanel` (panel-layer space) that takes the tap, 0 for none; `picked` is set.
int pick(qb::Sprite* const frames[], qb::Vec2 inPanel, bool& picked, Hand_Indication* hand,
         const std::function<void()>& then);

}  // namespace art_craft_chooser
