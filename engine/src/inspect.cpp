/*
 * Keeps tables of getters, optional setters and scene factories by name, so that a running
 * program's values can be read, written and listed. Each table is a function-local static built on
 * first use, so registering works even during static initialisation.
 */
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
    // Registering a name again without a setter makes it read-only, rather than leaving the old
    // setter beside the new getter.
    setters().erase(name);
  }
}

Inspect::WriteResult Inspect::write(const std::string& name, const std::string& value, std::string* why) {
  if (!values().count(name)) return WriteResult::NoSuchValue;
  auto it = setters().find(name);
  if (it == setters().end() || !it->second) return WriteResult::ReadOnly;
  std::string reason;
  if (it->second(value, reason)) return WriteResult::Written;
  // Filled in only for Refused; the other results leave the caller's string untouched.
  if (why) *why = reason;
  return WriteResult::Refused;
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
