/*
 * Turns a world number and a room number into a newly built scene. Each table holds the rooms'
 * createScene functions at the index of the room's number, so moving a row renumbers its room for
 * each caller. The counts come from the table sizes and are the bounds createRoomScene checks
 * before it indexes.
 */
#include "shell/room_numbers.h"

#include "christmas/bus/Christmas_BusCleanView.h"
#include "christmas/classroom/ChristmasClassRoom.h"
#include "christmas/garden/Christmas_GardenView.h"
#include "christmas/library/ChristmasLibraryView.h"
#include "christmas/science_lab/ChristmasScienceView.h"
#include "christmas/tree_making/TreeMakingSelection.h"
#include "rooms/art_craft/art_craft_cleaning.h"
#include "rooms/bus/bus_cleanview.h"
#include "rooms/canteen/canteen_cleaning.h"
#include "rooms/classroom/classroom_cleaning.h"
#include "rooms/garden/ground_garden_cleaning.h"
#include "rooms/ground/ground_cleaning.h"
#include "rooms/laboratory/Laboratory_cleaning.h"
#include "rooms/library/Library_cleaning.h"
#include "rooms/locker_room/locker_cleaning_room.h"
#include "rooms/music_room/music_room_clean.h"
#include "rooms/toilets/toilet_cleaning.h"

namespace {

using SceneMaker = qb::Scene* (*)();
// Entry 0 unused: rooms count from 1.
const SceneMaker kSchoolRooms[] = {
    nullptr,
    classroom_cleaning::createScene,
    Laboratory_cleaning::createScene,
    Library_cleaning::createScene,
    music_room_clean::createScene,
    locker_cleaning_room::createScene,
    canteen_cleaning::createScene,
    art_craft_cleaning::createScene,
    toilet_cleaning::createScene,
    ground_cleaning::createScene,
    ground_garden_cleaning::createScene,
    bus_cleanview::createScene,
};
const SceneMaker kChristmasRooms[] = {
    nullptr,
    Christmas_BusCleanView::createScene,
    Christmas_GardenView::createScene,
    ChristmasClassRoom::createScene,
    ChristmasScienceView::createScene,
    TreeMakingSelection::createScene,
    ChristmasLibraryView::createScene,
};
// The table has twelve entries and the null one is taken off; a room added at the end raises the
// count by itself.
constexpr int kSchoolCount = int(sizeof(kSchoolRooms) / sizeof(kSchoolRooms[0])) - 1;        // 11
constexpr int kChristmasCount = int(sizeof(kChristmasRooms) / sizeof(kChristmasRooms[0])) - 1;  // 6

}  // namespace

int roomCount(int map) { return map == 1 ? kSchoolCount : map == 2 ? kChristmasCount : 0; }

qb::Scene* createRoomScene(int map, int number) {
  // For a map other than 1 or 2 roomCount gives 0, so each number fails here and the choice below
  // sees just those two. Refusing 0 also keeps the null entry from being called.
  if (number < 1 || number > roomCount(map)) return nullptr;
  return (map == 1 ? kSchoolRooms : kChristmasRooms)[number]();
}
