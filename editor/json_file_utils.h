// The level editor's only way to the disk: the JSON folder, where every record
// is one JSON file, and the Lua folder, where the level list and the levels
// also get a Lua table source. No cache: every call reads or writes at once.
//
//   JsonFileUtils* files = JsonFileUtils::Instance();   // folders under engine::Application::dataPath()
//   std::optional<LevelList> list = files->ReadData<LevelList>(EditorFiles::kLevelList);
//   files->SaveData(EditorFiles::kLevelList, ToJsonText(*list), true);  // JSON and LevelList.lua
//
// Errors: CheckFilePath's file-system errors (a missing sub-folder) reach the
// caller as std::filesystem::filesystem_error; read, parse and write errors
// become std::runtime_error carrying only the first error's message. Files are
// replaced through a temporary file, so a failed write leaves the former
// content whole. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "editor/editor_json.h"

namespace ZuFramework::Editor {

// The files of the editor, relative to the JSON folder. The folders
// "configs", "Levels", "Spawn", "Templates" of the JSON folder, and the Lua
// folder with its "Levels", must exist before anything is saved there.
struct EditorFiles {
  static constexpr std::string_view kPropType = "configs/PropType.json";
  static constexpr std::string_view kProp = "configs/Prop.json";
  static constexpr std::string_view kLevelList = "LevelList.json";
  static constexpr std::string_view kSpawnActive = "Spawn/SpawnActive.json";
  static constexpr std::string_view kSpawnPassive = "Spawn/SpawnPassive.json";
  static constexpr std::string_view kTemplateGlobal = "Templates/TemplateGlobal.json";
  // "Levels/Level_12.json": the level number in decimal, from 1.
  static std::string Level(int level);
  // "Templates/TemplatePrivate12.json".
  static std::string TemplatePrivate(int level);
};

class JsonFileUtils {
 public:
  static constexpr std::string_view folderName = "LevelEditor/JsonData";
  static constexpr std::string_view folderLuaName = "Scripts/Lua/Game/LevelDatas";

  // The single instance; the first call creates it and runs Init.
  static JsonFileUtils* Instance();
  // Drops the instance, so the next Instance reads the data folder again.
  static void ResetForTests();

  std::string folderPath;     // data folder / folderName
  std::string folderLuaPath;  // data folder / folderLuaName

  // Sets both folders from engine::Application::dataPath().
  void Init();

  // The record in folderPath/fileName; none when the file is empty (carriage
  // returns do not count) or missing, in which case an empty file is left.
  // Members the text lacks keep the record's defaults; a record with an
  // after-read hook (OnAfterDeserialize) may refuse what it read.
  template <class T>
  std::optional<T> ReadData(std::string_view fileName);

  // Writes content as folderPath/fileName and, with saveToLua, its Lua copy
  // at folderLuaPath/fileName with the extension ".json" turned into ".lua".
  void SaveData(std::string_view fileName, const std::string& content, bool saveToLua);
  // Converts the JSON text and writes the Lua source to filePath. Text that is
  // not JSON is std::invalid_argument and writes nothing.
  void SaveDataToLua(const std::string& filePath, const std::string& content);
  // Creates the JSON folder (with its parents) when missing, and filePath as
  // an empty file when missing. No other folder is created.
  void CheckFilePath(const std::string& filePath);
  bool IsDataFileExists(std::string_view fileName) const;

  // Where the Lua copy of a JSON file name goes.
  std::string LuaPathFor(std::string_view fileName) const;

 private:
  JsonFileUtils() = default;

  // Steps of ReadData that are not generic: the path, and the text with its
  // carriage returns removed.
  std::string DataPath(std::string_view fileName) const;
  static std::string ReadText(const std::string& path);

  static std::unique_ptr<JsonFileUtils> _instance;
};

template <class T>
std::optional<T> JsonFileUtils::ReadData(std::string_view fileName) {
  const std::string path = DataPath(fileName);
  CheckFilePath(path);
  try {
    const std::string text = ReadText(path);
    if (text.empty()) return std::nullopt;
    std::optional<T> record(std::in_place);
    from_json(Json::parse(text), *record);
    if constexpr (requires { record->OnAfterDeserialize(); }) record->OnAfterDeserialize();
    return record;
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace ZuFramework::Editor
