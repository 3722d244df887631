// quillbrook: the program that stands in for the Android host. With --headless it runs the game at
// a fixed step against a script (see runner.h); otherwise it opens the game's window.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "egl/egl_context.h"
#include "qb/application.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/random.h"
#include "qb/trace.h"
#include "monkey.h"
#ifdef QB_HAS_GAME
#include "overlay_test_scene.h"
#endif
#include "qb/inspect.h"
#include "frame_times.h"
#include "runner.h"
#include "qb/audio.h"
#include "sdl/audio_sdl.h"
#include "sdl/headless_stage.h"
#include "sdl/sdl_window.h"
#include "stand_ins.h"
#include "test_scene.h"

#ifdef QB_HAS_GAME
// The game library's native start-up entry: it creates the application delegate.
extern "C" void quillbrook_main();
// Makes the game's shell globals readable by the runner's `expect global`.
void registerShellGlobals();
// Registers every scene class of the game by name (generated at build time).
void registerSceneCatalog();
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <dirent.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The names of the process's threads other than the calling one.
std::vector<std::string> otherThreads() {
  std::vector<std::string> names;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return names;
  const std::string self = std::to_string(gettid());
  while (dirent* e = readdir(dir)) {
    const std::string tid = e->d_name;
    if (tid == "." || tid == ".." || tid == self) continue;
    std::ifstream comm("/proc/self/task/" + tid + "/comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(name.empty() ? tid : name);
  }
  closedir(dir);
  return names;
}

// LeakSanitizer's check stops every thread with ptrace and scans what each one holds. It runs here,
// once the threads this run started are ended and joined, so it meets the process alone; a thread
// still listed then (a driver's, say) is waited for a moment, then named, and the check runs all the
// same. (The tracer crash it once had at exit came from the runtime's reading of dynamic TLS, which
// the build's sanitizer defaults turn off: cmake/sanitizer_defaults.cpp.) The check at exit then has
// nothing left to do.
void checkLeaksAlone() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<std::string> others = otherThreads();
  while (!others.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    others = otherThreads();
  }
  if (!others.empty()) {
    std::string list;
    for (const std::string& n : others) list += " " + n;
    std::fprintf(stderr, "quillbrook: leak check with other threads still running:%s\n", list.c_str());
  }
  __lsan_do_leak_check();
}
#else
void checkLeaksAlone() {}
#endif

// Every way out of main: what the run printed (the monkey's result line, the frame summary) is
// written out first, since a failed leak check ends the process without flushing; then the leak
// check. By then the run has ended and joined every thread it started (Director::reset finishes
// the picture decodes and saves, the audio backend closes SDL's device) or never started one.
// SIGTERM and SIGINT keep their default action and end the process at once: no leak check runs.
int finish(int rc) {
  std::fflush(stdout);
  std::fflush(stderr);
  checkLeaksAlone();
  return rc;
}

struct Options {
  bool headless = false;
  bool testScene = false;
  std::string assets, writable, script, trace, shots, start, frameTimes;
  uint64_t monkey = 0;
  bool allScenes = false;
  bool listScenes = false;
  bool cleanWritable = false;
  int shard = 0, shards = 1;
  uint64_t seed = 1;
  bool seeded = false;
};

void usage() {
  std::fprintf(stderr,
               "usage: quillbrook [--headless] [--assets DIR] [--writable DIR] [--script FILE|-]\n"
               "                  [--trace FILE|-] [--shots DIR] [--seed N] [--test-scene] [--start CLASS]\n"
               "                  [--monkey N [--all-scenes [--shard I/K]]] [--list-scenes] [--clean-writable]\n"
               "                  [--frame-times FILE|-]\n"
               "--script, --shots, --start, --monkey, --all-scenes, --shard, --list-scenes and --frame-times\n"
               "need --headless; --clean-writable needs --writable DIR.\n");
}

// A whole decimal number without a sign in [lo, hi].
bool wholeNumber(const std::string& s, uint64_t lo, uint64_t hi, uint64_t& out) {
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (!end || *end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
  out = v;
  return true;
}

constexpr uint64_t kMaxMonkeyEvents = 1000000000;
constexpr int kMaxShards = 1000;

// Reads the command line; false with `error` saying what was wrong.
bool parse(int argc, char** argv, Options& o, std::string& error) {
  std::string headlessOnly;  // the first option given that only a headless run carries out
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    for (const char* option : {"--script", "--monkey", "--start", "--all-scenes", "--shard", "--list-scenes",
                               "--frame-times", "--shots"})
      if (a == option && headlessOnly.empty()) headlessOnly = a;
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--test-scene") {
      o.testScene = true;
    } else if (a == "--start") {
      if (!value(o.start)) return false;
    } else if (a == "--monkey") {
      if (!value(v)) return false;
      if (!wholeNumber(v, 1, kMaxMonkeyEvents, o.monkey)) {
        error = "--monkey: '" + v + "' is not a number of events from 1 to " + std::to_string(kMaxMonkeyEvents);
        return false;
      }
    } else if (a == "--clean-writable") {
      o.cleanWritable = true;
    } else if (a == "--list-scenes") {
      o.listScenes = true;
    } else if (a == "--all-scenes") {
      o.allScenes = true;
    } else if (a == "--shard") {
      if (!value(v)) return false;
      const size_t slash = v.find('/');
      uint64_t shard = 0, shards = 0;
      if (slash == std::string::npos || !wholeNumber(v.substr(slash + 1), 1, kMaxShards, shards) ||
          !wholeNumber(v.substr(0, slash), 0, shards - 1, shard)) {
        error = "--shard: '" + v + "' is not I/K with 0 <= I < K <= " + std::to_string(kMaxShards);
        return false;
      }
      o.shard = int(shard);
      o.shards = int(shards);
    } else if (a == "--assets") {
      if (!value(o.assets)) return false;
    } else if (a == "--writable") {
      if (!value(o.writable)) return false;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--trace") {
      if (!value(o.trace)) return false;
    } else if (a == "--frame-times") {
      if (!value(o.frameTimes)) return false;
    } else if (a == "--shots") {
      if (!value(o.shots)) return false;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!wholeNumber(v, 0, UINT64_MAX, o.seed)) {
        error = "--seed: '" + v + "' is not a whole number from 0 to " + std::to_string(UINT64_MAX);
        return false;
      }
      o.seeded = true;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  // Without a folder named for the run it would clean the default one, which a game played by hand uses.
  if (o.cleanWritable && o.writable.empty()) {
    error = "--clean-writable needs --writable DIR (it cleans only a folder given for the run)";
    return false;
  }
  if ((o.allScenes || o.shards > 1) && o.monkey == 0) {
    error = "--all-scenes and --shard go with --monkey";
    return false;
  }
  if (!o.headless && !headlessOnly.empty()) {
    error = headlessOnly + " needs --headless (the window plays the game by hand)";
    return false;
  }
  return true;
}

// What the game writes into its writable folder: its key file and the pictures it saves, each also
// as the temporaries of writes cut short ("NAME.<pid>.<n>.tmp", and "NAME.tmp" of older builds).
// The game file `name` is, or is a temporary of ("" for none); `temporary` says which.
std::string gameFileOf(const std::string& name, bool& temporary) {
  static const char* const kFiles[] = {"UserDefault.txt", "ScreenShot2.png",  "ScreenSort1.png",
                                       "ScreenShot187.png", "ScreenSort189.png", "ScreenShot4.png",
                                       "Selvane_1.png",     "Torvik_1.png",      "Selvane_1000.png"};
  for (const char* file : kFiles) {
    temporary = name != file;
    if (!temporary || qb::FileUtils::isTemporaryOf(name, file)) return file;
  }
  return "";
}

// A test run starts from a writable folder without the game's files, so nothing left by an earlier
// run counts. Only the game's own files go (a link of that name goes, not what it points at); a
// folder that holds anything else is left whole and refused. A temporary a game may still be
// writing (FileUtils::isLeftoverTemporary: its writer alive, or written within the minute) is kept,
// as a save keeps it: the game never reads one, and removing it would fail that game's save.
bool cleanWritable(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> ours;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    const std::string name = it->path().filename().string();
    bool temporary = false;
    const std::string file = gameFileOf(name, temporary);
    if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st)) || file.empty()) {
      error = "--clean-writable: " + dir + " holds " + name +
              ", which the game does not write; nothing was removed (give the game a folder of its own)";
      return false;
    }
    if (!temporary || qb::FileUtils::isLeftoverTemporary(it->path().string(), file)) ours.push_back(it->path());
  }
  if (ec && ec != std::errc::no_such_file_or_directory) {
    error = "--clean-writable: cannot read " + dir + ": " + ec.message();
    return false;
  }
  for (const fs::path& p : ours) fs::remove(p, ec);
  return true;
}

// The application delegate, when a game is linked; the engine asks it for the context attributes
// before any view exists.
qb::Application* startGame(const Options& o) {
#ifdef QB_HAS_GAME
  if (!o.testScene) {
    quillbrook_main();
    registerShellGlobals();
    registerSceneCatalog();
    qb::host::registerOverlayTestScene();
    if (qb::Application* app = qb::Application::getInstance()) {
      app->initContextAttributes();
      return app;
    }
  }
#endif
  (void)o;
  return nullptr;
}

void launch(qb::Application* app) {
  if (app) {
    app->applicationDidFinishLaunching();
  } else {
    qb::Director::getInstance()->runWithScene(qb::host::createRunnerTestScene());
  }
}

void background(qb::Application* app) {
  qb::Director* d = qb::Director::getInstance();
  if (app) {
    app->applicationDidEnterBackground();
  } else {
    d->stopAnimation();
    d->pause();
  }
}

void foreground(qb::Application* app) {
  qb::Director* d = qb::Director::getInstance();
  if (app) {
    app->applicationWillEnterForeground();
  } else {
    d->startAnimation();
    d->resume();
  }
}

// The stress run: from the game's start, from one scene, or from each scene of a shard in turn.
int runMonkeys(qb::host::Runner& runner, const Options& o) {
  qb::host::MonkeyOptions mo;
  mo.events = o.monkey;
  mo.seed = o.seed;
  if (!o.allScenes) {
    mo.start = o.start;
    return qb::host::runMonkey(runner, mo);
  }
  int index = 0;
  for (const auto& entry : qb::Inspect::scenes()) {
    if (index++ % o.shards != o.shard) continue;
    mo.start = entry.first;
    if (int rc = qb::host::runMonkey(runner, mo)) return rc;
  }
  return 0;
}

int runHeadless(const Options& o) {
  using namespace qb;
  Director* d = Director::getInstance();
  const std::unique_ptr<Application> game(startGame(o));  // goes last, after the stage
  Application* app = game.get();
  if (o.listScenes) {
    for (const auto& entry : Inspect::scenes()) std::printf("%s\n", entry.first.c_str());
    return 0;
  }
  // Render textures draw for real; the screen itself is drawn only for a `shot`, which keeps long
  // runs fast. Ctrl-C or `timeout` ends the run at once with the usual status.
  HeadlessStage stage;
  EglContext* egl = stage.egl();
  if (egl && !o.frameTimes.empty()) d->warmUpRenderer();  // timed frames: the driver's first uses go before them
  int rc = 0;
  {
    host::RunnerOptions ro;
    ro.tracePath = o.trace;
    ro.shotsDir = o.shots;
    host::Runner runner(ro);
    runner.onBackground = [app] { background(app); };
    runner.onForeground = [app] { foreground(app); };
    if (egl) {
      runner.screenshot = [egl, d](const std::string& path) {
        d->drawScene();
        return egl->saveFrame(path);
      };
    }
    // The timing mode draws every frame and waits for the GPU, so each frame's time is its real cost.
    std::unique_ptr<host::FrameTimes> times;
    if (!o.frameTimes.empty()) {
      times = std::make_unique<host::FrameTimes>([egl, d] {
        if (!egl) return -1;
        d->drawFrame();
        egl->finish();
        auto* gl = dynamic_cast<GLES2Renderer*>(d->getRenderer());
        return gl ? gl->drawCallsThisFrame() : -1;
      });
      runner.frameTimes = times.get();
    }
    launch(app);
    runner.frames(1);
    if (!runner.startupError().empty()) {
      std::fprintf(stderr, "%s\n", runner.startupError().c_str());
      rc = 2;
    } else if (o.monkey > 0) {
      rc = runMonkeys(runner, o);
    } else if (!o.start.empty()) {
      auto it = Inspect::scenes().find(o.start);
      if (it == Inspect::scenes().end()) {
        std::fprintf(stderr, "no scene class named %s\n", o.start.c_str());
        rc = 2;
      } else {
        d->replaceScene(it->second());
        runner.frames(1);
      }
    }
    if (rc != 0 || o.monkey > 0) {
      // done
    } else if (o.script == "-") {
      rc = runner.run(std::cin);
    } else if (!o.script.empty()) {
      std::error_code ec;
      std::ifstream in;
      if (!std::filesystem::is_directory(o.script, ec)) in.open(o.script);
      if (!in.is_open()) {
        std::fprintf(stderr, "cannot read script %s: %s\n", o.script.c_str(),
                     std::filesystem::is_directory(o.script, ec) ? "it is a folder" : std::strerror(errno));
        rc = 2;
      } else {
        rc = runner.run(in);
      }
    }
    // A trace that lost lines is reported as frame times that cannot be written are.
    if (!runner.traceError().empty()) {
      std::fprintf(stderr, "%s\n", runner.traceError().c_str());
      if (rc == 0) rc = 2;
    }
    if (times) {
      runner.frameTimes = nullptr;
      if (!times->write(o.frameTimes) && rc == 0) rc = 2;
      if (o.frameTimes != "-")
        for (const std::string& l : times->summary()) std::printf("%s\n", l.c_str());
    }
  }
  return rc;
}

int runWindow(const Options& o) {
  using namespace qb;
  // The same lines as a headless run's (scene changes, sounds, host calls...), so a test driving the
  // window from outside can see what the game did.
  TraceFile trace;
  if (!trace.open(o.trace)) {
    std::fprintf(stderr, "cannot open trace file %s\n", o.trace.c_str());
    return 2;
  }
  Application* app = startGame(o);
  auto window = SdlWindow::create("Quillbrook", 1024, 768, Application::getContextAttributes());
  if (!window) {
    std::fprintf(stderr, "quillbrook: cannot open a window here (no display?); use --headless to run without one\n");
    delete app;
    return 2;
  }
  AudioEngine::getInstance()->setBackend(makeSdlAudioBackend());
  // Traced as a headless script's `background` and `foreground` are.
  window->onBackground = [app] {
    background(app);
    Trace::record("app background");
  };
  window->onForeground = [app] {
    foreground(app);
    Trace::record("app foreground");
  };
  launch(app);
  window->runLoop();
  Director::reset();
  AudioEngine::getInstance()->setBackend(nullptr);
  window.reset();
  delete app;
  // A trace that lost lines said so when it did (TraceFile logs it); the run ends as a headless
  // one whose trace cannot be written.
  return trace.close() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!parse(argc, argv, o, error)) {
    std::fprintf(stderr, "quillbrook: %s\n", error.c_str());
    usage();
    return finish(2);
  }
  qb::FileUtils::getInstance()->setAssetRoot(o.assets);
  if (!o.writable.empty()) qb::FileUtils::getInstance()->setWritablePath(o.writable);
  if (o.cleanWritable && !cleanWritable(o.writable, error)) {
    std::fprintf(stderr, "quillbrook: %s\n", error.c_str());
    return finish(2);
  }
  qb::Random::seed(o.seed);
  qb::Random::setClockOverride(o.seeded || o.headless);
  // The host activity's and the advertising SDK's Java methods, before the game can call them.
  qb::host::registerStandIns(o.headless ? qb::host::StandInMode::Headless : qb::host::StandInMode::Window);
  return finish(o.headless ? runHeadless(o) : runWindow(o));
}
