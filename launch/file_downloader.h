// FileDownloader: one download of a file by URL for the scripts, optionally
// kept as a saved copy under the persistent data folder that later downloads
// of the same save path read instead of the network.
//
//   auto download = std::make_shared<FileDownloader>("https://cdn/a.bin", "Cache/a.bin");
//   download->retryTimes = 2;
//   download->Download(onComplete, onProgress);   // onProgress(fraction) each frame, onComplete(ok) once
//   if (auto bytes = download->GetBytes()) Use(*bytes);
//
// Downloads are held through std::shared_ptr (the scripts' New makes them so)
// and run on the DownloaderManager, at most six at once. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/zu_logger.h"
#include "engine/routine.h"
#include "engine/web_request.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class FileDownloader : public std::enable_shared_from_this<FileDownloader> {
 public:
  using LuaFunction = lua::LuaFunctionPtr;

  // savePath is taken inside the persistent data folder; empty for no saved
  // copy. One that leaves the folder once normalised (or names the folder
  // itself) is a ZuArgumentError.
  FileDownloader(std::string url, std::string savePath);
  virtual ~FileDownloader() = default;
  FileDownloader(const FileDownloader&) = delete;
  FileDownloader& operator=(const FileDownloader&) = delete;

  // Keeps both callbacks (either may be none) and hands the download to
  // DownloaderManager::Instance(); a std::logic_error without a manager.
  void Download(LuaFunction onComplete, LuaFunction onProgress);
  // The download task with retryTime retries left, to be started on a
  // component (the manager starts it with retryTimes).
  engine::Routine DownloadInCoroutine(int retryTime);

  // The body of the last successful file download; none before one.
  const std::optional<std::string>& GetBytes() const { return _bytes; }
  // Drops the downloaded content.
  virtual void Destroy();
  void SetTimeout(float seconds) { _timeout = seconds; }
  // For downloads created afterwards.
  static void SetDefaultTimeout(float seconds) { s_defaultTimeout = seconds; }
  static float defaultTimeout() { return s_defaultTimeout; }

  // The saved copy's file URL when the file is there, else the remote URL.
  std::string GetURL() const;
  // A GET of GetURL with the body kept in memory.
  virtual engine::WebRequest GetWebRequest() const;
  // Keeps the finished request's content and writes the saved copy when there
  // is none yet; an existing copy is never overwritten.
  virtual void SaveData(const engine::WebRequest& request);

  const std::string& url() const { return _url; }
  const std::string& savePath() const { return _savePath; }
  const std::string& localURL() const { return _localURL; }
  float timeout() const { return _timeout; }
  // A save path is set and a file is there.
  bool HasSavedCopy() const;

  // How many times a failed request is tried again.
  int retryTimes = 0;
  // retryTimes when the download last started.
  int maxRetryTimes = 0;
  // Milliseconds since 1970-01-01 UTC when the download last started.
  long long connSid = 0;

  // The class logger: tag "FileDownloader", framework prefix tag.
  static IZuLogger& s_logger();
  // Back to the default time-out of 15 s; for tests.
  static void ResetForTests() { s_defaultTimeout = 15; }

 protected:
  // The name under which the saved copy is kept, for log lines.
  std::string SavedFileName() const;

  std::optional<std::string> _bytes;
  std::string _savePath;

 private:
  static engine::Routine Run(std::shared_ptr<FileDownloader> self, int retryTime);
  void OnComplete(bool success);

  float _timeout;
  std::string _url;
  std::string _localURL;
  LuaFunction _onComplete;
  LuaFunction _onProgress;

  static inline float s_defaultTimeout = 15;
};

}  // namespace ZuFramework
