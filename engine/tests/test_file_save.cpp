// Atomic saves: the order of the steps that make a save survive a power cut. This executable
// provides its own fsync (forwarding to the system call) so the test can see which files and
// folders each save flushes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qb/file_utils.h"
#include "qb/texture.h"
#include "qb/user_default.h"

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

}  // namespace

extern "C" int fsync(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096] = {};
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  flushes().push_back({n > 0 ? std::string(target, size_t(n)) : std::string(), folder});
  return int(::syscall(SYS_fsync, fd));
}

namespace qb {
namespace {

class FileSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qb_save_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    dir_ = fs::canonical(dir_);
    flushes().clear();
  }
  void TearDown() override { fs::remove_all(dir_); }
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
    EXPECT_FALSE(fs::exists(c.file + ".tmp"));
    ASSERT_EQ(flushes().size(), 2u);
    EXPECT_EQ(flushes()[0].path, c.file + ".tmp");
    EXPECT_FALSE(flushes()[0].folder);
    EXPECT_EQ(flushes()[1].path, fs::path(c.file).parent_path().string());
    EXPECT_TRUE(flushes()[1].folder);
  }
  FileUtils::getInstance()->setWritablePath("");
}

// Whatever stands at the temporary name (a link planted towards a file elsewhere, a dangling link, a
// stale temporary) is neither followed nor reused: the save lands as a plain file of its own and the
// file elsewhere keeps its bytes.
TEST_F(FileSave, ALinkOrFileAtTheTemporaryNameIsNotFollowed) {
  FileUtils::getInstance()->setWritablePath(dir_.string());
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "_outside");
  const std::string kept = "not the game's";
  const std::pair<const char*, std::function<void(const std::string&)>> plants[] = {
      {"link to a file elsewhere", [&](const std::string& tmp) { fs::create_symlink(outside, tmp); }},
      {"dangling link", [&](const std::string& tmp) { fs::create_symlink(dir_ / "nowhere", tmp); }},
      {"stale temporary", [&](const std::string& tmp) { std::ofstream(tmp) << "stale and longer than the save"; }},
  };
  for (const auto& [how, plant] : plants) {
    for (const Save& c : everySave(dir_)) {
      SCOPED_TRACE(std::string(how) + ", " + c.what);
      fs::remove(c.file);
      std::ofstream(outside, std::ios::binary | std::ios::trunc) << kept;
      plant(c.file + ".tmp");
      ASSERT_TRUE(c.save());
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file)));
      EXPECT_FALSE(fs::exists(fs::symlink_status(c.file + ".tmp")));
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

}  // namespace
}  // namespace qb
