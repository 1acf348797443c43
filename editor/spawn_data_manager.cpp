/*
 * Keeps one store for the session and loads each spawn table on first use. Later calls return the
 * same table, so all panels edit shared data.
 */
#include "editor/spawn_data_manager.h"

#include <string>

#include "editor/json_file_utils.h"

namespace ZuFramework::Editor {

std::unique_ptr<SpawnDataManager> SpawnDataManager::instance_;

namespace {

// The table from its file, or an empty one that is not written yet.
template <class Table>
Table& LoadTable(std::optional<Table>& slot, std::string_view fileName) {
  // A filled slot is never read again, since a second read would replace edits not yet saved.
  if (slot) return *slot;
  if (auto read = JsonFileUtils::Instance()->ReadData<Table>(fileName)) {
    slot = std::move(*read);
  } else {
    slot.emplace();
    // Gives the empty table its file name, which a later save needs.
    slot->Init(std::string(fileName));
  }
  return *slot;
}

}  // namespace

SpawnDataManager* SpawnDataManager::Instance() {
  if (!instance_) instance_.reset(new SpawnDataManager());
  return instance_.get();
}

// Table references obtained earlier dangle after this; the next Instance call starts with empty
// slots.
void SpawnDataManager::ResetForTests() {
  instance_.reset();
}

SpawnActive& SpawnDataManager::spawnActive() {
  return LoadTable(_spawnActive, EditorFiles::kSpawnActive);
}

SpawnPassive& SpawnDataManager::spawnPassive() {
  return LoadTable(_spawnPassive, EditorFiles::kSpawnPassive);
}

// Going through the accessors loads a table not used so far, so both files are written even when
// only one side was edited.
void SpawnDataManager::SaveData() {
  spawnActive().SaveData();
  spawnPassive().SaveData();
}

}  // namespace ZuFramework::Editor
