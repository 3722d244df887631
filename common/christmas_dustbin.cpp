/*
 * Builds a dustbin as one sprite that carries its front and its counter as children, and
 * separately fills in the numbers by which pieces are carried, dropped and counted.
 */
#include "common/christmas_dustbin.h"

#include "common/design.h"
#include "common/scene_helpers.h"
#include "qb/label.h"
#include "qb/sprite.h"

using namespace qb;

namespace christmas_dustbin {

Bin add(Node* room, Vec2 at, const std::string& count, const Look& look) {
  Bin out;
  out.bin = add_sprite(room, "Chrm_CR_Dustbenn.png", at, Placement().atZ(2));
  const Size size = out.bin->getContentSize();
  out.front = Sprite::create("Chrm_CR_DustbennFront.png");
  out.front->setPosition(size.width / 2, size.height / 2);
  out.bin->addChild(out.front, look.frontZ);
  out.counter = Label::createWithTTF(count, "cars.ttf", 40);
  if (look.tintedCounter)
    out.counter->setColor(Color3B::BLACK);
  else
    out.counter->setTextColor(Color4B::BLACK);
  // The counter sits 30 left of and 10 below the bin's middle, in the bin's own points, and is
  // scaled along with it.
  out.counter->setPosition(size.width / 2 - 30, size.height / 2 - 10);
  out.bin->addChild(out.counter, 30);
  return out;
}

// Only the drag offset and the label scales are multiplied by the design factors here; the points
// and spans are passed as plain numbers. The landing range is x 45 to 116 and y 68 to 141.
dustbin_phase::Config rules() {
  const Design d;
  dustbin_phase::Config c;
  c.dragOffset = Vec2(0, 60 * d.fy);
  c.heldZ = 10;
  c.dropPoint = Vec2(73, 185);
  c.binZ = 3;
  c.landX = 45;
  c.landXSpan = 71;
  c.landY = 68;
  c.landYSpan = 73;
  c.jumpTime = 0.2f;
  c.landScale = 0.5f;
  c.landRises = true;
  c.landRise = Vec2(73, 254);
  c.landRiseTime = 0.2f;
  c.landRiseZ = 1;
  c.spin = 720;
  c.labelPulseScale = 1.2f * d.fx;
  c.labelPulseScaleY = 1.2f * d.fy;
  c.labelPulseUp = 0.5f;
  c.labelPulseBack = 0.1f;
  c.labelRestScale = d.fx;
  c.labelRestScaleY = d.fy;
  c.missTime = 0.2f;
  c.missZ = 1;
  return c;
}

}  // namespace christmas_dustbin
