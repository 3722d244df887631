// Shared fixture for the game's unit tests. Each test starts from a clean process state: a reset
// director with the null renderer (or a headless EGL renderer when the test asks for one), no view,
// a 1024 x 768 frame, a fresh temporary writable folder and an empty temporary asset folder, a clean
// key-value store, audio engine and Java stand-in registry, the shell globals at their start values,
// and a trace sink that collects every trace line (sounds, host calls, `kv`, `scene push X`, ...).
// Helpers step frames of 1/60 s and send touches and keys the way the headless host does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qb/audio.h"
#include "qb/director.h"
#include "qb/layer.h"
#include "qb/node.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/types.h"

namespace qb {
class EglContext;
class GLES2Renderer;
class RenderTexture;
}

// An audio backend that records what the engine asked of it and reports clip lengths set by the
// test (so effects end in engine time like real clips do). Unknown clips have length 0.
class RecordingAudio : public qb::AudioBackend {
 public:
  struct Call {
    std::string what;  // "preload", "music", "start", "stop", "volume music", "volume effects"
    std::string file;  // the file's base name, when there is one
    unsigned id = 0;
    bool loop = false;
    float value = 0;   // volume, or the effect's gain
  };
  std::vector<Call> calls;
  std::map<std::string, float> lengths;  // by base name
  float musicVolume = 1, effectsVolume = 1;

  const char* name() const override { return "recording"; }
  float clipLength(const std::string& path) override;
  void preloadMusic(const std::string& path) override;
  void playMusic(const std::string& path, bool loop) override;
  void setMusicVolume(float volume) override;
  void startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void stopEffect(unsigned id) override;
  void setEffectsVolume(float volume) override;
  // How many calls of that kind were made (for `file` when given).
  int count(const std::string& what, const std::string& file = "") const;
};

class GameTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  GameTest();
  ~GameTest() override;
  void SetUp() override;
  void TearDown() override;
  // Override to return true to draw through a headless EGL context (falls back to the null
  // renderer, with `hasEgl()` false, where EGL is missing).
  virtual bool wantsEgl() const { return false; }
  bool hasEgl() const { return egl_ != nullptr; }
  // The director's renderer as the GLES 2 renderer (its counters), null without EGL.
  qb::GLES2Renderer* glRenderer();

  qb::Director* director() { return qb::Director::getInstance(); }

  // --- time and input ----------------------------------------------------------------------
  void tick(int n = 1);                 // steps n frames of 1/60 s
  void advance(double seconds);         // steps whole frames for that much game time
  void touchDown(float x, float y, int id = 0);
  void touchMove(float x, float y, int id = 0);
  void touchUp(float x, float y, int id = 0);
  void touchCancel(float x, float y, int id = 0);
  void tap(float x, float y);           // down, a frame, up, a frame (as the runner's `tap`)
  void tap(qb::Vec2 p) { tap(p.x, p.y); }
  // Down at the start, a move per frame for `seconds` (at least one), up at the end.
  void drag(float x1, float y1, float x2, float y2, float seconds = 0.5f);
  void backKey();                       // press and release of the back key, then a frame

  // Runs `scene` as the first scene and steps one frame so it is entered.
  void runScene(qb::Scene* scene);
  // Class name of the running scene (its first child's class), "(none)" without a scene.
  std::string runningClass() const;
  // Class names of the scene stack, bottom first, separated by spaces.
  std::string stackClasses() const;

  // --- files -------------------------------------------------------------------------------
  const std::string& assetDir() const { return assetDir_; }        // ends with '/'
  const std::string& writableDir() const { return writableDir_; }  // ends with '/'
  // Writes a file into the asset folder (sub-folders are created).
  void writeAsset(const std::string& name, const std::string& content = "x");

  // --- audio -------------------------------------------------------------------------------
  // Installs a RecordingAudio backend and returns it (owned by the audio engine).
  RecordingAudio* installRecordingAudio();
  // Advances the audio engine's clock (effects end) by `seconds`.
  void advanceAudio(double seconds) { qb::AudioEngine::getInstance()->update(float(seconds)); }

  // --- trace and log -----------------------------------------------------------------------
  const std::vector<std::string>& traceLines() const { return trace_; }
  void clearTrace() { trace_.clear(); }
  // Trace lines that start with `prefix`.
  std::vector<std::string> traceStarting(const std::string& prefix) const;
  int countTrace(const std::string& prefix) const { return int(traceStarting(prefix).size()); }
  bool hasTrace(const std::string& line) const;  // an exact line
  // Effects played since the last clearTrace(), by file name, in order ("sound effect X id=N").
  std::vector<std::string> soundsPlayed() const;
  // Host calls since the last clearTrace(), as "CLASS METHOD SIG [ARGS]".
  std::vector<std::string> hostCalls() const;
  const std::vector<std::string>& logLines() const { return log_; }
  std::string traceText() const;  // every line, one per line (for failure messages)
  // Called with each trace line as it is recorded (after it is collected), to look at the state of
  // that moment.
  std::function<void(const std::string&)> onTrace;

 private:
  std::unique_ptr<qb::EglContext> egl_;
  std::string root_, assetDir_, writableDir_;
  std::vector<std::string> trace_;
  std::vector<std::string> log_;
};

// A bare layer in a running scene, for the mechanisms on their own.
class MechanismTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    qb::Scene* scene = qb::Scene::create();
    layer = qb::Layer::create();
    scene->addChild(layer);
    runScene(scene);
  }
  qb::Sprite* add(const std::string& file, qb::Vec2 at, float scale = 1) {
    qb::Sprite* s = qb::Sprite::create(file);
    s->setPosition(at);
    s->setScale(scale);
    layer->addChild(s);
    return s;
  }
  int playing(const std::string& file) const {
    int n = 0;
    for (const auto& e : qb::AudioEngine::getInstance()->loopingEffectsPlaying()) n += e.file == file;
    return n;
  }
  qb::Layer* layer = nullptr;
};

// The fixture for a room or popup test: the launch squeeze that every start-up leaves (isIphon5 on,
// i5Width 130, ScaleXY 0.8), the scene opened as the first scene (a room) or pushed over an empty one
// (a popup), and touches in the layer's own points, which the helpers carry through the layer's
// squeeze into the window. `layer` is the class's layer (the scene's first child); null when the
// class's init failed, which fails the test at the open call.
class RoomTest : public GameTest {
 protected:
  // isIphon5 = true, i5Width = 130, ScaleXY = 0.8f.
  static void launchSqueeze();

  // Runs `scene` as the first scene (one frame) and returns its first child as T.
  template <class T>
  T* openRoom(qb::Scene* scene) {
    runScene(scene);
    return found<T>();
  }
  // Runs an empty scene, pushes `scene` over it (one frame) and returns its first child as T.
  template <class T>
  T* openPopup(qb::Scene* scene) {
    scene->retain();  // made before the frame under it drains the pool
    runScene(qb::Scene::create());
    director()->pushScene(scene);
    scene->release();
    tick();
    return found<T>();
  }
  // The same for a new T::createScene().
  template <class T>
  T* openPopup() {
    return openPopup<T>(T::createScene());
  }

  // --- touches in layer points ---------------------------------------------------------------
  qb::Vec2 win(qb::Vec2 p) const;  // where a layer point shows in the window
  void down(qb::Vec2 p, int id = 0);
  void move(qb::Vec2 p, int id = 0);
  void up(qb::Vec2 p, int id = 0);
  void cancel(qb::Vec2 p, int id = 0);
  void tapAt(qb::Vec2 p);
  // Down at `from`, `steps` moves (one a frame) to `to`, up there.
  void dragLayer(qb::Vec2 from, qb::Vec2 to, int steps = 6);

  // --- sounds ---------------------------------------------------------------------------------
  int timesPlayed(const std::string& file) const;
  bool played(const std::string& file) const { return timesPlayed(file) > 0; }
  // How many of the seven ".ogg" praise clips were played (each time counted).
  int praisesPlayed() const;
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }

  // Both coordinates within eps; colours within `tolerance` on every channel.
  static bool near(qb::Vec2 a, qb::Vec2 b, float eps = 0.01f);
  static bool near(qb::Color4B a, qb::Color4B b, int tolerance = 3);

  qb::Node* layer = nullptr;

 private:
  template <class T>
  T* found() {
    qb::Scene* top = director()->getRunningScene();
    layer = top && !top->getChildren().empty() ? top->getChildren()[0] : nullptr;
    T* typed = dynamic_cast<T*>(layer);
    EXPECT_NE(typed, nullptr) << "the scene holds no layer of that class";
    return typed;
  }
};

// A small particle file (10 particles, 0.5 s) that a test writes where a scene's burst must run.
extern const char* const kStandInBurstPlist;

// --- pictures in pixel tests ---------------------------------------------------------------------
// A w x h PNG file's bytes, every pixel `c`.
std::string solidPng(int w, int h, qb::Color4B c);
// Pixel (x, y) of a top-row-first straight or premultiplied picture, y counted from the bottom.
qb::Color4B pixelAt(const qb::Image& img, int x, int y);
// The picture of a render texture, top row first, premultiplied (needs a GL renderer).
qb::Image readBack(qb::RenderTexture* rt);
