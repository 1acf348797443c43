// The client-log module against the log-service stub on the virtual clock:
// the kit booted with the fixture application and the tests' scramble key,
// the kit's UTC clock following the engine's, and time that passes only
// while no request is in flight and the uploader waits, so every wait is
// exact. Upload requests are stamped with the virtual time they were sent;
// Restart boots a new engine on the same data folder.
#pragma once

#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "engine/screen.h"
#include "engine/system_info.h"
#include "engine/web_request.h"
#include "fixtures/log_service_stub.h"
#include "logger_test_support.h"
#include "tessel/logger/zu_log_manager.h"
#include "tessel/logger/zu_logger_plugin.h"

namespace Zuvanti::Tessel::Logger::testing {

inline constexpr const char* kAppId = "fixture-app";
inline constexpr const char* kAppSecret = "fixture-secret-7";
inline constexpr const char* kUploadRoute = "/client_log_report";

// The 32 lower-case hexadecimal digits of the bytes' MD5.
inline std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// One form part by name; null when absent.
inline const fixtures::StubPart* Part(const fixtures::StubRequest& request, const std::string& name) {
  for (const auto& part : request.parts)
    if (part.name == name) return &part;
  return nullptr;
}
inline std::string PartText(const fixtures::StubRequest& request, const std::string& name) {
  const fixtures::StubPart* part = Part(request, name);
  return part ? part->bytes : "(absent)";
}

class UploadServiceTest : public LoggerTest {
 protected:
  UploadServiceTest() {
    ResetDevice();
    caFile_ = temp.path() / "stub-ca.pem";
    fixtures::WriteFile(caFile_, stub.certificate().certPem);
    fixtures::WriteFile(temp.path() / "content" / "Resources" / "TesselCoreConfig.json",
                        std::string(R"({"appId": ")") + kAppId + R"(", "appSecret": ")" + kAppSecret + "\"}");
    WriteKey();
  }
  ~UploadServiceTest() override {
    stub.Stop();
    // A quit engine runs no more frames: what it left unrun is dropped with it.
    if (netio::HttpClient::InFlightCount() > 0 && !engine_->hasQuit()) Settle();
    Core::testing::ResetKit();
    engine::WebRequestSettings::Reset();
    ResetDevice();
  }

  // The kit on the current engine, the UTC clock from `baseMs` on.
  void BootService(std::int64_t baseMs) {
    engine::WebRequestSettings::SetExtraCaFile(caFile_.string());
    Core::TesselCoreConfig::SetServiceRoots(stub.root(), stub.root());
    engine_->RegisterScene("Empty", [] {});
    Core::RegisterLoadHooks(*engine_);
    engine_->Boot("Empty");
    Core::ZuLogger::SetLevel(Core::ZuLogLevel::DEBUG);
    g_clockBaseMs = baseMs;
    Core::ZuTimeUtils::SetUtcClock(&EngineUtcClock);
    Settle();  // the first frame: the context wakes
  }
  // Adds the logger plugin (initialised at once) and lets its first check run.
  void AddLoggerPlugin() {
    plugin = ctx().AddPlugin<ZuLoggerPlugin>();
    ASSERT_NE(plugin, nullptr);
    manager = plugin->logManager();
    ASSERT_NE(manager, nullptr);
    Settle();
  }
  // The preferences saved, the kit gone, and a new engine on the same data
  // folder booted with the kit: a new process, to the module.
  void Restart(std::int64_t baseMs) {
    ASSERT_TRUE(engine::Preferences::Save());
    plugin.reset();
    manager.reset();
    Core::testing::ResetKit();
    ZuLoggerConfig::ResetForTests();
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions()
                                                   .WithPersistentDataPath(temp.path() / "data")
                                                   .WithContentPath(temp.path() / "content"));
    BootService(baseMs);
  }

  Core::TesselContext& ctx() { return *Core::TesselContext::Instance(); }

  // Zero-time frames until no request is in flight, every hand-off has run
  // and the uploader waits (or has ended); stamps new uploads with the time.
  bool Settle() {
    const bool settled = engine_->SettleUntil(
        [this] {
          return netio::HttpClient::InFlightCount() == 0 &&
                 (!manager || manager->isUploaderWaiting() || manager->hasUploaderEnded());
        },
        30.0);
    EXPECT_TRUE(settled) << "requests in flight or the uploader busy";
    for (int n = static_cast<int>(uploadTimes_.size()); n < stub.Hits(kUploadRoute); ++n)
      uploadTimes_.push_back(Now());
    return settled;
  }
  // `seconds` of virtual time in frames of `step`, each begun once settled.
  void Pass(double seconds, double step = 1.0) {
    const double end = Now() + seconds;
    while (Now() + 1e-9 < end) {
      if (!Settle()) return;
      engine_->Tick(std::min(step, end - Now()));
    }
    Settle();
  }
  double Now() const { return engine_->realtimeSinceStartup(); }
  const std::vector<double>& UploadTimes() const { return uploadTimes_; }
  std::vector<fixtures::StubRequest> Uploads() const { return stub.Received(kUploadRoute); }

  // A log file as the writer leaves it: the text scrambled by position.
  fs::path WriteLogFile(const std::string& folder, const std::string& name, const std::string& text) {
    const fs::path file = (folder.empty() ? Logs() : Logs() / folder) / name;
    fixtures::WriteFile(file, Scramble(text));
    return file;
  }
  static std::string FailedCountKey(const std::string& name) {
    return std::string(ZuLoggerConfig::PERSIST_KEY_LOG_UPLOAD_FAILED_COUNT) + name;
  }

  fixtures::LogServiceStub stub;
  std::shared_ptr<ZuLoggerPlugin> plugin;
  std::shared_ptr<ZuLogManager> manager;

 private:
  static void ResetDevice() {
    engine::JavaVm::ResetForTests();
    engine::SystemInfo::ResetForTests();
    engine::Screen::ResetForTests();
    Core::ZuDeviceInfo::ResetForTests();
  }

  fs::path caFile_;
  std::vector<double> uploadTimes_;
};

}  // namespace Zuvanti::Tessel::Logger::testing
