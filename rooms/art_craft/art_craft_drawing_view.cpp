/*
 * Runs a colouring board that keeps much of its state in z orders, list visibility and the done
 * button's opacity. chooseMode switches the tool and brings in its colour list; a drag then goes
 * to Render_Move or a tap to apply_color_on_tap, with the colour set by onButtonClick. On a switch
 * after earlier work, click_photo captures the board and cuts it through maskedSpriteWithSprite,
 * and set_photo later puts the saved picture into the white picture. For pencil mode
 * change_drawing_order comes last, because it wipes what the capture has to contain.
 */
#include "rooms/art_craft/art_craft_drawing_view.h"

#include <cstdio>

#include "common/SoundAction.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/masked_picture.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/clipping_node.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_scroll_view.h"

using namespace qb;

setting_panel* art_craft_drawing_setting = nullptr;

namespace {

const Color3B kPalette[art_craft_drawing_view::kColours + 1] = {
    {},          {255, 158, 158}, {0, 255, 0}, {255, 251, 128}, {149, 184, 255}, {236, 149, 255},
    {141, 254, 224}, {255, 0, 0}, {255, 255, 0}, {0, 0, 255},   {255, 127, 0}};
// Each count must equal the number of filled entries in the matching row of kParts, as the loops
// run from 1 to the count: picture 4 has 4 parts, so its entries 5 to 16 stay zero and are not
// read.
const int kCounts[art_craft_drawing_view::kPictures + 1] = {0, 16, 14, 13, 4, 6};

struct Part {
  // Number in the part's file name, not the part's own index: parts 8 to 15 of picture 1 all use
  // image 8 at different places.
  int image;
  Vec2 at;
  bool mirrored;
};
// The order in a row decides taps: onTouchesBegan searches from the last entry down, so where two
// boxes overlap the later entry wins.
const Part kParts[art_craft_drawing_view::kPictures + 1][art_craft_drawing_view::kMaxParts + 1] = {
    {},
    {{}, {1, {252, 402}, false}, {2, {383, 366}, false}, {3, {521, 374}, false}, {4, {657, 364}, false},
     {5, {782, 373}, false}, {6, {833, 444}, false}, {7, {326, 576}, false}, {8, {318, 229}, false},
     {8, {392, 188}, false}, {8, {478, 223}, false}, {8, {553, 190}, false}, {8, {629, 224}, false},
     {8, {693, 190}, false}, {8, {765, 227}, false}, {8, {827, 190}, false}, {7, {184, 557}, false}},
    {{}, {1, {658, 570}, false}, {2, {471, 325}, false}, {3, {519, 376}, false}, {4, {261, 414}, false},
     {5, {412, 358}, false}, {5, {472, 467}, false}, {5, {577, 456}, false}, {5, {605, 334}, false},
     {5, {518, 248}, false}, {4, {336, 554}, false}, {4, {465, 614}, false}, {4, {762, 421}, false},
     {4, {755, 276}, false}, {4, {654, 156}, false}},
    {{}, {1, {377, 259}, false}, {2, {375, 418}, false}, {3, {510, 455}, false}, {4, {511, 301}, false},
     {5, {508, 529}, false}, {6, {313, 374}, false}, {7, {352, 227}, false}, {1, {641, 259}, true},
     {2, {641, 418}, true}, {5, {669, 227}, false}, {6, {645, 490}, false}, {6, {703, 374}, false},
     {6, {373, 488}, false}},
    {{}, {1, {512, 553}, false}, {2, {512, 450}, false}, {3, {512, 356}, false}, {4, {512, 229}, false}},
    {{}, {1, {537, 409}, false}, {2, {308, 509}, false}, {3, {382, 580}, false}, {4, {343, 461}, false},
     {5, {542, 220}, false}, {6, {532, 361}, false}}};
const char* const kPartFormats[art_craft_drawing_view::kPictures + 1] = {
    "", "art_craft_picture_part_1_%d.png", "art_craft_picture_part_2_%d.png", "art_craft_picture_part_3_%d.png",
    "art_craft_picture_part_4_%d.png", "art_craft_picture_part_5_%d.png"};

// onButtonClick reads tags 11 to 20 as pencils and 21 to 30 as paints, so one handler serves both
// lists and the ranges must not overlap.
constexpr int kPencilTags = 10, kPaintTags = 20;
const char* const kSavedPicture = "ScreenShot187.png";

bool validPicture(int p) { return p >= 1 && p <= art_craft_drawing_view::kPictures; }

}  // namespace

Color3B art_craft_drawing_view::paletteColour(int k) { return k >= 1 && k <= kColours ? kPalette[k] : Color3B::WHITE; }

int art_craft_drawing_view::partCount(int picture) { return validPicture(picture) ? kCounts[picture] : 0; }

Vec2 art_craft_drawing_view::partPosition(int picture, int k) {
  return validPicture(picture) && k >= 1 && k <= kCounts[picture] ? kParts[picture][k].at : Vec2::ZERO;
}

Scene* art_craft_drawing_view::createScene() { return scene_frame::create_scene<art_craft_drawing_view>(); }

art_craft_drawing_view::~art_craft_drawing_view() {
  scene_frame::release_globals(this, art_craft_drawing_setting);
}

bool art_craft_drawing_view::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  scene_frame::attach_overlay(this, overlay, art_craft_drawing_setting);

  for (int k = 1; k <= kColours; ++k) palette[k] = kPalette[k];
  for (int p = 1; p <= kPictures; ++p) counts[p] = kCounts[p];

  colour_background = Sprite::create("art_craft_color_bg.png");
  colour_background->setPosition(d.centre());
  colour_background->setScale(d.fx, d.fy);
  addChild(colour_background, 1);

  // Names come first, since set_picture creates the sprites from part_files. The parts share z 1
  // with the background and are added after it, and they lie under the white picture at z 3 until
  // a fill raises them.
  get_image_name();
  set_picture();

  // An invalid which_paint falls back to picture 1 for the white shape and the outline, while the
  // two calls above return early and leave the board without parts.
  const int p = validPicture(which_paint) ? which_paint : 1;
  white_picture = Sprite::create(numbered("art_craft_picture_white_%d.png", p));
  white_picture->setPosition(d.centre());
  white_picture->setScale(d.fx, d.fy);
  addChild(white_picture, 3);
  // The saves' render textures: the white picture is the cut's mask.
  masked_picture::keep_storage_aside(white_picture->getContentSize());
  // The canvas starts at z 4, over the white picture and under the outline at 10; later fills and
  // mode changes move it to 6 or 8.
  const drawing_view_popup::Canvas c = drawing_view_popup::makeCanvas(this, white_picture, 4, 0.2f, Vec2(512, 384));
  clip = c.clip;
  canvas = c.texture;

  outline = Sprite::create(numbered("art_craft_picture_outline_%d.png", p));
  outline->setPosition(d.centre());
  outline->setScale(d.fx, d.fy);
  addChild(outline, 10);

  // The move keeps a running action on each mode button for 0.5 s, and onTouchesBegan ignores a
  // mode button while it has one.
  auto slideIn = [](Node* node, Vec2 to) {
    node->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.5f, to)),
                                  SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  };
  left_panel = Sprite::create("bus_color_panel.png");
  left_panel->setScale(d.fx, 0.6f * d.fy);
  left_panel->setPosition(-500 * d.fx, 420 * d.fy);
  addChild(left_panel, 5);
  slideIn(left_panel, Vec2(81 * d.fx - float(i5Width), 420 * d.fy));

  const Vec2 pencilAt(80 * d.fx - float(i5Width), 491 * d.fy), fillAt(81 * d.fx - float(i5Width), 348 * d.fy);
  pencil_button = Sprite::create("art_craft_paint_thumb_1.png");
  pencil_button->setScale(d.fx, d.fy);
  pencil_button->setPosition(pencilAt - Vec2(500, 0));
  addChild(pencil_button, 6);
  slideIn(pencil_button, pencilAt);
  fill_button = Sprite::create("art_craft_paint_thumb_2.png");
  fill_button->setScale(d.fx, d.fy);
  fill_button->setPosition(fillAt - Vec2(500, 0));
  addChild(fill_button, 6);
  slideIn(fill_button, fillAt);

  palette_layer = Layer::create();
  palette_layer->setPositionX(1500);
  addChild(palette_layer, 5);
  right_panel = Sprite::create("bus_color_panel.png");
  right_panel->setPosition(935 * d.fx, 408 * d.fy);
  right_panel->setScale(d.fx, d.fy);
  palette_layer->addChild(right_panel);

  const float columnX = right_panel->getContentSize().width / 2;
  auto onChip = [this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); };
  drawing_view_popup::ListStyle pencils;
  pencils.toolImage = "color_tool_1.png";
  pencils.chipImage = "color_tool_1_1.png";
  pencils.rotation = -90;
  pencils.firstTag = kPencilTags;
  pencils.innerRows = 10;
  pencils.extraStep = 0;
  pencil_list = drawing_view_popup::makeColourList(pencils, palette, d.u(), d.fy, columnX, onChip);
  drawing_view_popup::ListStyle paints;
  paints.toolImage = "color_tool_2.png";
  paints.chipImage = "color_tool_1_2.png";
  paints.rotation = 0;
  paints.firstTag = kPaintTags;
  paints.innerRows = 13;
  paints.extraStep = 20;
  paint_list = drawing_view_popup::makeColourList(paints, palette, d.u(), d.fy, columnX, onChip);
  // Both lists share the one palette layer, so at most one should be visible; visibility also
  // tells onTouchesBegan which mode is already open.
  for (ui::ScrollView* list : {pencil_list, paint_list}) {
    list->setScale(d.u());
    list->setVisible(false);
    palette_layer->addChild(list);
  }
  pencil_list->setPosition(886 * d.fx, 149 * d.fy);
  paint_list->setPosition(862 * d.fx, 150 * d.fy);

  done_button = Sprite::create("setting_done.png");
  // Scale 0 hides the button until the first stroke starts its pulse. Its opacity is the state
  // flag: 150 waits for a stroke, 255 accepts a tap, 151 has been tapped.
  done_button->setScale(0);
  done_button->setPosition(920 * d.fx + float(i5Width), 730 * d.fy);
  addChild(done_button, 10);
  done_button->setOpacity(kDoneUnlit);

  scene_frame::start_frame(this, false);  // squeezed with the chooser, its parent
  scene_frame::bind_touches(this);
  return true;
}

void art_craft_drawing_view::get_image_name() {
  if (!validPicture(which_paint)) return;
  // For picture 3, part 8 has image 1, so its name is art_craft_picture_part_3_1.png, the same
  // file as part 1; set_picture mirrors it.
  for (int k = 1; k <= counts[which_paint]; ++k)
    part_files[k] = numbered(kPartFormats[which_paint], kParts[which_paint][k].image);
}

void art_craft_drawing_view::set_picture() {
  if (!validPicture(which_paint)) return;
  const Design d;
  const int n = counts[which_paint];
  for (int k = 1; k <= n; ++k) {
    parts[k] = Sprite::create(part_files[k]);
    parts[k]->setScale(d.fx, d.fy);
    addChild(parts[k], 1);
  }
  for (int k = 1; k <= n; ++k) {
    parts[k]->setPosition(d.at(kParts[which_paint][k].at));
    if (kParts[which_paint][k].mirrored) parts[k]->setFlippedX(true);
  }
}

// --- colours and modes -------------------------------------------------------------------------

void art_craft_drawing_view::onButtonClick(Ref* sender, ui::Widget::TouchEventType type) {
  if (type != ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<Node*>(sender);
  if (!node) return;
  last_tag = node->getTag();
  play_effect("tap button.ogg");
  // Tag 14 gives pencil colour 4 and tag 27 paint colour 7. Both land in the one colour field,
  // which a mode switch leaves alone, so the last colour carries over to the other tool.
  if (last_tag > kPencilTags && last_tag <= kPencilTags + kColours) colour = last_tag - kPencilTags;
  else if (last_tag > kPaintTags && last_tag <= kPaintTags + kColours) colour = last_tag - kPaintTags;
}

void art_craft_drawing_view::chooseMode(int m) {
  const Design d;
  // The dispatcher belongs to the director, so this stops input for other layers too. The unfreeze
  // is scheduled on this layer, which must therefore stay alive for the 2 s.
  Director::getInstance()->getEventDispatcher()->setEnabled(false);
  scheduleOnce(&art_craft_drawing_view::Touch_Enable, 2.0f);
  play_effect("tap button.ogg");
  // Set before click_photo below, which uses mode to find the list to hide.
  mode = m;
  palette_layer->setPositionX(1500);
  for (ui::ScrollView* list : {pencil_list, paint_list}) {
    list->jumpToBottom();
    list->setVisible(false);
  }
  pencil_button->stopAllActions();
  fill_button->stopAllActions();
  pencil_button->setTexture("art_craft_paint_thumb_1.png");
  fill_button->setTexture("art_craft_paint_thumb_2.png");
  Sprite* button = m == kPencilMode ? pencil_button : fill_button;
  ui::ScrollView* list = m == kPencilMode ? pencil_list : paint_list;
  button->setTexture(numbered("art_craft_paint_thumb_%d_1.png", m));
  Pop(button, d.fx, d.fy, [this, list] {
    palette_layer->runAction(MoveTo::create(0.5f, Vec2(float(i5Width), 0)));
    list->setVisible(true);
    list->scrollToTop(1.0f, false);
  });
  // This class does not clear drawn or filled again, so from the first stroke or fill on each
  // switch takes a new capture.
  if (drawn || filled) {
    click_photo();
    scheduleOnce(&art_craft_drawing_view::set_photo, 0.2f);
  }
  // The 3 s wait puts the wipe after the capture made just above and after set_photo at 0.2 s;
  // wiping before the capture would leave the drawing out of the saved picture.
  if (m == kPencilMode) scheduleOnce(&art_craft_drawing_view::change_drawing_order, 3.0f);
}

void art_craft_drawing_view::change_drawing_order(float) {
  // Slots past the picture's part count are null, hence the test. Hidden parts come back one at a
  // time as apply_color_on_tap fills them.
  for (int k = 1; k <= kMaxParts; ++k)
    if (parts[k]) parts[k]->setVisible(false);
  if (canvas) canvas->clear(0, 0, 0, 0);
  // z 8 puts new strokes over filled parts, which sit at 7.
  clip->setLocalZOrder(8);
}

void art_craft_drawing_view::apply_color_on_tap() {
  const int k = last_filled;
  if (k < 1 || k > kMaxParts || !parts[k]) return;
  // The canvas at 6 and the part at 7 put the fresh fill over pencil strokes, with the outline at
  // 10 still on top.
  clip->setLocalZOrder(6);
  parts[k]->setLocalZOrder(7);
  parts[k]->setVisible(true);
  parts[k]->setColor(paletteColour(colour));
}

// --- touches -----------------------------------------------------------------------------------

bool art_craft_drawing_view::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);

  // Only the exact lit value accepts a tap. The tap sets 151 rather than 150, so a second tap does
  // nothing and a new stroke cannot light the button again during the 3 s before the scene pops.
  if (done_button->getOpacity() == kDoneLit && done_button->getBoundingBox().containsPoint(touch_point)) {
    play_effect("tap button.ogg");
    done_button->stopAllActions();
    done_button->setOpacity(kDoneTapped);
    click_photo();
    scheduleOnce(&art_craft_drawing_view::change_scene, 3.0f);
  }

  if (pencil_button->getBoundingBox().containsPoint(touch_point) && pencil_button->getNumberOfRunningActions() == 0 &&
      !pencil_list->isVisible())
    chooseMode(kPencilMode);
  else if (fill_button->getBoundingBox().containsPoint(touch_point) && fill_button->getNumberOfRunningActions() == 0 &&
           !paint_list->isVisible())
    chooseMode(kFillMode);

  if (validPicture(which_paint) && mode == kFillMode && colour >= 1) {
    // The box test does not ask whether a part is visible, so parts hidden by pencil mode can be
    // filled and shown again. The first hit ends the search, and so one tap tints one part.
    for (int k = counts[which_paint]; k >= 1; --k) {
      if (!parts[k] || !parts[k]->getBoundingBox().containsPoint(touch_point)) continue;
      last_filled = k;
      play_effect("tap button.ogg");
      filled = true;
      apply_color_on_tap();
      return true;
    }
  }
  return true;
}

void art_craft_drawing_view::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  stroke_now = touch->getLocationInView();
  stroke_before = touch->getPreviousLocationInView();
  if (mode != kPencilMode || colour < 1) return;
  Render_Move();
  // A zero id must not overwrite the earlier one, because onTouchesEnded needs that id to stop the
  // clip.
  if (const unsigned id = guarded_clip(outline, "pencil_color.ogg", 1.36f)) pencil_clip = id;
}

void art_craft_drawing_view::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  AudioEngine::getInstance()->stopEffect(pencil_clip);
}

void art_craft_drawing_view::Render_Move() {
  Director* director = Director::getInstance();
  const Vec2 now = convertToNodeSpace(director->convertToGL(stroke_now));
  const Vec2 before = convertToNodeSpace(director->convertToGL(stroke_before));
  pencil_.stroke(canvas, now, before, paletteColour(colour));
  // Only the waiting value 150 passes, so further strokes do not restart the pulse.
  if (done_button->getOpacity() == kDoneUnlit) {
    const Design d;
    done_button->setOpacity(kDoneLit);
    drawing_view_popup::pulse(done_button, d.fx, d.fy);
  }
  drawn = true;
}

// --- the saved picture -------------------------------------------------------------------------

void art_craft_drawing_view::click_photo() {
  // Only the saved picture's entry goes, so its next load by name reads the new picture.
  TextureCache::getInstance()->removeTextureForKey(kSavedPicture);
  // The current mode's list is hidden so that it does not show in the capture, and it gets its old
  // visibility back before the early return below.
  ui::ScrollView* list = mode == kPencilMode ? pencil_list : (mode == kFillMode ? paint_list : nullptr);
  const bool listShown = list && list->isVisible();
  if (list) list->setVisible(false);
  RenderTexture* capture = masked_picture::capture(this, "Selvane_1000.png");
  if (list) list->setVisible(listShown);
  if (!capture) return;

  const int p = validPicture(which_paint) ? which_paint : 1;
  // These two holders own their sprites, which are not added to the board; reset lets go of the
  // previous capture's sprites.
  mask_sprite.reset(Sprite::create(numbered("art_craft_picture_white_%d.png", p)));
  mask_sprite->setPosition(512, 384);
  mask_sprite->setFlippedY(true);
  // Not flipped: it shows the capture upside down, matching the flipped mask.
  capture_sprite.reset(Sprite::createWithTexture(capture->getTexture()));
  capture_sprite->setPosition(512, 384);

  Sprite* cut = maskedSpriteWithSprite(capture_sprite.get(), mask_sprite.get(), 0, 0);
  if (!cut) return;
  if (cut_sprite) cut_sprite->removeFromParent();
  cut_sprite = cut;
  cut_sprite->setPosition(512, 384);
  addChild(cut_sprite, -1);
}

// Makes two sprites from one cut texture: the flipped one is returned for click_photo to place,
// and the unflipped cut_copy is added here and captured as the picture that set_photo loads. Null
// input or a failed cut returns before the board or that picture changes.
Sprite* art_craft_drawing_view::maskedSpriteWithSprite(Sprite* picture, Sprite* mask, float dx, float dy) {
  if (!picture || !mask) return nullptr;
  const Vec2 maskHome = mask->getPosition();
  RenderTexture* cut = masked_picture::cut(picture, mask, dx, dy);
  if (!cut) return nullptr;
  Sprite* result = Sprite::createWithTexture(cut->getTexture());
  result->setFlippedY(true);
  result->setPosition(maskHome);
  cut->saveToFile("ScreenSort189.png");

  // Unflipped, the cut shows the right way up again.
  Sprite* copy = Sprite::createWithTexture(cut->getTexture());
  copy->setPosition(512, 384);
  if (cut_copy) cut_copy->removeFromParent();
  cut_copy = copy;
  addChild(cut_copy, -5);
  masked_picture::capture(cut_copy, kSavedPicture);
  return result;
}

void art_craft_drawing_view::set_photo(float) {
  // The capture dropped the cached entry, so an entry now is the new picture (an engine that writes
  // its files later serves it from memory); otherwise the file is read.
  TextureCache* cache = TextureCache::getInstance();
  Texture2D* picture = cache->getTextureForKey(kSavedPicture);
  if (!picture) {
    const std::string path = FileUtils::getInstance()->getWritablePath() + kSavedPicture;
    if (!FileUtils::getInstance()->isFileExist(path)) return;
    picture = cache->addImage(path);
  }
  // A picture that does not load keeps the white picture as it was.
  if (!picture || picture->isPlaceholder()) return;
  // This sprite is also the canvas's stencil, so the shape of the saved cut now decides where
  // strokes can show.
  white_picture->setTexture(picture);
}

void art_craft_drawing_view::change_scene(float) { Director::getInstance()->popScene(); }

void art_craft_drawing_view::onKeyReleased(KeyCode, Event*) {}
void art_craft_drawing_view::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void art_craft_drawing_view::KeyBackOn(float) { setKeypadEnabled(true); }
void art_craft_drawing_view::viewScale(float) {}
void art_craft_drawing_view::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void art_craft_drawing_view::Tap_Sound() { play_effect("tap button.ogg"); }
void art_craft_drawing_view::appriciation() { play_random_appriciation(); }
void art_craft_drawing_view::wrong_appriciation() { play_random_wrong_appriciation(); }
