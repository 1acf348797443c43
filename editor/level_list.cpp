/*
 * Resets, saves and converts the list of level names. The file name is stored inside the JSON as
 * well, so a list read back knows where SaveData must write it.
 */
#include "editor/level_list.h"

#include "editor/json_file_utils.h"

namespace ZuFramework::Editor {

void LevelList::Init(const std::string& name) {
  // Only the names are cleared; curLevelIdx keeps its value and is saved with them.
  lvList.clear();
  fileName = name;
  SaveData();
}

void LevelList::SaveData() {
  JsonFileUtils::Instance()->SaveData(fileName, ToJsonText(*this), true);
}

void to_json(Json& j, const LevelList& list) {
  j = Json::object();
  j["fileName"] = list.fileName;
  j["lvList"] = list.lvList;
  j["curLevelIdx"] = list.curLevelIdx;
}

void from_json(const Json& j, LevelList& list) {
  RequireRecord(j, "the level list");
  ReadMember(j, "fileName", list.fileName);
  ReadMember(j, "lvList", list.lvList);
  ReadMember(j, "curLevelIdx", list.curLevelIdx);
}

}  // namespace ZuFramework::Editor
