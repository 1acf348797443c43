// Boot to "main": an engine on the sample game's content (built once with
// zu-content), the client's load hooks and first scene, frames until the
// sample's "main" has run. Each iteration is a fresh engine and data folder,
// as a process start would be.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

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
#include "launch/asset_bundle_setting.h"
#include "launch/zu_launch_manager.h"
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

}  // namespace
