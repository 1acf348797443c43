// The framework's start-up, run from the engine's two earliest load hooks:
// it records the main thread, scans the game module and the "com.zuvanti."
// modules for marker attributes, runs start-up methods, fills the container
// (ZuRuntimeInstaller, then the marked installers), creates ZuContext and
// starts the plugins.
//
//   ZuInitializeProxy::RegisterLoadHooks(engine);    // the program
//   ZuInitializeProxy::Startup(registry, engine, container);   // tests, any number of times
//
// Nothing here catches errors: a failing step ends the start-up there and
// the error goes on (the engine's load hook writes it to the console).
// Main thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/zu_attributes.h"
#include "di/container.h"
#include "di/type_registry.h"

namespace engine {
class Engine;
}

namespace ZuFramework {

class ZuInitializeProxy {
 public:
  // The game module's name; the scan also takes every "com.zuvanti." module.
  static constexpr const char* GameModuleName = "Game";

  struct LifecycleMethodInfo {
    const di::TypeInfo* methodOwnerType = nullptr;
    const di::MethodInfo* method = nullptr;
    int order = 0;
  };

  // Adds RuntimeInitialize (earliest) and SdkInitialize (after modules load)
  // to the engine's load hooks, over the program's registry and container.
  static void RegisterLoadHooks(engine::Engine& engine);

  // Main-thread context, then Shutdown if already started, then Startup.
  static void RuntimeInitialize(const di::TypeRegistry& registry, engine::Engine& engine,
                                di::Container& container);
  // Frame-loop hooks, HTTP client, then "Persist path: <folder>".
  static void SdkInitialize(engine::Engine& engine);

  static void Startup(const di::TypeRegistry& registry, engine::Engine& engine, di::Container& container);

  static di::Container* Container() { return s_container; }
  static bool IsStarted() { return s_isStarted; }
  // Collected by the scan; nothing runs them.
  static const std::vector<LifecycleMethodInfo>& shutdownMethods() { return s_shutdownMethods; }

  // Not started, no container, no shut-down list; for tests.
  static void ResetForTests();

 private:
  static void Shutdown();

  static inline di::Container* s_container = nullptr;
  static inline bool s_isStarted = false;
  static inline std::vector<LifecycleMethodInfo> s_shutdownMethods;
};

// Installs the framework's bindings and every marked component class.
class ZuRuntimeInstaller : public di::Installer {
 public:
  using ComponentClasses = std::vector<std::pair<const di::TypeInfo*, ZuComponentAttribute>>;
  explicit ZuRuntimeInstaller(ComponentClasses componentClasses)
      : componentClasses(std::move(componentClasses)) {}

  void InstallBindings() override;

  // One class by its attribute: contracts, id, scope, eagerness; writes the
  // ">> Auto bind ZuComponent -> " line.
  static void BindComponent(di::Container& container, const di::TypeInfo& type,
                            const ZuComponentAttribute& attribute);

  ComponentClasses componentClasses;
};

}  // namespace ZuFramework
