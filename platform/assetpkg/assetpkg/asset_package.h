// The asset package: content kept as manifests of assets under a version list,
// with an update check against a remote version list, download-size queries,
// verified downloads with progress, clearing of downloaded files and loading of
// an asset by path as a text resource. Process-wide; main thread only.
//
//   assetpkg::AssetPackage::SetDownloadRoot("https://host/cdn/.../AssetBundles/");
//   assetpkg::AssetPackage::InitializeVersions();
//   auto check = assetpkg::AssetPackage::CheckUpdate(root + "versions.txt", expectedMd5);
//   // ... once check->isDone() and it succeeded: auto dl = check->DownloadAsync();
//   auto size = assetpkg::AssetPackage::GetDownloadSizeWithManifest("lua");
//   auto download = assetpkg::AssetPackage::DownloadAsync(*size);
//   std::shared_ptr<assetpkg::TextAsset> script = assetpkg::AssetPackage::LoadText("ZuMain/zu_main.lua");
//
// Folder layout (built-in copy, download folder and server alike) is in
// docs/assetpkg.md. Operations run as per-frame tasks of the engine's loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assetpkg/file_list.h"
#include "engine/event.h"

namespace assetpkg {

// The status numbers the scripts compare with.
enum class OperationStatus : int { Idle = 0, Processing = 1, Success = 2, Failed = 3 };

// How a file on the device, or a downloaded one, is checked against its entry.
enum class VerifyMode : int { Size = 0, Hash = 1 };

// The package folder's layout, in the content folder ("AssetPackage"), in the
// persistent data folder (same name) and below the download root: the version
// list, the manifests by name, and the files by asset path.
inline constexpr const char* kPackageFolderName = "AssetPackage";
inline constexpr const char* kVersionListName = "versions.txt";
inline constexpr const char* kManifestsFolder = "manifests/";
inline constexpr const char* kFilesFolder = "files/";

class Operation {
 public:
  virtual ~Operation() = default;
  OperationStatus status() const { return status_; }
  // Ended: success or failed.
  bool isDone() const { return status_ == OperationStatus::Success || status_ == OperationStatus::Failed; }
  bool succeeded() const { return status_ == OperationStatus::Success; }
  // Why it failed; empty otherwise.
  const std::string& error() const { return _error; }

  // For the library's own tasks.
  void Begin() { status_ = OperationStatus::Processing; }
  void Succeed() { status_ = OperationStatus::Success; }
  void Fail(std::string why) {
    _error = std::move(why);
    status_ = OperationStatus::Failed;
  }

 private:
  OperationStatus status_ = OperationStatus::Idle;
  std::string _error;
};

// One file to fetch: its place below the package folder ("files/<asset path>"
// or "manifests/<name>") and the entry it must match.
struct DownloadItem {
  std::string relativePath;
  FileEntry entry;
};

class DownloadSizeOperation : public Operation {
 public:
  // Bytes of every changed file.
  std::uint64_t totalSize() const { return totalSize_; }
  // The files that the device lacks or holds in another version (asset paths).
  std::vector<FileEntry> changedFiles() const;
  const std::vector<DownloadItem>& items() const { return _items; }
  void SetItems(std::vector<DownloadItem> items);

 private:
  std::vector<DownloadItem> _items;
  std::uint64_t totalSize_ = 0;
};

class DownloadOperation : public Operation {
 public:
  // Downloaded bytes, total bytes, bandwidth in bytes per second; raised on
  // the main thread at most once a frame while bytes arrive.
  engine::Event<std::uint64_t, std::uint64_t, double>& progressChanged() { return progressChanged_; }
  // Raised once when the download ends, whatever its outcome; never inside
  // the call that started it (a download starts at the next frame).
  engine::Event<DownloadOperation&>& completed() { return completed_; }
  std::uint64_t downloadedBytes() const { return downloadedBytes_; }
  std::uint64_t totalBytes() const { return _totalBytes; }
  double bandwidth() const { return bandwidth_; }
  // Files stored by this download (package-relative paths).
  const std::vector<std::string>& storedFiles() const { return stored_; }

  // For the library's own tasks.
  void Report(std::uint64_t downloaded, std::uint64_t total, double bandwidth);
  void AddStored(std::string path) { stored_.push_back(std::move(path)); }
  void SetTotal(std::uint64_t total) { _totalBytes = total; }

 private:
  engine::Event<std::uint64_t, std::uint64_t, double> progressChanged_;
  engine::Event<DownloadOperation&> completed_;
  std::uint64_t downloadedBytes_ = 0;
  std::uint64_t _totalBytes = 0;
  double bandwidth_ = 0;
  std::vector<std::string> stored_;
};

class UpdateCheckOperation : public Operation {
 public:
  const FileList& remoteVersions() const { return remote_; }
  // Manifests of the remote list that the device lacks in that version.
  const std::vector<FileEntry>& changedManifests() const { return changed_; }
  // Downloads the changed manifests, then makes the remote list the current
  // one (stored in the download folder). Fails when the check did not succeed.
  std::shared_ptr<DownloadOperation> DownloadAsync();

  void SetResult(FileList remote, std::string remoteText, std::vector<FileEntry> changed);

 private:
  FileList remote_;
  std::string remoteText_;
  std::vector<FileEntry> changed_;
};

// A loaded asset: its bytes, read as text.
class TextAsset {
 public:
  TextAsset(std::string path, std::string bytes) : path_(std::move(path)), _bytes(std::move(bytes)) {}
  const std::string& path() const { return path_; }
  const std::string& bytes() const { return _bytes; }
  const std::string& text() const { return _bytes; }

 private:
  std::string path_;
  std::string _bytes;
};

class LoadOperation : public Operation {
 public:
  // The asset once loaded; null before, after a failure and after Release.
  std::shared_ptr<TextAsset> asset() const { return _asset; }
  void Release() { _asset.reset(); }
  void SetAsset(std::shared_ptr<TextAsset> asset) { _asset = std::move(asset); }

 private:
  std::shared_ptr<TextAsset> _asset;
};

class ClearOperation : public Operation {
 public:
  // Package-relative paths of the removed files.
  const std::vector<std::string>& removedFiles() const { return removed_; }
  void AddRemoved(std::string path) { removed_.push_back(std::move(path)); }

 private:
  std::vector<std::string> removed_;
};

class AssetPackage {
 public:
  // Called for every asset path registered from a manifest; a non-empty
  // result becomes an extra name under which the asset loads.
  using PathHook = std::function<std::optional<std::string>(const std::string& assetPath)>;

  // The built-in package folder (read only) and the download folder. Until set:
  // "AssetPackage" in the application's content folder and persistent data folder.
  static void SetFolders(std::filesystem::path builtIn, std::filesystem::path download);
  static std::filesystem::path builtInFolder();
  static std::filesystem::path downloadFolder();

  // Where downloads come from: every file's URL is the root followed by its
  // package-relative path. A missing final "/" is added.
  static void SetDownloadRoot(std::string url);
  static std::string downloadRoot();

  static void SetVerifyMode(VerifyMode mode);
  static VerifyMode verifyMode();
  // Asynchronous loads of assets that are not on the device download them first.
  static void SetDownloadOnLoad(bool on);
  static bool downloadOnLoad();
  // A transfer that receives nothing for this long fails (real seconds; 15).
  static void SetStallTimeout(double seconds);
  static void SetMaxConcurrentDownloads(int count);  // 4 unless set

  // Reads the built-in version list and the downloaded one; the downloaded
  // list is current when all its manifests are on the device, else the
  // built-in one. Ends at once.
  static std::shared_ptr<Operation> InitializeVersions();
  static const FileList& currentVersions();
  // The manifest (by name) of the current versions, or null.
  static const FileList* currentManifest(std::string_view name);
  // The current versions hold this asset path (no path mapping applied).
  static bool Contains(std::string_view assetPath);
  // An extra load name made by the path hooks mapped to its asset path; any
  // other path unchanged.
  static std::string GetActualPath(std::string_view path);
  // Hooks form a chain: each one added is called after the earlier ones.
  static void AddManifestPathHook(PathHook hook);

  static std::shared_ptr<UpdateCheckOperation> CheckUpdate(std::string url, std::string expectedHash);

  // The changed files among the assets under a folder ("Game/Ui" holds
  // "Game/Ui/a.lua"), of one manifest, or of several manifests.
  static std::shared_ptr<DownloadSizeOperation> GetDownloadSizeWithDirectory(std::string_view dir);
  static std::shared_ptr<DownloadSizeOperation> GetDownloadSizeWithManifest(std::string_view manifestName);
  static std::shared_ptr<DownloadSizeOperation> GetDownloadSizeWithManifests(
      const std::vector<std::string>& names);

  // Downloads the changed files of an ended size query. Each file is checked
  // against its entry before it is stored under its final name.
  static std::shared_ptr<DownloadOperation> DownloadAsync(const DownloadSizeOperation& size);
  static std::shared_ptr<DownloadOperation> DownloadItems(std::vector<DownloadItem> items);

  // Removes every downloaded file except those named (asset paths or
  // package-relative paths), then initialises the versions again.
  static std::shared_ptr<ClearOperation> ClearDownloadedFiles(const std::vector<std::string>& keep);

  // The asset at a path (extra load names allowed) when it is on the device;
  // null otherwise, also when download-on-load is on.
  static std::shared_ptr<TextAsset> LoadText(std::string_view path);
  static std::shared_ptr<LoadOperation> LoadTextAsync(std::string path);

  // The process-wide figures of the download that reported last.
  static std::uint64_t downloadedBytes();
  static std::uint64_t totalDownloadBytes();
  static double bandwidth();

  // Where an asset of the current versions is read from, or nothing when the
  // device lacks it in that version.
  static std::optional<std::filesystem::path> LocateAsset(std::string_view assetPath);

  static void ResetForTests();
};

}  // namespace assetpkg
