/*
 * Fills a decore_item_popup with the snowman's pictures, button places and hand-over globals, then
 * leaves nearly all behaviour to it. init() passes the config first, adds the snowman picture by
 * picture and registers those that belong to a category as that category's part. A touch-down is
 * converted to the layer's space and goes to the same object together with the overlay. The public
 * actions are thin forwards, so dressing behaviour changes in decore_item_popup, while places,
 * files and category numbers change in the tables here.
 */
#include "christmas/garden/Christmas_SnowManDecoreView.h"

#include "app/BridgeClass.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* stn_Christ_Snowman = nullptr;

namespace {

using Popup = Christmas_SnowManDecoreView;

struct PictureRow {
  const char* file;
  Vec2 at;
  bool hidden;
  int category;  // the category that dresses it (0: none)
};
// Row k becomes snowman[k], so the rows must keep the order of the Picture enum: row 2 is kScarf,
// dressed by category 6. The body and the face have category 0 and show from the start; every
// other row starts hidden and belongs to a category.
const PictureRow kPictureRows[Popup::kPictures] = {
    {"Chrm_SM_Use1_1.png", {532, 439}, true, 1},    {"Chrm_SnowManBody.png", {523, 402}, false, 0},
    {"Chrm_SM_Use6_1.png", {521, 392}, true, 6},    {"Chrm_SnowManFace.png", {522, 403}, false, 0},
    {"Chrm_SM_Use3_1.png", {523, 498}, true, 3},    {"Chrm_SM_Use2_1.png", {520, 551}, true, 2},
    {"Chrm_SM_Use4_1.png", {539, 474}, true, 4},    {"Chrm_SM_Use5_1.png", {526, 448}, true, 5},
};

decore_item_popup::Config snowmanConfig() {
  decore_item_popup::Config config;
  config.categories = Popup::kCategories;
  config.popupBack = "Chrm_SM_PopupBack.png";
  config.buttonPattern = "Chrm_SM_MPBtn%d.png";
  const Vec2 buttons[Popup::kCategories + 1] = {{}, {246, 200}, {353, 200}, {464, 200}, {576, 200}, {689, 200}, {802, 200}};
  for (int c = 1; c <= Popup::kCategories; ++c) config.buttonAt[c] = buttons[c];
  // The first number is the category and the second the picture, both counted from 1, as in
  // Chrm_SM_Use6_1.png, the scarf's first picture in the rows above.
  config.itemPattern = "Chrm_SM_MP%d_%d.png";
  config.partPattern = "Chrm_SM_Use%d_%d.png";
  config.fixedBurstsCategory = 1;  // the hands
  // The position in this list is the category number and must agree with the picture rows:
  // category 4 is the nose, so its choice belongs in whichSnowManNose.
  int* const globals[Popup::kCategories + 1] = {nullptr,          &whichSnowManHand, &whichSnowManHat, &whichSnowManEye,
                                                &whichSnowManNose, &whichSnowManLips, &whichSnowManWeijin};
  for (int c = 1; c <= Popup::kCategories; ++c) config.chosenGlobal[c] = globals[c];
  return config;
}

}  // namespace

Scene* Christmas_SnowManDecoreView::createScene() { return scene_frame::create_scene<Christmas_SnowManDecoreView>(); }

Christmas_SnowManDecoreView::~Christmas_SnowManDecoreView() { scene_frame::release_globals(this, stn_Christ_Snowman); }

bool Christmas_SnowManDecoreView::init() {
  if (!Layer::init()) return false;
  // The config goes in before any part, panel or button is handed to decore.
  decore.setUp(snowmanConfig());
  isFullAdShouldShow = false;

  scene_frame::OverlayConfig overlay;  // the layout the garden left
  overlay.overlay_z = 110;
  scene_frame::attach_overlay(this, overlay, stn_Christ_Snowman);

  decore.addBackdrop(this);
  add_sprite(this, "Chrm_BD_BoardRed.png", Vec2(512, 430), Placement().ownScale());
  for (int k = 0; k < kPictures; ++k) {
    const PictureRow& row = kPictureRows[k];
    snowman[k] = add_sprite(this, row.file, row.at);
    if (row.hidden) snowman[k]->setVisible(false);
    if (row.category) decore.setPart(row.category, snowman[k]);
  }
  decore.addBoardFrame(this);
  createMainPanel();
  createItemPanel();
  decore.addBursts(this);
  decore.addDoneButton(this);

  scheduleOnce(&Christmas_SnowManDecoreView::StartingEffect, 1.0f);
  scene_frame::start_frame(this);
  setScaleY(BridgeClass::scaleMyView());
  scene_frame::bind_touches(this);
  return true;
}

void Christmas_SnowManDecoreView::onKeyReleased(KeyCode, Event*) {}
void Christmas_SnowManDecoreView::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_SnowManDecoreView::viewScale(float) { setScaleY(BridgeClass::scaleMyView()); }

void Christmas_SnowManDecoreView::createMainPanel() { decore.createMainPanel(this); }
void Christmas_SnowManDecoreView::createItemPanel() { decore.createItemPanel(this); }
void Christmas_SnowManDecoreView::StartingEffect(float) { decore.StartingEffect(); }
void Christmas_SnowManDecoreView::MainItemSelectAction() { decore.MainItemSelectAction(); }
void Christmas_SnowManDecoreView::resetAllItem() { decore.resetAllItem(); }
void Christmas_SnowManDecoreView::CloseButtonAction() { decore.CloseButtonAction(); }
void Christmas_SnowManDecoreView::changeTextureItem() { decore.changeTextureItem(stn_Christ_Snowman); }

// Choices are made on touch-down; moves and releases only record the point. The layer is scaled in
// y, so the touch is converted to its space before it is compared with anything on it.
bool Christmas_SnowManDecoreView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  decore.touchBegan(touch_point, stn_Christ_Snowman);
  return true;
}

void Christmas_SnowManDecoreView::onTouchesMoved(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }
void Christmas_SnowManDecoreView::onTouchesEnded(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void Christmas_SnowManDecoreView::appriciation() { play_random_appriciation(); }
void Christmas_SnowManDecoreView::wrong_appriciation() { play_random_wrong_appriciation_mp3(); }
void Christmas_SnowManDecoreView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_SnowManDecoreView::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_SnowManDecoreView::Tap_Sound() { play_effect("tap button.mp3"); }
void Christmas_SnowManDecoreView::menuCloseCallback() {}
void Christmas_SnowManDecoreView::go_toMainView() { Director::getInstance()->popScene(); }
