// AssetPackageHelper: the scripts' way to the asset package. It runs update
// checks, download-size queries and downloads as routines on this component
// and reports each outcome to a Lua callback (true and the operation, or
// false alone); it keeps the version-file backup flag in the preferences.
//
//   helper->CheckUpdate(url, md5, onDone);                       // onDone(true, check) / onDone(false)
//   helper->GetDownloadSizeWithManifest(onSize, "lua");          // onSize(true, sizeOperation)
//   helper->DownloadAsync(sizeOperation, onDone, onProgress);    // onProgress(downloaded, total, bandwidth)
//   co_await AssetPackageHelper::RestoreBackupVersionFile();     // the launch, before version initialisation
//
// Callbacks are called through LuaFunctionHelper (errors are logged, not
// raised) and released after their last call. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assetpkg/asset_package.h"
#include "engine/component.h"
#include "lua/lua_ref.h"
#include "tasks/task.h"

namespace lua {
class LuaState;
}

namespace ZuFramework {

class AssetPackageHelper : public engine::Component {
 public:
  // The preference (int, 1 while an update is in progress) that makes the
  // next start throw the downloaded content away.
  static constexpr const char* BackupVersionFileFlag = "BackupVersionFileFlag";

  // Set when the engine wakes the component; cleared when it is destroyed.
  static AssetPackageHelper* Instance() { return s_instance; }

  void Awake() override { s_instance = this; }
  void OnDestroy() override;

  // Calls luaCallback(opr) one second (game time) after the operation has
  // ended, whatever its outcome. A null operation is std::invalid_argument.
  void WaitOpr(std::shared_ptr<assetpkg::Operation> opr, lua::LuaFunctionPtr luaCallback);
  static bool IsOprSuccess(const assetpkg::Operation* opr);
  // Whether the current versions hold the asset (extra load names allowed).
  static bool Contains(const std::string& path);

  void CheckUpdate(std::string url, std::string hash, lua::LuaFunctionPtr luaCallback);
  // recursion is accepted and not used: a folder always holds its subfolders.
  void GetDownloadSizeWithDirectory(lua::LuaFunctionPtr luaCallback, std::string dir, bool recursion);
  void GetDownloadSizeWithManifest(lua::LuaFunctionPtr luaCallback, std::string manifestName);
  void GetDownloadSizeWithManifests(lua::LuaFunctionPtr luaCallback, std::vector<std::string> manifestNames);
  // Downloads the changed files of an ended size query. A null query is
  // std::invalid_argument.
  void DownloadAsync(std::shared_ptr<assetpkg::DownloadSizeOperation> downloadSize,
                     lua::LuaFunctionPtr luaCallback, lua::LuaFunctionPtr luaUpdateCallback);

  // Sets / deletes the backup flag and saves the preferences at once.
  static void BackupVersionFile();
  static void DeleteBackupVersionFile();
  // With the flag set: clears every downloaded file, then deletes the flag
  // (also when the clearing failed). Without it: one console line.
  static tasks::Task<void> RestoreBackupVersionFile();

 private:
  static inline AssetPackageHelper* s_instance = nullptr;
};

}  // namespace ZuFramework
