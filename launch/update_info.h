// UpdateInfo and its two kinds, PatchUpdateInfo and RemoteUpdateInfo: the
// pending content update of one kind (its config sign, whether every file of
// it was downloaded, the kind's flag), kept in the engine's preferences
// store under "PatchUpdateInfo." and "RemoteUpdateInfo." keys across starts.
//
//   PatchUpdateInfo pending("files.txt");     // loads the pending sign
//   pending.UpdateInfo("0123456789abcdef", /*onlyUpdateLua=*/true);
//   const AssetBundleFileInfo* manifestFile = pending.configInfo();   // "files-0123456789abcdef.txt"
//
// Values are read from the store once and then held; a write goes to the
// store only when the value changes. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "launch/asset_bundle_file_info.h"

namespace ZuFramework {

class DownloadRequest;

class UpdateInfo {
 public:
  virtual ~UpdateInfo() = default;

  // Sets the kind's keys and loads the pending sign.
  virtual void Initialize() = 0;
  // Drops the pending update: sign "", not downloaded, the kind's flag false.
  virtual void Reset();

  // The pending sign, "" when none is pending.
  const std::string& configSign();
  void SetConfigSign(const std::string& sign);
  bool updateSuccess();
  void SetUpdateSuccess(bool value);
  // The pending update's manifest file (its name signed with configSign);
  // null when nothing is pending and none is held.
  const AssetBundleFileInfo* configInfo();

  const std::string& fileName() const { return _fileName; }

  // The download prepared or running for the pending update; not persisted.
  std::shared_ptr<DownloadRequest> downloadRequest;

 protected:
  explicit UpdateInfo(std::string fileName) : _fileName(std::move(fileName)) {}

  // A 0/1 flag behind a cache (-1: not read yet).
  static bool ReadFlag(int& cache, const std::string& key);
  static void WriteFlag(int& cache, const std::string& key, bool value);
  void LoadConfigSign();

  std::string _configSignPrefsKey;
  std::string _updateSuccessPrefsKey;
  std::string _fileName;
  std::string _configSign;
  int _updateSuccess = -1;
  std::optional<AssetBundleFileInfo> _configInfo;
};

class PatchUpdateInfo : public ZuFramework::UpdateInfo {
 public:
  explicit PatchUpdateInfo(std::string fileName);

  void Initialize() override;
  void Reset() override;

  // Makes (sign, Lua-only) the pending patch; a different one is not downloaded yet.
  void UpdateInfo(const std::string& sign, bool onlyUpdateLua);

  bool onlyUpdateLua() { return ReadFlag(_onlyUpdateLua, _onlyUpdateLuaPrefsKey); }
  void SetOnlyUpdateLua(bool value) { WriteFlag(_onlyUpdateLua, _onlyUpdateLuaPrefsKey, value); }

 private:
  std::string _onlyUpdateLuaPrefsKey;
  int _onlyUpdateLua = -1;
};

class RemoteUpdateInfo : public ZuFramework::UpdateInfo {
 public:
  explicit RemoteUpdateInfo(std::string fileName);

  void Initialize() override;
  void Reset() override;

  // Makes (sign, force) the pending remote update.
  void UpdateInfo(const std::string& sign, bool forceUpdateRemote);

  bool forceUpdateRemote() { return ReadFlag(_forceUpdateRemote, _forceUpdateRemotePrefsKey); }
  void SetForceUpdateRemote(bool value) { WriteFlag(_forceUpdateRemote, _forceUpdateRemotePrefsKey, value); }

 private:
  std::string _forceUpdateRemotePrefsKey;
  int _forceUpdateRemote = -1;
};

}  // namespace ZuFramework
