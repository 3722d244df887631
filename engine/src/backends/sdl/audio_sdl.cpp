/*
 * Plays sounds through SDL_mixer, keeping each loaded clip or tune by file path until the backend
 * is destroyed. The factory at the end brings up SDL audio, the decoders and the device in that
 * order, then passes the device's real format to the backend. An effect goes from path to chunk,
 * to a free channel, to volume and panning, to playback. Two vectors indexed by channel number
 * hold the effect id and gain, which later stops and volume changes rely on.
 */
#include "sdl/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "qb/log.h"

namespace qb {
namespace {

constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 128;  // the pool grows by kFirstChannels when every channel sounds

class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend(int frequency, int channels, int bytesPerSample)
      : frequency_(frequency), channels_(channels), bytesPerSample_(bytesPerSample) {
    resizePool(kFirstChannels);
  }

  ~SdlAudioBackend() override {
    // Playback is halted first so nothing still uses what is freed next, and the frees come before
    // the device is closed. The last three calls undo the factory's steps in reverse order.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : chunks_)
      if (entry.second) Mix_FreeChunk(entry.second);
    for (auto& entry : music_)
      if (entry.second) Mix_FreeMusic(entry.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  const char* name() const override { return "sdl_mixer"; }

  float clipLength(const std::string& path) override {
    Mix_Chunk* c = chunk(path);
    // SDL_mixer converts a clip to the device's format on loading, so bytes divided by the output
    // byte rate give its length: at 44100 Hz, 2 channels and 2 bytes a sample, 88200 bytes last
    // 0.5 s. A clip that cannot be decoded answers 0.
    const double bytesPerSecond = double(frequency_) * channels_ * bytesPerSample_;
    if (!c || bytesPerSecond <= 0) return 0.0f;
    return static_cast<float>(c->alen / bytesPerSecond);
  }

  void preloadMusic(const std::string& path) override { music(path); }

  void playMusic(const std::string& path, bool loop) override {
    if (Mix_Music* m = music(path); m && Mix_PlayMusic(m, loop ? -1 : 0) != 0)
      logOnce("sdl-music-play:" + path, "cannot play music %s: %s", path.c_str(), Mix_GetError());
  }

  void setMusicVolume(float volume) override { Mix_VolumeMusic(toMixVolume(volume)); }

  void startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) override {
    Mix_Chunk* c = chunk(path);
    if (!c) return;
    if (pitch != 1.0f) logOnce("sdl-pitch", "effect pitch is not supported by the mixer; played at 1");
    int ch = freeChannel();
    if (ch < 0) {
      logOnce("sdl-channels", "all %d mixer channels are busy; an effect was dropped", kMaxChannels);
      return;
    }
    // Volume and panning are set before the channel starts, so no sample plays at the old ones.
    channelId_[ch] = id;
    channelGain_[ch] = gain;
    applyVolume(ch);
    Uint8 left = 255, right = 255;  // (255, 255) also removes a panning left from the channel's last clip
    // Only the side away from the pan is turned down: -0.5 leaves left at 255 and sets right to
    // 128, and -1 silences right.
    if (pan < 0) right = static_cast<Uint8>(std::lround(255.0f * (1.0f + pan)));
    if (pan > 0) left = static_cast<Uint8>(std::lround(255.0f * (1.0f - pan)));
    Mix_SetPanning(ch, left, right);
    if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) {
      channelId_[ch] = 0;
      logOnce("sdl-effect-play:" + path, "cannot play effect %s: %s", path.c_str(), Mix_GetError());
    }
  }

  void stopEffect(unsigned id) override {
    // A channel that finished may have been reused since; it then carries the newer id.
    for (size_t ch = 0; ch < channelId_.size(); ++ch) {
      if (channelId_[ch] != id) continue;
      channelId_[ch] = 0;
      if (Mix_Playing(static_cast<int>(ch))) Mix_HaltChannel(static_cast<int>(ch));
    }
  }

  void setEffectsVolume(float volume) override {
    effectsVolume_ = volume;
    // Each channel keeps its own gain, so sounds already playing are rescaled without losing their
    // balance.
    for (size_t ch = 0; ch < channelId_.size(); ++ch) applyVolume(static_cast<int>(ch));
  }

 private:
  static int toMixVolume(float v) {
    // With MIX_MAX_VOLUME at 128, 0.5 becomes 64. The lower clamp matters because SDL_mixer takes
    // a negative volume as a query and would leave the old one set.
    return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
  }

  void applyVolume(int ch) { Mix_Volume(ch, toMixVolume(channelGain_[ch] * effectsVolume_)); }

  // Both vectors must stay as long as the mixer's pool, because the loops here use
  // channelId_.size() as the channel count.
  void resizePool(int n) {
    Mix_AllocateChannels(n);
    channelId_.resize(n, 0);
    channelGain_.resize(n, 1.0f);
  }

  int freeChannel() {
    for (size_t ch = 0; ch < channelId_.size(); ++ch)
      if (!Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    int n = static_cast<int>(channelId_.size());
    if (n >= kMaxChannels) return -1;
    // The pool goes 32, 64, 96, 128. The old size n is the index of the first channel added, so it
    // is free.
    resizePool(std::min(n + kFirstChannels, kMaxChannels));
    return n;
  }

  // Decoded clips, cached by path; a clip that cannot be decoded is cached as null (logged once).
  Mix_Chunk* chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) logOnce("sdl-chunk:" + path, "cannot decode sound %s: %s", path.c_str(), Mix_GetError());
    chunks_.emplace(path, c);
    return c;
  }

  Mix_Music* music(const std::string& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second;
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) logOnce("sdl-music:" + path, "cannot open music %s: %s", path.c_str(), Mix_GetError());
    music_.emplace(path, m);
    return m;
  }

  int frequency_, channels_, bytesPerSample_;
  float effectsVolume_ = 1.0f;
  std::vector<unsigned> channelId_;  // effect id each channel was last started for (0 = none)
  std::vector<float> channelGain_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::unordered_map<std::string, Mix_Music*> music_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSdlAudioBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio: SDL audio unavailable (%s); sound is off", SDL_GetError());
    return makeNullAudioBackend();
  }
  const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
  if (int got = Mix_Init(wanted); (got & wanted) != wanted)
    log("audio: some decoders are missing (%s); those sounds will not play", Mix_GetError());
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("audio: cannot open the audio device (%s); sound is off", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return makeNullAudioBackend();
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // The device may open with other values than those asked for, and clipLength needs the real
  // ones.
  Mix_QuerySpec(&frequency, &format, &channels);
  return std::make_unique<SdlAudioBackend>(frequency, channels, SDL_AUDIO_BITSIZE(format) / 8);
}

}  // namespace qb
