// The package tests' folder writer: a version list, its manifests and their
// files, laid out as the package reads a built-in or served folder.
//
//   WritePackage(builtIn.path(), {{"assets", {{"UI/Coin.prefab", R"({"name": "Coin"})"}}}});
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "assetpkg/asset_package.h"
#include "assetpkg/content_hash.h"
#include "assetpkg/file_list.h"
#include "fixtures/temp_folder.h"

namespace assetpkg {

using Files = std::map<std::string, std::string>;  // asset path -> bytes
using Package = std::map<std::string, Files>;      // manifest name -> files

// Writes a package folder (version list, manifests, files); returns the
// version list's text.
inline std::string WritePackage(const std::filesystem::path& folder, const Package& package) {
  FileList versions;
  for (const auto& [manifestName, files] : package) {
    FileList manifest;
    for (const auto& [path, bytes] : files) {
      fixtures::WriteFile(folder / kFilesFolder / path, bytes);
      manifest.Add({path, ContentHash(bytes), bytes.size()});
    }
    std::string text = manifest.ToText();
    fixtures::WriteFile(folder / kManifestsFolder / manifestName, text);
    versions.Add({manifestName, ContentHash(text), text.size()});
  }
  fixtures::WriteFile(folder / kVersionListName, versions.ToText());
  return versions.ToText();
}

}  // namespace assetpkg
