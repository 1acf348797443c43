// What the client-log tests share: the kit's fixture with a scramble key of
// their own in the content, the kit's UTC clock following the engine's
// virtual clock, descrambling, and reading the log folders.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/temp_folder.h"
#include "tasks/main_loop.h"
#include "tessel/logger/zu_logger_config.h"
#include "tessel/register.h"
#include "tessel/tests/tessel_test_support.h"

namespace Zuvanti::Tessel::Logger::testing {

namespace fs = std::filesystem;

// The tests' own key; it is nobody's secret.
inline constexpr std::string_view kTestKey = "5f3c9a17e2d84b60a1c7f09e3b6d2845";

// 2024-03-15 08:59:58 UTC: two seconds before an hour ends.
inline constexpr std::int64_t kJustBeforeNine = 1710493198000;

inline std::atomic<std::int64_t> g_clockBaseMs{kJustBeforeNine};

// The kit's UTC clock for the tests: the base plus the engine's real time,
// which the virtual clock advances frame by frame.
inline std::int64_t EngineUtcClock() {
  return g_clockBaseMs.load() + std::llround(tasks::MainLoop::Main().Now().realTime * 1000.0);
}

// Each byte XOR the key byte of its file offset: scrambles and descrambles.
inline std::string Scramble(std::string_view bytes, std::string_view key = kTestKey) {
  std::string out(bytes);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

inline std::string ReadDescrambled(const fs::path& file) {
  return Scramble(fixtures::ReadFile(file));
}

// The names of the "*.qz" files directly in a folder, sorted.
inline std::vector<std::string> LogFileNames(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".qz")
      names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class LoggerTest : public Core::testing::KitTest {
 protected:
  LoggerTest() { ZuLoggerConfig::ResetForTests(); }
  ~LoggerTest() override {
    Core::testing::ResetKit();  // the plugin's Destroy first, while the folder still exists
    ZuLoggerConfig::ResetForTests();
  }

  void WriteKey(std::string_view key = kTestKey) {
    fixtures::WriteFile(temp.path() / "content" / "Resources" / "ZuLoggerConfig.json",
                        std::string(R"({"logSecretKey": ")") + std::string(key) + "\"}");
  }
  // The engine booted with the kit's load hooks: AsyncUtils and the context.
  void BootKit() {
    engine.RegisterScene("Empty", [] {});
    Core::RegisterLoadHooks(engine);
    engine.Boot("Empty");
  }
  fs::path Logs() const { return temp.path() / "data" / "Logs"; }
};

}  // namespace Zuvanti::Tessel::Logger::testing
