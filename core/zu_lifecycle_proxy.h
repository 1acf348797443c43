// ZuLifecycleProxy: a hidden persistent behaviour that relays its own engine
// lifecycle (reset, wake, enable, start, disable, destroy) as events.
//
//   ZuLifecycleProxy::Startup();
//   auto token = ZuLifecycleProxy::Instance()->OnStart.Add([] { ... });
//   ZuLifecycleProxy::Shutdown();
//
// A handler that throws is caught and its text written to the console.
// Handlers may be added and removed from any thread.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"

namespace ZuFramework {

class ZuLifecycleProxy : public engine::Component {
 public:
  ZuLifecycleProxy();

  // Creates "ZuLifecycleProxy[<random>]", persistent and hidden, with the
  // behaviour on it, kept as Instance.
  static void Startup();
  // Clears Instance and destroys the behaviour at once.
  static void Shutdown();
  static ZuLifecycleProxy* Instance() { return s_instance; }

  engine::Event<> OnReset, OnAwake, OnEnabled, OnStart, OnDisabled, OnDestroyed;

  // The engine has no editor reset; callers that emulate one call this.
  void Reset();
  void PostConstruct() override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Relay(engine::Event<>& event, const char* name);
  static inline ZuLifecycleProxy* s_instance = nullptr;
};

}  // namespace ZuFramework
