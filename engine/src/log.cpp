/*
 * Formats messages and passes them to an installed sink, or to stderr without one. One mutex
 * guards the sink, the output and the keys logOnce has seen.
 */
#include "qb/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace qb {
namespace {

std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
std::set<std::string>& seenKeys() {
  static std::set<std::string> s;
  return s;
}

void emit(const char* fmt, va_list ap) {
  char buf[2048];
  // Longer messages are cut to 2047 characters.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  std::lock_guard<std::mutex> lock(logMutex());
  if (sink()) {
    // Runs with the mutex held, so a sink must not call back into the functions here: the mutex is
    // not recursive.
    sink()(buf);
  } else {
    std::fprintf(stderr, "qb: %s\n", buf);
  }
}

}  // namespace

void log(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(fmt, ap);
  va_end(ap);
}

void logOnce(const std::string& key, const char* fmt, ...) {
  {
    // The inner scope frees the mutex before emit locks it again.
    std::lock_guard<std::mutex> lock(logMutex());
    if (!seenKeys().insert(key).second) return;
  }
  va_list ap;
  va_start(ap, fmt);
  emit(fmt, ap);
  va_end(ap);
}

void setLogSink(std::function<void(const std::string&)> s) {
  std::lock_guard<std::mutex> lock(logMutex());
  sink() = std::move(s);
}

void resetLogOnce() {
  std::lock_guard<std::mutex> lock(logMutex());
  seenKeys().clear();
}

}  // namespace qb
