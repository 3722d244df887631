// ChristmasNumberView: the Christmas classroom's number board popup. Ten number pieces, in two
// batches of five on the same five places below the board, are dragged each onto its own outline;
// the drop is decided during the move, at the finger (the item probe), while the piece is drawn 50
// above it. Any five placements bring the second batch in; every third placement praises. The
// tenth schedules the pop 0.5 s later, once. A placed piece cannot be picked again; a release away
// from its outline sends the piece home in 0.2 s. A piece of the second batch before its entry has
// scale 0 and so no box. A failed set-up leaves the scene without the popup layer.
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

// The popup's overlay and tutorial hand while it is open (null otherwise).
extern setting_panel* ChristmasNumberView_Setting;
extern Hand_Indication* ChristmasNumberView_hand;

class ChristmasNumberView : public qb::Layer {
 public:
  static constexpr int kNumbers = 10;
  static constexpr int kBatch = 5;
  static constexpr int kPlacedTag = 10;

  static qb::Scene* createScene();

  ~ChristmasNumberView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Brings in the next batch of five pieces.
  void setAction(float dt = 0);
  // Pops the scene.
  void Level_Finish(float dt = 0);
  // The common scene members.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // Design points of number n's outline and panel place.
  static qb::Vec2 outlinePlace(int n);
  static qb::Vec2 panelPlace(int n);

  // --- read by tests -------------------------------------------------------------------------
  qb::Sprite* piece(int n) const { return n >= 0 && n < kNumbers ? pieces_[n] : nullptr; }
  qb::Sprite* outline(int n) const { return n >= 0 && n < kNumbers ? outlines_[n] : nullptr; }
  qb::Sprite* probe() const { return probe_; }
  qb::ParticleSystem* sparkle() const { return sparkle_; }
  int placedCount() const { return placed_count; }
  int pickedPiece() const { return picked; }
  bool isHolding() const { return holding; }

 private:
  void place(int n);

  qb::Sprite* outlines_[kNumbers] = {};
  qb::Sprite* pieces_[kNumbers] = {};
  qb::Sprite* probe_ = nullptr;
  qb::ParticleSystem* sparkle_ = nullptr;

  int placed_count = 0;
  int picked = -1;
  bool holding = false;
  int praise_counter = 0;
  qb::Vec2 touch_point;
};
