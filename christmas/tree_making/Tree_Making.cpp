/*
 * Plays one paper craft as a chain of small states. A touch that begins is offered to a fixed row
 * of handlers, and the tags on the sprites decide which of them respond; a handler does its step,
 * moves the tags on and puts up the next hint. Moves do the work of a carried item (scissors, glue
 * or decoration), and a lift sends it home. A tool button may be taken while it is white, and a
 * tinted one waits for its turn. Counters keep the place within a stage; running actions double as
 * locks.
 */
#include "christmas/tree_making/Tree_Making.h"

#include <initializer_list>

#include "christmas/tree_making/paper_craft.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/progress_timer.h"
#include "qb/sprite.h"

using namespace qb;

// Both globals are filled while init runs and given up in the destructor through release_globals.
// The code tests them for null before use, so the craft can be played without hints or overlay.
setting_panel* Tree_Making_setting = nullptr;
Hand_Indication* TM_Hand = nullptr;

namespace {

using Type = ProgressTimer::Type;

const Vec2 kScissorsButtonAt(941.87f, 553.98f);
const Vec2 kGlueButtonAt(937.26f, 157.7f);
// Entry 0 is a filler in the numbered tables, so that papers, circles, lines and the rest are
// counted from 1 like the sprites they place.
const Vec2 kPaperAt[Tree_Making::kPapers + 1] = {{}, {522.75f, 516.1f}, {523.51f, 184.32f}};
const Vec2 kCircleAt[Tree_Making::kCircles + 1] = {{},
                                                   {310.88f, 522.24f},
                                                   {495.88f, 524.29f},
                                                   {649.4f, 522.24f},
                                                   {774.52f, 521.22f},
                                                   {311.65f, 190.46f},
                                                   {497.42f, 191.49f},
                                                   {650.17f, 190.46f},
                                                   {774.52f, 191.49f}};
const Vec2 kRingAt[Tree_Making::kCircles + 1] = {{},
                                                 {310.12f, 525.31f},
                                                 {496.65f, 524.29f},
                                                 {648.64f, 521.22f},
                                                 {774.52f, 521.22f},
                                                 {310.88f, 187.39f},
                                                 {496.65f, 186.37f},
                                                 {650.17f, 181.25f},
                                                 {776.06f, 180.22f}};
const Vec2 kCurveAt[Tree_Making::kCurves + 1] = {{},
                                                 {610.25f, 270.34f},
                                                 {491.27f, 270.34f},
                                                 {599.51f, 340.09f},
                                                 {505.93f, 340.09f},
                                                 {579.55f, 406.53f},
                                                 {508.16f, 409.6f}};
const Vec2 kLineAt[Tree_Making::kLines + 1] = {{},
                                               {564.2f, 449.54f},
                                               {542.7f, 451.58f},
                                               {566.5f, 397.31f},
                                               {531.19f, 399.36f},
                                               {573.41f, 347.14f},
                                               {527.35f, 346.11f},
                                               {574.94f, 278.53f},
                                               {529.66f, 278.53f}};
const Vec2 kDabAt[Tree_Making::kDabs + 1] = {{}, {370, 368}, {538.87f, 379}, {673.2f, 381.95f}, {714.48f, 378.88f}};
const Vec2 kOutlineAt[Tree_Making::kDecorations + 1] = {{},
                                                        {443.91f, 490.74f},
                                                        {442.59f, 415.72f},
                                                        {449.06f, 249.86f},
                                                        {394.55f, 221.18f},
                                                        {518.14f, 171.01f},
                                                        {492.04f, 264.19f},
                                                        {394.55f, 340.92f}};
const Vec2 kThumbAt[Tree_Making::kDecorations + 1] = {{},
                                                      {495.11f, 573.44f},
                                                      {640.96f, 536.58f},
                                                      {276.34f, 316.42f},
                                                      {315.49f, 588.8f},
                                                      {672.43f, 196.61f},
                                                      {245.64f, 448.51f},
                                                      {693.93f, 374.78f}};
const Vec2 kTriangleGlueLineAt(491.27f, 110.9f);
// The panel starts 500 below its working place; stackCircle raises it by the same 500, to y 100.6,
// once the tree stands. The two numbers must be changed together.
const Vec2 kPanelAt(489.74f, 100.6f - 500);
const Vec2 kTrianglePieceAt(491.27f, 100.68f);

// The four circle outlines on paper 1 (cut points 1..160), each closed and travelled clockwise from
// its top; the last point of each outline (53, 95, 129, 160) is its closing point.
const Vec2 kCircleCuts[Tree_Making::kCircleCutPoints] = {
    {309.35f, 619.52f}, {320.1f, 621.57f},  {330.84f, 619.52f}, {340.34f, 611.63f}, {350.43f, 606.42f},
    {359.85f, 600.01f}, {368.45f, 592.49f}, {376.12f, 583.96f}, {382.75f, 574.57f}, {388.23f, 564.42f},
    {392.49f, 553.68f}, {395.48f, 542.49f}, {397.14f, 531.02f}, {397.45f, 519.42f}, {396.42f, 507.87f},
    {394.04f, 496.53f}, {390.37f, 485.56f}, {385.45f, 475.12f}, {379.35f, 465.35f}, {372.15f, 456.41f},
    {363.97f, 448.41f}, {354.91f, 441.47f}, {345.12f, 435.69f}, {334.72f, 431.15f}, {323.86f, 427.91f},
    {312.71f, 426.03f}, {301.42f, 425.53f}, {290.15f, 426.42f}, {279.07f, 428.68f}, {268.33f, 432.28f},
    {258.08f, 437.18f}, {248.48f, 443.29f}, {239.65f, 450.54f}, {231.74f, 458.82f}, {224.84f, 468},
    {219.06f, 477.97f}, {214.48f, 488.58f}, {211.16f, 499.66f}, {209.16f, 511.08f}, {208.5f, 522.66f},
    {209.19f, 534.24f}, {211.23f, 545.65f}, {214.57f, 556.73f}, {219.18f, 567.32f}, {224.99f, 577.27f},
    {231.92f, 586.44f}, {239.86f, 594.69f}, {248.7f, 601.91f},  {258.32f, 608},     {268.58f, 612.86f},
    {279.34f, 616.43f}, {290.43f, 618.66f}, {301.67f, 621.57f},  // 53: closing point of circle 1
    {496.65f, 603.14f}, {508.93f, 603.14f}, {520.16f, 598.51f}, {531.08f, 593.73f}, {541.14f, 587.42f},
    {550.1f, 579.72f},  {557.76f, 570.8f},  {563.96f, 560.86f}, {568.54f, 550.14f}, {571.41f, 538.87f},
    {572.49f, 527.31f}, {571.77f, 515.73f}, {569.26f, 504.38f}, {565.02f, 493.52f}, {559.14f, 483.41f},
    {551.75f, 474.27f}, {543.04f, 466.31f}, {533.18f, 459.7f},  {522.42f, 454.61f}, {510.98f, 451.14f},
    {499.14f, 449.37f}, {487.16f, 449.35f}, {475.31f, 451.07f}, {463.86f, 454.5f},  {453.07f, 459.55f},
    {443.19f, 466.12f}, {434.45f, 474.06f}, {427.03f, 483.17f}, {421.11f, 493.26f}, {416.83f, 504.1f},
    {414.27f, 515.44f}, {413.51f, 527.02f}, {414.55f, 538.58f}, {417.37f, 549.86f}, {421.91f, 560.6f},
    {428.06f, 570.56f}, {435.69f, 579.51f}, {444.63f, 587.25f}, {454.66f, 593.59f}, {465.56f, 598.41f},
    {477.09f, 601.58f}, {488.97f, 603.14f},  // 95: closing point of circle 2
    {649.4f, 583.68f},  {661.69f, 581.63f}, {672.34f, 577.38f}, {682.13f, 571.46f}, {690.67f, 563.85f},
    {697.68f, 554.81f}, {702.93f, 544.64f}, {706.24f, 533.68f}, {707.49f, 522.31f}, {706.65f, 510.9f},
    {703.74f, 499.83f}, {698.86f, 489.48f}, {692.18f, 480.19f}, {683.92f, 472.28f}, {674.35f, 466},
    {663.8f, 461.57f},  {652.62f, 459.15f}, {641.18f, 458.8f},  {629.87f, 460.54f}, {619.07f, 464.31f},
    {609.14f, 469.99f}, {600.4f, 477.39f},  {593.17f, 486.25f}, {587.67f, 496.29f}, {584.09f, 507.16f},
    {582.56f, 518.5f},  {583.11f, 529.93f}, {585.75f, 541.06f}, {590.36f, 551.53f}, {596.81f, 560.98f},
    {604.88f, 569.1f},  {614.29f, 575.61f}, {624.72f, 580.3f},  {636.35f, 579.58f},  // 129: closing point
    {778.36f, 569.34f}, {786.81f, 567.3f},  {796.12f, 563.9f},  {804.47f, 558.39f}, {811.56f, 551.27f},
    {817.12f, 542.82f}, {820.92f, 533.39f}, {822.8f, 523.37f},  {822.69f, 513.16f}, {820.59f, 503.19f},
    {816.58f, 493.85f}, {810.83f, 485.54f}, {803.58f, 478.58f}, {795.12f, 473.27f}, {785.8f, 469.83f},
    {775.99f, 468.38f}, {766.11f, 469},     {756.54f, 471.65f}, {747.69f, 476.24f}, {739.92f, 482.56f},
    {733.53f, 490.37f}, {728.8f, 499.34f},  {725.92f, 509.1f},  {725, 519.27f},     {726.09f, 529.41f},
    {729.13f, 539.13f}, {734, 548.01f},     {740.51f, 555.71f}, {748.39f, 561.9f},  {757.32f, 566.32f},
    {766.85f, 569.34f},  // 160: closing point of circle 4
};
// The triangle on the cutting panel (cut points 211..241): from the apex down the right side to 220,
// along the base to 232 and up the left side to the closing point 241.
const Vec2 kTriangleCuts[Tree_Making::kCutPoints - Tree_Making::kTriangleBase] = {
    {488.97f, 145.71f}, {495.88f, 139.57f}, {502.4f, 129.07f}, {508.93f, 118.58f}, {515.46f, 108.08f},
    {521.98f, 97.58f},  {528.5f, 87.09f},   {535.03f, 76.59f}, {541.56f, 66.1f},   {548.08f, 55.6f},
    {538.49f, 55.34f},  {528.89f, 55.09f},  {519.3f, 54.83f},  {509.7f, 54.58f},   {500.11f, 54.32f},
    {490.51f, 54.06f},  {480.92f, 53.81f},  {471.32f, 53.55f}, {461.73f, 53.3f},   {452.13f, 53.04f},
    {442.54f, 52.79f},  {432.94f, 52.53f},  {438.57f, 62.54f}, {444.2f, 72.55f},   {449.83f, 82.57f},
    {455.46f, 92.58f},  {461.08f, 102.59f}, {466.71f, 112.6f}, {472.34f, 122.62f}, {477.97f, 132.63f},
    {483.6f, 142.64f},  // 241: closing point
};

// The counter values at which a circle's outline is done (its closing point comes next).
constexpr int kCircleDone[] = {53, 95, 129};
// Counted from the triangle's own base of 210: at 31 the next point would be 210 + 31 = 241, the
// closing point.
constexpr int kTriangleDone = 31;

// Phase 5: where the top circle steps aside, and how far right of it the bottom circle lies.
const int kBesideGap[Tree_Making::kDabs + 1] = {0, 250, 200, 150, 130};
// The gap from top to bottom circle once the glued pair has been closed.
const int kClosedGap[Tree_Making::kDabs + 1] = {0, 130, 110, 90, 70};
// The gap after the pair has been moved to its pair_park place. It differs from the closed gap for
// pair 4 alone, 75 against 70.
const int kParkedGap[Tree_Making::kDabs + 1] = {0, 130, 110, 90, 75};
// Phase 7: the glue line that putting each circle on the tree hides.
const int kLineHiddenBy[Tree_Making::kCircles + 1] = {0, 8, 6, 4, 2, 7, 5, 3, 1};

using paper_craft::kGlide;
using paper_craft::kTint;

// A circle's picture number: circles k and k + 4 show the same circle.
int pictureOf(int k) { return k <= 4 ? k : k - 4; }

// Circle 2 after one fold gives "TM_Green_Circle_2_1.png". Bottom circles must be turned into
// their picture number first, since the names are built for 1 to 4 here.
std::string foldPicture(int n, int fold) {
  return "TM_Green_Circle_" + std::to_string(n) + "_" + std::to_string(fold) + ".png";
}

}  // namespace

Scene* Tree_Making::createScene() { return scene_frame::create_scene<Tree_Making>(); }

Tree_Making::~Tree_Making() { scene_frame::release_globals(this, Tree_Making_setting, TM_Hand); }

bool Tree_Making::init() {
  if (!Layer::init()) return false;
  const Design d;
  // The chooser set the interstitial flag; the craft leaves it as it is.
  paper_craft::open_stage(this, Tree_Making_setting);

  const Vec2 top(512, 450);  // where pair 4 waits: the tree's top
  const Vec2 park[kDabs + 1] = {{}, {280, 570}, {265, 320}, {575, 590}, top};
  for (int k = 1; k <= kDabs; ++k) pair_park[k] = d.at(park[k]);
  // Pairs 3, 2 and 1 get places that step down from the top, by 60, 130 and 205, with the bottom
  // circle to the right. Entries 4 and 8 are not set here because pair 4 already parks at the top
  // itself.
  layer_positions[3] = d.at(top + Vec2(-10, -60));
  layer_positions[2] = d.at(top + Vec2(-20, -130));
  layer_positions[1] = d.at(top + Vec2(-30, -205));
  layer_positions[7] = d.at(top + Vec2(75, -60));
  layer_positions[6] = d.at(top + Vec2(90, -130));
  layer_positions[5] = d.at(top + Vec2(105, -205));
  const Vec2 stack[kCircles + 1] = {{},
                                    {498.95f, 215.04f},
                                    {490.51f, 287.74f},
                                    {505.09f, 359.42f},
                                    {515.07f, 420.86f},
                                    {600, 215.04f},
                                    {598, 287.74f},
                                    {575, 359.42f},
                                    {572.64f, 420.86f}};
  for (int k = 1; k <= kCircles; ++k) stack_positions[k] = d.at(stack[k]);

  TM_Hand = Hand_Indication::create();
  if (TM_Hand) addChild(TM_Hand, 20);

  background = add_sprite(this, "TM_Bg.png", d.centre(), Placement().windowPoint());
  for (int k = 1; k <= kCircles; ++k) {
    circles[k] = add_sprite(this, numbered("TM_Green_Circle_%d.png", pictureOf(k)), kCircleAt[k],
                            Placement().atZ(k <= 4 ? 0 : 1));
    if (k <= 2) {
      tool_buttons[k] = add_sprite(this, numbered("TM_Tool_%d.png", k), k == 1 ? kScissorsButtonAt : kGlueButtonAt);
      papers[k] = add_sprite(this, "TM_Green_Paper.png", kPaperAt[k]);
    }
    rings[k] =
        paper_craft::timer(this, numbered("TM_Round_Hint_%d.png", pictureOf(k)), Type::RADIAL, d.at(kRingAt[k]), 1);
    // Mirroring makes the radial sweep run the other way round, which sets the side from which the
    // ring vanishes as its percentage falls during the cut.
    rings[k]->setScaleX(-1);
    if (k <= kDabs) {
      glue_dabs[k] = paper_craft::bar(this, "TM_Glue.png", d.at(kDabAt[k]), 0, paper_craft::kFromTop);
      glue_dabs[k]->setRotation(45);
      // The dabs shrink with their pairs: 1, 0.85, 0.7 and 0.55 for pairs 1 to 4.
      glue_dabs[k]->setScale(1 - 0.15f * float(k - 1));
    }
    if (k <= kCurves)
      glue_curves[k] = paper_craft::bar(this, "TM_Glue_Curv.png", d.at(kCurveAt[k]), 2, paper_craft::kFromLeft);
    glue_lines[k] = paper_craft::bar(this, "TM_Glue_Line.png", d.at(kLineAt[k]), 12, paper_craft::kFromLeft);
    // Even lines lie on the left half of the tree, so they are mirrored and fill outwards from the
    // middle; glueOnLine moves the glue to the left for them as well.
    if (k % 2 == 0) glue_lines[k]->setScaleX(-1);
    if (k <= kDecorations) {
      outlines[k] = add_sprite(this, numbered("TM_Decoration_Shadow_%d.png", k), kOutlineAt[k], Placement().atZ(14));
      outlines[k]->setScale(0);
      outlines[k]->setVisible(false);
      thumbs[k] = add_sprite(this, numbered("TM_Decoration_Thumb_%d.png", k), kThumbAt[k], Placement().atZ(14));
      thumbs[k]->setScale(0);
    }
  }
  // With the glue tinted, pickTool accepts nothing but the scissors at the start. The first ring
  // is shown full, ready to be cut away.
  tool_buttons[2]->setColor(kTint);
  rings[1]->setPercentage(100);

  triangle_glue_line =
      paper_craft::bar(this, "TM_Glue_Line.png", d.at(kTriangleGlueLineAt), 12, paper_craft::kFromLeft);
  triangle_glue_line->setRotation(45);

  for (int n = 1; n <= kCutPoints; ++n) {
    // Numbers 161 to 210 belong to no outline. Their entries are not filled here, and cutPoint has
    // to test for that before it reads a marker.
    if (n > kCircleCutPoints && n < kTriangleFirst) continue;
    cut_markers[n] =
        add_sprite(this, "CV_Dummy.png", Hand_Indication::kParking, Placement().windowPoint().scaled(0.4f));
    cut_markers[n]->setVisible(false);
  }
  // This has to run before the scissors are made: they are placed at cutPoint(1), which would
  // still be the parking place otherwise.
  Dummy_Position();

  carried_item = Sprite::create();
  addChild(carried_item, 15);
  placed_scissors = add_sprite(this, "TM_Tool_1.png", cutPoint(1), Placement().windowPoint().atZ(13).scaled(1.05f));
  // The anchor is near the picture's upper left corner, so that spot, not the middle, lies on the
  // cut point as the scissors travel.
  placed_scissors->setAnchorPoint(Vec2(0.13f, 0.95f));
  placed_scissors->setVisible(false);
  cut_sparks = ParticleSystem::create("Scretch_Particle.plist");
  cut_sparks->setPosition(0, 71);
  // The sparks wait until pressScissors restarts them, and Scretch_Tool_End stops them again.
  cut_sparks->stopSystem();
  placed_scissors->addChild(cut_sparks);
  cutting_panel = add_sprite(this, "TM_Panel.png", kPanelAt, Placement().atZ(10));
  triangle_outline = paper_craft::timer(nullptr, "TM_Triangle.png", Type::RADIAL, Vec2(), 0);
  const Size panel = cutting_panel->getContentSize();
  // The outline is a child of the panel, so it is placed in the panel's own space and rises and
  // leaves along with it.
  triangle_outline->setPosition(panel.width / 2, panel.height / 2);
  triangle_outline->setPercentage(100);
  triangle_outline->setScaleX(-1);
  cutting_panel->addChild(triangle_outline);
  // The cut piece is a child of the layer and not of the panel, so it stays behind when the panel
  // slides away. It is hidden until the triangle has been cut.
  triangle_piece = add_sprite(this, "TM_Triangle_Use.png", kTrianglePieceAt, Placement().atZ(10));
  triangle_piece->setVisible(false);

  Tool_Indication(1);
  setScaleX(ScaleXY);  // about the default anchor, the layer's centre
  paper_craft::bind_touches_and_keys(this);
  return true;
}

// Gives the place of a cut point in the layer. A number out of range, or one in the gap between
// the outlines, yields the hand's parking place instead of reading a missing marker, so hints may
// ask without checking first.
Vec2 Tree_Making::cutPoint(int n) const {
  if (n < 1 || n > kCutPoints || !cut_markers[n]) return Hand_Indication::kParking;
  return cut_markers[n]->getPosition();
}

// Puts the circle outlines on paper 1. foldCircle later shifts them from where they stand, so
// calling this again after that shift would take the cut points back to paper 1.
void Tree_Making::Dummy_Position() {
  const Design d;
  for (int n = 1; n <= kCircleCutPoints; ++n) cut_markers[n]->setPosition(d.at(kCircleCuts[n - 1]));
  for (int n = kTriangleFirst; n <= kCutPoints; ++n)
    cut_markers[n]->setPosition(d.at(kTriangleCuts[n - kTriangleFirst]));
}

// --- hints -------------------------------------------------------------------------------

void Tree_Making::tapHint(Vec2 at, int rotation) {
  if (TM_Hand) TM_Hand->Tap_Effect(at, rotation, 0.2f, 0.5f, -1, 0, 10);
}

void Tree_Making::Tool_Indication(int kind) {
  if (!TM_Hand) return;
  // The old hint goes first: if no case or circle below matches, the hand stays hidden rather than
  // pointing at a finished step.
  TM_Hand->HideHand();
  // The first of `order` with `tag`, or 0.
  auto first = [this](std::initializer_list<int> order, int tag) {
    // The order given by the caller decides who is hinted when several circles share the tag, as
    // the circles still waiting with kFolded do. Zero is free to mean no match because circles
    // count from 1.
    for (int k : order)
      if (circles[k]->getTag() == tag) return k;
    return 0;
  };
  int circle = 0;
  switch (kind) {
    case 1:
      paper_craft::tool_hint(TM_Hand, tool_buttons[1], tool_buttons[2]);
      return;
    case 3:
      circle = first({1, 2, 3, 4, 5, 6, 7, 8}, kFoldArmed);
      break;
    case 4:
      circle = first({1, 2, 3, 4}, kFolded);
      break;
    case 5:
      circle = first({5, 6, 7, 8}, kFolded);
      break;
    case 6:
      circle = first({1, 2, 3, 4}, kAside);
      break;
    case 7:
      circle = first({5, 6, 7, 8}, kGluedBottom);
      break;
    case 8:
      circle = first({1, 2, 3, 4}, kClosed);
      break;
    case 9:
      // Listed downwards because the layers are laid from circle 7 to circle 5.
      circle = first({7, 6, 5}, kLayerArmed);
      break;
    case 13:
      circle = first({8, 7, 6, 5, 4, 3, 2, 1}, kLineFilled);
      break;
    case 14:
      tapHint(Vec2(550, 150));
      return;
    case 16:
      tapHint(Vec2(544.24f, 567.3f), 0);
      return;
    case 17:
      paper_craft::decoration_hint(TM_Hand, outlines, thumbs, kDecorations);
      return;
    default:
      return;
  }
  if (circle) tapHint(circles[circle]->getPosition());
}

// Shows where a tool that has just been taken, or scissors that have just been put down, should be
// used. Kind 1 aims at the next cut point and kind 2 beside the first opened circle of a pair; if
// no circle is open, the hand stays hidden.
void Tree_Making::Tool_Pick_Indication(int kind) {
  if (!TM_Hand) return;
  TM_Hand->HideHand();
  if (kind == 1) {
    // Once a paper is done, or the panel has left its first state, the next cut is taken to be the
    // triangle: with the counter at 5 the hint goes to point 210 + 5 = 215. foldCircle clears the
    // scissors' tag to bring the hints back to the circles for paper 2.
    if (placed_scissors->getTag() == kScissorsPaperDone || cutting_panel->getTag() != kUntouched)
      tapHint(cutPoint(kTriangleBase + triangle_cut_counter), 180);
    else
      tapHint(cutPoint(circle_cut_counter), 0);
  } else if (kind == 2) {
    for (int k = 1; k <= 4; ++k) {
      if (circles[k]->getTag() != kOpened) continue;
      tapHint(circles[k]->getPosition() + Vec2(25, 25), 180);
      return;
    }
  }
}

// --- touch began -------------------------------------------------------------------------

bool Tree_Making::OnTouchBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The carried item's glide home blocks every touch.
  if (carried_item->getNumberOfRunningActions() > 0) return true;
  // The order counts. pickTool may set carrying, which keeps pressScissors and pickDecoration from
  // taking a second item with the same touch, and a paper sent off by tapPaperAway keeps
  // tapCircles from folding a circle that lay under it.
  pickTool();
  pressScissors();
  tapPaperAway();
  tapPanelPieceOrTree();
  tapCircles();
  tapHandOrLayer();
  pickDecoration();
  return true;
}

void Tree_Making::pickTool() {
  // Since carrying is tested inside the loop, taking the scissors also rules out the glue in the
  // same touch.
  for (int k = 1; k <= 2; ++k) {
    Sprite* button = tool_buttons[k];
    if (carrying || !button->isVisible() || !paper_craft::is_white(button) ||
        !button->getBoundingBox().containsPoint(touch_point))
      continue;
    play_effect("tap_button.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    carrying = true;
    carried_tool = k;
    paper_craft::take(carried_item, button, touch_point, numbered("TM_Tool_%d.png", k));
    // The pick hint: where this tool goes next.
    if (k == 2 && glue_curve_counter >= 1 && glue_curve_counter <= kCurves &&
        glue_curves[glue_curve_counter]->getTag() == 0) {
      // Tag 0 marks the one curve that is open for glue; glueOnCurve changes it to 1 as the
      // filling starts.
      tapHint(glue_curves[glue_curve_counter]->getPosition());
    } else if (k == 2 && tool_buttons[2]->getTag() == kGlueLinesDue && cutting_panel->getTag() == kUntouched &&
               glue_line_counter >= 1 && glue_line_counter <= kLines) {
      tapHint(glue_lines[glue_line_counter]->getPosition());
    } else if (cutting_panel->getTag() == kPanelRaised) {
      // The panel's state is asked before the general hint, because Tool_Pick_Indication would
      // turn the hand by 180 here instead of 0.
      tapHint(cutPoint(kTriangleBase + triangle_cut_counter), 0);
    } else if (cutting_panel->getTag() == kPanelAway) {
      tapHint(triangle_piece->getPosition() + Vec2(0, 50), 0);
    } else {
      Tool_Pick_Indication(k);
    }
  }
}

// Takes hold of the scissors lying on their cut point, so that moves cut instead of carrying an
// item about. They refuse while their half-second delay from Scretch_Tool_End still runs, which
// separates one cut from the next.
void Tree_Making::pressScissors() {
  if (carrying || !placed_scissors->isVisible() || placed_scissors->getNumberOfRunningActions() > 0 ||
      !placed_scissors->getBoundingBox().containsPoint(touch_point))
    return;
  play_effect("tap_button.mp3");
  if (TM_Hand) TM_Hand->HideHand();
  placed_scissors->setTag(kScissorsPressed);
  cut_sparks->resetSystem();
  carrying = true;
}

// Slides a fully cut paper away and opens the folding of its circles. Changing the tag at once
// makes this a single event for each paper, however often it is tapped as it leaves.
void Tree_Making::tapPaperAway() {
  for (int k = 1; k <= kPapers; ++k) {
    Sprite* paper = papers[k];
    if (paper->getTag() != kPaperCut || !paper->getBoundingBox().containsPoint(touch_point)) continue;
    play_effect("tap_button.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    paper->setTag(kPaperAway);
    // Each paper arms its first circle alone, 1 or 5; foldCircle then passes the turn along to the
    // other three.
    circles[k == 1 ? 1 : 5]->setTag(kFoldArmed);
    if (TM_Hand) TM_Hand->Particle(paper->getPosition(), 0, false);
    play_effect("entry_Sound.mp3");
    paper->runAction(MoveBy::create(0.5, Vec2(-1000, 0)));
    Tool_Indication(3);
  }
}

// Three taps that come in this order: clear the cut panel, put the glued triangle under the tree,
// and move the finished tree aside for decorating. The else-if chain lets one touch take one of
// these steps at most.
void Tree_Making::tapPanelPieceOrTree() {
  if (cutting_panel->getTag() == kPanelCut && cutting_panel->getBoundingBox().containsPoint(touch_point)) {
    play_effect("tap_button.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    cutting_panel->setTag(kPanelAway);
    play_effect("entry_Sound.mp3");
    cutting_panel->runAction(MoveBy::create(0.5, Vec2(-1000, 0)));
    // Glue is next, for the line on the triangle piece. glueOnTriangleLine asks for the kPanelAway
    // tag set above.
    tool_buttons[2]->setColor(Color3B::WHITE);
    Tool_Indication(1);
    if (TM_Hand) TM_Hand->Particle(Vec2(493, 49), 0, false);
  } else if (triangle_piece->getTag() == kPieceArmed && triangle_piece->getBoundingBox().containsPoint(touch_point)) {
    // The triangle goes under the tree.
    const Vec2 under(550.38f, 285);
    play_effect("tap_button.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    triangle_piece->setTag(kPieceFixed);
    // The glue line travels with the piece and is hidden on arrival, when the two are joined.
    triangle_glue_line->runAction(Sequence::create(MoveTo::create(0.25, under), Hide::create(), nullptr));
    play_effect("entry_Sound.mp3");
    triangle_piece->runAction(MoveTo::create(0.25, under));
    // The shared final tag takes the circles out of the states that tapCircle and tapHandOrLayer
    // respond to, so later taps on the tree cannot start an earlier step.
    for (int k = 1; k <= kCircles; ++k) circles[k]->setTag(kTreeDone);
    Tool_Indication(16);
    if (TM_Hand) TM_Hand->Particle(under, 0.7f, false);
  } else if (triangle_piece->getTag() == kPieceFixed && Rect(456, 360, 200, 200).containsPoint(touch_point)) {
    // The tree moves aside and the decorations grow in.
    play_effect("tap_button.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    triangle_piece->setTag(kPieceDecorating);
    play_effect("entry_Sound.mp3");
    for (int k = 1; k <= kCircles; ++k) circles[k]->runAction(MoveBy::create(0.25, Vec2(-100, -150)));
    for (int k = 1; k <= kDecorations; ++k) {
      paper_craft::grow_in(thumbs[k], k);
      paper_craft::grow_in(outlines[k], k);
    }
    // From now on moves go to moveDecoration. pickDecoration does not set the tool itself, so
    // without this line a decoration would follow the finger but could not be hung.
    carried_tool = 3;
    triangle_piece->runAction(MoveBy::create(0.25, Vec2(-100, -150)));
    Tool_Indication(17);
    if (TM_Hand) TM_Hand->Particle(Vec2(438, 281), 1.0f, false);
  }
}

// A circle takes no tap while it moves or while either paper does. The touch that sends a paper
// away also passes through tapCircles, and without the paper test it could fold the circle just
// armed beneath it.
bool Tree_Making::circleIdle(int k) const {
  return circles[k]->getNumberOfRunningActions() == 0 && papers[1]->getNumberOfRunningActions() == 0 &&
         papers[2]->getNumberOfRunningActions() == 0;
}

void Tree_Making::tapCircles() {
  for (int k = 1; k <= kCircles; ++k)
    if (circleIdle(k) && circles[k]->getBoundingBox().containsPoint(touch_point) && tapCircle(k)) return;
}

// One circle's tap, by its state; false when the state takes no tap.
bool Tree_Making::tapCircle(int k) {
  Sprite* circle = circles[k];
  const int tag = circle->getTag();
  // The opacity is a second gate beside the tag, in steps the eye hardly sees: 255 is not yet
  // folded, 254 folded and waiting, 253 this circle's turn, and 252 a top circle whose partner has
  // been opened.
  const int opacity = circle->getOpacity();
  if (tag == kFoldArmed && opacity == 255) {
    foldCircle(k);
    return true;
  }
  if (k > 4) {
    Sprite* top = circles[k - 4];
    const int pair = k - 4;
    if (tag == kFolded && opacity == 253) {
      // Beside its partner, wherever the partner is now.
      play_effect("tap_button.mp3");
      if (TM_Hand) TM_Hand->HideHand();
      circle->setTag(kOpened);
      // Opens the gate for the top circle: its next tap needs kAside together with 252.
      top->setOpacity(252);
      circle->runAction(Spawn::create(MoveTo::create(0.2, top->getPosition() + Vec2(float(kBesideGap[pair]), 0)),
                                      RotateTo::create(0.2, 50), nullptr));
      Tool_Indication(6);
      return true;
    }
    if (tag == kGluedBottom && opacity == 253) {
      play_effect("entry_Sound.mp3");
      if (TM_Hand) TM_Hand->HideHand();
      // Both circles change state on this one tap. The bottom is finished for now, while the top
      // waits for the tap that parks the pair.
      circle->setTag(kClosed);
      top->setTag(kClosed);
      circle->runAction(MoveTo::create(0.2, top->getPosition() + Vec2(float(kClosedGap[pair]), 0)));
      Tool_Indication(8);
      return true;
    }
    return false;
  }
  Sprite* bottom = circles[k + 4];
  if (tag == kFolded && opacity == 253) {
    play_effect("tap_button.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    circle->setTag(kAside);
    const Vec2 aside = k == 4 ? Vec2(-100, -150) : Vec2(-20, -150);
    circle->runAction(
        Spawn::create(MoveTo::create(0.2, circle->getPosition() + aside), RotateTo::create(0.2, -50), nullptr));
    // The bottom circle gets its turn when the top has stepped aside. It reads the top's position
    // when it is tapped, so it lands beside it wherever that is.
    bottom->setOpacity(253);
    Tool_Indication(5);
    return true;
  }
  if (tag == kAside && opacity == 252) {
    if (TM_Hand) TM_Hand->HideHand();
    play_effect("entry_Sound.mp3");
    // Opened here means ready for glue: glueOnDab looks for this tag on the top circles, and the
    // white button lets the glue be taken.
    circle->setTag(kOpened);
    circle->setTexture(foldPicture(k, 1));
    tool_buttons[2]->setColor(Color3B::WHITE);
    Tool_Indication(1);
    return true;
  }
  // The closed pair waits until its glue dab has filled.
  if (tag == kClosed && opacity == 252 && glue_dabs[k]->getPercentage() >= 100 && glue_dabs[k]->getOpacity() == 255) {
    parkPair(k);
    return true;
  }
  return false;
}

// Two taps fold a circle: circle 6 shows picture 2, so it goes to "TM_Green_Circle_2_1.png" and
// then "TM_Green_Circle_2_2.png". After the second one the turn passes on; circles 4 and 8 end a
// paper and lead to another stage instead.
void Tree_Making::foldCircle(int k) {
  Sprite* circle = circles[k];
  ++tap_counter;
  play_effect("tap_button.mp3");
  if (TM_Hand) TM_Hand->HideHand();
  play_effect("entry_Sound.mp3");
  circle->setTexture(foldPicture(pictureOf(k), tap_counter));
  // The delay draws nothing, but as a running action it makes circleIdle false, so the next fold
  // cannot follow within half a second.
  circle->runAction(DelayTime::create(0.5));
  if (tap_counter != 2) {
    Tool_Indication(3);
    return;
  }
  if (TM_Hand) TM_Hand->Particle(circle->getPosition(), 0, false);
  // The counter is shared with stackCircle and has to be back at 0 for the next circle, or a
  // single tap would complete its fold.
  tap_counter = 0;
  // Circles 4 and 8 arm no successor: circle 5 must wait until paper 2 has been cut and tapped
  // away, and there is no circle 9.
  if (k != 4 && k != 8) circles[k + 1]->setTag(kFoldArmed);
  // 254 keeps the folded circle from reacting until its pair's turn raises the gate to 253.
  circle->setOpacity(254);
  circle->setTag(kFolded);
  if (k == 4) {
    // Paper 1 is done: the same outlines, moved down, go round circles 5 to 8 on paper 2.
    for (int n = 1; n <= kCircleCutPoints; ++n)
      cut_markers[n]->setPosition(cut_markers[n]->getPosition() + Vec2(0, kPaper2Shift));
    placed_scissors->setVisible(false);
    // The done tag has to go, or Tool_Pick_Indication would take the next cut for the triangle.
    // The markers were moved just before, so cutPoint(1) is already the start of the first circle
    // on paper 2.
    placed_scissors->setTag(kUntouched);
    placed_scissors->setPosition(cutPoint(1));
    tool_buttons[1]->setColor(Color3B::WHITE);
    rings[5]->setPercentage(100);
    Tool_Indication(1);
    paper_in_use = 2;
    // The walk along the outline starts over for paper 2; circle_in_cut was already set to 5 when
    // paper 1 was finished.
    circle_cut_counter = 1;
  } else if (k == 8) {
    Tool_Indication(4);
    next_pair = 1;
    // With all eight circles folded, the first pair gets its turn, and parkPair hands it on from
    // there.
    circles[1]->setOpacity(253);
  } else {
    Tool_Indication(3);
  }
}

// Puts a closed pair away and gives the next top circle its turn. After pair 4 there is no next
// one, so the glue is made ready for the curves instead. The caller has checked that the dab is
// full.
void Tree_Making::parkPair(int k) {
  Sprite* top = circles[k];
  Sprite* bottom = circles[k + 4];
  play_effect("entry_Sound.mp3");
  if (TM_Hand) TM_Hand->HideHand();
  ++next_pair;
  // After pair 4 the counter is 5. Circle 5 is a bottom circle and not another pair's top, so the
  // range test leaves it alone.
  if (next_pair >= 2 && next_pair <= kDabs) circles[next_pair]->setOpacity(253);
  Tool_Indication(4);
  if (TM_Hand) TM_Hand->Particle(top->getPosition(), 0.22f, false);
  glue_dabs[k]->setOpacity(0);
  top->runAction(MoveTo::create(0.2, pair_park[k]));
  bottom->runAction(MoveTo::create(0.2, pair_park[k] + Vec2(float(kParkedGap[k]), 0)));
  top->setTag(kParked);
  bottom->setTag(kParked);
  if (k == kDabs) {
    circles[8]->setTexture("TM_Green_Circle_4_1.png");
    tool_buttons[2]->setColor(Color3B::WHITE);
    Tool_Indication(1);
    // Curves are filled from 6 down to 1, two for each pair to be laid, so the sixth is opened
    // first.
    glue_curves[kCurves]->setTag(0);
  }
}

void Tree_Making::tapHandOrLayer() {
  // The tap that puts a circle on the tree is tested against the box of the hand hint, not that of
  // the circle, so this step needs the hand to be there.
  const bool onHand = TM_Hand && TM_Hand->hand_sprite->getBoundingBox().containsPoint(touch_point);
  const int c = stack_counter >= 1 ? stack_order[stack_counter] : 0;
  // The glue button must be tinted. glueOnLine does that after the second line of a round, so no
  // circle goes up between the two lines.
  if (onHand && c && circles[c]->getTag() == kLineFilled && cutting_panel->getTag() == kUntouched &&
      !paper_craft::is_white(tool_buttons[2])) {
    stackCircle();
    return;
  }
  if (layer_circle < 5) return;
  Sprite* circle = circles[layer_circle];
  // Laying a pair takes two taps on its bottom circle, one to move it and one to confirm. The idle
  // test makes the second wait for the 0.2 s slide.
  if (!circleIdle(layer_circle) || !circle->getBoundingBox().containsPoint(touch_point)) return;
  Sprite* top = circles[layer_circle - 4];
  if (circle->getTag() == kLayerArmed) {
    // The pair goes under the tree's top, over the glue curves just filled.
    play_effect("entry_Sound.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    // With z_counter at z, the pair goes to z, the next two curves to z + 1, and the counter moves
    // on to z + 3 for the next pair. So paper and glue pile up in the order they are laid.
    top->setLocalZOrder(z_counter);
    circle->setLocalZOrder(z_counter);
    ++z_counter;
    if (glue_curve_counter != 0) {
      // The counter has already gone past the curves just filled: at 4 it means curves 4 and 3
      // come next and must lie above this pair.
      for (int n : {glue_curve_counter, glue_curve_counter - 1})
        if (n >= 1 && n <= kCurves) glue_curves[n]->setLocalZOrder(z_counter);
    }
    z_counter += 2;
    top->runAction(MoveTo::create(0.2, layer_positions[layer_circle - 4]));
    circle->runAction(MoveTo::create(0.2, layer_positions[layer_circle]));
    // Those just filled are the two above the counter, 6 and 5 when it stands at 4. They are
    // hidden after 0.2 s, as the pair arrives to cover them.
    for (int n : {glue_curve_counter + 2, glue_curve_counter + 1})
      if (n >= 1 && n <= kCurves)
        glue_curves[n]->runAction(Sequence::create(DelayTime::create(0.2), Hide::create(), nullptr));
    top->setTag(kLaidOut);
    circle->setTag(kLaidOut);
    if (TM_Hand) TM_Hand->HideHand();
    // Finds the pair laid just now: those laid before it have gone on to kLaidConfirmed, so they
    // do not match.
    for (int k : {7, 6, 5}) {
      if (circles[k]->getTag() != kLaidOut) continue;
      tapHint(layer_positions[k]);
      break;
    }
    if (TM_Hand) TM_Hand->Particle(layer_positions[layer_circle], 0, false);
  } else if (circle->getTag() == kLaidOut) {
    play_effect("entry_Sound.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    circle->setTexture(foldPicture(layer_circle - 4, 1));
    circle->setTag(kLaidConfirmed);
    if (glue_curve_counter == 0) {
      // Pair 1 was the last: the glue lines are next.
      for (int k = 1; k <= kCircles; ++k) circles[k]->setTag(kReadyForLine);
      tool_buttons[2]->setTag(kGlueLinesDue);
      // The folds and the tree share this counter, and stackCircle needs it to start from 0 to
      // count its circles in twos.
      tap_counter = 0;
    } else {
      // Opens the first curve for the next pair and moves on to that pair's bottom circle. The
      // glue button turns white just below.
      glue_curves[glue_curve_counter]->setTag(0);
      --layer_circle;
    }
    tool_buttons[2]->setColor(Color3B::WHITE);
    Tool_Indication(1);
  }
}

// Moves the next circle in stack_order to its place on the tree. They go up in rounds of two,
// matching the two glue lines filled before: the first leaves tap_counter at 1 and hints at the
// other, the second sets it back to 0 and calls for glue or, after the eighth circle, for the
// scissors.
void Tree_Making::stackCircle() {
  const int c = stack_order[stack_counter];
  Sprite* circle = circles[c];
  ++stacked_circles;
  ++tap_counter;
  play_effect("entry_Sound.mp3");
  if (TM_Hand) TM_Hand->HideHand();
  glue_lines[kLineHiddenBy[c]]->setVisible(false);
  circle->setRotation(0);
  if (c <= 4) {
    circle->setTexture(foldPicture(c, 3));
  } else {
    // Bottom circles use the same pictures as the top ones, flipped to make the other half of the
    // tree.
    circle->setFlippedX(true);
    circle->setTexture(foldPicture(c - 4, 3));
  }
  circle->setTag(kOnTree);
  circle->setPosition(stack_positions[c]);
  if (tap_counter == 2) {
    tap_counter = 0;
    if (TM_Hand) TM_Hand->Particle(stack_positions[c], 0, false);
    if (stacked_circles < kCircles) {
      tool_buttons[2]->setColor(Color3B::WHITE);
      Tool_Indication(1);
    } else {
      // The tree stands: it rises and the cutting panel comes up for the triangle.
      tool_buttons[1]->setColor(Color3B::WHITE);
      Tool_Indication(1);
      for (int k = 1; k <= kCircles; ++k) {
        circles[k]->setLocalZOrder(10);
        circles[k]->runAction(MoveBy::create(0.2, Vec2(0, 150)));
      }
      // This tag switches several methods to the triangle at once: moveScissors cuts it,
      // Scretch_Tool_End uses its points, and the glue curves and lines are closed.
      cutting_panel->setTag(kPanelRaised);
      cutting_panel->runAction(MoveBy::create(0.2, Vec2(0, 500)));
      // The scissors are still hidden. They have to wait at the triangle's first point, because
      // moveScissors puts them down where the carried pair meets this box.
      placed_scissors->setPosition(cutPoint(kTriangleFirst));
    }
  } else if (tap_counter == 1) {
    Tool_Indication(13);
  }
  // Lowered last, because the circle was looked up with the old value. glue_line_counter runs
  // separately and is two ahead after a round of glue.
  --stack_counter;
}

// Takes a decoration from its thumb once the tree has moved aside. Hidden thumbs and those still
// in motion are passed over, and the return keeps overlapping thumbs from both being taken.
void Tree_Making::pickDecoration() {
  if (carrying || triangle_piece->getTag() != kPieceDecorating) return;
  for (int k = 1; k <= kDecorations; ++k) {
    Sprite* thumb = thumbs[k];
    if (!thumb->isVisible() || thumb->getNumberOfRunningActions() > 0 ||
        !thumb->getBoundingBox().containsPoint(touch_point))
      continue;
    play_effect("tap_button.mp3");
    if (TM_Hand) TM_Hand->HideHand();
    carrying = true;
    chosen_decoration = k;
    paper_craft::take(carried_item, thumb, touch_point, numbered("TM_Decoration_Thumb_%d.png", k));
    // The matching outline blinks without end as a target, so whatever ends the carrying has to
    // deal with this action too; the outline is handed to hang and send_back for that.
    outlines[k]->runAction(RepeatForever::create(Sequence::create(Show::create(), Blink::create(1.0, 5), nullptr)));
    return;
  }
}

// --- touch moved -------------------------------------------------------------------------

void Tree_Making::OnTouchMove(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!carrying) return;
  // The item rides 50 above the finger to stay in view. With the scissors pressed, the carried
  // item is left where it is parked, since the placed scissors do the moving.
  if (placed_scissors->getTag() != kScissorsPressed) carried_item->setPosition(touch_point + Vec2(0, 50));
  if (carried_tool == 1)
    moveScissors();
  else if (carried_tool == 2)
    moveGlue();
  else if (carried_tool == 3)
    moveDecoration();
}

void Tree_Making::moveScissors() {
  // Has two phases. While the placed scissors are hidden, the carried pair has to touch their box
  // to be put down; after that, moves cut, but not before a new touch has pressed them.
  if (!placed_scissors->isVisible() &&
      carried_item->getBoundingBox().intersectsRect(placed_scissors->getBoundingBox())) {
    // The scissors are put down on their cut point, to be pressed.
    carrying = false;
    if (TM_Hand) TM_Hand->HideHand();
    carried_item->setPosition(Hand_Indication::kParking);
    placed_scissors->setVisible(true);
    if (cutting_panel->getTag() == kPanelRaised)
      tapHint(cutPoint(kTriangleBase + triangle_cut_counter), 0);
    else
      Tool_Pick_Indication(1);
    play_effect("entry_Sound.mp3");
    return;
  }
  // Cutting: only with the placed scissors pressed, one cut point per move inside their box.
  if (placed_scissors->getTag() != kScissorsPressed || placed_scissors->getNumberOfRunningActions() > 0 ||
      !placed_scissors->getBoundingBox().containsPoint(touch_point))
    return;
  // The panel's state tells which outline is being cut. In its later states neither branch runs
  // and a move cuts nothing.
  if (cutting_panel->getTag() == kUntouched)
    cutCircleStep();
  else if (cutting_panel->getTag() == kPanelRaised)
    cutTriangleStep();
}

void Tree_Making::playCutSound() {
  // The background's 0.2 s delay is a timer for the sound: moves arrive much faster, and without
  // it the clip would start again on each of them.
  if (background->getNumberOfRunningActions() > 0) return;
  cut_sound_id = play_effect("P10_drag.mp3");
  background->runAction(DelayTime::create(0.2));
}

void Tree_Making::cutCircleStep() {
  // Moves to the waiting point first and counts afterwards, so the counter names the next point to
  // cut, not the one under the scissors. The first step after a press therefore stays in place.
  placed_scissors->setPosition(cutPoint(circle_cut_counter));
  ++circle_cut_counter;
  ProgressTimer* ring = rings[circle_in_cut];
  const double p = ring->getPercentage();
  // The share taken off per step follows the number of cut points: circle 2 has 41 steps (54 to
  // 94) and loses 41 * 2.43 = 99.63 percent, circle 3 has 33 and loses 95.7, circle 4 has 30 and
  // loses 90. Circle 1 changes its rate on the way and stands near 5.7 after 52 steps. What
  // remains is cleared when the circle is done.
  double step = 3;
  switch (pictureOf(circle_in_cut)) {
    case 1:
      step = p >= 90 ? 1.35 : p >= 65 ? 3 : (p >= 17 && p < 64) ? 1.55 : 2;
      break;
    case 2:
      step = 2.43;
      break;
    case 3:
      step = 2.9;
      break;
    default:
      step = 3;
      break;
  }
  ring->setPercentage(float(p - step));
  playCutSound();
  for (int done : kCircleDone) {
    if (circle_cut_counter != done) continue;
    // This circle is cut out; the next outline starts past the closing point.
    if (TM_Hand) TM_Hand->Particle(circles[circle_in_cut]->getPosition(), 0, false);
    ring->setPercentage(0);
    ++circle_in_cut;
    // Skips the closing point: at 53 the counter goes to 54, the top of circle 2, and
    // Scretch_Tool_End then sets the scissors there. It also ends the drag, so the next circle
    // needs a new press.
    ++circle_cut_counter;
    rings[circle_in_cut]->setPercentage(100);
    Scretch_Tool_End();
    return;
  }
  // Point 160 closes the fourth circle. It is not among the kCircleDone values because here the
  // whole paper is finished and not just one outline.
  if (circle_cut_counter != kCircleCutPoints) return;
  // The paper's four circles are cut: it waits for a tap.
  if (TM_Hand) TM_Hand->Particle(circles[circle_in_cut]->getPosition(), 0, false);
  placed_scissors->setVisible(false);
  // The pressed tag must not stay: with it OnTouchMove would not move the carried item and
  // OnTouchEnd would not send it home, so the glue could not be used in the next stages.
  placed_scissors->setTag(kScissorsPaperDone);
  ring->setPercentage(0);
  tool_buttons[1]->setVisible(true);
  tool_buttons[1]->setColor(kTint);
  // Circle 5 is the first on paper 2. Paper 1 leaves the value at 4, so without this line the
  // wrong ring would shrink.
  circle_in_cut = 5;
  Sprite* paper = papers[paper_in_use];
  paper->setTexture("TM_Green_Paper_With_Circle.png");
  paper->setTag(kPaperCut);
  Scretch_Tool_End();
  // Scretch_Tool_End has just put up a cutting hint, which does not fit any more; it is replaced
  // by one on the paper to be tapped away.
  if (TM_Hand) TM_Hand->HideHand();
  tapHint(paper->getPosition());
}

void Tree_Making::cutTriangleStep() {
  placed_scissors->setPosition(cutPoint(kTriangleBase + triangle_cut_counter));
  ++triangle_cut_counter;
  const float p = triangle_outline->getPercentage();
  // The 30 steps from 211 to 240 take off 3 * 4 and then 27 * 3, together 93 percent; the
  // remaining 7 are cleared when the triangle is done.
  triangle_outline->setPercentage(p - (p >= 90 ? 4.0f : 3.0f));
  playCutSound();
  if (triangle_cut_counter != kTriangleDone) return;
  placed_scissors->setVisible(false);
  placed_scissors->setTag(kScissorsTriangleDone);
  triangle_outline->setPercentage(0);
  tool_buttons[1]->setVisible(true);
  tool_buttons[1]->setColor(kTint);
  triangle_piece->setVisible(true);
  Scretch_Tool_End();
  cutting_panel->setTag(kPanelCut);
  // Has to follow Scretch_Tool_End, whose own hint would otherwise replace this one on the cut
  // panel.
  Tool_Indication(14);
  if (TM_Hand) TM_Hand->Particle(triangle_piece->getPosition(), 0, false);
}

// Ends a cutting drag, whether the finger was lifted or an outline was finished. The counters are
// left alone, so a cut broken off half way goes on from the same point after the next press.
void Tree_Making::Scretch_Tool_End() {
  placed_scissors->setPosition(cutting_panel->getTag() == kUntouched ? cutPoint(circle_cut_counter)
                                                                     : cutPoint(kTriangleBase + triangle_cut_counter));
  // An empty delay as a lock: pressScissors refuses for half a second while it runs.
  placed_scissors->runAction(DelayTime::create(0.5));
  AudioEngine::getInstance()->stopEffect(cut_sound_id);
  cut_sparks->stopSystem();
  Tool_Pick_Indication(1);
  carrying = false;
}

void Tree_Making::moveGlue() {
  // The first method that accepts the glue ends the search. Each of them clears carrying, so
  // further moves of the same finger do nothing and OnTouchEnd does not send the item home a
  // second time.
  if (glueOnDab() || glueOnCurve() || glueOnLine()) return;
  glueOnTriangleLine();
}

bool Tree_Making::glueOnDab() {
  const Rect item = carried_item->getBoundingBox();
  for (int j = 1; j <= kDabs; ++j) {
    if (circles[j]->getTag() != kOpened || !item.intersectsRect(glue_dabs[j]->getBoundingBox())) continue;
    if (TM_Hand) TM_Hand->HideHand();
    // Both tags change before any animation starts, so the dab cannot be glued twice. The bottom
    // circle now waits for the tap that closes the pair.
    circles[j]->setTag(kGluedTop);
    circles[j + 4]->setTag(kGluedBottom);
    glue_dabs[j]->runAction(ProgressTo::create(0.3, 100));
    carried_item->setPosition(glue_dabs[j]->getPosition() + Vec2(30, 50));
    Sprite* button = tool_buttons[2];
    // The glue sweeps for 0.3 s, as long as the dab takes to fill, and then glides home. The
    // button returns at the end of the sequence, and until then the running action makes
    // OnTouchBegan ignore touches.
    carried_item->runAction(Sequence::create(MoveBy::create(0.3, Vec2(3, -100)),
                                             MoveTo::create(kGlide, button->getPosition()), Hide::create(),
                                             CallFunc::create([this, button] {
                                               button->setColor(kTint);
                                               button->setVisible(true);
                                               Tool_Indication(7);
                                             }),
                                             nullptr));
    carrying = false;
    return true;
  }
  return false;
}

// Fills the curve that is open for glue, two for each pair. The counter drops at once and the
// callback reads the new value: 6 becomes 5, odd, so curve 5 is opened and the glue stays white; 5
// becomes 4, even, so the glue is tinted and the next pair may be laid.
bool Tree_Making::glueOnCurve() {
  const int n = glue_curve_counter;
  if (cutting_panel->getTag() != kUntouched || n < 1 || n > kCurves || glue_curves[n]->getTag() != 0 ||
      !carried_item->getBoundingBox().intersectsRect(glue_curves[n]->getBoundingBox()))
    return false;
  ProgressTimer* curve = glue_curves[n];
  curve->setTag(1);
  if (TM_Hand) TM_Hand->HideHand();
  curve->runAction(ProgressTo::create(0.3, 100));
  carried_item->setPosition(curve->getPosition() + Vec2(-25, 25));
  --glue_curve_counter;
  Sprite* button = tool_buttons[2];
  carried_item->runAction(Sequence::create(MoveBy::create(0.3, Vec2(100, 0)),
                                           MoveTo::create(kGlide, button->getPosition()), Hide::create(),
                                           CallFunc::create([this, button] {
                                             button->setVisible(true);
                                             if (glue_curve_counter % 2 == 1) {
                                               // The second curve of the pair.
                                               glue_curves[glue_curve_counter]->setTag(0);
                                               Tool_Indication(1);
                                             } else {
                                               button->setColor(kTint);
                                               circles[layer_circle]->setTag(kLayerArmed);
                                               Tool_Indication(9);
                                             }
                                           }),
                                           nullptr));
  carrying = false;
  return true;
}

// Fills the next line, from 8 down to 1. Line n belongs to circle stack_order[n], whose tag both
// permits the glue and records that it was given. As with the curves, an odd counter afterwards (8
// to 7) asks for one more line and an even one (7 to 6) sends two circles to the tree.
bool Tree_Making::glueOnLine() {
  const int n = glue_line_counter;
  if (cutting_panel->getTag() != kUntouched || n < 1 || n > kLines ||
      circles[stack_order[n]]->getTag() != kReadyForLine ||
      !carried_item->getBoundingBox().intersectsRect(glue_lines[n]->getBoundingBox()))
    return false;
  ProgressTimer* line = glue_lines[n];
  circles[stack_order[n]]->setTag(kLineFilled);
  if (TM_Hand) TM_Hand->HideHand();
  line->runAction(ProgressTo::create(0.3, 100));
  carried_item->setPosition(line->getPosition() + Vec2(30, 30));
  Sprite* button = tool_buttons[2];
  // Even lines are mirrored, so the glue sweeps 25 to the left for them and to the right for the
  // others.
  carried_item->runAction(Sequence::create(MoveBy::create(0.3, Vec2(n % 2 == 0 ? -25.0f : 25.0f, -30)),
                                           MoveTo::create(kGlide, button->getPosition()), Hide::create(),
                                           CallFunc::create([this, button] {
                                             button->setVisible(true);
                                             if (glue_line_counter % 2 == 1) {
                                               Tool_Indication(1);
                                             } else {
                                               // Two lines filled: their circles go on the tree.
                                               button->setColor(kTint);
                                               Tool_Indication(13);
                                             }
                                           }),
                                           nullptr));
  // Lowered after the sequence was started, yet the callback sees the new value, because it runs
  // only after the sweep and the glide.
  --glue_line_counter;
  carrying = false;
  return true;
}

// Glues the triangle piece after the panel has gone. The tag on the line lets this happen once,
// and the piece accepts its tap when the glue is home again, since kPieceArmed is set in the
// callback.
bool Tree_Making::glueOnTriangleLine() {
  if (cutting_panel->getTag() != kPanelAway || triangle_glue_line->getTag() != kUntouched ||
      !carried_item->getBoundingBox().intersectsRect(triangle_glue_line->getBoundingBox()))
    return false;
  triangle_glue_line->setTag(1);
  if (TM_Hand) TM_Hand->HideHand();
  triangle_glue_line->runAction(ProgressTo::create(0.3, 100));
  carried_item->setPosition(triangle_glue_line->getPosition() + Vec2(28, 50));
  Sprite* button = tool_buttons[2];
  carried_item->runAction(Sequence::create(MoveBy::create(0.3, Vec2(0, -50)),
                                           MoveTo::create(kGlide, button->getPosition()), Hide::create(),
                                           CallFunc::create([this, button] {
                                             triangle_piece->setTag(kPieceArmed);
                                             button->setColor(kTint);
                                             button->setVisible(true);
                                             if (TM_Hand) TM_Hand->HideHand();
                                             tapHint(triangle_piece->getPosition());
                                           }),
                                           nullptr));
  carrying = false;
  return true;
}

// Hangs the carried decoration when it touches its own outline; the outlines of the others are not
// tested. A decoration dropped elsewhere is left for OnTouchEnd to send back.
void Tree_Making::moveDecoration() {
  if (triangle_piece->getTag() != kPieceDecorating || chosen_decoration < 1) return;
  Sprite* outline = outlines[chosen_decoration];
  if (outline->getTag() != kUntouched || !carried_item->getBoundingBox().intersectsRect(outline->getBoundingBox()))
    return;
  ++decorations_placed;
  // Decoration 3 has a picture of its own for the tree; the others are hung with the picture of
  // their thumb.
  paper_craft::hang(carried_item, outline, TM_Hand,
                    chosen_decoration == 3 ? std::string("TM_Decoration_On_tree_3.png")
                                           : numbered("TM_Decoration_Thumb_%d.png", chosen_decoration));
  Tool_Indication(17);
  carrying = false;
  if (decorations_placed == kDecorations) {
    // Moved past the total so that the comparison above cannot hold again and View_Done is
    // scheduled a single time.
    decorations_placed = kDecorations + 1;
    scheduleOnce(&Tree_Making::View_Done, 1.0f);
  }
}

// --- touch ended -------------------------------------------------------------------------

void Tree_Making::OnTouchEnd(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Nothing is left to do if a move has already used up the item or finished a cut, as both clear
  // carrying.
  if (!carrying) return;
  if (TM_Hand) TM_Hand->HideHand();
  // A decoration goes back to its thumb. This is asked first, as carried_tool is 3 by then and
  // would pick the scissors button in the branch below.
  if (triangle_piece->getTag() == kPieceDecorating && chosen_decoration >= 1) {
    const int k = chosen_decoration;
    paper_craft::send_back(carried_item, outlines[k], thumbs[k], [this] { Tool_Indication(17); });
  } else if (placed_scissors->getTag() != kScissorsPressed) {
    Sprite* button = tool_buttons[carried_tool == 2 ? 2 : 1];
    paper_craft::glide_home(carried_item, button->getPosition(), [this, button] {
      button->setVisible(true);
      Tool_Indication(1);
    });
  } else {
    Scretch_Tool_End();
  }
  carrying = false;
}

// --- the rest ----------------------------------------------------------------------------

void Tree_Making::View_Done(float) {
  if (TM_Hand) TM_Hand->Particle(Design().centre(), 0, true);
  // Reached one second after the last decoration was hung; from here the overlay takes over the
  // end of the level.
  if (Tree_Making_setting) Tree_Making_setting->levelComplete_Setting();
}

void Tree_Making::onKeyRealeased(KeyCode, Event*) {}
void Tree_Making::Tap_Sound() {
  play_effect("tap_button.mp3");
  if (TM_Hand) TM_Hand->HideHand();
}
// Acts on the director's dispatcher and so on listeners outside this craft too; each call of
// Disable_touch needs an Enable_touch later.
void Tree_Making::Enable_touch() { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Tree_Making::Disable_touch() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
