// The kit against the log-service stub on the virtual clock: the stub's
// certificate trusted and its root the service root, the kit booted by its
// load hooks with a fixture application's configuration, a fresh Android
// host and device facts, and time that passes only while no request is in
// flight, so every wait is exact and each request is stamped with the
// virtual time at which it was sent.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "engine/screen.h"
#include "engine/system_info.h"
#include "engine/web_request.h"
#include "fixtures/log_service_stub.h"
#include "tessel/register.h"
#include "tessel/zu_device_info.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core::testing {

class ServiceTest : public KitTest {
 protected:
  static constexpr const char* kAppId = "fixture-app";
  static constexpr const char* kAppSecret = "fixture-secret-7";
  static constexpr const char* kRoutes[] = {"/verify_device", "/login", "/pull"};

  ServiceTest() {
    engine::JavaVm::ResetForTests();
    engine::SystemInfo::ResetForTests();
    engine::Screen::ResetForTests();
    ZuDeviceInfo::ResetForTests();
    const auto caFile = temp.path() / "stub-ca.pem";
    fixtures::WriteFile(caFile, stub.certificate().certPem);
    engine::WebRequestSettings::SetExtraCaFile(caFile.string());
    TesselCoreConfig::SetServiceRoots(stub.root(), stub.root());
    fixtures::WriteFile(temp.path() / "content" / "Resources" / "TesselCoreConfig.json",
                        std::string(R"({"appId": ")") + kAppId + R"(", "appSecret": ")" + kAppSecret + "\"}");
    engine.RegisterScene("Empty", [] {});
    RegisterLoadHooks(engine);
    engine.Boot("Empty");
    ZuLogger::SetLevel(ZuLogLevel::DEBUG);
    Settle();  // the first frame: the context wakes and loads its configuration
  }
  ~ServiceTest() override {
    stub.Stop();  // held replies go on
    if (netio::HttpClient::InFlightCount() > 0) Settle();
    ZuDeviceInfo::ResetForTests();
    engine::WebRequestSettings::Reset();
    engine::SystemInfo::ResetForTests();
    engine::Screen::ResetForTests();
    engine::JavaVm::ResetForTests();
  }

  // Zero-time frames until no request is in flight and every hand-off has
  // run; stamps the requests that arrived meanwhile with the current time.
  bool Settle() {
    const bool settled = engine.SettleUntil([] { return netio::HttpClient::InFlightCount() == 0; }, 30.0);
    EXPECT_TRUE(settled) << "requests still in flight";
    for (const char* route : kRoutes) {
      auto& times = hitTimes_[route];
      for (int n = static_cast<int>(times.size()); n < stub.Hits(route); ++n) times.push_back(Now());
    }
    return settled;
  }
  // Lets `seconds` of virtual time pass in frames of `step` seconds, each
  // begun only once the previous one has settled.
  void Pass(double seconds, double step = 1.0) {
    const double end = Now() + seconds;
    while (Now() + 1e-9 < end) {
      if (!Settle()) return;  // a request that never ends: the test has failed already
      engine.Tick(std::min(step, end - Now()));
    }
    Settle();
  }
  double Now() const { return engine.realtimeSinceStartup(); }
  // When each request of the route was sent, in seconds of virtual time.
  std::vector<double> Times(const std::string& route) { return hitTimes_[route]; }

  template <class T>
  static T Decoded(const fixtures::StubRequest& request) {
    const T* message = request.As<T>();
    EXPECT_NE(message, nullptr) << request.route << " did not decode";
    return message ? *message : T();
  }

  static void Host(const std::function<void(engine::AndroidHostState&)>& change) {
    engine::AndroidHostApp::Current().Update(change);
  }
  static engine::AndroidHostState HostState() { return engine::AndroidHostApp::Current().state(); }
  // JavaVm calls and field reads of the member, by name.
  static int JavaCalls(const std::string& member) {
    int n = 0;
    for (const auto& call : engine::JavaVm::Instance().calls()) n += call.member == member ? 1 : 0;
    return n;
  }

  fixtures::LogServiceStub stub;

 private:
  std::map<std::string, std::vector<double>> hitTimes_;
};

}  // namespace Zuvanti::Tessel::Core::testing
