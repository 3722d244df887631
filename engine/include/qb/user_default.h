// The game's persistent key-value store: booleans kept in "UserDefault.txt" in the writable folder.
// An absent key reads as the default (false). set changes memory only; flush writes the whole file
// atomically, so a crash leaves either the old or the new file. The file is a header line, one
// `key=true|false` line per key and an end line with the key count and a CRC-32 of everything
// before it: a corrupt or truncated file reads as empty (one log line) and the next flush replaces
// it. Keys must be non-empty without '=', line breaks or NUL; other keys are refused with a log line.
// The file is read without following a link, and only up to kMaxFileBytes (4 KiB; the game's two
// keys take 63 bytes): a link, a file past the cap or anything but a plain file reads as damaged
// without being read whole.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace qb {

class UserDefault {
 public:
  static constexpr size_t kMaxFileBytes = 4096;

  static UserDefault* getInstance();

  bool getBoolForKey(const std::string& key, bool defaultValue = false);
  void setBoolForKey(const std::string& key, bool value);
  // Writes every key; false (and a log line) when the write failed, in which case the file on disk
  // is unchanged. `failAtStep` injects a write failure for tests (see FileUtils::writeFileAtomically).
  bool flush(int failAtStep = 0);

  // Drops unflushed changes and reads the file again.
  void reload();
  // Lets go of the values and of the file's place: the next use reads "UserDefault.txt" of the
  // writable folder as it is then (a host that ends the game and starts another in the process).
  // Changes not flushed are lost, as at the end of a process.
  void unload();
  // Points the store at `filePath` (which must lie in the writable folder) and reads it.
  void resetForTests(const std::string& filePath);
  const std::string& filePath();

  // The file format, exposed for tests and the fuzz target. parse() fills `out` and returns true
  // only for a complete, intact file; otherwise `out` is left empty.
  static bool parse(const std::string& text, std::map<std::string, bool>& out);
  static std::string serialize(const std::map<std::string, bool>& values);
  static bool isValidKey(const std::string& key);

 private:
  UserDefault() = default;
  void ensureLoaded();
  void load();

  std::string path_;
  std::map<std::string, bool> values_;
  bool loaded_ = false;
};

}  // namespace qb
