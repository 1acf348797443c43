// The two read-only prop tables the editor loads from outside files:
// "configs/Prop.json" (every prop at every level) and "configs/PropType.json"
// (the prop types shown in the type dropdowns).
//
//   const PropData* prop = propConfig.GetPropConfig(1203, 4);   // falls back to level 1
//   int entry = propType.GetIndexByType(prop->propType);        // 0 when unknown
#pragma once

#include <string>
#include <vector>

#include "editor/editor_json.h"
#include "editor/json_data_interface.h"

namespace ZuFramework::Editor {

// Prop type ids. The editor tests a prop's type against BLOCK and against the
// spawner range 201 to 300.
enum class PROP_TYPE : int {
  NORMAL = 101,
  SPAWNER = 201,
  SPAWNER_BOX = 202,
  SPAWNER_CONSUME = 203,
  SPAWNER_FACTORY = 204,
  BLOCK = 301,
  TIME_BOMB = 401,
  TIME_SKIP = 402,
  TIME_BOSSTER = 403,
  ENERGY_INFINITE = 4501,
  PROP_LEVELUP = 601,
  PROP_TRIM = 602,
  CURRENCY = 901,
};

// One prop at one level.
struct PropData {
  int goodsID = 0;
  int propID = 0;
  int propType = 0;
  std::string propName;
  int propLevel = 0;
  int maxLevel = 0;
  std::string propDesc;
  int sellPrice = 0;
  int rareLevel = 0;
  int bubbleRatio = 0;
  int bubbleCost = 0;
  int spiderWebCost = 0;
  std::string seriesName;
  std::string composeProp;
  std::string iconName;
};

void to_json(Json& j, const PropData& prop);
void from_json(const Json& j, PropData& prop);

class PropConfigData : public JsonDataInterface {
 public:
  std::vector<PropData> ary;

  // The table is read only: neither does anything.
  void Init() {}
  void SaveData() override {}

  // The entry of that prop and level; when the table lacks the level, the
  // prop's level-1 entry (the last one of the table); null when neither.
  // The pointer lives as long as ary is unchanged.
  const PropData* GetPropConfig(int itemID, int level) const;
};

void to_json(Json& j, const PropConfigData& table);
void from_json(const Json& j, PropConfigData& table);

struct PropTypeData {
  int typeID = 0;
  std::string typeDesc;  // the name shown in the type dropdowns
};

void to_json(Json& j, const PropTypeData& type);
void from_json(const Json& j, PropTypeData& type);

class PropType : public JsonDataInterface {
 public:
  std::vector<PropTypeData> ary;

  void SaveData() override {}
  // Position of the first entry of that type id; 0 (the first entry) when none.
  int GetIndexByType(int propType) const;
};

void to_json(Json& j, const PropType& table);
void from_json(const Json& j, PropType& table);

}  // namespace ZuFramework::Editor
