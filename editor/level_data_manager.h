// The store of the level list and the level being edited, loaded lazily.
//
//   LevelDataManager* levels = LevelDataManager::Instance();
//   levels->levelList().lvList.push_back("Level 1");   // read or made (and written) on first use
//   levels->LoadLevelData(1);                           // read, or made and written at once
//   levels->SetCurLevelName("Forest");                  // the list and its Lua copy are written
//
// Errors of JsonFileUtils (a parse error, a missing sub-folder) reach the
// caller; a failed LoadLevelData keeps the former level. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "editor/level_data.h"
#include "editor/level_list.h"

namespace ZuFramework::Editor {

class LevelDataManager {
 public:
  static LevelDataManager* Instance();
  static void ResetForTests();

  std::shared_ptr<LevelData> curLevelData;  // null until a level is loaded
  std::string prefix = "Levels/Level_";

  // The level list: on first use read from "LevelList.json", or made empty
  // and written at once when there is none.
  LevelList& levelList();
  // Reads the level list again, with the same fallback.
  void LoadLevelList();
  // Makes levelIdx (from 1) the current level: read from its file, or made
  // with maxRow 9 and maxCol 7 and written (with its Lua copy) at once.
  void LoadLevelData(int levelIdx);

  // The current level's name in the list; std::out_of_range for a level the
  // list does not hold.
  std::string GetCurLevelName();
  // Renames the current level and writes the list with its Lua copy.
  void SetCurLevelName(const std::string& name);

 private:
  LevelDataManager() = default;
  std::size_t CurrentListIndex();

  int levelIdx = 0;  // the current level, from 1; 0 before the first load
  std::optional<LevelList> _levelList;

  static std::unique_ptr<LevelDataManager> instance_;
};

}  // namespace ZuFramework::Editor
