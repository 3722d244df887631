// Atomic saves: the order of the steps that make a save survive a power cut. This executable
// provides its own fsync (forwarding to the system call) so the test can see which files and
// folders each save flushes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/texture.h"
#include "qb/user_default.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

struct Flush {
  std::string path;  // what the descriptor named
  bool folder;
};
std::vector<Flush>& flushes() {
  static std::vector<Flush> f;
  return f;
}
std::mutex& flushesMutex() {  // saves on several threads flush at once
  static std::mutex m;
  return m;
}

}  // namespace

extern "C" int fsync(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096] = {};
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  {
    std::lock_guard<std::mutex> lock(flushesMutex());
    flushes().push_back({n > 0 ? std::string(target, size_t(n)) : std::string(), folder});
  }
  return int(::syscall(SYS_fsync, fd));
}

namespace qb {
namespace {

class FileSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::freshTestFolder("qb_save");
    dir_ = fs::canonical(dir_);
    flushes().clear();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporaries of `file` in its folder, whoever wrote them.
  static std::vector<std::string> temporariesOf(const std::string& file) {
    std::vector<std::string> found;
    const fs::path p(file);
    for (const auto& entry : fs::directory_iterator(p.parent_path()))
      if (FileUtils::isTemporaryOf(entry.path().filename().string(), p.filename().string()))
        found.push_back(entry.path().filename().string());
    return found;
  }
  fs::path dir_;
};

// Every way the game saves a file: raw bytes, a picture, the key-value store.
struct Save {
  const char* what;
  std::string file;
  std::function<bool()> save;
};
std::vector<Save> everySave(const fs::path& dir) {
  const std::string plain = (dir / "plain.bin").string();
  const std::string picture = (dir / "picture.png").string();
  const std::string keys = (dir / "UserDefault.txt").string();
  return {
      {"bytes", plain, [=] { return FileUtils::getInstance()->writeFileAtomically(plain, "abc", 3); }},
      {"picture", picture,
       [=] {
         Image img;
         img.initWithRgba(2, 2, std::vector<uint8_t>(16, 200), false);
         return img.saveToPng(picture);
       }},
      {"key-value store", keys,
       [=] {
         UserDefault::getInstance()->resetForTests(keys);
         UserDefault::getInstance()->setBoolForKey("k", true);
         flushes().clear();
         return UserDefault::getInstance()->flush();
       }},
  };
}

// Every save flushes the file's data before the rename and its folder after.
TEST_F(FileSave, EverySaveFlushesTheFileThenItsFolder) {
  FileUtils::getInstance()->setWritablePath(dir_.string());
  for (const Save& c : everySave(dir_)) {
    SCOPED_TRACE(c.what);
    flushes().clear();
    ASSERT_TRUE(c.save());
    EXPECT_TRUE(fs::is_regular_file(c.file));
    EXPECT_TRUE(temporariesOf(c.file).empty());
    ASSERT_EQ(flushes().size(), 2u);
    const fs::path tmp(flushes()[0].path);
    EXPECT_EQ(tmp.parent_path(), fs::path(c.file).parent_path());
    EXPECT_TRUE(FileUtils::isTemporaryOf(tmp.filename().string(), fs::path(c.file).filename().string()));
    EXPECT_FALSE(flushes()[0].folder);
    EXPECT_EQ(flushes()[1].path, fs::path(c.file).parent_path().string());
    EXPECT_TRUE(flushes()[1].folder);
  }
  FileUtils::getInstance()->setWritablePath("");
}

// Whatever stands at the temporary names a save would take (a link planted towards a file elsewhere,
// a dangling link, a file) is neither followed nor reused nor removed: the save takes another name
// and lands as a plain file of its own, and the file elsewhere keeps its bytes.
TEST_F(FileSave, ALinkOrFileAtTheTemporaryNameIsNotFollowed) {
  FileUtils::getInstance()->setWritablePath(dir_.string());
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "_outside");
  const std::string kept = "not the game's";
  const std::pair<const char*, std::function<void(const std::string&)>> plants[] = {
      {"link to a file elsewhere", [&](const std::string& tmp) { fs::create_symlink(outside, tmp); }},
      {"dangling link", [&](const std::string& tmp) { fs::create_symlink(dir_ / "nowhere", tmp); }},
      {"a file", [&](const std::string& tmp) { std::ofstream(tmp) << "planted and longer than the save"; }},
  };
  for (const auto& [how, plant] : plants) {
    for (const Save& c : everySave(dir_)) {
      SCOPED_TRACE(std::string(how) + ", " + c.what);
      fs::remove(c.file);
      std::ofstream(outside, std::ios::binary | std::ios::trunc) << kept;
      // The next names this process would take, and the one older builds took.
      std::vector<std::string> planted = {c.file + ".tmp"};
      for (unsigned ahead = 0; ahead < 3; ++ahead) planted.push_back(FileUtils::nextTemporaryName(c.file, ahead));
      for (const std::string& name : planted) plant(name);
      const std::string fourth = FileUtils::nextTemporaryName(c.file, 3);
      flushes().clear();
      ASSERT_TRUE(c.save());
      ASSERT_FALSE(flushes().empty());
      EXPECT_EQ(flushes()[0].path, fourth) << "the names taken are skipped";
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file)));
      for (const std::string& name : planted) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << name;
        fs::remove(name);
      }
      EXPECT_TRUE(temporariesOf(c.file).empty());
      std::ifstream in(outside, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
      EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    }
  }
  // The saved files read back as what was saved.
  std::ifstream plain(dir_ / "plain.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plain), {}), "abc");
  Image img;
  EXPECT_TRUE(img.initWithFile((dir_ / "picture.png").string()));
  fs::remove(outside);
  FileUtils::getInstance()->setWritablePath("");
}

// A save that fails before the rename flushes no folder: nothing in it changed.
TEST_F(FileSave, AFailedSaveLeavesTheOldFileAndFlushesNoFolder) {
  const std::string path = (dir_ / "kept.bin").string();
  ASSERT_TRUE(FileUtils::getInstance()->writeFileAtomically(path, "old", 3));
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    flushes().clear();
    EXPECT_FALSE(FileUtils::getInstance()->writeFileAtomically(path, "newer", 5, step));
    for (const Flush& f : flushes()) EXPECT_FALSE(f.folder);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  }
}

// A crash leaves its temporary behind; the next save of that file removes the ones whose writer has
// ended and that are old enough not to be a write still going on. Another live game's temporary,
// and another file's, stay.
TEST_F(FileSave, ASaveRemovesOnlyTheStaleTemporariesOfItsFile) {
  // A process id that has ended: a child that exited at once.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string ended = std::to_string(child), live = std::to_string(::getppid());
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  const auto fresh = fs::file_time_type::clock::now();
  struct Case {
    const char* what;
    std::string name;
    fs::file_time_type written;
    bool removed;
  } cases[] = {
      {"an ended writer's, old", "kept.bin." + ended + ".3.tmp", old, true},
      {"an older build's, old", "kept.bin.tmp", old, true},
      {"an ended writer's, fresh", "kept.bin." + ended + ".4.tmp", fresh, false},
      {"an older build's, fresh", "kept.bin.tmp", fresh, false},
      {"a live writer's, old", "kept.bin." + live + ".5.tmp", old, false},
      {"another file's", "other.bin." + ended + ".6.tmp", old, false},
  };
  const std::string path = (dir_ / "kept.bin").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path leftover = dir_ / c.name;
    std::ofstream(leftover) << "half a picture";
    fs::last_write_time(leftover, c.written);
    ASSERT_TRUE(FileUtils::getInstance()->writeFileAtomically(path, "new", 3));
    EXPECT_EQ(fs::exists(leftover), !c.removed);
    fs::remove(leftover);
  }
}

// Two games (processes) or two threads saving the same picture at once, many times: every save
// works and says so, none logs a failure, and the file is always one whole picture of one of them.
TEST_F(FileSave, SavesOfOneFileAtOnceEachLandWhole) {
  const std::string path = (dir_ / "ScreenShot2.png").string();
  std::vector<std::string> pictures;
  for (int shade : {40, 200}) {
    std::vector<uint8_t> rgba(96 * 96 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(shade + int(i * 7 % 31));
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(96, 96, rgba.data(), png));
    pictures.emplace_back(png.begin(), png.end());
  }
  constexpr int kSaves = 100;
  // One writer's saves; how many failed or logged a line.
  auto saveMany = [path](const std::string& picture, const std::function<int()>& linesLogged) {
    int bad = 0;
    for (int i = 0; i < kSaves; ++i)
      if (!FileUtils::getInstance()->writeFileAtomically(path, picture.data(), picture.size())) ++bad;
    return bad + linesLogged();
  };
  // Starts a writer of `picture`; the function returned says -1 while it runs, then what it found.
  using Start = std::function<std::function<int()>(const std::string&)>;
  std::atomic<int> lines{0};
  const std::pair<const char*, Start> writers[] = {
      {"two processes",
       [&](const std::string& picture) -> std::function<int()> {
         const pid_t pid = ::fork();
         if (pid == 0) {
           int own = 0;
           setLogSink([&own](const std::string&) { ++own; });
           ::_exit(std::min(saveMany(picture, [&own] { return own; }), 100));
         }
         auto result = std::make_shared<int>(-1);
         return [pid, result] {
           int status = 0;
           if (*result < 0 && ::waitpid(pid, &status, WNOHANG) == pid)
             *result = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
           return *result;
         };
       }},
      {"two threads",
       [&](const std::string& picture) -> std::function<int()> {
         auto result = std::make_shared<std::atomic<int>>(-1);
         std::thread([&, result, picture] { *result = saveMany(picture, [&] { return lines.load(); }); }).detach();
         return [result] { return result->load(); };
       }},
  };
  setLogSink([&](const std::string&) { ++lines; });
  for (const auto& [what, start] : writers) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(FileUtils::getInstance()->writeFileAtomically(path, pictures[0].data(), pictures[0].size()));
    std::vector<std::function<int()>> running;
    for (const std::string& picture : pictures) running.push_back(start(picture));
    // Meanwhile the file is read again and again: never half a picture, never missing.
    int torn = 0, reads = 0, bad = 0;
    for (size_t finished = 0; finished < running.size();) {
      std::ifstream in(path, std::ios::binary);
      const std::string now((std::istreambuf_iterator<char>(in)), {});
      ++reads;
      if (now != pictures[0] && now != pictures[1]) ++torn;
      finished = 0;
      for (auto& result : running) {
        const int r = result();
        if (r >= 0) ++finished;
      }
    }
    for (auto& result : running) bad += result();
    EXPECT_EQ(bad, 0) << "saves that failed, and lines logged";
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_TRUE(temporariesOf(path).empty());
    lines = 0;
  }
  setLogSink(nullptr);
}

}  // namespace
}  // namespace qb
