// The screwdriver's turn: two frames a tenth of a second each, seven times.
#include <cmath>
#include <string>
#include <vector>

#include "common/screw_driver_animation.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/audio.h"
#include "qb/layer.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

using ScrewdriverTurnTest = MechanismTest;

TEST_F(ScrewdriverTurnTest, TwoFramesATenthEachSevenTimes) {
  Animate* turn = screwdriver::turn("screw_driver_1.png", "screw_driver_2.png");
  ASSERT_NE(turn, nullptr);
  EXPECT_NEAR(turn->getDuration(), 1.4, 1e-6);
  EXPECT_EQ(turn->getAnimation()->getFrames(), (std::vector<std::string>{"screw_driver_1.png", "screw_driver_2.png"}));
  EXPECT_EQ(turn->getAnimation()->getLoops(), 7u);

  Sprite* driver = add("screw_driver_1.png", Vec2(100, 100));
  screwdriver::run(driver, "screw_driver_1.png", "screw_driver_2.png");
  // Sampled in the middle of each tenth: the pictures alternate for fourteen tenths.
  std::string seen;
  for (int tenth = 0; tenth < 14; ++tenth) {
    tick(3);
    seen += textureName(driver) == "screw_driver_1.png" ? '1' : textureName(driver) == "screw_driver_2.png" ? '2' : '?';
    tick(3);
  }
  EXPECT_EQ(seen, "12121212121212");
  tick(2);
  EXPECT_EQ(driver->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(textureName(driver), "screw_driver_2.png");  // the last picture stays
  screwdriver::run(nullptr, "a.png", "b.png");           // nothing to turn: nothing happens
}

}  // namespace
