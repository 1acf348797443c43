// Lines a second from the engine console through the log receiver and the
// file writer into scrambled client-log files, beside the reference: the
// same bytes written to a file with a plain buffered stream and flushed.
// Each round logs a batch of lines and flushes, and ends once the writer
// has written them all.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/console.h"
#include "engine/engine.h"
#include "fixtures/temp_folder.h"
#include "tessel/async_utils.h"
#include "tessel/logger/zu_log_manager.h"
#include "tessel/logger/zu_logger_config.h"
#include "tessel/logger/zu_logger_plugin.h"
#include "tessel/register.h"
#include "tessel/tessel_context.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_time_utils.h"

namespace {

using namespace Zuvanti::Tessel;

constexpr int kLinesPerRound = 1000;
const std::string kLine(99, 'l');  // 100 bytes with its line break

// Moved on by an hour when an hour's indexes run low, so the writer never
// waits for the next hour.
std::atomic<std::int64_t> g_hourOffsetMs{0};
std::int64_t BenchClock() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + g_hourOffsetMs.load();
}

struct WriterRig {
  WriterRig() {
    engine::Console::SetStderrEnabled(false);
    fixtures::WriteFile(temp.path() / "content" / "Resources" / "ZuLoggerConfig.json",
                        R"({"logSecretKey": "0a1b2c3d4e5f60718293a4b5c6d7e8f9"})");
    engine.RegisterScene("Empty", [] {});
    Core::RegisterLoadHooks(engine);
    engine.Boot("Empty");
    Core::ZuLogger::SetLevel(Core::ZuLogLevel::ERROR);  // only the measured lines
    Core::ZuTimeUtils::SetUtcClock(&BenchClock);
    engine.Tick();
    auto* ctx = Core::TesselContext::Instance();
    plugin = ctx->AddPlugin<Logger::ZuLoggerPlugin>();
    manager = plugin->logManager();
    ctx->StartUp();
    while (manager->writingFileName().empty()) Pump();
  }
  ~WriterRig() {
    Core::TesselContext::ResetForTests();
    Core::AsyncUtils::ResetForTests();
    Core::ZuTimeUtils::ResetForTests();
    Logger::ZuLoggerConfig::ResetForTests();
  }
  // One frame once the writer waits (a frame is what it may wait for).
  void Pump() {
    while (!manager->isWriterWaiting()) std::this_thread::yield();
    engine.Tick();
  }
  void Round() {
    for (int i = 0; i < kLinesPerRound; ++i) engine::Console::Log(kLine);
    manager->FlushToFile();
    while (manager->logReceiver()->receivedMessageCount() > 0 || !manager->isWriterWaiting()) {
      if (manager->isWriterWaiting()) Pump();  // between files: the next name needs a frame
      std::this_thread::yield();
    }
    const std::string name = manager->writingFileName();
    if (name.size() > 14 && std::stoi(name.substr(11)) >= 90) g_hourOffsetMs += 3600000;
  }

  fixtures::TempFolder temp;
  engine::Engine engine{engine::EngineOptions()
                            .WithPersistentDataPath(temp.path() / "data")
                            .WithContentPath(temp.path() / "content")};
  std::shared_ptr<Logger::ZuLoggerPlugin> plugin;
  std::shared_ptr<Logger::ZuLogManager> manager;
};

void BM_ConsoleToScrambledFiles(benchmark::State& state) {
  WriterRig rig;
  for (auto _ : state) rig.Round();
  state.SetItemsProcessed(state.iterations() * kLinesPerRound);
  state.SetBytesProcessed(state.iterations() * kLinesPerRound * static_cast<std::int64_t>(kLine.size() + 1));
}
BENCHMARK(BM_ConsoleToScrambledFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same bytes, a line at a time, into one buffered file,
// flushed once a round.
void BM_PlainBufferedWrite(benchmark::State& state) {
  fixtures::TempFolder temp;
  std::FILE* file = std::fopen((temp.path() / "plain.log").c_str(), "wb");
  std::int64_t written = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLinesPerRound; ++i) {
      std::fwrite(kLine.data(), 1, kLine.size(), file);
      std::fputc('\n', file);
    }
    std::fflush(file);
    written += kLinesPerRound * static_cast<std::int64_t>(kLine.size() + 1);
    if (written > (64 << 20)) {  // keep the file small, as the writer's are
      std::fclose(file);
      file = std::fopen((temp.path() / "plain.log").c_str(), "wb");
      written = 0;
    }
  }
  std::fclose(file);
  state.SetItemsProcessed(state.iterations() * kLinesPerRound);
  state.SetBytesProcessed(state.iterations() * kLinesPerRound * static_cast<std::int64_t>(kLine.size() + 1));
}
BENCHMARK(BM_PlainBufferedWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
