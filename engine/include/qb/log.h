// The engine's debug log: printf-style lines with no meaning for the game. A sink can be installed
// (the headless runner and tests capture lines); `logOnce` prints a given key's line only once.
#pragma once

#include <functional>
#include <string>

namespace qb {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Logs only the first time `key` is seen in this process (missing-asset lines).
void logOnce(const std::string& key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Replaces where log lines go (default: standard error). An empty function restores the default.
void setLogSink(std::function<void(const std::string&)> sink);
// Forgets the keys `logOnce` has seen (tests).
void resetLogOnce();

}  // namespace qb
