/*
 * Stateless helpers for dragging jigsaw pieces onto fixed slots. The caller stores the pick point
 * and z that grab fills in, and hands them to snap_back when fits fails; otherwise place swaps the
 * piece for its slot.
 */
#include "common/fixed_jigsaw.h"

#include "common/effects.h"
#include "common/jigsaw.h"
#include "qb/actions.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

namespace fixed_jigsaw {

// Numbers start at 1, so the array needs n + 1 entries and entry 0 is not read. With pieces 2 and
// 5 under the point, Lowest returns 2 and the other order 5.
int pick(Sprite* const pieces[], int n, const Vec2& point, PickOrder order) {
  int found = 0;
  for (int i = 1; i <= n; ++i) {
    const Sprite* p = pieces[i];
    if (!p || p->getOpacity() != 255 || !p->getBoundingBox().containsPoint(point)) continue;
    if (order == PickOrder::Lowest) return i;
    found = i;
  }
  return found;
}

void grab(Node* piece, Vec2& pickPoint, int& savedZ, int heldZ) {
  if (!piece) return;
  pickPoint = piece->getPosition();
  savedZ = piece->getLocalZOrder();
  piece->setLocalZOrder(heldZ);
}

void drag(Node* piece, const Vec2& point, const Vec2& lift) {
  if (piece) piece->setPosition(point + lift);
}

bool fits(const Node* piece, const Node* slot, float w, float h) {
  return piece && slot && jigsaw::boxesMeet(piece, slot, w, h);
}

void snap_back(Node* piece, const Vec2& pickPoint, int savedZ) {
  if (!piece) return;
  piece->setPosition(pickPoint);
  piece->setLocalZOrder(savedZ);
}

void place(Node* piece, Node* slot, float growSeconds, float sx, float sy) {
  if (piece) piece->setScale(0);
  if (!slot) return;
  slot->setVisible(true);
  // Without a grow time the slot keeps its present scale, and sx and sy are not used.
  if (growSeconds > 0) {
    slot->setScale(0);
    slot->runAction(ScaleTo::create(growSeconds, sx, sy));
  }
}

bool coin() { return (Random::randU32() & 1u) != 0; }

void finish(Node* const hide[], int n, Node* mended, float sx, float sy) {
  // The 0.1 s wait equals the one at the start of Finished_Pulse, so the nodes disappear as the
  // pulse begins.
  for (int i = 1; i <= n; ++i)
    if (hide[i]) hide[i]->runAction(Sequence::create(DelayTime::create(0.1), Hide::create(), nullptr));
  Finished_Pulse(mended, sx, sy);
}

}  // namespace fixed_jigsaw
