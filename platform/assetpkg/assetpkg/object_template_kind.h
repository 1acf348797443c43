// The object-template kind of the typed loads: assets ending in ".prefab" or
// ".prefab.json", read in the template form of docs/formats.md.
//
//   auto handle = assetpkg::LoadAssetAsync<engine::ObjectTemplate>("UI/Coin.prefab", onLoaded);
//
// A kind of another library is written the same way, in a header of that
// library (or here, for engine types): a specialisation of assetpkg::AssetKind.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "assetpkg/asset_handle.h"
#include "engine/object_template.h"

namespace assetpkg {

template <>
struct AssetKind<engine::ObjectTemplate> {
  static constexpr std::string_view kName = "ObjectTemplate";
  static constexpr std::string_view kEndings[] = {".prefab", ".prefab.json"};
  static std::shared_ptr<engine::ObjectTemplate> Read(const std::string& assetPath, std::string_view bytes) {
    return engine::ObjectTemplate::FromJson(bytes, assetPath);
  }
};

}  // namespace assetpkg
