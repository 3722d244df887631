// Library_board_clean: the library's board-cleaning popup. The board shows close up with two
// stickers and a layer of dirt, baked once into a render texture. A tap drops a sticker off the
// bottom of the screen; a sticker already tapped takes no further tap, even while it still shows.
// After both, the sponge slides in; held, it erases the dirt along the finger's path (stamps 50
// units above the finger) and counts the 190 hidden probe points under it. At 180 the dirt left
// vanishes at once, the sponge leaves and the scene pops 1.5 s later. A move of 1 unit or less
// erases nothing but still counts; a release sends the sponge home and stops its clip.
#pragma once

#include "common/erase_layer.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class RenderTexture;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* Library_board_setting;
extern Hand_Indication* Library_board_hand;

class Library_board_clean : public qb::Layer {
 public:
  static constexpr int kColumns = 19, kRows = 10;
  static constexpr int kToFinish = 180;  // of 190
  static constexpr int kFallen = 10;     // a sticker's tag once tapped off

  static qb::Scene* createScene();
  ~Library_board_clean() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void Render_Move();
  void ChangeScene(float dt = 0);

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void menuCloseCallback(qb::Ref* sender);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();

  // --- state, read by tests (arrays indexed from 1) ----------------------------------------------
  erase_layer::Brush eraser;  // the stamp: "dummy_dot.png" at (3, 4), erasing, 50 above the finger
  qb::RenderTexture* dirt_texture = nullptr;
  qb::Sprite* background = nullptr;  // also carries the sponge's sound guard
  qb::Sprite* sticker[3] = {};
  qb::Sprite* dirt_picture = nullptr;
  qb::Sprite* sponge = nullptr;
  qb::Sprite* sponge_probe = nullptr;
  erase_layer::ProbeDots probe;  // column by column, 19 x 10
  qb::Vec2 sticker_home[3];
  qb::Vec2 sponge_home;
  qb::Vec2 current_point, previous_point;  // the touch as the platform reports it, in view points
  int holding = 0;
  int erased = 0;
  unsigned sponge_sound_id = 0;
  qb::Vec2 touch_point;

 private:
  void tapSticker(int k);
  void boardDone();
};
