// Tree_Making_2: the second paper-tree craft of Christmas room 5, a stage the tree-making chooser
// fades to. Every action is aimed at the hint hand's sprite: an opening tap on it; twelve cuts, each
// the scissors carried from their button onto the hand and then rubbed upwards with the finger
// (every move whose probe meets them climbs them 5 units and takes one point off the dotted cut
// line, which never leaves 0..100 %); the glue bottle carried onto the hand and rubbed down the
// right edge and then the left while their glue lines grow 0.5 points a move to exactly 100 %;
// twenty-four turns of two taps on the hand each (taps within 0.5 s of the last do nothing; every
// third second tap praises, the last sparkles instead); then seven decorations dragged onto their
// outlines, the seventh only after the other six (outline 7 stays transparent until it is placed,
// behind the sheet). The sheet shows 39 frames over the whole craft. A tool or decoration let go
// anywhere but on its target glides back in 0.2 s (every touch is ignored meanwhile) and the hint
// returns to it; drops are tested only on moves. One second after the seventh decoration, the final
// sparkle and the level-complete popup. The turn marker's tag is the phase (-1 opening, cutting and
// gluing; 1 turning; 2 decorating; 3 finished). The craft keeps the default anchor and is squeezed
// across by `ScaleXY` whatever `isIphon5` says; it sets `isTreeMakingOpen`, so its exit popup's Yes
// returns to the chooser. Its own back-key handler does nothing.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ProgressTimer;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* Tree_Making_2_setting;
extern Hand_Indication* TM2_Hand;

class Tree_Making_2 : public qb::Layer {
 public:
  static constexpr int kCuts = 12, kTurns = 24, kDecorations = 7, kFrames = 39;
  static constexpr int kGlueFrame = 15;  // the sheet frame at which gluing starts
  enum MarkerTag { kCutting = -1, kTurning = 1, kDecorating = 2, kFinished = 3 };
  static constexpr int kUntouched = -1;  // the engine's default tag

  static qb::Scene* createScene();
  ~Tree_Making_2() override;
  bool init() override;

  bool OnTouchBegan(qb::Touch* touch, qb::Event* event);
  void OnTouchMove(qb::Touch* touch, qb::Event* event);
  void OnTouchEnd(qb::Touch* touch, qb::Event* event);
  void onKeyRealeased(qb::KeyCode key, qb::Event* event);

  void Paper_Action_Complete();
  void Tool_Indication(int kind);
  void Turn_Paper_Method();
  void Tap_Sound();
  void View_Done(float dt = 0);

  // The hint hand's sprite box (empty without a hand).
  qb::Rect handBox() const;

  // --- nodes, read by tests ----------------------------------------------------------------
  qb::Sprite* touch_probe = nullptr;
  qb::Sprite* background = nullptr;  // tag: -1 before the opening tap, 0 until the first drop, 1 after
  qb::Sprite* sheet = nullptr;
  qb::Sprite* turn_marker = nullptr;
  qb::Sprite* scissors_button = nullptr;
  qb::Sprite* glue_button = nullptr;
  qb::ProgressTimer* cut_line = nullptr;
  qb::ProgressTimer* glue_lines[3] = {};  // 1 right, 2 left
  qb::Sprite* carried_item = nullptr;
  qb::Sprite* placed_scissors = nullptr;
  qb::Sprite* placed_glue = nullptr;
  qb::Sprite* outlines[kDecorations + 1] = {};
  qb::Sprite* thumbs[kDecorations + 1] = {};

  // --- plain members -----------------------------------------------------------------------
  int sheet_frame = 1;
  int glue_side = 1;
  int carried_tool = 0;  // 1 scissors, 2 glue
  int turn_count = 1;
  int marker_shown = 0;
  int chosen_decoration = 0;
  int decorations_placed = 0;
  bool carrying = false;
  int praise_counter = 0;
  qb::Vec2 touch_point;
  qb::Vec2 cut_points[kCuts + 1];
  qb::Vec2 turn_points[kTurns + 1];

 private:
  // The checks of a touch's start, in their order; false when the touch ends there.
  void openingTap();
  void pickTool();
  void turnTap();
  bool pickDecoration();
  void pressPlacedTool();
  // The moves: drops while carrying, cutting and gluing while not.
  void dropCarried();
  void rubPlacedTool();
  bool onHand(const qb::Rect& box) const;
  void standardDropHint(qb::Sprite* placed);
};
