#include "backends/jni/jni_host.h"

#include <memory>
#include <string>

#include "backends/jni/java_call_jni.h"
#include "qb/application.h"
#include "qb/director.h"
#include "qb/file_utils.h"
#include "qb/java_call.h"
#include "qb/log.h"
#include "qb/trace.h"
#include "sdl/headless_stage.h"

namespace qb::jni {
namespace {

// Everything the Java host started; GameHost's methods run on one thread, the game's main thread.
struct Host {
  JavaVM* vm = nullptr;
  void (*startUp)() = nullptr;
  std::unique_ptr<HeadlessStage> stage;
  TraceFile trace;
  bool started = false;
};

// Lives as long as the process: the VM does not unload the library before it ends, and nothing
// here may run after the engine's own statics are gone.
Host& host() {
  static Host& h = *new Host;
  return h;
}

// The application delegate, or null with a log line naming the host method that needed it.
Application* delegate(const char* method) {
  Application* app = host().started ? Application::getInstance() : nullptr;
  if (!app) logOnce(std::string("gamehost-not-started:") + method, "GameHost.%s before start(): ignored", method);
  return app;
}

}  // namespace

jint onLoad(JavaVM* vm, void (*startUp)()) {
  host().vm = vm;
  host().startUp = startUp;
  JavaCall::setBackend(makeJniJavaCallBackend(vm));
  return JNI_VERSION_1_6;
}

JavaVM* javaVm() { return host().vm; }

}  // namespace qb::jni

using namespace qb;
using qb::jni::host;

extern "C" {

JNIEXPORT jboolean JNICALL Java_org_quillbrook_engine_GameHost_start(JNIEnv* env, jclass, jstring assets,
                                                                     jstring writable) {
  auto& h = host();
  if (h.started) {
    log("GameHost.start: the game is already started");
    return JNI_FALSE;
  }
  FileUtils::getInstance()->setAssetRoot(javaStringToUtf8(env, assets));
  const std::string writableDir = javaStringToUtf8(env, writable);
  if (!writableDir.empty()) FileUtils::getInstance()->setWritablePath(writableDir);
  if (h.startUp) h.startUp();
  Application* app = Application::getInstance();
  if (!app) {
    log("GameHost.start: the library created no application delegate");
    return JNI_FALSE;
  }
  // The delegate is asked for its context attributes before the view exists.
  app->initContextAttributes();
  h.stage = std::make_unique<HeadlessStage>();
  h.started = true;
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_org_quillbrook_engine_GameHost_trace(JNIEnv* env, jclass, jstring path) {
  const std::string file = javaStringToUtf8(env, path);
  if (host().trace.open(file)) return JNI_TRUE;
  log("GameHost.trace: cannot write %s", file.c_str());
  return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_launched(JNIEnv*, jclass) {
  if (Application* app = jni::delegate("launched")) app->applicationDidFinishLaunching();
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_background(JNIEnv*, jclass) {
  if (Application* app = jni::delegate("background")) app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_foreground(JNIEnv*, jclass) {
  if (Application* app = jni::delegate("foreground")) app->applicationWillEnterForeground();
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_touch(JNIEnv*, jclass, jint id, jint phase, jfloat x,
                                                                 jfloat y) {
  static const TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled};
  if (phase < 0 || phase > 3) {
    logOnce("gamehost-phase", "GameHost.touch: phase %d is none of BEGAN, MOVED, ENDED, CANCELLED; ignored", phase);
    return;
  }
  Director::getInstance()->queueTouch(kPhases[phase], id, Vec2(x, y));
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_back(JNIEnv*, jclass) {
  Director* d = Director::getInstance();
  d->queueKey(KeyCode::KEY_BACK, true);
  d->queueKey(KeyCode::KEY_BACK, false);
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_step(JNIEnv*, jclass, jint frames) {
  if (!jni::delegate("step")) return;
  Director* d = Director::getInstance();
  const float dt = float(d->getAnimationInterval());
  for (jint i = 0; i < frames; ++i) d->mainLoop(dt);
}

JNIEXPORT void JNICALL Java_org_quillbrook_engine_GameHost_stop(JNIEnv*, jclass) {
  auto& h = host();
  if (!h.started) return;
  h.trace.close();
  h.stage.reset();
  delete Application::getInstance();
  h.started = false;
}

}  // extern "C"
