/*
 * Applies the jigsaw rules to arrays and state that the popup owns. A touch runs through began,
 * any number of moved calls and ended, which leads to place on a match and to fly_home on a miss.
 * The steps share the popup's variables through the pointers in Queue, while the waiting order
 * lives in the thumbs' tags. A placed thumb is marked by opacity 0 alone, and both the pick and
 * the release rely on that.
 */
#include "common/jigsaw.h"

#include <cstdio>
#include <utility>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/log.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

namespace jigsaw {

void generate_random(int n, int* order, int* pool, int capacity) {
  if (n > capacity) {
    logOnce("jigsaw.capacity", "generate_random: %d pieces cut to the queue's %d", n, capacity);
    n = capacity;
  }
  if (n < 1 || !order || !pool) return;
  Random::csrand(static_cast<unsigned>(Random::timeSeconds()));
  for (int i = 0; i < n; ++i) pool[i] = i;
  for (int j = 0; j < n - 1; ++j) {
    const int m = n - j;
    const int r = Random::crand();
    // Scales the draw to an offset of 0..m-1, so k stays within j..n-1. With n = 4 and j = 0 the
    // divisor is 536870911 + 1, and the largest draw, 2147483647, gives 3; without the + 1 it
    // would give 4, one past the end.
    const int k = j + r / (2147483647 / m + 1);
    std::swap(pool[j], pool[k]);
  }
  for (int i = 0; i < n; ++i) {
    order[i] = pool[i] + 1;
    std::printf("%d,,,%d\n", i, order[i]);
  }
}

namespace {

bool pickable(const Sprite* t, PickOpacity rule) {
  const bool opaque = rule == PickOpacity::Full ? t->getOpacity() == 255 : t->getOpacity() != 0;
  // A thumb still flying home or growing in is refused, since began would otherwise keep a point
  // on its way as its home.
  return opaque && t->getNumberOfRunningActions() == 0;
}

}  // namespace

int pick(Sprite* const thumbs[], int n, const Vec2& point, PickOpacity rule) {
  for (int i = 1; i <= n; ++i) {
    const Sprite* t = thumbs[i];
    if (t && t->getBoundingBox().containsPoint(point) && pickable(t, rule)) return i;
  }
  return 0;
}

int pickByBox(Sprite* const thumbs[], int n, const Rect& probe, PickOpacity rule) {
  for (int i = 1; i <= n; ++i) {
    const Sprite* t = thumbs[i];
    if (t && t->getBoundingBox().intersectsRect(probe) && pickable(t, rule)) return i;
  }
  return 0;
}

void drag(Node* thumb, const Vec2& point, float lift) {
  if (thumb) thumb->setPosition(point.x, point.y + lift);
}

bool boxesMeet(const Node* a, const Node* b, float w, float h) {
  const Vec2 ca = a->getBoundingBox().center();
  const Vec2 cb = b->getBoundingBox().center();
  // Both boxes have the same size, so only the distance between the centres matters: with w = h =
  // 50, centres 40 apart across and 60 apart upward do not meet.
  return Rect(ca, Size(w, h)).intersectsRect(Rect(cb, Size(w, h)));
}

int match(const Node* thumb, Sprite* const targets[], int n, float w, float h, bool onlyHidden) {
  if (!thumb) return 0;
  for (int k = 1; k <= n; ++k) {
    const Sprite* piece = targets[k];
    if (!piece || !boxesMeet(thumb, piece, w, h)) continue;
    if (piece->getName() != thumb->getName()) continue;  // a neighbour's place: passed over
    // Lets several targets share a name: once the first is shown, the next hidden one can still
    // take a thumb.
    if (onlyHidden && piece->isVisible()) continue;
    return k;
  }
  return 0;
}

void change_position(Sprite* const thumbs[], int n, int picked, const Vec2 slots[], int visible) {
  // Index order stands for queue order here. With five thumbs tagged 1..5, three slots and thumb 2
  // placed, thumbs 3, 4 and 5 get tags 2, 3 and 4, and thumb 4 comes out of parking into slot 3.
  // When the last thumb is placed nothing has to move up.
  if (picked < n) {
    for (int i = n; i > picked; --i) {
      Sprite* t = thumbs[i];
      if (!t) continue;
      const int tag = t->getTag() - 1;
      t->setTag(tag);
      if (tag >= 1 && tag <= visible) t->setPosition(slots[tag]);  // the others are parked below
    }
  }
  // This pass sets visibility but moves no shown thumb, so it must follow the loop above, which
  // has already put newcomers into their slots.
  for (int i = 1; i <= n; ++i) {
    Sprite* t = thumbs[i];
    if (!t) continue;
    if (t->getTag() >= 1 && t->getTag() <= visible) {
      t->setVisible(true);
    } else {
      t->setVisible(false);
      t->setPosition(kParked, kParked);
    }
  }
}

void tool_end(Node* thumb, const Vec2& home, const std::string& sound, float seconds, std::function<void()> arrived) {
  if (!thumb) return;
  // Spawn lasts as long as its longer part, so a sound of 0.29 s holds `arrived` back beyond the
  // 0.2 s move. The thumb cannot be picked until the whole sequence is over.
  thumb->runAction(Sequence::create(Spawn::create(MoveTo::create(0.2, home), SoundAction::create(sound, seconds), nullptr),
                                    CallFunc::create(std::move(arrived)), nullptr));
}

void enter(Sprite* thumb, const Vec2& slot, int k) {
  const Design d;
  thumb->setScale(0);
  thumb->setPosition(slot);
  // The delays add up: thumb 3 appears after 1.5 + 0.6 = 2.1 s and is full size at 2.39 s. Scale 0
  // gives it an empty box until then.
  thumb->runAction(Sequence::create(
      DelayTime::create(1.5), DelayTime::create(0.2 * k), Show::create(),
      Spawn::create(ScaleTo::create(0.29, d.fx, d.fy), SoundAction::create("Put_Sound.ogg", 0.29f), nullptr),
      nullptr));
}

void fill(Sprite* thumb, Sprite* piece, Hand_Indication* hand, float sparkleDelay) {
  const Design d;
  thumb->setOpacity(0);
  piece->setVisible(true);
  Pop_In(piece, d.fx, d.fy);
  if (hand) hand->Particle(piece->getPosition(), sparkleDelay, false);
  play_effect("Puzzle Put.ogg");
}

// --- the queue's touches -------------------------------------------------------------------------

namespace {
template <class T>
T* global(T* const* slot) {
  // Either the slot itself or the pointer in it may be null; both come out as null for the caller
  // to test.
  return slot ? *slot : nullptr;
}
}  // namespace

int began(const Queue& q, const Vec2& point) {
  const int k = pick(q.thumbs, q.count, point, PickOpacity::Full);
  if (k == 0) return 0;
  if (setting_panel* overlay = global(q.overlay)) overlay->Hide_Panal();
  play_effect("tap button.ogg");
  *q.picked = k;
  *q.dragging = true;
  if (q.taken) q.taken(k);
  q.thumbs[k]->setLocalZOrder(q.heldZ);
  *q.home = q.thumbs[k]->getPosition();
  return k;
}

void moved(const Queue& q, const Vec2& point) {
  // The picked number stays set after a drop, so the dragging flag is what tells whether a thumb
  // is held.
  if (*q.dragging && *q.picked >= 1) drag(q.thumbs[*q.picked], point, q.lift);
}

void ended(const Queue& q) {
  // Stands before the held-thumb test, so the panel comes back on every release, even one that
  // dragged nothing.
  if (setting_panel* overlay = global(q.overlay)) overlay->Show_Panal();
  if (!*q.dragging || *q.picked < 1) return;
  const Design d;
  const int k = match(q.thumbs[*q.picked], q.pieces, q.count, q.dropSide * d.fx, q.dropSide * d.fy, true);
  if (k > 0) place(q, k);
  // place leaves the thumb at opacity 0, so a value still at 255 means that nothing matched.
  if (q.thumbs[*q.picked]->getOpacity() == 255) fly_home(q);
}

void place(const Queue& q, int piece) {
  *q.dragging = false;
  fill(q.thumbs[*q.picked], q.pieces[piece], global(q.hand), 0);
  ++*q.placed;
  // Needs the picked number still to name the thumb just placed, and runs before `completed` so
  // that step finds the queue closed up.
  change_position(q);
  if (*q.placed == q.count && q.completed) q.completed();
}

void change_position(const Queue& q) { change_position(q.thumbs, q.count, *q.picked, q.slots, q.shown); }

void fly_home(const Queue& q) {
  *q.dragging = false;
  Sprite* t = q.thumbs[*q.picked];
  const int z = q.queueZ;
  // The thumb and z-order are captured by value because the callback runs later, when the Queue
  // view may no longer exist.
  tool_end(t, *q.home, q.missSound, q.missSeconds, [t, z] { t->setLocalZOrder(z); });
}

}  // namespace jigsaw
