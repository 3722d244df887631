// The window's pointers as touches (SdlTouches), fed SDL's events as its queue holds them: what the
// game and the trace receive when the window goes to the background with touches open, and of the
// events SDL sends afterwards for them. (A finger cannot be had under the window tests' X server.)
#include <SDL_events.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "qb/trace.h"
#include "sdl/sdl_touches.h"
#include "test_support.h"

using namespace qb;
using qb::test::EngineTest;

namespace {

SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class SdlTouchesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Trace::setSink([this](const std::string& line) { trace.push_back(line); });
    auto* l = EventListenerTouchAllAtOnce::create();
    auto note = [this](const char* phase) {
      return [this, phase](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) game.push_back(std::string(phase) + " " + std::to_string(t->getID()));
      };
    };
    l->onTouchesBegan = note("began");
    l->onTouchesMoved = note("moved");
    l->onTouchesEnded = note("ended");
    l->onTouchesCancelled = note("cancelled");
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene());
  }
  void TearDown() override {
    Trace::setSink(nullptr);
    EngineTest::TearDown();
  }
  // Runs a frame (the game takes the queued touches); the trace's lines since the last call.
  std::vector<std::string> traced() {
    tick();
    std::vector<std::string> lines;
    lines.swap(trace);
    return lines;
  }
  // The touches the game's listener saw since the last call.
  std::vector<std::string> seen() {
    std::vector<std::string> touches;
    touches.swap(game);
    return touches;
  }

  SdlTouches touches{1024, 768};
  std::vector<std::string> trace, game;
  using V = std::vector<std::string>;
};

TEST_F(SdlTouchesTest, GoingAwayCancelsEveryOpenTouchAtItsLastPoint) {
  touches.take(mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
  touches.take(mouse(SDL_MOUSEMOTION, 110, 100));
  touches.take(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  touches.take(finger(SDL_FINGERDOWN, 2, 0.25f, 0.75f));
  touches.take(finger(SDL_FINGERMOTION, 2, 0.3f, 0.75f));
  touches.take(finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f));
  touches.take(finger(SDL_FINGERUP, 3, 0.1f, 0.1f));
  traced();
  seen();

  touches.cancelAll();
  EXPECT_EQ(traced(), (V{"touch cancelled 0 110 668", "touch cancelled 101 512 384", "touch cancelled 102 307.2 192"}));
  EXPECT_EQ(seen(), (V{"cancelled 0", "cancelled 101", "cancelled 102"}));
  touches.cancelAll();
  EXPECT_EQ(traced(), V{});
}

// What SDL sends after the window comes back: the release it was told of (or the one it saw, of a
// button held all the while), the lift of a finger it still thought down, moves of either. None of
// them belongs to an open touch; the next press and the next finger down begin new ones.
TEST_F(SdlTouchesTest, TheCancelledTouchesLateEventsAreDroppedAndTheNextPressBegins) {
  touches.take(mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
  touches.take(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  touches.cancelAll();
  traced();
  seen();

  touches.take(mouse(SDL_MOUSEMOTION, 300, 300));
  touches.take(mouse(SDL_MOUSEBUTTONUP, 300, 300));
  touches.take(finger(SDL_FINGERMOTION, 1, 0.6f, 0.5f));
  touches.take(finger(SDL_FINGERUP, 1, 0.6f, 0.5f));
  EXPECT_EQ(traced(), V{});
  EXPECT_EQ(seen(), V{});

  touches.take(mouse(SDL_MOUSEBUTTONDOWN, 512, 384));
  touches.take(mouse(SDL_MOUSEBUTTONUP, 512, 384));
  touches.take(finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
  touches.take(finger(SDL_FINGERUP, 1, 0.25f, 0.25f));
  EXPECT_EQ(traced(), (V{"touch began 0 512 384", "touch ended 0 512 384", "touch began 101 256 576",
                         "touch ended 101 256 576"}));
  EXPECT_EQ(seen(), (V{"began 0", "ended 0", "began 101", "ended 101"}));
}

}  // namespace
