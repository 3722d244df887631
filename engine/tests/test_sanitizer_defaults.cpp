// The sanitizer build's runtime defaults (cmake/sanitizer_defaults.cpp): the leak check at exit
// survives a dynamic TLS block that starts 16 bytes into a page, and still sees what such a block
// holds. A copy of this program, started without malloc's quarantine so that freed blocks come back
// at once, puts the block there and runs the leak check.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kProbe = "QB_TLS_PROBE";

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In the copy: the module's block lands on a freed block at page offset 16 (malloc hands out the
// freed blocks of its size last freed first, and dlopen takes some of them first), holds the only
// pointer to a heap block, and the leak check runs.
[[noreturn]] void probe() {
  std::vector<void*> held, spots;
  held.reserve(300000);
  while (spots.size() < 1000) {
    void* p = std::malloc(24);
    ((reinterpret_cast<uintptr_t>(p) & 4095) == 16 ? spots : held).push_back(p);
  }
  for (void* p : spots) std::free(p);
  void* module = dlopen(QB_TLS_MODULE, RTLD_NOW);
  if (!module) {
    std::printf("dlopen: %s\n", dlerror());
    std::_Exit(3);
  }
  auto slotsOf = reinterpret_cast<void** (*)()>(dlsym(module, "qb_tls_module_slots"));
  void** slots = slotsOf();
  std::printf("block at page offset %u\n", unsigned(reinterpret_cast<uintptr_t>(slots) & 4095));
  slots[0] = std::malloc(100);  // only the thread-local slot holds it
  for (void* p : held) std::free(p);
  std::fflush(stdout);
  __lsan_do_leak_check();
  std::printf("leak check done\n");
  std::fflush(stdout);
  std::_Exit(0);
}

struct ProbeRun {
  int status = -1;  // exit status, or 128 + the signal
  std::string out, err;
};

// This test again in a copy of the program, with `asanOptions` and no quarantine.
ProbeRun runProbe(const fs::path& dir, const std::string& asanOptions) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv(kProbe, "1", 1);
    ::setenv("ASAN_OPTIONS",
             ("detect_leaks=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0" + asanOptions).c_str(), 1);
    const std::string filter =
        "--gtest_filter=" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::execl("/proc/self/exe", "probe", filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  ProbeRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = readAll(dir / "out");
  r.err = readAll(dir / "err");
  return r;
}
#endif

TEST(SanitizerDefaults, LeakCheckSurvivesADynamicTlsBlock16BytesIntoAPage) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only the AddressSanitizer build checks leaks";
#else
  if (std::getenv(kProbe)) probe();
  const fs::path dir = fs::temp_directory_path() / ("qb_tls_probe_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The runtime's own behaviour, to know the probe provokes it.
  const ProbeRun raw = runProbe(dir, ":intercept_tls_get_addr=1");
  const ProbeRun mended = runProbe(dir, "");
  fs::remove_all(dir);
  ASSERT_NE(mended.out.find("block at page offset 16"), std::string::npos) << "the probe could not place the block\n"
                                                                           << mended.out << mended.err;
  EXPECT_EQ(mended.status, 0) << mended.err;
  EXPECT_NE(mended.out.find("leak check done"), std::string::npos) << mended.out << mended.err;
  EXPECT_EQ(mended.err.find("Tracer caught"), std::string::npos) << mended.err;
  EXPECT_EQ(mended.err.find("detected memory leaks"), std::string::npos) << "a block held by TLS is not a leak\n"
                                                                         << mended.err;
  if (raw.err.find("Tracer caught signal 11") == std::string::npos)
    std::printf("note: this runtime reads the block's size right; the default only keeps it that way\n");
#endif
}

}  // namespace
