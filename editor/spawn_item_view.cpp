/*
 * Turns a spawn entry and its share of the list into the texts a panel shows. The caller sums the
 * weights first, divides each weight by that sum and passes the result in as the share.
 */
#include "editor/spawn_item_view.h"

#include <cmath>
#include <cstdio>

#include "editor/level_manager.h"

namespace ZuFramework::Editor {

float SpawnWeightSum(const std::vector<std::shared_ptr<ItemData>>& list) {
  float sum = 0;
  for (const auto& entry : list) {
    if (entry) sum += static_cast<float>(entry->weight);
  }
  return sum;
}

// A weight of 1 in a sum of 3 gives "33.33%". When all weights are 0 the share is 0 / 0, which is
// not a number and takes the first branch.
std::string ShareText(float share) {
  const float percent = share * 100;
  // The C library writes "nan" and "inf"; the panels show the names a
  // designer reads elsewhere in the tool.
  if (std::isnan(percent)) return "NaN%";
  if (std::isinf(percent)) return percent > 0 ? "Infinity%" : "-Infinity%";
  // The largest float has 39 digits before the point, so 64 characters hold every finite value.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(percent));
  return text;
}

std::unique_ptr<SpawnItemView> MakeSpawnItemView(const LevelManager& manager, std::shared_ptr<ItemData> entry,
                                                 float share, SpawnState state) {
  auto view = std::make_unique<SpawnItemView>();
  view->state = state;
  view->TextRatio = ShareText(share);
  if (entry) {
    view->image = manager.GetSprite(manager.GetPropName(entry->itemID, entry->level));
    view->TextID = "ID:" + std::to_string(entry->itemID);
    view->TextLv = "Lv: " + std::to_string(entry->level);
    view->InputFieldWeight.text = std::to_string(entry->weight);
    view->ImageSpiderWeb = entry->hasSpiderWeb;
  }
  // The move comes last because it empties entry, which the lines above still read.
  view->_itemData = std::move(entry);
  return view;
}

// Views are matched by address, so a different view of the same entry is not found.
std::optional<std::size_t> FindView(const SpawnItemViews& views, const SpawnItemView& view) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (views[i].get() == &view) return i;
  }
  return std::nullopt;
}

}  // namespace ZuFramework::Editor
