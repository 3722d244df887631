// classroom_board_drawing: the classroom's chalkboard popup. The child first wipes the chalk dust
// off the green board with the duster (an erase layer counted by 108 hidden cells; the wipe ends at
// the 100th), then draws on the clean board with six coloured chalks. Done, lit once the drawing
// has covered more than two cells, saves the board pictures ("Selvane_1.png", the whole popup;
// "ScreenSort1.png", the board cut out, upside down; "ScreenShot2.png", the board cut out and right
// way up on a 1024 x 768 canvas, which the classroom shows on its own board) and pops the popup 2 s
// later. Delete clears the drawing and every counted cell, dimming both buttons until the drawing
// covers more than two cells again. After Done nothing of the board answers any more (so it can
// neither save nor pop twice). A failed set-up leaves the scene without the popup layer.
#pragma once

#include <string>

#include "common/board_drawing.h"
#include "common/erase_layer.h"
#include "qb/fwd.h"
#include "qb/layer.h"
#include "qb/types.h"

class Hand_Indication;
class setting_panel;

// The popup's overlay and tutorial hand while it is open (null otherwise).
extern setting_panel* classroom_board_setting;
extern Hand_Indication* classroom_board_hand;

class classroom_board_drawing : public qb::Layer {
 public:
  static constexpr int kChalks = 6;
  static constexpr int kColumns = 12, kRows = 9;
  static constexpr int kWipeCells = 99;  // the wipe ends when the count passes this

  static qb::Scene* createScene();

  ~classroom_board_drawing() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // One duster segment erased from the canvas, the probe left on its last stamp.
  void Render_Move();
  // One chalk segment painted on the canvas; lights Delete and Done once the count passes 2.
  void Render_Move1();
  // Sends the duster away and brings the six chalks in one after another.
  void chalk_enter();
  // Saves "Selvane_1.png", then the two board cut-outs through maskedSpriteWithSprite.
  void click_photo();
  // Cuts `picture` to `mask` with the mask's centre over the picture's point (mask + (dx, -dy)),
  // saves "ScreenSort1.png" and "ScreenShot2.png" and returns the cut right way up at the mask's
  // position (not added anywhere). Null when a sprite is missing.
  qb::Sprite* maskedSpriteWithSprite(qb::Sprite* picture, qb::Sprite* mask, float dx, float dy);
  void change_scene(float dt = 0);
  // The popup's own skeleton hint hand.
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- read by tests -------------------------------------------------------------------------
  const board_drawing::Board& tools() const { return board_tools_; }
  int eraseCount() const { return board_tools_.count(); }
  int toolMode() const { return board_tools_.tool(); }
  int chosenChalk() const { return board_tools_.chalk(); }
  bool isTouching() const { return board_tools_.holding(); }
  bool isSaving() const { return saving; }
  qb::Sprite* duster() const { return duster_; }
  qb::Sprite* chalk(int k) const { return k >= 1 && k <= kChalks ? chalks_[k] : nullptr; }
  qb::Sprite* doneButton() const { return done_; }
  qb::Sprite* deleteButton() const { return delete_; }
  qb::Sprite* probe() const { return probe_; }
  qb::Sprite* board() const { return board_; }
  qb::RenderTexture* canvas() const { return canvas_; }
  qb::SkeletonAnimation* hintSkeleton() const { return hint_; }
  const erase_layer::ProbeDots& cells() const { return board_tools_.cells(); }
  static qb::Vec2 chalkHome(int k);
  static qb::Color3B chalkColour(int k);
  static qb::Vec2 cellPosition(int column, int row);

 private:
  qb::Vec2 design(float x, float y) const { return qb::Vec2(fx_ * x, fy_ * y); }

  float fx_ = 1, fy_ = 1;
  qb::Color3B colours_[kChalks + 1];
  qb::Vec2 chalk_homes_[kChalks + 1];  // design points

  qb::Sprite* background_ = nullptr;
  qb::Sprite* dim_ = nullptr;
  qb::Layer* panel_layer_ = nullptr;
  qb::Sprite* panel_picture_ = nullptr;  // also the rubbing sound guard
  qb::Sprite* board_ = nullptr;          // also the canvas's stencil
  qb::ClippingNode* canvas_clip_ = nullptr;
  qb::Sprite* board_frame_ = nullptr;
  qb::Sprite* dust_source_ = nullptr;
  qb::RenderTexture* canvas_ = nullptr;
  qb::Sprite* probe_ = nullptr;
  qb::Sprite* duster_ = nullptr;
  qb::Sprite* chalks_[kChalks + 1] = {};
  qb::SkeletonAnimation* hint_ = nullptr;
  qb::Sprite* done_ = nullptr;
  qb::Sprite* delete_ = nullptr;
  board_drawing::Board board_tools_;  // the cells, the brushes and the tool in the hand

  bool saving = false;  // Done was tapped: the board no longer answers
};
