/*
 * Rebuilds three sorted name lists from the asset manager's bundle and request maps; they are
 * copies, only as fresh as the last Refresh.
 */
#include "launch/asset_display_in_editor.h"

#include <algorithm>

#include "launch/asset_manager.h"

namespace ZuFramework {

void AssetDisplayInEditor::Refresh(const std::map<std::string, std::shared_ptr<AssetRequest>>& requests,
                                   const std::map<std::string, AssetBundleInfo>& bundles) {
  _loadedBundles.clear();
  _loadedAssets.clear();
  _unloadedAssets.clear();
  for (const auto& [name, info] : bundles) _loadedBundles.push_back(name);
  // A request kept in the cache with no holder left goes to the unloaded list.
  for (const auto& [path, request] : requests)
    (request->referencedCount() > 0 ? _loadedAssets : _unloadedAssets).push_back(path);
  std::sort(_loadedBundles.begin(), _loadedBundles.end());
  std::sort(_loadedAssets.begin(), _loadedAssets.end());
  std::sort(_unloadedAssets.begin(), _unloadedAssets.end());
}

}  // namespace ZuFramework
