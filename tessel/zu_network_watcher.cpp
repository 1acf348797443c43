/*
 * Turns a per-frame call into a slower poll of the engine's reachability, with two results: an
 * event raised on a change, and queued completion sources completed while the network is
 * reachable. Construct seeds the stored reading, StartWatch hands the watcher to the lifecycle
 * observer, and OnUpdate then compares each new reading with the stored one. WaitAvaliable parks
 * its coroutine on the source at the front of the queue until ReleaseWaiters drains it. The
 * handler list is replaced by compare-and-exchange, while the queue relies on a mutex.
 */
#include "tessel/zu_network_watcher.h"

#include <string>
#include <utility>

#include "tasks/frame_waits.h"
#include "tessel/async_utils.h"
#include "tessel/tessel_context.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_singleton.h"

namespace Zuvanti::Tessel::Core {

namespace {

bool Reachable(engine::NetworkReachability reachability) {
  return reachability != engine::NetworkReachability::NotReachable;
}

std::string NameOf(engine::NetworkReachability reachability) {
  return std::string(engine::ToString(reachability));
}

}  // namespace

// ---- ZuReachabilityChangeEvent

// libstdc++ 12's std::atomic<std::shared_ptr>::load gives back its internal
// lock with a relaxed store, so by the memory model its read of the pointer
// is not ordered before the next exchange's write (ThreadSanitizer reports
// it). A compare-and-exchange that fails reads the same value and gives the
// lock back in order; the list is never null, so this one always fails.
std::shared_ptr<const ZuReachabilityChangeEvent::Handlers> ZuReachabilityChangeEvent::Snapshot() const {
  std::shared_ptr<const Handlers> seen;
  handlers_.compare_exchange_strong(seen, std::shared_ptr<const Handlers>());
  return seen;
}

engine::EventToken ZuReachabilityChangeEvent::Add(OnNetworkReachabilityChange handler) {
  if (!handler) return 0;
  // Drawn once, before the loop, so retries keep the same token; the counter starts at 0, so the
  // first handler gets 1.
  const engine::EventToken token = lastToken_.fetch_add(1) + 1;
  std::shared_ptr<const Handlers> seen = Snapshot();
  std::shared_ptr<const Handlers> next;
  do {
    auto copy = std::make_shared<Handlers>(*seen);
    // The handler is copied, not moved, because a failed exchange reloads seen with the current
    // list and the loop builds a new copy from it.
    copy->push_back(Entry{token, handler});
    next = std::move(copy);
  } while (!handlers_.compare_exchange_weak(seen, next));
  return token;
}

bool ZuReachabilityChangeEvent::Remove(engine::EventToken token) {
  std::shared_ptr<const Handlers> seen = Snapshot();
  for (;;) {
    auto copy = std::make_shared<Handlers>(*seen);
    // Also the way out for the slower of two threads removing the same token: its exchange fails,
    // seen is reloaded without the entry, and it returns false.
    if (std::erase_if(*copy, [token](const Entry& e) { return e.token == token; }) == 0) return false;
    std::shared_ptr<const Handlers> next = std::move(copy);
    if (handlers_.compare_exchange_weak(seen, next)) return true;
  }
}

std::size_t ZuReachabilityChangeEvent::Count() const {
  return Snapshot()->size();
}

void ZuReachabilityChangeEvent::Invoke(engine::NetworkReachability reachability) const {
  // Holding the snapshot keeps its entries alive during the calls, so a handler may add or remove
  // handlers; one removed meanwhile can still be called by this raise.
  const std::shared_ptr<const Handlers> snapshot = Snapshot();
  for (const Entry& entry : *snapshot) entry.handler(reachability);
}

// ---- ZuCompletionSourceQueue

void ZuCompletionSourceQueue::Enqueue(value_type source) {
  std::lock_guard lock(mutex_);
  sources_.push_back(std::move(source));
}

bool ZuCompletionSourceQueue::TryDequeue(value_type& source) {
  std::lock_guard lock(mutex_);
  if (sources_.empty()) return false;
  source = std::move(sources_.front());
  sources_.pop_front();
  return true;
}

bool ZuCompletionSourceQueue::TryPeek(value_type& source) const {
  std::lock_guard lock(mutex_);
  if (sources_.empty()) return false;
  source = sources_.front();
  return true;
}

// The answer may be outdated once the lock is released, so a consumer should rely on TryDequeue's
// result instead.
bool ZuCompletionSourceQueue::IsEmpty() const {
  std::lock_guard lock(mutex_);
  return sources_.empty();
}

std::size_t ZuCompletionSourceQueue::Count() const {
  std::lock_guard lock(mutex_);
  return sources_.size();
}

// ---- ZuNetworkWatcher

IZuLogger& ZuNetworkWatcher::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("ZuNetworkWatcher");
  return logger;
}

ZuNetworkWatcher* ZuNetworkWatcher::Instance() {
  return SharedInstance().get();
}

std::shared_ptr<ZuNetworkWatcher> ZuNetworkWatcher::SharedInstance() {
  return ZuSingleton::GetInstance<ZuNetworkWatcher>([](std::type_index) { return Create(); });
}

std::shared_ptr<ZuNetworkWatcher> ZuNetworkWatcher::Create() {
  // Plain new, as std::make_shared cannot reach the private constructor. Construct runs only after
  // the shared_ptr owns the object, because weak_from_this gives an empty pointer before that.
  std::shared_ptr<ZuNetworkWatcher> watcher(new ZuNetworkWatcher());
  watcher->Construct();
  return watcher;
}

void ZuNetworkWatcher::Construct() {
  s_logger().Debug("create instance");
  if (!AsyncUtils::IsInMainThread()) {
    // Only the reading moves to the main thread: the first poll still
    // initialises, as nothing here sets _isInitialized.
    const std::weak_ptr<ZuNetworkWatcher> weak = weak_from_this();
    AsyncUtils::RunOnMainThread([weak] {
      auto self = weak.lock();
      // The flag test keeps a late read from overwriting what a poll has already stored.
      if (self && !self->_isInitialized)
        self->_lastReachability = engine::Application::internetReachability();
    });
    return;
  }
  _lastReachability = engine::Application::internetReachability();
  _isInitialized = true;
  s_logger().Debug([this] { return "current reachability " + NameOf(_lastReachability); });
}

void ZuNetworkWatcher::StartWatch() {
  s_logger().Info("start watch");
  // Without an observer nothing is scheduled and the call only logs.
  if (auto observer = TesselContext::Instance()->lifecycleObserver())
    observer->ScheduleUpdate(shared_from_this());
}

void ZuNetworkWatcher::StopWatch() {
  s_logger().Info("stop watch");
  if (auto observer = TesselContext::Instance()->lifecycleObserver()) {
    observer->UnscheduleUpdate(shared_from_this());
  }
}

bool ZuNetworkWatcher::IsNetworkAvaliable() const {
  return Reachable(engine::Application::internetReachability());
}

tasks::Task<void> ZuNetworkWatcher::WaitAvaliable(tasks::CancellationToken token) {
  return Wait(shared_from_this(), std::move(token));
}

// A static coroutine that owns the watcher, so a wait never outlives it.
tasks::Task<void> ZuNetworkWatcher::Wait(std::shared_ptr<ZuNetworkWatcher> self,
                                         tasks::CancellationToken token) {
  if (!AsyncUtils::IsInMainThread()) {
    s_logger().Debug("to main thread");
    // The peek and the enqueue below take the queue's lock separately, so they depend on one
    // thread doing both.
    co_await tasks::NextFrame();
  }
  if (self->IsNetworkAvaliable()) {
    s_logger().Debug("Network is reachable");
    co_return;
  }
  // A cancelled wait ends normally, without an error, so a caller passing a token must ask
  // IsNetworkAvaliable to tell the two outcomes apart.
  if (token.IsCancellationRequested()) {
    s_logger().Debug("Cancel is requested");
    co_return;
  }
  // Only the main thread adds, reads and releases sources, so the source
  // peeked here cannot be taken out before it is awaited.
  ZuCompletionSourceQueue::value_type source;
  // Waiters share one source: three waits begun before a release leave a single entry in the
  // queue, and completing it resumes all three.
  if (self->NetworkAvaliableDoneSources.TryPeek(source)) {
    s_logger().Debug("reuse source");
  } else {
    s_logger().Debug("create source");
    self->NetworkAvaliableDoneSources.Enqueue(source);
  }
  s_logger().Debug("wait done source");
  const tasks::Task<bool> done = source.GetTask();
  co_await done;
}

void ZuNetworkWatcher::NotifyReachabilityChange() {
  const engine::NetworkReachability reachability = _lastReachability;
  s_logger().Debug([reachability] { return "NotifyReachabilityChange -> " + NameOf(reachability); });
  ReachabilityChangeEvent.Invoke(reachability);
}

void ZuNetworkWatcher::OnUpdate() {
  // From 0 the count runs 1, 2, up to 59 and back to 0, so the first poll comes on the 60th call.
  _count = (_count + 1) % NETWORK_CHECK_INTERVAL_FRAMES;
  if (_count != 0) return;
  const engine::NetworkReachability reading = engine::Application::internetReachability();
  // The stored value may still be the default NotReachable here, so comparing against it could
  // raise a change that never happened.
  if (!_isInitialized) {
    _isInitialized = true;
    _lastReachability = reading;
  } else if (reading != _lastReachability) {
    // Stored before the raise because NotifyReachabilityChange reads the field, and so that a
    // throwing handler does not make the next poll see the same change again.
    _lastReachability = reading;
    NotifyReachabilityChange();  // a handler's error ends the poll here, before the release
  }
  // Tested on each completed poll, not just on a change: a wait begun during a short outage
  // between two reachable polls is still released.
  if (Reachable(reading)) ReleaseWaiters();
}

void ZuNetworkWatcher::ReleaseWaiters() {
  // TryDequeue has released the lock by the time the source completes, so resumed code may use the
  // queue.
  ZuCompletionSourceQueue::value_type source;
  while (NetworkAvaliableDoneSources.TryDequeue(source)) source.TrySetResult(true);
}

void ZuNetworkWatcher::ResetForTests() {
  ZuSingleton::DestroySingleton<ZuNetworkWatcher>();
}

}  // namespace Zuvanti::Tessel::Core
