// Shared fixture for engine tests: a fresh director with the null renderer, a running scene, and
// helpers to step frames of 1/60 s and to send touches and keys the way the host does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qb/director.h"
#include "qb/layer.h"
#include "qb/node.h"

namespace qb::test {

// A new, empty folder for the running test, named after the prefix, this process and the test:
// <temp>/<prefix>_<pid>_<test name> (whatever stood there is removed first).
std::filesystem::path freshTestFolder(const std::string& prefix);

class EngineTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;
  void SetUp() override;
  void TearDown() override;

  Director* director() { return Director::getInstance(); }
  // A scene run as the first scene (entered after the first tick).
  Scene* scene() { return scene_; }
  // Steps n frames of 1/60 s.
  void tick(int n = 1);
  // Steps frames until `seconds` of game time have passed (rounded to whole frames).
  void advance(double seconds);
  void touchDown(int id, Vec2 p) { director()->queueTouch(TouchPhase::Began, id, p); }
  void touchMove(int id, Vec2 p) { director()->queueTouch(TouchPhase::Moved, id, p); }
  void touchUp(int id, Vec2 p) { director()->queueTouch(TouchPhase::Ended, id, p); }
  void touchCancel(int id, Vec2 p) { director()->queueTouch(TouchPhase::Cancelled, id, p); }
  void tap(Vec2 p) {
    touchDown(0, p);
    touchUp(0, p);
    tick();
  }
  void backKey() { director()->queueKey(KeyCode::KEY_BACK, false); }

  Scene* scene_ = nullptr;
};

// Log lines captured while a test runs.
std::vector<std::string>& capturedLog();

}  // namespace qb::test
