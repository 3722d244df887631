/*
 * Executes a line-based script against the game, advancing it in fixed steps. run() reads lines
 * and passes them to perform(), which wraps performLine() and sorts the outcome into Ok, Failed
 * (the game did not meet an expectation) or Broken (the line itself could not be carried out).
 * Commands queue input on the Director and then call frames() so the game can react. Whatever the
 * game traces arrives in record(), which fills window_, the onTrace hook and the trace file;
 * expect() searches that window, and it is emptied after each expect line.
 */
#include "runner.h"

#include <cerrno>
#include <cmath>
#include <cstring>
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

// Each frame advances the game by the same step, so script time does not depend on the speed of
// the machine.
constexpr float kDt = 1.0f / 60.0f;
// Bounds of script arguments: generous for any real script, small enough that every count fits.
constexpr double kMaxWaitSeconds = 86400;  // one day of game time
constexpr double kMaxDragSeconds = 600;
constexpr double kMaxCoordinate = 100000;  // window points
constexpr double kMaxTouchId = 1000;

// Splits on runs of whitespace, so no word is ever empty and a blank line gives an empty list.
std::vector<std::string> split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A plain decimal number ("12", "-0.5", "4e2"): no hex, no "inf" or "nan", nothing after it.
bool toNumber(const std::string& s, double& out) {
  // The character filter still lets through text such as "1-2" or "1e"; the end check refuses
  // those, and errno refuses overflow such as "1e999".
  if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

// A whole decimal number without a sign, up to 2^64 - 1.
bool toUnsigned(const std::string& s, uint64_t& out) {
  // 2^64 - 1 has 20 digits, so longer text is refused at once, leading zeros included; a 20-digit
  // value above it is caught by ERANGE.
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (!end || *end != '\0' || errno == ERANGE) return false;
  out = v;
  return true;
}

// A name that stays inside the folder it is joined to: no folder part, not "." or "..".
bool isBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Shortest form of a bound for messages ("86400", "0.5").
std::string show(double v) {
  // The 1e15 limit keeps the cast within long long.
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream o;
  o << v;
  return o.str();
}

// A script line is at most this long (the longest in the tests is 160 characters): a longer one is
// broken, and no more of it is read than that (a script of /dev/zero is one endless line).
constexpr size_t kMaxLineLength = 4096;
constexpr size_t kShownLength = 60;  // characters of a line too long shown in its message

// The next line of `in` without its newline, like std::getline, but cut after kMaxLineLength + 1
// characters (the rest of the line is not read). False at the end of the script.
bool readLine(std::istream& in, std::string& line) {
  line.clear();
  // c is an int so that end of file stays distinct from every character.
  for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
    if (c == '\n') return true;
    line += char(c);
    // The one extra character is how run() recognises a line over the limit.
    if (line.size() > kMaxLineLength) return true;
  }
  // A last line without a newline still counts; an empty rest after the final newline does not.
  return !line.empty();
}

// The text after the first `n` words of a line.
std::string restAfter(const std::string& line, int n) {
  // Unlike joining the words of split(), this keeps the spacing inside the text: "set name a  b"
  // with n = 2 gives "a  b".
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
    // stdout is borrowed: ownTrace_ stays false, so the destructor does not close it.
    trace_ = stdout;
  } else if (!options_.tracePath.empty()) {
    trace_ = std::fopen(options_.tracePath.c_str(), "w");
    ownTrace_ = trace_ != nullptr;
    // The constructor does not throw; the message is kept, and with trace_ null the run records to
    // the window and hook only.
    if (!trace_) startupError_ = "cannot open trace file " + options_.tracePath + ": " + std::strerror(errno);
  }
  // Shots are written by full path (the file layer refuses relative ones): the folder is made
  // absolute against the folder the run started in.
  std::error_code ec;
  std::filesystem::path shots = std::filesystem::absolute(options_.shotsDir.empty() ? "." : options_.shotsDir, ec);
  // If the absolute path cannot be found, the folder stays as it was given.
  if (!ec) options_.shotsDir = shots.lexically_normal().string();
  // This sink and the observer below capture this, so the destructor has to remove both.
  Trace::setSink([this](const std::string& text) { record(text); });
  Director::getInstance()->setSceneChangeObserver([this](const std::string& op, Scene* scene) {
    // The count is what frames() lets frameTimes read.
    ++sceneChanges_;
    Trace::recordSceneChange(op, scene);
  });
}

// The hooks go first, so no late trace line can reach a closed file.
Runner::~Runner() {
  Trace::setSink(nullptr);
  Director::getInstance()->setSceneChangeObserver(nullptr);
  if (ownTrace_) std::fclose(trace_);
}

// After the first failed write the file gets no more lines, but the window and hook still do, so
// expectations keep working.
void Runner::record(const std::string& text) {
  window_.push_back(text);
  if (onTrace) onTrace(text);
  if (trace_ && traceError_.empty()) traceWritten(Trace::writeLine(trace_, text));
}

// Reads errno, so it must be called right after the write, before anything else can change it.
// Only the first error is kept.
void Runner::traceWritten(bool written) {
  if (!written && traceError_.empty()) traceError_ = Trace::cannotWrite(options_.tracePath, errno);
}

void Runner::frames(int n) {
  for (int i = 0; i < n; ++i) {
    if (frameTimes) {
      // The counter is passed as a callback so it can be read at the time it is needed, not just
      // before the frame.
      frameTimes->frame(kDt, [this] { return sceneChanges_; });
    } else {
      Director::getInstance()->mainLoop(kDt);
    }
  }
}

// Returns 0 when every line held, 1 when at least one failed, and 2 when the script is at fault or
// cannot be read. A failed line lets the script go on unless stopOnFailure is set; a broken one
// ends it at once.
int Runner::run(std::istream& script) {
  int lineNo = 0;
  int status = 0;
  int commands = 0;
  for (std::string line; readLine(script, line);) {
    ++lineNo;
    std::string error;
    // Stays Broken for a line that is too long, which is never performed.
    LineResult result = LineResult::Broken;
    if (line.size() > kMaxLineLength) {
      // Its start names it, with control characters (a binary file's) shown as '?'.
      line.resize(kShownLength);
      for (char& ch : line)
        if (static_cast<unsigned char>(ch) < ' ') ch = '?';
      line += "...";
      error = "a script line is at most " + std::to_string(kMaxLineLength) + " characters";
    } else {
      // Blank and comment-only lines are not counted, so a script made of them ends with status 2
      // rather than passing.
      if (!split(line.substr(0, line.find('#'))).empty()) ++commands;
      result = perform(line, error);
    }
    if (result != LineResult::Ok) {
      std::fprintf(stderr, "FAIL line %d: %s\n  %s\n", lineNo, line.c_str(), error.c_str());
      // With the trace on stdout, the failure is reported on standard error alone.
      if (trace_ && trace_ != stdout && traceError_.empty())
        traceWritten(std::fprintf(trace_, "FAIL line %d: %s (%s)\n", lineNo, line.c_str(), error.c_str()) >= 0 &&
                     std::fflush(trace_) == 0);
      // A line the runner cannot carry out is the script's fault, not the game's: status 2.
      if (result == LineResult::Broken) return 2;
      status = 1;
      if (options_.stopOnFailure) break;
    }
  }
  // readLine() returns false both at the end and on a read error; this tells them apart.
  if (script.bad()) {
    std::fprintf(stderr, "reading the script failed after line %d\n", lineNo);
    return 2;
  }
  if (commands == 0) {
    std::fprintf(stderr, "the script has no commands: nothing was run\n");
    return 2;
  }
  return status;
}

// Folds failed and broken into false; callers that need the difference use perform().
bool Runner::execute(const std::string& line, std::string& error) { return perform(line, error) == LineResult::Ok; }

// broken is set only for faults of the line itself, so false without it means Failed.
Runner::LineResult Runner::perform(const std::string& line, std::string& error) {
  error.clear();
  bool broken = false;
  const bool ok = performLine(line, error, broken);
  if (ok) return LineResult::Ok;
  return broken ? LineResult::Broken : LineResult::Failed;
}

bool Runner::performLine(const std::string& rawLine, std::string& error, bool& broken) {
  // Everything from the first '#' is dropped before parsing, so no argument can contain one.
  std::string line = rawLine.substr(0, rawLine.find('#'));
  std::vector<std::string> w = split(line);
  if (w.empty()) return true;
  Director* d = Director::getInstance();
  const std::string& cmd = w[0];
  // A backgrounded app receives no input: touches and keys sent meanwhile are lost.
  const bool input = !background_;
  // Only the touch is dropped in the background. The frames after it still run, so the script
  // keeps its timing.
  auto queueTouch = [&](TouchPhase phase, int id, Vec2 p) {
    if (input) d->queueTouch(phase, id, p);
  };
  // Every argument error marks the line broken and says what was wrong.
  auto bad = [&](const std::string& why) {
    error = cmd + ": " + why;
    broken = true;
    return false;
  };
  // Between `least` and `most` words after the command.
  auto arity = [&](size_t least, size_t most, const char* form) {
    const size_t n = w.size() - 1;
    if (n >= least && n <= most) return true;
    return bad(std::string("takes ") + form + ", not " + (n == 0 ? std::string("nothing") : std::to_string(n) + (n == 1 ? " word" : " words")));
  };
  // Bounds are inclusive. w[i] is not range-checked, so call arity() first.
  auto number = [&](size_t i, const char* what, double lo, double hi, double& out) {
    if (!toNumber(w[i], out)) return bad(std::string(what) + " '" + w[i] + "' is not a number");
    if (out < lo || out > hi)
      return bad(std::string(what) + " " + w[i] + " is out of range (" + show(lo) + " to " + show(hi) + ")");
    return true;
  };
  // Tests the value, not the spelling: "4e2" is accepted as 400, "2.5" is refused.
  auto whole = [&](size_t i, const char* what, double lo, double hi, long& out) {
    double v;
    if (!number(i, what, lo, hi, v)) return false;
    if (std::floor(v) != v) return bad(std::string(what) + " " + w[i] + " is not a whole number");
    out = long(v);
    return true;
  };
  auto point = [&](size_t i, Vec2& out) {
    double x, y;
    if (!number(i, "x", -kMaxCoordinate, kMaxCoordinate, x) || !number(i + 1, "y", -kMaxCoordinate, kMaxCoordinate, y))
      return false;
    out = Vec2(float(x), float(y));
    return true;
  };
  // The frame after the touch lets the game handle this phase before the next line runs.
  auto touch = [&](TouchPhase phase) {
    if (!arity(2, 3, "X Y [ID]")) return false;
    Vec2 p;
    long id = 0;
    if (!point(1, p)) return false;
    if (w.size() > 3 && !whole(3, "touch id", 0, kMaxTouchId, id)) return false;
    queueTouch(phase, int(id), p);
    frames(1);
    return true;
  };

  if (cmd == "wait") {
    double s;
    if (!arity(1, 1, "a number of seconds") || !number(1, "seconds", 0, kMaxWaitSeconds, s)) return false;
    // Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s is 1, and 0.008 s is none.
    frames(int(std::lround(s * 60.0)));
  } else if (cmd == "frames") {
    long n;
    // The upper bound is 86400 * 60 = 5184000 frames, which fits an int.
    if (!arity(1, 1, "a number of frames") || !whole(1, "count", 0, kMaxWaitSeconds * 60, n)) return false;
    frames(int(n));
  } else if (cmd == "tap") {
    Vec2 p;
    if (!arity(2, 2, "X Y") || !point(1, p)) return false;
    queueTouch(TouchPhase::Began, 0, p);
    // Press and release fall in separate frames, so the game sees the touch held for one step.
    frames(1);
    queueTouch(TouchPhase::Ended, 0, p);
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
    Vec2 a, b;
    double s = 0.5;
    if (!arity(4, 5, "X1 Y1 X2 Y2 [SECONDS]") || !point(1, a) || !point(3, b)) return false;
    if (w.size() > 5 && !number(5, "seconds", 0, kMaxDragSeconds, s)) return false;
    // At least one step, so a drag of 0 seconds still moves once, straight to the end point. The
    // default 0.5 s gives 30 moves and 32 frames in all.
    const int steps = std::max(1, int(std::lround(s * 60.0)));
    queueTouch(TouchPhase::Began, 0, a);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
      float t = float(i) / float(steps);
      queueTouch(TouchPhase::Moved, 0, a + (b - a) * t);
      frames(1);
    }
    queueTouch(TouchPhase::Ended, 0, b);
    frames(1);
  } else if (cmd == "back") {
    if (!arity(0, 0, "nothing")) return false;
    if (input) {
      d->queueKey(KeyCode::KEY_BACK, true);
      d->queueKey(KeyCode::KEY_BACK, false);
    }
    frames(1);
  } else if (cmd == "background") {
    if (!arity(0, 0, "nothing")) return false;
    // The callback runs only on a real change and before background_ is updated; the trace line is
    // recorded even when the app is already in the background. No frame is run.
    if (!background_ && onBackground) onBackground();
    background_ = true;
    record("app background");
  } else if (cmd == "foreground") {
    if (!arity(0, 0, "nothing")) return false;
    if (background_ && onForeground) onForeground();
    background_ = false;
    record("app foreground");
  } else if (cmd == "shot") {
    if (!arity(1, 1, "a name")) return false;
    if (!isBareName(w[1])) return bad("a shot name is a bare file name");
    // A run without pictures passes this line, so the same script works with and without drawing.
    // The name has been checked by then in either case.
    if (!screenshot) {
      qb::log("shot %s: no pixels are drawn in this run", w[1].c_str());
      return true;
    }
    const std::string& dir = options_.shotsDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return bad("cannot make the shots folder " + dir + ": " + ec.message());
    const std::string path = dir + "/" + w[1] + ".png";
    if (!screenshot(path)) return bad("cannot write " + path);
  } else if (cmd == "seed") {
    uint64_t seed;
    if (!arity(1, 1, "a number")) return false;
    // Parsed as an integer because a double cannot hold every whole number above 2^53.
    if (!toUnsigned(w[1], seed)) return bad("'" + w[1] + "' is not a whole number from 0 to 18446744073709551615");
    Random::seed(seed);
  } else if (cmd == "set") {
    // Sets one of the game's globals, so a script can start from a given state.
    if (w.size() < 3) return bad("takes a global's name and a value");
    // Taken from the line rather than from w, so a value may contain spaces.
    const std::string value = restAfter(line, 2);
    std::string why;
    switch (Inspect::write(w[1], value, &why)) {
      case Inspect::WriteResult::Written:
        break;
      case Inspect::WriteResult::Refused:
        return bad(w[1] + " takes " + why + ", not '" + value + "'");
      case Inspect::WriteResult::NoSuchValue:
      case Inspect::WriteResult::ReadOnly:
        error = "cannot set " + w[1];
        return false;
    }
  } else if (cmd == "echo") {
    // Goes through record(), so an echoed line is in the window and "expect trace" can match it.
    record(restAfter(rawLine.substr(0, rawLine.find('#')), 1));
  } else if (cmd == "expect") {
    bool ok = expect(w, restAfter(line, 2), error, broken);
    // Cleared whether or not the expectation held, and for every kind: two expects in a row never
    // search the same trace lines.
    window_.clear();
    return ok;
  } else {
    error = "unknown command '" + cmd + "'";
    broken = true;
    return false;
  }
  return true;
}

// w holds the whole line, so w[1] is the kind; rest is the text after it with its spacing kept.
bool Runner::expect(const std::vector<std::string>& w, const std::string& rest, std::string& error, bool& broken) {
  auto bad = [&](const std::string& why) {
    error = why;
    broken = true;
    return false;
  };
  // "expect stack" without names is allowed and matches an empty stack.
  if (w.size() < 3 && !(w.size() == 2 && w[1] == "stack")) return bad("expect needs a kind and a value");
  // Kinds that name one thing take exactly one word.
  for (const char* single : {"scene", "host", "file"})
    if (w[1] == single && w.size() != 3) return bad(std::string("expect ") + single + " takes one name, not " + std::to_string(w.size() - 2));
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
    // Both sides are joined with single spaces, so names and order must match exactly and spacing
    // in the script does not matter.
    for (size_t i = 2; i < w.size(); ++i) want += (want.empty() ? "" : " ") + w[i];
    if (have != want) {
      error = "stack is [" + have + "]";
      return false;
    }
  } else if (kind == "sound") {
    // The " id=" after the name stops a prefix from matching: "click" matches "sound effect click
    // id=7 loop" but not "sound effect click2 id=7". The id itself is ignored.
    if (!windowHas([&](const std::string& l) {
          return l.rfind("sound effect " + rest + " id=", 0) == 0 || l == "music " + rest;
        })) {
      error = "no sound " + rest + " since the last expect";
      return false;
    }
  } else if (kind == "host") {
    if (!windowHas([&](const std::string& l) {
          std::vector<std::string> t = split(l);
          // Compares only the third word, so the second word and any arguments do not matter.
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
    if (!isBareName(w[2])) return bad("expect file takes a bare file name in the writable folder, not " + w[2]);
    // Joined without a separator, so the writable path has to end with one.
    std::string path = FileUtils::getInstance()->getWritablePath() + w[2];
    std::error_code ec;
    PictureSaves::await(path);  // a picture still being written counts once it is on disk
    // With ec, an error while looking counts as no file instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
      error = "no file " + w[2] + " in the writable folder";
      return false;
    }
  } else if (kind == "global") {
    if (w.size() < 4) return bad("expect global needs a name and a value");
    std::string value;
    if (!Inspect::read(w[2], value)) {
      error = "no global named " + w[2];
      return false;
    }
    // rest still begins with the name: for "expect global lives 3" it is "lives 3", and dropping
    // one word leaves "3". The comparison is textual, so "3.0" would not equal "3".
    if (value != restAfter(rest, 1)) {
      error = w[2] + " is " + value;
      return false;
    }
  } else {
    return bad("unknown expectation '" + kind + "'");
  }
  return true;
}

}  // namespace qb::host
