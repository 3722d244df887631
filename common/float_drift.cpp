/*
 * Builds the bob as one endlessly repeated action sequence and keeps no state of its own: the
 * action's tag is the only link by which a later call finds the drift to end it or ask after it.
 */
#include "common/float_drift.h"

#include "common/design.h"
#include "qb/actions.h"
#include "qb/node.h"
#include "qb/random.h"

using namespace qb;

namespace float_drift {

Action* start(Node* node, Vec2 home) {
  if (!node) return nullptr;
  const Design d;
  float seconds[4];
  float units[4];
  for (float& t : seconds) t = float(Random::randInt(1, 2));
  for (float& u : units) u = float(Random::randInt(5, 10));
  // The way out and the way back are drawn separately, so 8 right and 6 left leave the node 2
  // units off; the closing MoveTo takes that away before it can add up over the cycles.
  Action* drift = RepeatForever::create(Sequence::create(
      MoveBy::create(seconds[0], Vec2(units[0] * d.fx, 0)), MoveBy::create(seconds[1], Vec2(0, units[1] * d.fy)),
      MoveBy::create(seconds[2], Vec2(-units[2] * d.fx, 0)), MoveBy::create(seconds[3], Vec2(0, -units[3] * d.fy)),
      MoveTo::create(0.5, home), nullptr));
  drift->setTag(kTag);
  node->runAction(drift);
  return drift;
}

void stop(Node* node) {
  if (node) node->stopAllActionsByTag(kTag);
}

bool drifting(const Node* node) { return node && node->getActionByTag(kTag) != nullptr; }

}  // namespace float_drift
