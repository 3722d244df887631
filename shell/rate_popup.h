// rate_popup: asks the player to rate the game. Five rating buttons (each with its label under it),
// submit (disabled until a rating is chosen) and cancel, on a panel that scales in over 1.0 s with
// "Panel Entry.ogg" as soon as the popup is built, even when its creator keeps it at scale 0.
// Choosing a rating lights only that button and bursts a sparkle of its lit picture on it. Submit
// stores "is_Rating" = true (flushed) and, for 3 or more, opens the store page; submit and cancel
// then scale the panel out (close_popup, which also clears is_rate_open). The popup stays in its
// parent with its rating and lit button as they were. The title screen keeps one in r1 and the
// overlay may keep one in r2; a popup that goes away clears whichever of the two points at it.
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"
#include "qb/ui_button.h"

class rate_popup : public qb::Layer {
 public:
  static constexpr int kRatings = 5;
  static constexpr int kSubmitTag = 6;
  static constexpr int kCancelTag = 7;

  static qb::Scene* createScene();
  ~rate_popup() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;

  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // All seven buttons: ratings 1..5, submit 6, cancel 7; only the end of a press counts.
  void onButtonClick(qb::Ref* sender, qb::ui::Widget::TouchEventType type);
  // Scales the panel away over 0.5 s with its sound and clears is_rate_open.
  void close_popup();
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // Read by tests.
  qb::Layer* panel() const { return panel_; }
  qb::Sprite* dim() const { return dim_; }
  qb::Sprite* board() const { return board_; }
  qb::ui::Button* ratingButton(int i) const { return i >= 1 && i <= kRatings ? ratingButtons_[i - 1] : nullptr; }
  qb::Sprite* ratingLabel(int i) const { return i >= 1 && i <= kRatings ? labels_[i - 1] : nullptr; }
  qb::ui::Button* submitButton() const { return submit_; }
  qb::ui::Button* cancelButton() const { return cancel_; }
  qb::ParticleSystem* sparkle() const { return sparkle_; }
  int rating() const { return rating_; }
  int lastTag() const { return lastTag_; }

 private:
  qb::Layer* panel_ = nullptr;  // holds the dim, board and buttons; scales in and out
  qb::Sprite* dim_ = nullptr;
  qb::Sprite* board_ = nullptr;
  qb::ui::Button* ratingButtons_[kRatings] = {};
  qb::Sprite* labels_[kRatings] = {};
  int lastTag_ = 0;
  int rating_ = 0;  // 0 while none is chosen
  qb::ui::Button* submit_ = nullptr;
  qb::ui::Button* cancel_ = nullptr;
  qb::ParticleSystem* sparkle_ = nullptr;
  qb::Vec2 touchPoint_;  // the last touch in the layer's space (kept, not read)
  qb::EventListenerTouchOneByOne* listener_ = nullptr;
};
