#include "qb/inspect.h"

namespace qb {
namespace {
std::map<std::string, Inspect::Getter>& values() {
  static std::map<std::string, Inspect::Getter> v;
  return v;
}
}  // namespace

void Inspect::registerValue(const std::string& name, Getter getter) { values()[name] = std::move(getter); }

bool Inspect::read(const std::string& name, std::string& out) {
  auto it = values().find(name);
  if (it == values().end() || !it->second) return false;
  out = it->second();
  return true;
}

const std::map<std::string, Inspect::Getter>& Inspect::all() { return values(); }

namespace {
std::map<std::string, Inspect::SceneFactory>& factories() {
  static std::map<std::string, Inspect::SceneFactory> f;
  return f;
}
}  // namespace

void Inspect::registerScene(const std::string& className, SceneFactory factory) {
  factories()[className] = std::move(factory);
}

const std::map<std::string, Inspect::SceneFactory>& Inspect::scenes() { return factories(); }

}  // namespace qb
