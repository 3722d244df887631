#include "test_support.h"

#include <cmath>

#include "qb/log.h"

namespace qb::test {

std::vector<std::string>& capturedLog() {
  static std::vector<std::string> lines;
  return lines;
}

void EngineTest::SetUp() {
  Director::reset();
  resetLogOnce();
  capturedLog().clear();
  setLogSink([](const std::string& line) { capturedLog().push_back(line); });
  if (!director()->getRenderer()) director()->setRenderer(makeNullRenderer());
  scene_ = Scene::create();
  director()->runWithScene(scene_);
  tick();
}

void EngineTest::TearDown() {
  Director::reset();
  setLogSink(nullptr);
}

void EngineTest::tick(int n) {
  for (int i = 0; i < n; ++i) director()->mainLoop(kDt);
}

void EngineTest::advance(double seconds) { tick(static_cast<int>(std::lround(seconds * 60.0))); }

}  // namespace qb::test
