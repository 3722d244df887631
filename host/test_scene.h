// The runner's own small test scene, used when no game is linked and by the runner's tests: a box
// that counts taps, a corner that pushes a popup scene, and a back key that pops it.
#pragma once

namespace qb {
class Scene;
}

namespace qb::host {

Scene* createRunnerTestScene();

}  // namespace qb::host
