// One weighted spawn entry as a panel lists it: the spawner panel for its two
// sides, the item panel for a block's spawn list. The view shows the entry's
// icon, "ID:<id>", "Lv: <level>", its weight field, its share of the list as
// "<percent>%" with two decimals, and the spider-web mark.
//
//   const float sum = SpawnWeightSum(record->spawnList);
//   auto view = MakeSpawnItemView(manager, entry, entry->weight / sum, SpawnState::Active);
//   view->TextRatio;   // "33.33%" for weight 1 of 3; "NaN%" when every weight is 0
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_views.h"
#include "editor/item_data.h"
#include "editor/spawn_data.h"

namespace ZuFramework::Editor {

class LevelManager;

struct SpawnItemView {
  std::shared_ptr<ItemData> _itemData;   // the entry
  SpawnState state = SpawnState::Block;  // the list it is in; a click passes it to ChangeSpawnItem
  std::optional<Sprite> image;           // the sprite of the entry's id and level
  std::string TextID;                    // "ID:<id>"
  std::string TextLv;                    // "Lv: <level>"
  InputField InputFieldWeight;           // the weight in decimal
  std::string TextRatio;                 // the share, "33.33%"
  bool ImageSpiderWeb = false;           // shown when the entry has a spider web
};

using SpawnItemViews = std::vector<std::unique_ptr<SpawnItemView>>;

// The weights of the list added up as a float (null entries count nothing).
float SpawnWeightSum(const std::vector<std::shared_ptr<ItemData>>& list);

// share x 100 with exactly two decimals and "%". Not-a-number (every weight
// 0) is "NaN%", infinities are "Infinity%" and "-Infinity%".
std::string ShareText(float share);

std::unique_ptr<SpawnItemView> MakeSpawnItemView(const LevelManager& manager, std::shared_ptr<ItemData> entry,
                                                 float share, SpawnState state);

// The position of view in views, or none when it is not one of them.
std::optional<std::size_t> FindView(const SpawnItemViews& views, const SpawnItemView& view);

}  // namespace ZuFramework::Editor
