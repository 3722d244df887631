/*
 * Runs a wire drag without state of its own: joined wires are read from picture opacity and the
 * goal from marker tags, so each step relies on what the one before wrote on the nodes. A drag
 * goes through take, then reach for each move, then let_go, while close_once_joined tests for the
 * finished board. The goal must be tagged by grab before follow can report contact, and let_go
 * must clear the tags before the next take.
 */
#include "common/wire_join.h"

#include "common/Hand_Indication.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

namespace wire_join {

namespace {

// Also ends the loops below: k past `count` or a null array stops them. The optional homes are not
// tested here.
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
  // Where both boxes hold the point, A counts as the touched end and B becomes the goal.
  Sprite* target = holds(b.endsA[k], point) ? b.endsB[k] : b.endsA[k];
  if (target) target->setTag(k);
  return id;
}

bool follow(const Board& b, int k, const Vec2& point) {
  // Moved before the tests, so the contact check uses the new place, and the probe follows even
  // when the result is false.
  if (b.probe) b.probe->setPosition(point);
  if (b.sparks) b.sparks->setPosition(point);
  if (!valid(b, k) || !b.probe || !b.parts[k] || b.parts[k]->getOpacity() != kCut) return false;
  return meets(b.probe, b.endsA[k], k) || meets(b.probe, b.endsB[k], k);
}

unsigned join(const Board& b, int k, const std::string& joinedPicture, unsigned soundId) {
  if (!valid(b, k)) return 0;
  if (Sprite* part = b.parts[k]) {
    // At 254 the wire drops out of pick and follow and starts to count in allJoined.
    part->setOpacity(kJoined);
    part->setTexture(joinedPicture);
  }
  if (b.sparks) b.sparks->stopSystem();
  AudioEngine* audio = AudioEngine::getInstance();
  audio->stopEffect(soundId);
  return audio->playEffect(b.joinClip, false, 1.0f, 0.0f, 1.0f);
}

void release(const Board& b, unsigned soundId) {
  // Clears the whole board because the held wire's number is not passed in; a joined wire's goal
  // keeps its tag until here.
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
  // A board with count 0 skips the loop and must not pass as finished.
  return b.count > 0;
}

Sprite* add_end(Node* parent, Vec2 home, int z) {
  Sprite* end = Sprite::create("dummy_dot.png");
  end->setPosition(home);
  end->setScale(2);
  end->setTag(0);
  parent->addChild(end, z);
  return end;
}

Sprite* add_probe(Node* parent) {
  Sprite* probe = Sprite::create("dummy_dot.png");
  parent->addChild(probe, -1);
  return probe;
}

ParticleSystem* add_sparks(Node* parent) {
  ParticleSystem* sparks = ParticleSystem::create("Wire_Particle.plist");
  parent->addChild(sparks, 0);
  sparks->stopSystem();
  return sparks;
}

unsigned take(const Board& b, int k, const Vec2& point, Hand_Indication* hand, setting_panel* panel) {
  if (hand) hand->HideHand();
  play_effect("tap button.ogg");
  if (panel) panel->Hide_Panal();
  return grab(b, k, point);
}

bool reach(const Board& b, int& held, const Vec2& point, const char* joinedFormat, unsigned& soundId,
           Hand_Indication* hand) {
  const int k = held;
  if (k <= 0 || !follow(b, k, point)) return false;
  soundId = join(b, k, numbered(joinedFormat, k), soundId);
  // The picture is non-null here, since follow returns true only for a wire that has one.
  if (hand) hand->Particle(b.parts[k]->getPosition(), 0.1f, false);
  held = 0;
  return true;
}

void let_go(const Board& b, int& held, unsigned soundId, setting_panel* panel) {
  if (panel) panel->Show_Panal();
  release(b, soundId);
  held = 0;
}

bool close_once_joined(Node* popup, const Board& b, bool& closing, float delay) {
  if (closing || !allJoined(b)) return false;
  // Set before the delay starts, so calls made during the wait cannot queue a second popScene.
  closing = true;
  popup->runAction(
      Sequence::create(DelayTime::create(delay), CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
  return true;
}

}  // namespace wire_join
