// The asset package's presence on a scene object: the updater (version
// initialisation and update checks) and the downloader (downloads and the
// process-wide download root). Both only forward to AssetPackage; the launch
// puts them on its persistent "AssetPackage" object and tests whether they are
// there.
//
//   auto* go = engine::GameObject::Create("AssetPackage");
//   go->AddComponent<assetpkg::AssetUpdater>();
//   go->AddComponent<assetpkg::AssetDownloader>()->SetDownloadRoot(root);
#pragma once

#include <memory>
#include <string>

#include "assetpkg/asset_package.h"
#include "engine/component.h"

namespace assetpkg {

class AssetUpdater : public engine::Component {
 public:
  std::shared_ptr<Operation> InitializeVersions() { return AssetPackage::InitializeVersions(); }
  std::shared_ptr<UpdateCheckOperation> CheckUpdate(std::string url, std::string hash) {
    return AssetPackage::CheckUpdate(std::move(url), std::move(hash));
  }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AssetUpdater>(); }
};

class AssetDownloader : public engine::Component {
 public:
  // The library's process-wide download root.
  void SetDownloadRoot(std::string url) { AssetPackage::SetDownloadRoot(std::move(url)); }
  std::string downloadRoot() const { return AssetPackage::downloadRoot(); }
  std::shared_ptr<DownloadOperation> DownloadAsync(const DownloadSizeOperation& size) {
    return AssetPackage::DownloadAsync(size);
  }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AssetDownloader>(); }
};

}  // namespace assetpkg
