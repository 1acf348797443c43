// PatchManager: decides which copy of each content file the client uses (the
// built-in one or the one downloaded into the persistent bundle folder),
// keeps the state of content updates across starts in the engine's
// preferences store ("Patch." keys), and removes downloaded files that no
// longer serve.
//
//   PatchManager* patch = PatchManager::Instance();
//   patch->SetRootURL("https://cdn.example.com/");
//   engine::RoutineHandle init = patch->Initialize();   // build record, signs, the four manifests, clean-up
//   std::string url = patch->GetFileLocalURL("game_ui");  // once init is done
//   patch->InitializePatch(sign, false);               // then LoadPatchManifest, UpdatePatch
//
// Main thread only. The launch adds it second in its table and runs
// Initialize again after each game restart; at first start the scripts do.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zu_component.h"
#include "engine/download_cache.h"
#include "engine/routine.h"
#include "engine/web_request.h"
#include "launch/asset_bundle_build_info.h"
#include "launch/asset_bundle_file_manifest.h"
#include "launch/download_request.h"
#include "launch/update_info.h"
#include "lua/lua_ref.h"
#include "script/asset_bundle_setting.h"

namespace ZuFramework {

class PatchManager : public ZuComponent {
 public:
  static constexpr const char* FileNameSplit = "-";
  static constexpr int MaxLoadingFileCount = 6;
  static constexpr const char* BuildTimestampPrefsKey = "Patch.BuildTimestamp";
  static constexpr const char* DeleteUnusedFilesPrefsKey = "Patch.DeleteUnusedFiles";
  static constexpr const char* ConfigSignPrefsKey = "Patch.ConfigSign";
  static constexpr const char* OnlyUpdateLuaPrefsKey = "Patch.OnlyUpdateLua";
  static constexpr const char* RemoteConfigSignPrefsKey = "Patch.RemoteConfigSign";
  static constexpr const char* ForceUpdateRemotePrefsKey = "Patch.ForceUpdateRemote";

  using ManifestPtr = std::shared_ptr<const AssetBundleFileManifest>;

  // The component the engine woke last; null before and once it is destroyed.
  static PatchManager* Instance() { return s_instance; }
  // The class logger: tag "PatchManager", framework prefix tag.
  static IZuLogger& s_logger();

  PatchManager();

  void Awake() override;
  void OnDestroy() override;
  // Stops every routine of the component (a running initialisation) and
  // forgets the download bookkeeping; the root, the flags, the build record
  // and the current signs stay.
  void Restart() override;

  // Runs the initialisation on this component; the handle ends with it.
  engine::RoutineHandle Initialize();
  // Initialisations started so far.
  int initializeCount() const { return initializeCount_; }

  // The applied patch is Lua-only ("Patch.OnlyUpdateLua").
  bool onlyUpdateLua() const;
  void SetOnlyUpdateLua(bool value);
  // The applied remote update replaces the local remote bundles' built-in
  // copies ("Patch.ForceUpdateRemote").
  bool forceUpdateRemote() const;
  void SetForceUpdateRemote(bool value);

  // "{root}/{assetBundleFolder}/{platform folder}/", stored, or only returned.
  void SetRootURL(const std::string& rootURL);
  std::string GetFullRootURL(std::string rootURL) const;
  // The build record's time stamp; "" before one was read.
  std::string GetBuildTimestamp() const;

  // For the asset manager: where a file loads from, its cache version, and
  // the script bundles of the current patch manifest.
  std::string GetFileLocalURL(const std::string& fileName) const;
  engine::Hash128 GetFileHash128(const std::string& fileName) const;
  std::vector<std::string> GetAllLuaFileNames() const;

  bool IsFileExistsInManifest(const std::string& fileName) const;
  // The given asset paths, in order, whose bundle the serving manifest lists
  // (in the editor: whose folder under gameAssetsPath exists).
  std::vector<std::string> GetExistsPathIn(const std::vector<std::string>& paths) const;
  // The manifest that serves the name (built-in or current, patch or remote).
  const AssetBundleFileManifest& GetFileManifest(const std::string& fileName) const;
  bool IsOriginFile(const std::string& fileName) const;
  // The built-in copy of that exact file (same name, same sign) may be used.
  bool IsFileExistsInStreamingPath(const AssetBundleFileInfo& info) const;
  // Stored under its signed name in the bundle folder, or usable built-in.
  bool IsFileExists(const AssetBundleFileInfo& info) const;
  // The manifest a manifest file stands for, when the client has it; a
  // stored one is read afresh, and one that does not read counts as missing.
  ManifestPtr GetManifestIfExists(const AssetBundleFileInfo* configInfo) const;

  std::string GetConfigLocalURL(const std::string& configFileName, bool isBuiltIn) const;
  std::string GetConfigSign(const std::string& configFileName, const std::string& builtInSign);
  std::string GetConfigSignPrefsKey(const std::string& configFileName) const;
  void SetConfigSign(const std::string& configFileName, const std::string& sign);

  // Whether the pending update of each kind differs from the current content.
  bool IsNeedUpdatePatch();
  bool IsNeedUpdateRemote();

  // Steps of the initialisation.
  void CheckBuildTimestamp();
  std::vector<std::string> GetPackedRemoteBundleList(const AssetBundleFileManifest& manifest) const;
  void DeleteUnusedFiles();
  bool IsUnusedFile(const std::string& signedFileName) const;

  // Name tests; an empty (unset) prefix matches no name.
  bool IsRemoteFile(std::string_view fileName) const;
  bool IsLuaFile(std::string_view fileName) const;
  bool IsVariantsFile(std::string_view fileName) const;
  bool IsConfigFile(std::string_view fileName) const;

  using LuaFn = lua::LuaFunctionPtr;
  using Paths = std::vector<std::string>;

  // ---- The patch road: the whole patch content brought to a pending sign.
  // Makes (sign, Lua-only) the pending patch; an empty or built-in sign asks
  // for the built-in content. Returns IsNeedUpdatePatch.
  bool InitializePatch(const std::string& configSign, bool onlyLua);
  // Fetches the pending manifest when missing and prepares the download of
  // the missing files: onComplete(true, bytes), or (false, 0).
  void LoadPatchManifest(LuaFn onComplete);
  // Downloads the prepared files: onComplete(success) once; (false) at once
  // when nothing was prepared.
  void UpdatePatch(LuaFn onComplete, LuaFn updateProgress);
  bool IsPatchUpdateSuccess();
  // The pending patch becomes current (used from the next initialisation).
  void ApplyPatch();

  // ---- The remote road: remote bundles, fetched on demand.
  bool InitializeRemote(const std::string& remoteConfigSign, bool force);
  // Fetches the pending remote manifest when missing; applies it unless
  // applyRemoteManually. onComplete(true) when it is on hand, else (false).
  void LoadRemoteManifest(LuaFn onComplete);
  void UpdateRemote(const Paths& paths, LuaFn onComplete, LuaFn updateProgress);
  bool IsRemoteUpdateSuccess();
  void ApplyRemote();
  // Against the serving remote manifest, with nothing pending.
  bool IsRemoteFileDownloaded(const std::string& path) const;
  double GetRemoteFileDownloadBytes(const Paths& paths) const;
  std::uint64_t DownloadRemoteFile(const Paths& paths, LuaFn onComplete, LuaFn updateProgress);

  // What each road fetches: the entries of the manifest that are not on the
  // device (the patch: only Lua bundles when the pending patch is Lua-only).
  std::shared_ptr<DownloadRequest> CreatePatchDownloadRequest(const AssetBundleFileManifest& manifest);
  std::shared_ptr<DownloadRequest> CreateRemoteDownloadRequest(const AssetBundleFileManifest& manifest,
                                                               const Paths& paths);

  // ---- Transfers
  // Lists the request and schedules its files (at most MaxLoadingFileCount + 1
  // transfers at once across requests); one without files completes here.
  void StartDownload(std::shared_ptr<DownloadRequest> request);
  // Checks the bytes against the file's entry (size and MD5; a manifest file
  // against its sign) and stores them under the signed name through a
  // temporary name. Returns the error text, "" when stored.
  std::string SaveFile(const AssetBundleFileInfo& info, const std::string& bytes);
  // The completion step: the update records, then the scripts' onComplete.
  void OnComplete(const std::shared_ptr<DownloadRequest>& request, bool success);

  // Read by the update roads and the transfers.
  float progressTimeout = 15;
  bool applyPatchManually = false;
  bool applyRemoteManually = false;

  // ---- Inspection (the scripts do not see these)
  const std::optional<AssetBundleBuildInfo>& buildInfo() const { return _buildInfo; }
  const AssetBundleFileManifest& manifest() const { return *_manifest; }
  const AssetBundleFileManifest& remoteManifest() const { return *_remoteManifest; }
  const AssetBundleFileManifest& originManifest() const { return *_originManifest; }
  const AssetBundleFileManifest& originRemoteManifest() const { return *_originRemoteManifest; }
  const std::string& configSign() const { return _configSign; }
  const std::string& remoteConfigSign() const { return _remoteConfigSign; }
  PatchUpdateInfo& patchUpdateInfo() { return *_patchUpdateInfo; }
  RemoteUpdateInfo& remoteUpdateInfo() { return *_remoteUpdateInfo; }
  const std::vector<std::string>& packedRemoteBundleList() const { return _packedRemoteBundleList; }
  const std::string& persistentDataPath() const { return _persistentDataPath; }
  const std::string& persistentDataURL() const { return _persistentDataURL; }
  const std::string& streamingAssetsURL() const { return _streamingAssetsURL; }
  const std::string& rootURL() const { return _rootURL; }
  int loadingFileCount() const { return _loadingFileCount; }
  const std::vector<std::shared_ptr<DownloadRequest>>& requestList() const { return _requestList; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  engine::Routine InitializeRoutine();
  engine::Routine LoadBuildInfo();
  // Reads one of the four manifests; a stored current manifest that does
  // not read counts as missing and the built-in one serves.
  engine::Routine LoadManifest(std::shared_ptr<AssetBundleFileManifest> manifest, std::string configFileName,
                               bool isBuiltIn);
  void DropStoredManifest(const std::string& configFileName, const std::string& storedName);
  // A file of that plain name directly in the bundle folder.
  bool IsPersistentFile(const std::string& fileName) const;
  std::size_t DeleteUnusedCaches(std::string& list);
  void ClearRequests();
  engine::Routine DownloadInCoroutine(std::shared_ptr<DownloadRequest> request);
  engine::Routine DownloadSingleFile(AssetBundleFileInfo info, std::shared_ptr<DownloadRequest> request);
  engine::Routine LoadPatchManifestRoutine(LuaFn onComplete);
  engine::Routine LoadRemoteManifestRoutine(LuaFn onComplete);
  bool IsListed(const std::shared_ptr<DownloadRequest>& request) const;
  void PersistState();
  // The manifest that serves a remote bundle name for the files on demand.
  const AssetBundleFileManifest& ServingRemoteManifest(const std::string& bundleName) const;

  std::shared_ptr<AssetBundleSetting> _bundleSetting;
  std::string _configFileName;
  std::string _remoteConfigFileName;
  std::string _persistentDataPath;
  std::string _persistentDataURL;
  std::string _streamingAssetsURL;
  std::string _rootURL;
  std::optional<AssetBundleBuildInfo> _buildInfo;
  std::shared_ptr<AssetBundleFileManifest> _originManifest;
  std::shared_ptr<AssetBundleFileManifest> _originRemoteManifest;
  std::shared_ptr<AssetBundleFileManifest> _manifest;
  std::shared_ptr<AssetBundleFileManifest> _remoteManifest;
  std::string _configSign;
  std::string _remoteConfigSign;
  std::unique_ptr<PatchUpdateInfo> _patchUpdateInfo;
  std::unique_ptr<RemoteUpdateInfo> _remoteUpdateInfo;
  std::vector<std::string> _localRemoteBundleList;
  std::vector<std::string> _packedRemoteBundleList;
  std::vector<std::shared_ptr<DownloadRequest>> _requestList;
  std::map<std::string, std::shared_ptr<engine::WebRequest>> _downloadingRequestDict;
  int _loadingFileCount = 0;
  // Caches of the two flags; -1: not read from the store yet.
  mutable int _onlyUpdateLua = -1;
  mutable int _forceUpdateRemote = -1;
  int initializeCount_ = 0;

  static inline PatchManager* s_instance = nullptr;
};

}  // namespace ZuFramework
