/*
 * Runs a colouring popup: one strip offers pictures, a second offers pencils, and drags paint onto
 * a canvas laid over the chosen picture. A tap in the first strip goes through onButtonClick to
 * setDrawItem, which builds the canvas and brings the pencil layer in. A pencil tap then sets the
 * colour and the mode that lets onTouchesMoved hand each drag step to Render_Move. The first
 * stroke lights the clear and done buttons, whose opacity serves as their state. Tapping done pops
 * the scene a second later.
 */
#include "christmas/library/Christmas_BVPaintView.h"

#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/clipping_node.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/ui_scroll_view.h"

using namespace qb;

setting_panel* Christmas_BVPaint_setting = nullptr;

// A point far outside the view on both axes; the picture strip is put here once a picture is
// picked, so it can be neither seen nor tapped.
const Vec2 Christmas_BVPaintView::kParking(1e8f, 1e8f);

namespace {

using Paint = Christmas_BVPaintView;

// Entry 0 is a filler, so a pencil's number is its index: the button tagged kPencilTags + 3 paints
// with {255, 100, 28}.
const Color3B kPalette[Paint::kColours + 1] = {
    {},          {255, 158, 158}, {0, 255, 0}, {255, 100, 28}, {149, 184, 255}, {236, 149, 255}, {141, 254, 224},
    {255, 0, 0}, {180, 127, 136}, {0, 0, 255}, {255, 127, 0}};

const char* const kTap = "tap button.ogg";

}  // namespace

// An index outside 1..kColours gives white instead of reading the filler or past the table.
Color3B Christmas_BVPaintView::paletteColour(int k) { return k >= 1 && k <= kColours ? kPalette[k] : Color3B::WHITE; }

Scene* Christmas_BVPaintView::createScene() { return scene_frame::create_scene<Christmas_BVPaintView>(); }

Christmas_BVPaintView::Christmas_BVPaintView() : pencil_("dummy_dot.png", Vec2(1.2f, 1.2f)) {
  // This copy only tints the pencil buttons. Strokes take their colour from kPalette through
  // paletteColour, so changing one without the other makes a pencil draw in a colour it does not
  // show.
  for (int k = 1; k <= kColours; ++k) palette[k] = kPalette[k];
}

Christmas_BVPaintView::~Christmas_BVPaintView() { scene_frame::release_globals(this, Christmas_BVPaint_setting); }

bool Christmas_BVPaintView::init() {
  if (!Layer::init()) return false;
  const Design d;
  const float u = d.u();
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  scene_frame::attach_overlay(this, overlay, Christmas_BVPaint_setting);
  picture_index = 1;
  colour_index = 1;

  // A strip of ten buttons at design point `at` in `parent`, scaled u.
  auto strip = [this, &d, u](Node* parent, const char* image, const char* imageFormat, int firstTag, float y, Size view,
                             const Color3B* tints, Vec2 at, std::vector<ui::Button*>& buttons) {
    drawing_view_popup::StripStyle style;
    style.image = image;
    style.imageFormat = imageFormat;
    style.firstTag = firstTag;
    // Both strips get ten buttons, so kPictures and kColours must agree with this number, or
    // onButtonClick would ignore some buttons.
    style.count = 10;
    style.y = y * d.fy;
    style.view = view;
    // Both strips report to the same handler, which tells them apart by tag alone, so their tag
    // ranges must not overlap.
    ui::ScrollView* made = drawing_view_popup::makeStrip(
        style, tints, u, [this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); },
        &buttons);
    made->setPosition(d.at(at));
    made->setScale(u);
    parent->addChild(made, 0);
    return made;
  };

  background = add_sprite(this, "Chrm_BVP_BG.png", Vec2(512, 384));
  big_panel = add_sprite(this, "Chrm_BVP_BigPanel.png", Vec2(507, 133));
  picture_strip = strip(this, "", "Chrm_BLV_Thumdraw%d.png", kPictureTags, 80, Size(940, 145), nullptr, Vec2(40, 100),
                        picture_buttons);

  pencil_layer = Layer::create();
  // The rest position has to be read before the layer is moved away, because setDrawItem later
  // slides the layer back to it.
  pencil_rest = pencil_layer->getPosition();
  pencil_layer->setPosition(d.at(0, -1500));
  addChild(pencil_layer, 5);
  // The panel starts low inside a layer that is itself lowered, so it has its own move to y 133 in
  // setDrawItem, on top of the layer's.
  small_panel = add_sprite(pencil_layer, "Chrm_BVP_SmallPanel.png", Vec2(600, -1330));
  pencil_strip = strip(pencil_layer, "Chrm_BPV_PencilNew.png", "", kPencilTags, 100, Size(620, 300), palette,
                       Vec2(290, 5), pencils);
  for (ui::Button* p : pencils) {
    const Size s = p->getContentSize();
    Sprite* back = Sprite::create("Chrm_BPV_PencilBack.png");
    back->setPosition(s.width / 2 - 3, s.height / 2);
    back->setScale(u);
    p->addChild(back, -1);
    Sprite* front = Sprite::create("Chrm_BPV_PencilFront.png");
    front->setPosition(s.width / 2, s.height / 2);
    front->setScale(u);
    p->addChild(front, 0);
  }
  clear_button = add_sprite(pencil_layer, "Chrm_BPV_ThumEraser.png", Vec2(115, 172), Placement().atZ(10).ownScale());
  // Opacity doubles as state: kUnlit until the first stroke, then kLit. The touch code compares it
  // exactly, so a fade run on this button would stop its taps from counting.
  clear_button->setOpacity(kUnlit);
  clear_face = Sprite::create("Chrm_BPV_ThumEraser1.png");
  clear_face->setPosition(clear_button->getContentSize().width / 2, clear_button->getContentSize().height / 2);
  clear_button->addChild(clear_face, 10);
  done_button = add_sprite(this, "Chrm_DrawDone.png", Vec2(920 + float(i5Width), 710), Placement().atZ(10));
  done_button->setScale(0);
  done_button->setOpacity(kUnlit);

  // The jump to the far end comes first so that the one-second scroll has a distance to cover and
  // passes the thumbnails on its way back to the first.
  picture_strip->jumpToRight();
  picture_strip->scrollToLeft(1.0f, false);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

// --- the buttons ---------------------------------------------------------------------------------

void Christmas_BVPaintView::onButtonClick(Ref* sender, ui::Widget::TouchEventType type) {
  if (type != ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<Node*>(sender);
  if (!node) return;
  play_effect(kTap);
  const int tag = node->getTag();
  // The base tag itself is excluded, since indices start at 1: kPictureTags + 4 selects picture 4
  // and loads Chrm_BPV_Paint4.png.
  if (tag > kPictureTags && tag <= kPictureTags + kPictures) {
    if (picture) return;  // the strip has left: one picture per popup
    picture_index = tag - kPictureTags;
    qb::log("Which Draw Select %d", picture_index);
    picture_strip->setPosition(kParking);
    // In design units the panel drops from y 133 to -667, out of view.
    big_panel->runAction(MoveBy::create(0.2, Vec2(0, -800 * Design().fy)));
    setDrawItem();
  } else if (tag > kPencilTags && tag <= kPencilTags + kColours) {
    colour_index = tag - kPencilTags;
    // colour_index is already 1 after init, so the mode is what marks a pencil as picked. Pencils
    // come into view only through setDrawItem, so the canvas exists before Render_Move needs it.
    mode = 1;
  }
}

void Christmas_BVPaintView::setDrawItem() {
  const Design d;
  picture = add_sprite(this, numbered("Chrm_BPV_Paint%d.png", picture_index), Vec2(512, 520), Placement().atZ(3));
  const drawing_view_popup::Canvas c = drawing_view_popup::makeCanvas(this, picture, 4, 0.2f, Vec2(512, 384));
  clip = c.clip;
  canvas = c.texture;
  // The outline shares the picture's centre so the two line up, and its z of 10 keeps it above the
  // picture at 3.
  border = add_sprite(this, numbered("Chrm_BLV_PaintBordor%d.png", picture_index), Vec2(512, 520), Placement().atZ(10));
  pencil_layer->runAction(MoveTo::create(0.5, pencil_rest));
  small_panel->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.5, d.at(600, 133))),
                                       SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
}

// --- touches ---------------------------------------------------------------------------------------

bool Christmas_BVPaintView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The touch is kept in two spaces because the clear button is a child of the moving pencil
  // layer, while the done button belongs to this layer.
  pencil_point = pencil_layer->convertTouchToNodeSpace(touch);

  if (done_button->getOpacity() == kLit && done_button->getBoundingBox().containsPoint(touch_point)) {
    play_effect(kTap);
    done_button->stopAllActions();
    // Leaving kLit makes a second tap fail the test above, so the scene is popped once.
    // Render_Move relights only from kUnlit, so a drag during the wait does not re-arm the button.
    done_button->setOpacity(kTapped);
    scheduleOnce(&Christmas_BVPaintView::change_scene, 1.0f);
    return true;
  }
  if (clear_button->getBoundingBox().containsPoint(pencil_point) && clear_button->getOpacity() == kLit &&
      clear_button->getNumberOfRunningActions() == 0) {
    play_effect(kTap);
    // The wobble runs on the face, not on the button, so the delay below is what the
    // running-action test sees.
    Jelly_effect(clear_face, 0, 1);
    clear_button->runAction(DelayTime::create(1.1));  // no second clear for 1.1 s
    // Clearing to full transparency uncovers the picture beneath; both buttons stay lit.
    if (canvas) canvas->clear(0, 0, 0, 0);
  }
  return true;
}

void Christmas_BVPaintView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  pencil_point = pencil_layer->convertTouchToNodeSpace(touch);
  stroke_now = touch->getLocationInView();
  stroke_before = touch->getPreviousLocationInView();
  if (mode != 1 || colour_index < 1) return;
  Render_Move();
  // A zero result leaves the stored id alone, so the release still stops the clip that was started
  // last.
  if (const unsigned id = guarded_clip(border, "pencil_color.ogg", 1.36f)) pencil_sound_id = id;
}

void Christmas_BVPaintView::onTouchesEnded(Touch*, Event*) { AudioEngine::getInstance()->stopEffect(pencil_sound_id); }

// One dot, reused for every unit of the stroke: the dots leave their pixels in the canvas and need
// not outlive the stroke.
void Christmas_BVPaintView::Render_Move() {
  qb::log("Draw Call");
  Director* director = Director::getInstance();
  // The stored points are in view coordinates, so they pass through GL space before becoming this
  // layer's coordinates.
  const Vec2 now = convertToNodeSpace(director->convertToGL(stroke_now));
  const Vec2 before = convertToNodeSpace(director->convertToGL(stroke_before));
  pencil_.stroke(canvas, now, before, paletteColour(colour_index));
  // True only for the first stroke; without the test every drag step would start the pulse again.
  if (done_button->getOpacity() == kUnlit) {
    const Design d;
    clear_button->setOpacity(kLit);
    done_button->setOpacity(kLit);
    drawing_view_popup::pulse(done_button, d.fx, d.fy);
  }
}

void Christmas_BVPaintView::change_scene(float) { Director::getInstance()->popScene(); }

void Christmas_BVPaintView::onKeyReleased(KeyCode, Event*) {}
void Christmas_BVPaintView::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_BVPaintView::viewScale(float) {}
void Christmas_BVPaintView::appriciation() { play_random_appriciation(); }
void Christmas_BVPaintView::wrong_appriciation() { play_random_wrong_appriciation(); }
void Christmas_BVPaintView::Tap_Sound() { play_effect(kTap); }
void Christmas_BVPaintView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// The dispatcher is the director's own, so this silences events for the whole program, not just
// this layer, until Touch_Enable runs.
void Christmas_BVPaintView::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_BVPaintView::menuCloseCallback(Ref*) {}
