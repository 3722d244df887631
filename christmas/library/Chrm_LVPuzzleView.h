// Chrm_LVPuzzleView: the Christmas library's picture-frame jigsaw. Nine thumbs in a shuffled queue
// (seeded from the clock in whole seconds) wait at the bottom: four grow into their slots at the
// start, and from the first placement on at most the three with queue places 1..3 show. A thumb
// dragged 80 above the finger fills its own hidden piece when the two 50 x 50 squares at their box
// centres meet (a drop 49 units off still counts, 51 does not) and the names match; a thumb between
// two places counts only for its own. A miss flies home and cannot be picked until it lands; a
// growing thumb cannot be picked either. The popup's own skeleton hand slides from the first thumb
// to its place from 3 s on, until the first pick, and is not shown again. After the ninth piece the
// pieces and the line drawing go, the full picture pulses twice and the scene pops 1.0 s later.
#pragma once

#include <string>

#include "common/jigsaw.h"
#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class SkeletonAnimation;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* Chrm_LVPuzzleView_setting;
extern Hand_Indication* Chrm_LVPuzzleView_hand;

class Chrm_LVPuzzleView : public qb::Layer {
 public:
  static constexpr int kPieces = 9;
  static constexpr int kSlots = 4;  // queue slots; slot 4 is used only until the first placement
  static constexpr int kShown = 3;  // queue places shown after a placement
  static constexpr int kHeldZ = 100, kQueueZ = 1;

  static qb::Scene* createScene();
  ~Chrm_LVPuzzleView() override;
  bool init() override;
  void onKeyReleased(qb::KeyCode key, qb::Event* event) override;
  virtual bool onTouchesBegan(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesMoved(qb::Touch* touch, qb::Event* event);
  virtual void onTouchesEnded(qb::Touch* touch, qb::Event* event);

  void generate_random(int count);
  void change_position();
  void tool_end();
  void ChangeScene(float dt = 0);
  void show_one_way_hint(qb::Vec2 from, qb::Vec2 to, float delay);
  void show_hint(qb::Vec2 position, const std::string& name, float delay);
  void hide_hint();

  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);
  void Tap_Sound();
  void appriciation();
  void wrong_appriciation();
  void menuCloseCallback(qb::Ref* sender);

  static qb::Vec2 piecePlace(int k);  // k = 1..9, design points
  static qb::Vec2 slotPoint(int s);   // s = 1..4

  // --- state, read by tests (arrays indexed from 1; entry 0 unused) ----------------------------
  qb::Layer* board = nullptr;
  qb::Sprite* board_frame = nullptr;
  qb::Sprite* full_picture = nullptr;
  qb::Sprite* line_drawing = nullptr;
  qb::Sprite* piece[kPieces + 1] = {};
  qb::Sprite* thumb[kPieces + 1] = {};
  qb::SkeletonAnimation* hint_skeleton = nullptr;
  int order[kPieces + 1] = {};  // order[k]: the piece thumb k shows
  bool dragging = false;
  int chosen = 0;
  int placed = 0;
  qb::Vec2 drag_home;
  qb::Vec2 touch_point;

 private:
  void complete();
  int work_[kPieces] = {};
  qb::Vec2 slots_[kSlots + 1];
  jigsaw::Queue queue_;  // the touch steps' view of the thumbs, pieces and drag state above
};
