// ConfigFileLoader: delivers the game's configuration files to the scripts
// from a saved copy (persistent "Config" folder), the built-in copy (content
// "Config" folder) or the content server, with fall-back to the built-in copy.
//
//   loader->InitializeParams("https://cdn/Config", "ConfigManifest_1a2b.json", {}, 10);
//   loader->LoadManifest(onManifest);                        // (ok, manifestJson)
//   loader->LoadConfigs({"Items", "Shop"}, false, onDone, onFile);   // onFile(name, bytes, fromRemote)
//
// The launch runs Initialize (the built-in list) before the scripts start.
// File names from the server's manifest or from the scripts are plain file
// names: one that would leave the "Config" folder is refused and the built-in
// copy serves instead. Main thread only; every load is a routine on this
// component.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zu_component.h"
#include "engine/routine.h"
#include "engine/web_request.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class ConfigFileLoader : public ZuComponent {
 public:
  using LuaFunction = lua::LuaFunctionPtr;

  // Not used by the client; kept with the class's other names.
  static constexpr const char* ConfigManifest = "ConfigManifest.json";

  // Set when the engine wakes the component; null before and once it is destroyed.
  static ConfigFileLoader* Instance() { return s_instance; }

  ConfigFileLoader() = default;

  void Awake() override;
  void OnDestroy() override;
  // Ends the running batch (its callbacks are released); the lists, the
  // parameters and the saved files stay.
  void Restart() override;

  // Reads the built-in list; the returned routine ends when it has (also
  // when it could not be read: then no built-in copies are known).
  engine::RoutineHandle Initialize();
  void InitializeParams(std::string rootURL, std::string manifestFileName,
                        std::vector<std::string> requiredConfigList, int requestTimeout = 10);
  void SetMaxLoadingFileCount(int count) { _maxLoadingFileCount = count; }
  // onComplete(ok, manifestJson): the manifest written back as JSON, "" when
  // it did not parse or could not be fetched.
  void LoadManifest(LuaFunction onComplete);
  // Ends the previous batch, then loads every name: onLoadSingleConfigSuccess
  // once per file, onComplete(allKnown) once at the end.
  void LoadConfigs(std::vector<std::string> requiredConfigList, bool isLoadLocal, LuaFunction onComplete,
                   LuaFunction onLoadSingleConfigSuccess, bool deleteUnusedFiles = true);
  void LoadLocalConfig(std::string configKey, LuaFunction onComplete);
  // One remote file as a batch loads it (key with ".bytes", name from the manifest).
  void UpdateConfig(std::string fileKey, std::string fileName, LuaFunction onComplete);
  // A plain GET; timeout in seconds. onComplete(true, bytes) or (false, error).
  void Send(std::string url, LuaFunction onComplete, int timeout = 3000);

  // ---- Inspection (the scripts do not see these)
  const std::map<std::string, std::string>& originConfigDict() const { return _originConfigDict; }
  const std::map<std::string, std::string>& configDict() const { return _configDict; }
  int loadingFileCount() const { return _loadingFileCount; }
  int maxLoadingFileCount() const { return _maxLoadingFileCount; }
  const std::string& persistentDataPath() const { return _persistentDataPath; }
  const std::string& rootURL() const { return _rootURL; }
  // The most file loads of batches in flight at once since the last reset.
  int peakLoadingFileCount() const { return peakLoadingFileCount_; }
  void ResetPeakLoadingFileCount() { peakLoadingFileCount_ = 0; }

  // The built-in file name of a key, "" when the built-in list has none.
  std::string GetOriginConfig(const std::string& key) const;
  // The persistent copy exists, or the built-in list names one.
  bool IsFileExists(const std::string& key, const std::string& fileName) const;
  // Where a file is read from: saved copy, built-in copy, else the server.
  // None when the name is not a plain file name.
  std::optional<std::string> GetFileURL(const std::string& key, const std::string& fileName) const;
  // Saved or built-in copy only; none when there is neither.
  std::optional<std::string> GetLocalFileURL(const std::string& key, const std::string& fileName) const;

  // A file name that stays inside its folder: not empty, not "." or "..",
  // without "/", "\" or NUL.
  static bool IsPlainFileName(std::string_view name);
  // Standard form-URL encoding (a blank becomes "+").
  static std::string FormUrlEncode(std::string_view text);

  // Forgets Instance; for tests.
  static void ResetForTests() { s_instance = nullptr; }

  // The class logger: tag "ConfigFileLoader", framework prefix tag.
  static IZuLogger& s_logger();

 private:
  engine::Routine InitializeRoutine();
  engine::Routine LoadManifestRoutine(LuaFunction onComplete);
  engine::Routine RemoteBatch(std::vector<std::string> names, bool deleteUnusedFiles, LuaFunction onComplete);
  engine::Routine LocalBatch(std::vector<std::string> names, LuaFunction onComplete);
  engine::Routine DownloadFile(std::string key, std::string fileName, LuaFunction callback);
  // counted: a batch's local load, which counts in _loadingFileCount until
  // its per-file call has been made.
  engine::Routine DownloadLocalFile(std::string key, std::string fileName, LuaFunction callback,
                                    bool counted);
  engine::Routine SendRoutine(std::string url, LuaFunction onComplete, int timeout);

  // The file's URL in a local folder's URL form (a "file://" URL escapes
  // what would end or change its path; a bare path is used as it stands).
  static std::string LocalUrl(const std::string& folderUrl, const std::string& fileName);
  bool IsRemoteUrl(std::string_view url) const;
  // Logs where the file comes from (not in release builds) and sends a GET
  // with the load time-out.
  engine::WebRequest StartLoad(const std::string& url, const std::string& fileName) const;
  void LoadLog(const std::string& url, const std::string& fileName) const;
  void DeleteUnusedFiles(const std::vector<std::string>& names, const std::vector<std::string>& keptFiles);
  void OnComplete(bool success);
  void Dispose();
  void AddLoading(int delta);

  std::string _persistentDataPath;
  std::string _persistentDataURL;
  std::string _streamingAssetsURL;
  LuaFunction _onLoadSingleConfigSuccess;
  LuaFunction _onComplete;
  std::string _rootURL;
  std::string _manifestFileName;
  std::vector<std::string> _requiredConfigList;
  int _maxLoadingFileCount = 6;
  int _loadingFileCount = 0;
  int _requestTimeout = 10;
  engine::RoutineHandle _loadCoroutine;
  std::map<std::string, std::string> _originConfigDict;
  std::map<std::string, std::string> _configDict;
  int peakLoadingFileCount_ = 0;

  static inline ConfigFileLoader* s_instance = nullptr;
};

}  // namespace ZuFramework
