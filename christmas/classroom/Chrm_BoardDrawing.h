// Chrm_BoardDrawing: the Christmas classroom's chalkboard popup. The child first wipes the dirt off
// the green board with the duster (an erase layer counted by 108 hidden cells; the wipe ends at the
// 100th, and the cells the same move would still pass are left for the drawing), then draws on the
// clean board with six coloured chalks. Done and Delete light once the drawing has passed three
// cells. Done saves "Torvik_1.png" (the whole popup), "ScreenSort1.png" (the board cut out, upside
// down) and "ScreenShot2.png" (the board cut out, right way up on a 1024 x 768 canvas, which the
// classroom shows on its board), and pops the popup 2 s after the first Done; later strokes can
// light Done again and a second Done saves again without moving the close. Delete clears the
// drawing and gives every cell back. The last save's render textures are kept until the next save
// or until the popup goes. A failed set-up leaves the scene without the popup layer.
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
extern setting_panel* Chrm_BoardDrawing_setting;
extern Hand_Indication* Chrm_BoardDrawing_hand;

class Chrm_BoardDrawing : public qb::Layer {
 public:
  static constexpr int kChalks = 6;
  static constexpr int kColumns = 12, kRows = 9;
  static constexpr int kWipeCells = 99;  // the wipe ends when the count passes this
  static constexpr int kLightCells = 3;  // Done and Delete light from this count
  static constexpr int kDuster = board_drawing::Board::kDuster, kChalk = board_drawing::Board::kChalk;  // picked kinds

  static qb::Scene* createScene();

  ~Chrm_BoardDrawing() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  // One duster segment erased from the canvas, the probe left on its last stamp.
  void Render_Move();
  // One chalk segment painted on the canvas; lights Delete and Done once the count reaches 3.
  void Render_Move1();
  // Sends the duster away and brings the six chalks in one after another.
  void chalk_enter();
  // Saves "Torvik_1.png", then the two board cut-outs through maskedSpriteWithSprite.
  void click_photo();
  // Cuts `picture` to `mask` with the mask's centre over the picture's point (mask + (dx, -dy)),
  // saves "ScreenSort1.png" and "ScreenShot2.png" and returns the cut right way up at the mask's
  // position (not added anywhere). Null when a sprite is missing.
  qb::Sprite* maskedSpriteWithSprite(qb::Sprite* picture, qb::Sprite* mask, float dx, float dy);
  void change_scene(float dt = 0);
  // The popup's own skeleton hint hand.
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void show_hint(qb::Vec2 position, const std::string& animation, float delay);
  void hide_hint();
  // The common scene members.
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);

  // --- read by tests -------------------------------------------------------------------------
  const board_drawing::Board& tools() const { return board_tools_; }
  int cellCounter() const { return board_tools_.count(); }
  int pickedKind() const { return board_tools_.tool(); }  // kept after a release
  int pickedChalk() const { return board_tools_.chalk(); }
  bool isHolding() const { return board_tools_.holding(); }
  qb::Sprite* duster() const { return duster_; }
  qb::Sprite* chalk(int k) const { return k >= 1 && k <= kChalks ? chalks_[k] : nullptr; }
  qb::Sprite* doneButton() const { return done_; }
  qb::Sprite* deleteButton() const { return delete_; }
  qb::Sprite* probe() const { return probe_; }
  qb::Sprite* greenBoard() const { return green_board_; }
  qb::Sprite* innerFrame() const { return inner_frame_; }
  qb::ProgressTimer* dirtTimer() const { return dirt_timer_; }
  qb::RenderTexture* canvas() const { return canvas_; }
  qb::SkeletonAnimation* hintSkeleton() const { return hint_; }
  const erase_layer::ProbeDots& cells() const { return board_tools_.cells(); }
  const board_drawing::Saved& lastSave() const { return saved_; }
  static qb::Vec2 chalkHome(int k);
  static qb::Color3B chalkColour(int k);
  static qb::Vec2 cellPosition(int column, int row);

 private:
  qb::Color3B colours_[kChalks + 1];
  qb::Vec2 duster_home;
  qb::Vec2 chalk_homes[kChalks + 1];  // design points

  qb::Sprite* background_ = nullptr;
  qb::Sprite* dim_ = nullptr;
  qb::Layer* board_layer_ = nullptr;
  qb::Sprite* board_back_ = nullptr;  // also the sound guard
  qb::Sprite* green_board_ = nullptr;  // also the canvas's stencil
  qb::ProgressTimer* dirt_timer_ = nullptr;
  qb::ClippingNode* canvas_clip_ = nullptr;
  qb::Sprite* inner_frame_ = nullptr;
  qb::Sprite* dirt_ = nullptr;
  qb::RenderTexture* canvas_ = nullptr;
  qb::Sprite* probe_ = nullptr;
  qb::Sprite* duster_ = nullptr;
  qb::Sprite* chalks_[kChalks + 1] = {};
  qb::SkeletonAnimation* hint_ = nullptr;
  qb::Sprite* done_ = nullptr;
  qb::Sprite* delete_ = nullptr;
  board_drawing::Board board_tools_;  // the cells, the brushes and the tool in the hand
  board_drawing::Saved saved_;        // the last Done's render textures
};
