#include "rooms/garden/ground_water_pipe_puzzle.h"

#include "qb/director.h"

void ground_water_pipe_puzzle::ChangeScene(float) { qb::Director::getInstance()->popScene(); }
