// Library_cleaning: school room 3, the library. For now the room is its scene, its set-up values
// (the overlay layout in `how_open` and the advertising flags the overlay reads) and a picture of
// the room; the room's play is not built yet. A failed set-up leaves the scene without the room
// layer.
#pragma once

#include "qb/layer.h"

class Hand_Indication;
class setting_panel;

class Library_cleaning : public qb::Layer {
 public:
  static qb::Scene* createScene();
  bool init() override;

 private:
  Hand_Indication* hand_ = nullptr;   // the room's tutorial hand
  setting_panel* setting_ = nullptr;  // the room's overlay
};
