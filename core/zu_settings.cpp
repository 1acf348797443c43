#include "core/zu_settings.h"

#include "engine/application.h"
#include "engine/console.h"
#include "engine/resources.h"

namespace ZuFramework {

namespace {

std::mutex g_sourceMutex;
ZuSettingsReaderRuntime::TextResourceSource g_source;  // guarded by g_sourceMutex
std::mutex g_dataPathMutex;
std::optional<std::filesystem::path> g_dataPath;  // guarded by g_dataPathMutex

std::vector<std::string> SplitDotted(std::string_view name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    parts.emplace_back(
        name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::vector<ZuOverrideEntry> EntriesOf(const YAML::Node& mapping) {
  std::vector<ZuOverrideEntry> entries;
  for (const auto& entry : mapping) entries.push_back({entry.first.Scalar(), entry.second});
  return entries;
}

bool IsReplace(const YAML::Node& mapping) {
  const YAML::Node mode = mapping[ZuAbstractSettingsReader::OverrideModeKey];
  return mode.IsDefined() && mode.IsScalar() && mode.Scalar() == ZuAbstractSettingsReader::ReplaceLiteral;
}

}  // namespace

bool ZuAbstractSettingsReader::NodeValueComparer::operator()(const YAML::Node& a, const YAML::Node& b) const {
  return a.as<int>() < b.as<int>();
}

YAML::Node ZuAbstractSettingsReader::Read() {
  YAML::Node root(YAML::NodeType::Map);
  LoadInternal(root);
  return root;
}

void ZuAbstractSettingsReader::OverrideWithNode(YAML::Node source, const YAML::Node& override) {
  OverrideWithEntries(source, EntriesOf(override));
}

void ZuAbstractSettingsReader::OverrideWithEntries(YAML::Node source,
                                                   const std::vector<ZuOverrideEntry>& entries) {
  for (const auto& [key, value] : entries) {
    if (!value || !value->IsDefined()) {
      source.remove(key);
      continue;
    }
    YAML::Node v = *value;
    if (!v.IsMap()) {
      source[key] = v;
      continue;
    }
    const YAML::Node& csource = source;
    const YAML::Node existing = csource[key];
    if (IsReplace(v)) {
      source[key] = v;
    } else if (existing.IsDefined() && existing.IsMap()) {
      OverrideWithEntries(existing, EntriesOf(v));
    } else {
      // New key, or an existing entry that is not a mapping: the override's
      // mapping takes its place.
      source[key] = v;
    }
    v.remove(OverrideModeKey);
  }
}

void ZuSettingsReaderRuntime::SetTextResourceSource(TextResourceSource source) {
  std::lock_guard lock(g_sourceMutex);
  g_source = std::move(source);
}

std::optional<std::string> ZuSettingsReaderRuntime::LoadTextResource(std::string_view name) {
  TextResourceSource source;
  {
    std::lock_guard lock(g_sourceMutex);
    source = g_source;
  }
  if (source) return source(name);
  return engine::Resources::LoadText(name);
}

void ZuSettingsReaderRuntime::LoadInternal(YAML::Node root) {
  const auto text = LoadTextResource(ResourceName);
  if (!text) throw std::runtime_error(std::string("text resource '") + ResourceName + "' not found");
  const std::vector<YAML::Node> documents = YAML::LoadAll(*text);
  if (documents.empty())
    throw std::out_of_range(std::string("'") + ResourceName + "' holds no YAML document");
  const YAML::Node& first = documents.front();
  if (!first.IsMap())
    throw ZuSettingsInvalidCast(std::string("the root of '") + ResourceName + "' is not a mapping");
  OverrideWithNode(root, first);
}

ZuSettings::ZuSettings(std::shared_ptr<IZuSettingsReader> settingsReader)
    : settingsReader_(std::move(settingsReader)) {
  if (!settingsReader_) throw std::invalid_argument("ZuSettings needs a settings reader");
  ForceReload();
}

void ZuSettings::ForceReload() {
  YAML::Node data = settingsReader_->Read();
  std::lock_guard lock(cacheMutex_);
  cache_.clear();
  data_.reset(data);
}

YAML::Node ZuSettings::Walk(std::string_view name) const {
  YAML::Node current;
  current.reset(data_);
  for (const std::string& segment : SplitDotted(name)) {
    if (!current.IsMap())
      throw std::invalid_argument("settings path '" + std::string(name) + "': '" + segment +
                                  "' is looked up in a value that is not a mapping");
    const YAML::Node& ccurrent = current;
    const YAML::Node child = ccurrent[segment];
    if (!child.IsDefined())
      throw ZuSettingsKeyNotFound("settings path '" + std::string(name) + "': key '" + segment +
                                  "' not found");
    current.reset(child);
  }
  return current;
}

YAML::Node ZuSettings::GetRaw(std::string_view name, const YAML::Node* usingRootNode) const {
  YAML::Node current;
  bool first = true;
  for (const std::string& segment : SplitDotted(name)) {
    YAML::Node found;
    bool have = false;
    if (first && usingRootNode && usingRootNode->IsMap()) {
      const YAML::Node& root = *usingRootNode;
      const YAML::Node child = root[segment];
      if (child.IsDefined()) {
        found.reset(child);
        have = true;
      }
    }
    if (!have) {
      const YAML::Node& base = first ? data_ : current;
      if (!base.IsMap())
        throw std::invalid_argument("settings path '" + std::string(name) + "': '" + segment +
                                    "' is looked up in a value that is not a mapping");
      const YAML::Node child = base[segment];
      if (!child.IsDefined())
        throw ZuSettingsKeyNotFound("settings path '" + std::string(name) + "': key '" + segment +
                                    "' not found");
      found.reset(child);
    }
    current.reset(found);
    first = false;
  }
  return current;
}

void ZuSettings::RunModifiers(IZuSetting& setting) {
  if (!Container) return;
  for (const auto& modifier : Container->ResolveAll<IZuSettingRuntimeModifier>())
    modifier->OnSetting(setting);
}

void ZuSettings::SetApplicationDataPath(std::optional<std::filesystem::path> path) {
  std::lock_guard lock(g_dataPathMutex);
  g_dataPath = std::move(path);
}

std::filesystem::path ZuSettings::ApplicationDataPath() {
  {
    std::lock_guard lock(g_dataPathMutex);
    if (g_dataPath) return *g_dataPath;
  }
  return engine::Application::dataPath();
}

std::optional<std::string> ZuSettings::ProcessPathPlaceHolder(const std::optional<std::string>& rawString) {
  if (!rawString) return std::nullopt;
  const std::string& raw = *rawString;
  std::string result = raw;
  static constexpr const char* kPackage = "Packages/com.zuvanti.framework.core";
  const std::filesystem::path dataPath = ApplicationDataPath();
  if (raw.find("$APP_DATA_PATH$") != std::string::npos)
    ReplaceAll(result, "$APP_DATA_PATH$", dataPath.string());
  if (raw.find("$ENGINE_PKG_PATH$") != std::string::npos)
    ReplaceAll(result, "$ENGINE_PKG_PATH$", std::filesystem::absolute(kPackage).lexically_normal().string());
  if (raw.find("$ENGINE_PKG_RELATIVE_PATH$") != std::string::npos)
    ReplaceAll(result, "$ENGINE_PKG_RELATIVE_PATH$", kPackage);
  if (raw.find("$PROJECT_ROOT$") != std::string::npos) {
    std::filesystem::path root = std::filesystem::absolute(dataPath).lexically_normal();
    if (!root.has_filename()) root = root.parent_path();  // trailing separator
    ReplaceAll(result, "$PROJECT_ROOT$", root.parent_path().string());
  }
  ReplaceAll(result, "\\", "/");
  return result;
}

std::shared_ptr<void> ZuSettings::InjectFactory(di::InjectContext& context) {
  if (!context.container) throw std::logic_error("settings sections are made by a container");
  const di::TypeInfo* info = context.container->registry().Find(context.requestedType);
  const ZuSettingSection* section = info ? info->FindOwnAttribute<ZuSettingSection>() : nullptr;
  if (!section)
    throw std::logic_error(context.container->NameOf(context.requestedType) +
                           " is not a registered settings section");
  auto settings = context.container->Resolve<ZuSettings>();
  return section->get(*settings);
}

void ZuSettingsInstaller::InstallBindings() {
  di::Container& container = GetContainer();
  container.Bind<ZuSettings>().AsSingle().NonLazy();
  auto sections = container.BindAllImplementing<IZuSetting>();
  for (const di::TypeInfo* type : sections.types())
    engine::Console::Log(">> ZuSettings bind 'IZuSetting' -> '" + type->name() + "'");
  sections.FromMethodRaw(&ZuSettings::InjectFactory).AsTransient();
}

}  // namespace ZuFramework
