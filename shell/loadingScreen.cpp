#include "shell/loadingScreen.h"

#include <new>
#include <string>

#include "app/BridgeClass.h"
#include "common/globals.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/progress_timer.h"
#include "qb/sprite.h"
#include "shell/main_screen.h"

using namespace qb;

namespace {

// The design grid: positions are written for 1024 x 768 and mapped to the window.
struct Grid {
  float fx = 1, fy = 1;
  Vec2 at(float x, float y) const { return Vec2(fx * x, fy * y); }
};

Grid designGrid() {
  Size w = Director::getInstance()->getWinSize();
  Grid g;
  g.fx = w.width / (w.width < w.height ? 768.0f : 1024.0f);
  g.fy = w.height / (w.width > w.height ? 768.0f : 1024.0f);
  return g;
}

Sprite* addStretched(Node* parent, const char* file, Vec2 pos, const Grid& g) {
  Sprite* s = Sprite::create(file);
  s->setScale(g.fx, g.fy);
  s->setPosition(pos);
  parent->addChild(s);
  return s;
}

}  // namespace

Scene* loadingScreen::createScene() {
  Scene* scene = Scene::create();
  loadingScreen* layer = new (std::nothrow) loadingScreen();
  if (layer && layer->init()) {
    layer->autorelease();
    scene->addChild(layer);
  } else {
    delete layer;
  }
  return scene;
}

loadingScreen::~loadingScreen() = default;

bool loadingScreen::init() {
  if (!Layer::init()) return false;
  const Grid g = designGrid();

  background_ = addStretched(this, "MainScreen_BG.png", g.at(512, 384), g);
  title_ = addStretched(this, "MainScreen_Title.png", g.at(503, 620), g);
  loadingText_ = addStretched(this, "loadingText.png", g.at(491, 207), g);
  barFrame_ = addStretched(this, "loadingProgressBar.png", g.at(489, 164), g);

  // The bar grows from its left edge to the right over the load time.
  progressBar_ = ProgressTimer::create(Sprite::create("loadingPregress.png"));
  progressBar_->setType(ProgressTimer::Type::BAR);
  progressBar_->setMidpoint(Vec2(0, 0));
  progressBar_->setBarChangeRate(Vec2(1, 0));
  progressBar_->setAnchorPoint(Vec2(0, 0));
  progressBar_->setPosition(g.at(359, 157));
  progressBar_->setPercentage(0);
  addChild(progressBar_);
  progressBar_->runAction(ProgressTo::create(kLoadSeconds, 100));

  // A host without these methods leaves the globals as they were.
  BridgeClass::getCurrentVersionCode();
  BridgeClass::getVersionName();
  const std::string text = "Version: " + versionName + "(" + std::to_string(versionCode) + ")";
  versionLabel_ = Label::createWithTTF(text, "cars.ttf", 40, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
  versionLabel_->setTextColor(Color4B(0, 0, 0, 255));
  versionLabel_->setPosition(g.at(489, 100));
  addChild(versionLabel_, 30);

  scheduleOnce(&loadingScreen::ReplaceToMainScreen, kLoadSeconds);
  return true;
}

void loadingScreen::ReplaceToMainScreen(float) {
  AudioEngine* audio = AudioEngine::getInstance();
  audio->playBackgroundMusic("MainBGMusic.mp3", true);
  audio->setBackgroundMusicVolume(0.1f);
  Director::getInstance()->replaceScene(main_screen::createScene());
}
