// Christmas_TableClean: the Christmas library's table sorting popup. Seven toys, five books and five
// dust pieces lie on a table; three containers rise one after another from the bottom edge, one per
// kind (toys, dust, books). A thing dragged (60 above the finger) onto its own container goes in and
// lands on a random spot inside it; onto another kind's container it flies home with a wrong clip;
// anywhere else it flies home silently. Its own container is tested first, so a thing over two
// containers counts as a right drop. Picks are refused for 0.5 s after every release. A full
// container leaves 1.0 s after its last thing, in 0.5 s; once all three are gone the popup pops
// 1.5 s later, 3.0 s after the last drop. Overlapping things are picked toy k, book k, dust k for
// k = 1, 2, ...; a thing put away (opacity 250) is never picked again. Every third right drop
// across all kinds is praised.
#pragma once

#include <cstdint>

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}
class Hand_Indication;
class setting_panel;

extern setting_panel* Christmas_TableClean_setting;
extern Hand_Indication* hnd_TableClean;

class Christmas_TableClean : public qb::Layer {
 public:
  static constexpr int kToys = 7, kBooks = 5, kDusts = 5, kContainers = 3;
  static constexpr int kToy = 1, kDust = 2, kBook = 3;  // kinds; kind k goes into container k
  static constexpr uint8_t kPutAway = 250;

  static qb::Scene* createScene();
  ~Christmas_TableClean() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void Change_ObjParant();
  void check_Complete();
  void change_scene(float dt = 0);
  void setIndication(float dt = 0);
  void wrong_appriciation();

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void menuCloseCallback(qb::Ref* sender);

  // Design points (index 1 first).
  static qb::Vec2 toyHome(int k);
  static qb::Vec2 bookHome(int k);
  static qb::Vec2 dustHome(int k);
  static qb::Vec2 containerPoint(int kind);
  // The thing of the kind being dragged (null before the first pick).
  qb::Sprite* dragged() const;

  // --- state, read by tests (arrays indexed from 1; entry 0 unused) ----------------------------
  qb::Sprite* table = nullptr;  // its running action is the pause after each drop
  qb::Sprite* toy[kToys + 1] = {};
  qb::Sprite* book[kBooks + 1] = {};
  qb::Sprite* dust[kDusts + 1] = {};
  qb::Sprite* container[kContainers + 1] = {};
  qb::Sprite* container_front[kContainers + 1] = {};

  bool dragging = false;
  int kind = 0;
  int chosen_toy = 0, chosen_dust = 0, chosen_book = 0;
  int landing_x = 0, landing_y = 0;
  int praise_counter = 0;
  int toys_in = 0, dusts_in = 0, books_in = 0;
  qb::Vec2 touch_point;

 private:
  qb::Vec2 draggedHome() const;
  void goHome(qb::Sprite* thing, bool wrong);
  void putAway(qb::Sprite* thing);
};
