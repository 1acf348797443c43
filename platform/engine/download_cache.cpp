/*
 * Keeps downloads on disk, one file for each name and hash, laid out as folder/name/hash/__data.
 * Read tries the folders in list order and returns the first file it can load, while Store writes
 * to the first folder only and clearing visits them all. Names are checked before they become part
 * of a path. One mutex guards the folder list and stays locked during file work, so a long read or
 * write holds up other calls on the same cache.
 */
#include "engine/download_cache.h"

#include <atomic>
#include <fstream>
#include <system_error>

#include "engine/read_whole_file.h"
#include "engine/web_url.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFileName = "__data";

}  // namespace

Hash128 Hash128::Parse(std::string_view hex) {
  if (hex.size() != 32) return Hash128();
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 16; ++i) {
    const int hi = HexValue(hex[2 * i]);
    const int lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return Hash128();
    // Two digits make a byte, the high one first: "a3" gives 10 * 16 + 3 = 163, which ToString
    // splits back into 10 and 3.
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Hash128(bytes);
}

bool Hash128::isValid() const {
  for (auto b : _bytes)
    if (b != 0) return true;
  return false;
}

std::string Hash128::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (auto b : _bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

fs::path DefaultDownloadCacheFolder() {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / "zu-download-cache";
}

DownloadCache& DownloadCache::Shared() {
  static DownloadCache cache({DefaultDownloadCacheFolder()});
  return cache;
}

void DownloadCache::ResetShared() {
  Shared().SetFolders({DefaultDownloadCacheFolder()});
}

DownloadCache::DownloadCache(std::vector<fs::path> folders) : folders_(std::move(folders)) {}

void DownloadCache::SetFolders(std::vector<fs::path> folders) {
  std::lock_guard lock(filesMutex_);
  folders_ = std::move(folders);
}

std::vector<fs::path> DownloadCache::GetAllCachePaths() const {
  std::lock_guard lock(filesMutex_);
  return folders_;
}

bool DownloadCache::IsValidName(std::string_view name) {
  // "." and ".." would name the cache folder or its parent, which ClearAllCachedVersions would
  // then delete.
  if (name.empty() || name == "." || name == "..") return false;
  // The length 3 is spelled out because the set ends in a NUL that would otherwise cut the literal
  // short.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> DownloadCache::CacheNameOfUrl(std::string_view url) {
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  const std::size_t slash = path.find_last_of('/');
  std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Decoding comes after the split, so an encoded slash cannot move the segment's start;
  // IsValidName then refuses the decoded name.
  auto decoded = PercentDecode(segment);
  if (!decoded) return std::nullopt;
  std::string name = std::move(*decoded);
  const std::size_t dot = name.find_last_of('.');
  // Drops the last extension only: "/files/pack%20one.tar.gz?v=2" gives "pack one.tar". A name
  // whose only dot comes first, like ".config", stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (!IsValidName(name)) return std::nullopt;
  return name;
}

fs::path DownloadCache::EntryFolder(const fs::path& folder, std::string_view name,
                                    const Hash128& hash) const {
  return folder / fs::path(std::string(name)) / hash.ToString();
}

std::optional<std::string> DownloadCache::Read(std::string_view name, const Hash128& hash) const {
  if (!IsValidName(name) || !hash.isValid()) return std::nullopt;
  std::lock_guard lock(filesMutex_);
  for (const auto& folder : folders_) {
    const fs::path file = EntryFolder(folder, name, hash) / kDataFileName;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    // A file that exists but cannot be read does not end the search; the next folder may hold a
    // copy.
    if (auto data = ReadWholeFile(file)) return data;
  }
  return std::nullopt;
}

std::string DownloadCache::Store(std::string_view name, const Hash128& hash, std::string_view data) {
  if (!IsValidName(name)) return "Invalid cache name: " + std::string(name);
  if (!hash.isValid()) return "Cannot cache a version without a hash";
  std::lock_guard lock(filesMutex_);
  if (folders_.empty()) return "The download cache has no folder";
  const fs::path entry = EntryFolder(folders_.front(), name, hash);
  std::error_code ec;
  fs::create_directories(entry, ec);
  if (ec) return "Cannot create cache folder " + entry.string() + ": " + ec.message();
  // Shared by all caches in the process, so no two stores get the same number.
  static std::atomic<unsigned> counter{0};
  const fs::path temp = entry / ("__data.tmp" + std::to_string(counter.fetch_add(1)));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so a full disk may show only now; the stream is tested
    // afterwards.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return "Cannot write cache file " + temp.string();
    }
  }
  // The finished file takes its final name in one step within the same folder, so a half-written
  // one never appears as __data.
  fs::rename(temp, entry / kDataFileName, ec);
  if (ec) {
    // A separate code, so that the clean-up does not overwrite the rename error reported below.
    std::error_code ignored;
    fs::remove(temp, ignored);
    return "Cannot store cache file in " + entry.string() + ": " + ec.message();
  }
  return {};
}

bool DownloadCache::ClearAllCachedVersions(std::string_view name) {
  if (!IsValidName(name)) return false;
  std::lock_guard lock(filesMutex_);
  for (const auto& folder : folders_) {
    std::error_code ec;
    // With an error code remove_all reports file system errors without throwing, so one stubborn
    // folder does not keep the others from being tried.
    fs::remove_all(folder / fs::path(std::string(name)), ec);
  }
  return true;
}

}  // namespace engine
