// Particle systems described by plist files (Apple XML plist, the particle designer tools' export).
// `ParticleConfig` holds every emitter field with a default for any key the file leaves out;
// `parseParticlePlist` reads one from bytes, bounding every number and the embedded picture.
// `ParticleSystem` is a node that emits and moves particles in update() (scheduled while it is on
// the stage, so it pauses with a covered scene) and draws them as one batch of quads.
// A missing or broken plist gives an inert system: no particles, never emits, one log line.
// A finished system stays a child and can be restarted, unless auto-remove is switched on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qb/node.h"
#include "qb/renderer.h"
#include "qb/texture.h"
#include "qb/types.h"

namespace qb {

struct ParticleConfig {
  // Bounds applied while parsing (and to the setters that take counts).
  static constexpr int kMaxParticles = 10000;
  static constexpr size_t kMaxPlistBytes = 8u << 20;            // the whole file
  static constexpr size_t kMaxTextureBase64 = 4u << 20;         // textureImageData characters
  static constexpr size_t kMaxTextureBytes = 16u << 20;         // the inflated picture
  static constexpr float kMaxMagnitude = 1.0e6f;                // any number is clamped to ±this

  enum class EmitterMode { Gravity = 0, Radius = 1 };
  // Free: particles stay where they were emitted in the scene. Relative: they follow the emitter's
  // parent but not the emitter's own moves. Grouped: they move with the emitter.
  enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

  EmitterMode emitterMode = EmitterMode::Gravity;
  int maxParticles = 100;
  float duration = -1;                 // seconds; any negative value emits without end
  float emissionRate = 0;              // per second; 0 = maxParticles / particleLifespan
  float life = 1, lifeVar = 0;         // seconds
  float angle = 90, angleVar = 0;      // degrees, counter-clockwise from +x (90 = up)
  Vec2 sourcePosition;                 // kept for reference; the node's position places the emitter
  Vec2 sourcePositionVar;              // half-size of the box particles are born in

  // Gravity mode.
  float speed = 0, speedVar = 0;
  Vec2 gravity;
  float radialAccel = 0, radialAccelVar = 0;
  float tangentialAccel = 0, tangentialAccelVar = 0;

  // Radius mode: particles orbit the emitter, going from maxRadius to minRadius over their life.
  float maxRadius = 0, maxRadiusVar = 0;
  float minRadius = 0, minRadiusVar = 0;
  float rotatePerSecond = 0, rotatePerSecondVar = 0;  // degrees per second

  float startSize = 32, startSizeVar = 0;
  float endSize = -1, endSizeVar = 0;  // -1: the same as the start size
  Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
  Color4F endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
  float startSpin = 0, startSpinVar = 0;  // rotationStart: degrees, clockwise
  float endSpin = 0, endSpinVar = 0;      // rotationEnd

  BlendFunc blend = BlendFunc::PREMULTIPLIED;
  PositionType positionType = PositionType::Free;

  std::string textureFileName;
  std::vector<uint8_t> textureImage;   // textureImageData, base64-decoded and inflated (PNG bytes)
  bool textureImageBroken = false;     // textureImageData was present but not base64 of gzip/zlib
};

// Reads a plist from `data`; false (and `out` left at its defaults) when the bytes are not an XML
// plist whose root is a dictionary. Unknown keys, nested containers and values that do not read as
// finite numbers are ignored (the default stays). Numbers come from <real>, <integer>, <string>,
// <true/> (1) and <false/> (0).
bool parseParticlePlist(const void* data, size_t size, ParticleConfig& out);

// Base64 text (whitespace ignored) of gzip- or zlib-compressed bytes -> the bytes. False when the
// text is not base64, the stream is not gzip/zlib, it is truncated, or it inflates beyond
// ParticleConfig::kMaxTextureBytes.
bool decodeEmbeddedTexture(const std::string& base64, std::vector<uint8_t>& out);

class ParticleSystem : public Node {
 public:
  using PositionType = ParticleConfig::PositionType;
  using EmitterMode = ParticleConfig::EmitterMode;

  // From an asset name or full path. Never null: a missing or broken file gives an inert system.
  // Each file is read and parsed once (broken ones too); later systems share that result, and the
  // texture of the file's embedded picture (decoded by the first system that needs it, once for
  // every file that embeds the same picture), until forgetParsedFiles(), which Director::reset calls.
  static ParticleSystem* create(const std::string& plistFile);
  static void forgetParsedFiles();
  // A code-built system with the default config and room for `count` particles (no texture: the
  // particles draw as plain coloured squares until setTexture).
  static ParticleSystem* createWithTotalParticles(int count);
  // From a config built in code or parsed already; `name` labels its log lines and texture.
  static ParticleSystem* createWithConfig(const ParticleConfig& config, const std::string& name = "");

  bool initWithFile(const std::string& plistFile);
  bool initWithTotalParticles(int count);
  bool initWithConfig(const ParticleConfig& config, const std::string& name);

  // --- emission ------------------------------------------------------------------------
  // No more emission; living particles finish their lives.
  void stopSystem();
  // Emission starts again from scratch: living particles vanish and the duration counts from 0.
  // An inert system stays inert.
  void resetSystem();
  bool isActive() const { return active_; }
  // True when the plist could not be loaded: the system never emits.
  bool isInert() const { return inert_; }
  int getParticleCount() const { return static_cast<int>(count_); }
  bool isFull() const { return static_cast<int>(count_) >= config_.maxParticles; }
  // When on, a system that has stopped and has no living particle removes itself from its parent.
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }

  // --- fields ----------------------------------------------------------------------------
  // Seconds of emission; negative = without end. Takes effect on the running emission.
  void setDuration(float seconds) { config_.duration = seconds; }
  float getDuration() const { return config_.duration; }
  // Clamped to 0..kMaxParticles. Living particles beyond the new count vanish; the emission rate
  // the plist gave stays.
  void setTotalParticles(int count);
  int getTotalParticles() const { return config_.maxParticles; }
  float getEmissionRate() const { return emissionRate_; }
  void setAngle(float degrees) { config_.angle = degrees; }
  float getAngle() const { return config_.angle; }
  void setAngleVar(float degrees) { config_.angleVar = degrees; }
  float getAngleVar() const { return config_.angleVar; }
  void setPositionType(PositionType t) { config_.positionType = t; }
  PositionType getPositionType() const { return config_.positionType; }
  EmitterMode getEmitterMode() const { return config_.emitterMode; }
  // Colours on 0..1; they apply to particles emitted from now on.
  void setStartColor(const Color4F& c) { config_.startColor = c; }
  const Color4F& getStartColor() const { return config_.startColor; }
  void setStartColorVar(const Color4F& c) { config_.startColorVar = c; }
  const Color4F& getStartColorVar() const { return config_.startColorVar; }
  void setEndColor(const Color4F& c) { config_.endColor = c; }
  const Color4F& getEndColor() const { return config_.endColor; }
  void setEndColorVar(const Color4F& c) { config_.endColorVar = c; }
  const Color4F& getEndColorVar() const { return config_.endColorVar; }
  // Null draws plain coloured squares.
  void setTexture(Texture2D* tex) { texture_ = tex; }
  Texture2D* getTexture() const { return texture_.get(); }
  // The blend function as given. Particle colours and textures are premultiplied, so a source
  // factor of SRC_ALPHA (the designers' usual 770) is drawn as ONE: the same look without
  // darkening twice.
  void setBlendFunc(const BlendFunc& b) { config_.blend = b; }
  const BlendFunc& getBlendFunc() const { return config_.blend; }
  const ParticleConfig& getConfig() const { return config_; }
  const std::string& getPlistName() const { return plistName_; }

  // --- node ------------------------------------------------------------------------------
  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer& r, const Affine& transform, uint8_t opacity, Color3B color) override;
  std::string className() const override { return "ParticleSystem"; }

 protected:
  ParticleSystem() = default;
  ~ParticleSystem() override = default;

 private:
  struct Particle {
    Vec2 pos;     // node-local offset from the emitter's origin at emission
    Vec2 start;   // where the emitter was: scene (free), parent (relative) or unused (grouped)
    Vec2 offset;  // radius mode: the birth offset inside the source box
    Color4F color, deltaColor;
    float size, deltaSize;
    float spin, deltaSpin;
    float life;
    // Gravity mode.
    Vec2 dir;
    float radialAccel, tangentialAccel;
    // Radius mode (radians).
    float orbitAngle, degreesPerSecond, radius, deltaRadius;
  };

  void resizeBuffers();
  void emitParticle(Vec2 start);
  Vec2 emitterStart() const;
  bool setUp(const ParticleConfig& config, const std::string& name);
  void loadTexture();

  ParticleConfig config_;
  std::string plistName_;
  std::string parsedPath_;  // the file's full path when made from a file (its shared embedded picture)
  RefPtr<Texture2D> texture_;
  std::vector<Particle> particles_;  // capacity maxParticles; the first count_ are alive
  size_t count_ = 0;
  std::vector<Vertex> vertices_;     // 4 per particle, reused every frame
  std::vector<uint16_t> indices_;    // 6 per particle, built when the capacity changes
  float emissionRate_ = 0;
  float emitCounter_ = 0;
  float elapsed_ = 0;
  bool active_ = false;
  bool inert_ = false;
  bool autoRemove_ = false;
};

}  // namespace qb
