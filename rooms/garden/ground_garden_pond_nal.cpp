/*
 * Runs a popup as two gated taps, one on the crack and, once the pushed jigsaw has popped, one on
 * the wheel. Sprite tags hold the progress: onTouchesBegan reads them to decide which tap counts,
 * and jigsawDone sets the one that opens the second step. This layer's actions stand still while
 * another scene covers it, so an action started at the push serves as the signal that the jigsaw
 * is over. The wheel's tap schedules change_scene, which pops the scene.
 */
#include "rooms/garden/ground_garden_pond_nal.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/grid.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "rooms/garden/ground_garden_pond_clean.h"
#include "rooms/garden/ground_water_pipe_puzzle.h"

using namespace qb;

Hand_Indication* ground_nal_hand = nullptr;
setting_panel* ground_nal_setting = nullptr;

namespace {

const Vec2 kCrackHint(667, 407), kWheelHint(571, 472);

}  // namespace

Scene* ground_garden_pond_nal::createScene() { return scene_frame::create_scene<ground_garden_pond_nal>(); }

ground_garden_pond_nal* ground_garden_pond_nal::create() { return createAndInit<ground_garden_pond_nal>(); }

ground_garden_pond_nal::~ground_garden_pond_nal() { scene_frame::release_globals(this, ground_nal_hand, ground_nal_setting); }

bool ground_garden_pond_nal::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, ground_nal_setting, ground_nal_hand);

  const popup_opening::Opened backdrop = ground_garden_pond_clean::open_backdrop(this, 0.5f);
  sheet = backdrop.dim;
  board_layer = backdrop.panel;
  board = add_sprite(board_layer, "pond_nal_popup.png", Vec2(512, 384));
  crack = add_sprite(board_layer, "ground_nal_crack.png", Vec2(594, 451));
  wheel = add_sprite(board_layer, "pond_nal_wheel.png", Vec2(510, 524));
  // Created without a parent because it has to go under wave_grid, whose waves bend only the
  // grid's own children.
  water = add_sprite(nullptr, "filter_water_with_dirt.png", Vec2(521, 151), Placement().scaled(1.2f, 0));
  // With the anchor on the lower edge the bottom stays put while the height grows, so the level
  // rises instead of spreading both ways from the middle.
  water->setAnchorPoint(Vec2(0.5f, 0));
  wave_grid = NodeGrid::create(Rect(-100, -10, 1250, 1300));
  board_layer->addChild(wave_grid, 0);
  wave_grid->addChild(water, 1);
  wave_grid->runAction(RepeatForever::create(Waves::create(10, Size(10, 1), 5, 3, true, true)));
  front = add_sprite(board_layer, "nal_popup_up.png", Vec2(512, 384));
  if (ground_nal_hand) ground_nal_hand->show_hint(d.at(kCrackHint), "Animation_2", 0.4f, 2.0f);
  drops = ParticleSystem::create("water_drop.plist");
  drops->setScale(d.fx, d.fy);
  drops->setPosition(d.at(510, 517));
  board_layer->addChild(drops, 0);

  scene_frame::start_frame(this, false);  // it stands inside the pond popup, which is squeezed
  scene_frame::bind_touches(this);
  return true;
}

void ground_garden_pond_nal::onKeyReleased(KeyCode, Event*) {}
void ground_garden_pond_nal::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_garden_pond_nal::viewScale(float) {}

bool ground_garden_pond_nal::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The bounding boxes below are in the coordinates of board_layer, the parent of crack and wheel,
  // so touch_point would not fit them.
  const Vec2 onBoard = board_layer->convertTouchToNodeSpace(touch);
  if (crack->getTag() != kTapped && crack->getBoundingBox().containsPoint(onBoard)) {
    play_effect("tap button.ogg");
    crack->setTag(kTapped);
    if (ground_nal_hand) ground_nal_hand->hide_hint();
    Director::getInstance()->pushScene(ground_water_pipe_puzzle::createScene());
    // Runs once the jigsaw has popped: this layer waits beneath it.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { jigsawDone(); }), nullptr));
  }
  // One touch cannot pass both tests, since the wheel gets kArmed only in jigsawDone. kTapped and
  // kArmed are both 10 but sit on different sprites.
  if (wheel->getTag() == kArmed && wheel->getBoundingBox().containsPoint(onBoard)) {
    const Design d;
    play_effect("tap button.ogg");
    wheel->setTag(kTurned);
    if (ground_nal_hand) {
      ground_nal_hand->hide_hint();
      ground_nal_hand->Particle(wheel->getPosition(), 0, false);
    }
    // Five half turns of 1.0 s each: 5 x 180 = 900 degrees, two and a half turns in 5.0 s.
    wheel->runAction(Repeat::create(RotateBy::create(1.0f, 180), 5));
    water->runAction(Sequence::create(
        DelayTime::create(1.0f),
        Spawn::create(ScaleTo::create(5.0f, 1.2f * d.fx, 0.6f * d.fy),
                      Repeat::create(SoundAction::create("warer_fill.ogg", 2.4f), 2), nullptr),
        nullptr));
    // The water reaches its height at 1.0 + 5.0 = 6.0 s, which leaves the full pond in view for
    // 2.0 s. A longer fill needs a longer wait here.
    scheduleOnce(&ground_garden_pond_nal::change_scene, 8.0f);
  }
  return true;
}

void ground_garden_pond_nal::onTouchesMoved(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void ground_garden_pond_nal::onTouchesEnded(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void ground_garden_pond_nal::jigsawDone() {
  crack->setVisible(false);
  if (ground_nal_hand) ground_nal_hand->Particle(crack->getPosition(), 0, false);
  // Ends the emission only; drops already in the air live out their time.
  drops->stopSystem();
  if (ground_nal_hand) ground_nal_hand->show_hint(Design().at(kWheelHint), "Animation_2", 0.4f, 0.1f);
  wheel->setTag(kArmed);
}

void ground_garden_pond_nal::change_scene(float) { Director::getInstance()->popScene(); }
