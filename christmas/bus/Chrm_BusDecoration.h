// Chrm_BusDecoration: the stage that ends Christmas room 1. The clean bus on the snow; a panel on
// the right edge offers three categories, each with five options (the decoration panel design), and
// each choice dresses the bus: the first two categories show a decoration (hidden until its first
// choice), the third repaints the bus body. Praise follows every fourth option tap of the stage.
// Once every category has a choice, falling stars play once and the done button shows at full
// opacity (tappable at once; it pulses from 2 s on); its tap opens the level-complete popup and
// drops it to opacity 155, so a second tap does nothing. A category tap within 3 s of the last one
// is ignored, even after the close button brought the categories back.
#pragma once

#include "common/decoration_panel.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class Sprite;
}  // namespace qb
class setting_panel;

// The stage's overlay, set by init() and cleared when the stage goes.
extern setting_panel* Chrm_BusDecoration_Setting;

class Chrm_BusDecoration : public qb::Layer {
 public:
  static constexpr int kCategories = 3, kOptions = 5;
  static constexpr uint8_t kDoneTapped = 155;

  static qb::Scene* createScene();
  ~Chrm_BusDecoration() override;

  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void initiateDecoration();
  void Main_panel_entry(float delay);
  void Main_panel_exit(float delay);
  void changeTextureItem(int option);
  void decoreComplete();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- state, read by tests ------------------------------------------------------------------
  int praise_counter = 0;
  qb::Sprite* done_button = nullptr;
  qb::Sprite* background = nullptr;  // also the category buttons' 3 s busy guard
  qb::ParticleSystem* snow = nullptr;
  qb::Sprite* bus_shadow = nullptr;
  qb::Sprite* bus_part = nullptr;
  qb::Sprite* bus_body = nullptr;
  qb::Sprite* tyre = nullptr;
  qb::Sprite* decoration_1 = nullptr;
  qb::Sprite* decoration_2 = nullptr;
  decoration_panel panel;  // both panels, the current category and the choices
  qb::Vec2 touch_point;    // in the stage's space
};
