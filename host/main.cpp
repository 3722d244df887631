// quillbrook: the program that stands in for the Android host. With --headless it runs the game at
// a fixed step against a script (see runner.h); otherwise it opens the game's window.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/random.h"
#include "runner.h"
#include "test_scene.h"

namespace {

struct Options {
  bool headless = false;
  std::string assets, writable, script, trace, shots;
  uint64_t seed = 1;
  bool seeded = false;
};

void usage() {
  std::fprintf(stderr,
               "usage: quillbrook [--headless] [--assets DIR] [--writable DIR] [--script FILE|-]\n"
               "                  [--trace FILE|-] [--shots DIR] [--seed N]\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--assets") {
      if (!value(o.assets)) return false;
    } else if (a == "--writable") {
      if (!value(o.writable)) return false;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--trace") {
      if (!value(o.trace)) return false;
    } else if (a == "--shots") {
      if (!value(o.shots)) return false;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      o.seed = std::strtoull(v.c_str(), nullptr, 10);
      o.seeded = true;
    } else {
      return false;
    }
  }
  return true;
}

int runHeadless(const Options& o) {
  using namespace qb;
  Director* d = Director::getInstance();
  d->setRenderer(makeNullRenderer());
  host::RunnerOptions ro;
  ro.tracePath = o.trace;
  ro.shotsDir = o.shots;
  host::Runner runner(ro);
  runner.onBackground = [d] {
    d->stopAnimation();
    d->pause();
  };
  runner.onForeground = [d] {
    d->startAnimation();
    d->resume();
  };
  d->runWithScene(host::createRunnerTestScene());
  runner.frames(1);
  if (o.script.empty()) return 0;
  if (o.script == "-") return runner.run(std::cin);
  std::ifstream in(o.script);
  if (!in) {
    std::fprintf(stderr, "cannot read script %s\n", o.script.c_str());
    return 2;
  }
  int rc = runner.run(in);
  Director::reset();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    usage();
    return 2;
  }
  qb::FileUtils::getInstance()->setAssetRoot(o.assets);
  if (!o.writable.empty()) qb::FileUtils::getInstance()->setWritablePath(o.writable);
  qb::Random::seed(o.seed);
  qb::Random::setClockOverride(o.seeded || o.headless);
  if (o.headless) return runHeadless(o);
  std::fprintf(stderr, "the window mode needs the SDL backend (not built yet); use --headless\n");
  return 2;
}
