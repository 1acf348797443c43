#include "launch/asset_manager.h"

#include <algorithm>
#include <cctype>

#include "core/zu_argument_error.h"
#include "core/zu_logger.h"
#include "launch/patch_manager.h"
#include "script/lua_manager.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

IZuLogger& AssetManager::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("AssetManager");
  return *logger;
}

namespace {

constexpr const char* kManifestAssetName = "AssetBundleManifest";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Replace(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> segments;
  std::string::size_type start = 0;
  for (;;) {
    const auto slash = path.find('/', start);
    segments.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) return segments;
    start = slash + 1;
  }
}

std::string Join(const std::vector<std::string>& segments, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && i < segments.size(); ++i) {
    if (i > 0) out += '_';
    out += segments[i];
  }
  return out;
}

bool HasPrefix(const std::string& path, const std::optional<std::string>& prefix) {
  return prefix && !prefix->empty() && path.starts_with(*prefix);
}

const AssetBundleSetting& Settings() {
  static const AssetBundleSetting unset;
  const auto& instance = AssetBundleSetting::Instance();
  return instance ? *instance : unset;
}

}  // namespace

AssetManager::AssetManager() : _bundleSetting(AssetBundleSetting::Instance()) {
  // Without a settings document every setting reads as unset.
  if (!_bundleSetting) _bundleSetting = std::make_shared<AssetBundleSetting>();
}

void AssetManager::Awake() {
  s_instance = this;
}

void AssetManager::OnDestroy() {
  editorAssetLoader().OnDestroy();
  if (s_instance == this) s_instance = nullptr;
}

std::string AssetManager::GetBundleNameByPath(const std::string& path) {
  if (path.find('/') == std::string::npos) return path;
  const AssetBundleSetting& settings = Settings();
  if (HasPrefix(path, settings.atlasFolder)) return Lower(Replace(path, '/', '_'));
  std::vector<std::string> segments = Segments(path);
  if (HasPrefix(path, settings.variantsFolder)) {
    if (segments.size() < 3) {
      throw ZuArgumentError("A variants path needs at least three segments: " + path, "path");
    }
    const std::string variant = segments[2];
    segments.pop_back();
    if (segments.size() > 2) segments.erase(segments.begin() + 2);
    return Lower(Join(segments, segments.size()) + "." + variant);
  }
  if (segments.size() >= 5) return Lower(Join(segments, 3));
  return Lower(Replace(path.substr(0, path.rfind('/')), '/', '_'));
}

std::string AssetManager::GetBundleNameByFloderPath(const std::string& folderPath) {
  return GetBundleNameByPath(folderPath + (folderPath.ends_with("/") ? "" : "/") + "Any");
}

std::string AssetManager::GetAssetNameByPath(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

IEditorAssetLoader& AssetManager::editorAssetLoader() {
  if (!_editorAssetLoader) _editorAssetLoader = std::make_shared<DefaultEditorAssetLoader>();
  return *_editorAssetLoader;
}

engine::RoutineHandle AssetManager::LoadManifest() {
  ZU_DCHECK_MAIN_THREAD();
  return StartRoutine(LoadManifestRoutine());
}

engine::Routine AssetManager::LoadManifestRoutine() {
  const std::string name = _bundleSetting->bundleManifestName.value_or("");
  if (_manifest) {
    UnloadBundleInternal(manifestBundleName_, true);
    _manifest.reset();
  }
  co_await LoadBundleInCoroutine(name, BundleLoadType::Manifest);
  AssetBundleInfo* info = GetLoadedAssetBundle(name);
  if (info == nullptr) {
    s_logger().Error(ZuLogValues{"Load bundle failed:", name});
    co_return;
  }
  engine::AssetHandle table =
      info->assetBundle->LoadAsset(kManifestAssetName, engine::AssetType::AssetBundleManifest);
  if (!table) {
    s_logger().Error(ZuLogValues{"Load bundle failed:", name});
    co_return;
  }
  try {
    _manifest = engine::AssetBundleManifest::Parse(table->text());
    manifestBundleName_ = name;
  } catch (const std::exception& e) {
    s_logger().Error(ZuLogValues{"Load bundle failed:", name, e.what()});
  }
}

void AssetManager::SetActiveVariants(std::vector<std::string>& variants) {
  ZU_DCHECK_MAIN_THREAD();
  _variants = variants;
  if (!_manifest) {
    s_logger().Error("Manifest is not loaded.");
    return;
  }
  for (std::string& variant : variants) variant = Lower(variant);
  _variants = variants;
  _variantDict.clear();
  _bundlesWithVariant = _manifest->GetAllAssetBundlesWithVariant();
  for (const std::string& name : *_bundlesWithVariant) {
    const auto dot = name.find('.');
    if (dot == std::string::npos) continue;
    const std::string variant = name.substr(dot + 1, name.find('.', dot + 1) - dot - 1);
    if (std::find(_variants.begin(), _variants.end(), variant) != _variants.end())
      _variantDict[name.substr(0, dot)] = name;
  }
  editorAssetLoader().SetActiveVariants(_variants);
}

std::string AssetManager::RemapVariantName(const std::string& bundleName) const {
  if (!_bundlesWithVariant || std::find(_bundlesWithVariant->begin(), _bundlesWithVariant->end(),
                                        bundleName) == _bundlesWithVariant->end())
    return bundleName;
  const auto found = _variantDict.find(bundleName.substr(0, bundleName.find('.')));
  if (found != _variantDict.end()) return found->second;
  s_logger().Error("There was no matching active variant: " + bundleName);
  return std::string();
}

engine::RoutineHandle AssetManager::LoadLuaBundle() {
  ZU_DCHECK_MAIN_THREAD();
  return StartRoutine(LoadLuaBundleRoutine());
}

engine::Routine AssetManager::LoadLuaBundleRoutine() {
  PatchManager* patch = PatchManager::Instance();
  if (patch == nullptr) co_return;
  for (const std::string& name : patch->GetAllLuaFileNames()) {
    co_await LoadBundleInCoroutine(name, BundleLoadType::LuaBundle);
    AssetBundleInfo* info = GetLoadedAssetBundle(name);
    if (info == nullptr) continue;
    s_logger().Event(ZuLogValues{"bundleName: ", name});
    if (LuaManager* lua = LuaManager::Instance()) lua->AddSearchBundle(name, info->assetBundle);
  }
}

engine::Routine AssetManager::LoadBundleInCoroutine(std::string bundleName, BundleLoadType loadType) {
  // Dependencies that got a reference from this load, given back when the
  // bundle itself fails.
  std::vector<std::string> held;
  if (loadType == BundleLoadType::Default) {
    if (!_manifest) {
      s_logger().Error(ZuLogValues{"Manifest is not loaded. Cannot load bundle:", bundleName});
      co_return;
    }
    std::vector<std::string> dependencies = _manifest->GetAllDependencies(bundleName);
    for (std::string& dependency : dependencies) dependency = RemapVariantName(dependency);
    _dependencyDict[bundleName] = dependencies;
    for (const std::string& dependency : dependencies) {
      auto loaded = _loadedAssetBundleDict.find(dependency);
      if (loaded != _loadedAssetBundleDict.end()) {
        ++loaded->second.referencedCount;
        held.push_back(dependency);
        continue;
      }
      co_await LoadBundleInCoroutine(dependency, BundleLoadType::Dependency);
      if (_loadedAssetBundleDict.contains(dependency)) held.push_back(dependency);
    }
  }
  while (IsLoading(bundleName)) co_await engine::NextFrame{};
  if (auto loaded = _loadedAssetBundleDict.find(bundleName); loaded != _loadedAssetBundleDict.end()) {
    ++loaded->second.referencedCount;
    co_return;
  }
  engine::WebRequest request = GetWebRequest(bundleName, loadType);
  _loadingAssetBundleNameList.push_back(bundleName);
  request.Send();
  co_await request;
  if (request.error().empty()) {
    std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromWebRequest(request);
    if (_loadedAssetBundleDict.contains(bundleName)) {
      s_logger().Error("[" + bundleName + "] is already loaded.");
    } else if (!bundle) {
      s_logger().Error("Load success, but get bundle failed: [" + bundleName + "].");
    } else {
      _loadedAssetBundleDict.emplace(bundleName, AssetBundleInfo(std::move(bundle)));
    }
  } else {
    s_logger().Error("Load AssetBundle failed. BundleName: " + bundleName + " Error: " + request.error() +
                     " URL: " + request.url());
  }
  _loadingAssetBundleNameList.erase(
      std::find(_loadingAssetBundleNameList.begin(), _loadingAssetBundleNameList.end(), bundleName));
  if (!_loadedAssetBundleDict.contains(bundleName) && loadType == BundleLoadType::Default) {
    for (const std::string& dependency : held) UnloadBundleInternal(dependency, false);
    _dependencyDict.erase(bundleName);
  }
}

engine::WebRequest AssetManager::GetWebRequest(const std::string& bundleName, BundleLoadType loadType) const {
  PatchManager* patch = PatchManager::Instance();
  const std::string url = patch != nullptr ? patch->GetFileLocalURL(bundleName) : bundleName;
  if (loadType == BundleLoadType::Manifest || _bundleSetting->useChunkBasedCompression || patch == nullptr)
    return engine::WebRequest::GetAssetBundle(url);
  return engine::WebRequest::GetAssetBundle(url, patch->GetFileHash128(bundleName), 0);
}

AssetBundleInfo* AssetManager::GetLoadedAssetBundle(const std::string& bundleName) {
  auto loaded = _loadedAssetBundleDict.find(bundleName);
  if (loaded == _loadedAssetBundleDict.end()) return nullptr;
  if (auto entry = _dependencyDict.find(bundleName); entry != _dependencyDict.end()) {
    for (const std::string& dependency : entry->second) {
      if (!_loadedAssetBundleDict.contains(dependency)) return nullptr;
    }
  }
  return &loaded->second;
}

void AssetManager::UnloadBundle(const std::string& bundleName) {
  if (UnloadBundleInternal(bundleName, false)) UnloadDependencies(bundleName);
}

void AssetManager::UnloadDependencies(const std::string& bundleName) {
  auto entry = _dependencyDict.find(bundleName);
  if (entry == _dependencyDict.end()) return;
  const std::vector<std::string> dependencies = std::move(entry->second);
  _dependencyDict.erase(entry);
  for (const std::string& dependency : dependencies) UnloadBundleInternal(dependency, false);
}

bool AssetManager::UnloadBundleInternal(const std::string& bundleName, bool force) {
  auto loaded = _loadedAssetBundleDict.find(bundleName);
  if (loaded == _loadedAssetBundleDict.end()) return false;
  if (!force && --loaded->second.referencedCount >= 1) return false;
  loaded->second.assetBundle->Unload(_unloadAllLoadedObjects);
  _loadedAssetBundleDict.erase(loaded);
  return true;
}

bool AssetManager::IsLoading(const std::string& bundleName) const {
  return std::find(_loadingAssetBundleNameList.begin(), _loadingAssetBundleNameList.end(), bundleName) !=
         _loadingAssetBundleNameList.end();
}

}  // namespace ZuFramework
