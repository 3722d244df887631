/*
 * Shows the title artwork while a fixed wait runs, then hands over to the title screen. The bar
 * measures time, not work done: its fill action and the one-shot timer that leaves the screen both
 * take kLoadSeconds, so they end together. The version globals are refreshed through BridgeClass
 * before the label text is built from them.
 */
#include "shell/loadingScreen.h"

#include <string>

#include "app/BridgeClass.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/progress_timer.h"
#include "qb/sprite.h"
#include "shell/main_screen.h"

using namespace qb;

namespace {

}  // namespace

Scene* loadingScreen::createScene() { return scene_frame::create_scene<loadingScreen>(); }

loadingScreen::~loadingScreen() = default;

bool loadingScreen::init() {
  if (!Layer::init()) return false;
  const Design g;

  background_ = add_sprite(this, "MainScreen_BG.png", Vec2(512, 384));
  title_ = add_sprite(this, "MainScreen_Title.png", Vec2(503, 620));
  loadingText_ = add_sprite(this, "loadingText.png", Vec2(491, 207));
  barFrame_ = add_sprite(this, "loadingProgressBar.png", Vec2(489, 164));

  // The bar grows from its left edge to the right over the load time.
  progressBar_ = ProgressTimer::create(Sprite::create("loadingPregress.png"));
  progressBar_->setType(ProgressTimer::Type::BAR);
  progressBar_->setMidpoint(Vec2(0, 0));
  // Only the width changes, so at 50 percent the left half of the picture shows at full height.
  progressBar_->setBarChangeRate(Vec2(1, 0));
  // The position below is the bar's bottom-left corner, not its centre.
  progressBar_->setAnchorPoint(Vec2(0, 0));
  progressBar_->setPosition(g.at(359, 157));
  progressBar_->setPercentage(0);
  addChild(progressBar_);
  progressBar_->runAction(ProgressTo::create(kLoadSeconds, 100));

  // A host without these methods leaves the globals as they were.
  BridgeClass::getCurrentVersionCode();
  BridgeClass::getVersionName();
  // Read once, after both bridge calls: name 1.2 and code 7 give "Version: 1.2(7)".
  const std::string text = "Version: " + versionName + "(" + std::to_string(versionCode) + ")";
  versionLabel_ = Label::createWithTTF(text, "cars.ttf", 40, Size::ZERO, HAlign::LEFT, VAlign::TOP);
  versionLabel_->setTextColor(Color4B(0, 0, 0, 255));
  versionLabel_->setPosition(g.at(489, 100));
  addChild(versionLabel_, 30);

  scheduleOnce(&loadingScreen::ReplaceToMainScreen, kLoadSeconds);
  return true;
}

void loadingScreen::ReplaceToMainScreen(float) {
  AudioEngine* audio = AudioEngine::getInstance();
  audio->playBackgroundMusic("MainBGMusic.mp3", true);
  // The same level that the title screen's sound switch restores.
  audio->setBackgroundMusicVolume(0.1f);
  Director::getInstance()->replaceScene(main_screen::createScene());
}
