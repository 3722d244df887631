/*
 * Gives each test a fresh game world and drives it frame by frame. Set-up rebuilds the director,
 * renderer, temporary folders, audio, host bridge and globals, and tear-down takes them apart in
 * an order that matters. Touches and keys go through the director's queue, and the helper then
 * runs a tick, so the game has handled the input when the call returns. What the game does comes
 * back as trace lines collected in `trace_`, which the query helpers filter by prefix. The room
 * helpers add the step from layer to window coordinates, and the last functions make and read
 * pictures for pixel checks.
 */
#include "game_test_support.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/globals.h"
#include "common/praise.h"
#include "egl/egl_context.h"
#include "gles2/gles2_renderer.h"
#include "qb/application.h"
#include "qb/file_utils.h"
#include "qb/java_call.h"
#include "qb/log.h"
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/renderer.h"
#include "qb/skeleton.h"
#include "qb/trace.h"
#include "qb/user_default.h"

namespace fs = std::filesystem;

namespace {

// `a/b/clip.mp3` gives `clip.mp3`; a name without a slash comes back whole.
std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// --- RecordingAudio ------------------------------------------------------------------------

float RecordingAudio::clipLength(const std::string& path) {
  // Lengths are keyed by bare file name, and a clip with no entry counts as 0 seconds long.
  auto it = lengths.find(baseName(path));
  return it == lengths.end() ? 0.0f : it->second;
}

void RecordingAudio::preloadMusic(const std::string& path) { calls.push_back({"preload", baseName(path)}); }

void RecordingAudio::playMusic(const std::string& path, bool loop) {
  calls.push_back({"music", baseName(path), 0, loop});
}

void RecordingAudio::setMusicVolume(float volume) {
  musicVolume = volume;
  calls.push_back({"volume music", "", 0, false, volume});
}

// Of the four numbers only the gain is kept; the unnamed ones can't be checked through this
// recorder.
void RecordingAudio::startEffect(unsigned id, const std::string& path, bool loop, float, float, float gain) {
  calls.push_back({"start", baseName(path), id, loop, gain});
}

// A stop carries no file name, so match it to its start by id.
void RecordingAudio::stopEffect(unsigned id) { calls.push_back({"stop", "", id}); }

void RecordingAudio::setEffectsVolume(float volume) {
  effectsVolume = volume;
  calls.push_back({"volume effects", "", 0, false, volume});
}

// An empty `file` matches every file, so `count("start", "")` counts all effect starts.
int RecordingAudio::count(const std::string& what, const std::string& file) const {
  int n = 0;
  for (const Call& c : calls)
    if (c.what == what && (file.empty() || c.file == file)) ++n;
  return n;
}

// --- GameTest ------------------------------------------------------------------------------

GameTest::GameTest() = default;
GameTest::~GameTest() = default;

qb::GLES2Renderer* GameTest::glRenderer() {
  // Null when there is no EGL context, so pixel tests must check before using it.
  return hasEgl() ? dynamic_cast<qb::GLES2Renderer*>(director()->getRenderer()) : nullptr;
}

// A derived fixture must call this before its own set-up, because the globals and the registry of
// host methods are cleared here.
void GameTest::SetUp() {
  using namespace qb;
  Director::reset();
  Director* d = director();
  d->setView(false);
  d->setFrameSize(1024, 768);
  d->setDesignResolutionSize(1024, 768);
  // The old renderer goes before the context it may have been drawing with, the same order as in
  // `TearDown`.
  d->setRenderer(nullptr);
  egl_.reset();
  if (wantsEgl()) {
    egl_ = EglContext::create(1024, 768);
    if (egl_) d->setRenderer(egl_->makeRenderer());
  }
  // Covers both a test that doesn't want EGL and a machine where the context could not be created.
  if (!d->getRenderer()) d->setRenderer(makeNullRenderer());

  resetLogOnce();
  log_.clear();
  setLogSink([this](const std::string& line) { log_.push_back(line); });

  static std::atomic<int> counter{0};
  // The process id keeps parallel test runs apart and the counter keeps tests within one run
  // apart: process 1234 uses names ending in `1234_0`, then `1234_1`.
  fs::path root = fs::temp_directory_path() /
                  ("quillbrook_game_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "assets", ec);
  fs::create_directories(root / "writable", ec);
  root_ = root.string();
  // The closing slash matters, since file names are appended directly, as with `UserDefault.txt`
  // below.
  assetDir_ = (root / "assets").string() + "/";
  writableDir_ = (root / "writable").string() + "/";
  FileUtils::getInstance()->setAssetRoot(assetDir_);
  FileUtils::getInstance()->setWritablePath(writableDir_);
  UserDefault::getInstance()->resetForTests(writableDir_ + "UserDefault.txt");

  AudioEngine::getInstance()->setBackend(nullptr);
  AudioEngine::getInstance()->reset();
  JavaCall::setBackend(nullptr);
  JavaCall::clearRegistry();
  // A fixed seed makes random draws repeat from run to run, as long as the code draws in the same
  // order.
  Random::seed(1);
  Random::setClockOverride(true);
  Application::setContextAttributes(ContextAttributes{});

  resetShellGlobals();
  registerShellGlobals();

  trace_.clear();
  onTrace = nullptr;
  Trace::setSink([this](const std::string& line) {
    // The line is stored before the callback runs, so `onTrace` already finds it in `trace_`.
    trace_.push_back(line);
    if (onTrace) onTrace(line);
  });
  d->setSceneChangeObserver([](const std::string& op, Scene* scene) {
    // Gives lines such as `scene replace Tree_Making`, which tests count by their prefix.
    Trace::record("scene " + op + " " + (scene ? scene->className() : std::string("?")));
  });
}

void GameTest::TearDown() {
  using namespace qb;
  Director::reset();  // also drops the scene-change observer
  resetShellGlobals();
  // Drained while the trace sink is still set and the renderer still exists, as objects released
  // here may use either in their destructors.
  AutoreleasePool::instance().drain();
  // The trace and log sinks capture `this`, so both must be cleared before the fixture is
  // destroyed.
  Trace::setSink(nullptr);
  onTrace = nullptr;
  AudioEngine::getInstance()->setBackend(nullptr);
  AudioEngine::getInstance()->reset();
  JavaCall::setBackend(nullptr);
  JavaCall::clearRegistry();
  director()->setRenderer(nullptr);  // before the EGL context goes
  egl_.reset();
  setLogSink(nullptr);
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

void GameTest::tick(int n) {
  for (int i = 0; i < n; ++i) director()->mainLoop(kDt);
}

// Rounds to whole frames: 1.1 s is 66 ticks, and anything under half a frame is none.
void GameTest::advance(double seconds) { tick(static_cast<int>(std::lround(seconds * 60.0))); }

// Each call spends a frame, so two fingers put down through this helper land on different frames.
// To land them together, queue both touches before a single tick.
void GameTest::touchDown(float x, float y, int id) {
  director()->queueTouch(qb::TouchPhase::Began, id, qb::Vec2(x, y));
  tick();
}

void GameTest::touchMove(float x, float y, int id) {
  director()->queueTouch(qb::TouchPhase::Moved, id, qb::Vec2(x, y));
  tick();
}

void GameTest::touchUp(float x, float y, int id) {
  director()->queueTouch(qb::TouchPhase::Ended, id, qb::Vec2(x, y));
  tick();
}

void GameTest::touchCancel(float x, float y, int id) {
  director()->queueTouch(qb::TouchPhase::Cancelled, id, qb::Vec2(x, y));
  tick();
}

void GameTest::tap(float x, float y) {
  touchDown(x, y);
  touchUp(x, y);
}

void GameTest::drag(float x1, float y1, float x2, float y2, float seconds) {
  // At least one move is sent even for zero seconds. Half a second gives 30 moves, and with the
  // touch down and up the drag takes 32 frames; the last move is already at the end point.
  int steps = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
  touchDown(x1, y1);
  for (int i = 1; i <= steps; ++i) {
    float t = float(i) / float(steps);
    touchMove(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
  }
  touchUp(x2, y2);
}

void GameTest::backKey() {
  // Press and release are queued together and handled in the same tick.
  director()->queueKey(qb::KeyCode::KEY_BACK, true);
  director()->queueKey(qb::KeyCode::KEY_BACK, false);
  tick();
}

void GameTest::runScene(qb::Scene* scene) {
  director()->runWithScene(scene);
  tick();
}

std::string GameTest::runningClass() const {
  qb::Scene* s = qb::Director::getInstance()->getRunningScene();
  return s ? s->className() : "(none)";
}

std::string GameTest::stackClasses() const {
  std::string out;
  for (qb::Scene* s : qb::Director::getInstance()->getSceneStack()) out += (out.empty() ? "" : " ") + s->className();
  return out;
}

void GameTest::writeAsset(const std::string& name, const std::string& content) {
  // `name` may include folders, which are created as needed. Write an asset before the game first
  // loads it.
  fs::path p = fs::path(assetDir_) / name;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary);
  out << content;
}

RecordingAudio* GameTest::installRecordingAudio() {
  auto backend = std::make_unique<RecordingAudio>();
  // The engine owns the backend, so the returned pointer is good only until another backend is
  // set, which `TearDown` does.
  RecordingAudio* raw = backend.get();
  qb::AudioEngine::getInstance()->setBackend(std::move(backend));
  raw->calls.clear();  // the volumes applied at installation are not the test's calls
  return raw;
}

std::vector<std::string> GameTest::traceStarting(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& l : trace_)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// Compares whole lines; use `traceStarting` to match only the beginning.
bool GameTest::hasTrace(const std::string& line) const {
  for (const std::string& l : trace_)
    if (l == line) return true;
  return false;
}

std::vector<std::string> GameTest::soundsPlayed() const {
  std::vector<std::string> out;
  const std::string prefix = "sound effect ";
  for (const std::string& l : trace_) {
    if (l.rfind(prefix, 0) != 0) continue;
    // Cuts the id off the end: `sound effect tool_particle.mp3 id=7` gives `tool_particle.mp3`. A
    // line without an id gives everything after the prefix.
    size_t idPos = l.rfind(" id=");
    out.push_back(l.substr(prefix.size(), idPos == std::string::npos ? std::string::npos : idPos - prefix.size()));
  }
  return out;
}

std::vector<std::string> GameTest::hostCalls() const {
  std::vector<std::string> out;
  for (const std::string& l : trace_)
    if (l.rfind("host ", 0) == 0) out.push_back(l.substr(5));
  return out;
}

std::string GameTest::traceText() const {
  std::string out;
  for (const std::string& l : trace_) out += l + "\n";
  return out;
}

// --- RoomTest ------------------------------------------------------------------------------------

void RoomTest::launchSqueeze() {
  // Call after `SetUp`, which resets the shell's globals, and before opening the room that should
  // be squeezed.
  isIphon5 = true;
  i5Width = 130;
  ScaleXY = 0.8f;
}

// Without a layer the point is taken as a window point already.
qb::Vec2 RoomTest::win(qb::Vec2 p) const { return layer ? layer->convertToWorldSpace(p) : p; }

void RoomTest::down(qb::Vec2 p, int id) {
  const qb::Vec2 w = win(p);
  touchDown(w.x, w.y, id);
}

void RoomTest::move(qb::Vec2 p, int id) {
  const qb::Vec2 w = win(p);
  touchMove(w.x, w.y, id);
}

void RoomTest::up(qb::Vec2 p, int id) {
  const qb::Vec2 w = win(p);
  touchUp(w.x, w.y, id);
}

void RoomTest::cancel(qb::Vec2 p, int id) {
  const qb::Vec2 w = win(p);
  touchCancel(w.x, w.y, id);
}

void RoomTest::tapAt(qb::Vec2 p) { tap(win(p)); }

void RoomTest::dragLayer(qb::Vec2 from, qb::Vec2 to, int steps) {
  down(from);
  // Each point is converted when it is sent, so the drag stays right in layer terms even if the
  // layer moves meanwhile.
  for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / float(steps)));
  up(to);
}

int RoomTest::timesPlayed(const std::string& file) const {
  int n = 0;
  for (const std::string& s : soundsPlayed()) n += s == file;
  return n;
}

int RoomTest::praisesPlayed() const {
  int n = 0;
  for (const std::string& s : soundsPlayed())
    for (const char* clip : appriciation_clips) n += s == clip;
  return n;
}

const char* const kStandInBurstPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>0.5</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

bool RoomTest::near(qb::Vec2 a, qb::Vec2 b, float eps) {
  // Each axis is checked on its own, so the tolerance is a square around the point, not a circle.
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

bool RoomTest::near(qb::Color4B a, qb::Color4B b, int tolerance) {
  // The channels are bytes but subtract as ints, so 3 against 5 gives a difference of 2 and does
  // not wrap round.
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

std::string solidPng(int w, int h, qb::Color4B c) {
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = c.r;
    rgba[i + 1] = c.g;
    rgba[i + 2] = c.b;
    rgba[i + 3] = c.a;
  }
  std::vector<uint8_t> out;
  // A failed encoding marks the test as failed but still returns whatever bytes there are.
  EXPECT_TRUE(qb::encodePng(w, h, rgba.data(), out));
  return std::string(out.begin(), out.end());
}

qb::Color4B pixelAt(const qb::Image& img, int x, int y) {
  // `y` counts from the bottom while rows are stored from the top: in a picture 300 high, `y` 0
  // reads row 299. The point must lie inside the picture, as nothing here checks it.
  const size_t i = (size_t(img.height() - 1 - y) * size_t(img.width()) + size_t(x)) * 4;
  const auto& p = img.pixels();
  return qb::Color4B(p[i], p[i + 1], p[i + 2], p[i + 3]);
}

qb::Image readBack(qb::RenderTexture* rt) {
  qb::Renderer* r = qb::Director::getInstance()->getRenderer();
  std::vector<uint8_t> px;
  r->pushTarget(*rt->getTexture());
  // An expectation does not leave the function, so `popTarget` runs even when the read fails and
  // the renderer gets its former target back.
  EXPECT_TRUE(r->readPixels(0, 0, rt->getPixelsWide(), rt->getPixelsHigh(), px));
  r->popTarget();
  qb::Image img;
  img.initWithRgba(rt->getPixelsWide(), rt->getPixelsHigh(), std::move(px), true);
  return img;
}
