// Skeleton files bounded by their input: what a file asks of memory grows with the file itself,
// deform keys hold only what they list, and a file whose data would exceed its budget is broken
// (null, the reason given) like any other broken file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "qb/ref.h"
#include "qb/skeleton.h"

namespace qb {
namespace {

using skel::DeformTimeline;

// A mesh of `vertices` vertices on the slot "s" of bone "root", as JSON.
std::string mesh(size_t vertices) {
  std::string uvs, xy;
  for (size_t i = 0; i < vertices * 2; ++i) {
    uvs += i ? ",0" : "0";
    xy += i ? ",1" : "1";
  }
  return "{\"type\":\"mesh\",\"uvs\":[" + uvs + "],\"vertices\":[" + xy + "]}";
}

std::string repeated(const std::string& item, size_t n) {
  std::string out;
  out.reserve((item.size() + 1) * n);
  for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
  return out;
}

// A skeleton with one bone, slots s0..s(slots-1) (the first one is "s"), the given skins and
// animations.
std::string skeleton(const std::string& skins, const std::string& animations, size_t slots = 1) {
  std::string slotList = "{\"name\":\"s\",\"bone\":\"root\",\"attachment\":\"m\"}";
  for (size_t i = 1; i < slots; ++i) slotList += ",{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"root\"}";
  return "{\"bones\":[{\"name\":\"root\"}],\"slots\":[" + slotList + "],\"skins\":" + skins +
         ",\"animations\":" + animations + "}";
}

std::string deformOf(const std::string& keys) {
  return "{\"a\":{\"deform\":{\"default\":{\"s\":{\"m\":[" + keys + "]}}}}}";
}

RefPtr<SkeletonData> load(const std::string& json, std::string& error) {
  static const char* const kAtlas = "page.png\nsize: 64, 64\nm\n  xy: 0, 0\n  size: 8, 8\n";
  RefPtr<SkeletonData> data(SkeletonData::createFromText(json, kAtlas, 1, "", false, &error));
  AutoreleasePool::instance().drain();  // the RefPtr holds the only reference
  return data;
}

TEST(SkeletonBounds, OversizedDataIsRefusedAndLargeSparseDataIsNot) {
  const std::string big = mesh(SkeletonData::kMaxMeshVertices);
  struct Case {
    const char* what;
    std::string json;
    bool loads;
  };
  const Case cases[] = {
      // 50,000 keys of three bytes on a 65,535-vertex mesh: each would have been a copy of the mesh.
      {"empty deform keys on the largest mesh",
       skeleton("{\"default\":{\"s\":{\"m\":" + big + "}}}", deformOf(repeated("{}", 50000))), true},
      {"a linked copy of the largest mesh",
       skeleton("{\"default\":{\"s\":{\"m\":" + big + ",\"l\":{\"type\":\"linkedmesh\",\"parent\":\"m\"}}}}", "{}"),
       true},
      {"hundreds of linked copies of the largest mesh",
       [&] {
         std::string links;
         for (int i = 0; i < 400; ++i)
           links += ",\"l" + std::to_string(i) + "\":{\"type\":\"linkedmesh\",\"parent\":\"m\"}";
         return skeleton("{\"default\":{\"s\":{\"m\":" + big + links + "}}}", "{}");
       }(),
       false},
      {"draw-order keys that each hold every slot",
       skeleton("{\"default\":{}}", "{\"a\":{\"drawOrder\":[" + repeated("{\"offsets\":[]}", 20000) + "]}}", 2048),
       false},
      {"every skin holding every slot",
       [&] {
         std::string skins;
         for (int i = 0; i < 256; ++i) skins += std::string(i ? "," : "") + "{\"name\":\"k" + std::to_string(i) + "\"}";
         return skeleton("[" + skins + "]", "{}", 2048);
       }(),
       false},
      {"a few draw-order keys over many slots",
       skeleton("{\"default\":{}}", "{\"a\":{\"drawOrder\":[" + repeated("{\"offsets\":[]}", 50) + "]}}", 2048), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    RefPtr<SkeletonData> data = load(c.json, error);
    EXPECT_EQ(data != nullptr, c.loads) << error;
    if (!c.loads) {
      EXPECT_NE(error.find("its data would take more than"), std::string::npos) << error;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

TEST(SkeletonBounds, ADeformKeyHoldsOnlyWhatItListsAndStillPosesTheWholeMesh) {
  const std::string keys =
      "{\"time\":0},{\"time\":1,\"offset\":2,\"vertices\":[4,6]},{\"time\":2,\"vertices\":[8]}";
  std::string error;
  RefPtr<SkeletonData> data = load(skeleton("{\"default\":{\"s\":{\"m\":" + mesh(3) + "}}}", deformOf(keys)), error);
  ASSERT_TRUE(data) << error;
  const DeformTimeline& t = data->findAnimation("a")->deforms.at(0);
  EXPECT_EQ(t.length, 6u);
  ASSERT_EQ(t.keys.size(), 3u);
  EXPECT_TRUE(t.keys[0].values.empty());
  EXPECT_EQ(t.keys[1].offset, 2u);
  EXPECT_EQ(t.keys[1].values, (std::vector<float>{4, 6}));

  skel::Skeleton pose(data.get());
  const skel::Animation& a = *data->findAnimation("a");
  struct At {
    float time;
    std::vector<float> deform;
  };
  for (const At& at : {At{0, {0, 0, 0, 0, 0, 0}}, At{0.5f, {0, 0, 2, 3, 0, 0}}, At{1, {0, 0, 4, 6, 0, 0}},
                       At{1.5f, {4, 0, 2, 3, 0, 0}}, At{2, {8, 0, 0, 0, 0, 0}}}) {
    SCOPED_TRACE(at.time);
    a.apply(pose, at.time);
    EXPECT_EQ(pose.getSlots()[0].deform, at.deform);
  }
}

}  // namespace
}  // namespace qb
