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

class AssetManager : public ZuComponent {
 public:
  enum class BundleLoadType { Default = 0, Dependency = 1, Manifest = 2, LuaBundle = 3, RemoteBundle = 4 };

  // The component the engine woke last; null before and once it is destroyed.
  static AssetManager* Instance() { return s_instance; }
  // The class logger: tag "AssetManager", framework prefix tag.
  static IZuLogger& s_logger();

  AssetManager();

  void Awake() override;
  void OnDestroy() override;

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

  IEditorAssetLoader& editorAssetLoader();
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

  static void ResetForTests() { s_instance = nullptr; }

 private:
  engine::Routine LoadManifestRoutine();
  engine::Routine LoadLuaBundleRoutine();
  bool IsLoading(const std::string& bundleName) const;

  std::optional<engine::AssetBundleManifest> _manifest;
  std::string manifestBundleName_;
  std::map<std::string, std::vector<std::string>> _dependencyDict;
  std::map<std::string, AssetBundleInfo> _loadedAssetBundleDict;
  std::vector<std::string> _loadingAssetBundleNameList;
  std::shared_ptr<IEditorAssetLoader> _editorAssetLoader;
  std::vector<std::string> _variants;
  std::optional<std::vector<std::string>> _bundlesWithVariant;
  std::map<std::string, std::string> _variantDict;
  bool _unloadAllLoadedObjects = true;
  std::shared_ptr<AssetBundleSetting> _bundleSetting;

  static inline AssetManager* s_instance = nullptr;
};

}  // namespace ZuFramework
