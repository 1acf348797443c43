// SIGINT and SIGTERM for the client program.
//
//   client::StopSignals signals;                    // installs the handlers, starts the watchdog
//   RunSummary s = client::RunClient(options, &signals.stopRequested());
//   signals.RunEnded();
//   if (signals.interrupted()) ...                  // the scripts had to be stopped by force
//
// The first signal asks for a clean stop: the frame loop ends at its next turn and the engine quits.
// When the run has not ended a second later, the main thread is stuck in a script: the watchdog arms
// lua::Interrupt, so the running script raises "interrupted" and the stop goes on. A second signal
// ends the process at once, as does a run that still has not ended a while after the interrupt.
// One object per process; the handlers only set a flag and write to a pipe (async-signal-safe).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace client {

class StopSignals {
 public:
  // How long the run may take to end after the signal before the scripts are
  // interrupted, and after that before the process is ended.
  static constexpr std::chrono::seconds kGrace{1};
  static constexpr std::chrono::seconds kLastChance{10};

  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  const std::atomic<bool>& stopRequested() const;
  // The signal that asked for the stop, 0 when none came.
  int signal() const;
  // A script had to be interrupted: the watchdog armed the interrupt and a
  // script raised "interrupted" since.
  bool interrupted() const;

  // The run is over: the watchdog ends. The handlers stay until the object
  // goes (a signal then changes nothing but a second one ends the process).
  void RunEnded();

 private:
  void Watch();

  std::mutex mutex_;  // guards ended_
  std::condition_variable endedChanged_;
  bool ended_ = false;
  std::atomic<bool> armed_{false};
  std::atomic<long> raisedBefore_{0};
  std::thread watchdog_;
};

}  // namespace client
