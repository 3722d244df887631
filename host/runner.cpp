#include "runner.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "frame_times.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/inspect.h"
#include "qb/log.h"
#include "qb/picture_saves.h"
#include "qb/random.h"
#include "qb/trace.h"

namespace qb::host {
namespace {

constexpr float kDt = 1.0f / 60.0f;

std::vector<std::string> split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool toFloat(const std::string& s, float& out) {
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return end && *end == '\0' && !s.empty() && std::isfinite(out);
}

// The text after the first `n` words of a line.
std::string restAfter(const std::string& line, int n) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return "";
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  pos = line.find_first_not_of(" \t", pos);
  return pos == std::string::npos ? "" : line.substr(pos);
}

}  // namespace

Runner::Runner(RunnerOptions options) : options_(std::move(options)) {
  if (options_.tracePath == "-") {
    trace_ = stdout;
  } else if (!options_.tracePath.empty()) {
    trace_ = std::fopen(options_.tracePath.c_str(), "w");
    ownTrace_ = trace_ != nullptr;
    if (!trace_) qb::log("cannot open trace file %s", options_.tracePath.c_str());
  }
  Trace::setSink([this](const std::string& text) { record(text); });
  Director::getInstance()->setSceneChangeObserver([this](const std::string& op, Scene* scene) {
    ++sceneChanges_;
    Trace::record("scene " + op + " " + (scene ? scene->className() : std::string("?")));
  });
}

Runner::~Runner() {
  Trace::setSink(nullptr);
  Director::getInstance()->setSceneChangeObserver(nullptr);
  if (ownTrace_) std::fclose(trace_);
}

void Runner::record(const std::string& text) {
  window_.push_back(text);
  if (onTrace) onTrace(text);
  if (trace_) {
    std::fprintf(trace_, "%.3f %s\n", Director::getInstance()->getTotalTime(), text.c_str());
    std::fflush(trace_);
  }
}

void Runner::frames(int n) {
  for (int i = 0; i < n; ++i) {
    if (frameTimes) {
      frameTimes->frame(kDt, [this] { return sceneChanges_; });
    } else {
      Director::getInstance()->mainLoop(kDt);
    }
  }
}

int Runner::run(std::istream& script) {
  int lineNo = 0;
  int status = 0;
  for (std::string line; std::getline(script, line);) {
    ++lineNo;
    std::string error;
    if (!execute(line, error)) {
      std::fprintf(stderr, "FAIL line %d: %s\n  %s\n", lineNo, line.c_str(), error.c_str());
      if (trace_ && trace_ != stdout) std::fprintf(trace_, "FAIL line %d: %s (%s)\n", lineNo, line.c_str(), error.c_str());
      status = 1;
      if (options_.stopOnFailure) break;
    }
  }
  return status;
}

bool Runner::execute(const std::string& rawLine, std::string& error) {
  std::string line = rawLine.substr(0, rawLine.find('#'));
  std::vector<std::string> w = split(line);
  if (w.empty()) return true;
  Director* d = Director::getInstance();
  const std::string& cmd = w[0];
  // A backgrounded app receives no input: touches and keys sent meanwhile are lost.
  const bool input = !background_;
  auto queueTouch = [&](TouchPhase phase, int id, Vec2 p) {
    if (input) d->queueTouch(phase, id, p);
  };
  auto num = [&](size_t i, float& out) {
    if (i >= w.size() || !toFloat(w[i], out)) {
      error = "expected a number as argument " + std::to_string(i);
      return false;
    }
    return true;
  };
  auto touch = [&](TouchPhase phase) {
    float x, y, id = 0;
    if (!num(1, x) || !num(2, y)) return false;
    if (w.size() > 3 && !num(3, id)) return false;
    queueTouch(phase, static_cast<int>(id), Vec2(x, y));
    frames(1);
    return true;
  };

  if (cmd == "wait") {
    float s;
    if (!num(1, s) || s < 0) return false;
    frames(static_cast<int>(std::lround(s * 60.0)));
  } else if (cmd == "frames") {
    float n;
    if (!num(1, n) || n < 0) return false;
    frames(static_cast<int>(n));
  } else if (cmd == "tap") {
    float x, y;
    if (!num(1, x) || !num(2, y)) return false;
    queueTouch(TouchPhase::Began, 0, Vec2(x, y));
    frames(1);
    queueTouch(TouchPhase::Ended, 0, Vec2(x, y));
    frames(1);
  } else if (cmd == "down") {
    return touch(TouchPhase::Began);
  } else if (cmd == "move") {
    return touch(TouchPhase::Moved);
  } else if (cmd == "up") {
    return touch(TouchPhase::Ended);
  } else if (cmd == "cancel") {
    return touch(TouchPhase::Cancelled);
  } else if (cmd == "drag") {
    float x1, y1, x2, y2, s = 0.5f;
    if (!num(1, x1) || !num(2, y1) || !num(3, x2) || !num(4, y2)) return false;
    if (w.size() > 5 && !num(5, s)) return false;
    int steps = std::max(1, static_cast<int>(std::lround(s * 60.0)));
    queueTouch(TouchPhase::Began, 0, Vec2(x1, y1));
    frames(1);
    for (int i = 1; i <= steps; ++i) {
      float t = float(i) / float(steps);
      queueTouch(TouchPhase::Moved, 0, Vec2(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t));
      frames(1);
    }
    queueTouch(TouchPhase::Ended, 0, Vec2(x2, y2));
    frames(1);
  } else if (cmd == "back") {
    if (input) {
      d->queueKey(KeyCode::KEY_BACK, true);
      d->queueKey(KeyCode::KEY_BACK, false);
    }
    frames(1);
  } else if (cmd == "background") {
    if (!background_ && onBackground) onBackground();
    background_ = true;
    record("app background");
  } else if (cmd == "foreground") {
    if (background_ && onForeground) onForeground();
    background_ = false;
    record("app foreground");
  } else if (cmd == "shot") {
    if (w.size() < 2) {
      error = "shot needs a name";
      return false;
    }
    if (w[1].find('/') != std::string::npos || w[1].find("..") != std::string::npos) {
      error = "a shot name is a bare file name";
      return false;
    }
    std::string dir = options_.shotsDir.empty() ? "." : options_.shotsDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string path = dir + "/" + w[1] + ".png";
    if (!screenshot || !screenshot(path)) qb::log("shot %s: no pixels are drawn in this run", w[1].c_str());
  } else if (cmd == "seed") {
    float s;
    if (!num(1, s)) return false;
    Random::seed(static_cast<uint64_t>(s));
  } else if (cmd == "set") {
    // Sets one of the game's globals, so a script can start from a given state.
    if (w.size() < 3 || !Inspect::write(w[1], restAfter(line, 2))) {
      error = "cannot set " + (w.size() > 1 ? w[1] : std::string("(nothing)"));
      return false;
    }
  } else if (cmd == "echo") {
    record(restAfter(rawLine.substr(0, rawLine.find('#')), 1));
  } else if (cmd == "expect") {
    bool ok = expect(w, restAfter(line, 2), error);
    window_.clear();
    return ok;
  } else {
    error = "unknown command '" + cmd + "'";
    return false;
  }
  return true;
}

bool Runner::expect(const std::vector<std::string>& w, const std::string& rest, std::string& error) {
  if (w.size() < 3 && !(w.size() == 2 && w[1] == "stack")) {
    error = "expect needs a kind and a value";
    return false;
  }
  Director* d = Director::getInstance();
  const std::string& kind = w[1];
  auto windowHas = [&](const std::function<bool(const std::string&)>& pred) {
    for (const std::string& l : window_)
      if (pred(l)) return true;
    return false;
  };
  if (kind == "scene") {
    Scene* s = d->getRunningScene();
    std::string name = s ? s->className() : "(none)";
    if (name != w[2]) {
      error = "running scene is " + name;
      return false;
    }
  } else if (kind == "stack") {
    std::string have, want;
    for (Scene* s : d->getSceneStack()) have += (have.empty() ? "" : " ") + s->className();
    for (size_t i = 2; i < w.size(); ++i) want += (want.empty() ? "" : " ") + w[i];
    if (have != want) {
      error = "stack is [" + have + "]";
      return false;
    }
  } else if (kind == "sound") {
    if (!windowHas([&](const std::string& l) {
          return l.rfind("sound effect " + rest + " id=", 0) == 0 || l == "music " + rest;
        })) {
      error = "no sound " + rest + " since the last expect";
      return false;
    }
  } else if (kind == "host") {
    if (!windowHas([&](const std::string& l) {
          std::vector<std::string> t = split(l);
          return t.size() >= 3 && t[0] == "host" && t[2] == w[2];
        })) {
      error = "no host call " + w[2] + " since the last expect";
      return false;
    }
  } else if (kind == "trace") {
    if (!windowHas([&](const std::string& l) { return l.find(rest) != std::string::npos; })) {
      error = "no trace line with '" + rest + "' since the last expect";
      return false;
    }
  } else if (kind == "file") {
    std::string path = FileUtils::getInstance()->getWritablePath() + w[2];
    std::error_code ec;
    PictureSaves::await(path);  // a picture still being written counts once it is on disk
    if (!std::filesystem::is_regular_file(path, ec)) {
      error = "no file " + w[2] + " in the writable folder";
      return false;
    }
  } else if (kind == "global") {
    if (w.size() < 4) {
      error = "expect global needs a name and a value";
      return false;
    }
    std::string value;
    if (!Inspect::read(w[2], value)) {
      error = "no global named " + w[2];
      return false;
    }
    if (value != restAfter(rest, 1)) {
      error = w[2] + " is " + value;
      return false;
    }
  } else {
    error = "unknown expectation '" + kind + "'";
    return false;
  }
  return true;
}

}  // namespace qb::host
