// Christmas_MapLevel: the map of the Christmas world. Its picture is the looping map skeleton that
// the launch cached in MapSkeleRendererCache["MapLevel"]; each visit builds a new node that shares
// the cached skeleton data (nothing is parsed again). When the cache has no entry or the skeleton
// failed to load, the map is built without that picture and everything else still works. Six
// invisible hot spots open the six Christmas rooms (a tap freezes input; the room opens 1 s later;
// tag 10 marks a tapped spot). Entering marks the Christmas world active and sets the advertising
// flags; Home (guarded for 2 s) clears the world flag and leads to the world picker, as does the
// back key (live 2 s after creation, 0.5 s fade), which leaves the flag for the picker to clear.
// (Both maps' room taps and back key are shell/world_map.h.)
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class Christmas_MapLevel : public qb::Layer {
 public:
  static constexpr int kSpots = 6;

  static qb::Scene* createScene();
  ~Christmas_MapLevel() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Opens the room in `whichLevel`; any number outside 1..6 opens nothing.
  void ReplaceScene(float dt = 0);
  void Hide_RectangleAd(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // Read by tests: hot spot n (1..6), Home, the background (Home's busy guard), the map node
  // (null when the map skeleton is missing), the burst and the snow.
  qb::Sprite* hotSpot(int n) const { return n >= 1 && n <= kSpots ? spots_[n] : nullptr; }
  qb::Sprite* home() const { return home_; }
  qb::Sprite* background() const { return background_; }
  qb::SkeletonAnimation* map() const { return map_; }
  qb::ParticleSystem* burst() const { return burst_; }
  qb::ParticleSystem* snow() const { return snow_; }

 private:
  void addMap();

  qb::Sprite* background_ = nullptr;
  qb::Sprite* spots_[kSpots + 1] = {};
  qb::Sprite* home_ = nullptr;
  qb::ParticleSystem* burst_ = nullptr;
  qb::SkeletonAnimation* map_ = nullptr;
  qb::ParticleSystem* snow_ = nullptr;
  qb::Vec2 touchPoint_;
};
