/*
 * Builds a colour picker whose result leaves the scene through the global select_color. init lays
 * out two groups: boards, strip and preview roll hang under panel_layer and grow with it, while
 * the dim sheet and done sprite hang directly on the layer. A thumb's tag is its index into
 * paper_colors, so onButtonClick turns a tap into a tint and a stored number. The opacity of
 * done_sprite doubles as state: onButtonClick lights it, and onTouchesBegan accepts a tap on it
 * just while it is lit, then schedules change_scene.
 */
#include "rooms/toilets/toilet_paper_color.h"

#include <cmath>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/sprite.h"
#include "qb/ui_scroll_view.h"

using namespace qb;

Hand_Indication* hand_paper_color = nullptr;
setting_panel* setting_paper_color = nullptr;

namespace {

using Chooser = toilet_paper_color;
// Entry 0 is filler, so a thumb's tag from 1 to kColors indexes the table directly.
const Color3B kPaperColors[Chooser::kColors + 1] = {{},
                                                    {186, 142, 253}, {255, 175, 109}, {40, 255, 182}, {222, 135, 255},
                                                    {255, 117, 167}, {255, 236, 100}, {138, 233, 138}, {255, 158, 158},
                                                    {184, 202, 120}, {102, 196, 255}};
// Both values are tested with ==, so they act as a two-state flag as well as a look. Fading
// done_sprite through values in between would leave it neither dim nor lit to those tests.
constexpr uint8_t kDim = 150, kLit = 255;

}  // namespace

Scene* toilet_paper_color::createScene() { return scene_frame::create_scene<toilet_paper_color>(); }

toilet_paper_color::~toilet_paper_color() {
  scene_frame::release_globals(this, hand_paper_color, setting_paper_color);
}

bool toilet_paper_color::init() {
  // A failed base init stops here, before any child exists, and the sprite pointers stay null.
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;  // how_open as the ladies' toilet left it
  overlay.hand_first = true;
  overlay.hand_z = 1000;
  overlay.overlay_z = 1001;
  scene_frame::attach_overlay(this, overlay, setting_paper_color, hand_paper_color);

  add_sprite(this, "toilet_bg_cleanview.png", Vec2(512, 384), Placement().windowPoint());
  dim_sheet = add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  panel_layer = Layer::create();
  // Starting at scale 0 lets the whole board pop out as one; EaseBackOut overshoots slightly
  // before settling at 1.
  panel_layer->setScale(0);
  addChild(panel_layer, 0);
  panel_layer->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(1.0f, 1.0f)),
                                       SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  color_board = add_sprite(panel_layer, "Toilet_color_panal.png", Vec2(512, 384), Placement().windowPoint());
  lower_board = add_sprite(panel_layer, "Toilet_down_panal.png", Vec2(515, 224), Placement().ownScale());
  for (int k = 1; k <= kColors; ++k) paper_colors[k] = kPaperColors[k];

  thumb_scroll = ui::ScrollView::create();
  thumb_scroll->setDirection(ui::ScrollView::Direction::HORIZONTAL);
  thumb_scroll->setContentSize(Size(370, 200));
  thumb_scroll->setScale(d.u());
  thumb_scroll->setBounceEnabled(true);
  thumb_scroll->setTouchEnabled(true);
  thumb_scroll->setPosition(d.at(320, 154));
  thumb_scroll->setScrollBarOpacity(0);
  panel_layer->addChild(thumb_scroll, 0);
  for (int k = 1; k <= kColors; ++k) {
    thumbs[k] = ui::Button::create("Toilet_paper_thumb.png");
    thumbs[k]->setEnabled(true);
    // The tag carries the colour number to onButtonClick, which sees just the sender.
    thumbs[k]->setTag(k);
    thumbs[k]->setScale(d.u());
    thumbs[k]->addTouchEventListener(
        [this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); });
    thumbs[k]->setColor(paper_colors[k]);
    thumb_scroll->addChild(thumbs[k], 31);
    // thumbs[1] is already filled on the first pass, so its size can be read in every pass as the
    // measure for the scroll area.
    const Size one = thumbs[1]->getContentSize();
    thumb_scroll->setInnerContainerSize(Size(14 * one.width, 0.5f * one.height));
  }
  // The jump to the right end has to come first and needs the inner size set above; without it the
  // one-second scroll to the left would have no distance to cover.
  thumb_scroll->jumpToRight();
  thumb_scroll->scrollToLeft(1.0f, false);
  // The strip: thumb 1 at the right end, each next one 25 units further left, edge to edge.
  float x = std::floor(thumb_scroll->getInnerContainerSize().width - 0.5f * thumbs[1]->getContentSize().width);
  const float y = 0.5f * lower_board->getContentSize().height;
  for (int k = 1; k <= kColors; ++k) {
    thumbs[k]->setPosition(d.at(x, y));
    // With thumbs 100 wide and an inner width of 1400, the centres before d.at are 1350, then
    // 1225, and 225 for the tenth.
    x = std::floor(x - (thumbs[k]->getContentSize().width + 25));
  }

  bolt = add_sprite(panel_layer, "toilet_bolt.png", Vec2(511, 503), Placement().ownScale());
  pipe = add_sprite(panel_layer, "toilet_pipe.png", Vec2(511, 503), Placement().ownScale());
  preview_roll = add_sprite(panel_layer, "toilet_paper.png", Vec2(526, 499), Placement().ownScale());
  done_sprite = add_sprite(this, "setting_done.png", Vec2(797, 667), Placement().atZ(10));
  // The button stays at scale 0 for the second the board takes to pop up, then grows to the design
  // scale while still dim.
  done_sprite->setScale(0);
  done_sprite->setOpacity(kDim);
  done_sprite->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.2f, d.fx, d.fy), nullptr));

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  scene_frame::squeeze(this);
  return true;
}

void toilet_paper_color::KeyBackOn(float) { setKeypadEnabled(true); }
void toilet_paper_color::viewScale(float) {}
// The empty body means a released key, the back key included, does nothing on this layer.
void toilet_paper_color::onKeyReleased(KeyCode, Event*) {}

void toilet_paper_color::onButtonClick(Ref* sender, ui::Widget::TouchEventType type) {
  if (type != ui::Widget::TouchEventType::ENDED) return;
  const Design d;
  auto* thumb = dynamic_cast<Node*>(sender);
  // The tag is checked before it indexes paper_colors, so a sender that is no node or has a
  // foreign tag changes nothing.
  if (!thumb || thumb->getTag() < 1 || thumb->getTag() > kColors) return;
  chosen_color = thumb->getTag();
  // chosen_color dies with this layer; select_color is the copy that outlasts it.
  select_color = chosen_color;
  play_effect("tap button.ogg");
  preview_roll->setColor(paper_colors[chosen_color]);
  if (hand_paper_color) hand_paper_color->Particle(preview_roll->getPosition(), 0.1f, false);
  // Just a dim button gets the endless pulse. Choosing a second colour while it is lit changes the
  // tint alone, so pulses don't pile up on the sprite.
  if (done_sprite->getOpacity() == kDim) {
    done_sprite->setOpacity(kLit);
    done_sprite->runAction(RepeatForever::create(pop_scaling(d.fx, d.fy)));
  }
}

bool toilet_paper_color::onTouchesBegan(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  // done_sprite is a direct child of this layer, so its bounding box and touch_pos share one
  // coordinate space.
  if (done_sprite->getOpacity() == kLit && done_sprite->getBoundingBox().containsPoint(touch_pos)) {
    play_effect("tap button.ogg");
    // The pulse has to end here because the next thumb tap sees a dim button and starts a new one.
    done_sprite->stopAllActions();
    done_sprite->setOpacity(kDim);
    if (hand_paper_color) hand_paper_color->Particle(Design().centre(), 0, false);
    // A second done tap while the first is pending keeps the one pop.
    scheduleOnce(&toilet_paper_color::change_scene, 2.0f);
  }
  // The touch is claimed even when it misses the button, so the moved and ended handlers keep
  // touch_pos current.
  return true;
}

void toilet_paper_color::onTouchesMoved(Touch* touch, Event*) { touch_pos = convertTouchToNodeSpace(touch); }
void toilet_paper_color::onTouchesEnded(Touch* touch, Event*) { touch_pos = convertTouchToNodeSpace(touch); }

void toilet_paper_color::change_scene(float) { Director::getInstance()->popScene(); }
