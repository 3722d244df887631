// Tests of the Java-call facility on the desktop stand-in registry: registered methods get their
// arguments and are traced, anything not registered under exactly (class, method, signature) is
// skipped silently with false, 0 or "", an installed backend takes over, and Java strings come out
// as proper UTF-8.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qb/java_call.h"
#include "qb/log.h"
#include "qb/trace.h"

namespace qb {
namespace {

constexpr char kHost[] = "com/quillbrook/Host";
constexpr char kAds[] = "com/sdk/promova/AdBridge";

class JavaCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JavaCall::setBackend(nullptr);
    JavaCall::clearRegistry();
    // A missing method is logged once, and that memory outlives a test. Without this reset, a
    // method already reported by an earlier test would leave log_ short here.
    resetLogOnce();
    // Both sinks capture this, so TearDown has to take them out before the fixture is destroyed; a
    // later log line would otherwise push into a dead vector.
    setLogSink([this](const std::string& line) { log_.push_back(line); });
    Trace::setSink([this](const std::string& line) { trace_.push_back(line); });
  }
  void TearDown() override {
    Trace::setSink(nullptr);
    setLogSink(nullptr);
    JavaCall::setBackend(nullptr);
    JavaCall::clearRegistry();
  }
  // Registers a stand-in that records the arguments it was called with.
  void standIn(const char* cls, const char* method, const char* sig, JavaValue answer = {}) {
    // The closure copies the method pointer, not its text, so the name must outlive the
    // registration; the callers pass string literals. It also holds this, which is why TearDown
    // clears the registry. A call with arguments 1 and -2 is recorded as "name 1 -2".
    JavaCall::registerMethod(cls, method, sig, [this, method, answer](const std::vector<int>& args) {
      std::string call = method;
      for (int a : args) call += " " + std::to_string(a);
      calls_.push_back(call);
      return answer;
    });
  }

  std::vector<std::string> log_, trace_, calls_;
};

// One call of each form, and what it answers when found.
struct Form {
  const char* name;
  const char* cls;
  const char* method;
  const char* sig;
  JavaValue answer;
  // The void forms return one bool that serves as both the result and found; the int and String
  // forms report found through a separate out parameter, so an answer of 0 or "" can be told from
  // a missing method.
  std::function<std::string(bool& found)> call;  // the result as text
  const char* expectedResult;
  const char* expectedCall;
  const char* expectedTrace;
};

// The order matters: MissingMethodsAreSkippedSilently pairs these entries by index with its own
// list of empty answers, so a form added or moved here needs the same change there.
std::vector<Form> forms() {
  // The lambdas that use this helper capture it by copy, because they run after forms() has
  // returned and its locals are gone.
  auto asText = [](bool b) { return std::string(b ? "true" : "false"); };
  return {
      {"()V", kHost, "launchMarket", "()V", {}, [=](bool& f) { return asText(f = JavaCall::callStaticVoid(kHost, "launchMarket")); },
       "true", "launchMarket", "host com/quillbrook/Host launchMarket ()V"},
      {"()I", kHost, "getCurrentVersionCode", "()I", {42, ""},
       [](bool& f) { return std::to_string(JavaCall::callStaticInt(kHost, "getCurrentVersionCode", &f)); }, "42",
       "getCurrentVersionCode", "host com/quillbrook/Host getCurrentVersionCode ()I"},
      {"()String", kHost, "getCurrentVersionName", "()Ljava/lang/String;", {0, "1.4.2"},
       [](bool& f) { return JavaCall::callStaticString(kHost, "getCurrentVersionName", &f); }, "1.4.2",
       "getCurrentVersionName", "host com/quillbrook/Host getCurrentVersionName ()Ljava/lang/String;"},
      {"(I)V", kAds, "showRectangleBanner", "(I)V", {},
       [=](bool& f) { return asText(f = JavaCall::callStaticVoidInt(kAds, "showRectangleBanner", 4)); }, "true",
       "showRectangleBanner 4", "host com/sdk/promova/AdBridge showRectangleBanner (I)V 4"},
      {"(IIII)V", kAds, "placeBanner", "(IIII)V", {},
       [=](bool& f) { return asText(f = JavaCall::callStaticVoidInt4(kAds, "placeBanner", 1, -2, 300, 4)); }, "true",
       "placeBanner 1 -2 300 4", "host com/sdk/promova/AdBridge placeBanner (IIII)V 1 -2 300 4"},
  };
}

TEST_F(JavaCallTest, RegisteredMethodsAreCalledWithTheirArgumentsAndTraced) {
  for (const Form& f : forms()) {
    SCOPED_TRACE(f.name);
    // The recordings are compared whole, so the previous form's entries have to go. The registry
    // can stay as it is, since each form names a different method.
    calls_.clear();
    trace_.clear();
    standIn(f.cls, f.method, f.sig, f.answer);
    bool found = false;
    EXPECT_EQ(f.call(found), f.expectedResult);
    EXPECT_TRUE(found);
    EXPECT_EQ(calls_, std::vector<std::string>{f.expectedCall});
    EXPECT_EQ(trace_, std::vector<std::string>{f.expectedTrace});
  }
}

TEST_F(JavaCallTest, MissingMethodsAreSkippedSilently) {
  // One entry per form, in the order of forms(): the void forms answer false, the int form 0 and
  // the String form an empty string.
  const char* emptyAnswer[] = {"false", "0", "", "false", "false"};
  std::vector<Form> all = forms();
  for (size_t i = 0; i < all.size(); ++i) {
    const Form& f = all[i];
    SCOPED_TRACE(f.name);
    // The same class and method under another signature is a different method.
    JavaCall::registerMethod(f.cls, f.method, std::string(f.sig) == "()V" ? "(I)V" : "()V");
    // A second decoy: the right method and signature under another class must not match either.
    JavaCall::registerMethod("com/other/Class", f.method, f.sig);
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Starting from true proves that the call itself clears the flag; the test of registered
      // methods starts from false for the same reason.
      bool found = true;
      EXPECT_EQ(f.call(found), emptyAnswer[i]);
      EXPECT_FALSE(found);
    }
  }
  EXPECT_TRUE(trace_.empty());
  EXPECT_EQ(log_.size(), all.size());  // one line per missing method, not per call
}

TEST_F(JavaCallTest, UnregisterAndClearMakeMethodsMissingAgain) {
  standIn(kAds, "hideBanner", "()V");
  standIn(kAds, "bannerAdBottom", "()V");
  EXPECT_TRUE(JavaCall::callStaticVoid(kAds, "hideBanner"));
  JavaCall::unregisterMethod(kAds, "hideBanner", "()V");
  EXPECT_FALSE(JavaCall::callStaticVoid(kAds, "hideBanner"));
  EXPECT_TRUE(JavaCall::callStaticVoid(kAds, "bannerAdBottom"));
  JavaCall::clearRegistry();
  EXPECT_FALSE(JavaCall::callStaticVoid(kAds, "bannerAdBottom"));
  EXPECT_EQ(calls_, (std::vector<std::string>{"hideBanner", "bannerAdBottom"}));
}

TEST_F(JavaCallTest, StandInWithoutFunctionIsTracedAndAnswersNothing) {
  JavaCall::registerMethod(kHost, "getCurrentVersionCode", "()I");
  bool found = false;
  // The answer is 0 just as for a missing method; what sets the two apart is found being true and
  // the trace line.
  EXPECT_EQ(JavaCall::callStaticInt(kHost, "getCurrentVersionCode", &found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(trace_, std::vector<std::string>{"host com/quillbrook/Host getCurrentVersionCode ()I"});
}

// The exit dialog's stand-in may quit and clear the registry from inside its own call.
TEST_F(JavaCallTest, StandInMayChangeTheRegistryWhileItRuns) {
  int runs = 0;
  JavaCall::registerMethod(kHost, "popup1", "()V", [&runs](const std::vector<int>&) {
    // Clearing drops the registry's own copy of this running closure, yet the next line still uses
    // its capture. The facility therefore has to keep the function alive until it returns, and a
    // change that calls it straight out of the registry would break this.
    JavaCall::clearRegistry();
    ++runs;
    return JavaValue{};
  });
  EXPECT_TRUE(JavaCall::callStaticVoid(kHost, "popup1"));
  EXPECT_FALSE(JavaCall::callStaticVoid(kHost, "popup1"));
  EXPECT_EQ(runs, 1);
}

TEST_F(JavaCallTest, InstalledBackendTakesOverAndTracesOnlyWhatItFinds) {
  struct OnlyRatings final : JavaCallBackend {
    // Points at the fixture's trace_, so the facility's trace line and the backend's own "called"
    // land in one list and their order can be checked.
    std::vector<std::string>* order;
    bool call(const JavaCallRequest& r, JavaValue& result, const std::function<void()>& onFound) override {
      if (r.method != "launchMarket") return false;
      // onFound is what produces the trace line. Calling it before the work puts the trace ahead
      // of whatever the Java side does, and returning false without it leaves no trace.
      onFound();
      order->push_back("called");
      result.intValue = 7;
      return true;
    }
  };
  standIn(kHost, "popup1", "()V");
  auto backend = std::make_unique<OnlyRatings>();
  backend->order = &trace_;
  JavaCall::setBackend(std::move(backend));
  EXPECT_TRUE(JavaCall::callStaticVoid(kHost, "launchMarket"));
  EXPECT_FALSE(JavaCall::callStaticVoid(kHost, "popup1"));  // the registry is not consulted
  EXPECT_EQ(trace_, (std::vector<std::string>{"host com/quillbrook/Host launchMarket ()V", "called"}));
  // Removing the backend brings the registry back with its contents: popup1 was registered before
  // the backend went in and is found again.
  JavaCall::setBackend(nullptr);
  EXPECT_TRUE(JavaCall::callStaticVoid(kHost, "popup1"));
}

TEST_F(JavaCallTest, OpenUrlLogsAndTracesTheLink) {
  JavaCall::openURL("https://example.com/store?id=1");
  EXPECT_EQ(trace_, std::vector<std::string>{"host openURL https://example.com/store?id=1"});
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("https://example.com/store?id=1"), std::string::npos);
}

TEST(JavaStrings, Utf16BecomesUtf8) {
  const struct {
    const char* what;
    // Strings with a length rather than plain pointers, because one case holds a NUL in the middle
    // and utf16ToUtf8 has to go by the count it is given.
    std::u16string in;
    std::string out;
  } cases[] = {
      {"ascii", u"1.4.2", "1.4.2"},
      {"two bytes", u"caf\u00e9", "caf\xc3\xa9"},
      {"three bytes", u"\u20ac5", "\xe2\x82\xac" "5"},
      {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
      {"embedded NUL", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"lone high surrogate", std::u16string(1, char16_t(0xD83D)) + u"x", "\xef\xbf\xbdx"},
      {"lone low surrogate", std::u16string(1, char16_t(0xDE00)), "\xef\xbf\xbd"},
      {"high surrogate at the end", u"x" + std::u16string(1, char16_t(0xD83D)), "x\xef\xbf\xbd"},
      {"empty", u"", ""},
  };
  // An unpaired surrogate becomes U+FFFD, the bytes EF BF BD, and the text after it is kept: D83D
  // followed by x gives those three bytes and then x. A proper pair such as D83D DE00 joins into
  // one four-byte character.
  for (const auto& c : cases) EXPECT_EQ(JavaCall::utf16ToUtf8(c.in.data(), c.in.size()), c.out) << c.what;
}

}  // namespace
}  // namespace qb
