/*
 * Builds the scene where the bus is dressed and turns touches into new pictures on it. init() adds
 * the sprites back to front, sets up the shared decoration panel and then brings in its
 * categories. Each touch is offered to the panel as a category tap, an option tap and a close tap
 * in turn. An option number that comes back goes to changeTextureItem(), which finds the sprite
 * through the panel's current category, and then to decoreComplete(), which shows the done button
 * when the panel reports that it has finished.
 */
#include "christmas/bus/Chrm_BusDecoration.h"

#include <climits>

#include "app/BridgeClass.h"
#include "app/Promova.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* Chrm_BusDecoration_Setting = nullptr;

Scene* Chrm_BusDecoration::createScene() { return scene_frame::create_scene<Chrm_BusDecoration>(); }

Chrm_BusDecoration::~Chrm_BusDecoration() { scene_frame::release_globals(this, Chrm_BusDecoration_Setting); }

bool Chrm_BusDecoration::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.overlay_z = 1000;
  scene_frame::attach_overlay(this, overlay, Chrm_BusDecoration_Setting);
  Promova::hideBannerAds();
  isBannerHide = true;

  background = add_sprite(this, "Chrm_BV_Background.png", d.centre(), Placement().windowPoint());
  snow = ParticleSystem::create("partSnowBusback.plist");
  snow->setPosition(d.win.width / 2, d.win.height + 10);
  snow->setPositionType(ParticleSystem::PositionType::Grouped);
  addChild(snow, 0);
  bus_shadow = add_sprite(this, "Chrm_BV_BusShadow.png", Vec2(502, 184), Placement().ownScale());
  bus_part = add_sprite(this, "Chrm_BV_BusTap2.png", Vec2(347, 484), Placement().ownScale());
  // The part is placed by a point on its right edge, 0.3 of its height up, so it extends to the
  // left of x = 347.
  bus_part->setAnchorPoint(Vec2(1.0f, 0.3f));
  tyre = add_sprite(this, "Chrm_BV_TypePuncher.png", Vec2(610, 259), Placement().ownScale());
  bus_body = add_sprite(this, "Chrm_BV_UseBus0.png", Vec2(538, 410), Placement().ownScale());
  decoration_1 = add_sprite(this, "Chrm_BDV_Use1_1.png", Vec2(590, 508), Placement().ownScale());
  decoration_1->setVisible(false);
  decoration_2 = add_sprite(this, "Chrm_BDV_Use2_1.png", Vec2(369, 329), Placement().ownScale());
  decoration_2->setVisible(false);

  done_button = Sprite::create("setting_done.png");
  done_button->setScale(d.u());
  done_button->setPosition(750 * d.fx + float(i5Width) / 2, 710 * d.fy);
  addChild(done_button, 10);
  done_button->setVisible(false);

  // The panel has to be configured before Main_panel_entry() asks it for the categories, so these
  // two calls keep this order.
  initiateDecoration();
  Main_panel_entry(0);
  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

void Chrm_BusDecoration::initiateDecoration() {
  const Design d;
  decoration_panel::Config c;
  c.categories = kCategories;
  c.options = kOptions;
  c.panelZ = 20;
  c.away = Vec2(d.win.width, 0);
  c.shift = Vec2(float(i5Width), 0);
  c.categoryBack = "Chrm_BDV_Panel.png";
  c.categoryBackAt = Vec2(933, 384);
  // A category button shows the first option of its category: button 2 uses Chrm_BDV_Item2_1.png.
  c.categoryPicture = "Chrm_BDV_Item%d_1.png";
  c.categoryAt = {Vec2(944, 590), Vec2(944, 400), Vec2(944, 200)};
  c.optionBack = "Chrm_BDV_Panel.png";
  c.optionBackAt = Vec2(923, 384);
  c.optionPicture = "Chrm_BDV_Item%d_%d.png";
  c.firstOptionsCategory = 3;
  // The options stand 140 apart in one column: y = 140, 280, 420, 560 and 700.
  for (int n = 1; n <= kOptions; ++n) c.optionAt.push_back(Vec2(923, 140.f * float(n)));
  c.closePicture = "Christmas_SDV_Close.png";
  c.closeAt = Vec2(808, 727);
  c.clickSound = "general_click.mp3";
  c.guardSeconds = 3.0f;
  c.closeUsesGuard = false;
  c.pulseHalf = 0.5f;
  panel.setUp(c, this, background);
}

void Chrm_BusDecoration::Main_panel_entry(float delay) { panel.bringCategories(delay); }

void Chrm_BusDecoration::Main_panel_exit(float delay) { panel.bringOptions(delay); }

void Chrm_BusDecoration::onKeyReleased(KeyCode, Event*) {}

void Chrm_BusDecoration::KeyBackOn(float) { setKeypadEnabled(true); }

void Chrm_BusDecoration::viewScale(float) {}

bool Chrm_BusDecoration::onTouchesBegan(Touch* touch, Event*) {
  const Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
  // The panel is given the GL point, while the done button is a child of this layer and is tested
  // in layer space, so both points are kept.
  touch_point = convertToNodeSpace(gl);
  panel.tapCategory(gl);
  if (int n = panel.tapOption(gl)) {
    if (++praise_counter == 4) {
      praise_counter = 0;
      BridgeClass::Appriciation();
    }
    // The picture changes before completion is checked, so the last choice is already on the bus
    // when the done button appears.
    changeTextureItem(n);
    decoreComplete();
  }
  panel.tapClose(gl);
  // The button has its place from init() on and a bounding box ignores visibility, so the visible
  // test keeps a touch there from ending the stage early.
  if (done_button->isVisible() && done_button->getOpacity() == 255 &&
      done_button->getBoundingBox().containsPoint(touch_point)) {
    if (Chrm_BusDecoration_Setting) Chrm_BusDecoration_Setting->levelComplete_Setting();
    play_effect("general_click.mp3");
    done_button->stopAllActions();
    done_button->setOpacity(kDoneTapped);
  }
  return true;
}

void Chrm_BusDecoration::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
}

void Chrm_BusDecoration::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
}

void Chrm_BusDecoration::changeTextureItem(int option) {
  Sprite* target = nullptr;
  std::string picture;
  switch (panel.current()) {
    case 1:
      target = decoration_1;
      picture = numbered("Chrm_BDV_Use1_%d.png", option);
      break;
    case 2:
      target = decoration_2;
      picture = numbered("Chrm_BDV_Use2_%d.png", option);
      break;
    case 3:
      target = bus_body;
      picture = numbered("Chrm_BV_UseBus%d.png", option);
      break;
    default:
      return;
  }
  if (Chrm_BusDecoration_Setting) Chrm_BusDecoration_Setting->Particle1(target->getPosition(), 0.2f, false, 0);
  // This matters for the two decorations; the bus body has been visible from the start.
  target->setVisible(true);
  target->setTexture(picture);
}

void Chrm_BusDecoration::decoreComplete() {
  if (!panel.finish()) return;
  const Design d;
  done_button->setVisible(true);
  done_button->setOpacity(255);
  // A counted Repeat of UINT_MAX rounds has a definite length, so it can stand as the last step of
  // the sequence.
  done_button->runAction(
      Sequence::create(DelayTime::create(2.0f), Repeat::create(pop_scaling(d.fx, d.fy), UINT_MAX), nullptr));
}
