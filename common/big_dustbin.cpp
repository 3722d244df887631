/*
 * Adds a front and a counter to a bin sprite and fills in drop values, in fixed points not
 * multiplied by the design factors.
 */
#include "common/big_dustbin.h"

#include "qb/label.h"
#include "qb/sprite.h"

using namespace qb;

namespace big_dustbin {

Dressed dress(Sprite* bin, const std::string& count) {
  Dressed out;
  out.front = Sprite::create("CR_dustbinFront.png");
  out.front->setPosition(110, 241);
  bin->addChild(out.front, -1);
  out.counter = Label::createWithTTF(count, "cars.ttf", 80);
  out.counter->setTextColor(Color4B::BLACK);
  out.counter->setPosition(106, 164);
  bin->addChild(out.counter, 30);
  return out;
}

// A value the room sets in one of these fields lasts only if written after this call.
void landing(dustbin_phase::Config& config) {
  config.dropPoint = Vec2(106, 265);
  config.binZ = -1;
  config.landX = 40;
  config.landXSpan = 131;
  config.landY = 150;
  config.landYSpan = 56;
  config.jumpTime = 0.3f;
  config.jumpHeight = 20;
  config.spin = 180;
}

}  // namespace big_dustbin
