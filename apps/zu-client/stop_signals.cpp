#include "stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "lua/interrupt.h"

namespace client {
namespace {

// Shared with the handler: lock-free atomics and a pipe only.
std::atomic<bool> g_stop{false};
std::atomic<int> g_signal{0};
std::atomic<int> g_signalCount{0};
int g_pipe[2] = {-1, -1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int sig) {
  // A second signal: whoever sends it wants the process gone now.
  if (g_signalCount.fetch_add(1) > 0) _exit(128 + sig);
  const int savedErrno = errno;
  g_signal.store(sig);
  g_stop.store(true);
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

// Blocks until the handler or RunEnded writes a byte.
void WaitForByte() {
  char byte = 0;
  while (read(g_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

StopSignals::StopSignals() {
  if (g_pipe[0] >= 0) throw std::logic_error("StopSignals: one object per process");
  if (pipe2(g_pipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the signal pipe");
  g_stop.store(false);
  g_signal.store(0);
  g_signalCount.store(0);
  watchdog_ = std::thread([this] { Watch(); });
  SetHandler(SIGINT, &OnStopSignal);
  SetHandler(SIGTERM, &OnStopSignal);
}

StopSignals::~StopSignals() {
  RunEnded();
  SetHandler(SIGINT, SIG_DFL);
  SetHandler(SIGTERM, SIG_DFL);
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

const std::atomic<bool>& StopSignals::stopRequested() const {
  return g_stop;
}

int StopSignals::signal() const {
  return g_signal.load();
}

bool StopSignals::interrupted() const {
  return armed_.load() && lua::Interrupt::raisedCount() > raisedBefore_.load();
}

void StopSignals::RunEnded() {
  if (!watchdog_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  endedChanged_.notify_all();
  const char byte = 0;
  [[maybe_unused]] ssize_t written = write(g_pipe[1], &byte, 1);
  watchdog_.join();
}

void StopSignals::Watch() {
  WaitForByte();
  std::unique_lock lock(mutex_);
  if (endedChanged_.wait_for(lock, kGrace, [this] { return ended_; })) return;
  // The frame loop did not get the stop: a script holds the main thread.
  std::fputs("zu-client: the scripts do not return after the stop signal; interrupting them\n", stderr);
  raisedBefore_.store(lua::Interrupt::raisedCount());
  armed_.store(true);
  lua::Interrupt::Arm();
  if (endedChanged_.wait_for(lock, kLastChance, [this] { return ended_; })) return;
  std::fputs("zu-client: the interrupted run still does not end; ending the process\n", stderr);
  _exit(128 + g_signal.load());
}

}  // namespace client
