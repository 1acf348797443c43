// Boot to "main": an engine on the sample game's content (built once with
// zu-content), the client's load hooks and first scene, frames until the
// sample's "main" has run. Each iteration is a fresh engine and data folder,
// as a process start would be.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assetpkg/asset_package.h"
#include "client_app.h"
#include "core/coroutine_proxy.h"
#include "core/game_settings.h"
#include "core/thread_loom.h"
#include "di/container.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/process.h"
#include "fixtures/temp_folder.h"
#include "launch/zu_launch_manager.h"
#include "script/asset_bundle_setting.h"
#include "tween/tween.h"
#include "ui/safe_area_adaptiver.h"

namespace {

namespace fs = std::filesystem;

const fs::path& SampleContent() {
  static fixtures::TempFolder folder;
  static const fs::path content = [] {
    fs::path out = folder.path() / "content";
    engine::RunProcess(ZU_CONTENT_TOOL, {"build", ZU_SAMPLE_GAME_DIR, out.string()});
    return out;
  }();
  return content;
}

void ForgetProcessState() {
  di::Container::ResetProject();
  ZuFramework::AssetBundleSetting::ResetForTests();
  ZuFramework::GameSettings::ResetForTests();
  ZuFramework::CoroutineProxy::ResetForTests();
  ZuFramework::ZuLaunchManager::ResetForTests();
  ZuFramework::ThreadLoom::ResetForTests();
  ZuFramework::SafeAreaAdaptiver::ResetForTests();
  assetpkg::AssetPackage::ResetForTests();
  tween::Tween::ResetForTests();
  engine::Application::ResetForTests();
}

void BM_BootToMain(benchmark::State& state) {
  const fs::path& content = SampleContent();
  engine::Console::SetStderrEnabled(false);
  std::atomic<bool> mainRan{false};
  auto token = engine::Console::messageReceivedThreaded().Add([&](const engine::ConsoleMessage& m) {
    if (m.message.find("[sample] main #1") != std::string::npos) mainRan.store(true);
  });
  std::int64_t frames = 0;
  for (auto _ : state) {
    fixtures::TempFolder data;
    mainRan.store(false);
    {
      engine::Engine engine(engine::EngineOptions()
                                .WithPersistentDataPath(data.path())
                                .WithContentPath(content)
                                .WithVirtualClock(true)
                                .WithFps(static_cast<double>(state.range(0))));
      client::RegisterClient(engine);
      engine.Boot(client::kFirstScene);
      if (!engine.TickUntil([&] { return mainRan.load(); }, 10.0)) state.SkipWithError("main did not run");
      frames += engine.frameCount();
    }
    ForgetProcessState();
  }
  engine::Console::messageReceivedThreaded().Remove(token);
  engine::Console::SetStderrEnabled(true);
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
// The argument is the frame rate: between frames the run waits for real
// input/output at most one frame's time, so boot time follows it.
BENCHMARK(BM_BootToMain)->Arg(60)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same boot as a real process start: zu-client is spawned on the sample
// content and the time is taken when its log shows the first "main" call.
// The client is then stopped; its exit is not timed.
void BM_ProcessStartToMain(benchmark::State& state) {
  const fs::path& content = SampleContent();
  for (auto _ : state) {
    fixtures::TempFolder data;
    const std::string contentArg = content.string();
    const std::string dataArg = data.path().string();
    std::vector<std::string> args = {ZU_CLIENT,         "--content", contentArg, "--data",       dataArg,
                                     "--virtual-clock", "--fps",     "1000",     "--frame-pace", "0",
                                     "--seconds",       "60"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
      state.SkipWithError("pipe failed");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, ZU_CLIENT, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    bool seen = false;
    std::string log;
    char buffer[4096];
    while (spawned == 0 && !seen) {
      pollfd fd{out[0], POLLIN, 0};
      if (poll(&fd, 1, 10000) <= 0) break;  // capped: a hung client ends the wait
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      log.append(buffer, static_cast<std::size_t>(n));
      seen = log.find("[sample] main #1") != std::string::npos;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    if (spawned == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(out[0]);
    if (!seen) {
      state.SkipWithError("main did not run");
      break;
    }
  }
}
BENCHMARK(BM_ProcessStartToMain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
