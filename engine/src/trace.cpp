#include "qb/trace.h"

#include "qb/director.h"

namespace qb {
namespace {
Trace::Sink& traceSink() {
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
  static const char* const kPhases[] = {"began", "moved", "ended", "cancelled"};
  char line[96];
  std::snprintf(line, sizeof line, "touch %s %d %g %g", kPhases[int(phase)], id, double(at.x), double(at.y));
  record(line);
}

void Trace::recordBackKey(bool pressed) { record(pressed ? "key back pressed" : "key back released"); }

void Trace::writeLine(std::FILE* file, const std::string& text) {
  std::fprintf(file, "%.3f %s\n", Director::getInstance()->getTotalTime(), text.c_str());
  std::fflush(file);
}

bool TraceFile::open(const std::string& path) {
  close();
  if (path.empty()) return true;
  file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (!file_) return false;
  Trace::setSink([file = file_](const std::string& text) { Trace::writeLine(file, text); });
  Director::getInstance()->setSceneChangeObserver(&Trace::recordSceneChange);
  return true;
}

void TraceFile::close() {
  if (!file_) return;
  Trace::setSink(nullptr);
  Director::getInstance()->setSceneChangeObserver(nullptr);
  if (file_ != stdout) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace qb
