// Tree_Making: the first paper-tree craft of Christmas room 5, a stage the tree-making chooser
// fades to. The child carries the scissors from their button onto paper 1 and pushes them along
// the outlines of circles 1 to 4 (each move event inside the placed scissors' box moves them one
// cut point on, so a fast swipe leaves them behind; a lift moves them on one point and blocks them
// for 0.5 s; the closing point of each outline is never visited), taps the paper away and folds
// each circle with two taps; then the same on paper 2 for circles 5 to 8. The circles are joined in
// pairs with glue on the glue dabs, parked, laid out under the tree's top with glue curves, put on
// the tree two at a time by taps on the hint hand after glue lines, a triangle is cut out of the
// cutting panel and glued under the tree, and seven decorations are hung on their outlines (any
// order; only the carried one's outline takes it). One second after the seventh, the final sparkle
// and the level-complete popup. A tool or decoration let go elsewhere glides home in 0.2 s, during
// which every touch is ignored; a tinted button ignores taps. The node tags and opacities hold the
// craft's state; an untouched node keeps the engine's default tag -1. The craft keeps the default
// anchor and is squeezed across by `ScaleXY` about its centre; it sets `isTreeMakingOpen`, so its
// exit popup's Yes returns to the chooser. Its own back-key handler does nothing.
#pragma once

#include "qb/layer.h"
#include "qb/types.h"

namespace qb {
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace qb
class Hand_Indication;
class setting_panel;

extern setting_panel* Tree_Making_setting;
extern Hand_Indication* TM_Hand;

class Tree_Making : public qb::Layer {
 public:
  static constexpr int kCircles = 8, kPapers = 2, kDabs = 4, kCurves = 6, kLines = 8, kDecorations = 7;
  // Cut points 1..160 are the four circle outlines, 211..241 the triangle; 161..210 do not exist.
  static constexpr int kCircleCutPoints = 160, kTriangleFirst = 211, kCutPoints = 241;
  static constexpr int kTriangleBase = 210;  // cut point 210 + triangle cut counter
  static constexpr float kPaper2Shift = -339;

  // Tags of the craft's state (see the header comment and the steps in the .cpp).
  enum CircleTag {
    kFoldArmed = 1,
    kFolded = 2,
    kAside = 3,
    kOpened = 4,
    kGluedTop = 5,
    kGluedBottom = 6,
    kClosed = 7,
    kParked = 8,
    kLayerArmed = 9,
    kLaidConfirmed = 99,
    kLaidOut = 100,
    kReadyForLine = 101,
    kLineFilled = 102,
    kOnTree = 103,
    kTreeDone = 200
  };
  enum ScissorsTag { kScissorsPressed = 1, kScissorsPaperDone = 3, kScissorsTriangleDone = 5 };
  enum PanelTag { kPanelRaised = 1, kPanelCut = 2, kPanelAway = 3 };
  enum PieceTag { kPieceArmed = 0, kPieceFixed = 1, kPieceDecorating = 2 };
  static constexpr int kUntouched = -1;    // the engine's default tag
  static constexpr int kGlueLinesDue = 5;  // the glue button's tag in phase 7
  static constexpr int kPaperCut = 1, kPaperAway = 2;

  static qb::Scene* createScene();
  ~Tree_Making() override;
  bool init() override;

  bool OnTouchBegan(qb::Touch* touch, qb::Event* event);
  void OnTouchMove(qb::Touch* touch, qb::Event* event);
  void OnTouchEnd(qb::Touch* touch, qb::Event* event);
  void onKeyRealeased(qb::KeyCode key, qb::Event* event);

  void Dummy_Position();
  void Tool_Indication(int kind);
  void Tool_Pick_Indication(int kind);
  void Scretch_Tool_End();
  void View_Done(float dt = 0);
  void Tap_Sound();
  void Enable_touch();
  void Disable_touch();

  // Where cut point n stands (its marker's position); the parking point for a number without one.
  qb::Vec2 cutPoint(int n) const;

  // --- nodes, read by tests ----------------------------------------------------------------
  qb::Sprite* background = nullptr;  // its running delay is the cut-sound guard
  qb::Sprite* circles[kCircles + 1] = {};
  qb::Sprite* tool_buttons[3] = {};  // 1 scissors, 2 glue
  qb::Sprite* papers[kPapers + 1] = {};
  qb::ProgressTimer* rings[kCircles + 1] = {};
  qb::ProgressTimer* glue_dabs[kDabs + 1] = {};
  qb::ProgressTimer* glue_curves[kCurves + 1] = {};
  qb::ProgressTimer* glue_lines[kLines + 1] = {};
  qb::Sprite* outlines[kDecorations + 1] = {};
  qb::Sprite* thumbs[kDecorations + 1] = {};
  qb::ProgressTimer* triangle_glue_line = nullptr;
  qb::Sprite* cut_markers[kCutPoints + 1] = {};  // null for the numbers that do not exist
  qb::Sprite* carried_item = nullptr;
  qb::Sprite* placed_scissors = nullptr;
  qb::ParticleSystem* cut_sparks = nullptr;
  qb::Sprite* cutting_panel = nullptr;
  qb::ProgressTimer* triangle_outline = nullptr;
  qb::Sprite* triangle_piece = nullptr;

  // --- plain members -----------------------------------------------------------------------
  int carried_tool = 0;  // 1 scissors, 2 glue, 3 a decoration
  bool carrying = false;
  int circle_in_cut = 1;
  int circle_cut_counter = 1;
  int triangle_cut_counter = 1;
  int tap_counter = 0;
  int paper_in_use = 1;
  int next_pair = 0;
  int glue_curve_counter = kCurves;
  int layer_circle = 7;
  int z_counter = 2;
  int glue_line_counter = kLines;
  int stack_order[kCircles + 1] = {0, 4, 8, 3, 7, 2, 6, 1, 5};
  int stack_counter = kCircles;
  int stacked_circles = 0;
  int chosen_decoration = 0;
  int decorations_placed = 0;
  unsigned cut_sound_id = 0;
  qb::Vec2 touch_point;
  qb::Vec2 pair_park[kDabs + 1];
  qb::Vec2 layer_positions[kCircles + 1];  // by circle: 1..3 top circles, 5..7 bottom circles
  qb::Vec2 stack_positions[kCircles + 1];

 private:
  // The checks of a touch's start, in their order.
  void pickTool();
  void pressScissors();
  void tapPaperAway();
  void tapPanelPieceOrTree();
  void tapCircles();
  bool tapCircle(int k);
  void tapHandOrLayer();
  void pickDecoration();
  // The targets of a move, by carried tool.
  void moveScissors();
  void moveGlue();
  void moveDecoration();
  bool glueOnDab();
  bool glueOnCurve();
  bool glueOnLine();
  bool glueOnTriangleLine();
  void cutCircleStep();
  void cutTriangleStep();
  void playCutSound();
  // Phase steps.
  void foldCircle(int k);
  void parkPair(int k);
  void stackCircle();
  // The hand's standard tap (rotated 180 unless told, tapping 10 up and down).
  void tapHint(qb::Vec2 at, int rotation = 180);
  bool circleIdle(int k) const;
};
