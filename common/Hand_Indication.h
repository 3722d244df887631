// Hand_Indication: the tutorial hint layer that rooms and popups add over themselves. It shows a
// pointing hand (slide one way, swing both ways, blink, tap), two pulsing rings, a bouncing arrow and
// a looping skeleton hand, and rewards a finished step with a sparkle and a spoken praise (or the
// final star shower). Every part starts parked at (1e8, 1e8) with opacity 0 and ends parked after a
// finite hint (a tap hint leaves the hand visible; the skeleton stays shown until hide_hint). A repeat
// count of -1 repeats without end. Scales are multiplied by the mean design factor; positions are in
// the layer's own coordinates. Praise is spoken at most once per 2 s per layer. The layer's touch
// listener only records the last touch and never swallows it.
#pragma once

#include <string>

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class Hand_Indication : public qb::Layer {
 public:
  // Where a hidden part waits.
  static const qb::Vec2 kParking;

  static qb::Scene* createScene();
  // The usual creation: nothrow allocation, init(), autorelease(); null when the set-up fails.
  static Hand_Indication* create();

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  ~Hand_Indication() override;
  bool init() override;

  // Hand hints (rotation in whole degrees, delay in seconds, scale times the design factor).
  void OneWayMove(qb::Vec2 from, qb::Vec2 to, int rotation, float delay, float scale, int repeat);
  void TowWayMove(qb::Vec2 from, qb::Vec2 to, int rotation, float delay, float scale, int repeat);
  void Blink(qb::Vec2 position, int rotation, float delay, float scale, int repeat);
  void Tap_Effect(qb::Vec2 position, int rotation, float delay, float scale, int repeat, int dx, int dy);
  void HideHand();
  void ArrowHint(qb::Vec2 position, int rotation, float delay, float scale, int repeat);
  void HideArrow();
  // Rings pulse between 1.1 and 0.9 times the design factor.
  void Round1Indi1(qb::Vec2 position, float delay, int repeat);
  void HideRound1();
  void Round1Indi2(qb::Vec2 position, float delay, int repeat);
  void HideRound2();
  // Skeleton hand: shows `animation` looping after the delay; hide_hint parks it (its tracks run on).
  void show_hint(qb::Vec2 position, const std::string& animation, float scale, float delay);
  void hide_hint();

  // After the delay: the step sparkle with "tool_particle.ogg" and a praise, or with `final` the
  // star shower with "ending particle.ogg" and no praise. The callback restarts the burst the member
  // holds when it fires, so of two calls of one kind within one delay only the later burst shows.
  void Particle(qb::Vec2 position, float delay, bool final);
  // After the delay: the cobweb burst with "tool_particle.ogg" and a praise.
  void Web_Particle(qb::Vec2 position, float delay);
  // One of the seven praise clips at random, unless one was spoken less than 2 s ago.
  void appriciation();

  // Members (public: the tree-making crafts read hand_sprite's box).
  qb::ParticleSystem* web_burst = nullptr;    // latest cobweb burst, a child
  qb::Sprite* praise_guard = nullptr;         // runs the 2 s praise guard
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  qb::Sprite* hand_sprite = nullptr;
  qb::Sprite* ring_1 = nullptr;
  qb::Sprite* ring_2 = nullptr;
  qb::Sprite* arrow_sprite = nullptr;
  qb::Vec2 last_touch;                        // last touch, in the layer's space
  qb::ParticleSystem* step_burst = nullptr;   // latest step sparkle, a child
  qb::ParticleSystem* final_burst = nullptr;  // latest star shower, a child

 private:
  void storeTouch(qb::Touch* touch);
  // Parks a part at once: stops its actions, opacity 0, parking point.
  static void park(qb::Node* part);
  // A stopped burst from `plist`, scaled by the design factor, added at `position`.
  qb::ParticleSystem* addBurst(const std::string& plist, qb::Vec2 position);
};
