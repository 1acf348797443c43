#include "core/zu_plugin.h"

#include "core/zu_context.h"

namespace ZuFramework {

void ZuPluginBase::OnInitialize() {
  if (logger) logger->Info("Initialize");
}

void ZuPluginBase::OnDestroy() {
  if (logger) logger->Info("Destroy");
}

std::optional<std::string> ZuPluginBase::GetConfigJson() const {
  if (config.empty()) return std::nullopt;
  return config.ToJson().dump();
}

std::shared_ptr<ZuPluginManager> ZuPluginManager::Instance() {
  return ZuContext::Resolve<ZuPluginManager>();
}

void ZuPluginManager::Initialize() {
  if (logger) logger->Info("initialize");
  if (!Container) throw std::logic_error("ZuPluginManager has no container");
  pluginList_ = Container->ResolveAll<IZuPlugin>();
  for (const auto& plugin : *pluginList_) {
    if (logger) logger->Debug("Initialize plugin -> " + plugin->Id());
    plugin->OnInitialize();
  }
}

std::shared_ptr<IZuPlugin> ZuPluginManager::GetPluginById(std::string_view id) const {
  if (!pluginList_) return nullptr;
  for (const auto& plugin : *pluginList_)
    if (plugin->Id() == id) return plugin;
  return nullptr;
}

void ZuPluginManager::ForEachPluginDo(const std::function<void(IZuPlugin&)>& action) const {
  if (!pluginList_) return;
  for (const auto& plugin : *pluginList_) action(*plugin);
}

void ZuPluginManager::Dispose() {
  if (logger) logger->Info("dispose");
  if (!pluginList_) return;
  for (const auto& plugin : *pluginList_) plugin->OnDestroy();
  pluginList_.reset();
}

}  // namespace ZuFramework
