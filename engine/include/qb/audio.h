// The game's audio: one looped background music and any number of sound effects. Effect ids start
// at 1 and are never reused in the process (0 means "never started"), so stopping a stale or zero
// id is always a harmless no-op. Whether an effect still plays is decided in engine time: a
// non-looping effect ends by itself once its clip length has been ticked through update(dt) (a clip
// of unknown length ends at the first tick); a looping one plays until stopped. A missing file plays
// nothing (one log line) but still gets a fresh id and its trace line. Effects volume 0 silences the
// effects that play and those started later; they still "play" and return ids.
// Sound goes through an AudioBackend (null by default: silent); main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qb {

// What the engine asks of a sound library. Paths are full paths that exist; ids come from the engine.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Length of the clip in seconds when played as an effect; 0 when unknown.
  virtual float clipLength(const std::string& path) = 0;
  virtual void preloadMusic(const std::string& path) = 0;
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void setMusicVolume(float volume) = 0;
  // `gain` is the effect's own gain; the backend multiplies it by the effects volume.
  virtual void startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
  // Stops `id` if it still sounds (an id it never started or that ended is ignored).
  virtual void stopEffect(unsigned id) = 0;
  // Applies to every effect, those sounding now and those started later.
  virtual void setEffectsVolume(float volume) = 0;
};

// The backend that plays nothing and knows no clip lengths.
std::unique_ptr<AudioBackend> makeNullAudioBackend();

class AudioEngine {
 public:
  struct PlayingEffect {
    unsigned id;
    std::string file;
  };

  static AudioEngine* getInstance();

  // Installs the backend (nullptr = the null backend). The current volumes are applied to it; what
  // the old backend played is cut.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* getBackend() const { return backend_.get(); }

  void preloadBackgroundMusic(const std::string& file);
  void playBackgroundMusic(const std::string& file, bool loop = true);
  void setBackgroundMusicVolume(float volume);  // clamped to [0, 1]
  float getBackgroundMusicVolume() const { return musicVolume_; }
  void setEffectsVolume(float volume);  // clamped to [0, 1]
  float getEffectsVolume() const { return effectsVolume_; }

  unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                      float gain = 1.0f);
  void stopEffect(unsigned id);
  void stopAllEffects();
  bool isEffectPlaying(unsigned id) const;
  // Looping effects that still play, by increasing id (stress runs check nothing is left behind).
  std::vector<PlayingEffect> loopingEffectsPlaying() const;

  // Advances engine time: non-looping effects whose clip has run out end. Called once per frame.
  void update(float dt);

  // Stops and forgets the playing effects (no trace lines), restores both volumes to 1 and keeps
  // the backend. Ids keep counting, so they stay unique across resets.
  void reset();

 private:
  AudioEngine();
  struct Effect {
    std::string file;
    bool loop;
    double remaining;  // seconds of clip left (non-looping effects)
  };
  float lengthOf(const std::string& path);
  // Full path of a sound file, or "" (logged once) when it is missing or refused.
  std::string resolve(const std::string& file, const char* what) const;

  std::unique_ptr<AudioBackend> backend_;
  std::map<unsigned, Effect> effects_;  // effects that still play
  std::map<std::string, float> lengths_;  // clip lengths by path, asked once per backend
  unsigned nextId_ = 1;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
};

}  // namespace qb
