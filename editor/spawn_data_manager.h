// The store of the two spawn tables, loaded lazily; a table without a file is
// made empty and written only by the next save.
//
//   SpawnDataManager* spawns = SpawnDataManager::Instance();
//   spawns->spawnActive().AddSpawnData(201, 1);
//   spawns->SaveData();   // the active table, then the passive one
#pragma once

#include <memory>
#include <optional>

#include "editor/spawn_data.h"

namespace ZuFramework::Editor {

class SpawnDataManager {
 public:
  static SpawnDataManager* Instance();
  static void ResetForTests();

  SpawnActive& spawnActive();
  SpawnPassive& spawnPassive();
  void SaveData();

 private:
  SpawnDataManager() = default;

  std::optional<SpawnActive> _spawnActive;
  std::optional<SpawnPassive> _spawnPassive;

  static std::unique_ptr<SpawnDataManager> instance_;
};

}  // namespace ZuFramework::Editor
