// Asset bundles: files of typed assets built by zu-content, looked up by the
// asset's name (the last segment of its source path, "gem.png"), and the
// manifest bundle's table of every bundle's hash, dependencies and variants.
//
//   auto bundle = engine::AssetBundle::LoadFromFile(path);            // null when unreadable
//   engine::AssetHandle icon = bundle->LoadAsset("gem.png", engine::AssetType::Texture2D);
//   auto request = bundle->LoadAssetAsync("shop.prefab", engine::AssetType::GameObject);
//   bundle->Unload(true);     // icon now reads as missing
//
// The file format is in docs/formats.md. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/download_cache.h"

namespace engine {

class WebRequest;

// Stored as one byte in the bundle file; the numbers are part of the format.
enum class AssetType : std::uint8_t {
  TextAsset = 1,  // text and bytes
  Texture2D = 2,
  AudioClip = 3,
  GameObject = 4,  // object template, JSON
  Font = 5,
  Material = 6,
  SpriteAtlas = 7,
  AssetBundleManifest = 8,
};

// The type name as scripts and tools write it ("TextAsset", ...); nothing for
// an unknown name.
std::optional<AssetType> AssetTypeFromName(std::string_view name);
std::string_view AssetTypeName(AssetType type);

// An asset loaded from a bundle. It keeps its own bytes, so it outlives a
// bundle unloaded without its objects; unloading with them destroys it.
class BundleAsset {
 public:
  BundleAsset(std::string name, AssetType type, std::string bytes)
      : name_(std::move(name)), _type(type), _bytes(std::move(bytes)) {}
  const std::string& name() const { return name_; }
  AssetType type() const { return _type; }
  const std::string& bytes() const { return _bytes; }
  const std::string& text() const { return _bytes; }
  bool isDestroyed() const { return destroyed_; }
  void Destroy() {
    destroyed_ = true;
    _bytes.clear();
    _bytes.shrink_to_fit();
  }

 private:
  std::string name_;
  AssetType _type;
  std::string _bytes;
  bool destroyed_ = false;
};

// A handle to a loaded asset that reads as missing once the asset is destroyed.
class AssetHandle {
 public:
  AssetHandle() = default;
  explicit AssetHandle(std::shared_ptr<BundleAsset> asset) : _asset(std::move(asset)) {}
  explicit operator bool() const { return _asset && !_asset->isDestroyed(); }
  BundleAsset* Get() const { return *this ? _asset.get() : nullptr; }
  BundleAsset* operator->() const { return Get(); }
  // The asset itself, shared (for a holder that keeps it, such as a script); null when missing.
  std::shared_ptr<BundleAsset> Shared() const { return *this ? _asset : nullptr; }

 private:
  std::shared_ptr<BundleAsset> _asset;
};

// The table of the manifest bundle's asset "AssetBundleManifest".
class AssetBundleManifest {
 public:
  struct Entry {
    std::string hash;                       // 32 hexadecimal digits
    std::vector<std::string> dependencies;  // every dependency, transitive, full variant names
  };
  // A std::runtime_error when the text is not a manifest table.
  static AssetBundleManifest Parse(std::string_view json);
  std::string ToJson() const;

  void Add(std::string bundle, Entry entry);
  // The bundles that carry a variant, as the table lists them; without a
  // list, every bundle whose name has a "." (base "." variant).
  void SetVariants(std::vector<std::string> bundles) { variants_ = std::move(bundles); }
  std::vector<std::string> GetAllAssetBundles() const;  // in the order they were added
  std::vector<std::string> GetAllAssetBundlesWithVariant() const;
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
  // The zero hash for an unknown bundle.
  Hash128 GetAssetBundleHash(std::string_view bundle) const;

 private:
  std::vector<std::pair<std::string, Entry>> bundles_;
  std::optional<std::vector<std::string>> variants_;
};

// An asynchronous asset load; done when the next frame begins.
class AssetBundleRequest {
 public:
  bool isDone() const { return done_; }
  AssetHandle asset() const { return _asset; }
  void Finish(AssetHandle asset) {
    _asset = std::move(asset);
    done_ = true;
  }

 private:
  bool done_ = false;
  AssetHandle _asset;
};

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
 public:
  AssetBundle() = default;
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;
  ~AssetBundle();

  // Bundles loaded and neither unloaded nor destroyed yet, in this process.
  static std::int64_t LoadedCount();
  // A bundle file's bytes; null with *error set when they are not one.
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::string name,
                                                     std::string* error = nullptr);
  // The name is the file name without its last extension.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& file,
                                                   std::string* error = nullptr);
  // The bundle of a finished bundle request (with or without a version hash);
  // null when the request failed or its body is not a bundle.
  static std::shared_ptr<AssetBundle> LoadFromWebRequest(const WebRequest& request,
                                                         std::string* error = nullptr);

  const std::string& name() const { return name_; }
  bool isUnloaded() const { return unloaded_; }
  bool Contains(std::string_view assetName) const;
  std::vector<std::string> GetAllAssetNames() const;

  // Missing when the bundle lacks an asset of that name and type, or is unloaded.
  AssetHandle LoadAsset(std::string_view assetName, AssetType type);
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string assetName, AssetType type);
  // Frees the bundle's data; with unloadAllLoadedObjects the assets loaded
  // from it are destroyed too (their handles read missing).
  void Unload(bool unloadAllLoadedObjects);

 private:
  struct Item {
    AssetType type;
    std::uint64_t offset;
    std::uint64_t size;
  };
  std::string name_;
  std::string _data;
  std::map<std::string, Item, std::less<>> _items;
  std::vector<std::string> order_;
  std::vector<std::weak_ptr<BundleAsset>> loaded_;
  bool unloaded_ = false;
  bool counted_ = false;  // counts in LoadedCount
};

// The engine-wide release of assets that nothing references. Loaded assets
// keep their own bytes and go when their last handle does, so there is
// nothing left to free; the calls are counted, as the release is costly on
// devices and callers ration it. Main thread only.
void UnloadUnusedAssets();
std::int64_t UnloadUnusedAssetsCount();

// Writes a bundle file. Asset names must be unique within a bundle.
class AssetBundleWriter {
 public:
  // A std::invalid_argument when the bundle already holds an asset of that
  // name, or the name is empty or longer than 65535 bytes.
  void Add(std::string name, AssetType type, std::string bytes);
  std::string Build() const;

 private:
  struct Pending {
    std::string name;
    AssetType type;
    std::string bytes;
  };
  std::vector<Pending> assets_;
};

}  // namespace engine
