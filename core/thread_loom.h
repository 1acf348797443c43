// Main-thread dispatch and bounded worker runs.
//
//   ThreadLoom::QueueOnMainThread([] { ... });          // any thread: runs in the next frame's run
//   ThreadLoom::QueueOnMainThread([] { ... }, 2.5f);    // once 2.5 s of game time have passed
//   ThreadLoom::RunAsync([] { ... });                   // on the thread pool, at most 8 at once
//
// The launch adds the component first, so its run sees work queued by every
// later component. Work queued before it wakes is kept and runs once it does.
// Each frame the run invokes every action queued before it (in queue order),
// then every delayed item that is due (in queue order, whatever the due
// times); what the run's own actions queue waits for the next frame (one pass
// of tasks::MainThreadQueue). An action that throws is logged and the run
// goes on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "core/zu_component.h"
#include "tasks/main_thread_queue.h"

namespace ZuFramework {

struct DelayedQueueItem {
  // Game time (s) at which the item is due. Kept in double precision so that
  // due times keep frame resolution however long the game runs.
  double time = 0;
  std::function<void()> action;
};

class ThreadLoom : public ZuComponent {
 public:
  static constexpr int MaxThreads = 8;

  // The last ThreadLoom the engine woke; null before, and again once that
  // one is destroyed (the queues stay for the next one).
  static ThreadLoom* Instance() { return s_instance; }

  // Any thread. A delay of exactly 0 queues for the next run; any other
  // (also a negative one) queues until this frame's game time plus the delay.
  static void QueueOnMainThread(std::function<void()> action);
  static void QueueOnMainThread(std::function<void()> action, float delaySeconds);

  // Any thread. Blocks while MaxThreads items run, then starts the action on
  // the process thread pool. An exception from the action is logged; the
  // slot is freed either way.
  static void RunAsync(std::function<void()> action);

  // Worker items started and not yet finished.
  static int RunningThreads() { return s_numThreads.load(); }
  // Callers of RunAsync now waiting for a slot; for tests.
  static int WaitingForSlot() { return s_waitingForSlot.load(); }
  // Forgets the instance and everything queued; for tests.
  static void ResetForTests();

  // The class logger (tag "ThreadLoom", framework prefix tag): failed
  // actions and worker items are logged through it.
  static IZuLogger& s_logger();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The two queues; each keeps its own lock and the frame's working copy,
  // reused between frames.
  static tasks::MainThreadQueue<std::function<void()>> _actions;
  static tasks::MainThreadQueue<DelayedQueueItem> _delayed;

  static inline ThreadLoom* s_instance = nullptr;
  static inline std::atomic<int> s_numThreads{0};
  static inline std::atomic<int> s_waitingForSlot{0};
  static inline std::mutex s_slotMutex;
  static inline std::condition_variable s_slotFreed;
};

}  // namespace ZuFramework
