#include "qb/inspect.h"

namespace qb {
namespace {
std::map<std::string, Inspect::Getter>& values() {
  static std::map<std::string, Inspect::Getter> v;
  return v;
}
std::map<std::string, Inspect::Setter>& setters() {
  static std::map<std::string, Inspect::Setter> s;
  return s;
}
}  // namespace

void Inspect::registerValue(const std::string& name, Getter getter, Setter setter) {
  values()[name] = std::move(getter);
  if (setter) {
    setters()[name] = std::move(setter);
  } else {
    setters().erase(name);
  }
}

bool Inspect::write(const std::string& name, const std::string& value) {
  auto it = setters().find(name);
  return it != setters().end() && it->second && it->second(value);
}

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
