// The rooms by the numbers the maps and the level-complete popup share: in world 1 (school) 1
// classroom ... 11 school bus, in world 2 (Christmas) 1 bus ... 6 library.
#pragma once

#include "qb/fwd.h"

// How many rooms world `map` has (0 for a world that does not exist).
int roomCount(int map);
// A new scene of room `number` of world `map`; null when there is no such room.
qb::Scene* createRoomScene(int map, int number);
