// Christmas_TreePopupView: the Christmas garden's tree decorating popup, on the dressing-popup
// design (common/decore_item_popup.h). Four categories put a ribbon, a star, extras and balls on the
// big tree, five pictures each; every choice goes at once into its hand-over global
// (whichTreeDecoRibbon, whichTreeDecoStar, whichTreeDecoXtras, whichTreeDecoBall), which the garden
// reads when the popup has popped. The tree's three star overlays show from the start; every choice
// brings burst A onto the decoration (the two fixed bursts never start). Done lights once each
// category has had a choice and pops the popup. It has no tutorial hand.
#pragma once

#include "common/decore_item_popup.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class Sprite;
}  // namespace qb
class setting_panel;

// The popup's overlay while it is open (null otherwise).
extern setting_panel* stn_Christ_Trees;

class Christmas_TreePopupView : public qb::Layer {
 public:
  static constexpr int kCategories = 4, kStars = 3;

  static qb::Scene* createScene();
  ~Christmas_TreePopupView() override;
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

  // --- state, read by tests (indexed from 1) ------------------------------------------------
  decore_item_popup decore;  // categories, items, the choices and the done button
  qb::Sprite* tree = nullptr;
  qb::Sprite* stars[kStars + 1] = {};
  qb::Sprite* decorations[kCategories + 1] = {};  // by category
  qb::Vec2 touch_point;
};
