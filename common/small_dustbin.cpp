/*
 * Hangs a front picture and a counter on the caller's bin and returns both for later updates;
 * `bin` must not be null.
 */
#include "common/small_dustbin.h"

#include "qb/label.h"
#include "qb/sprite.h"

using namespace qb;

namespace small_dustbin {

Dressed dress(Sprite* bin, const std::string& count, bool tintedCounter) {
  Dressed out;
  out.front = Sprite::create("JX_binFront.png");
  out.front->setPosition(63, 134);
  bin->addChild(out.front, -1);
  out.counter = Label::createWithTTF(count, "cars.ttf", 40);
  if (tintedCounter)
    out.counter->setColor(Color3B::BLACK);
  else
    out.counter->setTextColor(Color4B::BLACK);
  const Size size = bin->getContentSize();
  // Child positions count from the bin's lower-left corner: a 100 by 120 bin puts the counter at
  // (50, 40).
  out.counter->setPosition(size.width / 2, size.height / 2 - 20);
  bin->addChild(out.counter, 30);
  return out;
}

}  // namespace small_dustbin
