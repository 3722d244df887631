/*
 * Runs a popup on which dust is wiped off a board and chalk lines are then drawn, with the tool
 * and brush work left to board_tools_. init builds the sprites and hands them, with a
 * board_drawing::Config, to setUp; after that the touch handlers pass each touch on to began,
 * moved or ended. Dust and drawing share one render texture, canvas_, which is clipped to the
 * shape of the board. The done callback raises saving, writes the pictures and pops the scene two
 * seconds later.
 */
#include "rooms/classroom/classroom_board_drawing.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/board_drawing.h"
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
#include "qb/render_texture.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* classroom_board_setting = nullptr;
Hand_Indication* classroom_board_hand = nullptr;

namespace {

const Vec2 kDusterHome(510, 198);
// The duster waits 300 design units below its home (198 - 300 = -102) until the action at the end
// of init lifts it.
const Vec2 kDusterAway(510, -102);
const Vec2 kDonePos(800, 665);
const Vec2 kDeletePos(708, 604);
// Rows run downwards because the y step is negative. Counted from 0, the last of the 12 columns
// and 9 rows lies at 259 + 11 * 39 = 688 and 567 - 8 * 28 = 343.
const Vec2 kCellOrigin(259, 567), kCellStep(39, -28);
const Vec2 kChalkOffset(-60, 70);

// The board pictures this popup saves, and its tools.
board_drawing::Config boardConfig() {
  // Every caller gets a fresh copy. init adds the done callback to its own copy, while click_photo
  // and maskedSpriteWithSprite leave the callback unset and need the file names to match those
  // used by init.
  board_drawing::Config c;
  c.dusterAway = kDusterAway;
  c.captureFile = "Selvane_1.png";
  c.maskFile = "board_green_part.png";
  c.dusterPicture = "CR_duster_thumb.png";
  c.heldDusterPicture = "CR_duster_use.png";
  c.heldChalkPicture = "CR_Chock_Use.png";
  c.restingChalkPicture = "chalk_thumb_1.png";
  c.tintTakenChalk = true;
  c.chalkOffset = kChalkOffset;
  c.wipeCells = classroom_board_drawing::kWipeCells;
  return c;
}

struct ChalkInfo {
  Color3B colour;
  Vec2 home;
};
// Row 0 is a filler, so that row k belongs to chalk k. The homes are design points and must go
// through design() before a sprite is placed there.
const ChalkInfo kChalkTable[classroom_board_drawing::kChalks + 1] = {
    {Color3B::WHITE, Vec2()},
    {Color3B(255, 158, 158), Vec2(364, 198)},
    {Color3B(200, 252, 190), Vec2(423, 198)},
    {Color3B(255, 251, 128), Vec2(487, 198)},
    {Color3B(149, 184, 255), Vec2(548, 197)},
    {Color3B(236, 149, 255), Vec2(610, 198)},
    {Color3B(141, 254, 224), Vec2(668, 198)},
};

}  // namespace

// A number outside 1 to kChalks, 0 included, gives (0, 0) instead of reading past the table. The
// result is a design point, not a scaled one.
Vec2 classroom_board_drawing::chalkHome(int k) { return k >= 1 && k <= kChalks ? kChalkTable[k].home : Vec2(); }
Color3B classroom_board_drawing::chalkColour(int k) {
  return k >= 1 && k <= kChalks ? kChalkTable[k].colour : Color3B::WHITE;
}
// The cells are placed in the layer's own coordinates, without the design mapping.
Vec2 classroom_board_drawing::cellPosition(int column, int row) {
  return kCellOrigin + Vec2(kCellStep.x * float(column), kCellStep.y * float(row));
}

Scene* classroom_board_drawing::createScene() { return scene_frame::create_scene<classroom_board_drawing>(); }

classroom_board_drawing::~classroom_board_drawing() {
  // The globals name this popup's children only while it lives.
  scene_frame::release_globals(this, classroom_board_setting, classroom_board_hand);
}

bool classroom_board_drawing::init() {
  if (!Layer::init()) return false;
  const Size win = Director::getInstance()->getWinSize();
  // The design measures 1024 x 768 in landscape and 768 x 1024 in portrait, so a 2048 x 1536
  // window gives 2 for both factors. They must be set before the first call of design(), which
  // multiplies by them.
  fx_ = win.width / (win.width < win.height ? 768.0f : 1024.0f);
  fy_ = win.height / (win.width > win.height ? 768.0f : 1024.0f);

  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, classroom_board_setting, classroom_board_hand);

  for (int k = 1; k <= kChalks; ++k) {
    colours_[k] = kChalkTable[k].colour;
    chalk_homes_[k] = kChalkTable[k].home;
  }

  popup_opening::Config opening;
  opening.background = "classroom_back_bg.png";
  opening.growTime = 0.3f;
  const popup_opening::Opened opened = popup_opening::open(this, opening);
  background_ = opened.background;
  dim_ = opened.dim;
  panel_layer_ = opened.panel;
  panel_picture_ = add_sprite(panel_layer_, "CR_drawing_popup.png", Vec2(512, 384));

  board_ = Sprite::create("board_green_part.png");
  board_->setPosition(design(512, 430));
  // Board, frame and popup background all take 0.3 s to grow and start in the same init, so they
  // open together.
  board_->setScale(0);
  addChild(board_, 0);
  board_->runAction(ScaleTo::create(0.3, 1.0f));

  // The board sprite doubles as the stencil, so paint shows only where the board picture is opaque
  // enough. The clipping node stays at (0, 0) because the stencil is positioned in the layer's
  // coordinates; moving the node would shift the paint away from the visible board.
  canvas_clip_ = ClippingNode::create(board_);
  canvas_clip_->setAlphaThreshold(0.2f);
  canvas_clip_->setPosition(0, 0);
  addChild(canvas_clip_, 0);

  board_frame_ = Sprite::create("board_green_part_up.png");
  board_frame_->setPosition(design(513, 428));
  board_frame_->setScale(0);
  addChild(board_frame_, 0);
  board_frame_->runAction(ScaleTo::create(0.3, 1.0f));

  // Never seen (it lies behind the background): it only serves to draw the dust into the canvas.
  dust_source_ = Sprite::create("classroom_board_dust.png");
  dust_source_->setPosition(design(512, 430));
  addChild(dust_source_, -1);

  canvas_ = RenderTexture::create(1024, 768);
  canvas_->setPosition(design(512, 384));
  canvas_clip_->addChild(canvas_, 0);

  probe_ = Sprite::create("dummy_dot.png");
  probe_->setScale(2);
  probe_->setRotation(45);
  probe_->setVisible(false);
  addChild(probe_, 100);

  duster_ = Sprite::create("CR_duster_thumb.png");
  duster_->setPosition(design(510, -102));
  duster_->setScale(fx_, fy_);
  addChild(duster_, 1);

  // The grid makes 12 * 9 = 108 cells. Since the wipe ends once the count passes 99, up to eight
  // cells may still be dusty at that moment.
  board_tools_.cells().create(this, erase_layer::ProbeDots::grid(kColumns, kRows, kCellOrigin, kCellStep), -100);

  for (int k = 1; k <= kChalks; ++k) {
    Sprite* chalk = Sprite::create("chalk_thumb_1.png");
    const Vec2 home = design(kChalkTable[k].home.x, kChalkTable[k].home.y);
    // Each chalk waits 400 design units under its home, for example at 198 - 400 = -202, until
    // chalk_enter brings the set in.
    chalk->setPosition(home.x, home.y - 400 * fy_);
    chalk->setScale(fx_, fy_);
    chalk->setColor(colours_[k]);
    addChild(chalk, 1);
    chalks_[k] = chalk;
  }

  hint_ = scene_frame::add_hint_skeleton(this, 99);

  done_ = Sprite::create("setting_done.png");
  done_->setPosition(design(kDonePos.x, kDonePos.y));
  done_->setScale(0);
  // Opacity 150 is the dimmed state. Delete starts the same way, and both brighten only after
  // enough has been drawn.
  done_->setOpacity(150);
  addChild(done_, 10);
  done_->runAction(ScaleTo::create(1.0, 1.0f));

  delete_ = Sprite::create("setting_delete.png");
  delete_->setPosition(design(kDeletePos.x, kDeletePos.y));
  delete_->setScale(0);
  delete_->setOpacity(150);
  addChild(delete_, 10);
  delete_->runAction(ScaleTo::create(1.0, 1.0f));

  board_drawing::Config tools = boardConfig();
  // Nothing of the board answers once Done was tapped: the picture is taken and the popup is on
  // its way out.
  tools.done = [this] {
    // Raised before the pictures are written, so that no stroke begun or moved from here on can
    // alter the canvas.
    saving = true;
    click_photo();
    scheduleOnce(&classroom_board_drawing::change_scene, 2.0f);
  };
  board_drawing::Board::Parts parts;
  parts.popup = this;
  parts.duster = duster_;
  parts.dusterHome = kDusterHome;
  parts.chalks = chalks_;
  parts.chalkHomes = chalk_homes_;
  parts.chalkColours = colours_;
  parts.chalkCount = kChalks;
  parts.done = done_;
  parts.del = delete_;
  parts.probe = probe_;
  parts.soundGuard = panel_picture_;
  parts.canvas = canvas_;
  parts.hint = hint_;
  // The addresses of the two globals are passed, not the objects they point to, so a later change
  // of either pointer can be seen through them.
  parts.overlay = &classroom_board_setting;
  parts.hand = &classroom_board_hand;
  parts.sparkleAt = design(512, 384);
  // Everything named in parts has to exist by this call, which is why it follows the creation of
  // the canvas, chalks, buttons and hint.
  board_tools_.setUp(tools, parts);

  // The dust is drawn once into the canvas, without clearing it.
  scheduleOnce([this](float) { canvas_->drawNode(dust_source_); }, 0.3f, "board_dust");

  duster_->runAction(Sequence::create(
      DelayTime::create(1.5),
      Spawn::create(EaseBackOut::create(MoveTo::create(0.5, design(kDusterHome.x, kDusterHome.y))),
                    SoundAction::create("Put_Sound.ogg", 0.5f))));

  // The duster reaches its home after 1.5 + 0.5 = 2.0 s, so a delay of 2.6 s starts the hint when
  // there is a duster to point at.
  show_one_way_hint(design(kDusterHome.x, kDusterHome.y), design(489, 418), 2.6f);

  scene_frame::start_frame(this);
  // A cancelled touch lets go of the tool like a lifted finger.
  scene_frame::bind_touches(this, &classroom_board_drawing::onTouchesEnded);
  return true;
}

void classroom_board_drawing::onKeyReleased(KeyCode, Event*) {}

void classroom_board_drawing::KeyBackOn(float) { setKeypadEnabled(true); }

void classroom_board_drawing::viewScale(float) {}

// --- hint skeleton ----------------------------------------------------------------------------

void classroom_board_drawing::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_, position, animation, delay);
}

void classroom_board_drawing::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_, from, to, delay);
}

// --- touches ----------------------------------------------------------------------------------

bool classroom_board_drawing::onTouchesBegan(Touch* touch, Event*) {
  if (!saving) board_tools_.began(touch);
  return true;
}

void classroom_board_drawing::onTouchesMoved(Touch* touch, Event*) {
  if (!saving) board_tools_.moved(touch);
}

// Unlike the other two handlers this one ignores saving, so a tool still held by another finger
// when Done is tapped is let go as usual.
void classroom_board_drawing::onTouchesEnded(Touch* touch, Event*) { board_tools_.ended(touch); }

// --- erasing and drawing ------------------------------------------------------------------------

void classroom_board_drawing::Render_Move() { board_tools_.eraseStroke(); }

void classroom_board_drawing::Render_Move1() { board_tools_.chalkStroke(); }

void classroom_board_drawing::chalk_enter() { board_tools_.chalksEnter(); }

// --- the board pictures ---------------------------------------------------------------------

void classroom_board_drawing::click_photo() { board_drawing::save_pictures(boardConfig(), this); }

Sprite* classroom_board_drawing::maskedSpriteWithSprite(Sprite* picture, Sprite* mask, float dx, float dy) {
  return board_drawing::cut_to_mask(boardConfig(), picture, mask, dx, dy);
}

// Popping uncovers the scene that pushed this popup, whose paused actions then go on.
void classroom_board_drawing::change_scene(float) { Director::getInstance()->popScene(); }
