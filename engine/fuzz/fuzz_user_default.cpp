// Fuzzes the key-value store's file parser. Whatever the bytes, parsing must not crash; a text it
// accepts must survive a write/read cycle unchanged; and any set of keys cut from the bytes must
// read back exactly as written (keys that cannot be stored are left out).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "qb/user_default.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Values = std::map<std::string, bool>;
  const std::string text(reinterpret_cast<const char*>(data), size);

  Values parsed;
  if (qb::UserDefault::parse(text, parsed)) {
    Values again;
    if (!qb::UserDefault::parse(qb::UserDefault::serialize(parsed), again) || again != parsed) std::abort();
  } else if (!parsed.empty()) {
    std::abort();  // a refused file must read as empty
  }

  // Keys separated by '\x01'; the first byte of each decides its value.
  Values written, expected;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\x01', start);
    if (end == std::string::npos) end = text.size();
    std::string key = text.substr(start, end - start);
    bool value = !key.empty() && (static_cast<unsigned char>(key[0]) & 1);
    written[key] = value;
    if (qb::UserDefault::isValidKey(key)) expected[key] = value;
    start = end + 1;
  }
  Values read;
  if (!qb::UserDefault::parse(qb::UserDefault::serialize(written), read) || read != expected) std::abort();
  return 0;
}
