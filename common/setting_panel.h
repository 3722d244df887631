// setting_panel: the overlay every room, popup and stage puts over itself. A gear in the corner
// chosen by `how_open` (0 top-left row, 1 top-left column, 2 top-right column, 3 top-right row; any
// other value leaves every button at the overlay's origin) fans out Home and the sound switch. Home
// and, after 5 s, the back key open the exit popup: Yes leaves for the map of the current world (or
// the tree-making chooser after a paper-tree craft), leaving that scene alone on the stack; No and
// the back key close it again. While a level-complete popup is on the stage the overlay ignores the
// back key (that popup serves it). When the overlay's scene goes away with the exit popup still open
// (not through Yes), the banners and `isExitPopupVisible` are put back as a close would leave them.
// `isFullAdShouldShow` makes the creation ask for an interstitial. Rooms only call Show_Panal,
// Hide_Panal, change_sound_bnt, Particle1 and levelComplete_Setting.
//
// A room creates it through scene_frame::attach_overlay (common/scene_frame.h), after setting
// `isFullAdShouldShow`; the frame sets `how_open` first.
//
// The one exception to common/ staying below the shell: Yes leaves for the shell's maps (or the
// tree-making chooser) and the end of a level opens the shell's level-complete popup, so this file
// includes those screens directly rather than through a seam the app would have to fill before
// any overlay exists (the unit tests make overlays without an app).
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"
#include "qb/ui_button.h"

class setting_panel : public qb::Layer {
 public:
  // Exit popup and promotion tags.
  static constexpr int kExitBackgroundTag = 500;
  static constexpr int kYesTag = 501;
  static constexpr int kNoTag = 502;
  static constexpr int kMoreGamesTag = 503;
  static constexpr int kPromotionCloseTag = 100;
  // Where a hidden node waits.
  static const qb::Vec2 kParking;

  // The usual creation: nothrow allocation, init(), autorelease(); null when the set-up fails.
  static setting_panel* create();

  setting_panel();
  ~setting_panel() override;
  bool init() override;
  // Acts on the back key only (see the header comment), and only in the topmost overlay of its
  // scene: an overlay covered by a later layer with its own overlay (a chooser's board) leaves the
  // key to that one.
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  // True when no overlay in the same tree is drawn after this one.
  bool isTopmostOverlay() const;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);
  // Puts the banners and `isExitPopupVisible` back when the scene goes with the exit popup open.
  void onExit() override;

  // --- gear menu (the float of the scheduled ones is not read) ------------------------------
  void settingAction();  // ignored while the gear item runs any action
  void SettingON();
  void SettingOFF();
  void enable_setting(float dt = 0);
  void enableAllButton(float dt = 0);  // sound, share and Home menus on
  void disbleAllButton();              // sound, share and Home menus off
  void soundAction();
  // The sound item's picture from `isMusic` (1 on, 0 off, other values leave it); no volume changes.
  void change_sound_bnt();
  void Show_Panal();
  void Hide_Panal();
  // After `delay`, restarts the latest burst and plays "tool_particle.mp3"; nothing when `skip`.
  void Particle1(qb::Vec2 pos, float delay, bool skip, int unused);
  void shareAction();
  void KeyBackOn(float dt = 0);

  // --- exit popup, leaving and the end of a level --------------------------------------------
  void levelAction();  // Home
  void ShowExitPopup();
  void HideExitPopup();
  void onButtonClick(qb::Ref* sender, qb::ui::Widget::TouchEventType type);
  // Leaves the room for the map of the current world; every scene beneath the running one goes.
  static void replace_level();
  // Restarts the confetti and adds a new level-complete popup at z 200.
  void levelComplete_Setting();
  // A rating popup over the overlay, kept in `r2` (nothing opens it in the game).
  void rate_open();

  // Parts (public for tests; rooms use only the operations above).
  qb::ParticleSystem* confetti = nullptr;
  qb::Vec2 stop1, stop2, stop3, stop4;  // folded place; Home open; sound open; share open (never set)
  qb::MenuItemImage* gearItem = nullptr;  // its running actions are the gear's busy state
  qb::Menu* gearMenu = nullptr;
  qb::Menu* homeMenu = nullptr;
  qb::MenuItemImage* homeItem = nullptr;
  qb::Menu* soundMenu = nullptr;
  qb::MenuItemImage* soundItem = nullptr;
  qb::Menu* shareMenu = nullptr;
  qb::MenuItemImage* shareItem = nullptr;
  bool open = false;  // fanned out
  qb::ui::Button* promotionDim = nullptr;
  qb::ui::Button* promotionImage = nullptr;
  qb::ui::Button* promotionClose = nullptr;
  qb::ParticleSystem* lastBurst = nullptr;
  qb::Layer* exitLayer = nullptr;
  int lastTag = 0;
  qb::ui::Button* exitBackground = nullptr;
  qb::ui::Button* yesButton = nullptr;
  qb::ui::Button* noButton = nullptr;
  qb::ui::Button* moreGamesButton = nullptr;
  qb::Sprite* exitText = nullptr;
  qb::Vec2 touchPoint;  // last touch in node space (nothing reads it)

 private:
  bool exitOpen_ = false;   // this overlay's exit popup is shown
  bool leaving_ = false;    // Yes was tapped: the popup stays open while the scene fades out
};
