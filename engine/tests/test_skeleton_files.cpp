// Skeleton files are read and parsed once per scale: every node made from a pair of files shares that
// data, a broken pair stays broken, and a reset of the director forgets them all, as a purge of the
// texture cache forgets those no node holds. A node keeps its data through any of these.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "recording_renderer.h"
#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/skeleton.h"
#include "qb/texture.h"
#include "test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

const fs::path kDataDir = fs::path(QB_TEST_DATA) / "skeleton";

// The fixture skeleton "hero" with its arm bone at `armX`.
std::string heroWithArmAt(int armX) {
  std::ifstream in(kDataDir / "hero37.json", std::ios::binary);
  std::string json((std::istreambuf_iterator<char>(in)), {});
  const std::string arm = "\"length\": 50, \"x\": 10";
  json.replace(json.find(arm), arm.size(), "\"length\": 50, \"x\": " + std::to_string(armX));
  return json;
}

class SkeletonFiles : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = test::freshTestFolder("qb_skeleton_files");
    fs::copy_file(kDataDir / "hero.atlas", dir_ / "hero.atlas");
    fs::copy_file(kDataDir / "hero.png", dir_ / "hero.png");
    FileUtils::getInstance()->setAssetRoot(dir_.string());
  }
  void TearDown() override {
    FileUtils::getInstance()->setAssetRoot("");
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  // A fresh director, as between two runs of the game; the folder stays.
  void reset() {
    EngineTest::TearDown();
    EngineTest::SetUp();
  }
  // "" removes the file.
  void writeJson(const std::string& text) {
    if (text.empty())
      fs::remove(dir_ / "hero.json");
    else
      std::ofstream(dir_ / "hero.json", std::ios::binary | std::ios::trunc) << text;
  }
  fs::path dir_;
};

// The arm's setup x in a node's data; -1 for an empty node.
float armX(const SkeletonAnimation* node) {
  return node->isEmpty() ? -1 : node->getSkeletonData()->getBones()[1].x;
}

// Changing the file after its first load shows which parse a later node got.
TEST_F(SkeletonFiles, EachFileIsParsedOnceAndSharedUntilForgotten) {
  const std::string broken = "{\"bones\": [{\"name\": \"arm\", \"parent\": \"nobody\"}]}";
  TextureCache* cache = TextureCache::getInstance();
  const std::function<void()> nothing = [] {};
  const std::function<void()> purgeUnused = [cache] { cache->removeUnusedTextures(); };
  const std::function<void()> purgeAll = [cache] { cache->removeAllTextures(); };
  const std::function<void()> restart = [this] { reset(); };
  struct Case {
    const char* what;
    std::string first, later;    // the file at the first load, and from then on ("" = none)
    bool shown;                  // the first node stays in the scene
    std::function<void()> between;
    std::string name;            // what the later load names ("" = "hero.json")
    float scale;
    float laterArm;              // what the later node gets; -1 = an empty node
  };
  const Case cases[] = {
      {"the first parse", heroWithArmAt(10), heroWithArmAt(20), false, nothing, "", 1, 10},
      {"by full path: the same files", heroWithArmAt(10), heroWithArmAt(20), false, nothing,
       (dir_ / "hero.json").string(), 1, 10},
      {"another scale is another parse", heroWithArmAt(10), heroWithArmAt(20), true, nothing, "", 2, 40},
      {"a good file that breaks", heroWithArmAt(10), broken, false, nothing, "", 1, 10},
      {"a broken file stays broken", broken, heroWithArmAt(20), false, nothing, "", 1, -1},
      {"a missing file is looked for again", "", heroWithArmAt(20), false, nothing, "", 1, 20},
      {"shown through a purge of unused pictures", heroWithArmAt(10), heroWithArmAt(20), true, purgeUnused, "", 1, 10},
      {"shown through a purge of every picture", heroWithArmAt(10), heroWithArmAt(20), true, purgeAll, "", 1, 10},
      {"unshown: a purge of unused pictures forgets it", heroWithArmAt(10), heroWithArmAt(20), false, purgeUnused,
       "", 1, 20},
      {"unshown: a purge of every picture forgets it", heroWithArmAt(10), heroWithArmAt(20), false, purgeAll, "", 1,
       20},
      {"a purge gives a broken file another read", broken, heroWithArmAt(20), false, purgeUnused, "", 1, 20},
      {"a reset forgets a shown one", heroWithArmAt(10), heroWithArmAt(20), true, restart, "", 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    writeJson(c.first);
    auto* first = SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas");
    const float firstArm = armX(first);
    if (c.shown) {
      first->retain();  // outlives whatever comes between, a reset too
      scene()->addChild(first);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(armX(SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas")), firstArm);
    EXPECT_EQ(test::capturedLog().size(), firstArm < 0 ? 1u : 0u) << "a failure logs once";
    tick();  // the nodes not shown go
    writeJson(c.later);
    c.between();
    auto* later = SkeletonAnimation::createWithJsonFile(c.name.empty() ? "hero.json" : c.name, "hero.atlas", c.scale);
    EXPECT_EQ(armX(later), c.laterArm);
    if (!c.shown) continue;

    // The first node still plays and draws from its own data.
    EXPECT_EQ(later->getSkeletonData() == first->getSkeletonData(), c.laterArm == firstArm);
    EXPECT_EQ(armX(first), firstArm);
    first->setAnimation(0, "walk", true);
    first->update(0.5f);
    test::RecordingRenderer r;
    first->visit(r, Affine::identity());
    EXPECT_EQ(r.draws.size(), 3u);
    first->removeFromParent();
    first->release();
  }
}

}  // namespace
}  // namespace qb
