// Tests of the key-value store: absent keys, the flush/reload round trip, a flush that fails at each
// step of the atomic write (or whose process is killed) leaves the old file or the new one and never
// a mix, and damaged files (every truncation, every flipped byte) read as empty and are replaced by
// the next flush.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/trace.h"
#include "qb/user_default.h"
#include "test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, bool>;

class UserDefaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::freshTestFolder("qb_kv");
    FileUtils::getInstance()->setWritablePath(dir_.string());
    file_ = (dir_ / "UserDefault.txt").string();
    resetLogOnce();
    setLogSink([this](const std::string& line) { log_.push_back(line); });
    Trace::setSink([this](const std::string& line) { trace_.push_back(line); });
    kv()->resetForTests(file_);
  }
  void TearDown() override {
    Trace::setSink(nullptr);
    setLogSink(nullptr);
    fs::remove_all(dir_);
  }
  static UserDefault* kv() { return UserDefault::getInstance(); }
  std::string fileText() const {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void writeText(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }
  Values onDisk() const {
    Values v;
    UserDefault::parse(fileText(), v);
    return v;
  }
  size_t filesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  void store(const Values& values) {
    for (const auto& [k, v] : values) kv()->setBoolForKey(k, v);
    ASSERT_TRUE(kv()->flush());
  }

  fs::path dir_;
  std::string file_;
  std::vector<std::string> log_, trace_;
};

TEST_F(UserDefaultTest, AbsentKeysReadTheDefault) {
  EXPECT_FALSE(kv()->getBoolForKey("is_First"));
  EXPECT_TRUE(kv()->getBoolForKey("is_First", true));
  kv()->setBoolForKey("is_Rating", false);
  EXPECT_FALSE(kv()->getBoolForKey("is_Rating", true));  // present now, so the default is not used
  EXPECT_TRUE(log_.empty());                             // a first run is not an error
}

TEST_F(UserDefaultTest, FlushedValuesSurviveReloadAndUnflushedOnesDoNot) {
  EXPECT_EQ(kv()->filePath(), file_);
  store({{"is_First", true}, {"is_Rating", false}});
  kv()->setBoolForKey("is_Rating", true);  // not flushed
  kv()->setBoolForKey("other", true);
  kv()->reload();
  EXPECT_TRUE(kv()->getBoolForKey("is_First"));
  EXPECT_FALSE(kv()->getBoolForKey("is_Rating", true));
  EXPECT_FALSE(kv()->getBoolForKey("other"));
  EXPECT_EQ(onDisk(), (Values{{"is_First", true}, {"is_Rating", false}}));
  EXPECT_NE(fileText().find("\nis_First=true\n"), std::string::npos);
  EXPECT_EQ(filesInDir(), 1u);  // no temporary file left behind
}

TEST_F(UserDefaultTest, AfterUnloadTheStoreIsTheWritableFolderOfTheNextUse) {
  store({{"is_First", true}});
  kv()->setBoolForKey("is_Rating", true);  // not flushed: lost, as at a process's end
  const fs::path other = test::freshTestFolder("qb_kv_other");
  kv()->unload();
  FileUtils::getInstance()->setWritablePath(other.string());
  EXPECT_FALSE(kv()->getBoolForKey("is_First")) << "the other folder has no key file yet";
  EXPECT_EQ(kv()->filePath(), (other / "UserDefault.txt").string());
  kv()->setBoolForKey("is_Rating", false);
  ASSERT_TRUE(kv()->flush());
  EXPECT_EQ(onDisk(), (Values{{"is_First", true}})) << "the first folder's file is left as it was";

  kv()->unload();
  FileUtils::getInstance()->setWritablePath(dir_.string());
  EXPECT_TRUE(kv()->getBoolForKey("is_First"));
  EXPECT_FALSE(kv()->getBoolForKey("is_Rating")) << "the unflushed value is gone";
  fs::remove_all(other);
}

TEST_F(UserDefaultTest, EverySetIsTracedFlushIsNot) {
  kv()->setBoolForKey("is_First", true);
  kv()->setBoolForKey("is_First", true);
  kv()->setBoolForKey("is_Rating", false);
  kv()->flush();
  EXPECT_EQ(trace_, (std::vector<std::string>{"kv is_First true", "kv is_First true", "kv is_Rating false"}));
}

TEST_F(UserDefaultTest, FlushThatFailsAtAnyStepKeepsTheOldFile) {
  const Values oldValues{{"is_First", true}, {"keep", true}};
  const Values newValues{{"is_First", false}, {"is_Rating", true}, {"keep", true}};
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE("failure at step " + std::to_string(step));
    fs::remove(file_);
    kv()->resetForTests(file_);
    store(oldValues);
    const std::string oldText = fileText();
    for (const auto& [k, v] : newValues) kv()->setBoolForKey(k, v);
    EXPECT_FALSE(kv()->flush(step));
    EXPECT_EQ(fileText(), oldText);
    EXPECT_EQ(filesInDir(), 1u);
    EXPECT_TRUE(kv()->getBoolForKey("is_Rating"));  // memory keeps the new values...
    ASSERT_TRUE(kv()->flush());                      // ...and the next flush writes them
    kv()->reload();
    EXPECT_EQ(onDisk(), newValues);
    EXPECT_TRUE(kv()->getBoolForKey("is_Rating"));
  }
}

// A writer killed at a random moment, again and again: the file is always one complete version.
TEST_F(UserDefaultTest, WriterKilledMidFlushLeavesOneCompleteVersion) {
  Values a, b;
  for (int i = 0; i < 300; ++i) {
    a["key" + std::to_string(i)] = (i % 2) == 0;
    b["key" + std::to_string(i)] = (i % 2) == 1;
  }
  store(a);
  std::mt19937 rng(1234);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned n = 0;; ++n) {
        for (const auto& [k, v] : (n % 2 ? a : b)) kv()->setBoolForKey(k, v);
        kv()->flush();
      }
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(200, 5000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    Values seen;
    ASSERT_TRUE(UserDefault::parse(fileText(), seen));
    EXPECT_TRUE(seen == a || seen == b);
  }
}

std::vector<std::pair<std::string, std::string>> damagedVersionsOf(const std::string& good) {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t n = 0; n < good.size(); ++n) out.emplace_back("first " + std::to_string(n) + " bytes", good.substr(0, n));
  for (size_t i = 0; i < good.size(); ++i) {
    for (unsigned char mask : {0x01, 0x20, 0x80}) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ mask);
      out.emplace_back("byte " + std::to_string(i) + " ^ " + std::to_string(mask), bad);
    }
  }
  return out;
}

TEST(UserDefaultFormat, CompleteFileParsesAndEveryDamagedVersionDoesNot) {
  const Values values{{"is_First", true}, {"is_Rating", false}, {"a", true}};
  const std::string good = UserDefault::serialize(values);
  Values parsed;
  ASSERT_TRUE(UserDefault::parse(good, parsed));
  EXPECT_EQ(parsed, values);

  auto cases = damagedVersionsOf(good);
  const std::pair<const char*, std::string> handmade[] = {
      {"empty", ""},
      {"binary", std::string("\0\xff\x01", 3)},
      {"a line after the end line", good + "x=true\n"},
      {"end line twice", good + good.substr(good.rfind("end "))},
      {"windows line ends", [&] {
         std::string s;
         for (char ch : good) s += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
         return s;
       }()},
      {"upper-case checksum", [&] {
         std::string s = good;
         for (size_t i = s.rfind(' '); i < s.size(); ++i) s[i] = static_cast<char>(std::toupper(s[i]));
         return s;
       }()},
  };
  for (const auto& [what, text] : handmade) cases.emplace_back(what, text);
  for (const auto& [what, text] : cases) {
    Values out{{"stale", true}};
    EXPECT_FALSE(UserDefault::parse(text, out)) << what;
    EXPECT_TRUE(out.empty()) << what;
  }
}

// `text` followed by the end line the writer would put after it (count and CRC-32 of the text).
std::string withEndLine(const std::string& text, size_t count) {
  char end[48];
  std::snprintf(end, sizeof end, "end %zu %08lx\n", count,
                crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  return text + end;
}

TEST(UserDefaultFormat, WrongLinesAreDamageEvenWithAMatchingChecksum) {
  const std::string header = "quillbrook-keys 1\n";
  Values out;
  ASSERT_TRUE(UserDefault::parse(withEndLine(header + "a=true\nb=false\n", 2), out));  // the helper is right
  const struct {
    const char* lines;
    size_t count;
  } cases[] = {{"a=yes\n", 1},  {"a=TRUE\n", 1}, {"a\n", 1},         {"=true\n", 1},
               {"a=true \n", 1}, {"a=true\na=false\n", 2}, {"a=true\n", 2}, {"a=true\n", 0}};
  for (const auto& c : cases) {
    EXPECT_FALSE(UserDefault::parse(withEndLine(header + c.lines, c.count), out)) << c.lines << " count " << c.count;
  }
  EXPECT_FALSE(UserDefault::parse(withEndLine("quillbrook-keys 2\na=true\n", 1), out));  // unknown version
}

TEST_F(UserDefaultTest, DamagedFileReadsEmptyAndTheNextFlushReplacesIt) {
  const std::string good = UserDefault::serialize({{"is_First", true}, {"is_Rating", true}});
  const std::pair<const char*, std::string> cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"truncated before the end marker", good.substr(0, good.rfind("end "))},
      {"flipped byte", std::string(good).replace(good.find("true"), 1, "T")},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    writeText(text);
    log_.clear();
    kv()->resetForTests(file_);
    EXPECT_FALSE(kv()->getBoolForKey("is_First"));
    EXPECT_FALSE(kv()->getBoolForKey("is_Rating"));
    EXPECT_EQ(log_.size(), 1u);
    kv()->setBoolForKey("is_Rating", true);
    ASSERT_TRUE(kv()->flush());
    EXPECT_EQ(onDisk(), (Values{{"is_Rating", true}}));
  }
}

// The key file is read only when it is a plain file within the cap; a link (even to a good file), a
// folder or a file past the cap reads as damaged, and the next flush puts a plain file in its place
// while whatever a link pointed at keeps its bytes.
TEST_F(UserDefaultTest, ALinkAFolderOrAFileOverTheCapReadsAsDamaged) {
  const std::string good = UserDefault::serialize({{"is_First", true}});
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "_outside.txt");
  // Good files of one long key, exactly at the cap (it parses) and one byte past it (refused).
  const size_t fixed = UserDefault::serialize({{"k", true}}).size() - 1;  // all but the key's letters
  const std::string capKey(UserDefault::kMaxFileBytes - fixed, 'k');
  const std::string padded = UserDefault::serialize({{capKey, true}});
  const std::string over = UserDefault::serialize({{capKey + "k", true}});
  ASSERT_EQ(padded.size(), UserDefault::kMaxFileBytes);
  ASSERT_EQ(over.size(), UserDefault::kMaxFileBytes + 1);
  struct Case {
    const char* what;
    std::function<void()> plant;
    bool readable;
  } cases[] = {
      {"a plain file at the cap", [&] { writeText(padded); }, true},
      {"a good file one byte past the cap", [&] { writeText(over); }, false},
      {"a huge file", [&] { writeText(good); fs::resize_file(file_, 300u << 20); }, false},
      {"a link to a good file", [&] { std::ofstream(outside, std::ios::binary) << good; fs::create_symlink(outside, file_); }, false},
      {"a dangling link", [&] { fs::create_symlink(dir_ / "nowhere", file_); }, false},
      {"a folder", [&] { fs::create_directory(file_); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file_);
    fs::remove(outside);
    c.plant();
    log_.clear();
    kv()->resetForTests(file_);
    EXPECT_EQ(log_.size(), c.readable ? 0u : 1u);
    if (c.readable) {
      EXPECT_TRUE(kv()->getBoolForKey(capKey));
      continue;
    }
    EXPECT_FALSE(kv()->getBoolForKey("is_First"));
    EXPECT_FALSE(kv()->getBoolForKey(capKey + "k"));
    if (fs::is_directory(file_)) continue;  // a folder cannot be replaced by a rename
    kv()->setBoolForKey("is_Rating", true);
    ASSERT_TRUE(kv()->flush());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
    EXPECT_EQ(onDisk(), (Values{{"is_Rating", true}}));
    if (fs::exists(outside)) {
      std::ifstream in(outside, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good);
    }
  }
  fs::remove(outside);
}

TEST_F(UserDefaultTest, KeysThatCannotBeStoredAreRefusedAndOddOnesRoundTrip) {
  for (const std::string& key : {std::string(""), std::string("a=b"), std::string("a\nb"), std::string("a\rb"),
                                std::string("a\0b", 3)}) {
    kv()->setBoolForKey(key, true);
    EXPECT_FALSE(kv()->getBoolForKey(key));
  }
  EXPECT_TRUE(trace_.empty());
  // Odd keys that can be stored, among them ones that look like the file's end line.
  const char* storable[] = {"ok key with spaces and \xc3\xa9", "end ", "end 0 00000000", " ", "quillbrook-keys 1"};
  for (const char* key : storable) kv()->setBoolForKey(key, true);
  ASSERT_TRUE(kv()->flush());
  kv()->reload();
  for (const char* key : storable) EXPECT_TRUE(kv()->getBoolForKey(key)) << key;
  EXPECT_EQ(onDisk().size(), std::size(storable));
}

}  // namespace
}  // namespace qb
