// AssetDisplayInEditor: the editor's view of the asset manager, a child of its
// object that lists the loaded bundles and the requests in use and unused.
// The asset manager feeds it once a second, in the editor only.
//
//   display->Refresh(assets->assetRequestDict(), assets->loadedAssetBundleDict());
//   display->_loadedAssets;   // sorted paths of the requests a group holds
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace ZuFramework {

class AssetRequest;
class AssetBundleInfo;

class AssetDisplayInEditor : public engine::Component {
 public:
  // Fills the three lists, each sorted.
  void Refresh(const std::map<std::string, std::shared_ptr<AssetRequest>>& requests,
               const std::map<std::string, AssetBundleInfo>& bundles);

  std::vector<std::string> _loadedBundles;
  std::vector<std::string> _loadedAssets;
  std::vector<std::string> _unloadedAssets;
};

}  // namespace ZuFramework
