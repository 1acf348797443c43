#include "launch/update_info.h"

#include "engine/preferences.h"

namespace ZuFramework {

namespace {
// The size a manifest file's info carries; nothing reads it.
constexpr std::uint64_t kConfigInfoSize = 1024;
}  // namespace

void UpdateInfo::Reset() {
  SetConfigSign("");
  SetUpdateSuccess(false);
  downloadRequest.reset();
  _configInfo.reset();
}

const std::string& UpdateInfo::configSign() {
  if (_configSign.empty()) LoadConfigSign();
  return _configSign;
}

void UpdateInfo::SetConfigSign(const std::string& sign) {
  if (sign == configSign()) return;
  _configSign = sign;
  engine::Preferences::SetString(_configSignPrefsKey, _configSign);
}

bool UpdateInfo::updateSuccess() {
  return ReadFlag(_updateSuccess, _updateSuccessPrefsKey);
}

void UpdateInfo::SetUpdateSuccess(bool value) {
  WriteFlag(_updateSuccess, _updateSuccessPrefsKey, value);
}

const AssetBundleFileInfo* UpdateInfo::configInfo() {
  const std::string& sign = configSign();
  if (sign.empty()) return _configInfo ? &*_configInfo : nullptr;
  if (!_configInfo || _configInfo->Sign != sign) _configInfo.emplace(_fileName, sign, kConfigInfoSize);
  return &*_configInfo;
}

bool UpdateInfo::ReadFlag(int& cache, const std::string& key) {
  if (cache < 0) cache = engine::Preferences::GetInt(key, 0);
  return cache > 0;
}

void UpdateInfo::WriteFlag(int& cache, const std::string& key, bool value) {
  if (ReadFlag(cache, key) == value) return;
  cache = value ? 1 : 0;
  engine::Preferences::SetInt(key, cache);
}

void UpdateInfo::LoadConfigSign() {
  _configSign = engine::Preferences::GetString(_configSignPrefsKey, "");
}

PatchUpdateInfo::PatchUpdateInfo(std::string fileName) : ZuFramework::UpdateInfo(std::move(fileName)) {
  PatchUpdateInfo::Initialize();
}

void PatchUpdateInfo::Initialize() {
  _configSignPrefsKey = "PatchUpdateInfo.ConfigSign";
  _updateSuccessPrefsKey = "PatchUpdateInfo.UpdateSuccess";
  _onlyUpdateLuaPrefsKey = "PatchUpdateInfo.OnlyUpdateLua";
  LoadConfigSign();
}

void PatchUpdateInfo::Reset() {
  ZuFramework::UpdateInfo::Reset();
  SetOnlyUpdateLua(false);
}

void PatchUpdateInfo::UpdateInfo(const std::string& sign, bool onlyUpdateLua) {
  if (sign == configSign() && onlyUpdateLua == this->onlyUpdateLua()) return;
  SetConfigSign(sign);
  SetOnlyUpdateLua(onlyUpdateLua);
  SetUpdateSuccess(false);
}

RemoteUpdateInfo::RemoteUpdateInfo(std::string fileName) : ZuFramework::UpdateInfo(std::move(fileName)) {
  RemoteUpdateInfo::Initialize();
}

void RemoteUpdateInfo::Initialize() {
  _configSignPrefsKey = "RemoteUpdateInfo.ConfigSign";
  _updateSuccessPrefsKey = "RemoteUpdateInfo.UpdateSuccess";
  _forceUpdateRemotePrefsKey = "RemoteUpdateInfo.ForceUpdateRemote";
  LoadConfigSign();
}

void RemoteUpdateInfo::Reset() {
  ZuFramework::UpdateInfo::Reset();
  SetForceUpdateRemote(false);
}

void RemoteUpdateInfo::UpdateInfo(const std::string& sign, bool forceUpdateRemote) {
  if (sign == configSign() && forceUpdateRemote == this->forceUpdateRemote()) return;
  SetConfigSign(sign);
  SetForceUpdateRemote(forceUpdateRemote);
  SetUpdateSuccess(false);
}

}  // namespace ZuFramework
