// level_Screen: the map of the school world. Eleven rooms, each opened by tapping its hit area
// (a box drawn below the background, so unseen); walkers and cars pass by, trees sway, balls bounce.
// Home and the back key lead to the world picker. A room tap freezes input at once and opens the
// room 1 s later; the hit area's tag 10 marks it tapped. The back key works only 2 s after the map
// is built; it freezes input and the 0.5 s fade to the picker switches input back on. (Both maps'
// room taps and back key are shell/world_map.h.)
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class level_Screen : public qb::Layer {
 public:
  static constexpr int kRooms = 11;
  static constexpr int kCars = 4;

  static qb::Scene* createScene();
  static level_Screen* create();
  ~level_Screen() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Starts the next walker or car and calls itself again after the next interval.
  void action_start(float dt = 0);
  void boy_action();
  void girl_action();
  // Opens the room in `whichLevel`; any number outside 1..11 opens nothing.
  void ReplaceScene(float dt = 0);
  void Hide_RectangleAd(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // Read by tests: room i's hit area and picture (1..11), Home, the burst.
  qb::Sprite* hitArea(int room) const { return room >= 1 && room <= kRooms ? hitAreas_[room] : nullptr; }
  qb::Sprite* roomPicture(int room) const { return room >= 1 && room <= kRooms ? pictures_[room] : nullptr; }
  qb::Sprite* home() const { return home_; }
  qb::ParticleSystem* burst() const { return burst_; }
  qb::SkeletonAnimation* boy() const { return boy_; }
  qb::SkeletonAnimation* girl() const { return girl_; }
  qb::Sprite* car(int k) const { return k >= 1 && k <= kCars ? cars_[k] : nullptr; }
  int nextInterval() const { return nextInterval_; }

 private:
  void walk(qb::SkeletonAnimation* walker);
  void addDecorations();

  qb::Vec2 carStart_[kCars + 1];
  qb::Vec2 carEnd_[kCars + 1];
  qb::Sprite* cars_[kCars + 1] = {};
  int nextInterval_ = 0;
  qb::Sprite* background_ = nullptr;
  qb::Sprite* pictures_[kRooms + 1] = {};
  qb::Sprite* hitAreas_[kRooms + 1] = {};
  qb::Sprite* secondBus_ = nullptr;
  qb::SkeletonAnimation* boy_ = nullptr;
  qb::SkeletonAnimation* girl_ = nullptr;
  qb::Sprite* home_ = nullptr;
  qb::ParticleSystem* burst_ = nullptr;
  qb::ParticleSystem* fountain_ = nullptr;
  qb::ParticleSystem* music_ = nullptr;
  qb::Vec2 touchPoint_;
};
