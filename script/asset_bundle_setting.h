// The asset-bundle settings section "AssetBundleSetting" of the settings
// document: how content is cut into bundles and where bundle files, manifests
// and build records live. Read-only after loading; one object per process.
//
//   const AssetBundleSetting& s = *AssetBundleSetting::Instance();
//   std::string folder = s.assetBundleFolder.value_or("");
//
// Fields keep the document's keys and order; strings and lists are none until
// the document sets them, the flag is false.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/zu_fields.h"
#include "core/zu_settings.h"

namespace ZuFramework {

class AssetBundleSetting : public IZuSetting, public IZuPostDeserialized {
 public:
  // The section's key in the settings document.
  static constexpr const char* SectionName = "AssetBundleSetting";

  using Text = std::optional<std::string>;
  using TextList = std::optional<std::vector<std::string>>;

  bool useChunkBasedCompression = false;
  Text assetBundleFolder;
  Text assetBundleUploadFolder;
  Text assetBundleFiles;
  Text assetBundleRemoteFiles;
  Text assetBundleBuildInfo;
  Text assetBundleCompareInfo;
  Text bundleManifestName;
  Text luaBundleManifestName;
  Text remoteBundleManifestName;
  Text luaFileExtension;
  Text remoteBundlePrefix;
  Text variantsBundlePrefix;
  Text luaBundlePrefix;
  Text luaBindingBundleName;
  Text luaTempFolder;
  Text buildInfoFolder;
  Text luaPath;
  Text frameworkLuaPath;
  Text luaEditorDebugFile;
  Text luaBindingPath;
  Text gameAssetsPath;
  Text gameResourcesPath;
  Text localAssetsFolder;
  Text remoteAssetsFolder;
  Text atlasFolder;
  Text textureFolder;
  Text effectFolder;
  Text demoFolder;
  Text developingFolder;
  Text animationFolder;
  Text materialFolder;
  Text variantsFolder;
  TextList defaultVariantsInEditor;
  TextList packedRemoteBundlePrefix;
  TextList packedRemoteBundle;
  TextList localRemoteBundle;
  TextList remoteDependencyWhiteList;

  // The section the settings reader filled, resolved through ZuContext on the
  // first read and kept; later reads do not ask the container again.
  static std::shared_ptr<AssetBundleSetting> Instance();
  // The editor's switch to load from source folders; the client never
  // simulates, so it reads false whatever was set.
  static bool SimulateAssetBundleInEditor() { return false; }
  static void SetSimulateAssetBundleInEditor(bool /*value*/) {}
  // Forgets the kept instance; for tests that build a new container.
  static void ResetForTests();

  // Expands the path placeholders of frameworkLuaPath and luaBindingPath
  // (backslashes become "/"); none stays none.
  void PostDeserialize() override;

  static auto ZuFields() {
    using S = AssetBundleSetting;
    return std::make_tuple(
        ZuFieldOf("useChunkBasedCompression", &S::useChunkBasedCompression),
        ZuFieldOf("assetBundleFolder", &S::assetBundleFolder),
        ZuFieldOf("assetBundleUploadFolder", &S::assetBundleUploadFolder),
        ZuFieldOf("assetBundleFiles", &S::assetBundleFiles),
        ZuFieldOf("assetBundleRemoteFiles", &S::assetBundleRemoteFiles),
        ZuFieldOf("assetBundleBuildInfo", &S::assetBundleBuildInfo),
        ZuFieldOf("assetBundleCompareInfo", &S::assetBundleCompareInfo),
        ZuFieldOf("bundleManifestName", &S::bundleManifestName),
        ZuFieldOf("luaBundleManifestName", &S::luaBundleManifestName),
        ZuFieldOf("remoteBundleManifestName", &S::remoteBundleManifestName),
        ZuFieldOf("luaFileExtension", &S::luaFileExtension),
        ZuFieldOf("remoteBundlePrefix", &S::remoteBundlePrefix),
        ZuFieldOf("variantsBundlePrefix", &S::variantsBundlePrefix),
        ZuFieldOf("luaBundlePrefix", &S::luaBundlePrefix),
        ZuFieldOf("luaBindingBundleName", &S::luaBindingBundleName),
        ZuFieldOf("luaTempFolder", &S::luaTempFolder), ZuFieldOf("buildInfoFolder", &S::buildInfoFolder),
        ZuFieldOf("luaPath", &S::luaPath), ZuFieldOf("frameworkLuaPath", &S::frameworkLuaPath),
        ZuFieldOf("luaEditorDebugFile", &S::luaEditorDebugFile),
        ZuFieldOf("luaBindingPath", &S::luaBindingPath), ZuFieldOf("gameAssetsPath", &S::gameAssetsPath),
        ZuFieldOf("gameResourcesPath", &S::gameResourcesPath),
        ZuFieldOf("localAssetsFolder", &S::localAssetsFolder),
        ZuFieldOf("remoteAssetsFolder", &S::remoteAssetsFolder), ZuFieldOf("atlasFolder", &S::atlasFolder),
        ZuFieldOf("textureFolder", &S::textureFolder), ZuFieldOf("effectFolder", &S::effectFolder),
        ZuFieldOf("demoFolder", &S::demoFolder), ZuFieldOf("developingFolder", &S::developingFolder),
        ZuFieldOf("animationFolder", &S::animationFolder), ZuFieldOf("materialFolder", &S::materialFolder),
        ZuFieldOf("variantsFolder", &S::variantsFolder),
        ZuFieldOf("defaultVariantsInEditor", &S::defaultVariantsInEditor),
        ZuFieldOf("packedRemoteBundlePrefix", &S::packedRemoteBundlePrefix),
        ZuFieldOf("packedRemoteBundle", &S::packedRemoteBundle),
        ZuFieldOf("localRemoteBundle", &S::localRemoteBundle),
        ZuFieldOf("remoteDependencyWhiteList", &S::remoteDependencyWhiteList));
  }

 private:
  static inline std::shared_ptr<AssetBundleSetting> s_instance;
};

}  // namespace ZuFramework
