#include "assetpkg/asset_package.h"

#include "assetpkg/asset_handle.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "assetpkg/content_hash.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/read_whole_file.h"
#include "engine/web_request.h"
#include "engine/web_url.h"
#include "tasks/frame_waits.h"
#include "tasks/main_thread_check.h"
#include "tasks/task.h"

namespace assetpkg {
namespace fs = std::filesystem;
namespace {

struct AssetRecord {
  std::string manifest;
  FileEntry entry;
};

struct PackageState {
  std::optional<fs::path> builtIn;
  std::optional<fs::path> download;
  std::string root;
  VerifyMode mode = VerifyMode::Hash;
  bool downloadOnLoad = false;
  double stallTimeout = 15;
  int maxConcurrent = 4;

  FileList builtInVersions;
  std::map<std::string, FileList, std::less<>> builtInManifests;
  FileList current;
  std::map<std::string, FileList, std::less<>> manifests;
  std::map<std::string, AssetRecord, std::less<>> assets;
  std::map<std::string, std::string, std::less<>> aliases;
  std::vector<AssetPackage::PathHook> hooks;

  std::uint64_t downloaded = 0;
  std::uint64_t total = 0;
  double bandwidth = 0;

  // Objects of the typed loads by "<kind>:<asset path>", with the number of
  // handles holding each.
  struct Held {
    std::shared_ptr<void> object;
    int holds = 0;
  };
  std::map<std::string, Held, std::less<>> held;
};

PackageState& State() {
  static PackageState state;
  return state;
}

// Regular files only: a folder where a file belongs reads as missing.
std::optional<std::string> ReadWhole(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return engine::ReadWholeFile(file);
}

// Writes beside the final name, then renames, so a final name only ever holds
// a whole file.
std::string WriteAtomically(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  fs::path temp = file;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + temp.string();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      return "cannot write " + temp.string();
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return "cannot store " + file.string();
  }
  return {};
}

bool Matches(const fs::path& file, const FileEntry& entry, VerifyMode mode) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  auto size = fs::file_size(file, ec);
  if (ec || size != entry.size) return false;
  if (mode == VerifyMode::Size) return true;
  auto hash = FileContentHash(file);
  return hash && SameHash(*hash, entry.hash);
}

// Manifests are always compared by hash: the version list that names them was
// itself checked by hash, and a manifest of the right size but other bytes would
// otherwise be stored and then never read.
VerifyMode ModeFor(const DownloadItem& item, VerifyMode mode) {
  return item.relativePath.starts_with(kManifestsFolder) ? VerifyMode::Hash : mode;
}

bool BytesMatch(std::string_view bytes, const FileEntry& entry, VerifyMode mode, std::string* why) {
  if (bytes.size() != entry.size) {
    *why = "size " + std::to_string(bytes.size()) + " differs from " + std::to_string(entry.size);
    return false;
  }
  if (mode == VerifyMode::Hash && !SameHash(ContentHash(bytes), entry.hash)) {
    *why = "hash differs from " + entry.hash;
    return false;
  }
  return true;
}

// A manifest file of the given entry on the device: downloaded, else built-in.
// Without one, why names the files looked at and what is wrong with them.
std::optional<std::string> ReadManifestText(const FileEntry& entry, std::string* why = nullptr) {
  std::string problems;
  for (const fs::path& folder : {AssetPackage::downloadFolder(), AssetPackage::builtInFolder()}) {
    const fs::path file = folder / (kManifestsFolder + entry.name);
    auto text = ReadWhole(file);
    if (!text) continue;
    const std::string hash = ContentHash(*text);
    if (SameHash(hash, entry.hash)) return text;
    problems += (problems.empty() ? "" : "; ") + file.string() + " has hash " + hash +
                " where the version list names " + entry.hash;
  }
  if (why != nullptr) {
    *why = problems.empty()
               ? (AssetPackage::builtInFolder() / (kManifestsFolder + entry.name)).string() + " is missing"
               : problems;
  }
  return std::nullopt;
}

void Register(const FileList& versions, std::map<std::string, FileList, std::less<>> manifests) {
  PackageState& s = State();
  s.current = versions;
  s.manifests = std::move(manifests);
  s.assets.clear();
  s.aliases.clear();
  for (const auto& version : versions.entries()) {
    const FileList& manifest = s.manifests.at(version.name);
    for (const auto& entry : manifest.entries()) {
      s.assets[entry.name] = AssetRecord{version.name, entry};
      for (const auto& hook : s.hooks) {
        std::optional<std::string> extra = hook(entry.name);
        if (extra && !extra->empty() && *extra != entry.name) s.aliases[*extra] = entry.name;
      }
    }
  }
}

// Loads every manifest of a list; nothing when one of them is not on the device.
std::optional<std::map<std::string, FileList, std::less<>>> LoadManifests(const FileList& versions,
                                                                          std::string* why) {
  std::map<std::string, FileList, std::less<>> out;
  for (const auto& version : versions.entries()) {
    std::string missing;
    auto text = ReadManifestText(version, &missing);
    if (!text) {
      *why = "manifest " + version.name + " is not on the device: " + missing;
      return std::nullopt;
    }
    try {
      out.emplace(version.name, FileList::Parse(*text));
    } catch (const FileListError& e) {
      *why = "manifest " + version.name + " is not a manifest: " + e.what();
      return std::nullopt;
    }
  }
  return out;
}

// Why an asset of the current versions has no usable copy on the device.
std::string WhyNotOnDevice(const FileEntry& entry) {
  const PackageState& s = State();
  for (const auto& [name, manifest] : s.builtInManifests) {
    const FileEntry* builtIn = manifest.Find(entry.name);
    if (builtIn == nullptr) continue;
    if (!SameHash(builtIn->hash, entry.hash) || builtIn->size != entry.size)
      return "the built-in copy is of another version and no download of this one is stored";
    const fs::path file = AssetPackage::builtInFolder() / (kFilesFolder + entry.name);
    return file.string() + " is missing";
  }
  return "the built-in package does not hold it and no download of it is stored";
}

std::shared_ptr<DownloadSizeOperation> SizeOf(std::vector<DownloadItem> candidates) {
  auto op = std::make_shared<DownloadSizeOperation>();
  op->Begin();
  std::vector<DownloadItem> changed;
  for (auto& item : candidates) {
    if (!AssetPackage::LocateAsset(item.entry.name)) changed.push_back(std::move(item));
  }
  op->SetItems(std::move(changed));
  op->Succeed();
  return op;
}

DownloadItem AssetItem(const FileEntry& entry) {
  return DownloadItem{kFilesFolder + entry.name, entry};
}

std::shared_ptr<DownloadSizeOperation> FailedSize(std::string why) {
  auto op = std::make_shared<DownloadSizeOperation>();
  op->Fail(std::move(why));
  return op;
}

// One transfer of a download in flight.
struct Transfer {
  DownloadItem item;
  engine::WebRequest request;
  std::uint64_t lastBytes = 0;
  std::chrono::steady_clock::time_point lastChange;
};

// Starts after a frame, so callers subscribe to the events before anything
// is raised, even for an empty list or a download refused at once.
tasks::Task<void> RunDownload(std::shared_ptr<DownloadOperation> op, std::vector<DownloadItem> items,
                              std::function<void(DownloadOperation&)> onSuccess, std::string refused = {}) {
  using Clock = std::chrono::steady_clock;
  co_await tasks::NextFrame();
  if (!refused.empty()) {
    op->Fail(refused);
    op->completed().Invoke(*op);
    co_return;
  }
  PackageState& s = State();
  const fs::path folder = AssetPackage::downloadFolder();
  const std::string root = s.root;
  const VerifyMode mode = s.mode;
  const auto stall = std::chrono::duration<double>(s.stallTimeout);
  const std::size_t maxConcurrent = static_cast<std::size_t>(std::max(1, s.maxConcurrent));
  const auto started = Clock::now();

  std::uint64_t total = 0;
  for (const auto& item : items) total += item.entry.size;
  op->SetTotal(total);
  std::uint64_t finishedBytes = 0;
  std::size_t next = 0;
  std::vector<std::unique_ptr<Transfer>> running;
  std::string failure;
  std::uint64_t lastReported = ~0ull;

  if (!items.empty() && root.empty()) failure = "no download root is set";
  while (failure.empty() && (next < items.size() || !running.empty())) {
    while (running.size() < maxConcurrent && next < items.size()) {
      DownloadItem item = items[next++];
      fs::path final = folder / item.relativePath;
      fs::path temp = final;
      temp += ".part";
      std::error_code ec;
      fs::remove(temp, ec);                                   // a piece left by an interrupted run
      if (Matches(final, item.entry, ModeFor(item, mode))) {  // stored meanwhile, or by an earlier run
        finishedBytes += item.entry.size;
        continue;
      }
      auto transfer = std::make_unique<Transfer>(
          Transfer{item, engine::WebRequest::Get(root + engine::PercentEncodePath(item.relativePath)), 0,
                   Clock::now()});
      transfer->request.Send();
      running.push_back(std::move(transfer));
    }
    if (running.empty()) break;
    co_await tasks::NextFrame();

    std::uint64_t inFlight = 0;
    for (auto it = running.begin(); it != running.end() && failure.empty();) {
      Transfer& t = **it;
      if (!t.request.isDone()) {
        std::uint64_t bytes = t.request.downloadedBytes();
        if (bytes != t.lastBytes) {
          t.lastBytes = bytes;
          t.lastChange = Clock::now();
        } else if (Clock::now() - t.lastChange > stall) {
          failure = t.item.relativePath + ": no data for " + std::to_string(s.stallTimeout) + " s";
          break;
        }
        inFlight += std::min<std::uint64_t>(bytes, t.item.entry.size);
        ++it;
        continue;
      }
      if (!t.request.error().empty()) {
        failure = t.item.relativePath + ": " + t.request.error();
        break;
      }
      std::string why;
      if (!BytesMatch(t.request.data(), t.item.entry, ModeFor(t.item, mode), &why)) {
        failure = t.item.relativePath + ": " + why + "; the file was not kept";
        break;
      }
      std::string stored = WriteAtomically(folder / t.item.relativePath, t.request.data());
      if (!stored.empty()) {
        failure = stored;
        break;
      }
      op->AddStored(t.item.relativePath);
      finishedBytes += t.item.entry.size;
      it = running.erase(it);
    }
    if (!failure.empty()) break;
    std::uint64_t downloaded = finishedBytes + inFlight;
    if (downloaded != lastReported) {
      lastReported = downloaded;
      double seconds = std::chrono::duration<double>(Clock::now() - started).count();
      double rate = seconds > 0 ? static_cast<double>(downloaded) / seconds : 0;
      s.downloaded = downloaded;
      s.total = total;
      s.bandwidth = rate;
      op->Report(downloaded, total, rate);
    }
  }
  running.clear();  // aborts what is still in flight
  if (failure.empty() && onSuccess) {
    try {
      onSuccess(*op);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (failure.empty()) {
    if (lastReported != total) {
      s.downloaded = total;
      s.total = total;
      op->Report(total, total, s.bandwidth);
    }
    op->Succeed();
  } else {
    engine::Console::Warning("asset package download failed: " + failure);
    op->Fail(failure);
  }
  op->completed().Invoke(*op);
}

tasks::Task<void> RunCheck(std::shared_ptr<UpdateCheckOperation> op, std::string url, std::string expected) {
  engine::WebRequest request = engine::WebRequest::Get(url);
  request.SetTimeout(static_cast<int>(std::max(1.0, State().stallTimeout)));
  request.Send();
  // Named, with a plain pointer: g++ 12 mishandles awaited temporaries whose
  // captures need destroying (docs/engine.md).
  const engine::WebRequest* fetching = &request;
  auto fetched = tasks::WaitUntil([fetching] { return fetching->isDone(); });
  co_await fetched;
  if (!request.error().empty()) {
    op->Fail("version list " + url + ": " + request.error());
    co_return;
  }
  std::string text = request.data();
  std::string actual = ContentHash(text);
  if (!SameHash(actual, expected)) {
    op->Fail("version list " + url + " has hash " + actual + ", expected " + expected);
    co_return;
  }
  FileList remote;
  try {
    remote = FileList::Parse(text);
  } catch (const FileListError& e) {
    op->Fail("version list " + url + ": " + e.what());
    co_return;
  }
  std::vector<FileEntry> changed;
  for (const auto& entry : remote.entries()) {
    if (!ReadManifestText(entry)) changed.push_back(entry);
  }
  op->SetResult(std::move(remote), std::move(text), std::move(changed));
  op->Succeed();
}

// Runs when the frame after the call begins: an asset on the device is loaded
// there and then, so a load is finished from that frame's start on.
tasks::Task<void> RunLoad(std::shared_ptr<LoadOperation> op, std::string path) {
  std::string actual = AssetPackage::GetActualPath(path);
  auto& s = State();
  auto record = s.assets.find(actual);
  if (record == s.assets.end()) {
    op->Fail("no asset " + path + " in the current versions" +
             (s.current.entries().empty() ? " (no version list is current: " +
                                                (AssetPackage::builtInFolder() / kVersionListName).string() +
                                                " is missing or damaged, and none was downloaded)"
                                          : ""));
    co_return;
  }
  std::string downloadFailure;
  if (!AssetPackage::LocateAsset(actual) && s.downloadOnLoad) {
    std::shared_ptr<DownloadOperation> download =
        AssetPackage::DownloadItems({AssetItem(record->second.entry)});
    // The local keeps the operation alive; the wait is named and captures a
    // plain pointer (a temporary holding the shared_ptr is freed too early by
    // g++ 12 inside a coroutine).
    const DownloadOperation* fetching = download.get();
    auto fetched = tasks::WaitUntil([fetching] { return fetching->isDone(); });
    co_await fetched;
    if (!download->succeeded()) downloadFailure = "; its download failed: " + download->error();
  }
  auto asset = AssetPackage::LoadText(actual);
  if (!asset) {
    op->Fail("asset " + path + " is not on the device (" + WhyNotOnDevice(record->second.entry) + ")" +
             downloadFailure);
    co_return;
  }
  op->SetAsset(std::move(asset));
  op->Succeed();
}

bool EndsWithAny(std::string_view path, const std::vector<std::string>& endings) {
  return std::any_of(endings.begin(), endings.end(),
                     [path](const std::string& e) { return path.ends_with(e); });
}

std::string Joined(const std::vector<std::string>& endings) {
  std::string out;
  for (const auto& e : endings) out += (out.empty() ? "\"" : ", \"") + e + "\"";
  return out;
}

// Holds the object under its key for the handle (one more hold) and ends the
// handle successfully.
void HoldFor(AssetHandleBase& handle, const std::string& key, std::shared_ptr<void> object) {
  auto& entry = State().held[key];
  if (!entry.object) entry.object = std::move(object);
  ++entry.holds;
  handle.SetHeld(key, entry.object);
  handle.Succeed();
}

// Runs when the frame after the call begins, like a text load; the completion
// runs once whatever the outcome.
tasks::Task<void> RunTypedLoad(std::shared_ptr<AssetHandleBase> handle, detail::KindInfo kind,
                               std::function<void()> done) {
  const std::string actual = AssetPackage::GetActualPath(handle->path());
  const std::string key = kind.name + ":" + actual;
  if (handle->released()) {
    handle->Fail("the load of " + handle->path() + " was released before it ended");
  } else if (!EndsWithAny(actual, kind.endings)) {
    std::string failure = "asset " + handle->path() + " is not of the kind " + kind.name +
                          " (its path ends in none of " + Joined(kind.endings) + ")";
    engine::Console::Warning(failure);
    handle->Fail(failure);
  } else if (State().held.contains(key)) {
    HoldFor(*handle, key, nullptr);
  } else {
    auto load = std::make_shared<LoadOperation>();
    load->Begin();
    auto loading = RunLoad(load, handle->path());
    co_await loading;
    std::shared_ptr<void> object;
    std::string failure;
    if (handle->released()) {
      failure = "the load of " + handle->path() + " was released before it ended";
    } else if (!load->succeeded()) {
      failure = load->error();
    } else {
      try {
        object = kind.read(actual, load->asset()->bytes());
        if (!object) failure = "asset " + handle->path() + " is not a valid " + kind.name;
      } catch (const std::exception& e) {
        failure = "asset " + handle->path() + " is not a valid " + kind.name + ": " + e.what();
      }
    }
    if (failure.empty()) {
      HoldFor(*handle, key, std::move(object));  // a load that ended first keeps its object
    } else {
      engine::Console::Warning(failure);
      handle->Fail(failure);
    }
  }
  done();
}

}  // namespace

std::vector<FileEntry> DownloadSizeOperation::changedFiles() const {
  std::vector<FileEntry> out;
  for (const auto& item : _items) out.push_back(item.entry);
  return out;
}

void DownloadSizeOperation::SetItems(std::vector<DownloadItem> items) {
  _items = std::move(items);
  totalSize_ = 0;
  for (const auto& item : _items) totalSize_ += item.entry.size;
}

void DownloadOperation::Report(std::uint64_t downloaded, std::uint64_t total, double bandwidth) {
  downloadedBytes_ = downloaded;
  _totalBytes = total;
  bandwidth_ = bandwidth;
  progressChanged_.Invoke(downloaded, total, bandwidth);
}

void UpdateCheckOperation::SetResult(FileList remote, std::string remoteText,
                                     std::vector<FileEntry> changed) {
  remote_ = std::move(remote);
  remoteText_ = std::move(remoteText);
  changed_ = std::move(changed);
}

std::shared_ptr<DownloadOperation> UpdateCheckOperation::DownloadAsync() {
  auto op = std::make_shared<DownloadOperation>();
  op->Begin();
  if (!succeeded()) {
    RunDownload(op, {}, nullptr, "the update check did not succeed");
    return op;
  }
  std::vector<DownloadItem> items;
  for (const auto& entry : changed_) items.push_back(DownloadItem{kManifestsFolder + entry.name, entry});
  std::string text = remoteText_;
  FileList remote = remote_;
  RunDownload(op, std::move(items), [text, remote](DownloadOperation&) {
    std::string stored = WriteAtomically(AssetPackage::downloadFolder() / kVersionListName, text);
    if (!stored.empty()) throw std::runtime_error(stored);
    auto init = AssetPackage::InitializeVersions();
    if (!init->succeeded()) throw std::runtime_error(init->error());
    // The stored list only becomes current when all its manifests are usable.
    if (AssetPackage::currentVersions().entries() != remote.entries())
      throw std::runtime_error("the downloaded version list did not become current");
  });
  return op;
}

void AssetPackage::SetFolders(fs::path builtIn, fs::path download) {
  State().builtIn = std::move(builtIn);
  State().download = std::move(download);
}

fs::path AssetPackage::builtInFolder() {
  return State().builtIn ? *State().builtIn : engine::Application::contentPath() / kPackageFolderName;
}

fs::path AssetPackage::downloadFolder() {
  return State().download ? *State().download
                          : engine::Application::persistentDataPath() / kPackageFolderName;
}

void AssetPackage::SetDownloadRoot(std::string url) {
  if (!url.empty() && url.back() != '/') url.push_back('/');
  State().root = std::move(url);
}

std::string AssetPackage::downloadRoot() {
  return State().root;
}
void AssetPackage::SetVerifyMode(VerifyMode mode) {
  State().mode = mode;
}
VerifyMode AssetPackage::verifyMode() {
  return State().mode;
}
void AssetPackage::SetDownloadOnLoad(bool on) {
  State().downloadOnLoad = on;
}
bool AssetPackage::downloadOnLoad() {
  return State().downloadOnLoad;
}
void AssetPackage::SetStallTimeout(double seconds) {
  State().stallTimeout = seconds;
}
void AssetPackage::SetMaxConcurrentDownloads(int count) {
  State().maxConcurrent = std::max(1, count);
}

std::shared_ptr<Operation> AssetPackage::InitializeVersions() {
  ZU_DCHECK_MAIN_THREAD();
  auto op = std::make_shared<Operation>();
  op->Begin();
  PackageState& s = State();
  std::string failure;
  s.builtInVersions = FileList();
  s.builtInManifests.clear();
  const fs::path builtInList = builtInFolder() / kVersionListName;
  std::error_code ec;
  if (auto text = ReadWhole(builtInList)) {
    try {
      s.builtInVersions = FileList::Parse(*text);
      std::string why;
      if (auto manifests = LoadManifests(s.builtInVersions, &why)) {
        s.builtInManifests = std::move(*manifests);
      } else {
        failure = "built-in " + why;
        s.builtInVersions = FileList();
      }
    } catch (const FileListError& e) {
      failure = "the built-in version list " + builtInList.string() + " is not a version list: " + e.what();
    }
  } else if (fs::is_directory(builtInFolder(), ec)) {
    // A built-in package without its list: none of it can be found.
    failure = "the built-in version list " + builtInList.string() + " is missing";
  }
  Register(s.builtInVersions, s.builtInManifests);

  if (auto text = ReadWhole(downloadFolder() / kVersionListName)) {
    try {
      FileList downloaded = FileList::Parse(*text);
      std::string why;
      if (auto manifests = LoadManifests(downloaded, &why)) {
        Register(downloaded, std::move(*manifests));
      } else {
        engine::Console::Warning("asset package: the downloaded version list is not usable (" + why +
                                 "); the built-in one is current");
      }
    } catch (const FileListError& e) {
      engine::Console::Warning(std::string("asset package: downloaded version list: ") + e.what());
    }
  }
  if (failure.empty()) {
    op->Succeed();
  } else {
    op->Fail(failure);
  }
  return op;
}

const FileList& AssetPackage::currentVersions() {
  return State().current;
}

const FileList* AssetPackage::currentManifest(std::string_view name) {
  auto it = State().manifests.find(name);
  return it == State().manifests.end() ? nullptr : &it->second;
}

bool AssetPackage::Contains(std::string_view assetPath) {
  return State().assets.contains(assetPath);
}

std::string AssetPackage::GetActualPath(std::string_view path) {
  auto it = State().aliases.find(path);
  return it == State().aliases.end() ? std::string(path) : it->second;
}

void AssetPackage::AddManifestPathHook(PathHook hook) {
  if (hook) State().hooks.push_back(std::move(hook));
}

std::shared_ptr<UpdateCheckOperation> AssetPackage::CheckUpdate(std::string url, std::string expectedHash) {
  ZU_DCHECK_MAIN_THREAD();
  auto op = std::make_shared<UpdateCheckOperation>();
  op->Begin();
  RunCheck(op, std::move(url), std::move(expectedHash));
  return op;
}

std::shared_ptr<DownloadSizeOperation> AssetPackage::GetDownloadSizeWithDirectory(std::string_view dir) {
  ZU_DCHECK_MAIN_THREAD();
  std::string prefix(dir);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  std::vector<DownloadItem> items;
  for (const auto& version : State().current.entries()) {
    for (const auto& entry : State().manifests.at(version.name).entries()) {
      if (prefix.empty() || entry.name.starts_with(prefix + "/")) items.push_back(AssetItem(entry));
    }
  }
  return SizeOf(std::move(items));
}

std::shared_ptr<DownloadSizeOperation> AssetPackage::GetDownloadSizeWithManifest(
    std::string_view manifestName) {
  ZU_DCHECK_MAIN_THREAD();
  return GetDownloadSizeWithManifests({std::string(manifestName)});
}

std::shared_ptr<DownloadSizeOperation> AssetPackage::GetDownloadSizeWithManifests(
    const std::vector<std::string>& names) {
  ZU_DCHECK_MAIN_THREAD();
  std::vector<DownloadItem> items;
  std::set<std::string> seen;
  for (const auto& name : names) {
    const FileList* manifest = currentManifest(name);
    if (manifest == nullptr) return FailedSize("no manifest " + name + " in the current versions");
    for (const auto& entry : manifest->entries()) {
      if (seen.insert(entry.name).second) items.push_back(AssetItem(entry));
    }
  }
  return SizeOf(std::move(items));
}

std::shared_ptr<DownloadOperation> AssetPackage::DownloadAsync(const DownloadSizeOperation& size) {
  ZU_DCHECK_MAIN_THREAD();
  if (!size.succeeded()) {
    auto op = std::make_shared<DownloadOperation>();
    op->Begin();
    RunDownload(op, {}, nullptr, "the size query did not succeed");
    return op;
  }
  return DownloadItems(size.items());
}

std::shared_ptr<DownloadOperation> AssetPackage::DownloadItems(std::vector<DownloadItem> items) {
  auto op = std::make_shared<DownloadOperation>();
  op->Begin();
  for (const auto& item : items) {
    if (!IsSafeRelativePath(item.relativePath)) {
      RunDownload(op, {}, nullptr, "refused to store " + item.relativePath + " outside the download folder");
      return op;
    }
  }
  RunDownload(op, std::move(items), nullptr);
  return op;
}

std::shared_ptr<ClearOperation> AssetPackage::ClearDownloadedFiles(const std::vector<std::string>& keep) {
  ZU_DCHECK_MAIN_THREAD();
  auto op = std::make_shared<ClearOperation>();
  op->Begin();
  std::set<std::string, std::less<>> kept;
  for (const auto& k : keep) {
    kept.insert(k);
    kept.insert(kFilesFolder + k);
  }
  const fs::path folder = downloadFolder();
  std::error_code ec;
  std::vector<fs::path> remove;
  if (fs::is_directory(folder, ec)) {
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string relative = it->path().lexically_relative(folder).generic_string();
      if (!kept.contains(relative)) remove.push_back(it->path());
    }
  }
  std::string failure;
  for (const auto& file : remove) {
    std::error_code removeError;
    if (fs::remove(file, removeError)) {
      op->AddRemoved(file.lexically_relative(folder).generic_string());
    } else if (removeError) {
      failure = "cannot remove " + file.string() + ": " + removeError.message();
    }
  }
  InitializeVersions();
  if (failure.empty()) {
    op->Succeed();
  } else {
    op->Fail(failure);
  }
  return op;
}

std::optional<fs::path> AssetPackage::LocateAsset(std::string_view assetPath) {
  PackageState& s = State();
  auto record = s.assets.find(assetPath);
  if (record == s.assets.end()) return std::nullopt;
  const FileEntry& entry = record->second.entry;
  fs::path downloaded = downloadFolder() / (kFilesFolder + entry.name);
  if (Matches(downloaded, entry, s.mode)) return downloaded;
  // The built-in copy serves when the built-in manifests list it in this version.
  for (const auto& [name, manifest] : s.builtInManifests) {
    const FileEntry* builtIn = manifest.Find(entry.name);
    if (builtIn != nullptr && SameHash(builtIn->hash, entry.hash) && builtIn->size == entry.size) {
      fs::path file = builtInFolder() / (kFilesFolder + entry.name);
      std::error_code ec;
      if (fs::is_regular_file(file, ec)) return file;
    }
  }
  return std::nullopt;
}

std::shared_ptr<TextAsset> AssetPackage::LoadText(std::string_view path) {
  ZU_DCHECK_MAIN_THREAD();
  std::string actual = GetActualPath(path);
  auto file = LocateAsset(actual);
  if (!file) return nullptr;
  auto bytes = ReadWhole(*file);
  if (!bytes) return nullptr;
  return std::make_shared<TextAsset>(actual, std::move(*bytes));
}

std::shared_ptr<LoadOperation> AssetPackage::LoadTextAsync(std::string path) {
  ZU_DCHECK_MAIN_THREAD();
  auto op = std::make_shared<LoadOperation>();
  op->Begin();
  engine::Engine::Post([op, path = std::move(path)]() mutable { RunLoad(op, std::move(path)); });
  return op;
}

std::uint64_t AssetPackage::downloadedBytes() {
  return State().downloaded;
}
std::uint64_t AssetPackage::totalDownloadBytes() {
  return State().total;
}
double AssetPackage::bandwidth() {
  return State().bandwidth;
}

namespace detail {

void StartTypedLoad(std::shared_ptr<AssetHandleBase> handle, KindInfo kind, std::function<void()> done) {
  ZU_DCHECK_MAIN_THREAD();
  handle->Begin();
  engine::Engine::Post(
      [handle = std::move(handle), kind = std::move(kind), done = std::move(done)]() mutable {
        RunTypedLoad(std::move(handle), std::move(kind), std::move(done));
      });
}

}  // namespace detail

void Release(AssetHandleBase* handle) {
  ZU_DCHECK_MAIN_THREAD();
  if (handle == nullptr || handle->released()) return;
  auto& held = State().held;
  if (auto entry = held.find(handle->heldKey()); !handle->heldKey().empty() && entry != held.end()) {
    if (--entry->second.holds <= 0) held.erase(entry);
  }
  handle->DropHeld();
}

int HeldCount(std::string_view assetPath, std::string_view kind) {
  const auto& held = State().held;
  auto entry = held.find(std::string(kind) + ":" + std::string(assetPath));
  return entry == held.end() ? 0 : entry->second.holds;
}

std::vector<std::string> HeldAssets() {
  std::vector<std::string> out;
  for (const auto& [key, entry] : State().held) out.push_back(key);
  return out;
}

void AssetPackage::ResetForTests() {
  State() = PackageState();
}

}  // namespace assetpkg
