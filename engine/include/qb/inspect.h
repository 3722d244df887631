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
  // Parses the text form of a value and stores it; false when the text does not fit the value, with
  // `why` saying what would ("a whole number from 0 to 1"). A refused text changes nothing.
  using Setter = std::function<bool(const std::string& text, std::string& why)>;
  static void registerValue(const std::string& name, Getter getter, Setter setter = nullptr);
  // False when no value has that name.
  static bool read(const std::string& name, std::string& out);
  enum class WriteResult { Written, NoSuchValue, ReadOnly, Refused };
  // Refused when the text does not fit the value (`why` then says what would).
  static WriteResult write(const std::string& name, const std::string& value, std::string* why = nullptr);
  static const std::map<std::string, Getter>& all();

  // Scene classes by name, so the runner can open any room or popup directly.
  using SceneFactory = std::function<class Scene*()>;
  static void registerScene(const std::string& className, SceneFactory factory);
  static const std::map<std::string, SceneFactory>& scenes();
};

}  // namespace qb
