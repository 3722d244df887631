// Christmas_BoardNumber: the science lab's number board popup. Eight number pieces lie about the
// board below a row of eight faint slots; each piece is dragged onto its own slot, where it snaps in
// and pulses once (tag 10, never lifted again). A piece let go elsewhere (another number's slot
// too) glides home in 0.4 s and cannot be caught while it glides. The hint points from the first
// piece still loose (the eighth too) to its slot; every third placement is praised; the popup pops
// its own scene 1.5 s after the eighth. Nothing is handed back to the lab.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern setting_panel* stn_Christ_BoardNmber;
extern Hand_Indication* hnd_BoardView;

class Christmas_BoardNumber : public qb::Layer {
 public:
  static constexpr int kPieces = 8;
  static constexpr int kPlaced = 10;  // a piece's tag once it is in its slot

  static qb::Scene* createScene();
  ~Christmas_BoardNumber() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void setIndication(float dt = 0);
  void go_toMainView(float dt = 0);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void menuCloseCallback(qb::Ref* sender);
  void Tap_Sound();
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests (arrays from 1) ------------------------------------------------
  bool dragging = false;
  int held_piece = 0;
  int placed_count = 0;
  int praise_count = 0;
  qb::Vec2 home_places[kPieces + 1];
  qb::Sprite* pieces[kPieces + 1] = {};
  qb::Sprite* slots[kPieces + 1] = {};
  qb::Vec2 touch_point;

 private:
  void place(int n);
};
