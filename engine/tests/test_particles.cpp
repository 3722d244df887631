// Particle systems: the plist reader (fields, value forms, bounds, embedded pictures, broken files)
// and the system's behaviour on the stage (emission over a duration, stop and reset, position
// types, motion, drawing, pausing under a pushed scene, replay with the seed, no per-frame heap use).

#include "recording_renderer.h"
#include "qb/particles.h"

#include <zlib.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/random.h"
#include "test_support.h"

// Counts heap allocations while `g_countAllocs` is on, for the per-frame allocation test.
namespace {
// Off except inside the measured loop, so allocations by the test framework and by set-up are not
// counted. Relaxed order is enough, as nothing else is published through these two values.
std::atomic<bool> g_countAllocs{false};
std::atomic<long> g_allocs{0};
}  // namespace

// Replaces the global operator for the whole test program, so allocations made inside the engine
// and the standard library are counted too. malloc(0) may return null, which would look like a
// failure, hence at least one byte.
void* operator new(std::size_t n) {
  if (g_countAllocs.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form is replaced as well, so that memory asked for this way is counted and comes
// from the same malloc that the deletes below free. It reports failure with null and must not
// throw.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (g_countAllocs.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
// The replacements pair malloc with free on purpose; GCC cannot see that both sides are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// Compilers may call the sized form instead of the plain one. It has to be replaced too, so that
// memory from malloc goes back through free by either route.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// Runs when a constructor throws during a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::EngineTest;

const std::string kData = std::string(QB_TEST_DATA) + "/particles";

// --- helpers ------------------------------------------------------------------------------

std::string readAll(const std::string& path) {
  // Binary mode keeps every byte as it is stored. A file that cannot be opened gives an empty
  // string instead of an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The body goes in as it is, without escaping, so the cases can pass any markup they like as the
// dictionary's content.
std::string plistOf(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// Passes a pointer and a length, so input with a NUL in it reaches the parser whole.
bool parse(const std::string& text, ParticleConfig& c) { return parseParticlePlist(text.data(), text.size(), c); }

// Every field, so two configs can be compared whole and a difference reads plainly.
std::string dump(const ParticleConfig& c) {
  // A field added to ParticleConfig has to be added here as well, or the whole-config comparisons
  // below will not notice it. Numbers print with the stream's default of six significant digits.
  std::ostringstream o;
  auto col = [&](const char* n, const Color4F& k) { o << n << '(' << k.r << ',' << k.g << ',' << k.b << ',' << k.a << ") "; };
  o << "mode " << int(c.emitterMode) << " max " << c.maxParticles << " dur " << c.duration << " rate " << c.emissionRate
    << " life " << c.life << '~' << c.lifeVar << " angle " << c.angle << '~' << c.angleVar << " src " << c.sourcePosition.x
    << ',' << c.sourcePosition.y << '~' << c.sourcePositionVar.x << ',' << c.sourcePositionVar.y << " speed " << c.speed
    << '~' << c.speedVar << " grav " << c.gravity.x << ',' << c.gravity.y << " radial " << c.radialAccel << '~'
    << c.radialAccelVar << " tang " << c.tangentialAccel << '~' << c.tangentialAccelVar << " maxR " << c.maxRadius << '~'
    << c.maxRadiusVar << " minR " << c.minRadius << '~' << c.minRadiusVar << " rps " << c.rotatePerSecond << '~'
    << c.rotatePerSecondVar << " size " << c.startSize << '~' << c.startSizeVar << " -> " << c.endSize << '~'
    << c.endSizeVar << ' ';
  col("start", c.startColor);
  col("startVar", c.startColorVar);
  col("end", c.endColor);
  col("endVar", c.endColorVar);
  // The embedded picture is represented by its byte count and the broken flag, not by its content.
  o << "spin " << c.startSpin << '~' << c.startSpinVar << " -> " << c.endSpin << '~' << c.endSpinVar << " blend "
    << c.blend.src << ',' << c.blend.dst << " pos " << int(c.positionType) << " tex '" << c.textureFileName << "' img "
    << c.textureImage.size() << (c.textureImageBroken ? " broken" : "");
  return o.str();
}

std::vector<uint8_t> pngBytes(int w, int h, Color4B fill) {
  std::vector<uint8_t> rgba;
  // Four bytes per pixel in the order red, green, blue, alpha, every pixel the same colour.
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {fill.r, fill.g, fill.b, fill.a});
  std::vector<uint8_t> png;
  EXPECT_TRUE(encodePng(w, h, rgba.data(), png));
  return png;
}

// windowBits 31 writes a gzip stream, 15 a zlib stream.
std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& in, int windowBits) {
  // Zeroed so that zlib falls back on its own allocator; deflateInit2 reads those fields.
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the largest possible output for this input, so a single deflate call with
  // Z_FINISH can complete and has to return Z_STREAM_END.
  std::vector<uint8_t> out(deflateBound(&s, in.size()) + 32);
  // zlib declares next_in without const by default, but deflate does not write to its input.
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  // Cuts the worst-case buffer down to the bytes written, so no trailing zeros follow the stream.
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

std::string base64(const std::vector<uint8_t>& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    // Packs up to three bytes into 24 bits and emits them six at a time. Missing bytes count as
    // zero and their places become '='. A single byte 1 gives v = 0x010000, whose first two groups
    // are 0 and 16, so the text is "AQ==".
    uint32_t v = uint32_t(in[i]) << 16;
    if (i + 1 < in.size()) v |= uint32_t(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= in[i + 2];
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? k[v & 63] : '=';
  }
  return out;
}

using test::RecordingRenderer;

// The mean of the four corners does not depend on their order or on the quad's rotation, so it
// gives a particle's position even while it spins.
Vec2 quadCentre(const Vertex* q) {
  return {(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
}

// Draws `node` as the director would (identity from the scene) and returns its quads' centres.
std::vector<Vec2> drawnCentres(Node* node, RecordingRenderer* out = nullptr) {
  RecordingRenderer local;
  // Draws into the caller's recorder when one is given, so a test can go on to look at vertices,
  // blend and texture; otherwise the recording is dropped on return.
  RecordingRenderer& r = out ? *out : local;
  r.draws.clear();
  // visit takes the parent's transform, not the node's own. A moved parent therefore shows in the
  // centres, which are world coordinates for a node on the stage.
  node->visit(r, node->getParent() ? node->getParent()->getNodeToWorldTransform() : Affine::identity());
  std::vector<Vec2> centres;
  for (const auto& call : r.draws) {
    // Four vertices make one quad; the i + 3 bound keeps quadCentre from reading past a vertex
    // list that is not a multiple of four.
    for (size_t i = 0; i + 3 < call.verts.size(); i += 4) centres.push_back(quadCentre(&call.verts[i]));
  }
  return centres;
}

// A still emitter: every particle is born at the emitter and stays there for 10 s.
ParticleConfig stillConfig(int count = 5) {
  ParticleConfig c;
  c.maxParticles = count;
  c.emissionRate = 10000;  // all of them in the first frame
  c.life = 10;
  c.startSize = 10;
  c.startColor = c.endColor = Color4F(1, 1, 1, 1);
  return c;
}

// --- the plist reader ------------------------------------------------------------------------

TEST(ParticlePlist, ReadsEveryFieldOfTheFixture) {
  std::string text = readAll(kData + "/full.plist");
  ParticleConfig c;
  ASSERT_TRUE(parse(text, c));
  // In every pair below the value and its variance differ, so a reader that swapped the two keys
  // would be caught.
  EXPECT_EQ(c.emitterMode, ParticleConfig::EmitterMode::Radius);
  EXPECT_EQ(c.maxParticles, 250);
  EXPECT_FLOAT_EQ(c.duration, 2.5f);
  EXPECT_FLOAT_EQ(c.life, 1.5f);
  EXPECT_FLOAT_EQ(c.lifeVar, 0.25f);
  EXPECT_FLOAT_EQ(c.angle, 45);
  EXPECT_FLOAT_EQ(c.angleVar, 10);
  EXPECT_FLOAT_EQ(c.speed, 120);
  EXPECT_FLOAT_EQ(c.speedVar, 20);
  EXPECT_EQ(c.gravity, Vec2(5, -50));
  EXPECT_FLOAT_EQ(c.radialAccel, 3);
  EXPECT_FLOAT_EQ(c.radialAccelVar, 1);
  EXPECT_FLOAT_EQ(c.tangentialAccel, -4);
  EXPECT_FLOAT_EQ(c.tangentialAccelVar, 2);
  EXPECT_FLOAT_EQ(c.startSize, 40);
  EXPECT_FLOAT_EQ(c.startSizeVar, 8);
  EXPECT_FLOAT_EQ(c.endSize, 12);
  EXPECT_FLOAT_EQ(c.endSizeVar, 4);
  EXPECT_EQ(c.startColor, Color4F(1, 0.5f, 0.25f, 0.75f));
  EXPECT_EQ(c.startColorVar, Color4F(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(c.endColor, Color4F(0.125f, 0.25f, 0.5f, 0));
  EXPECT_EQ(c.endColorVar, Color4F(0.05f, 0.06f, 0.07f, 0.08f));
  EXPECT_FLOAT_EQ(c.startSpin, 30);
  EXPECT_FLOAT_EQ(c.startSpinVar, 5);
  EXPECT_FLOAT_EQ(c.endSpin, 270);
  EXPECT_FLOAT_EQ(c.endSpinVar, 15);
  EXPECT_EQ(c.sourcePosition, Vec2(160, 240));
  EXPECT_EQ(c.sourcePositionVar, Vec2(7, 9));
  EXPECT_FLOAT_EQ(c.maxRadius, 100);
  EXPECT_FLOAT_EQ(c.maxRadiusVar, 10);
  EXPECT_FLOAT_EQ(c.minRadius, 20);
  EXPECT_FLOAT_EQ(c.minRadiusVar, 2);
  EXPECT_FLOAT_EQ(c.rotatePerSecond, 180);
  EXPECT_FLOAT_EQ(c.rotatePerSecondVar, 30);
  EXPECT_EQ(c.blend, (BlendFunc{gl::SRC_ALPHA, gl::ONE}));
  EXPECT_EQ(c.positionType, ParticleConfig::PositionType::Grouped);
  EXPECT_EQ(c.textureFileName, "full_particle_missing.png");
  EXPECT_FALSE(c.textureImageBroken);

  // The embedded picture (gzip, base64 in lines of 64) is a 4 x 2 PNG: red above, half-white below.
  Image img;
  ASSERT_TRUE(img.initWithPngData(c.textureImage.data(), c.textureImage.size()));
  ASSERT_EQ(img.width(), 4);
  ASSERT_EQ(img.height(), 2);
  EXPECT_EQ(img.pixels()[0], 255);
  EXPECT_EQ(img.pixels()[1], 0);
  EXPECT_EQ(img.pixels()[3], 255);
  // Four bytes per pixel and four pixels per row: the second row starts at byte 16, and byte 19 is
  // the alpha of its first pixel.
  EXPECT_EQ(img.pixels()[4 * 4 + 3], 128);
}

TEST(ParticlePlist, MissingKeysKeepTheirDefaults) {
  ParticleConfig c;
  ASSERT_TRUE(parse(readAll(kData + "/minimal.plist"), c));
  // Comparing against a default-built config instead of listed numbers lets the defaults change
  // without touching this test.
  EXPECT_EQ(dump(c), dump(ParticleConfig{}));
  // A bare <dict> root (no <plist> around it) reads too, and so do unknown keys and containers.
  ASSERT_TRUE(parse("<dict><key>configName</key><string>x</string><key>tags</key><array/>"
                    "<key>emitting</key><true/></dict>", c));
  EXPECT_EQ(dump(c), dump(ParticleConfig{}));
  // The designer's defaults make a live emitter: particles are born, visible, and fade out.
  EXPECT_GT(c.maxParticles, 0);
  EXPECT_GT(c.life, 0);
  EXPECT_GT(c.startSize, 0);
  EXPECT_GT(c.startColor.a, 0);
}

TEST(ParticlePlist, ReadsEveryValueForm) {
  // particleLifespan defaults to 1, so "kept the default" and "read as 0" differ.
  struct Case {
    // Unreadable text, including nan, inf and a number followed by words, keeps the default 1.
    // Finite numbers too large for the field are clamped instead: 1e40 does not fit a float and
    // becomes kMaxMagnitude. Spaces and line breaks around a number are allowed.
    const char* value;
    float expected;
  } cases[] = {
      {"<real>2.5</real>", 2.5f},
      {"<integer>3</integer>", 3},
      {"<string>4.25</string>", 4.25f},
      {"<real> 0.5\n</real>", 0.5f},
      {"<true/>", 1},
      {"<false/>", 0},
      {"<real>-2</real>", -2},
      {"<string>soon</string>", 1},
      {"<real>3 seconds</real>", 1},
      {"<real></real>", 1},
      {"<real>nan</real>", 1},
      {"<real>inf</real>", 1},
      {"<real>1e40</real>", ParticleConfig::kMaxMagnitude},
      {"<real>-1e40</real>", -ParticleConfig::kMaxMagnitude},
      {"<dict><key>a</key><real>5</real></dict>", 1},
      {"<data>AAAA</data>", 1},
  };
  for (const Case& k : cases) {
    ParticleConfig c;
    // A value that cannot be read does not fail the file; parsing still succeeds and the one field
    // is left alone.
    ASSERT_TRUE(parse(plistOf(std::string("<key>particleLifespan</key>") + k.value), c)) << k.value;
    EXPECT_FLOAT_EQ(c.life, k.expected) << k.value;
  }
  // A key with no value before the next key leaves the default, and the next key still reads.
  ParticleConfig c;
  ASSERT_TRUE(parse(plistOf("<key>particleLifespan</key><key>speed</key><real>7</real>"), c));
  EXPECT_FLOAT_EQ(c.life, 1);
  EXPECT_FLOAT_EQ(c.speed, 7);
}

TEST(ParticlePlist, BoundsEveryField) {
  struct Case {
    const char* body;
    const char* what;
    // Each case brings its own check, because the bounds concern fields of different types. Modes
    // clamp to the nearest end of their range: emitter type 7 becomes Radius and position type -3
    // becomes Free, while 12.6 particles round to 13.
    std::function<bool(const ParticleConfig&)> ok;
  } cases[] = {
      {"<key>maxParticles</key><real>1e9</real>", "count capped",
       [](auto& c) { return c.maxParticles == ParticleConfig::kMaxParticles; }},
      {"<key>maxParticles</key><integer>-5</integer>", "no negative count", [](auto& c) { return c.maxParticles == 0; }},
      {"<key>maxParticles</key><real>12.6</real>", "count rounds", [](auto& c) { return c.maxParticles == 13; }},
      {"<key>emitterType</key><integer>7</integer>", "mode clamped",
       [](auto& c) { return c.emitterMode == ParticleConfig::EmitterMode::Radius; }},
      {"<key>positionType</key><integer>-3</integer>", "position type clamped",
       [](auto& c) { return c.positionType == ParticleConfig::PositionType::Free; }},
      {"<key>duration</key><real>-3</real>", "negative duration is endless", [](auto& c) { return c.duration == -1; }},
      {"<key>emissionRate</key><real>-3</real>", "no negative rate", [](auto& c) { return c.emissionRate == 0; }},
      {"<key>startColorRed</key><real>7</real><key>finishColorAlpha</key><real>-1</real>", "colours on 0..1",
       [](auto& c) { return c.startColor.r == 1 && c.endColor.a == 0; }},
      {"<key>blendFuncSource</key><integer>99999</integer><key>blendFuncDestination</key><integer>5</integer>",
       "unknown blend factors ignored", [](auto& c) { return c.blend == BlendFunc::PREMULTIPLIED; }},
      {"<key>blendFuncSource</key><integer>772</integer><key>blendFuncDestination</key><integer>0</integer>",
       "known blend factors kept", [](auto& c) { return c.blend == BlendFunc{gl::DST_ALPHA, gl::ZERO}; }},
      {"<key>speed</key><real>1</real><key>speed</key><real>9</real>", "a later duplicate wins",
       [](auto& c) { return c.speed == 9; }},
  };
  for (const Case& k : cases) {
    ParticleConfig c;
    // Values out of range are corrected, not refused, so one bad number does not cost the whole
    // effect.
    ASSERT_TRUE(parse(plistOf(k.body), c)) << k.what;
    EXPECT_TRUE(k.ok(c)) << k.what << ": " << dump(c);
  }
}

TEST(ParticlePlist, RefusesWhatIsNotAPlistDictionary) {
  struct Case {
    const char* what;
    // A string with a length, since the binary case is built from an explicit count of 11 bytes:
    // eight characters of signature and three more. The oversized case is a valid plist followed
    // by spaces, so its length alone is the reason to refuse it.
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello"},
      {"another XML root", "<?xml version=\"1.0\"?><html><body/></html>"},
      {"array root", "<plist version=\"1.0\"><array><real>1</real></array></plist>"},
      {"cut off", readAll(kData + "/broken.plist")},
      {"binary plist", std::string("bplist00\xd1\x01\x02", 11)},
      {"too large", plistOf("") + std::string(ParticleConfig::kMaxPlistBytes, ' ')},
  };
  for (const Case& k : cases) {
    ParticleConfig c;
    // A value set beforehand shows that a failed parse puts the config back to its defaults,
    // instead of leaving the caller's old fields or a half-read mixture.
    c.speed = 42;
    EXPECT_FALSE(parse(k.bytes, c)) << k.what;
    EXPECT_EQ(dump(c), dump(ParticleConfig{})) << k.what;
  }
}

TEST(ParticlePlist, DecodesEmbeddedPicturesOnlyFromGzipOrZlib) {
  const std::vector<uint8_t> png = pngBytes(3, 5, Color4B(0, 0, 255, 255));
  std::string gz = base64(deflateBytes(png, 31));
  std::string wrapped;
  // Breaks the text every 20 characters with a newline and a tab, as an indented plist would, so
  // the decoder has to skip white space inside the data.
  for (size_t i = 0; i < gz.size(); i += 20) wrapped += gz.substr(i, 20) + "\n\t";
  // One byte more than a decoded picture may have. Zeros compress to very little, so the text
  // stays short and the limit has to be applied while inflating.
  std::vector<uint8_t> zeros(ParticleConfig::kMaxTextureBytes + 1, 0);
  std::vector<uint8_t> gzCut = deflateBytes(png, 31);
  // Half a stream begins properly but never reaches its end, and that has to count as a failure,
  // not as a shorter picture.
  gzCut.resize(gzCut.size() / 2);

  struct Case {
    const char* what;
    std::string data;
    bool decodes;
  } cases[] = {
      {"gzip", gz, true},
      {"zlib", base64(deflateBytes(png, 15)), true},
      {"gzip in wrapped lines", wrapped, true},
      {"uncompressed PNG", base64(png), false},
      {"not base64", "H4sI!!not*base64", false},
      {"data after the padding", gz + "=AAAA", false},
      {"truncated gzip", base64(gzCut), false},
      {"inflates past the bound", base64(deflateBytes(zeros, 31)), false},
      {"text past the base64 bound", std::string(ParticleConfig::kMaxTextureBase64 + 4, 'A'), false},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> out;
    // Each case goes through the decoder directly and then, below, through a whole plist, which
    // shows that both agree.
    EXPECT_EQ(decodeEmbeddedTexture(k.data, out), k.decodes) << k.what;
    if (k.decodes) {
      EXPECT_EQ(out, png) << k.what;
    }

    ParticleConfig c;
    ASSERT_TRUE(parse(plistOf("<key>textureImageData</key><string>" + k.data + "</string>"), c)) << k.what;
    // A picture that cannot be decoded leaves the rest of the plist usable; the flag is how the
    // system later knows that there was a picture and that it failed.
    EXPECT_EQ(c.textureImageBroken, !k.decodes) << k.what;
  }
}

// --- the system on the stage -----------------------------------------------------------------

class ParticleSystemTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Has to come after the engine's own set-up; from here on plain file names are looked up among
    // the test's particle files.
    FileUtils::getInstance()->setAssetRoot(kData);
  }
  void TearDown() override {
    FileUtils::getInstance()->setAssetRoot("");
    EngineTest::TearDown();
    // Pictures loaded from this test's folders must not outlive it (nor be served to the next test).
    TextureCache::getInstance()->removeAllTextures();
  }
  ParticleSystem* addSystem(const ParticleConfig& c, Node* parent = nullptr) {
    ParticleSystem* ps = ParticleSystem::createWithConfig(c, "test");
    (parent ? parent : scene())->addChild(ps);
    // The pointer is borrowed: the parent owns the system, so it is valid for as long as the
    // system stays in the tree or the test holds its own reference.
    return ps;
  }
  // Our own lines about a plist (the file layer may add its own, e.g. for a refused name).
  size_t particleLogLines(const std::string& name) {
    // find gives npos when the text is absent, and adding the comparison counts one for each line
    // that mentions the file.
    size_t n = 0;
    for (const auto& line : test::capturedLog()) n += line.find("particle file " + name) != std::string::npos;
    return n;
  }
};

TEST_F(ParticleSystemTest, MissingOrBrokenPlistGivesAnInertSystemAndOneLogLine) {
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // anything tries to read it.
  std::ofstream(fs::path(testing::TempDir()) / "not_a_plist.plist") << "<html/>";
  const std::string notPlist = (fs::path(testing::TempDir()) / "not_a_plist.plist").string();
  FileUtils::getInstance()->setWritablePath(testing::TempDir());
  // A file that does not exist, one that breaks off, one with another root element, and a name
  // that climbs out of the asset folder; each must end in the same inert state.
  for (const std::string& name : {std::string("nowhere.plist"), std::string("broken.plist"),
                                  std::string("not_a_plist.plist"), std::string("../full.plist")}) {
    ParticleSystem* ps = ParticleSystem::create(name);
    ASSERT_NE(ps, nullptr) << name;
    scene()->addChild(ps);
    EXPECT_TRUE(ps->isInert()) << name;
    tick(30);
    ps->resetSystem();
    // Neither a reset nor a new particle count may bring an inert system to life.
    ps->setTotalParticles(50);
    tick(30);
    EXPECT_EQ(ps->getParticleCount(), 0) << name;
    EXPECT_FALSE(ps->isActive()) << name;
    EXPECT_TRUE(drawnCentres(ps).empty()) << name;
    // Making the same system again logs nothing more.
    scene()->addChild(ParticleSystem::create(name));
    tick();
    EXPECT_EQ(particleLogLines(name), 1u) << name;
  }
  FileUtils::getInstance()->setWritablePath("");
}

TEST_F(ParticleSystemTest, PlistSystemTakesItsFieldsAndEmbeddedPicture) {
  ParticleSystem* ps = ParticleSystem::create("full.plist");
  scene()->addChild(ps);
  EXPECT_FALSE(ps->isInert());
  EXPECT_TRUE(ps->isActive());
  EXPECT_EQ(ps->getTotalParticles(), 250);
  EXPECT_FLOAT_EQ(ps->getDuration(), 2.5f);
  EXPECT_EQ(ps->getPositionType(), ParticleSystem::PositionType::Grouped);
  EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::EmitterMode::Radius);
  // The rate is the particle count over the life: 250 / 1.5 s is about 166.7 per second, which
  // keeps the number of living particles near the total.
  EXPECT_FLOAT_EQ(ps->getEmissionRate(), 250 / 1.5f);
  // The named picture does not exist, so the embedded one is used, without any log line.
  ASSERT_NE(ps->getTexture(), nullptr);
  EXPECT_FALSE(ps->getTexture()->isPlaceholder());
  EXPECT_EQ(ps->getTexture()->getPixelsWide(), 4);
  EXPECT_EQ(ps->getTexture()->getPixelsHigh(), 2);
  EXPECT_TRUE(test::capturedLog().empty());
  tick(30);
  EXPECT_GT(ps->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PictureComesFromTheNamedFileElseTheEmbeddedDataElseAPlaceholder) {
  // A folder of effects: the plist names "puff.png" lying beside it.
  fs::path root = fs::path(testing::TempDir()) / "particle_assets";
  fs::create_directories(root / "fx");
  std::vector<uint8_t> puff = pngBytes(2, 2, Color4B(255, 255, 0, 255));
  std::ofstream(root / "fx" / "puff.png", std::ios::binary).write(reinterpret_cast<const char*>(puff.data()), puff.size());
  // The two pictures differ in width, 2 in the file and 3 in the embedded data, and the
  // placeholder is 64 wide, so the width alone tells where a texture came from.
  const std::string embedded = base64(deflateBytes(pngBytes(3, 5, Color4B(0, 0, 255, 255)), 31));
  FileUtils::getInstance()->setAssetRoot(root.string());

  struct Case {
    const char* what;
    std::string body;
    int width;  // 0 = no texture
    bool placeholder;
    bool logs;
  } cases[] = {
      {"file beside the plist wins", "<key>textureFileName</key><string>puff.png</string>"
                                     "<key>textureImageData</key><string>" + embedded + "</string>", 2, false, false},
      {"embedded when the file is missing", "<key>textureFileName</key><string>gone.png</string>"
                                            "<key>textureImageData</key><string>" + embedded + "</string>", 3, false, false},
      {"broken embedded data", "<key>textureImageData</key><string>AAAAAAAA</string>", 64, true, true},
      {"gzip of a non-PNG", "<key>textureImageData</key><string>" +
                            base64(deflateBytes({'I', 'I', '*', 0, 1, 2, 3}, 31)) + "</string>", 64, true, true},
      {"missing file and no data", "<key>textureFileName</key><string>gone2.png</string>", 64, true, true},
      {"no picture at all", "", 0, false, false},
  };
  int n = 0;
  for (const Case& k : cases) {
    // A new name for every case, because a plist is parsed once per file and a reused name would
    // give back the previous case's parse.
    std::string name = "fx/case" + std::to_string(n++) + ".plist";
    std::ofstream(root / name) << plistOf(k.body);
    test::capturedLog().clear();
    ParticleSystem* ps = ParticleSystem::create(name);
    EXPECT_FALSE(ps->isInert()) << k.what;
    if (k.width == 0) {
      EXPECT_EQ(ps->getTexture(), nullptr) << k.what;
    } else {
      ASSERT_NE(ps->getTexture(), nullptr) << k.what;
      EXPECT_EQ(ps->getTexture()->getPixelsWide(), k.width) << k.what;
      EXPECT_EQ(ps->getTexture()->isPlaceholder(), k.placeholder) << k.what;
    }
    // One line about the plist or its picture (the placeholder's own font line aside).
    size_t lines = 0;
    for (const auto& line : test::capturedLog()) {
      // Counts a line that names either the plist or any PNG, so a complaint about the picture
      // file shows up as well. An embedded picture that stands in for a missing file must log
      // nothing.
      lines += line.find(name) != std::string::npos || line.find(".png") != std::string::npos;
    }
    EXPECT_EQ(lines, k.logs ? 1u : 0u) << k.what << ": " << ::testing::PrintToString(test::capturedLog());
  }
}

TEST_F(ParticleSystemTest, EmittersOfOneEmbeddedPictureShareOneDecode) {
  fs::path root = fs::path(testing::TempDir()) / "particle_embedded";
  fs::create_directories(root);
  FileUtils::getInstance()->setAssetRoot(root.string());
  const std::string good = base64(deflateBytes(pngBytes(3, 5, Color4B(0, 0, 255, 255)), 31));
  std::vector<uint8_t> cut = pngBytes(3, 5, Color4B(0, 0, 255, 255));
  // Twelve bytes are exactly the closing IEND chunk of a PNG: four of length, four of type and
  // four of checksum. The gzip layer around the cut picture is intact, so the failure comes from
  // the picture decoder and not from inflating.
  cut.resize(cut.size() - 12);  // the decoder starts, and fails at the end of the data
  const std::string cutPng = base64(deflateBytes(cut, 31));
  struct Case {
    const char* what;
    std::string body;
    bool placeholder;
  } cases[] = {
      {"embedded picture", "<key>textureImageData</key><string>" + good + "</string>", false},
      {"named file missing", "<key>textureFileName</key><string>gone.png</string>"
                             "<key>textureImageData</key><string>" + good + "</string>", false},
      {"embedded picture cut short", "<key>textureImageData</key><string>" + cutPng + "</string>", true},
  };
  int n = 0;
  for (const Case& k : cases) {
    std::string name = "shared" + std::to_string(n++) + ".plist";
    std::ofstream(root / name) << plistOf(k.body);
    ParticleSystem::forgetParsedFiles();  // the cases share one picture
    test::capturedLog().clear();
    // The counter runs on across tests, so each check takes the difference from this reading.
    const unsigned before = pictureLoadTimes().decodes;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 12; ++i) {
      systems.push_back(ParticleSystem::create(name));
      scene()->addChild(systems.back());
    }
    // One decode for twelve emitters (a failed one is not tried again either).
    EXPECT_EQ(pictureLoadTimes().decodes - before, 1u) << k.what;
    for (ParticleSystem* ps : systems) {
      ASSERT_NE(ps->getTexture(), nullptr) << k.what;
      EXPECT_EQ(ps->getTexture()->isPlaceholder(), k.placeholder) << k.what;
      // Sharing one texture object is required of decoded pictures; for placeholders the test asks
      // for no more than that each system has one.
      if (!k.placeholder) {
        EXPECT_EQ(ps->getTexture(), systems[0]->getTexture()) << k.what;
      }
    }
    size_t lines = 0;
    for (const auto& line : test::capturedLog()) lines += line.find(name) != std::string::npos;
    EXPECT_EQ(lines, k.placeholder ? 1u : 0u) << k.what;
    // Forgotten with the parse cache: the next emitter decodes the picture afresh.
    ParticleSystem::forgetParsedFiles();
    scene()->addChild(ParticleSystem::create(name));
    EXPECT_EQ(pictureLoadTimes().decodes - before, 2u) << k.what;
  }
  // Two files that embed the same picture share one decode; a file with another picture has its own.
  ParticleSystem::forgetParsedFiles();
  std::ofstream(root / "twin_a.plist") << plistOf("<key>textureImageData</key><string>" + good + "</string>");
  std::ofstream(root / "twin_b.plist") << plistOf("<key>textureImageData</key><string>" + good + "</string>");
  const std::string other = base64(deflateBytes(pngBytes(2, 2, Color4B(255, 0, 0, 255)), 31));
  std::ofstream(root / "other.plist") << plistOf("<key>textureImageData</key><string>" + other + "</string>");
  unsigned twins = pictureLoadTimes().decodes;
  ParticleSystem* a = ParticleSystem::create("twin_a.plist");
  ParticleSystem* b = ParticleSystem::create("twin_b.plist");
  ParticleSystem* c2 = ParticleSystem::create("other.plist");
  // Three systems and two decodes: one for the picture that both twins embed and one for the other
  // file's.
  EXPECT_EQ(pictureLoadTimes().decodes - twins, 2u);
  ASSERT_NE(a->getTexture(), nullptr);
  EXPECT_EQ(a->getTexture(), b->getTexture());
  EXPECT_NE(a->getTexture(), c2->getTexture());
  EXPECT_EQ(c2->getTexture()->getPixelsWide(), 2);
  // A config built in code still decodes its own picture.
  ParticleSystem::forgetParsedFiles();
  ParticleConfig c;
  // Fills the picture field by hand, as the parser would, so there is no file whose parse could be
  // shared.
  ASSERT_TRUE(decodeEmbeddedTexture(good, c.textureImage));
  const unsigned before = pictureLoadTimes().decodes;
  ParticleSystem* coded = ParticleSystem::createWithConfig(c, "coded");
  EXPECT_EQ(pictureLoadTimes().decodes - before, 1u);
  ASSERT_NE(coded->getTexture(), nullptr);
  EXPECT_EQ(coded->getTexture()->getPixelsWide(), 3);
  FileUtils::getInstance()->setAssetRoot("");
}

TEST_F(ParticleSystemTest, FiniteBurstStopsStaysAChildAndRestarts) {
  ParticleConfig c = stillConfig(50);
  c.emissionRate = 0;  // 50 particles / 1 s life = 50 per second
  c.life = 1;
  c.duration = 0.5f;
  ParticleSystem* ps = addSystem(c);
  // A rate of zero in the config means that the system works it out as total over life.
  EXPECT_FLOAT_EQ(ps->getEmissionRate(), 50);

  advance(0.25);
  EXPECT_TRUE(ps->isActive());
  int early = ps->getParticleCount();
  // 50 per second for a quarter of a second is 12.5; the tolerance of 2 covers births falling on
  // whole frames.
  EXPECT_NEAR(early, 12, 2);
  advance(0.35);
  EXPECT_FALSE(ps->isActive());
  int atStop = ps->getParticleCount();
  // Emission ends at 0.5 s, after about 25 births. The clock stands at 0.6 s, so with a life of 1
  // s no particle has died yet.
  EXPECT_NEAR(atStop, 25, 2);
  tick(10);
  EXPECT_LE(ps->getParticleCount(), atStop);  // living particles finish, no new ones
  advance(1.0);
  // The last particle is born at about 0.5 s and dies at about 1.5 s, and by now more than 1.6 s
  // have passed.
  EXPECT_EQ(ps->getParticleCount(), 0);
  EXPECT_EQ(ps->getParent(), scene());  // finished, still a child

  ps->resetSystem();
  EXPECT_TRUE(ps->isActive());
  advance(0.25);
  EXPECT_NEAR(ps->getParticleCount(), early, 2);
  advance(1.0);
  EXPECT_FALSE(ps->isActive());
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndResetStartsAfresh) {
  ParticleConfig c = stillConfig(100);
  c.emissionRate = 60;
  c.life = 1;
  ParticleSystem* ps = addSystem(c);
  advance(0.5);
  // 60 per second for half a second is 30, well below the limit of 100 and before any particle
  // reaches its life of 1 s.
  EXPECT_NEAR(ps->getParticleCount(), 30, 2);

  ps->stopSystem();
  EXPECT_FALSE(ps->isActive());
  int before = ps->getParticleCount();
  tick();
  EXPECT_LE(ps->getParticleCount(), before);
  advance(1.0);
  EXPECT_EQ(ps->getParticleCount(), 0);

  // Reset drops the living particles at once and emits from zero.
  ps->resetSystem();
  advance(0.5);
  EXPECT_NEAR(ps->getParticleCount(), 30, 2);
  ps->resetSystem();
  // Read without a tick in between, so the old particles must be gone as soon as the reset
  // returns.
  EXPECT_EQ(ps->getParticleCount(), 0);
  EXPECT_TRUE(ps->isActive());

  // A duration set on a running endless system applies to it.
  ps->setDuration(0.2f);
  advance(0.3);
  EXPECT_FALSE(ps->isActive());
}

TEST_F(ParticleSystemTest, AutoRemoveOnFinishIsOptIn) {
  ParticleConfig c = stillConfig(5);
  c.life = 0.2f;
  c.duration = 0.1f;
  // These references keep both systems alive. Without them the removed one could be destroyed, and
  // reading its parent afterwards would touch freed memory.
  RefPtr<ParticleSystem> kept(addSystem(c));
  RefPtr<ParticleSystem> removed(addSystem(c));
  EXPECT_FALSE(kept->isAutoRemoveOnFinish());
  removed->setAutoRemoveOnFinish(true);
  // Emission takes 0.1 s and the last particle lives 0.2 s more, so both systems have finished by
  // about 0.3 s.
  advance(0.5);
  EXPECT_EQ(kept->getParent(), scene());
  EXPECT_EQ(removed->getParent(), nullptr);
}

TEST_F(ParticleSystemTest, PositionTypesDecideWhoParticlesFollow) {
  using PT = ParticleSystem::PositionType;
  struct Case {
    PT type;
    bool moveParent;  // else the emitter moves inside its parent
    // Where the particles end up after either the emitter goes from (100, 100) to (300, 100) or
    // its parent moves up by 200. Free particles follow neither, Relative ones follow the parent
    // alone, and Grouped ones follow both.
    Vec2 expected;
  } cases[] = {
      {PT::Free, false, {100, 100}},    {PT::Free, true, {100, 100}},
      {PT::Relative, false, {100, 100}}, {PT::Relative, true, {100, 300}},
      {PT::Grouped, false, {300, 100}},  {PT::Grouped, true, {100, 300}},
  };
  for (const Case& k : cases) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    ParticleConfig c = stillConfig();
    c.positionType = k.type;
    ParticleSystem* ps = addSystem(c, parent);
    ps->setPosition(100, 100);
    // All five particles must be born before the move, or they would start at the new place and
    // every position type would look alike.
    tick(2);
    ASSERT_EQ(ps->getParticleCount(), 5);
    if (k.moveParent) {
      parent->setPosition(0, 200);
    } else {
      ps->setPosition(300, 100);
    }
    // Lets the system take one step after the move, so that the result covers the update as well
    // as the drawing.
    tick();
    std::vector<Vec2> centres = drawnCentres(ps);
    ASSERT_EQ(centres.size(), 5u);
    for (Vec2 p : centres) {
      EXPECT_NEAR(p.x, k.expected.x, 1e-3) << int(k.type) << " parent moved " << k.moveParent;
      EXPECT_NEAR(p.y, k.expected.y, 1e-3) << int(k.type) << " parent moved " << k.moveParent;
    }
    parent->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, MotionFollowsTheEmitterMode) {
  struct Case {
    const char* what;
    std::function<void(ParticleConfig&)> setup;
    Vec2 after1s;
    // Gravity is added up frame by frame, which strays a little from the exact 100 / 2 * 1 * 1 =
    // 50, so that case gets a wider tolerance than the others.
    float tolerance;
  } cases[] = {
      {"gravity mode, angle 0", [](ParticleConfig& c) { c.angle = 0; c.speed = 100; }, {100, 0}, 0.5f},
      {"gravity mode, angle 90", [](ParticleConfig& c) { c.angle = 90; c.speed = 100; }, {0, 100}, 0.5f},
      {"gravity pulls down", [](ParticleConfig& c) { c.gravity = Vec2(0, -100); }, {0, -50}, 1.5f},
      {"radius mode orbits", [](ParticleConfig& c) {
         c.emitterMode = ParticleConfig::EmitterMode::Radius;
         c.angle = 0;
         c.maxRadius = c.minRadius = 50;
         // A quarter turn in the one second that passes, from angle 0 to 90 on a circle of radius
         // 50, hence (0, 50).
         c.rotatePerSecond = 90;
       }, {0, 50}, 0.5f},
      {"radius mode shrinks to minRadius", [](ParticleConfig& c) {
         c.emitterMode = ParticleConfig::EmitterMode::Radius;
         // After one of the two seconds the radius is half-way from 50 to 0, hence 25.
         c.life = 2;
         c.angle = 0;
         c.maxRadius = 50;
         c.minRadius = 0;
       }, {25, 0}, 0.5f},
  };
  for (const Case& k : cases) {
    ParticleConfig c = stillConfig(1);
    // Grouped particles move with the emitter, so subtracting its position (500, 400) below leaves
    // the particle's own motion.
    c.positionType = ParticleConfig::PositionType::Grouped;
    k.setup(c);
    ParticleSystem* ps = addSystem(c);
    ps->setPosition(500, 400);
    advance(1.0);
    std::vector<Vec2> centres = drawnCentres(ps);
    ASSERT_EQ(centres.size(), 1u) << k.what;
    EXPECT_NEAR(centres[0].x - 500, k.after1s.x, k.tolerance) << k.what;
    EXPECT_NEAR(centres[0].y - 400, k.after1s.y, k.tolerance) << k.what;
    ps->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, EmitterRotationAndScaleShapeTheParticles) {
  // A stream turned 45 degrees counter-clockwise, drawn twice as large.
  ParticleConfig c = stillConfig(1);
  c.angle = 0;
  c.speed = 100;
  c.startSize = 10;
  c.positionType = ParticleConfig::PositionType::Grouped;
  ParticleSystem* ps = addSystem(c);
  ps->setPosition(200, 200);
  // Node rotation is clockwise for positive angles, so the minus sign gives the counter-clockwise
  // turn.
  ps->setRotation(-45);
  ps->setScale(2);
  advance(1.0);
  RecordingRenderer rec;
  std::vector<Vec2> centres = drawnCentres(ps, &rec);
  ASSERT_EQ(centres.size(), 1u);
  // 100 units of travel in one second, doubled by the scale, are 200 along the diagonal, or about
  // 141.4 on each axis.
  EXPECT_NEAR(centres[0].x, 200 + 200 * 0.70711f, 1);
  EXPECT_NEAR(centres[0].y, 200 + 200 * 0.70711f, 1);
  const auto& v = rec.draws[0].verts;
  EXPECT_NEAR(std::hypot(v[1].x - v[0].x, v[1].y - v[0].y), 20, 1e-3);  // bottom edge: 10 x scale 2
}

TEST_F(ParticleSystemTest, SizeColourAndSpinChangeOverTheLife) {
  ParticleConfig c = stillConfig(1);
  c.life = 2;
  c.startSize = 10;
  c.endSize = 30;
  c.startColor = Color4F(1, 1, 1, 1);
  c.endColor = Color4F(1, 1, 1, 0);
  c.startSpin = 0;
  c.endSpin = 180;
  ParticleSystem* ps = addSystem(c);
  advance(1.0);
  RecordingRenderer rec;
  drawnCentres(ps, &rec);
  ASSERT_EQ(rec.draws.size(), 1u);
  const auto& v = rec.draws[0].verts;
  // Half-way: size 20, alpha one half, turned 90 degrees clockwise (the bottom edge points down).
  EXPECT_NEAR(v[1].x - v[0].x, 0, 0.5);
  // The bottom edge runs from vertex 0 to vertex 1. It would be (20, 0) without spin, and a
  // clockwise quarter turn makes it (0, -20).
  EXPECT_NEAR(v[1].y - v[0].y, -20, 0.5);
  EXPECT_NEAR(v[0].color.a, 128, 3);
  EXPECT_EQ(v[0].color.r, v[0].color.a);  // premultiplied white
}

TEST_F(ParticleSystemTest, DrawsOneBatchOfPremultipliedQuads) {
  struct Case {
    Color4F color;
    uint8_t opacity;
    // Alpha is the colour's alpha times the node's opacity, and the colours are then multiplied by
    // it: 0.5 * 128 = 64, so red 1 gives 64 and green 0.5 gives 32. With opacity 0 all four bytes
    // are zero.
    Color4B expected;
  } cases[] = {
      {{1, 0.5f, 0, 0.5f}, 128, {64, 32, 0, 64}},
      {{172 / 255.f, 2 / 255.f, 28 / 255.f, 1}, 255, {172, 2, 28, 255}},  // a smell puff's start colour
      {{1, 1, 1, 1}, 0, {0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    ParticleSystem* ps = addSystem(stillConfig(5));
    ps->setStartColor(k.color);
    ps->setEndColor(k.color);
    ps->setOpacity(k.opacity);
    // Starts over with the new colours, so every particle drawn below was born with them.
    ps->resetSystem();
    tick();
    RecordingRenderer rec;
    drawnCentres(ps, &rec);
    ASSERT_EQ(rec.draws.size(), 1u);
    const auto& call = rec.draws[0];
    // Five particles with four vertices each make 20, and two triangles per quad make 30 indices,
    // all in one draw call.
    EXPECT_EQ(call.verts.size(), 20u);
    EXPECT_EQ(call.indices.size(), 30u);
    for (uint16_t i : call.indices) EXPECT_LT(i, 20);
    for (const Vertex& v : call.verts) EXPECT_EQ(v.color, k.expected);
    ps->removeFromParent();
  }

  // Nothing is drawn while hidden or empty.
  ParticleSystem* ps = addSystem(stillConfig(5));
  tick();
  ps->setVisible(false);
  EXPECT_TRUE(drawnCentres(ps).empty());
  ps->setVisible(true);
  ps->stopSystem();
  // After stop and reset no particle is alive until the next tick, and an empty system must issue
  // no draw call at all.
  ps->resetSystem();
  EXPECT_TRUE(drawnCentres(ps).empty());
}

TEST_F(ParticleSystemTest, DrawsWithTheTextureAndAPremultipliedBlend) {
  struct Case {
    // Vertex colours are already multiplied by alpha, so a source factor of SRC_ALPHA would apply
    // it twice and darken the edges; it is replaced by ONE when drawing. Other factors pass
    // through unchanged.
    BlendFunc given, drawn;
  } cases[] = {
      {{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA}, {gl::ONE, gl::ONE_MINUS_SRC_ALPHA}},
      {{gl::SRC_ALPHA, gl::ONE}, {gl::ONE, gl::ONE}},
      {{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, {gl::ONE, gl::ONE_MINUS_SRC_ALPHA}},
      {{gl::DST_ALPHA, gl::ZERO}, {gl::DST_ALPHA, gl::ZERO}},
  };
  // One texture is used by all the cases. This reference keeps it alive when each system is
  // removed at the end of its turn.
  RefPtr<Texture2D> tex(TextureCache::makePlaceholder("dot"));
  for (const Case& k : cases) {
    ParticleSystem* ps = addSystem(stillConfig(2));
    ps->setBlendFunc(k.given);
    ps->setTexture(tex.get());
    tick();
    RecordingRenderer rec;
    drawnCentres(ps, &rec);
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_EQ(rec.draws[0].blend, k.drawn);
    EXPECT_EQ(rec.draws[0].tex, tex.get());
    // The replacement happens at draw time; the getter still gives back what was set.
    EXPECT_EQ(ps->getBlendFunc(), k.given);
    ps->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, TotalParticlesBoundsTheLivingOnes) {
  ParticleSystem* ps = ParticleSystem::createWithTotalParticles(300);
  scene()->addChild(ps);
  EXPECT_EQ(ps->getTotalParticles(), 300);
  EXPECT_EQ(ps->getTexture(), nullptr);
  advance(2.0);
  EXPECT_GT(ps->getParticleCount(), 200);
  ps->setTotalParticles(10);
  // Lowering the limit drops the surplus at once, without waiting for those particles to die.
  EXPECT_EQ(ps->getParticleCount(), 10);
  advance(1.0);
  EXPECT_LE(ps->getParticleCount(), 10);
  ps->setTotalParticles(1 << 30);
  // An enormous count is cut to kMaxParticles and a negative one becomes 0, the same bounds that
  // the plist reader applies.
  EXPECT_EQ(ps->getTotalParticles(), ParticleConfig::kMaxParticles);
  EXPECT_EQ(ParticleSystem::createWithTotalParticles(-4)->getTotalParticles(), 0);
}

TEST_F(ParticleSystemTest, PausesWhileItsSceneIsCovered) {
  ParticleConfig c = stillConfig(1000);
  // Slow emission, a high limit and a life of 10 s mean that the count has to grow in every
  // stretch of time that is not paused, so an unchanged count proves the pause.
  c.emissionRate = 60;
  c.speed = 50;
  ParticleSystem* ps = addSystem(c);
  advance(0.5);
  director()->pushScene(Scene::create());
  tick();  // the push takes effect after this frame's tick
  ASSERT_NE(director()->getRunningScene(), scene());
  int count = ps->getParticleCount();
  std::vector<Vec2> before = drawnCentres(ps);
  advance(1.0);
  EXPECT_EQ(ps->getParticleCount(), count);
  // The particles have speed, so equal centres show that motion stopped as well as emission.
  // Drawing goes straight to the system here, which works although its scene is covered.
  EXPECT_EQ(drawnCentres(ps), before);

  director()->popScene();
  advance(0.5);
  EXPECT_GT(ps->getParticleCount(), count);
}

TEST_F(ParticleSystemTest, ReplaysWithTheSeed) {
  ParticleConfig c = stillConfig(50);
  c.emissionRate = 60;
  c.speed = 80;
  c.speedVar = 40;
  c.angleVar = 180;
  c.lifeVar = 0.5f;
  c.startSizeVar = 5;
  c.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0);
  auto run = [&] {
    // Seeded before the system is created, so both runs draw the same numbers from the same point
    // on.
    Random::seed(1234);
    ParticleSystem* ps = addSystem(c);
    advance(0.5);
    RecordingRenderer rec;
    drawnCentres(ps, &rec);
    ps->removeFromParent();
    // Returns a copy of the vertices, since the recorder ends with the lambda. at(0) throws if
    // nothing was drawn instead of reading past the end.
    return rec.draws.at(0).verts;
  };
  std::vector<Vertex> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Exact equality on purpose: the same seed and the same steps have to give the same bits, not
    // merely close values.
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
    EXPECT_EQ(a[i].color, b[i].color);
  }
}

TEST_F(ParticleSystemTest, FramesAllocateNothing) {
  // Three 300-particle systems, as in the frame benchmark, each with a different position type.
  std::vector<ParticleSystem*> systems;
  for (auto type : {ParticleConfig::PositionType::Free, ParticleConfig::PositionType::Relative,
                    ParticleConfig::PositionType::Grouped}) {
    ParticleConfig c;
    c.maxParticles = 300;
    c.life = 1;
    c.lifeVar = 0.5f;
    c.speed = 100;
    c.angleVar = 180;
    c.gravity = Vec2(0, -30);
    c.radialAccel = 5;
    c.tangentialAccel = 5;
    c.positionType = type;
    c.endSize = 4;
    systems.push_back(addSystem(c));
  }
  RecordingRenderer rec;
  // The recorder then counts calls and vertices without storing them; growing its own lists would
  // otherwise show up as allocations.
  rec.keep = false;
  // Lets the systems fill and their buffers reach working size, because the rule concerns steady
  // frames and not the first ones.
  advance(1.0);  // fill up first
  g_allocs = 0;
  g_countAllocs = true;
  for (int frame = 0; frame < 120; ++frame) {
    for (ParticleSystem* ps : systems) {
      ps->setPosition(float(frame), 100);
      // Drives each system directly instead of through the director, so that no other per-frame
      // work enters the count.
      ps->update(1.0f / 60.0f);
      ps->visit(rec, Affine::identity());
    }
  }
  // Switched off before the checks, as the test framework may allocate while it compares and
  // reports.
  g_countAllocs = false;
  EXPECT_EQ(g_allocs.load(), 0);
  EXPECT_EQ(rec.drawCalls, 360u);
  // 120 frames times three systems are 360 draws. Requiring more than 200 particles of four
  // vertices on average shows that the loop did real work and did not pass by drawing next to
  // nothing.
  EXPECT_GT(rec.vertexTotal, 360u * 4 * 200);
}

}  // namespace
}  // namespace qb
