/*
 * Builds the tidied classroom and lets the player change four decorations in it through two panels
 * at the bottom. init creates the room, fills a decoration_panel configuration and hands it to
 * panel_, which from then on judges the taps and knows the current category. When a touch down
 * yields an option, the decoration of that category changes its texture in place, with praise and
 * a sparkle, and Level_complete asks the panel whether the stage is finished. If it is, the
 * overlay shows the completion.
 */
#include "christmas/classroom/Christmas_BedroomCleanDecoreView.h"

#include "app/BridgeClass.h"
#include "app/Promova.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* stn_Christ_Decoration = nullptr;

namespace {

using Stage = Christmas_BedroomCleanDecoreView;

// Entry 0 is blank in all three tables, so the numbers used in the picture names index the points
// directly.
const Vec2 kBenchObjects[7] = {{}, {256, 320}, {442, 336}, {503, 408}, {593, 262}, {592, 412}, {189, 360}};
const Vec2 kToyPlaces[Stage::kToys + 1] = {{},         {434, 416}, {262, 565}, {283, 480}, {219, 485},
                                            {313, 564}, {219, 570}, {343, 484}, {369, 564}};
const Vec2 kDecorations[Stage::kCategories + 1] = {{}, {985, 605}, {523, 756}, {532, 712}, {776, 461}};

}  // namespace

// Gives the zero point for a k outside the categories, the blank entry 0 included.
Vec2 Christmas_BedroomCleanDecoreView::decorationPoint(int k) {
  return k >= 1 && k <= kCategories ? kDecorations[k] : Vec2();
}

Scene* Christmas_BedroomCleanDecoreView::createScene() {
  return scene_frame::create_scene<Christmas_BedroomCleanDecoreView>();
}

Christmas_BedroomCleanDecoreView::~Christmas_BedroomCleanDecoreView() {
  scene_frame::release_globals(this, stn_Christ_Decoration);
}

bool Christmas_BedroomCleanDecoreView::init() {
  if (!Layer::init()) return false;
  isFullAdShouldShow = false;
  // The overlay takes the layout in force (the classroom's top-right column).
  scene_frame::OverlayConfig overlay;
  overlay.overlay_z = 110;
  scene_frame::attach_overlay(this, overlay, stn_Christ_Decoration);

  // The tidied classroom.
  add_sprite(this, "Chrm_CR_FloorItem1.png", Vec2(512, 384));
  // Kept in a member because panel_.setUp takes it further down.
  back_wall_ = add_sprite(this, "Chrm_CR_BGItem1.png", Vec2(512, 565));
  add_sprite(this, "Chrm_BackItems.png", Vec2(512, 384));
  add_sprite(this, "Chrm_RM_Table.png", Vec2(541, 356));
  add_sprite(this, "Chrm_CR_DoneKabat.png", Vec2(26, 461));
  add_sprite(this, "Chrm_RM_BenchsBack.png", Vec2(512, 185))->setAnchorPoint(Vec2(0.5f, 0));
  add_sprite(this, "Chrm_RM_Benchs.png", Vec2(517, 84))->setAnchorPoint(Vec2(0.5f, 0));
  add_sprite(this, "Chrm_RM_Board.png", Vec2(608, 566));
  add_sprite(this, "Chrm_RM_BFrameUp.png", Vec2(608, 566));
  add_sprite(this, "Chrm_CR_BoardAfter.png", Vec2(284, 650));
  for (int n = 1; n <= 6; ++n) add_sprite(this, numbered("Chrm_CRObject%d.png", n), kBenchObjects[n]);
  for (int n = 1; n <= kToys; ++n) toys_[n] = add_sprite(this, numbered("Chrm_CR_Toy%d.png", n), kToyPlaces[n]);
  toys_[2]->setRotation(-90);
  toys_[4]->setRotation(-90);
  toys_[5]->setRotation(90);
  toys_[8]->setRotation(80);
  toys_[7]->setScale(0.6f);

  // The decoration pictures, the fourth first, each at option 1 (not design-scaled).
  for (int k = kCategories; k >= 1; --k) {
    // The third decoration lies at z 1, above the others at 0. These sprites stay in place during
    // the stage; a choice swaps only their texture.
    decorations_[k] = add_sprite(this, numbered("Christmas_CR_UseItem%d_1.png", k), kDecorations[k],
                                 Placement().atZ(k == 3 ? 1 : 0).ownScale());
  }

  // The two panels at the bottom, both out of view below it.
  decoration_panel::Config panel;
  panel.categories = kCategories;
  panel.options = kOptions;
  panel.panelZ = 0;
  panel.away = Vec2(0, -200);
  panel.categoryBack = "Christmas_CR_DecorationPnl.png";
  panel.categoryBackAt = Vec2(512, 60);
  // One number is filled in here and two for the options: category 2 shows
  // Christmas_CR_Item2_1.png, the same picture as its option 1.
  panel.categoryPicture = "Christmas_CR_Item%d_1.png";
  // Pushed in category order, 200 apart: x = 170, 370, 570 and 770.
  for (int k = 1; k <= kCategories; ++k) panel.categoryAt.push_back(Vec2(170 + 200 * float(k - 1), 56));
  panel.optionBack = "Christmas_BDV_MainPanel.png";
  panel.optionBackAt = Vec2(480, 63);
  panel.optionBackScaleX = 0.8f;
  panel.optionPicture = "Christmas_CR_Item%d_%d.png";
  // One point for each option, 160 apart from x = 160, so option 3 is at 480.
  for (int j = 1; j <= kOptions; ++j) panel.optionAt.push_back(Vec2(160 + 160 * float(j - 1), 55));
  panel.closeAt = Vec2(895, 128);
  panel.clickSound = "tap button.mp3";
  panel.guardSeconds = 2.0f;
  panel.closeUsesGuard = true;
  panel.pulseHalf = 0.3f;
  panel.firstChoice = 1;
  // The configuration has to be complete by now, and Main_panel_entry has to come later, as it
  // moves the panel that is set up here.
  panel_.setUp(panel, this, back_wall_);

  sparkle_ = add_step_sparkle(this, 0);

  Main_panel_entry(0);

  scheduleOnce(&Christmas_BedroomCleanDecoreView::KeyBackOn, scene_frame::kKeypadDelay);
  scene_frame::start_view(this);
  // The same scale that viewScale sets. It is assigned, not multiplied, so setting it again does
  // not add up.
  setScaleY(BridgeClass::scaleMyView());

  Promova::hideBannerAds();
  isBannerHide = true;
  scene_frame::squeeze(this);
  scene_frame::bind_touches(this);
  return true;
}

void Christmas_BedroomCleanDecoreView::onKeyReleased(KeyCode, Event*) {}

// --- touches ----------------------------------------------------------------------------------

bool Christmas_BedroomCleanDecoreView::onTouchesBegan(Touch* touch, Event*) {
  // Each panel tests the touch in its own space.
  const Vec2 world = touch->getLocation();
  touch_point = convertToNodeSpace(world);
  // All three panel tests see each touch, in this order; a hit in one does not stop the next.
  panel_.tapCategory(world);
  // Zero means that no option was hit. Otherwise current() names the category it belongs to:
  // category 2 with option 3 loads Christmas_CR_UseItem2_3.png.
  if (const int option = panel_.tapOption(world)) {
    const int k = panel_.current();
    // Without a sprite the new picture, praise and sparkle are skipped, but the choice still goes
    // on to Level_complete.
    if (Sprite* picture = decoration(k)) {
      picture->setTexture(numbered("Christmas_CR_UseItem%d_%d.png", k, option));
      appriciation();
      burst_step_sparkle(sparkle_, picture->getPosition());
    }
    Level_complete();
  }
  panel_.tapClose(world);
  return true;
}

// Nothing is dragged in this stage: choices fall at touch down, so moves and releases only keep
// touch_point current.
void Christmas_BedroomCleanDecoreView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
}

void Christmas_BedroomCleanDecoreView::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertToNodeSpace(touch->getLocation());
}

// --- panels and completion ----------------------------------------------------------------------

void Christmas_BedroomCleanDecoreView::Main_panel_entry(float delay) { panel_.bringCategories(delay); }

// Unlike what its name suggests, this brings the option panel, as the counterpart of
// Main_panel_entry, which brings the categories.
void Christmas_BedroomCleanDecoreView::Main_panel_exit(float delay) { panel_.bringOptions(delay); }

// Runs after each chosen option. finish() stands first in the test, so the panel is asked even
// when there is no overlay to show the result.
void Christmas_BedroomCleanDecoreView::Level_complete() {
  // The stars and their clip come with the panel's finish, once.
  if (panel_.finish() && stn_Christ_Decoration) stn_Christ_Decoration->levelComplete_Setting();
}

void Christmas_BedroomCleanDecoreView::appriciation() { BridgeClass::Appriciation(); }

// --- the common scene members -------------------------------------------------------------------

void Christmas_BedroomCleanDecoreView::viewScale(float) { setScaleY(BridgeClass::scaleMyView()); }

// Scheduled by init after kKeypadDelay. onKeyReleased is empty, so a released key still has no
// effect in this class.
void Christmas_BedroomCleanDecoreView::KeyBackOn(float) { setKeypadEnabled(true); }
