/*
 * Turns engine events into text lines and passes them to one process-wide sink, which drops them
 * while it is empty. An open trace file installs itself as that sink and as the director's scene
 * change observer, then stamps each line with the director's total time. Closing undoes both
 * hooks.
 */
#include "qb/trace.h"

#include <cerrno>
#include <cstring>

#include "qb/director.h"
#include "qb/log.h"

namespace qb {
namespace {
Trace::Sink& traceSink() {
  // Built on first call, so it is ready even for callers that run during static initialization.
  static Trace::Sink s;
  return s;
}
}  // namespace

void Trace::setSink(Sink sink) { traceSink() = std::move(sink); }
bool Trace::enabled() { return static_cast<bool>(traceSink()); }
void Trace::record(const std::string& text) {
  if (traceSink()) traceSink()(text);
}

void Trace::recordSceneChange(const std::string& op, Scene* scene) {
  record("scene " + op + " " + (scene ? scene->className() : std::string("?")));
}

void Trace::recordTouch(TouchPhase phase, int id, Vec2 at) {
  if (!enabled()) return;
  // Indexed by the phase's integer value, so the order must match the TouchPhase enumerators.
  // Touch 0 beginning at (10.5, 20) gives "touch began 0 10.5 20".
  static const char* const kPhases[] = {"began", "moved", "ended", "cancelled"};
  char line[96];
  std::snprintf(line, sizeof line, "touch %s %d %g %g", kPhases[int(phase)], id, double(at.x), double(at.y));
  record(line);
}

void Trace::recordBackKey(bool pressed) { record(pressed ? "key back pressed" : "key back released"); }

bool Trace::writeLine(std::FILE* file, const std::string& text) {
  const bool written = std::fprintf(file, "%.3f %s\n", Director::getInstance()->getTotalTime(), text.c_str()) >= 0;
  // Flushing per line keeps earlier lines if the process dies. It comes first in the expression so
  // that it runs even when the print failed.
  return std::fflush(file) == 0 && written;
}

std::string Trace::cannotWrite(const std::string& path, int error) {
  return "cannot write trace file " + path + ": " + std::strerror(error);
}

bool TraceFile::open(const std::string& path) {
  close();
  // An empty path means no tracing, which counts as success.
  if (path.empty()) return true;
  file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (!file_) return false;
  path_ = path;
  error_.clear();
  // The sink captures this, so the object must stay at its address until close().
  Trace::setSink([this](const std::string& text) {
    if (!failed() && !Trace::writeLine(file_, text)) lineFailed(errno);
  });
  Director::getInstance()->setSceneChangeObserver(&Trace::recordSceneChange);
  return true;
}

void TraceFile::lineFailed(int error) {
  error_ = Trace::cannotWrite(path_, error);
  log("%s", error_.c_str());
}

bool TraceFile::close() {
  if (!file_) return true;
  // Unhook before closing, so no record can reach a closed stream.
  Trace::setSink(nullptr);
  Director::getInstance()->setSceneChangeObserver(nullptr);
  // The failed() check keeps the first error instead of replacing it with a later one.
  if (file_ != stdout && std::fclose(file_) != 0 && !failed()) lineFailed(errno);
  file_ = nullptr;
  return !failed();
}

}  // namespace qb
