/*
 * Builds a new two-picture animation and action on each call, so separate runs never share an
 * action or its progress.
 */
#include "common/screw_driver_animation.h"

#include "qb/animation.h"
#include "qb/sprite.h"

using namespace qb;

namespace screwdriver {

Animate* turn(const std::string& first, const std::string& second) {
  return Animate::create(Animation::create({first, second}, kFrameSeconds, kTurns));
}

void run(Sprite* driver, const std::string& first, const std::string& second) {
  if (driver) driver->runAction(turn(first, second));
}

}  // namespace screwdriver
