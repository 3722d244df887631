/*
 * Keeps the books for sound and hands the playing itself to a replaceable backend. A play request
 * is traced first, then its file is resolved, so the trace reads the same whether or not the file
 * exists. Effects are tracked here by id: loops last until they are stopped, single plays until
 * update() has counted down their clip length. The backend is not asked whether a sound has ended,
 * so update() has to be called with the elapsed time.
 */
#include "qb/audio.h"

#include <algorithm>
#include <cstdio>

#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/trace.h"

namespace qb {
namespace {

// Stands in when no real backend is set. Clips have length 0, so a single effect ends at the next
// update().
class NullAudioBackend final : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  float clipLength(const std::string&) override { return 0.0f; }
  void preloadMusic(const std::string&) override {}
  void playMusic(const std::string&, bool) override {}
  void setMusicVolume(float) override {}
  void startEffect(unsigned, const std::string&, bool, float, float, float) override {}
  void stopEffect(unsigned) override {}
  void setEffectsVolume(float) override {}
};

// "0.1", "1", "0", "0.25": at most two decimals, no trailing zeros.
std::string formatVolume(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point stops the stripping of zeros, so the digit before it survives: 0 becomes "0.00",
  // then "0.", then "0".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

float clampVolume(float v) {
  if (!(v > 0.0f)) return 0.0f;  // also catches NaN
  return std::min(v, 1.0f);
}

// Ends within a microsecond of the clip length count as ended, so a length that is a whole number
// of frames ends on that frame despite float steps.
constexpr double kEndSlack = 1e-6;

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

AudioEngine* AudioEngine::getInstance() {
  static AudioEngine instance;
  return &instance;
}

AudioEngine::AudioEngine() : backend_(makeNullAudioBackend()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  // A null argument selects the silent backend, so backend_ can be used everywhere without a
  // check.
  backend_ = backend ? std::move(backend) : makeNullAudioBackend();
  // The cached lengths were the old backend's answers; the new one is asked again and takes over
  // the current volumes.
  lengths_.clear();
  backend_->setMusicVolume(musicVolume_);
  backend_->setEffectsVolume(effectsVolume_);
}

// Returns an empty path for a missing file, which callers take as "do not call the backend". The
// log key contains the file name, so different missing files are reported separately.
std::string AudioEngine::resolve(const std::string& file, const char* what) const {
  std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  if (path.empty()) logOnce(std::string("audio-missing:") + file, "missing %s %s: nothing plays", what, file.c_str());
  return path;
}

// Asks the backend once per path and remembers the answer, zero included, until setBackend() or
// reset(). Negative lengths count as 0.
float AudioEngine::lengthOf(const std::string& path) {
  auto it = lengths_.find(path);
  if (it != lengths_.end()) return it->second;
  float len = std::max(0.0f, backend_->clipLength(path));
  lengths_.emplace(path, len);
  return len;
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
  std::string path = resolve(file, "music");
  if (!path.empty()) backend_->preloadMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  Trace::record("music " + file);
  std::string path = resolve(file, "music");
  if (!path.empty()) backend_->playMusic(path, loop);
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  Trace::record("volume music " + formatVolume(musicVolume_));
  backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  Trace::record("volume effects " + formatVolume(effectsVolume_));
  backend_->setEffectsVolume(effectsVolume_);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  // An id is used up even when the file turns out to be missing, so ids do not depend on which
  // files are present.
  unsigned id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;  // after 2^32 - 1 plays; 0 stays "never started"
  Trace::record("sound effect " + file + " id=" + std::to_string(id) + (loop ? " loop" : ""));
  std::string path = resolve(file, "sound");
  if (path.empty()) {
    // A missing clip is a silent one: a looping effect "plays" until it is stopped, so the game's
    // handling of its id is the same with or without the file; a single play ends at once.
    if (loop) effects_[id] = Effect{file, true, 0.0};
    return id;
  }
  // A loop's length is not looked up, as update() ignores the remaining time of loops.
  effects_[id] = Effect{file, loop, loop ? 0.0 : static_cast<double>(lengthOf(path))};
  backend_->startEffect(id, path, loop, pitch, std::clamp(pan, -1.0f, 1.0f), std::max(0.0f, gain));
  return id;
}

void AudioEngine::stopEffect(unsigned id) {
  auto it = effects_.find(id);
  // An unknown id, or one whose single play has already ended, reaches neither the backend nor the
  // trace.
  if (it == effects_.end()) return;
  effects_.erase(it);
  backend_->stopEffect(id);
  Trace::record("sound stop id=" + std::to_string(id));
}

void AudioEngine::stopAllEffects() {
  std::map<unsigned, Effect> playing;
  // The map is emptied before the backend is called, so by then no effect counts as playing.
  playing.swap(effects_);
  for (const auto& [id, effect] : playing) {
    backend_->stopEffect(id);
    Trace::record("sound stop id=" + std::to_string(id));
  }
}

bool AudioEngine::isEffectPlaying(unsigned id) const { return effects_.count(id) != 0; }

std::vector<AudioEngine::PlayingEffect> AudioEngine::loopingEffectsPlaying() const {
  std::vector<PlayingEffect> out;
  for (const auto& [id, effect] : effects_)
    if (effect.loop) out.push_back({id, effect.file});
  return out;
}

void AudioEngine::update(float dt) {
  for (auto it = effects_.begin(); it != effects_.end();) {
    Effect& e = it->second;
    if (!e.loop) {
      // A clip of 0.5 s with steps of 0.25 s has 0.25 left after the first update and is erased at
      // the second. The backend gets no stop call for a clip that runs out.
      e.remaining -= dt;
      if (e.remaining <= kEndSlack) {
        it = effects_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

// Stops the effects without tracing and restores full volume. nextId_ runs on, so an id from
// before the reset does not name a new effect.
void AudioEngine::reset() {
  for (const auto& entry : effects_) backend_->stopEffect(entry.first);
  effects_.clear();
  lengths_.clear();
  musicVolume_ = effectsVolume_ = 1.0f;
  backend_->setMusicVolume(1.0f);
  backend_->setEffectsVolume(1.0f);
}

}  // namespace qb
