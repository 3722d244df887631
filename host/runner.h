// The headless runner: steps the game at a fixed 1/60 s and plays a script of timed touches and keys,
// printing a trace and checking expectations. Script lines ('#' starts a comment; coordinates are
// window points, lower-left origin): wait S, frames N, tap X Y, down X Y [ID], move X Y [ID],
// up X Y [ID], cancel X Y [ID], drag X1 Y1 X2 Y2 [S], back, background, foreground, shot NAME,
// seed N, echo TEXT, set GLOBAL VALUE, expect scene CLASS, expect stack CLASS..., expect sound FILE, expect host
// METHOD, expect file NAME, expect global NAME VALUE, expect trace TEXT. Sound, host and trace
// expectations look at the trace lines since the previous expect; each expect starts a new window.
// Arguments are read strictly: a word that is not a number where one is due, a number out of its
// range, or a word too many or too few makes the line broken, with a message saying what was wrong;
// so does a line of more than 4096 characters (of which no more is read).
#pragma once

#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace qb::host {

class FrameTimes;

struct RunnerOptions {
  std::string tracePath;  // "" = none, "-" = standard output (flushed per line)
  std::string shotsDir;   // where `shot NAME` writes NAME.png ("" = the current folder); made absolute
  bool stopOnFailure = true;
};

class Runner {
 public:
  explicit Runner(RunnerOptions options);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // How the app goes to the background and back (the host wires the application delegate).
  std::function<void()> onBackground, onForeground;
  // Sees every trace line as it is recorded (the stress runs watch sounds this way).
  std::function<void(const std::string&)> onTrace;
  // Writes the current frame to a PNG; false when it could not be written. Left empty in runs
  // that draw no pixels (a `shot` then only logs).
  std::function<bool(const std::string& path)> screenshot;
  // The timing mode: when set, every frame runs through it (drawn and timed).
  FrameTimes* frameTimes = nullptr;

  // Plays the script; returns 0 when every expect held, 1 at the first failing expectation, 2 at
  // the first broken line (or when the script cannot be read or has no command at all).
  int run(std::istream& script);
  enum class LineResult { Ok, Failed, Broken };
  // Runs one script line. Failed: an expectation did not hold; Broken: the line cannot be carried
  // out as written (unknown command, bad argument, a shot that cannot be written). `error` says why.
  LineResult perform(const std::string& line, std::string& error);
  // perform() == Ok.
  bool execute(const std::string& line, std::string& error);
  // Set when the runner could not start as asked (a trace file that cannot be opened); the run
  // must not go ahead.
  const std::string& startupError() const { return startupError_; }
  // Set once a trace line could not be written (a full disk): "cannot write trace file PATH:
  // REASON". The trace takes no more lines; the run goes on, and its end reports it.
  const std::string& traceError() const { return traceError_; }
  void frames(int n);
  const std::vector<std::string>& traceWindow() const { return window_; }
  void record(const std::string& text);  // writes one trace line with the current time
  void clearWindow() { window_.clear(); }
  bool isBackground() const { return background_; }

 private:
  bool performLine(const std::string& line, std::string& error, bool& broken);
  void traceWritten(bool written);  // after each write to the trace file
  bool expect(const std::vector<std::string>& words, const std::string& rest, std::string& error, bool& broken);
  RunnerOptions options_;
  std::string startupError_;
  std::string traceError_;
  FILE* trace_ = nullptr;
  bool ownTrace_ = false;
  std::vector<std::string> window_;  // trace lines since the last expect
  bool background_ = false;
  unsigned sceneChanges_ = 0;  // scene-stack changes seen (the timing mode marks their frames)
};

}  // namespace qb::host
