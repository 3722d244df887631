// ground_water_pipe_puzzle: the pipe jigsaw at the end of the garden's pond chain. Only its close is
// here so far. ChangeScene pops the running scene so that the scene beneath resumes; it is static
// and reads no object, so the toilets' pipe jigsaw schedules it on itself as its own close:
// layer->scheduleOnce(ground_water_pipe_puzzle::ChangeScene, 2.0f, "ChangeScene"). With a single
// scene left on the stack the engine refuses the pop and nothing happens.
#pragma once

#include "qb/layer.h"

class ground_water_pipe_puzzle : public qb::Layer {
 public:
  static void ChangeScene(float dt = 0);
};
