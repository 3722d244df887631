#include "rooms/toilets/toilet_sink_repairing.h"

#include "common/scene_frame.h"
#include "common/scene_helpers.h"

using namespace qb;

Scene* toilet_sink_repairing::createScene() { return scene_frame::create_scene<toilet_sink_repairing>(); }

bool toilet_sink_repairing::init() {
  if (!Layer::init()) return false;
  add_sprite(this, "Toilet_sink_bg.png", Vec2(512, 384));
  scene_frame::start_frame(this);
  return true;
}

void toilet_sink_repairing::KeyBackOn(float) { setKeypadEnabled(true); }
void toilet_sink_repairing::viewScale(float) {}
