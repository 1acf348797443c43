/*
 * Describes the kit's logging, plugin, session and context types to the type registry, and adds
 * its two start-up steps to the engine. All types go into one module under one namespace string,
 * with their interfaces attached where they implement one.
 */
#include "tessel/register.h"

#include "engine/engine.h"
#include "tessel/async_utils.h"
#include "tessel/tessel_context.h"
#include "tessel/tessel_core_config.h"
#include "tessel/tessel_lifecycle_observer.h"
#include "tessel/tessel_plugin_mgr.h"
#include "tessel/tessel_session_mgr.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_plugin.h"
#include "tessel/zu_run_action_throttle_queue.h"

namespace Zuvanti::Tessel::Core {

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "Zuvanti.Tessel.Core";
  auto& m = registry.Module(kTesselModuleName);
  m.Other<ZuLogLevel>("ZuLogLevel", ns);
  m.Interface<IZuLogger>("IZuLogger", ns);
  m.Interface<IZuLoggerOutput>("IZuLoggerOutput", ns);
  m.Class<ZuLogger>("ZuLogger", ns).Implements<IZuLogger>();
  m.Class<ZuConsoleLoggerOutput>("ZuConsoleLoggerOutput", ns).Implements<IZuLoggerOutput>();
  m.Interface<IOnUpdateObserver>("IOnUpdateObserver", ns);
  // An instance comes from AddComponent on the holder object in TesselContext::Create, not from
  // the registry.
  m.Class<TesselLifecycleObserver>("TesselLifecycleObserver", ns).NoFactory();
  m.Class<ZuRunActionThrottleQueue>("ZuRunActionThrottleQueue", ns);
  m.Class<AsyncUtils>("AsyncUtils", ns).NoFactory();
  m.Class<TesselCoreConfig>("TesselCoreConfig", ns);
  m.Class<ZuPlugin>("ZuPlugin", ns).Implements<IOnUpdateObserver>();
  m.Class<TesselPluginMgr>("TesselPluginMgr", ns);
  m.Class<TesselSessionMgr>("TesselSessionMgr", ns);
  m.Class<TesselContext>("TesselContext", ns).Implements<IOnUpdateObserver>();
}

void RegisterLoadHooks(engine::Engine& engine) {
  // AsyncUtils is added ahead of the context, whose RunOnMainThreadLimited relies on
  // AsyncUtils::IsInMainThread to choose between running and queueing an action.
  engine.AddLoadHook(engine::LoadTiming::BeforeFirstScene, [] { AsyncUtils::Install(); });
  engine.AddLoadHook(engine::LoadTiming::BeforeFirstScene, [] { TesselContext::Install(); });
}

}  // namespace Zuvanti::Tessel::Core
