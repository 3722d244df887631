// rate_popup: the rating popup. The title screen makes one (kept in r1) and parks it at scale 0;
// nothing opens it. This is the popup's frame only: a panel layer that scales in over 1.0 s with
// "Panel Entry.ogg" when the popup is built, and close_popup(), which scales the panel out over
// 0.5 s with the same sound and clears is_rate_open. The popup stays in its parent after closing.
#pragma once

#include "qb/layer.h"

class rate_popup : public qb::Layer {
 public:
  static qb::Scene* createScene();
  ~rate_popup() override;
  bool init() override;

  void close_popup();

  qb::Layer* panel() const { return panel_; }

 private:
  qb::Layer* panel_ = nullptr;  // holds the popup's content; scales in and out
};
