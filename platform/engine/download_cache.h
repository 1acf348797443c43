// The engine's download cache for asset bundles: one stored copy per bundle
// name and version hash, kept on disk across runs.
//
//   engine::DownloadCache::Shared().SetFolders({persistentDataPath / "BundleCache"});
//   auto req = engine::WebRequest::GetAssetBundle(url, engine::Hash128::Parse(hex), 0);
//   engine::DownloadCache::Shared().ClearAllCachedVersions("ui-0123456789abcdef");
//
// Layout: <folder>/<name>/<hash>/__data, where <name> is the bundle's cache name
// (see CacheNameOfUrl). New versions go into the first folder; lookups search
// every folder. Thread-safe; file operations are serialised by one lock.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A 128-bit content hash, written as 32 hexadecimal digits. The zero hash is
// "no version": fetches with it bypass the cache.
class Hash128 {
 public:
  Hash128() = default;
  explicit Hash128(const std::array<std::uint8_t, 16>& bytes) : _bytes(bytes) {}

  // Exactly 32 hexadecimal digits (either case); anything else gives the zero hash.
  static Hash128 Parse(std::string_view hex);

  bool isValid() const;
  std::string ToString() const;  // 32 lower-case hexadecimal digits
  const std::array<std::uint8_t, 16>& bytes() const { return _bytes; }

  friend bool operator==(const Hash128&, const Hash128&) = default;

 private:
  std::array<std::uint8_t, 16> _bytes{};
};

class DownloadCache {
 public:
  // The cache that bundle fetches use. Until the application sets its folders
  // it keeps one folder, "zu-download-cache" in the system's temporary folder.
  static DownloadCache& Shared();

  explicit DownloadCache(std::vector<std::filesystem::path> folders);

  // The first folder receives new versions. Folders are created when first written.
  void SetFolders(std::vector<std::filesystem::path> folders);
  std::vector<std::filesystem::path> GetAllCachePaths() const;

  // The stored copy of this version, or nothing.
  std::optional<std::string> Read(std::string_view name, const Hash128& hash) const;

  // Stores a version (temporary file, then rename). Returns an error text, empty on success.
  std::string Store(std::string_view name, const Hash128& hash, std::string_view data);

  // Removes every version of the name from every folder. False when the name is
  // not a valid cache name; true otherwise, also when nothing was cached.
  bool ClearAllCachedVersions(std::string_view name);

  // The cache name of a bundle URL: its last path segment, percent-decoded, without
  // its last extension ("…/ui-0123.hd?x=1" gives "ui-0123"). Nothing when the
  // result is not a valid cache name.
  static std::optional<std::string> CacheNameOfUrl(std::string_view url);

  // A single folder name: not empty, not "." or "..", no "/", "\" or NUL.
  static bool IsValidName(std::string_view name);

  // Back to the default folder; for tests.
  static void ResetShared();

 private:
  std::filesystem::path EntryFolder(const std::filesystem::path& folder, std::string_view name,
                                    const Hash128& hash) const;

  mutable std::mutex filesMutex_;  // guards folders_ and every file operation
  std::vector<std::filesystem::path> folders_;
};

// Default folder of the shared cache.
std::filesystem::path DefaultDownloadCacheFolder();

}  // namespace engine
