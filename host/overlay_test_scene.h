// A test scene for the level-complete flows: the overlay and tutorial hand over an empty layer; the
// first touch ends the "level" by calling the overlay's levelComplete_Setting(). Scripts open it
// with `# start: OverlayTestScene` after setting the world and room they need.
#pragma once

namespace qb::host {

// Registers the scene with the scene catalog under "OverlayTestScene".
void registerOverlayTestScene();

}  // namespace qb::host
