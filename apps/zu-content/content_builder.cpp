#include "content_builder.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "assetpkg/asset_package.h"
#include "assetpkg/content_hash.h"
#include "assetpkg/file_list.h"
#include "core/zu_settings.h"
#include "engine/application.h"
#include "engine/asset_bundle.h"
#include "engine/object_template.h"
#include "launch/zu_const.h"
#include "script/asset_bundle_setting.h"

namespace zucontent {
namespace fs = std::filesystem;
namespace {

using ZuFramework::ZuConst;

// The built-in content folder's names, as their readers spell them.
const fs::path kPackageFolder = assetpkg::kPackageFolderName;
// The source folder of the package's non-script assets and the manifests.
constexpr const char* kAssetsFolder = "assets";
constexpr const char* kScriptManifest = "lua";
constexpr const char* kAssetManifest = "assets";
const fs::path kResourcesFolder = engine::Application::kResourcesFolderName;
const fs::path kConfigFolder = ZuConst::ConfigFolder;

// The asset-bundle settings the build needs, from the settings document's
// "AssetBundleSetting" section; a missing key keeps the default here.
struct BundleSettings {
  std::string assetBundleFolder = "AssetBundles";
  std::string assetBundleFiles = "files.txt";
  std::string assetBundleRemoteFiles = "remote_files.txt";
  std::string assetBundleBuildInfo = "build_info.txt";
  std::string bundleManifestName = "bundlemanifest";
  std::string remoteBundlePrefix = "remote_";
  // The start of the variants folder's bundle names ("art_variants_"); empty:
  // every bundle whose name has a "." is a variant.
  std::string variantsBundlePrefix;
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError("cannot read " + file.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ContentError("cannot write " + file.string());
}

// Regular files below a folder, as "/"-separated relative paths in name order.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> out;
  if (!fs::is_directory(folder)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) out.push_back(entry.path().lexically_relative(folder).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

BundleSettings ReadSettings(const fs::path& source) {
  BundleSettings settings;
  fs::path document =
      source / "resources" / (std::string(ZuFramework::ZuSettingsReaderRuntime::ResourceName) + ".yaml");
  if (!fs::exists(document)) return settings;
  try {
    YAML::Node root = YAML::LoadFile(document.string());
    YAML::Node section = root[ZuFramework::AssetBundleSetting::SectionName];
    if (!section) return settings;
    auto take = [&](const char* key, std::string& field) {
      if (section[key] && section[key].IsScalar() && !section[key].as<std::string>().empty()) {
        field = section[key].as<std::string>();
      }
    };
    take("assetBundleFolder", settings.assetBundleFolder);
    take("assetBundleFiles", settings.assetBundleFiles);
    take("assetBundleRemoteFiles", settings.assetBundleRemoteFiles);
    take("assetBundleBuildInfo", settings.assetBundleBuildInfo);
    take("bundleManifestName", settings.bundleManifestName);
    take("remoteBundlePrefix", settings.remoteBundlePrefix);
    take("variantsBundlePrefix", settings.variantsBundlePrefix);
  } catch (const YAML::Exception& e) {
    throw ContentError(document.string() + ": " + e.what());
  }
  for (const std::string* name : {&settings.assetBundleFolder, &settings.assetBundleFiles,
                                  &settings.assetBundleRemoteFiles, &settings.assetBundleBuildInfo}) {
    if (!assetpkg::IsSafeRelativePath(*name) || name->find('/') != std::string::npos) {
      throw ContentError("AssetBundleSetting: \"" + *name + "\" is not a plain file or folder name");
    }
  }
  return settings;
}

constexpr const char* kEntryScript = "lua/ZuMain/zu_main.lua";

// The time stamp is the build record's first "|"-separated field, written as
// given: it cannot hold the separator or a line break.
void CheckTimeStamp(const std::string& stamp) {
  for (unsigned char c : stamp) {
    if (c == '|' || c < 0x20 || c == 0x7f) {
      throw ContentError("--timestamp \"" + stamp +
                         "\": the time stamp may not hold \"|\" (it separates the build record's fields) "
                         "or control characters");
    }
  }
}

// The sign of a 32-digit hash: its middle 16 digits.
std::string SignOf(const std::string& hash) {
  return hash.substr(8, 16);
}

// "name.ext" signed: "name-<sign>.ext"; without an extension "name-<sign>".
std::string SignedName(const std::string& fileName, const std::string& sign) {
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return fileName + "-" + sign;
  return fileName.substr(0, dot) + "-" + sign + fileName.substr(dot);
}

engine::AssetType TypeOfFile(const std::string& fileName) {
  std::string lower = fileName;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&](std::string_view suffix) { return lower.ends_with(suffix); };
  if (ends(".png") || ends(".jpg") || ends(".jpeg")) return engine::AssetType::Texture2D;
  if (ends(".wav") || ends(".ogg") || ends(".mp3")) return engine::AssetType::AudioClip;
  if (ends(".prefab") || ends(".prefab.json")) return engine::AssetType::GameObject;
  if (ends(".ttf") || ends(".otf") || ends(".fontsettings")) return engine::AssetType::Font;
  if (ends(".mat")) return engine::AssetType::Material;
  if (ends(".spriteatlas")) return engine::AssetType::SpriteAtlas;
  return engine::AssetType::TextAsset;
}

// An object template's source form, checked and written in its stored form
// (docs/formats.md, "Object templates").
std::string StoredTemplate(const std::string& source, const std::string& name) {
  try {
    return engine::ObjectTemplate::FromJson(source, name)->ToJson();
  } catch (const engine::TemplateError& e) {
    throw ContentError(e.what());
  }
}

struct BuiltBundle {
  std::string name;
  std::string bytes;
  std::string hash;
  std::vector<std::string> directDependencies;
  std::vector<std::string> dependencies;  // transitive
};

void CheckBundleName(const std::string& name) {
  if (name.find('-') != std::string::npos) {
    throw ContentError("bundle \"" + name +
                       "\": a bundle name may not hold \"-\" (it separates the sign in stored names)");
  }
  if (name.front() == '.' || name.back() == '.') {
    throw ContentError(
        "bundle \"" + name +
        "\": a bundle name may not begin or end with \".\" (a \".\" only separates the base name "
        "from the variant, as in ui.hd)");
  }
  if (std::count(name.begin(), name.end(), '.') > 1) {
    throw ContentError("bundle \"" + name + "\": a bundle name holds at most one \".\", before its variant");
  }
  if (!assetpkg::IsSafeRelativePath(name) || name.find('/') != std::string::npos) {
    throw ContentError("bundle \"" + name + "\": not a plain file name");
  }
}

std::vector<BuiltBundle> BuildBundles(const fs::path& source, const BundleSettings& settings) {
  std::vector<BuiltBundle> bundles;
  fs::path root = source / "bundles";
  if (!fs::is_directory(root)) return bundles;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  for (const auto& folder : folders) {
    BuiltBundle bundle;
    bundle.name = folder.filename().string();
    CheckBundleName(bundle.name);
    if (bundle.name == settings.bundleManifestName) {
      throw ContentError("bundle \"" + bundle.name +
                         "\": the name is the manifest bundle's (bundleManifestName)");
    }
    engine::AssetBundleWriter writer;
    std::map<std::string, std::string> shortNames;  // asset name -> source path
    for (const auto& relative : FilesBelow(folder)) {
      std::string shortName =
          relative.substr(relative.rfind('/') == std::string::npos ? 0 : relative.rfind('/') + 1);
      auto [it, fresh] = shortNames.emplace(shortName, relative);
      if (!fresh) {
        throw ContentError("bundle \"" + bundle.name + "\": two assets are named \"" + shortName + "\" (" +
                           it->second + " and " + relative + ")");
      }
      engine::AssetType type = TypeOfFile(shortName);
      std::string bytes = ReadFile(folder / relative);
      if (type == engine::AssetType::GameObject)
        bytes = StoredTemplate(bytes, "bundles/" + bundle.name + "/" + relative);
      writer.Add(shortName, type, std::move(bytes));
    }
    bundle.bytes = writer.Build();
    bundle.hash = assetpkg::ContentHash(bundle.bytes);
    fs::path deps = root / (bundle.name + ".deps");
    if (fs::exists(deps)) {
      std::string text = ReadFile(deps);
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        line.erase(0, line.find_first_not_of(" \t\r"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty() && line.front() != '#') bundle.directDependencies.push_back(line);
      }
    }
    bundles.push_back(std::move(bundle));
  }

  // Dependencies: a name of a bundle, or the base of variant bundles (which
  // stands for its first variant in name order); then the transitive closure.
  std::map<std::string, std::size_t> index;
  std::map<std::string, std::string> firstVariant;
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    index[bundles[i].name] = i;
    std::size_t dot = bundles[i].name.find('.');
    if (dot != std::string::npos) firstVariant.emplace(bundles[i].name.substr(0, dot), bundles[i].name);
  }
  auto resolve = [&](const BuiltBundle& from, const std::string& dep) {
    if (index.contains(dep)) return dep;
    if (auto it = firstVariant.find(dep); it != firstVariant.end()) return it->second;
    throw ContentError("bundle \"" + from.name + "\" depends on \"" + dep + "\", which is no bundle");
  };
  for (auto& bundle : bundles) {
    std::vector<std::string> out;
    std::set<std::string> seen{bundle.name};
    std::vector<std::string> path{bundle.name};
    std::function<void(const BuiltBundle&)> visit = [&](const BuiltBundle& b) {
      for (const auto& raw : b.directDependencies) {
        std::string dep = resolve(b, raw);
        if (std::find(path.begin(), path.end(), dep) != path.end()) {
          throw ContentError("bundle dependencies form a cycle through \"" + dep + "\"");
        }
        if (!seen.insert(dep).second) continue;
        out.push_back(dep);
        path.push_back(dep);
        visit(bundles[index.at(dep)]);
        path.pop_back();
      }
    };
    visit(bundle);
    bundle.dependencies = std::move(out);
  }
  return bundles;
}

struct BundleOutput {
  std::map<std::string, std::string> files;  // stored (signed) name -> bytes
  std::string buildRecord;
  std::size_t bundles = 0;
};

BundleOutput MakeBundleOutput(const ContentOptions& options, const BundleSettings& settings) {
  BundleOutput out;
  std::vector<BuiltBundle> bundles = BuildBundles(options.source, settings);
  out.bundles = bundles.size();

  engine::AssetBundleManifest table;
  std::vector<std::string> variants;
  for (const auto& b : bundles) {
    table.Add(b.name, {b.hash, b.dependencies});
    // Atlas bundles carry a "." too ("atlas_main_icons.spriteatlas") and are no variants.
    if (b.name.find('.') != std::string::npos && b.name.starts_with(settings.variantsBundlePrefix))
      variants.push_back(b.name);
  }
  table.SetVariants(std::move(variants));
  engine::AssetBundleWriter manifestWriter;
  manifestWriter.Add("AssetBundleManifest", engine::AssetType::AssetBundleManifest, table.ToJson());
  BuiltBundle manifestBundle{settings.bundleManifestName, manifestWriter.Build(), "", {}, {}};
  manifestBundle.hash = assetpkg::ContentHash(manifestBundle.bytes);

  std::string patchText;
  std::string remoteText;
  auto add = [&](const BuiltBundle& b) {
    std::string line = b.name + "|" + b.hash + "|" + std::to_string(b.bytes.size()) + "\n";
    (b.name.starts_with(settings.remoteBundlePrefix) ? remoteText : patchText) += line;
    out.files[SignedName(b.name, SignOf(b.hash))] = b.bytes;
  };
  add(manifestBundle);
  for (const auto& b : bundles) add(b);

  std::string configSign = SignOf(assetpkg::ContentHash(patchText));
  std::string remoteConfigSign = SignOf(assetpkg::ContentHash(remoteText));
  out.files[SignedName(settings.assetBundleFiles, configSign)] = patchText;
  out.files[SignedName(settings.assetBundleRemoteFiles, remoteConfigSign)] = remoteText;

  std::string stamp = options.timeStamp;
  if (stamp.empty()) {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &utc);
    stamp = text;
  }
  out.buildRecord = stamp + "|" + configSign + "|" + remoteConfigSign;
  return out;
}

// Scripts by asset path: the binding's own, then the source's lua/ folder.
std::map<std::string, std::string> CollectScripts(const ContentOptions& options, ContentSummary& summary) {
  std::map<std::string, std::string> scripts;
  for (const auto& relative : FilesBelow(options.luaScripts)) {
    if (relative.ends_with(".lua")) scripts[relative] = ReadFile(options.luaScripts / relative);
  }
  for (const auto& relative : FilesBelow(options.source / "lua")) {
    if (scripts.contains(relative))
      summary.notes.push_back("lua/" + relative + " replaces the binding's own script");
    scripts[relative] = ReadFile(options.source / "lua" / relative);
  }
  for (const auto& [path, bytes] : scripts) {
    if (!assetpkg::IsSafeRelativePath(path))
      throw ContentError("script " + path + ": the path cannot be listed");
  }
  summary.scripts = scripts.size();
  return scripts;
}

// The package's other assets by asset path: every file below the source's
// assets/ folder; object templates checked and in their stored form.
std::map<std::string, std::string> CollectAssets(const fs::path& source,
                                                 const std::map<std::string, std::string>& scripts,
                                                 ContentSummary& summary) {
  std::map<std::string, std::string> assets;
  for (const auto& relative : FilesBelow(source / kAssetsFolder)) {
    if (!assetpkg::IsSafeRelativePath(relative))
      throw ContentError(std::string(kAssetsFolder) + "/" + relative + ": the path cannot be listed");
    if (scripts.contains(relative)) {
      throw ContentError(std::string(kAssetsFolder) + "/" + relative +
                         ": a script has the same asset path (one path loads one asset)");
    }
    std::string bytes = ReadFile(source / kAssetsFolder / relative);
    if (TypeOfFile(relative) == engine::AssetType::GameObject)
      bytes = StoredTemplate(bytes, std::string(kAssetsFolder) + "/" + relative);
    assets[relative] = std::move(bytes);
  }
  summary.assets = assets.size();
  return assets;
}

// The asset package: manifest "lua" with the scripts and, when the source has
// any, manifest "assets" with the other assets.
void WritePackage(const fs::path& folder, const std::map<std::string, std::string>& scripts,
                  const std::map<std::string, std::string>& assets) {
  assetpkg::FileList versions;
  auto addManifest = [&](const std::string& name, const std::map<std::string, std::string>& files) {
    assetpkg::FileList manifest;
    for (const auto& [path, bytes] : files) {
      WriteFile(folder / assetpkg::kFilesFolder / path, bytes);
      manifest.Add({path, assetpkg::ContentHash(bytes), bytes.size()});
    }
    std::string manifestText = manifest.ToText();
    WriteFile(folder / assetpkg::kManifestsFolder / name, manifestText);
    versions.Add({name, assetpkg::ContentHash(manifestText), manifestText.size()});
  };
  addManifest(kScriptManifest, scripts);
  if (!assets.empty()) addManifest(kAssetManifest, assets);
  WriteFile(folder / assetpkg::kVersionListName, versions.ToText());
}

// The configuration files under their built names, the built-in list
// "ConfigManifest.txt" and the remote manifest it names.
std::map<std::string, std::string> MakeConfigs(const fs::path& source, ContentSummary& summary) {
  std::map<std::string, std::string> files;
  nlohmann::ordered_json list = nlohmann::ordered_json::object();
  std::set<std::string> names;
  fs::path folder = source / "config";
  for (const auto& relative : FilesBelow(folder)) {
    if (relative.find('/') != std::string::npos) {
      throw ContentError("config/" + relative + ": configuration files lie directly in config/");
    }
    std::string name = relative.substr(0, relative.find('.'));
    if (name.empty() || name == "ConfigManifest")
      throw ContentError("config/" + relative + ": not a configuration name");
    if (!names.insert(name).second)
      throw ContentError("config/" + relative + ": a second file of configuration " + name);
    std::string bytes = ReadFile(folder / relative);
    std::string fileName = name + "_" + assetpkg::ContentHash(bytes).substr(0, 8) + ".bytes";
    files[fileName] = bytes;
    list[name + ".bytes"] = fileName;
  }
  summary.configs = names.size();
  std::string remote = list.dump(1);
  std::string remoteName = "ConfigManifest_" + assetpkg::ContentHash(remote).substr(0, 8) + ".json";
  files[remoteName] = remote;
  nlohmann::ordered_json builtIn = nlohmann::ordered_json::object();
  builtIn[ZuConst::ConfigKey] = remoteName;
  for (const auto& [key, value] : list.items()) builtIn[key] = value;
  files[ZuConst::ConfigManifestName] = builtIn.dump(1);
  return files;
}

// True when inner is folder itself or lies below it (links resolved as far
// as the paths exist).
bool IsWithin(const fs::path& inner, const fs::path& folder) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(fs::absolute(inner), ec);
  const fs::path b = fs::weakly_canonical(fs::absolute(folder), ec);
  auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

// Refuses, before anything is read or written, what would build content that
// cannot run or that a later build would take in.
void CheckOptions(const ContentOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(options.source, ec))
    throw ContentError("the source folder " + options.source.string() + " does not exist");
  if (fs::is_empty(options.source, ec))
    throw ContentError("the source folder " + options.source.string() + " is empty");
  if (!fs::is_regular_file(options.source / kEntryScript, ec)) {
    throw ContentError("the source has no entry script " + std::string(kEntryScript) +
                       " (the client runs it, then its function main)");
  }
  if (IsWithin(options.out, options.source)) {
    throw ContentError("the output folder " + options.out.string() + " lies inside the source folder " +
                       options.source.string() + " (each build would take in the one before)");
  }
  if (!fs::is_directory(options.luaScripts, ec))
    throw ContentError("the binding's script folder " + options.luaScripts.string() + " does not exist");
  CheckTimeStamp(options.timeStamp);
}

void Prepare(const ContentOptions& options, const std::vector<fs::path>& owned) {
  fs::create_directories(options.out);
  for (const auto& folder : owned) fs::remove_all(options.out / folder);
}

}  // namespace

fs::path ContentOptions::DefaultLuaScriptsFolder() {
  return ZU_CONTENT_LUA_SCRIPTS;
}

ContentSummary BuildContent(const ContentOptions& options) {
  CheckOptions(options);
  ContentSummary summary;
  BundleSettings settings = ReadSettings(options.source);
  // Everything is made before anything is written, so a refused source leaves OUT alone.
  auto scripts = CollectScripts(options, summary);
  auto assets = CollectAssets(options.source, scripts, summary);
  auto configs = MakeConfigs(options.source, summary);
  BundleOutput bundles = MakeBundleOutput(options, settings);
  summary.bundles = bundles.bundles;
  Prepare(options, {kPackageFolder, kResourcesFolder, kConfigFolder, settings.assetBundleFolder});

  WritePackage(options.out / kPackageFolder, scripts, assets);
  for (const auto& relative : FilesBelow(options.source / "resources")) {
    WriteFile(options.out / kResourcesFolder / relative, ReadFile(options.source / "resources" / relative));
    ++summary.resources;
  }
  for (const auto& [name, bytes] : configs) WriteFile(options.out / kConfigFolder / name, bytes);
  fs::path bundleFolder = options.out / settings.assetBundleFolder;
  for (const auto& [name, bytes] : bundles.files) WriteFile(bundleFolder / name, bytes);
  WriteFile(bundleFolder / settings.assetBundleBuildInfo, bundles.buildRecord);
  return summary;
}

ContentSummary BuildServeTree(const ContentOptions& options) {
  CheckOptions(options);
  ContentSummary summary;
  BundleSettings settings = ReadSettings(options.source);
  if (!assetpkg::IsSafeRelativePath(options.platformFolder) ||
      options.platformFolder.find('/') != std::string::npos) {
    throw ContentError("the platform folder \"" + options.platformFolder + "\" is not a plain folder name");
  }
  auto scripts = CollectScripts(options, summary);
  auto assets = CollectAssets(options.source, scripts, summary);
  auto configs = MakeConfigs(options.source, summary);
  BundleOutput bundles = MakeBundleOutput(options, settings);
  summary.bundles = bundles.bundles;
  const fs::path serverPackage(kAssetPackageServerPath);
  Prepare(options, {*serverPackage.begin(), kConfigFolder, settings.assetBundleFolder});

  WritePackage(options.out / serverPackage, scripts, assets);
  for (const auto& [name, bytes] : configs) {
    if (name != ZuConst::ConfigManifestName) WriteFile(options.out / kConfigFolder / name, bytes);
  }
  fs::path patchRoot = options.out / settings.assetBundleFolder / options.platformFolder;
  for (const auto& [name, bytes] : bundles.files) WriteFile(patchRoot / name, bytes);
  return summary;
}

}  // namespace zucontent
