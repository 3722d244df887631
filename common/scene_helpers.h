// scene_helpers: the sprite, sound and file-name helpers every scene class uses.
// - add_sprite: a sprite from `file` placed on the design grid (common/design.h) with a named
//   placement instead of positional arguments: the design point is mapped to the window and the
//   placement's scale is multiplied by the design factors (fx across, fy up), unless the placement
//   says the point is already a window point or the sprite keeps its own scale. A null parent
//   leaves the sprite unattached (the caller adds it). A missing picture gives the engine's
//   placeholder, never a null sprite.
// - numbered: a printf-style name with one number ("CR_Dirt_%d.png", 3 -> "CR_Dirt_3.png"), or
//   with two ("Item%d_%d.png", 2, 5 -> "Item2_5.png"); a result of any length is kept whole.
// - play_effect: one sound effect with the game's defaults (no loop, pitch 1, pan 0, gain 1);
//   returns the clip's id (0 when sound is off or the file is missing, as the engine reports).
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/types.h"

// Where and how a sprite sits. Build it by name: Placement().atZ(3).scaled(0.6f).
struct Place {
  int z = 0;
  float scale_x = 1, scale_y = 1;  // times the design factors, unless `design_scale` is off
  bool design_scale = true;        // off: the sprite's scale is scale_x, scale_y as given
  bool design_point = true;        // off: the position is a window point, used as it is

  Place& atZ(int value) {
    z = value;
    return *this;
  }
  Place& scaled(float s) {
    scale_x = scale_y = s;
    return *this;
  }
  Place& scaled(float sx, float sy) {
    scale_x = sx;
    scale_y = sy;
    return *this;
  }
  // The sprite keeps scale 1 (or the scale given) whatever the design factors.
  Place& ownScale() {
    design_scale = false;
    return *this;
  }
  // The position is already in window points; the scale is left at 1 (or the scale given).
  Place& windowPoint() {
    design_point = false;
    design_scale = false;
    return *this;
  }
};

// The same struct under a name that does not meet the engine's Place action where a file says
// `using namespace qb`: write Placement().atZ(3) there.
using Placement = Place;

// A sprite of `file` at design point `at` (see Place), added to `parent` at the placement's z.
qb::Sprite* add_sprite(qb::Node* parent, const std::string& file, qb::Vec2 at, const Place& place = Place());

// `format` with its one %d (or other int conversion) filled with n.
std::string numbered(const char* format, int n);
// `format` with its two %d filled with a, then b.
std::string numbered(const char* format, int a, int b);

// Plays `file` once with the game's defaults.
unsigned play_effect(const std::string& file);
