// What the kit's tests share: an engine on the virtual clock over a
// temporary data folder, a captured console, and every process-wide value of
// the kit put back between tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "fixtures/temp_folder.h"
#include "netio/http_client.h"
#include "tessel/async_utils.h"
#include "tessel/tessel_context.h"
#include "tessel/tessel_core_config.h"
#include "tessel/tessel_plugin_mgr.h"
#include "tessel/zu_device_info.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_network_watcher.h"
#include "tessel/zu_run_action_throttle_queue.h"
#include "tessel/zu_thread_monitor.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Core::testing {

inline void ResetKit() {
  ZuThreadMonitor::ResetForTests();
  ZuNetworkWatcher::ResetForTests();
  TesselContext::ResetForTests();
  ZuDeviceInfo::ResetForTests();
  AsyncUtils::ResetForTests();
  TesselCoreConfig::ResetForTests();
  TesselPluginMgr::SetTypeRegistry(nullptr);
  ZuRunActionThrottleQueue::SetClockForTests(nullptr);
  ZuTimeUtils::ResetForTests();
  ZuLogger::ResetForTests();
  netio::HttpClient::GlobalShutdown();
}

class KitTest : public ::testing::Test {
 protected:
  KitTest() {
    ResetKit();
    engine::Application::ResetForTests();
    ZuFramework::GameSettings::ResetForTests();
    engine::Preferences::ResetForTests();
  }
  ~KitTest() override {
    // Sends, pool hops and posted work end while the engine is there to run
    // their continuations (a session worker's, say); what still waits on a
    // frame goes with the engine.
    // engine_, not engine: a test may have replaced the engine.
    if (engine_) engine_->SettleUntil([] { return netio::HttpClient::InFlightCount() == 0; }, 30.0);
    ResetKit();
    ZuFramework::GameSettings::ResetForTests();
    engine::Preferences::ResetForTests();
    engine::Application::ResetForTests();
  }

  // The kit's lines as the console got them, of one type.
  std::vector<std::string> Lines(engine::LogType type) const { return console.Messages(type); }
  std::size_t CountContaining(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& line : console.lines())
      if (line.message.find(text) != std::string::npos) ++n;
    return n;
  }

  fixtures::TempFolder temp;
  engine::ConsoleCapture console{false};
  std::unique_ptr<engine::Engine> engine_ =
      std::make_unique<engine::Engine>(engine::EngineOptions()
                                           .WithPersistentDataPath(temp.path() / "data")
                                           .WithContentPath(temp.path() / "content"));
  engine::Engine& engine = *engine_;
};

}  // namespace Zuvanti::Tessel::Core::testing
