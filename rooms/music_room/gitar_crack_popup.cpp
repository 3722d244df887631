#include "rooms/music_room/gitar_crack_popup.h"

#include "qb/director.h"

void gitar_crack_popup::ChangeScene(float) { qb::Director::getInstance()->popScene(); }
