/*
 * Implements a flag that goes from unset to set once, and a coroutine wait over several such
 * flags. A wait registers one completion source on each trigger through ZuTriggerWaiter; Set takes
 * the registered sources out and completes them, and the waiter's destructor removes what is left.
 * One mutex per trigger guards the flag and the waiter list together, so a registration either
 * lands before the flag flips and is woken by Set, or sees the flag and completes at once.
 */
#include "tessel/logger/zu_trigger.h"

#include "tasks/frame_waits.h"

namespace Zuvanti::Tessel::Logger {

bool ZuTrigger::Set() {
  std::vector<std::pair<WaiterId, tasks::CompletionSource<void>>> waiters;
  {
    std::lock_guard lock(mutex_);
    if (set_) return false;
    set_ = true;
    waiters.swap(waiters_);
  }
  // Outside the lock: a woken task may run here and touch this trigger.
  for (auto& [id, wake] : waiters) wake.TrySetResult();
  return true;
}

bool ZuTrigger::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

std::size_t ZuTrigger::waiterCount() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}

ZuTrigger::WaiterId ZuTrigger::AddWaiter(const tasks::CompletionSource<void>& wake) {
  {
    std::lock_guard lock(mutex_);
    if (!set_) {
      // Ids start at 1 because the counter is raised first, which leaves 0 to mean "not
      // registered" in RemoveWaiter.
      waiters_.emplace_back(++lastId_, wake);
      return lastId_;
    }
  }
  auto copy = wake;
  copy.TrySetResult();
  return 0;
}

void ZuTrigger::RemoveWaiter(WaiterId id) {
  if (id == 0) return;
  std::lock_guard lock(mutex_);
  for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
    if (it->first == id) {
      waiters_.erase(it);
      return;
    }
  }
}

int ZuTrigger::FirstSet(const std::vector<std::shared_ptr<ZuTrigger>>& triggers) {
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i] && triggers[i]->IsSet()) return static_cast<int>(i);
  }
  return -1;
}

tasks::Task<int> ZuTrigger::WaitAny(std::vector<std::shared_ptr<ZuTrigger>> triggers,
                                    std::optional<double> timeoutSeconds) {
  {
    // The inner scope ends the waiter before FirstSet runs, so its registrations are gone
    // whichever task won the race.
    ZuTriggerWaiter waiter(triggers);
    // No braced lists here: g++ 12 mishandles their arrays inside coroutines.
    std::vector<tasks::Task<void>> race;
    race.push_back(waiter.Task());
    if (timeoutSeconds) race.push_back(RealTimeDelay(*timeoutSeconds));
    co_await tasks::WhenAny(race);
  }
  // Read from the flags, not from the race: if triggers 0 and 2 are both set by now the result is
  // 0, whichever woke the task.
  co_return FirstSet(triggers);
}

ZuTriggerWaiter::ZuTriggerWaiter(std::vector<std::shared_ptr<ZuTrigger>> triggers)
    : triggers_(std::move(triggers)) {
  ids_.reserve(triggers_.size());
  // ids_ stays parallel to triggers_, with 0 for a null entry, since the destructor pairs them by
  // index.
  for (const auto& trigger : triggers_) ids_.push_back(trigger ? trigger->AddWaiter(wake_) : 0);
}

ZuTriggerWaiter::~ZuTriggerWaiter() {
  for (std::size_t i = 0; i < triggers_.size(); ++i) {
    if (triggers_[i]) triggers_[i]->RemoveWaiter(ids_[i]);
  }
  // Whoever still waits on the task (a race that another task won) ends now.
  wake_.TrySetResult();
}

ZuTriggerSlot::ZuTriggerSlot(bool withTrigger) {
  if (withTrigger) trigger_ = std::make_shared<ZuTrigger>();
}

std::shared_ptr<ZuTrigger> ZuTriggerSlot::Get() const {
  std::lock_guard lock(mutex_);
  return trigger_;
}

bool ZuTriggerSlot::Set() {
  auto trigger = Get();
  return trigger && trigger->Set();
}

bool ZuTriggerSlot::IsSet() const {
  auto trigger = Get();
  return trigger && trigger->IsSet();
}

void ZuTriggerSlot::Renew() {
  auto fresh = std::make_shared<ZuTrigger>();
  std::lock_guard lock(mutex_);
  trigger_ = std::move(fresh);
}

void ZuTriggerSlot::Clear() {
  std::lock_guard lock(mutex_);
  trigger_.reset();
}

tasks::Task<void> RealTimeDelay(double seconds) {
  co_await tasks::Delay(seconds, tasks::DelayType::RealTime);
}

}  // namespace Zuvanti::Tessel::Logger
