// The event trace that the headless runner prints and scripts check: one line per observable event
// (scene changes, sounds, host calls, saved pictures, stored keys). Nothing is recorded until a sink
// is installed, so the window build pays nothing.
#pragma once

#include <functional>
#include <string>

namespace qb {

class Trace {
 public:
  using Sink = std::function<void(const std::string& line)>;
  static void setSink(Sink sink);
  static bool enabled();
  // Records `text` (for example "sound effect tap button.ogg id=3"); the sink adds the time.
  static void record(const std::string& text);
};

}  // namespace qb
