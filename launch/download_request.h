// DownloadRequest: a set of content files the patch manager fetches together,
// with the scripts' completion and progress callbacks and the bytes loaded so
// far per file.
//
//   auto request = std::make_shared<DownloadRequest>();
//   request->AddFileInfo(*manifest.FileInfoDict.Find("ui"));
//   request->SetCallback(onComplete, updateProgress);   // Lua functions, either may be null
//   PatchManager::Instance()->StartDownload(request);
//
// The request owns its two callbacks and releases them in Dispose, which
// OnComplete runs after the scripts' onComplete. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/routine.h"
#include "launch/asset_bundle_file_manifest.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class DownloadRequest {
 public:
  DownloadRequest() = default;
  virtual ~DownloadRequest() = default;
  DownloadRequest(const DownloadRequest&) = delete;
  DownloadRequest& operator=(const DownloadRequest&) = delete;

  // Puts the file under its name (replacing one of that name) with 0 bytes
  // loaded; the total is worked out again on next use.
  void AddFileInfo(const AssetBundleFileInfo& info);
  // Replaces both callbacks; the ones held before are dropped.
  void SetCallback(lua::LuaFunctionPtr onComplete, lua::LuaFunctionPtr updateProgress);

  // The sum of the files' sizes, worked out once (0 for no file).
  std::uint64_t totalBytes();
  void IncreaseLoadingFileCount() { ++loadingFileCount; }
  void DecreaseLoadingFileCount() { --loadingFileCount; }

  // Records the file's loaded bytes (capped at its size) and, when that
  // changed the count, reports (progress, loaded sum, total) to the scripts.
  void UpdateProgress(const AssetBundleFileInfo& info, std::uint64_t loadedBytes);
  // The scripts' onComplete(success), then Dispose.
  virtual void OnComplete(bool success);
  // Releases both callbacks; later calls do nothing.
  void Dispose();

  const AssetBundleFileInfoDict& fileInfoDict() const { return _fileInfoDict; }
  std::uint64_t LoadedBytes(const std::string& fileName) const;
  bool hasCallbacks() const { return _onComplete != nullptr || _updateProgress != nullptr; }

  float progress = 0;
  int loadingFileCount = 0;
  // The scheduling routine once the request was started; kept after it ends.
  engine::RoutineHandle downloadCoroutine;

  lua::LuaFunctionPtr _onComplete;
  lua::LuaFunctionPtr _updateProgress;

 private:
  AssetBundleFileInfoDict _fileInfoDict;
  std::unordered_map<std::string, std::uint64_t> _loadedBytesDict;
  std::uint64_t _totalBytes = 0;
};

}  // namespace ZuFramework
