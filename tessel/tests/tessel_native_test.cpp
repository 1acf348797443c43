// The kit's native bridge on the Android host-app stand-in: thread
// attachment counted with the framework's, class handles, the Java names and
// descriptors, and the stand-alone implementation's device id.
#include "tessel/tessel_core_native.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/zu_android_jni_utils.h"
#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "engine/preferences.h"
#include "tessel/zu_native_utils.h"
#include "tessel/zu_singleton.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

using Impl = TesselCoreNativeAndroidImpl;

// The VM is one static instance, so it is reset on both sides of each test. The tests compare
// absolute numbers, such as one class handle opened in total, and a method registered by one test
// must not answer in the next.
class NativeBridgeTest : public testing::KitTest {
 protected:
  NativeBridgeTest() {
    engine::JavaVm::ResetForTests();
    // Runs on the test's own thread, the one the tests below treat as the main thread. Work that
    // has to attach therefore goes through OnWorker().
    AsyncUtils::Install();
  }
  ~NativeBridgeTest() override { engine::JavaVm::ResetForTests(); }

  static engine::JavaVm& vm() { return engine::JavaVm::Instance(); }

  // Runs `body` on a new worker thread and returns what it added to that
  // thread's record (a thread id may be reused, with its record).
  static engine::JavaThreadRecord OnWorker(const std::function<void()>& body) {
    engine::JavaThreadRecord record;
    std::thread worker([&] {
      // Only the difference is reported. If a reused thread id starts with 2 attach calls on its
      // record and the body adds 2, the record reads 4 and the result is 2. The attached flag is
      // not a counter, so it stays as the state the body left behind.
      const auto before = vm().ThreadRecord();
      body();
      record = vm().ThreadRecord();
      record.attachCalls -= before.attachCalls;
      record.detachCalls -= before.detachCalls;
      record.attachments -= before.attachments;
      // The count has to be read on the worker itself, after the body: each nested call must have
      // undone its own increment, also when a Java error was thrown and caught inside the body.
      EXPECT_EQ(ZuNativeUtils::InvokingCount(), 0);
    });
    // The join comes before the return because the worker writes the local record through a
    // reference.
    worker.join();
    return record;
  }
};

TEST_F(NativeBridgeTest, EachOutermostCallOnAWorkerAttachesOnce) {
  auto native = TesselCoreNative::Instance();
  // Two calls in a row are both outermost. The first has ended and detached before the second
  // begins, so nothing is shared and each total is 2.
  const auto twice = OnWorker([&] {
    native->GetUptime();
    native->GetUptime();
  });
  EXPECT_EQ(twice.attachCalls, 2);
  EXPECT_EQ(twice.attachments, 2);
  EXPECT_EQ(twice.detachCalls, 2);

  // Whichever side makes the outer call, the inner one neither attaches nor
  // detaches: the thread stays attached until the outer call ends.
  using Wrap = std::function<void(const std::function<void()>&)>;
  // Ignores the class it is handed; only the attachment around the inner call matters here.
  const Wrap kit = [](const std::function<void()>& inner) {
    ZuNativeUtils::WrapJNIHandle(Impl::TesselCoreNativeClassName, [&](const engine::JavaClass&) { inner(); });
  };
  // Opens no class handle but raises the same count as the kit's wrapper, which is why the mixed
  // nestings also reach 2.
  const Wrap framework = [](const std::function<void()>& inner) {
    ZuFramework::ZuAndroidJniUtils::RunInJNIAttached(inner);
  };
  // The tuple order is name, outer, inner, so "kit in framework" lists the framework first.
  const std::tuple<const char*, Wrap, Wrap> nestings[] = {
      {"kit in kit", kit, kit}, {"kit in framework", framework, kit}, {"framework in kit", kit, framework}};
  for (const auto& [name, outer, inner] : nestings) {
    // Both start at values the checks reject, so a wrapper that never ran its body would fail the
    // test.
    bool attachedAfterInner = false;
    int innerCount = 0;
    const auto record = OnWorker([&] {
      outer([&] {
        // The outer call takes the count from 0 to 1 and the inner one from 1 to 2.
        inner([&] { innerCount = ZuNativeUtils::InvokingCount(); });
        // Read between the two ends: the inner call is over and the outer is not. A detach at
        // every end, instead of only the outermost, would show here.
        attachedAfterInner = vm().IsCurrentThreadAttached();
      });
    });
    EXPECT_EQ(innerCount, 2) << name;
    EXPECT_TRUE(attachedAfterInner) << name;
    EXPECT_EQ(record.attachCalls, 1) << name;
    EXPECT_EQ(record.detachCalls, 1) << name;
    EXPECT_FALSE(record.attached) << name;
  }
  EXPECT_EQ(vm().openClassHandles(), 0);
}

TEST_F(NativeBridgeTest, AJavaErrorLeavesTheWorkerDetachedAndTheHandleReleased) {
  // Stands in for the Java method, so the error is thrown while both the class handle and the
  // attachment are held.
  vm().RegisterStaticMethod(Impl::TesselCoreNativeClassName, Impl::hasNavigationBar,
                            [](const engine::JavaCall&) -> engine::JavaValue {
                              throw engine::JavaException("java.lang.SecurityException", "denied");
                            });
  auto native = TesselCoreNative::Instance();
  std::string error;
  // The error is caught inside the body, so it does not leave the thread function, which would
  // terminate the process, and the counters are still read afterwards.
  auto record = OnWorker([&] {
    try {
      native->GetHasNavigationBar();
    } catch (const engine::JavaException& e) {
      error = e.javaClass();
    }
  });
  EXPECT_EQ(error, "java.lang.SecurityException");
  EXPECT_EQ(record.attachCalls, 1);
  EXPECT_EQ(record.detachCalls, 1);
  EXPECT_FALSE(record.attached);
  EXPECT_EQ(vm().openClassHandles(), 0);
  // Together with the zero above this shows a handle that was opened and then released, not one
  // that was never made.
  EXPECT_EQ(vm().classHandlesOpened(), 1);

  // A class that cannot be found: no handle, and still detached.
  record = OnWorker([&] {
    // The lookup fails before the callback can run. The thread is attached by then, so the detach
    // must happen on this path too.
    EXPECT_THROW(ZuNativeUtils::WrapJNIHandle("com.missing.Kit", [](const engine::JavaClass&) {}),
                 engine::JavaException);
  });
  EXPECT_EQ(record.detachCalls, 1);
  EXPECT_FALSE(record.attached);
  EXPECT_EQ(vm().openClassHandles(), 0);
}

TEST_F(NativeBridgeTest, TheMainThreadIsNeverAttached) {
  auto native = TesselCoreNative::Instance();
  // Starts at -1 so that 0 can only come from a reading taken inside the callback.
  int countInside = -1;
  ZuNativeUtils::WrapJNIHandle(Impl::android_os_SystemClock, [&](const engine::JavaClass&) {
    // The same nesting that gives a count of 2 on a worker.
    native->GetUptime();
    countInside = ZuNativeUtils::InvokingCount();
  });
  EXPECT_EQ(countInside, 0) << "the count is never touched";
  // Read without subtracting an earlier record, which works because the fixture has just reset the
  // VM.
  const auto main = vm().ThreadRecord();
  EXPECT_EQ(main.attachCalls, 0);
  EXPECT_EQ(main.detachCalls, 0);
  EXPECT_EQ(vm().openClassHandles(), 0);
}

TEST_F(NativeBridgeTest, TheAndroidImplementationCallsEachJavaMemberWithItsDescriptor) {
  // The values differ from one another, so a getter bound to the wrong member returns a visibly
  // wrong result.
  engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) {
    s.versionName = "2.3.4";
    s.versionCode = 77;
    s.metaData["zu_channel"] = "GooglePlay";
    s.hasNavigationBar = true;
    s.adjustId = "adj";
    s.advertisingIdInfo = R"({"advertisingId":"ad"})";
    s.hardwareInfo = R"({"MODEL":"Pixel"})";
    s.bootMillis = 1234;
    s.sdkInt = 31;
  });
  auto native = TesselCoreNative::Instance();
  ASSERT_NE(dynamic_cast<TesselCoreNativeAndroidImpl*>(native.get()), nullptr);
  EXPECT_EQ(TesselCoreNative::Instance(), native) << "made once";
  // Cleared after the instance is made, so the recorded list begins with the first getter below.
  vm().ClearCalls();

  EXPECT_EQ(native->GetApplicationVersionName(), "2.3.4");
  EXPECT_EQ(native->GetApplicationVersionCode(), 77);
  EXPECT_EQ(native->ReadApplicationMetaData("zu_channel"), "GooglePlay");
  // A missing key is nullopt here, while the stand-alone implementation answers with an empty
  // string.
  EXPECT_EQ(native->ReadApplicationMetaData("absent"), std::nullopt);
  EXPECT_EQ(native->GetUptime(), 1234);
  EXPECT_TRUE(native->GetHasNavigationBar());
  EXPECT_EQ(native->GetAdjustId(), "adj");
  EXPECT_EQ(native->GetAdverticingIdInfo(), R"({"advertisingId":"ad"})");
  EXPECT_EQ(native->GetHardwareInfo(), R"({"MODEL":"Pixel"})");
  EXPECT_EQ(native->GetCachedDeviceId(), std::nullopt);
  native->SetCachedDeviceId("dev-1");
  EXPECT_EQ(native->GetCachedDeviceId(), "dev-1");
  EXPECT_EQ(engine::AndroidHostApp::Current().state().cachedDeviceId, "dev-1");
  EXPECT_EQ(ZuNativeUtils::WrapJNIHandle(
                "android.os.Build$VERSION",
                [](const engine::JavaClass& c) { return c.GetStatic<std::int32_t>("SDK_INT"); }),
            31);

  const std::string kit = Impl::TesselCoreNativeClassName, clock = Impl::android_os_SystemClock;
  const std::string text = "Ljava/lang/String;";
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {kit, "getApplicationVersionName", "()" + text},
      {kit, "getApplicationVersionCode", "()J"},
      {kit, "readApplicationMetaData", "(" + text + ")" + text},
      {kit, "readApplicationMetaData", "(" + text + ")" + text},
      {clock, "elapsedRealtime", "()J"},
      {kit, "hasNavigationBar", "()Z"},
      {kit, "getAdjustId", "()" + text},
      {kit, "getAdvertisingIdInfo", "()" + text},
      {kit, "getHardwareInfo", "()" + text},
      {kit, "getCachedDeviceId", "()" + text},
      {kit, "setCachedDeviceId", "(" + text + ")V"},
      {kit, "getCachedDeviceId", "()" + text},
      {"android.os.Build$VERSION", "SDK_INT", "I"},
  };
  std::vector<std::tuple<std::string, std::string, std::string>> made;
  for (const auto& call : vm().calls()) made.emplace_back(call.className, call.member, call.descriptor);
  EXPECT_EQ(made, expected);
  EXPECT_EQ(vm().openClassHandles(), 0);
}

TEST_F(NativeBridgeTest, TheStandAloneIdIsMadeOnceAndSurvivesASavedRestart) {
  // Must come before the first Instance() call, which picks the implementation by platform.
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
  // The value needs more than 32 bits, so a narrowed uptime would not match below.
  ZuTimeUtils::SetUtcClock([] { return std::int64_t{0x1234'5678'9abc}; });
  auto native = TesselCoreNative::Instance();
  ASSERT_NE(dynamic_cast<TesselCoreNativeEditorImpl*>(native.get()), nullptr);
  EXPECT_EQ(native->GetApplicationVersionName(), "0.0.1");
  EXPECT_EQ(native->GetApplicationVersionCode(), 1);
  EXPECT_EQ(native->ReadApplicationMetaData("zu_channel"), "Editor");
  EXPECT_EQ(native->ReadApplicationMetaData("zu_channel2"), "");
  EXPECT_EQ(native->GetUptime(), 0x1234'5678'9abc) << "the UTC clock, not an uptime";
  EXPECT_FALSE(native->GetHasNavigationBar());
  // The joined text is empty only if all three parts are.
  EXPECT_EQ(native->GetAdjustId() + native->GetAdverticingIdInfo() + native->GetHardwareInfo(), "");

  const std::string id = native->GetCachedDeviceId().value();
  ASSERT_FALSE(id.empty());
  // Digits only, so the number parse on the next line cannot stop at a sign or a letter.
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_LE(std::stoll(id), 2147483646);
  // With another time on the clock, an id built afresh from it would differ; an equal id means the
  // stored one was returned.
  ZuTimeUtils::SetUtcClock([] { return std::int64_t{42}; });
  EXPECT_EQ(native->GetCachedDeviceId(), id) << "made once";
  EXPECT_EQ(engine::Preferences::GetString("__ZU_DEVICE_ID__"), id);
  EXPECT_TRUE(vm().calls().empty()) << "no Java";

  // Saved before the engine goes, since the next engine can only find what has reached the folder.
  ASSERT_TRUE(engine::Preferences::Save());
  // The old engine is destroyed first; assigning directly would build the new one while the old
  // one still existed.
  engine_.reset();
  engine_ = std::make_unique<engine::Engine>(engine::EngineOptions()
                                                 .WithPersistentDataPath(temp.path() / "data")
                                                 .WithContentPath(temp.path() / "content"));
  EXPECT_EQ(TesselCoreNative::Instance()->GetCachedDeviceId(), id)
      << "kept by a new engine on the same folder";

  native->SetCachedDeviceId("");
  EXPECT_EQ(native->GetCachedDeviceId(), id) << "an empty id is not stored";
  native->SetCachedDeviceId("from-the-service");
  EXPECT_EQ(native->GetCachedDeviceId(), "from-the-service");
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
