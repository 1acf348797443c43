// The ordered plugin list of the context: adds plugins by type (once per
// type), runs their initialisation and start-up once each, fans calls out
// to every plugin one at a time, and keeps a failing plugin from stopping
// the others.
//
//   auto logger = mgr->AddPlugin(di::KeyOf<ZuLoggerPlugin>());   // a type from the type registry
//   auto mine = mgr->AddPlugin<MyPlugin>();                        // any plugin class with a default
//   constructor mgr->ForEachPluginDo([](ZuPlugin& p) { p.OnAppPause(true); }); co_await
//   mgr->ForEachPluginDoAsync([&](ZuPlugin& p) { return p.OnTesselPullParam(req); });
//
// A plugin type named at run time (by the scripts) is a class of the type
// registry (di::TypeRegistry::Program() unless set): it must be ZuPlugin or
// derive from it and have a factory. One mutex guards the list; no hook runs
// while it is held, so hooks may add plugins, and the fan-outs go by index,
// reading the count afresh before each step, so a plugin added meanwhile is
// reached too. Main thread, except the awaited fan-outs of the reply hooks.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

#include "di/type_key.h"
#include "di/type_registry.h"
#include "tasks/task.h"
#include "tessel/zu_plugin.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;
class TesselContext;

class TesselPluginMgr : public std::enable_shared_from_this<TesselPluginMgr> {
 public:
  explicit TesselPluginMgr(std::weak_ptr<TesselContext> ctx);

  // The plugin already added for the type, else a new one; none for an
  // absent type or one that is not a plugin type. A type without a factory
  // is std::invalid_argument; errors of the new plugin's Initialize and
  // OnStartUp reach the caller (the plugin stays in the list).
  std::shared_ptr<ZuPlugin> AddPlugin(std::optional<di::TypeKey> type);
  template <class T>
  requires std::is_base_of_v<ZuPlugin, T> && std::is_default_constructible_v<T> std::shared_ptr<T>
  AddPlugin() {
    if (auto found = GetPlugin<T>()) return found;
    auto plugin = std::make_shared<T>();
    Append(plugin);
    return plugin;
  }

  // The first plugin whose class is the type or derives from it.
  std::shared_ptr<ZuPlugin> GetPlugin(std::optional<di::TypeKey> type) const;
  template <class T>
  requires std::is_base_of_v<ZuPlugin, T> std::shared_ptr<T> GetPlugin()
  const {
    for (std::size_t i = 0;; ++i) {
      auto plugin = PluginAt(i);
      if (!plugin) return nullptr;
      if (auto typed = std::dynamic_pointer_cast<T>(plugin)) return typed;
    }
  }

  // Runs the action on every plugin in list order; a failure is logged at
  // error level and the pass goes on.
  void ForEachPluginDo(const std::function<void(ZuPlugin&)>& action);
  // The same, awaiting each plugin's task before the next plugin's call; the
  // task continues where each awaited task leads it (see tasks::Task).
  tasks::Task<void> ForEachPluginDoAsync(std::function<tasks::Task<void>(ZuPlugin&)> function);

  void InitializePlugins();
  void StartUpPlugins();
  void StartUpPluginsIfRequested();
  // Destroys every plugin, the last added first.
  void Destroy();

  // A copy of the list, in order of addition.
  std::vector<std::shared_ptr<ZuPlugin>> plugins() const;
  bool isPluginInitialized() const { return _isPluginInitialized.load(); }
  bool isStartUpRequested() const { return _isStartUpRequested.load(); }
  bool isStartUpDone() const { return _isStartUpDone.load(); }

  // The registry that names plugin types (null: the program's); for tests.
  static void SetTypeRegistry(const di::TypeRegistry* registry);

 private:
  static IZuLogger& s_logger();
  static const di::TypeRegistry& Registry();
  // Plugin i of the list, or null past its end; read under the lock.
  std::shared_ptr<ZuPlugin> PluginAt(std::size_t i) const;
  std::size_t Count() const;
  bool IsInstanceOf(const ZuPlugin& plugin, di::TypeKey type) const;
  // Steps 4 to 8 of an addition: context, line, list, Initialize, OnStartUp.
  void Append(const std::shared_ptr<ZuPlugin>& plugin);
  void ForEachUpTo(const std::function<void(ZuPlugin&)>& action, std::optional<std::size_t> limit);

  const std::weak_ptr<TesselContext> ctx;
  mutable std::mutex pluginsMutex_;
  std::vector<std::shared_ptr<ZuPlugin>> Plugins;  // guarded by pluginsMutex_
  std::atomic<bool> _isPluginInitialized{false};
  std::atomic<bool> _isStartUpRequested{false};
  std::atomic<bool> _isStartUpDone{false};

  static inline std::atomic<const di::TypeRegistry*> s_registry{nullptr};
};

}  // namespace Zuvanti::Tessel::Core
