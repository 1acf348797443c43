#include "launch/asset_package_custom_loader.h"

#include "assetpkg/asset_package.h"
#include "engine/object.h"

namespace ZuFramework {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

void AssetPackageCustomLoader::Initialize() {
  // The package keeps its hooks for the process; a weak handle keeps a
  // destroyed component from being called.
  engine::Handle<AssetPackageCustomLoader> self(this);
  assetpkg::AssetPackage::AddManifestPathHook(
      [self](const std::string& assetPath) -> std::optional<std::string> {
        const AssetPackageCustomLoader* loader = self.Get();
        if (loader == nullptr) return std::nullopt;
        return loader->CustomLoader(assetPath);
      });
}

std::optional<std::string> AssetPackageCustomLoader::CustomLoader(const std::string& assetPath) const {
  std::string path = assetPath;
  bool replaced = false;
  for (const auto& entry : replacePath) {
    if (entry.key.empty()) continue;
    if (path.starts_with(entry.key)) {
      ReplaceAll(path, entry.key, entry.value);
      replaced = true;
      break;
    }
  }
  for (const auto& prefix : withoutExtensionPathList) {
    if (!path.starts_with(prefix)) continue;
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
  }
  if (replaced) return path;
  return std::nullopt;
}

}  // namespace ZuFramework
