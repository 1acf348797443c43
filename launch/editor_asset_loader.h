// The editor's asset loaders: they serve asset requests only while the
// editor simulates bundles, which never holds in the client; the asset
// manager keeps one and calls its OnDestroy when it goes away.
//
//   auto loader = std::make_shared<DefaultEditorAssetLoader>();
//   loader->LoadAsset("Game/Ui/gem.png", engine::AssetType::Texture2D);   // always null here
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/zu_logger.h"
#include "engine/asset_bundle.h"
#include "script/asset_bundle_setting.h"

namespace ZuFramework {

class IEditorAssetLoader {
 public:
  virtual ~IEditorAssetLoader() = default;
  virtual engine::AssetHandle LoadAsset(const std::string& path, engine::AssetType type) = 0;
  virtual void SetActiveVariants(const std::vector<std::string>& variants) = 0;
  virtual void OnDestroy() = 0;
};

class DefaultEditorAssetLoader : public IEditorAssetLoader {
 public:
  DefaultEditorAssetLoader() : _bundleSetting(AssetBundleSetting::Instance()) {}

  engine::AssetHandle LoadAsset(const std::string&, engine::AssetType) override { return {}; }
  void SetActiveVariants(const std::vector<std::string>& variants) override { _variants = variants; }
  void OnDestroy() override {}

 protected:
  std::shared_ptr<AssetBundleSetting> _bundleSetting;
  std::vector<std::string> _variants;
};

class EditorAssetLoader : public DefaultEditorAssetLoader {
 public:
  // The class logger: tag "EditorAssetLoader", framework prefix tag.
  static IZuLogger& s_logger() {
    static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("EditorAssetLoader");
    return *logger;
  }
};

}  // namespace ZuFramework
