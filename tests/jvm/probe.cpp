// Test-only natives of org.quillbrook.test.Probe, loaded beside the game's library by the JVM test
// (JvmHostTest.java): they reach into the game the way the headless runner's scripts do (open a
// scene by class, read a global) and drive the Java-call facility in ways the game's own flow does
// not (any class or method, a thousand calls in one native frame, a thread the VM does not know).
// None of this is part of the game.
#include <jni.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/BridgeClass.h"
#include "app/Promova.h"
#include "common/globals.h"
#include "jni/java_call_jni.h"
#include "qb/director.h"
#include "qb/inspect.h"
#include "qb/java_call.h"
#include "qb/label.h"
#include "qb/log.h"
#include "shell/loadingScreen.h"

void registerSceneCatalog();

using namespace qb;

namespace {

jbyteArray bytes(JNIEnv* env, const std::string& s) {
  jbyteArray out = env->NewByteArray(jsize(s.size()));
  env->SetByteArrayRegion(out, 0, jsize(s.size()), reinterpret_cast<const jbyte*>(s.data()));
  return out;
}

jobjectArray strings(JNIEnv* env, const std::vector<std::string>& lines) {
  jclass stringClass = env->FindClass("java/lang/String");
  jobjectArray out = env->NewObjectArray(jsize(lines.size()), stringClass, nullptr);
  for (size_t i = 0; i < lines.size(); ++i) {
    jstring s = env->NewStringUTF(lines[i].c_str());  // the game's log lines are ASCII
    env->SetObjectArrayElement(out, jsize(i), s);
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(stringClass);
  return out;
}

// One call through the facility in the form its signature names; the answer as text.
std::string callForm(const std::string& cls, const std::string& method, const std::string& sig, int arg, bool& found) {
  if (sig == "()V") {
    found = JavaCall::callStaticVoid(cls, method);
    return "";
  }
  if (sig == "(I)V") {
    found = JavaCall::callStaticVoidInt(cls, method, arg);
    return "";
  }
  if (sig == "(IIII)V") {
    found = JavaCall::callStaticVoidInt4(cls, method, arg, arg + 1, arg + 2, arg + 3);
    return "";
  }
  if (sig == "()I") return std::to_string(JavaCall::callStaticInt(cls, method, &found));
  if (sig == "()Ljava/lang/String;") return JavaCall::callStaticString(cls, method, &found);
  found = false;
  return "unknown signature " + sig;
}

// The reward listener a test registers: which reports arrived, and whether on the thread that
// registered it (the thread that steps the frames).
class RecordingListener final : public PromovaRewardListener {
 public:
  void onRewardADLoaded() override { note("loaded"); }
  void onRewardAdFailedToLoad() override { note("failed"); }
  void onUserEarnedReward() override { note("earned"); }
  std::thread::id mainThread;
  std::string seen;

 private:
  void note(const char* what) {
    if (!seen.empty()) seen += " ";
    seen += std::string(what) + (std::this_thread::get_id() == mainThread ? "@main" : "@other");
  }
};

RecordingListener listener;

// Log lines kept while a test listens (from any thread).
std::mutex logsMutex;
std::vector<std::string> logs;

void catalog() {
  static const bool registered = (registerSceneCatalog(), registerShellGlobals(), true);
  (void)registered;
}

}  // namespace

extern "C" {

// {found|missing, answer, pending|clear, the log lines written meanwhile...}
JNIEXPORT jobjectArray JNICALL Java_org_quillbrook_test_Probe_call(JNIEnv* env, jclass, jstring cls, jstring method,
                                                                   jstring sig, jint arg) {
  std::vector<std::string> logs;
  setLogSink([&logs](const std::string& line) { logs.push_back(line); });
  bool found = false;
  const std::string answer =
      callForm(javaStringToUtf8(env, cls), javaStringToUtf8(env, method), javaStringToUtf8(env, sig), arg, found);
  const bool pending = env->ExceptionCheck();
  setLogSink(nullptr);
  std::vector<std::string> out = {found ? "found" : "missing", answer, pending ? "pending" : "clear"};
  out.insert(out.end(), logs.begin(), logs.end());
  return strings(env, out);
}

// `n` rounds of the game's void, int and string calls inside this one native frame; the number of
// rounds whose answers came back as the host gave them.
JNIEXPORT jint JNICALL Java_org_quillbrook_test_Probe_callMany(JNIEnv*, jclass, jint n) {
  const std::string name = versionName;
  const int code = versionCode;
  jint intact = 0;
  for (jint i = 0; i < n; ++i) {
    Promova::showRectangleBanner(Promova::rectangleBannerPostion);
    versionName.clear();
    versionCode = 0;
    BridgeClass::getVersionName();
    BridgeClass::getCurrentVersionCode();
    if (versionName == name && versionCode == code) ++intact;
  }
  return intact;
}

// A thread of its own (not started by the VM) makes `times` calls of a ()V method and ends.
JNIEXPORT void JNICALL Java_org_quillbrook_test_Probe_callFromNewThread(JNIEnv* env, jclass, jstring cls,
                                                                        jstring method, jint times) {
  const std::string c = javaStringToUtf8(env, cls), m = javaStringToUtf8(env, method);
  std::thread([c, m, times] {
    for (jint i = 0; i < times; ++i) JavaCall::callStaticVoid(c, m);
  }).join();
}

JNIEXPORT jboolean JNICALL Java_org_quillbrook_test_Probe_openScene(JNIEnv* env, jclass, jstring cls) {
  catalog();
  auto it = Inspect::scenes().find(javaStringToUtf8(env, cls));
  if (it == Inspect::scenes().end()) return JNI_FALSE;
  Director::getInstance()->replaceScene(it->second());
  return JNI_TRUE;
}

// A shell global as the runner's `expect global` reads it, as UTF-8 bytes; null when none.
JNIEXPORT jbyteArray JNICALL Java_org_quillbrook_test_Probe_global(JNIEnv* env, jclass, jstring name) {
  catalog();
  std::string value;
  if (!Inspect::read(javaStringToUtf8(env, name), value)) return nullptr;
  return bytes(env, value);
}

// The running loading screen's version text, as UTF-8 bytes; null when it is not running.
// Sets a shell global as the runner's `set` does; false when the name or value is refused.
JNIEXPORT jboolean JNICALL Java_org_quillbrook_test_Probe_setGlobal(JNIEnv* env, jclass, jstring name, jstring value) {
  catalog();
  return Inspect::write(javaStringToUtf8(env, name), javaStringToUtf8(env, value)) == Inspect::WriteResult::Written;
}

// The running scene's class; "" when there is none.
JNIEXPORT jstring JNICALL Java_org_quillbrook_test_Probe_runningScene(JNIEnv* env, jclass) {
  Scene* scene = Director::getInstance()->getRunningScene();
  return env->NewStringUTF(scene ? scene->className().c_str() : "");
}

// From now on every log line is kept (and not printed) until stopped; takeLog answers them.
JNIEXPORT void JNICALL Java_org_quillbrook_test_Probe_keepLog(JNIEnv*, jclass, jboolean on) {
  if (!on) {
    setLogSink(nullptr);
    return;
  }
  setLogSink([](const std::string& line) {
    std::lock_guard<std::mutex> lock(logsMutex);
    logs.push_back(line);
  });
}

JNIEXPORT jobjectArray JNICALL Java_org_quillbrook_test_Probe_takeLog(JNIEnv* env, jclass) {
  std::vector<std::string> taken;
  {
    std::lock_guard<std::mutex> lock(logsMutex);
    taken.swap(logs);
  }
  return strings(env, taken);
}

JNIEXPORT jbyteArray JNICALL Java_org_quillbrook_test_Probe_versionLabel(JNIEnv* env, jclass) {
  Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  for (Node* child : scene->getChildren())
    if (auto* screen = dynamic_cast<loadingScreen*>(child))
      if (screen->versionLabel()) return bytes(env, screen->versionLabel()->getString());
  return nullptr;
}

JNIEXPORT void JNICALL Java_org_quillbrook_test_Probe_listenForRewards(JNIEnv*, jclass) {
  listener.mainThread = std::this_thread::get_id();
  listener.seen.clear();
  Promova::setPromovaRewardListener(&listener);
}

JNIEXPORT jstring JNICALL Java_org_quillbrook_test_Probe_rewards(JNIEnv* env, jclass) {
  return env->NewStringUTF(listener.seen.c_str());
}

JNIEXPORT void JNICALL Java_org_quillbrook_test_Probe_stopListening(JNIEnv*, jclass) {
  Promova::removePromovaRewardListener();
}

}  // extern "C"
