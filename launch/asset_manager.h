// AssetManager: the game's assets out of asset bundles. Turns asset paths
// into bundle names, chooses bundle variants, fetches a bundle with its
// dependencies (built-in or downloaded copy, as the patch manager says) and
// counts the references held on each loaded bundle.
//
//   engine::RoutineHandle h = AssetManager::Instance()->LoadManifest();   // first
//   std::vector<std::string> variants{"HD"};
//   assets->SetActiveVariants(variants);                                  // now {"hd"}
//   std::string bundle = AssetManager::GetBundleNameByPath("Game/Ui/Shop/gem.png");   // "game_ui_shop"
//
// Main thread only; every load is a routine on this component.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zu_component.h"
#include "engine/asset_bundle.h"
#include "engine/routine.h"
#include "engine/web_request.h"
#include "launch/editor_asset_loader.h"
#include "lua/lua_ref.h"
#include "script/asset_bundle_setting.h"

namespace ZuFramework {

// A loaded bundle and the references held on it.
class AssetBundleInfo {
 public:
  explicit AssetBundleInfo(std::shared_ptr<engine::AssetBundle> bundle)
      : assetBundle(std::move(bundle)), referencedCount(1) {}

  std::shared_ptr<engine::AssetBundle> assetBundle;
  int referencedCount;
};

// One asset path's load, shared by every group entry that asks for it.
class AssetRequest {
 public:
  AssetRequest(std::string path, std::string bundleName, std::string assetName, engine::AssetType type);

  // One more group entry holds it (it leaves the cache).
  void Reload();
  bool IsUnloaded() const { return _referencedCount <= 0; }
  // One holder less; the last one notes the time.
  void Unload();
  void Destroy();
  int referencedCount() const { return _referencedCount; }
  // Loaded, or failed.
  bool IsFinished() const { return static_cast<bool>(asset) || loadError; }

  std::string bundleName;
  std::string assetName;
  bool loadError = false;
  engine::AssetType assetType;
  engine::AssetHandle asset;
  double unloadTime = -1;
  std::string path;

 private:
  friend class AssetManager;
  int _referencedCount = 1;
  bool runStarted_ = false;   // a request has one load run
  bool holdsBundle_ = false;  // its run took a reference on its bundle
};

// The requests of one LoadAsset call; its callbacks fire once all arrived or
// failed: the host's, then the script's (one element per entry, nil for a
// failed one).
class AssetGroupRequest {
 public:
  using Callback = std::function<void(const std::vector<engine::AssetHandle>&)>;

  AssetGroupRequest(std::vector<std::shared_ptr<AssetRequest>> requests, Callback callback,
                    lua::LuaFunctionPtr luaCallback);

  // The asset of the entry; missing for a bad index, a failed entry or an unloaded group.
  engine::AssetHandle GetAsset(int index) const;
  // Cancels the callback and returns the group's references.
  void Unload();
  bool IsLoadComplete() const;
  void OnLoadComplete();
  void DisposeCallback();
  std::size_t size() const { return _assetRequestList ? _assetRequestList->size() : 0; }

  static IZuLogger& s_logger();

 private:
  std::optional<std::vector<std::shared_ptr<AssetRequest>>> _assetRequestList;
  Callback _callback;
  lua::LuaFunctionPtr _luaCallback;
};

class AssetManager : public ZuComponent {
 public:
  enum class BundleLoadType { Default = 0, Dependency = 1, Manifest = 2, LuaBundle = 3, RemoteBundle = 4 };

  // The component the engine woke last; null before and once it is destroyed.
  static AssetManager* Instance() { return s_instance; }
  // The class logger: tag "AssetManager", framework prefix tag.
  static IZuLogger& s_logger();

  AssetManager();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Stops every load, drops every request, group and bundle (objects
  // already loaded stay valid) and forgets the manifest and the variants.
  void Restart() override;

  // Requests the assets of the paths; the callbacks get one entry per
  // non-empty path (a failed one missing), never inside this call.
  std::shared_ptr<AssetGroupRequest> LoadAsset(const std::vector<std::string>& paths, engine::AssetType type,
                                               AssetGroupRequest::Callback callback,
                                               lua::LuaFunctionPtr luaCallback);
  std::shared_ptr<AssetGroupRequest> LoadAsset(const std::vector<std::string>& paths, engine::AssetType type,
                                               lua::LuaFunctionPtr luaCallback) {
    return LoadAsset(paths, type, nullptr, std::move(luaCallback));
  }
  std::shared_ptr<AssetGroupRequest> LoadAsset(const std::string& path, engine::AssetType type,
                                               lua::LuaFunctionPtr luaCallback) {
    return LoadAsset(std::vector<std::string>{path}, type, nullptr, std::move(luaCallback));
  }
  // Host forms: the type is the template argument.
  template <engine::AssetType T>
  std::shared_ptr<AssetGroupRequest> LoadAsset(const std::vector<std::string>& paths,
                                               AssetGroupRequest::Callback callback) {
    return LoadAsset(paths, T, std::move(callback), nullptr);
  }
  template <engine::AssetType T>
  std::shared_ptr<AssetGroupRequest> LoadAsset(const std::string& path,
                                               AssetGroupRequest::Callback callback) {
    return LoadAsset(std::vector<std::string>{path}, T, std::move(callback), nullptr);
  }
  // Object templates.
  std::shared_ptr<AssetGroupRequest> LoadPrefab(const std::vector<std::string>& paths,
                                                lua::LuaFunctionPtr luaCallback) {
    return LoadAsset(paths, engine::AssetType::GameObject, nullptr, std::move(luaCallback));
  }
  std::shared_ptr<AssetGroupRequest> LoadPrefab(const std::string& path, lua::LuaFunctionPtr luaCallback) {
    return LoadPrefab(std::vector<std::string>{path}, std::move(luaCallback));
  }
  void UnloadCachedUnusedAssets();
  void TryUnloadUnusedAssets();
  void ForceUnloadUnusedAssets();
  void SetMaxCacheCount(int count) { _maxCacheCount = count; }
  void SetMaxCacheTime(float seconds) { _maxCacheTime = seconds; }
  void SetMaxSimultaneousLoadingCount(int count) { _maxSimultaneousLoadingCount = count; }
  void SetUnloadUnusedAssetsInterval(float seconds) { _unloadUnusedAssetsInterval = seconds; }

  // Bundle names of asset paths (lower case; a path without "/" as it is).
  // A variants-folder path of fewer than three segments is a ZuArgumentError.
  static std::string GetBundleNameByPath(const std::string& path);
  static std::string GetBundleNameByFloderPath(const std::string& folderPath);
  // The last segment of the path.
  static std::string GetAssetNameByPath(const std::string& path);

  // Loads the manifest bundle (again: the held one is unloaded first).
  engine::RoutineHandle LoadManifest();
  // Lower-cases the given names in place and maps each variant base to its
  // bundle in the active variants.
  void SetActiveVariants(std::vector<std::string>& variants);
  // Loads every Lua bundle of the patch manifest and hands it to the Lua host.
  engine::RoutineHandle LoadLuaBundle();

  // Made (a DefaultEditorAssetLoader) on first use.
  const std::shared_ptr<IEditorAssetLoader>& editorAssetLoader();
  void SetEditorAssetLoader(std::shared_ptr<IEditorAssetLoader> loader) {
    _editorAssetLoader = std::move(loader);
  }

  // The bundle layer.
  engine::Routine LoadBundleInCoroutine(std::string bundleName, BundleLoadType loadType);
  engine::WebRequest GetWebRequest(const std::string& bundleName, BundleLoadType loadType) const;
  // Null when the bundle, or one of its recorded dependencies, is not loaded.
  AssetBundleInfo* GetLoadedAssetBundle(const std::string& bundleName);
  // "" (logged) for a variant bundle whose base has no active variant.
  std::string RemapVariantName(const std::string& bundleName) const;
  void UnloadBundle(const std::string& bundleName);
  void UnloadDependencies(const std::string& bundleName);
  bool UnloadBundleInternal(const std::string& bundleName, bool force);

  // ---- Inspection (the scripts do not see these)
  const std::optional<engine::AssetBundleManifest>& manifest() const { return _manifest; }
  const std::map<std::string, AssetBundleInfo>& loadedAssetBundleDict() const {
    return _loadedAssetBundleDict;
  }
  const std::map<std::string, std::vector<std::string>>& dependencyDict() const { return _dependencyDict; }
  const std::vector<std::string>& loadingAssetBundleNameList() const { return _loadingAssetBundleNameList; }
  const std::vector<std::string>& variants() const { return _variants; }
  const std::map<std::string, std::string>& variantDict() const { return _variantDict; }

  const std::map<std::string, std::shared_ptr<AssetRequest>>& assetRequestDict() const {
    return _assetRequestDict;
  }
  std::size_t assetGroupRequestCount() const { return _assetGroupRequestList.size(); }
  std::size_t assetRequestQueueSize() const { return _assetRequestQueue.size(); }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  engine::Routine LoadAssetInCoroutine(std::shared_ptr<AssetRequest> request);
  bool IsLoadingRequest(const AssetRequest& request) const;
  void CheckAssetGroupRequests();
  engine::Routine CheckUnloadedAssetRequests();
  // Editor only: the display child, fed once a second.
  engine::Routine DisplayInEditor();
  void StartTicks();
  // The end of every load run: the group check and one advance of the queue.
  void FinishRun();
  void CheckUnloadedAssetRequestsOnce();
  void Evict(const std::string& path);
  // Starts the request's run unless it has one.
  void StartLoad(const std::shared_ptr<AssetRequest>& request);

  engine::Routine LoadManifestRoutine();
  engine::Routine LoadLuaBundleRoutine();
  bool IsLoading(const std::string& bundleName) const;

  std::optional<engine::AssetBundleManifest> _manifest;
  std::map<std::string, std::shared_ptr<AssetRequest>> _assetRequestDict;
  std::vector<std::shared_ptr<AssetGroupRequest>> _assetGroupRequestList;
  std::deque<std::shared_ptr<AssetRequest>> _assetRequestQueue;
  std::string manifestBundleName_;
  std::map<std::string, std::vector<std::string>> _dependencyDict;
  std::map<std::string, AssetBundleInfo> _loadedAssetBundleDict;
  std::vector<std::string> _loadingAssetBundleNameList;
  std::shared_ptr<IEditorAssetLoader> _editorAssetLoader;
  std::vector<std::string> _variants;
  std::optional<std::vector<std::string>> _bundlesWithVariant;
  std::map<std::string, std::string> _variantDict;
  double _unloadInterval = 1;
  int _maxCacheCount = 100;
  float _maxCacheTime = 10;
  bool _unloadAllLoadedObjects = true;
  double _lastUnloadUnusedAssetsTime = 0;
  float _unloadUnusedAssetsInterval = 120;
  int _maxSimultaneousLoadingCount = 6;
  // Completions scheduled for already complete groups; a restart drops them.
  std::shared_ptr<int> delayedGeneration_ = std::make_shared<int>(0);
  std::vector<std::shared_ptr<AssetGroupRequest>> delayedGroups_;
  std::shared_ptr<AssetBundleSetting> _bundleSetting;

  static inline AssetManager* s_instance = nullptr;
};

}  // namespace ZuFramework
