#include "rooms/toilets/toliet_ladies_toilet.h"

#include "common/scene_frame.h"
#include "common/scene_helpers.h"

using namespace qb;

Scene* toliet_ladies_toilet::createScene() { return scene_frame::create_scene<toliet_ladies_toilet>(); }

bool toliet_ladies_toilet::init() {
  if (!Layer::init()) return false;
  add_sprite(this, "Toilet_sink_bg.png", Vec2(512, 384));
  scene_frame::start_frame(this);
  return true;
}

void toliet_ladies_toilet::KeyBackOn(float) { setKeypadEnabled(true); }
void toliet_ladies_toilet::viewScale(float) {}
