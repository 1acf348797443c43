#include "launch/downloader_manager.h"

namespace ZuFramework {

void DownloaderManager::Awake() {
  s_instance = this;
}

void DownloaderManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void DownloaderManager::Restart() {
  waiting_.clear();
  running_.clear();
}

}  // namespace ZuFramework
