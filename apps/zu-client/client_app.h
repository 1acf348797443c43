// The client program's run: engine, load hooks, first scene, frames, quit.
//
//   client::ClientOptions options = ...;
//   return client::RunClient(options);
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "client_options.h"
#include "engine/engine.h"

namespace client {

// Name of the scene the client loads first.
inline constexpr const char* kFirstScene = "Launch";

// Name of the launch object of the first scene.
inline constexpr const char* kLaunchObject = "Launch";

// Registers the client's scenes and the framework's start-up load hooks with
// the engine (the program's types are registered once per process).
void RegisterClient(engine::Engine& engine);

struct RunSummary {
  std::int64_t frames = 0;
  double gameSeconds = 0;
  bool quitByApplication = false;  // the application asked to quit before the limit
  std::int64_t errorsLogged = 0;   // console error and exception lines of the run
  double wallSeconds = 0;          // real time of the run
};

// "zu-client: 300 frames, 5.000 s of game time, 0.120 s wall, 0 errors logged; clean exit"
std::string SummaryLine(const RunSummary& summary);

// Runs the client to the end of the run and quits the engine. A set stop flag
// (e.g. from a signal handler) ends the run at the next frame. configure, when
// given, runs after RegisterClient and before the boot (tests add hooks there).
// Errors in setting up (folders) are thrown as std::runtime_error.
RunSummary RunClient(const ClientOptions& options, const std::atomic<bool>* stop = nullptr,
                     const std::function<void(engine::Engine&)>& configure = {});

}  // namespace client
