// Skeleton player: atlas text, skeleton JSON (both skin syntaxes), poses at key times, the track
// player's queue rules, and the node (drawing, box, empty nodes, shared data).
//
// The fixture "hero" has a root bone and an "arm" bone (x 10) with three slots: "body" (a 20 x 40
// region on the root, its bottom at y 0), "hand" (a 10 x 10 mesh on the arm) and "tail" (a mesh
// weighted between both bones). Animations: "walk" (1 s: stepped root translate, linear arm
// rotate, bezier arm scale), "wave" (hand colour to alpha 0 over 2 s, body attachment off at 1 s,
// a hand deform, an event at 2.5 s) and "spin" (arm 350 -> 10 degrees).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "recording_renderer.h"
#include "qb/file_utils.h"
#include "qb/layer.h"
#include "qb/log.h"
#include "qb/renderer.h"
#include "qb/skeleton.h"
#include "test_support.h"

using namespace qb;
using qb::test::EngineTest;

namespace {

const std::string kDataDir = std::string(QB_TEST_DATA) + "/skeleton";

void expectRect(const Rect& r, float x, float y, float w, float h, float eps = 1e-3f) {
  EXPECT_NEAR(r.getMinX(), x, eps);
  EXPECT_NEAR(r.getMinY(), y, eps);
  EXPECT_NEAR(r.size.width, w, eps);
  EXPECT_NEAR(r.size.height, h, eps);
}

using test::RecordingRenderer;

size_t vertexCount(const RecordingRenderer& r) {
  size_t n = 0;
  for (const auto& d : r.draws) n += d.verts.size();
  return n;
}

const char* const kAtlas = "page.png\nsize: 64, 64\nregion\n  xy: 0, 0\n  size: 8, 8\n";

// A minimal valid skeleton with `bonesAndRest` spliced in after the root bone.
std::string skeletonJson(const std::string& extraBones, const std::string& rest) {
  return "{\"bones\": [{\"name\": \"root\"}" + extraBones + "]" + rest + "}";
}

}  // namespace

class SkeletonTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    oldRoot_ = FileUtils::getInstance()->getAssetRoot();
    FileUtils::getInstance()->setAssetRoot(kDataDir);
  }
  void TearDown() override {
    FileUtils::getInstance()->setAssetRoot(oldRoot_);
    EngineTest::TearDown();
  }
  SkeletonData* load(const std::string& json, float scale = 1.0f) {
    return SkeletonData::createFromFiles(json, "hero.atlas", scale);
  }
  std::string oldRoot_;
};

// ---- atlas -----------------------------------------------------------------------------------

TEST(SkeletonAtlas, ReadsRegionsInBothKeyStyles) {
  struct Case {
    const char* what;
    const char* text;
    int x, y, w, h, degrees, offX, offY, origW, origH, index;
  };
  const Case cases[] = {
      {"older keys", "p.png\nsize: 64,64\nr\n  rotate: false\n  xy: 2, 3\n  size: 10, 12\n  orig: 14, 16\n"
                     "  offset: 1, 2\n  index: -1\n",
       2, 3, 10, 12, 0, 1, 2, 14, 16, -1},
      {"older keys, rotated", "p.png\nsize: 64,64\nr\n  rotate: true\n  xy: 2, 3\n  size: 10, 12\n", 2, 3, 10, 12,
       90, 0, 0, 10, 12, -1},
      {"newer keys", "p.png\n  size: 64, 64\n  pma: true\nr\n  bounds: 5, 6, 7, 8\n  offsets: 1, 1, 9, 10\n"
                     "  rotate: 90\n  index: 3\n",
       5, 6, 7, 8, 90, 1, 1, 9, 10, 3},
      {"no whitespace; unknown keys skipped", "p.png\nsize:64,64\nr\nbounds:1,2,3,4\nsplit:1,1,1,1\nfoo:bar\n", 1,
       2, 3, 4, 0, 0, 0, 3, 4, -1},
      {"CRLF line ends and a leading blank line", "\r\np.png\r\nsize: 64,64\r\nr\r\nxy: 4, 4\r\nsize: 2, 2\r\n", 4,
       4, 2, 2, 0, 0, 0, 2, 2, -1},
      {"rotate by degrees", "p.png\nr\nbounds: 0,0,4,2\nrotate: 270\n", 0, 0, 4, 2, 270, 0, 0, 4, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    skel::Atlas atlas;
    ASSERT_TRUE(atlas.parse(c.text));
    const skel::AtlasRegion* r = atlas.findRegion("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, c.x);
    EXPECT_EQ(r->y, c.y);
    EXPECT_EQ(r->width, c.w);
    EXPECT_EQ(r->height, c.h);
    EXPECT_EQ(r->degrees, c.degrees);
    EXPECT_EQ(r->offsetX, c.offX);
    EXPECT_EQ(r->offsetY, c.offY);
    EXPECT_EQ(r->originalWidth, c.origW);
    EXPECT_EQ(r->originalHeight, c.origH);
    EXPECT_EQ(r->index, c.index);
  }
}

TEST(SkeletonAtlas, ReadsPagesAndTellsThemApart) {
  skel::Atlas atlas;
  ASSERT_TRUE(atlas.parse("one.png\nsize: 128, 64\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: xy\n"
                          "a\n  xy: 0, 0\n  size: 1, 1\n\n"
                          "two.png\nsize: 32, 32\nfilter: Linear, Linear\nrepeat: none\n"
                          "b\n  xy: 0, 0\n  size: 1, 1\n"
                          "c\n  xy: 1, 1\n  size: 1, 1\n  index: 2\n"
                          "c\n  xy: 2, 2\n  size: 1, 1\n  index: 1\n"));
  ASSERT_EQ(atlas.getPages().size(), 2u);
  const auto& p1 = atlas.getPages()[0];
  const auto& p2 = atlas.getPages()[1];
  EXPECT_EQ(p1.name, "one.png");
  EXPECT_EQ(p1.width, 128);
  EXPECT_EQ(p1.height, 64);
  EXPECT_FALSE(p1.linearMin);
  EXPECT_TRUE(p1.repeatX && p1.repeatY);
  EXPECT_EQ(p2.name, "two.png");
  EXPECT_TRUE(p2.linearMin);
  EXPECT_FALSE(p2.repeatX || p2.repeatY);
  EXPECT_EQ(atlas.findRegion("a")->page, 0);
  EXPECT_EQ(atlas.findRegion("b")->page, 1);
  // Several regions of one name: the lowest index is the one found.
  EXPECT_EQ(atlas.findRegion("c")->index, 1);
  EXPECT_EQ(atlas.findRegion("c")->x, 2);
  EXPECT_EQ(atlas.findRegion("missing"), nullptr);
}

TEST(SkeletonAtlas, TurnedRegionsMapTheUprightPictureIntoThePage) {
  // An 8 x 4 picture at (16, 8) of a 64 x 64 page. Turned a quarter, it covers 4 x 8 pixels there.
  struct Case {
    int degrees;
    float s, t;     // point of the upright picture
    float px, py;   // expected page pixel
  };
  const Case cases[] = {
      {0, 0, 0, 16, 8},  {0, 1, 1, 24, 12},                       // upright: top-left, bottom-right
      {90, 1, 0, 16, 8}, {90, 0, 0, 16, 16}, {90, 0, 1, 20, 16},  // counter-clockwise: right edge on top
      {180, 0, 0, 24, 12},
      {270, 0, 0, 20, 8}, {270, 1, 0, 20, 16},
  };
  skel::AtlasPage page;
  page.width = page.height = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, (" << c.s << ", " << c.t << ")");
    skel::AtlasRegion r;
    r.x = 16;
    r.y = 8;
    r.width = 8;
    r.height = 4;
    r.degrees = c.degrees;
    float u, v;
    r.uv(page, c.s, c.t, u, v);
    EXPECT_NEAR(u * 64, c.px, 1e-4);
    EXPECT_NEAR(v * 64, c.py, 1e-4);
  }
}

TEST(SkeletonAtlas, BrokenTextIsRefusedWhole) {
  const char* cases[] = {
      "",
      "\n\n\n",
      "size: 64, 64\np.png\n",                          // a property before any page
      "p.png\nsize: sixty, 64\n",                       // not a number
      "p.png\nr\n  xy: 1\n",                            // too few numbers
      "p.png\nr\n  xy: 1.5, 2\n",                       // not an integer
      "p.png\nr\n  bounds: 0, 0, -4, 4\n",              // negative size
      "p.png\nr\n  rotate: 45\n",                       // not a quarter turn
      "p.png\nr\n  xy: 99999999999999999999, 0\n",      // out of range
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    skel::Atlas atlas;
    EXPECT_FALSE(atlas.parse(text));
    EXPECT_TRUE(atlas.getPages().empty());
    EXPECT_TRUE(atlas.getRegions().empty());
  }
}

// ---- skeleton data ---------------------------------------------------------------------------

TEST_F(SkeletonTest, BothSkinSyntaxesLoadTheSameSkeleton) {
  for (const char* file : {"hero37.json", "hero38.json"}) {
    SCOPED_TRACE(file);
    SkeletonData* d = load(file);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getBones().size(), 2u);
    EXPECT_EQ(d->getBones()[1].parent, 0);
    EXPECT_FLOAT_EQ(d->getBones()[1].x, 10);
    ASSERT_EQ(d->getSlots().size(), 3u);
    EXPECT_EQ(d->getSlots()[2].blend, skel::BlendMode::Additive);
    ASSERT_NE(d->getDefaultSkin(), nullptr);
    const skel::Attachment* body = d->getDefaultSkin()->find(0, "body");
    const skel::Attachment* hand = d->getDefaultSkin()->find(1, "hand");
    const skel::Attachment* tail = d->getDefaultSkin()->find(2, "tail");
    ASSERT_TRUE(body && hand && tail);
    EXPECT_EQ(body->type, skel::AttachmentType::Region);
    EXPECT_EQ(hand->type, skel::AttachmentType::Mesh);
    EXPECT_FALSE(hand->isWeighted());
    EXPECT_EQ(hand->vertexCount, 4);
    EXPECT_TRUE(tail->isWeighted());
    EXPECT_EQ(tail->vertexCount, 3);
    EXPECT_TRUE(body->drawable() && hand->drawable() && tail->drawable());
    EXPECT_NE(body->texture, nullptr);

    // The setup pose: body x -10..10, y 0..40; hand x 10..20, y -5..5; tail down to the origin.
    skel::Skeleton s(d);
    Rect box;
    ASSERT_TRUE(s.getBounds(box));
    expectRect(box, -10, -5, 30, 45);
  }
}

TEST_F(SkeletonTest, DurationIsTheLastKeyOfAnyTimeline) {
  struct Case {
    const char* animation;
    float duration;
  };
  // "wave" keys colours up to 2 s, but its event at 2.5 s is what it lasts to.
  const Case cases[] = {{"walk", 1.0f}, {"wave", 2.5f}, {"spin", 1.0f}};
  for (const char* file : {"hero37.json", "hero38.json"}) {
    SkeletonData* d = load(file);
    ASSERT_NE(d, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(file) + " " + c.animation);
      const skel::Animation* a = d->findAnimation(c.animation);
      ASSERT_NE(a, nullptr);
      EXPECT_FLOAT_EQ(a->duration, c.duration);
    }
  }
}

TEST_F(SkeletonTest, BoneWorldTransformAtKeyTimes) {
  // Arm world position (the root's stepped translate + 10), world rotation (degrees) and scale
  // (the bezier ease: 0.1824 of the change at a quarter, half at half).
  struct Case {
    const char* animation;
    float time;
    float armX, armY, rotation, scale;
  };
  const Case cases[] = {
      {"walk", 0.0f, 10, 0, 0, 1},
      {"walk", 0.25f, 10, 0, 45, 1.182356f},   // translate still stepped at its first key
      {"walk", 0.5f, 20, 0, 90, 1.5f},
      {"walk", 0.75f, 25, 0, 45, 1.817644f},   // translate linear after the second key
      {"walk", 1.0f, 30, 0, 0, 2},
      {"walk", 5.0f, 30, 0, 0, 2},             // past the end: the last keys hold
      {"spin", 0.25f, 10, 0, -5, 1},           // 350 -> 10 goes the short way through 0
      {"spin", 0.5f, 10, 0, 0, 1},
  };
  for (const char* file : {"hero37.json", "hero38.json"}) {
    SkeletonData* d = load(file);
    ASSERT_NE(d, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << file << " " << c.animation << " at " << c.time);
      skel::Skeleton s(d);
      d->findAnimation(c.animation)->apply(s, c.time);
      s.updateWorldTransform();
      const skel::Bone& arm = *s.findBone("arm");
      EXPECT_NEAR(arm.worldX, c.armX, 1e-3);
      EXPECT_NEAR(arm.worldY, c.armY, 1e-3);
      const float rad = c.rotation * float(M_PI) / 180.0f;
      EXPECT_NEAR(arm.m00, std::cos(rad) * c.scale, 1e-3);
      EXPECT_NEAR(arm.m10, std::sin(rad) * c.scale, 1e-3);
      EXPECT_NEAR(arm.m01, -std::sin(rad) * c.scale, 1e-3);
      EXPECT_NEAR(arm.m11, std::cos(rad) * c.scale, 1e-3);
    }
  }
}

TEST_F(SkeletonTest, SlotTimelinesSetColourAttachmentAndDeform) {
  SkeletonData* d = load("hero37.json");
  ASSERT_NE(d, nullptr);
  skel::Skeleton s(d);
  const skel::Animation* wave = d->findAnimation("wave");
  std::vector<float> pos;

  wave->apply(s, 0.5f);
  s.updateWorldTransform();
  EXPECT_NEAR(s.findSlot("hand")->color.a, 0.75f, 1e-4);
  EXPECT_NE(s.findSlot("body")->attachment, nullptr);
  ASSERT_EQ(s.computeWorldVertices(*s.findSlot("hand"), pos), 4u);
  EXPECT_NEAR(pos[0], 10 + 2.5f, 1e-4);  // first vertex halfway to its 5-point deform
  EXPECT_NEAR(pos[2], 20, 1e-4);         // the others stay

  wave->apply(s, 1.5f);
  s.updateWorldTransform();
  EXPECT_NEAR(s.findSlot("hand")->color.a, 0.25f, 1e-4);
  EXPECT_EQ(s.findSlot("body")->attachment, nullptr);
  ASSERT_EQ(s.computeWorldVertices(*s.findSlot("hand"), pos), 4u);
  EXPECT_NEAR(pos[0], 15, 1e-4);
}

TEST_F(SkeletonTest, SkeletonScaleAppliesToLengthsNotToAngles) {
  SkeletonData* d = load("hero37.json", 2.0f);
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->getBones()[1].x, 20);
  EXPECT_FLOAT_EQ(d->getBones()[1].length, 100);
  skel::Skeleton s(d);
  Rect box;
  ASSERT_TRUE(s.getBounds(box));
  expectRect(box, -20, -10, 60, 90);
  d->findAnimation("walk")->apply(s, 0.5f);
  s.updateWorldTransform();
  EXPECT_NEAR(s.findBone("arm")->worldX, 40, 1e-3);  // translate 10 -> 20, arm offset 20
  EXPECT_NEAR(s.findBone("arm")->m10, 1.5f, 1e-3);   // 90 degrees, scale 1.5: not doubled
}

// Data made from texts, with no director: the loaded data is autoreleased, so each test drains.
class SkeletonDataText : public ::testing::Test {
 protected:
  void TearDown() override { AutoreleasePool::instance().drain(); }
};

TEST_F(SkeletonDataText, RegionsLeaveOutStrippedWhitespace) {
  // A 20 x 40 picture packed as its 10 x 20 middle part, 5 from the left and 10 from the bottom,
  // drawn as a 20 x 40 attachment centred at (0, 20) and one drawn twice as large.
  const char* atlas = "p.png\nsize: 64, 64\nr\n  xy: 0, 0\n  size: 10, 20\n  orig: 20, 40\n  offset: 5, 10\n";
  const std::string json = skeletonJson(
      "", ",\"slots\": [{\"name\": \"s\", \"bone\": \"root\", \"attachment\": \"r\"},"
          "{\"name\": \"t\", \"bone\": \"root\", \"attachment\": \"big\"}],"
          "\"skins\": {\"default\": {\"s\": {\"r\": {\"y\": 20, \"width\": 20, \"height\": 40}},"
          "\"t\": {\"big\": {\"path\": \"r\", \"x\": 100, \"width\": 40, \"height\": 80}}}}");
  SkeletonData* d = SkeletonData::createFromText(json, atlas, 1, "", false);
  ASSERT_NE(d, nullptr);
  const skel::Attachment* r = d->getDefaultSkin()->find(0, "r");
  const skel::Attachment* big = d->getDefaultSkin()->find(1, "big");
  ASSERT_TRUE(r && big);
  const float expectedSmall[8] = {-5, 10, 5, 10, 5, 30, -5, 30};
  const float expectedBig[8] = {90, -20, 110, -20, 110, 20, 90, 20};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(r->corners[i], expectedSmall[i], 1e-4) << i;
    EXPECT_NEAR(big->corners[i], expectedBig[i], 1e-4) << i;
  }
}

TEST_F(SkeletonDataText, BrokenStructureRefusesTheFile) {
  const std::string meshSlot = ",\"slots\": [{\"name\": \"s\", \"bone\": \"root\", \"attachment\": \"m\"}]";
  auto mesh = [&](const std::string& body) {
    return skeletonJson("", meshSlot + ",\"skins\": {\"default\": {\"s\": {\"m\": {\"type\": \"mesh\"," + body + "}}}}");
  };
  struct Case {
    const char* what;
    std::string json;
  };
  const Case cases[] = {
      {"not JSON", "{\"bones\": ["},
      {"not an object", "[1, 2, 3]"},
      {"no bones", "{}"},
      {"parent after child", "{\"bones\": [{\"name\": \"a\", \"parent\": \"b\"}, {\"name\": \"b\"}]}"},
      {"bone twice", skeletonJson(",{\"name\": \"root\"}", "")},
      {"slot on an unknown bone", skeletonJson("", ",\"slots\": [{\"name\": \"s\", \"bone\": \"nope\"}]")},
      {"skin names an unknown slot", skeletonJson("", ",\"skins\": {\"default\": {\"nope\": {}}}")},
      {"odd uv count", mesh("\"uvs\": [0, 0, 1], \"triangles\": [], \"vertices\": [0, 0, 1]")},
      {"triangle index out of range",
       mesh("\"uvs\": [0, 0, 1, 0, 1, 1], \"triangles\": [0, 1, 3], \"vertices\": [0, 0, 1, 0, 1, 1]")},
      {"triangle count not a multiple of 3",
       mesh("\"uvs\": [0, 0, 1, 0, 1, 1], \"triangles\": [0, 1], \"vertices\": [0, 0, 1, 0, 1, 1]")},
      {"weight names a bone out of range",
       mesh("\"uvs\": [0, 0], \"triangles\": [], \"vertices\": [1, 5, 0, 0, 1]")},
      {"weight count larger than the bones",
       mesh("\"uvs\": [0, 0], \"triangles\": [], \"vertices\": [9, 0, 0, 0, 1]")},
      {"weights run out", mesh("\"uvs\": [0, 0, 1, 1], \"triangles\": [], \"vertices\": [1, 0, 0, 0, 1, 1, 0]")},
      {"weights left over", mesh("\"uvs\": [0, 0], \"triangles\": [], \"vertices\": [1, 0, 0, 0, 1, 7]")},
      {"linked mesh without its parent",
       skeletonJson("", meshSlot + ",\"skins\": {\"default\": {\"s\": {\"m\": {\"type\": \"linkedmesh\", "
                                   "\"parent\": \"gone\"}}}}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(SkeletonData::createFromText(c.json, kAtlas, 1, "", false, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(SkeletonDataText, AnimationsNamingUnknownPartsStillLoad) {
  const std::string json = skeletonJson(
      "", ",\"slots\": [{\"name\": \"s\", \"bone\": \"root\"}],"
          "\"animations\": {\"a\": {\"bones\": {\"ghost\": {\"rotate\": [{\"time\": 3, \"angle\": 1}]},"
          "\"root\": {\"rotate\": [{\"time\": 0.5, \"angle\": 10}], \"wobble\": [{\"time\": 0.75}]}},"
          "\"slots\": {\"ghost\": {\"color\": [{\"time\": 4}]}},"
          "\"deform\": {\"default\": {\"s\": {\"ghost\": [{\"time\": 0.25}]}}},"
          "\"ik\": {\"chain\": [{\"time\": 0.9}]}}}");
  std::string error;
  SkeletonData* d = SkeletonData::createFromText(json, kAtlas, 1, "", false, &error);
  ASSERT_NE(d, nullptr) << error;
  const skel::Animation* a = d->findAnimation("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->bones.size(), 1u);  // only root's rotate plays
  // Unknown timeline kinds of known parts and constraints still last; unknown parts do not.
  EXPECT_FLOAT_EQ(a->duration, 0.9f);
}

TEST_F(SkeletonDataText, DrawOrderKeysMoveSlotsByTheirOffsets) {
  const std::string json = skeletonJson(
      "", ",\"slots\": [{\"name\": \"a\", \"bone\": \"root\"}, {\"name\": \"b\", \"bone\": \"root\"},"
          "{\"name\": \"c\", \"bone\": \"root\"}, {\"name\": \"d\", \"bone\": \"root\"}],"
          "\"animations\": {\"x\": {\"drawOrder\": [{\"time\": 0, \"offsets\": [{\"slot\": \"a\", \"offset\": 2}]},"
          "{\"time\": 1}, {\"time\": 2, \"offsets\": [{\"slot\": \"a\", \"offset\": 9}]}]}}");
  SkeletonData* d = SkeletonData::createFromText(json, kAtlas, 1, "", false);
  ASSERT_NE(d, nullptr);
  skel::Skeleton s(d);
  const skel::Animation* x = d->findAnimation("x");
  x->apply(s, 0.5f);
  EXPECT_EQ(s.getDrawOrder(), (std::vector<int>{1, 2, 0, 3}));
  x->apply(s, 1.5f);  // a key without offsets: the setup order
  EXPECT_EQ(s.getDrawOrder(), (std::vector<int>{0, 1, 2, 3}));
  x->apply(s, 2.5f);  // an offset past the end is broken: the setup order
  EXPECT_EQ(s.getDrawOrder(), (std::vector<int>{0, 1, 2, 3}));
}

// ---- animation state -------------------------------------------------------------------------

class SkeletonStateTest : public SkeletonTest {
 protected:
  void SetUp() override {
    SkeletonTest::SetUp();
    data_ = load("hero37.json");
    ASSERT_NE(data_.get(), nullptr);
    state_ = std::make_unique<skel::AnimationState>(data_.get());
  }
  std::string current(int track = 0) const {
    const skel::TrackEntry* e = state_->getCurrent(track);
    return e ? e->getAnimationName() : "";
  }
  RefPtr<SkeletonData> data_;
  std::unique_ptr<skel::AnimationState> state_;
};

TEST_F(SkeletonStateTest, EntryQueuedBehindALoopStartsWhenItsCurrentPassEnds) {
  // "walk" lasts 1 s. Whenever "wave" is queued, it starts at the end of the pass walk is in then.
  struct Case {
    float playedBeforeAdd;
    float expectedStart;
  };
  const Case cases[] = {{0, 1}, {0.5f, 1}, {1.25f, 2}, {2.75f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "queued after " << c.playedBeforeAdd << " s");
    state_->setAnimation(0, "walk", true);
    state_->update(c.playedBeforeAdd);
    ASSERT_NE(state_->addAnimation(0, "wave", false, 0), nullptr);
    state_->update(c.expectedStart - c.playedBeforeAdd - 0.125f);
    EXPECT_EQ(current(), "walk") << "not before the pass ends";
    state_->update(0.125f);
    EXPECT_EQ(current(), "wave") << "exactly when it ends";
    EXPECT_FLOAT_EQ(state_->getCurrent(0)->getTrackTime(), 0);
  }
}

TEST_F(SkeletonStateTest, QueueBehindALoopAtFrameSteps) {
  // The origami steps: once, then each next step queued behind the looping previous one, at 60 fps
  // and a time scale of 1.5 (walk's 1 s pass takes 40 frames).
  state_->setTimeScale(1.5f);
  state_->setAnimation(0, "walk", true);
  state_->addAnimation(0, "spin", true, 0);
  for (int frame = 1; frame <= 39; ++frame) {
    state_->update(1.0f / 60);
    ASSERT_EQ(current(), "walk") << "frame " << frame;
  }
  state_->update(1.0f / 60);
  EXPECT_EQ(current(), "spin");
}

TEST_F(SkeletonStateTest, EntryQueuedBehindASinglePlayStartsWhenItEnds) {
  state_->setAnimation(0, "walk", false);
  state_->addAnimation(0, "spin", true, 0);
  state_->addAnimation(0, "wave", false, 0);  // behind spin, itself not started: after spin's first pass
  state_->update(0.75f);
  EXPECT_EQ(current(), "walk");
  state_->update(0.5f);
  EXPECT_EQ(current(), "spin");
  EXPECT_NEAR(state_->getCurrent(0)->getTrackTime(), 0.25f, 1e-6);  // the time past the end carries over
  state_->update(0.75f);
  EXPECT_EQ(current(), "wave");

  // Queued behind a single play that has already ended: starts at the next update.
  state_->setAnimation(0, "walk", false);
  state_->update(3);
  state_->addAnimation(0, "spin", false, 0);
  EXPECT_EQ(current(), "walk");
  state_->update(0.01f);
  EXPECT_EQ(current(), "spin");
}

TEST_F(SkeletonStateTest, QueuedEntriesOnAnEmptyTrackAndPositiveDelays) {
  EXPECT_NE(state_->addAnimation(0, "walk", true, 0), nullptr);
  EXPECT_EQ(current(), "walk") << "an empty track plays at once";

  // A positive delay counts from the start of the entry before it.
  state_->addAnimation(0, "spin", false, 0.3f);
  state_->update(0.25f);
  EXPECT_EQ(current(), "walk");
  state_->update(0.1f);
  EXPECT_EQ(current(), "spin");

  state_->clearTracks();
  state_->addAnimation(1, "wave", false, 0.5f);  // waits on an empty track, then plays
  state_->update(0.25f);
  EXPECT_FLOAT_EQ(state_->getCurrent(1)->getTrackTime(), 0);
  state_->update(0.5f);
  EXPECT_FLOAT_EQ(state_->getCurrent(1)->getTrackTime(), 0.25f);
}

TEST_F(SkeletonStateTest, UnknownNamesAreIgnoredWithOneLogLine) {
  state_->setAnimation(0, "walk", true);
  qb::test::capturedLog().clear();
  EXPECT_EQ(state_->setAnimation(0, "Not_Show", false), nullptr);
  EXPECT_EQ(state_->addAnimation(0, "Not_Show", false, 0), nullptr);
  EXPECT_EQ(state_->setAnimation(-1, "walk", false), nullptr);
  EXPECT_EQ(state_->setAnimation(skel::AnimationState::kMaxTracks, "walk", false), nullptr);
  EXPECT_EQ(current(), "walk");
  state_->update(2);
  EXPECT_EQ(current(), "walk") << "nothing was queued";
  EXPECT_EQ(qb::test::capturedLog().size(), 1u);
}

TEST_F(SkeletonStateTest, ClearingStopsTracksAndLeavesThePose) {
  skel::Skeleton s(data_.get());
  state_->setAnimation(0, "walk", true);
  state_->setAnimation(1, "spin", true);
  state_->addAnimation(0, "wave", false, 0);
  state_->update(0.5f);
  state_->apply(s);
  s.updateWorldTransform();
  const float armX = s.findBone("arm")->worldX;

  state_->clearTrack(1);
  EXPECT_EQ(state_->getCurrent(1), nullptr);
  EXPECT_EQ(current(0), "walk");
  state_->clearTracks();
  EXPECT_EQ(state_->getCurrent(0), nullptr);
  state_->update(5);  // the queued entry went with the track
  EXPECT_EQ(state_->getCurrent(0), nullptr);
  state_->apply(s);
  s.updateWorldTransform();
  EXPECT_FLOAT_EQ(s.findBone("arm")->worldX, armX);
}

TEST_F(SkeletonStateTest, ReplacedAnimationsGiveBackWhatTheyKeyed) {
  skel::Skeleton s(data_.get());
  state_->setAnimation(0, "walk", true);
  state_->update(0.75f);
  state_->apply(s);
  EXPECT_FLOAT_EQ(s.findBone("root")->x, 15);
  state_->setAnimation(0, "spin", true);  // spin does not key the root
  state_->apply(s);
  EXPECT_FLOAT_EQ(s.findBone("root")->x, 0);
  EXPECT_FLOAT_EQ(s.findBone("arm")->scaleX, 1);
}

TEST_F(SkeletonStateTest, TimeScaleSpeedsPlayUp) {
  state_->setTimeScale(1.5f);
  EXPECT_FLOAT_EQ(state_->getTimeScale(), 1.5f);
  state_->setAnimation(0, "walk", false);
  state_->update(0.5f);
  EXPECT_FLOAT_EQ(state_->getCurrent(0)->getTrackTime(), 0.75f);
}

// ---- the node --------------------------------------------------------------------------------

TEST_F(SkeletonTest, NodeTicksOnStageAndPausesWithACoveredScene) {
  auto* node = SkeletonAnimation::createWithJsonFile("hero37.json", "hero.atlas");
  ASSERT_FALSE(node->isEmpty());
  node->setAnimation(0, "walk", true);
  scene()->addChild(node);
  tick(30);
  EXPECT_NEAR(node->getCurrent()->getTrackTime(), 0.5f, 1e-4);

  director()->pushScene(Scene::create());
  tick(30);
  EXPECT_NEAR(node->getCurrent()->getTrackTime(), 0.5f, 0.02f) << "covered: no ticks";
  director()->popScene();
  tick(30);
  EXPECT_NEAR(node->getCurrent()->getTrackTime(), 1.0f, 0.04f);
}

TEST_F(SkeletonTest, NodeTimeScaleAndQueueReadBack) {
  auto* node = SkeletonAnimation::createWithJsonFile("hero37.json", "hero.atlas");
  node->setTimeScale(1.5f);
  EXPECT_FLOAT_EQ(node->getTimeScale(), 1.5f);
  node->setAnimation(0, "walk", false);
  node->addAnimation(0, "spin", true);
  scene()->addChild(node);
  tick(20);  // 1/3 s at 1.5 = half of walk
  EXPECT_EQ(node->getCurrentAnimationName(0), "walk");
  EXPECT_NEAR(node->getCurrent()->getTrackTime(), 0.5f, 1e-3);
  tick(21);
  EXPECT_EQ(node->getCurrentAnimationName(0), "spin");
  EXPECT_EQ(node->getCurrentAnimationName(1), "");
}

TEST_F(SkeletonTest, NodeDrawsRegionsAndMeshesInTargetSpace) {
  auto* node = SkeletonAnimation::createWithJsonFile("hero37.json", "hero.atlas");
  node->setPosition(100, 200);
  node->setOpacity(128);
  RecordingRenderer r;
  node->visit(r, Affine::identity());
  ASSERT_EQ(r.draws.size(), 3u);  // body (region), hand (mesh), tail (weighted mesh)
  EXPECT_EQ(r.draws[0].verts.size(), 4u);
  EXPECT_EQ(r.draws[0].indices.size(), 6u);
  EXPECT_EQ(r.draws[1].verts.size(), 4u);
  EXPECT_EQ(r.draws[2].verts.size(), 3u);
  EXPECT_EQ(r.draws[2].blend, (BlendFunc{gl::ONE, gl::ONE}));
  EXPECT_EQ(r.draws[0].blend, BlendFunc::PREMULTIPLIED);
  for (const auto& d : r.draws) EXPECT_NE(d.tex, nullptr);

  // Body: bottom-left corner at (-10, 0) of the skeleton, its picture's bottom-left in the page.
  const Vertex& bl = r.draws[0].verts[0];
  EXPECT_NEAR(bl.x, 90, 1e-3);
  EXPECT_NEAR(bl.y, 200, 1e-3);
  EXPECT_NEAR(bl.u, 0, 1e-5);
  EXPECT_NEAR(bl.v, 40.0f / 64, 1e-5);
  // Opacity multiplies in, premultiplied.
  EXPECT_EQ(bl.color.a, 128);
  EXPECT_EQ(bl.color.r, 128);
  // The weighted tail vertex: a quarter at (-10, 10) of the root, three quarters at (0, 10) of the
  // arm (whose origin is at x 10).
  const Vertex& mid = r.draws[2].verts[2];
  EXPECT_NEAR(mid.x, 105, 1e-3);
  EXPECT_NEAR(mid.y, 210, 1e-3);

  // Hand: a mesh on a region turned a quarter in the page; its first vertex (s 0, t 1 of the upright
  // picture) lands 16 right and 16 down from the region's corner at (20, 0).
  const Vertex& hand0 = r.draws[1].verts[0];
  EXPECT_NEAR(hand0.u, 36.0f / 64, 1e-5);
  EXPECT_NEAR(hand0.v, 16.0f / 64, 1e-5);

  RecordingRenderer none;
  node->setOpacity(0);
  node->visit(none, Affine::identity());
  EXPECT_TRUE(none.draws.empty());
}

TEST_F(SkeletonTest, BoundingBoxIsTheCurrentPoseInTheParentsSpace) {
  auto* node = SkeletonAnimation::createWithJsonFile("hero37.json", "hero.atlas");
  node->setPosition(100, 200);
  node->setScale(2);
  expectRect(node->getBoundingBox(), 80, 190, 60, 90);

  node->setAnimation(0, "walk", false);
  node->update(1);  // root moved 20 right, arm doubled and back at 0 degrees
  // Hand now spans x 30..50 in the skeleton (arm at 30, scale 2), so the box reaches 100 + 2 * 50.
  EXPECT_NEAR(node->getBoundingBox().getMaxX(), 200, 1e-3);

  node->setScale(0);
  EXPECT_TRUE(node->getBoundingBox().isEmpty());
}

TEST_F(SkeletonTest, SlotAlphaZeroHidesItsAttachmentFromDrawingAndTheBox) {
  auto* node = SkeletonAnimation::createWithJsonFile("hero37.json", "hero.atlas");
  skel::Slot* hand = node->findSlot("hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(node->findSlot("Coming_Soon6"), nullptr);
  hand->color.a = 0;
  RecordingRenderer r;
  node->visit(r, Affine::identity());
  EXPECT_EQ(r.draws.size(), 2u);
  EXPECT_EQ(vertexCount(r), 7u);
  expectRect(node->getBoundingBox(), -10, 0, 20, 40);

  // The setup pose brings it back.
  node->setSlotsToSetupPose();
  expectRect(node->getBoundingBox(), -10, -5, 30, 45);
}

TEST_F(SkeletonTest, SetupPoseRestoresBonesAndSlots) {
  auto* node = SkeletonAnimation::createWithJsonFile("hero37.json", "hero.atlas");
  node->setAnimation(0, "walk", false);
  node->setAnimation(1, "wave", false);
  node->update(1.5f);
  EXPECT_NE(node->findBone("arm")->worldX, 10);
  EXPECT_EQ(node->findSlot("body")->attachment, nullptr);
  node->findSlot("tail")->setColor(Color4F(1, 0, 0, 1));

  node->setToSetupPose();
  EXPECT_FLOAT_EQ(node->findBone("arm")->worldX, 10);
  EXPECT_FLOAT_EQ(node->findBone("arm")->m00, 1);
  EXPECT_NE(node->findSlot("body")->attachment, nullptr);
  EXPECT_FLOAT_EQ(node->findSlot("hand")->color.a, 1);
  EXPECT_FLOAT_EQ(node->findSlot("tail")->color.g, 1);
  expectRect(node->getBoundingBox(), -10, -5, 30, 45);
}

TEST_F(SkeletonTest, MissingOrBrokenFilesGiveAnEmptyNodeWithA64Box) {
  struct Case {
    const char* json;
    const char* atlas;
  };
  const Case cases[] = {
      {"nope.json", "hero.atlas"},
      {"hero37.json", "nope.atlas"},
      {"broken.json", "hero.atlas"},
      {"hero37.json", "broken.atlas"},
      {"hero.atlas", "hero.atlas"},  // an atlas is not a skeleton
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.json) + " + " + c.atlas);
    resetLogOnce();
    qb::test::capturedLog().clear();
    auto* node = SkeletonAnimation::createWithJsonFile(c.json, c.atlas);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isEmpty());
    EXPECT_EQ(qb::test::capturedLog().size(), 1u);
    node->setPosition(100, 50);
    expectRect(node->getBoundingBox(), 68, 18, 64, 64);
    EXPECT_EQ(node->setAnimation(0, "walk", true), nullptr);
    EXPECT_EQ(node->addAnimation(0, "walk", true), nullptr);
    EXPECT_EQ(node->findSlot("hand"), nullptr);
    EXPECT_EQ(node->getCurrentAnimationName(), "");
    node->clearTracks();
    node->setToSetupPose();
    scene()->addChild(node);
    tick(2);
    RecordingRenderer r;
    node->visit(r, Affine::identity());
    EXPECT_TRUE(r.draws.empty());
    node->removeFromParent();
  }
}

TEST_F(SkeletonTest, NodesShareDataAndKeepItAlive) {
  SkeletonData* data = load("hero37.json");
  ASSERT_NE(data, nullptr);
  data->retain();  // the game's launch-time cache
  AutoreleasePool::instance().drain();
  EXPECT_EQ(data->getReferenceCount(), 2u) << "the game's hold and the loaded files'";

  auto* a = SkeletonAnimation::createWithData(data);
  auto* b = SkeletonAnimation::createWithData(data);
  EXPECT_EQ(a->getSkeletonData(), data);
  EXPECT_EQ(b->getSkeletonData(), data);
  a->retain();
  b->retain();
  AutoreleasePool::instance().drain();
  EXPECT_GT(data->getReferenceCount(), 2u) << "the nodes hold it, not take it";

  // Each node has its own pose.
  a->setAnimation(0, "walk", false);
  a->update(0.5f);
  EXPECT_NE(a->findBone("arm")->worldX, b->findBone("arm")->worldX);

  // The caches let go; the nodes still play from the data.
  data->release();
  SkeletonData::forgetLoadedFiles();
  a->update(0.25f);
  EXPECT_EQ(a->getCurrentAnimationName(), "walk");
  expectRect(b->getBoundingBox(), -10, -5, 30, 45);
  b->release();
  a->release();
}
