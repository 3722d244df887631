/*
 * Supplies a decore_item_popup with the tree's files, button places and hand-over globals and
 * builds the tree around it. init() adds the tree, its star overlays and the hidden decorations at
 * one shared point, registers each decoration under its category number, then lets decore add the
 * frame, panels, bursts and done button. From then on a touch-down goes straight to decore with
 * the overlay, and the named actions only forward to that object, which holds the choices.
 */
#include "christmas/garden/Christmas_TreePopupView.h"

#include "app/BridgeClass.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/director.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* stn_Christ_Trees = nullptr;

namespace {

using Popup = Christmas_TreePopupView;

// The tree, its stars and its decorations all stand on this one point, so the layers stay in
// register when the tree is moved by changing it.
const Vec2 kTreeAt(548, 444);
// The decorations are added ribbon, balls, star, extras.
const int kDecorationOrder[Popup::kCategories] = {1, 4, 2, 3};

decore_item_popup::Config treeConfig() {
  decore_item_popup::Config config;
  config.categories = Popup::kCategories;
  config.popupBack = "Chrm_TV_PopupBack.png";
  // A category's button shows the file that itemPattern names for its first picture: for category
  // 2 both give Chrm_TV_PnlItem2_1.png.
  config.buttonPattern = "Chrm_TV_PnlItem%d_1.png";
  const Vec2 buttons[Popup::kCategories + 1] = {{}, {293, 199}, {438, 199}, {601, 199}, {749, 199}};
  for (int c = 1; c <= Popup::kCategories; ++c) config.buttonAt[c] = buttons[c];
  config.itemPattern = "Chrm_TV_PnlItem%d_%d.png";
  config.partPattern = "Chrm_TV_Item%d_%d.png";
  // Listed by category number: 1 ribbon, 2 star, 3 extras, 4 balls. The balls come last here
  // although their picture is added second, since kDecorationOrder governs only the order of
  // adding.
  int* const globals[Popup::kCategories + 1] = {nullptr, &whichTreeDecoRibbon, &whichTreeDecoStar, &whichTreeDecoXtras,
                                                &whichTreeDecoBall};
  for (int c = 1; c <= Popup::kCategories; ++c) config.chosenGlobal[c] = globals[c];
  return config;
}

}  // namespace

Scene* Christmas_TreePopupView::createScene() { return scene_frame::create_scene<Christmas_TreePopupView>(); }

Christmas_TreePopupView::~Christmas_TreePopupView() { scene_frame::release_globals(this, stn_Christ_Trees); }

bool Christmas_TreePopupView::init() {
  if (!Layer::init()) return false;
  decore.setUp(treeConfig());
  isFullAdShouldShow = false;

  scene_frame::OverlayConfig overlay;  // the layout the garden left
  overlay.overlay_z = 110;
  scene_frame::attach_overlay(this, overlay, stn_Christ_Trees);

  decore.addBackdrop(this);
  tree = add_sprite(this, "Chrm_TV_Tree.png", kTreeAt, Placement().ownScale());
  for (int k = 1; k <= kStars; ++k)
    stars[k] = add_sprite(this, numbered("Chrm_TV_TreeStar%d.png", k), kTreeAt, Placement().ownScale());
  // c is the category, not the turn: the second pass has c = 4 and fills decorations[4] from
  // Chrm_TV_Item4_1.png. Using the turn as index would tie the balls' sprite to the star's
  // category.
  for (int c : kDecorationOrder) {
    decorations[c] = add_sprite(this, numbered("Chrm_TV_Item%d_1.png", c), kTreeAt, Placement().ownScale());
    decorations[c]->setVisible(false);
    decore.setPart(c, decorations[c]);
  }
  add_sprite(this, "Chrm_BD_BoardRed.png", Vec2(512, 430), Placement().ownScale());
  decore.addBoardFrame(this);
  createMainPanel();
  createItemPanel();
  decore.addBursts(this);
  decore.addDoneButton(this);

  scheduleOnce(&Christmas_TreePopupView::StartingEffect, 1.0f);
  scene_frame::start_frame(this);
  setScaleY(BridgeClass::scaleMyView());
  scene_frame::bind_touches(this);
  return true;
}

void Christmas_TreePopupView::onKeyReleased(KeyCode, Event*) {}
void Christmas_TreePopupView::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_TreePopupView::viewScale(float) { setScaleY(BridgeClass::scaleMyView()); }

void Christmas_TreePopupView::createMainPanel() { decore.createMainPanel(this); }
void Christmas_TreePopupView::createItemPanel() { decore.createItemPanel(this); }
void Christmas_TreePopupView::StartingEffect(float) { decore.StartingEffect(); }
void Christmas_TreePopupView::MainItemSelectAction() { decore.MainItemSelectAction(); }
void Christmas_TreePopupView::resetAllItem() { decore.resetAllItem(); }
void Christmas_TreePopupView::CloseButtonAction() { decore.CloseButtonAction(); }
void Christmas_TreePopupView::changeTextureItem() { decore.changeTextureItem(stn_Christ_Trees); }

// Returning true claims the touch, so its moves and release reach the two handlers below; those
// keep touch_point current and choose nothing.
bool Christmas_TreePopupView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  decore.touchBegan(touch_point, stn_Christ_Trees);
  return true;
}

void Christmas_TreePopupView::onTouchesMoved(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }
void Christmas_TreePopupView::onTouchesEnded(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }

void Christmas_TreePopupView::appriciation() { play_random_appriciation(); }
void Christmas_TreePopupView::wrong_appriciation() { play_random_wrong_appriciation_mp3(); }
void Christmas_TreePopupView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_TreePopupView::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_TreePopupView::Tap_Sound() { play_effect("tap button.mp3"); }
void Christmas_TreePopupView::menuCloseCallback() {}
void Christmas_TreePopupView::go_toMainView() { Director::getInstance()->popScene(); }
