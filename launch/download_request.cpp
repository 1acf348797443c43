/*
 * Keeps file sizes and loaded byte counts in two maps keyed by file name, and turns a changed
 * count into a progress call to the scripts. AddFileInfo fills both maps together, and progress
 * for a name it has not added is dropped. The total is cached between calls, while the loaded sum
 * is taken afresh for each report.
 */
#include "launch/download_request.h"

#include <algorithm>

#include "script/lua_function_helper.h"

namespace ZuFramework {

void DownloadRequest::AddFileInfo(const AssetBundleFileInfo& info) {
  _fileInfoDict.Set(info.FileName, info);
  _loadedBytesDict[info.FileName] = 0;
  // Zero marks the cached total as out of date, so totalBytes sums the sizes again.
  _totalBytes = 0;
}

void DownloadRequest::SetCallback(lua::LuaFunctionPtr onComplete, lua::LuaFunctionPtr updateProgress) {
  _onComplete = std::move(onComplete);
  _updateProgress = std::move(updateProgress);
}

std::uint64_t DownloadRequest::totalBytes() {
  if (_totalBytes != 0 || _fileInfoDict.empty()) return _totalBytes;
  for (const auto& [name, info] : _fileInfoDict) _totalBytes += info.Size;
  return _totalBytes;
}

std::uint64_t DownloadRequest::LoadedBytes(const std::string& fileName) const {
  auto it = _loadedBytesDict.find(fileName);
  return it == _loadedBytesDict.end() ? 0 : it->second;
}

void DownloadRequest::UpdateProgress(const AssetBundleFileInfo& info, std::uint64_t loadedBytes) {
  const AssetBundleFileInfo* file = _fileInfoDict.Find(info.FileName);
  if (file == nullptr) return;
  const std::uint64_t loaded = std::min(loadedBytes, file->Size);
  std::uint64_t& recorded = _loadedBytesDict[info.FileName];
  if (loaded == recorded) return;
  recorded = loaded;
  std::uint64_t sum = 0;
  for (const auto& [name, count] : _loadedBytesDict) sum += count;
  const std::uint64_t total = totalBytes();
  // With files of 100 and 300 bytes, loaded to 100 and 50, this gives 150 / 400 = 0.375.
  progress = total == 0 ? 1.0f : static_cast<float>(sum) / static_cast<float>(total);
  LuaFunctionHelper::Call(_updateProgress, progress, static_cast<double>(sum), static_cast<double>(total));
}

void DownloadRequest::OnComplete(bool success) {
  LuaFunctionHelper::Call(_onComplete, success);
  Dispose();
}

void DownloadRequest::Dispose() {
  if (_onComplete) LuaFunctionHelper::Dispose(_onComplete);
  if (_updateProgress) LuaFunctionHelper::Dispose(_updateProgress);
  _onComplete = nullptr;
  _updateProgress = nullptr;
}

}  // namespace ZuFramework
