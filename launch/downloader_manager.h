// DownloaderManager: the launch-table component that queues the scripts' file
// and texture downloads and runs at most six at once, each as a routine on
// this component.
//
//   auto download = std::make_shared<FileDownloader>(url, "");
//   DownloaderManager::Instance()->Download(download);   // what FileDownloader::Download does
//
// A game restart empties the queue and the list of running downloads; those
// already running go on to their end and still call their scripts back.
// Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "core/zu_component.h"

namespace ZuFramework {

class FileDownloader;

class DownloaderManager : public ZuComponent {
 public:
  // The most downloads running at once.
  static constexpr int MaxDownloadingCount = 6;

  // The component the engine woke last; null before and once it is destroyed.
  static DownloaderManager* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;
  void Restart() override;

  // Queues the download and starts waiting ones while fewer than six run.
  void Download(std::shared_ptr<FileDownloader> downloader);
  // A running download has completed: it leaves the list and the next waiting
  // one starts. Downloads the manager does not list are ignored.
  void OnDownloadComplete(const FileDownloader* downloader);

  const std::deque<std::shared_ptr<FileDownloader>>& waitingQueue() const { return _waitingQueue; }
  const std::vector<std::shared_ptr<FileDownloader>>& downloadingList() const { return _downloadingList; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  void DownloadNext();

  std::deque<std::shared_ptr<FileDownloader>> _waitingQueue;
  std::vector<std::shared_ptr<FileDownloader>> _downloadingList;
  static inline DownloaderManager* s_instance = nullptr;
};

}  // namespace ZuFramework
