// One item on a level cell, or one weighted spawn entry of a block item or a
// spawner. Items are shared by reference: the level, its panels and the spawn
// lists point at the same object, and removal goes by identity.
//
//   auto block = std::make_shared<ItemData>(301, 1);
//   block->AddSpawnItem(std::make_shared<ItemData>(1203, 2));
//   auto copy = block->Clone();   // deep: editing copy's entries leaves block alone
#pragma once

#include <memory>
#include <vector>

#include "editor/editor_json.h"

namespace ZuFramework::Editor {

struct ItemData {
  ItemData() = default;
  ItemData(int itemID, int level) : itemID(itemID), level(level) {}

  int itemID = 0;  // the prop id (PropData::propID)
  int level = 0;   // from 1; 0 marks an empty record
  int weight = 1;  // weight of the entry in a weighted spawn list
  bool hasSpiderWeb = false;
  std::vector<std::shared_ptr<ItemData>> spawnList;

  // A copy with copies of every spawn entry (recursively), so a placed copy
  // or a template never shares entries with its source.
  std::shared_ptr<ItemData> Clone() const;
  void AddSpawnItem(std::shared_ptr<ItemData> item);
  // Removes the first entry that is this very object; nothing when absent.
  void RemoveSpawnItem(const std::shared_ptr<ItemData>& item);
};

// An item entry in a list written as JSON. An empty entry (a cell without an
// item) is written as the all-zero record, which reads back as a record of
// level 0.
void to_json(Json& j, const ItemData& item);
void to_json(Json& j, const std::shared_ptr<ItemData>& item);
void from_json(const Json& j, ItemData& item);

}  // namespace ZuFramework::Editor
