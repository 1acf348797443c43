/*
 * Passes engine lifecycle calls on as events and drives the per-frame observers. Each notification
 * is logged before its event is raised, so the log line is there even if a subscriber fails.
 * Update works on a snapshot of the observer list with the lock released; while it runs, schedule
 * and unschedule requests collect in two pending lists, which are merged at the end of the pass.
 * The running flag, guarded by the same mutex as the lists, decides which way a request goes.
 */
#include "tessel/tessel_lifecycle_observer.h"

#include <algorithm>
#include <string>

#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

namespace {

using ObserverList = std::vector<std::weak_ptr<IOnUpdateObserver>>;

// Identity of a weakly held observer; an expired entry matches nothing live.
bool Same(const std::weak_ptr<IOnUpdateObserver>& a, const IOnUpdateObserver* b) {
  // The expiry test keeps a dead entry, whose lock() gives null, from matching a null pointer.
  return !a.expired() && a.lock().get() == b;
}

bool Contains(const ObserverList& list, const IOnUpdateObserver* o) {
  return std::any_of(list.begin(), list.end(), [o](const auto& e) { return Same(e, o); });
}

void AppendUnlessThere(ObserverList& list, const std::shared_ptr<IOnUpdateObserver>& o) {
  if (!Contains(list, o.get())) list.push_back(o);
}

void RemoveIfThere(ObserverList& list, const IOnUpdateObserver* o) {
  std::erase_if(list, [o](const auto& e) { return Same(e, o); });
}

const char* FlagText(bool flag) {
  return flag ? "True" : "False";
}

}  // namespace

IZuLogger& TesselLifecycleObserver::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("TesselLifecycleObserver");
  return logger;
}

// Between passes the list is changed directly. During a pass the request is queued and cancels a
// pending removal, so the last request wins. If a listed observer is unscheduled and then
// scheduled in one pass, it ends up only in the add list, and the merge finds it already present
// and keeps the single entry.
void TesselLifecycleObserver::ScheduleUpdate(const std::shared_ptr<IOnUpdateObserver>& observer) {
  if (!observer) return;
  std::lock_guard lock(IsUpdateRunningLock);
  if (!_isUpdateRunning) {
    AppendUnlessThere(UpdateObservers, observer);
    return;
  }
  RemoveIfThere(ToRemoveUpdateObservers, observer.get());
  AppendUnlessThere(ToAddUpdateObservers, observer);
}

// Mirror of ScheduleUpdate. An observer unscheduled during a pass is still in the snapshot, so it
// can get one more OnUpdate in that pass.
void TesselLifecycleObserver::UnscheduleUpdate(const std::shared_ptr<IOnUpdateObserver>& observer) {
  if (!observer) return;
  std::lock_guard lock(IsUpdateRunningLock);
  if (!_isUpdateRunning) {
    RemoveIfThere(UpdateObservers, observer.get());
    return;
  }
  AppendUnlessThere(ToRemoveUpdateObservers, observer);
  RemoveIfThere(ToAddUpdateObservers, observer.get());
}

// Counts live entries only, since expired ones stay in the list until the end of a pass. Requests
// still pending are not included.
std::size_t TesselLifecycleObserver::updateObserverCount() const {
  std::lock_guard lock(IsUpdateRunningLock);
  return static_cast<std::size_t>(std::count_if(UpdateObservers.begin(), UpdateObservers.end(),
                                                [](const auto& e) { return !e.expired(); }));
}

// Takes the lock itself, so callers must not hold it.
void TesselLifecycleObserver::ClearLists() {
  std::lock_guard lock(IsUpdateRunningLock);
  UpdateObservers.clear();
  ToRemoveUpdateObservers.clear();
  ToAddUpdateObservers.clear();
}

void TesselLifecycleObserver::Awake() {
  s_logger().Info("Awake");
  ClearLists();
}

void TesselLifecycleObserver::OnEnable() {
  s_logger().Info("OnEnable");
  EnableEvent.Invoke();
}

void TesselLifecycleObserver::Start() {
  s_logger().Info("Start");
  StartEvent.Invoke();
}

void TesselLifecycleObserver::Update() {
  ObserverList observers;
  {
    std::lock_guard lock(IsUpdateRunningLock);
    // The flag and the snapshot are set under one lock, so no request can change the list between
    // the two.
    _isUpdateRunning = true;
    observers = UpdateObservers;  // unchanged during the pass: changes go to the pending lists
  }
  for (const auto& entry : observers) {
    // The strong reference keeps the observer alive for the whole call, even if its last owner
    // lets go meanwhile. The mutex is free here because OnUpdate may call ScheduleUpdate, which
    // locks it.
    const std::shared_ptr<IOnUpdateObserver> observer = entry.lock();
    if (!observer) continue;
    try {
      observer->OnUpdate();
    } catch (const std::exception& e) {
      if (s_logger().canLogError()) s_logger().Error(e);
    } catch (...) {
      if (s_logger().canLogError()) s_logger().Error("an update observer failed with a non-standard error");
    }
  }
  // Merging and clearing the flag share one lock, so a request from another thread is either
  // queued in time for this merge or applied directly after it.
  std::lock_guard lock(IsUpdateRunningLock);
  for (const auto& added : ToAddUpdateObservers) {
    if (auto o = added.lock()) AppendUnlessThere(UpdateObservers, o);
  }
  ToAddUpdateObservers.clear();
  for (const auto& removed : ToRemoveUpdateObservers) {
    if (auto o = removed.lock()) RemoveIfThere(UpdateObservers, o.get());
  }
  ToRemoveUpdateObservers.clear();
  // Drops observers that were destroyed without being unscheduled, so dead entries do not pile up.
  std::erase_if(UpdateObservers, [](const auto& e) { return e.expired(); });
  _isUpdateRunning = false;
}

void TesselLifecycleObserver::OnDisable() {
  s_logger().Info("OnDisable");
  DisableEvent.Invoke();
}

void TesselLifecycleObserver::OnDestroy() {
  s_logger().Info("OnDestroy");
  {
    // The inner block releases the mutex before ClearLists locks it again.
    std::lock_guard lock(IsUpdateRunningLock);
    _isUpdateRunning = false;
  }
  ClearLists();
  DestroyEvent.Invoke();
}

void TesselLifecycleObserver::OnApplicationPause(bool paused) {
  s_logger().Event(std::string("OnApplicationPause: ") + FlagText(paused));
  PauseEvent.Invoke(paused);
}

void TesselLifecycleObserver::OnApplicationFocus(bool focused) {
  s_logger().Event(std::string("OnApplicationFocus: ") + FlagText(focused));
  FocusEvent.Invoke(focused);
}

void TesselLifecycleObserver::OnApplicationQuit() {
  s_logger().Event("OnApplicationQuit");
  QuitEvent.Invoke();
}

}  // namespace Zuvanti::Tessel::Core
