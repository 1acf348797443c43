#include "script/lua_loader.h"

#include <algorithm>
#include <cctype>

#include "assetpkg/asset_package.h"
#include "engine/asset_bundle.h"
#include "script/asset_bundle_setting.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

LuaLoader::LuaLoader() {
  FileSource::beZip = !AssetBundleSetting::SimulateAssetBundleInEditor();
}

std::shared_ptr<LuaLoader> LuaLoader::Create() {
  std::shared_ptr<LuaLoader> loader(new LuaLoader());
  lua::FileSource::SetCurrent(loader);
  return loader;
}

std::optional<std::string> LuaLoader::ReadFile(std::string_view name) {
  ZU_DCHECK_MAIN_THREAD();
  if (beZip()) return ReadFileByAssetPackage(name);
  auto path = FindFile(name);
  if (!path || path->empty()) return std::nullopt;
  return FileSource::ReadFile(name);
}

std::string LuaLoader::AssetPathOf(std::string_view name) {
  std::string path(name);
  if (EndsWith(path, ".pb")) {
    path += ".bytes";
  } else if (!EndsWith(path, ".lua")) {
    path += ".lua";
  }
  return path;
}

std::optional<std::string> LuaLoader::ReadFileByAssetPackage(std::string_view name) {
  std::string path = assetpkg::AssetPackage::GetActualPath(AssetPathOf(name));
  if (!assetpkg::AssetPackage::Contains(path)) return std::nullopt;
  std::shared_ptr<assetpkg::TextAsset> asset = assetpkg::AssetPackage::LoadText(path);
  if (!asset) return std::nullopt;
  std::string bytes = asset->bytes();
  asset.reset();  // the loaded asset is released at once; only the bytes are kept
  return bytes;
}

std::optional<std::string> LuaLoader::ReadZipFile(std::string_view name) {
  std::string file(name);
  std::shared_ptr<engine::AssetBundle> named;
  std::size_t slash = file.find('/');
  if (slash != std::string::npos && slash > 0) {
    std::string folder = file.substr(0, slash);
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = zipMap.find(folder);
    if (it != zipMap.end()) {
      named = it->second;
      file = file.substr(slash + 1);
    }
  }
  std::replace(file.begin(), file.end(), '/', '_');
  if (!EndsWith(file, ".lua") && !EndsWith(file, ".pb")) file += ".lua";
  file += ".bytes";

  std::shared_ptr<engine::AssetBundle> bundle;
  for (const auto& [bundleName, candidate] : zipMap) {
    if (candidate && candidate->Contains(file)) {
      bundle = candidate;
      break;
    }
  }
  if (!bundle) bundle = named;
  if (!bundle) return std::nullopt;
  engine::AssetHandle asset = bundle->LoadAsset(file, engine::AssetType::TextAsset);
  if (!asset) return std::nullopt;
  std::string bytes = asset->bytes();
  asset = {};
  return bytes;
}

void LuaLoader::AddSearchBundle(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle) {
  ZU_DCHECK_MAIN_THREAD();
  std::string key = name;
  auto settings = AssetBundleSetting::Instance();
  ReplaceAll(key, settings ? settings->luaBundlePrefix.value_or("") : std::string(), "");
  zipMap[key] = std::move(bundle);
}

void LuaLoader::ClearSearchBundle() {
  ZU_DCHECK_MAIN_THREAD();
  zipMap.clear();
}

}  // namespace ZuFramework
