/*
 * Carries a tap on a map's spot through to the faded-in room, and the back key to the picker. The
 * room's number travels from tap_spot to open_room in the global whichLevel. Input stays off in
 * between, so a map that got a number must call open_room later.
 */
#include "shell/world_map.h"

#include "common/globals.h"
#include "common/scene_helpers.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/layer.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "shell/LevelSelection.h"
#include "shell/room_numbers.h"

using namespace qb;

namespace world_map {

int tap_spot(Sprite* const spots[], int count, Vec2 p, ParticleSystem* burst) {
  for (int n = 1; n <= count; ++n) {
    Sprite* spot = spots[n];
    // A spot already tapped is passed over, so one lying under it can still take the tap.
    if (spot->getTag() == kTappedTag || !spot->getBoundingBox().containsPoint(p)) continue;
    whichLevel = n;
    spot->setTag(kTappedTag);
    burst->setPosition(spot->getPosition());
    burst->resetSystem();
    play_effect("tool_particle.ogg");
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    return n;
  }
  return 0;
}

void open_room(int world) {
  Director* director = Director::getInstance();
  director->getEventDispatcher()->setEnabled(true);
  AudioEngine::getInstance()->stopAllEffects();
  _whichLevel = whichLevel;
  Scene* room = createRoomScene(world, _whichLevel);
  // Input is back on by now, so a missing room leaves the map usable.
  if (!room) return;
  director->replaceScene(TransitionFade::create(1.0f, room));
}

void back_to_picker(Layer* map, KeyCode key) {
  if (key != KeyCode::KEY_BACK) return;
  Director* director = Director::getInstance();
  AudioEngine::getInstance()->stopAllEffects();
  director->getEventDispatcher()->setEnabled(false);  // the fade switches input on when it ends
  map->setKeypadEnabled(false);
  director->replaceScene(TransitionFade::create(0.5f, LevelSelection::createScene()));
}

}  // namespace world_map
