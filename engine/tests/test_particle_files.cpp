// Particle files are read and parsed once: every system made from one file shares that parse, a
// broken file stays broken, and a reset of the director forgets them all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "qb/file_utils.h"
#include "qb/particles.h"
#include "test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

std::string plistWith(int maxParticles) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>maxParticles</key><integer>" + std::to_string(maxParticles) + "</integer>"
         "<key>particleLifespan</key><real>0.5</real></dict></plist>\n";
}

class ParticleFiles : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = test::freshTestFolder("qb_particle_files");
    FileUtils::getInstance()->setAssetRoot(dir_.string());
  }
  void TearDown() override {
    FileUtils::getInstance()->setAssetRoot("");
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  ParticleSystem* make(const std::string& name) {
    ParticleSystem* ps = ParticleSystem::create(name);
    scene()->addChild(ps);
    return ps;
  }
  // A fresh director (and folder), as between two runs of the game.
  void restart() {
    TearDown();
    SetUp();
  }
  fs::path dir_;
};

// Changing a file after its first use shows which parse a system got: the first one, until reset.
TEST_F(ParticleFiles, EachFileIsParsedOnceAndSharedUntilTheDirectorResets) {
  struct Case {
    const char* what;
    std::string first, later;
    int firstTotal, laterTotal;  // -1 = inert
  };
  const Case cases[] = {
      {"a good file", plistWith(40), plistWith(70), 40, 70},
      {"a broken file stays broken", "<html/>", plistWith(70), -1, 70},
      {"a good file that breaks", plistWith(40), "<html/>", 40, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    write("burst.plist", c.first);
    auto total = [](ParticleSystem* ps) { return ps->isInert() ? -1 : ps->getTotalParticles(); };
    EXPECT_EQ(total(make("burst.plist")), c.firstTotal);
    write("burst.plist", c.later);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(total(make("burst.plist")), c.firstTotal);
    EXPECT_EQ(total(make((dir_ / "burst.plist").string())), c.firstTotal) << "by full path: the same file";
    restart();
    write("burst.plist", c.later);
    EXPECT_EQ(total(make("burst.plist")), c.laterTotal);
  }
}

// The game makes one system per finished tool: a hundred of them cost one parse, not a hundred.
TEST_F(ParticleFiles, AHundredSystemsFromALargeFileTakeAboutAsLongAsOne) {
  std::string big = plistWith(10);
  big.insert(big.find("</dict>"), "<key>padding</key><string>" + std::string(4u << 20, 'x') + "</string>");
  write("big.plist", big);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(make("big.plist")->isInert());
  const auto one = std::chrono::steady_clock::now() - start;
  for (int i = 0; i < 99; ++i) make("big.plist");
  const auto hundred = std::chrono::steady_clock::now() - start;
  EXPECT_LT(hundred, one * 5 + std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace qb
