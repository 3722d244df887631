// loadingScreen: the title artwork with a loading bar that fills from its left edge in 7 s and the
// host app's version ("Version: NAME(CODE)"; "Version: (0)" on a host that gives none). After
// 7 s it starts the background music at volume 0.1 (whatever the sound switch says) and replaces
// itself with the title screen at once, without a fade. It takes no touches and no keys.
#pragma once

#include "qb/fwd.h"
#include "qb/layer.h"

class loadingScreen : public qb::Layer {
 public:
  static constexpr float kLoadSeconds = 7.0f;

  static qb::Scene* createScene();
  ~loadingScreen() override;
  bool init() override;

  // The end of the screen: music on, then the title screen.
  void ReplaceToMainScreen(float dt = 0);

  // Read by tests.
  qb::Sprite* background() const { return background_; }
  qb::Sprite* barFrame() const { return barFrame_; }
  qb::Sprite* loadingText() const { return loadingText_; }
  qb::Sprite* title() const { return title_; }
  qb::ProgressTimer* progressBar() const { return progressBar_; }
  qb::Label* versionLabel() const { return versionLabel_; }

 private:
  qb::Sprite* background_ = nullptr;
  qb::Sprite* barFrame_ = nullptr;
  qb::Sprite* loadingText_ = nullptr;
  qb::Sprite* title_ = nullptr;
  qb::ProgressTimer* progressBar_ = nullptr;
  qb::Label* versionLabel_ = nullptr;
};
