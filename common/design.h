// The design grid: every position, size and scale is written for a 1024 x 768 landscape canvas and
// mapped to the window (W, H) at use: x = W / (W < H ? 768 : 1024) * X, y = H / (W > H ? 768 : 1024)
// * Y; a uniform scale u is the mean of the two factors. With the exact-fit design resolution the
// window is the design size, so both factors are 1.
#pragma once

#include "qb/director.h"
#include "qb/types.h"

struct Design {
  float fx = 1, fy = 1;
  qb::Size win;
  Design() {
    win = qb::Director::getInstance()->getWinSize();
    fx = win.width / (win.width < win.height ? 768.f : 1024.f);
    fy = win.height / (win.width > win.height ? 768.f : 1024.f);
  }
  float u() const { return (fx + fy) / 2; }
  qb::Vec2 at(float x, float y) const { return qb::Vec2(x * fx, y * fy); }
  qb::Vec2 at(qb::Vec2 p) const { return at(p.x, p.y); }
  qb::Vec2 centre() const { return qb::Vec2(win.width / 2, win.height / 2); }
};
