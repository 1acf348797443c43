// The list of level names, stored as "LevelList.json" with a Lua copy; level
// n is entry n - 1.
//
//   LevelList list;
//   list.Init("LevelList.json");   // empty, written at once
//   list.lvList.push_back("Level 1");
//   list.SaveData();
#pragma once

#include <string>
#include <vector>

#include "editor/editor_json.h"
#include "editor/json_data_interface.h"

namespace ZuFramework::Editor {

class LevelList : public JsonDataInterface {
 public:
  std::string fileName;
  std::vector<std::string> lvList;  // the level names
  int curLevelIdx = 0;              // zero-based index of the level last entered

  // Empties the list, sets the file name and writes it.
  void Init(const std::string& fileName);
  // Writes the list and its Lua copy.
  void SaveData() override;
};

void to_json(Json& j, const LevelList& list);
void from_json(const Json& j, LevelList& list);

}  // namespace ZuFramework::Editor
