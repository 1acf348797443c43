// The device records from the engine's facts and the native bridge, and the
// device identity against the log-service stub: first and later launches,
// refusals and their waits, the end of a verification whose context goes
// away, providers, the native side's JSON, shared reads and the stand-alone
// implementation's preference store.
#include "tessel/zu_device_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/preferences.h"
#include "fixtures/wait.h"
#include "proto/message_helpers.h"
#include "tasks/main_loop.h"
#include "tessel/tessel_context.h"
#include "tessel/tessel_core_native.h"
#include "tessel/zu_lazy_data.h"
#include "tessel_service_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

namespace pb = zuvanti::tessel::proto;
using fixtures::Fault;
using fixtures::StubReply;

// Builds a reply whose head reports success; the verdict travels separately in verifyresult. A
// refusal is thus also a reply with code 0, and the id may be empty or filled with any verdict.
StubReply Verified(pb::DeviceVerifyResult result, const std::string& id = "") {
  pb::LogSrvVerifyDeviceIDRsp rsp;
  rsp.mutable_head()->set_code(0);
  rsp.set_verifyresult(result);
  rsp.set_deviceid(id);
  return StubReply::Message(rsp);
}

class DeviceInfoTest : public testing::ServiceTest {
 protected:
  // Settles and returns the task's value; fails the test when it is not done.
  template <class T>
  T Finished(const tasks::Task<T>& task) {
    // Settling comes first because the task completes through the main loop. When it is still
    // pending, the default value is returned instead of asking an unfinished task for its result,
    // so T needs a default constructor.
    Settle();
    EXPECT_TRUE(task.IsCompleted());
    return task.IsCompleted() ? task.Result() : T();
  }
  // Decodes what the stub has received so far, in order of arrival. The list goes on growing when
  // ZuDeviceInfo is reset, so index 1 is the second launch's request.
  std::vector<pb::LogSrvVerifyDeviceIDReq> VerifyRequests() const {
    std::vector<pb::LogSrvVerifyDeviceIDReq> out;
    for (const auto& request : stub.Received("/verify_device"))
      out.push_back(Decoded<pb::LogSrvVerifyDeviceIDReq>(request));
    return out;
  }
};

// ---- Records

TEST_F(DeviceInfoTest, ArchitectureFollowsTheProcessorTypeAndTheProcessWidth) {
  struct Case {
    const char* processorType;
    bool is64;
    const char* arch;
  };
  // The processor text decides between ARM and x86, and the process width picks the 32-bit or
  // 64-bit name within that family.
  const Case cases[] = {
      {"ARMv7 Processor rev 1 (v7l)", false, "ARM"},
      {"aarch64 arm64-v8a", true, "ARM64"},
      {"Intel(R) Core(TM) i7-9750H CPU @ 2.60GHz", true, "x86_64"},
      {"Intel(R) Atom(TM) CPU", false, "x86"},
  };
  for (const Case& c : cases) {
    // Reads the present facts, changes two and writes the whole set back, leaving the others as
    // they were.
    engine::SystemInfoValues values = engine::SystemInfo::Values();
    values.processorType = c.processorType;
    values.is64BitProcess = c.is64;
    engine::SystemInfo::Set(values);
    // This call follows the facts of each case without a reset, unlike the architecture inside the
    // device record, which the next test finds kept from its first computation.
    EXPECT_EQ(Finished(ZuDeviceInfo::GetCPUArchType()), c.arch) << c.processorType;
  }
}

TEST_F(DeviceInfoTest, DeviceRecordCarriesTheEngineFactsAndFixedValues) {
  struct Case {
    int mhz;
    std::int64_t maxFreq;
  };
  // The engine gives megahertz and the record multiplies by 1024 * 1024: 2400 becomes 2516582400.
  // The second case, 2048, gives 2147483648, one more than a signed 32-bit integer holds, so it
  // catches a calculation in int.
  for (const Case c : {Case{2400, 2516582400}, Case{2048, 2147483648}}) {
    engine::SystemInfoValues values = engine::SystemInfo::Values();
    values.processorFrequency = c.mhz;
    values.processorCount = 8;
    values.processorType = "ARMv8";
    values.is64BitProcess = true;
    values.systemMemorySize = 7812;
    values.operatingSystem = "Android OS 13 / API-33";
    values.deviceModel = "Zu Phone X";
    engine::SystemInfo::Set(values);
    const pb::DeviceInfo info = Finished(ZuDeviceInfo::GetDeviceInfo());
    EXPECT_EQ(info.cpuinfo().maxfreq(), c.maxFreq) << c.mhz;
    EXPECT_EQ(info.cpuinfo().corenum(), 8);
    EXPECT_EQ(info.cpuinfo().minfreq(), 0);
    EXPECT_EQ(info.cpuinfo().hardware(), "");
    EXPECT_EQ(info.memoryinfo().memtotal(), 7812);
    EXPECT_EQ(info.osversion(), "Android OS 13 / API-33");
    EXPECT_EQ(info.model(), "Zu Phone X");
    // Depends on the SDK_INT field read through the bridge; when that read fails the whole record
    // fails, as the bridge failure test shows.
    EXPECT_EQ(info.sdkint(), 33u);
    EXPECT_EQ(info.ostype(), pb::OSTypeAndroid);
    EXPECT_EQ(info.idfv(), "N/A");
    EXPECT_EQ(info.sdk(), "");
  }
  // The architecture was computed once, with the first case's facts.
  EXPECT_EQ(Finished(ZuDeviceInfo::GetDeviceInfo()).cpuinfo().archtype(), "ARM64");
}

TEST_F(DeviceInfoTest, ScreenRecordReadsTheSafeAreaFromTheBottomLeft) {
  struct Case {
    engine::ScreenRect safeArea;
    std::int64_t insetTop, insetHeight;
    bool hasCutout;
  };
  // The area is x, y, width, height with y counted from the bottom, so the top inset is y plus
  // height. In the last case 80 + 2240.7 = 2320.7 is cut to 2320 and the height to 2240. Only the
  // area that fills the screen reports no cutout.
  const Case cases[] = {
      {{0, 0, 1080, 2400}, 2400, 2400, false},
      {{0, 0, 1080, 2320}, 2320, 2320, true},
      {{0, 80, 1080, 2240.7f}, 2320, 2240, true},  // floats are truncated toward zero
  };
  Host([](engine::AndroidHostState& s) { s.hasNavigationBar = true; });
  for (const Case& c : cases) {
    engine::Screen::SetResolution(1080, 2400);
    engine::Screen::SetSafeArea(c.safeArea);
    // Has a fraction on purpose: the record holds 440, so the density is cut off and not rounded
    // up to 441.
    engine::Screen::SetDpi(440.9f);
    const pb::ScreenInfo screen = Finished(ZuDeviceInfo::GetScreenInfo());
    EXPECT_EQ(screen.reswidth(), 1080);
    EXPECT_EQ(screen.resheight(), 2400);
    EXPECT_EQ(screen.realreswidth(), 0);
    EXPECT_EQ(screen.densitydpi(), 440);
    EXPECT_EQ(screen.insetleft(), 0);
    EXPECT_EQ(screen.insettop(), c.insetTop) << c.safeArea.height;
    EXPECT_EQ(screen.insetwidth(), 1080);
    EXPECT_EQ(screen.insetheight(), c.insetHeight);
    EXPECT_EQ(screen.hascutout(), c.hasCutout) << c.safeArea.height;
    EXPECT_TRUE(screen.hasnavigationbar());
  }
}

TEST_F(DeviceInfoTest, AppRecordOnEitherImplementation) {
  Host([](engine::AndroidHostState& s) {
    s.versionCode = 70;
    s.versionName = "2.3.4";
  });
  pb::AppInfo app = Finished(ZuDeviceInfo::GetAppInfo());
  EXPECT_EQ(app.versioncode(), 70);
  EXPECT_EQ(app.versionname(), "2.3.4");
  EXPECT_EQ(app.channelid(), "unknown") << "no zu_channel meta-data";
  // No reset comes before the next read, and it still sees the new channel: the meta-data is
  // looked up again and not kept from the first record.
  Host([](engine::AndroidHostState& s) { s.metaData["zu_channel"] = "store-b"; });
  EXPECT_EQ(Finished(ZuDeviceInfo::GetAppInfo()).channelid(), "store-b");

  // Drops what was set up for Android, so that the next read chooses the implementation for the
  // platform set below. The fixed "Editor" values show that it did.
  ZuDeviceInfo::ResetForTests();
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
  app = Finished(ZuDeviceInfo::GetAppInfo());
  EXPECT_EQ(app.versioncode(), 1);
  EXPECT_EQ(app.versionname(), "0.0.1");
  EXPECT_EQ(app.channelid(), "Editor");
  EXPECT_EQ(app.revision(), "");
  EXPECT_EQ(app.sdkversion(), "");
}

TEST_F(DeviceInfoTest, ABridgeFailureStaysWithItsValueForTheProcess) {
  // Replaces the field's reader with one that throws, standing for a Java exception that crosses
  // the bridge.
  engine::JavaVm::Instance().RegisterStaticField(
      ZuDeviceInfo::ANDROID_BUILD_VERSION_CLASS, "SDK_INT",
      []() -> engine::JavaValue { throw std::runtime_error("java.lang.SecurityException: no build info"); });
  // Two separate reads both have to fail. Together with the single SDK_INT call counted below,
  // this shows that the failure itself is remembered.
  for (int read = 0; read < 2; ++read) {
    const tasks::Task<pb::DeviceInfo> info = ZuDeviceInfo::GetDeviceInfo();
    Settle();
    ASSERT_TRUE(info.IsCompleted());
    EXPECT_THROW(info.Result(), std::runtime_error);
  }
  EXPECT_EQ(JavaCalls("SDK_INT"), 1) << "the failed value is kept, not read again";
  // Checked without settling: the kept failure makes the identity fail right away, before a
  // request could go out.
  EXPECT_EQ(ZuDeviceInfo::DeviceID().Status(), tasks::TaskStatus::Failed) << "the identity fails with it";
  EXPECT_EQ(stub.Hits("/verify_device"), 0);
}

// ---- Identity

TEST_F(DeviceInfoTest, FirstLaunchStoresTheVerifiedIdAndTheNextLaunchSendsIt) {
  stub.Script("/verify_device", {Verified(pb::DeviceVerifyResultNew, "dev-1")});
  EXPECT_EQ(Finished(ZuDeviceInfo::DeviceID()), "dev-1");
  EXPECT_EQ(HostState().cachedDeviceId, "dev-1");
  ASSERT_EQ(VerifyRequests().size(), 1u);
  const pb::LogSrvVerifyDeviceIDReq first = VerifyRequests()[0];
  // Nothing was stored on the host, so a first launch sends an empty id and takes the one the
  // service assigns.
  EXPECT_EQ(first.deviceid(), "");
  EXPECT_EQ(first.ostype(), pb::OSTypeAndroid);
  // The request carries the SDK number as text, whereas the device record's osversion is the full
  // system name.
  EXPECT_EQ(first.osversion(), "33");
  EXPECT_TRUE(first.has_androidparam() && first.androidparam().has_fingerprint());
  EXPECT_FALSE(first.has_iosparam());
  EXPECT_EQ(CountContaining("==================  TesselSessionMgr  deviceID = dev-1"), 1u);
  EXPECT_EQ(CountContaining("==================  TesselSessionMgr  AdjustType = dev-1  SetCachedDeviceId  "),
            1u);
  EXPECT_EQ(CountContaining("==================  TesselSessionMgr  AdjustType != nuli False"), 1u);

  // Forgets the process's values but not the host's stored id, which is what links the two
  // launches: the second request sends "dev-1".
  ZuDeviceInfo::ResetForTests();  // the next launch of the process
  stub.Script("/verify_device", {Verified(pb::DeviceVerifyResultUpdate, "dev-1")});
  EXPECT_EQ(Finished(ZuDeviceInfo::DeviceID()), "dev-1");
  ASSERT_EQ(VerifyRequests().size(), 2u);
  EXPECT_EQ(VerifyRequests()[1].deviceid(), "dev-1");
}

TEST_F(DeviceInfoTest, RefusedThreeTimesThenUpdatedAfterWaitsOfTenTwentyAndThirtySeconds) {
  // The first refusal carries an id of its own. It must not be used: the later requests keep the
  // original body, and only "dev-4" from the accepted reply is stored.
  stub.Script("/verify_device",
              {Verified(pb::DeviceVerifyReject, "no-1"), Verified(pb::DeviceVerifyReject),
               Verified(pb::DeviceVerifyReject), Verified(pb::DeviceVerifyResultUpdate, "dev-4")});
  const tasks::Task<std::string> id = ZuDeviceInfo::DeviceID();
  // Long enough for all three waits, which add up to 60 seconds.
  Pass(100);
  ASSERT_TRUE(id.IsCompleted());
  EXPECT_EQ(id.Result(), "dev-4");
  // The waits grow by ten seconds: 0, then 0 + 10 = 10, 10 + 20 = 30 and 30 + 30 = 60.
  EXPECT_EQ(Times("/verify_device"), (std::vector<double>{0, 10, 30, 60}));
  const auto requests = stub.Received("/verify_device");
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& request : requests) EXPECT_EQ(request.body, requests[0].body) << "the same body each time";
  EXPECT_EQ(HostState().cachedDeviceId, "dev-4");
}

TEST_F(DeviceInfoTest, AProviderWithAnIdSendsAndStoresNothing) {
  struct Case {
    const char* provided;
    const char* id;
    int requests;
  };
  stub.Script("/verify_device", {Verified(pb::DeviceVerifyResultNew, "verified-2")});
  // An empty text from the provider counts as no id, so the second case goes on to the normal
  // verification. The first must come first, because it checks that nothing has been stored yet.
  for (const Case c : {Case{"from-provider", "from-provider", 0}, Case{"", "verified-2", 1}}) {
    ZuDeviceInfo::ResetForTests();
    // Clears the call log so that the empty-log check concerns this case alone and not the set-up
    // before it.
    engine::JavaVm::Instance().ClearCalls();
    const std::string provided = c.provided;
    // The provider captures its own copy of the text, so it does not depend on the loop's
    // variables.
    ZuDeviceInfo::SetDeviceIDProvider([provided] { return provided; });
    EXPECT_EQ(Finished(ZuDeviceInfo::DeviceID()), c.id);
    EXPECT_EQ(stub.Hits("/verify_device"), c.requests) << c.provided;
    if (c.requests == 0) {
      EXPECT_TRUE(engine::JavaVm::Instance().calls().empty()) << "the bridge is not called";
      EXPECT_FALSE(HostState().cachedDeviceId);
    }
  }
  EXPECT_EQ(HostState().cachedDeviceId, "verified-2");
}

// Acceptance and storing are separate: the task's value is the empty id the service sent, while
// the host keeps "stored-3" because an empty id is not written over it.
TEST_F(DeviceInfoTest, AnAcceptedEmptyIdKeepsTheStoredOne) {
  Host([](engine::AndroidHostState& s) { s.cachedDeviceId = "stored-3"; });
  stub.Script("/verify_device", {Verified(pb::DeviceVerifyResultNew, "")});
  EXPECT_EQ(Finished(ZuDeviceInfo::DeviceID()), "");
  EXPECT_EQ(VerifyRequests().at(0).deviceid(), "stored-3");
  EXPECT_EQ(HostState().cachedDeviceId, "stored-3");
  EXPECT_TRUE(console.Contains(
      engine::LogType::Log, "==================  TesselSessionMgr  AdjustType  await cachedDeviceId =   "));
  EXPECT_EQ(CountContaining("SetCachedDeviceId"), 0u);
}

TEST_F(DeviceInfoTest, NativeTextsFillTheRequestOrFailTheIdentification) {
  struct Case {
    const char* name;
    std::string adInfo, hardware;
    std::optional<std::string> attribution;  // the attribution SDK's id; none: no SDK in the build
    std::string nativeAdjustId;
    bool fails;
    std::function<void(const pb::AndroidParamType&)> check;
  };
  // Text that is not JSON counts as absent, and so do null values and unknown keys. Valid JSON of
  // the wrong shape, such as an array or a number under a text key, fails the identification with
  // ZuTypeError. The failing rows need no check function because nothing is sent.
  const Case cases[] = {
      {"empty values", R"({"advertisingId": ""})",
       R"({"SERIAL": "", "androidId": "aid-1", "MODEL": "Pixel 9", "BOARD": null, "extra": 3})", std::nullopt,
       "", false,
       [](const pb::AndroidParamType& a) {
         EXPECT_EQ(a.gaid(), "");
         EXPECT_EQ(a.buildserial(), "");
         EXPECT_EQ(a.androidid(), "aid-1");
         EXPECT_EQ(a.fingerprint().model(), "Pixel 9");
         EXPECT_EQ(a.fingerprint().board(), "");
         EXPECT_EQ(a.adid(), "");
       }},
      {"every field", R"({"advertisingId": "gaid-5"})",
       R"({"BOARD": "b", "BRAND": "br", "DEVICE": "d", "DISPLAY": "di", "HARDWARE": "h",
           "MANUFACTURER": "m", "PRODUCT": "p", "SERIAL": "s"})",
       "adj-sdk", "adj-native", false,
       [](const pb::AndroidParamType& a) {
         EXPECT_EQ(a.gaid(), "gaid-5");
         EXPECT_EQ(a.adid(), "adj-sdk") << "the attribution SDK's id comes first";
         EXPECT_EQ(a.buildserial(), "s");
         const pb::DeviceFingerPrint& f = a.fingerprint();
         // Joins the seven fields in a fixed order: b, br, d, di, h, m, p. Two swapped fields
         // would change the text, so one comparison covers them all.
         EXPECT_EQ(
             f.board() + f.brand() + f.device() + f.display() + f.hardware() + f.manufacturer() + f.product(),
             "bbrddihmp");
         EXPECT_EQ(a.idfa(), "");
       }},
      {"no JSON at all", "not json {", "also { not json", "", "adj-native", false,
       [](const pb::AndroidParamType& a) {
         EXPECT_EQ(a.gaid(), "");
         EXPECT_EQ(a.androidid(), "");
         EXPECT_EQ(a.adid(), "adj-native") << "an empty SDK id falls back to the native one";
       }},
      {"advertising id as an array", "[1, 2]", "", std::nullopt, "", true, nullptr},
      {"a number under MODEL", "", R"({"MODEL": 5})", std::nullopt, "", true, nullptr},
      {"a non-text advertising id", R"({"advertisingId": {"id": "x"}})", "", std::nullopt, "", true, nullptr},
  };
  // One scripted reply serves the three cases that send a request, so this relies on the stub
  // repeating its last reply.
  stub.Script("/verify_device", {Verified(pb::DeviceVerifyResultNew, "dev-1")});
  int expectedRequests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The identity task is kept for the process, even a failed one, so without the reset later
    // cases would get the first case's result.
    ZuDeviceInfo::ResetForTests();
    Host([&](engine::AndroidHostState& s) {
      s.advertisingIdInfo = c.adInfo;
      s.hardwareInfo = c.hardware;
      s.adjustId = c.nativeAdjustId;
    });
    if (c.attribution) {
      const std::string id = *c.attribution;
      ZuDeviceInfo::SetAttributionDeviceIdSource([id] { return std::optional<std::string>(id); });
    }
    // Makes the count of one log line below apply to this case only.
    console.Clear();
    const tasks::Task<std::string> id = ZuDeviceInfo::DeviceID();
    Settle();
    ASSERT_TRUE(id.IsCompleted());
    if (c.fails) {
      EXPECT_THROW(id.Result(), ZuTypeError);
      const tasks::Task<std::string> again = ZuDeviceInfo::DeviceID();
      EXPECT_EQ(again.Status(), tasks::TaskStatus::Failed) << "later reads get the same failed task";
      // The stub counts hits over the whole loop, so a failing case is checked by the total
      // standing still.
      EXPECT_EQ(stub.Hits("/verify_device"), expectedRequests) << "nothing is sent";
      continue;
    }
    EXPECT_EQ(id.Result(), "dev-1");
    // The logged flag tells whether an attribution source exists, not whether its id is filled:
    // the case with an empty SDK id still logs True, although the native id is the one sent.
    EXPECT_EQ(CountContaining(std::string("AdjustType != nuli ") + (c.attribution ? "True" : "False")), 1u);
    ASSERT_EQ(stub.Hits("/verify_device"), ++expectedRequests);
    c.check(VerifyRequests().back().androidparam());
  }
}

TEST_F(DeviceInfoTest, ReadersDuringTheVerificationShareOneTask) {
  // The gate holds the reply back from its first byte, which keeps the verification open until the
  // test releases it.
  stub.Script("/verify_device", {Verified(pb::DeviceVerifyResultNew, "dev-1").With(Fault::GateAfter(0))});
  const tasks::Task<std::string> first = ZuDeviceInfo::DeviceID();
  // Ensures the request is really in flight before the second read, so that the two reads overlap.
  ASSERT_TRUE(stub.WaitUntilHeld("/verify_device"));
  const tasks::Task<std::string> second = ZuDeviceInfo::DeviceID();
  EXPECT_FALSE(second.IsCompleted());
  stub.OpenGate("/verify_device");
  EXPECT_EQ(Finished(first), "dev-1");
  EXPECT_EQ(Finished(second), "dev-1");
  EXPECT_EQ(stub.Hits("/verify_device"), 1);
  EXPECT_EQ(CountContaining("deviceID = dev-1"), 1u) << "one computation";
}

TEST_F(DeviceInfoTest, StandAloneImplementationSendsItsGeneratedIdAndKeepsTheAcceptedOne) {
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
  stub.Script("/verify_device", {Verified(pb::DeviceVerifyResultUpdate, "srv-5")});
  EXPECT_EQ(Finished(ZuDeviceInfo::DeviceID()), "srv-5");
  const pb::LogSrvVerifyDeviceIDReq sent = VerifyRequests().at(0);
  EXPECT_FALSE(sent.deviceid().empty());
  // No character outside the digits is found, so the generated id is purely numeric. Its value
  // differs from run to run, hence the check on its form only.
  EXPECT_EQ(sent.deviceid().find_first_not_of("0123456789"), std::string::npos) << sent.deviceid();
  EXPECT_EQ(sent.androidparam().gaid(), "");
  EXPECT_EQ(sent.androidparam().adid(), "");
  EXPECT_EQ(sent.androidparam().androidid(), "");
  // The accepted id replaces the generated one in the preference store.
  EXPECT_EQ(engine::Preferences::GetString(TesselCoreNativeEditorImpl::DEVICE_ID_KEY), "srv-5");

  // Saved with the store, it is the next launch's id.
  ASSERT_TRUE(engine::Preferences::Save());
  engine::Preferences::ResetForTests();
  ZuDeviceInfo::ResetForTests();
  EXPECT_EQ(Finished(ZuDeviceInfo::DeviceID()), "srv-5");
  EXPECT_EQ(VerifyRequests().at(1).deviceid(), "srv-5");
}

// A verification that outlives the kit would hold its frame (and the login
// waiting on it) for good: once no context is left it ends canceled, whether
// it waits for a retry or for a reply, and sends nothing more.
TEST_F(DeviceInfoTest, AVerificationEndsCanceledWhenItsContextIsDestroyed) {
  struct Case {
    const char* name;
    bool replyHeld;  // else the refusal came back and a retry waits
  };
  // The gate stays open once opened: the held case comes last.
  for (const Case c : {Case{"a retry waits", false}, Case{"a reply is awaited", true}}) {
    SCOPED_TRACE(c.name);
    // Current is used for the test because it does not create a context, while Instance does. The
    // settling then lets the new context get through its first steps.
    if (!TesselContext::Current()) {  // the previous case destroyed it: a new one
      TesselContext::Instance();
      Settle();
    }
    ZuDeviceInfo::ResetForTests();
    // The stub's hits add up over both cases, so each one compares with its own starting count.
    const int sentBefore = stub.Hits("/verify_device");
    StubReply refusal = Verified(pb::DeviceVerifyReject);
    if (c.replyHeld) refusal = refusal.With(Fault::GateAfter(0));
    stub.Script("/verify_device", {refusal});
    const tasks::Task<std::string> id = ZuDeviceInfo::DeviceID();
    if (c.replyHeld) {
      ASSERT_TRUE(stub.WaitUntilHeld("/verify_device"));
    } else {
      Settle();
      // The refusal has come back by now and the verification sits in its first wait of ten
      // seconds.
      ASSERT_EQ(stub.Hits("/verify_device"), sentBefore + 1);
    }
    ASSERT_FALSE(id.IsCompleted());

    TesselContext::ResetForTests();
    // Half a second is far short of the ten-second retry wait, so the task can only have ended
    // because the context went.
    engine.Tick(0.5);
    EXPECT_EQ(id.Status(), tasks::TaskStatus::Canceled);
    // Lets the held reply arrive after the cancellation, to show that a late refusal sets off no
    // retry either.
    if (c.replyHeld) stub.OpenGate("/verify_device");
    // Runs past 60 seconds, the time by which all three retries would have been sent.
    Pass(70);
    EXPECT_EQ(stub.Hits("/verify_device"), sentBefore + 1) << "no retry after the context went";
  }
}

// A quit with the reply in flight: the client ends the send, the engine runs
// no further frame and its loop drops the completion; the waiting frame goes
// with the loop, so the verification ends instead of staying suspended.
TEST_F(DeviceInfoTest, AQuitWithTheReplyInFlightEndsTheVerification) {
  stub.Script("/verify_device", {Verified(pb::DeviceVerifyReject).With(Fault::GateAfter(0))});
  const tasks::Task<std::string> id = ZuDeviceInfo::DeviceID();
  ASSERT_TRUE(stub.WaitUntilHeld("/verify_device"));
  engine.Quit();
  ASSERT_TRUE(engine.hasQuit());
  // The quit alone does not finish the task: no further frame runs that could resume the waiting
  // coroutine.
  EXPECT_FALSE(id.IsCompleted());
  // Dropping the loop destroys the suspended frame, and that is what completes the task as
  // canceled.
  tasks::MainLoop::Main().Reset();  // what the engine's destruction does
  EXPECT_EQ(id.Status(), tasks::TaskStatus::Canceled);
  stub.OpenGate("/verify_device");
  // The transfer itself goes on the HTTP thread, which lets go of it soon.
  EXPECT_TRUE(fixtures::WaitFor([] { return netio::HttpClient::InFlightCount() == 0; }));
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
