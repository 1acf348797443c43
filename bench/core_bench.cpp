// Cost of one log line: filtered by the threshold, and written in full to an
// output that drops it.
#include <benchmark/benchmark.h>

#include "core/zu_logger.h"
#include "engine/application.h"

namespace {

using namespace ZuFramework;

class NullOutput : public IZuLoggerOutput {
 public:
  void Log(ZuLogLevel, std::string_view message, const engine::Object*) override {
    benchmark::DoNotOptimize(message.data());
  }
};

void UseNullOutputOnly() {
  ZuLogger::ResetForTests();
  // The default engine-console output would measure standard error.
  ZuLogger::ClearLoggerOutputsForTests();
  static const auto null = std::make_shared<NullOutput>();
  ZuLogger::AddLoggerOutput(null);
}

void BM_FilteredLine(benchmark::State& state) {
  UseNullOutputOnly();
  auto logger = ZuLogger::GetLogger("Bench");
  logger->WithPrefixZuTag();
  ZuLogger::SetLevel(ZuLogLevel::ERROR);
  for (auto _ : state) logger->Debug("a filtered message");
  ZuLogger::ResetForTests();
}
BENCHMARK(BM_FilteredLine);

void BM_FilteredFactoryLine(benchmark::State& state) {
  UseNullOutputOnly();
  auto logger = ZuLogger::GetLogger("Bench");
  ZuLogger::SetLevel(ZuLogLevel::ERROR);
  int value = 3;
  for (auto _ : state) logger->Debug([&] { return "value " + std::to_string(value); });
  ZuLogger::ResetForTests();
}
BENCHMARK(BM_FilteredFactoryLine);

void BM_WrittenLine(benchmark::State& state) {
  UseNullOutputOnly();
  auto logger = ZuLogger::GetLogger("Bench");
  logger->WithPrefixZuTag();
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
  for (auto _ : state) logger->Info("a message that is written");
  ZuLogger::ResetForTests();
}
BENCHMARK(BM_WrittenLine);

}  // namespace
