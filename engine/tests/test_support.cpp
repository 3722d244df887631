/*
 * Gives each test a reset director and an emptied log capture, and drives frames by hand with a
 * fixed time step.
 */
#include "test_support.h"

#include <unistd.h>

#include <cmath>

#include "qb/log.h"

namespace qb::test {

std::filesystem::path freshTestFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  // current_test_info() is null outside a running test, so call this only from a test or its
  // fixture.
  const fs::path dir = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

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
  // Reset comes before the sink is removed, so lines logged during it are still captured.
  Director::reset();
  setLogSink(nullptr);
}

void EngineTest::tick(int n) {
  for (int i = 0; i < n; ++i) director()->mainLoop(kDt);
}

// Rounds to the nearest frame: 0.5 s gives 30 ticks, 0.008 s (0.48 of a frame) gives none.
void EngineTest::advance(double seconds) { tick(static_cast<int>(std::lround(seconds * 60.0))); }

}  // namespace qb::test
