// gitar_crack_popup: the guitar's crack repair popup of the music room. Only its close is here so
// far. ChangeScene pops the running scene so that the scene beneath resumes; it is static and reads
// no object, so other popups (the laboratory's bottle jigsaw) schedule it on themselves as their own
// close: layer->scheduleOnce(gitar_crack_popup::ChangeScene, 2.0f, "ChangeScene"). With a single
// scene left on the stack the engine refuses the pop and nothing happens.
#pragma once

#include "qb/layer.h"

class gitar_crack_popup : public qb::Layer {
 public:
  static void ChangeScene(float dt = 0);
};
