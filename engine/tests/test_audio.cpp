// Tests of the audio engine: effect ids are never reused and stale or zero ids stop nothing, clips
// end after their length in engine time, effects volume 0 reaches every effect, missing files still
// get ids and trace lines, and the exact trace texts. A recording backend stands in for the mixer;
// where the SDL2_mixer backend is linked in, it is also checked on SDL's dummy audio driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qb/audio.h"
#include "qb/file_utils.h"
#include "qb/log.h"
#include "qb/trace.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
// One simulated frame. Tests never wait for a clip: they pass this step to the engine's update, so
// playing time is counted in frames, and a 0.5 s clip lasts 0.5 * 60 = 30 of them.
constexpr float kDt = 1.0f / 60.0f;

// What the fake mixer was told and what it would be sounding now.
struct MixerState {
  std::vector<std::string> calls;
  // Entries leave only through stopEffect, so a clip that runs out in engine time stays listed
  // here.
  std::map<unsigned, float> sounding;  // id -> effective volume (gain x effects volume)
  // The fake never decodes anything; these are the lengths it reports. A file without an entry has
  // length 0.
  std::map<std::string, float> lengths;  // by file name
  float effectsVolume = 1.0f;
};

// Records what the engine asks for instead of playing it. The engine takes ownership of the
// backend, so the record lives in a MixerState that the test holds and can read at any time; the
// pointer to it is not owned. Calls are stored as short texts with the directory stripped, which
// keeps expectations independent of the temporary folder.
class FakeBackend final : public AudioBackend {
 public:
  explicit FakeBackend(MixerState* s) : s_(s) {}
  const char* name() const override { return "fake"; }
  float clipLength(const std::string& path) override {
    auto it = s_->lengths.find(fs::path(path).filename().string());
    // Returning 0 for an unlisted file lets a test use a clip that exists on disk but has no known
    // length, such as wire_broken.ogg.
    return it == s_->lengths.end() ? 0.0f : it->second;
  }
  void preloadMusic(const std::string& path) override { s_->calls.push_back("preload " + name(path)); }
  void playMusic(const std::string& path, bool loop) override {
    s_->calls.push_back("music " + name(path) + (loop ? " loop" : ""));
  }
  void setMusicVolume(float) override {}
  void startEffect(unsigned id, const std::string& path, bool loop, float, float, float gain) override {
    s_->calls.push_back("start " + std::to_string(id) + " " + name(path) + (loop ? " loop" : ""));
    // The plain gain is kept apart from the product below. Once the effects volume has been 0, the
    // product is 0 too and could not be scaled back up.
    gains_[id] = gain;
    s_->sounding[id] = gain * s_->effectsVolume;
  }
  void stopEffect(unsigned id) override {
    s_->calls.push_back("stop " + std::to_string(id));
    s_->sounding.erase(id);
  }
  void setEffectsVolume(float v) override {
    s_->calls.push_back("effects volume " + std::to_string(v));
    s_->effectsVolume = v;
    // Recomputes from the stored gain, not from the current value: gain 1 goes 1, then 0 at volume
    // 0, then 1 again at volume 1.
    for (auto& [id, vol] : s_->sounding) vol = gains_[id] * v;
  }

 private:
  static std::string name(const std::string& path) { return fs::path(path).filename().string(); }
  MixerState* s_;
  std::map<unsigned, float> gains_;
};

// Gives each test a temporary asset folder, a fake mixer and captured trace and log lines. The
// engine, file utilities and trace are process-wide, so whatever SetUp installs in them has to be
// taken out again in TearDown.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test binaries running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("qb_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The contents do not matter to the fake backend; the files only have to exist so that the
    // engine does not treat them as missing.
    for (const char* f : {"tap button.ogg", "wire_broken.ogg", "Air Pump.ogg", "sponge.ogg", "MainBGMusic.mp3"})
      std::ofstream(dir_ / f) << "x";
    oldRoot_ = FileUtils::getInstance()->getAssetRoot();
    FileUtils::getInstance()->setAssetRoot(dir_.string());
    // wire_broken.ogg is left out on purpose of the tests that need a present file with length 0.
    mixer_.lengths = {{"tap button.ogg", 0.5f}, {"Air Pump.ogg", 2.0f}, {"sponge.ogg", 1.59f}};
    audio()->setBackend(std::make_unique<FakeBackend>(&mixer_));
    audio()->reset();
    // Installing the backend and resetting may already have produced calls. Clearing here lets
    // tests such as TraceLinesAreExact index the list from its first entry.
    mixer_.calls.clear();
    // Messages that are logged once would otherwise stay suppressed after an earlier test in the
    // same process had triggered them.
    resetLogOnce();
    setLogSink([this](const std::string& line) { log_.push_back(line); });
    Trace::setSink([this](const std::string& line) { trace_.push_back(line); });
  }
  void TearDown() override {
    // Both sinks capture this fixture, while the trace and the log outlive it, so they are
    // detached before anything else is torn down.
    Trace::setSink(nullptr);
    setLogSink(nullptr);
    audio()->setBackend(nullptr);
    audio()->reset();
    FileUtils::getInstance()->setAssetRoot(oldRoot_);
    fs::remove_all(dir_);
  }
  static AudioEngine* audio() { return AudioEngine::getInstance(); }
  static void tick(int frames) {
    // Steps frame by frame rather than passing one large time step, so a clip's end is checked at
    // the same granularity as in a 60 Hz loop.
    for (int i = 0; i < frames; ++i) audio()->update(kDt);
  }

  fs::path dir_;
  std::string oldRoot_;
  MixerState mixer_;
  std::vector<std::string> trace_, log_;
};

// Issues 1000 ids over five rounds. Neither seen nor last is cleared between rounds, so an id
// counter that restarted on reset or stop-all would fail at the next round's first effect.
TEST_F(AudioTest, IdsAreNeverReusedAcrossStopsResetsAndMissingFiles) {
  std::set<unsigned> seen;
  unsigned last = 0;
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 200; ++i) {
      // Cycles through a loop, a clip with a length and a missing file, so all three draw ids from
      // the same rising sequence.
      const char* file = (i % 3 == 0) ? "wire_broken.ogg" : (i % 3 == 1) ? "tap button.ogg" : "no such.ogg";
      unsigned id = audio()->playEffect(file, i % 3 == 0);
      EXPECT_NE(id, 0u);
      EXPECT_GT(id, last);
      EXPECT_TRUE(seen.insert(id).second) << id;
      last = id;
      // The stops reach every kind of effect: i = 0 is a loop, i = 7 a tap button, i = 14 a
      // missing file.
      if (i % 7 == 0) audio()->stopEffect(id);
      // 40 frames are about 0.67 s, longer than the 0.5 s tap button, so some ids end by
      // themselves before later ones are issued.
      if (i % 50 == 0) tick(40);
    }
    // Odd rounds end with stop-all, even ones with reset. Both must also clear the loops that the
    // every-seventh stop left running.
    if (round % 2) audio()->stopAllEffects(); else audio()->reset();
    EXPECT_TRUE(audio()->loopingEffectsPlaying().empty());
  }
}

// The game stops rub clips by id at every touch end: 0 before anything played, ids that ended or
// were stopped already, ids of missing files. None may stop the looping clip that plays now.
TEST_F(AudioTest, StaleAndZeroIdsStopNothing) {
  unsigned ended = audio()->playEffect("tap button.ogg");
  // The clip is over after 30 frames; the extra one keeps the test away from the exact boundary.
  tick(31);
  unsigned stopped = audio()->playEffect("sponge.ogg");
  audio()->stopEffect(stopped);
  unsigned missing = audio()->playEffect("gone.ogg");
  unsigned allStopped = audio()->playEffect("wire_broken.ogg", true);
  audio()->stopAllEffects();
  unsigned loop = audio()->playEffect("wire_broken.ogg", true);
  // Cleared after the setup so that a single line or backend call from a stale stop shows up. The
  // engine has to drop such ids itself, without passing them on.
  trace_.clear();
  mixer_.calls.clear();

  const struct {
    const char* what;
    unsigned id;
  } cases[] = {{"zero", 0}, {"ended", ended}, {"stopped", stopped}, {"missing file", missing},
               {"stopped by stop-all", allStopped}, {"never issued", loop + 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(audio()->isEffectPlaying(c.id));
    audio()->stopEffect(c.id);
    EXPECT_TRUE(trace_.empty());
    EXPECT_TRUE(mixer_.calls.empty());
    EXPECT_TRUE(audio()->isEffectPlaying(loop));
    EXPECT_EQ(mixer_.sounding.count(loop), 1u);
  }
}

TEST_F(AudioTest, NonLoopingEffectEndsAfterItsClipLengthInEngineTime) {
  const struct {
    const char* file;
    int lastPlayingFrame;  // frames after which it still plays
  } cases[] = {{"tap button.ogg", 29}, {"sponge.ogg", 95}, {"Air Pump.ogg", 119}, {"wire_broken.ogg", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    unsigned id = audio()->playEffect(c.file);
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    tick(c.lastPlayingFrame);
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    tick(1);
    EXPECT_FALSE(audio()->isEffectPlaying(id));
  }
}

TEST_F(AudioTest, LoopingEffectPlaysUntilStopped) {
  unsigned loop = audio()->playEffect("tap button.ogg", true);
  unsigned once = audio()->playEffect("Air Pump.ogg");
  // One minute of engine time, far beyond both the 0.5 s and the 2 s clip, so only looping can
  // explain the first still playing.
  tick(60 * 60);
  EXPECT_TRUE(audio()->isEffectPlaying(loop));
  EXPECT_FALSE(audio()->isEffectPlaying(once));
  ASSERT_EQ(audio()->loopingEffectsPlaying().size(), 1u);
  EXPECT_EQ(audio()->loopingEffectsPlaying()[0].id, loop);
  EXPECT_EQ(audio()->loopingEffectsPlaying()[0].file, "tap button.ogg");
  audio()->stopEffect(loop);
  EXPECT_FALSE(audio()->isEffectPlaying(loop));
  EXPECT_TRUE(audio()->loopingEffectsPlaying().empty());
  EXPECT_EQ(mixer_.sounding.count(loop), 0u);
}

TEST_F(AudioTest, EffectsVolumeZeroSilencesPlayingAndLaterEffects) {
  unsigned before = audio()->playEffect("wire_broken.ogg", true);
  audio()->setEffectsVolume(0.0f);
  unsigned after = audio()->playEffect("sponge.ogg", false, 1.0f, 0.0f, 1.0f);
  EXPECT_NE(after, 0u);
  EXPECT_TRUE(audio()->isEffectPlaying(after));  // muted effects still "play"
  EXPECT_EQ(mixer_.sounding.at(before), 0.0f);
  EXPECT_EQ(mixer_.sounding.at(after), 0.0f);

  // A backend installed while muted starts muted.
  MixerState second;
  audio()->setBackend(std::make_unique<FakeBackend>(&second));
  // The second mixer starts with effects volume 1, so a 0 here means the engine handed its volume
  // to the new backend. The 1 after unmuting shows that the gain itself was not zeroed.
  unsigned onNew = audio()->playEffect("tap button.ogg");
  EXPECT_EQ(second.sounding.at(onNew), 0.0f);

  audio()->setEffectsVolume(1.0f);
  EXPECT_EQ(second.sounding.at(onNew), 1.0f);
  EXPECT_EQ(audio()->getEffectsVolume(), 1.0f);
}

TEST_F(AudioTest, TraceLinesAreExact) {
  audio()->preloadBackgroundMusic("MainBGMusic.mp3");
  audio()->playBackgroundMusic("MainBGMusic.mp3");
  unsigned a = audio()->playEffect("tap button.ogg");
  unsigned b = audio()->playEffect("wire_broken.ogg", true);
  unsigned c = audio()->playEffect("sponge.ogg");
  audio()->stopEffect(a);
  audio()->stopEffect(a);  // already stopped: no line
  tick(200);               // c ends by itself: no line
  unsigned d = audio()->playEffect("Air Pump.ogg");
  audio()->stopAllEffects();
  auto n = [](unsigned id) { return std::to_string(id); };
  // Preloading leaves no trace line, and music is traced without "loop" although the backend is
  // told to loop it. Stop-all writes one line per effect still playing, here b before d, the order
  // they were started in.
  EXPECT_EQ(trace_, (std::vector<std::string>{
                        "music MainBGMusic.mp3",
                        "sound effect tap button.ogg id=" + n(a),
                        "sound effect wire_broken.ogg id=" + n(b) + " loop",
                        "sound effect sponge.ogg id=" + n(c),
                        "sound stop id=" + n(a),
                        "sound effect Air Pump.ogg id=" + n(d),
                        "sound stop id=" + n(b),
                        "sound stop id=" + n(d),
                    }));
  EXPECT_EQ(mixer_.calls.front(), "preload MainBGMusic.mp3");
  EXPECT_EQ(mixer_.calls.at(1), "music MainBGMusic.mp3 loop");
}

TEST_F(AudioTest, VolumesAreClampedAndTracedWithAtMostTwoDecimals) {
  const struct {
    float set;
    float stored;
    const char* text;
  } cases[] = {{0.1f, 0.1f, "0.1"}, {1.0f, 1.0f, "1"}, {0.0f, 0.0f, "0"},     {0.25f, 0.25f, "0.25"},
               {0.333f, 0.333f, "0.33"}, {1.5f, 1.0f, "1"}, {-2.0f, 0.0f, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    trace_.clear();
    audio()->setBackgroundMusicVolume(c.set);
    audio()->setEffectsVolume(c.set);
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), c.stored);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), c.stored);
    EXPECT_EQ(trace_, (std::vector<std::string>{std::string("volume music ") + c.text,
                                                std::string("volume effects ") + c.text}));
  }
}

TEST_F(AudioTest, MissingOrRefusedFilesPlaySilentlyButKeepIdsAndTraceLines) {
  // One name is absent from the asset folder, the other points outside it. Both must behave the
  // same.
  for (const char* file : {"no such.ogg", "../escape.ogg"}) {
    SCOPED_TRACE(file);
    trace_.clear();
    mixer_.calls.clear();
    unsigned first = audio()->playEffect(file, true);
    unsigned second = audio()->playEffect(file);
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
    // A silent loop lasts until it is stopped, like a real one; a single play ends at once.
    EXPECT_TRUE(audio()->isEffectPlaying(first));
    // No tick is needed here, unlike for an existing file of length 0, which plays until the next
    // update.
    EXPECT_FALSE(audio()->isEffectPlaying(second));
    ASSERT_EQ(audio()->loopingEffectsPlaying().size(), 1u);
    EXPECT_TRUE(mixer_.calls.empty());
    EXPECT_EQ(trace_.size(), 2u);
    // The trace carries the name exactly as requested, including the "../" part.
    EXPECT_EQ(trace_.at(0), std::string("sound effect ") + file + " id=" + std::to_string(first) + " loop");
    audio()->stopEffect(first);
    EXPECT_EQ(trace_.back(), "sound stop id=" + std::to_string(first));
    EXPECT_FALSE(audio()->isEffectPlaying(first));
  }
  // Only the log is cleared, not the memory of what was logged, so the repeated effect stays quiet
  // and the single expected line belongs to the music.
  log_.clear();
  mixer_.calls.clear();
  audio()->playEffect("no such.ogg");
  audio()->playBackgroundMusic("no music.mp3");
  audio()->playBackgroundMusic("no music.mp3");
  EXPECT_EQ(trace_.back(), "music no music.mp3");
  EXPECT_EQ(log_.size(), 1u);  // the effect was logged already; the music once
  EXPECT_TRUE(mixer_.calls.empty());
}

}  // namespace
}  // namespace qb

// The SDL2_mixer backend, where this test is built against it (its headers then are on the path).
#if __has_include(<SDL_mixer.h>)
#include <SDL_mixer.h>

#include "sdl/audio_sdl.h"

namespace qb {
namespace {

// A mono 16-bit PCM WAV of `seconds` of silence.
void writeWav(const fs::path& path, int rate, double seconds) {
  const uint32_t samples = static_cast<uint32_t>(rate * seconds);
  const uint32_t dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of format chunk, 8 of
  // data header, then the samples. For half.wav that is 11025 samples, 22050 data bytes and a size
  // of 22086.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  // Bytes per second: one channel of 2-byte samples. The next two fields, bytes per sample frame
  // and bits per sample, must agree with it.
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  std::vector<char> zeros(dataBytes, 0);
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// Reuses the base fixture's folder and sinks but replaces the fake mixer, so mixer_ records
// nothing here and the tests ask SDL_mixer directly.
class SdlAudioTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    writeWav(dir_ / "half.wav", 22050, 0.5);
    writeWav(dir_ / "long.wav", 44100, 3.0);
    std::ofstream(dir_ / "broken.ogg") << "not a sound at all";
    // The dummy driver has to be chosen before this call for the backend to open it.
    audio()->setBackend(makeSdlAudioBackend());
    // A different name means the real backend was not obtained. Skipping in SetUp leaves out the
    // test body, while TearDown still runs.
    if (std::string(audio()->getBackend()->name()) != "sdl_mixer") GTEST_SKIP() << "no SDL audio device";
  }
};

TEST_F(SdlAudioTest, ClipLengthComesFromTheDecodedChunk) {
  AudioBackend* b = audio()->getBackend();
  EXPECT_NEAR(b->clipLength((dir_ / "half.wav").string()), 0.5, 0.01);
  // The two files differ in sample rate as well as length, so a length computed with the wrong
  // rate would be off for at least one.
  EXPECT_NEAR(b->clipLength((dir_ / "long.wav").string()), 3.0, 0.01);
  EXPECT_EQ(b->clipLength((dir_ / "broken.ogg").string()), 0.0f);

  unsigned id = audio()->playEffect("half.wav");
  tick(29);
  EXPECT_TRUE(audio()->isEffectPlaying(id));
  // 31 frames are about 0.517 s, past the 0.51 s that the tolerance above allows for the decoded
  // length.
  tick(2);
  EXPECT_FALSE(audio()->isEffectPlaying(id));
  audio()->playEffect("broken.ogg", true);  // undecodable: silent, no crash
}

// A channel freed by a stopped effect is reused by the next one; the old id must not halt it.
TEST_F(SdlAudioTest, StaleIdDoesNotHaltAReusedChannel) {
  unsigned first = audio()->playEffect("long.wav", true);
  EXPECT_EQ(Mix_Playing(-1), 1);
  audio()->stopEffect(first);
  EXPECT_EQ(Mix_Playing(-1), 0);
  unsigned second = audio()->playEffect("long.wav", true);
  // Goes straight to the backend because the engine would filter out the stale id before it got
  // there; this checks the backend's own mapping from id to channel.
  audio()->getBackend()->stopEffect(first);
  EXPECT_EQ(Mix_Playing(-1), 1);
  audio()->stopEffect(second);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudioTest, MoreEffectsThanChannelsAllPlay) {
  // 40 is well above SDL_mixer's default of 8 channels, so the backend has to allocate more
  // instead of dropping effects. The 3 s clip keeps the early ones sounding while the rest start.
  for (int i = 0; i < 40; ++i) audio()->playEffect("long.wav", false, 1.0f, (i % 3) - 1.0f, 0.5f);
  EXPECT_EQ(Mix_Playing(-1), 40);
  audio()->setEffectsVolume(0.0f);
  // Passing -1 reads a channel's volume without changing it.
  for (int ch = 0; ch < 40; ++ch) EXPECT_EQ(Mix_Volume(ch, -1), 0);
  audio()->stopAllEffects();
  EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
}  // namespace qb
#endif
