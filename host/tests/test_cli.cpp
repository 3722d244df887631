// The headless program as a user runs it: command lines and script lines it must refuse (status 2
// and a message saying what was wrong), the folders it must make work, and the signals that must
// end a run at once. Each case runs the built program against its own test scene.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qb_cli_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "writable");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the program in `dir_` with the test scene; standard input from `stdinText`. With
  // `ownEnvironment` the program gets none of the Mesa settings the test scripts make.
  pid_t start(const std::vector<std::string>& args, const std::string& stdinText = "", bool ownEnvironment = false) {
    std::ofstream(dir_ / "stdin.txt", std::ios::binary) << stdinText;
    std::vector<std::string> all = {QB_QUILLBROOK};
    all.insert(all.end(), prefix_.begin(), prefix_.end());
    if (giveWritable_) all.insert(all.end(), {"--writable", (dir_ / "writable").string()});
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = ::fork();
    if (pid == 0) {
      if (ownEnvironment) {
        ::unsetenv("LP_NUM_THREADS");
        ::unsetenv("MESA_SHADER_CACHE_DISABLE");
      }
      // Without --writable the game's default folder is one of the test's own.
      ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
      for (const auto& [name, value] : environment_) {
        if (value.empty()) {
          ::unsetenv(name.c_str());
        } else {
          ::setenv(name.c_str(), value.c_str(), 1);
        }
      }
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      int in = ::open("stdin.txt", O_RDONLY);
      int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // Exit status, or 128 + the signal that ended it.
  static int status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

  // Bytes of memory `pid` has in use (its resident set), 0 once it is gone.
  static uint64_t residentBytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * uint64_t(::sysconf(_SC_PAGESIZE));
  }

  // The exit status (as status() gives it) of `pid` if it ends within `limit` (and, given
  // `maxResident`, holds no more memory than that meanwhile); otherwise kills it and gives -1.
  static int waitWithin(pid_t pid, std::chrono::milliseconds limit, uint64_t maxResident = 0) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline &&
           (maxResident == 0 || residentBytes(pid) <= maxResident))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done != 0) return status(raw);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
    return -1;
  }

  int run(const std::vector<std::string>& args, const std::string& stdinText = "", bool ownEnvironment = false) {
    pid_t pid = start(args, stdinText, ownEnvironment);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return status(raw);
  }
  std::string err() const { return readAll(dir_ / "stderr.txt"); }
  std::string script(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }

  fs::path dir_;
  // What every run is given before its own options: a headless run of the runner's test scene.
  std::vector<std::string> prefix_ = {"--headless", "--test-scene"};
  // Variables set in the program's environment (an empty value unsets one).
  std::vector<std::pair<std::string, std::string>> environment_;
  // Whether a run is given --writable with a folder of its own.
  bool giveWritable_ = true;
};

struct Refused {
  std::vector<std::string> args;
  std::string message;
};

TEST_F(Cli, CommandLinesThatCannotBeCarriedOutEndWithStatus2AndSayWhy) {
  fs::create_directories(dir_ / "a_folder");
  const std::string ok = script("ok.qbs", "wait 0\n");
  const std::string shotScript = script("shot.qbs", "shot frame\n");
  std::ofstream(dir_ / "a_file") << "x";
  const std::vector<Refused> cases = {
      {{"--seed", "abc"}, "--seed: 'abc' is not a whole number from 0 to 18446744073709551615"},
      {{"--seed", "-5"}, "--seed: '-5' is not a whole number"},
      {{"--seed", "1e30"}, "--seed: '1e30' is not a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is not a whole number"},
      {{"--seed", ""}, "--seed: '' is not a whole number"},
      {{"--seed"}, "--seed needs a value"},
      {{"--monkey", "xyz"}, "--monkey: 'xyz' is not a number of events from 1 to 1000000000"},
      {{"--monkey", "-1"}, "--monkey: '-1' is not a number of events"},
      {{"--monkey", "0"}, "--monkey: '0' is not a number of events"},
      {{"--monkey", "1", "--shard", "8/8"}, "--shard: '8/8' is not I/K with 0 <= I < K <= 1000"},
      {{"--monkey", "1", "--shard", "1/8x"}, "--shard: '1/8x' is not I/K"},
      {{"--monkey", "1", "--shard", "-1/8"}, "--shard: '-1/8' is not I/K"},
      {{"--all-scenes"}, "--all-scenes and --shard go with --monkey"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--script", (dir_ / "a_folder").string()}, "cannot read script " + (dir_ / "a_folder").string() + ": it is a folder"},
      {{"--script", (dir_ / "nowhere.qbs").string()}, "cannot read script " + (dir_ / "nowhere.qbs").string() + ": No such file"},
      {{"--script", "-"}, "the script has no commands: nothing was run"},
      {{"--script", script("blank.qbs", "# only a comment\n\n   \n")}, "the script has no commands"},
      {{"--script", ok, "--trace", (dir_ / "no_folder" / "t.trace").string()},
       "cannot open trace file " + (dir_ / "no_folder" / "t.trace").string() + ": No such file or directory"},
      {{"--script", shotScript, "--shots", "/proc/qb_no_shots_here"}, "shot: cannot make the shots folder /proc/qb_no_shots_here"},
      {{"--script", shotScript, "--shots", (dir_ / "a_file").string()}, "shot: cannot make the shots folder"},
  };
  for (const Refused& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(run(c.args), 2);
    EXPECT_NE(err().find(c.message), std::string::npos) << err();
  }
}

TEST_F(Cli, ScriptLinesThatCannotBeCarriedOutEndWithStatus2AndSayWhy) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"wait abc", "wait: seconds 'abc' is not a number"},
      {"wait -1", "wait: seconds -1 is out of range (0 to 86400)"},
      {"wait 4e7", "wait: seconds 4e7 is out of range (0 to 86400)"},
      {"wait nan", "wait: seconds 'nan' is not a number"},
      {"wait inf", "wait: seconds 'inf' is not a number"},
      {"wait 0x10", "wait: seconds '0x10' is not a number"},
      {"wait 1e999", "wait: seconds '1e999' is not a number"},
      {"wait", "wait: takes a number of seconds, not nothing"},
      {"wait 1 junk", "wait: takes a number of seconds, not 2 words"},
      {"frames 1e10", "frames: count 1e10 is out of range (0 to 5184000)"},
      {"frames 1.5", "frames: count 1.5 is not a whole number"},
      {"tap 1 2 3 4 5", "tap: takes X Y, not 5 words"},
      {"tap 1", "tap: takes X Y, not 1 word"},
      {"tap 1 y", "tap: y 'y' is not a number"},
      {"tap 1e9 2", "tap: x 1e9 is out of range (-100000 to 100000)"},
      {"down 1 2 1e20", "down: touch id 1e20 is out of range (0 to 1000)"},
      {"down 1 2 -1", "down: touch id -1 is out of range"},
      {"up 1 2 0.5", "up: touch id 0.5 is not a whole number"},
      {"move 1 2 3 4", "move: takes X Y [ID], not 4 words"},
      {"drag 0 0 1 1 1e9", "drag: seconds 1e9 is out of range (0 to 600)"},
      {"drag 0 0 1", "drag: takes X1 Y1 X2 Y2 [SECONDS], not 3 words"},
      {"seed 1e30", "seed: '1e30' is not a whole number from 0 to 18446744073709551615"},
      {"seed -5", "seed: '-5' is not a whole number"},
      {"seed 1 2", "seed: takes a number, not 2 words"},
      {"back now", "back: takes nothing, not 1 word"},
      {"background 1", "background: takes nothing, not 1 word"},
      {"shot", "shot: takes a name, not nothing"},
      {"shot ../up", "shot: a shot name is a bare file name"},
      {"shot ..", "shot: a shot name is a bare file name"},
      {"shot /tmp/elsewhere", "shot: a shot name is a bare file name"},
      {"shot nested/name", "shot: a shot name is a bare file name"},
      {"expect file ../../etc/passwd", "expect file takes a bare file name in the writable folder, not ../../etc/passwd"},
      {"expect file /etc/passwd", "expect file takes a bare file name in the writable folder"},
      {"expect file nested/UserDefault.txt", "expect file takes a bare file name in the writable folder"},
      {"expect file ..", "expect file takes a bare file name in the writable folder"},
      {"set test_taps", "set: takes a global's name and a value"},
      {"expect scene RunnerTestScene extra", "expect scene takes one name, not 2"},
      {"expect host a b", "expect host takes one name, not 2"},
      {"expect", "expect needs a kind and a value"},
      {"expect colour red", "unknown expectation 'colour'"},
      {"jump 3", "unknown command 'jump'"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    // The line comes after a good one, so the status is the broken line's own.
    EXPECT_EQ(run({"--script", script("line.qbs", "wait 0.1\n" + line + "\nexpect scene Never\n")}), 2);
    EXPECT_NE(err().find("FAIL line 2: " + line + "\n  " + message), std::string::npos) << err();
  }
}

// Options that only a headless run carries out are refused in the window's command line, before any
// window opens, rather than ignored.
TEST_F(Cli, HeadlessOptionsWithoutHeadlessEndWithStatus2AndSayWhy) {
  prefix_ = {"--test-scene"};
  const std::vector<std::vector<std::string>> lines = {
      {"--script", "-"},           {"--monkey", "10"}, {"--start", "RunnerTestScene"},
      {"--monkey", "1", "--all-scenes"}, {"--monkey", "1", "--shard", "0/2"},
      {"--list-scenes"},           {"--frame-times", "-"}, {"--shots", "pictures"},
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args[0] + (args.size() > 2 ? " " + args[2] : ""));
    EXPECT_EQ(run(args), 2);
    EXPECT_NE(err().find("quillbrook: " + args[0] + " needs --headless"), std::string::npos) << err();
  }
}

// The window where no display answers: SDL would fall back to a driver that shows nothing and the
// game would run unseen until killed. The program ends at once and points to --headless instead.
TEST_F(Cli, TheWindowWithNoDisplayEndsWithStatus2AndPointsToHeadless) {
  prefix_ = {"--test-scene"};
  const std::vector<std::pair<const char*, std::string>> drivers = {
      {"SDL's own choice", ""}, {"offscreen", "offscreen"}, {"dummy", "dummy"}};
  for (const auto& [what, driver] : drivers) {
    SCOPED_TRACE(what);
    environment_ = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", driver}};
    EXPECT_EQ(waitWithin(start({}), std::chrono::seconds(30)), 2) << "-1: still running after 30 s\n" << err();
    EXPECT_NE(err().find("quillbrook: cannot open a window here (no display?); use --headless"), std::string::npos)
        << err();
  }
}

// --clean-writable removes only the game's own files (its key file, the pictures it saves, the
// temporaries crashed saves left, each save's own and the older builds' one; a link of such a name,
// not what it points at), and refuses a folder that holds anything else, leaving it whole. A
// temporary a game may still be writing (its writer alive, or written within the minute) is kept,
// and the folder counts as clean.
TEST_F(Cli, CleanWritableRemovesOnlyTheGamesFilesOrRefusesTheFolder) {
  const fs::path w = dir_ / "writable";
  const fs::path outside = dir_ / "outside.txt";
  // A process id that has ended (a child that exited at once), and one that runs: this test's.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string ended = std::to_string(child), live = std::to_string(::getpid());
  auto put = [](const fs::path& p) { std::ofstream(p) << "x"; };
  // A temporary as a save cut short two hours ago left it.
  auto putOld = [&](const fs::path& p) {
    put(p);
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2));
  };
  struct Case {
    const char* what;
    std::vector<std::string> game;  // game files planted
    std::function<void()> plant;    // plants the rest (temporaries at their age, anything else), or nothing
    int status;
    size_t kept;  // files the folder holds after a run that goes ahead
  } cases[] = {
      {"only the game's files",
       {"UserDefault.txt", "ScreenShot2.png"},
       [&] {
         putOld(w / "UserDefault.txt.tmp");
         putOld(w / "Torvik_1.png.tmp");
       },
       0,
       0},
      {"temporaries of crashed saves",
       {},
       [&] {
         for (const char* f : {"UserDefault.txt", "ScreenShot2.png", "Selvane_1000.png"})
           putOld(w / (std::string(f) + "." + ended + ".3.tmp"));
       },
       0,
       0},
      {"a live game's temporary",
       {"ScreenShot2.png"},
       [&] { putOld(w / ("ScreenShot2.png." + live + ".1.tmp")); },
       0,
       1},
      {"a temporary written within the minute", {}, [&] { put(w / ("UserDefault.txt." + ended + ".1.tmp")); }, 0, 1},
      {"an older build's temporary within the minute", {}, [&] { put(w / "Torvik_1.png.tmp"); }, 0, 1},
      {"a temporary with one number", {"ScreenShot2.png"}, [&] { put(w / "ScreenShot2.png.12.tmp"); }, 2, 0},
      {"a temporary with a word", {"ScreenShot2.png"}, [&] { put(w / "ScreenShot2.png.x.1.tmp"); }, 2, 0},
      {"a temporary of a picture the game never saves", {}, [&] { put(w / "holiday.png.12.1.tmp"); }, 2, 0},
      {"an empty folder", {}, nullptr, 0, 0},
      {"a link named like the key file", {}, [&] { fs::create_symlink(outside, w / "UserDefault.txt"); }, 0, 0},
      {"a file of the user's", {"ScreenShot2.png"}, [&] { put(w / "notes.txt"); }, 2, 0},
      {"a picture the game never saves", {"ScreenShot2.png"}, [&] { put(w / "holiday.png"); }, 2, 0},
      {"a folder", {"UserDefault.txt"}, [&] { fs::create_directory(w / "sub"); }, 2, 0},
      {"a folder named like a picture", {}, [&] { fs::create_directory(w / "ScreenShot4.png"); }, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(w);
    fs::create_directories(w);
    put(outside);
    for (const std::string& f : c.game) put(w / f);
    if (c.plant) c.plant();
    const size_t before = size_t(std::distance(fs::directory_iterator(w), {}));
    EXPECT_EQ(run({"--clean-writable", "--script", "-"}, "wait 0\n"), c.status) << err();
    const size_t after = size_t(std::distance(fs::directory_iterator(w), {}));
    EXPECT_TRUE(fs::is_regular_file(outside));
    if (c.status == 0) {
      EXPECT_EQ(after, c.kept);
    } else {
      EXPECT_EQ(after, before) << "a refused folder is left whole";
      EXPECT_NE(err().find("--clean-writable: " + w.string() + " holds "), std::string::npos) << err();
      EXPECT_NE(err().find("which the game does not write; nothing was removed"), std::string::npos) << err();
    }
  }
  // With no folder given for the run there is nothing it may clean: refused, and the default folder
  // keeps its files.
  giveWritable_ = false;
  const fs::path byHand = dir_ / "data" / "quillbrook";
  fs::create_directories(byHand);
  put(byHand / "UserDefault.txt");
  EXPECT_EQ(run({"--clean-writable", "--script", "-"}, "wait 0\n"), 2);
  EXPECT_NE(err().find("quillbrook: --clean-writable needs --writable DIR"), std::string::npos) << err();
  EXPECT_TRUE(fs::is_regular_file(byHand / "UserDefault.txt"));
}

// A global takes a value of its own type within its range; any other value is a broken line.
TEST_F(Cli, SetRefusesAValueOutsideTheGlobalsTypeOrRange) {
  prefix_ = {"--headless"};  // the game's globals
  const std::pair<std::string, std::string> lines[] = {
      {"set whichLevel 2147483648", "set: whichLevel takes a whole number from 0 to 11, not '2147483648'"},
      {"set versionCode 99999999999999999999", "set: versionCode takes a whole number from -2147483648 to 2147483647"},
      {"set ScaleXY 1e39", "set: ScaleXY takes a number from"},
      {"set ScaleXY nan", "set: ScaleXY takes a number from"},
      {"set isMusic 2", "set: isMusic takes a whole number from 0 to 1, not '2'"},
  };
  for (const auto& [line, message] : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(run({"--script", "-"}, line + "\n"), 2);
    EXPECT_NE(err().find(message), std::string::npos) << err();
  }
  EXPECT_EQ(run({"--script", "-"}, "set isMusic 0\nexpect global isMusic 0\n"), 0) << err();
}

TEST_F(Cli, GoodLinesAtTheirBoundsRunAndAFailedExpectationIsStatus1) {
  const std::string good =
      "wait 0\nwait 0.25\nframes 0\nframes 3\ntap -5 1e3\ndown 600 600 7\nmove 601 601 7\nup 601 601 7\n"
      "cancel 600 600 1000\ndrag 600 600 610 610\ndrag 600 600 610 610 0\nseed 18446744073709551615\nseed 0\n"
      "echo fine  # a comment\nexpect scene RunnerTestScene\n";
  EXPECT_EQ(run({"--script", script("good.qbs", good)}), 0) << err();
  // No newline after the last line: it still runs.
  EXPECT_EQ(run({"--script", "-"}, "expect scene Elsewhere"), 1);
  EXPECT_NE(err().find("FAIL line 1: expect scene Elsewhere\n  running scene is RunnerTestScene"), std::string::npos);
  EXPECT_EQ(run({"--script", "-"}, "expect scene RunnerTestScene"), 0) << err();
}

// A script line is at most 4096 characters: a longer one, even an endless one (a script of
// /dev/zero), is a broken line found without reading the rest of it: status 2, naming the line.
TEST_F(Cli, AScriptLineTooLongIsBrokenWithoutBeingReadWhole) {
  const std::string longest = "echo " + std::string(4096 - 5, 'x');
  struct Case {
    const char* what;
    std::string script;
    int status;
    std::string message;
  } cases[] = {
      {"an endless line", "/dev/zero", 2,
       "FAIL line 1: " + std::string(60, '?') + "...\n  a script line is at most 4096 characters"},
      {"one character too many", script("long.qbs", "wait 0\n" + longest + "x\nwait 0\n"), 2,
       "FAIL line 2: echo " + std::string(55, 'x') + "...\n  a script line is at most 4096 characters"},
      {"the longest line", script("longest.qbs", "wait 0\n" + longest + "\n"), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Memory the line could grow into is watched, so that a run that reads it whole ends early.
    const int rc = waitWithin(start({"--script", c.script}), std::chrono::seconds(60), 1ull << 30);
    EXPECT_EQ(rc, c.status) << (rc < 0 ? "killed: still running after 60 s, or past 1 GiB\n" : "") << err();
    EXPECT_NE(err().find(c.message), std::string::npos) << err();
  }
}

// A trace or frame times that cannot be written (a full disk) end the run with status 2 and a
// message, as a trace that cannot be opened does; a run whose expectation failed keeps its 1.
TEST_F(Cli, ATraceOrFrameTimesThatCannotBeWrittenEndWithStatus2AndSayWhy) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here to stand for a full disk";
  const std::string ok = script("ok.qbs", "wait 0.1\n"), failing = script("fails.qbs", "expect scene Elsewhere\n");
  const std::string full = "/dev/full: No space left on device";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--script", ok, "--trace", "/dev/full"}, 2, "cannot write trace file " + full},
      {{"--monkey", "20", "--trace", "/dev/full"}, 2, "cannot write trace file " + full},
      {{"--script", failing, "--trace", "/dev/full"}, 1, "cannot write trace file " + full},
      {{"--script", ok, "--frame-times", "/dev/full"}, 2, "cannot write the frame times to " + full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    EXPECT_EQ(run(c.args), c.status) << err();
    EXPECT_NE(err().find(c.message), std::string::npos) << err();
  }
}

TEST_F(Cli, ARelativeShotsFolderIsTakenFromWhereTheRunStarted) {
  EXPECT_EQ(run({"--script", script("shot.qbs", "shot first\n"), "--shots", "pictures/run"}), 0) << err();
  if (err().find("no pixels are drawn") != std::string::npos) GTEST_SKIP() << "no EGL here: nothing to save";
  EXPECT_TRUE(fs::is_regular_file(dir_ / "pictures" / "run" / "first.png")) << err();
  EXPECT_EQ(run({"--script", script("shot2.qbs", "shot second\n")}), 0) << err();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "second.png")) << "no --shots: the current folder";
}

// A runaway run (a long script, a long monkey) ends at once on SIGTERM or SIGINT, the way a
// program ends on them by default, so `timeout` and Ctrl-C work.
TEST_F(Cli, TermAndIntEndARunawayRunAtOnce) {
  std::string longScript = "echo started\n";
  for (int i = 0; i < 1000; ++i) longScript += "wait 86400\n";
  const std::string scriptPath = script("long.qbs", longScript);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int signal;
  };
  const Case cases[] = {
      {"script, SIGTERM", {"--script", scriptPath}, SIGTERM},
      {"script, SIGINT", {"--script", scriptPath}, SIGINT},
      {"monkey, SIGTERM", {"--monkey", "1000000000"}, SIGTERM},
      {"monkey, SIGINT", {"--monkey", "1000000000"}, SIGINT},
  };
  using Clock = std::chrono::steady_clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path trace = dir_ / "run.trace";
    fs::remove(trace);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--trace", trace.string()});
    pid_t pid = start(args);
    // Under way once the first scene has started.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (readAll(trace).find("scene run") == std::string::npos && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::kill(pid, c.signal), 0);
    const auto sent = Clock::now();
    const int rc = waitWithin(pid, std::chrono::seconds(10));
    if (rc < 0) FAIL() << "still running 10 s after the signal";
    EXPECT_EQ(rc, 128 + c.signal);
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(3));
  }
}

// Sanitizer builds: LeakSanitizer's exit check must not meet driver threads. A run draws without
// them whatever the environment says, and the check finds the program down to its own thread.
TEST_F(Cli, SanitizerRunsHaveNoDriverThreadsAndCheckLeaksAlone) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only sanitizer builds check leaks";
#else
  std::string text = "echo started\nshot first\n";
  for (int i = 0; i < 1000; ++i) text += "wait 86400\n";
  const fs::path trace = dir_ / "run.trace";
  pid_t pid = start({"--script", script("long.qbs", text), "--trace", trace.string()}, "", true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (readAll(trace).find("started") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<std::string> threads;
  for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::string name = readAll(t.path() / "comm");
    threads.push_back(name.substr(0, name.find('\n')));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ASSERT_FALSE(threads.empty());
  for (const std::string& t : threads) {
    EXPECT_EQ(t.rfind("llvmpipe", 0), std::string::npos) << t;
    EXPECT_EQ(t.find("disk$"), std::string::npos) << t;
  }
  // A whole run, with a picture drawn and sounds on: the leak check finds no other thread.
  EXPECT_EQ(run({"--script", script("short.qbs", "shot first\ntap 512 384\nwait 1\n")}, "", true), 0) << err();
  EXPECT_EQ(err().find("leak check with other threads"), std::string::npos) << err();
#endif
}

// A failed leak check ends the process without flushing its output, so what a run prints (the
// monkey's result line, the scene list) is written out before the check. The check is made to fail
// here by scanning no roots, so that every block looks leaked.
TEST_F(Cli, WhatARunPrintedIsWrittenOutBeforeTheLeakCheck) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only sanitizer builds check leaks";
#else
  struct Case {
    std::vector<std::string> prefix, args;
    std::string printed;
  } cases[] = {
      {{"--headless", "--test-scene"}, {"--monkey", "3"}, "monkey: 3 events, seed 1, start -: all checks held\n"},
      {{"--headless"}, {"--list-scenes"}, "level_Screen\n"},
  };
  ::setenv("LSAN_OPTIONS", "use_globals=0:use_stacks=0:use_registers=0:use_tls=0:max_leaks=1", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    prefix_ = c.prefix;
    EXPECT_NE(run(c.args), 0) << "the leak check was meant to fail";
    EXPECT_NE(err().find("LeakSanitizer: detected memory leaks"), std::string::npos) << err();
    EXPECT_NE(readAll(dir_ / "stdout.txt").find(c.printed), std::string::npos) << readAll(dir_ / "stdout.txt");
  }
  ::unsetenv("LSAN_OPTIONS");
#endif
}

}  // namespace
