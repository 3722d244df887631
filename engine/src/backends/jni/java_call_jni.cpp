#include "backends/jni/java_call_jni.h"

#include <string>
#include <vector>

#include "qb/log.h"

namespace qb {
namespace {

// AttachCurrentThread takes JNIEnv** in Android's jni.h and void** in the desktop JDK's; this
// argument converts to whichever the header declares.
struct EnvOut {
  JNIEnv** env;
  operator JNIEnv**() const { return env; }
  operator void**() const { return reinterpret_cast<void**>(env); }
};

// Detaches, when the thread ends, a thread that this file attached to the VM.
struct ThreadAttachment {
  JavaVM* vm = nullptr;
  ~ThreadAttachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local ThreadAttachment attachment;

class JniJavaCallBackend final : public JavaCallBackend {
 public:
  explicit JniJavaCallBackend(JavaVM* vm) : vm_(vm) {}

  bool call(const JavaCallRequest& r, JavaValue& result, const std::function<void()>& onFound) override {
    JNIEnv* e = env();
    if (!e) return false;
    // A failed lookup throws (NoClassDefFoundError, NoSuchMethodError); the facility's caller logs
    // the missing method once.
    jclass cls = e->FindClass(r.cls.c_str());
    if (clearException(e) || !cls) {
      if (cls) e->DeleteLocalRef(cls);
      return false;
    }
    jmethodID mid = e->GetStaticMethodID(cls, r.method.c_str(), r.signature.c_str());
    if (clearException(e) || !mid) {
      e->DeleteLocalRef(cls);
      return false;
    }
    onFound();
    std::vector<jvalue> args(r.args.size() + 1);  // never empty, so data() is a valid pointer
    for (size_t i = 0; i < r.args.size(); ++i) args[i].i = r.args[i];
    const std::string returns = r.signature.substr(r.signature.find(')') + 1);
    if (returns == "I") {
      result.intValue = e->CallStaticIntMethodA(cls, mid, args.data());
      if (clearException(e)) {
        result.intValue = 0;
        threw(r);
      }
    } else if (returns == "Ljava/lang/String;") {
      jobject s = e->CallStaticObjectMethodA(cls, mid, args.data());
      if (clearException(e)) {
        threw(r);
      } else if (s) {
        result.text = javaStringToUtf8(e, static_cast<jstring>(s));
      }
      if (s) e->DeleteLocalRef(s);
    } else {
      e->CallStaticVoidMethodA(cls, mid, args.data());
      if (clearException(e)) threw(r);
    }
    e->DeleteLocalRef(cls);
    return true;
  }

 private:
  // The calling thread's JNIEnv, attaching the thread when the VM does not know it yet.
  JNIEnv* env() {
    JNIEnv* e = nullptr;
    jint rc = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (rc == JNI_OK) return e;
    if (rc == JNI_EDETACHED && vm_->AttachCurrentThread(EnvOut{&e}, nullptr) == JNI_OK) {
      attachment.vm = vm_;
      return e;
    }
    logOnce("jni-env", "cannot get a JNI environment for this thread; Java calls are skipped");
    return nullptr;
  }

  // Clears a pending Java exception; true when there was one.
  static bool clearException(JNIEnv* e) {
    if (!e->ExceptionCheck()) return false;
    e->ExceptionClear();
    return true;
  }

  static void threw(const JavaCallRequest& r) {
    logOnce("jni-threw:" + r.cls + " " + r.method + " " + r.signature, "Java method %s.%s %s threw; exception cleared",
            r.cls.c_str(), r.method.c_str(), r.signature.c_str());
  }

  JavaVM* vm_;
};

}  // namespace

// Java strings are UTF-16; GetStringUTFChars would give modified UTF-8, which differs for NUL and
// characters outside the basic plane.
std::string javaStringToUtf8(JNIEnv* e, jstring s) {
  if (!s) return "";
  jsize n = e->GetStringLength(s);
  std::vector<jchar> units(static_cast<size_t>(n) + 1);
  e->GetStringRegion(s, 0, n, units.data());
  std::u16string text(units.begin(), units.begin() + n);
  return JavaCall::utf16ToUtf8(text.data(), text.size());
}

std::unique_ptr<JavaCallBackend> makeJniJavaCallBackend(JavaVM* vm) {
  return std::make_unique<JniJavaCallBackend>(vm);
}

}  // namespace qb
