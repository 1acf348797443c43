#include "client_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/coroutine_proxy.h"
#include "core/game_settings.h"
#include "core/zu_initialize_proxy.h"
#include "di/container.h"
#include "di/type_registry.h"
#include "engine/console.h"
#include "game/game_module.h"
#include "kits/social/local_social_kit.h"
#include "launch/zu_launch_manager.h"
#include "script/asset_bundle_setting.h"
#include "script/lua_manager.h"
#include "tessel/register.h"

namespace client {

namespace {

void RegisterProgramTypesOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    di::TypeRegistry& registry = di::TypeRegistry::Program();
    game::RegisterProgramTypes(registry);
  });
}

// What one run leaves in process-wide caches, so that a second run in the
// same process (tests) starts as a new process would.
void ForgetRunState() {
  di::Container::ResetProject();
  ZuFramework::AssetBundleSetting::ResetForTests();
  ZuFramework::GameSettings::ResetForTests();
  ZuFramework::CoroutineProxy::ResetForTests();
  ZuFramework::ZuLaunchManager::ResetForTests();
  // The social kit's start-up state is the process's: a new process starts
  // it again.
  kits::social::LocalSocialKit::Instance().ResetForTests();
}

// A data folder that exists must take files: refused here with one line
// instead of failing somewhere in the boot. One that does not exist yet is
// made by the engine, which says so when it cannot.
void CheckDataFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return;
  if (!std::filesystem::is_directory(folder, ec))
    throw std::runtime_error("the data folder " + folder.string() + " is not a folder");
  const std::filesystem::path probe = folder / (".zu-write-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::runtime_error("the data folder " + folder.string() +
                             " cannot be written: " + std::strerror(errno));
  }
  ::close(fd);
  std::filesystem::remove(probe, ec);
}

}  // namespace

void RegisterClient(engine::Engine& engine) {
  RegisterProgramTypesOnce();
  ZuFramework::ZuInitializeProxy::RegisterLoadHooks(engine);
  Zuvanti::Tessel::Core::RegisterLoadHooks(engine);
  // The first scene: the launch object, which builds the running system.
  engine.RegisterScene(kFirstScene, [] {
    engine::GameObject::Create(kLaunchObject)->AddComponent<ZuFramework::ZuLaunchManager>();
  });
}

std::string SummaryLine(const RunSummary& summary) {
  char line[256];
  std::snprintf(line, sizeof line,
                "zu-client: %lld frames, %.3f s of game time, %.3f s wall, %lld errors logged%s",
                static_cast<long long>(summary.frames), summary.gameSeconds, summary.wallSeconds,
                static_cast<long long>(summary.errorsLogged),
                summary.quitByApplication ? ", quit by the application" : "");
  std::string out = line;
  if (summary.mainFrame) {
    out += ", \"main\" ran after " + std::to_string(*summary.mainFrame) + " frames";
  } else {
    out += ", \"main\" never ran";
  }
  return out;
}

std::string SummaryEnding(const RunSummary& summary, const ClientOptions& options) {
  if (!summary.mainFrame) {
    return std::string("not a clean exit: the run ended before the content's scripts started") +
           (options.failOnError ? " (--fail-on-error)" : "");
  }
  if (options.failOnError && summary.errorsLogged > 0) return "errors were logged (--fail-on-error)";
  return "clean exit";
}

int ExitStatus(const RunSummary& summary, const ClientOptions& options) {
  const bool notClean = summary.errorsLogged > 0 || !summary.mainFrame;
  return options.failOnError && notClean ? 1 : 0;
}

RunSummary RunClient(const ClientOptions& options, const std::atomic<bool>* stop,
                     const std::function<void(engine::Engine&)>& configure) {
  if (!options.contentPath.empty() && !std::filesystem::is_directory(options.contentPath)) {
    throw std::runtime_error("the content folder " + options.contentPath.string() + " does not exist");
  }
  const std::filesystem::path dataPath = options.dataPath.empty() ? kDefaultDataFolder : options.dataPath;
  CheckDataFolder(dataPath);
  const auto wallStart = std::chrono::steady_clock::now();
  // Counted on the logging thread, so lines from workers count too.
  auto errors = std::make_shared<std::atomic<std::int64_t>>(0);
  const engine::EventToken errorToken =
      engine::Console::messageReceivedThreaded().Add([errors](const engine::ConsoleMessage& message) {
        if (message.type == engine::LogType::Error || message.type == engine::LogType::Exception) ++*errors;
      });

  RunSummary summary;
  {
    engine::EngineOptions engineOptions;
    engineOptions.WithPersistentDataPath(dataPath)
        .WithContentPath(options.contentPath)
        .WithVirtualClock(options.virtualClock)
        .WithFps(options.fps);
    engine::Engine engine(engineOptions);
    RegisterClient(engine);
    if (configure) configure(engine);
    engine.Boot(kFirstScene);

    const double step = 1.0 / options.fps;
    const auto pace = std::chrono::duration<double>(options.virtualClock ? options.framePace : 0.0);
    auto nextFrame = std::chrono::steady_clock::now();
    for (;;) {
      if (pace.count() > 0) {
        // A frame limiter: real input/output runs at its own speed while the
        // virtual clock stays exact.
        std::this_thread::sleep_until(nextFrame);
        nextFrame = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(pace);
      }
      if (engine.hasQuit()) {
        summary.quitByApplication = true;
        break;
      }
      if (stop != nullptr && stop->load()) break;
      if (options.frames && engine.frameCount() >= *options.frames) break;
      if (options.seconds) {
        double remaining = *options.seconds - engine.unscaledTime();
        if (remaining <= 1e-9) break;
        if (options.virtualClock) {
          engine.Tick(std::min(step, remaining));
          continue;
        }
      }
      engine.RunFrames(1);
    }
    summary.frames = engine.frameCount();
    summary.gameSeconds = engine.time();
    if (const auto* lua = ZuFramework::LuaManager::Instance()) summary.mainFrame = lua->mainFrame();
    engine.Quit();
  }
  ForgetRunState();
  engine::Console::messageReceivedThreaded().Remove(errorToken);
  summary.errorsLogged = errors->load();
  summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return summary;
}

}  // namespace client
