// Reading particle emitters from XML plists: a <plist><dict> of <key>/value pairs, each value a
// number in one of plist's forms, plus the texture's name or its embedded (base64, gzip/zlib) bytes.

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <pugixml.hpp>

#include "qb/particles.h"

namespace qb {
namespace {

using Dict = std::unordered_map<std::string, pugi::xml_node>;

// The value of a plist element as a finite number; false for anything else (so the default stays).
bool readNumber(pugi::xml_node v, double& out) {
  // The element's name picks the conversion: `<true/>` and `<false/>` carry no text, while real,
  // integer and string share the text parser below. A null node has an empty name, so it falls
  // through to false as well.
  const char* tag = v.name();
  if (std::strcmp(tag, "true") == 0) {
    out = 1;
    return true;
  }
  if (std::strcmp(tag, "false") == 0) {
    out = 0;
    return true;
  }
  if (std::strcmp(tag, "real") != 0 && std::strcmp(tag, "integer") != 0 && std::strcmp(tag, "string") != 0) {
    return false;
  }
  // Blanks are skipped here, before the parse, so that text of nothing but spaces is caught as
  // empty.
  const char* text = v.child_value();
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  if (*text == '\0') return false;
  char* end = nullptr;
  double d = std::strtod(text, &end);
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  // The whole text has to be one number: "12px" stops at 'p', "abc" never advances `end`, and
  // "nan" or an overflowing "1e999" parses but is not finite. `out` is written only after this
  // test.
  if (end == text || *end != '\0' || !std::isfinite(d)) return false;
  out = d;
  return true;
}

// Typed access to the dictionary. The numeric methods and text() write their target only when the
// key is present with a usable value, so whatever the caller stored there beforehand is the
// default. It keeps a reference, so the dictionary must outlive it.
class Reader {
 public:
  explicit Reader(const Dict& d) : dict_(d) {}

  void number(const char* key, float& field) const {
    double d;
    if (get(key, d)) {
      double m = ParticleConfig::kMaxMagnitude;
      // Clamped while still a double, since narrowing a double beyond float's range is undefined.
      field = static_cast<float>(std::clamp(d, -m, m));
    }
  }
  void integer(const char* key, int& field, int lo, int hi) const {
    double d;
    // Rounds halves upwards (2.5 gives 3, -2.5 gives -2). The clamp comes before the cast, so
    // 1e300 becomes `hi` instead of overflowing int.
    if (get(key, d)) field = static_cast<int>(std::clamp(std::floor(d + 0.5), double(lo), double(hi)));
  }
  void vec(const char* kx, const char* ky, Vec2& field) const {
    number(kx, field.x);
    number(ky, field.y);
  }
  // Colour channels are clamped to 0..1 (variances too: a variance beyond 1 means nothing more).
  void color(const char* prefix, Color4F& c) const {
    // "startColor" looks up "startColorRed" and so on; each channel is independent, so one missing
    // channel keeps its default while the others are set.
    const std::string p(prefix);
    channel((p + "Red").c_str(), c.r);
    channel((p + "Green").c_str(), c.g);
    channel((p + "Blue").c_str(), c.b);
    channel((p + "Alpha").c_str(), c.a);
  }
  void blendFactor(const char* key, uint32_t& field) const {
    // -1 marks "no usable value": it is no blend factor, so a missing key or a negative number
    // leaves `field` alone. Numbers above 0xFFFF clamp to 0xFFFF, which is refused below too.
    int v = -1;
    integer(key, v, -1, 0xFFFF);
    // Only real GL blend factors reach the renderer.
    bool known = v == int(gl::ZERO) || v == int(gl::ONE) || (v >= int(gl::SRC_COLOR) && v <= int(gl::ONE_MINUS_DST_COLOR));
    if (known) field = static_cast<uint32_t>(v);
  }
  bool text(const char* key, std::string& out) const {
    auto it = dict_.find(key);
    // Only a `<string>` counts as text. An empty one still returns true, with `out` empty.
    if (it == dict_.end() || std::strcmp(it->second.name(), "string") != 0) return false;
    out = it->second.child_value();
    return true;
  }
  bool has(const char* key) const { return dict_.count(key) != 0; }

 private:
  bool get(const char* key, double& d) const {
    auto it = dict_.find(key);
    return it != dict_.end() && readNumber(it->second, d);
  }
  void channel(const char* key, float& field) const {
    double d;
    if (get(key, d)) field = static_cast<float>(std::clamp(d, 0.0, 1.0));
  }
  const Dict& dict_;
};

int base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  // Four characters make three bytes; the extra 3 covers an incomplete last group, so the loop
  // never reallocates.
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (unsigned char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int v = base64Value(c);
    if (v < 0 || padding) return false;  // a foreign character, or data after the padding
    // Each character adds six bits, and a byte leaves as soon as eight are there. For "TW" (19,
    // 22), `acc` is 19 * 64 + 22 = 1238 with 12 bits; 1238 >> 4 gives 77, 'M', and 4 bits wait for
    // the next character. Older bits shift out of the top of `acc` unused.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Leftover bits are dropped and padding is not counted, so "TQ" and "TQ==" both give the single
  // byte 'M'.
  return !out.empty();
}

// Inflates a gzip or zlib stream (zlib tells them apart by their headers).
bool inflateStream(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  out.clear();
  z_stream s{};
  // 15 is the largest window size, so it takes a stream made with any smaller one; adding 32 turns
  // on the header detection.
  if (inflateInit2(&s, 15 + 32) != Z_OK) return false;
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  uint8_t chunk[16384];
  // A truncated stream ends with Z_BUF_ERROR (no input left, no progress), a corrupt one with
  // Z_DATA_ERROR: only Z_STREAM_END is a whole picture.
  int rc = Z_OK;
  // All input is handed over up front; each pass only empties another chunk of output.
  while (rc == Z_OK) {
    s.next_out = chunk;
    s.avail_out = sizeof chunk;
    rc = inflate(&s, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    size_t produced = sizeof chunk - s.avail_out;
    // Checked before appending, so a small input that expands enormously stops at the limit. The
    // error code merely has to differ from Z_STREAM_END, so the partial output is cleared below.
    if (out.size() + produced > ParticleConfig::kMaxTextureBytes) {
      rc = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
  }
  inflateEnd(&s);
  if (rc != Z_STREAM_END) out.clear();
  return rc == Z_STREAM_END && !out.empty();
}

}  // namespace

bool decodeEmbeddedTexture(const std::string& base64, std::vector<uint8_t>& out) {
  out.clear();
  // The text is bounded before any decoding; inflateStream bounds the result separately.
  if (base64.size() > ParticleConfig::kMaxTextureBase64) return false;
  std::vector<uint8_t> compressed;
  if (!decodeBase64(base64, compressed)) return false;
  return inflateStream(compressed, out);
}

bool parseParticlePlist(const void* data, size_t size, ParticleConfig& out) {
  // Resetting first supplies the defaults for absent keys, and a failed parse leaves a default
  // config.
  out = ParticleConfig{};
  if (!data || size == 0 || size > ParticleConfig::kMaxPlistBytes) return false;
  pugi::xml_document doc;
  // pugixml expands only XML's predefined entities and never reads external ones, so a hostile
  // DOCTYPE cannot blow up or reach outside; the plist DOCTYPE line is simply skipped.
  pugi::xml_parse_result res = doc.load_buffer(data, size, pugi::parse_default);
  if (!res) return false;
  pugi::xml_node root = doc.document_element();
  // A bare `<dict>` root is accepted too. Without a dict inside the plist, `root` becomes a null
  // node with an empty name and fails the next check.
  if (std::strcmp(root.name(), "plist") == 0) root = root.child("dict");
  if (std::strcmp(root.name(), "dict") != 0) return false;

  // Pairs of <key> and the element after it; a later duplicate key wins.
  Dict dict;
  // Only direct children are visited, so keys inside nested dicts are ignored. A key followed at
  // once by another key has no value and is skipped. The stored nodes point into `doc`, which must
  // stay alive while `r` is used.
  for (pugi::xml_node k = root.child("key"); k; k = k.next_sibling("key")) {
    pugi::xml_node v = k.next_sibling();
    if (v && std::strcmp(v.name(), "key") != 0) dict[k.child_value()] = v;
  }
  Reader r(dict);
  ParticleConfig& c = out;

  int mode = 0;
  r.integer("emitterType", mode, 0, 1);
  c.emitterMode = static_cast<ParticleConfig::EmitterMode>(mode);
  r.integer("maxParticles", c.maxParticles, 0, ParticleConfig::kMaxParticles);
  r.number("duration", c.duration);
  // Every negative duration, -0.5 for instance, is folded into the single value -1.
  if (c.duration < 0) c.duration = -1;
  r.number("emissionRate", c.emissionRate);
  c.emissionRate = std::max(c.emissionRate, 0.f);
  r.number("particleLifespan", c.life);
  r.number("particleLifespanVariance", c.lifeVar);
  r.number("angle", c.angle);
  r.number("angleVariance", c.angleVar);
  r.vec("sourcePositionx", "sourcePositiony", c.sourcePosition);
  r.vec("sourcePositionVariancex", "sourcePositionVariancey", c.sourcePositionVar);

  r.number("speed", c.speed);
  r.number("speedVariance", c.speedVar);
  r.vec("gravityx", "gravityy", c.gravity);
  r.number("radialAcceleration", c.radialAccel);
  r.number("radialAccelVariance", c.radialAccelVar);
  r.number("tangentialAcceleration", c.tangentialAccel);
  r.number("tangentialAccelVariance", c.tangentialAccelVar);

  r.number("maxRadius", c.maxRadius);
  r.number("maxRadiusVariance", c.maxRadiusVar);
  r.number("minRadius", c.minRadius);
  r.number("minRadiusVariance", c.minRadiusVar);
  r.number("rotatePerSecond", c.rotatePerSecond);
  r.number("rotatePerSecondVariance", c.rotatePerSecondVar);

  r.number("startParticleSize", c.startSize);
  r.number("startParticleSizeVariance", c.startSizeVar);
  r.number("finishParticleSize", c.endSize);
  r.number("finishParticleSizeVariance", c.endSizeVar);
  r.color("startColor", c.startColor);
  r.color("startColorVariance", c.startColorVar);
  r.color("finishColor", c.endColor);
  r.color("finishColorVariance", c.endColorVar);
  r.number("rotationStart", c.startSpin);
  r.number("rotationStartVariance", c.startSpinVar);
  r.number("rotationEnd", c.endSpin);
  r.number("rotationEndVariance", c.endSpinVar);

  r.blendFactor("blendFuncSource", c.blend.src);
  r.blendFactor("blendFuncDestination", c.blend.dst);
  // Seeded with the current default, so a missing key casts back to the same value.
  int posType = static_cast<int>(c.positionType);
  r.integer("positionType", posType, 0, 2);
  c.positionType = static_cast<ParticleConfig::PositionType>(posType);

  r.text("textureFileName", c.textureFileName);
  std::string embedded;
  if (r.text("textureImageData", embedded)) {
    // Empty or all-blank data counts as no embedded picture. Data that fails to decode only sets
    // the flag; the parse still succeeds with the other settings.
    bool blank = std::all_of(embedded.begin(), embedded.end(),
                             [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; });
    if (!blank && !decodeEmbeddedTexture(embedded, c.textureImage)) c.textureImageBroken = true;
  }
  return true;
}

}  // namespace qb
