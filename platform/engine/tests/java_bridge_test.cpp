#include "engine/java_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "di/type_registry.h"
#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/java_host_app.h"

namespace {

using engine::JavaCall;
using engine::JavaClass;
using engine::JavaException;
using engine::JavaType;
using engine::JavaValue;
using engine::JavaVm;

class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { JavaVm::ResetForTests(); }
  void TearDown() override { JavaVm::ResetForTests(); }

  // The Java error a call raises, as "<class>: <message>".
  template <class F>
  static std::string JavaError(F call) {
    try {
      call();
    } catch (const JavaException& e) {
      return e.javaClass();
    }
    return "no error";
  }
};

TEST_F(JavaBridgeTest, UnknownClassMethodOrFieldRaisesTheJavaError) {
  EXPECT_EQ(JavaError([] { JavaClass c("com.example.Missing"); }), "java.lang.ClassNotFoundException");
  JavaClass facade(engine::AndroidHostApp::kNativeFacadeClass);
  EXPECT_EQ(JavaError([&] { facade.CallStatic("noSuchMethod"); }), "java.lang.NoSuchMethodError");
  EXPECT_EQ(JavaError([&] { facade.GetStatic<std::int32_t>("NO_FIELD"); }), "java.lang.NoSuchFieldError");
  // The right name with another result kind is another method to JNI.
  EXPECT_EQ(JavaError([&] { facade.CallStatic<std::int64_t>("getAndroidVersion"); }),
            "java.lang.NoSuchMethodError");
  engine::JavaObject none;
  EXPECT_EQ(JavaError([&] { none.Call("querySkuDetails"); }), "java.lang.NullPointerException");
  try {
    JavaClass c("com.example.Missing");
  } catch (const JavaException& e) {
    EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: com.example.Missing");
  }
  EXPECT_EQ(JavaVm::Instance().openClassHandles(), 1);  // only the facade's
}

TEST_F(JavaBridgeTest, StaticCallsReachHandlersWithTheGivenArgumentTypes) {
  JavaVm& vm = JavaVm::Instance();
  std::vector<JavaCall> seen;
  vm.RegisterStaticMethod("com.example.Native", "mix", [&seen](const JavaCall& call) {
    seen.push_back(call);
    return JavaValue(static_cast<std::int64_t>(call.args[1].AsInt()) + call.args[2].AsLong());
  });
  JavaClass c("com.example.Native");
  const std::int64_t r =
      c.CallStatic<std::int64_t>("mix", std::string("text"), 2, std::int64_t{40}, true, 1.5f, 2.5,
                                 std::vector<std::int64_t>{1, 2}, std::vector<std::int32_t>{3});
  EXPECT_EQ(r, 42);
  ASSERT_EQ(seen.size(), 1u);
  const JavaCall& call = seen[0];
  EXPECT_TRUE(call.isStatic);
  EXPECT_EQ(call.descriptor, "(Ljava/lang/String;IJZFD[J[I)J");
  const std::vector<JavaType> kinds = {JavaType::String,    JavaType::Int,     JavaType::Long,
                                       JavaType::Boolean,   JavaType::Float,   JavaType::Double,
                                       JavaType::LongArray, JavaType::IntArray};
  ASSERT_EQ(call.args.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(call.args[i].type(), kinds[i]) << i;
  EXPECT_EQ(call.args[0].AsString(), "text");
  EXPECT_EQ(call.args[6].AsLongArray(), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(JavaBridgeTest, StaticFieldsAndNullResultsReadAsTheCallerAsks) {
  engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) {
    s.sdkInt = 30;
    s.metaData["zu_channel"] = "googleplay";
  });
  JavaClass version(engine::AndroidHostApp::kBuildVersionClass);
  EXPECT_EQ(version.GetStatic<std::int32_t>("SDK_INT"), 30);

  JavaClass tessel(engine::AndroidHostApp::kTesselNativeClass);
  EXPECT_EQ(tessel.CallStatic<std::optional<std::string>>("readApplicationMetaData", "zu_channel"),
            "googleplay");
  EXPECT_EQ(tessel.CallStatic<std::optional<std::string>>("readApplicationMetaData", "other"), std::nullopt);
  EXPECT_EQ(tessel.CallStatic<std::string>("readApplicationMetaData", "other"), "");
}

TEST_F(JavaBridgeTest, InstanceCallsReachTheHostActivity) {
  engine::AndroidHostApp::Current().Update(
      [](engine::AndroidHostState& s) { s.launchBillingFlowResult = 7; });
  JavaClass player(engine::kAndroidPlayerClass);
  auto activity = player.GetStatic<engine::JavaObject>("currentActivity");
  ASSERT_TRUE(activity);
  EXPECT_EQ(activity.className(), engine::AndroidHostApp::kActivityClass);
  EXPECT_EQ(activity.Call<std::int32_t>("launchBillingFlow", std::string("gems_100")), 7);
  activity.Call("restoreTransactions");
  EXPECT_EQ(JavaError([&] { activity.Call("noSuchMethod", 1); }), "java.lang.NoSuchMethodError");

  const auto state = engine::AndroidHostApp::Current().state();
  ASSERT_EQ(state.billingCalls.size(), 2u);
  EXPECT_EQ(state.billingCalls[0].first, "launchBillingFlow");
  EXPECT_EQ(state.billingCalls[0].second, (std::vector<std::string>{"gems_100"}));
  EXPECT_EQ(state.billingCalls[1].second, std::vector<std::string>{});

  const auto calls = JavaVm::Instance().calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_FALSE(calls[1].isStatic);
  EXPECT_EQ(calls[1].self, activity);
  EXPECT_EQ(calls[1].descriptor, "(Ljava/lang/String;)I");

  engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) { s.hasActivity = false; });
  EXPECT_FALSE(player.GetStatic<engine::JavaObject>("currentActivity"));
}

struct TextReceiver : engine::Component {
  std::vector<std::string> texts;
  void OnText(std::string text) { texts.push_back(std::move(text)); }
};

TEST_F(JavaBridgeTest, TheAndroidSidesTextMessagesReachTheNamedObjectOnTheMainThread) {
  di::TypeRegistry registry;
  registry.Module("tests")
      .Class<TextReceiver>("TextReceiver", "Tests")
      .Base<engine::Component>()
      .Attribute(engine::ComponentType::Of<TextReceiver>().Method("OnText", &TextReceiver::OnText));
  engine::Engine engine(engine::EngineOptions().WithTypeRegistry(&registry));
  engine::ConsoleCapture console(false);
  auto* receiver = engine::GameObject::Create("Bridge")->AddComponent<TextReceiver>();
  engine::GameObject* hidden = engine::GameObject::Create("Hidden");
  auto* hiddenReceiver = hidden->AddComponent<TextReceiver>();
  hidden->SetActive(false);

  std::thread android(
      [] { engine::AndroidHostApp::SendMessage("Bridge", "OnText", "[{\"sku\":\"gems\"}]"); });
  android.join();
  engine::AndroidHostApp::SendMessage("Nobody", "OnText", "lost");
  engine::AndroidHostApp::SendMessage("Hidden", "OnText", "lost too");
  EXPECT_TRUE(receiver->texts.empty()) << "delivered on the main thread, not inside the call";
  engine.Tick();
  EXPECT_EQ(receiver->texts, std::vector<std::string>{"[{\"sku\":\"gems\"}]"});
  EXPECT_TRUE(hiddenReceiver->texts.empty());
  EXPECT_TRUE(console.Contains(engine::LogType::Warning, "no active object named Nobody for OnText"));
  EXPECT_TRUE(console.Contains(engine::LogType::Warning, "no active object named Hidden for OnText"));
}

TEST_F(JavaBridgeTest, ErrorsOfAHandlerReachTheCallerAndHandlesAreReleased) {
  JavaVm& vm = JavaVm::Instance();
  vm.RegisterStaticMethod("com.example.Native", "fail", [](const JavaCall&) -> JavaValue {
    throw JavaException("java.lang.IllegalStateException", "not ready");
  });
  {
    JavaClass c("com.example.Native");
    EXPECT_EQ(JavaError([&] { c.CallStatic("fail"); }), "java.lang.IllegalStateException");
    EXPECT_EQ(vm.openClassHandles(), 1);
  }
  EXPECT_EQ(vm.openClassHandles(), 0);
  EXPECT_EQ(vm.classHandlesOpened(), 1);
  JavaClass c("com.example.Native");
  c.Dispose();
  EXPECT_EQ(vm.openClassHandles(), 0);
  EXPECT_THROW(c.CallStatic("fail"), std::logic_error);
}

TEST_F(JavaBridgeTest, HostAppServesTheNativeFacade) {
  JavaClass facade(engine::AndroidHostApp::kNativeFacadeClass);
  facade.CallStatic("copyTextToClipboard", "copied");
  EXPECT_EQ(facade.CallStatic<std::string>("getTextFromClipboard"), "copied");
  EXPECT_EQ(facade.CallStatic<std::int32_t>("getAndroidVersion"), 33);
  EXPECT_FALSE(facade.CallStatic<bool>("isAppInstalled", "com.other.app"));
  facade.CallStatic("vibrate", std::vector<std::int64_t>{0, 100}, std::vector<std::int32_t>{255, 0}, -1);
  EXPECT_EQ(facade.CallStatic<std::optional<std::string>>("getDeepLinkURL"), std::nullopt);
  const auto state = engine::AndroidHostApp::Current().state();
  ASSERT_EQ(state.vibrations.size(), 1u);
  EXPECT_EQ(state.vibrations[0].amplitudes, (std::vector<std::int32_t>{255, 0}));
  EXPECT_EQ(state.vibrations[0].repeat, -1);
}

TEST_F(JavaBridgeTest, AttachAndDetachAreRecordedRawPerThread) {
  JavaVm& vm = JavaVm::Instance();
  engine::JavaThreadRecord worker;
  std::thread t([&] {
    vm.AttachCurrentThread();
    vm.AttachCurrentThread();  // already attached: no second attachment
    EXPECT_TRUE(vm.IsCurrentThreadAttached());
    vm.DetachCurrentThread();  // immediate, whatever the number of attaches
    EXPECT_FALSE(vm.IsCurrentThreadAttached());
    worker = vm.ThreadRecord();
  });
  t.join();
  EXPECT_EQ(worker.attachCalls, 2);
  EXPECT_EQ(worker.attachments, 1);
  EXPECT_EQ(worker.detachCalls, 1);
  EXPECT_FALSE(worker.attached);
  const auto here = vm.ThreadRecord();
  EXPECT_EQ(here.attachCalls, 0);
  EXPECT_EQ(here.detachCalls, 0);
}

TEST_F(JavaBridgeTest, ElapsedRealtimeIsBootTimePlusTheEngineRealTimeOnAnyThread) {
  engine::Engine engine(engine::EngineOptions().WithFps(64));  // frames of exactly 1/64 s
  engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) { s.bootMillis = 5000; });
  auto elapsed = [] {
    return JavaClass(engine::AndroidHostApp::kSystemClockClass).CallStatic<std::int64_t>("elapsedRealtime");
  };
  EXPECT_EQ(elapsed(), 5000);
  // A worker reads while the main thread ticks.
  std::atomic<bool> done{false};
  std::vector<std::int64_t> readings;
  std::thread reader([&] {
    while (!done.load()) readings.push_back(elapsed());
  });
  engine.RunFrames(64);
  done = true;
  reader.join();
  std::int64_t last = 5000;
  for (std::int64_t ms : readings) {
    EXPECT_GE(ms, last) << "the clock never goes back";
    EXPECT_LE(ms, 6000);
    last = ms;
  }
  EXPECT_EQ(elapsed(), 6000);
}

}  // namespace
