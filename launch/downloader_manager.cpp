/*
 * Moves downloads, first in first out, from a waiting queue to a running list and starts a routine
 * for each one moved. Both a new download and a completed one lead to DownloadNext, which fills
 * the free places.
 */
#include "launch/downloader_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/utility.h"
#include "launch/file_downloader.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

void DownloaderManager::Awake() {
  s_instance = this;
}

void DownloaderManager::OnDestroy() {
  _waitingQueue.clear();
  _downloadingList.clear();
  // A component woken later has already taken this place and must keep it.
  if (s_instance == this) s_instance = nullptr;
}

void DownloaderManager::Restart() {
  ZU_DCHECK_MAIN_THREAD();
  _waitingQueue.clear();
  _downloadingList.clear();
}

void DownloaderManager::Download(std::shared_ptr<FileDownloader> downloader) {
  ZU_DCHECK_MAIN_THREAD();
  if (!downloader) return;
  _waitingQueue.push_back(std::move(downloader));
  DownloadNext();
}

void DownloaderManager::OnDownloadComplete(const FileDownloader* downloader) {
  ZU_DCHECK_MAIN_THREAD();
  auto found = std::find_if(_downloadingList.begin(), _downloadingList.end(),
                            [downloader](const auto& running) { return running.get() == downloader; });
  // Downloads started before a restart still complete but are no longer listed, so they free no
  // place.
  if (found == _downloadingList.end()) return;
  _downloadingList.erase(found);
  DownloadNext();
}

// A download that completes within its first step comes back here through
// OnDownloadComplete; the loop reads the queue and the list afresh each time.
void DownloaderManager::DownloadNext() {
  while (!_waitingQueue.empty() && _downloadingList.size() < static_cast<std::size_t>(MaxDownloadingCount)) {
    std::shared_ptr<FileDownloader> next = std::move(_waitingQueue.front());
    _waitingQueue.pop_front();
    next->maxRetryTimes = next->retryTimes;
    next->connSid = std::llround(Utility::GetNowTimestamp());
    // Listed before it starts: a download that completes at once must be found in the list to free
    // its place.
    _downloadingList.push_back(next);
    StartRoutine(next->DownloadInCoroutine(next->retryTimes));
  }
}

}  // namespace ZuFramework
