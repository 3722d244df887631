/*
 * Points the player at something by moving, fading and parking a fixed set of sprites, and rewards
 * finished steps with bursts and spoken praise. init() builds the parts hidden; a hint method then
 * places one part and gives it one sequence: a delay, a repeated pass and, except for the tap and
 * the skeleton hand, a tail that hides and parks it. The matching hide method goes through park(),
 * which also ends an endless hint. Bursts are added on demand and their delay runs on the layer
 * itself, so hiding a part does not cancel them.
 */
#include "common/Hand_Indication.h"

#include "common/design.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

const Vec2 Hand_Indication::kParking(1e8f, 1e8f);

namespace {

// Counts go to the counted repeat as unsigned, so -1 is the endless count.
unsigned passes(int repeat) { return static_cast<unsigned>(repeat); }

// The tail of every finite hint: invisible and parked at once.
FiniteTimeAction* parkAtOnce() { return MoveTo::create(0, Hand_Indication::kParking); }

}  // namespace

Scene* Hand_Indication::createScene() { return scene_frame::create_scene<Hand_Indication>(); }

Hand_Indication* Hand_Indication::create() { return createAndInit<Hand_Indication>(); }

Hand_Indication::~Hand_Indication() = default;

// The hint methods use the parts unchecked, so this must succeed before any hint. The hand, the
// arrow and the skeleton get a new scale from each hint, whereas a ring keeps the one it has until
// pulse() changes it.
bool Hand_Indication::init() {
  if (!Layer::init()) return false;
  const Design d;

  // A sprite without a picture: it draws nothing and carries the 2 s delay that appriciation()
  // checks.
  praise_guard = Sprite::create();
  addChild(praise_guard);

  hint_skeleton = SkeletonAnimation::createWithJsonFile("Hand_Indicat.json", "Hand_Indicat.atlas", 1.0f);
  hint_skeleton->setScale(0, 0);
  hint_skeleton->setAnchorPoint(Vec2(0, 0));
  hint_skeleton->setOpacity(0);
  hint_skeleton->setPosition(kParking);
  addChild(hint_skeleton);

  hand_sprite = Sprite::create("Hand_img.png");
  hand_sprite->setScale(0, 0);
  // The anchor is 30 % across at the top edge, so a hint's `position` is where that point of the
  // picture goes and what the rotation turns around.
  hand_sprite->setAnchorPoint(Vec2(0.3f, 1.0f));
  hand_sprite->setOpacity(0);
  hand_sprite->setPosition(kParking);
  addChild(hand_sprite);

  ring_1 = Sprite::create("Round_indication.png");
  ring_1->setScale(d.fx, d.fy);
  ring_1->setOpacity(0);
  ring_1->setPosition(kParking);
  addChild(ring_1);

  ring_2 = Sprite::create("Round_indication.png");
  ring_2->setScale(0, 0);
  ring_2->setOpacity(0);
  ring_2->setPosition(kParking);
  addChild(ring_2);

  arrow_sprite = Sprite::create("arrow.png");
  arrow_sprite->setScale(0, 0);
  arrow_sprite->setAnchorPoint(Vec2(0.5f, 0));
  arrow_sprite->setOpacity(0);
  arrow_sprite->setPosition(kParking);
  addChild(arrow_sprite);

  scene_frame::bind_touches(this);
  return true;
}

// --- touches -----------------------------------------------------------------------------

void Hand_Indication::storeTouch(Touch* touch) {
  last_touch = convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
}

bool Hand_Indication::onTouchesBegan(Touch* touch, Event*) {
  storeTouch(touch);
  // True claims the touch; with false its moves and its end would not be delivered.
  return true;
}

void Hand_Indication::onTouchesMoved(Touch* touch, Event*) { storeTouch(touch); }

void Hand_Indication::onTouchesEnded(Touch* touch, Event*) { storeTouch(touch); }

// --- hand hints --------------------------------------------------------------------------

void Hand_Indication::OneWayMove(Vec2 from, Vec2 to, int rotation, float delay, float scale, int repeat) {
  // Actions already running on the hand go on beside the new one; HideHand ends them.
  hand_sprite->setPosition(from);
  hand_sprite->setRotation(float(rotation));
  hand_sprite->setScale(Design().u() * scale);
  // The jump back to `from` comes while the hand is faded out, so the return is not seen and each
  // pass starts from the same place. A pass takes 1.0 + 0.5 = 1.5 s: delay 0.5 and repeat 3 park
  // the hand after 0.5 + 4.5 = 5 s.
  auto* pass = Sequence::create(FadeTo::create(0, 255), MoveTo::create(1.0, to), FadeTo::create(0.5, 0),
                                MoveTo::create(0, from), nullptr);
  hand_sprite->runAction(Sequence::create(DelayTime::create(delay), Repeat::create(pass, passes(repeat)),
                                          FadeTo::create(0, 0), parkAtOnce(), nullptr));
}

void Hand_Indication::TowWayMove(Vec2 from, Vec2 to, int rotation, float delay, float scale, int repeat) {
  hand_sprite->setPosition(from);
  hand_sprite->setRotation(float(rotation));
  hand_sprite->setScale(Design().u() * scale);
  // A pass ends where it began and does not fade, so the hand is made visible once, ahead of the
  // repeat. Delay 1 and repeat 2 give 1 + 2 * 2 = 5 s before the hand parks.
  auto* pass = Sequence::create(MoveTo::create(1.0, to), MoveTo::create(1.0, from), nullptr);
  hand_sprite->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0, 255),
                                          Repeat::create(pass, passes(repeat)), FadeTo::create(0, 0), parkAtOnce(),
                                          nullptr));
}

void Hand_Indication::Blink(Vec2 position, int rotation, float delay, float scale, int repeat) {
  // An endless hint may still be running; stopped here, it cannot fight the new one over position
  // and opacity.
  hand_sprite->stopAllActions();
  hand_sprite->setPosition(position);
  hand_sprite->setRotation(float(rotation));
  hand_sprite->setScale(Design().u() * scale);
  auto* pass = Sequence::create(FadeTo::create(0.5, 255), FadeTo::create(0.5, 0), nullptr);
  hand_sprite->runAction(Sequence::create(DelayTime::create(delay), Repeat::create(pass, passes(repeat)),
                                          FadeTo::create(0, 0), parkAtOnce(), nullptr));
}

void Hand_Indication::Tap_Effect(Vec2 position, int rotation, float delay, float scale, int repeat, int dx, int dy) {
  hand_sprite->stopAllActions();
  hand_sprite->setPosition(position);
  // Hides a hand left visible by an earlier tap until this delay is over.
  hand_sprite->setOpacity(0);
  hand_sprite->setRotation(float(rotation));
  hand_sprite->setScale(Design().u() * scale);
  const Vec2 there{float(dx), float(dy)};
  const Vec2 back{float(-dx), float(-dy)};
  // The four moves cancel out, so the hand does not drift over many passes: with dx 20 and dy 0 it
  // goes 0, 20, 0, 20, 0 from `position`, then rests 0.5 s, 0.9 s in all. dx and dy are not
  // multiplied by the design factor.
  auto* pass = Sequence::create(MoveBy::create(0.1, there), MoveBy::create(0.1, back), MoveBy::create(0.1, there),
                                MoveBy::create(0.1, back), DelayTime::create(0.5), nullptr);
  // No tail: the hand stays visible where the last tap left it.
  hand_sprite->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0, 255),
                                          Repeat::create(pass, passes(repeat)), nullptr));
}

void Hand_Indication::HideHand() { park(hand_sprite); }

// --- arrow and rings ---------------------------------------------------------------------

void Hand_Indication::ArrowHint(Vec2 position, int rotation, float delay, float scale, int repeat) {
  arrow_sprite->stopAllActions();
  arrow_sprite->setPosition(position);
  arrow_sprite->setRotation(float(rotation));
  arrow_sprite->setScale(Design().u() * scale);
  // The hop height is in window points, whatever the design factors.
  auto* pass = JumpBy::create(0.5, Vec2(0, 0), 5, 2);
  arrow_sprite->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0.1, 255),
                                           Repeat::create(pass, passes(repeat)), FadeTo::create(0, 0), parkAtOnce(),
                                           nullptr));
}

void Hand_Indication::HideArrow() { park(arrow_sprite); }

namespace {

// A ring fades in and pulses between 1.1 and 0.9 of the design factor, then parks.
void pulse(Node* ring, Vec2 position, float delay, int repeat) {
  const float u = Design().u();
  ring->setPosition(position);
  // No start scale is set, so the first 0.4 s goes from the ring's present scale; on first use
  // that is 0 for ring_2 and the plain design factors for ring_1. With u = 0.5 the ring then
  // swings between 0.55 and 0.45.
  auto* pass = Sequence::create(ScaleTo::create(0.4, u * 1.1f), ScaleTo::create(0.4, u * 0.9f), nullptr);
  ring->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0.1, 255),
                                   Repeat::create(pass, passes(repeat)), FadeTo::create(0, 0), parkAtOnce(), nullptr));
}

}  // namespace

void Hand_Indication::Round1Indi1(Vec2 position, float delay, int repeat) { pulse(ring_1, position, delay, repeat); }

void Hand_Indication::HideRound1() { park(ring_1); }

void Hand_Indication::Round1Indi2(Vec2 position, float delay, int repeat) { pulse(ring_2, position, delay, repeat); }

void Hand_Indication::HideRound2() { park(ring_2); }

// --- skeleton hand -----------------------------------------------------------------------

void Hand_Indication::show_hint(Vec2 position, const std::string& animation, float scale, float delay) {
  hint_skeleton->setScale(Design().u() * scale);
  hint_skeleton->setPosition(position);
  // Without this the new animation would queue behind the looping one still on track 0, which
  // hide_hint leaves running.
  hint_skeleton->clearTracks();
  hint_skeleton->addAnimation(0, animation, true, 0);
  hint_skeleton->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0, 255), nullptr));
}

// The animation tracks keep running; only the node is stopped and parked.
void Hand_Indication::hide_hint() { park(hint_skeleton); }

void Hand_Indication::park(Node* part) {
  // Stopping comes first: an action still running would move or fade the part again. The scale is
  // left as it is.
  part->stopAllActions();
  part->setOpacity(0);
  part->setPosition(kParking);
}

// --- sparkles and praise -----------------------------------------------------------------

ParticleSystem* Hand_Indication::addBurst(const std::string& plist, Vec2 position) {
  ParticleSystem* burst = ParticleSystem::create(plist);
  burst->setScale(Design().u());
  burst->setPosition(position);
  // Nothing is emitted until the delayed callback calls resetSystem().
  burst->stopSystem();
  addChild(burst, 0);
  return burst;
}

void Hand_Indication::Particle(Vec2 position, float delay, bool final) {
  ParticleSystem* burst = addBurst(final ? "fallingstar.plist" : "toolComplete.plist", position);
  (final ? final_burst : step_burst) = burst;
  // The callback restarts whichever burst the member holds when the delay ends.
  runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, final] {
                               if (final) {
                                 final_burst->resetSystem();
                                 play_effect("ending particle.ogg");
                               } else {
                                 step_burst->resetSystem();
                                 play_effect("tool_particle.ogg");
                                 appriciation();
                               }
                             }),
                             nullptr));
}

void Hand_Indication::Web_Particle(Vec2 position, float delay) {
  web_burst = addBurst("web_dust_particles.plist", position);
  runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this] {
                               web_burst->resetSystem();
                               play_effect("tool_particle.ogg");
                               appriciation();
                             }),
                             nullptr));
}

void Hand_Indication::appriciation() {
  // Within the 2 s a praise is dropped, not queued: bursts firing at 0 s and 1.5 s both sparkle,
  // but one clip is spoken.
  if (praise_guard->getNumberOfRunningActions() > 0) return;
  praise_guard->runAction(DelayTime::create(2.0));
  // 1 to 7 becomes index 0 to 6 of the seven clips.
  play_effect(appriciation_clips[Random::randInt(1, 7) - 1]);
}
