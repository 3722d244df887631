// toliet_ladies_toilet: a popup of the toilets (being built).
#pragma once

#include "qb/layer.h"

class toliet_ladies_toilet : public qb::Layer {
 public:
  static qb::Scene* createScene();
  bool init() override;
  void KeyBackOn(float dt = 0);
  void viewScale(float dt = 0);
};
