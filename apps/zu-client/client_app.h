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

// Registers the client's scenes and load hooks with the engine.
void RegisterClient(engine::Engine& engine);

struct RunSummary {
  std::int64_t frames = 0;
  double gameSeconds = 0;
  bool quitByApplication = false;  // the application asked to quit before the limit
};

// Runs the client to the end of the run and quits the engine. A set stop flag
// (e.g. from a signal handler) ends the run at the next frame. configure, when
// given, runs after RegisterClient and before the boot (tests add hooks there).
// Errors in setting up (folders) are thrown as std::runtime_error.
RunSummary RunClient(const ClientOptions& options, const std::atomic<bool>* stop = nullptr,
                     const std::function<void(engine::Engine&)>& configure = {});

}  // namespace client
