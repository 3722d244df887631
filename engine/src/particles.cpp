// Particle emission, simulation and drawing. Particles live in fixed buffers sized to the system's
// total, so a frame allocates nothing: emission fills the next free slot, a dead particle is
// replaced by the last living one, and the quads are rebuilt in place before one draw call.

#include "qb/particles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>

#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/random.h"

namespace qb {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

// Uniform in [-1, 1): the factor every variance is scaled by.
float spread() { return Random::randFloat() * 2.f - 1.f; }

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

Color4F varied(const Color4F& base, const Color4F& var) {
  // One draw per channel, always in the same order, so a seeded run replays.
  float r = clamp01(base.r + var.r * spread());
  float g = clamp01(base.g + var.g * spread());
  float b = clamp01(base.b + var.b * spread());
  float a = clamp01(base.a + var.a * spread());
  return {r, g, b, a};
}

// NaN reads as 0, so no colour byte is ever converted from a non-number.
uint8_t toByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(v * 255.f + 0.5f);
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  auto* ps = new (std::nothrow) ParticleSystem();
  if (!ps) return nullptr;
  ps->initWithFile(plistFile);
  ps->autorelease();
  return ps;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
  auto* ps = new (std::nothrow) ParticleSystem();
  if (!ps) return nullptr;
  ps->initWithTotalParticles(count);
  ps->autorelease();
  return ps;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, const std::string& name) {
  auto* ps = new (std::nothrow) ParticleSystem();
  if (!ps) return nullptr;
  ps->initWithConfig(config, name);
  ps->autorelease();
  return ps;
}

namespace {

// One parse per file, shared by every system made from it (a broken file is remembered as broken).
// The file's embedded picture is kept apart from its config, so a system copies no picture bytes;
// the first system that needs the picture looks it up (decodes it), and every later one shares that
// texture (or that failure).
struct ParsedFile {
  const char* problem = nullptr;
  std::shared_ptr<const ParticleConfig> config;
  std::vector<uint8_t> embeddedPng;  // until decoded
  bool hasEmbedded = false;
  bool embeddedDecoded = false;
  RefPtr<Texture2D> embeddedTexture;  // null after a failed decode
};

std::map<std::string, ParsedFile>& parsedFiles() {
  static std::map<std::string, ParsedFile> files;
  return files;
}

const ParsedFile& parseFile(const std::string& path) {
  auto it = parsedFiles().find(path);
  if (it != parsedFiles().end()) return it->second;
  ParsedFile parsed;
  auto config = std::make_shared<ParticleConfig>();
  std::error_code ec;
  std::vector<uint8_t> bytes;
  if (std::filesystem::file_size(path, ec) > ParticleConfig::kMaxPlistBytes || ec) {
    parsed.problem = "is too large or unreadable";
  } else if (!FileUtils::getInstance()->readFile(path, bytes)) {
    parsed.problem = "is unreadable";
  } else if (!parseParticlePlist(bytes.data(), bytes.size(), *config)) {
    parsed.problem = "is not a plist dictionary";
  } else {
    parsed.embeddedPng = std::move(config->textureImage);
    config->textureImage = {};
    parsed.hasEmbedded = !parsed.embeddedPng.empty();
    parsed.config = std::move(config);
  }
  return parsedFiles().emplace(path, std::move(parsed)).first->second;
}

// Embedded pictures by their PNG bytes: one picture embedded in several files (designers export the
// same sparkle into each effect) is decoded and uploaded once. A picture that does not decode is kept
// as null, so it is not tried again either. Forgotten with the parsed files.
std::unordered_map<std::string, RefPtr<Texture2D>>& embeddedTextures() {
  static std::unordered_map<std::string, RefPtr<Texture2D>> textures;
  return textures;
}

// The texture of an embedded PNG, premultiplied; null when it does not decode.
RefPtr<Texture2D> decodeEmbedded(const std::vector<uint8_t>& png, const std::string& label) {
  std::string key(png.begin(), png.end());
  auto it = embeddedTextures().find(key);
  if (it != embeddedTextures().end()) return it->second;
  Image img;
  Renderer* r = Director::getInstance()->getRenderer();
  RefPtr<Texture2D> texture;
  if (img.initWithPngData(png.data(), png.size(), r ? r->maxTextureSize() : Image::kMaxSide)) {
    if (!img.isPremultiplied()) img.premultiply();
    texture = RefPtr<Texture2D>(Texture2D::createWithImage(img, label));
  }
  return embeddedTextures().emplace(std::move(key), texture).first->second;
}

}  // namespace

void ParticleSystem::forgetParsedFiles() {
  parsedFiles().clear();
  embeddedTextures().clear();
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  plistName_ = plistFile;
  const char* problem = nullptr;
  std::shared_ptr<const ParticleConfig> config;
  std::string path = FileUtils::getInstance()->fullPathForFilename(plistFile);
  if (path.empty()) {
    problem = "is missing";
  } else {
    const ParsedFile& parsed = parseFile(path);
    problem = parsed.problem;
    config = parsed.config;
  }
  if (problem) {
    logOnce("particles:" + plistFile, "particle file %s %s: the system stays empty", plistFile.c_str(), problem);
    Node::init();
    config_ = ParticleConfig{};
    config_.maxParticles = 0;
    inert_ = true;
    active_ = false;
    return false;
  }
  parsedPath_ = path;
  return setUp(*config, plistFile);
}

bool ParticleSystem::initWithTotalParticles(int count) {
  ParticleConfig config;
  config.maxParticles = std::clamp(count, 0, ParticleConfig::kMaxParticles);
  return initWithConfig(config, "");
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config, const std::string& name) {
  parsedPath_.clear();
  return setUp(config, name);
}

bool ParticleSystem::setUp(const ParticleConfig& config, const std::string& name) {
  if (!Node::init()) return false;
  config_ = config;
  config_.maxParticles = std::clamp(config_.maxParticles, 0, ParticleConfig::kMaxParticles);
  plistName_ = name;
  inert_ = false;
  if (config_.emissionRate > 0) {
    emissionRate_ = config_.emissionRate;
  } else {
    emissionRate_ = config_.life > 0 ? float(config_.maxParticles) / config_.life : 0.f;
  }
  resizeBuffers();
  loadTexture();
  // The picture bytes are only needed once.
  config_.textureImage.clear();
  config_.textureImage.shrink_to_fit();
  count_ = 0;
  emitCounter_ = 0;
  elapsed_ = 0;
  active_ = true;
  return true;
}

void ParticleSystem::loadTexture() {
  texture_.reset();
  const std::string& name = config_.textureFileName;
  FileUtils* files = FileUtils::getInstance();
  TextureCache* cache = TextureCache::getInstance();
  if (!name.empty()) {
    // Designer exports name the picture next to the plist; try that folder, then the name itself.
    std::string dir = std::filesystem::path(plistName_).parent_path().string();
    std::string beside = dir.empty() ? name : dir + "/" + name;
    for (const std::string& candidate : {beside, name}) {
      if (cache->getTextureForKey(candidate) || files->isFileExist(candidate)) {
        texture_ = cache->addImage(candidate);
        return;
      }
    }
  }
  const std::string label = name.empty() ? plistName_ : name;
  bool hasEmbedded = !config_.textureImage.empty();
  RefPtr<Texture2D> embedded;
  auto file = parsedPath_.empty() ? parsedFiles().end() : parsedFiles().find(parsedPath_);
  if (file != parsedFiles().end() && file->second.hasEmbedded) {
    ParsedFile& parsed = file->second;
    if (!parsed.embeddedDecoded) {
      parsed.embeddedTexture = decodeEmbedded(parsed.embeddedPng, label);
      parsed.embeddedDecoded = true;
      parsed.embeddedPng = {};
    }
    hasEmbedded = true;
    embedded = parsed.embeddedTexture;
  } else if (hasEmbedded) {
    embedded = decodeEmbedded(config_.textureImage, label);
  }
  if (embedded) {
    texture_ = embedded;
    return;
  }
  if (hasEmbedded || config_.textureImageBroken) {
    logOnce("particles-texture:" + plistName_, "particle file %s: its embedded picture is not a gzip/zlib PNG",
            plistName_.c_str());
    texture_ = TextureCache::makePlaceholder(label);
    return;
  }
  // A named picture that is nowhere: the cache's placeholder and its log line.
  if (!name.empty()) texture_ = cache->addImage(name);
}

void ParticleSystem::resizeBuffers() {
  size_t n = static_cast<size_t>(config_.maxParticles);
  particles_.resize(n);
  vertices_.resize(n * 4);
  indices_.resize(n * 6);
  for (size_t i = 0; i < n; ++i) {
    // Quad corners: bottom-left, bottom-right, top-left, top-right.
    auto base = static_cast<uint16_t>(i * 4);
    uint16_t* q = &indices_[i * 6];
    q[0] = base;
    q[1] = static_cast<uint16_t>(base + 1);
    q[2] = static_cast<uint16_t>(base + 2);
    q[3] = static_cast<uint16_t>(base + 2);
    q[4] = static_cast<uint16_t>(base + 1);
    q[5] = static_cast<uint16_t>(base + 3);
  }
  count_ = std::min(count_, n);
}

void ParticleSystem::setTotalParticles(int count) {
  config_.maxParticles = std::clamp(count, 0, ParticleConfig::kMaxParticles);
  resizeBuffers();
}

void ParticleSystem::stopSystem() {
  active_ = false;
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  if (inert_) return;
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  count_ = 0;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

Vec2 ParticleSystem::emitterStart() const {
  switch (config_.positionType) {
    case PositionType::Free:
      return getNodeToWorldTransform().apply(Vec2::ZERO);
    case PositionType::Relative:
      return getNodeToParentTransform().apply(Vec2::ZERO);
    case PositionType::Grouped:
      break;
  }
  return Vec2::ZERO;
}

void ParticleSystem::emitParticle(Vec2 start) {
  const ParticleConfig& c = config_;
  Particle& p = particles_[count_++];
  p.life = std::max(0.f, c.life + c.lifeVar * spread());
  // A life too short to see changes nothing over it (and keeps 1 / life finite).
  float invLife = p.life > 1e-6f ? 1.f / p.life : 0.f;
  p.start = start;
  p.offset = Vec2(c.sourcePositionVar.x * spread(), c.sourcePositionVar.y * spread());
  p.pos = p.offset;

  Color4F from = varied(c.startColor, c.startColorVar);
  Color4F to = varied(c.endColor, c.endColorVar);
  p.color = from;
  p.deltaColor = {(to.r - from.r) * invLife, (to.g - from.g) * invLife, (to.b - from.b) * invLife,
                  (to.a - from.a) * invLife};

  p.size = std::max(0.f, c.startSize + c.startSizeVar * spread());
  if (c.endSize < 0) {
    p.deltaSize = 0;
  } else {
    float endSize = std::max(0.f, c.endSize + c.endSizeVar * spread());
    p.deltaSize = (endSize - p.size) * invLife;
  }
  p.spin = c.startSpin + c.startSpinVar * spread();
  float endSpin = c.endSpin + c.endSpinVar * spread();
  p.deltaSpin = (endSpin - p.spin) * invLife;

  float a = (c.angle + c.angleVar * spread()) * kDegToRad;
  if (c.emitterMode == EmitterMode::Gravity) {
    float speed = c.speed + c.speedVar * spread();
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = c.radialAccel + c.radialAccelVar * spread();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * spread();
  } else {
    p.radius = c.maxRadius + c.maxRadiusVar * spread();
    float endRadius = c.minRadius + c.minRadiusVar * spread();
    p.deltaRadius = (endRadius - p.radius) * invLife;
    p.orbitAngle = a;
    p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * spread()) * kDegToRad;
    p.pos = p.offset + Vec2(std::cos(a), std::sin(a)) * p.radius;
  }
}

void ParticleSystem::update(float dt) {
  if (inert_ || !(dt > 0)) return;
  size_t total = particles_.size();

  if (active_ && emissionRate_ > 0) {
    float interval = 1.f / emissionRate_;
    if (count_ < total) emitCounter_ += dt;
    if (emitCounter_ > interval) {
      Vec2 start = emitterStart();
      while (count_ < total && emitCounter_ > interval) {
        emitParticle(start);
        emitCounter_ -= interval;
      }
    }
    // A full system does not save up a burst for when its particles die.
    if (count_ >= total) emitCounter_ = 0;
    elapsed_ += dt;
    if (config_.duration >= 0 && config_.duration < elapsed_) stopSystem();
  }

  const bool gravityMode = config_.emitterMode == EmitterMode::Gravity;
  size_t i = 0;
  while (i < count_) {
    Particle& p = particles_[i];
    p.life -= dt;
    if (p.life <= 0) {
      p = particles_[--count_];
      continue;
    }
    if (gravityMode) {
      Vec2 radial;
      float len = p.pos.length();
      if (len > 0) radial = p.pos / len;
      Vec2 tangential(-radial.y, radial.x);
      p.dir += (radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity) * dt;
      p.pos += p.dir * dt;
    } else {
      p.orbitAngle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      p.pos = p.offset + Vec2(std::cos(p.orbitAngle), std::sin(p.orbitAngle)) * p.radius;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.spin += p.deltaSpin * dt;
    ++i;
  }

  if (autoRemove_ && !active_ && count_ == 0 && parent_) {
    // Keep this node alive until the frame ends: the scheduler is still inside our update.
    retain();
    autorelease();
    removeFromParent();
  }
}

void ParticleSystem::draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) {
  if (count_ == 0) return;

  // Free and relative particles remember where the emitter was; bring that into today's local space.
  bool remembersStart = config_.positionType != PositionType::Grouped;
  Affine back;
  if (config_.positionType == PositionType::Free) back = getNodeToWorldTransform().inverse();
  if (config_.positionType == PositionType::Relative) back = getNodeToParentTransform().inverse();

  const float fade = opacity / 255.f;
  const float tr = color.r / 255.f, tg = color.g / 255.f, tb = color.b / 255.f;
  Vertex* v = vertices_.data();
  for (size_t i = 0; i < count_; ++i, v += 4) {
    const Particle& p = particles_[i];
    Vec2 local = remembersStart ? back.apply(p.start) + p.pos : p.pos;
    Vec2 c = transform.apply(local);

    // The square's half-diagonals, turned clockwise by the particle's spin, then by the transform.
    float h = p.size * 0.5f;
    float theta = -p.spin * kDegToRad;
    float ch = std::cos(theta) * h, sh = std::sin(theta) * h;
    auto corner = [&](float ox, float oy) {
      return Vec2(c.x + transform.a * ox + transform.c * oy, c.y + transform.b * ox + transform.d * oy);
    };
    Vec2 bl = corner(-ch + sh, -sh - ch);
    Vec2 br = corner(ch + sh, sh - ch);
    Vec2 tl = corner(-ch - sh, -sh + ch);
    Vec2 tr4 = corner(ch - sh, sh + ch);

    float a = clamp01(p.color.a) * fade;
    Color4B col(toByte(clamp01(p.color.r) * tr * a), toByte(clamp01(p.color.g) * tg * a),
                toByte(clamp01(p.color.b) * tb * a), toByte(a));
    v[0] = {bl.x, bl.y, col, 0.f, 1.f};
    v[1] = {br.x, br.y, col, 1.f, 1.f};
    v[2] = {tl.x, tl.y, col, 0.f, 0.f};
    v[3] = {tr4.x, tr4.y, col, 1.f, 0.f};
  }

  BlendFunc blend = config_.blend;
  if (blend.src == gl::SRC_ALPHA) blend.src = gl::ONE;  // colours are premultiplied already
  r.drawTriangles(texture_.get(), vertices_.data(), count_ * 4, indices_.data(), count_ * 6, blend);
}

}  // namespace qb
