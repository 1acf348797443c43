// Cost of one line of the kit's logger, filtered by the level and written in
// full to an output that drops it, beside fmt formatting the same line into
// a reused buffer. Run with one and with four threads.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string_view>

#include "engine/application.h"
#include "engine/console.h"
#include "tessel/zu_logger.h"

namespace {

using namespace Zuvanti::Tessel::Core;

class NullOutput : public IZuLoggerOutput {
 public:
  void Log(ZuLogLevel, std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
};

std::shared_ptr<ZuLogger> SetUpLogger(ZuLogLevel level) {
  static const auto null = std::make_shared<NullOutput>();
  engine::Console::SetStderrEnabled(false);  // SetLevel writes its notice there
  ZuLogger::ResetForTests();
  ZuLogger::ClearLoggerOutputsForTests();  // the console would measure standard error
  ZuLogger::AddLoggerOutput(null);
  ZuLogger::SetLevel(level);
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
  auto logger = ZuLogger::GetLogger("TesselContext");
  logger->WithPrefixTag(ZuLogger::TESSEL_TAG);
  return logger;
}

void BM_TesselFilteredLine(benchmark::State& state) {
  static std::shared_ptr<ZuLogger> logger;
  if (state.thread_index() == 0) logger = SetUpLogger(ZuLogLevel::WARN);
  for (auto _ : state) logger->Debug("OnGamePlayerLogin: u1 {Platform=android}");
}
BENCHMARK(BM_TesselFilteredLine)->Threads(1)->Threads(4);

void BM_TesselWrittenLine(benchmark::State& state) {
  static std::shared_ptr<ZuLogger> logger;
  if (state.thread_index() == 0) logger = SetUpLogger(ZuLogLevel::DEBUG);
  for (auto _ : state) logger->Warn("OnGamePlayerLogin: u1 {Platform=android}");
}
BENCHMARK(BM_TesselWrittenLine)->Threads(1)->Threads(4);

// The reference: the same line by fmt (clock read, UTC split, formatting).
void BM_FmtSameLine(benchmark::State& state) {
  fmt::memory_buffer out;
  for (auto _ : state) {
    out.clear();
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    fmt::format_to(std::back_inserter(out), "{:02}:{:02}:{:02}.{:03}+00[{}][{}][{}] {}", tm.tm_hour,
                   tm.tm_min, tm.tm_sec, ms, "Warning", "Tessel", "TesselContext",
                   "OnGamePlayerLogin: u1 {Platform=android}");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FmtSameLine)->Threads(1)->Threads(4);

}  // namespace
