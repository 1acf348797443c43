#include "core/zu_initialize_proxy.h"

#include <algorithm>

#include "core/lua_binding_proxies.h"
#include "core/lua_config.h"
#include "core/zu_async_utils.h"
#include "core/zu_context.h"
#include "core/zu_logger.h"
#include "core/zu_plugin.h"
#include "core/zu_settings.h"
#include "di/signal_bus.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "tasks/main_thread_context.h"

namespace ZuFramework {

namespace {

bool InScan(const std::string& moduleName) {
  return moduleName.rfind(ZuInitializeProxy::GameModuleName, 0) == 0 ||
         moduleName.rfind("com.zuvanti.", 0) == 0;
}

void Invoke(const ZuInitializeProxy::LifecycleMethodInfo& entry, const char* marker) {
  engine::Console::Log(std::string(marker) + std::to_string(entry.order) + "] -> " +
                       entry.methodOwnerType->name() + "." + entry.method->name());
  entry.method->Invoke();
}

}  // namespace

void ZuInitializeProxy::RegisterLoadHooks(engine::Engine& engine) {
  engine::Engine* e = &engine;
  engine.AddLoadHook(engine::LoadTiming::Earliest,
                     [e] { RuntimeInitialize(di::TypeRegistry::Program(), *e, di::Container::Project()); });
  engine.AddLoadHook(engine::LoadTiming::AfterModulesLoaded, [e] { SdkInitialize(*e); });
}

void ZuInitializeProxy::RuntimeInitialize(const di::TypeRegistry& registry, engine::Engine& engine,
                                          di::Container& container) {
  tasks::MainThreadContext::Install();
  if (s_isStarted) Shutdown();
  Startup(registry, engine, container);
}

void ZuInitializeProxy::Shutdown() {
  s_isStarted = false;
  engine::Console::Log("ZuFramework shutdown ...");
}

void ZuInitializeProxy::SdkInitialize(engine::Engine& engine) {
  // The engine pumps the task library's main loop at every point of its
  // frame, and the HTTP client needs no process-wide preparation here, so
  // the first two steps have nothing left to do.
  (void)engine;
  engine::Console::Log("Persist path: " + engine::Application::persistentDataPath().string());
}

void ZuInitializeProxy::Startup(const di::TypeRegistry& registry, engine::Engine& /*engine*/,
                                di::Container& container) {
  s_isStarted = true;
  ZuAsyncUtils::SetMainThreadID(ZuAsyncUtils::CurrentManagedThreadId());
  engine::Console::Log("ZuFramework startup ...");
  engine::Console::Log("Asset Layout Type -> Module First");

  std::vector<LifecycleMethodInfo> startupMethods;
  s_shutdownMethods.clear();
  std::vector<std::pair<const di::TypeInfo*, ZuComponentInstallerAttribute>> installers;
  ZuRuntimeInstaller::ComponentClasses components;

  for (const auto& module : registry.modules()) {
    if (!InScan(module->name())) continue;
    for (const auto& typePtr : module->types()) {
      const di::TypeInfo& type = *typePtr;
      for (const di::MethodInfo* method : type.publicMethods()) {
        if (const auto* a = method->FindAttribute<ZuLifecycleStartupAttribute>()) {
          engine::Console::Log("<< ZuLifecycleStartup >> -- " + type.name());
          startupMethods.push_back({&type, method, a->Order});
        }
        if (const auto* a = method->FindAttribute<ZuLifecycleShutdownAttribute>()) {
          engine::Console::Log("<< ZuLifecycleShutdown >> -- " + type.name());
          s_shutdownMethods.push_back({&type, method, a->Order});
        }
      }
      if (type.isClass() && !type.isAbstract()) {
        if (const auto* a = type.FindAttribute<ZuComponentInstallerAttribute>())
          installers.emplace_back(&type, *a);
        if (const auto* a = type.FindAttribute<ZuComponentAttribute>()) components.emplace_back(&type, *a);
      }
      const std::string fullName = type.fullName();
      if (fullName == "LuaBinder")
        LuaBinder::Setup(type);
      else if (fullName == "DelegateFactory")
        DelegateFactory::Setup(type);
    }
  }

  std::stable_sort(startupMethods.begin(), startupMethods.end(),
                   [](const auto& a, const auto& b) { return a.order < b.order; });
  for (const auto& entry : startupMethods)
    if (entry.order < 0) Invoke(entry, ">> Invoke StartupEvent [");

  s_container = &container;
  container.Install<ZuRuntimeInstaller>(components);

  std::stable_sort(installers.begin(), installers.end(),
                   [](const auto& a, const auto& b) { return a.second.Order < b.second.Order; });
  for (const auto& [type, attribute] : installers) {
    engine::Console::Log(">> Install ZuComponentInstaller -> " + type->name());
    container.InstallType(*type);
  }

  container.Resolve<ZuContext>();
  container.Resolve<ZuPluginManager>()->Initialize();

  for (const auto& entry : startupMethods)
    if (entry.order >= 0) Invoke(entry, ">> Startup event [");
}

void ZuInitializeProxy::ResetForTests() {
  s_container = nullptr;
  s_isStarted = false;
  s_shutdownMethods.clear();
}

void ZuRuntimeInstaller::InstallBindings() {
  di::Container& container = GetContainer();
  di::InstallSignalBus(container);
  container.Install<ZuLogger::Installer>();
  container.Install<ZuSettingsInstaller>();
  container.Install<ZuLuaBindingRuntimeInstaller>();
  container.BindInterfacesAndSelfTo<ZuPluginManager>().AsSingle();
  for (const auto& [type, attribute] : componentClasses) BindComponent(container, *type, attribute);
}

void ZuRuntimeInstaller::BindComponent(di::Container& container, const di::TypeInfo& type,
                                       const ZuComponentAttribute& attribute) {
  using BindMethod = ZuComponentAttribute::BindMethod;
  using BindScope = ZuComponentAttribute::BindScope;
  std::string line = ">> Auto bind ZuComponent -> " + type.name();

  std::vector<di::TypeKey> contracts;
  switch (attribute.Method) {
    case BindMethod::TO_SELF:
      contracts = {type.key()};
      break;
    case BindMethod::TO_CONCRETE:
      contracts = attribute.ConcreteBindTypes;
      break;
    default:
      contracts = {type.key()};
      for (const di::TypeKey& key : type.interfaces()) contracts.push_back(key);
      break;
  }
  line += " As [";
  for (std::size_t i = 0; i < contracts.size(); ++i) {
    if (i) line += ",";
    line += container.NameOf(contracts[i]);
  }
  line += "]";

  di::BindingBuilder binding = container.BindType(type, contracts);
  if (attribute.Id && !attribute.Id->empty()) {
    line += " withId \"" + *attribute.Id + "\"";
    binding.WithId(*attribute.Id);
  }
  switch (attribute.Scope) {
    case BindScope::SINGLE:
      line += " single";
      binding.AsSingle();
      break;
    case BindScope::CACHE:
      line += " cached";
      binding.AsCached();
      break;
    default:
      line += " transient";
      binding.AsTransient();
      break;
  }
  if (!attribute.IsLazy) {
    line += " NonLazy";
    binding.NonLazy();
  }
  engine::Console::Log(line);
}

}  // namespace ZuFramework
