// LevelSelection: the world picker. Four world cards on a strip, one per screen width; Next and
// Previous slide the strip a card at a time (opacity 255 enabled, 150 disabled). Card 1 opens the
// school map, card 2 the Christmas map (1 s after the tap, then a 0.8 s fade); cards 3 and 4 are
// coming soon and ignore taps. Home and the back key return to the title screen. The busy guard is
// the background's running action: 3 s after Home, a card or the back key, 1 s after Next or
// Previous; taps and the back key are ignored while it runs. Next and Previous always wobble from
// and back to their fixed rest scale, so rapid presses never let the buttons grow or shrink.
// Building the picker marks the Christmas world inactive and lets the bottom banner show again.
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class LevelSelection : public qb::Layer {
 public:
  static constexpr int kCards = 4;
  static constexpr uint8_t kEnabled = 255;
  static constexpr uint8_t kDisabled = 150;

  static qb::Scene* createScene();
  ~LevelSelection() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Sets `_whichMap` and opens that world's map (1 school, 2 Christmas); other values open nothing.
  void redirectLevel(int world);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // Read by tests.
  int page() const { return page_; }
  qb::Layer* strip() const { return strip_; }
  qb::Sprite* background() const { return background_; }
  qb::Sprite* card(int k) const { return k >= 1 && k <= kCards ? cards_[k - 1] : nullptr; }
  qb::Sprite* nextButton() const { return next_; }
  qb::Sprite* previousButton() const { return previous_; }
  qb::Sprite* homeButton() const { return home_; }
  qb::ParticleSystem* burst() const { return burst_; }
  qb::ParticleSystem* snow() const { return snow_; }

 private:
  bool busy() const;
  void guard(float seconds);
  // One jelly wobble on Next or Previous, starting from its rest scale whatever it was doing.
  void pressArrow(qb::Sprite* arrow);
  void slide(float dx);
  void openWorld(int world, const qb::Vec2& at);

  int page_ = 1;
  qb::Layer* strip_ = nullptr;
  qb::ParticleSystem* snow_ = nullptr;
  qb::Sprite* background_ = nullptr;
  qb::Sprite* cards_[kCards] = {};
  qb::Sprite* badges_[2] = {};  // on cards 3 and 4
  qb::Sprite* next_ = nullptr;
  qb::Sprite* previous_ = nullptr;
  qb::Sprite* home_ = nullptr;
  qb::ParticleSystem* burst_ = nullptr;
  qb::Vec2 touchPoint_;
  float arrowRestScale_ = 1;  // the scale Next and Previous are given at set-up
  qb::EventListenerTouchOneByOne* listener_ = nullptr;
};
