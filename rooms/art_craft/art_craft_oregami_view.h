// art_craft_oregami_view: the origami folding board that the origami chooser adds over itself for
// the model in `which_oregami` (1..5: 4, 14, 6, 14 and 8 folds). The model is a skeleton whose
// "Step_*" animations show the paper fold by fold (played at 1.5 times their speed). The child taps
// an invisible fold spot: each accepted tap queues the next folds, plays "paper_fold.ogg", moves the
// hint on and sparkles; the spot's tag names the fold its next tap performs. A tap on spot A locks
// both spots for 2 s (spot B, used by model 4 only, for 1 s), whether or not a fold was left; a tap
// anywhere else does nothing at all. After the last fold the model completes (8.0, 2.1, 2.66, 2.7 or
// 2.7 s later): a final burst, and the done button lights and pulses; its tap pops the chooser's
// scene 1.0 s later. With any other model number no fold is found and only the exit popup leaves.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern Hand_Indication* hand_art_craft_oregami_view;
extern setting_panel* setting_art_craft_oregami_view;

class art_craft_oregami_view : public qb::Layer {
 public:
  static constexpr int kModels = 5;
  static constexpr uint8_t kDoneUnlit = 150, kDoneLit = 255;

  static qb::Scene* createScene();
  ~art_craft_oregami_view() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void view_complete(float dt = 0);
  void change_scene(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // The number of folds (accepted taps) of a model, 0 for an unknown one.
  static int foldCount(int model);
  // The last step of a model's table: its completion delay.
  static float completionDelay(int model);

  // --- state, read by tests ----------------------------------------------------------------
  qb::Sprite* done_button = nullptr;
  qb::Sprite* background = nullptr;  // its running delay is the fold lock
  qb::SkeletonAnimation* skeleton = nullptr;
  qb::Sprite* spots[2] = {};         // spot A, spot B
  qb::Vec2 touch_point;
  int folds = 0;                     // accepted folds so far

 private:
  bool fold(int spot);  // the row of the tapped spot's tag; false when none matches
};
