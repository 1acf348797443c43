// AssetPackageCustomLoader: the asset package's manifest path hook. For every
// asset path the package registers from a manifest it may return an extra
// load name, made by prefix substitution (replacePath, first match wins) and
// by cutting the extension under the listed prefixes.
//
//   auto* hook = assetPackageObject->AddComponent<AssetPackageCustomLoader>();  // hooks itself in on wake
//   hook->replacePath = {{"Art/", "Res/"}};
//   hook->withoutExtensionPathList = {"Res/"};
//   hook->CustomLoader("Art/ui/a.png");   // "Res/ui/a"
//
// The lists are read at each version initialisation of the package. Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "launch/asset_package_replace_path.h"

namespace ZuFramework {

class AssetPackageCustomLoader : public engine::Component {
 public:
  std::vector<AssetPackageReplacePath> replacePath;
  std::vector<std::string> withoutExtensionPathList;

  void Awake() override { Initialize(); }
  // Adds CustomLoader to the package's hook chain (earlier hooks stay). The
  // hook answers nothing once this component is destroyed.
  void Initialize();

  // The extra load name of an asset path, or nothing. Under a listed prefix
  // the path loses its extension (the part of its last segment from the last
  // "."); a last segment without "." is left as it is.
  std::optional<std::string> CustomLoader(const std::string& assetPath) const;
};

}  // namespace ZuFramework
