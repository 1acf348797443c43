#include "launch/config_file_loader.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/game_settings.h"
#include "core/zu_file_utils.h"
#include "core/zu_logger.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/web_request.h"
#include "engine/web_url.h"
#include "launch/zu_const.h"
#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

IZuLogger& ConfigFileLoader::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ConfigFileLoader");
  return *logger;
}

namespace {

std::string WithoutExtension(const std::string& key) {
  const auto dot = key.rfind('.');
  return dot == std::string::npos ? key : key.substr(0, dot);
}

std::span<const std::uint8_t> AsBytes(const std::string& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// A JSON object whose members are all strings, in document order; none
// otherwise, with the reason.
std::optional<nlohmann::ordered_json> ParseManifest(const std::string& text, std::string& error) {
  nlohmann::ordered_json parsed;
  try {
    parsed = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
  if (!parsed.is_object()) {
    error = "the manifest is not a JSON object";
    return std::nullopt;
  }
  for (const auto& [key, value] : parsed.items()) {
    if (!value.is_string()) {
      error = "the manifest member " + key + " is not a string";
      return std::nullopt;
    }
  }
  return parsed;
}

}  // namespace

void ConfigFileLoader::Awake() {
  s_instance = this;
  const std::string folder = ZuConst::ConfigFolder;
  _persistentDataPath = (engine::Application::persistentDataPath() / folder).string();
  _persistentDataURL = ZuFileUtils::GetPersistentDataURL() + "/" + folder;
  _streamingAssetsURL = ZuFileUtils::GetStreamingAssetsURL() + "/" + folder;
  ZuFileUtils::CreateDirectoryIfNotExists(_persistentDataPath);
}

void ConfigFileLoader::OnDestroy() {
  Dispose();
  if (s_instance == this) s_instance = nullptr;
}

void ConfigFileLoader::Restart() {
  Dispose();
}

engine::RoutineHandle ConfigFileLoader::Initialize() {
  ZU_DCHECK_MAIN_THREAD();
  return StartRoutine(InitializeRoutine());
}

engine::Routine ConfigFileLoader::InitializeRoutine() {
  engine::WebRequest request =
      engine::WebRequest::Get(LocalUrl(_streamingAssetsURL, ZuConst::ConfigManifestName));
  request.Send();
  co_await request;
  if (!request.error().empty()) {
    // The boot goes on without built-in copies, but say why there are none.
    s_logger().Warn(ZuLogValues{"The built-in configuration list cannot be read:", request.error()});
    co_return;
  }
  std::string error;
  auto parsed = ParseManifest(request.text(), error);
  if (!parsed) {
    s_logger().Error(ZuLogValues{"The built-in configuration list does not parse:", error});
    co_return;
  }
  for (const auto& [key, value] : parsed->items()) _originConfigDict[key] = value.get<std::string>();
}

void ConfigFileLoader::InitializeParams(std::string rootURL, std::string manifestFileName,
                                        std::vector<std::string> requiredConfigList, int requestTimeout) {
  ZU_DCHECK_MAIN_THREAD();
  _rootURL = std::move(rootURL);
  _manifestFileName = std::move(manifestFileName);
  _requiredConfigList = std::move(requiredConfigList);
  _requestTimeout = requestTimeout;
}

void ConfigFileLoader::LoadManifest(LuaFunction onComplete) {
  ZU_DCHECK_MAIN_THREAD();
  _configDict.clear();
  StartRoutine(LoadManifestRoutine(std::move(onComplete)));
}

engine::Routine ConfigFileLoader::LoadManifestRoutine(LuaFunction onComplete) {
  std::optional<std::string> url = GetFileURL(ZuConst::ConfigKey, _manifestFileName);
  if (!url) {
    // A manifest name that would leave the folder: the built-in copy serves.
    s_logger().Error(ZuLogValues{"Refused manifest file name:", _manifestFileName});
    url = GetLocalFileURL(ZuConst::ConfigKey, GetOriginConfig(ZuConst::ConfigKey));
    if (!url) {
      LuaFunctionHelper::Call(onComplete, false, std::string());
      co_return;
    }
  }
  const bool fromServer = IsRemoteUrl(*url);
  engine::WebRequest request = StartLoad(*url, _manifestFileName);
  co_await request;
  if (!request.error().empty()) {
    s_logger().Error(request.error());
    LuaFunctionHelper::Call(onComplete, false, std::string());
    co_return;
  }
  std::string error;
  auto parsed = ParseManifest(request.text(), error);
  if (!parsed) {
    // Not saved: the next load fetches it again.
    s_logger().Error(error);
    LuaFunctionHelper::Call(onComplete, true, std::string());
    co_return;
  }
  if (fromServer) {
    ZuFileUtils::WriteAllBytes(_persistentDataPath + "/" + _manifestFileName, AsBytes(request.data()));
  }
  for (const auto& [key, value] : parsed->items()) _configDict[key] = value.get<std::string>();
  LuaFunctionHelper::Call(onComplete, true, parsed->dump());
}

void ConfigFileLoader::LoadConfigs(std::vector<std::string> requiredConfigList, bool isLoadLocal,
                                   LuaFunction onComplete, LuaFunction onLoadSingleConfigSuccess,
                                   bool deleteUnusedFiles) {
  ZU_DCHECK_MAIN_THREAD();
  Dispose();
  _onComplete = std::move(onComplete);
  _onLoadSingleConfigSuccess = std::move(onLoadSingleConfigSuccess);
  // The batch routine is started on this component and ends with it.
  if (isLoadLocal) {
    _loadCoroutine = StartRoutine(LocalBatch(std::move(requiredConfigList), _onLoadSingleConfigSuccess));
  } else {
    _loadCoroutine = StartRoutine(
        RemoteBatch(std::move(requiredConfigList), deleteUnusedFiles, _onLoadSingleConfigSuccess));
  }
}

engine::Routine ConfigFileLoader::RemoteBatch(std::vector<std::string> names, bool deleteUnusedFiles,
                                              LuaFunction onFile) {
  std::vector<std::string> keptFiles{_manifestFileName};
  _loadingFileCount = 0;
  for (const std::string& name : names) {
    const std::string key = name + ".bytes";
    auto found = _configDict.find(key);
    if (found == _configDict.end()) {
      s_logger().Error(ZuLogValues{"Config not found: ", key});
      continue;
    }
    const std::string fileName = found->second;
    keptFiles.push_back(fileName);
    while (_loadingFileCount >= _maxLoadingFileCount) co_await engine::NextFrame{};
    StartRoutine(DownloadFile(key, fileName, onFile));
  }
  while (_loadingFileCount > 0) co_await engine::NextFrame{};
  if (deleteUnusedFiles) DeleteUnusedFiles(names, keptFiles);
  OnComplete(keptFiles.size() == names.size() + 1);
}

engine::Routine ConfigFileLoader::LocalBatch(std::vector<std::string> names, LuaFunction onFile) {
  _loadingFileCount = 0;
  for (const std::string& name : names) {
    const std::string key = name + ".bytes";
    std::string fileName = GetOriginConfig(key);
    if (fileName.empty()) s_logger().Warn(ZuLogValues{"Config not found: ", key});
    while (_loadingFileCount >= _maxLoadingFileCount) co_await engine::NextFrame{};
    AddLoading(1);
    StartRoutine(DownloadLocalFile(key, fileName, onFile, true));
  }
  while (_loadingFileCount > 0) co_await engine::NextFrame{};
  OnComplete(true);
}

void ConfigFileLoader::LoadLocalConfig(std::string configKey, LuaFunction onComplete) {
  ZU_DCHECK_MAIN_THREAD();
  const std::string key = configKey + ".bytes";
  const std::string fileName = GetOriginConfig(key);
  if (fileName.empty()) {
    LuaFunctionHelper::Call(onComplete, configKey);
    return;
  }
  StartRoutine(DownloadLocalFile(key, fileName, std::move(onComplete), false));
}

void ConfigFileLoader::UpdateConfig(std::string fileKey, std::string fileName, LuaFunction onComplete) {
  ZU_DCHECK_MAIN_THREAD();
  StartRoutine(DownloadFile(std::move(fileKey), std::move(fileName), std::move(onComplete)));
}

engine::Routine ConfigFileLoader::DownloadFile(std::string key, std::string fileName, LuaFunction callback) {
  const std::string name = WithoutExtension(key);
  AddLoading(1);
  bool fallBack = true;
  if (std::optional<std::string> url = GetFileURL(key, fileName)) {
    engine::WebRequest request = StartLoad(*url, fileName);
    co_await request;
    if (!request.error().empty()) {
      s_logger().Warn("Download remote config[" + fileName + "] filed. Error: " + request.error());
    } else if (request.data().empty()) {
      s_logger().Error(ZuLogValues{"The remote config is empty: ", fileName});
    } else {
      const bool fromRemote = IsRemoteUrl(*url);
      // Saved whole under the plain name, so the next load finds it locally.
      if (fromRemote)
        ZuFileUtils::WriteAllBytes(_persistentDataPath + "/" + fileName, AsBytes(request.data()));
      LuaFunctionHelper::Call(callback, name, request.data(), fromRemote);
      fallBack = false;
    }
  } else {
    s_logger().Error(ZuLogValues{"Refused config file name:", fileName});
  }
  if (fallBack) co_await DownloadLocalFile(key, GetOriginConfig(key), callback, false);
  AddLoading(-1);
}

engine::Routine ConfigFileLoader::DownloadLocalFile(std::string key, std::string fileName,
                                                    LuaFunction callback, bool counted) {
  const std::string name = WithoutExtension(key);
  std::optional<std::string> url = GetLocalFileURL(key, fileName);
  if (!url) {
    LuaFunctionHelper::Call(callback, name);
  } else {
    engine::WebRequest request = StartLoad(*url, fileName);
    co_await request;
    if (!request.error().empty()) {
      s_logger().Warn("Download local config[" + fileName + "] filed. Error: " + request.error());
      LuaFunctionHelper::Call(callback, name, std::string(), false);
    } else if (request.data().empty()) {
      s_logger().Error(ZuLogValues{"The local config is empty: ", fileName});
      LuaFunctionHelper::Call(callback, name, std::string(), false);
    } else {
      LuaFunctionHelper::Call(callback, name, request.data(), false);
    }
  }
  if (counted) AddLoading(-1);
}

void ConfigFileLoader::Send(std::string url, LuaFunction onComplete, int timeout) {
  ZU_DCHECK_MAIN_THREAD();
  StartRoutine(SendRoutine(std::move(url), std::move(onComplete), timeout));
}

engine::Routine ConfigFileLoader::SendRoutine(std::string url, LuaFunction onComplete, int timeout) {
  engine::WebRequest request = engine::WebRequest::Get(url);
  request.SetTimeout(timeout);
  request.Send();
  co_await request;
  if (!request.error().empty()) {
    s_logger().Warn("Send [" + url + "] . Error: " + request.error());
    LuaFunctionHelper::Call(onComplete, false, request.error());
  } else if (request.data().empty()) {
    s_logger().Error(ZuLogValues{"The downloadHandler data is empty: ", url});
    LuaFunctionHelper::Call(onComplete, false, std::string());
  } else {
    LuaFunctionHelper::Call(onComplete, true, request.data());
  }
}

std::string ConfigFileLoader::GetOriginConfig(const std::string& key) const {
  auto found = _originConfigDict.find(key);
  return found == _originConfigDict.end() ? std::string() : found->second;
}

bool ConfigFileLoader::IsFileExists(const std::string& key, const std::string& fileName) const {
  std::error_code ec;
  if (IsPlainFileName(fileName) && std::filesystem::is_regular_file(_persistentDataPath + "/" + fileName, ec))
    return true;
  return !GetOriginConfig(key).empty();
}

std::optional<std::string> ConfigFileLoader::GetFileURL(const std::string& key,
                                                        const std::string& fileName) const {
  if (!IsPlainFileName(fileName)) return std::nullopt;
  if (auto local = GetLocalFileURL(key, fileName)) return local;
  return _rootURL + "/" + FormUrlEncode(fileName);
}

std::optional<std::string> ConfigFileLoader::GetLocalFileURL(const std::string& key,
                                                             const std::string& fileName) const {
  if (key.empty() || !IsPlainFileName(fileName)) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::is_regular_file(_persistentDataPath + "/" + fileName, ec))
    return LocalUrl(_persistentDataURL, fileName);
  const std::string origin = GetOriginConfig(key);
  if (!origin.empty() && origin == fileName) return LocalUrl(_streamingAssetsURL, fileName);
  return std::nullopt;
}

bool ConfigFileLoader::IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string ConfigFileLoader::FormUrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '!' || c == '*' || c == '(' || c == ')') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string ConfigFileLoader::LocalUrl(const std::string& folderUrl, const std::string& fileName) {
  if (!folderUrl.starts_with("file://")) return folderUrl + "/" + fileName;
  return folderUrl + "/" + engine::PercentEncodePath(fileName);
}

bool ConfigFileLoader::IsRemoteUrl(std::string_view url) const {
  // Without a root (InitializeParams not called) nothing comes from the server.
  return !_rootURL.empty() && url.starts_with(_rootURL);
}

engine::WebRequest ConfigFileLoader::StartLoad(const std::string& url, const std::string& fileName) const {
  LoadLog(url, fileName);
  engine::WebRequest request = engine::WebRequest::Get(url);
  request.SetTimeout(_requestTimeout);
  request.Send();
  return request;
}

void ConfigFileLoader::LoadLog(const std::string& url, const std::string& fileName) const {
  if (GameSettings::IsRelease()) return;
  if (url.starts_with(_streamingAssetsURL)) {
    s_logger().Info(ZuLogValues{"Load config from streamingAssetsPath:", fileName});
  } else if (url.starts_with(_persistentDataURL)) {
    s_logger().Info(ZuLogValues{"Load config from persistentDataPath:", fileName});
  } else {
    s_logger().Info(ZuLogValues{"Download config:", url});
  }
}

void ConfigFileLoader::DeleteUnusedFiles(const std::vector<std::string>& names,
                                         const std::vector<std::string>& keptFiles) {
  std::error_code ec;
  std::vector<std::string> doomed;
  for (const auto& entry : std::filesystem::directory_iterator(_persistentDataPath, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string fileName = entry.path().filename().string();
    const auto first = fileName.find('_');
    if (first == std::string::npos || fileName.find('_', first + 1) != std::string::npos) continue;
    const std::string prefix = fileName.substr(0, first);
    if (std::find(names.begin(), names.end(), prefix) == names.end()) continue;
    if (std::find(keptFiles.begin(), keptFiles.end(), fileName) != keptFiles.end()) continue;
    doomed.push_back(fileName);
  }
  for (const std::string& fileName : doomed) {
    engine::Console::Log("DeleteUnusedFiles: " + fileName);
    try {
      ZuFileUtils::DeleteFileIfExists(_persistentDataPath + "/" + fileName);
    } catch (const std::exception& e) {
      s_logger().Error("DeleteUnusedFiles failed", e);
    }
  }
}

void ConfigFileLoader::OnComplete(bool success) {
  LuaFunction onComplete = _onComplete;  // kept alive through the call
  LuaFunctionHelper::Call(onComplete, success);
  Dispose();
}

void ConfigFileLoader::Dispose() {
  LuaFunctionHelper::Dispose(_onComplete);
  LuaFunctionHelper::Dispose(_onLoadSingleConfigSuccess);
  _onComplete.reset();
  _onLoadSingleConfigSuccess.reset();
  if (_loadCoroutine) {
    // Stopping the running batch from inside itself ends it at its next wait.
    StopRoutine(_loadCoroutine);
    _loadCoroutine = {};
  }
}

void ConfigFileLoader::AddLoading(int delta) {
  _loadingFileCount += delta;
  peakLoadingFileCount_ = std::max(peakLoadingFileCount_, _loadingFileCount);
}

}  // namespace ZuFramework
