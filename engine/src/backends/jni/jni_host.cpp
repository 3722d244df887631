#include "backends/jni/jni_host.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backends/jni/java_call_jni.h"
#include "qb/application.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/java_call.h"
#include "qb/log.h"
#include "qb/trace.h"
#include "qb/user_default.h"
#include "sdl/headless_stage.h"

namespace qb::jni {
namespace {

// An input or life-cycle event a host thread handed over, waiting for the game's next step.
struct HostEvent {
  enum Kind { Touch, Back, Background, Foreground } kind;
  TouchPhase phase = TouchPhase::Began;  // the touch's
  int id = 0;
  Vec2 at;

  explicit HostEvent(Kind k) : kind(k) {}
  HostEvent(TouchPhase p, int finger, Vec2 point) : kind(Touch), phase(p), id(finger), at(point) {}
};

// Everything the Java host started. GameHost lets only the game's thread start, step and stop;
// the events queue is the one thing other threads touch.
struct Host {
  JavaVM* vm = nullptr;
  GameEntries game;
  std::unique_ptr<HeadlessStage> stage;
  TraceFile trace;

  std::mutex eventsMutex;
  bool started = false;          // guarded by eventsMutex
  bool droppedLogged = false;    // guarded: the line for events with no game has been written
  std::vector<HostEvent> events; // guarded: in the order they came
};

// Lives as long as the process: the VM does not unload the library before it ends, and nothing
// here may run after the engine's own statics are gone.
Host& host() {
  static Host& h = *new Host;
  return h;
}

// Queues `e` for the game's next step; with no game started it is dropped (one line until a game
// starts). Any thread.
void queue(const HostEvent& e, const char* method) {
  auto& h = host();
  std::lock_guard<std::mutex> lock(h.eventsMutex);
  if (h.started) {
    h.events.push_back(e);
    return;
  }
  if (!h.droppedLogged) {
    h.droppedLogged = true;
    log("GameHost.%s() with no game started: dropped (so is every touch, back key and life-cycle event until a game starts)",
        method);
  }
}

// On the game's thread, at the start of a step: every queued event, in order, as the window hands
// its own over (and traced as the window traces them).
void handleQueuedEvents() {
  auto& h = host();
  std::vector<HostEvent> events;
  {
    std::lock_guard<std::mutex> lock(h.eventsMutex);
    events.swap(h.events);
  }
  Director* d = Director::getInstance();
  for (const HostEvent& e : events) {
    switch (e.kind) {
      case HostEvent::Touch:
        d->queueTouch(e.phase, e.id, e.at);
        Trace::recordTouch(e.phase, e.id, e.at);
        break;
      case HostEvent::Back:
        d->queueKey(KeyCode::KEY_BACK, true);
        d->queueKey(KeyCode::KEY_BACK, false);
        Trace::recordBackKey(true);
        Trace::recordBackKey(false);
        break;
      case HostEvent::Background:
        if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
        Trace::record("app background");
        break;
      case HostEvent::Foreground:
        if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
        Trace::record("app foreground");
        break;
    }
  }
}

// Back to how the process was before the first start: the folders and the key store are let go,
// and the log's once-only lines may be written again, as by a new process.
void forgetTheGamesFiles() {
  UserDefault::getInstance()->unload();
  FileUtils::getInstance()->setAssetRoot("");
  FileUtils::getInstance()->setWritablePath("");
  resetLogOnce();
}

}  // namespace

jint onLoad(JavaVM* vm, GameEntries game) {
  host().vm = vm;
  host().game = game;
  JavaCall::setBackend(makeJniJavaCallBackend(vm));
  return JNI_VERSION_1_6;
}

JavaVM* javaVm() { return host().vm; }

}  // namespace qb::jni

using namespace qb;
using qb::jni::host;

// GameHost's natives. The Java side has already checked each call's thread and moment (see
// GameHost.java): the private ones run on the game's thread, outside any call into Java.
extern "C" {

JNIEXPORT jboolean JNICALL Java_org_quillbrook_engine_GameHost_nativeStart(JNIEnv* env, jclass, jstring assets,
                                                                           jstring writable) {
  auto& h = host();
  FileUtils::getInstance()->setAssetRoot(javaStringToUtf8(env, assets));
  FileUtils::getInstance()->setWritablePath(javaStringToUtf8(env, writable));
  if (h.game.startUp) h.game.startUp();
  Application* app = Application::getInstance();
  if (!app) {
    log("GameHost.start: the library created no application delegate");
    jni::forgetTheGamesFiles();
    return JNI_FALSE;
  }
  // The delegate is asked for its context attributes before the view exists.
  app->initContextAttributes();
  h.stage = std::make_unique<HeadlessStage>();
  std::lock_guard<std::mutex> lock(h.eventsMutex);
  h.started = true;
  h.droppedLogged = false;
  return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_alreadyStarted(JNIEnv*, jclass) {
  log("GameHost.start: a game is already started");
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_notStarted(JNIEnv* env, jclass, jstring method) {
  const std::string name = javaStringToUtf8(env, method);
  logOnce("gamehost-not-started:" + name, "GameHost.%s() with no game started: ignored", name.c_str());
}

JNIEXPORT jboolean JNICALL Java_org_quillbrook_engine_GameHost_nativeTrace(JNIEnv* env, jclass, jstring path) {
  const std::string file = javaStringToUtf8(env, path);
  if (host().trace.open(file)) return JNI_TRUE;
  log("GameHost.trace: cannot write %s", file.c_str());
  return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_nativeLaunched(JNIEnv*, jclass) {
  if (Application* app = Application::getInstance()) app->applicationDidFinishLaunching();
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_queueLifeCycle(JNIEnv*, jclass, jboolean foreground) {
  jni::queue(jni::HostEvent(foreground ? jni::HostEvent::Foreground : jni::HostEvent::Background),
             foreground ? "foreground" : "background");
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_touch(JNIEnv*, jclass, jint id, jint phase, jfloat x,
                                                                 jfloat y) {
  static const TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled};
  if (phase < 0 || phase > 3) {
    logOnce("gamehost-phase", "GameHost.touch: phase %d is none of BEGAN, MOVED, ENDED, CANCELLED; ignored", phase);
    return;
  }
  jni::queue(jni::HostEvent(kPhases[phase], id, Vec2(x, y)), "touch");
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_back(JNIEnv*, jclass) {
  jni::queue(jni::HostEvent(jni::HostEvent::Back), "back");
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_nativeStep(JNIEnv*, jclass, jint frames) {
  jni::handleQueuedEvents();
  Director* d = Director::getInstance();
  const float dt = float(d->getAnimationInterval());
  for (jint i = 0; i < frames; ++i) d->mainLoop(dt);
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_nativeStop(JNIEnv*, jclass) {
  auto& h = host();
  {
    std::lock_guard<std::mutex> lock(h.eventsMutex);
    h.started = false;
    h.events.clear();
  }
  h.trace.close();
  // The scenes first, then what the game keeps for the process (its nodes and pictures go while the
  // renderer that holds their storage is still there), then the stage and the delegate.
  Director::reset();
  if (h.game.releaseProcessState) h.game.releaseProcessState();
  h.stage.reset();
  delete Application::getInstance();
  jni::forgetTheGamesFiles();
}

}  // extern "C"
