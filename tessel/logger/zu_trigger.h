// One-shot flags that the log manager's background tasks wait on: any thread
// sets one, a task waits for the first of several (with an optional time-out
// on the engine's real time), and the consumer puts a fresh one in place.
//
//   ZuTriggerSlot flush;                                     // holds a fresh trigger
//   flush.Set();                                             // any thread; again does nothing
//   int which = co_await ZuTrigger::WaitAny({flush.Get(), stop.Get()}, 1.0);   // -1: 1 s passed
//   if (flush.IsSet()) flush.Renew();                        // the consumer replaces it
//
// A wait leaves nothing behind on the triggers it did not take, so a task
// may wait on a trigger that is never set as often as it likes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tasks/task.h"

namespace Zuvanti::Tessel::Logger {

class ZuTrigger {
 public:
  ZuTrigger() = default;
  ZuTrigger(const ZuTrigger&) = delete;
  ZuTrigger& operator=(const ZuTrigger&) = delete;

  // True for the call that set it; later calls do nothing.
  bool Set();
  bool IsSet() const;

  // Completes once one of the triggers is set (null entries are skipped) or,
  // with a time-out, once that many seconds of the engine's real time have
  // passed. Gives the index of the first trigger of the list that is set,
  // or -1. The task goes on on the thread that set the trigger (the main
  // thread for the clock); callers that must not stay there switch away.
  static tasks::Task<int> WaitAny(std::vector<std::shared_ptr<ZuTrigger>> triggers,
                                  std::optional<double> timeoutSeconds = std::nullopt);
  // The index of the first set trigger of the list, or -1.
  static int FirstSet(const std::vector<std::shared_ptr<ZuTrigger>>& triggers);

  // Waits registered now (for tests: a finished wait leaves none).
  std::size_t waiterCount() const;

 private:
  friend class ZuTriggerWaiter;
  using WaiterId = std::uint64_t;

  // Completes wake at once when already set; the id is then 0.
  WaiterId AddWaiter(const tasks::CompletionSource<void>& wake);
  void RemoveWaiter(WaiterId id);

  mutable std::mutex mutex_;
  bool set_ = false;                                                         // guarded by mutex_
  WaiterId lastId_ = 0;                                                      // guarded by mutex_
  std::vector<std::pair<WaiterId, tasks::CompletionSource<void>>> waiters_;  // guarded by mutex_
};

// One wake-up registered on several triggers: its task completes when any of
// them is set. Going away takes the registration off every trigger and
// completes the task, so nothing stays suspended on it.
class ZuTriggerWaiter {
 public:
  explicit ZuTriggerWaiter(std::vector<std::shared_ptr<ZuTrigger>> triggers);
  ~ZuTriggerWaiter();
  ZuTriggerWaiter(const ZuTriggerWaiter&) = delete;
  ZuTriggerWaiter& operator=(const ZuTriggerWaiter&) = delete;

  tasks::Task<void> Task() const { return wake_.GetTask(); }

 private:
  std::vector<std::shared_ptr<ZuTrigger>> triggers_;
  std::vector<ZuTrigger::WaiterId> ids_;
  tasks::CompletionSource<void> wake_;
};

// A place for one trigger that its consumer replaces: thread-safe reads,
// sets and replacements. An empty slot (none) drops sets.
class ZuTriggerSlot {
 public:
  // With a fresh trigger, or empty.
  explicit ZuTriggerSlot(bool withTrigger = true);
  ZuTriggerSlot(const ZuTriggerSlot&) = delete;
  ZuTriggerSlot& operator=(const ZuTriggerSlot&) = delete;

  // The trigger in place, or null.
  std::shared_ptr<ZuTrigger> Get() const;
  // Sets the trigger in place: false when there is none or it was set.
  bool Set();
  bool IsSet() const;
  bool HasTrigger() const { return Get() != nullptr; }
  // A fresh trigger in place of the old one.
  void Renew();
  // None in place.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<ZuTrigger> trigger_;  // guarded by mutex_
};

// Completes after that many seconds of the engine's real time (virtual
// under a virtual clock), on the main thread.
tasks::Task<void> RealTimeDelay(double seconds);

}  // namespace Zuvanti::Tessel::Logger
