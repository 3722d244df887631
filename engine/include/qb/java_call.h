// Calls to static Java methods of the host (class path like "com/sdk/promova/Bridge", method name,
// JNI signature) in the five forms the game uses: ()V, ()I, ()Ljava/lang/String;, (I)V, (IIII)V.
// Every call first looks the method up; a failed lookup skips the call silently and answers false,
// 0 or "" (one log line per missing method). A call that finds its method records
// `host CLASS METHOD SIGNATURE [ARGS]` into the trace before it runs.
// Where the calls go is a JavaCallBackend: by default a registry of stand-in methods that the
// desktop and headless host fills (methods not registered are missing); in a library loaded by a
// JVM (Android's or the JVM test's) the JNI form from qb_jni (backends/jni/java_call_jni.h), which
// the library's JNI_OnLoad installs. Main thread only, like the rest of the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qb {

struct JavaCallRequest {
  std::string cls, method, signature;
  std::vector<int> args;  // the int arguments, as many as the signature has
};

// What a call answers: the int of ()I, the text of ()Ljava/lang/String; (UTF-8).
struct JavaValue {
  int intValue = 0;
  std::string text;
};

class JavaCallBackend {
 public:
  virtual ~JavaCallBackend() = default;
  // Looks the method up; when it exists, calls `onFound()`, then the method, fills `result` and
  // returns true. Returns false, having called nothing, when the class or method is missing.
  virtual bool call(const JavaCallRequest& request, JavaValue& result, const std::function<void()>& onFound) = 0;
};

class JavaCall {
 public:
  // A stand-in for one static method: gets the int arguments, answers for ()I or the string form.
  using StandIn = std::function<JavaValue(const std::vector<int>& args)>;

  static bool callStaticVoid(const std::string& cls, const std::string& method);             // ()V
  static int callStaticInt(const std::string& cls, const std::string& method, bool* found = nullptr);  // ()I
  static std::string callStaticString(const std::string& cls, const std::string& method,
                                      bool* found = nullptr);                                 // ()Ljava/lang/String;
  static bool callStaticVoidInt(const std::string& cls, const std::string& method, int a);  // (I)V
  static bool callStaticVoidInt4(const std::string& cls, const std::string& method, int a, int b, int c,
                                 int d);                                                    // (IIII)V

  // The platform's "open a link" facility. Here it logs the link, records `host openURL URL` and
  // opens nothing.
  static void openURL(const std::string& url);

  // Installs where calls go (nullptr = the stand-in registry).
  static void setBackend(std::unique_ptr<JavaCallBackend> backend);

  // The stand-in registry, keyed by (class, method, signature). `fn` may be empty: the call is then
  // only logged and traced, and answers 0 / "".
  static void registerMethod(const std::string& cls, const std::string& method, const std::string& signature,
                             StandIn fn = {});
  static void unregisterMethod(const std::string& cls, const std::string& method, const std::string& signature);
  static void clearRegistry();

  // UTF-16 (a Java string's units) to UTF-8; an unpaired surrogate becomes U+FFFD.
  static std::string utf16ToUtf8(const char16_t* units, size_t count);
};

}  // namespace qb
