// Christmas_SnowManDecoreView: the Christmas garden's snowman dressing popup, on the dressing-popup
// design (common/decore_item_popup.h). Six categories dress the big snowman's hands, hat, eyes,
// nose, lips and scarf, five pictures each; every choice goes at once into its hand-over global
// (whichSnowManHand ... whichSnowManWeijin), which the garden reads when the popup has popped.
// Choosing the hands restarts the two fixed star bursts; every other part brings burst A onto
// itself. Done lights once each part has had a choice and pops the popup. It has no tutorial hand.
#pragma once

#include "common/decore_item_popup.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}  // namespace qb
class setting_panel;

// The popup's overlay while it is open (null otherwise).
extern setting_panel* stn_Christ_Snowman;

class Christmas_SnowManDecoreView : public qb::Layer {
 public:
  static constexpr int kCategories = 6;
  // The snowman's pictures, in the order they are added.
  enum Picture { kHands, kBody, kScarf, kFace, kEyes, kHat, kNose, kLips, kPictures };

  static qb::Scene* createScene();
  ~Christmas_SnowManDecoreView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;  // the overlay serves the key
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void createMainPanel();
  void createItemPanel();
  void StartingEffect(float dt = 0);
  void MainItemSelectAction();
  void resetAllItem();
  void CloseButtonAction();
  void changeTextureItem();

  // The scene-class frame.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void appriciation();
  void wrong_appriciation();
  void Touch_Enable(float dt = 0);
  void Touch_Disable();
  void Tap_Sound();
  void menuCloseCallback();
  void CompleteLevel() {}
  void NextPrevAction() {}
  void NextPrevItemAction() {}
  void go_toMainView();

  // --- state, read by tests ------------------------------------------------------------------
  decore_item_popup decore;  // categories, items, the choices and the done button
  qb::Sprite* snowman[kPictures] = {};
  qb::Vec2 touch_point;
};
