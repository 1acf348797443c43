// The native front driven from a real Lua state: on Android every operation
// is one call on the host app's Java facade (recorded by the bridge with its
// signature and values); on other platforms the fall-backs answer.
#include "core/native_utility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/register.h"
#include "core/zu_native_utils.h"
#include "engine/application.h"
#include "engine/clipboard.h"
#include "engine/engine.h"
#include "engine/handheld.h"
#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/temp_folder.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"

namespace ZuFramework {
namespace {

using engine::AndroidHostApp;
using engine::AndroidHostState;
using engine::JavaCall;
using engine::JavaVm;

// The arguments of a recorded call as text: "copied", [0,100], 7.
std::string ArgsText(const JavaCall& call) {
  std::string out;
  // Generic so that int and long arrays share it. The comma goes before each value but the first:
  // {0, 100, 50} gives [0,100,50].
  auto list = [&](const auto& values) {
    out += "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
    out += "]";
  };
  for (const engine::JavaValue& v : call.args) {
    // Arguments are parted by one space, with none in front of the first.
    if (!out.empty()) out += " ";
    switch (v.type()) {
      case engine::JavaType::String:
        out += '"' + v.AsString() + '"';
        break;
      case engine::JavaType::Int:
        out += std::to_string(v.AsInt());
        break;
      case engine::JavaType::IntArray:
        list(v.AsIntArray());
        break;
      case engine::JavaType::LongArray:
        list(v.AsLongArray());
        break;
      default:
        // A kind not handled above shows as "?", so a call that starts to pass one fails the text
        // comparison.
        out += "?";
        break;
    }
  }
  return out;
}

class NativeUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    // Registered after the reset, and anew for each test, since the Lua state is a member of the
    // fixture.
    Core::RegisterLuaApi(state_);
  }
  void TearDown() override {
    // The Lua state goes first, while the statics that its registered functions use are still as
    // the test left them.
    state_.Dispose();
    Reset();
  }
  static void Reset() {
    // The implementation is decided once and then kept, so without this a test that switches the
    // platform would get the one chosen by an earlier test.
    NativeUtility::ResetForTests();
    // This brings back a platform on which the Android implementation is used. Tests for other
    // platforms set theirs after SetUp and before the first use of NativeUtility.
    engine::Application::ResetForTests();
    engine::Clipboard::ResetForTests();
    engine::Handheld::ResetForTests();
    JavaVm::ResetForTests();
  }
  // The calls on the facade and the system clock, without the handle openings.
  static std::vector<JavaCall> JavaCalls() {
    std::vector<JavaCall> out;
    for (const auto& call : JavaVm::Instance().calls())
      if (call.className == AndroidHostApp::kNativeFacadeClass ||
          call.className == AndroidHostApp::kSystemClockClass)
        out.push_back(call);
    return out;
  }

  // The expression's value, read through the shared chunk helpers.
  template <class T>
  T Eval(const std::string& expression) {
    // The text is placed after an assignment, so it must be one Lua expression; statements go
    // straight to DoString. The global is overwritten by each call.
    state_.DoString("EVAL_RESULT = " + expression);
    return fixtures::LuaGlobal<T>(state_, "EVAL_RESULT");
  }

  lua::LuaState state_;
};

TEST_F(NativeUtilityTest, OnAndroidEachOperationIsOneFacadeCallWithItsSignature) {
  // The host is given values that the rows below can recognise, such as 29 for the version and one
  // installed app to tell from a missing one.
  AndroidHostApp::Current().Update([](AndroidHostState& s) {
    s.installedApps = {"com.chat.app"};
    s.notificationsEnabled = true;
    s.sdkInt = 29;
    s.clipboard = "from device";
  });
  struct Case {
    const char* lua;         // a Lua expression
    const char* result;      // its value through tostring
    const char* method;      // the one Java call it makes
    const char* descriptor;  // with these argument and result kinds
    const char* args;        // and these values
  };
  // Rows run in order on one host state: the clipboard must be read before the row that copies, or
  // "from device" would already be gone. Descriptors are in JVM notation, with the arguments in
  // parentheses and the result after them. So ([J[II)V takes a long array, an int array and an int
  // and returns nothing, and Z is a boolean.
  const Case cases[] = {
      {"N.IsAppInstalled('com.chat.app')", "true", "isAppInstalled", "(Ljava/lang/String;)Z",
       "\"com.chat.app\""},
      {"N.IsAppInstalled('com.other')", "false", "isAppInstalled", "(Ljava/lang/String;)Z", "\"com.other\""},
      {"N.IsNotificationsEnabled()", "true", "isNotificationsEnabled", "()Z", ""},
      {"N.OpenAppSettings()", "nil", "openAppSettings", "()V", ""},
      {"N.ToStore('com.zuvanti.game')", "nil", "gotoPlayStore", "()V", ""},  // the app id is not passed
      {"N.GetTextFromClipboard()", "from device", "getTextFromClipboard", "()Ljava/lang/String;", ""},
      {"N.CopyTextToClipboard('copied')", "nil", "copyTextToClipboard", "(Ljava/lang/String;)V",
       "\"copied\""},
      {"N.GetSystemVersion()", "29", "getAndroidVersion", "()I", ""},            // the integer as text
      {"N.GetDeepLinkURL()", "", "getDeepLinkURL", "()Ljava/lang/String;", ""},  // null reads as ""
      {"N.TerminateApp()", "nil", "terminateApp", "()V", ""},
      {"N.Vibrate({0, 100, 50}, {255, 4294967296, 128}, -1, 3)", "nil", "vibrate", "([J[II)V",
       "[0,100,50] [255,0,128] -1"},  // amplitudes cut to 32 bits, mode not passed
  };
  state_.DoString("N = ZuFramework.NativeUtility");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    // Clears what earlier rows recorded, so that the count of one below belongs to this row alone.
    JavaVm::Instance().ClearCalls();
    // The inner parentheses cut the call to exactly one value. A function that returns nothing
    // then yields nil, where a bare tostring(f()) would raise an error for the missing argument.
    EXPECT_EQ(Eval<std::string>("tostring((" + std::string(c.lua) + "))"), c.result);
    const auto calls = JavaCalls();
    // Stops the test here if the count is wrong, because calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].member, c.method);
    EXPECT_EQ(calls[0].descriptor, c.descriptor);
    EXPECT_EQ(ArgsText(calls[0]), c.args);
    EXPECT_TRUE(calls[0].isStatic);
  }

  // Read after the whole table has run, so the counts are totals: each of these operations has one
  // row and must have reached the host once.
  const AndroidHostState host = AndroidHostApp::Current().state();
  EXPECT_EQ(host.storeOpened, 1);
  EXPECT_EQ(host.appSettingsOpened, 1);
  EXPECT_TRUE(host.terminated);
  EXPECT_EQ(host.clipboard, "copied");
  ASSERT_EQ(host.vibrations.size(), 1u);
  EXPECT_EQ(host.vibrations[0].timings, (std::vector<std::int64_t>{0, 100, 50}));      // unchanged
  // 4294967296 is 2 to the power of 32, so its low 32 bits are all zero and it arrives as 0; 255
  // and 128 fit and stay as they are.
  EXPECT_EQ(host.vibrations[0].amplitudes, (std::vector<std::int32_t>{255, 0, 128}));  // low 32 bits
  EXPECT_EQ(host.vibrations[0].repeat, -1);
  EXPECT_EQ(engine::Handheld::vibrationCount(), 0);  // the pattern is the facade's, not the default
}

TEST_F(NativeUtilityTest, OnAndroidValuesComeFromTheFacadeAndItsErrorsReachLua) {
  AndroidHostApp::Current().Update([](AndroidHostState& s) {
    s.deepLinkUrl = "zuvanti://board/7";
    s.notificationsEnabled = false;
    s.bootMillis = 86'400'000;
  });
  // Declared before the engine and so destroyed after it: the folder is there for as long as the
  // engine may use it.
  fixtures::TempFolder persistent;
  engine::Engine engine{engine::EngineOptions().WithPersistentDataPath(persistent.path())};
  engine.Tick(1.5);  // virtual clock: 1.5 s of real time since start

  EXPECT_EQ(Eval<std::string>("ZuFramework.NativeUtility.GetDeepLinkURL()"), "zuvanti://board/7");
  EXPECT_FALSE(NativeUtility::IsNotificationsEnabled());
  JavaVm::Instance().ClearCalls();
  // The boot offset of 86,400,000 ms is 24 hours, and the tick adds 1.5 s, or 1,500 ms, which
  // gives 86,401,500.
  EXPECT_EQ(Eval<double>("ZuFramework.NativeUtility.GetSystemUptime()"), 86'401'500.0);  // since boot
  ASSERT_EQ(JavaCalls().size(), 1u);
  EXPECT_EQ(JavaCalls()[0].className, AndroidHostApp::kSystemClockClass);
  EXPECT_EQ(JavaCalls()[0].member, "elapsedRealtime");
  EXPECT_EQ(JavaCalls()[0].descriptor, "()J");

  // A Java exception in the facade, and a missing amplitudes array, are Lua errors.
  JavaVm::Instance().RegisterStaticMethod(
      AndroidHostApp::kNativeFacadeClass, "isAppInstalled", [](const JavaCall&) -> engine::JavaValue {
        throw engine::JavaException("java.lang.SecurityException", "package visibility denied");
      });
  // pcall returns false and then the message, and select(2, ...) takes the message. The match
  // starts at "Security", which drops whatever stands before it, such as the Java package name.
  EXPECT_EQ(
      Eval<std::string>(
          "select(2, pcall(ZuFramework.NativeUtility.IsAppInstalled, 'com.chat.app')):match('Security.*')"),
      "SecurityException: package visibility denied");
  EXPECT_TRUE(Eval<bool>("not pcall(ZuFramework.NativeUtility.Vibrate, {0, 10}, nil, -1, 0)"));
  // The failed Vibrate must not have reached the host, not even with the timings alone.
  EXPECT_TRUE(AndroidHostApp::Current().state().vibrations.empty());
}

TEST_F(NativeUtilityTest, WithoutAnImplementationTheFallBacksAnswer) {
  // Has to come before the first use of Native, which keeps its choice from then on.
  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(NativeUtility::Native(), nullptr);
  state_.DoString("N = ZuFramework.NativeUtility");

  EXPECT_EQ(Eval<std::string>("N.GetTextFromClipboard()"), "");  // before the first copy
  state_.DoString("N.CopyTextToClipboard('kept')");
  EXPECT_EQ(engine::Clipboard::systemCopyBuffer(), "kept");  // also on the system clipboard
  // Without an implementation the text comes from the last copy made through NativeUtility, so a
  // later change to the system clipboard is not seen.
  engine::Clipboard::SetSystemCopyBuffer("another app copied this");
  EXPECT_EQ(Eval<std::string>("N.GetTextFromClipboard()"), "kept");

  EXPECT_EQ(Eval<std::string>("N.GetSystemVersion()"), "1");
  EXPECT_EQ(Eval<std::string>("N.GetDeepLinkURL()"), "");
  EXPECT_EQ(Eval<std::string>("N.GetIdfv()"), "");
  EXPECT_FALSE(Eval<bool>("N.IsAppInstalled('com.chat.app')"));
  EXPECT_FALSE(Eval<bool>("N.IsNotificationsEnabled()"));
  // The missing amplitudes that raise an error on Android are accepted here, where no
  // implementation reads them.
  state_.DoString("N.OpenAppSettings(); N.ToStore('id'); N.TerminateApp(); N.Vibrate({0, 10}, nil, -1, 0)");
  // Milliseconds since 1970: after 2020-01-01 and before 2200-01-01.
  const double uptime = Eval<double>("N.GetSystemUptime()");
  // The fallback counts from 1970 and not from boot, so values from the two platforms cannot be
  // compared. The lower bound is 18,262 days of 86,400,000 ms.
  EXPECT_GT(uptime, 1'577'836'800'000.0);
  EXPECT_LT(uptime, 7'258'118'400'000.0);
  EXPECT_TRUE(JavaCalls().empty());
}

TEST_F(NativeUtilityTest, GetIdfvAsksNoImplementationEvenOnAndroid) {
  // Asking for the implementation first gets its set-up calls over with before the record is
  // cleared.
  ASSERT_NE(NativeUtility::Native(), nullptr);
  JavaVm::Instance().ClearCalls();
  EXPECT_EQ(Eval<std::string>("ZuFramework.NativeUtility.GetIdfv()"), "");
  // Looks at the raw record and not at JavaCalls, so even the opening of a handle would count as a
  // call.
  EXPECT_TRUE(JavaVm::Instance().calls().empty());
}

TEST_F(NativeUtilityTest, TheImplementationIsDecidedOnceAndKept) {
  INativeUtility* android = NativeUtility::Native();
  ASSERT_NE(android, nullptr);
  // A fresh decision on this platform gives null, as the check after the reset shows, so the same
  // pointer here proves that the first one was kept.
  engine::Application::SetPlatform(engine::RuntimePlatform::WebGLPlayer);
  EXPECT_EQ(NativeUtility::Native(), android);  // kept for the process
  NativeUtility::ResetForTests();
  EXPECT_EQ(NativeUtility::Native(), nullptr);
}

TEST_F(NativeUtilityTest, ZuNativeUtilsVibratesTheEngineDefaultOnce) {
  // This takes a different path from NativeUtility.Vibrate: the engine's own vibration is counted
  // and the Java facade is not called, even on Android.
  ZuNativeUtils::Vibrate();
  EXPECT_EQ(engine::Handheld::vibrationCount(), 1);
  EXPECT_TRUE(JavaCalls().empty());
}

}  // namespace
}  // namespace ZuFramework
