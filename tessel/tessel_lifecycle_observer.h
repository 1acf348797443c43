// The kit's one engine behaviour: it sits on the context's hidden persistent
// holder, turns the engine's lifecycle notifications into events that plain
// objects subscribe to, and calls its per-frame observers once a frame.
//
//   auto token = observer->PauseEvent.Add([](bool paused) { ... });
//   observer->ScheduleUpdate(self);     // self->OnUpdate() from the next pass on
//   observer->UnscheduleUpdate(self);
//
// Observers are held weakly and compared by identity; each is in the list
// once. Scheduling and unscheduling are safe from any thread while the
// observer lives, also from inside a pass (they then take effect after it).
// ResetEvent exists for subscribers written against an authoring tool's
// reset; the engine has none, so it is never raised.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;

class IOnUpdateObserver {
 public:
  virtual ~IOnUpdateObserver() = default;
  virtual void OnUpdate() = 0;
};

class TesselLifecycleObserver : public engine::Component {
 public:
  void ScheduleUpdate(const std::shared_ptr<IOnUpdateObserver>& observer);
  void UnscheduleUpdate(const std::shared_ptr<IOnUpdateObserver>& observer);

  engine::Event<> StartEvent;
  engine::Event<> DestroyEvent;
  engine::Event<> ResetEvent;
  engine::Event<bool> FocusEvent;
  engine::Event<> QuitEvent;
  engine::Event<bool> PauseEvent;
  engine::Event<> DisableEvent;
  engine::Event<> EnableEvent;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

  // How many observers the per-frame pass calls (for tests).
  std::size_t updateObserverCount() const;

 private:
  using ObserverList = std::vector<std::weak_ptr<IOnUpdateObserver>>;

  static IZuLogger& s_logger();
  void ClearLists();

  mutable std::mutex IsUpdateRunningLock;
  bool _isUpdateRunning = false;         // guarded by IsUpdateRunningLock
  ObserverList UpdateObservers;          // guarded by IsUpdateRunningLock
  ObserverList ToRemoveUpdateObservers;  // guarded by IsUpdateRunningLock
  ObserverList ToAddUpdateObservers;     // guarded by IsUpdateRunningLock
};

}  // namespace Zuvanti::Tessel::Core
