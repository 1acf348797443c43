// Optional framework features as plugins: objects bound under IZuPlugin with
// a text id, started once at start-up and found by id afterwards.
//
//   class MyPlugin : public ZuPluginBase {
//    public:
//     MyPlugin() : ZuPluginBase("Mine") {}
//     void OnInitialize() override { ZuPluginBase::OnInitialize(); config = mySection; }
//   };
//   auto plugin = ZuPluginManager::Instance()->GetPluginById("Mine");
//   std::optional<std::string> json = plugin->GetConfigJson();   // none without config
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zu_fields.h"
#include "core/zu_logger.h"
#include "di/container.h"
#include "di/lifecycle.h"

namespace ZuFramework {

class IZuPlugin {
 public:
  virtual ~IZuPlugin() = default;
  virtual const std::string& Id() const = 0;
  virtual void OnInitialize() = 0;
  virtual void OnDestroy() = 0;
};

// A plugin's configuration object: any record with a field list, or empty.
class ZuPluginConfig {
 public:
  ZuPluginConfig() = default;
  template <ZuHasFields T>
  ZuPluginConfig(std::shared_ptr<T> object) {  // NOLINT: assigned like a reference
    if (object) {
      object_ = object;
      toJson_ = [object] { return ZuToJson(*object); };
    }
  }
  bool empty() const { return !object_; }
  const std::shared_ptr<void>& object() const { return object_; }
  nlohmann::ordered_json ToJson() const { return toJson_ ? toJson_() : nlohmann::ordered_json(nullptr); }

 private:
  std::shared_ptr<void> object_;
  std::function<nlohmann::ordered_json()> toJson_;
};

class ZuPluginBase : public IZuPlugin {
 public:
  explicit ZuPluginBase(std::string id) : id_(std::move(id)) {}

  const std::string& Id() const override { return id_; }
  // Writes "Initialize" at info level; subclasses call it first.
  void OnInitialize() override;
  // Writes "Destroy" at info level.
  void OnDestroy() override;
  // The JSON text of config (every listed member, nulls included, compact),
  // or none when config is empty.
  virtual std::optional<std::string> GetConfigJson() const;

  // Filled by member injection.
  std::shared_ptr<IZuLogger> logger;
  di::Container* Container = nullptr;

  ZuPluginConfig config;

 protected:
  void SetId(std::string id) { id_ = std::move(id); }

 private:
  std::string id_;
};

class ZuPluginManager : public di::IDisposable {
 public:
  ZuPluginManager() = default;

  // ZuContext::Resolve of the manager.
  static std::shared_ptr<ZuPluginManager> Instance();

  // Collects every bound plugin and starts each in binding order; a failing
  // plugin ends the pass and the error goes on.
  void Initialize();
  // The first plugin with exactly this id; none before Initialize.
  std::shared_ptr<IZuPlugin> GetPluginById(std::string_view id) const;
  // OnDestroy on every plugin in order, then forgets them.
  void Dispose() override;

  const std::optional<std::vector<std::shared_ptr<IZuPlugin>>>& pluginList() const { return pluginList_; }

  // Filled by member injection.
  std::shared_ptr<IZuLogger> logger;
  di::Container* Container = nullptr;

 protected:
  void ForEachPluginDo(const std::function<void(IZuPlugin&)>& action) const;

 private:
  std::optional<std::vector<std::shared_ptr<IZuPlugin>>> pluginList_;
};

// What a plugin tells the build tools; nothing at run time reads it.
struct ZuPluginRegistry {
  std::optional<std::string> Id;
  std::optional<std::string> ExtraLuaPath;
  std::optional<std::string> LuaEntryClass;
  std::optional<std::vector<std::string>> ExtraLuaModules;
  std::optional<std::vector<std::string>> ProguardFilePaths;
  std::optional<std::vector<std::string>> ProguardFileTexts;
  std::optional<std::vector<std::string>> ExtraProtoFilePaths;
  std::optional<std::vector<std::string>> ExtraProtoIgnorePatterns;
  static auto ZuFields() {
    using R = ZuPluginRegistry;
    return std::make_tuple(ZuFieldOf("Id", &R::Id), ZuFieldOf("ExtraLuaPath", &R::ExtraLuaPath),
                           ZuFieldOf("LuaEntryClass", &R::LuaEntryClass),
                           ZuFieldOf("ExtraLuaModules", &R::ExtraLuaModules),
                           ZuFieldOf("ProguardFilePaths", &R::ProguardFilePaths),
                           ZuFieldOf("ProguardFileTexts", &R::ProguardFileTexts),
                           ZuFieldOf("ExtraProtoFilePaths", &R::ExtraProtoFilePaths),
                           ZuFieldOf("ExtraProtoIgnorePatterns", &R::ExtraProtoIgnorePatterns));
  }
};

}  // namespace ZuFramework
