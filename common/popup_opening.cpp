/*
 * Builds a popup's backdrop and an empty panel layer, starts the panel growing and returns the
 * pieces, so the caller can fill the panel while it is still small.
 */
#include "common/popup_opening.h"

#include "common/SoundAction.h"
#include "common/design.h"
#include "qb/actions.h"
#include "qb/layer.h"
#include "qb/sprite.h"

using namespace qb;

popup_opening::Opened popup_opening::open(Node* popup, const Config& config) {
  const Design d;
  const auto place = [&](Vec2 p) { return config.design_points ? d.at(p) : p; };
  Opened opened;
  // With an empty name opened.background stays null, so a caller must test it before use.
  if (!config.background.empty()) {
    opened.background = Sprite::create(config.background);
    opened.background->setPosition(place(config.backgroundAt));
    popup->addChild(opened.background, 0);
  }
  opened.dim = Sprite::create(config.dim);
  opened.dim->setPosition(place(config.dimAt));
  popup->addChild(opened.dim, 0);

  opened.panel = Layer::create();
  opened.panel->setScale(0);
  opened.panel->setPosition(d.at(config.panelAt));
  popup->addChild(opened.panel, 0);
  // Growth and sound run side by side, and the spawn lasts as long as the longer one: 1 s with the
  // default 1.0 and 0.5.
  opened.panel->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(config.growTime, 1.0f)),
                                        SoundAction::create(config.sound, config.soundTime), nullptr));
  return opened;
}
