// More_Game: the other-apps panel the title screen keeps (in MoreApp_Call). This is the panel's
// shell only: a layer whose content waits below the screen (y -1200), so it shows nothing and
// takes no taps. Building it marks the promotion as closed.
#pragma once

#include "qb/layer.h"

class More_Game : public qb::Layer {
 public:
  static qb::Scene* createScene();
  ~More_Game() override;
  bool init() override;

  qb::Layer* content() const { return content_; }

 private:
  qb::Layer* content_ = nullptr;  // moved to (0, 0) to open, (0, -1200) to close
};
