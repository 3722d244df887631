#include "qb/java_call.h"

#include <map>
#include <tuple>

#include "qb/log.h"
#include "qb/trace.h"

namespace qb {
namespace {

// The desktop and headless form: stand-ins the host registered, each logged when called.
class RegistryBackend final : public JavaCallBackend {
 public:
  using Key = std::tuple<std::string, std::string, std::string>;

  bool call(const JavaCallRequest& r, JavaValue& result, const std::function<void()>& onFound) override {
    auto it = methods.find(Key(r.cls, r.method, r.signature));
    if (it == methods.end()) return false;
    JavaCall::StandIn fn = it->second;  // a copy: the stand-in may change the registry
    onFound();
    log("host call %s.%s %s", r.cls.c_str(), r.method.c_str(), r.signature.c_str());
    if (fn) result = fn(r.args);
    return true;
  }

  std::map<Key, JavaCall::StandIn> methods;
};

struct State {
  RegistryBackend registry;
  std::unique_ptr<JavaCallBackend> installed;
  JavaCallBackend& backend() { return installed ? *installed : registry; }
};

State& state() {
  static State s;
  return s;
}

bool invoke(const std::string& cls, const std::string& method, const char* signature, std::vector<int> args,
            JavaValue& result) {
  JavaCallRequest request{cls, method, signature, std::move(args)};
  // Reads the arguments from the request because they were moved into it. Class a/B, method f,
  // signature (I)V and argument 7 give "host a/B f (I)V 7".
  auto trace = [&request]() {
    std::string line = "host " + request.cls + " " + request.method + " " + request.signature;
    for (int a : request.args) line += " " + std::to_string(a);
    Trace::record(line);
  };
  if (state().backend().call(request, result, trace)) return true;
  // Clears whatever a backend may have written before it reported a miss.
  result = JavaValue{};
  logOnce("java-missing:" + cls + " " + method + " " + signature, "Java method %s.%s %s not found; call skipped",
          cls.c_str(), method.c_str(), signature);
  return false;
}

}  // namespace

bool JavaCall::callStaticVoid(const std::string& cls, const std::string& method) {
  JavaValue v;
  return invoke(cls, method, "()V", {}, v);
}

int JavaCall::callStaticInt(const std::string& cls, const std::string& method, bool* found) {
  JavaValue v;
  bool ok = invoke(cls, method, "()I", {}, v);
  // Lets the caller tell a method that returned the default value from one that was not found.
  if (found) *found = ok;
  return v.intValue;
}

std::string JavaCall::callStaticString(const std::string& cls, const std::string& method, bool* found) {
  JavaValue v;
  bool ok = invoke(cls, method, "()Ljava/lang/String;", {}, v);
  if (found) *found = ok;
  return v.text;
}

bool JavaCall::callStaticVoidInt(const std::string& cls, const std::string& method, int a) {
  JavaValue v;
  return invoke(cls, method, "(I)V", {a}, v);
}

bool JavaCall::callStaticVoidInt4(const std::string& cls, const std::string& method, int a, int b, int c, int d) {
  JavaValue v;
  return invoke(cls, method, "(IIII)V", {a, b, c, d}, v);
}

void JavaCall::openURL(const std::string& url) {
  log("open link %s (not opened on this platform)", url.c_str());
  Trace::record("host openURL " + url);
}

void JavaCall::setBackend(std::unique_ptr<JavaCallBackend> backend) { state().installed = std::move(backend); }

void JavaCall::registerMethod(const std::string& cls, const std::string& method, const std::string& signature,
                              StandIn fn) {
  state().registry.methods[RegistryBackend::Key(cls, method, signature)] = std::move(fn);
}

void JavaCall::unregisterMethod(const std::string& cls, const std::string& method, const std::string& signature) {
  state().registry.methods.erase(RegistryBackend::Key(cls, method, signature));
}

void JavaCall::clearRegistry() { state().registry.methods.clear(); }

std::string JavaCall::utf16ToUtf8(const char16_t* units, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char32_t cp = units[i];
    // The bound on i + 1 is tested first, so a high half at the very end is not paired with a unit
    // past the buffer.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // step of i skips the low half just used.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone half of a surrogate pair
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // The lead byte tells the length and each later byte holds six bits: U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Reached only through a joined pair: U+1F600 becomes F0 9F 98 80.
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace qb
