/*
 * Computes the axis-aligned box around a transformed rectangle. All four corners are needed
 * because rotation can make any of them extreme: a 4 by 2 box at the origin, turned a quarter
 * counterclockwise, becomes Rect(-2, 0, 2, 4).
 */
#include "qb/types.h"

#include <algorithm>

namespace qb {

Rect transformRect(const Rect& r, const Affine& t) {
  const Vec2 corners[4] = {t.apply({r.getMinX(), r.getMinY()}), t.apply({r.getMaxX(), r.getMinY()}),
                           t.apply({r.getMinX(), r.getMaxY()}), t.apply({r.getMaxX(), r.getMaxY()})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace qb
