/*
 * Keeps boolean settings in memory and stores them as a small text file: a header, one key=true or
 * key=false line per entry, and an end line with the entry count and a CRC-32 of all text before
 * it. The first get, set or flush loads the file; sets change memory only, until flush() writes
 * everything out. A file that fails any check yields an empty set, not a partial one. Reloading or
 * unloading drops changes that were not flushed.
 */
#include "qb/user_default.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>

#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/trace.h"

namespace qb {
namespace {

constexpr char kFileName[] = "UserDefault.txt";
constexpr char kHeader[] = "quillbrook-keys 1\n";

// Takes a length so that parse() can check just the text in front of the end line.
uint32_t crcOf(const std::string& text, size_t length) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(length)));
}

std::string endLine(size_t count, uint32_t crc) {
  // The longest line needs 4 + 20 + 1 + 8 + 1 characters and a terminator, 35 bytes.
  char buf[48];
  std::snprintf(buf, sizeof buf, "end %zu %08x\n", count, static_cast<unsigned>(crc));
  return buf;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
  static UserDefault instance;
  return &instance;
}

bool UserDefault::isValidKey(const std::string& key) {
  // The explicit length 4 keeps the NUL in the set. Any of these characters inside a key would
  // break the line format.
  return !key.empty() && key.find_first_of(std::string("=\n\r\0", 4)) == std::string::npos;
}

std::string UserDefault::serialize(const std::map<std::string, bool>& values) {
  std::string text = kHeader;
  size_t count = 0;
  for (const auto& [key, value] : values) {
    if (!isValidKey(key)) continue;
    text += key;
    text += value ? "=true\n" : "=false\n";
    // Counts written lines, not map entries, because parse() compares the number with the entries
    // it has read.
    ++count;
  }
  return text + endLine(count, crcOf(text, text.size()));
}

bool UserDefault::parse(const std::string& text, std::map<std::string, bool>& out) {
  out.clear();
  const std::string header = kHeader;
  // A text shorter than the header already fails the comparison, so back() is not reached with an
  // empty string.
  if (text.compare(0, header.size(), header) != 0 || text.back() != '\n') return false;
  // Moved into `out` only once the end line matches, which leaves `out` empty on every failure.
  std::map<std::string, bool> values;
  size_t pos = header.size();
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);  // found: the text ends with '\n'
    std::string line = text.substr(pos, eol - pos);
    size_t eq = line.find('=');
    if (eq == std::string::npos) {  // key lines always hold '=', the end line never does
      // The end line must be the last one and must be exactly what serialize() writes for the
      // lines before it, which rules out leading zeros, upper-case hex and stray characters.
      if (eol + 1 != text.size()) return false;
      if (line + "\n" != endLine(values.size(), crcOf(text, pos))) return false;
      out = std::move(values);
      return true;
    }
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (!isValidKey(key) || (value != "true" && value != "false")) return false;
    if (!values.emplace(key, value == "true").second) return false;  // a key twice
    pos = eol + 1;
  }
  return false;  // no end line: truncated
}

const std::string& UserDefault::filePath() {
  if (path_.empty()) path_ = FileUtils::getInstance()->getWritablePath() + kFileName;
  return path_;
}

namespace {

enum class KeyFile { Missing, Read, Unreadable };

// Reads the key file without following a link and without reading past kMaxFileBytes + 1: a link,
// anything but a plain file, or a file past the cap is unreadable.
KeyFile readKeyFile(const std::string& path, std::string& out) {
  out.clear();
  // O_NONBLOCK keeps open() from waiting on a FIFO without a writer; the fstat() check then turns
  // it down.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? KeyFile::Missing : KeyFile::Unreadable;
  struct stat st {};
  KeyFile result = KeyFile::Unreadable;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= off_t(UserDefault::kMaxFileBytes)) {
    // The spare byte reveals a file that grew past the cap after fstat().
    char buf[UserDefault::kMaxFileBytes + 1];
    size_t got = 0;
    ssize_t n = 0;
    while (got < sizeof buf && (n = ::read(fd, buf + got, sizeof buf - got)) > 0) got += size_t(n);
    if (n >= 0 && got <= UserDefault::kMaxFileBytes) {
      out.assign(buf, got);
      result = KeyFile::Read;
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

void UserDefault::load() {
  // Set even if reading fails, so a damaged file is read and logged once instead of on every
  // access.
  loaded_ = true;
  values_.clear();
  std::string text;
  KeyFile file = readKeyFile(filePath(), text);
  if (file == KeyFile::Missing) return;  // first run
  if (file == KeyFile::Unreadable || !parse(text, values_))
    log("stored keys in %s are unreadable or damaged; starting empty", filePath().c_str());
}

void UserDefault::ensureLoaded() {
  if (!loaded_) load();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
  ensureLoaded();
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
  ensureLoaded();
  if (!isValidKey(key)) {
    logOnce("kv-key:" + key, "refused stored key \"%s\"", key.c_str());
    return;
  }
  values_[key] = value;
  Trace::record("kv " + key + (value ? " true" : " false"));
}

bool UserDefault::flush(int failAtStep) {
  // Without this, flushing before any access would replace the stored keys with an empty set.
  ensureLoaded();
  std::string text = serialize(values_);
  if (FileUtils::getInstance()->writeFileAtomically(filePath(), text.data(), text.size(), failAtStep)) return true;
  log("could not save stored keys to %s", filePath().c_str());
  return false;
}

void UserDefault::reload() { load(); }

void UserDefault::unload() {
  // With the path forgotten, the next access asks FileUtils for it again.
  path_.clear();
  values_.clear();
  loaded_ = false;
}

void UserDefault::resetForTests(const std::string& path) {
  path_ = path;
  load();
}

}  // namespace qb
