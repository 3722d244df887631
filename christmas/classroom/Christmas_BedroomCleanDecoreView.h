// Christmas_BedroomCleanDecoreView: the stage that ends the Christmas classroom. It shows the tidied
// classroom again with four decoration pictures, each showing option 1 of its category at first.
// A category panel and an option panel swap places at the bottom of the screen: tapping one of
// the four categories brings up its five options (the chosen one pulsing); tapping an option puts
// that decoration into the room with a sparkle. The first option tap that leaves no category
// without a tapped option completes the level once (falling stars, the level-complete popup);
// opening and closing a category counts for nothing. After a category tap, categories and the
// close button rest for 2 s; option taps do not. A tap is tested in each panel's own space, so a
// panel out of view answers nothing. A failed set-up leaves the scene without the stage layer.
#pragma once

#include "common/decoration_panel.h"
#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class setting_panel;

// The stage's overlay while it lives.
extern setting_panel* stn_Christ_Decoration;

class Christmas_BedroomCleanDecoreView : public qb::Layer {
 public:
  static constexpr int kCategories = 4;
  static constexpr int kOptions = 5;
  static constexpr int kToys = 8;

  static qb::Scene* createScene();

  ~Christmas_BedroomCleanDecoreView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // The categories come up (the option panel sinks after `delay`, the categories rise 0.3 s later).
  void Main_panel_entry(float delay);
  // The options come up (the mirror of Main_panel_entry).
  void Main_panel_exit(float delay);
  // Completes the level once every category has had an option tapped.
  void Level_complete();
  void appriciation();
  // The common scene members.
  void viewScale(float dt = 0);
  void KeyBackOn(float dt = 0);

  // Design point of category k's decoration picture.
  static qb::Vec2 decorationPoint(int k);

  // --- read by tests (arrays indexed from 1) -------------------------------------------------
  qb::Sprite* decoration(int k) const { return k >= 1 && k <= kCategories ? decorations_[k] : nullptr; }
  qb::Sprite* toy(int n) const { return n >= 1 && n <= kToys ? toys_[n] : nullptr; }
  qb::Sprite* backWall() const { return back_wall_; }
  qb::ParticleSystem* sparkle() const { return sparkle_; }
  const decoration_panel& panel() const { return panel_; }
  int currentCategory() const { return panel_.current(); }
  int chosenOption(int k) const { return panel_.chosen(k); }
  bool isChosen(int k) const { return panel_.done(k); }
  bool isComplete() const { return panel_.complete(); }

 private:
  qb::Sprite* back_wall_ = nullptr;  // also the busy guard
  qb::Sprite* decorations_[kCategories + 1] = {};
  qb::Sprite* toys_[kToys + 1] = {};
  qb::ParticleSystem* sparkle_ = nullptr;
  // The category and option panels, the current category and each category's choice.
  decoration_panel panel_;
  qb::Vec2 touch_point;
};
