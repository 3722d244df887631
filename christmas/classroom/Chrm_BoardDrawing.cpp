/*
 * Builds a chalkboard popup and leaves its play to a board_drawing::Board. init creates the
 * sprites, the canvas and the hidden cells, hands the Board pointers to them together with a
 * boardConfig, and binds the touches last. Touches then pass straight to the Board, which comes
 * back to this class through the done lambda; that saves the pictures with click_photo and
 * schedules change_scene to pop the popup. The canvas receives the dirt once from a timed action,
 * so wiping and drawing work on the same render texture.
 */
#include "christmas/classroom/Chrm_BoardDrawing.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/popup_opening.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/clipping_node.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/progress_timer.h"
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* Chrm_BoardDrawing_setting = nullptr;
Hand_Indication* Chrm_BoardDrawing_hand = nullptr;

namespace {

const Vec2 kDusterHome(510, 198);
// The duster waits 300 below its home, 198 - 300 = -102, which is also the point boardConfig sends
// it away to; if one moves, the other must follow.
const Vec2 kDusterStart(510, -102);
const Vec2 kDonePos(925, 690);
const Vec2 kDeletePos(925, 580);
const Vec2 kCellOrigin(259, 287), kCellStep(39, 28);
const Vec2 kChalkOffset(0, 70);
constexpr float kChalkDrop = 400;  // the chalks wait this far below their homes

// Entry 0 is a filler, so a chalk's number, 1 to 6, is its index here as it is in chalks_,
// chalk_homes and colours_.
const Color3B kChalkColours[Chrm_BoardDrawing::kChalks + 1] = {
    Color3B::WHITE,         Color3B(103, 38, 192),  Color3B(32, 91, 167), Color3B(122, 228, 92),
    Color3B(250, 250, 250), Color3B(252, 236, 100), Color3B(255, 240, 80)};

}  // namespace

// Chalk 1 lies at x = 130 + 115 = 245 and chalk 6 at x = 820, in one row at y = 200. A number
// outside 1..6 gives a default Vec2.
Vec2 Chrm_BoardDrawing::chalkHome(int k) { return k >= 1 && k <= kChalks ? Vec2(130 + 115 * float(k), 200) : Vec2(); }
Color3B Chrm_BoardDrawing::chalkColour(int k) { return k >= 1 && k <= kChalks ? kChalkColours[k] : Color3B::WHITE; }
// The cells are placed in the layer's own coordinates, without the design mapping.
Vec2 Chrm_BoardDrawing::cellPosition(int column, int row) {
  // Column 11, row 8 gives (259 + 429, 287 + 224) = (688, 511), the last of the 12 x 9 cells. init
  // builds the probe grid from the same two constants, so both agree.
  return kCellOrigin + Vec2(kCellStep.x * float(column), kCellStep.y * float(row));
}

Scene* Chrm_BoardDrawing::createScene() { return scene_frame::create_scene<Chrm_BoardDrawing>(); }

Chrm_BoardDrawing::~Chrm_BoardDrawing() {
  // The globals name this popup's children only while it lives.
  scene_frame::release_globals(this, Chrm_BoardDrawing_setting, Chrm_BoardDrawing_hand);
}

// The board pictures this popup saves (the inner frame stays out of the capture), and its tools.
static board_drawing::Config boardConfig(Sprite* innerFrame) {
  // Built anew for each caller, so the Board, click_photo and maskedSpriteWithSprite work with the
  // same files, mask and thresholds.
  board_drawing::Config c;
  c.dusterAway = kDusterHome - Vec2(0, 300);
  c.captureFile = "Torvik_1.png";
  c.maskFile = "Chrm_GreenBoard.png";
  c.maskAt = Vec2(512, 384);
  c.cutDx = 0;
  c.cutDy = 45;
  // The lambdas keep a copy of the frame pointer, so the frame must exist before this function is
  // called and must outlive the config. The second lambda undoes the first; without it the frame
  // would stay hidden after a save.
  c.beforeCapture = [innerFrame] { innerFrame->setVisible(false); };
  c.afterCapture = [innerFrame] { innerFrame->setVisible(true); };
  c.dusterPicture = "Chrm_CR_DusterThub.png";
  c.heldDusterPicture = "Chrm_CR_DusterUse.png";
  c.heldChalkPicture = "Chrm_CR_ColorUse%d.png";  // a let-go chalk keeps it
  c.chalkOffset = kChalkOffset;
  c.wipeCells = Chrm_BoardDrawing::kWipeCells;
  c.lightCells = Chrm_BoardDrawing::kLightCells;
  return c;
}

bool Chrm_BoardDrawing::init() {
  if (!Layer::init()) return false;
  const Design d;

  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, Chrm_BoardDrawing_setting, Chrm_BoardDrawing_hand);

  for (int k = 1; k <= kChalks; ++k) colours_[k] = kChalkColours[k];
  // duster_home is already mapped to the window, while chalk_homes stay design points. The Board
  // is given the duster's home as a design point too, through kDusterHome.
  duster_home = d.at(kDusterHome);
  for (int k = 1; k <= kChalks; ++k) chalk_homes[k] = chalkHome(k);

  // The background and the dim are window points; the board layer grows about the window centre.
  popup_opening::Config opening;
  opening.background = "classroom_back_bg.png";
  opening.design_points = false;
  opening.growTime = 0.3f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  background_ = opened.background;
  dim_ = opened.dim;
  board_layer_ = opened.panel;
  board_back_ = add_sprite(board_layer_, "Chrm_BD_BoardBack.png", Vec2(512, 430), Placement().ownScale());
  add_sprite(board_layer_, "Chrm_BD_BoardRed.png", Vec2(512, 430), Placement().ownScale());
  add_sprite(board_layer_, "Chrm_BD_BoaedFrame.png", Vec2(512, 430), Placement().ownScale());

  // The green board and the inner frame hang on the popup itself, not on board_layer_, so they do
  // not share its growth. They run their own 0.3 s scaling, equal to opening.growTime, to open in
  // step with it.
  green_board_ = add_sprite(this, "Chrm_GreenBoard.png", Vec2(527, 430), Placement().ownScale().scaled(0));
  green_board_->runAction(ScaleTo::create(0.3, 1.0f));

  Sprite* dirtBar = Sprite::create("Chrm_BoardDirt.png");
  dirt_timer_ = ProgressTimer::create(dirtBar);
  dirt_timer_->setType(ProgressTimer::Type::BAR);
  dirt_timer_->setPosition(d.at(Vec2(292, 303)));
  dirt_timer_->setAnchorPoint(Vec2(0, 0));
  dirt_timer_->setMidpoint(Vec2(0, 0));
  dirt_timer_->setPercentage(0);
  addChild(dirt_timer_, 2);

  // The green board's picture is the stencil, so strokes on the canvas show only within its shape;
  // the threshold keeps its nearly transparent pixels out.
  canvas_clip_ = ClippingNode::create(green_board_);
  canvas_clip_->setAlphaThreshold(0.2f);
  canvas_clip_->setPosition(0, 0);
  addChild(canvas_clip_, 0);

  inner_frame_ = add_sprite(this, "Chrm_BoardFrame.png", Vec2(530, 440), Placement().ownScale().scaled(0));
  inner_frame_->runAction(ScaleTo::create(0.3, 1.0f));

  // Never seen (it lies behind the background): it only serves to draw the dirt into the canvas.
  dirt_ = add_sprite(this, "Chrm_BoardDirt.png", Vec2(530, 440), Placement().atZ(-1).ownScale());

  // Size and position are raw units, not mapped design points, just as the cells' positions are.
  // Mapping one without the other would part the strokes from the cells that count them.
  canvas_ = RenderTexture::create(1024, 768);
  canvas_->setPosition(512, 384);
  canvas_clip_->addChild(canvas_, 0);

  probe_ = Sprite::create("dummy_dot.png");
  probe_->setScale(2);
  probe_->setRotation(45);
  probe_->setVisible(false);
  addChild(probe_, 100);

  duster_ = add_sprite(this, "Chrm_CR_DusterThub.png", kDusterStart, Placement().atZ(1));

  board_tools_.cells().create(this, erase_layer::ProbeDots::grid(kColumns, kRows, kCellOrigin, kCellStep), -100);

  for (int k = 1; k <= kChalks; ++k) {
    // The start is at y = 200 - 400 = -200, below the bottom edge, where the chalks stay until the
    // Board brings them in.
    chalks_[k] = add_sprite(this, numbered("Chrm_CR_ColorThb%d.png", k), chalkHome(k) - Vec2(0, kChalkDrop),
                            Placement().atZ(1));
    chalks_[k]->setRotation(-45);
  }

  hint_ = scene_frame::add_hint_skeleton(this, 99);

  // Both buttons grow from nothing in 1 s and keep the dim opacity of 150 until the Board lights
  // them.
  done_ = add_sprite(this, "Chrm_DrawDone.png", kDonePos, Placement().atZ(10).ownScale().scaled(0));
  done_->setOpacity(150);
  done_->runAction(ScaleTo::create(1.0, 1.0f));
  delete_ = add_sprite(this, "Chrm_DrawDelete.png", kDeletePos, Placement().atZ(10).ownScale().scaled(0));
  delete_->setOpacity(150);
  delete_->runAction(ScaleTo::create(1.0, 1.0f));

  board_drawing::Config tools = boardConfig(inner_frame_);
  // A later Done saves again but leaves the close where the first one put it; the touch that
  // tapped Done may still take a chalk.
  tools.done = [this] {
    click_photo();
    if (!isScheduled(&Chrm_BoardDrawing::change_scene)) scheduleOnce(&Chrm_BoardDrawing::change_scene, 2.0f);
  };
  tools.chalkUnderDone = true;
  // The parts are pointers to sprites and member arrays, and the addresses of the two globals, so
  // the sprites must have been made by now. The arrays are members and live as long as
  // board_tools_ does.
  board_drawing::Board::Parts parts;
  parts.popup = this;
  parts.duster = duster_;
  parts.dusterHome = kDusterHome;
  parts.chalks = chalks_;
  parts.chalkHomes = chalk_homes;
  parts.chalkColours = colours_;
  parts.chalkCount = kChalks;
  parts.done = done_;
  parts.del = delete_;
  parts.probe = probe_;
  parts.soundGuard = board_back_;
  parts.canvas = canvas_;
  parts.hint = hint_;
  parts.overlay = &Chrm_BoardDrawing_setting;
  parts.hand = &Chrm_BoardDrawing_hand;
  parts.sparkleAt = d.centre();
  board_tools_.setUp(tools, parts);

  // The duster sets off after 1.5 s and arrives at 2.0 s; the hint further down waits 2.6 s, so it
  // points at a duster that is already in place.
  duster_->runAction(Sequence::create(DelayTime::create(1.5),
                                      Spawn::create(EaseBackOut::create(MoveTo::create(0.5, duster_home)),
                                                    SoundAction::create("Put_Sound.ogg", 0.5f))));

  // The dirt timer jumps to 100 % and back in one frame; its call-back draws the dirt once into
  // the canvas, without clearing it.
  dirt_timer_->runAction(Sequence::create(DelayTime::create(0.3), ProgressTo::create(0, 100), CallFunc::create([this] {
                                            dirt_timer_->setPercentage(0);
                                            // From here on the dirt is part of the canvas's
                                            // pixels, which is what lets the duster's strokes
                                            // erase it.
                                            canvas_->drawNode(dirt_);
                                          })));

  show_one_way_hint(duster_home, d.at(Vec2(489, 418)), 2.6f);

  scene_frame::start_frame(this);
  // Bound after setUp because the handlers go straight to board_tools_, which needs its parts by
  // then.
  scene_frame::bind_touches(this);
  return true;
}

void Chrm_BoardDrawing::onKeyReleased(KeyCode, Event*) {}

// --- hint skeleton ----------------------------------------------------------------------------

void Chrm_BoardDrawing::hide_hint() { hint_hand::hide_hint(hint_); }

void Chrm_BoardDrawing::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_, position, animation, delay);
}

void Chrm_BoardDrawing::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_, from, to, delay);
}

// --- touches ----------------------------------------------------------------------------------

bool Chrm_BoardDrawing::onTouchesBegan(Touch* touch, Event*) {
  // The press is accepted whatever the Board makes of it.
  board_tools_.began(touch);
  return true;
}

void Chrm_BoardDrawing::onTouchesMoved(Touch* touch, Event*) { board_tools_.moved(touch); }

void Chrm_BoardDrawing::onTouchesEnded(Touch* touch, Event*) { board_tools_.ended(touch); }

// --- erasing and drawing ------------------------------------------------------------------------

void Chrm_BoardDrawing::Render_Move() { board_tools_.eraseStroke(); }

void Chrm_BoardDrawing::Render_Move1() { board_tools_.chalkStroke(); }

void Chrm_BoardDrawing::chalk_enter() { board_tools_.chalksEnter(); }

// --- the board pictures ---------------------------------------------------------------------

void Chrm_BoardDrawing::click_photo() {
  // The earlier save's render textures go once this one holds its own.
  board_drawing::Saved saved;
  // A null cut means there is nothing to add. Otherwise the cut goes to z -1, the same depth as
  // dirt_, where the background hides it.
  if (Sprite* cut = board_drawing::save_pictures(boardConfig(inner_frame_), this, &saved)) {
    cut->setPosition(512, 384);
    addChild(cut, -1);
  }
  saved_ = saved;
}

Sprite* Chrm_BoardDrawing::maskedSpriteWithSprite(Sprite* picture, Sprite* mask, float dx, float dy) {
  // click_photo does not come through here, it calls save_pictures directly; both take their
  // settings from boardConfig, so a change there reaches both.
  return board_drawing::cut_to_mask(boardConfig(inner_frame_), picture, mask, dx, dy);
}

void Chrm_BoardDrawing::change_scene(float) { Director::getInstance()->popScene(); }

// --- the common scene members -------------------------------------------------------------------

void Chrm_BoardDrawing::KeyBackOn(float) { setKeypadEnabled(true); }

void Chrm_BoardDrawing::viewScale(float) {}
