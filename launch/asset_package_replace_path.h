// AssetPackageReplacePath: one prefix substitution of the asset package's
// path hook (AssetPackageCustomLoader). An empty key never matches.
//
//   loader->replacePath.push_back({"Art/", "Res/"});   // "Art/a.png" also loads as "Res/a.png"
#pragma once

#include <string>

namespace ZuFramework {

struct AssetPackageReplacePath {
  std::string key;    // the prefix to look for
  std::string value;  // what replaces it (at every occurrence of key)
};

}  // namespace ZuFramework
