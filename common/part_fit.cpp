/*
 * Carries a dragged part from can_take through follow to fits, then fit or miss, with all state
 * held on the nodes: position, visibility and the gap's tag.
 */
#include "common/part_fit.h"

#include "common/fixed_jigsaw.h"
#include "qb/node.h"

using namespace qb;

namespace part_fit {

bool can_take(const Node* part, const Vec2& point) {
  return part && part->isVisible() && part->getNumberOfRunningActions() == 0 &&
         part->getBoundingBox().containsPoint(point);
}

void follow(Node* part, const Vec2& point, const Vec2& lift) {
  if (part) part->setPosition(point + lift);
}

bool fits(const Node* part, const Node* gap, float w, float h) {
  // The null tests come first because the tag is read from the gap; a missing node simply never
  // fits.
  return part && gap && gap->getTag() != kFittedTag && fixed_jigsaw::fits(part, gap, w, h);
}

void fit(Node* part, Node* gap) {
  if (part) part->setVisible(false);
  if (gap) {
    gap->setVisible(true);
    gap->setTag(kFittedTag);
  }
}

void miss(Node* part, const Vec2& home) {
  if (part) part->setPosition(home);
}

}  // namespace part_fit
