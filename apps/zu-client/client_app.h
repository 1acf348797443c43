// The client program's run: engine, load hooks, first scene, frames, quit.
//
//   client::ClientOptions options = ...;
//   return client::RunClient(options);
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client_options.h"
#include "engine/engine.h"

namespace client {

// Name of the scene the client loads first.
inline constexpr const char* kFirstScene = "Launch";

// Name of the launch object of the first scene.
inline constexpr const char* kLaunchObject = "Launch";

// The persistent data folder without --data, below the working folder.
inline constexpr const char* kDefaultDataFolder = "zu-data";

// Registers the client's scenes and the framework's start-up load hooks with
// the engine (the program's types are registered once per process).
void RegisterClient(engine::Engine& engine);

struct RunSummary {
  std::int64_t frames = 0;
  double gameSeconds = 0;
  bool quitByApplication = false;  // the application asked to quit before the limit
  std::int64_t errorsLogged = 0;   // console error and exception lines of the run
  double wallSeconds = 0;          // real time of the run
  // Frames finished before the content's "main" was first called; none when
  // it never ran (the run ended before the scripts started).
  std::optional<std::int64_t> mainFrame;
};

// "zu-client: 300 frames, 5.000 s of game time, 0.120 s wall, 0 errors logged, "main" ran after 3 frames"
std::string SummaryLine(const RunSummary& summary);
// What the summary line ends with, after "; ": "clean exit", or why the run
// was not clean. A run whose "main" never ran is not clean.
std::string SummaryEnding(const RunSummary& summary, const ClientOptions& options);
// The program's exit status for a finished run: 1 with --fail-on-error when
// errors were logged or "main" never ran, else 0.
int ExitStatus(const RunSummary& summary, const ClientOptions& options);

// Runs the client to the end of the run and quits the engine. A set stop flag
// (e.g. from a signal handler) ends the run at the next frame. configure, when
// given, runs after RegisterClient and before the boot (tests add hooks there).
// Errors in setting up (a missing content folder, a data folder that cannot
// be written) are thrown as std::runtime_error.
RunSummary RunClient(const ClientOptions& options, const std::atomic<bool>* stop = nullptr,
                     const std::function<void(engine::Engine&)>& configure = {});

}  // namespace client
