// The event trace that the headless runner prints and scripts check: one line per observable event
// (scene changes, sounds, host calls, saved pictures, stored keys). Nothing is recorded until a sink
// is installed, so the window build pays nothing.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "qb/event.h"
#include "qb/types.h"

namespace qb {

class Scene;

class Trace {
 public:
  using Sink = std::function<void(const std::string& line)>;
  static void setSink(Sink sink);
  static bool enabled();
  // Records `text` (for example "sound effect tap button.ogg id=3"); the sink adds the time.
  static void record(const std::string& text);
  // Records a change of the scene stack as every trace writes it ("scene OP CLASS"; the director's
  // scene-change observer calls it).
  static void recordSceneChange(const std::string& op, Scene* scene);
  // Records input a host hands to the game, as every host traces it: "touch began ID X Y" (design
  // points, lower-left origin, as a headless script writes them) and "key back pressed" / "key back
  // released".
  static void recordTouch(TouchPhase phase, int id, Vec2 at);
  static void recordBackKey(bool pressed);
  // Writes one line to a trace file: "SECONDS TEXT" with the director's time, flushed at once.
  // False when it could not be written whole (a full disk, a write error: errno says which).
  static bool writeLine(std::FILE* file, const std::string& text);
  // What a trace that could not be written says: "cannot write trace file PATH: REASON".
  static std::string cannotWrite(const std::string& path, int error);
};

// The trace written to a file as a headless run writes it ("SECONDS TEXT", the director's time,
// flushed per line), scene changes included, for hosts that have no runner (the window, a Java
// host). While open it is the trace's sink and the director's scene-change observer; closing
// (or the destructor) takes both away. "" opens nothing, "-" is standard output. A line that
// cannot be written (a full disk) logs error() once and the file takes no more lines: the trace
// has lost lines, which failed() and close() tell.
class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile() { close(); }
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // False when the file cannot be written (nothing is then installed); an open file is closed first.
  bool open(const std::string& path);
  // False when the trace just closed lost lines (or could not be closed); true with none open.
  bool close();
  // A line of the open trace could not be written; error() says what, as cannotWrite() does.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void lineFailed(int error);
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace qb
