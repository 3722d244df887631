#include "common/wire_join.h"

#include "qb/audio.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

namespace wire_join {

namespace {

bool valid(const Board& b, int k) { return k >= 1 && k <= b.count && b.parts && b.endsA && b.endsB; }

bool holds(const Sprite* end, const Vec2& point) { return end && end->getBoundingBox().containsPoint(point); }

bool meets(const Node* probe, const Sprite* end, int k) {
  return end && end->getTag() == k && probe->getBoundingBox().intersectsRect(end->getBoundingBox());
}

}  // namespace

int pick(const Board& b, const Vec2& point) {
  for (int k = 1; valid(b, k); ++k) {
    const Sprite* part = b.parts[k];
    if (!part || part->getOpacity() != kCut) continue;
    if (holds(b.endsA[k], point) || holds(b.endsB[k], point)) return k;
  }
  return 0;
}

unsigned grab(const Board& b, int k, const Vec2& point) {
  if (!valid(b, k)) return 0;
  if (b.sparks) {
    b.sparks->resetSystem();
    b.sparks->setPosition(point);
  }
  const unsigned id = AudioEngine::getInstance()->playEffect(b.loopClip, true, 1.0f, 0.0f, 1.0f);
  Sprite* target = holds(b.endsA[k], point) ? b.endsB[k] : b.endsA[k];
  if (target) target->setTag(k);
  return id;
}

bool follow(const Board& b, int k, const Vec2& point) {
  if (b.probe) b.probe->setPosition(point);
  if (b.sparks) b.sparks->setPosition(point);
  if (!valid(b, k) || !b.probe || !b.parts[k] || b.parts[k]->getOpacity() != kCut) return false;
  return meets(b.probe, b.endsA[k], k) || meets(b.probe, b.endsB[k], k);
}

unsigned join(const Board& b, int k, const std::string& joinedPicture, unsigned soundId) {
  if (!valid(b, k)) return 0;
  if (Sprite* part = b.parts[k]) {
    part->setOpacity(kJoined);
    part->setTexture(joinedPicture);
  }
  if (b.sparks) b.sparks->stopSystem();
  AudioEngine* audio = AudioEngine::getInstance();
  audio->stopEffect(soundId);
  return audio->playEffect(b.joinClip, false, 1.0f, 0.0f, 1.0f);
}

void release(const Board& b, unsigned soundId) {
  for (int k = 1; valid(b, k); ++k) {
    if (Sprite* a = b.endsA[k]) {
      a->setTag(0);
      if (b.homesA) a->setPosition(b.homesA[k]);
    }
    if (Sprite* e = b.endsB[k]) {
      e->setTag(0);
      if (b.homesB) e->setPosition(b.homesB[k]);
    }
  }
  AudioEngine::getInstance()->stopEffect(soundId);
  if (b.probe) b.probe->setPosition(kParked);
  if (b.sparks) b.sparks->stopSystem();
}

bool allJoined(const Board& b) {
  for (int k = 1; valid(b, k); ++k)
    if (!b.parts[k] || b.parts[k]->getOpacity() != kJoined) return false;
  return b.count > 0;
}

}  // namespace wire_join
