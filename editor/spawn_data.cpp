/*
 * Edits the spawn list of one spawner record, and finds, adds and saves records in a table.
 * Records and entries are held by shared pointer, so a change made through a returned pointer is a
 * change to the table itself. Nothing reaches the disk until SaveData turns the whole table into
 * text.
 */
#include "editor/spawn_data.h"

#include <algorithm>

#include "editor/json_file_utils.h"

namespace ZuFramework::Editor {

void SpawnData::AddItemData(std::shared_ptr<ItemData> item) {
  spawnList.push_back(std::move(item));
}

// Pointers are compared, not contents: another entry with the same prop and weight stays in the
// list.
void SpawnData::RemoveItemData(const std::shared_ptr<ItemData>& item) {
  const auto it = std::find(spawnList.begin(), spawnList.end(), item);
  if (it != spawnList.end()) spawnList.erase(it);
}

void SpawnData::ClearSpawnList() {
  spawnList = {};
}

void to_json(Json& j, const SpawnData& data) {
  j = Json::object();
  j["spawnList"] = Json::array();
  for (const auto& entry : data.spawnList) j["spawnList"].push_back(entry);
  j["propID"] = data.propID;
  j["propLevel"] = data.propLevel;
  j["maxSpawnTimes"] = data.maxSpawnTimes;
  j["perTimes"] = data.perTimes;
  j["interval"] = data.interval;
}

void from_json(const Json& j, SpawnData& data) {
  RequireRecord(j, "a spawn record");
  ReadMember(j, "spawnList", data.spawnList);
  ReadMember(j, "propID", data.propID);
  ReadMember(j, "propLevel", data.propLevel);
  ReadMember(j, "maxSpawnTimes", data.maxSpawnTimes);
  ReadMember(j, "perTimes", data.perTimes);
  ReadMember(j, "interval", data.interval);
}

void SpawnTable::Init(const std::string& name) {
  dataList.clear();
  fileName = name;
}

// Null records are skipped, and the first match hides later records of the same prop and level.
std::shared_ptr<SpawnData> SpawnTable::GetSpawnData(int id, int propLevel) const {
  for (const auto& data : dataList) {
    if (data && data->propID == id && data->propLevel == propLevel) return data;
  }
  return nullptr;
}

// No check is made for an existing record, so call GetSpawnData first; a second record of the same
// pair would be saved but never found by it.
std::shared_ptr<SpawnData> SpawnTable::AddSpawnData(int id, int propLevel) {
  return dataList.emplace_back(std::make_shared<SpawnData>(id, propLevel));
}

// The target is the table's own fileName, which comes from Init or from the JSON that was read.
void SpawnTable::SaveData() {
  JsonFileUtils::Instance()->SaveData(fileName, ToJsonText(*this), false);
}

void to_json(Json& j, const SpawnTable& table) {
  j = Json::object();
  j["fileName"] = table.fileName;
  j["dataList"] = Json::array();
  for (const auto& data : table.dataList) {
    Json record;
    // A null record is written with the defaults (prop 0, level 1, interval 60), so later records
    // keep their positions in the array.
    to_json(record, data ? *data : SpawnData{});
    j["dataList"].push_back(std::move(record));
  }
}

void from_json(const Json& j, SpawnTable& table) {
  RequireRecord(j, "a spawn table");
  ReadMember(j, "fileName", table.fileName);
  ReadMember(j, "dataList", table.dataList);
}

}  // namespace ZuFramework::Editor
