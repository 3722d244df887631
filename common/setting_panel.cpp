#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"

#include <algorithm>
#include <vector>

#include "app/Promova.h"
#include "christmas/tree_making/TreeMakingSelection.h"
#include "common/design.h"
#include "common/globals.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "shell/Christmas_MapLevel.h"
#include "shell/Level_ComplatePopUp.h"
#include "shell/level_Screen.h"
#include "shell/rate_popup.h"

using namespace qb;

const Vec2 setting_panel::kParking(1e8f, 1e8f);

namespace {

void click() { play_effect("tap button.ogg"); }

void soundOn() {
  AudioEngine::getInstance()->setEffectsVolume(1.0f);
  AudioEngine::getInstance()->setBackgroundMusicVolume(0.1f);
}

void soundOff() {
  AudioEngine::getInstance()->setEffectsVolume(0.0f);
  AudioEngine::getInstance()->setBackgroundMusicVolume(0.0f);
}

// A scale-to-`factor`-and-back pulse of 0.2 s about the item's design scale.
FiniteTimeAction* pulse(float factor) {
  const Design d;
  return Sequence::create(ScaleTo::create(0.1, factor * d.fx, factor * d.fy), ScaleTo::create(0.1, d.fx, d.fy),
                          nullptr);
}

// Picture `file` for the sound item, cut to the item's present size.
void setSoundPicture(MenuItemImage* item, const char* file) {
  const Size size = item->getContentSize();
  item->setNormalImageFile(file, Rect(0, 0, size.width, size.height));
}

}  // namespace

setting_panel* setting_panel::create() { return createAndInit<setting_panel>(); }

setting_panel::setting_panel() = default;
setting_panel::~setting_panel() = default;

bool setting_panel::init() {
  if (!Layer::init()) return false;
  const Design d;
  const float u = d.u();
  TextureCache::getInstance()->removeUnusedTextures();
  isExitPopupVisible = false;

  // Corner layout; edge controls are moved outwards by i5Width (unscaled).
  const float w5 = float(i5Width);
  switch (how_open) {
    case 0:  // top-left row
      stop1 = Vec2(60 * d.fx - w5, 698 * d.fy);
      stop2 = Vec2(164 * d.fx - w5, 698 * d.fy);
      stop3 = Vec2(268 * d.fx - w5, 698 * d.fy);
      break;
    case 1:  // top-left column
      stop1 = Vec2(60 * d.fx - w5, 710 * d.fy);
      stop2 = Vec2(60 * d.fx - w5, 605 * d.fy);
      stop3 = Vec2(60 * d.fx - w5, 500 * d.fy);
      break;
    case 2:  // top-right column
      stop1 = Vec2(950 * d.fx + w5, 718 * d.fy);
      stop2 = Vec2(950 * d.fx + w5, 618 * d.fy);
      stop3 = Vec2(950 * d.fx + w5, 518 * d.fy);
      break;
    case 3:  // top-right row
      stop1 = Vec2(950 * d.fx + w5, 718 * d.fy);
      stop2 = Vec2(853 * d.fx + w5, 718 * d.fy);
      stop3 = Vec2(756 * d.fx + w5, 718 * d.fy);
      break;
    default:  // no layout: everything stays at the origin
      break;
  }

  gearItem = MenuItemImage::create("Btn_setting.png", "Btn_setting.png", [this](Ref*) { settingAction(); });
  gearItem->setScale(d.fx, d.fy);
  gearMenu = Menu::create(gearItem, nullptr);
  gearMenu->setPosition(stop1);
  addChild(gearMenu, 100);

  shareItem = MenuItemImage::create("Btn_sound_off.png", "Btn_sound_off.png", [this](Ref*) { shareAction(); });
  shareItem->setScale(0);
  shareMenu = Menu::create(shareItem, nullptr);
  shareMenu->setPosition(14526103, 14526103);
  addChild(shareMenu, 99);

  homeItem = MenuItemImage::create("Btn_Menu.png", "Btn_Menu.png", [this](Ref*) { levelAction(); });
  homeItem->setScale(d.fx, d.fy);
  homeMenu = Menu::create(homeItem, nullptr);
  homeMenu->setPosition(stop1);
  addChild(homeMenu, 98);

  // The sound switch starts from isMusic, and every new overlay applies it to the volumes.
  const char* soundFile = isMusic == 1 ? "Btn_sound_on.png" : "Btn_sound_off.png";
  if (isMusic == 1) {
    soundOn();
  } else {
    soundOff();
  }
  soundItem = MenuItemImage::create(soundFile, soundFile, [this](Ref*) { soundAction(); });
  soundItem->setScale(d.fx, d.fy);
  soundMenu = Menu::create(soundItem, nullptr);
  soundMenu->setPosition(stop1);
  addChild(soundMenu, 97);
  enableAllButton();

  // The promotion panel: parked, opened by nothing in the game.
  auto buttonClick = [this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); };
  promotionDim = ui::Button::create("black_image.png");
  promotionDim->setPosition(kParking);
  promotionDim->setZoomScale(0);
  promotionDim->setOpacity(0);
  addChild(promotionDim, 1000);
  promotionImage = ui::Button::create("Full_Ad_Baneer_1.png");
  promotionImage->setPosition(kParking);
  promotionImage->setScale(0);
  promotionImage->setZoomScale(0);
  promotionImage->addTouchEventListener(buttonClick);
  addChild(promotionImage, 1000);
  promotionClose = ui::Button::create("NT_MA_close.png");
  promotionClose->setPosition(d.at(1016, 750));
  promotionClose->setTag(kPromotionCloseTag);
  promotionClose->addTouchEventListener(buttonClick);
  promotionImage->addChild(promotionClose, 1000);

  scene_frame::bind_touches(this);

  // Confetti for the end of the level, in front of the level-complete popup.
  confetti = ParticleSystem::create("Fall_Particle.plist");
  confetti->setPosition(d.at(559, 780));
  confetti->setScale(u);
  confetti->stopSystem();
  addChild(confetti, 1000);

  // The exit popup grows from the window centre; its background button shields the room beneath.
  exitLayer = Layer::create();
  addChild(exitLayer, 1000);
  exitLayer->setScale(0);
  auto exitButton = [&](const char* file, float x, float y, int tag) {
    ui::Button* button = ui::Button::create(file);
    button->setPosition(d.at(x, y));
    button->setScale(d.fx, d.fy);
    button->setTag(tag);
    button->addTouchEventListener(buttonClick);
    exitLayer->addChild(button, 300);
    return button;
  };
  exitBackground = exitButton("Tv_PopupBG.png", 512, 384, kExitBackgroundTag);
  exitBackground->setScale(1.5f * d.fx, 1.5f * d.fy);
  yesButton = exitButton("UP_ExitYes.png", 812, 544, kYesTag);
  noButton = exitButton("UP_ExitNo.png", 812, 384, kNoTag);
  moreGamesButton = exitButton("UP_MoreGamesButon.png", 812, 224, kMoreGamesTag);
  moreGamesButton->setScale(0);
  moreGamesButton->setVisible(false);
  exitText = Sprite::create("Up_TextExitPopup.png");
  exitText->setPosition(d.at(512, 100));
  exitText->setScale(0.7f * u);
  exitLayer->addChild(exitText, 300);

  scheduleOnce(&setting_panel::KeyBackOn, 5.0f);
  if (isFullAdShouldShow) Promova::showInterstitialAds();
  return true;
}

// --- touches (kept, never read) ------------------------------------------------------------

bool setting_panel::onTouchesBegan(Touch* touch, Event*) {
  touchPoint = convertTouchToNodeSpace(touch);
  return true;
}

void setting_panel::onTouchesMoved(Touch* touch, Event*) { touchPoint = convertTouchToNodeSpace(touch); }

void setting_panel::onTouchesEnded(Touch* touch, Event*) { touchPoint = convertTouchToNodeSpace(touch); }

// --- gear menu ------------------------------------------------------------------------------

void setting_panel::settingAction() {
  // Busy while the gear pulses, waits out a fold, or after the exit popup closed.
  if (gearItem->getNumberOfRunningActions() > 0) return;
  click();
  gearMenu->setEnabled(false);
  if (open) {
    SettingOFF();
  } else {
    SettingON();
  }
}

void setting_panel::SettingON() {
  open = true;
  disbleAllButton();
  gearItem->stopAllActions();
  gearItem->runAction(pulse(1.1f));
  homeMenu->runAction(EaseBounceOut::create(MoveTo::create(0.5, stop2)));
  soundMenu->runAction(EaseBounceOut::create(MoveTo::create(0.5, stop3)));
  shareMenu->runAction(EaseBounceOut::create(MoveTo::create(0.5, stop4)));
  scheduleOnce(&setting_panel::enable_setting, 0.6f);
  scheduleOnce(&setting_panel::enableAllButton, 0.6f);
}

void setting_panel::SettingOFF() {
  open = false;
  gearItem->stopAllActions();
  // The 0.7 s wait keeps the gear busy until the buttons are home.
  gearItem->runAction(Sequence::create(RotateBy::create(0.7, 0), CallFunc::create([this] { disbleAllButton(); }),
                                       nullptr));
  disbleAllButton();
  gearItem->runAction(pulse(1.1f));
  homeMenu->runAction(EaseBackIn::create(MoveTo::create(0.5, stop1)));
  soundMenu->runAction(EaseBackIn::create(MoveTo::create(0.5, stop1)));
  shareMenu->runAction(EaseBackIn::create(MoveTo::create(0.5, stop1)));
  scheduleOnce(&setting_panel::enable_setting, 0.6f);
}

void setting_panel::enable_setting(float) { gearMenu->setEnabled(true); }

void setting_panel::enableAllButton(float) {
  soundMenu->setEnabled(true);
  shareMenu->setEnabled(true);
  homeMenu->setEnabled(true);
}

void setting_panel::disbleAllButton() {
  soundMenu->setEnabled(false);
  shareMenu->setEnabled(false);
  homeMenu->setEnabled(false);
}

void setting_panel::soundAction() {
  click();
  soundItem->runAction(pulse(0.9f));
  if (isMusic == 1) {
    setSoundPicture(soundItem, "Btn_sound_off.png");
    soundOff();
    isMusic = 0;
  } else if (isMusic == 0) {
    setSoundPicture(soundItem, "Btn_sound_on.png");
    soundOn();
    isMusic = 1;
  }
}

void setting_panel::change_sound_bnt() {
  if (isMusic == 1) {
    setSoundPicture(soundItem, "Btn_sound_on.png");
  } else if (isMusic == 0) {
    setSoundPicture(soundItem, "Btn_sound_off.png");
  }
}

void setting_panel::Show_Panal() {
  gearItem->setVisible(true);
  homeItem->setVisible(true);
  soundItem->setVisible(true);
  shareItem->setVisible(true);
}

void setting_panel::Hide_Panal() {
  gearItem->setVisible(false);
  homeItem->setVisible(false);
  soundItem->setVisible(false);
  shareItem->setVisible(false);
}

void setting_panel::Particle1(Vec2 pos, float delay, bool skip, int unused) {
  if (skip) return;
  lastBurst = ParticleSystem::create("toolComplete.plist");
  lastBurst->setScale(1.0f);
  lastBurst->setPosition(pos);
  lastBurst->stopSystem();
  addChild(lastBurst, 1);
  // The callback restarts whichever burst is the latest when it fires.
  runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, unused] {
                               (void)unused;
                               if (lastBurst) lastBurst->resetSystem();
                               play_effect("tool_particle.mp3");
                             }),
                             nullptr));
}

void setting_panel::shareAction() {}

void setting_panel::KeyBackOn(float) { setKeypadEnabled(true); }

// --- exit popup -----------------------------------------------------------------------------

void setting_panel::levelAction() {
  const Design d;
  AudioEngine::getInstance()->stopAllEffects();
  unscheduleAllCallbacks();  // a pending KeyBackOn too: the exit popup switches the keypad on
  disbleAllButton();
  click();
  homeItem->runAction(Sequence::create(ScaleTo::create(0.1, 0.9f * d.fx, 0.9f * d.fy),
                                       ScaleTo::create(0.1, d.fx, d.fy),
                                       CallFunc::create([this] { ShowExitPopup(); }), nullptr));
}

void setting_panel::ShowExitPopup() {
  isExitPopupVisible = true;
  exitOpen_ = true;
  Promova::hideBannerAds();
  Promova::showRectangleBanner(Promova::rectangleBannerPostion);
  exitLayer->stopAllActions();
  exitLayer->runAction(ScaleTo::create(0.2, 1.0f));
  setKeypadEnabled(true);
}

void setting_panel::HideExitPopup() {
  gearItem->runAction(DelayTime::create(2.5));
  isExitPopupVisible = false;
  exitOpen_ = false;
  enableAllButton();
  Promova::hideRectangleBanner();
  if (!isBannerHide) Promova::showBannerAdsBottom();
  exitLayer->stopAllActions();
  exitLayer->runAction(ScaleTo::create(0.2, 0.0f));
  setKeypadEnabled(true);
}

void setting_panel::onButtonClick(Ref* sender, ui::Widget::TouchEventType type) {
  if (type != ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<Node*>(sender);
  if (!node) return;
  lastTag = node->getTag();
  if (lastTag == kNoTag) {
    click();
    gearItem->runAction(DelayTime::create(2.5));
    HideExitPopup();
  } else if (lastTag == kYesTag) {
    click();
    Promova::hideRectangleBanner();
    Promova::showBannerAdsBottom();
    leaving_ = true;  // the popup stays open while the scene fades out
    replace_level();
    gearItem->runAction(DelayTime::create(2.5));
  } else if (lastTag >= 1 && lastTag <= 5) {
    // A pictured item of the promotion panel; the panel names no store page.
    if (promotionDim->getNumberOfRunningActions() > 0) return;
    click();
    promotionDim->runAction(DelayTime::create(1.0));
  } else if (lastTag == kPromotionCloseTag) {
    if (promotionDim->getNumberOfRunningActions() > 0) return;
    click();
    isPromotionOpen = false;
    promotionDim->runAction(DelayTime::create(0.5));
    promotionDim->setPosition(kParking);
    promotionImage->setPosition(kParking);
    if (!isBannerHide) {
      Promova::hideRectangleBanner();
      Promova::showBannerAdsBottom();
    }
  }
}

void setting_panel::replace_level() {
  Scene* next = nullptr;
  if (!isChristmasLevel) {
    next = level_Screen::createScene();
  } else if (isTreeMakingOpen) {
    next = TreeMakingSelection::createScene();
  } else {
    next = Christmas_MapLevel::createScene();
  }
  // Inside a popup the rooms beneath it go too, so the map is left alone on the stack: the pops
  // apply first, in the order asked, then the fade replaces the bottom scene.
  Director* director = Director::getInstance();
  for (size_t n = director->getSceneStack().size(); n > 1; --n) director->popScene();
  director->replaceScene(TransitionFade::create(1.0f, next));
}

namespace {

// The overlays under `node` in the order they are drawn (children by z, then by arrival; the
// negative ones before their parent).
void overlaysInDrawOrder(const Node* node, std::vector<const setting_panel*>& out) {
  std::vector<Node*> children(node->getChildren());
  std::stable_sort(children.begin(), children.end(),
                   [](const Node* a, const Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) overlaysInDrawOrder(children[i], out);
  if (auto* overlay = dynamic_cast<const setting_panel*>(node)) out.push_back(overlay);
  for (; i < children.size(); ++i) overlaysInDrawOrder(children[i], out);
}

}  // namespace

bool setting_panel::isTopmostOverlay() const {
  const Node* root = this;
  while (root->getParent()) root = root->getParent();
  std::vector<const setting_panel*> overlays;
  overlaysInDrawOrder(root, overlays);
  return overlays.empty() || overlays.back() == this;
}

void setting_panel::onKeyReleased(KeyCode key, Event*) {
  if (key != KeyCode::KEY_BACK) return;
  // A layer added over a scene with an overlay of its own (a chooser's board) covers the overlay
  // beneath: only the topmost one serves the key, so one press opens one exit popup.
  if (!isTopmostOverlay()) return;
  // The level-complete popup serves the key itself and leaves the scene.
  if (Level_ComplatePopUp::isOpen()) return;
  if (is_rate_open) {
    is_rate_open = false;
    if (r2 && r2->getParent()) r2->removeFromParent();
  } else if (isPromotionOpen) {
    isPromotionOpen = false;
    promotionDim->setPosition(kParking);
    promotionImage->setPosition(kParking);
  } else if (isExitPopupVisible) {
    HideExitPopup();
  } else {
    ShowExitPopup();  // without Home's click, pulse, unscheduling or disabled menus
  }
}

void setting_panel::onExit() {
  Layer::onExit();
  // A popup that closes itself while its exit popup is open must not leave the room beneath with
  // the rectangle banner up and the flag set. Yes keeps both for the next scene's overlay.
  if (exitOpen_ && !leaving_) {
    exitOpen_ = false;
    isExitPopupVisible = false;
    Promova::hideRectangleBanner();
    if (!isBannerHide) Promova::showBannerAdsBottom();
  }
}

// --- end of a level -------------------------------------------------------------------------

void setting_panel::levelComplete_Setting() {
  confetti->resetSystem();
  if (auto* popup = createAndInit<Level_ComplatePopUp>()) addChild(popup, 200);
}

void setting_panel::rate_open() {
  rate_popup* popup = createAndInit<rate_popup>();
  if (!popup) return;
  r2 = popup;
  addChild(popup, 100);
  is_rate_open = true;
  popup->setPosition(0, 0);
  if (popup->panel()) popup->panel()->setScale(1.0f);
  popup->runAction(EaseBackOut::create(ScaleTo::create(0.5, 1.0f)));
}
