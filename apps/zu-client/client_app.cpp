#include "client_app.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace client {

void RegisterClient(engine::Engine& engine) {
  // The launch scene: empty until the launch sequence moves into it.
  engine.RegisterScene(kFirstScene, [] {});
}

RunSummary RunClient(const ClientOptions& options, const std::atomic<bool>* stop,
                     const std::function<void(engine::Engine&)>& configure) {
  if (!options.contentPath.empty() && !std::filesystem::is_directory(options.contentPath)) {
    throw std::runtime_error("the content folder " + options.contentPath.string() + " does not exist");
  }
  engine::EngineOptions engineOptions;
  engineOptions
      .WithPersistentDataPath(options.dataPath.empty() ? std::filesystem::path("zu-data") : options.dataPath)
      .WithContentPath(options.contentPath)
      .WithVirtualClock(options.virtualClock)
      .WithFps(options.fps);
  engine::Engine engine(engineOptions);
  RegisterClient(engine);
  if (configure) configure(engine);
  engine.Boot(kFirstScene);

  const double step = 1.0 / options.fps;
  RunSummary summary;
  for (;;) {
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
  engine.Quit();
  return summary;
}

}  // namespace client
