// GridMgr: how many unlock objects still stand for each locked region of the
// dice-board scene. The last one paid for opens its region.
//
//   Zuvanti::Pgame::GridMgr::Instance()->AddGroupLink(3);     // an unlock object for region 3 appears
//   Zuvanti::Pgame::GridMgr::Instance()->RemoveGroupLink(3);  // paid: region 3 opens when none is left
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "script/singleton.h"

namespace Zuvanti::Pgame {

class GridMgr : public ZuFramework::Singleton<GridMgr> {
 public:
  GridMgr() = default;

  std::map<std::int32_t, std::int32_t> gridGroupRecordDic;

  // The region's count + 1 (from 0 when absent).
  void AddGroupLink(std::int32_t regionIndex);
  // Nothing for a region that is absent; else its count - 1, and at 0 or
  // below the entry opens the region (GameEntry::ChangeToRegion). The entry
  // stays in the map.
  void RemoveGroupLink(std::int32_t regionIndex);
};

}  // namespace Zuvanti::Pgame
