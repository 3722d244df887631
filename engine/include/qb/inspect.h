// Named values and scene classes that the game exposes for inspection by the headless runner's `expect global` (and by
// tests): a name and a function that prints the current value. Registering a name again replaces it.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace qb {

class Inspect {
 public:
  using Getter = std::function<std::string()>;
  static void registerValue(const std::string& name, Getter getter);
  // False when no value has that name.
  static bool read(const std::string& name, std::string& out);
  static const std::map<std::string, Getter>& all();

  // Scene classes by name, so the runner can open any room or popup directly.
  using SceneFactory = std::function<class Scene*()>;
  static void registerScene(const std::string& className, SceneFactory factory);
  static const std::map<std::string, SceneFactory>& scenes();
};

}  // namespace qb
