/*
 * Runs a detector thread that posts probes to the main thread and sleeps between looks at their
 * completion. StartWatchDog and StopWatchDog manage that thread under detectorLock_, while s_lock
 * guards the single instance and the test clock. The loop itself takes neither lock and reads
 * atomics: the running flag, the focus flag and the recorded scheduler. Its sleeps go through a
 * clock that tests the running flag, and a sleep cut short throws out of the loop, which lets the
 * join in StopWatchDog return without waiting out a pause.
 */
#include "tessel/zu_thread_monitor.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "tasks/main_loop.h"
#include "tasks/task.h"
#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

namespace {

// Thrown by a sleep that StopWatchDog ended; it ends the loop silently.
struct DetectorStopped {};

const char* StatusName(tasks::TaskStatus status) {
  switch (status) {
    case tasks::TaskStatus::Running:
      return "Running";
    case tasks::TaskStatus::Succeeded:
      return "Succeeded";
    case tasks::TaskStatus::Failed:
      return "Failed";
    case tasks::TaskStatus::Canceled:
      return "Canceled";
  }
  return "Unknown";
}

}  // namespace

// ---- ZuSteadyDetectorClock

bool ZuSteadyDetectorClock::SleepFor(std::int64_t ms, const std::function<bool()>& stopped) {
  // The deadline is fixed once, so a wake-up that finds stopped() false sleeps only for the time
  // that was left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::unique_lock lock(mutex_);
  // wait_until returns the final value of stopped(), so a stop first seen at the deadline still
  // counts as a cut-short sleep.
  return !woken_.wait_until(lock, deadline, stopped);
}

void ZuSteadyDetectorClock::Wake() {
  // Taking the lock orders the caller's change of the stop condition before
  // a sleeper's next test, so no wake-up is lost.
  { std::lock_guard lock(mutex_); }
  woken_.notify_all();
}

// ---- ZuThreadMonitor

IZuLogger& ZuThreadMonitor::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("ZuThreadMonitor");
  return logger;
}

// A live monitor is returned on any thread; only making one is tied to the main thread. s_lock
// stays held through Create so that two callers cannot make two holders, and since std::mutex is
// not recursive, nothing that runs inside Create may call Instance, StartWatchDog or
// ResetForTests.
ZuThreadMonitor* ZuThreadMonitor::Instance() {
  std::lock_guard lock(s_lock);
  if (ZuThreadMonitor* live = s_instance.Get()) return live;
  if (engine::Engine::Current() == nullptr || !tasks::MainLoop::Main().IsMainThread()) {
    throw std::logic_error("ZuThreadMonitor is first used on the main thread of a running engine");
  }
  s_logger().Debug("Create ZuThreadMonitorHolder");
  return Create();
}

ZuThreadMonitor* ZuThreadMonitor::Create() {
  // Recorded once and kept when the holder is destroyed, so a later monitor reuses both values
  // until ResetForTests clears them.
  if (s_mainThreadTaskScheduler.load() == nullptr) {
    s_mainThread = std::this_thread::get_id();
    s_mainThreadTaskScheduler = tasks::MainThreadContext::Current();
  }
  engine::GameObject* holder = engine::GameObject::Create(HOLDER_NAME);
  holder->SetHidden(true);
  engine::DontDestroyOnLoad(holder);
  auto* monitor = holder->AddComponent<ZuThreadMonitor>();
  s_instance = monitor;
  s_logger().Info("Singleton instance created");
  return monitor;
}

void ZuThreadMonitor::StartWatchDog() {
  std::lock_guard lock(detectorLock_);
  // The thread object remains after a loop that ended on an error, so a new detector needs
  // StopWatchDog first.
  if (detectorThread) return;
  {
    // Lock order is detectorLock_, then s_lock; taking them the other way round elsewhere could
    // deadlock.
    std::lock_guard classLock(s_lock);
    detectorClock_ = s_testClock ? s_testClock : std::make_shared<ZuSteadyDetectorClock>();
  }
  // Set before the thread exists, otherwise the loop could read false and end at once.
  isRunning = true;
  detectorThread.emplace(&ZuThreadMonitor::DetectorLoop, this, detectorClock_);
}

// The flag must fall before Wake, because the woken sleeper tests it. The join happens with
// detectorLock_ held, so the detector thread must never take that lock or call this method.
void ZuThreadMonitor::StopWatchDog() {
  std::lock_guard lock(detectorLock_);
  isRunning = false;
  if (!detectorThread) return;
  detectorClock_->Wake();
  detectorThread->join();
  detectorThread.reset();
  detectorClock_.reset();
}

bool ZuThreadMonitor::hasDetector() const {
  std::lock_guard lock(detectorLock_);
  return detectorThread.has_value();
}

void ZuThreadMonitor::DetectorLoop(std::shared_ptr<ZuDetectorClock> clock) {
  s_logger().Info("Thread detector started");
  // An exception leaving a thread's function ends the process through std::terminate, so every one
  // is caught here.
  try {
    while (isRunning) {
      // Focus is looked at once per pass; losing it during a blocked probe takes effect only after
      // that pass, up to 3 * 500 + 5000 = 6500 ms later.
      if (isAppFocused) {
        ProbeMainThread(*clock);
      } else {
        Sleep(*clock, UNFOCUSED_STEP_MS);
      }
    }
  } catch (const DetectorStopped&) {
    // Ended by StopWatchDog: nothing to report.
  } catch (const std::exception& e) {
    s_logger().Warn(e);
  } catch (...) {
    s_logger().Warn("the detector failed with a non-standard error");
  }
  s_logger().Info("Thread detector stopped");
}

// One pass: a fresh probe, also when an earlier one has not run yet.
void ZuThreadMonitor::ProbeMainThread(ZuDetectorClock& clock) {
  tasks::MainThreadContext* scheduler = s_mainThreadTaskScheduler.load();
  if (scheduler == nullptr) throw std::logic_error("no main-thread dispatch context was recorded");
  tasks::CompletionSource<> probe;
  // The posted function holds its own copy of the source, so it can still run after this pass has
  // returned.
  scheduler->Post([probe]() mutable { probe.TrySetResult(); });
  const tasks::Task<> probeTask = probe.GetTask();
  // Sleeping before the check also paces the loop, as a completed probe is followed directly by a
  // new one. A probe run after 700 ms is logged once, at 500 ms, and found complete at 1000 ms.
  for (int wait = 1; wait <= PROBE_WAITS; ++wait) {
    Sleep(clock, PROBE_WAIT_MS);
    if (probeTask.IsCompleted()) return;
    s_logger().Debug([&] {
      return "Main thread has not run the probe for " + std::to_string(wait * PROBE_WAIT_MS) +
             " ms, probe task status: " + StatusName(probeTask.Status());
    });
  }
  Sleep(clock, BLOCKED_PAUSE_MS);
}

// Turning the result into an exception leaves ProbeMainThread and the loop in one step, with no
// check at each call.
void ZuThreadMonitor::Sleep(ZuDetectorClock& clock, std::int64_t ms) {
  if (!clock.SleepFor(ms, [this] { return !isRunning.load(); })) throw DetectorStopped{};
}

void ZuThreadMonitor::Awake() {
  s_logger().Debug("Awake");
}

void ZuThreadMonitor::Start() {
  s_logger().Debug("Start");
}

void ZuThreadMonitor::LateUpdate() {
  s_logger().Debug("LateUpdate");
}

void ZuThreadMonitor::OnApplicationFocus(bool focused) {
  isAppFocused = focused;
}

void ZuThreadMonitor::OnApplicationQuit() {
  StopWatchDog();
}

// The detector reads this component's flags, so it may not outlive it.
void ZuThreadMonitor::OnDestroy() {
  StopWatchDog();
}

void ZuThreadMonitor::SetClockForTests(std::shared_ptr<ZuDetectorClock> clock) {
  std::lock_guard lock(s_lock);
  s_testClock = std::move(clock);
}

void ZuThreadMonitor::ResetForTests() {
  engine::Handle<ZuThreadMonitor> live;
  {
    std::lock_guard lock(s_lock);
    // The handle is copied so that s_lock is free before the holder is destroyed: OnDestroy takes
    // detectorLock_, which comes before s_lock in StartWatchDog.
    live = s_instance;
    s_instance.Reset();
    s_testClock.reset();
  }
  if (live) engine::DestroyImmediate(live->gameObject());
  // Cleared after the detector was joined; a running one would find no scheduler and fail with an
  // error.
  s_mainThread = std::thread::id();
  s_mainThreadTaskScheduler = nullptr;
}

}  // namespace Zuvanti::Tessel::Core
