/*
 * Counts the unlock objects left per region and has the current GameEntry, if there is one, open a
 * region whose count runs out.
 */
#include "scene/grid_mgr.h"

#include "scene/game_entry.h"

namespace Zuvanti::Pgame {

void GridMgr::AddGroupLink(std::int32_t regionIndex) {
  ++gridGroupRecordDic[regionIndex];
}

void GridMgr::RemoveGroupLink(std::int32_t regionIndex) {
  auto it = gridGroupRecordDic.find(regionIndex);
  if (it == gridGroupRecordDic.end()) return;
  it->second -= 1;
  if (it->second > 0) return;
  if (GameEntry* entry = GameEntry::Instance.Get()) entry->ChangeToRegion(regionIndex);
}

}  // namespace Zuvanti::Pgame
