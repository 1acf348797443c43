// The engine's scheduler of per-frame routines. Components start and stop
// routines through Component::StartRoutine and friends; the engine drives the
// scheduler at the points of its frame. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/routine.h"

namespace engine {

class Engine;

namespace detail {

struct RoutineState : std::enable_shared_from_this<RoutineState> {
  Routine::Coroutine coroutine;
  Engine* engine = nullptr;
  Component* owner = nullptr;  // cleared when the routine ends
  Wait wait;
  std::vector<std::shared_ptr<RoutineState>> awaiters;  // routines waiting for this one
  bool running = false;                                 // a step is executing
  bool done = false;
  bool failed = false;
  bool stopped = false;
  bool abortAfterStep = false;  // end once the current step suspends (stopped or awaited failure)

  ~RoutineState();
};

}  // namespace detail

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
  ~RoutineScheduler();

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(const std::shared_ptr<detail::RoutineState>& state);

  // Called by the awaiters while a step suspends.
  void Register(const std::shared_ptr<detail::RoutineState>& state);

  // Frame points.
  void RunPolled();  // next frame, time, condition and operation waits
  void RunFixedStep();
  void RunEndOfFrame();

  std::size_t activeCount() const { return active_; }
  // Ends every routine without running it further; for shutdown.
  void StopEverything();

 private:
  void Resume(const std::shared_ptr<detail::RoutineState>& state);
  void RunReady();
  void Finish(const std::shared_ptr<detail::RoutineState>& state, bool failed);
  bool Ready(const detail::RoutineState& state) const;

  Engine& engine_;
  std::vector<std::shared_ptr<detail::RoutineState>> polled_;
  std::vector<std::shared_ptr<detail::RoutineState>> fixed_;
  std::vector<std::shared_ptr<detail::RoutineState>> endOfFrame_;
  std::vector<std::shared_ptr<detail::RoutineState>> ready_;  // to resume now (awaited routine ended)
  bool drainingReady_ = false;
  std::size_t active_ = 0;
};

}  // namespace engine
