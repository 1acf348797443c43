// A watchdog for the main thread: a detector thread posts an empty probe to
// the main thread's dispatch context and logs, at debug level, each 500 ms
// the probe waits (three times at most, then a 5 s pause). While the
// application has no focus it only looks again every second.
//
//   ZuThreadMonitor::Instance()->StartWatchDog();   // main thread
//   ...
//   ZuThreadMonitor::Instance()->StopWatchDog();    // ends and joins the detector at once
//
// The monitor sits on the hidden persistent holder "ZuThreadMonitorHolder";
// quitting the application, or destroying the holder, stops the detector.
// The class is first used (Instance) on the main thread of a running engine.
// Nothing in the kit starts it and the scripts cannot reach it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/component.h"
#include "engine/object.h"
#include "tasks/main_thread_context.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;

// The time the detector sleeps in. A sleep ends early once its stop test
// holds; the test is made at the start and after every Wake.
class ZuDetectorClock {
 public:
  virtual ~ZuDetectorClock() = default;
  // True when the milliseconds passed, false when stopped() ended the sleep.
  virtual bool SleepFor(std::int64_t ms, const std::function<bool()>& stopped) = 0;
  // Any thread: every sleeper tests its stop condition again.
  virtual void Wake() = 0;
};

// Steady (monotonic) time, waiting on a condition variable.
class ZuSteadyDetectorClock final : public ZuDetectorClock {
 public:
  bool SleepFor(std::int64_t ms, const std::function<bool()>& stopped) override;
  void Wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
};

class ZuThreadMonitor : public engine::Component {
 public:
  static constexpr const char* HOLDER_NAME = "ZuThreadMonitorHolder";
  static constexpr std::int64_t PROBE_WAIT_MS = 500;       // one wait for the probe
  static constexpr int PROBE_WAITS = 3;                    // waits before the pause
  static constexpr std::int64_t BLOCKED_PAUSE_MS = 5000;   // after a probe that did not run
  static constexpr std::int64_t UNFOCUSED_STEP_MS = 1000;  // a pass while unfocused

  // The watchdog, made with its holder on the first read (main thread of a
  // running engine, else std::logic_error).
  static ZuThreadMonitor* Instance();

  // Starts the detector thread unless one exists.
  void StartWatchDog();
  // Ends the detector at once, also in the middle of a sleep, and joins it.
  void StopWatchDog();
  bool hasDetector() const;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // The clock of detectors started from now on; null: steady time.
  static void SetClockForTests(std::shared_ptr<ZuDetectorClock> clock);
  // Destroys a live holder at once (its detector stopped), forgets the
  // first-use values and the test clock; for tests.
  static void ResetForTests();

  // The class's logger (tag "ZuThreadMonitor", prefix "Tessel").
  static IZuLogger& s_logger();

 private:
  static ZuThreadMonitor* Create();
  void DetectorLoop(std::shared_ptr<ZuDetectorClock> clock);
  void ProbeMainThread(ZuDetectorClock& clock);
  void Sleep(ZuDetectorClock& clock, std::int64_t ms);

  // Set by the first Instance, on the main thread.
  static inline std::atomic<std::thread::id> s_mainThread{};
  static inline std::atomic<tasks::MainThreadContext*> s_mainThreadTaskScheduler{nullptr};
  static inline engine::Handle<ZuThreadMonitor> s_instance;    // guarded by s_lock
  static inline std::mutex s_lock;                             // the class-wide creation lock
  static inline std::shared_ptr<ZuDetectorClock> s_testClock;  // guarded by s_lock

  mutable std::mutex detectorLock_;                 // serialises StartWatchDog and StopWatchDog
  std::optional<std::thread> detectorThread;        // guarded by detectorLock_
  std::shared_ptr<ZuDetectorClock> detectorClock_;  // guarded by detectorLock_: the running detector's
  std::atomic<bool> isRunning{false};
  std::atomic<bool> isAppFocused{true};
};

}  // namespace Zuvanti::Tessel::Core
