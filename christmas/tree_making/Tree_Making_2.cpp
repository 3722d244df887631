/*
 * Runs a paper-tree craft as one layer driven by touches. A touch's start passes through the
 * checks for opening tap, tool, turn, decoration and placed tool; its moves drag the carried item
 * and test for a drop, or rub the placed tool; its end sends an undropped item home. The phase
 * sits in the turn marker's tag, and other tags, colours, visibility and running actions are state
 * as well, so changing a sprite's looks can change the rules. Paper_Action_Complete() advances the
 * sheet, and Tool_Indication() moves the hint hand, whose box is also the target for turn taps and
 * tool drops.
 */
#include "christmas/tree_making/Tree_Making_2.h"

#include "app/BridgeClass.h"
#include "christmas/tree_making/paper_craft.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/progress_timer.h"
#include "qb/sprite.h"

using namespace qb;

// Both pointers are filled during init() and passed to release_globals() by the destructor. Code
// that uses the hand tests it for null first.
setting_panel* Tree_Making_2_setting = nullptr;
Hand_Indication* TM2_Hand = nullptr;

namespace {

using paper_craft::kTint;

const Vec2 kSheetAt(524, 349);
const Vec2 kScissorsButtonAt(938, 539);
const Vec2 kGlueButtonAt(938, 190);
const Vec2 kOpeningHint(250, 609);
const Vec2 kRightGlueAt(702.37f, 460.8f);
const Vec2 kLeftGlueAt(344.66f, 459.78f);
const Vec2 kPlacedGlueAt(620, 610);
const Vec2 kGlueSide2At(440, 610);
constexpr float kCutFootY = 322.56f;
constexpr float kScissorsBelow = 270;  // the first cut's scissors stand this far below its foot
constexpr float kClimb = 5;            // the scissors per move over them
// Slot 0 is a filler, so cuts count from 1. They run from right to left, about 40 units apart.
const float kCutX[Tree_Making_2::kCuts + 1] = {0,       783.74f, 743.82f, 703.9f,  664.76f, 624.84f, 584.92f,
                                               545.01f, 504.32f, 463.64f, 423.72f, 384.58f, 343.12f};
// Turns 1 to 12 climb the right edge and 13 to 24 come down the left. Other code splits the sides
// at 12, so this order has to stay.
const Vec2 kTurnAt[Tree_Making_2::kTurns + 1] = {{},
                                                 {624.07f, 146.43f},
                                                 {623.3f, 188.42f},
                                                 {631.75f, 237.57f},
                                                 {621, 266.24f},
                                                 {626.37f, 311.3f},
                                                 {627.91f, 356.35f},
                                                 {627.91f, 394.24f},
                                                 {627.14f, 437.25f},
                                                 {627.91f, 477.18f},
                                                 {630.98f, 522.24f},
                                                 {628.68f, 561.15f},
                                                 {630.21f, 601.09f},
                                                 {416.05f, 602.11f},
                                                 {417.58f, 564.22f},
                                                 {418.35f, 520.19f},
                                                 {418.35f, 479.23f},
                                                 {421.42f, 435.2f},
                                                 {415.28f, 399.36f},
                                                 {417.58f, 358.4f},
                                                 {418.35f, 315.39f},
                                                 {418.35f, 274.43f},
                                                 {417.58f, 235.52f},
                                                 {418.35f, 193.54f},
                                                 {419.89f, 151.55f}};
// One index, 1 to 7, ties an outline to its thumb and its pictures, so this table and the next
// must keep the same order.
const Vec2 kOutlineAt[Tree_Making_2::kDecorations + 1] = {{},
                                                          {524.28f, 595.97f},
                                                          {534.26f, 331.78f},
                                                          {526.58f, 510.98f},
                                                          {475.92f, 281.6f},
                                                          {492.04f, 369.66f},
                                                          {523.51f, 430.08f},
                                                          {525.05f, 59.39f}};
const Vec2 kThumbAt[Tree_Making_2::kDecorations + 1] = {{},
                                                        {739.98f, 593.92f},
                                                        {308.58f, 576.51f},
                                                        {258.69f, 117.76f},
                                                        {274.04f, 340.99f},
                                                        {741.52f, 454.66f},
                                                        {737.68f, 165},
                                                        {779.13f, 87.04f}};

constexpr unsigned kBlinkPasses = 4294967295u;  // until stopped

// The glue bottle's drift per move, by side and by where its glue line stands.
Vec2 glueDrift(int side, float p) {
  // p is the line's percentage before the move, which then rises by 0.5. Side 1 gets 60 moves of
  // 1, 61 of 1.33 (30 to 60 inclusive) and 79 of 1.35, so the bottle travels about 248 units right
  // and as many down.
  if (side == 1) return p < 30 ? Vec2(1, -1) : p <= 60 ? Vec2(1.33f, -1.33f) : Vec2(1.35f, -1.35f);
  return p < 30 ? Vec2(-1.15f, -1.15f) : p <= 60 ? Vec2(-1.35f, -1.35f) : Vec2(-1.4f, -1.4f);
}

}  // namespace

Scene* Tree_Making_2::createScene() { return scene_frame::create_scene<Tree_Making_2>(); }

Tree_Making_2::~Tree_Making_2() { scene_frame::release_globals(this, Tree_Making_2_setting, TM2_Hand); }

bool Tree_Making_2::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  paper_craft::open_stage(this, Tree_Making_2_setting);

  // Cut points are stored as written, while turn points are converted once here;
  // Turn_Paper_Method() then uses them without another conversion.
  for (int c = 1; c <= kCuts; ++c) cut_points[c] = Vec2(kCutX[c], kCutFootY);
  for (int t = 1; t <= kTurns; ++t) turn_points[t] = d.at(kTurnAt[t]);

  TM2_Hand = Hand_Indication::create();
  if (TM2_Hand) addChild(TM2_Hand, 20);
  touch_probe = add_sprite(this, "CV_Dummy.png", d.centre(), Placement().windowPoint());
  background = add_sprite(this, "TM_Bg.png", d.centre(), Placement().windowPoint());
  sheet = add_sprite(this, "TM2_Paper_1.png", kSheetAt, Placement().windowPoint());
  turn_marker = add_sprite(this, "TM2_Turn_Image.png", turn_points[1], Placement().windowPoint());
  turn_marker->setVisible(false);
  scissors_button = add_sprite(this, numbered("TM2_Tool_%d.png", 1), kScissorsButtonAt, Placement().windowPoint());
  scissors_button->setColor(kTint);
  glue_button = add_sprite(this, "TM2_Tool_2.png", kGlueButtonAt, Placement().windowPoint());
  glue_button->setColor(kTint);
  cut_line = paper_craft::bar(this, "TM2_Hint_Line.png", cut_points[1], 0, paper_craft::kFromTop);
  // The first cut gets the full line, 100 points at one a move; later cuts get their length from
  // Paper_Action_Complete().
  cut_line->setPercentage(100);
  cut_line->setVisible(false);
  glue_lines[1] = paper_craft::bar(this, "TM2_Glue.png", d.at(kRightGlueAt), 0, paper_craft::kFromTop);
  glue_lines[2] = paper_craft::bar(this, "TM2_Glue.png", d.at(kLeftGlueAt), 0, paper_craft::kFromTop);
  glue_lines[2]->setScaleX(-1);
  // One sprite serves for whatever is dragged: take() gives it the picture, and a running action
  // on it means that it is gliding home.
  carried_item = Sprite::create();
  addChild(carried_item, 15);
  placed_scissors =
      add_sprite(this, "TM2_Tool_1_Use.png", cut_points[1] - Vec2(0, kScissorsBelow), Placement().windowPoint());
  placed_scissors->setVisible(false);
  placed_glue = add_sprite(this, "TM2_Tool_2.png", d.at(kPlacedGlueAt), Placement().windowPoint());
  placed_glue->setVisible(false);
  for (int i = 1; i <= kDecorations; ++i) {
    outlines[i] = add_sprite(this, numbered("TM2_Shadow_%d.png", i), kOutlineAt[i], Placement().atZ(14));
    // Scale 0 gives a box without size. grow_in() enlarges the outline after the last turn even
    // while it is hidden, so the drop test has a real box to meet.
    outlines[i]->setScale(0);
    outlines[i]->setVisible(false);
    thumbs[i] = add_sprite(this, numbered("TM2_Thumb_%d.png", i), kThumbAt[i], Placement().atZ(14));
    thumbs[i]->setScale(0);
  }
  // Blink switches visibility and leaves opacity alone, so 0 holds through the blinking, and the
  // bounding box still takes the drop.
  outlines[7]->setOpacity(0);  // it blinks unseen; it shows only once placed

  Tool_Indication(1);  // the opening hint
  setScaleX(ScaleXY);  // whatever isIphon5 says, about the default anchor
  paper_craft::bind_touches_and_keys(this);
  return true;
}

// getBoundingBox() is in the space of the sprite's parent, while touch_point is in the layer's, so
// the hit tests hold only while the two spaces coincide.
Rect Tree_Making_2::handBox() const { return TM2_Hand ? TM2_Hand->hand_sprite->getBoundingBox() : Rect::ZERO; }

bool Tree_Making_2::onHand(const Rect& box) const { return box.intersectsRect(handBox()); }

// --- hints -------------------------------------------------------------------------------

void Tree_Making_2::standardDropHint(Sprite* placed) {
  // The placed tool may still be hidden; only its position counts, so that must be set before the
  // hint is asked for.
  if (TM2_Hand) TM2_Hand->Tap_Effect(placed->getPosition(), -45, 0, 0.6f, -1, 5, 0);
}

void Tree_Making_2::Tool_Indication(int kind) {
  if (!TM2_Hand) return;
  // Hiding comes first, so a kind that finds no target, such as 5 with all decorations hung,
  // leaves the hand hidden.
  TM2_Hand->HideHand();
  switch (kind) {
    case 0:
      paper_craft::tool_hint(TM2_Hand, scissors_button, glue_button);
      break;
    case 1:
      TM2_Hand->Tap_Effect(kOpeningHint, -45, 0, 1.0f, -1, 10, 0);
      break;
    case 2:
      standardDropHint(placed_scissors);
      break;
    case 3:
      standardDropHint(placed_glue);
      break;
    case 4: {
      // The hand's place follows the turn count. Turn 1 has its first tap at (790, 320) and its
      // second at (720, 260); turn 13, on the left, has (460, 570) and (330, 650).
      const float c = float(turn_count);
      // A hidden marker means that the turn's first tap is due; turnTap() reads it the same way.
      const bool first = !turn_marker->isVisible();
      const bool right = turn_count <= 12;
      Vec2 p;
      if (first)
        p = right ? Vec2(810 - 20 * c, 300 + 20 * c) : Vec2(720 - 20 * c, 830 - 20 * c);
      else
        p = right ? Vec2(720, 220 + 40 * c) : Vec2(330, 1170 - 40 * c);
      TM2_Hand->Tap_Effect(p, right ? -150 : 150, 0, 0.5f, -1, 0, -10);
      break;
    }
    case 5:
      paper_craft::decoration_hint(TM2_Hand, outlines, thumbs, kDecorations);
      break;
    default:
      break;
  }
}

// --- touch began -------------------------------------------------------------------------

bool Tree_Making_2::OnTouchBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Nothing may be picked up during the glide: a new take() would reuse the sprite while the old
  // move still pulls it home and hides it.
  if (carried_item->getNumberOfRunningActions() > 0) return true;  // gliding home
  openingTap();
  pickTool();
  turnTap();
  // False comes only from decoration 7 pressed too early. It skips the last check, but the touch
  // is still claimed.
  if (!pickDecoration()) return true;
  pressPlacedTool();
  return true;
}

void Tree_Making_2::openingTap() {
  if (turn_marker->getTag() != kCutting || background->getTag() != kUntouched || !handBox().containsPoint(touch_point))
    return;
  // Tap_Sound() also hides the hand, so it has to come before Paper_Action_Complete(), which sets
  // the next hint.
  Tap_Sound();
  background->setTag(0);
  play_effect("P10_drag.mp3");
  Paper_Action_Complete();
}

void Tree_Making_2::pickTool() {
  Sprite* const buttons[] = {nullptr, scissors_button, glue_button};
  for (int k = 1; k <= 2; ++k) {
    Sprite* button = buttons[k];
    // Colour is the enabled flag: a tinted button is passed over even when it is visible.
    if (carrying || !button->isVisible() || !paper_craft::is_white(button) ||
        !button->getBoundingBox().containsPoint(touch_point))
      continue;
    play_effect("tap_button.mp3");
    if (TM2_Hand) TM2_Hand->HideHand();
    carrying = true;
    carried_tool = k;
    paper_craft::take(carried_item, button, touch_point, numbered("TM2_Tool_%d.png", k));
    // This runs for the glue too, but by then the twelfth cut has brought the line to 0, so
    // nothing of it appears.
    cut_line->setVisible(true);
    if (TM2_Hand) TM2_Hand->HideHand();
    // The hand must now stand at the tool's working place, because dropCarried() tests the carried
    // item against the hand, not against the placed tool.
    standardDropHint(k == 1 ? placed_scissors : placed_glue);
    return;
  }
}

void Tree_Making_2::turnTap() {
  if (turn_marker->getTag() != kTurning || turn_marker->getNumberOfRunningActions() > 0 ||
      !handBox().containsPoint(touch_point))
    return;
  play_effect("P10_drag.mp3");
  if (turn_marker->isVisible()) {
    Turn_Paper_Method();
    // turn_count has already moved on, so the end of turn 24 arrives as 25 and takes the else
    // branch. Turns 1 to 23 count towards praise, which comes after turns 3, 6 and so on up to 21.
    if (turn_count <= kTurns) {
      if (++praise_counter == 3) {
        praise_counter = 0;
        BridgeClass::Appriciation();
      }
    } else {
      // The last turn: the decorations grow in.
      if (TM2_Hand) TM2_Hand->Particle(Design().centre(), 0, false);
      // pickDecoration() still runs for this same touch and sees the new phase, but the growing
      // thumbs have running actions, so it passes them over.
      turn_marker->setTag(kDecorating);
      for (int i = 1; i <= kDecorations; ++i) {
        paper_craft::grow_in(thumbs[i], i);
        paper_craft::grow_in(outlines[i], i);
      }
      Tool_Indication(5);
    }
  } else {
    Paper_Action_Complete();
    if (turn_count <= 12) {
      // Twelve turns take 12 x 8.25 = 99 points, which leaves 1 on the right line; the left loses
      // 12 x 8.5 = 102, enough to empty it.
      glue_lines[1]->setPercentage(glue_lines[1]->getPercentage() - 8.25f);
    } else {
      // The line grew from its top. With the midpoint at the bottom it shrinks from the top down,
      // the way turns 13 to 24 run.
      glue_lines[2]->setMidpoint(Vec2(1, 0));
      glue_lines[2]->setPercentage(glue_lines[2]->getPercentage() - 8.5f);
    }
    turn_marker->setVisible(true);
    marker_shown = 1;
  }
  // An idle action serves as a lock: while it runs, turnTap() refuses taps, so a quick double tap
  // can't pass for both halves of a turn.
  turn_marker->runAction(DelayTime::create(0.5));
  if (turn_count <= kTurns) Tool_Indication(4);
}

bool Tree_Making_2::pickDecoration() {
  for (int i = 1; i <= kDecorations; ++i) {
    Sprite* thumb = thumbs[i];
    // A hung decoration's thumb stays hidden, which keeps it from being picked twice.
    if (!thumb->getBoundingBox().containsPoint(touch_point) || !thumb->isVisible() || carrying ||
        turn_marker->getTag() != kDecorating || thumb->getNumberOfRunningActions() > 0)
      continue;
    if (i == kDecorations && decorations_placed < kDecorations - 1) return false;
    play_effect("tap_button.mp3");
    if (TM2_Hand) {
      TM2_Hand->HideHand();
      TM2_Hand->HideHand();
    }
    carrying = true;
    chosen_decoration = i;
    paper_craft::take(carried_item, thumb, touch_point, numbered("TM2_Thumb_%d.png", i));
    outlines[i]->setVisible(true);
    // The drop test ignores visibility, so the outline accepts the item in the dark half of a
    // blink too.
    outlines[i]->runAction(Repeat::create(Blink::create(1.0, 5), kBlinkPasses));
    // Outline 7 blinks unseen, so the hand shows where it is.
    if (i == kDecorations && TM2_Hand) TM2_Hand->Tap_Effect(outlines[i]->getPosition(), 180, 0.2f, 0.5f, -1, 0, 10);
    return true;
  }
  return true;
}

void Tree_Making_2::pressPlacedTool() {
  for (Sprite* placed : {placed_scissors, placed_glue}) {
    if (!placed->getBoundingBox().containsPoint(touch_point) || !placed->isVisible() ||
        turn_marker->getTag() != kCutting || placed->getTag() != kUntouched)
      continue;
    Tap_Sound();
    if (TM2_Hand) TM2_Hand->HideHand();
    // The tag only records the press, so that OnTouchEnd() can bring the hint back;
    // rubPlacedTool() works without it.
    placed->setTag(1);
    return;
  }
}

// --- touch moved -------------------------------------------------------------------------

void Tree_Making_2::OnTouchMove(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (carrying) {
    // The item rides 50 units above the finger, and the drop test uses its box there, not the
    // touch point.
    if (!placed_scissors->isVisible()) carried_item->setPosition(touch_point + Vec2(0, 50));
    dropCarried();
  } else {
    // The probe follows the finger only on moves, so a press held still neither cuts nor glues.
    touch_probe->setPosition(touch_point);
    rubPlacedTool();
  }
}

void Tree_Making_2::dropCarried() {
  const Rect item = carried_item->getBoundingBox();
  const bool cutting = turn_marker->getTag() == kCutting;
  if (carried_tool == 1 && cutting && onHand(item)) {
    // Shown before the call below, so that Paper_Action_Complete() only changes the picture; with
    // the scissors hidden it would whiten their button and lay out a cut at once.
    placed_scissors->setVisible(true);
    if (TM2_Hand) TM2_Hand->HideHand();
    // Tinted while hidden; Paper_Action_Complete() whitens it again if another cut follows.
    scissors_button->setColor(kTint);
    carried_item->setPosition(Hand_Indication::kParking);
    if (background->getTag() == 0) Paper_Action_Complete();  // the first drop only
    background->setTag(1);
    if (TM2_Hand) TM2_Hand->HideHand();
    standardDropHint(placed_scissors);
    carrying = false;
  } else if (carried_tool == 2 && cutting && onHand(item)) {
    placed_glue->setVisible(true);
    if (TM2_Hand) TM2_Hand->HideHand();
    glue_button->setColor(kTint);
    carried_item->setPosition(Hand_Indication::kParking);
    if (TM2_Hand) TM2_Hand->HideHand();
    standardDropHint(placed_glue);
    carrying = false;
  } else if (turn_marker->getTag() == kDecorating && chosen_decoration >= 1) {
    const int d = chosen_decoration;
    Sprite* outline = outlines[d];
    if (outline->getTag() != kUntouched || !item.intersectsRect(outline->getBoundingBox())) return;
    ++decorations_placed;
    // Decorations 2 and 4 have a picture of their own for hanging; the others keep the thumb's.
    // hang() also tags the outline, so the hint that follows moves on to the next decoration.
    paper_craft::hang(carried_item, outline, TM2_Hand,
                      d == 2 || d == 4 ? numbered("TM2_Thumb_%d_1.png", d) : numbered("TM2_Thumb_%d.png", d));
    Tool_Indication(5);
    carrying = false;
    if (decorations_placed == kDecorations) {
      // The tree is dressed: the last one hangs behind the sheet, now seen.
      sheet->setLocalZOrder(14);
      for (int i = 1; i < kDecorations; ++i) outlines[i]->setLocalZOrder(15);
      outlines[kDecorations]->setLocalZOrder(13);
      outlines[kDecorations]->setOpacity(255);
      // No phase check accepts this value and both tool buttons are tinted, so touches pick
      // nothing up in the second before View_Done().
      turn_marker->setTag(kFinished);
      decorations_placed = kDecorations + 1;
      scheduleOnce(&Tree_Making_2::View_Done, 1.0f);
    }
  }
}

void Tree_Making_2::rubPlacedTool() {
  const Rect probe = touch_probe->getBoundingBox();
  const bool cutting = turn_marker->getTag() == kCutting;
  if (cutting && placed_scissors->isVisible() && placed_scissors->getBoundingBox().intersectsRect(probe)) {
    if (TM2_Hand) TM2_Hand->HideHand();
    // The delay on the background is a timer, not an animation: no new sound starts while it runs,
    // so steady rubbing repeats the sound every 0.36 s at most.
    if (background->getNumberOfRunningActions() == 0) {
      play_effect("scissor.mp3");
      background->runAction(DelayTime::create(0.36));
    }
    placed_scissors->setPositionY(placed_scissors->getPositionY() + kClimb);
    // The line's length sets the work: 100 moves for cut 1, 92 for cut 2 and 22 for cut 12.
    cut_line->setPercentage(cut_line->getPercentage() - 1);
    if (cut_line->getPercentage() > 0) return;
    // The next cut reuses this sprite, and pressPlacedTool() takes only an untouched one.
    placed_scissors->setTag(kUntouched);
    if (TM2_Hand) TM2_Hand->Particle(placed_scissors->getPosition(), 0, false);
    // Must be hidden before Paper_Action_Complete(), which prepares the next cut only while no
    // scissors stand on the sheet.
    placed_scissors->setVisible(false);
    Paper_Action_Complete();
    scissors_button->setVisible(true);
  } else if (cutting && placed_glue->isVisible() && placed_glue->getBoundingBox().intersectsRect(probe)) {
    if (TM2_Hand) TM2_Hand->HideHand();
    if (background->getNumberOfRunningActions() == 0) {
      play_effect("Glue_Drop.mp3");
      background->runAction(DelayTime::create(0.24));
    }
    ProgressTimer* line = glue_lines[glue_side];
    const float p = line->getPercentage();
    placed_glue->setPosition(placed_glue->getPosition() + glueDrift(glue_side, p));
    // 0.5 is exact in floating point, so 200 moves from 0 land on exactly 100, as the comparison
    // below expects.
    line->setPercentage(p + 0.5f);
    if (line->getPercentage() != 100) return;
    placed_glue->setTag(kUntouched);
    if (glue_side == 1) {
      // Now down the left edge.
      placed_glue->setScaleX(-1);
      // The bottle stays down and jumps to the top of the left side, so the second line needs no
      // new pick or drop.
      placed_glue->setPosition(kGlueSide2At);
      glue_side = 2;
    } else {
      // The button returns tinted, so the glue can't be picked again.
      glue_button->setVisible(true);
      if (TM2_Hand) TM2_Hand->Particle(Design().centre(), 0, false);
      placed_glue->setVisible(false);
      turn_marker->setTag(kTurning);
      Tool_Indication(4);
    }
  }
}

// --- touch ended -------------------------------------------------------------------------

void Tree_Making_2::OnTouchEnd(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (carrying) {
    // chosen_decoration keeps its last value after a drop; the phase and carrying decide whether
    // it counts.
    if (turn_marker->getTag() == kDecorating && chosen_decoration >= 1) {
      const int d = chosen_decoration;
      if (TM2_Hand) TM2_Hand->HideHand();
      paper_craft::send_back(carried_item, outlines[d], thumbs[d], [this] { Tool_Indication(5); });
    } else {
      Sprite* button = carried_tool == 2 ? glue_button : scissors_button;
      // Only a drop tints the button, so it is still white when the glide ends and hint 0 finds it
      // again.
      paper_craft::glide_home(carried_item, button->getPosition(), [this, button] {
        button->setVisible(true);
        Tool_Indication(0);
      });
    }
    // Cleared at once; during the glide it is the item's running action that holds off new picks.
    carrying = false;
    return;
  }
  // Letting go in mid-cut or mid-glue clears the press and puts the hint back on the tool where it
  // now stands.
  for (Sprite* placed : {placed_scissors, placed_glue}) {
    if (!placed->isVisible() || placed->getTag() != 1) continue;
    placed->setTag(kUntouched);
    if (TM2_Hand) TM2_Hand->HideHand();
    standardDropHint(placed);
    return;
  }
}

// --- the sheet and the turns -------------------------------------------------------------

void Tree_Making_2::Paper_Action_Complete() {
  // The sheet starts at frame 1, reaches 2 with the opening tap, 3 with the first scissors drop, 4
  // to 15 with the twelve cuts, and 16 to 39 with the first tap of each turn.
  ++sheet_frame;
  const int f = sheet_frame;
  sheet->setTexture(numbered("TM2_Paper_%d.png", f));
  // Frame 3 arrives while the scissors stand, so it skips this block; frames 4 to 14 prepare cuts
  // 2 to 12.
  if (f >= 2 && f <= 14 && !placed_scissors->isVisible()) {
    scissors_button->setColor(Color3B::WHITE);
    Tool_Indication(0);
    if (f >= 3) {
      // The next cut: a shorter line, starting lower.
      const float n = float(f - 2);
      // Cut 2 (f = 4, n = 2) gets 100 - 8 = 92 points at y 322.56 - 54 = 268.56. From cut 3 the
      // steeper steps apply: 80.5 points at y 217.56.
      cut_line->setPercentage(f < 5 ? 100 - 4 * n : 100 - 6.5f * n);
      cut_line->setPosition(cut_points[f - 2].x, kCutFootY - (f < 5 ? 27 : 35) * n);
      // Later cuts start the scissors at the same height whatever the line's length; cut 2 lifts
      // them 92 x 5 = 460 units, to y 510.
      placed_scissors->setPosition(cut_line->getPositionX(), 50);
    }
  }
  // Follows the twelfth cut. The scissors stay tinted at this frame, so hint 0 settles on the
  // glue.
  if (f == kGlueFrame) {
    glue_button->setColor(Color3B::WHITE);
    Tool_Indication(0);
  }
}

void Tree_Making_2::Turn_Paper_Method() {
  marker_shown = 0;
  const int before = turn_count++;
  // before is the turn just finished, so the marker is mirrored from the end of turn 12, ready for
  // the left edge.
  if (before >= 12) turn_marker->setScaleX(-1);
  turn_marker->setVisible(false);
  // After turn 24 the count is 25, one past the table's last slot, so the guard keeps the index in
  // range.
  if (turn_count <= kTurns) turn_marker->setPosition(turn_points[turn_count]);
}

void Tree_Making_2::Tap_Sound() {
  play_effect("tap_button.mp3");
  if (TM2_Hand) TM2_Hand->HideHand();
}

void Tree_Making_2::View_Done(float) {
  if (TM2_Hand) TM2_Hand->Particle(Design().centre(), 0, true);
  if (Tree_Making_2_setting) Tree_Making_2_setting->levelComplete_Setting();
}

void Tree_Making_2::onKeyRealeased(KeyCode, Event*) {}
