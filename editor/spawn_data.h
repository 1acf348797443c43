// What the spawner props spawn: one SpawnData per spawner prop and level,
// in two global tables, "Spawn/SpawnActive.json" and "Spawn/SpawnPassive.json"
// (no Lua copy).
//
//   SpawnActive& table = SpawnDataManager::Instance()->spawnActive();
//   auto data = table.GetSpawnData(201, 1);
//   if (!data) data = table.AddSpawnData(201, 1);
//   data->AddItemData(std::make_shared<ItemData>(1203, 1));
//   table.SaveData();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/editor_json.h"
#include "editor/item_data.h"
#include "editor/json_data_interface.h"

namespace ZuFramework::Editor {

// Which spawn list the spawn-entry panel edits.
enum class SpawnState : int { Active = 1, Passive = 2, Block = 3 };

struct SpawnData {
  SpawnData() = default;
  SpawnData(int id, int propLevel) : propID(id), propLevel(propLevel) {}

  std::vector<std::shared_ptr<ItemData>> spawnList;  // weighted spawn entries
  int propID = 0;
  int propLevel = 1;
  int maxSpawnTimes = 1;
  int perTimes = 1;
  int interval = 60;

  void AddItemData(std::shared_ptr<ItemData> item);
  // Removes the first entry that is this very object; nothing when absent.
  void RemoveItemData(const std::shared_ptr<ItemData>& item);
  void ClearSpawnList();
};

void to_json(Json& j, const SpawnData& data);
void from_json(const Json& j, SpawnData& data);

// The shape both spawn tables share.
class SpawnTable : public JsonDataInterface {
 public:
  std::string fileName;
  std::vector<std::shared_ptr<SpawnData>> dataList;

  // Empties the table and sets the file name; nothing is written.
  void Init(const std::string& fileName);
  // The first record of that prop and level, or null.
  std::shared_ptr<SpawnData> GetSpawnData(int id, int propLevel) const;
  std::shared_ptr<SpawnData> AddSpawnData(int id, int propLevel);
  // Writes the table (no Lua copy).
  void SaveData() override;
};

class SpawnActive : public SpawnTable {};
class SpawnPassive : public SpawnTable {};

void to_json(Json& j, const SpawnTable& table);
void from_json(const Json& j, SpawnTable& table);

}  // namespace ZuFramework::Editor
