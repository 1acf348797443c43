// The settings document "active_config" (YAML; top-level keys are section
// class names) and the section service that turns sections into cached,
// post-processed objects handed out through the container.
//
//   auto settings = ZuContext::Resolve<ZuSettings>();
//   auto framework = settings->Get<ZuFrameworkSetting>();   // same object every call
//   auto nested = settings->Get<Pair>("Outer.Inner");          // dotted path
//
// Errors go on to the caller: ZuSettingsKeyNotFound for a missing section or
// path step, std::invalid_argument for a step into a scalar or sequence,
// ZuYamlReadError for a value that does not fit, YAML::Exception for text
// that is not YAML. A failed read caches nothing.
#pragma once

#include <yaml-cpp/yaml.h>

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/zu_fields.h"
#include "core/zu_logger.h"
#include "di/container.h"
#include "di/type_registry.h"

namespace ZuFramework {

// A settings section class (not abstract) implements this marker.
class IZuSetting {
 public:
  virtual ~IZuSetting() = default;
};

class IZuPostDeserialized {
 public:
  virtual ~IZuPostDeserialized() = default;
  // Called once, right after the section was read from the document.
  virtual void PostDeserialize() = 0;
};

// Asked after each first read of a section.
class IZuSettingRuntimeModifier {
 public:
  virtual ~IZuSettingRuntimeModifier() = default;
  virtual void OnSetting(IZuSetting& setting) = 0;
};

class IZuSettingsReader {
 public:
  virtual ~IZuSettingsReader() = default;
  // The merged document root, a mapping.
  virtual YAML::Node Read() = 0;
};

class ZuSettingsKeyNotFound : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// The document's first YAML document is not a mapping.
class ZuSettingsInvalidCast : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One entry of an override mapping; an entry without a node removes its key.
struct ZuOverrideEntry {
  std::string key;
  std::optional<YAML::Node> value;
};

class ZuAbstractSettingsReader : public IZuSettingsReader {
 public:
  static constexpr const char* OverrideModeKey = "overrideMode";
  static constexpr const char* PriorityKey = "priority";
  static constexpr const char* ReplaceLiteral = "replace";

  // Orders nodes by the integer value of their text (for "priority" values).
  struct NodeValueComparer {
    bool operator()(const YAML::Node& a, const YAML::Node& b) const;
  };

  // A new empty mapping, filled by LoadInternal.
  YAML::Node Read() override;

  // Injected; nothing is written to it.
  std::shared_ptr<IZuLogger> logger;

  // Merges override into source in place (see docs/core.md for the rule).
  static void OverrideWithNode(YAML::Node source, const YAML::Node& override);
  // The same over explicit entries; YAML text cannot express an entry
  // without a node, so only code builds such entries.
  static void OverrideWithEntries(YAML::Node source, const std::vector<ZuOverrideEntry>& entries);

 protected:
  virtual void LoadInternal(YAML::Node root) = 0;
};

// Reads the built-in text resource "active_config".
class ZuSettingsReaderRuntime : public ZuAbstractSettingsReader {
 public:
  static constexpr const char* ResourceName = "active_config";
  // Gives the text of a named text resource, or none when there is none.
  using TextResourceSource = std::function<std::optional<std::string>(std::string_view name)>;

  // Replaces where text resources come from; an empty source restores the
  // default, the engine's resources (engine::Resources::LoadText).
  static void SetTextResourceSource(TextResourceSource source);
  static std::optional<std::string> LoadTextResource(std::string_view name);

 protected:
  void LoadInternal(YAML::Node root) override;
};

// What the container needs to make a section of a class known only at run
// time; attached to each settings class in the type registry.
struct ZuSettingSection {
  std::function<std::shared_ptr<void>(class ZuSettings&)> get;
};

class ZuSettings {
 public:
  explicit ZuSettings(std::shared_ptr<IZuSettingsReader> settingsReader);

  // Empties the cache and reads the document again; objects handed out
  // before stay with their holders. Main thread, while no read runs.
  void ForceReload();

  const YAML::Node& Data() const { return data_; }

  template <class T>
  std::shared_ptr<T> Get() {
    return Get<T>(ZuLogger::SimpleTypeName(typeid(T)));
  }

  // The section at the dotted name, read into a T once and cached under the
  // name; nothing when the cached object under that name is not a T.
  template <class T>
  std::shared_ptr<T> Get(std::string_view name);

  // The node at the dotted path; the first step in usingRootNode when it has it.
  YAML::Node GetRaw(std::string_view name, const YAML::Node* usingRootNode = nullptr) const;

  // Expands $APP_DATA_PATH$, $ENGINE_PKG_PATH$, $ENGINE_PKG_RELATIVE_PATH$,
  // $PROJECT_ROOT$, then turns every "\" into "/".
  static std::optional<std::string> ProcessPathPlaceHolder(const std::optional<std::string>& rawString);
  // The application data path the placeholders use:
  // engine::Application::dataPath() unless set here.
  static void SetApplicationDataPath(std::optional<std::filesystem::path> path);
  static std::filesystem::path ApplicationDataPath();

  // The container's factory for every section binding.
  static std::shared_ptr<void> InjectFactory(di::InjectContext& context);

  // Filled by member injection.
  di::Container* Container = nullptr;
  std::shared_ptr<IZuLogger> logger;

 private:
  YAML::Node Walk(std::string_view name) const;
  void RunModifiers(IZuSetting& setting);

  std::shared_ptr<IZuSettingsReader> settingsReader_;
  YAML::Node data_;
  // Reentrant: a runtime modifier may read another section.
  std::recursive_mutex cacheMutex_;
  std::map<std::string, std::any, std::less<>> cache_;  // guarded by cacheMutex_
};

// Binds ZuSettings (single, eager) and every settings class (transient,
// through ZuSettings::InjectFactory), writing one console line per class.
class ZuSettingsInstaller : public di::Installer {
 public:
  void InstallBindings() override;
};

// Registers a settings class: Implements IZuSetting (and IZuPostDeserialized
// when it is one) plus the reader the container uses.
template <class T>
di::TypeBuilder<T> ZuRegisterSetting(di::ModuleInfo& module, std::string name, std::string ns) {
  auto builder = module.Class<T>(std::move(name), std::move(ns));
  builder.template Implements<IZuSetting>();
  if constexpr (std::is_base_of_v<IZuPostDeserialized, T>) builder.template Implements<IZuPostDeserialized>();
  builder.Attribute(ZuSettingSection{[](ZuSettings& s) -> std::shared_ptr<void> { return s.Get<T>(); }});
  return builder;
}

template <class T>
std::shared_ptr<T> ZuSettings::Get(std::string_view name) {
  std::lock_guard lock(cacheMutex_);
  auto it = cache_.find(name);
  if (it == cache_.end()) {
    const YAML::Node node = Walk(name);
    auto made = std::make_shared<T>();
    ZuReadYaml(node, *made);
    if constexpr (std::is_base_of_v<IZuPostDeserialized, T>) made->PostDeserialize();
    it = cache_.emplace(std::string(name), std::any(made)).first;
    if constexpr (std::is_base_of_v<IZuSetting, T>) RunModifiers(*made);
  }
  if (const auto* typed = std::any_cast<std::shared_ptr<T>>(&it->second)) return *typed;
  return nullptr;
}

}  // namespace ZuFramework
