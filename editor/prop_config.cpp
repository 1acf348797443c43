/*
 * Looks up entries in the prop and prop type tables and converts both tables to and from JSON.
 * Each lookup is a linear walk over ary in file order, so the order of entries decides which
 * duplicate wins. The JSON functions come in pairs, with the table versions relying on the entry
 * versions for the elements of ary.
 */
#include "editor/prop_config.h"

namespace ZuFramework::Editor {

// An exact match ends the walk at once, so the first one wins, while levelOne is overwritten as
// the walk goes on, so the last level-1 entry wins. With levels 1 and 2 of prop 1203 in the table,
// asking for level 4 passes both and returns level 1. An unknown prop gives null, which callers
// must check.
const PropData* PropConfigData::GetPropConfig(int itemID, int level) const {
  const PropData* levelOne = nullptr;
  for (const PropData& prop : ary) {
    if (prop.propID != itemID) continue;
    if (prop.propLevel == level) return &prop;
    if (prop.propLevel == 1) levelOne = &prop;
  }
  return levelOne;
}

// A result of 0 means either the first entry or no match, so it can't serve as a test for a known
// type. On an empty table it is not a valid position.
int PropType::GetIndexByType(int propType) const {
  for (std::size_t i = 0; i < ary.size(); ++i) {
    if (ary[i].typeID == propType) return static_cast<int>(i);
  }
  return 0;
}

// The key strings are the file format and must stay identical to those in from_json below, or a
// written prop no longer reads back.
void to_json(Json& j, const PropData& prop) {
  j = Json::object();
  j["goodsID"] = prop.goodsID;
  j["propID"] = prop.propID;
  j["propType"] = prop.propType;
  j["propName"] = prop.propName;
  j["propLevel"] = prop.propLevel;
  j["maxLevel"] = prop.maxLevel;
  j["propDesc"] = prop.propDesc;
  j["sellPrice"] = prop.sellPrice;
  j["rareLevel"] = prop.rareLevel;
  j["bubbleRatio"] = prop.bubbleRatio;
  j["bubbleCost"] = prop.bubbleCost;
  j["spiderWebCost"] = prop.spiderWebCost;
  j["seriesName"] = prop.seriesName;
  j["composeProp"] = prop.composeProp;
  j["iconName"] = prop.iconName;
}

void from_json(const Json& j, PropData& prop) {
  RequireRecord(j, "a prop");
  ReadMember(j, "goodsID", prop.goodsID);
  ReadMember(j, "propID", prop.propID);
  ReadMember(j, "propType", prop.propType);
  ReadMember(j, "propName", prop.propName);
  ReadMember(j, "propLevel", prop.propLevel);
  ReadMember(j, "maxLevel", prop.maxLevel);
  ReadMember(j, "propDesc", prop.propDesc);
  ReadMember(j, "sellPrice", prop.sellPrice);
  ReadMember(j, "rareLevel", prop.rareLevel);
  ReadMember(j, "bubbleRatio", prop.bubbleRatio);
  ReadMember(j, "bubbleCost", prop.bubbleCost);
  ReadMember(j, "spiderWebCost", prop.spiderWebCost);
  ReadMember(j, "seriesName", prop.seriesName);
  ReadMember(j, "composeProp", prop.composeProp);
  ReadMember(j, "iconName", prop.iconName);
}

void to_json(Json& j, const PropConfigData& table) {
  j = Json::object();
  j["ary"] = table.ary;
}

void from_json(const Json& j, PropConfigData& table) {
  RequireRecord(j, "the prop table");
  ReadMember(j, "ary", table.ary);
}

void to_json(Json& j, const PropTypeData& type) {
  j = Json::object();
  j["typeID"] = type.typeID;
  j["typeDesc"] = type.typeDesc;
}

void from_json(const Json& j, PropTypeData& type) {
  RequireRecord(j, "a prop type");
  ReadMember(j, "typeID", type.typeID);
  ReadMember(j, "typeDesc", type.typeDesc);
}

void to_json(Json& j, const PropType& table) {
  j = Json::object();
  j["ary"] = table.ary;
}

void from_json(const Json& j, PropType& table) {
  RequireRecord(j, "the prop type table");
  ReadMember(j, "ary", table.ary);
}

}  // namespace ZuFramework::Editor
