/*
 * Holds the one shared store of the level list and the current level, and fills it from files on
 * demand. The list loads at first use through levelList(), the level only when LoadLevelData is
 * called. Where no file is found, a new object is made and its Init writes it. The name methods
 * join the two through levelIdx, so they need a loaded level.
 */
#include "editor/level_data_manager.h"

#include <stdexcept>

#include "editor/json_file_utils.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework::Editor {

std::unique_ptr<LevelDataManager> LevelDataManager::instance_;

LevelDataManager* LevelDataManager::Instance() {
  ZU_DCHECK_MAIN_THREAD();
  if (!instance_) instance_.reset(new LevelDataManager());
  return instance_.get();
}

// Pointers and references taken from the old instance dangle after this; the next Instance()
// starts with nothing loaded.
void LevelDataManager::ResetForTests() {
  instance_.reset();
}

LevelList& LevelDataManager::levelList() {
  if (!_levelList) LoadLevelList();
  return *_levelList;
}

void LevelDataManager::LoadLevelList() {
  if (auto read = JsonFileUtils::Instance()->ReadData<LevelList>(EditorFiles::kLevelList)) {
    _levelList = std::move(*read);
    return;
  }
  _levelList.emplace();
  _levelList->Init(std::string(EditorFiles::kLevelList));
}

void LevelDataManager::LoadLevelData(int index) {
  const std::string name = prefix + std::to_string(index) + ".json";
  // Read before any member changes, so an exception leaves the former number and level paired.
  std::optional<LevelData> read = JsonFileUtils::Instance()->ReadData<LevelData>(name);
  levelIdx = index;
  if (read) {
    curLevelData = std::make_shared<LevelData>(std::move(*read));
    return;
  }
  // A new object rather than a reused one: Init appends to the item list and needs it empty.
  // Holders of the former level keep that one.
  curLevelData = std::make_shared<LevelData>();
  curLevelData->Init(index, name);
}

std::size_t LevelDataManager::CurrentListIndex() {
  const auto& names = levelList().lvList;
  // Level 3 is entry 2. Before the first load levelIdx is 0, which is refused here too.
  if (levelIdx < 1 || static_cast<std::size_t>(levelIdx) > names.size()) {
    throw std::out_of_range("level " + std::to_string(levelIdx) + " is not in the level list, which holds " +
                            std::to_string(names.size()) + " names");
  }
  return static_cast<std::size_t>(levelIdx - 1);
}

std::string LevelDataManager::GetCurLevelName() {
  return levelList().lvList[CurrentListIndex()];
}

void LevelDataManager::SetCurLevelName(const std::string& name) {
  // A level outside the list throws here, before anything is changed or written.
  levelList().lvList[CurrentListIndex()] = name;
  levelList().SaveData();
}

}  // namespace ZuFramework::Editor
