// The trace file of hosts without a runner (the window, a Java host): its lines as a headless run
// writes them, and a file that cannot be written (a full disk) said once, and told by close().
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qb/trace.h"
#include "test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

class TraceFileTest : public test::EngineTest {
 protected:
  int logLines(const std::string& needle) {
    int n = 0;
    for (const std::string& l : test::capturedLog()) n += l.find(needle) != std::string::npos;
    return n;
  }
};

TEST_F(TraceFileTest, AFileThatCannotBeWrittenSaysSoOnceAndItsCloseTellsIt) {
  const fs::path good = test::freshTestFolder("qb_trace") / "run.trace";
  struct Case {
    const char* what;
    std::string path;
    bool written;
  } cases[] = {
      {"a file", good.string(), true},
      {"a full disk", "/dev/full", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TraceFile trace;
    ASSERT_TRUE(trace.open(c.path));
    for (int i = 0; i < 3; ++i) Trace::record("line " + std::to_string(i));
    EXPECT_EQ(trace.failed(), !c.written);
    const std::string said = "cannot write trace file " + c.path + ": No space left on device";
    EXPECT_EQ(trace.error(), c.written ? "" : said);
    EXPECT_EQ(logLines("cannot write trace file"), c.written ? 0 : 1) << "said once, not once a line";
    EXPECT_EQ(trace.close(), c.written);
    EXPECT_FALSE(Trace::enabled()) << "closed either way";
    EXPECT_TRUE(trace.close()) << "nothing open";
  }
  std::ifstream in(good);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0.017 line 0\n0.017 line 1\n0.017 line 2\n")
      << "the director's time (one frame) and the text";
  fs::remove_all(good.parent_path());
}

}  // namespace
}  // namespace qb
