// popup_opening: how a popup opens. Over the room's picture (`background`) and the dimming picture
// (`dim`) the popup's panel layer starts at scale 0 and grows to 1 with a back-out easing, the
// "Panel Entry.ogg" clip playing alongside for 0.5 s. Each popup keeps its own files and places and
// passes them in a Config; it adds its panel pictures to the returned panel layer. The background's
// and the dim's points are design points mapped to the window, unless `design_points` is off (then
// they are window points, used as they are); the panel layer's place is always a design point. The
// two pictures keep scale 1. An empty background name adds no background; the dim is always added.
#pragma once

#include <string>

#include "qb/types.h"

namespace qb {
class Layer;
class Node;
class Sprite;
}  // namespace qb

class popup_opening {
 public:
  struct Config {
    std::string background;  // the room behind the popup ("" for none)
    qb::Vec2 backgroundAt{512, 384};
    std::string dim = "black_image.png";
    qb::Vec2 dimAt{513, 382};
    bool design_points = true;  // for the background and the dim
    qb::Vec2 panelAt{0, 0};     // the panel layer's position, a design point
    float growTime = 1.0f;
    std::string sound = "Panel Entry.ogg";
    float soundTime = 0.5f;
  };

  struct Opened {
    qb::Sprite* background = nullptr;
    qb::Sprite* dim = nullptr;
    qb::Layer* panel = nullptr;
  };

  // Adds the background, the dim and the panel layer to `popup` (in that order, each at z 0) and
  // starts the panel's growth with its sound.
  static Opened open(qb::Node* popup, const Config& config);
};
