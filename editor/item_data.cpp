#include "editor/item_data.h"

#include <algorithm>

namespace ZuFramework::Editor {

std::shared_ptr<ItemData> ItemData::Clone() const {
  auto copy = std::make_shared<ItemData>(itemID, level);
  copy->weight = weight;
  copy->hasSpiderWeb = hasSpiderWeb;
  copy->spawnList.reserve(spawnList.size());
  for (const auto& entry : spawnList) copy->spawnList.push_back(entry ? entry->Clone() : nullptr);
  return copy;
}

void ItemData::AddSpawnItem(std::shared_ptr<ItemData> item) {
  spawnList.push_back(std::move(item));
}

void ItemData::RemoveSpawnItem(const std::shared_ptr<ItemData>& item) {
  const auto it = std::find(spawnList.begin(), spawnList.end(), item);
  if (it != spawnList.end()) spawnList.erase(it);
}

void to_json(Json& j, const ItemData& item) {
  j = Json::object();
  j["itemID"] = item.itemID;
  j["level"] = item.level;
  j["weight"] = item.weight;
  j["hasSpiderWeb"] = item.hasSpiderWeb;
  j["spawnList"] = Json::array();
  for (const auto& entry : item.spawnList) j["spawnList"].push_back(entry);
}

void to_json(Json& j, const std::shared_ptr<ItemData>& item) {
  if (item) return to_json(j, *item);
  ItemData empty;
  empty.weight = 0;
  to_json(j, empty);
}

void from_json(const Json& j, ItemData& item) {
  RequireRecord(j, "an item");
  ReadMember(j, "itemID", item.itemID);
  ReadMember(j, "level", item.level);
  ReadMember(j, "weight", item.weight);
  ReadMember(j, "hasSpiderWeb", item.hasSpiderWeb);
  ReadMember(j, "spawnList", item.spawnList);
}

}  // namespace ZuFramework::Editor
