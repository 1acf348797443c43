/*
 * Keeps the context's plugins in order of addition and takes them through creation, Initialize,
 * OnStartUp and Destroy. Both ways of adding end in Append, which lists the plugin and then runs
 * the stages the manager has already passed, so a late plugin catches up. Passes fetch one plugin
 * at a time by index and call it with the mutex released. Start-up may be asked for before
 * initialisation: the request is remembered and carried out by StartUpPluginsIfRequested.
 */
#include "tessel/tessel_plugin_mgr.h"

#include <stdexcept>
#include <string>
#include <typeindex>

#include "di/container.h"
#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

namespace {
constexpr std::string_view kNonStandard = "a plugin hook failed with a non-standard error";
}  // namespace

TesselPluginMgr::TesselPluginMgr(std::weak_ptr<TesselContext> owner) : ctx(std::move(owner)) {}

IZuLogger& TesselPluginMgr::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("TesselPluginMgr");
  return logger;
}

// Only the pointer is kept, so the registry must outlive its use here. Null goes back to the
// program's registry.
void TesselPluginMgr::SetTypeRegistry(const di::TypeRegistry* registry) {
  s_registry.store(registry);
}

const di::TypeRegistry& TesselPluginMgr::Registry() {
  const di::TypeRegistry* registry = s_registry.load();
  return registry != nullptr ? *registry : di::TypeRegistry::Program();
}

// Null marks the end of the list for the loops that call this, which works because Append never
// stores a null plugin. The returned copy keeps the plugin alive after it leaves the list.
std::shared_ptr<ZuPlugin> TesselPluginMgr::PluginAt(std::size_t i) const {
  std::lock_guard lock(pluginsMutex_);
  return i < Plugins.size() ? Plugins[i] : nullptr;
}

std::size_t TesselPluginMgr::Count() const {
  std::lock_guard lock(pluginsMutex_);
  return Plugins.size();
}

std::vector<std::shared_ptr<ZuPlugin>> TesselPluginMgr::plugins() const {
  std::lock_guard lock(pluginsMutex_);
  return Plugins;
}

// The first two tests need no registry entry for the plugin's class. Only a match through a base
// class does: a listed plugin of class B answers a request for its base A if the registry knows B
// and its link to A.
bool TesselPluginMgr::IsInstanceOf(const ZuPlugin& plugin, di::TypeKey type) const {
  if (type == di::KeyOf<ZuPlugin>()) return true;
  const std::type_index runtime(typeid(plugin));
  if (runtime == type) return true;
  const di::TypeInfo* info = Registry().Find(runtime);
  return info != nullptr && info->IsAssignableTo(type);
}

// The requested type must itself be registered as a plugin type. The template overload uses a
// dynamic cast and has no such condition.
std::shared_ptr<ZuPlugin> TesselPluginMgr::GetPlugin(std::optional<di::TypeKey> type) const {
  if (!type) return nullptr;
  const di::TypeInfo* info = Registry().Find(*type);
  if (info == nullptr || !info->IsAssignableTo(di::KeyOf<ZuPlugin>())) return nullptr;
  for (std::size_t i = 0;; ++i) {
    auto plugin = PluginAt(i);
    if (!plugin) return nullptr;
    if (IsInstanceOf(*plugin, *type)) return plugin;
  }
}

std::shared_ptr<ZuPlugin> TesselPluginMgr::AddPlugin(std::optional<di::TypeKey> type) {
  if (auto found = GetPlugin(type)) return found;
  // GetPlugin gives null both for an unusable type and for one not added yet, so the conditions
  // are checked again to tell the two apart.
  if (!type) return nullptr;
  const di::TypeRegistry& registry = Registry();
  const di::TypeInfo* info = registry.Find(*type);
  if (info == nullptr || !info->IsAssignableTo(di::KeyOf<ZuPlugin>())) return nullptr;
  if (!info->canCreate()) {
    throw std::invalid_argument("No parameterless constructor defined for plugin type " + info->fullName());
  }
  di::Container container(registry);
  di::Injector injector(container, std::nullopt, nullptr, nullptr);
  const std::shared_ptr<void> made = info->Create(injector);
  // The factory returns an untyped pointer. The cast goes through the type information because a
  // ZuPlugin base may sit at a different address from the start of the object.
  auto* raw = static_cast<ZuPlugin*>(info->CastTo(di::KeyOf<ZuPlugin>(), made.get()));
  if (raw == nullptr) return nullptr;
  // Made by std::make_shared, so the plugin owns its control block.
  std::shared_ptr<ZuPlugin> plugin = raw->weak_from_this().lock();
  // The aliasing constructor points at the ZuPlugin part but shares ownership with the created
  // object, so no second control block arises.
  if (!plugin) plugin = std::shared_ptr<ZuPlugin>(made, raw);
  Append(plugin);
  return plugin;
}

// The context is set before the plugin is listed, so a pass that reaches it finds it in place.
// Added before InitializePlugins, a plugin gets no hook here; after it, Initialize; after
// start-up, both. If Initialize throws, OnStartUp is skipped.
void TesselPluginMgr::Append(const std::shared_ptr<ZuPlugin>& plugin) {
  plugin->ctx_ = ctx;
  s_logger().Event("Add plugin " + ZuLogger::SimpleTypeName(typeid(*plugin)));
  {
    std::lock_guard lock(pluginsMutex_);
    Plugins.push_back(plugin);
  }
  if (_isPluginInitialized.load()) plugin->Initialize();
  if (_isStartUpDone.load()) plugin->OnStartUp();
}

// Without a limit the pass runs until PluginAt finds no more, so it includes plugins the action
// adds. With a limit of 2, a third plugin added by the action is left out.
void TesselPluginMgr::ForEachUpTo(const std::function<void(ZuPlugin&)>& action,
                                  std::optional<std::size_t> limit) {
  for (std::size_t i = 0; !limit || i < *limit; ++i) {
    auto plugin = PluginAt(i);
    if (!plugin) return;
    try {
      action(*plugin);
    } catch (...) {
      LogErrorOf(s_logger(), std::current_exception(), kNonStandard);
    }
  }
}

void TesselPluginMgr::ForEachPluginDo(const std::function<void(ZuPlugin&)>& action) {
  ForEachUpTo(action, std::nullopt);
}

// The function is taken by value so that it lives in the coroutine frame across suspensions. The
// local plugin reference likewise keeps the plugin alive while its task is awaited, even if
// Destroy removes it from the list.
tasks::Task<void> TesselPluginMgr::ForEachPluginDoAsync(
    std::function<tasks::Task<void>(ZuPlugin&)> function) {
  const auto self = shared_from_this();  // the pass may outlive the context's hold on the manager
  for (std::size_t i = 0;; ++i) {
    auto plugin = self->PluginAt(i);
    if (!plugin) break;
    std::exception_ptr error;
    try {
      co_await function(*plugin);
    } catch (...) {
      error = std::current_exception();
    }
    if (error) LogErrorOf(s_logger(), error, kNonStandard);
  }
}

void TesselPluginMgr::InitializePlugins() {
  if (_isPluginInitialized.load()) {
    s_logger().Debug("Plugins already initialized");
    return;
  }
  // Set before the pass, so that Append initialises plugins added from within an Initialize hook.
  _isPluginInitialized.store(true);
  // Plugins added by these calls get Initialize from AddPlugin, so the pass
  // stops at the ones listed when it began.
  ForEachUpTo([](ZuPlugin& p) { p.Initialize(); }, Count());
  s_logger().Debug("All Plugin initialized");
}

void TesselPluginMgr::StartUpPlugins() {
  if (_isStartUpDone.load()) {
    s_logger().Debug("StartUpPlugins already done");
    return;
  }
  if (!_isPluginInitialized.load()) {
    s_logger().Debug("Plugin not initialized. Set isStartUpRequested to true");
    _isStartUpRequested.store(true);
    return;
  }
  // Here the done flag is set after the pass, the reverse of InitializePlugins. A plugin added by
  // an OnStartUp hook gets no OnStartUp from Append, and the unlimited pass reaches it, so the
  // hook runs once.
  ForEachPluginDo([](ZuPlugin& p) { p.OnStartUp(); });
  _isStartUpRequested.store(false);
  _isStartUpDone.store(true);
  s_logger().Debug("StartUpPlugins done");
}

// Has an effect only after StartUpPlugins was called too early. InitializePlugins does not carry
// out the request itself, so this call has to follow it.
void TesselPluginMgr::StartUpPluginsIfRequested() {
  if (_isStartUpRequested.load()) StartUpPlugins();
}

// Each plugin leaves the list before its Destroy hook runs, so the hook can still find plugins
// added earlier but not itself. The list is checked again each round, so a plugin added by a hook
// is destroyed too.
void TesselPluginMgr::Destroy() {
  s_logger().Debug("Destroy");
  for (;;) {
    std::shared_ptr<ZuPlugin> last;
    {
      std::lock_guard lock(pluginsMutex_);
      if (Plugins.empty()) return;
      last = std::move(Plugins.back());
      Plugins.pop_back();
    }
    try {
      last->Destroy();
    } catch (...) {
      LogErrorOf(s_logger(), std::current_exception(), kNonStandard);
    }
  }
}

}  // namespace Zuvanti::Tessel::Core
