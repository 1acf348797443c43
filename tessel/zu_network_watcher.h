// Watches the engine's internet reachability while started: a poll every 60
// frames raises ReachabilityChangeEvent when the reachability changed, and
// releases everyone waiting for a reachable network.
//
//   ZuNetworkWatcher* watcher = ZuNetworkWatcher::Instance();
//   watcher->ReachabilityChangeEvent.Add([](engine::NetworkReachability r) { ... });
//   watcher->StartWatch();                        // polls from the context's per-frame pass
//   co_await watcher->WaitAvaliable(token);       // done once a poll sees a reachable network
//
// The kit neither starts nor waits on it; it is there for code built on the
// kit. Instance, the event's Add and Remove, IsNetworkAvaliable,
// internetReachability and WaitAvaliable may be used on any thread; the
// polls and the release of waiters happen on the main thread. Waiters are
// released only while the watcher is started.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/application.h"
#include "engine/event.h"
#include "tasks/cancellation.h"
#include "tasks/task.h"
#include "tessel/tessel_lifecycle_observer.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;

using OnNetworkReachabilityChange = std::function<void(engine::NetworkReachability)>;

// The reachability event. Its handler list is immutable and swapped whole by
// compare-and-exchange, so adding and removing take no lock and never lose a
// concurrent change; a raise calls the list it read at its start.
class ZuReachabilityChangeEvent {
 public:
  // A token for Remove, never 0; an empty handler is refused with 0.
  engine::EventToken Add(OnNetworkReachabilityChange handler);
  // True when the token named a handler still in the list.
  bool Remove(engine::EventToken token);
  std::size_t Count() const;
  // Calls every handler in the order added; a handler's exception goes on
  // to the caller and the later handlers are not called.
  void Invoke(engine::NetworkReachability reachability) const;

 private:
  struct Entry {
    engine::EventToken token;
    OnNetworkReachabilityChange handler;
  };
  using Handlers = std::vector<Entry>;

  std::shared_ptr<const Handlers> Snapshot() const;

  // Never null. Mutable: Snapshot reads it with a compare-and-exchange.
  mutable std::atomic<std::shared_ptr<const Handlers>> handlers_{std::make_shared<const Handlers>()};
  std::atomic<engine::EventToken> lastToken_{0};
};

// A first-in-first-out queue of completion sources that any thread may use.
class ZuCompletionSourceQueue {
 public:
  using value_type = tasks::CompletionSource<bool>;

  void Enqueue(value_type source);
  bool TryDequeue(value_type& source);
  // The first source, left in the queue.
  bool TryPeek(value_type& source) const;
  bool IsEmpty() const;
  std::size_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::deque<value_type> sources_;  // guarded by mutex_
};

class ZuNetworkWatcher : public IOnUpdateObserver, public std::enable_shared_from_this<ZuNetworkWatcher> {
 public:
  // Frames between two polls.
  static constexpr std::int32_t NETWORK_CHECK_INTERVAL_FRAMES = 60;

  // The process-wide watcher, made through ZuSingleton on first use. Made on
  // the main thread it reads the reachability at once; made elsewhere it
  // hands that read to the main thread and its first poll only initialises.
  static ZuNetworkWatcher* Instance();
  // The same as a shared owner.
  static std::shared_ptr<ZuNetworkWatcher> SharedInstance();

  ZuReachabilityChangeEvent ReachabilityChangeEvent;
  // Waiters' shared sources; each completes with true.
  ZuCompletionSourceQueue NetworkAvaliableDoneSources;

  // Schedules (StartWatch) or unschedules (StopWatch) the watcher on the
  // context's lifecycle observer (TesselContext::Instance(): main thread,
  // or once the context exists).
  void StartWatch();
  void StopWatch();

  // The reachability of the last poll (or of the construction).
  engine::NetworkReachability internetReachability() const { return _lastReachability.load(); }
  // Whether the engine reports a reachable network now.
  bool IsNetworkAvaliable() const;
  // Completes on the main thread when the network is reachable: at once when
  // it is now, or when the token is already cancelled; otherwise at the poll
  // of the started watcher that sees it reachable. Cancelling the token
  // later does not end the wait.
  tasks::Task<void> WaitAvaliable(tasks::CancellationToken token = {});
  // Logs the last reachability and raises the event with it.
  void NotifyReachabilityChange();

  // The per-frame step (main thread): a poll every 60th call.
  void OnUpdate() override;

  // Forgets the watcher (its pending waiters are left as they are); for tests.
  static void ResetForTests();

  // The class's logger (tag "ZuNetworkWatcher", prefix "Tessel").
  static IZuLogger& s_logger();

 private:
  ZuNetworkWatcher() = default;
  static std::shared_ptr<ZuNetworkWatcher> Create();
  void Construct();
  static tasks::Task<void> Wait(std::shared_ptr<ZuNetworkWatcher> self, tasks::CancellationToken token);
  void ReleaseWaiters();

  bool _isInitialized = false;  // main thread
  std::int32_t _count = 0;      // main thread
  // Written on the main thread; atomic so the property reads whole anywhere.
  std::atomic<engine::NetworkReachability> _lastReachability{engine::NetworkReachability::NotReachable};
};

}  // namespace Zuvanti::Tessel::Core
