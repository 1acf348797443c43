#include "launch/file_downloader.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/utility.h"
#include "core/zu_argument_error.h"
#include "core/zu_file_utils.h"
#include "engine/application.h"
#include "engine/web_url.h"
#include "engine/write_whole_file.h"
#include "launch/downloader_manager.h"
#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace fs = std::filesystem;

IZuLogger& FileDownloader::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("FileDownloader");
  return *logger;
}

namespace {

// The time-out in the whole seconds a request takes: a fraction of a second
// counts as a whole one, 0 or less is none.
int RequestTimeoutSeconds(float seconds) {
  if (!(seconds > 0)) return 0;
  const double whole = std::ceil(static_cast<double>(seconds));
  return whole >= 2147483647.0 ? 2147483647 : static_cast<int>(whole);
}

}  // namespace

FileDownloader::FileDownloader(std::string url, std::string savePath)
    : _savePath(), _timeout(s_defaultTimeout), _url(std::move(url)) {
  if (savePath.empty()) return;
  // The scripts name the copy inside the persistent data folder; a name that
  // climbs out of it (or is the folder itself) would write elsewhere.
  const fs::path file = Utility::ResolvePersistentPath(savePath);
  const fs::path root = fs::absolute(engine::Application::persistentDataPath()).lexically_normal();
  const std::string relative = file.lexically_relative(root).generic_string();
  if (relative.empty() || relative == ".")
    throw ZuArgumentError("the save path names the persistent data folder itself", "savePath");
  _savePath = file.string();
  const std::string folderUrl = ZuFileUtils::GetPersistentDataURL();
  _localURL =
      folderUrl + "/" + (folderUrl.starts_with("file://") ? engine::PercentEncodePath(relative) : relative);
}

void FileDownloader::Download(LuaFunction onComplete, LuaFunction onProgress) {
  ZU_DCHECK_MAIN_THREAD();
  DownloaderManager* manager = DownloaderManager::Instance();
  if (manager == nullptr) throw std::logic_error("FileDownloader.Download: there is no DownloaderManager");
  _onComplete = std::move(onComplete);
  _onProgress = std::move(onProgress);
  manager->Download(shared_from_this());
}

engine::Routine FileDownloader::DownloadInCoroutine(int retryTime) {
  ZU_DCHECK_MAIN_THREAD();
  return Run(shared_from_this(), retryTime);
}

void FileDownloader::Destroy() {
  _bytes.reset();
}

bool FileDownloader::HasSavedCopy() const {
  std::error_code ec;
  return !_savePath.empty() && fs::is_regular_file(_savePath, ec);
}

std::string FileDownloader::GetURL() const {
  return HasSavedCopy() ? _localURL : _url;
}

std::string FileDownloader::SavedFileName() const {
  return fs::path(_savePath).filename().string();
}

engine::WebRequest FileDownloader::GetWebRequest() const {
  return engine::WebRequest::Get(GetURL());
}

void FileDownloader::SaveData(const engine::WebRequest& request) {
  _bytes = request.data();
  if (_savePath.empty() || HasSavedCopy()) return;
  try {
    ZuFileUtils::CreateParentDirectoriesIfNotExists(_savePath);
    // Through a temporary file renamed into place: a crash or a full disk
    // never leaves a cut copy that later downloads would read.
    engine::WriteWholeFile(_savePath, *_bytes);
  } catch (const std::exception& e) {
    // The download itself succeeded; only the copy is missing, and the next
    // download fetches the file again.
    s_logger().Warn(ZuLogValues{"The downloaded file cannot be saved:", _savePath, e.what()});
  }
}

// The task holds the download alive until it has completed; a retry starts
// again from the log line with a new request.
engine::Routine FileDownloader::Run(std::shared_ptr<FileDownloader> self, int retryTime) {
  for (;;) {
    if (self->HasSavedCopy()) {
      s_logger().Info(ZuLogValues{"Local file from local: ", self->SavedFileName()});
    } else {
      s_logger().Info(ZuLogValues{"Download file: ", self->_url});
    }
    engine::WebRequest request = self->GetWebRequest();
    request.SetTimeout(RequestTimeoutSeconds(self->_timeout));
    request.Send();
    while (!request.isDone()) {
      LuaFunctionHelper::Call(self->_onProgress, request.downloadProgress());
      co_await engine::NextFrame{};
    }
    if (request.error().empty()) {
      self->SaveData(request);
      self->OnComplete(true);
      co_return;
    }
    s_logger().Warn(
        ZuLogValues{"Download file failed. URL: [", request.url(), "], Error: ", request.error()});
    if (retryTime <= 0) {
      self->OnComplete(false);
      co_return;
    }
    --retryTime;
  }
}

void FileDownloader::OnComplete(bool success) {
  // The place among the running downloads frees first, so the next waiting
  // one starts before the script hears of this one.
  if (DownloaderManager* manager = DownloaderManager::Instance()) manager->OnDownloadComplete(this);
  // Taken out first: a script that hands the download over again from its
  // callback gives it new callbacks, which must survive this release.
  LuaFunction onComplete = std::exchange(_onComplete, nullptr);
  LuaFunction onProgress = std::exchange(_onProgress, nullptr);
  LuaFunctionHelper::Call(onComplete, success);
  LuaFunctionHelper::Dispose(onComplete);
  LuaFunctionHelper::Dispose(onProgress);
}

}  // namespace ZuFramework
