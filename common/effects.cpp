/*
 * Builds short action sequences and starts them on the node passed in, beside particle bursts and
 * a touch test. Jelly_effect, Scale_In_out and Rotation_of_Sprite read the node's present scale or
 * rotation as their base, so a call made midway through another such animation takes the halfway
 * value as its rest. The pop and pulse functions are given the rest scale instead. Particle
 * systems are stopped on creation and burst when resetSystem is called.
 */
#include "common/effects.h"

#include <utility>

#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/node.h"
#include "qb/particles.h"

using namespace qb;

namespace {

// Counts handed to the counted repeat as unsigned, so -1 is the endless count.
unsigned repeatCount(int times) { return static_cast<unsigned>(times); }

}  // namespace

void Jelly_effect(Node* node, float delay, int times) { Jelly_effect(node, delay, times, 0.5f); }

// The 0.1 is added, not multiplied, so small nodes wobble more: scale 1.0 goes to 1.1 by 0.9,
// while 0.5 goes to 0.6 by 0.4.
void Jelly_effect(Node* node, float delay, int times, float half) {
  if (!node) return;
  const float sx = node->getScaleX();
  const float sy = node->getScaleY();
  auto* pass = Sequence::create(ScaleTo::create(half, sx + 0.1f, sy - 0.1f), ScaleTo::create(half, sx, sy), nullptr);
  // With delay 1, half 0.5 and 3 passes the whole action lasts 1 + 3 + 1 = 5 s. An endless repeat
  // does not reach the second wait.
  node->runAction(Sequence::create(DelayTime::create(delay), Repeat::create(pass, repeatCount(times)),
                                   DelayTime::create(delay), nullptr));
}

// The parent must not be null. It holds the system in its tree, and the returned pointer is for
// later bursts.
ParticleSystem* add_step_sparkle(Node* parent, int z) {
  ParticleSystem* sparkle = ParticleSystem::create("toolComplete.plist");
  sparkle->setScale(1.0f);
  sparkle->setPosition(Vec2(1e8f, 1e8f));
  sparkle->stopSystem();
  parent->addChild(sparkle, z);
  return sparkle;
}

void burst_step_sparkle(ParticleSystem* sparkle, const Vec2& position) {
  // The position is set before the restart so that the burst begins at the new spot.
  sparkle->setPosition(position);
  sparkle->resetSystem();
  play_effect("tool_particle.mp3");
}

// The callback does not carry the position. If a second call moves the same sparkle during the
// wait, both bursts appear at the second place. The sparkle must outlive the wait, as the callback
// holds a plain pointer.
void burst_step_sparkle_after(Node* runner, ParticleSystem* sparkle, const Vec2& position, float delay) {
  sparkle->setPosition(position);
  sparkle->stopSystem();
  runner->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([sparkle] {
                                       sparkle->resetSystem();
                                       play_effect("tool_particle.mp3");
                                     }),
                                     nullptr));
}

void Scale_In_out(Node* node, float delay, int times) {
  if (!node) return;
  const float sx = node->getScaleX();
  const float sy = node->getScaleY();
  // Both axes shrink together, for example from 1.0 to 0.9 and back, and there is no wait after
  // the last pass.
  auto* pass = Sequence::create(ScaleTo::create(0.3, sx - 0.1f, sy - 0.1f), ScaleTo::create(0.3, sx, sy), nullptr);
  node->runAction(Sequence::create(DelayTime::create(delay), Repeat::create(pass, repeatCount(times)), nullptr));
}

ParticleSystem* Particle_Use(Node* parent, const std::string& plist, float delay, const Vec2& position, int z,
                             int sound) {
  // Callers get null here and have to check for it before using the result.
  if (!parent) return nullptr;
  ParticleSystem* burst = ParticleSystem::create(plist);
  burst->stopSystem();
  burst->setPosition(position);
  parent->addChild(burst, z);
  // The callback belongs to the system's own action, so the raw pointer lives as long as it runs.
  burst->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([burst, sound] {
                                      burst->resetSystem();
                                      // The sound is chosen inside the delayed callback, so it
                                      // starts with the burst and not at the call.
                                      if (sound == 1) {
                                        AudioEngine::getInstance()->playEffect("tool_particle.ogg", false, 1.0f, 0.0f, 1.0f);
                                      } else if (sound == 2) {
                                        AudioEngine::getInstance()->playEffect("cheer sound.ogg", false, 1.0f, 0.0f, 1.0f);
                                      }
                                    }),
                                    nullptr));
  return burst;
}

// Only builds the action, and the caller has to run it. For sx 0.5 the scale goes to 0.55 and back
// to 0.5, taking 0.4 s in all.
FiniteTimeAction* pop_scaling(float sx, float sy) {
  return Sequence::create(ScaleTo::create(0.2, 1.1f * sx, 1.1f * sy), ScaleTo::create(0.2, sx, sy), nullptr);
}

void Pop_In(Node* node, float sx, float sy) {
  if (!node) return;
  // Has to precede the action, whose first step starts from the scale it finds: 0 up to 1.1 times
  // the target, then down to it.
  node->setScale(0);
  node->runAction(pop_scaling(sx, sy));
}

void Finished_Pulse(Node* node, float sx, float sy) {
  if (!node) return;
  node->runAction(Sequence::create(DelayTime::create(0.1), ScaleTo::create(0.2, 1.1f * sx, 1.01f * sy),
                                   ScaleTo::create(0.2, sx, sy), ScaleTo::create(0.2, 1.1f * sx, 1.01f * sy),
                                   ScaleTo::create(0.2, sx, sy), nullptr));
}

void Pop(Node* node, float sx, float sy, std::function<void()> then) {
  // With a null node `then` is not called either, so a caller waiting for it gets no signal.
  if (!node) return;
  // An empty function must not reach the callback action, since calling one throws.
  if (then) {
    node->runAction(Sequence::create(pop_scaling(sx, sy), CallFunc::create(std::move(then)), nullptr));
  } else {
    node->runAction(pop_scaling(sx, sy));
  }
}

void Tint_Effect(Node* node, float delay) {
  if (!node) return;
  // Ends on full white whatever the colour was before, so a node with a tint of its own loses it.
  node->runAction(Sequence::create(DelayTime::create(delay), TintTo::create(0.2, 150, 150, 150),
                                   DelayTime::create(0.1), TintTo::create(0.2, 255, 255, 255), nullptr));
}

void Rotation_of_Sprite(Node* node, float delay, int times) {
  if (!node) return;
  const float r = node->getRotation();
  // A pass does not come back to r. From r = 30 it turns to 40 and then to 20, later passes swing
  // 20 degrees each way, and a finite count leaves the node at 20.
  auto* pass = Sequence::create(RotateTo::create(1.0, r + 10), RotateTo::create(1.0, r - 10), nullptr);
  node->runAction(Sequence::create(DelayTime::create(delay), Repeat::create(pass, repeatCount(times)), nullptr));
}

bool Object_Touch(Node* layer, Node* object, const Vec2& point) {
  if (!layer || !object) return false;
  if (object->getParent() == layer) return object->getBoundingBox().containsPoint(point);
  Vec2 centre = object->getPosition();
  // The position is in the parent's space, so it goes through world space into the layer's. An
  // object without a parent is taken to be in the layer's space already.
  if (Node* parent = object->getParent()) centre = layer->convertToNodeSpace(parent->convertToWorldSpace(centre));
  const Size& size = object->getContentSize();
  // Content size ignores the object's scale and rotation. A size of 80 by 40 centred on (100, 50)
  // covers (60, 30) to (140, 70).
  Rect box(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
  return box.containsPoint(point);
}
