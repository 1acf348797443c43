// DownloaderManager: file and texture downloads for the scripts, a component
// of the launch table. For now it has what the launch relies on: Instance,
// set when the engine wakes it, and the restart that empties its queue of
// waiting downloads and its list of running ones.
//
//   DownloaderManager::Instance()->Restart();
#pragma once

#include <string>
#include <vector>

#include "core/zu_component.h"

namespace ZuFramework {

class DownloaderManager : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static DownloaderManager* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;
  void Restart() override;
  std::size_t waitingCount() const { return waiting_.size(); }
  std::size_t runningCount() const { return running_.size(); }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  std::vector<std::string> waiting_;
  std::vector<std::string> running_;
  static inline DownloaderManager* s_instance = nullptr;
};

}  // namespace ZuFramework
