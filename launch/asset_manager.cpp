/*
 * LoadAsset makes or reuses one AssetRequest per path, puts them in a group and answers through
 * callbacks once each has an asset or an error. Outside the editor's simulation, a request's
 * coroutine takes a bundle reference, loads the asset and ends in FinishRun, which completes
 * groups and advances the queue. Releasing a group only lowers request counts; eviction of idle
 * requests later gives the bundle references back. LoadManifest has to finish before
 * SetActiveVariants and before Default bundle loads. Restart and OnDestroy raise a shared
 * generation number that cancels delayed completions.
 */
#include "launch/asset_manager.h"

#include <algorithm>
#include <cctype>

#include "core/utility.h"
#include "core/zu_argument_error.h"
#include "core/zu_logger.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "launch/asset_display_in_editor.h"
#include "launch/patch_manager.h"
#include "script/lua_function_helper.h"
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

// Splits at each slash and keeps empty pieces: "a//b" gives "a", an empty segment and "b". The
// result has at least one element.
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

// An unset or empty prefix matches nothing; without the empty check, starts_with would be true for
// every path.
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

AssetRequest::AssetRequest(std::string path, std::string bundleName, std::string assetName,
                           engine::AssetType type)
    : bundleName(std::move(bundleName)),
      assetName(std::move(assetName)),
      assetType(type),
      path(std::move(path)) {}

void AssetRequest::Reload() {
  ++_referencedCount;
  unloadTime = -1;
}

// Only the step from one to zero stamps the time, and zero stays zero. The request keeps its asset
// in the manager's dictionary until Evict, so a repeated LoadAsset can take it back.
void AssetRequest::Unload() {
  if (_referencedCount == 1) {
    _referencedCount = 0;
    unloadTime = engine::Time::realtimeSinceStartup();
  } else if (_referencedCount > 1) {
    --_referencedCount;
  }
}

void AssetRequest::Destroy() {
  asset = {};
  unloadTime = -1;
  _referencedCount = 0;
}

IZuLogger& AssetGroupRequest::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("AssetGroupRequest");
  return *logger;
}

AssetGroupRequest::AssetGroupRequest(std::vector<std::shared_ptr<AssetRequest>> requests, Callback callback,
                                     lua::LuaFunctionPtr luaCallback)
    : _assetRequestList(std::move(requests)),
      _callback(std::move(callback)),
      _luaCallback(std::move(luaCallback)) {}

engine::AssetHandle AssetGroupRequest::GetAsset(int index) const {
  if (!_assetRequestList || index < 0 || static_cast<std::size_t>(index) >= _assetRequestList->size())
    return {};
  return (*_assetRequestList)[static_cast<std::size_t>(index)]->asset;
}

// Dropping the list makes a repeated call release nothing. A path listed twice is released twice,
// matching the two references LoadAsset took.
void AssetGroupRequest::Unload() {
  DisposeCallback();
  if (!_assetRequestList) return;
  for (const auto& request : *_assetRequestList) request->Unload();
  _assetRequestList.reset();
}

// A group unloaded while its requests still load counts as complete, so CheckAssetGroupRequests
// takes it off the list without running callbacks. An empty group is complete too, since all_of is
// true over no elements.
bool AssetGroupRequest::IsLoadComplete() const {
  if (!_assetRequestList) return true;
  return std::all_of(_assetRequestList->begin(), _assetRequestList->end(),
                     [](const auto& request) { return request->IsFinished(); });
}

void AssetGroupRequest::OnLoadComplete() {
  if (!_assetRequestList) return;
  // The handles are copied out first, because the host callback may unload the group and the
  // script call after it still needs them.
  std::vector<engine::AssetHandle> assets;
  assets.reserve(_assetRequestList->size());
  for (const auto& request : *_assetRequestList) assets.push_back(request->asset);
  // Taken first: a callback that unloads the group must not release them
  // while they run.
  Callback callback = std::move(_callback);
  lua::LuaFunctionPtr luaCallback = std::move(_luaCallback);
  _callback = nullptr;
  _luaCallback = nullptr;
  if (callback) callback(assets);
  if (luaCallback) {
    // The script's array keeps every position; a failed entry is nil there.
    std::vector<std::shared_ptr<engine::BundleAsset>> shared;
    shared.reserve(assets.size());
    for (const engine::AssetHandle& asset : assets) shared.push_back(asset.Shared());
    LuaFunctionHelper::Call(luaCallback, shared);
    LuaFunctionHelper::Dispose(luaCallback);
  }
}

void AssetGroupRequest::DisposeCallback() {
  _callback = nullptr;
  lua::LuaFunctionPtr luaCallback = std::move(_luaCallback);
  _luaCallback = nullptr;
  LuaFunctionHelper::Dispose(luaCallback);
}

void AssetManager::Awake() {
  s_instance = this;
}

void AssetManager::Start() {
  StartTicks();
}

void AssetManager::StartTicks() {
  StartRoutine(CheckUnloadedAssetRequests());
  if (engine::Application::isEditor()) StartRoutine(DisplayInEditor());
}

engine::Routine AssetManager::DisplayInEditor() {
  // Looks for an existing child first, so the run started after a Restart does not add a second
  // display.
  auto* display = gameObject()->GetComponentInChildren<AssetDisplayInEditor>(true);
  if (display == nullptr) {
    engine::GameObject* child = engine::GameObject::Create("AssetDisplayInEditor");
    child->transform()->SetParent(gameObject()->transform(), false);
    display = child->AddComponent<AssetDisplayInEditor>();
  }
  for (;;) {
    display->Refresh(_assetRequestDict, _loadedAssetBundleDict);
    co_await engine::WaitForSeconds{1};
  }
}

void AssetManager::Restart() {
  ZU_DCHECK_MAIN_THREAD();
  // Routines stop first, so no load resumes and writes into the maps cleared below. The periodic
  // loops end too, hence StartTicks at the end.
  StopAllRoutines();
  UnloadCachedUnusedAssets();
  // Unused requests were evicted above with the flag still true, so their objects went with their
  // bundles. From here bundles unload with false, which keeps objects the game still uses.
  _unloadAllLoadedObjects = false;
  for (const auto& group : _assetGroupRequestList) group->Unload();
  _assetGroupRequestList.clear();
  _assetRequestQueue.clear();
  // Completions scheduled for complete groups are dropped with their callbacks.
  ++*delayedGeneration_;
  for (const auto& group : delayedGroups_) group->DisposeCallback();
  delayedGroups_.clear();
  for (const auto& [path, request] : _assetRequestDict) request->Destroy();
  _assetRequestDict.clear();
  while (!_loadedAssetBundleDict.empty()) UnloadBundleInternal(_loadedAssetBundleDict.begin()->first, true);
  _loadingAssetBundleNameList.clear();
  _dependencyDict.clear();
  _variants.clear();
  _bundlesWithVariant.reset();
  _variantDict.clear();
  _manifest.reset();
  _unloadAllLoadedObjects = true;
  _lastUnloadUnusedAssetsTime = -_unloadUnusedAssetsInterval;
  StartTicks();
}

std::shared_ptr<AssetGroupRequest> AssetManager::LoadAsset(const std::vector<std::string>& paths,
                                                           engine::AssetType type,
                                                           AssetGroupRequest::Callback callback,
                                                           lua::LuaFunctionPtr luaCallback) {
  ZU_DCHECK_MAIN_THREAD();
  std::vector<std::shared_ptr<AssetRequest>> entries;
  for (const std::string& path : paths) {
    if (path.empty()) {
      s_logger().Error("Path canot be empty.");
      continue;
    }
    // A known path gains a reference instead of a second load, also within one call: for a path
    // given twice, the first pass creates the request with count 1, the second raises it to 2, and
    // the group holds two entries.
    if (auto found = _assetRequestDict.find(path); found != _assetRequestDict.end()) {
      found->second->Reload();
      entries.push_back(found->second);
      continue;
    }
    std::string bundleName;
    try {
      bundleName = RemapVariantName(GetBundleNameByPath(path));
    } catch (const ZuArgumentError& e) {
      // A path no bundle name can come from: a failed entry.
      s_logger().Error(ZuLogValues{"Load asset failed??:", path, e.what()});
      // Stored like other requests so that its entry keeps its place in the group. It never enters
      // the queue, and holdsBundle_ stays false, so Evict returns no bundle reference for it.
      auto failed = std::make_shared<AssetRequest>(path, "", GetAssetNameByPath(path), type);
      failed->loadError = true;
      failed->runStarted_ = true;
      _assetRequestDict.emplace(path, failed);
      entries.push_back(failed);
      continue;
    }
    auto request = std::make_shared<AssetRequest>(path, bundleName, GetAssetNameByPath(path), type);
    _assetRequestDict.emplace(path, request);
    _assetRequestQueue.push_back(request);
    // The limit counts bundle fetches in flight, not requests. A request not started here waits in
    // the queue for FinishRun.
    if (static_cast<int>(_loadingAssetBundleNameList.size()) <= _maxSimultaneousLoadingCount)
      StartLoad(request);
    entries.push_back(request);
  }
  auto group =
      std::make_shared<AssetGroupRequest>(std::move(entries), std::move(callback), std::move(luaCallback));
  // True when the entries were all cached or failed, or no path was usable. There may be no run
  // left to check this group, so a delayed call completes it.
  if (group->IsLoadComplete()) {
    delayedGroups_.push_back(group);
    // The lambda shares ownership of the counter, so it can compare even after the manager is
    // gone. If it captured 0 and Restart made the counter 1, it returns before touching this.
    const std::shared_ptr<int> generation = delayedGeneration_;
    const int scheduled = *generation;
    Utility::DelayCall(
        [this, group, generation, scheduled] {
          if (*generation != scheduled) return;
          std::erase(delayedGroups_, group);
          group->OnLoadComplete();
        },
        0.02f);
  } else {
    _assetGroupRequestList.push_back(group);
  }
  return group;
}

void AssetManager::StartLoad(const std::shared_ptr<AssetRequest>& request) {
  if (request->runStarted_) return;
  request->runStarted_ = true;
  StartRoutine(LoadAssetInCoroutine(request));
}

// The pointer is taken by value, because an eviction may drop the dictionary's copy while the
// coroutine waits. A run has to reach FinishRun with asset or loadError set, or its groups would
// wait forever.
engine::Routine AssetManager::LoadAssetInCoroutine(std::shared_ptr<AssetRequest> request) {
  if (engine::Application::isEditor() && AssetBundleSetting::SimulateAssetBundleInEditor()) {
    // The editor's bundle simulation: the editor loader serves the asset.
    request->asset = editorAssetLoader()->LoadAsset(request->path, request->assetType);
    request->loadError = !request->asset;
    FinishRun();
    co_return;
  }
  BundleLoadType loadType = BundleLoadType::Default;
  // Only Default makes LoadBundleInCoroutine look up dependencies, so the manifest and remote
  // kinds load without a manifest.
  if (request->assetType == engine::AssetType::AssetBundleManifest) {
    loadType = BundleLoadType::Manifest;
  } else if (HasPrefix(request->bundleName, _bundleSetting->remoteBundlePrefix)) {
    loadType = BundleLoadType::RemoteBundle;
  }
  AssetBundleInfo* info = GetLoadedAssetBundle(request->bundleName);
  // A bundle that came in only as another's dependency has no _dependencyDict entry, so a Default
  // request sends it through LoadBundleInCoroutine, which records its dependencies. For the other
  // kinds, being loaded is enough.
  const bool takeLoaded = info != nullptr && (loadType != BundleLoadType::Default ||
                                              _dependencyDict.contains(request->bundleName));
  if (takeLoaded) {
    ++info->referencedCount;
    request->holdsBundle_ = true;
  } else {
    // The load takes the reference itself, so the count is not raised here. It returns no result;
    // only a new lookup tells whether it worked.
    co_await LoadBundleInCoroutine(request->bundleName, loadType);
    info = GetLoadedAssetBundle(request->bundleName);
    request->holdsBundle_ = info != nullptr;
    if (info == nullptr) {
      request->loadError = true;
      s_logger().Error("Load bundle failed:" + request->bundleName);
    }
  }
  if (info != nullptr) {
    std::shared_ptr<engine::AssetBundleRequest> load =
        info->assetBundle->LoadAssetAsync(request->assetName, request->assetType);
    co_await *load;
    request->asset = load->asset();
    if (!request->asset) {
      request->loadError = true;
      s_logger().Error("Load asset failed??:" + request->path);
    }
  }
  FinishRun();
}

// Removes the front of the queue, which need not be the request that just finished. With A, B and
// C running and D waiting, the end of B removes A, skips B and C as already started, and starts D.
// One finished run thus starts at most one waiting request.
void AssetManager::FinishRun() {
  CheckAssetGroupRequests();
  if (!_assetRequestQueue.empty()) {
    _assetRequestQueue.pop_front();
    // A request whose run started at once is not started again.
    while (!_assetRequestQueue.empty() && _assetRequestQueue.front()->runStarted_)
      _assetRequestQueue.pop_front();
    if (!_assetRequestQueue.empty()) StartLoad(_assetRequestQueue.front());
  }
}

bool AssetManager::IsLoadingRequest(const AssetRequest& request) const {
  return !_assetRequestQueue.empty() && _assetRequestQueue.front().get() == &request;
}

// Walks backwards so that an erase does not shift the groups still to visit. Callbacks can append
// groups through LoadAsset or clear the list through Restart, so the index is checked on each pass
// and the group is searched again before the erase.
void AssetManager::CheckAssetGroupRequests() {
  for (std::size_t i = _assetGroupRequestList.size(); i-- > 0;) {
    if (i >= _assetGroupRequestList.size()) {
      // A callback emptied the list meanwhile.
      s_logger().Debug("_assetGroupRequestList is clear");
      continue;
    }
    std::shared_ptr<AssetGroupRequest> group = _assetGroupRequestList[i];
    if (!group->IsLoadComplete()) continue;
    group->OnLoadComplete();
    auto at = std::find(_assetGroupRequestList.begin(), _assetGroupRequestList.end(), group);
    if (at == _assetGroupRequestList.end()) {
      s_logger().Debug("_assetGroupRequestList is clear");
      continue;
    }
    _assetGroupRequestList.erase(at);
  }
}

engine::Routine AssetManager::CheckUnloadedAssetRequests() {
  for (;;) {
    co_await engine::WaitForSeconds{_unloadInterval};
    CheckUnloadedAssetRequestsOnce();
  }
}

// Evicts at most one request a pass, the one idle longest. With the defaults, 101 unused requests
// evict the oldest however short its idle time, while 5 evict it only after more than 10 seconds.
// The request at the queue's front counts as unused but is not chosen.
void AssetManager::CheckUnloadedAssetRequestsOnce() {
  const double now = engine::Time::realtimeSinceStartup();
  double best = now;
  std::string candidate;
  int unused = 0;
  for (const auto& [path, request] : _assetRequestDict) {
    if (request->referencedCount() > 0) continue;
    ++unused;
    if (request->unloadTime < best && !IsLoadingRequest(*request)) {
      best = request->unloadTime;
      candidate = path;
    }
  }
  if (candidate.empty()) return;
  if (unused > _maxCacheCount || now - best > _maxCacheTime) {
    Evict(candidate);
    TryUnloadUnusedAssets();
  }
}

void AssetManager::Evict(const std::string& path) {
  auto found = _assetRequestDict.find(path);
  if (found == _assetRequestDict.end()) return;
  std::shared_ptr<AssetRequest> request = found->second;
  // Only a reference the request's run took is given back.
  if (request->holdsBundle_) UnloadBundle(request->bundleName);
  request->Destroy();
  _assetRequestDict.erase(found);
}

void AssetManager::UnloadCachedUnusedAssets() {
  // Paths are collected first because Evict erases from the map this loop walks.
  std::vector<std::string> unused;
  for (const auto& [path, request] : _assetRequestDict) {
    if (request->IsUnloaded()) unused.push_back(path);
  }
  for (const std::string& path : unused) Evict(path);
}

// Sweeps at most once per interval. With 120 seconds and a last sweep at 0, a call at 120 returns
// and one at 121 sweeps.
void AssetManager::TryUnloadUnusedAssets() {
  const double now = engine::Time::realtimeSinceStartup();
  if (now - _lastUnloadUnusedAssetsTime <= _unloadUnusedAssetsInterval) return;
  engine::UnloadUnusedAssets();
  _lastUnloadUnusedAssetsTime = now;
}

void AssetManager::ForceUnloadUnusedAssets() {
  _lastUnloadUnusedAssetsTime = -_unloadUnusedAssetsInterval;
  TryUnloadUnusedAssets();
}

void AssetManager::OnDestroy() {
  ++*delayedGeneration_;
  editorAssetLoader()->OnDestroy();
  // A manager that woke later has already taken over the instance, and destroying this one must
  // not clear it.
  if (s_instance == this) s_instance = nullptr;
}

// An atlas path keeps its file name in the bundle name, a variants path moves its third segment
// behind a dot, and other paths use up to three leading folders. Atlas wins if both prefixes
// match.
std::string AssetManager::GetBundleNameByPath(const std::string& path) {
  if (path.find('/') == std::string::npos) return path;
  const AssetBundleSetting& settings = Settings();
  if (HasPrefix(path, settings.atlasFolder)) return Lower(Replace(path, '/', '_'));
  std::vector<std::string> segments = Segments(path);
  if (HasPrefix(path, settings.variantsFolder)) {
    if (segments.size() < 3) {
      throw ZuArgumentError("A variants path needs at least three segments: " + path, "path");
    }
    // Copied before pop_back, which removes this very segment when there are only three. With
    // variantsFolder "Game/Variants/", "Game/Variants/HD/Ui/gem.png" becomes
    // "game_variants_ui.hd".
    const std::string variant = segments[2];
    segments.pop_back();
    if (segments.size() > 2) segments.erase(segments.begin() + 2);
    return Lower(Join(segments, segments.size()) + "." + variant);
  }
  // Deeper folders share the bundle of the first three: "Game/Ui/Shop/Icons/gem.png" gives
  // "game_ui_shop". Shorter paths use all their folders: "Game/Ui/gem.png" gives "game_ui".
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

const std::shared_ptr<IEditorAssetLoader>& AssetManager::editorAssetLoader() {
  if (!_editorAssetLoader) _editorAssetLoader = std::make_shared<DefaultEditorAssetLoader>();
  return _editorAssetLoader;
}

engine::RoutineHandle AssetManager::LoadManifest() {
  ZU_DCHECK_MAIN_THREAD();
  return StartRoutine(LoadManifestRoutine());
}

engine::Routine AssetManager::LoadManifestRoutine() {
  const std::string name = _bundleSetting->bundleManifestName.value_or("");
  // The old bundle goes by the name stored when it was parsed. If it stayed loaded under the same
  // name, LoadBundleInCoroutine would only add a reference instead of fetching again.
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
    // Takes the text between the first dot and the next, or the end. For "ui_shop.hd" dot is 7 and
    // no second dot exists, so substr cuts the oversized count at the end and gives "hd".
    const std::string variant = name.substr(dot + 1, name.find('.', dot + 1) - dot - 1);
    // If two active variants exist for one base, the later name in the manifest's list wins,
    // whatever the order of _variants.
    if (std::find(_variants.begin(), _variants.end(), variant) != _variants.end())
      _variantDict[name.substr(0, dot)] = name;
  }
  editorAssetLoader()->SetActiveVariants(_variants);
}

// Names outside the variant list pass unchanged, as do all names before SetActiveVariants has
// filled it. With "ui_shop.hd" active, a listed "ui_shop.sd" is looked up by its base "ui_shop"
// and becomes "ui_shop.hd".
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

// Loads the bundles one after another and skips one that fails. The references taken are not
// returned here, so the bundles stay loaded for the Lua host.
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

// On success the caller holds one reference, the 1 of a new entry or an increment on an existing
// one; on failure it holds none. Callers look the bundle up afterwards to tell which.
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
    // Recorded before the fetches, so GetLoadedAssetBundle returns null until all of them are
    // loaded. The names are already remapped, so UnloadDependencies later releases the same
    // bundles.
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
  // Looked up after the waits, because another run may have loaded the bundle meanwhile. Nothing
  // suspends between here and the entry in _loadingAssetBundleNameList, so two runs cannot fetch
  // the same bundle at once.
  if (auto loaded = _loadedAssetBundleDict.find(bundleName); loaded != _loadedAssetBundleDict.end()) {
    ++loaded->second.referencedCount;
    // The loaded bundle holds its dependencies already, once: what this
    // load took on them goes back, or its release would never return it.
    for (const std::string& dependency : held) UnloadBundleInternal(dependency, false);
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
  // Frees the runs waiting on IsLoading: after a success they find the entry stored above, after a
  // failure one of them starts its own fetch.
  _loadingAssetBundleNameList.erase(
      std::find(_loadingAssetBundleNameList.begin(), _loadingAssetBundleNameList.end(), bundleName));
  // Undoes what a Default load set up before its fetch. A stale record would make
  // LoadAssetInCoroutine take a later dependency-only load of this bundle for a full one.
  if (!_loadedAssetBundleDict.contains(bundleName) && loadType == BundleLoadType::Default) {
    for (const std::string& dependency : held) UnloadBundleInternal(dependency, false);
    _dependencyDict.erase(bundleName);
  }
}

engine::WebRequest AssetManager::GetWebRequest(const std::string& bundleName, BundleLoadType loadType) const {
  PatchManager* patch = PatchManager::Instance();
  const std::string url = patch != nullptr ? patch->GetFileLocalURL(bundleName) : bundleName;
  // The null test on patch belongs in this condition, since the last line reads the hash through
  // it.
  if (loadType == BundleLoadType::Manifest || _bundleSetting->useChunkBasedCompression || patch == nullptr)
    return engine::WebRequest::GetAssetBundle(url);
  return engine::WebRequest::GetAssetBundle(url, patch->GetFileHash128(bundleName), 0);
}

// The pointer leads into the map and dies when the entry is erased, so look it up again after a
// co_await that may unload bundles.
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

// Dependencies are held once for the bundle, not once per reference. With a count of 2, the first
// call lowers it to 1 and leaves them alone; the second unloads the bundle and takes one reference
// from each.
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

// True only when the bundle was really unloaded, which UnloadBundle relies on. With force the
// condition short-circuits, so the count is neither lowered nor tested.
bool AssetManager::UnloadBundleInternal(const std::string& bundleName, bool force) {
  auto loaded = _loadedAssetBundleDict.find(bundleName);
  if (loaded == _loadedAssetBundleDict.end()) return false;
  if (!force && --loaded->second.referencedCount >= 1) return false;
  loaded->second.assetBundle->Unload(_unloadAllLoadedObjects);
  // Restart passes the map's own key as bundleName, so the name must not be read after this erase.
  _loadedAssetBundleDict.erase(loaded);
  return true;
}

bool AssetManager::IsLoading(const std::string& bundleName) const {
  return std::find(_loadingAssetBundleNameList.begin(), _loadingAssetBundleNameList.end(), bundleName) !=
         _loadingAssetBundleNameList.end();
}

}  // namespace ZuFramework
