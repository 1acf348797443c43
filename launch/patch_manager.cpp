#include "launch/patch_manager.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "core/aes_cbc_cipher.h"
#include "core/utility.h"
#include "core/zu_file_utils.h"
#include "core/zu_logger.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/web_request.h"
#include "engine/web_url.h"
#include "launch/asset_manager.h"
#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

IZuLogger& PatchManager::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("PatchManager");
  return *logger;
}

namespace {

// The file's URL in a local folder's URL form: a "file://" URL escapes what
// would end or change its path; a bare path is used as it stands.
std::string LocalUrl(const std::string& folderUrl, const std::string& fileName) {
  if (!folderUrl.starts_with("file://")) return folderUrl + "/" + fileName;
  return folderUrl + "/" + engine::PercentEncodePath(fileName);
}

// A name that stays directly inside its folder.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool HasPrefix(std::string_view name, const std::optional<std::string>& prefix) {
  return prefix && !prefix->empty() && name.starts_with(*prefix);
}

std::string Seconds(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

}  // namespace

PatchManager::PatchManager()
    : _bundleSetting(AssetBundleSetting::Instance()),
      _originManifest(std::make_shared<AssetBundleFileManifest>()),
      _originRemoteManifest(std::make_shared<AssetBundleFileManifest>()),
      _manifest(std::make_shared<AssetBundleFileManifest>()),
      _remoteManifest(std::make_shared<AssetBundleFileManifest>()) {
  // Without a settings document every setting reads as unset.
  if (!_bundleSetting) _bundleSetting = std::make_shared<AssetBundleSetting>();
  _configFileName = _bundleSetting->assetBundleFiles.value_or("");
  _remoteConfigFileName = _bundleSetting->assetBundleRemoteFiles.value_or("");
}

void PatchManager::Awake() {
  s_instance = this;
  const std::string folder = _bundleSetting->assetBundleFolder.value_or("");
  _persistentDataPath = (engine::Application::persistentDataPath() / folder).string();
  _persistentDataURL = ZuFileUtils::GetPersistentDataURL() + "/" + folder;
  _streamingAssetsURL = ZuFileUtils::GetStreamingAssetsURL() + "/" + folder;
  ZuFileUtils::CreateDirectoryIfNotExists(_persistentDataPath);
  _localRemoteBundleList = _bundleSetting->localRemoteBundle.value_or(std::vector<std::string>{});
  // Provisional records over the same keys until the first initialisation.
  _patchUpdateInfo = std::make_unique<PatchUpdateInfo>("");
  _remoteUpdateInfo = std::make_unique<RemoteUpdateInfo>("");
}

void PatchManager::OnDestroy() {
  ClearRequests();
  if (s_instance == this) s_instance = nullptr;
}

void PatchManager::Restart() {
  ZU_DCHECK_MAIN_THREAD();
  StopAllRoutines();
  ClearRequests();
}

void PatchManager::ClearRequests() {
  // The routines are stopped; their requests' callbacks are released here and
  // the running transfers are aborted with the last handle on them.
  std::vector<std::shared_ptr<DownloadRequest>> listed = std::move(_requestList);
  _requestList.clear();
  for (const auto& request : listed) request->Dispose();
  if (_patchUpdateInfo) _patchUpdateInfo->downloadRequest.reset();
  if (_remoteUpdateInfo) _remoteUpdateInfo->downloadRequest.reset();
  _downloadingRequestDict.clear();
  _loadingFileCount = 0;
}

engine::RoutineHandle PatchManager::Initialize() {
  ZU_DCHECK_MAIN_THREAD();
  ++initializeCount_;
  return StartRoutine(InitializeRoutine());
}

engine::Routine PatchManager::InitializeRoutine() {
  if (!_buildInfo) {
    co_await LoadBuildInfo();
    // Logged; nothing is touched, and the next initialisation reads it again.
    if (!_buildInfo) co_return;
  }
  _patchUpdateInfo = std::make_unique<PatchUpdateInfo>(_configFileName);
  _remoteUpdateInfo = std::make_unique<RemoteUpdateInfo>(_remoteConfigFileName);
  CheckBuildTimestamp();
  _configSign = GetConfigSign(_configFileName, _buildInfo->ConfigSign);
  _remoteConfigSign = GetConfigSign(_remoteConfigFileName, _buildInfo->RemoteConfigSign);
  SetOnlyUpdateLua(onlyUpdateLua() && _configSign != _buildInfo->ConfigSign);
  SetForceUpdateRemote(forceUpdateRemote() && _remoteConfigSign != _buildInfo->RemoteConfigSign);
  co_await LoadManifest(_manifest, _configFileName, false);
  co_await LoadManifest(_remoteManifest, _remoteConfigFileName, false);
  co_await LoadManifest(_originManifest, _configFileName, true);
  co_await LoadManifest(_originRemoteManifest, _remoteConfigFileName, true);
  _packedRemoteBundleList = GetPackedRemoteBundleList(*_originRemoteManifest);
  if (!IsNeedUpdatePatch() && !IsNeedUpdateRemote() &&
      engine::Preferences::GetInt(DeleteUnusedFilesPrefsKey, 1) != 0) {
    DeleteUnusedFiles();
  }
}

engine::Routine PatchManager::LoadBuildInfo() {
  const std::string url = LocalUrl(_streamingAssetsURL, _bundleSetting->assetBundleBuildInfo.value_or(""));
  engine::WebRequest request = engine::WebRequest::Get(url);
  request.Send();
  co_await request;
  if (!request.error().empty()) {
    s_logger().Error(ZuLogValues{"The build record cannot be read:", url, request.error()});
    co_return;
  }
  AssetBundleBuildInfo info(request.text());
  if (!info.IsComplete()) {
    s_logger().Error(ZuLogValues{"The build record has fewer than three fields:", url, request.text()});
    co_return;
  }
  _buildInfo = std::move(info);
}

engine::Routine PatchManager::LoadManifest(std::shared_ptr<AssetBundleFileManifest> manifest,
                                           std::string configFileName, bool isBuiltIn) {
  const std::string& sign = configFileName == _configFileName ? _configSign : _remoteConfigSign;
  const std::string storedName = AssetBundleFileInfo::GetSignedFileName(configFileName, sign);
  const bool stored = !isBuiltIn && IsPersistentFile(storedName);
  const std::string url = GetConfigLocalURL(configFileName, isBuiltIn);
  engine::WebRequest request = engine::WebRequest::Get(url);
  request.Send();
  co_await request;
  manifest->Clear();
  if (!request.error().empty()) {
    s_logger().Warn(ZuLogValues{"The manifest cannot be read:", url, request.error()});
    co_return;
  }
  bool dropped = false;
  try {
    manifest->Initialize(request.text());
  } catch (const AssetBundleManifestError& e) {
    // A built-in manifest that does not read ends the initialisation here.
    if (!stored) throw;
    s_logger().Error(ZuLogValues{"The stored manifest does not read and is removed:", url, e.what()});
    DropStoredManifest(configFileName, storedName);
    dropped = true;
  }
  // The built-in sign serves now, and its manifest is read in place of the dropped one.
  if (dropped) co_await LoadManifest(manifest, configFileName, false);
}

void PatchManager::DropStoredManifest(const std::string& configFileName, const std::string& storedName) {
  ZuFileUtils::DeleteFileIfExists(_persistentDataPath + "/" + storedName);
  engine::Preferences::DeleteKey(GetConfigSignPrefsKey(configFileName));
  if (configFileName == _configFileName) {
    _configSign = _buildInfo->ConfigSign;
    SetOnlyUpdateLua(false);
  } else {
    _remoteConfigSign = _buildInfo->RemoteConfigSign;
    SetForceUpdateRemote(false);
  }
}

bool PatchManager::onlyUpdateLua() const {
  if (_onlyUpdateLua < 0) _onlyUpdateLua = engine::Preferences::GetInt(OnlyUpdateLuaPrefsKey, 0);
  return _onlyUpdateLua > 0;
}

void PatchManager::SetOnlyUpdateLua(bool value) {
  if (onlyUpdateLua() == value) return;
  _onlyUpdateLua = value ? 1 : 0;
  engine::Preferences::SetInt(OnlyUpdateLuaPrefsKey, _onlyUpdateLua);
}

bool PatchManager::forceUpdateRemote() const {
  if (_forceUpdateRemote < 0) _forceUpdateRemote = engine::Preferences::GetInt(ForceUpdateRemotePrefsKey, 0);
  return _forceUpdateRemote > 0;
}

void PatchManager::SetForceUpdateRemote(bool value) {
  if (forceUpdateRemote() == value) return;
  _forceUpdateRemote = value ? 1 : 0;
  engine::Preferences::SetInt(ForceUpdateRemotePrefsKey, _forceUpdateRemote);
}

void PatchManager::SetRootURL(const std::string& rootURL) {
  ZU_DCHECK_MAIN_THREAD();
  _rootURL = GetFullRootURL(rootURL);
}

std::string PatchManager::GetFullRootURL(std::string rootURL) const {
  if (!rootURL.ends_with("/")) rootURL += "/";
  return rootURL + _bundleSetting->assetBundleFolder.value_or("") + "/" +
         Utility::GetPlatformFolder(engine::Application::platform()) + "/";
}

std::string PatchManager::GetBuildTimestamp() const {
  return _buildInfo ? _buildInfo->TimeStamp : std::string();
}

std::string PatchManager::GetFileLocalURL(const std::string& fileName) const {
  const AssetBundleFileInfo* info = GetFileManifest(fileName).FileInfoDict.Find(fileName);
  if (info == nullptr) {
    s_logger().Error(ZuLogValues{"Get file localURL failed. FileName:", fileName});
    return fileName;
  }
  return LocalUrl(IsFileExistsInStreamingPath(*info) ? _streamingAssetsURL : _persistentDataURL,
                  info->SignedFileName);
}

engine::Hash128 PatchManager::GetFileHash128(const std::string& fileName) const {
  const AssetBundleFileInfo* info = GetFileManifest(fileName).FileInfoDict.Find(fileName);
  if (info == nullptr) {
    s_logger().Error(ZuLogValues{"Get AssetBundle Hash128 failed. FileName:", fileName});
    return engine::Hash128();
  }
  return engine::Hash128::Parse(info->Hash128);
}

std::vector<std::string> PatchManager::GetAllLuaFileNames() const {
  return _manifest->GetFileNameList([this](const std::string& name) { return IsLuaFile(name); });
}

bool PatchManager::IsFileExistsInManifest(const std::string& fileName) const {
  return GetFileManifest(fileName).FileInfoDict.Contains(fileName);
}

std::vector<std::string> PatchManager::GetExistsPathIn(const std::vector<std::string>& paths) const {
  std::vector<std::string> present;
  for (const std::string& path : paths) {
    bool exists = false;
    if (engine::Application::isEditor()) {
      std::error_code ec;
      exists = std::filesystem::is_directory(
          std::filesystem::path(_bundleSetting->gameAssetsPath.value_or("")) / path, ec);
    } else {
      exists = IsFileExistsInManifest(AssetManager::GetBundleNameByFloderPath(path));
    }
    if (exists) present.push_back(path);
  }
  return present;
}

const AssetBundleFileManifest& PatchManager::GetFileManifest(const std::string& fileName) const {
  const bool origin = IsOriginFile(fileName);
  if (IsRemoteFile(fileName)) return origin ? *_originRemoteManifest : *_remoteManifest;
  return origin ? *_originManifest : *_manifest;
}

bool PatchManager::IsOriginFile(const std::string& fileName) const {
  if (IsRemoteFile(fileName)) return !forceUpdateRemote() && Contains(_localRemoteBundleList, fileName);
  return onlyUpdateLua() && !IsLuaFile(fileName);
}

bool PatchManager::IsFileExistsInStreamingPath(const AssetBundleFileInfo& info) const {
  if (info.FileName == _configFileName) return _buildInfo && _buildInfo->ConfigSign == info.Sign;
  if (info.FileName == _remoteConfigFileName) return _buildInfo && _buildInfo->RemoteConfigSign == info.Sign;
  const AssetBundleFileInfo* builtIn = nullptr;
  if (IsRemoteFile(info.FileName)) {
    if (!Contains(_localRemoteBundleList, info.FileName) && !Contains(_packedRemoteBundleList, info.FileName))
      return false;
    builtIn = _originRemoteManifest->FileInfoDict.Find(info.FileName);
  } else {
    builtIn = _originManifest->FileInfoDict.Find(info.FileName);
  }
  return builtIn != nullptr && builtIn->Sign == info.Sign;
}

bool PatchManager::IsFileExists(const AssetBundleFileInfo& info) const {
  return IsPersistentFile(info.SignedFileName) || IsFileExistsInStreamingPath(info);
}

PatchManager::ManifestPtr PatchManager::GetManifestIfExists(const AssetBundleFileInfo* configInfo) const {
  if (configInfo == nullptr) return nullptr;
  const std::string& sign = configInfo->Sign;
  if (sign == _configSign) return _manifest;
  if (sign == _remoteConfigSign) return _remoteManifest;
  if (_buildInfo && sign == _buildInfo->ConfigSign) return _originManifest;
  if (_buildInfo && sign == _buildInfo->RemoteConfigSign) return _originRemoteManifest;
  if (!IsPersistentFile(configInfo->SignedFileName)) return nullptr;
  const std::string path = _persistentDataPath + "/" + configInfo->SignedFileName;
  try {
    return std::make_shared<AssetBundleFileManifest>(ZuFileUtils::ReadAllTextIfExists(path));
  } catch (const AssetBundleManifestError& e) {
    // Not on hand: the road fetches it again, and the new copy replaces it.
    s_logger().Warn(ZuLogValues{"The stored manifest does not read:", path, e.what()});
    return nullptr;
  }
}

std::string PatchManager::GetConfigLocalURL(const std::string& configFileName, bool isBuiltIn) const {
  const bool patch = configFileName == _configFileName;
  std::string sign;
  if (isBuiltIn) {
    if (_buildInfo) sign = patch ? _buildInfo->ConfigSign : _buildInfo->RemoteConfigSign;
  } else {
    sign = patch ? _configSign : _remoteConfigSign;
  }
  const std::string stored = AssetBundleFileInfo::GetSignedFileName(configFileName, sign);
  if (!isBuiltIn && IsPersistentFile(stored)) return LocalUrl(_persistentDataURL, stored);
  return LocalUrl(_streamingAssetsURL, stored);
}

std::string PatchManager::GetConfigSign(const std::string& configFileName, const std::string& builtInSign) {
  const std::string key = GetConfigSignPrefsKey(configFileName);
  const std::string recorded = engine::Preferences::GetString(key, "");
  if (recorded.empty() || recorded == builtInSign) return builtInSign;
  if (IsPersistentFile(AssetBundleFileInfo::GetSignedFileName(configFileName, recorded))) return recorded;
  engine::Preferences::DeleteKey(key);
  return builtInSign;
}

std::string PatchManager::GetConfigSignPrefsKey(const std::string& configFileName) const {
  return configFileName == _configFileName ? ConfigSignPrefsKey : RemoteConfigSignPrefsKey;
}

void PatchManager::SetConfigSign(const std::string& configFileName, const std::string& sign) {
  (configFileName == _configFileName ? _configSign : _remoteConfigSign) = sign;
  engine::Preferences::SetString(GetConfigSignPrefsKey(configFileName), sign);
}

bool PatchManager::IsNeedUpdatePatch() {
  const std::string& pending = _patchUpdateInfo->configSign();
  if (pending.empty()) return false;
  if (pending != _configSign) return true;
  return _patchUpdateInfo->onlyUpdateLua() != onlyUpdateLua();
}

bool PatchManager::IsNeedUpdateRemote() {
  const std::string& pending = _remoteUpdateInfo->configSign();
  if (pending.empty()) return false;
  if (pending != _remoteConfigSign) return true;
  return _remoteUpdateInfo->forceUpdateRemote() != forceUpdateRemote();
}

void PatchManager::CheckBuildTimestamp() {
  const std::string& stamp = _buildInfo->TimeStamp;
  if (engine::Preferences::GetString(BuildTimestampPrefsKey, "") == stamp) return;
  s_logger().Info("Got new build TimeStamp. ");
  engine::Preferences::SetInt(DeleteUnusedFilesPrefsKey, 1);
  engine::Preferences::SetString(BuildTimestampPrefsKey, stamp);
  engine::Preferences::DeleteKey(ConfigSignPrefsKey);
  engine::Preferences::DeleteKey(RemoteConfigSignPrefsKey);
  SetOnlyUpdateLua(false);
  SetForceUpdateRemote(false);
  _patchUpdateInfo->Reset();
  _remoteUpdateInfo->Reset();
}

std::vector<std::string> PatchManager::GetPackedRemoteBundleList(
    const AssetBundleFileManifest& manifest) const {
  std::vector<std::string> names = _bundleSetting->packedRemoteBundle.value_or(std::vector<std::string>{});
  for (const std::string& prefix :
       _bundleSetting->packedRemoteBundlePrefix.value_or(std::vector<std::string>{})) {
    for (const std::string& name :
         manifest.GetFileNameList([&prefix](const std::string& n) { return n.starts_with(prefix); })) {
      names.push_back(name);
    }
  }
  return names;
}

void PatchManager::DeleteUnusedFiles() {
  double started = engine::Time::realtimeSinceStartup();
  std::string list;
  std::size_t count = 0;
  std::vector<std::filesystem::path> doomed;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(_persistentDataPath, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (IsUnusedFile(name)) doomed.push_back(entry.path());
  }
  for (const auto& path : doomed) {
    ZuFileUtils::DeleteFileIfExists(path.string());
    list += path.filename().string() + "\n";
    ++count;
  }
  if (count == 0) {
    s_logger().Info("No unused file.");
  } else {
    s_logger().Info("Delete " + std::to_string(count) + " unused files, cost " +
                    Seconds(engine::Time::realtimeSinceStartup() - started) + " seconds. File list:\n" +
                    list);
  }
  if (!_bundleSetting->useChunkBasedCompression) {
    started = engine::Time::realtimeSinceStartup();
    std::string caches;
    const std::size_t cleared = DeleteUnusedCaches(caches);
    if (cleared == 0) {
      s_logger().Info("No unused caching.");
    } else {
      s_logger().Info("Clead " + std::to_string(cleared) + " unused caching, cost " +
                      Seconds(engine::Time::realtimeSinceStartup() - started) + " seconds. Caching list:\n" +
                      caches);
    }
  }
  engine::Preferences::SetInt(DeleteUnusedFilesPrefsKey, 0);
}

std::size_t PatchManager::DeleteUnusedCaches(std::string& list) {
  engine::DownloadCache& cache = engine::DownloadCache::Shared();
  std::size_t count = 0;
  for (const std::filesystem::path& folder : cache.GetAllCachePaths()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      s_logger().Warn(ZuLogValues{"Cache path not exists:", folder.string()});
      continue;
    }
    std::vector<std::string> doomed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (!entry.is_directory(ec)) continue;
      const std::string name = entry.path().filename().string();
      if (IsUnusedFile(name)) doomed.push_back(name);
    }
    for (const std::string& name : doomed) {
      ZuFileUtils::DeleteDirectoryIfExists((folder / name).string());
      cache.ClearAllCachedVersions(name);
      list += name + "\n";
      ++count;
    }
  }
  return count;
}

bool PatchManager::IsUnusedFile(const std::string& signedFileName) const {
  const std::string fileName = AssetBundleFileInfo::GetUnsignedFileName(signedFileName);
  if (fileName == _configFileName)
    return signedFileName != AssetBundleFileInfo::GetSignedFileName(_configFileName, _configSign);
  if (fileName == _remoteConfigFileName)
    return signedFileName != AssetBundleFileInfo::GetSignedFileName(_remoteConfigFileName, _remoteConfigSign);
  const AssetBundleFileManifest& manifest = GetFileManifest(fileName);
  if (const AssetBundleFileInfo* info = manifest.FileInfoDict.Find(fileName)) {
    if (info->SignedFileName == signedFileName) return false;
  }
  return !(IsVariantsFile(signedFileName) && manifest.VariantFileInfoDict.Contains(signedFileName));
}

bool PatchManager::IsRemoteFile(std::string_view fileName) const {
  return HasPrefix(fileName, _bundleSetting->remoteBundlePrefix);
}

bool PatchManager::IsLuaFile(std::string_view fileName) const {
  return HasPrefix(fileName, _bundleSetting->luaBundlePrefix);
}

bool PatchManager::IsVariantsFile(std::string_view fileName) const {
  return HasPrefix(fileName, _bundleSetting->variantsBundlePrefix);
}

bool PatchManager::IsConfigFile(std::string_view fileName) const {
  return fileName == _configFileName || fileName == _remoteConfigFileName;
}

bool PatchManager::IsPersistentFile(const std::string& fileName) const {
  std::error_code ec;
  return IsPlainFileName(fileName) &&
         std::filesystem::is_regular_file(std::filesystem::path(_persistentDataPath) / fileName, ec);
}

// ---- The patch road

bool PatchManager::InitializePatch(const std::string& configSign, bool onlyLua) {
  ZU_DCHECK_MAIN_THREAD();
  const std::string builtIn = _buildInfo ? _buildInfo->ConfigSign : std::string();
  // Asking for the built-in content is going back to it, never Lua-only.
  if (configSign.empty() || configSign == builtIn) {
    _patchUpdateInfo->UpdateInfo(builtIn, false);
  } else {
    _patchUpdateInfo->UpdateInfo(configSign, onlyLua);
  }
  PersistState();
  return IsNeedUpdatePatch();
}

void PatchManager::LoadPatchManifest(LuaFn onComplete) {
  ZU_DCHECK_MAIN_THREAD();
  if (_patchUpdateInfo->configInfo() == nullptr) {
    s_logger().Debug("Call InitializePath before LoadPatchManifest.");
    LuaFunctionHelper::Call(onComplete, false, 0.0);
    LuaFunctionHelper::Dispose(onComplete);
    return;
  }
  StartRoutine(LoadPatchManifestRoutine(std::move(onComplete)));
}

engine::Routine PatchManager::LoadPatchManifestRoutine(LuaFn onComplete) {
  const AssetBundleFileInfo configInfo = *_patchUpdateInfo->configInfo();
  ManifestPtr manifest = GetManifestIfExists(&configInfo);
  if (!manifest) {
    co_await DownloadSingleFile(configInfo, nullptr);
    manifest = GetManifestIfExists(&configInfo);
  }
  if (!manifest) {
    LuaFunctionHelper::Call(onComplete, false, 0.0);
  } else {
    _patchUpdateInfo->downloadRequest = CreatePatchDownloadRequest(*manifest);
    LuaFunctionHelper::Call(onComplete, true,
                            static_cast<double>(_patchUpdateInfo->downloadRequest->totalBytes()));
  }
  LuaFunctionHelper::Dispose(onComplete);
}

std::shared_ptr<DownloadRequest> PatchManager::CreatePatchDownloadRequest(
    const AssetBundleFileManifest& manifest) {
  auto request = std::make_shared<DownloadRequest>();
  const bool onlyLua = _patchUpdateInfo->onlyUpdateLua();
  for (const auto& [name, info] : manifest.FileInfoDict) {
    if (onlyLua && !IsLuaFile(name)) continue;
    if (IsFileExists(info)) continue;
    request->AddFileInfo(info);
  }
  return request;
}

void PatchManager::UpdatePatch(LuaFn onComplete, LuaFn updateProgress) {
  ZU_DCHECK_MAIN_THREAD();
  std::shared_ptr<DownloadRequest> request = _patchUpdateInfo->downloadRequest;
  if (!request) {
    LuaFunctionHelper::Call(onComplete, false);
    LuaFunctionHelper::Dispose(onComplete);
    LuaFunctionHelper::Dispose(updateProgress);
    return;
  }
  _patchUpdateInfo->SetUpdateSuccess(false);
  request->SetCallback(std::move(onComplete), std::move(updateProgress));
  StartDownload(request);
}

bool PatchManager::IsPatchUpdateSuccess() {
  ZU_DCHECK_MAIN_THREAD();
  if (!IsNeedUpdatePatch() || !_patchUpdateInfo->updateSuccess()) return false;
  const ManifestPtr manifest = GetManifestIfExists(_patchUpdateInfo->configInfo());
  if (manifest && CreatePatchDownloadRequest(*manifest)->fileInfoDict().empty()) return true;
  _patchUpdateInfo->SetUpdateSuccess(false);
  return false;
}

void PatchManager::ApplyPatch() {
  ZU_DCHECK_MAIN_THREAD();
  SetConfigSign(_configFileName, _patchUpdateInfo->configSign());
  SetOnlyUpdateLua(_patchUpdateInfo->onlyUpdateLua());
  engine::Preferences::SetInt(DeleteUnusedFilesPrefsKey, 1);
  _patchUpdateInfo->Reset();
  PersistState();
}

// The store writes its file only at pause and quit; the update records are
// written at once, so that a killed process resumes its update with the files
// it stored instead of seeing a new build again and deleting them.
void PatchManager::PersistState() {
  engine::Preferences::Save();
}

// ---- The remote road

bool PatchManager::InitializeRemote(const std::string& remoteConfigSign, bool force) {
  ZU_DCHECK_MAIN_THREAD();
  const std::string builtIn = _buildInfo ? _buildInfo->RemoteConfigSign : std::string();
  if (remoteConfigSign.empty() || remoteConfigSign == builtIn) {
    _remoteUpdateInfo->UpdateInfo(builtIn, false);
  } else {
    _remoteUpdateInfo->UpdateInfo(remoteConfigSign, force);
  }
  PersistState();
  return IsNeedUpdateRemote();
}

void PatchManager::LoadRemoteManifest(LuaFn onComplete) {
  ZU_DCHECK_MAIN_THREAD();
  // With nothing pending there is no manifest to fetch: (false) at once.
  if (_remoteUpdateInfo->configInfo() == nullptr) {
    LuaFunctionHelper::Call(onComplete, false);
    LuaFunctionHelper::Dispose(onComplete);
    return;
  }
  StartRoutine(LoadRemoteManifestRoutine(std::move(onComplete)));
}

engine::Routine PatchManager::LoadRemoteManifestRoutine(LuaFn onComplete) {
  const AssetBundleFileInfo configInfo = *_remoteUpdateInfo->configInfo();
  ManifestPtr manifest = GetManifestIfExists(&configInfo);
  if (!manifest) {
    co_await DownloadSingleFile(configInfo, nullptr);
    manifest = GetManifestIfExists(&configInfo);
  }
  // A sign whose manifest is not on hand is not applied: the current remote
  // content stays in use.
  if (manifest && !applyRemoteManually) ApplyRemote();
  LuaFunctionHelper::Call(onComplete, manifest != nullptr);
  LuaFunctionHelper::Dispose(onComplete);
}

void PatchManager::UpdateRemote(const Paths& paths, LuaFn onComplete, LuaFn updateProgress) {
  ZU_DCHECK_MAIN_THREAD();
  _remoteUpdateInfo->SetUpdateSuccess(false);
  if (const auto& earlier = _remoteUpdateInfo->downloadRequest; earlier && earlier->downloadCoroutine) {
    StopRoutine(earlier->downloadCoroutine);
  }
  const ManifestPtr manifest = GetManifestIfExists(_remoteUpdateInfo->configInfo());
  if (!manifest) {
    LuaFunctionHelper::Call(onComplete, false);
    LuaFunctionHelper::Dispose(onComplete);
    LuaFunctionHelper::Dispose(updateProgress);
    return;
  }
  std::shared_ptr<DownloadRequest> request = CreateRemoteDownloadRequest(*manifest, paths);
  _remoteUpdateInfo->downloadRequest = request;
  request->SetCallback(std::move(onComplete), std::move(updateProgress));
  StartDownload(request);
}

std::shared_ptr<DownloadRequest> PatchManager::CreateRemoteDownloadRequest(
    const AssetBundleFileManifest& manifest, const Paths& paths) {
  auto request = std::make_shared<DownloadRequest>();
  for (const std::string& path : paths) {
    const std::string name = AssetManager::GetBundleNameByFloderPath(path);
    const AssetBundleFileInfo* info = manifest.FileInfoDict.Find(name);
    if (info == nullptr) {
      s_logger().Info(ZuLogValues{"The file is not exist: ", name});
    } else if (IsFileExists(*info)) {
      s_logger().Info(ZuLogValues{"File do not need download:", name});
    } else {
      request->AddFileInfo(*info);
    }
  }
  return request;
}

bool PatchManager::IsRemoteUpdateSuccess() {
  ZU_DCHECK_MAIN_THREAD();
  return IsNeedUpdateRemote() && _remoteUpdateInfo->updateSuccess();
}

void PatchManager::ApplyRemote() {
  ZU_DCHECK_MAIN_THREAD();
  SetConfigSign(_remoteConfigFileName, _remoteUpdateInfo->configSign());
  SetForceUpdateRemote(_remoteUpdateInfo->forceUpdateRemote());
  _remoteUpdateInfo->Reset();
  engine::Preferences::SetInt(DeleteUnusedFilesPrefsKey, 1);
  PersistState();
}

const AssetBundleFileManifest& PatchManager::ServingRemoteManifest(const std::string& bundleName) const {
  return IsOriginFile(bundleName) ? *_originRemoteManifest : *_remoteManifest;
}

bool PatchManager::IsRemoteFileDownloaded(const std::string& path) const {
  ZU_DCHECK_MAIN_THREAD();
  const std::string name = AssetManager::GetBundleNameByFloderPath(path);
  const AssetBundleFileInfo* info = ServingRemoteManifest(name).FileInfoDict.Find(name);
  return info != nullptr && IsFileExists(*info);
}

double PatchManager::GetRemoteFileDownloadBytes(const Paths& paths) const {
  ZU_DCHECK_MAIN_THREAD();
  double bytes = 0;
  for (const std::string& path : paths) {
    const std::string name = AssetManager::GetBundleNameByFloderPath(path);
    const AssetBundleFileInfo* info = ServingRemoteManifest(name).FileInfoDict.Find(name);
    if (info != nullptr && !IsFileExists(*info)) bytes += static_cast<double>(info->Size);
  }
  return bytes;
}

std::uint64_t PatchManager::DownloadRemoteFile(const Paths& paths, LuaFn onComplete, LuaFn updateProgress) {
  ZU_DCHECK_MAIN_THREAD();
  auto request = std::make_shared<DownloadRequest>();
  request->SetCallback(std::move(onComplete), std::move(updateProgress));
  for (const std::string& path : paths) {
    const std::string name = AssetManager::GetBundleNameByFloderPath(path);
    const AssetBundleFileInfo* info = ServingRemoteManifest(name).FileInfoDict.Find(name);
    if (info == nullptr) {
      s_logger().Error(ZuLogValues{"The file is not exist: ", name});
    } else if (IsFileExists(*info)) {
      s_logger().Info(ZuLogValues{"File do not need download:", name});
    } else {
      request->AddFileInfo(*info);
    }
  }
  const std::uint64_t total = request->totalBytes();
  StartDownload(request);
  return total;
}

// ---- Transfers

void PatchManager::StartDownload(std::shared_ptr<DownloadRequest> request) {
  ZU_DCHECK_MAIN_THREAD();
  _requestList.push_back(request);
  if (request->fileInfoDict().empty()) {
    OnComplete(request, true);
    return;
  }
  engine::RoutineHandle handle = StartRoutine(DownloadInCoroutine(request));
  // A request that already failed in the first step has nothing left to run.
  if (IsListed(request)) request->downloadCoroutine = handle;
}

bool PatchManager::IsListed(const std::shared_ptr<DownloadRequest>& request) const {
  return std::find(_requestList.begin(), _requestList.end(), request) != _requestList.end();
}

engine::Routine PatchManager::DownloadInCoroutine(std::shared_ptr<DownloadRequest> request) {
  // A copy: a file added while the request runs is not scheduled.
  const AssetBundleFileInfoDict files = request->fileInfoDict();
  for (const auto& [name, info] : files) {
    while (_loadingFileCount > MaxLoadingFileCount) co_await engine::NextFrame{};
    StartRoutine(DownloadSingleFile(info, request));
    // Completed (a failure) while starting: the completion stopped nothing yet.
    if (!IsListed(request)) co_return;
  }
  while (request->loadingFileCount > 0) co_await engine::NextFrame{};
  OnComplete(request, true);
}

engine::Routine PatchManager::DownloadSingleFile(AssetBundleFileInfo info,
                                                 std::shared_ptr<DownloadRequest> request) {
  const std::string url = _rootURL + info.SignedFileName;
  s_logger().Info(ZuLogValues{"Start load file:", url});
  double lastChange = engine::Time::time();
  float lastProgress = 0;
  std::uint64_t lastBytes = 0;
  std::shared_ptr<engine::WebRequest> transfer;
  if (auto it = _downloadingRequestDict.find(url); it != _downloadingRequestDict.end()) {
    transfer = it->second;
  } else {
    transfer = std::make_shared<engine::WebRequest>(engine::WebRequest::Get(url));
    transfer->Send();
    _downloadingRequestDict[url] = transfer;
    ++_loadingFileCount;
  }
  if (request) request->IncreaseLoadingFileCount();
  bool timedOut = false;
  while (!transfer->isDone()) {
    // Received bytes count as progress too: a reply without a length reads 0
    // until its end while its bytes arrive.
    const float progress = transfer->downloadProgress();
    const std::uint64_t bytes = transfer->downloadedBytes();
    if (progress != lastProgress || bytes != lastBytes) {
      lastChange = engine::Time::time();
      lastProgress = progress;
      lastBytes = bytes;
    } else if (engine::Time::time() - lastChange > progressTimeout) {
      timedOut = true;
      break;
    }
    if (request) request->UpdateProgress(info, bytes);
    co_await engine::NextFrame{};
  }
  std::string error = timedOut ? "Timeout" : transfer->error();
  if (error.empty()) error = SaveFile(info, transfer->data());
  if (error.empty()) {
    if (request) request->UpdateProgress(info, info.Size);
    s_logger().Info(ZuLogValues{"Download file success:", info.FileName});
  } else {
    OnComplete(request, false);
    s_logger().Info("Download file[" + info.FileName + "] failed. Error: " + error);
  }
  // Only this transfer: a later one of the same URL stays registered.
  if (auto it = _downloadingRequestDict.find(url);
      it != _downloadingRequestDict.end() && it->second == transfer) {
    _downloadingRequestDict.erase(it);
    --_loadingFileCount;
  }
  if (request) request->DecreaseLoadingFileCount();
}

std::string PatchManager::SaveFile(const AssetBundleFileInfo& info, const std::string& bytes) {
  ZU_DCHECK_MAIN_THREAD();
  // A manifest file's info carries its sign only; a bundle's entry its size and hash.
  if (!IsConfigFile(info.FileName) && bytes.size() != info.Size) {
    return "Size mismatch: " + std::to_string(bytes.size()) + " bytes, expected " + std::to_string(info.Size);
  }
  const std::string md5 = Md5::HexDigest(std::string_view(bytes));
  if (md5.substr(8, 16) != info.Sign) return "MD5 mismatch: " + md5;
  if (!IsPlainFileName(info.SignedFileName)) return "Unsafe file name: " + info.SignedFileName;
  const std::string path = _persistentDataPath + "/" + info.SignedFileName;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!ZuFileUtils::WriteAllBytes(path, std::span<const std::uint8_t>(data, bytes.size()))) {
    return "The file cannot be written: " + path;
  }
  return "";
}

void PatchManager::OnComplete(const std::shared_ptr<DownloadRequest>& request, bool success) {
  ZU_DCHECK_MAIN_THREAD();
  if (!request) return;
  auto it = std::find(_requestList.begin(), _requestList.end(), request);
  // Completed already (a later failure of a failed request): nothing to report.
  if (it == _requestList.end()) return;
  _requestList.erase(it);
  if (_patchUpdateInfo->downloadRequest == request) {
    if (success) {
      _patchUpdateInfo->SetUpdateSuccess(true);
      if (!applyPatchManually) ApplyPatch();
    }
    _patchUpdateInfo->downloadRequest.reset();
  } else if (_remoteUpdateInfo->downloadRequest == request) {
    if (success) _remoteUpdateInfo->SetUpdateSuccess(true);
    _remoteUpdateInfo->downloadRequest.reset();
  }
  if (success) PersistState();
  request->OnComplete(success);
  if (!success && request->downloadCoroutine) StopRoutine(request->downloadCoroutine);
}

}  // namespace ZuFramework
