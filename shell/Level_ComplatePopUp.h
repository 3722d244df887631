// Level_ComplatePopUp: the panel that ends a room, added by the overlay at z 200. After 1.0 s a dim
// appears (it then takes every touch on it) and the panel grows in until 1.5 s; its Next, Previous
// and Replay buttons grow from scale 0 from 1.7 s to 1.9 s, so they cannot be hit before. A button
// release moves `_whichLevel` by +1, -1 or 0 within the world `_whichMap` (school 1..11, Christmas
// 1..6, wrapping at both ends) and replaces the running scene with that room through a 1.0 s fade;
// further releases are ignored for 10 s (the panel sprite's running action is the guard). Another
// `_whichMap` opens nothing. Opening a room clears `isTreeMakingOpen`, since no room it opens is a
// paper-tree craft. Its back-key handler replaces the running scene with a scene holding only a
// fresh popup.
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"
#include "qb/ui_button.h"

class Level_ComplatePopUp : public qb::Layer {
 public:
  static constexpr int kNextTag = 100;
  static constexpr int kPreviousTag = 200;
  static constexpr int kReplayTag = 300;

  static qb::Scene* createScene();
  // True while a level-complete popup is on the stage: in an entered scene of the stack (a scene
  // that a fade is replacing leaves the stage when the fade starts). The overlay ignores the back
  // key while this holds; in the frame of a button or key release it still holds.
  static bool isOpen();

  Level_ComplatePopUp();
  ~Level_ComplatePopUp() override;
  bool init() override;

  void onButtonClick(qb::Ref* sender, qb::ui::Widget::TouchEventType type);
  // Wraps `_whichLevel` into the world of `_whichMap` and opens that room.
  void Replace_PlayArea();
  bool OnTouchBegan(qb::Touch* touch, qb::Event* event);
  void OnTouchMove(qb::Touch* touch, qb::Event* event);
  void OnTouchEnd(qb::Touch* touch, qb::Event* event);
  void onKeyRealeased(qb::KeyCode key, qb::Event* event);

  // Parts (public for tests).
  qb::Vec2 touchPoint;                      // last touch in node space (logged only)
  qb::Layer* panelLayer = nullptr;          // garland, panel, stars and buttons; scales in
  qb::Sprite* panel = nullptr;              // its running action is the 10 s guard
  qb::Sprite* garland = nullptr;
  qb::Sprite* stars = nullptr;
  qb::ui::Button* nextButton = nullptr;     // tag 100
  qb::ui::Button* previousButton = nullptr; // tag 200
  qb::ui::Button* replayButton = nullptr;   // tag 300
  qb::MenuItemImage* dimItem = nullptr;     // swallows touches once shown
  qb::Menu* dimMenu = nullptr;
};
