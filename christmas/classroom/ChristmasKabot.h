// ChristmasKabot: the Christmas classroom's cupboard sorting popup. An open cupboard has three
// shelves of six places, one kind of item a shelf; seven places start empty (two, two and three).
// One item at a time is offered beside the cupboard and dragged onto a gap of its own shelf: the
// drop counts during the move, the moment the probe (50 above the finger) meets a gap of that shelf;
// other shelves are never tested and a release anywhere sends the item back. Generate_Items picks
// each kind so that the seven items fit the seven gaps (at random while no shelf is full, by a
// fixed rule after), and pops the scene when it finds the seventh placed, 1 s after it. Every
// second placement praises. A failed set-up leaves the scene without the popup layer.
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

// The popup's overlay and tutorial hand while it is open (null otherwise).
extern setting_panel* ChristmasKabot_Setting;
extern Hand_Indication* ChristmasKabot_hand;

class ChristmasKabot : public qb::Layer {
 public:
  static constexpr int kShelves = 3;
  static constexpr int kPerShelf = 6;
  static constexpr int kPlaces = kShelves * kPerShelf;
  static constexpr int kItems = 7;

  static qb::Scene* createScene();

  ~ChristmasKabot() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // Offers the next item, or pops the scene once all seven are placed.
  void Generate_Items(float dt = 0);
  // Points the tutorial hand from the item to its shelf.
  void setIndication(float dt = 0);
  // The common scene members.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // The kind the next item takes for the shelves' filled counts (0 asks the random draw).
  static int fixedKind(int f1, int f2, int f3);
  // Design point of place k (0..17) and of an offered item.
  static qb::Vec2 placePoint(int k);
  static const qb::Vec2 kItemPoint;

  // --- read by tests -------------------------------------------------------------------------
  qb::Sprite* place(int k) const { return k >= 0 && k < kPlaces ? places_[k] : nullptr; }
  qb::Sprite* item() const { return item_; }
  qb::Sprite* probe() const { return probe_; }
  qb::ParticleSystem* sparkle() const { return sparkle_; }
  int placedCount() const { return placed_count; }
  int filled(int shelf) const { return shelf >= 1 && shelf <= kShelves ? filled_[shelf] : 0; }
  int currentKind() const { return current_kind; }
  bool isHolding() const { return holding; }

 private:
  qb::Sprite* places_[kPlaces] = {};
  qb::Sprite* item_ = nullptr;
  qb::Sprite* probe_ = nullptr;
  qb::ParticleSystem* sparkle_ = nullptr;

  int placed_count = 0;
  int filled_[kShelves + 1] = {0, 4, 4, 3};
  int current_kind = 1;
  bool holding = false;
  int praise_counter = 0;
  qb::Vec2 touch_point;
};
